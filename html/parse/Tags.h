// Tag numbers, tag sets, rule and entity tables, and the tag-name lookup.
//
// Every part of the decoder speaks of tags by number (THTMLTagType, 0..94). One constexpr
// table, HTMLTags, gives each number its name and its set flags; the tag-name table, the nine
// constant tag sets and the sorted name index are all derived from it. Special numbers:
// 62 is a text run (its name is "plaintext", so a source tag of that name is a text run),
// 89 a comment, 90..93 the line-break markers, 94 every name that is not in the table, and
// 12/13 are both "input": the lookup always gives 12, 13 marks a hidden input.
//
// THTMLTagSet is a set of tag numbers 0..95 in 12 bytes; a test for a number above 95 is
// false. The rule tables (AllowedParents, AllowedChildren, PreferredParents) hold one set per
// tag number. All tables are constants; the sorted index is built once on first use and is
// read-only afterwards, so every lookup here may run on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace html {

using THTMLTagType = uint8_t;

inline constexpr size_t HTMLTagCount = 95;

// The tag numbers, in table order.
enum THTMLTagNumber : THTMLTagType {
  ttDocType = 0, ttHtml = 1, ttHead = 2, ttBody = 3, ttMeta = 4, ttTitle = 5, ttLink = 6,
  ttFont = 7, ttB = 8, ttForm = 9, ttP = 10, ttBr = 11, ttInput = 12, ttHiddenInput = 13,
  ttTextarea = 14, ttScript = 15, ttNoscript = 16, ttDiv = 17, ttTd = 18, ttTbody = 19,
  ttTr = 20, ttTable = 21, ttImg = 22, ttA = 23, ttSpan = 24, ttCenter = 25, ttStyle = 26,
  ttOption = 27, ttSelect = 28, ttH1 = 29, ttH2 = 30, ttH3 = 31, ttH4 = 32, ttH5 = 33,
  ttH6 = 34, ttSup = 35, ttArea = 36, ttMap = 37, ttNobr = 38, ttTh = 39, ttLabel = 40,
  ttI = 41, ttBlockquote = 42, ttCite = 43, ttDel = 44, ttLegend = 45, ttQ = 46, ttKbd = 47,
  ttDfn = 48, ttStrike = 49, ttIns = 50, ttSamp = 51, ttAcronym = 52, ttXmp = 53,
  ttAddress = 54, ttSmall = 55, ttStrong = 56, ttPre = 57, ttLeft = 58, ttU = 59, ttLi = 60,
  ttUl = 61, ttText = 62, ttNoframes = 63, ttFrameset = 64, ttFrame = 65, ttCode = 66,
  ttHr = 67, ttEm = 68, ttIframe = 69, ttBgsound = 70, ttDl = 71, ttDd = 72, ttDt = 73,
  ttTfoot = 74, ttThead = 75, ttWbr = 76, ttBase = 77, ttBasefont = 78, ttColgroup = 79,
  ttCol = 80, ttCaption = 81, ttDir = 82, ttMenu = 83, ttOl = 84, ttObject = 85,
  ttEmbed = 86, ttApplet = 87, ttParam = 88, ttComment = 89, ttLF = 90, ttCR = 91,
  ttTab = 92, ttCRLF = 93, ttUnknown = 94
};

// Membership of a tag in the nine constant sets.
enum THTMLTagFlag : uint16_t {
  tfStructure = 1 << 0,
  tfEndTagRequired = 1 << 1,
  tfEndTagOptional = 1 << 2,
  tfEmpty = 1 << 3,
  tfLineBreak = 1 << 4,
  tfHead = 1 << 5,
  tfTableSection = 1 << 6,
  tfCell = 1 << 7,
  tfTableContainer = 1 << 8,
};

struct THTMLTagInfo {
  THTMLTagType Number;
  std::string_view Name;
  uint16_t Flags;
};

