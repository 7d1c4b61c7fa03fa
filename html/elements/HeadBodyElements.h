// The head, body, meta and base elements.
//
// A head (THTMLHeader) becomes its document's header when it is made and clears the link when
// it is destroyed; it lists the document's meta elements (Metas, which frees none of them) and
// keeps the refresh values of the last "REFRESH" meta it evaluated. A meta registers with its
// document's head wherever it stands, and is evaluated when it registers and again once its
// attributes are in place (TagCopied). A body becomes its document's body: the document then
// writes its URL into the head's base element. The refresh delay is the first line of the
// meta's content read as an integer; every line that holds "URL=" (any letter case) gives the
// refresh address with every "url=" removed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "html/elements/TextElements.h"

namespace html {

class THTMLMeta;

class THTMLHeader : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLHeader"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkHeader; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // Lists the meta (nil included) and evaluates it.
  void AddMeta(THTMLMeta* meta);
  // Takes the meta's first entry out of Metas.
  void RemoveMeta(THTMLMeta* meta);
  // Reads a "REFRESH" meta into RefreshDelay and RefreshURL; any other meta changes nothing.
  void EvaluateMeta(THTMLMeta& meta);

  // Non-owning: emptied without freeing before it is freed.
  std::unique_ptr<THTMLElementCollection> Metas;
  std::string RefreshURL;
  int32_t RefreshDelay = 0;

protected:
  void Teardown() noexcept override;
};

class THTMLMeta : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLMeta"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;
  // Evaluates the meta again now that its attributes are in place.
  void TagCopied() override;

  [[nodiscard]] std::string GetContent() const { return GetAttribute("content"); }
  [[nodiscard]] std::string GetHttpEquiv() const { return GetAttribute("Http-Equiv"); }
  // The owner document's head (its link, or the first head among its nodes); nil without one.
  [[nodiscard]] THTMLHeader* GetHeader();

protected:
  void Teardown() noexcept override;
};

class THTMLBase : public THTMLElement {
public:
  const char* ClassName() const override { return "THTMLBase"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkBase; }
  void SetHref(std::string_view value) { SetAttribute("href", value); }
};

class THTMLBody : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLBody"; }
  [[nodiscard]] THTMLNodeKind GetNodeKind() const override { return nkBody; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

protected:
  void Teardown() noexcept override;
};

namespace detail {
// The delay of a refresh line: leading blanks skipped, an optional sign, then decimal digits
// or hexadecimal ones after "$" or "0x". Digits up to the end of the line give their value
// with the sign; any other character, or a digit that would overflow 32 bits, stops the
// reading and the digits before it give their value without the sign; no digit gives 0.
[[nodiscard]] int32_t ReadRefreshDelay(std::string_view line) noexcept;
}  // namespace detail

}  // namespace html
