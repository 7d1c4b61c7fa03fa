// Text helpers with the class library's behaviour.
//
// Letter case is folded for the ASCII letters a to z only, through one table, never through
// the locale. Trimming removes every byte up to and including the blank (codes 0 to 32) and
// returns a view of the input. Positions in the class library count from 1: Pos returns a
// position (0 for "not found"), and ToIndex/ToPosition are the one place where positions and
// 0-based indexes meet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

namespace detail {
constexpr std::array<unsigned char, 256> MakeCaseTable(bool upper) {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[size_t(c)] = static_cast<unsigned char>(c);
    if (upper && c >= 'a' && c <= 'z') t[size_t(c)] = static_cast<unsigned char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') t[size_t(c)] = static_cast<unsigned char>(c + 32);
  }
  return t;
}
inline constexpr std::array<unsigned char, 256> kUpperTable = MakeCaseTable(true);
inline constexpr std::array<unsigned char, 256> kLowerTable = MakeCaseTable(false);
}  // namespace detail

[[nodiscard]] inline char AsciiUpper(char c) { return char(detail::kUpperTable[static_cast<unsigned char>(c)]); }
[[nodiscard]] inline char AsciiLower(char c) { return char(detail::kLowerTable[static_cast<unsigned char>(c)]); }

// Position (from 1) to index (from 0) and back.
[[nodiscard]] constexpr size_t ToIndex(size_t position) { return position - 1; }
[[nodiscard]] constexpr size_t ToPosition(size_t index) { return index + 1; }

[[nodiscard]] bool SameText(std::string_view a, std::string_view b) noexcept;
// Compares after folding a to z to upper case: <0, 0 or >0.
[[nodiscard]] int CompareText(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] int CompareStr(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] bool StartsText(std::string_view prefix, std::string_view text) noexcept;
[[nodiscard]] std::string UpperCase(std::string_view s);
[[nodiscard]] std::string LowerCase(std::string_view s);

[[nodiscard]] std::string_view Trim(std::string_view s) noexcept;
[[nodiscard]] std::string_view TrimLeft(std::string_view s) noexcept;
[[nodiscard]] std::string_view TrimRight(std::string_view s) noexcept;

[[nodiscard]] std::string IntToStr(int64_t value);
[[nodiscard]] std::string IntToHex(uint64_t value, int digits);
// The value of a hexadecimal digit of either case, or -1 for any other byte.
[[nodiscard]] constexpr int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// Decimal with an optional sign, or hexadecimal after "$" or "0x"; leading blanks are allowed,
// nothing may follow the digits. StrToInt raises EConvertError "'%s' is not a valid integer value".
[[nodiscard]] bool TryStrToInt(std::string_view s, int32_t& value) noexcept;
[[nodiscard]] bool TryStrToInt64(std::string_view s, int64_t& value) noexcept;
[[nodiscard]] int32_t StrToInt(std::string_view s);
[[nodiscard]] int64_t StrToInt64(std::string_view s);
[[nodiscard]] int32_t StrToIntDef(std::string_view s, int32_t defaultValue) noexcept;

enum TReplaceFlag : uint8_t { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = uint8_t;
// An empty pattern leaves the text as it is.
[[nodiscard]] std::string StringReplace(std::string_view s, std::string_view oldPattern,
                                        std::string_view newPattern, TReplaceFlags flags);

// Position (from 1) of the first occurrence of sub in s at or after position offset; 0 if none.
[[nodiscard]] size_t Pos(std::string_view sub, std::string_view s, size_t offset = 1) noexcept;
// The same without regard to the case of a to z.
[[nodiscard]] size_t PosText(std::string_view sub, std::string_view s, size_t offset = 1) noexcept;

}  // namespace rtl