// The one table every other tag table is derived from.
inline constexpr std::array<THTMLTagInfo, HTMLTagCount> HTMLTags{{
    {0, "!doctype", tfStructure | tfEmpty},
    {1, "html", tfStructure | tfEndTagRequired},
    {2, "head", tfStructure | tfEndTagRequired},
    {3, "body", tfStructure | tfEndTagRequired},
    {4, "meta", tfEmpty | tfHead},
    {5, "title", tfEndTagRequired | tfHead},
    {6, "link", tfEmpty | tfHead},
    {7, "font", tfEndTagRequired},
    {8, "b", tfEndTagRequired},
    {9, "form", tfEndTagRequired},
    {10, "p", tfEndTagRequired},
    {11, "br", tfEmpty},
    {12, "input", tfEmpty},
    {13, "input", tfEmpty},
    {14, "textarea", tfEndTagRequired},
    {15, "script", tfEndTagRequired},
    {16, "noscript", tfEndTagRequired},
    {17, "div", tfEndTagRequired},
    {18, "td", tfEndTagRequired | tfCell},
    {19, "tbody", tfEndTagRequired | tfTableSection | tfTableContainer},
    {20, "tr", tfEndTagRequired | tfTableSection},
    {21, "table", tfEndTagRequired | tfTableContainer},
    {22, "img", tfEmpty},
    {23, "a", tfEndTagRequired},
    {24, "span", tfEndTagRequired},
    {25, "center", tfEndTagRequired},
    {26, "style", tfEndTagRequired},
    {27, "option", tfEndTagOptional},
    {28, "select", tfEndTagRequired},
    {29, "h1", tfEndTagRequired},
    {30, "h2", tfEndTagRequired},
    {31, "h3", tfEndTagRequired},
    {32, "h4", tfEndTagRequired},
    {33, "h5", tfEndTagRequired},
    {34, "h6", tfEndTagRequired},
    {35, "sup", tfEndTagRequired},
    {36, "area", tfEmpty},
    {37, "map", tfEndTagRequired},
    {38, "nobr", tfEndTagOptional},
    {39, "th", tfEndTagRequired | tfCell},
    {40, "label", tfEndTagRequired},
    {41, "i", tfEndTagRequired},
    {42, "blockquote", tfEndTagRequired},
    {43, "cite", tfEndTagRequired},
    {44, "del", tfEndTagRequired},
    {45, "legend", tfEndTagRequired},
    {46, "q", tfEndTagRequired},
    {47, "kbd", tfEndTagRequired},
    {48, "dfn", tfEndTagRequired},
    {49, "strike", tfEndTagRequired},
    {50, "ins", tfEndTagRequired},
    {51, "samp", tfEndTagRequired},
    {52, "acronym", tfEndTagRequired},
    {53, "xmp", tfEndTagRequired},
    {54, "address", tfEndTagRequired},
    {55, "small", tfEndTagRequired},
    {56, "strong", tfEndTagRequired},
    {57, "pre", tfEndTagRequired},
    {58, "left", 0},
    {59, "u", tfEndTagRequired},
    {60, "li", tfEndTagOptional},
    {61, "ul", tfEndTagRequired},
    {62, "plaintext", 0},
    {63, "noframes", tfEndTagRequired},
    {64, "frameset", tfStructure | tfEndTagRequired},
    {65, "frame", tfEmpty},
    {66, "code", tfEndTagRequired},
    {67, "hr", tfEmpty},
    {68, "em", tfEndTagRequired},
    {69, "iframe", tfEndTagRequired},
    {70, "bgsound", tfEndTagOptional | tfHead},
    {71, "dl", tfEndTagRequired},
    {72, "dd", tfEndTagOptional},
    {73, "dt", tfEndTagOptional},
    {74, "tfoot", tfEndTagOptional | tfTableSection | tfTableContainer},
    {75, "thead", tfEndTagOptional | tfTableSection | tfTableContainer},
    {76, "wbr", tfEndTagOptional},
    {77, "base", tfEmpty | tfHead},
    {78, "basefont", tfEmpty | tfHead},
    {79, "colgroup", tfEndTagOptional | tfTableSection},
    {80, "col", tfEmpty | tfTableSection},
    {81, "caption", tfEndTagRequired | tfTableSection},
    {82, "dir", tfEndTagRequired},
    {83, "menu", tfEndTagRequired},
    {84, "ol", tfEndTagRequired},
    {85, "object", tfEndTagRequired},
    {86, "embed", tfEndTagRequired},
    {87, "applet", tfEndTagRequired},
    {88, "param", tfEmpty},
    {89, "!--", 0},
    {90, "#lf", tfLineBreak},
    {91, "#cr", tfLineBreak},
    {92, "#tab", tfLineBreak},
    {93, "#crlf", tfLineBreak},
    {94, "", 0},
}};

