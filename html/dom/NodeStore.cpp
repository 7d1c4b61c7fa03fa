#include "html/dom/NodeStore.h"

#include <new>

namespace html::detail {

namespace {
constexpr std::align_val_t kBlockAlignment{TNodeStore::kBlockSize};
}  // namespace

TNodeStore* TNodeStore::Make() {
  void* block = ::operator new(kBlockSize, kBlockAlignment);
  auto* header = new (block) TBlock{nullptr, nullptr};
  auto* store = new (header + 1) TNodeStore();
  header->Store = store;
  store->blocks_ = header;
  store->next_ = reinterpret_cast<char*>(store + 1);
  store->end_ = static_cast<char*>(block) + kBlockSize;
  return store;
}

char* TNodeStore::FromNewBlock(size_t bytes) {
  void* block = ::operator new(kBlockSize, kBlockAlignment);
  // The first block, which holds the store, stays at the end of the chain.
  auto* header = new (block) TBlock{this, blocks_};
  blocks_ = header;
  if (end_ - next_ > spareEnd_ - spareNext_) {
    spareNext_ = next_;
    spareEnd_ = end_;
  }
  next_ = reinterpret_cast<char*>(header + 1) + bytes;
  end_ = static_cast<char*>(block) + kBlockSize;
  return reinterpret_cast<char*>(header + 1);
}

void TNodeStore::Drop() noexcept {
  TBlock* block = blocks_;
  this->~TNodeStore();
  while (block) {
    TBlock* next = block->Next;
    ::operator delete(block, kBlockSize, kBlockAlignment);
    block = next;
  }
}

}  // namespace html::detail
