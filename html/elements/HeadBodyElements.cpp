/*
 * Keeps the document's header and body links in step with the life of those elements, and turns
 * refresh metas into a delay and an address. A meta reaches the head through its document, not
 * through its parents. The head lists it and passes it to EvaluateMeta, which splits the content
 * into lines and has ReadRefreshDelay parse the first.
 */
#include "html/elements/HeadBodyElements.h"

#include <algorithm>
#include <limits>

#include "html/dom/Document.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace html {

namespace detail {

// "5" gives 5, "-5" gives -5 and "$1F" gives 31, but "-5x" gives 5, because the reading stops
// before the end of the line.
int32_t ReadRefreshDelay(std::string_view line) noexcept {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  uint32_t base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A negative decimal may reach one more than a positive one, as the 32-bit range does.
  // Hexadecimal digits may fill all 32 bits, so "$FFFFFFFF" becomes -1.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < line.size(); ++i) {
    char c = line[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else break;
    // At most 32 bits times 16 fits easily in 64, so the limit is tested on an exact result.
    // "12345678901" stops before its last digit and gives 1234567890.
    uint64_t next = value * base + d;
    if (next > limit) break;
    value = next;
    ++digits;
  }
  if (digits == 0) return 0;
  // A trailing blank counts as an early stop too. "-2147483648 " has gathered 2147483648, which
  // does not fit once the sign is dropped, and gives 2147483647.
  if (i < line.size()) {
    // Stopped early: the digits read so far, without the sign.
    if (base == 10) value = std::min<uint64_t>(value, uint64_t(std::numeric_limits<int32_t>::max()));
    return int32_t(uint32_t(value));
  }
  // Negating as unsigned avoids signed overflow for 2147483648.
  uint32_t bits = uint32_t(value);
  return int32_t(negative ? 0u - bits : bits);
}

}  // namespace detail

// THTMLHeader

void THTMLHeader::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  Metas = detail::MakeOwnedCollection<THTMLElementCollection>(this);
  if (THTMLDocument* document = GetOwnerDocument()) document->SetHeader(this);
}

void THTMLHeader::Teardown() noexcept {
  if (Metas) Metas->Clear(false);
  // A meta that still reaches this head later finds Metas null in RemoveMeta and changes nothing.
  Metas.reset();
  if (THTMLDocument* document = GetOwnerDocument()) document->SetHeader(nullptr);
  THTMLCustomControl::Teardown();
}

void THTMLHeader::AddMeta(THTMLMeta* meta) {
  if (!Metas) return;
  Metas->Add(meta);
  if (meta) EvaluateMeta(*meta);
}

void THTMLHeader::RemoveMeta(THTMLMeta* meta) {
  if (Metas) Metas->Remove(meta);
}

void THTMLHeader::EvaluateMeta(THTMLMeta& meta) {
  if (!rtl::SameText(meta.GetHttpEquiv(), "REFRESH")) return;
  // "5;url=next.htm" becomes two lines and gives delay 5 and address "next.htm". The first line is
  // tested for an address as well, so "url=next.htm" alone gives delay 0 and the same address.
  std::string content = rtl::StringReplace(meta.GetContent(), ";", "\r\n", rtl::rfReplaceAll);
  bool first = true;
  rtl::detail::ForEachLine(content, [&](std::string_view line) {
    if (first) {
      RefreshDelay = detail::ReadRefreshDelay(line);
      first = false;
    }
    if (rtl::PosText("URL=", line) != 0)
      RefreshURL = rtl::StringReplace(line, "url=", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  });
}

// THTMLMeta

void THTMLMeta::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLElement::Construct(ownerDocument, collection);
  if (THTMLHeader* header = GetHeader()) header->AddMeta(this);
}

void THTMLMeta::TagCopied() {
  // Calls EvaluateMeta rather than AddMeta, since the meta is already listed and would be listed
  // twice.
  if (THTMLHeader* header = GetHeader()) header->EvaluateMeta(*this);
}

void THTMLMeta::Teardown() noexcept {
  if (THTMLHeader* header = GetHeader()) header->RemoveMeta(this);
  THTMLElement::Teardown();
}

THTMLHeader* THTMLMeta::GetHeader() {
  THTMLDocument* document = GetOwnerDocument();
  return document ? dynamic_cast<THTMLHeader*>(document->GetHeader()) : nullptr;
}

// THTMLBody

void THTMLBody::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  if (THTMLDocument* document = GetOwnerDocument()) document->SetBody(this);
}

void THTMLBody::Teardown() noexcept {
  if (THTMLDocument* document = GetOwnerDocument()) document->SetBody(nullptr);
  THTMLCustomControl::Teardown();
}

}  // namespace html