namespace detail {
constexpr bool TableInOrder() {
  for (size_t i = 0; i < HTMLTagCount; ++i)
    if (HTMLTags[i].Number != i) return false;
  return true;
}
}  // namespace detail
static_assert(detail::TableInOrder(), "every tag sits at its own number");
static_assert(HTMLTags[ttText].Name == "plaintext" && HTMLTags[ttComment].Name == "!--");
static_assert(HTMLTags[ttLF].Name == "#lf" && HTMLTags[ttCRLF].Name == "#crlf");
static_assert(HTMLTags[ttUnknown].Name.empty());
static_assert(HTMLTags[ttInput].Name == "input" && HTMLTags[ttHiddenInput].Name == "input");

// The tag-name table: the name of each tag number, as the HTML writers print it.
inline constexpr std::array<std::string_view, HTMLTagCount> HTMLTagNames = [] {
  std::array<std::string_view, HTMLTagCount> names{};
  for (size_t i = 0; i < HTMLTagCount; ++i) names[i] = HTMLTags[i].Name;
  return names;
}();

// A set of tag numbers 0..95, bit (t mod 8) of byte (t div 8).
class THTMLTagSet {
public:
  constexpr THTMLTagSet() = default;
  constexpr THTMLTagSet(std::initializer_list<unsigned> tags) {
    for (unsigned t : tags) Include(t);
  }

  [[nodiscard]] constexpr bool Contains(unsigned t) const {
    return t < 96 && (bytes_[t / 8] >> (t % 8) & 1u) != 0;
  }
  constexpr void Include(unsigned t) {
    if (t < 96) bytes_[t / 8] = uint8_t(bytes_[t / 8] | 1u << (t % 8));
  }
  constexpr void Exclude(unsigned t) {
    if (t < 96) bytes_[t / 8] = uint8_t(bytes_[t / 8] & ~(1u << (t % 8)));
  }
  [[nodiscard]] constexpr bool Empty() const {
    for (uint8_t b : bytes_)
      if (b != 0) return false;
    return true;
  }
  [[nodiscard]] constexpr int Count() const {
    int n = 0;
    for (unsigned t = 0; t < 96; ++t) n += Contains(t) ? 1 : 0;
    return n;
  }

  [[nodiscard]] constexpr THTMLTagSet operator|(const THTMLTagSet& o) const {
    THTMLTagSet r;
    for (size_t i = 0; i < bytes_.size(); ++i) r.bytes_[i] = uint8_t(bytes_[i] | o.bytes_[i]);
    return r;
  }
  [[nodiscard]] constexpr THTMLTagSet operator-(const THTMLTagSet& o) const {
    THTMLTagSet r;
    for (size_t i = 0; i < bytes_.size(); ++i) r.bytes_[i] = uint8_t(bytes_[i] & ~o.bytes_[i]);
    return r;
  }
  [[nodiscard]] constexpr THTMLTagSet operator&(const THTMLTagSet& o) const {
    THTMLTagSet r;
    for (size_t i = 0; i < bytes_.size(); ++i) r.bytes_[i] = uint8_t(bytes_[i] & o.bytes_[i]);
    return r;
  }
  constexpr bool operator==(const THTMLTagSet&) const = default;

private:
  std::array<uint8_t, 12> bytes_{};
};
static_assert(sizeof(THTMLTagSet) == 12);

