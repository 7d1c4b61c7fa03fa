// Streams: TStream and its memory, string and file kinds.
//
// A stream is a sequence of bytes with a position (from 0). Read and Write move as many bytes
// as they can from or to the position and return that number; ReadBuffer and WriteBuffer insist
// on the whole count and raise EReadError "Stream read error" / EWriteError "Stream write error"
// otherwise. Seek returns the new position, or -1 (the position unchanged) when the target would
// lie before the start. Reading at or past the end gives 0 bytes; writing past the end grows the
// stream, zero bytes filling any gap.
//
// Failure leaves a stream as it was: a memory stream whose growth fails (past
// kMaxMemoryStreamSize, or out of memory) raises EStreamError
// "Out of memory while expanding memory stream" and keeps its size, position and content; a
// file stream whose write fails returns 0 and puts its size and position back.
//
// TFileStream opens with fmCreate (create or empty the file) or fmOpenRead / fmOpenWrite /
// fmOpenReadWrite; share modes are accepted and ignored. Failures raise EFCreateError
// 'Cannot create file "%s". %s' or EFOpenError 'Cannot open file "%s". %s' with the system's
// reason. A folder cannot be opened as a file stream. CreatePrivate makes a write-only stream on
// a file only its owner may read or write, and refuses a symbolic link in place of the file or
// of the folder it stands in, and anything but a regular file of the user's own with one link
// (a FIFO is refused at once, without waiting for a reader).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/Object.h"

namespace rtl {

enum TSeekOrigin : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// The largest size a memory stream grows to.
inline constexpr int64_t kMaxMemoryStreamSize = INT32_MAX;

class TStream : public TObject {
public:
  const char* ClassName() const override { return "TStream"; }

  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);

  [[nodiscard]] int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
  [[nodiscard]] virtual int64_t Size();
  // The base stream cannot change its size; the kinds below can.
  virtual void SetSize(int64_t size) { (void)size; }

  // Copies count bytes from source's position, or, with count 0 (or less), the whole source
  // from its start. Raises EReadError when source runs short. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream held in memory; Memory points at its bytes (valid until the next change of size).
class TCustomMemoryStream : public TStream {
public:
  const char* ClassName() const override { return "TCustomMemoryStream"; }

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  [[nodiscard]] int64_t Size() override { return int64_t(data_.size()); }
  // A position beyond the new size moves to the new end.
  void SetSize(int64_t size) override;

  [[nodiscard]] void* Memory() { return data_.data(); }
  [[nodiscard]] const void* Memory() const { return data_.data(); }
  void Clear();

  // Writes the whole content to stream, or to a file created (or emptied) for it.
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& fileName);

protected:
  TCustomMemoryStream() = default;
  explicit TCustomMemoryStream(std::string data) : data_(std::move(data)) {}
  // Grows data_ to hold size bytes; raises and leaves data_ as it was on failure.
  void Grow(int64_t size);

  std::string data_;
  int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  const char* ClassName() const override { return "TMemoryStream"; }

  // Replaces the content with the whole of stream (read from its start) or of a file. On
  // failure the content stays as it was.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
};

// A memory stream whose content is also readable as text.
class TStringStream : public TMemoryStream {
public:
  TStringStream() = default;
  explicit TStringStream(std::string data);
  const char* ClassName() const override { return "TStringStream"; }

  [[nodiscard]] const std::string& DataString() const { return data_; }
  // Reads count bytes (fewer at the end) from the position as text.
  [[nodiscard]] std::string ReadString(int32_t count);
  void WriteString(std::string_view text);
};

class TFileStream : public TStream {
public:
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  // Creates (or empties) fileName with rights 0600, never through a link and never blocking;
  // failures and refusals raise EFCreateError as fmCreate does, with the reason.
  [[nodiscard]] static std::unique_ptr<TFileStream> CreatePrivate(const std::string& fileName);
  const char* ClassName() const override { return "TFileStream"; }

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  [[nodiscard]] int64_t Size() override;
  // Raises EStreamError 'Cannot change the size of file "%s". %s' when the file refuses.
  void SetSize(int64_t size) override;

  [[nodiscard]] const std::string& FileName() const { return fileName_; }
  [[nodiscard]] int Handle() const { return fd_; }

private:
  // Takes over a descriptor already open on fileName.
  struct TOpenHandle {
    int fd;
  };
  TFileStream(std::string fileName, TOpenHandle handle) : fileName_(std::move(fileName)), fd_(handle.fd) {}

  std::string fileName_;
  int fd_ = -1;
};

}  // namespace rtl
