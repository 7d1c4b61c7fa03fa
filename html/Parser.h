// THTMLParser: one parse of one HTML source text into a tree of parsed tags.
//
// The constructor loads the source into Lines (split at CR LF, lone CR and lone LF; a NUL
// ends the source) and runs the parse phases in order, each timed and reported to the host;
// the first phase is the tokenizer, which cuts the joined text of Lines into tokens (tags,
// text runs, comments, raw script or style content) and appends one parsed tag per token to
// Tags, in document order. An exception from a phase leaves the constructor after every
// parsed tag made so far has been freed.
//
// The parser owns every tag in Tags and frees them all in its destructor. Document and Host
// are links that may be null: without a host, no reports are made and the phases do the same
// work. A parser is used by one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/ParsedTag.h"
#include "html/ParserHost.h"
#include "html/Tags.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

namespace html {

class THTMLDocument;

class THTMLParser : public rtl::TPersistent {
public:
  THTMLParser(std::string_view source, bool dumpSource, THTMLDocument* document,
              THTMLParserHost* host = nullptr);
  ~THTMLParser() override;
  const char* ClassName() const override { return "THTMLParser"; }

  // The tokenizer phase: reads the text of Lines and appends one parsed tag per token.
  void Tokenize();
  // Makes the parsed tag of one token of text (offsets into text); called by the tokenizer.
  // The attribute lines are moved into the tag and the list is left empty.
  void CreateParsedTag(std::string_view text, size_t nameStart, size_t tagStart,
                       std::vector<std::string>& attributes, size_t nameLength,
                       size_t tokenLength, size_t segmentStart, size_t leadLength, uint8_t kind,
                       int32_t line, int32_t column, bool raw);

  // Stores the time of day in PhaseStart.
  void StartTimer();
  // Stores the time of day in PhaseEnd and reports the phase's elapsed milliseconds.
  void ReportTime(std::string_view phaseName);

  THTMLDocument* Document;
  THTMLParserHost* Host;
  THTMLParsedTag* Root = nullptr;
  THTMLParsedTagCollection Tags{true};
  THTMLOnParseErrorEvent OnParsingError;
  rtl::TStringList Lines;
  rtl::TStringList TagTexts;
  bool DumpSource;
  std::array<THTMLParsedTagCollection, HTMLTagCount> BeginTags;
  std::array<THTMLParsedTagCollection, HTMLTagCount> EndTags;
  // Times of day as fractions of a day.
  double PhaseStart = 0;
  double PhaseEnd = 0;
  bool Destroying = false;

private:
  using TPhase = void (THTMLParser::*)();
  void RunPhase(std::string_view name, TPhase phase);
  void DestroyTags() noexcept;
};

}  // namespace html
