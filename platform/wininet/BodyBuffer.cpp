#include "platform/wininet/BodyBuffer.h"

#include <algorithm>
#include <cstring>

namespace wininet::detail {

void BodyBuffer::Grow(size_t needed) {
  size_t capacity = ring_.empty() ? 16 * 1024 : ring_.size();
  while (capacity < needed) capacity *= 2;
  if (capacity == ring_.size()) return;
  std::vector<char> next(capacity);
  const size_t first = std::min(size_, ring_.size() - head_);
  if (size_ > 0) {
    std::memcpy(next.data(), ring_.data() + head_, first);
    std::memcpy(next.data() + first, ring_.data(), size_ - first);
  }
  ring_.swap(next);
  head_ = 0;
}

void BodyBuffer::Append(const char* data, size_t length) {
  if (length == 0) return;
  if (size_ + length > ring_.size()) Grow(size_ + length);
  const size_t mask = ring_.size() - 1;
  const size_t tail = (head_ + size_) & mask;
  const size_t first = std::min(length, ring_.size() - tail);
  std::memcpy(ring_.data() + tail, data, first);
  std::memcpy(ring_.data(), data + first, length - first);
  size_ += length;
}

size_t BodyBuffer::Read(char* out, size_t length) {
  const size_t n = std::min(length, size_);
  if (n == 0) return 0;
  const size_t first = std::min(n, ring_.size() - head_);
  std::memcpy(out, ring_.data() + head_, first);
  std::memcpy(out + first, ring_.data(), n - first);
  head_ = (head_ + n) & (ring_.size() - 1);
  size_ -= n;
  if (size_ == 0) head_ = 0;
  return n;
}

}  // namespace wininet::detail
