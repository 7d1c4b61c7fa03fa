// TTagTextList: the raw texts of a parse's tags in the order they were recorded.
//
// A text that stays in the parser's source for the whole parse is kept as a view of it; any
// other text is copied into the list, whose copies never move, so each entry costs a view.
// Count, Strings, Add and Insert follow a string list's rules (Insert takes 0..Count).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace html::detail {

class TTagTextList {
public:
  [[nodiscard]] int32_t Count() const { return int32_t(views_.size()); }
  // Index outside the list: EListError "List index out of bounds (%d)".
  [[nodiscard]] std::string_view Strings(int32_t index) const {
    if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
    return views_[size_t(index)];
  }
  // Records a view; the text must outlive the list's use.
  void AddView(std::string_view text) { views_.push_back(text); }
  void Add(std::string text) {
    copies_.push_back(std::move(text));
    views_.push_back(copies_.back());
  }
  void Insert(int32_t index, std::string text) {
    if (index < 0 || index > Count()) rtl::RaiseListIndexError(index);
    copies_.push_back(std::move(text));
    views_.insert(views_.begin() + index, std::string_view(copies_.back()));
  }
  void Clear() {
    views_.clear();
    copies_.clear();
  }

private:
  std::vector<std::string_view> views_;
  std::deque<std::string> copies_;
};

}  // namespace html::detail
