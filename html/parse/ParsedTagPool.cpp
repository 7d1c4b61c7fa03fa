#include "html/parse/ParsedTagPool.h"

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

}  // namespace

TParsedTagPool::TParsedTagPool(size_t objectSize)
    : slotSize_((objectSize < sizeof(TFreeSlot) ? sizeof(TFreeSlot) : objectSize + kSlotAlignment - 1) /
                kSlotAlignment * kSlotAlignment) {}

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
  if (size > slotSize_) throw std::bad_alloc();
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
  return slot;
}

void TParsedTagPool::Release(void* object) noexcept {
  if (!object) return;
  auto* freed = static_cast<TFreeSlot*>(object);
  freed->next = free_;
  free_ = freed;
  // The link to the next free slot stays readable; the rest of the slot does not.
  MarkUnused(static_cast<std::byte*>(object) + sizeof(TFreeSlot), slotSize_ - sizeof(TFreeSlot));
}

}  // namespace html::detail
