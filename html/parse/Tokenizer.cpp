// The tokenizer phase of THTMLParser.
//
// One pass over the parser's joined source text, which the parsed tags then view. The
// tokenizer keeps offsets and lengths into it (all size_t, so long scripts, long attribute
// values, long lines and long runs of blanks are handled exactly like short ones) and copies
// no text: a token's text, name, leading text and attributes are spans of the source. Lookahead past the end of the text sees no
// character. Runs that cannot change the state (text between tags, comment bodies, raw script
// and style content) are skipped in bulk.
#include <string>
#include <string_view>
#include <vector>

#include "html/parse/Parser.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

enum TCharClass : uint8_t { kOther, kLF, kCR, kTab, kLT, kGT, kQuote, kEq, kBlank, kSlash, kBang, kDash };

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> t{};
  t['\n'] = kLF;
  t['\r'] = kCR;
  t['\t'] = kTab;
  t['<'] = kLT;
  t['>'] = kGT;
  t['"'] = kQuote;
  t['\''] = kQuote;
  t['='] = kEq;
  t[' '] = kBlank;
  t['/'] = kSlash;
  t['!'] = kBang;
  t['-'] = kDash;
  return t;
}();

// States: 0 text between tags; 1 after an attribute name ended by TAB or CR; 2 tag name;
// 3 after "<" or "</"; 4 attribute name; 5 between attributes; 6 attribute value; 7 after
// "="; 8 after "/" inside a tag; 9 "<!" before "--"; 10 comment body; 11 "--" in a comment;
// 12 right after a script or style tag; 13 raw script or style content.
class TTokenizer {
public:
  TTokenizer(THTMLParser& parser, std::string& text, std::vector<std::pair<size_t, char>>& blanked)
      : parser_(parser), text_(text), blanked_(blanked) {
    attrs_.reserve(16);
  }

  void Run();

private:
  static constexpr int kNoQuote = -1;

  [[nodiscard]] size_t TagStart() const { return segStart_ + leadLen_; }
  // The character k places after the current one, or -1 past the end.
  [[nodiscard]] int Next(size_t k) const {
    return pos_ + k < text_.size() ? static_cast<unsigned char>(text_[pos_ + k]) : -1;
  }
  [[nodiscard]] std::string_view Span(size_t offset, size_t length) const {
    return std::string_view(text_).substr(TagStart() + offset, length);
  }

