// String-list text: SetText splits, GetText joins, and the lines survive the round trip.
//
// Input: the text (any bytes).
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  rtl::TStringList list;
  list.SetText(text);
  for (int32_t i = 0; i < list.Count(); ++i)
    fuzz::Check(list.Strings(i).find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a line holds CR, LF or NUL", list.Strings(i));

  const std::string joined = list.GetText();
  rtl::TStringList again;
  again.SetText(joined);
  fuzz::Check(again.Equals(list), "lines changed in SetText -> GetText -> SetText", joined);
  fuzz::Check(again.GetText() == joined, "GetText is not stable", joined);

  // The text before the first NUL, joined with CR LF, is what the lines say.
  const std::string_view beforeNul = text.substr(0, text.find('\0'));
  size_t breaks = 0;
  for (size_t i = 0; i < beforeNul.size(); ++i) {
    if (beforeNul[i] == '\n' || (beforeNul[i] == '\r' && (i + 1 == beforeNul.size() || beforeNul[i + 1] != '\n')))
      ++breaks;
  }
  const bool endsWithBreak = !beforeNul.empty() && (beforeNul.back() == '\n' || beforeNul.back() == '\r');
  const size_t expectedLines = beforeNul.empty() ? 0 : breaks + (endsWithBreak ? 0 : 1);
  fuzz::Check(size_t(list.Count()) == expectedLines, "line count does not match the line breaks", beforeNul);
  return 0;
}
