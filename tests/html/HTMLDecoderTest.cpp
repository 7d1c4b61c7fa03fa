#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoaderFixtures.h"
#include "html/HTMLDecoder.h"
#include "inet/LumoInternetAccess.h"
#include "inet/HttpRequest.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "platform/wininet/WinInet.h"
#include "tests/support/Certificates.h"

namespace html {
namespace {

using testing::LoaderTest;
using testing::TProgressLog;

// A form that owns the components and publishes handlers for their events.
class TDecoderTestForm : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;
  const char* ClassName() const override { return "TDecoderTestForm"; }
  void FormProgress(rtl::TObject*, inet::HINTERNET, uint32_t, uint32_t, uint32_t status, const std::string&,
                    rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
    statuses.push_back(status);
  }
  void FormRedirect(rtl::TObject*, inet::HINTERNET, const std::string&, const std::string&, bool&) {}
  void FormParsingError(THTMLParsedTag*, const std::string&, int32_t, int32_t, int32_t, bool&) {}
  std::vector<uint32_t> statuses;
};

class HTMLDecoderTest : public LoaderTest {
protected:
  static void SetUpTestSuite() {
    RegisterHTMLDecoder();
    rtl::RegisterClass<TDecoderTestForm>("TDecoderTestForm", [](rtl::TPropertyRegistrar<TDecoderTestForm>& r) {
      r.Handler("FormProgress", &TDecoderTestForm::FormProgress)
          .Handler("FormRedirect", &TDecoderTestForm::FormRedirect)
          .Handler("FormParsingError", &TDecoderTestForm::FormParsingError);
    });
  }

  // An external request on a connection of a session, all owned by form_.
  inet::TInternetHTTPRequest* MakeRequest() {
    auto* session = new inet::TInternetSession(&form_);
    auto* connection = new inet::TInternetConnection(&form_);
    connection->SetSession(session);
    auto* request = new inet::TInternetHTTPRequest(&form_);
    request->SetConnection(connection);
    return request;
  }

  TDecoderTestForm form_{nullptr};
};

TEST_F(HTMLDecoderTest, FreshDecoderShowsTheDocumentDefaultsAndLoadsThroughItsOwnRequest) {
  THTMLDecoder decoder(nullptr);
  EXPECT_FALSE(decoder.GetAddParsingErrorComments());
  EXPECT_TRUE(decoder.GetReFormatOutputHTML());
  EXPECT_EQ(decoder.GetCookieHandling(), inet::chAPI);
  EXPECT_TRUE(decoder.RemoveControlChars);
  THTMLLocation* location = decoder.GetDocument()->GetLocation();
  EXPECT_TRUE(location->OwnsRequest());
  EXPECT_EQ(location->GetSession()->GetAccessType(), inet::atPreConfig);

  decoder.SetCurrentUser("alice");
  EXPECT_EQ(location->GetSession()->GetCurrentUser(), "alice");
  TProgressLog log;
  decoder.SetOnProgress(log.Handler());
  decoder.SetURL(Url("/typed"));
  EXPECT_EQ(decoder.GetURL(), Url("/typed"));
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 1);
  EXPECT_GT(log.Count(inet::DownloadProgressStatus), 0u);
  EXPECT_GT(log.Count(DocumentProgressStatus), 0u);
}

TEST_F(HTMLDecoderTest, RedirectsReachTheDecoderAndACancelEndsTheLoad) {
  THTMLDecoder decoder(nullptr);
  std::vector<std::pair<std::string, std::string>> seen;
  bool cancel = false;
  decoder.SetOnRedirect([&](rtl::TObject*, inet::HINTERNET, const std::string& oldURL, const std::string& newURL,
                            bool& cancelRedirect) {
    seen.emplace_back(oldURL, newURL);
    cancelRedirect = cancel;
  });
  const std::string start = Url("/redirect/302?to=/typed");
  decoder.SetURL(start);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, start);
  EXPECT_EQ(seen[0].second, Url("/typed"));
  EXPECT_EQ(decoder.GetURL(), Url("/typed"));
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 1);

  cancel = true;
  EXPECT_ANY_THROW(decoder.SetURL(start));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(decoder.GetHttpRequest()->GetActive());
  EXPECT_EQ(server_.Hits("/typed"), 1);
  EXPECT_FALSE(decoder.GetDocument()->GetLocation()->IsNavigating());
}

TEST_F(HTMLDecoderTest, AnHttpsPageLoads) {
  wininet::SetTrustedCaFile(testsupport::SharedPki().caFile);
  testsupport::HttpServer secure(testsupport::SharedPki().good);
  secure.Start();
  {
    THTMLDecoder decoder(nullptr);
    decoder.SetURL(secure.Url("/page"));
    EXPECT_EQ(decoder.GetURL(), secure.Url("/page"));
    ASSERT_NE(decoder.GetDocument()->GetBody(), nullptr);
    EXPECT_EQ(decoder.GetDocument()->GetBody()->GetInnerText(), "hello");
  }
  wininet::SetTrustedCaFile("");
}

