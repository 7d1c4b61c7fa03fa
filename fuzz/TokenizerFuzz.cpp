// The parser over any source text: the phases run (today the tokenizer), every parsed tag is
// freed with the parser, and no failure other than the design's own exceptions escapes.
//
// Input: the HTML source.
#include "fuzz/FuzzTarget.h"
#include "html/Parser.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const html::THTMLParser parser(fuzz::AsText(data, size), false, nullptr);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
