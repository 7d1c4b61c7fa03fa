#include "platform/gui/QtText.h"

#include <QString>
#include <cstdint>

#include "platform/rtl/StringList.h"

namespace gui::detail {

namespace {

// Windows-1252 for the bytes 128 to 159; the five it leaves undefined keep their own codes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(std::string_view text) {
  QString out(qsizetype(text.size()), Qt::Uninitialized);
  QChar* p = out.data();
  for (unsigned char c : text) *p++ = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // no overlong forms
      if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (size_t(end - p) < length || p[1] < low || p[1] > high) return false;
    for (size_t i = 2; i < length; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += length;
  }
  return true;
}

QString ToQString(std::string_view text) {
  if (IsValidUtf8(text)) return QString::fromUtf8(text.data(), qsizetype(text.size()));
  return FromWindows1252(text);
}

std::string FromQString(const QString& text) {
  QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string JoinLinesWithLF(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  bool first = true;
  rtl::detail::ForEachLine(text, [&](std::string_view line) {
    if (!first) joined.push_back('\n');
    joined.append(line);
    first = false;
  });
  // A break at the very end is kept: the widget then shows an empty last line, as it would
  // for the text typed in.
  size_t end = text.find('\0');
  std::string_view kept = text.substr(0, end);
  if (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) joined.push_back('\n');
  return joined;
}

QString ToQLines(std::string_view text) { return ToQString(JoinLinesWithLF(text)); }

}  // namespace gui::detail