// A page reached through a redirect to another host and port loads, and so does the next page
// on that server: it is asked of that server, under its name, with its cookies.
TEST_F(HTMLDecoderTest, APageReachedThroughARedirectToAnotherServerLoadsAndSoDoesTheNext) {
  testsupport::HttpServer other;
  other.Start();
  const std::string origin = "http://localhost:" + std::to_string(other.Port());
  for (inet::THTTPCookieHandlingTypes mode : {inet::chAPI, inet::chNative}) {
    SCOPED_TRACE(mode == inet::chAPI ? "chAPI" : "chNative");
    THTMLDecoder decoder(nullptr);
    decoder.SetCookieHandling(mode);
    decoder.SetURL(Url("/redirect/302?to=" + origin + "/cookies"));
    EXPECT_EQ(decoder.GetURL(), origin + "/cookies");
    EXPECT_EQ(decoder.GetDocument()->GetSourceLines().GetText(), "cookies\r\n");

    decoder.SetURL(origin + "/echo");
    const std::string echo = decoder.GetDocument()->GetSourceLines().GetText();
    EXPECT_NE(echo.find("Host: localhost:" + std::to_string(other.Port()) + "\r\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("Cookie: a=1; b=2\r\n"), std::string::npos) << echo;
  }
  EXPECT_EQ(other.Hits("/echo"), 2);
  EXPECT_EQ(server_.Hits("/echo"), 0);
}

TEST_F(HTMLDecoderTest, ExternalRequestIsAdoptedAndLetGo) {
  THTMLDecoder decoder(nullptr);
  THTMLLocation* location = decoder.GetDocument()->GetLocation();
  inet::TInternetHTTPRequest* request = MakeRequest();
  bool ownHandlerCalled = false;
  request->SetOnLoaded([&](rtl::TObject*, inet::HINTERNET, rtl::TStream*) { ownHandlerCalled = true; });

  decoder.SetHttpRequest(request);
  EXPECT_EQ(decoder.GetHttpRequest(), request);
  EXPECT_EQ(location->GetConnection(), request->GetConnection());
  // The location's own connection is gone from its own session.
  EXPECT_EQ(location->GetSession()->ConnectionCount(), 0);

  TProgressLog log;
  request->SetOnProgress(log.Handler());
  EXPECT_TRUE(decoder.GetOnProgress());
  decoder.SetURL(Url("/typed"));
  EXPECT_FALSE(ownHandlerCalled);
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 1);
  EXPECT_GT(log.Count(DocumentProgressStatus), 0u);

  // An execution the request's owner starts loads into the document as well.
  rtl::TMemoryStream body;
  request->SetURL(Url("/page"));
  request->Open();
  request->Execute(&body);
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 0);
  EXPECT_EQ(decoder.GetDocument()->GetBody()->GetInnerText(), "hello");

  // Setting it again frees nothing and puts the loaded handler back.
  request->SetOnLoaded(nullptr);
  decoder.SetHttpRequest(request);
  EXPECT_TRUE(request->GetOnLoaded());

  // No request: back to one of the location's own; the let-go request forgets the location.
  decoder.SetHttpRequest(nullptr);
  EXPECT_TRUE(location->OwnsRequest());
  EXPECT_NE(decoder.GetHttpRequest(), request);
  EXPECT_FALSE(request->GetOnLoaded());
  EXPECT_EQ(location->GetSession()->ConnectionCount(), 1);
  decoder.SetURL(Url("/typed"));
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 1);
}

TEST_F(HTMLDecoderTest, RequestOrConnectionDestroyedFirstIsForgotten) {
  THTMLDecoder decoder(nullptr);
  THTMLLocation* location = decoder.GetDocument()->GetLocation();

  inet::TInternetHTTPRequest* request = MakeRequest();
  decoder.SetHttpRequest(request);
  delete request->GetConnection();
  EXPECT_EQ(location->GetConnection(), nullptr);
  try {
    decoder.SetURL(Url("/typed"));
    FAIL() << "a request without a connection downloaded";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "Internet Connection Property is not set");
  }

  delete request;
  EXPECT_TRUE(location->OwnsRequest());
  decoder.SetURL(Url("/typed"));
  EXPECT_EQ(decoder.GetDocument()->GetFormCount(), 1);
}

TEST_F(HTMLDecoderTest, DecoderDestroyedFirstLeavesTheRequestWithoutItsHandler) {
  inet::TInternetHTTPRequest* request = MakeRequest();
  {
    THTMLDecoder decoder(nullptr);
    decoder.SetHttpRequest(request);
    decoder.SetURL(Url("/typed"));
  }
  EXPECT_FALSE(request->GetOnLoaded());
  rtl::TMemoryStream body;
  request->SetURL(Url("/page"));
  request->Open();
  request->Execute(&body);
  EXPECT_EQ(body.Size(), 31);
}

TEST_F(HTMLDecoderTest, WhileDesigningTheUrlIsOnlyRemembered) {
  THTMLDecoder decoder(nullptr);
  decoder.SetDesigning(true);
  decoder.SetURL(Url("/typed"));
  decoder.Loaded();
  EXPECT_EQ(decoder.GetURL(), Url("/typed"));
  EXPECT_EQ(server_.Hits("/typed"), 0);
  EXPECT_TRUE(decoder.IsURLStored());
}