  void StartTag(int state) {
    state_ = state;
    leadLen_ = pos_ - segStart_;
    attrNameLen_ = 0;
    nameLen_ = 0;
    kind_ = 1;
  }
  void Emit();
  void EmitIfText() {
    if (counter_ > 0) Emit();
  }
  void EmitBoth() {
    kind_ = 3;
    Emit();
  }
  void EmitComment() {
    kind_ = 3;
    nameLen_ = 3;
    Emit();
  }
  void CommentOpen() {
    nameOff_ = pos_ - TagStart();
    state_ = 9;
  }
  void NameStart() {
    nameOff_ = pos_ - TagStart();
    state_ = 2;
  }
  void NameEnd() {
    nameLen_ = pos_ - (TagStart() + nameOff_);
    state_ = 5;
  }
  void EndTagMark() {
    kind_ = 2;
    state_ = 3;
  }
  void AddBare() {
    attrs_.push_back({uint32_t(TagStart() + attrNameOff_), uint32_t(attrNameLen_), 0,
                      detail::TAttributeSpan::kBare});
  }
  void AttrNameEnd(uint8_t cls) {
    attrNameLen_ = pos_ - (TagStart() + attrNameOff_);
    if ((cls == kBlank || cls == kSlash || cls == kGT) && attrNameLen_ > 0) {
      AddBare();
      attrNameLen_ = 0;
      valueOff_ = 0;
      quote_ = kNoQuote;
    }
  }
  void AttrStart() {
    if (attrNameLen_ > 0) AddBare();
    attrNameOff_ = pos_ - TagStart();
    attrNameLen_ = 0;
    valueOff_ = 0;
    quote_ = kNoQuote;
    state_ = 4;
  }
  void ValueStart(char c) {
    state_ = 6;
    quote_ = c == '"' || c == '\'' ? static_cast<unsigned char>(c) : kNoQuote;
    valueOff_ = pos_ - TagStart();
    valueLen_ = 0;
  }
  void ValueEnd(char c) {
    if (valueOff_ > 0) {
      valueLen_ = pos_ - (TagStart() + valueOff_) + (static_cast<unsigned char>(c) == quote_ ? 1 : 0);
      attrs_.push_back({uint32_t(TagStart() + attrNameOff_), uint32_t(attrNameLen_),
                        uint32_t(TagStart() + valueOff_), uint32_t(valueLen_)});
    }
    quote_ = kNoQuote;
    attrNameLen_ = 0;
    state_ = 5;
  }
  [[nodiscard]] bool MatchesContentEnd() const {
    const size_t from = pos_ + 2;
    if (from > text_.size() || text_.size() - from < rawName_.size()) return false;
    return rtl::SameText(std::string_view(text_).substr(from, rawName_.size()), rawName_);
  }
  void CheckContentEnd() {
    if (!MatchesContentEnd()) return;
    counter_ = pos_ - TagStart();
    EmitIfText();
    state_ = 3;
  }
  // Inside a quoted value only a quote and CR (a new line) change anything: moves to just
  // before the next of them (or the end), keeping Column in step.
  void SkipQuoted() {
    const size_t n = text_.size();
    size_t end = pos_ + 1;
    while (end < n) {
      const uint8_t cls = kClasses[static_cast<unsigned char>(text_[end])];
      if (cls == kQuote || cls == kCR) break;
      ++end;
    }
    column_ += int32_t(end - pos_ - 1);
    pos_ = end - 1;
  }
  // Moves to just before the next character of stops (or the end), keeping Column in step.
  void SkipTo(const char* stops) {
    const size_t next = text_.find_first_of(stops, pos_ + 1);
    const size_t stop = next == std::string::npos ? text_.size() : next;
    column_ += int32_t(stop - pos_ - 1);
    pos_ = stop - 1;
  }

  THTMLParser& parser_;
  // The parser's source, which the tokens view; a quote turned into a blank is recorded.
  std::string& text_;
  std::vector<std::pair<size_t, char>>& blanked_;
  size_t pos_ = 0;
  size_t segStart_ = 0;
  size_t leadLen_ = 0;
  size_t nameOff_ = 0;
  size_t nameLen_ = 0;
  size_t attrNameOff_ = 0;
  size_t attrNameLen_ = 0;
  size_t valueOff_ = 0;
  size_t valueLen_ = 0;
  size_t counter_ = 0;
  int state_ = 0;
  uint8_t kind_ = 0;
  int quote_ = kNoQuote;
  std::string rawName_;
  std::vector<detail::TAttributeSpan> attrs_;
  int32_t line_ = 1;
  int32_t column_ = 1;
};

void TTokenizer::Emit() {
  const size_t tokenLen = pos_ - TagStart() + (nameLen_ > 0 ? 1 : 0);
  const bool raw = state_ == 13;
  const std::string_view name = Span(nameOff_, nameLen_);
  if (rtl::SameText(name, "script") || rtl::SameText(name, "style")) {
    state_ = kind_ == 2 && rtl::SameText(name, rawName_) ? 0 : 12;
    rawName_.assign(name);
  } else {
    state_ = 0;
  }
  if (kind_ == 0) kind_ = 1;
  parser_.CreateParsedTag(text_, TagStart() + nameOff_, TagStart(), attrs_, nameLen_, tokenLen,
                          segStart_, leadLen_, kind_, line_, column_, raw);
  segStart_ = pos_ + (nameLen_ > 0 ? 1 : 0);
  nameLen_ = 0;
  leadLen_ = 0;
  nameOff_ = 0;
  counter_ = 0;
  attrs_.clear();
  kind_ = 0;
}

