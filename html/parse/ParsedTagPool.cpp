#include "html/parse/ParsedTagPool.h"

#include <algorithm>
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
  for (TBlock& block : blocks_)
    if (block.memory) MarkUsed(block.start, block.size);
}

void TParsedTagPool::Grow() {
  const size_t slots = nextBlockSlots_;
  if (nextBlockSlots_ < kMaxBlockSlots) nextBlockSlots_ *= 2;
  // operator new[] of std::byte gives memory aligned for any fundamental type, and every slot
  // is a multiple of that alignment.
  const size_t size = slots * slotSize_;
  TBlock block{std::unique_ptr<std::byte[]>(new std::byte[size]), nullptr, size, 0};
  block.start = block.memory.get();
  cursor_ = block.start;
  blockEnd_ = cursor_ + size;
  MarkUnused(cursor_, size);
  if (!draining_) {
    blocks_.push_back(std::move(block));
    return;
  }
  // The new memory may lie where a freed block was: its entry goes first.
  SweepFreedBlocks();
  const auto at = std::upper_bound(blocks_.begin(), blocks_.end(), cursor_,
                                   [](const std::byte* p, const TBlock& b) { return p < b.start; });
  blocks_.insert(at, std::move(block));
}

TParsedTagPool::TBlock* TParsedTagPool::BlockOf(const void* object) noexcept {
  const auto* p = static_cast<const std::byte*>(object);
  if (lastBlock_ < blocks_.size()) {
    TBlock& last = blocks_[lastBlock_];
    if (last.memory && p >= last.start && p < last.start + last.size) return &last;
  }
  auto at = std::upper_bound(blocks_.begin(), blocks_.end(), p,
                             [](const std::byte* q, const TBlock& b) { return q < b.start; });
  if (at == blocks_.begin()) return nullptr;
  --at;
  if (!at->memory || p >= at->start + at->size) return nullptr;
  lastBlock_ = size_t(at - blocks_.begin());
  return &*at;
}

// A freed block keeps its entry, so that freeing one moves no other; the freed entries are
// swept out once they are half of all, which keeps a free constant time on average (erasing
// each at once made giving back the tags of a large page quadratic in its blocks).
void TParsedTagPool::FreeBlock(TBlock& block) noexcept {
  MarkUsed(block.start, block.size);
  block.memory.reset();
  block.live = 0;
  if (++freedBlocks_ * 2 > blocks_.size()) SweepFreedBlocks();
}

void TParsedTagPool::SweepFreedBlocks() noexcept {
  if (freedBlocks_ == 0) return;
  std::erase_if(blocks_, [](const TBlock& b) { return !b.memory; });
  freedBlocks_ = 0;
}

bool TParsedTagPool::IsCursorBlock(const TBlock& block) const noexcept {
  const std::byte* start = block.start;
  return block.memory && cursor_ >= start && cursor_ < start + block.size;
}

void TParsedTagPool::StartDraining() {
  if (draining_) return;
  std::sort(blocks_.begin(), blocks_.end(),
            [](const TBlock& a, const TBlock& b) { return a.start < b.start; });
  draining_ = true;
  for (TBlock& block : blocks_) {
    const std::byte* start = block.start;
    const std::byte* end = start + block.size;
    // The block being handed out counts only the slots before the cursor.
    if (cursor_ >= start && cursor_ <= end) end = cursor_;
    block.live = size_t(end - start) / slotSize_;
  }
  for (TFreeSlot* slot = free_; slot;) {
    TFreeSlot* next = slot->next;
    if (TBlock* block = BlockOf(slot)) --block->live;
    slot = next;
  }
  free_ = nullptr;
  // A block with no live slot goes now, unless new slots are still cut from it.
  for (TBlock& block : blocks_)
    if (block.live == 0 && !IsCursorBlock(block)) MarkUsed(block.start, block.size);
  std::erase_if(blocks_, [this](const TBlock& block) { return block.live == 0 && !IsCursorBlock(block); });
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
    if (draining_)
      if (TBlock* block = BlockOf(slot)) ++block->live;
  }
  return slot;
}

void TParsedTagPool::Release(void* object) noexcept {
  if (!object) return;
  if (draining_) {
    MarkUnused(object, slotSize_);
    TBlock* block = BlockOf(object);
    if (!block || --block->live > 0) return;
    // The block new slots are cut from stays until the pool goes.
    if (!IsCursorBlock(*block)) FreeBlock(*block);
    return;
  }
  auto* freed = static_cast<TFreeSlot*>(object);
  freed->next = free_;
  free_ = freed;
  // The link to the next free slot stays readable; the rest of the slot does not.
  MarkUnused(static_cast<std::byte*>(object) + sizeof(TFreeSlot), slotSize_ - sizeof(TFreeSlot));
}

}  // namespace html::detail
