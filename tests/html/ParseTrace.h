// Test helpers for the parse phases: a stand-in for the document that logs every report and
// progress report, and a compact dump of the tag list, so that expected results are short
// literals.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/parse/Parser.h"

namespace html::test {

// Logs "time <phase>" for a timing report (its figure left out), "<code> @<index> <line>:<col>
// <message>" for every other report (index of the sender, "-" for none) and
// "progress <text> <value>/<maximum>" for progress.
class TraceHost : public THTMLParserHost {
public:
  void ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode,
                          int32_t line, int32_t column, bool& cancelParsing) override {
    const size_t at = errorMsg.find(" : ");
    if (!sender && errCode == 0 && at != std::string::npos &&
        errorMsg.size() > 8 && errorMsg.compare(errorMsg.size() - 8, 8, " msec(s)") == 0) {
      if (logTimes) log.push_back("time " + errorMsg.substr(0, at));
      return;
    }
    log.push_back(std::to_string(errCode) + " @" +
                  (sender ? std::to_string(sender->GetIndex()) : std::string("-")) + " " +
                  std::to_string(line) + ":" + std::to_string(column) + " " + errorMsg);
    if (cancel) cancelParsing = cancel(errCode);
  }
  bool GetAddParsingErrorComments() const override { return comments; }
  void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override {
    if (logProgress)
      log.push_back("progress " + text + " " + std::to_string(progress) + "/" +
                    std::to_string(maximum));
  }

  bool comments = true;
  bool logTimes = false;
  bool logProgress = false;
  // Asked for every report but the timing ones: whether to cancel it.
  std::function<bool(int32_t code)> cancel;
  std::vector<std::string> log;
};

inline std::string IndexOf(const THTMLParsedTag* t) {
  return t ? std::to_string(t->GetIndex()) : std::string("-");
}

// One line per tag: index, text, type, kind, parent, begin and end partners, line:column.
inline std::string TraceTags(const THTMLParser& parser) {
  std::string out;
  for (int32_t i = 0; i < parser.Tags.Count(); ++i) {
    const THTMLParsedTag* t = parser.Tags.GetItem(i);
    out += std::to_string(i) + " " + std::string(t->GetTagText()) + " t" + std::to_string(t->TagType) + " k" +
           std::to_string(t->Kind) + " p" + IndexOf(t->GetParent()) + " b" +
           IndexOf(t->GetBeginTag()) + " e" + IndexOf(t->GetEndTag()) + " " +
           std::to_string(t->Line) + ":" + std::to_string(t->Column) + "\n";
  }
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// One parse with its trace.
struct ParseResult {
  std::string tags;
  std::string log;
};

inline ParseResult Parse(const std::string& source, TraceHost& host) {
  THTMLParser parser(source, false, nullptr, &host);
  return {TraceTags(parser), Joined(host.log)};
}

}  // namespace html::test
