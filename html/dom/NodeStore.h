// TNodeStore: the storage a document owns for the records of its nodes and the small blocks
// they own (child lists and their item blocks, attribute spans). Main thread only.
//
// Pieces come from blocks of kBlockSize bytes, each aligned to its size, so that the store of
// any piece is found from its address. A piece given back goes on a free list of its size and
// is reused by the next piece of that size, so that nodes freed one at a time (an inner-HTML
// change, a single Destroy) cost no more memory than they held. The store lives as long as a
// holder (the documents that make their nodes in it) or a piece in it does: a node moved
// into another document, or made with a document by user code and kept after that document
// is gone, keeps the store. When the last one goes, every block is freed at once, without a
// step per piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace html::detail {

class TNodeStore {
public:
  // The block size: small, so that the last block's unused part stays small beside the page's
  // own memory; a block holds a few dozen records.
  static constexpr size_t kBlockSize = 4096;
  // Larger pieces come from the general heap (they are few: long child lists).
  static constexpr size_t kLargestPiece = 512;

  TNodeStore(const TNodeStore&) = delete;
  TNodeStore& operator=(const TNodeStore&) = delete;

  // A new store with one holder.
  [[nodiscard]] static TNodeStore* Make();
  // The store a piece of a store lives in.
  [[nodiscard]] static TNodeStore* Of(const void* piece) noexcept {
    return reinterpret_cast<const TBlock*>(reinterpret_cast<uintptr_t>(piece) & ~uintptr_t(kBlockSize - 1))->Store;
  }
  // Whether a piece of size bytes comes from a store (else from the general heap).
  [[nodiscard]] static constexpr bool Fits(size_t size) noexcept { return size > 0 && size <= kLargestPiece; }

  // A piece of size bytes (Fits(size)), aligned to 8.
  [[nodiscard]] void* Allocate(size_t size) {
    const size_t index = (size + kGrain - 1) / kGrain;
    if (TFreePiece* first = free_[index]) {
      Unpoison(first, index * kGrain);
      free_[index] = first->Next;
      ++pieces_;
      return first;
    }
    const size_t bytes = index * kGrain;
    char* piece;
    if (size_t(end_ - next_) >= bytes) {
      piece = next_;
      next_ += bytes;
    } else if (size_t(spareEnd_ - spareNext_) >= bytes) {
      piece = spareNext_;
      spareNext_ += bytes;
    } else {
      piece = FromNewBlock(bytes);
    }
    Unpoison(piece, bytes);
    ++pieces_;
    return piece;
  }
  // Gives back a piece of this size; the store goes with its last piece once no one holds it.
  void Free(void* piece, size_t size) noexcept {
    const size_t index = (size + kGrain - 1) / kGrain;
    if (!ending_) {
      free_[index] = new (piece) TFreePiece{free_[index]};
      // The link stays readable to the store alone.
      Poison(reinterpret_cast<char*>(piece) + sizeof(TFreePiece), index * kGrain - sizeof(TFreePiece));
    } else {
      Poison(piece, index * kGrain);
    }
    Forget();
  }
  // Gives back a piece without keeping it for reuse (a store that is ending).
  void Forget() noexcept {
    if (--pieces_ == 0 && holds_ == 0) Drop();
  }
  // The store goes whole once its pieces are given back: nothing given back is kept for reuse
  // from now on, and pieces that hold nothing else may be given back without their destructors.
  void SetEnding() noexcept { ending_ = true; }
  [[nodiscard]] bool IsEnding() const noexcept { return ending_; }
  void Hold() noexcept { ++holds_; }
  void Release() noexcept {
    if (--holds_ == 0 && pieces_ == 0) Drop();
  }

private:
  // The header of every block. Blocks are allocated in runs of one or more; the first block of
  // a run chains the runs and counts its blocks (0 in the others).
  struct TBlock {
    TNodeStore* Store;
    TBlock* Next;
    size_t RunBlocks;
  };
  // A store's runs grow with it, up to this many blocks, so that a large page needs few
  // allocations while the blocks of a run not yet in use stay a small part of the store.
  static constexpr size_t kLongestRun = 16;
  static constexpr size_t kBlocksPerRunBlock = 32;
  struct TFreePiece {
    TFreePiece* Next;
  };
  static constexpr size_t kGrain = 8;
  static constexpr size_t kClasses = kLargestPiece / kGrain + 1;

  TNodeStore() = default;
  ~TNodeStore() = default;
  // In a sanitizer build, memory of the store that no piece holds is marked unreadable, so that
  // a node read after it was freed is caught as it would be on the general heap.
  static void Poison(const void* memory, size_t size) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(memory, size);
#else
    (void)memory, (void)size;
#endif
  }
  static void Unpoison(const void* memory, size_t size) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#else
    (void)memory, (void)size;
#endif
  }
  // A piece of bytes from a new block. The rest of the block before it stays in use for pieces
  // that fit it, so that a block ends with less than the smallest piece unused.
  [[nodiscard]] char* FromNewBlock(size_t bytes);
  // The next block: from the run in use, or the first of a new run.
  [[nodiscard]] TBlock* NewBlock();
  void Drop() noexcept;

  // The store stands at the front of its first block, behind that block's header.
  TBlock* blocks_ = nullptr;
  // The blocks of the last run not yet in use, and the number of blocks in use.
  char* runNext_ = nullptr;
  char* runEnd_ = nullptr;
  size_t blockCount_ = 1;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // The larger of the rest of the earlier blocks.
  char* spareNext_ = nullptr;
  char* spareEnd_ = nullptr;
  uint64_t pieces_ = 0;
  uint32_t holds_ = 1;
  bool ending_ = false;
  TFreePiece* free_[kClasses] = {};
};

}  // namespace html::detail
