/*
 * Replaces the process's malloc family with wrappers that forward to the C library's allocator
 * and, while a flag is set, keep running totals in shared atomics. Blocks are sized with
 * malloc_usable_size both when made and when freed, so the two sides cancel out. StartHeapCount
 * zeroes the totals and sets the flag; StopHeapCount clears it and reads them.
 */
#include "bench/HeapCounter.h"

#include <malloc.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace bench {
namespace {

// These are constant-initialized, so a malloc call made before any dynamic initializer runs
// already finds valid values.
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gCurrent{0};
std::atomic<int64_t> gPeak{0};
std::atomic<int64_t> gAllocations{0};
std::atomic<int64_t> gAllocated{0};

}  // namespace

namespace detail {

// A failed exchange reloads peak, so the loop ends once this thread has stored now or another
// thread has stored a value at least as high.
inline void RaisePeak(int64_t now) noexcept {
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

inline void CountMade(void* block) noexcept {
  if (!block || !gCounting.load(std::memory_order_relaxed)) return;
  const auto size = int64_t(malloc_usable_size(block));
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gAllocated.fetch_add(size, std::memory_order_relaxed);
  // fetch_add returns the sum before the addition, so size is added again to get the new sum: 100
  // in use plus a block of 24 offers 124 as the peak.
  RaisePeak(gCurrent.fetch_add(size, std::memory_order_relaxed) + size);
}

inline void CountResized(int64_t oldSize, void* block) noexcept {
  if (!gCounting.load(std::memory_order_relaxed)) return;
  const auto size = int64_t(malloc_usable_size(block));
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gAllocated.fetch_add(size, std::memory_order_relaxed);
  // Only the difference moves the sum: growing from 24 to 40 bytes adds 16, while gAllocated above
  // takes the full 40.
  RaisePeak(gCurrent.fetch_add(size - oldSize, std::memory_order_relaxed) + size - oldSize);
}

inline void CountFreed(void* block) noexcept {
  if (!block || !gCounting.load(std::memory_order_relaxed)) return;
  gCurrent.fetch_sub(int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace detail

#if defined(__SANITIZE_ADDRESS__)
bool HeapCountingAvailable() noexcept { return false; }
#else
bool HeapCountingAvailable() noexcept { return true; }
#endif

void StartHeapCount() noexcept {
  gCurrent.store(0, std::memory_order_relaxed);
  gPeak.store(0, std::memory_order_relaxed);
  gAllocations.store(0, std::memory_order_relaxed);
  gAllocated.store(0, std::memory_order_relaxed);
  // The flag is set last, after the totals are zeroed.
  gCounting.store(true, std::memory_order_seq_cst);
}

THeapCount StopHeapCount() noexcept {
  gCounting.store(false, std::memory_order_seq_cst);
  THeapCount count;
  count.Peak = gPeak.load(std::memory_order_relaxed);
  count.Allocations = gAllocations.load(std::memory_order_relaxed);
  count.Allocated = gAllocated.load(std::memory_order_relaxed);
  count.Net = gCurrent.load(std::memory_order_relaxed);
  return count;
}

}  // namespace bench

#if !defined(__SANITIZE_ADDRESS__)

// The C library's allocator under its own names; the replacements below forward to it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
  void* block = __libc_malloc(size);
  bench::detail::CountMade(block);
  return block;
}

void* calloc(size_t count, size_t size) noexcept {
  void* block = __libc_calloc(count, size);
  bench::detail::CountMade(block);
  return block;
}

void* realloc(void* block, size_t size) noexcept {
  // The malloc wrapper counts this block, so it is not counted here as well.
  if (!block) return malloc(size);
  if (size == 0) {
    // The C library frees the block and returns null.
    bench::detail::CountFreed(block);
    return __libc_realloc(block, 0);
  }
  // The old size is read before the C library may reuse or release the block.
  const auto oldSize = int64_t(malloc_usable_size(block));
  void* moved = __libc_realloc(block, size);
  // On failure the old block stays allocated at its old size, so the totals stay as they are.
  if (moved) bench::detail::CountResized(oldSize, moved);
  return moved;
}

void free(void* block) noexcept {
  // Counted first, because the usable size can only be read while the block is still allocated.
  bench::detail::CountFreed(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) noexcept {
  void* block = __libc_memalign(alignment, size);
  bench::detail::CountMade(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
  // The second test clears the lowest set bit, so 24 passes the first with 8-byte pointers but
  // fails here: 24 & 23 is 16.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *result = block;
  return 0;
}

void* valloc(size_t size) noexcept { return memalign(size_t(sysconf(_SC_PAGESIZE)), size); }
}

#endif