void TTokenizer::Run() {
  const size_t n = text_.size();
  for (pos_ = 0; pos_ < n; ++pos_, ++column_) {
    const char c = text_[pos_];
    const uint8_t cls = kClasses[static_cast<unsigned char>(c)];
    if (cls == kCR) {
      ++line_;
      column_ = 1;
    }
    switch (cls) {
      case kOther:
        switch (state_) {
          case 0: {
            size_t end = pos_ + 1;
            while (end < n && kClasses[static_cast<unsigned char>(text_[end])] == kOther) ++end;
            counter_ += end - pos_;
            column_ += int32_t(end - pos_ - 1);
            pos_ = end - 1;
            break;
          }
          case 6:
            if (quote_ != kNoQuote) SkipQuoted();
            break;
          case 3: case 9: NameStart(); break;
          case 5: AttrStart(); break;
          case 7: ValueStart(c); break;
          case 10: SkipTo("-\r"); break;
          case 11: state_ = 10; break;
          case 12: StartTag(13); break;
          case 13: SkipTo("<\r"); break;
        }
        break;
      case kLT:
        switch (state_) {
          case 0: EmitIfText(); StartTag(3); break;
          case 12:
            if (Next(1) != '/' || MatchesContentEnd())
              StartTag(3);
            else
              StartTag(13);
            break;
          case 13:
            if (Next(1) == '/') CheckContentEnd();
            break;
        }
        break;
      case kGT:
        switch (state_) {
          case 1: case 5: Emit(); break;
          case 2: NameEnd(); Emit(); break;
          case 4: AttrNameEnd(cls); Emit(); break;
          case 6:
            if (quote_ == kNoQuote) {
              ValueEnd(c);
              Emit();
            }
            break;
          case 8: EmitBoth(); break;
          case 11: EmitComment(); break;
          case 12: StartTag(13); break;
        }
        break;
      case kQuote:
        switch (state_) {
          case 1: case 4: state_ = 6; break;
          case 6:
            if (quote_ == kNoQuote) {
              blanked_.emplace_back(pos_, c);
              text_[pos_] = ' ';
            }
            else if (static_cast<unsigned char>(c) == quote_)
              ValueEnd(c);
            break;
          case 7: ValueStart(c); break;
          case 12: StartTag(13); break;
        }
        break;
      case kEq:
        switch (state_) {
          case 1: state_ = 7; break;
          case 4: AttrNameEnd(cls); state_ = 7; break;
          case 7: ValueStart(c); break;
          case 12: StartTag(13); break;
        }
        break;
      case kBlank:
        switch (state_) {
          case 2: NameEnd(); break;
          case 4: state_ = 5; AttrNameEnd(cls); break;
          case 6:
            if (quote_ == kNoQuote) ValueEnd(c);
            break;
          case 12: StartTag(13); break;
        }
        break;
      case kSlash:
        switch (state_) {
          case 1: case 5: state_ = 8; break;
          case 2: NameEnd(); state_ = 8; break;
          case 3: EndTagMark(); break;
          case 4: state_ = 8; AttrNameEnd(cls); break;
          case 7: ValueStart(c); break;
          case 11: state_ = 10; break;
          case 12: StartTag(13); break;
        }
        break;
      case kBang:
        switch (state_) {
          case 3:
            if (Next(1) == '-' && Next(2) == '-')
              CommentOpen();
            else
              NameStart();
            break;
          case 5: AttrStart(); break;
          case 7: ValueStart(c); break;
          case 12: StartTag(13); break;
        }
        break;
      case kDash:
        if (Next(1) == '-') {
          switch (state_) {
            case 9: state_ = 10; break;
            case 10: state_ = 11; break;
            case 12: StartTag(13); break;
          }
        } else if (state_ == 7) {
          ValueStart(c);
        }
        break;
      case kCR:
        switch (state_) {
          case 0: EmitIfText(); ++leadLen_; break;
          case 2: NameEnd(); break;
          case 4: state_ = 1; AttrNameEnd(cls); break;
          case 6:
            if (quote_ == kNoQuote) ValueEnd(c);
            break;
          case 12: StartTag(13); break;
        }
        break;
      case kLF:
        switch (state_) {
          case 0:
            if (counter_ == 0) ++leadLen_;
            break;
          case 12: StartTag(13); break;
        }
        break;
      case kTab:
        switch (state_) {
          case 2: NameEnd(); break;
          case 4: state_ = 1; AttrNameEnd(cls); break;
          case 12: StartTag(13); break;
        }
        break;
    }
  }
}

}  // namespace

void THTMLParser::Tokenize() {
  TTokenizer tokenizer(*this, source_, blankedQuotes_);
  tokenizer.Run();
  attributeSpans_.shrink_to_fit();
}

}  // namespace html
