/*
 * Holds the nesting rules between tag types as constant sets, decodes character references in text
 * and turns a tag name into its type. The rule tables are computed at compile time, while the
 * entity strings are built during program start and the lookup structures on first use. Decoding
 * scans for references and looks each one up in a map whose keys point into the entity tables.
 * Name lookup goes through a hash table filled once with the answers of a binary search over the
 * sorted names. Once built, none of this data changes.
 */
#include "html/parse/Tags.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/rtl/Text.h"

namespace html {

namespace {

// Parent types that recur in the rows of AllowedParents and PreferredParents.
constexpr THTMLTagSet kF{ttBody, ttFont,   ttB,    ttForm,   ttP,     ttNoscript,   ttDiv,
                         ttTd,   ttA,      ttSpan, ttCenter, ttH1,    ttH2,         ttH3,
                         ttH4,   ttH5,     ttH6,   ttSup,    ttMap,   ttTh,         ttLabel,
                         ttI,    ttBlockquote, ttCite, ttDel, ttLegend, ttQ,        ttKbd,
                         ttDfn,  ttStrike, ttIns,  ttSamp,   ttAcronym, ttXmp,      ttAddress,
                         ttSmall, ttStrong, ttPre, ttU,      ttLi,    ttCode,       ttEm,
                         ttObject};
// Child types that recur in the rows of AllowedChildren.
constexpr THTMLTagSet kC{ttFont,  ttB,      ttForm,   ttP,       ttBr,     ttInput,   ttTextarea,
                         ttScript, ttNoscript, ttDiv, ttTable,   ttImg,    ttA,       ttSpan,
                         ttCenter, ttSelect, ttH1,    ttH2,      ttH3,     ttH4,      ttH5,
                         ttH6,    ttSup,    ttArea,   ttMap,     ttNobr,   ttLabel,   ttI,
                         ttBlockquote, ttCite, ttDel, ttLegend,  ttQ,      ttKbd,     ttDfn,
                         ttStrike, ttIns,   ttSamp,   ttAcronym, ttXmp,    ttAddress, ttSmall,
                         ttStrong, ttPre,   ttLeft,   ttU,       ttUl,     ttText,    ttCode,
                         ttHr,    ttEm,     ttIframe, ttDl,      ttWbr,    ttDir,     ttMenu,
                         ttOl,    ttObject, ttEmbed,  ttComment, ttUnknown};
// Pins the number of distinct types, so an entry dropped or replaced by a duplicate stops the
// build. A deliberate change to either set needs its number changed here too.
static_assert(kF.Count() == 43 && kC.Count() == 61);

// Block-level and inline types that share one row in AllowedParents.
constexpr std::initializer_list<unsigned> kFlowTypes{
    ttFont, ttB,      ttP,      ttBr,     ttInput,   ttTextarea, ttDiv,    ttTable,  ttImg,
    ttSpan, ttCenter, ttSelect, ttH1,     ttH2,      ttH3,       ttH4,     ttH5,     ttH6,
    ttSup,  ttArea,   ttMap,    ttNobr,   ttLabel,   ttI,        ttBlockquote, ttCite, ttDel,
    ttLegend, ttQ,    ttKbd,    ttDfn,    ttStrike,  ttIns,      ttSamp,   ttAcronym, ttXmp,
    ttAddress, ttSmall, ttStrong, ttPre,  ttLeft,    ttU,        ttUl,     ttCode,   ttHr,
    ttEm,   ttIframe, ttDl,     ttDir,    ttMenu,    ttOl,       ttObject, ttEmbed,  ttApplet};

// Assigns the set to each listed row and does not merge, so a type named in two calls keeps only
// the later set.
constexpr void Rows(THTMLTagRules& rules, std::initializer_list<unsigned> types,
                    const THTMLTagSet& set) {
  for (unsigned t : types) rules[t] = set;
}

// Row t holds the types that may contain t. A row left unassigned stays empty, and ValidAnywhere
// reads that as permission to appear everywhere, so a new type without a row here is unrestricted.
constexpr THTMLTagRules MakeAllowedParents() {
  THTMLTagRules r{};
  // !doctype, hidden input, comments and line breaks are valid anywhere (empty rows).
  Rows(r, {ttHtml}, {ttDocType});
  Rows(r, {ttHead, ttFrameset}, {ttHtml});
  Rows(r, {ttBody}, {ttHtml, ttNoframes});
  Rows(r, {ttMeta, ttTitle, ttLink, ttStyle, ttBgsound, ttBase, ttBasefont}, {ttHead});
  Rows(r, kFlowTypes, kF);
  Rows(r, {ttForm}, kF | THTMLTagSet{ttTable});
  Rows(r, {ttScript, ttNoscript},
       kF | THTMLTagSet{ttHtml, ttHead, ttTitle, ttTbody, ttTr, ttTable, ttSelect, ttNoframes,
                        ttTfoot, ttThead});
  Rows(r, {ttTd}, {ttForm, ttTr});
  Rows(r, {ttTbody}, {ttForm, ttTable});
  Rows(r, {ttTr}, {ttForm, ttTbody, ttTable});
  Rows(r, {ttA}, kF | THTMLTagSet{ttDd});
  Rows(r, {ttOption}, {ttSelect});
  Rows(r, {ttTh}, {ttTr});
  Rows(r, {ttLi}, {ttUl, ttDir, ttMenu, ttOl});
  Rows(r, {ttText}, kF | THTMLTagSet{ttTitle, ttTextarea, ttOption, ttNobr});
  Rows(r, {ttNoframes, ttFrame}, {ttFrameset});
  Rows(r, {ttDd, ttDt}, {ttDl});
  Rows(r, {ttTfoot, ttThead, ttColgroup}, {ttTbody, ttTable});
  Rows(r, {ttWbr}, {ttNobr});
  Rows(r, {ttCol}, {ttColgroup});
  Rows(r, {ttCaption}, {ttTable});
  Rows(r, {ttParam}, {ttObject, ttEmbed, ttApplet});
  Rows(r, {ttUnknown}, kF - THTMLTagSet{ttLi, ttObject});
  return r;
}

constexpr THTMLTagRules MakeAllowedChildren() {
  THTMLTagRules r{};
  Rows(r, {ttDocType}, {ttHtml, ttComment});
  Rows(r, {ttHtml}, {ttHead, ttBody, ttFrameset, ttComment});
  Rows(r, {ttHead}, {ttMeta, ttTitle, ttLink, ttStyle, ttBgsound, ttBase, ttBasefont, ttComment});
  // Differs from the shared child set by gaining ttFrameset and losing ttComment; comments are
  // still marked in ValidAnywhere.
  Rows(r, {ttBody}, (kC | THTMLTagSet{ttFrameset}) - THTMLTagSet{ttComment});
  // meta, link, br, inputs, img, style, label, li, text, frame, hr, iframe, bgsound, wbr,
  // base, basefont, col, caption, param, comments and line breaks take no children.
  Rows(r, {ttTitle, ttOption}, {ttText, ttComment});
  Rows(r, {ttFont, ttB,  ttForm, ttP,   ttNoscript, ttDiv,   ttTd,   ttA,       ttSpan,
           ttCenter, ttH1, ttH2, ttH3,  ttH4,       ttH5,    ttH6,   ttSup,     ttArea,
           ttMap,  ttNobr, ttTh, ttI,   ttBlockquote, ttCite, ttDel, ttLegend,  ttQ,
           ttKbd,  ttDfn, ttStrike, ttIns, ttSamp,   ttAcronym, ttXmp, ttAddress, ttSmall,
           ttStrong, ttPre, ttLeft, ttU, ttCode,     ttEm,    ttDd,   ttDt},
       kC);
  Rows(r, {ttTextarea}, {ttText});
  Rows(r, {ttScript}, {ttComment});
  Rows(r, {ttTbody}, {ttTr, ttTfoot, ttThead, ttColgroup, ttCaption, ttComment});
  Rows(r, {ttTr}, {ttTd, ttTh, ttComment});
  Rows(r, {ttTable}, {ttTbody, ttTr, ttTfoot, ttThead, ttColgroup, ttCaption, ttComment});
  Rows(r, {ttSelect}, {ttOption, ttComment});
  Rows(r, {ttUl, ttDir, ttMenu, ttOl}, {ttLi, ttComment});
  Rows(r, {ttNoframes}, {ttBody, ttComment});
  Rows(r, {ttFrameset}, {ttNoframes, ttFrame, ttComment});
  Rows(r, {ttDl}, {ttDd, ttDt, ttComment});
  Rows(r, {ttTfoot, ttThead}, {ttTr, ttComment});
  Rows(r, {ttColgroup}, {ttCol, ttComment});
  Rows(r, {ttObject}, kC | THTMLTagSet{ttParam});
  // An object may nest in another object because kC lists ttObject, but embed and applet take it
  // out while still accepting ttParam.
  Rows(r, {ttEmbed, ttApplet}, (kC | THTMLTagSet{ttParam}) - THTMLTagSet{ttObject});
  Rows(r, {ttUnknown}, kC - THTMLTagSet{ttObject, ttEmbed});
  return r;
}

constexpr THTMLTagRules MakePreferredParents() {
  THTMLTagRules r{};
  Rows(r, {ttHtml}, {ttDocType});
  Rows(r, {ttHead, ttFrameset}, {ttHtml});
  Rows(r, {ttBody}, {ttHtml, ttNoframes});
  Rows(r, {ttMeta, ttTitle, ttLink, ttStyle, ttBgsound, ttBase, ttBasefont}, {ttHead});
  Rows(r, kFlowTypes, {ttBody, ttTd, ttLi});
  // Preferred parents are not a subset of the allowed ones: ttWbr has only ttNobr in
  // AllowedParents, and the ttUnknown row there leaves out ttLi. Code must not take membership
  // here as proof that the nesting is allowed.
  Rows(r, {ttForm, ttNoscript, ttA, ttWbr, ttUnknown}, {ttBody, ttTd, ttLi});
  Rows(r, {ttHiddenInput}, {ttBody, ttForm, ttTd, ttLi});
  Rows(r, {ttScript},
       (kF | THTMLTagSet{ttHtml, ttHead, ttTitle, ttSelect, ttNoframes}) - THTMLTagSet{ttLi});
  Rows(r, {ttTd, ttTh}, {ttTr});
  Rows(r, {ttTbody, ttCaption}, {ttTable});
  Rows(r, {ttTr, ttTfoot, ttThead, ttColgroup}, {ttTbody, ttTable});
  Rows(r, {ttOption}, {ttSelect});
  Rows(r, {ttLi}, {ttUl, ttDir, ttMenu, ttOl});
  Rows(r, {ttText}, {ttBody, ttTitle, ttTd, ttOption, ttNobr, ttLi});
  Rows(r, {ttNoframes, ttFrame}, {ttFrameset});
  Rows(r, {ttDd, ttDt}, {ttDl});
  Rows(r, {ttCol}, {ttColgroup});
  Rows(r, {ttParam}, {ttObject, ttEmbed, ttApplet});
  return r;
}

// Entry i names character 160 + i, so the order is significant: "copy" at position 9 is character
// 169. A missing entry would shift the later names and leave a null pointer at the end for
// MakeNamedEntities to append.
const char* const kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brkbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

constexpr std::string_view kNoEntity = "---";

// Codes below 10 are padded to two digits, giving "&#09;" for 9, "&#65;" for 65 and "&#233;" for
// 233. These exact spellings become the map's keys, so a reference padded in another way is not
// matched.
std::array<std::string, 256> MakeNumericEntities() {
  std::array<std::string, 256> t;
  for (int i = 0; i < 256; ++i) {
    std::string digits = rtl::IntToStr(i);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    t[size_t(i)] = "&#" + digits + ";";
  }
  return t;
}

// Only the four markup characters and codes 160 to 255 get a name; every other code keeps the
// placeholder, which EntityMap skips.
std::array<std::string, 256> MakeNamedEntities() {
  std::array<std::string, 256> t;
  t.fill(std::string(kNoEntity));
  t['"'] = "&quot;";
  t['&'] = "&amp;";
  t['<'] = "&lt;";
  t['>'] = "&gt;";
  for (int i = 160; i < 256; ++i) t[size_t(i)] = std::string("&") + kLatin1Names[i - 160] + ";";
  return t;
}

// Every reference of both tables to its character; the lowest code wins, code 0 never
// matches, and the "---" placeholders are not references.
const std::unordered_map<std::string_view, char>& EntityMap() {
  // The keys are views into the strings of the two entity tables, which are constant and live as
  // long as the program, so nothing is copied. The first call must come after those tables are
  // initialized, because the map is built once and keeps what it found.
  static const std::unordered_map<std::string_view, char> map = [] {
    std::unordered_map<std::string_view, char> m;
    m.reserve(512);
    for (int i = 1; i < 256; ++i) {
      // emplace leaves an existing key alone, which is what makes the lowest code win. Codes above
      // 127 are stored as one raw byte, not as a UTF-8 sequence.
      m.emplace(NumericEntities[size_t(i)], char(i));
      if (NamedEntities[size_t(i)] != kNoEntity) m.emplace(NamedEntities[size_t(i)], char(i));
    }
    return m;
  }();
  return map;
}

}  // namespace

constinit const THTMLTagRules AllowedParents = MakeAllowedParents();
constinit const THTMLTagRules AllowedChildren = MakeAllowedChildren();
constinit const THTMLTagRules PreferredParents = MakePreferredParents();
constinit const std::array<bool, 256> ValidAnywhere = [] {
  // The parent rules are computed again because AllowedParents is constinit, not constexpr, and so
  // cannot be read in a constant expression. In the loop below the range test comes first, so
  // codes past the last tag count as valid and never index the rules.
  constexpr THTMLTagRules parents = MakeAllowedParents();
  std::array<bool, 256> valid{};
  for (unsigned t = 0; t < valid.size(); ++t)
    valid[t] = t >= HTMLTagCount || t == ttComment || LineBreakTags.Contains(t) ||
               parents[t].Empty();
  return valid;
}();

// Unlike the rule tables, these two are filled by ordinary initialization at run time, so static
// initializers in other units cannot rely on them.
const std::array<std::string, 256> NumericEntities = MakeNumericEntities();
const std::array<std::string, 256> NamedEntities = MakeNamedEntities();

// Expects the whole reference with its "&" and ";", and matches case exactly, since "&Agrave;" and
// "&agrave;" are different characters. An unknown reference gives a space, which the caller cannot
// tell from a real one.
char DecodeHTMLEntity(std::string_view text) {
  const auto& map = EntityMap();
  auto it = map.find(text);
  return it == map.end() ? ' ' : it->second;
}

// Works in one pass and never rescans its output, so "&amp;lt;" becomes "&lt;" and not "<". For
// "a&amp;b" it copies "a", decodes the five characters from offset 1 to "&", resumes at offset 6
// and copies "b".
std::string DecodeHTMLEntities(std::string_view s) {
  // Text ends at the first NUL. Without one, find returns npos and min picks the full size.
  s = s.substr(0, std::min(s.size(), s.find('\0')));
  std::string result;
  result.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) amp = s.size();
    result.append(s, i, amp - i);
    if (amp == s.size()) break;
    // The candidate is the "&" and at most ten characters after it, up to the first ";".
    const size_t limit = std::min(s.size(), amp + 11);
    // Cutting the view from offset 0 keeps positions the same as in s, so semi can be used on s
    // directly.
    const size_t semi = s.substr(0, limit).find(';', amp + 1);
    if (semi != std::string_view::npos) {
      result.push_back(DecodeHTMLEntity(s.substr(amp, semi - amp + 1)));
      i = semi + 1;
    } else {
      // With no ";" in reach the "&" is literal. Scanning resumes right after it, so a later "&"
      // still gets its own try.
      result.push_back('&');
      i = amp + 1;
    }
  }
  return result;
}

