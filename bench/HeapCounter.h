// Heap counting for the benchmarks: one method for the project's code and for the C libraries
// it is compared with.
//
// The benchmark executables replace malloc, calloc, realloc, free and the aligned forms with
// wrappers over the C library's own allocator, so every allocation of the process passes
// through them: operator new (which allocates with malloc), gumbo's default allocator and
// libxml2's xmlMalloc alike. While a count runs, each block adds its usable size
// (malloc_usable_size) when it is made and takes it off when it is freed; the peak is the
// highest sum seen since the count started. Blocks made before the start and freed during the
// count take their size off too, so a count may dip below zero; the peak never does. Outside a
// count the wrappers only forward. Under AddressSanitizer the wrappers are left out (the
// sanitizer owns malloc) and HeapCountingAvailable() is false.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace bench {

struct THeapCount {
  int64_t Peak = 0;         // highest bytes in use since the start
  int64_t Allocations = 0;  // blocks made (a realloc counts as one)
  int64_t Allocated = 0;    // bytes of all blocks made
  int64_t Net = 0;          // bytes in use at the stop, less those at the start
};

[[nodiscard]] bool HeapCountingAvailable() noexcept;
// Starts a count from zero. Counts do not nest.
void StartHeapCount() noexcept;
[[nodiscard]] THeapCount StopHeapCount() noexcept;

// Sets the counter "peak_heap" of a Google Benchmark case to the peak heap of one more call of
// work, made outside the timed loop.
template <class F>
void CountPeakHeap(benchmark::State& state, F&& work) {
  if (!HeapCountingAvailable()) return;
  StartHeapCount();
  work();
  state.counters["peak_heap"] = double(StopHeapCount().Peak);
}

}  // namespace bench
