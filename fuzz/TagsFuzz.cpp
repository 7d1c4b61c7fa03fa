// The tag tables' text functions: entity decoding and the tag-name lookup.
//
// DecodeHTMLEntities never makes a text longer, stops at a NUL and leaves a text without "&"
// as it is. TagIndexOf gives a tag number whose name is the one looked up (letter case aside)
// or the unknown tag, and the same number in upper and lower case. SearchTagIndex over any
// range of the index finds only names that match.
//
// Input: two bytes of search range, then the text, which is both the entity text and the tag
// name.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "html/parse/Tags.h"
#include "platform/rtl/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const int low = fuzz::TakeByte(input) % int(html::HTMLTagCount);
  const int high = fuzz::TakeByte(input) % int(html::HTMLTagCount);
  const std::string_view text = input;

  const std::string decoded = html::DecodeHTMLEntities(text);
  const std::string_view beforeNul = text.substr(0, text.find('\0'));
  fuzz::Check(decoded.size() <= beforeNul.size(), "decoding made the text longer", text);
  if (beforeNul.find('&') == std::string_view::npos)
    fuzz::Check(decoded == beforeNul, "decoding changed a text without references", text);
  (void)html::DecodeHTMLEntity(text);

  const html::THTMLTagType tag = html::TagIndexOf(text);
  fuzz::Check(tag < html::HTMLTagCount, "tag number out of range", text);
  if (tag != html::HTMLTagCount - 1)
    fuzz::Check(rtl::SameText(html::HTMLTagNames[tag], text), "TagIndexOf found another name", text);
  fuzz::Check(html::TagIndexOf(rtl::UpperCase(text)) == tag && html::TagIndexOf(rtl::LowerCase(text)) == tag,
              "TagIndexOf depends on letter case", text);

  html::THTMLTagType found = 0;
  if (html::SearchTagIndex(text, low, high, found)) {
    fuzz::Check(found < html::HTMLTagCount && rtl::SameText(html::HTMLTagNames[found], text),
                "SearchTagIndex found another name", text);
  }
  return 0;
}