// A lone "<" is not a tag line; the size test also keeps line[0] from being read on an empty view.
bool IsHTMLTagLine(std::string_view line) { return line.size() >= 2 && line[0] == '<'; }

// Sorts a copy of HTMLTags once into two parallel arrays. The order must come from the same
// CompareText that SearchTagIndex uses, or the search would miss names; the stable sort keeps
// entries with equal names in table order.
const THTMLTagIndex& BuildTagIndex() {
  static const THTMLTagIndex index = [] {
    THTMLTagIndex idx;
    std::array<THTMLTagInfo, HTMLTagCount> sorted = HTMLTags;
    std::stable_sort(sorted.begin(), sorted.end(), [](const THTMLTagInfo& a, const THTMLTagInfo& b) {
      return rtl::CompareText(a.Name, b.Name) < 0;
    });
    for (size_t i = 0; i < HTMLTagCount; ++i) {
      idx.SortedTagNames[i] = sorted[i].Name;
      idx.SortedTagTypes[i] = sorted[i].Number;
    }
    return idx;
  }();
  return index;
}

// Binary search that compares the name with both ends and the middle of the range in each round.
// The bounds are inclusive, an invalid or empty range gives false, and tag is written only on
// success.
bool SearchTagIndex(std::string_view name, int low, int high, THTMLTagType& tag) {
  const THTMLTagIndex& idx = BuildTagIndex();
  for (;;) {
    if (low < 0 || high < low || high >= int(HTMLTagCount)) return false;
    const int middle = low + (high - low) / 2;
    const int cLow = rtl::CompareText(name, idx.SortedTagNames[size_t(low)]);
    const int cMiddle = rtl::CompareText(name, idx.SortedTagNames[size_t(middle)]);
    const int cHigh = rtl::CompareText(name, idx.SortedTagNames[size_t(high)]);
    if (cLow == 0) {
      tag = idx.SortedTagTypes[size_t(low)];
      return true;
    }
    if (cMiddle == 0) {
      tag = idx.SortedTagTypes[size_t(middle)];
      return true;
    }
    if (cHigh == 0) {
      tag = idx.SortedTagTypes[size_t(high)];
      return true;
    }
    // The range is down to one or two entries, all of them just compared. For 4 to 5 the middle is
    // 4, so nothing is left to try.
    if (low == middle) return false;
    if (cMiddle < 0 && cLow > 0) {
      high = middle - 1;
    } else if (cHigh < 0) {
      // A name that sorts before low also comes here. The range then shrinks from the left until
      // it runs out and the search returns false.
      low = middle + 1;
    } else {
      return false;
    }
  }
}

