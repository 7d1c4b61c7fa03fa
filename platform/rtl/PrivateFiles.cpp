#include "platform/rtl/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"

namespace rtl {
namespace {

enum TPrivateFilesRes : uint8_t {
  SFCreateErrorEx,
  SFOpenErrorEx,
  SNotRegularFile,
  SNotOwnFile,
  SManyLinks,
  SSymbolicLink,
  SNotOwnFolder,
  SBadName,
  kPrivateFilesResCount
};
constexpr TResourceTable<TPrivateFilesRes, kPrivateFilesResCount> kPrivateFilesRes{{
    "Cannot create file \"%s\". %s",
    "Cannot open file \"%s\". %s",
    "It is not a regular file",
    "It belongs to another user",
    "It has more than one link",
    "A symbolic link stands in its place",
    "The folder belongs to another user",
    "The name is not a single file name",
}};
[[nodiscard]] std::string_view LoadResString(TPrivateFilesRes id) { return kPrivateFilesRes[id]; }

// A reader that finds the file replaced between its open and its check opens it again; so many
// replacements in a row mean something keeps replacing it. Also the number of random names a
// new file may try.
constexpr int kLockAttempts = 64;

[[noreturn]] void Refuse(bool create, const std::string& name, std::string_view reason) {
  const std::string text = Format(LoadResString(create ? SFCreateErrorEx : SFOpenErrorEx), name, reason);
  if (create) throw EFCreateError(text);
  throw EFOpenError(text);
}

[[nodiscard]] std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

[[nodiscard]] bool SingleName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

[[nodiscard]] int OpenAt(int dirFd, const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

[[nodiscard]] bool ReadAll(int fd, std::string& text) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, size_t(n));
  }
}

[[nodiscard]] bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

// Opens a folder below dirFd without following a link in its place; -1 with errno for a
// missing one (when not created).
[[nodiscard]] int OpenFolderAt(int dirFd, const std::string& name, const std::string& fullName, bool create) {
  int fd = OpenAt(dirFd, name, O_RDONLY | O_DIRECTORY);
  if (fd < 0 && errno == ENOENT && create) {
    if (::mkdirat(dirFd, name.c_str(), S_IRWXU) != 0 && errno != EEXIST)
      Refuse(true, fullName, SystemReason(errno));
    fd = OpenAt(dirFd, name, O_RDONLY | O_DIRECTORY);
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return -1;
    Refuse(create, fullName, detail::OpenFailureReason(dirFd, name, error));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    Refuse(create, fullName, LoadResString(SNotOwnFolder));
  }
  return fd;
}

// Clears O_NONBLOCK once the descriptor is known to be a regular file.
void MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

namespace detail {

const char* PrivateFileRefusal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LoadResString(SNotRegularFile).data();
  if (st.st_uid != ::geteuid()) return LoadResString(SNotOwnFile).data();
  if (st.st_nlink != 1) return LoadResString(SManyLinks).data();
  return nullptr;
}

std::string OpenFailureReason(int dirFd, const std::string& name, int error) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return std::string(LoadResString(SSymbolicLink));
    // A FIFO or device without a reader answers a non-blocking open so.
    if (error == ENXIO || !S_ISREG(st.st_mode)) return std::string(LoadResString(SNotRegularFile));
  }
  return SystemReason(error);
}

}  // namespace detail

TPrivateFolder::~TPrivateFolder() { ::close(fd_); }

std::unique_ptr<TPrivateFolder> TPrivateFolder::Open(const std::string& path, bool create) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == PathDelim) folder.pop_back();
  if (folder.empty() || folder.find('\0') != std::string::npos) Refuse(create, path, LoadResString(SBadName));
  const size_t slash = folder.find_last_of(PathDelim);
  const std::string parent = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string shown = IncludeTrailingPathDelimiter(folder);

  int parentFd;
  do parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (parentFd < 0 && errno == EINTR);
  if (parentFd < 0 && errno == ENOENT && create) {
    if (const int error = ForcePrivateDirectories(parent)) Refuse(true, shown, SystemReason(error));
    do parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (parentFd < 0 && errno == EINTR);
  }
  if (parentFd < 0) {
    if (errno == ENOENT) return nullptr;
    Refuse(create, shown, SystemReason(errno));
  }
  if (name.empty()) {  // the root folder itself
    return std::unique_ptr<TPrivateFolder>(new TPrivateFolder(shown, parentFd));
  }
  int fd;
  try {
    fd = OpenFolderAt(parentFd, name, shown, create);
  } catch (...) {
    ::close(parentFd);
    throw;
  }
  ::close(parentFd);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TPrivateFolder>(new TPrivateFolder(shown, fd));
}

