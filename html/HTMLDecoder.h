// The HTML decoder: the chief header of the decoder's public parts (document, location,
// nodes, node collections, element classes) and THTMLDecoder, the component a form places to
// turn a URL into a parsed document.
//
// THTMLDecoder owns one THTMLDocument, and with it the document's location. Setting URL at run
// time downloads the page through the location's request and parses it before the setter
// returns; failures of the download and of the parse pass out of the setter. While the
// component is being read from a form description, or designed, URL is only remembered and
// Loaded applies it (while designing it stays remembered).
//
// HttpRequest: the request the location loads through, its own until one is given. A given
// request and its connection stay their owner's; the decoder is told through free
// notifications when either is destroyed first and then lets the location forget it (a
// forgotten request is replaced by a new one of the location's own). Setting no request
// returns the location to a request of its own. A form description stores HttpRequest only
// when it is a given request, and URL only when it names a server and carries no password.
//
// CookieHandling, OnProgress and OnRedirect act on the request the location holds when they
// are set: while a form description is read that is the location's own request, which a
// stored HttpRequest then replaces (the given request keeps the settings stored with it).
// UseFontTagsAsParent, UseSeperateTextTags and RemoveControlChars are kept and published only.
// Main thread only.
#pragma once

#include <string>

#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "html/elements/ElementClasses.h"
#include "html/elements/EmbeddedElements.h"
#include "html/elements/FormElements.h"
#include "html/elements/HeadBodyElements.h"
#include "html/Location.h"
#include "html/dom/Node.h"
#include "html/dom/NodeCollection.h"
#include "html/elements/TableElements.h"
#include "html/elements/TextElements.h"
#include "platform/rtl/Component.h"

namespace html {

class THTMLDecoder : public rtl::TComponent {
public:
  explicit THTMLDecoder(rtl::TComponent* owner);
  ~THTMLDecoder() override;
  const char* ClassName() const override { return "THTMLDecoder"; }

  // The published properties, in published order.
  [[nodiscard]] inet::TCustomInternetRequest* GetHttpRequest() const;
  void SetHttpRequest(inet::TCustomInternetRequest* value);
  [[nodiscard]] bool GetAddParsingErrorComments() const { return document_->AddParsingErrorComments; }
  void SetAddParsingErrorComments(bool value) { document_->AddParsingErrorComments = value; }
  [[nodiscard]] bool GetReFormatOutputHTML() const { return document_->ReFormatOutputHTML; }
  void SetReFormatOutputHTML(bool value) { document_->ReFormatOutputHTML = value; }
  bool UseFontTagsAsParent = false;
  bool UseSeperateTextTags = false;
  bool RemoveControlChars = true;
  // While designing the remembered text; otherwise the location's href.
  [[nodiscard]] std::string GetURL() const;
  void SetURL(const std::string& value);
  // The CurrentUser of the session of the request's connection; empty (and writes dropped)
  // when there is no such session.
  [[nodiscard]] std::string GetCurrentUser() const;
  void SetCurrentUser(const std::string& value);
  [[nodiscard]] inet::THTTPCookieHandlingTypes GetCookieHandling() const { return document_->GetCookieHandling(); }
  void SetCookieHandling(inet::THTTPCookieHandlingTypes value) { document_->SetCookieHandling(value); }
  [[nodiscard]] const inet::TInternetOnProgressEvent& GetOnProgress() const { return document_->GetOnProgress(); }
  void SetOnProgress(inet::TInternetOnProgressEvent value) { document_->SetOnProgress(std::move(value)); }
  [[nodiscard]] const inet::TInternetOnRedirectEvent& GetOnRedirect() const { return document_->GetOnRedirect(); }
  void SetOnRedirect(inet::TInternetOnRedirectEvent value) { document_->SetOnRedirect(std::move(value)); }
  [[nodiscard]] const THTMLOnParseErrorEvent& GetOnParsingError() const { return document_->OnParsingError; }
  void SetOnParsingError(THTMLOnParseErrorEvent value) { document_->OnParsingError = std::move(value); }

  [[nodiscard]] THTMLDocument* GetDocument() const { return document_.get(); }

  // Applies the URL and the request remembered while the form description was read.
  void Loaded() override;
  void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

  // Whether a form description stores HttpRequest and URL (see the opening comment).
  [[nodiscard]] bool IsHttpRequestStored() const;
  [[nodiscard]] bool IsURLStored() const;

private:
  // Keeps free notifications with exactly the given request, its connection and the pending
  // request.
  void Relink();

  TNodePtr<THTMLDocument> document_;
  std::string pendingURL_;
  inet::TCustomInternetRequest* pendingHttpRequest_ = nullptr;  // not owned
  rtl::TComponent* pendingLink_ = nullptr;
  rtl::TComponent* requestLink_ = nullptr;     // the given request, as notifications name it
  rtl::TComponent* connectionLink_ = nullptr;  // its connection
};

// Registers THTMLDecoder with its published properties (and the internet components);
// idempotent. The constructor calls it; a program that reads a form description naming the
// class before making a decoder calls it first.
void RegisterHTMLDecoder();

}  // namespace html