namespace {

// The answers of the sorted-index search over the whole index, keyed by the name in lower
// case: the search folds a to z, so every spelling of a table name takes the same path and
// gets the same answer, and any other name gets none. Open addressing over 256 slots keyed
// by length and first and last letter; at most one comparison of the folded name per lookup
// in practice.
class TTagNameTable {
public:
  static constexpr size_t kMaxName = 16;

  TTagNameTable() {
    const THTMLTagIndex& idx = BuildTagIndex();
    for (size_t i = 0; i < HTMLTagCount; ++i) {
      const std::string_view name = idx.SortedTagNames[i];
      // The unknown tag's empty name: an empty name is unknown either way.
      if (name.empty()) continue;
      char folded[kMaxName];
      for (size_t k = 0; k < name.size(); ++k) folded[k] = rtl::AsciiLower(name[k]);
      const std::string_view key(folded, name.size());
      size_t slot = Hash(key);
      while (slots_[slot].length != 0 && Key(slots_[slot]) != key) slot = (slot + 1) % kSlots;
      // The name is already stored, perhaps in another letter case. The search would give the same
      // answer for it, so the first entry stays.
      if (slots_[slot].length != 0) continue;
      THTMLTagType tag = ttUnknown;
      // Asks the search instead of taking SortedTagTypes[i], because among entries with equal
      // names the search may settle on a different one than i.
      if (!SearchTagIndex(name, 0, int(HTMLTagCount) - 1, tag)) tag = ttUnknown;
      slots_[slot].length = uint8_t(name.size());
      std::memcpy(slots_[slot].name, folded, name.size());
      slots_[slot].tag = tag;
    }
  }

