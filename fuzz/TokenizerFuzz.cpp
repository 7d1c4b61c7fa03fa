// The parser over any source text: every phase runs, every parsed tag is
// freed with the parser, reports carry known codes and sane positions, and no failure other
// than the design's own exceptions escapes.
//
// Input: the HTML source. So that the same inputs (pages, fragments) serve as seeds, the host's
// choices come from the input without taking bytes from it: its length's low bit turns problem
// comments on, and the low three bits of its first byte say after how many reports the host
// cancels (0: never).
#include <string>

#include "fuzz/FuzzTarget.h"
#include "html/parse/Parser.h"
#include "html/parse/ParserHost.h"
#include "platform/rtl/Exceptions.h"

namespace {

class FuzzHost : public html::THTMLParserHost {
public:
  FuzzHost(bool comments, int cancelAfter) : comments_(comments), cancelAfter_(cancelAfter) {}

  void ReportParseProblem(html::THTMLParsedTag*, const std::string&, int32_t errCode, int32_t line,
                          int32_t column, bool& cancelParsing) override {
    fuzz::Check(errCode == 0 || (errCode >= 4096 && errCode <= 4099), "unknown parse-problem code");
    fuzz::Check(line >= 0 && column >= 0, "negative line or column in a report");
    if (cancelAfter_ > 0 && ++reports_ >= cancelAfter_) cancelParsing = true;
  }
  [[nodiscard]] bool GetAddParsingErrorComments() const override { return comments_; }
  void DoProgress(const std::string&, int64_t progress, int64_t maximum) override {
    // Tree building reports 30 + turns * 70 / (5 * tags) of 100, and repairs can take more
    // turns than that, so a report may pass its maximum; it is never negative.
    fuzz::Check(progress >= 0 && maximum > 0, "negative progress or no maximum");
  }

private:
  bool comments_;
  int cancelAfter_;
  int reports_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHost host((size & 1) != 0, size == 0 ? 0 : data[0] & 7);
  try {
    const html::THTMLParser parser(fuzz::AsText(data, size), false, nullptr, &host);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
