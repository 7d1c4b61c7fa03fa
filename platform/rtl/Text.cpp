#include "platform/rtl/Text.h"

#include <charconv>

#include "platform/rtl/Exceptions.h"

namespace rtl {

bool SameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

int CompareText(std::string_view a, std::string_view b) noexcept {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(static_cast<unsigned char>(AsciiUpper(a[i]))) - int(static_cast<unsigned char>(AsciiUpper(b[i])));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(std::string_view a, std::string_view b) noexcept {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool StartsText(std::string_view prefix, std::string_view text) noexcept {
  return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

std::string_view TrimLeft(std::string_view s) noexcept {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) noexcept {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

std::string_view Trim(std::string_view s) noexcept { return TrimRight(TrimLeft(s)); }

std::string IntToStr(int64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string IntToHex(uint64_t value, int digits) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, r.ptr);
  for (char& c : s) c = AsciiUpper(c);
  if (digits > 0 && s.size() < size_t(digits)) s.insert(0, size_t(digits) - s.size(), '0');
  return s;
}

bool TryStrToInt64(std::string_view s, int64_t& value) noexcept {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (*(s.data() + i) == '+' || *(s.data() + i) == '-') return false;
  if (negative) {
    if (magnitude > uint64_t(INT64_MAX) + 1) return false;
    value = int64_t(0 - magnitude);
  } else {
    if (magnitude > uint64_t(INT64_MAX) && base == 10) return false;
    value = int64_t(magnitude);
  }
  return true;
}

bool TryStrToInt(std::string_view s, int32_t& value) noexcept {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal texts may give the 32 bits of a negative number ("$FFFFFFFF" is -1).
  if (v > INT32_MAX && v <= int64_t(UINT32_MAX) && s.find_first_of("$xX") != std::string_view::npos) {
    value = int32_t(uint32_t(v));
    return true;
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(std::string_view s, int32_t defaultValue) noexcept {
  int32_t v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

size_t Pos(std::string_view sub, std::string_view s, size_t offset) noexcept {
  if (sub.empty() || offset == 0 || offset > s.size()) return 0;
  size_t i = s.find(sub, ToIndex(offset));
  return i == std::string_view::npos ? 0 : ToPosition(i);
}

size_t PosText(std::string_view sub, std::string_view s, size_t offset) noexcept {
  if (sub.empty() || offset == 0 || offset > s.size() || sub.size() > s.size()) return 0;
  const char first = AsciiUpper(sub[0]);
  for (size_t i = ToIndex(offset); i + sub.size() <= s.size(); ++i)
    if (AsciiUpper(s[i]) == first && SameText(sub, s.substr(i, sub.size()))) return ToPosition(i);
  return 0;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
  if (oldPattern.empty()) return std::string(s);
  const bool ignoreCase = flags & rfIgnoreCase;
  std::string out;
  out.reserve(s.size());
  size_t from = 0;
  while (from <= s.size()) {
    size_t p = ignoreCase ? PosText(oldPattern, s, ToPosition(from)) : Pos(oldPattern, s, ToPosition(from));
    if (p == 0) break;
    size_t at = ToIndex(p);
    out.append(s.substr(from, at - from));
    out.append(newPattern);
    from = at + oldPattern.size();
    if (!(flags & rfReplaceAll)) break;
  }
  if (from < s.size()) out.append(s.substr(from));
  return out;
}

}  // namespace rtl
