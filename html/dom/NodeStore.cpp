/*
 * Obtains aligned blocks for a document's pieces in runs that lengthen as the store grows, and
 * releases them together. The store object lives inside its own first block, so Drop ends the
 * store along with its memory.
 */
#include "html/dom/NodeStore.h"

#include <algorithm>
#include <new>

namespace html::detail {

namespace {
// A run starts on this boundary and advances by kBlockSize, so Of can mask any piece's address
// down to its block header.
constexpr std::align_val_t kBlockAlignment{TNodeStore::kBlockSize};
}  // namespace

TNodeStore* TNodeStore::Make() {
  void* block = ::operator new(kBlockSize, kBlockAlignment);
  auto* header = new (block) TBlock{nullptr, nullptr, 1};
  auto* store = new (header + 1) TNodeStore();
  header->Store = store;
  store->blocks_ = header;
  store->next_ = reinterpret_cast<char*>(store + 1);
  store->end_ = static_cast<char*>(block) + kBlockSize;
  Poison(store->next_, size_t(store->end_ - store->next_));
  return store;
}

TNodeStore::TBlock* TNodeStore::NewBlock() {
  if (runNext_ == runEnd_) {
    // Below 64 blocks in use a run is one block; at 64 it is two, and from 512 on it stays at 16.
    const size_t run = std::min(kLongestRun, std::max<size_t>(1, blockCount_ / kBlocksPerRunBlock));
    void* first = ::operator new(run * kBlockSize, kBlockAlignment);
    // The first run, which holds the store, stays at the end of the chain.
    Poison(first, run * kBlockSize);
    Unpoison(first, sizeof(TBlock));
    blocks_ = new (first) TBlock{this, blocks_, run};
    runNext_ = static_cast<char*>(first) + kBlockSize;
    runEnd_ = static_cast<char*>(first) + run * kBlockSize;
    ++blockCount_;
    return blocks_;
  }
  Unpoison(runNext_, sizeof(TBlock));
  // Not chained: it is freed with the run's first block.
  auto* block = new (runNext_) TBlock{this, nullptr, 0};
  runNext_ += kBlockSize;
  ++blockCount_;
  return block;
}

char* TNodeStore::FromNewBlock(size_t bytes) {
  TBlock* header = NewBlock();
  // Only one remainder is kept, so the smaller is given up.
  if (end_ - next_ > spareEnd_ - spareNext_) {
    spareNext_ = next_;
    spareEnd_ = end_;
  }
  next_ = reinterpret_cast<char*>(header + 1) + bytes;
  end_ = reinterpret_cast<char*>(header) + kBlockSize;
  return reinterpret_cast<char*>(header + 1);
}

void TNodeStore::Drop() noexcept {
  // Read before the destructor ends the store's lifetime; no member may be touched after that.
  TBlock* block = blocks_;
  this->~TNodeStore();
  while (block) {
    TBlock* next = block->Next;
    Unpoison(block, block->RunBlocks * kBlockSize);
    ::operator delete(block, kBlockAlignment);
    block = next;
  }
}

}  // namespace html::detail
