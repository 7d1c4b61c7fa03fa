#include "html/ParsedTagPool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace html::detail {

namespace {

constexpr size_t kMaxBlockSlots = 64;

// Under the address sanitizer, memory that holds no live tag is marked unusable, so that a
// use of a destroyed tag is caught as it is with the general heap.
void MarkUnused(void* memory, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(memory, size);
#else
  (void)memory;
  (void)size;
#endif
}

void MarkUsed(void* memory, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(memory, size);
#else
  (void)memory;
  (void)size;
#endif
}

TParsedTagPool*& HeaderOf(void* object) {
  return *reinterpret_cast<TParsedTagPool**>(static_cast<std::byte*>(object) -
                                              TParsedTagPool::kHeaderSize);
}

}  // namespace

TParsedTagPool::TParsedTagPool(size_t objectSize)
    : slotSize_((kHeaderSize + objectSize + kHeaderSize - 1) / kHeaderSize * kHeaderSize) {}

TParsedTagPool::~TParsedTagPool() {
  for (TBlock& block : blocks_) MarkUsed(block.memory.get(), block.size);
}

void TParsedTagPool::Grow() {
  const size_t slots = nextBlockSlots_;
  if (nextBlockSlots_ < kMaxBlockSlots) nextBlockSlots_ *= 2;
  // operator new[] of std::byte gives memory aligned for any fundamental type, and every slot
  // is a multiple of that alignment.
  const size_t size = slots * slotSize_;
  blocks_.push_back(TBlock{std::unique_ptr<std::byte[]>(new std::byte[size]), size});
  cursor_ = blocks_.back().memory.get();
  blockEnd_ = cursor_ + size;
  MarkUnused(cursor_, size);
}

void* TParsedTagPool::Allocate(size_t size) {
  if (size + kHeaderSize > slotSize_) return AllocateUnpooled(size);
  std::byte* slot;
  if (free_) {
    slot = reinterpret_cast<std::byte*>(free_);
    MarkUsed(slot, slotSize_);
    free_ = free_->next;
  } else {
    if (cursor_ == blockEnd_) Grow();
    slot = cursor_;
    cursor_ += slotSize_;
    MarkUsed(slot, slotSize_);
  }
  void* object = slot + kHeaderSize;
  HeaderOf(object) = this;
  return object;
}

void* TParsedTagPool::AllocateUnpooled(size_t size) {
  auto* block = static_cast<std::byte*>(std::malloc(kHeaderSize + size));
  if (!block) throw std::bad_alloc();
  void* object = block + kHeaderSize;
  HeaderOf(object) = nullptr;
  return object;
}

void TParsedTagPool::Release(void* object) noexcept {
  if (!object) return;
  TParsedTagPool* pool = HeaderOf(object);
  std::byte* slot = static_cast<std::byte*>(object) - kHeaderSize;
  if (!pool) {
    std::free(slot);
    return;
  }
  auto* freed = reinterpret_cast<TFreeSlot*>(slot);
  freed->next = pool->free_;
  pool->free_ = freed;
  // The link to the next free slot stays readable; the rest of the slot does not.
  MarkUnused(slot + sizeof(TFreeSlot), pool->slotSize_ - sizeof(TFreeSlot));
}

}  // namespace html::detail
