#include "html/parse/Parser.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/rtl/Text.h"

namespace html {

namespace detail {
bool IsHiddenTypeValue(std::string_view value);
}  // namespace detail

namespace {

constexpr double kMsPerDay = 86400000.0;

double TimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return (double(local.tm_hour) * 3600000.0 + double(local.tm_min) * 60000.0 +
          double(local.tm_sec) * 1000.0 + double(ms)) /
         kMsPerDay;
}

int64_t MillisecondsOfDay(double timeOfDay) { return int64_t(timeOfDay * kMsPerDay + 0.5); }

}  // namespace

namespace detail {
int64_t ElapsedMilliseconds(double start, double end) {
  int64_t elapsed = MillisecondsOfDay(end) - MillisecondsOfDay(start);
  // A phase that runs across midnight ends at a smaller time of day than it started.
  if (elapsed < 0) elapsed += int64_t(kMsPerDay);
  return elapsed;
}
}  // namespace detail

namespace {

// The value of the first "type=" attribute, found without regard to case.
std::string_view TypeValue(std::string_view text,
                           const std::vector<detail::TAttributeSpan>& attributes) {
  for (const detail::TAttributeSpan& a : attributes) {
    if (a.ValueLength != detail::TAttributeSpan::kBare &&
        rtl::SameText(text.substr(a.NameStart, a.NameLength), "type"))
      return text.substr(a.ValueStart, a.ValueLength);
  }
  return {};
}

// Whether text already is what LoadSource makes of it: its lines, each ending in CR LF, with
// no NUL, lone CR or lone LF.
bool IsJoinedLines(std::string_view text) {
  const size_t n = text.size();
  if (n == 0) return true;
  if (n < 2 || text[n - 2] != '\r' || text[n - 1] != '\n') return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) > '\r') continue;
    if (c == '\0' || c == '\n') return false;
    if (c == '\r') {
      if (i + 1 >= n || text[i + 1] != '\n') return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

THTMLParser::THTMLParser(std::string_view source, bool dumpSource, THTMLDocument* document,
                         THTMLParserHost* host, THTMLParserChecks* checks)
    : Document(document), Host(host), DumpSource(dumpSource), checks_(checks) {
  LoadSource(source);
  RunPhases();
}

THTMLParser::THTMLParser(std::string&& source, bool dumpSource, THTMLDocument* document,
                         THTMLParserHost* host, TOwnSource own)
    : Document(document), Host(host), DumpSource(dumpSource) {
  if ((own.JoinedLines || IsJoinedLines(source)) && source.size() < detail::TAttributeSpan::kBare) {
    source_ = std::move(source);
    if (source_.capacity() < 32) source_.reserve(32);
    keepsGivenText_ = true;
  } else {
    LoadSource(source);
  }
  // The given text goes before the phases run.
  std::string().swap(source);
  RunPhases();
}

void THTMLParser::RunPhases() {
  try {
    listsWhileCutting_ = true;
    RunPhase("inital SGML Parsing", &THTMLParser::Tokenize);
    listsWhileCutting_ = false;
    propertiesCut_ = true;
    RunPhase("SGML Tag Prop Calc", &THTMLParser::CalcTagProperties);
    if (checks_ && checks_->AfterTagProperties) checks_->AfterTagProperties(*this);
    RunPhase("SGML Tag Matching", &THTMLParser::MatchTags);
    RunPhase("SGML Tree Building and Err Fixing", &THTMLParser::BuildTree);
    RunPhase("HTML min Requirements Control", &THTMLParser::CheckMinRequirements);
    RunPhase("Missing HTML tags Fixing", &THTMLParser::FixMissingTags);
    // Nothing reads the bookkeeping any more; the elements are made without it.
    ClosePhaseLinks();
  } catch (...) {
    DestroyTags();
    throw;
  }
}

THTMLParser::~THTMLParser() {
  DestroyTags();
  detail::ReleaseSource(textSource_);
}

void THTMLParser::DestroyTags() noexcept {
  Destroying = true;
  structureTags_.clear();
  for (auto& list : BeginTags) list.Clear();
  for (auto& list : EndTags) list.Clear();
  std::vector<std::pair<THTMLTagType, THTMLParsedTag*>>().swap(endsCut_);
  // Each tag sees Destroying and neither unlinks nor takes its subtree; the list is cleared
  // once afterwards.
  for (int32_t i = 0; i < Tags.Count(); ++i)
    if (THTMLParsedTag* tag = Tags.GetItem(i)) delete tag;
  Tags.Clear();
  lines_.reset();
  TagTexts.Clear();
}

bool THTMLParser::HeldForProgress(const THTMLParsedTag* tag) const noexcept {
  const auto at = int32_t(tag->tagsIndex_);
  return holdForProgress_ && at % kCreationProgressStep == 1 && at > progressMade_ && at < Tags.Count() && Tags.GetItem(at) == tag;
}

void THTMLParser::GiveBack(THTMLParsedTag* tag) noexcept {
  if (HeldForProgress(tag)) return;
  // DetachEndTags stored every tag's position, and the creation moves none.
  const auto at = int32_t(tag->tagsIndex_);
  const int32_t index = at < Tags.Count() && Tags.GetItem(at) == tag ? at : Tags.IndexOf(tag);
  if (index >= 0) Tags.SetItem(index, nullptr);
  Destroying = true;
  delete tag;
  Destroying = false;
}

void THTMLParser::TagOpened(THTMLParsedTag* tag) noexcept {
  if (!givingBack_ || !tag || tag->parser_ != this) return;
  // The element has copied what it needs of its partners: the links between them go, and a
  // partner the creation is already done with goes with them.
  for (THTMLParsedTag* partner : {tag->beginTag_, tag->endTag_}) {
    if (!partner || partner == tag) continue;
    if (partner->beginTag_ == tag) partner->beginTag_ = nullptr;
    if (partner->endTag_ == tag) partner->endTag_ = nullptr;
    if (tag->beginTag_ == partner) tag->beginTag_ = nullptr;
    if (tag->endTag_ == partner) tag->endTag_ = nullptr;
    if (partner->parser_ != this) continue;
    if (partner->creationDone_) TagDone(partner);
  }
}

void THTMLParser::TagDone(THTMLParsedTag* tag) noexcept {
  if (!givingBack_ || !tag || tag->parser_ != this) return;
  tag->creationDone_ = true;
  // A partner still to be made reads the tag's leading text when it is made.
  for (const THTMLParsedTag* partner : {tag->beginTag_, tag->endTag_})
    if (partner && partner != tag) return;
  GiveBack(tag);
}

void THTMLParser::DetachEndTags() noexcept {
  const int32_t count = Tags.Count();
  for (int32_t k = 0; k < count; ++k) {
    if (k + detail::kPrefetchAhead < count)
      if (const THTMLParsedTag* ahead = Tags.GetItem(k + detail::kPrefetchAhead)) detail::PrefetchTagMatch(ahead);
    THTMLParsedTag* tag = Tags.GetItem(k);
    if (!tag) continue;
    // A position already right is not written again: the tag's memory stays clean.
    if (tag->tagsIndex_ != uint32_t(k)) tag->tagsIndex_ = uint32_t(k);
    // The flags lie in the tag's first cache line: begin tags and text are left before the
    // owner and the children are read.
    if (!tag->startsWithLT_ || tag->IsBegin || tag->parser_ != this || tag->children_.Count() > 0) continue;
    tag->LeaveParentQuietly();
    TagDone(tag);
  }
}

void THTMLParser::OpenPhaseLinks() {
  if (phaseLinks_.InUse()) return;
  const int32_t count = Tags.Count();
  phaseLinks_.Open(size_t(count) + size_t(count) / 64 + 16);
  for (int32_t k = 0; k < count; ++k) Tags.GetItem(k)->PhaseLinks = phaseLinks_.New();
}

void THTMLParser::ClosePhaseLinks() noexcept {
  // The element creation gives tags back without telling the phases: the list of structure
  // tags goes before it starts.
  for (THTMLParsedTag* t : structureTags_) t->structureListed_ = false;
  std::vector<THTMLParsedTag*>().swap(structureTags_);
  matchTracking_ = false;
  if (!phaseLinks_.InUse()) return;
  matchStack_.Clear();
  buildStack_.Clear();
  openBegins_.Clear();
  matchParent_ = buildParent_ = buildTag_ = nullptr;
  phaseLinks_.Close();
}

void THTMLParser::LoadSource(std::string_view source) {
  // The lines end at the first NUL; CR LF, a lone CR and a lone LF each end a line, and the
  // joined text ends every line, the last one too, with CR LF.
  if (const void* nul = std::memchr(source.data(), '\0', source.size()))
    source = source.substr(0, size_t(static_cast<const char*>(nul) - source.data()));
  // Tokens keep 32-bit offsets into this text, which is at most twice the source and a line
  // break long.
  if (source.size() >= (detail::TAttributeSpan::kBare - 2) / 2) {
    size_t size = 0;
    rtl::detail::ForEachLine(source, [&](std::string_view line) { size += line.size() + 2; });
    if (size >= detail::TAttributeSpan::kBare)
      throw rtl::Exception("The HTML source is too long to parse");
  }
  // Always on the heap (never in the string itself), so that handing the text on keeps every
  // view of it valid.
  source_.clear();
  const size_t room = source.size() + source.size() / 32 + 2;
  source_.reserve(room < 32 ? 32 : room);
  if (source.empty()) return;
  const char* p = source.data();
  const char* const end = p + source.size();
  auto find = [end](const char* from, char c) {
    const void* at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const char*>(at) : end;
  };
  const char* nextCR = find(p, '\r');
  const char* nextLF = find(p, '\n');
  while (p < end) {
    const char* brk = nextCR < nextLF ? nextCR : nextLF;
    source_.append(p, size_t(brk - p)).append("\r\n");
    if (brk == end) break;
    p = *brk == '\r' && brk + 1 < end && brk[1] == '\n' ? brk + 2 : brk + 1;
    if (nextCR < p) nextCR = find(p, '\r');
    if (nextLF < p) nextLF = find(p, '\n');
  }
}

const rtl::TStringList& THTMLParser::Lines() const {
  if (!lines_) {
    std::string text = source_;
    for (const auto& [at, quote] : blankedQuotes_) text[at] = quote;
    auto lines = std::make_unique<rtl::TStringList>();
    lines->SetText(text);
    lines_ = std::move(lines);
  }
  return *lines_;
}

void THTMLParser::RunPhase(std::string_view name, TPhase phase) {
  StartTimer();
  (this->*phase)();
  ReportTime(name);
}

void THTMLParser::StartTimer() { PhaseStart = TimeOfDay(); }

void THTMLParser::ReportTime(std::string_view phaseName) {
  PhaseEnd = TimeOfDay();
  if (!Host) return;
  std::string message(phaseName);
  message.append(" : ")
      .append(rtl::IntToStr(detail::ElapsedMilliseconds(PhaseStart, PhaseEnd)))
      .append(" msec(s)");
  bool cancel = false;
  Host->ReportParseProblem(nullptr, message, 0, 0, 0, cancel);
}

void THTMLParser::CreateParsedTag(std::string_view text, size_t nameStart, size_t tagStart,
                                  std::vector<detail::TAttributeSpan>& attributes,
                                  size_t nameLength, size_t tokenLength, [[maybe_unused]] size_t segmentStart,
                                  size_t leadLength, uint8_t kind, int32_t line, int32_t column,
                                  bool raw) {
  auto* tag = new (tagPool_) THTMLParsedTag(this);
  tag->pooled_ = true;
  tag->Kind = kind;
  if (kind == 2) {
    tag->SetEndTag(tag);
  } else if (kind == 1) {
    tag->SetBeginTag(tag);
  } else {
    tag->SetBeginTag(tag);
    tag->SetEndTag(tag);
  }
  const std::string_view name = text.substr(nameStart, nameLength);
  THTMLTagType type;
  if (nameLength > 0) {
    type = TagIndexOf(name);
  } else {
    type = raw ? THTMLTagType(ttComment) : THTMLTagType(ttText);
  }
  if (type == ttInput && detail::IsHiddenTypeValue(TypeValue(text, attributes))) type = ttHiddenInput;
  tag->Line = line;
  tag->Column = column;
  tag->TagType = type;
  const uint32_t firstSpan = uint32_t(attributeSpans_.size());
  attributeSpans_.insert(attributeSpans_.end(), attributes.begin(), attributes.end());
  // The leading text ends where the token begins.
  tag->SetTokenViews(text.substr(tagStart, tokenLength), uint32_t(nameStart - tagStart),
                     uint32_t(nameLength), uint32_t(leadLength), firstSpan,
                     uint32_t(attributes.size()));
  tag->UpdateKindFlags();
  tag->NoteStructureType();
  attributes.clear();
  TagTexts.AddToken(tag->GetTagText());
  // The tag property phase's lists, while the tag is at hand; nothing changes a tag between
  // its cutting and that phase.
  if (listsWhileCutting_ && tag->IsBegin != tag->IsEnd && tag->IsTag()) {
    if (tag->IsBegin)
      BeginTags[tag->EffectiveTagType()].Add(tag);
    else
      endsCut_.emplace_back(tag->EffectiveTagType(), tag);
  }
}

}  // namespace html
