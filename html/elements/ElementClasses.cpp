#include "html/elements/ElementClasses.h"

#include <string>

#include "platform/rtl/Text.h"

namespace html {

namespace {

template <class T>
THTMLElement* Make(THTMLDocument* ownerDocument, THTMLNodeCollection* collection, THTMLElementOrigin origin) {
  if (origin == eoTag) return CreateFromTag<T>(ownerDocument, collection);
  return Create<T>(ownerDocument, collection);
}

}  // namespace

const std::array<THTMLElementCreator, HTMLTagCount> TagElementClasses{{
    Make<THTMLDocument>,     Make<THTMLhtml>,        Make<THTMLHeader>,      Make<THTMLBody>,
    Make<THTMLMeta>,         Make<THTMLTitle>,       Make<THTMLLink>,        Make<THTMLFont>,
    Make<THTMLBold>,         Make<THTMLForm>,        Make<THTMLParagraph>,   Make<THTMLBreak>,
    Make<THTMLInputControl>, Make<THTMLHiddenFormVar>, Make<THTMLMemo>,      Make<THTMLScript>,
    Make<THTMLNoScript>,     Make<THTMLDiv>,         Make<THTMLCell>,        Make<THTMLTableBody>,
    Make<THTMLRow>,          Make<THTMLTable>,       Make<THTMLImage>,       Make<THTMLAnchor>,
    Make<THTMLSpan>,         Make<THTMLCenter>,      Make<THTMLStyleElement>, Make<THTMLOption>,
    Make<THTMLSelect>,       Make<THTMLh1>,          Make<THTMLh2>,          Make<THTMLh3>,
    Make<THTMLh4>,           Make<THTMLh5>,          Make<THTMLh6>,          Make<THTMLSup>,
    Make<THTMLArea>,         Make<THTMLMap>,         Make<THTMLNoBr>,        Make<THTMLth>,
    Make<THTMLLabel>,        Make<THTMLi>,           Make<THTMLblockquote>,  Make<THTMLCite>,
    Make<THTMLDel>,          Make<THTMLLegend>,      Make<THTMLQ>,           Make<THTMLKbd>,
    Make<THTMLDfn>,          Make<THTMLStrike>,      Make<THTMLIns>,         Make<THTMLSamp>,
    Make<THTMLAcronym>,      Make<THTMLXMP>,         Make<THTMLAddress>,     Make<THTMLSmall>,
    Make<THTMLStrong>,       Make<THTMLPre>,         Make<THTMLLeft>,        Make<THTMLu>,
    Make<THTMLli>,           Make<THTMLul>,          Make<THTMLText>,        Make<THTMLNoFrames>,
    Make<THTMLFrameSet>,     Make<THTMLFrame>,       Make<THTMLCode>,        Make<THTMLHR>,
    Make<THTMLEm>,           Make<THTMLIFrame>,      Make<THTMLBgSound>,     Make<THTMLDl>,
    Make<THTMLDd>,           Make<THTMLDt>,          Make<THTMLTableFoot>,   Make<THTMLTableHead>,
    Make<THTMLWbr>,          Make<THTMLBase>,        Make<THTMLBaseFont>,    Make<THTMLColGroup>,
    Make<THTMLCol>,          Make<THTMLCaption>,     Make<THTMLDir>,         Make<THTMLMenu>,
    Make<THTMLOl>,           Make<THTMLObject>,      Make<THTMLEmbed>,       Make<THTMLApplet>,
    Make<THTMLParam>,        Make<THTMLComment>,     Make<THTMLElement>,     Make<THTMLElement>,
    Make<THTMLElement>,      Make<THTMLElement>,     Make<THTMLElement>,
}};

THTMLElementCreator InputElementClass(std::string_view typeValue) {
  struct TInputType {
    std::string_view type;
    THTMLElementCreator creator;
  };
  static constexpr TInputType kTypes[] = {
      {"button", Make<THTMLButton>},       {"checkbox", Make<THTMLCheckBox>},
      {"file", Make<THTMLFile>},           {"hidden", Make<THTMLHiddenFormVar>},
      {"image", Make<THTMLImageControl>},  {"password", Make<THTMLPasswordEdit>},
      {"radio", Make<THTMLRadioButton>},   {"reset", Make<THTMLResetButton>},
      {"submit", Make<THTMLSubmitButton>}, {"text", Make<THTMLEditBox>},
      {"", Make<THTMLEditBox>},
  };
  std::string type;
  type.reserve(typeValue.size());
  for (char c : typeValue)
    if (c != '"' && c != '\'') type.push_back(c);
  for (const TInputType& t : kTypes)
    if (rtl::SameText(t.type, type)) return t.creator;
  return Make<THTMLInputControl>;
}

}  // namespace html
