// The minimum-requirements and missing-tags phases of THTMLParser.
#include "html/parse/Parser.h"

namespace html {

void THTMLParser::CheckMinRequirements() { EnsureBaseTag(); }

void THTMLParser::EnsureBaseTag() {
  // Without a root there is nothing to hang a base tag on, so the call changes nothing.
  if (!Root) return;
  for (THTMLParsedTag* child = Root->Children().First(); child; child = child->GetNextSibling()) {
    // Only direct children of Root are tested, and the first head settles the matter: both ways
    // out of this branch return, so a later head is not looked at.
    if (child->EffectiveTagType() != ttHead) continue;
    for (THTMLParsedTag* c = child->Children().First(); c; c = c->GetNextSibling())
      if (c->EffectiveTagType() == ttBase) return;
    // The slot right behind the head's own index: a head at 3 gives 4, used alike for the text,
    // the new tag and the move.
    const int32_t at = child->GetIndex() + 1;
    InsertTagText(at, "<base>");
    auto* base = new THTMLParsedTag(this, "<base>", at, 0);
    base->SetParent(child);
    base->MoveTo(at);
    return;
  }
  // Reached only when no direct child of Root is a head.
  const int32_t at = Root->GetIndex() + 1;
  InsertTagText(at, "<base>");
  auto* base = new THTMLParsedTag(this, "<base>", at, 0);
  base->SetParent(Root);
  base->MoveTo(at);
  // The base tag stands under a parent it may not have; a second pass repairs that.
  BuildTree();
}

void THTMLParser::FixMissingTags() {}

THTMLParser::THTMLParser(std::string_view source, bool dumpSource, THTMLParserHost* host,
                         TTokenizeOnly)
    : Document(nullptr), Host(host), DumpSource(dumpSource) {
  LoadSource(source);
  try {
    RunPhase("inital SGML Parsing", &THTMLParser::Tokenize);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the tags are destroyed here before the
    // exception goes on.
    DestroyTags();
    throw;
  }
}

std::unique_ptr<THTMLParser> THTMLParser::CreateTokenized(std::string_view source,
                                                          bool dumpSource,
                                                          THTMLParserHost* host) {
  return std::unique_ptr<THTMLParser>(new THTMLParser(source, dumpSource, host, TTokenizeOnly{}));
}

}  // namespace html
