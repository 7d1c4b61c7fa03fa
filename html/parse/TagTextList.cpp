/*
 * Reads go through MakeOnce, which builds the final list, while Insert only queues its text until
 * that first read and Clear returns the list to the queueing state.
 */
#include "html/parse/TagTextList.h"

#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"

namespace html::detail {

std::string_view TTagTextList::Strings(int32_t index) const {
  if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
  MakeOnce();
  return texts_[size_t(index)];
}

void TTagTextList::Insert(int32_t index, std::string text) {
  if (index < 0 || index > Count()) rtl::RaiseListIndexError(index);
  if (made_)
    texts_.insert(texts_.begin() + index, std::move(text));
  else
    edits_.push_back({index, std::move(text)});
}

void TTagTextList::Clear() {
  tokens_ = 0;
  edits_.clear();
  texts_.clear();
  made_ = false;
}

void TTagTextList::MakeOnce() const {
  if (made_) return;
  std::vector<std::string> texts;
  if (tokens_ > 0) {
    // The tokens of the source as it was given, cut again without a host.
    const std::unique_ptr<THTMLParser> tokens =
        THTMLParser::CreateTokenized(parser_->Lines().GetText());
    const int32_t n = tokens->Tags.Count() < tokens_ ? tokens->Tags.Count() : tokens_;
    texts.reserve(size_t(tokens_) + edits_.size());
    for (int32_t i = 0; i < n; ++i) texts.emplace_back(tokens->Tags.GetItem(i)->GetTagText());
  }
  // Tokens are only appended, so replaying the edits in order over the full token list gives the
  // same result: with three tokens, an insert at 3 and then a fourth token, the insert lands
  // before the fourth.
  for (const TEdit& edit : edits_) {
    const size_t at = size_t(edit.Index) < texts.size() ? size_t(edit.Index) : texts.size();
    texts.insert(texts.begin() + std::ptrdiff_t(at), edit.Text);
  }
  texts_ = std::move(texts);
  made_ = true;
}

}  // namespace html::detail