namespace detail {
constexpr THTMLTagSet SetOfFlag(uint16_t flag) {
  THTMLTagSet s;
  for (const THTMLTagInfo& t : HTMLTags)
    if (t.Flags & flag) s.Include(t.Number);
  return s;
}
}  // namespace detail

inline constexpr THTMLTagSet StructureTags = detail::SetOfFlag(tfStructure);
inline constexpr THTMLTagSet EndTagRequiredTags = detail::SetOfFlag(tfEndTagRequired);
inline constexpr THTMLTagSet EndTagOptionalTags = detail::SetOfFlag(tfEndTagOptional);
inline constexpr THTMLTagSet EmptyTags = detail::SetOfFlag(tfEmpty);
inline constexpr THTMLTagSet LineBreakTags = detail::SetOfFlag(tfLineBreak);
inline constexpr THTMLTagSet HeadTags = detail::SetOfFlag(tfHead);
inline constexpr THTMLTagSet TableSectionTags = detail::SetOfFlag(tfTableSection);
inline constexpr THTMLTagSet CellTags = detail::SetOfFlag(tfCell);
inline constexpr THTMLTagSet TableContainerTags = detail::SetOfFlag(tfTableContainer);

static_assert(EndTagRequiredTags.Count() == 63);
static_assert(EndTagOptionalTags.Count() == 10 && EmptyTags.Count() == 14);
static_assert((EndTagRequiredTags & EndTagOptionalTags).Empty() &&
              (EndTagRequiredTags & EmptyTags).Empty() && (EndTagOptionalTags & EmptyTags).Empty());

using THTMLTagRules = std::array<THTMLTagSet, HTMLTagCount>;

// AllowedParents[child]: the parent types under which a child of that type is in a valid
// position; an empty entry means valid anywhere. AllowedChildren[parent]: the child types
// allowed directly under that parent. PreferredParents[child]: the parent types that may be
// inserted above a child whose position is invalid, tried in ascending number.
extern const THTMLTagRules AllowedParents;
extern const THTMLTagRules AllowedChildren;
extern const THTMLTagRules PreferredParents;
// ValidAnywhere[t]: a tag of number t (any byte value) is in a valid position under every
// parent and under none: line breaks, comments, numbers outside the table and the types with
// an empty AllowedParents entry.
extern const std::array<bool, 256> ValidAnywhere;

// Entity tables indexed by character code: NumericEntities[i] is "&#" i ";" with at least two
// digits; NamedEntities[i] is the entity name of i ("&amp;", "&nbsp;" .. "&yuml;") or the
// placeholder "---" for codes without one.
extern const std::array<std::string, 256> NumericEntities;
extern const std::array<std::string, 256> NamedEntities;

// The character one entity reference stands for (exact, case-sensitive match, lowest code
// first, code 0 never); a blank when it stands for none.
[[nodiscard]] char DecodeHTMLEntity(std::string_view text);
// Text with every reference of at most 11 characters ("&" .. ";") replaced by its character,
// in a single pass; a NUL ends the text.
[[nodiscard]] std::string DecodeHTMLEntities(std::string_view s);

// True when line has at least two characters and begins with "<".
[[nodiscard]] bool IsHTMLTagLine(std::string_view line);

// The sorted name index: the 95 names in ascending case-insensitive order (a to z equal to
// A to Z, other bytes by code, a prefix before the longer name), with the tag number of each;
// the two "input" entries sit at positions 50 (12) and 51 (13).
struct THTMLTagIndex {
  std::array<std::string_view, 256> SortedTagNames{};
  std::array<THTMLTagType, 256> SortedTagTypes{};
};
// Builds the index on the first call (thread-safe) and returns it.
const THTMLTagIndex& BuildTagIndex();

// Searches positions low..high of the sorted index for name without regard to case.
[[nodiscard]] bool SearchTagIndex(std::string_view name, int low, int high, THTMLTagType& tag);
// The tag number of a name; 94 when unknown; "input" always gives 12.
[[nodiscard]] THTMLTagType TagIndexOf(std::string_view name);

}  // namespace html
