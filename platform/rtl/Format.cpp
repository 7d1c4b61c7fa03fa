#include "platform/rtl/Format.h"

#include <charconv>
#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

[[noreturn]] void FormatError(std::string_view format) {
  std::string message = "Format '";
  message.append(format);
  message += "' invalid or incompatible with argument";
  throw EConvertError(std::move(message));
}

void Pad(std::string& out, std::string_view body, size_t width, bool left) {
  if (body.size() >= width) {
    out.append(body);
  } else if (left) {
    out.append(body);
    out.append(width - body.size(), ' ');
  } else {
    out.append(width - body.size(), ' ');
    out.append(body);
  }
}

}  // namespace

std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  const FormatArg* argv = args.begin();
  const size_t argc = args.size();
  size_t next = 0;
  size_t pos = 0;
  const size_t n = format.size();

  auto takeArg = [&]() -> const FormatArg& {
    if (next >= argc) FormatError(format);
    return argv[next++];
  };
  auto readNumber = [&](size_t& value) -> bool {
    size_t start = pos;
    value = 0;
    while (pos < n && format[pos] >= '0' && format[pos] <= '9') {
      value = value * 10 + size_t(format[pos] - '0');
      if (value > (1u << 20)) FormatError(format);
      ++pos;
    }
    return pos > start;
  };
  auto readCount = [&](size_t& value) -> bool {
    if (pos < n && format[pos] == '*') {
      ++pos;
      const FormatArg& a = takeArg();
      if (a.kind == FormatArg::kSigned) value = a.i < 0 ? 0 : size_t(a.i);
      else if (a.kind == FormatArg::kUnsigned) value = size_t(a.u);
      else FormatError(format);
      return true;
    }
    return readNumber(value);
  };

  while (pos < n) {
    size_t pct = format.find('%', pos);
    if (pct == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, pct - pos));
    pos = pct + 1;
    if (pos >= n) FormatError(format);
    if (format[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    // Optional argument index "N:".
    size_t save = pos;
    size_t index = 0;
    if (readNumber(index) && pos < n && format[pos] == ':') {
      next = index;
      ++pos;
    } else {
      pos = save;
    }
    bool left = false;
    if (pos < n && format[pos] == '-') {
      left = true;
      ++pos;
    }
    size_t width = 0;
    readCount(width);
    bool hasPrecision = false;
    size_t precision = 0;
    if (pos < n && format[pos] == '.') {
      ++pos;
      hasPrecision = true;
      readCount(precision);
    }
    if (pos >= n) FormatError(format);
    char type = format[pos++];
    if (type >= 'A' && type <= 'Z') type = char(type - 'A' + 'a');
    const FormatArg& a = takeArg();
    char buf[64];
    std::string_view body;
    switch (type) {
      case 'd': case 'u': case 'x': {
        uint64_t magnitude;
        bool negative = false;
        if (a.kind == FormatArg::kSigned) {
          if (type == 'd') {
            negative = a.i < 0;
            magnitude = negative ? uint64_t(0) - uint64_t(a.i) : uint64_t(a.i);
          } else {
            // An Integer argument reads as the 32-bit Cardinal of the same bits.
            magnitude = (a.i >= INT32_MIN && a.i <= INT32_MAX) ? uint64_t(uint32_t(int32_t(a.i))) : uint64_t(a.i);
          }
        } else if (a.kind == FormatArg::kUnsigned) {
          magnitude = a.u;
        } else {
          FormatError(format);
        }
        char digits[32];
        auto res = std::to_chars(digits, digits + sizeof digits, magnitude, type == 'x' ? 16 : 10);
        size_t len = size_t(res.ptr - digits);
        if (type == 'x')
          for (size_t k = 0; k < len; ++k)
            if (digits[k] >= 'a') digits[k] = char(digits[k] - 'a' + 'A');
        size_t o = 0;
        if (negative) buf[o++] = '-';
        if (hasPrecision && precision > len) {
          size_t zeros = std::min(precision - len, sizeof buf - o - len - 1);
          for (size_t k = 0; k < zeros; ++k) buf[o++] = '0';
        }
        for (size_t k = 0; k < len; ++k) buf[o++] = digits[k];
        body = std::string_view(buf, o);
        break;
      }
      case 's':
        if (a.kind != FormatArg::kText) FormatError(format);
        body = a.s;
        if (hasPrecision && precision < body.size()) body = body.substr(0, precision);
        break;
      case 'f': case 'e': case 'g': case 'n': {
        double v;
        if (a.kind == FormatArg::kFloat) v = a.f;
        else if (a.kind == FormatArg::kSigned) v = double(a.i);
        else if (a.kind == FormatArg::kUnsigned) v = double(a.u);
        else FormatError(format);
        int prec = hasPrecision ? int(std::min<size_t>(precision, 18)) : (type == 'g' ? 15 : 2);
        char spec[8] = {'%', '.', '*', type == 'n' ? 'f' : type, 0};
        int len = std::snprintf(buf, sizeof buf, spec, prec, v);
        if (len < 0) FormatError(format);
        body = std::string_view(buf, std::min<size_t>(size_t(len), sizeof buf - 1));
        break;
      }
      case 'p': {
        if (a.kind != FormatArg::kPointer) FormatError(format);
        int len = std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.p)));
        body = std::string_view(buf, size_t(len));
        break;
      }
      default:
        FormatError(format);
    }
    Pad(out, body, width, left);
  }
  return out;
}

}  // namespace rtl
