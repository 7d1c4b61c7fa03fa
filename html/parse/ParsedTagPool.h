// TParsedTagPool: the memory of one parser's parsed tags.
//
// A parse makes one parsed tag per token, and the phases destroy tags one at a time while
// the parse runs. The pool hands out fixed-size slots from large blocks and keeps freed slots
// on a free list for the next tag, so that a page of 100,000 tags costs a few dozen heap
// calls instead of 200,000. A slot holds the object alone: whoever frees one knows it came
// from this pool. The pool frees its blocks when it is destroyed: every tag made in it must
// have been destroyed by then (the parser destroys all its tags first). Used by one parser on
// one thread.
//
// Once the tags start to be given back for good (the element creation hands back each tag it
// has consumed), StartDraining counts the live slots of every block; from then on a freed slot
// is not kept for reuse, and a block is freed as soon as its last live slot is given back.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace html::detail {

class TParsedTagPool {
public:
  // Slots keep the alignment of any object that has at most this alignment.
  static constexpr size_t kSlotAlignment = alignof(void*);

  explicit TParsedTagPool(size_t objectSize);
  TParsedTagPool(const TParsedTagPool&) = delete;
  TParsedTagPool& operator=(const TParsedTagPool&) = delete;
  ~TParsedTagPool();

  // Memory for one object of at most the pool's object size; raises std::bad_alloc when none
  // is left or the object is larger.
  [[nodiscard]] void* Allocate(size_t size);
  // Gives the memory of Allocate back to the pool.
  void Release(void* object) noexcept;
  // See the opening comment. Idempotent.
  void StartDraining();
  [[nodiscard]] bool IsDraining() const { return draining_; }

private:
  struct TFreeSlot {
    TFreeSlot* next;
  };
  void Grow();

  size_t slotSize_;
  size_t nextBlockSlots_ = 8;
  struct TBlock {
    // Null once the block is freed: a freed block keeps its entry (and its start address, by
    // which the entries are ordered) until the freed entries are swept out together.
    std::unique_ptr<std::byte[]> memory;
    std::byte* start;
    size_t size;
    // Live slots, counted from StartDraining on.
    size_t live;
  };
  // The block that holds object, while draining (blocks_ is then kept in address order).
  [[nodiscard]] TBlock* BlockOf(const void* object) noexcept;
  void FreeBlock(TBlock& block) noexcept;
  void SweepFreedBlocks() noexcept;
  [[nodiscard]] bool IsCursorBlock(const TBlock& block) const noexcept;
  std::vector<TBlock> blocks_;
  // The entry BlockOf found last: tags are mostly given back in the order they were made, so
  // the next one is mostly in the same block.
  size_t lastBlock_ = 0;
  size_t freedBlocks_ = 0;
  std::byte* cursor_ = nullptr;
  std::byte* blockEnd_ = nullptr;
  TFreeSlot* free_ = nullptr;
  bool draining_ = false;
};

}  // namespace html::detail
