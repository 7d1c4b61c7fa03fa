// The bounded queue between libcurl's write callback and InternetReadFile.
//
// A ring of bytes: the writer appends whole chunks, the reader copies straight out of the ring
// into the caller's buffer, and the remainder is never moved down. The owner pauses the
// transfer once Size() reaches the high-water mark and resumes it below half of it, so the ring
// never holds more than the mark plus one chunk from libcurl.
#pragma once

#include <cstddef>
#include <vector>

namespace wininet::detail {

class BodyBuffer {
 public:
  static constexpr size_t kHighWater = 64 * 1024;

  [[nodiscard]] size_t Size() const { return size_; }
  [[nodiscard]] bool Full() const { return size_ >= kHighWater; }
  [[nodiscard]] bool BelowResumeMark() const { return size_ < kHighWater / 2; }
  [[nodiscard]] size_t Capacity() const { return ring_.size(); }

  void Append(const char* data, size_t length);
  // Copies up to length bytes out; returns how many were copied.
  size_t Read(char* out, size_t length);
  void Clear() {
    head_ = 0;
    size_ = 0;
  }

 private:
  void Grow(size_t needed);

  std::vector<char> ring_;  // size is zero or a power of two
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace wininet::detail
