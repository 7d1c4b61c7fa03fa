/*
 * Joins a form component to the document it owns: property calls go on to the document's location,
 * or to the session behind its request. While a form description is read, URL is only remembered,
 * whereas a request is used at once and remembered as well; Loaded then applies URL first and the
 * request second. Each change of request ends in Relink, which registers for free notifications,
 * and Notification uses those to drop pointers before they dangle. Registration of the class and
 * its properties runs from the constructor.
 */
#include "html/HTMLDecoder.h"

#include <mutex>
#include <utility>

#include "inet/HttpRequest.h"
#include "inet/LumoInternetAccess.h"
#include "platform/rtl/Properties.h"

namespace html {

THTMLDecoder::THTMLDecoder(rtl::TComponent* owner) : rtl::TComponent(owner) {
  RegisterHTMLDecoder();
  document_ = CreateRoot<THTMLDocument>();
}

THTMLDecoder::~THTMLDecoder() {
  // Comes first so that Notification, if reached during the teardown below, finds csDestroying set
  // and asks for no replacement request.
  Destroying();
  // The location takes its loaded handler off a given request while that request still lives.
  document_.reset();
  pendingHttpRequest_ = nullptr;
  // Components that outlive the decoder must not keep it in their notification lists.
  for (rtl::TComponent* c : {pendingLink_, requestLink_, connectionLink_})
    if (c != nullptr) RemoveFreeNotification(c);
}

inet::TCustomInternetRequest* THTMLDecoder::GetHttpRequest() const { return document_->GetLocation()->GetRequest(); }

void THTMLDecoder::SetHttpRequest(inet::TCustomInternetRequest* value) {
  // Remembered as well as used, because Loaded sets it a second time. Null clears the remembered
  // request, and the location goes back to its own.
  if (InState(rtl::csLoading)) pendingHttpRequest_ = value;
  document_->GetLocation()->UseRequest(value);
  Relink();
}

std::string THTMLDecoder::GetURL() const {
  if (InState(rtl::csDesigning)) return pendingURL_;
  return document_->GetLocation()->GetHref();
}

void THTMLDecoder::SetURL(const std::string& value) {
  if (InState(rtl::csLoading) || InState(rtl::csDesigning)) {
    pendingURL_ = value;
    return;
  }
  document_->GetLocation()->SetHref(value);
}

namespace {
// A gap anywhere in the chain from request to connection to session gives null.
inet::TCustomInternetSession* SessionOf(const THTMLLocation& location) {
  inet::TCustomInternetRequest* request = location.GetRequest();
  inet::TCustomInternetConnection* connection = request ? request->GetConnection() : nullptr;
  return connection ? connection->GetSession() : nullptr;
}
}  // namespace

std::string THTMLDecoder::GetCurrentUser() const {
  inet::TCustomInternetSession* session = SessionOf(*document_->GetLocation());
  return session ? session->GetCurrentUser() : std::string();
}

void THTMLDecoder::SetCurrentUser(const std::string& value) {
  if (inet::TCustomInternetSession* session = SessionOf(*document_->GetLocation())) session->SetCurrentUser(value);
}

void THTMLDecoder::Loaded() {
  // The base call goes first: while csLoading is set, SetURL would only store the text again and
  // SetHttpRequest would remember the request anew.
  rtl::TComponent::Loaded();
  if (!pendingURL_.empty()) {
    std::string url = pendingURL_;
    // Cleared before SetURL runs, so a download that throws is not left pending; the local copy
    // carries the text.
    if (!InState(rtl::csDesigning)) pendingURL_.clear();
    SetURL(url);
  }
  if (pendingHttpRequest_ != nullptr) {
    inet::TCustomInternetRequest* request = pendingHttpRequest_;
    pendingHttpRequest_ = nullptr;
    // The second pass picks up the connection the request has by now, which may have been assigned
    // after the request was first set.
    SetHttpRequest(request);
  }
}

void THTMLDecoder::Notification(rtl::TComponent* component, rtl::TOperation operation) {
  rtl::TComponent::Notification(component, operation);
  if (operation != rtl::opRemove || component == nullptr) return;
  // Not an else-chain: while loading, pendingLink_ and requestLink_ can name the same component,
  // and both must be cleared.
  if (component == pendingLink_) {
    pendingLink_ = nullptr;
    pendingHttpRequest_ = nullptr;
  }
  if (component == requestLink_ || component == connectionLink_) {
    if (component == requestLink_) requestLink_ = nullptr;
    if (component == connectionLink_) connectionLink_ = nullptr;
    // While the decoder is going there is no point in making a request of the location's own.
    if (document_) document_->GetLocation()->ForgetComponent(component, !InState(rtl::csDestroying));
  }
}

void THTMLDecoder::Relink() {
  const THTMLLocation& location = *document_->GetLocation();
  // Objects the location owns are left out, since it frees them itself.
  rtl::TComponent* request = location.OwnsRequest() ? nullptr : location.GetRequest();
  rtl::TComponent* connection =
      location.GetConnection() == nullptr || location.OwnsConnection() ? nullptr : location.GetConnection();
  rtl::TComponent* pending = pendingHttpRequest_;
  // Saved before the links are overwritten, to find those no longer needed. If pending and request
  // were both R and pending is now null, R still matches request and keeps its notification.
  rtl::TComponent* old[] = {pendingLink_, requestLink_, connectionLink_};
  pendingLink_ = pending;
  requestLink_ = request;
  connectionLink_ = connection;
  for (rtl::TComponent* c : {pending, request, connection})
    if (c != nullptr) FreeNotification(c);
  for (rtl::TComponent* c : old)
    if (c != nullptr && c != pending && c != request && c != connection) RemoveFreeNotification(c);
}

bool THTMLDecoder::IsHttpRequestStored() const { return !document_->GetLocation()->OwnsRequest() && GetHttpRequest(); }

bool THTMLDecoder::IsURLStored() const {
  if (InState(rtl::csDesigning)) return !pendingURL_.empty();
  inet::TCustomInternetRequest* request = GetHttpRequest();
  // A password would otherwise end up as plain text in the stored form description.
  if (request == nullptr || request->GetServer().empty() || !request->GetPassword().empty()) return false;
  try {
    return !GetURL().empty();
  } catch (const rtl::Exception&) {
    // A URL that cannot be built counts as not stored, so saving the form goes on.
    return false;
  }
}

void RegisterHTMLDecoder() {
  static std::once_flag once;
  // If registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    inet::RegisterInternetComponents();
    inet::RegisterInternetHTTPRequest();
    using D = THTMLDecoder;
    rtl::RegisterClass<D>("THTMLDecoder", [](rtl::TPropertyRegistrar<D>& r) {
      r.Component("HttpRequest", &D::GetHttpRequest, &D::SetHttpRequest)
          .StoredIf(&D::IsHttpRequestStored)
          .Boolean("AddParsingErrorComments", &D::GetAddParsingErrorComments, &D::SetAddParsingErrorComments)
          .Boolean("ReFormatOutputHTML", &D::GetReFormatOutputHTML, &D::SetReFormatOutputHTML)
          .Boolean("UseFontTagsAsParent", &D::UseFontTagsAsParent, &D::UseFontTagsAsParent)
          .Boolean("UseSeperateTextTags", &D::UseSeperateTextTags, &D::UseSeperateTextTags)
          .Boolean("RemoveControlChars", &D::RemoveControlChars, &D::RemoveControlChars)
          .String("URL", &D::GetURL, &D::SetURL)
          .StoredIf(&D::IsURLStored)
          .String("CurrentUser", &D::GetCurrentUser, &D::SetCurrentUser)
          .Enumeration("CookieHandling", &D::GetCookieHandling, &D::SetCookieHandling,
                       inet::kHTTPCookieHandlingTypesNames)
          .Event("OnProgress", &D::GetOnProgress, &D::SetOnProgress)
          .Event("OnRedirect", &D::GetOnRedirect, &D::SetOnRedirect)
          .Event("OnParsingError", &D::GetOnParsingError, &D::SetOnParsingError);
    });
  });
}

}  // namespace html
