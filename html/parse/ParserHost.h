// What a parse needs of the document it builds: the parse-problem handler, the switch for
// problem comments and the progress reports.
//
// The document implements THTMLParserHost and hands itself to the parser; a parser without a
// host (or a host without a handler) makes no reports and does the same work. Every report is
// made on the thread that runs the parse, in the middle of a phase, with cancelParsing False;
// what a set cancelParsing does depends on the report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace html {

class THTMLParsedTag;

// A parse problem or phase report: the tag it is about (or none), the message, the code
// (4096 exception caught, 4097 missing end tag, 4098 missing begin tag, 4099 invalid parent,
// 0 otherwise), line and column (0 when none), and the handler's cancel flag.
using THTMLOnParseErrorEvent =
    std::function<void(THTMLParsedTag* sender, const std::string& errorMsg, int32_t errCode,
                       int32_t line, int32_t column, bool& cancelParsing)>;

class THTMLParserHost {
public:
  virtual ~THTMLParserHost() = default;

  // Gives the report to the document's parse-problem handler; leaves cancelParsing as it is
  // when there is no handler.
  virtual void ReportParseProblem(THTMLParsedTag* sender, const std::string& errorMsg,
                                  int32_t errCode, int32_t line, int32_t column,
                                  bool& cancelParsing) = 0;
  // Whether repairs write their problem reports into the tag list as comments.
  [[nodiscard]] virtual bool GetAddParsingErrorComments() const = 0;
  // A progress report of the parse (text, progress, maximum).
  virtual void DoProgress(const std::string& text, int64_t progress, int64_t maximum) = 0;
};

}  // namespace html
