#include "platform/gui/QtText.h"

#include <QString>

#include "platform/rtl/StringList.h"

namespace gui::detail {

QString ToQString(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

std::string FromQString(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

QString ToQLines(std::string_view text) {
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
  return ToQString(joined);
}

}  // namespace gui::detail
