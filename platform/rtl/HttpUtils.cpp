#include "platform/rtl/HttpUtils.h"

#include <array>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Text.h"

namespace rtl {
namespace {

enum THttpUtilsRes : uint8_t { SInvalidURLEncodedChar, kHttpUtilsResCount };
constexpr TResourceTable<THttpUtilsRes, kHttpUtilsResCount> kHttpUtilsRes{{
    "Invalid URL encoded character (%s) at position %d",
}};
[[nodiscard]] std::string_view LoadResString(THttpUtilsRes id) { return kHttpUtilsRes[id]; }

constexpr std::array<bool, 256> MakeUnreservedTable() {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = true;
  for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = true;
  for (char c : std::string_view("!$'()*-.@_")) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kUnreserved = MakeUnreservedTable();

// A set of bytes given as the bytes it holds.
struct ByteSet {
  explicit ByteSet(std::string_view members) {
    for (char c : members) has[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
  std::array<bool, 256> has{};
};

void AppendField(std::string_view field, bool decode, TStrings& strings) {
  strings.Add(decode ? HTTPDecode(field) : std::string(field));
}

}  // namespace

std::string HTTPEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (kUnreserved[b]) continue;
    out.append(text.data() + runStart, i - runStart);
    if (b == ' ') {
      out.push_back('+');
    } else {
      detail::AppendPercentEscape(out, b);
    }
    runStart = i + 1;
  }
  out.append(text.data() + runStart, text.size() - runStart);
  return out;
}

std::string HTTPDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '+' && c != '%') continue;
    out.append(text.data() + runStart, i - runStart);
    if (c == '+') {
      out.push_back(' ');
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      out.push_back('%');
      ++i;
    } else {
      int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
      if (high < 0 || low < 0)
        throw EConvertError(Format(LoadResString(SInvalidURLEncodedChar), text.substr(i, 3),
                                   ToPosition(i)));
      out.push_back(char(high * 16 + low));
      i += 2;
    }
    runStart = i + 1;
  }
  out.append(text.data() + runStart, text.size() - runStart);
  return out;
}

int32_t ExtractHeaderFields(std::string_view separators, std::string_view whiteSpace,
                            std::string_view content, TStrings& strings, bool decode,
                            bool stripQuotes) {
  ByteSet separator(separators);
  ByteSet blank(whiteSpace);
  separator.has['\r'] = separator.has['\n'] = true;
  blank.has['\r'] = blank.has['\n'] = true;
  // A NUL ends the text, as it does for the string lists.
  content = content.substr(0, content.find('\0'));

  int32_t added = 0;
  std::string unquoted;
  size_t i = 0;
  const size_t n = content.size();
  while (i < n) {
    while (i < n && blank(content[i])) ++i;
    if (i >= n) break;
    const size_t start = i;
    bool inQuote = false;
    while (i < n) {
      char c = content[i];
      if (c == '"') {
        inQuote = !inQuote;
      } else if (c == '\r' || c == '\n' || (!inQuote && separator(c))) {
        break;
      }
      ++i;
    }
    std::string_view field = content.substr(start, i - start);
    if (i < n) ++i;  // past the separator
    if (field.empty()) continue;

    bool leadQuote = field.front() == '"';
    if (!leadQuote && !stripQuotes) {
      AppendField(field, decode, strings);
      ++added;
      continue;
    }
    // Rebuild the field without its opening quote and the quote that closes it (or, with
    // stripQuotes, without any quote), copying whole runs between the quotes.
    unquoted.clear();
    size_t runStart = 0;
    int dropped = 0;
    for (size_t k = 0; k < field.size(); ++k) {
      if (field[k] != '"') continue;
      if (!stripQuotes && dropped == 2) break;
      unquoted.append(field.data() + runStart, k - runStart);
      runStart = k + 1;
      ++dropped;
    }
    unquoted.append(field.data() + runStart, field.size() - runStart);
    if (unquoted.empty()) continue;
    AppendField(unquoted, decode, strings);
    ++added;
  }
  return added;
}

}  // namespace rtl
