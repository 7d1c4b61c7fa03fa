// TList and TObjectList: ordered lists of pointers.
//
// Indexes count from 0; any index outside the list raises EListError
// "List index out of bounds (%d)". A TObjectList with OwnsObjects set destroys an item when
// the item is deleted from it, replaced in it, or the list is cleared or destroyed; Extract
// takes an item out without destroying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

class TList : public TObject {
public:
  TList() = default;
  ~TList() override = default;
  const char* ClassName() const override { return "TList"; }

  [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
  [[nodiscard]] void* Items(int32_t index) const;
  void SetItems(int32_t index, void* item);
  [[nodiscard]] void* First() const { return Items(0); }
  [[nodiscard]] void* Last() const { return Items(Count() - 1); }

  int32_t Add(void* item);
  void Insert(int32_t index, void* item);
  void Delete(int32_t index);
  int32_t Remove(void* item);
  void* Extract(void* item);
  [[nodiscard]] int32_t IndexOf(const void* item) const;
  void Exchange(int32_t index1, int32_t index2);
  void Move(int32_t curIndex, int32_t newIndex);
  virtual void Clear();
  void SetCapacity(int32_t capacity) { items_.reserve(size_t(capacity < 0 ? 0 : capacity)); }

protected:
  void CheckIndex(int32_t index) const;
  std::vector<void*> items_;
};

class TObjectList : public TObject {
public:
  explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TObjectList() override;
  const char* ClassName() const override { return "TObjectList"; }

  [[nodiscard]] bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }

  [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
  [[nodiscard]] TObject* Items(int32_t index) const;
  void SetItems(int32_t index, TObject* item);
  [[nodiscard]] TObject* First() const { return Items(0); }
  [[nodiscard]] TObject* Last() const { return Items(Count() - 1); }

  int32_t Add(TObject* item);
  void Insert(int32_t index, TObject* item);
  void Delete(int32_t index);
  int32_t Remove(TObject* item);
  TObject* Extract(TObject* item);
  [[nodiscard]] int32_t IndexOf(const TObject* item) const;
  void Exchange(int32_t index1, int32_t index2);
  void Move(int32_t curIndex, int32_t newIndex);
  void Clear();

private:
  void CheckIndex(int32_t index) const;
  bool ownsObjects_;
  std::vector<TObject*> items_;
};

}  // namespace rtl
