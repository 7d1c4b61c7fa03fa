// Folders and files of the user's own that a program keeps its data in, reached so that nothing
// planted in their place is used: a folder is opened without following a symbolic link in its
// place and only when the user owns it; a file is opened without following a link and without
// blocking (a FIFO in its place cannot hang the program), and only when it is a regular file
// that the user owns with a single link (a hard link to a file elsewhere is never written
// through). New folders and files are readable by their owner only. Any thread may use its own
// objects.
//
// Refusals and failures raise EFOpenError 'Cannot open file "%s". %s' (EFCreateError
// 'Cannot create file "%s". %s' where the folder or file is being created), naming the folder
// or file and the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rtl {

namespace detail {
// Why the file open as fd may not be used as a private file (not a regular file, another
// user's, more than one link); nullptr when it may.
[[nodiscard]] const char* PrivateFileRefusal(int fd);
// The reason to give for a failed open of name in the folder dirFd with the system's error.
[[nodiscard]] std::string OpenFailureReason(int dirFd, const std::string& name, int error);
}  // namespace detail

class TPrivateFolder {
public:
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  // The folder path. The folders above it are taken as the user set them up (links in them are
  // followed); the folder itself must not be a link. Missing: nullptr, or with create the folder
  // and its missing parents are made (mode 0700).
  [[nodiscard]] static std::unique_ptr<TPrivateFolder> Open(const std::string& path, bool create);
  // The folder name inside this one (a single name: no "/", not "." or ".."), as Open does.
  [[nodiscard]] std::unique_ptr<TPrivateFolder> OpenFolder(std::string_view name, bool create) const;

  // The whole content of the file name in this folder; false when there is no such file.
  [[nodiscard]] bool ReadFile(std::string_view name, std::string& text) const;

  // The folder's path, with a trailing delimiter.
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] int Handle() const { return fd_; }

private:
  TPrivateFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// A file of a private folder (created empty when missing) read and replaced under an exclusive
// advisory lock on the folder, for one read-modify-write: other writers in that folder, in this
// process or another, wait until this object goes. Objects of one thread must not nest.
class TLockedFile {
public:
  [[nodiscard]] static std::unique_ptr<TLockedFile> Open(const TPrivateFolder& folder, std::string_view name);
  ~TLockedFile();
  TLockedFile(const TLockedFile&) = delete;
  TLockedFile& operator=(const TLockedFile&) = delete;

  // The content when the lock was taken.
  [[nodiscard]] const std::string& Text() const { return text_; }
  // Replaces the content: the text goes into a new file in the same folder, which then takes
  // the file's place, so a reader never sees half of it. False (errno set) when that fails; the
  // old content then stays.
  [[nodiscard]] bool Replace(std::string_view text);
  [[nodiscard]] const std::string& FileName() const { return fileName_; }

private:
  TLockedFile(const TPrivateFolder& folder, std::string name, std::string fileName, int fd)
      : folder_(folder), name_(std::move(name)), fileName_(std::move(fileName)), fd_(fd) {}
  const TPrivateFolder& folder_;
  std::string name_;
  std::string fileName_;
  int fd_;
  std::string text_;
};

}  // namespace rtl
