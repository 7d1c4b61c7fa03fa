/*
 * Implements byte streams over a string in memory and over a POSIX file descriptor. The base class
 * builds its whole-count transfers, size measurement and copying on the virtual Read, Write and
 * Seek, so each kind supplies just the partial operations. Memory streams share data_ and
 * position_, and enlarge the string through Grow before they touch the position. File streams
 * leave the position to the kernel, own their descriptor and turn errno into exception texts.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PrivateFiles.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/System.h"

namespace rtl {
namespace {

// The order must match kStreamsRes below, since an id is used directly as the index of its text.
enum TStreamsRes : uint8_t {
  SReadError,
  SWriteError,
  SMemoryStreamError,
  SFCreateErrorEx,
  SFOpenErrorEx,
  SFSetSizeError,
  kStreamsResCount
};
constexpr TResourceTable<TStreamsRes, kStreamsResCount> kStreamsRes{{
    "Stream read error",
    "Stream write error",
    "Out of memory while expanding memory stream",
    "Cannot create file \"%s\". %s",
    "Cannot open file \"%s\". %s",
    "Cannot change the size of file \"%s\". %s",
}};
[[nodiscard]] std::string_view LoadResString(TStreamsRes id) { return kStreamsRes[id]; }

// CopyFrom moves at most this many bytes (61440) at a time.
constexpr int32_t kCopyBufferSize = 0xF000;

[[nodiscard]] std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Works out an absolute position without checking it: offset -3 from the end of 10 bytes gives 7,
// and -12 gives -2. The caller refuses negative results, so the -1 for an unlisted origin is
// refused as well.
[[nodiscard]] int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  switch (origin) {
    case soFromBeginning: return offset;
    case soFromCurrent: return position + offset;
    case soFromEnd: return size + offset;
  }
  return -1;
}

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error) {
  throw EFCreateError(Format(LoadResString(SFCreateErrorEx), fileName, SystemReason(error)));
}

}  // namespace

// --- TStream ---

void TStream::ReadBuffer(void* buffer, int32_t count) {
  // A count of 0 never reaches Read, so the buffer may then be null. After a short read the
  // position has already moved past the bytes that were read.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(std::string(LoadResString(SReadError)));
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(std::string(LoadResString(SWriteError)));
}

// Measures by seeking to the end and back, so it needs a stream that can seek.
int64_t TStream::Size() {
  int64_t position = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count <= 0) {
    source.SetPosition(0);
    // Size puts the position back, so the copy still starts at 0. An empty source gives a count of
    // 0 and the loop does not run.
    count = source.Size();
  }
  std::vector<char> buffer(size_t(std::min<int64_t>(count, kCopyBufferSize)));
  for (int64_t left = count; left > 0;) {
    // A count of 100000 is copied as 61440 and then 38560 bytes.
    auto n = int32_t(std::min<int64_t>(left, kCopyBufferSize));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// --- TCustomMemoryStream ---

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
  const auto size = int64_t(data_.size());
  // Seek may have left the position beyond the end; without this test the remaining length below
  // would be negative.
  if (count <= 0 || position_ >= size) return 0;
  auto n = int32_t(std::min<int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int32_t TCustomMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // Grow raises before anything else has changed, and it fills new bytes with zeros. With 4 bytes
  // held and the position at 6, writing 3 grows the data to 9 and leaves bytes 4 and 5 zero.
  if (end > int64_t(data_.size())) Grow(end);
  std::memcpy(data_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

// Targets past the end are accepted and change no data; the stream grows only at the next write.
int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = SeekTarget(offset, origin, position_, int64_t(data_.size()));
  if (target < 0) return -1;
  position_ = target;
  return position_;
}

void TCustomMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  if (size > int64_t(data_.size())) {
    Grow(size);
  } else {
    data_.resize(size_t(size));
  }
  if (position_ > size) position_ = size;
}

void TCustomMemoryStream::Grow(int64_t size) {
  // Checked before allocating. The limit also keeps sizes within the 32-bit counts that Read and
  // Write take.
  if (size > kMaxMemoryStreamSize) throw EStreamError(std::string(LoadResString(SMemoryStreamError)));
  try {
    data_.resize(size_t(size));  // strong guarantee: unchanged when it throws
  } catch (const std::bad_alloc&) {
    throw EStreamError(std::string(LoadResString(SMemoryStreamError)));
  } catch (const std::length_error&) {
    throw EStreamError(std::string(LoadResString(SMemoryStreamError)));
  }
}

void TCustomMemoryStream::Clear() {
  data_.clear();
  // clear alone keeps the capacity; this asks the string to give the memory back.
  data_.shrink_to_fit();
  position_ = 0;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  // Written in pieces that fit the stream's 32-bit counts.
  const char* p = data_.data();
  // Grow's limit does not cover text handed to a constructor, so the content can need more than
  // one piece. If a piece fails, WriteBuffer raises and the pieces before it stay written.
  for (size_t left = data_.size(); left > 0;) {
    auto n = int32_t(std::min<size_t>(left, size_t(INT32_MAX)));
    stream.WriteBuffer(p, n);
    p += n;
    left -= size_t(n);
  }
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
  // The file is emptied as soon as it opens, before any content is written.
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// --- TMemoryStream ---

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  int64_t size = stream.Size();
  if (size > kMaxMemoryStreamSize) throw EStreamError(std::string(LoadResString(SMemoryStreamError)));
  // The bytes are read into a separate string and swapped in only when complete, so a failure on
  // the way leaves data_ untouched.
  std::string loaded;
  try {
    loaded.resize(size_t(size < 0 ? 0 : size));
  } catch (const std::bad_alloc&) {
    throw EStreamError(std::string(LoadResString(SMemoryStreamError)));
  }
  stream.ReadBuffer(loaded.data(), int32_t(loaded.size()));
  data_.swap(loaded);
  // The position is kept across the load unless the new content is shorter.
  if (position_ > int64_t(data_.size())) position_ = int64_t(data_.size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// --- TStringStream ---

TStringStream::TStringStream(std::string data) { data_ = std::move(data); }

// Counts bytes, not characters, so a multi-byte character can be split between two calls.
std::string TStringStream::ReadString(int32_t count) {
  const auto size = int64_t(data_.size());
  if (count <= 0 || position_ >= size) return {};
  auto n = std::min<int64_t>(count, size - position_);
  std::string s(data_, size_t(position_), size_t(n));
  position_ += n;
  return s;
}

void TStringStream::WriteString(std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    auto n = int32_t(std::min<size_t>(text.size() - done, size_t(INT32_MAX)));
    WriteBuffer(text.data() + done, n);
    done += size_t(n);
  }
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
  // All eight high bits must be set; a mode with only some of them opens an existing file instead.
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // The low two bits choose the access, and share modes start at 0x10, so they do not disturb
    // it: fmOpenRead | fmShareDenyWrite is 0x20, and 0x20 & 3 is 0, read-only.
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  int error = 0;
  do {
    fd_ = ::open(fileName.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    error = errno;
  } else {
    struct stat st {};
    // The system lets a folder be opened read-only, so it has to be turned away here. The
    // descriptor is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      error = EISDIR;
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) {
    if (create) RaiseCreateError(fileName, error);
    throw EFOpenError(Format(LoadResString(SFOpenErrorEx), fileName, SystemReason(error)));
  }
}

std::unique_ptr<TFileStream> TFileStream::CreatePrivate(const std::string& fileName) {
  // c_str() would end at an embedded zero byte, and a different file from the one named would be
  // opened.
  if (fileName.find('\0') != std::string::npos) RaiseCreateError(fileName, EINVAL);
  std::string_view folderPart = ExtractFilePath(fileName);
  while (folderPart.size() > 1 && folderPart.back() == PathDelim) folderPart.remove_suffix(1);
  // A bare file name has no folder part and is looked up in the current folder. For "/x" the loop
  // above stops at one character, so the root stays "/".
  const std::string folder = folderPart.empty() ? std::string(".") : std::string(folderPart);
  const std::string name(ExtractFileName(fileName));

  int dirFd = -1;
  do dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (dirFd < 0 && errno == EINTR);
  if (dirFd < 0) RaiseCreateError(fileName, errno);

  // Opened without blocking (a FIFO in its place must not hang) and emptied only once it is
  // known to be a regular file of the user's own with one link, so that nothing a link leads to
  // is emptied or written.
  int fd = -1;
  // Opening relative to dirFd ties the file to the folder just opened, even if the folder's path
  // is changed in between.
  do fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // dirFd must still be open here and errno not yet overwritten, so the reason is worked out
    // before the close.
    const std::string reason = detail::OpenFailureReason(dirFd, name, errno);
    ::close(dirFd);
    throw EFCreateError(Format(LoadResString(SFCreateErrorEx), fileName, reason));
  }
  ::close(dirFd);
  if (const char* refusal = detail::PrivateFileRefusal(fd)) {
    ::close(fd);
    throw EFCreateError(Format(LoadResString(SFCreateErrorEx), fileName, refusal));
  }
  // Non-blocking mode was wanted only for the open; later writes should wait as usual. The file is
  // emptied last, after all the checks have passed.
  const int flags = ::fcntl(fd, F_GETFL);
  if ((flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) || ::ftruncate(fd, 0) != 0) {
    // Saved first because close may change errno.
    const int error = errno;
    ::close(fd);
    RaiseCreateError(fileName, error);
  }
  // The private constructor is out of reach of make_unique. From here on the stream owns fd and
  // closes it.
  return std::unique_ptr<TFileStream>(new TFileStream(fileName, TOpenHandle{fd}));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  auto* p = static_cast<char*>(buffer);
  int32_t done = 0;
  // One read call may deliver fewer bytes than asked for, so it repeats until count is met. End of
  // file and errors both stop the loop and return what has arrived so far.
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int32_t(n);
  }
  return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  // The starting point is kept for undoing a failed write. A pipe has no position, so start is -1
  // there and nothing is put back.
  const off_t start = ::lseek(fd_, 0, SEEK_CUR);
  struct stat st {};
  const bool haveSize = ::fstat(fd_, &st) == 0;
  const auto* p = static_cast<const char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int32_t(n);
  }
  if (done == count) return count;
  // A failed write takes back what it added, so the file keeps its size and position.
  if (haveSize && start >= 0 && start + done > st.st_size && S_ISREG(st.st_mode))
    (void)::ftruncate(fd_, st.st_size);
  // With a 100-byte file and the position at 90, a 20-byte write that stops after 15 has reached
  // 105; the file is cut back to 100 and the position returns to 90.
  if (start >= 0) ::lseek(fd_, start, SEEK_SET);
  return 0;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(fd_, off_t(offset), whence);
  return r < 0 ? -1 : int64_t(r);
}

int64_t TFileStream::Size() {
  struct stat st {};
  // Asking the descriptor leaves the position alone. Anything but a regular file falls back on
  // measuring by seeks.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return int64_t(st.st_size);
  return TStream::Size();
}

void TFileStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  int64_t position = Position();
  if (::ftruncate(fd_, off_t(size)) != 0)
    throw EStreamError(Format(LoadResString(SFSetSizeError), fileName_, SystemReason(errno)));
  // ftruncate does not move the position, so one beyond the new end is brought back to it here.
  if (position > size) Seek(size, soFromBeginning);
}

}  // namespace rtl