constexpr const char* kFormText =
    "object Form1: TDecoderTestForm\r\n"
    "  object HTMLDecoder1: THTMLDecoder\r\n"
    "    HttpRequest = InternetHTTPRequest1\r\n"
    "    AddParsingErrorComments = True\r\n"
    "    ReFormatOutputHTML = False\r\n"
    "    UseFontTagsAsParent = True\r\n"
    "    UseSeperateTextTags = True\r\n"
    "    RemoveControlChars = False\r\n"
    "    CookieHandling = chNone\r\n"
    "    OnProgress = FormProgress\r\n"
    "    OnRedirect = FormRedirect\r\n"
    "    OnParsingError = FormParsingError\r\n"
    "  end\r\n"
    "  object InternetHTTPRequest1: TInternetHTTPRequest\r\n"
    "    Connection = InternetConnection1\r\n"
    "  end\r\n"
    "  object InternetConnection1: TInternetConnection\r\n"
    "    Session = InternetSession1\r\n"
    "  end\r\n"
    "  object InternetSession1: TInternetSession\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(HTMLDecoderTest, FormDescriptionRoundTripOfThePublishedProperties) {
  std::string written;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    TDecoderTestForm form(nullptr);
    rtl::ReadComponentText(form, pass == 0 ? std::string(kFormText) : written);
    auto* decoder = dynamic_cast<THTMLDecoder*>(form.FindComponent("HTMLDecoder1"));
    auto* request = dynamic_cast<inet::TInternetHTTPRequest*>(form.FindComponent("InternetHTTPRequest1"));
    ASSERT_TRUE(decoder && request);
    EXPECT_EQ(decoder->GetHttpRequest(), request);
    EXPECT_TRUE(decoder->GetAddParsingErrorComments());
    EXPECT_FALSE(decoder->GetReFormatOutputHTML());
    EXPECT_TRUE(decoder->UseFontTagsAsParent);
    EXPECT_TRUE(decoder->UseSeperateTextTags);
    EXPECT_FALSE(decoder->RemoveControlChars);
    EXPECT_EQ(decoder->GetCookieHandling(), inet::chNone);
    EXPECT_EQ(rtl::HandlerName(decoder->GetOnParsingError()), "FormParsingError");
    // Handlers stored with the decoder went to the location's own request, which the stored
    // request then replaced; the given request keeps what was stored with it (nothing).
    EXPECT_FALSE(decoder->GetOnProgress());
    EXPECT_FALSE(decoder->GetOnRedirect());
    EXPECT_TRUE(request->GetOnLoaded());

    written = rtl::WriteComponentText(form);
    EXPECT_NE(written.find("HttpRequest = InternetHTTPRequest1"), std::string::npos) << written;
    EXPECT_NE(written.find("CookieHandling = chNone"), std::string::npos) << written;
    EXPECT_NE(written.find("OnParsingError = FormParsingError"), std::string::npos) << written;
    EXPECT_NE(written.find("UseSeperateTextTags = True"), std::string::npos) << written;
    // The decoder's own block stores no URL: its request names no server yet.
    const std::string decoderBlock = written.substr(0, written.find("  end"));
    EXPECT_EQ(decoderBlock.find("URL ="), std::string::npos) << written;
  }
}

TEST_F(HTMLDecoderTest, StoredUrlIsDownloadedWhileTheFormIsCreated) {
  // Without a stored request the decoder loads through its own, which takes the stored
  // progress handler.
  const std::string text = "object Form1: TDecoderTestForm\r\n"
                           "  object HTMLDecoder1: THTMLDecoder\r\n"
                           "    URL = '" + Url("/typed") + "'\r\n"
                           "    OnProgress = FormProgress\r\n"
                           "  end\r\n"
                           "end\r\n";
  TDecoderTestForm form(nullptr);
  rtl::ReadComponentText(form, text);
  auto* decoder = dynamic_cast<THTMLDecoder*>(form.FindComponent("HTMLDecoder1"));
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(server_.Hits("/typed"), 1);
  EXPECT_EQ(decoder->GetDocument()->GetFormCount(), 1);
  EXPECT_FALSE(form.statuses.empty());
  const std::string written = rtl::WriteComponentText(form);
  EXPECT_NE(written.find("URL = '" + Url("/typed") + "'"), std::string::npos) << written;
  EXPECT_EQ(written.find("HttpRequest"), std::string::npos) << written;
}

TEST_F(HTMLDecoderTest, UrlWithAPasswordIsNotStored) {
  THTMLDecoder decoder(nullptr);
  decoder.GetDocument()->SetAutoNavigate(false);
  decoder.SetURL("http://user:secret@127.0.0.1/page");
  EXPECT_FALSE(decoder.IsURLStored());
  decoder.SetURL("http://127.0.0.1/page");
  EXPECT_TRUE(decoder.IsURLStored());
}

}  // namespace
}  // namespace html
