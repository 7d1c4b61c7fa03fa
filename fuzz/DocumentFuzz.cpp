// The whole decode: LoadFromText with AutoParse on (no debug copy), the outer HTML in both
// writer modes, the inner text of the document; then the re-formatted HTML loads again. A
// problem handler cancels the parse after a number of reports the input chooses, to reach the
// cancel paths (the cancelled load raises EAbort and leaves an empty tree).
//
// Input: the HTML source. So that pages and fragments serve as seeds unchanged, the handler's
// choice comes from the input without taking bytes from it: when the first byte has its high
// bit set, its low four bits say after how many reports the handler cancels.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "html/dom/Document.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Loads text; false when the handler cancelled the parse. A cancelled report of an unmatched
// end tag ends the load with EAbort; a cancelled report of an exception caught while the tree
// was built lets that exception pass on. Either way no parser and no tree are left.
bool Load(html::THTMLDocument& doc, std::string_view text, const bool& cancelled) {
  try {
    doc.LoadFromText(text, false);
  } catch (const rtl::Exception&) {
    fuzz::Check(cancelled, "a load raised although no report was cancelled", text);
    fuzz::Check(doc.GetParser() == nullptr && doc.GetChildCount() == 0,
                "a cancelled load left a parser or a tree", text);
    return false;
  }
  fuzz::Check(doc.GetParser() == nullptr, "a finished load kept its parser", text);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const int cancelAfter = size > 0 && (data[0] & 0x80) != 0 ? (data[0] & 15) + 1 : 0;

  auto doc = html::CreateRoot<html::THTMLDocument>();
  doc->SetAutoParse(true);
  int reports = 0;
  bool cancelled = false;
  doc->OnParsingError = [&](html::THTMLParsedTag*, const std::string&, int32_t errCode, int32_t line,
                            int32_t column, bool& cancel) {
    fuzz::Check(errCode == 0 || (errCode >= 4096 && errCode <= 4099), "unknown parse-problem code");
    fuzz::Check(line >= 0 && column >= 0, "negative line or column in a report");
    if (cancelAfter > 0 && ++reports >= cancelAfter) cancel = cancelled = true;
  };
  Load(*doc, text, cancelled);

  doc->ReFormatOutputHTML = false;
  (void)doc->GetOuterHTML();
  doc->ReFormatOutputHTML = true;
  const std::string html = doc->GetOuterHTML();
  (void)doc->GetInnerText();

  // The decoder's own output is input it takes again.
  auto again = html::CreateRoot<html::THTMLDocument>();
  again->SetAutoParse(true);
  const bool neverCancelled = false;
  fuzz::Check(Load(*again, html, neverCancelled), "the written HTML does not load again", html);
  (void)again->GetOuterHTML();
  return 0;
}
