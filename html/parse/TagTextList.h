// TTagTextList: the raw texts of a parse's tags in the order they were recorded.
//
// The tokenizer records one text per token and the phases add or insert texts of their own.
// Nothing in a parse reads the list, so it keeps only how many token texts there were and the
// phases' own texts: the first read cuts the parser's source into tokens again (the same
// tokens, in the same order) and makes the whole list. Count, Strings, Add and Insert follow a
// string list's rules (Insert takes 0..Count).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace html {

class THTMLParser;

namespace detail {

class TTagTextList {
public:
  explicit TTagTextList(const THTMLParser* parser) : parser_(parser) {}

  [[nodiscard]] int32_t Count() const {
    return made_ ? int32_t(texts_.size()) : tokens_ + int32_t(edits_.size());
  }
  // The text at index, valid until the list changes. Index outside the list: EListError
  // "List index out of bounds (%d)".
  [[nodiscard]] std::string_view Strings(int32_t index) const;
  // Records the text of the next token.
  void AddToken(std::string_view text) {
    if (made_) texts_.emplace_back(text);
    else ++tokens_;
  }
  void Add(std::string text) { Insert(Count(), std::move(text)); }
  void Insert(int32_t index, std::string text);
  void Clear();

private:
  struct TEdit {
    int32_t Index;
    std::string Text;
  };
  void MakeOnce() const;

  const THTMLParser* parser_;
  int32_t tokens_ = 0;
  std::vector<TEdit> edits_;
  mutable bool made_ = false;
  mutable std::vector<std::string> texts_;
};

}  // namespace detail
}  // namespace html