  [[nodiscard]] THTMLTagType Find(std::string_view name) const {
    // The upper bound protects the fixed buffer below and loses nothing, since no stored name is
    // longer.
    if (name.empty() || name.size() > kMaxName) return ttUnknown;
    char folded[kMaxName];
    for (size_t k = 0; k < name.size(); ++k) folded[k] = rtl::AsciiLower(name[k]);
    const std::string_view key(folded, name.size());
    // Probes from the hashed slot and wraps past the end. A free slot proves the name absent,
    // because the constructor would have put it there; entries are never removed, so no gaps can
    // appear.
    for (size_t slot = Hash(key);; slot = (slot + 1) % kSlots) {
      const TSlot& s = slots_[slot];
      if (s.length == 0) return ttUnknown;
      if (Key(s) == key) return s.tag;
    }
  }

private:
  // Must stay above the number of distinct names. With no free slot left, Find would loop forever
  // on a name that is not stored.
  static constexpr size_t kSlots = 256;
  // A length of 0 marks a free slot. The name has no terminator, since a 16-character name fills
  // the array, so it is read only through Key.
  struct TSlot {
    char name[kMaxName];
    uint8_t length = 0;
    THTMLTagType tag = ttUnknown;
  };
  // Needs a non-empty key, which both callers check first. For "br" the sum is 2*37 + 98*11 +
  // 114*3 = 1494, giving slot 214.
  static size_t Hash(std::string_view key) {
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return (key.size() * 37 + first * 11 + last * 3) % kSlots;
  }
  static std::string_view Key(const TSlot& s) { return std::string_view(s.name, s.length); }

  std::array<TSlot, kSlots> slots_{};
};

// The constructor folds names into a buffer of kMaxName characters without a check of its own, so
// a longer entry in HTMLTags has to fail here.
static_assert([] {
  for (const THTMLTagInfo& info : HTMLTags)
    if (info.Name.size() > TTagNameTable::kMaxName) return false;
  return true;
}());

}  // namespace

// The table is built on the first call, which also builds the sorted index. Empty, overlong and
// unlisted names all give ttUnknown, so callers cannot tell these cases apart.
THTMLTagType TagIndexOf(std::string_view name) {
  static const TTagNameTable table;
  return table.Find(name);
}

}  // namespace html
