// Helpers for the element factory, inner-HTML and loading tests: a document that logs its
// progress reports, a parse-problem log that can cancel or fail chosen reports, and a compact
// dump of an element tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "html/dom/Document.h"
#include "html/elements/ElementClasses.h"
#include "html/parse/ParsedTag.h"

namespace html::testing {

// A document that logs "progress <text> <value>/<maximum>".
class TLoggingDocument : public THTMLDocument {
public:
  const char* ClassName() const override { return "THTMLDocument"; }
  void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override {
    Progress.push_back(text + " " + std::to_string(progress) + "/" + std::to_string(maximum));
  }
  std::vector<std::string> Progress;
};

// Logs every report but the timing ones as "<code> <sender text or -> <line>:<column>
// <message>"; timing reports as "time <phase>". Cancel decides the cancel flag of each logged
// report, Fail may raise from inside the handler.
struct TReportLog {
  std::vector<std::string> Lines;
  std::function<bool(const std::string& message)> Cancel;
  std::function<void(const std::string& message)> Fail;

  void Attach(THTMLDocument& document) {
    document.OnParsingError = [this](THTMLParsedTag* sender, const std::string& msg, int32_t code, int32_t line,
                                     int32_t column, bool& cancel) {
      const size_t at = msg.find(" : ");
      if (!sender && code == 0 && at != std::string::npos && msg.size() > 8 &&
          msg.compare(msg.size() - 8, 8, " msec(s)") == 0) {
        Lines.push_back("time " + msg.substr(0, at));
        return;
      }
      Lines.push_back(std::to_string(code) + " " + (sender ? std::string(sender->GetTagText()) : std::string("-")) + " " +
                      std::to_string(line) + ":" + std::to_string(column) + " " + msg);
      if (Fail) Fail(msg);
      if (Cancel) cancel = Cancel(msg);
    };
  }
  // The logged reports without the timing ones.
  [[nodiscard]] std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines)
      if (l.rfind("time ", 0) != 0) out.push_back(l);
    return out;
  }
};

// One line per element below root: depth blanks, class name, and for a text run its text in
// quotes, for others "Line:Column".
inline std::string DumpTree(THTMLElement* root, bool positions = false) {
  std::string out;
  struct Frame {
    THTMLElement* e;
    int32_t depth;
  };
  std::vector<Frame> stack;
  for (int32_t i = root->GetChildCount(); i > 0; --i) stack.push_back({root->GetChild(i - 1), 0});
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    if (!f.e) continue;
    out.append(size_t(f.depth), ' ').append(f.e->ClassName());
    if (f.e->GetNodeKind() == nkPlainText) out.append(" \"").append(f.e->InnerHTMLText).append("\"");
    if (positions) out.append(" ").append(std::to_string(f.e->Line)).append(":").append(std::to_string(f.e->Column));
    out.append("\n");
    for (int32_t i = f.e->GetChildCount(); i > 0; --i) stack.push_back({f.e->GetChild(i - 1), f.depth + 1});
  }
  return out;
}

}  // namespace html::testing