std::unique_ptr<TPrivateFolder> TPrivateFolder::OpenFolder(std::string_view name, bool create) const {
  const std::string shown = path_ + std::string(name) + PathDelim;
  if (!SingleName(name)) Refuse(create, shown, LoadResString(SBadName));
  const int fd = OpenFolderAt(fd_, std::string(name), shown, create);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TPrivateFolder>(new TPrivateFolder(shown, fd));
}

bool TPrivateFolder::ReadFile(std::string_view name, std::string& text) const {
  const std::string fileName = path_ + std::string(name);
  if (!SingleName(name)) Refuse(false, fileName, LoadResString(SBadName));
  const std::string single(name);
  int fd = -1;
  for (int attempt = 0; attempt < kLockAttempts && fd < 0; ++attempt) {
    fd = OpenAt(fd_, single, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) return false;
      Refuse(false, fileName, detail::OpenFailureReason(fd_, single, error));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0) {
      // Replaced by a writer between the open and now: the new file is the one to read.
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) Refuse(false, fileName, SystemReason(EBUSY));
  if (const char* refusal = detail::PrivateFileRefusal(fd)) {
    ::close(fd);
    Refuse(false, fileName, refusal);
  }
  MakeBlocking(fd);
  const bool ok = ReadAll(fd, text);
  const int error = errno;
  ::close(fd);
  if (!ok) Refuse(false, fileName, SystemReason(error));
  return true;
}

std::unique_ptr<TLockedFile> TLockedFile::Open(const TPrivateFolder& folder, std::string_view name) {
  const std::string fileName = folder.Path() + std::string(name);
  if (!SingleName(name)) Refuse(true, fileName, LoadResString(SBadName));
  const std::string single(name);
  // The lock is the folder's: a file is replaced by another at every write, but the folder
  // stays, so every writer waits for the one before it and then finds its new file.
  int locked;
  do locked = ::flock(folder.Handle(), LOCK_EX);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) Refuse(true, fileName, SystemReason(errno));
  const int fd = OpenAt(folder.Handle(), single, O_RDWR | O_CREAT | O_NONBLOCK, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    const std::string reason = detail::OpenFailureReason(folder.Handle(), single, errno);
    (void)::flock(folder.Handle(), LOCK_UN);
    Refuse(true, fileName, reason);
  }
  std::unique_ptr<TLockedFile> file(new TLockedFile(folder, single, fileName, fd));
  if (const char* refusal = detail::PrivateFileRefusal(fd)) Refuse(true, fileName, refusal);
  MakeBlocking(fd);
  if (!ReadAll(fd, file->text_)) Refuse(true, fileName, SystemReason(errno));
  return file;
}

TLockedFile::~TLockedFile() {
  ::close(fd_);
  (void)::flock(folder_.Handle(), LOCK_UN);
}


bool TLockedFile::Replace(std::string_view text) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kLockAttempts && fd < 0; ++attempt) {
    uint64_t bits = random();
    temp = ".tmp-";
    for (int i = 0; i < 16; ++i, bits >>= 4) temp.push_back("0123456789abcdef"[bits & 15]);
    fd = OpenAt(folder_.Handle(), temp, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::renameat(folder_.Handle(), temp.c_str(), folder_.Handle(), name_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    (void)::unlinkat(folder_.Handle(), temp.c_str(), 0);
    errno = error;
    return false;
  }
  text_.assign(text);
  return true;
}

}  // namespace rtl
