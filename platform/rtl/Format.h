// Format: the class library's formatted text.
//
// Directives: "%" [index ":"] ["-"] [width] ["." precision] type, with width and precision
// also given as "*" (taken from the arguments). Types: d (signed decimal; the precision is
// the minimum number of digits), u (unsigned decimal), x (upper-case hexadecimal), s (text;
// the precision cuts it), f (fixed, two decimals unless a precision is given), and "%%" for
// a percent sign. A directive that does not fit its argument, or an argument that is
// missing, raises EConvertError "Format '%s' invalid or incompatible with argument".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

struct FormatArg {
  enum Kind : uint8_t { kSigned, kUnsigned, kFloat, kText, kPointer };

  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : kind(kSigned), i(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                          !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T v) : kind(kUnsigned), u(v) {}
  FormatArg(bool v) : kind(kSigned), i(v ? 1 : 0) {}
  FormatArg(double v) : kind(kFloat), f(v) {}
  FormatArg(std::string_view v) : kind(kText), s(v) {}
  FormatArg(const std::string& v) : kind(kText), s(v) {}
  FormatArg(const char* v) : kind(kText), s(v ? std::string_view(v) : std::string_view()) {}
  FormatArg(const void* v) : kind(kPointer), p(v) {}

  Kind kind;
  union {
    int64_t i;
    uint64_t u;
    double f;
    const void* p;
  };
  std::string_view s;
};

[[nodiscard]] std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args);

template <class... A>
[[nodiscard]] std::string Format(std::string_view format, const A&... args) {
  return FormatList(format, {FormatArg(args)...});
}

}  // namespace rtl
