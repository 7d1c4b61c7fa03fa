// The option, request-header and response-header properties of the HTTP request, the header
// operations under them, and the request's published properties in a form description.
#include <gtest/gtest.h>

#include <algorithm>

#include "inet/HttpHeaders.h"
#include "inet/HttpRequest.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "tests/inet/HttpRequestFixture.h"
#include "tests/inet/InetTestSupport.h"

namespace inet::testing {
namespace {

using HttpRequestPropertiesTest = HttpRequestFixture;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(HttpRequestPropertiesTest, ClosedRequestReadsStoredValuesAndPlaceholders) {
  EXPECT_EQ(request->GetRequestHeader(hdqUserAgent), "");
  EXPECT_EQ(request->GetRequestHeader(hdqRequestMethod), "[not connected]");
  EXPECT_EQ(request->GethdqRawHeaders()->GetText(), "[not connected]\r\n");
  EXPECT_EQ(request->GetResponseHeader(hdrContentType), "[not connected]");
  EXPECT_EQ(request->GethdrContentLength(), 0u);
  EXPECT_EQ(request->GethdrCookies()->GetText(), "[not connected]\r\n");
  request->SetRequestHeader(hdqAcceptLanguage, "de");
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "de");
}

TEST_F(HttpRequestPropertiesTest, StoredHeadersGoOnTheWireAndReadBackFromTheOpenRequest) {
  server.Start();
  request->SetRequestHeader(hdqAcceptLanguage, "de");
  request->SetRequestHeader(hdqIfNoneMatch, "\"v1\"");
  request->SetURL(server.Url("/echo"));
  request->Open();

  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "de\r\n");
  EXPECT_EQ(request->GetRequestHeader(hdqRequestMethod), "GET\r\n");
  EXPECT_EQ(request->GetRequestHeader(hdqIfModifiedSince), "");
  request->SetRequestHeader(hdqMaxForwards, "5");
  request->SetRequestHeader(hdqRange, "bytes=0-");
  EXPECT_EQ(request->GetRequestHeader(hdqMaxForwards), "5\r\n");
  EXPECT_EQ(request->GetRequestHeader(hdqRange), "bytes=0-\r\n");
  request->SetRequestHeader(hdqCookie, "a=1");
  request->SetRequestHeader(hdqCookie, "");
  EXPECT_EQ(request->GetRequestHeader(hdqCookie), "a=1\r\n");
  EXPECT_EQ(request->GethdqRawHeaders()->Strings(0), "GET /echo HTTP/1.1");

  rtl::TStringStream stream;
  request->Execute(&stream);
  const std::string echo = stream.DataString();
  for (const char* line : {"Accept-Language: de\n", "If-None-Match: \"v1\"\n", "Max-Forwards: 5\n", "Cookie: a=1\n"})
    EXPECT_TRUE(Contains(echo, line)) << line << " missing from\n" << echo;

  // The stored values survive the close and reach the next handle.
  request->Close();
  EXPECT_EQ(request->GetRequestHeader(hdqMaxForwards), "5");
  request->Open();
  EXPECT_EQ(request->GetRequestHeader(hdqMaxForwards), "5\r\n");

  request->ClearRequestHeaders();
  EXPECT_EQ(request->GetRequestHeader(hdqMaxForwards), "");
  request->Close();
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "");
}

// A line break in a header value would add a header line of the caller's choosing: every way
// of giving a value refuses it, and nothing changes.
TEST_F(HttpRequestPropertiesTest, HeaderValuesWithLineBreaksAreRefused) {
  server.Start();
  auto refusal = [](const std::string& header) {
    return "The value of header \"" + header + "\" holds a line break (CR or LF) and is refused";
  };
  request->SetRequestHeader(hdqAcceptLanguage, "de");
  for (const char* bad : {"en\r\nX-Injected: 1", "en\nX-Injected: 1", "en\rX-Injected: 1", "\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(MessageOf([&] { request->SetRequestHeader(hdqAcceptLanguage, bad); }), refusal("Accept-Language"));
  }
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "de");

  request->SetURL(server.Url("/echo"));
  request->Open();
  std::string stored = "kept";
  const struct Row {
    const char* header;
    std::function<void()> give;
  } rows[] = {
      {"Accept-Language", [&] { request->SetRequestHeader(hdqAcceptLanguage, "en\r\nX-Injected: 1"); }},
      {"Cookie", [&] { request->SetRequestHeader(hdqCookie, "a=1\nX-Injected: 1"); }},
      {"User-Agent", [&] { request->StoreRequestHeader(39, stored, "agent\rX-Injected: 1"); }},
      {"Content-Type", [&] { (void)request->AddHeaderByCode(1, "text/plain\r\nX-Injected: 1"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    EXPECT_EQ(MessageOf(row.give), refusal(row.header));
  }
  EXPECT_EQ(stored, "kept");
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "de\r\n");

  // The Content-Type of a posted body too.
  const std::string body = "x=1";
  auto data = std::make_unique<char[]>(body.size());
  std::copy(body.begin(), body.end(), data.get());
  request->SetPostData(std::move(data), uint32_t(body.size()));
  request->SetMethod(hmPOST);
  request->PostEnctype = "text/plain\r\nX-Injected: 1";
  rtl::TStringStream stream;
  EXPECT_EQ(MessageOf([&] { request->Execute(&stream); }), refusal("Content-Type"));
  request->PostEnctype = "text/plain";
  request->Execute(&stream);
  const std::string echo = stream.DataString();
  EXPECT_FALSE(Contains(echo, "X-Injected")) << echo;
  EXPECT_TRUE(Contains(echo, "Accept-Language: de\n")) << echo;
  EXPECT_TRUE(Contains(echo, "Content-Type: text/plain\n")) << echo;
}

TEST_F(HttpRequestPropertiesTest, EmptyingAHeaderOnAnOpenRequestEmptiesItsStoredValue) {
  server.Start();
  request->SetRequestHeader(hdqAcceptLanguage, "de");
  request->SetRequestHeader(hdqPragma, "no-cache");
  request->SetURL(server.Url("/echo"));
  request->Open();
  request->SetRequestHeader(hdqAcceptLanguage, "");
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "");
  request->Close();
  EXPECT_EQ(request->GetRequestHeader(hdqAcceptLanguage), "");
  EXPECT_EQ(request->GetRequestHeader(hdqPragma), "no-cache");
  // The next Open does not bring it back.
  const std::string echo = Fetch(server.Url("/echo"));
  EXPECT_FALSE(Contains(echo, "Accept-Language:")) << echo;
  EXPECT_TRUE(Contains(echo, "Pragma: no-cache\n")) << echo;
}

TEST_F(HttpRequestPropertiesTest, ResponseHeadersAsTextNumberAndLines) {
  server.Start();
  (void)Fetch(server.Url("/cookies"));
  EXPECT_EQ(request->GethdrCookies()->GetText(), "a=1; Path=/\r\nb=2; Path=/\r\n");
  EXPECT_EQ(request->GetResponseNumber(hdrStatusCode), 200u);
  EXPECT_EQ(request->GetResponseHeader(hdrStatusText), "OK\r\n");
  EXPECT_EQ(request->GetResponseHeader(hdrContentType), "text/plain\r\n");
  EXPECT_EQ(request->GethdrContentLength(), 7u);
  EXPECT_EQ(request->GetResponseHeader(hdrETag), "");
  EXPECT_EQ(request->GetResponseLines(hdrRawHeaders)->Strings(0), "HTTP/1.1 200 OK");
}

TEST_F(HttpRequestPropertiesTest, HeaderCodesOutsideTheTableAreRefused) {
  server.Start();
  for (int32_t code : {65535, 21, 22, 100}) {
    SCOPED_TRACE(code);
    try {
      (void)request->AddHeaderByCode(code, "x");
      FAIL() << "accepted";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message, "Supplied API FLAG " + std::to_string(code) +
                               " does not coresspond a [RFC 2616] Header Command.");
    }
  }
  request->SetURL(server.Url("/echo"));
  request->Open();
  EXPECT_TRUE(request->AddHeaderByCode(-1, "300"));
  // Status code and text have no header name, which WinInet refuses.
  EXPECT_FALSE(request->AddHeaderByCode(19, "200"));
  rtl::TStringStream stream;
  request->Execute(&stream);
  EXPECT_TRUE(Contains(stream.DataString(), "Keep-Alive: 300\n")) << stream.DataString();
}

TEST_F(HttpRequestPropertiesTest, OptionFlagsByName) {
  struct Row {
    const char* name;
    uint32_t bit;
  };
  const Row rows[] = {
      {"opKeepConnection", 0x00400000}, {"opForceReload", 0x80000000},  {"opSecure", 0x00800000},
      {"opForceProxyToReload", 0x100},  {"opDisableCookieDialogbox", 0x200}, {"opNoAutoRedirect", 0x00200000},
  };
  const rtl::TComponentClass* cls = rtl::ClassOf(*request);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const rtl::TPropInfo* prop = rtl::FindProperty(cls, row.name);
    ASSERT_NE(prop, nullptr);
    prop->SetOrdinal(*request, 1);
    prop->SetOrdinal(*request, 1);
    EXPECT_EQ(request->GetOpenFlagsField(), row.bit);
    EXPECT_EQ(prop->GetOrdinal(*request), 1);
    prop->SetOrdinal(*request, 0);
    EXPECT_EQ(request->GetOpenFlagsField(), 0u);
  }
}

TEST_F(HttpRequestPropertiesTest, CookiePolicyDecidesNoCookiesAtOpen) {
  TInternetHTTPRequest alone(nullptr);
  alone.SetopCookieHandling(chNative);
  EXPECT_EQ(alone.GetopCookieHandling(), chAPI);

  request->SetopCookieHandling(chNative);
  EXPECT_EQ(connection->GetopCookieHandling(), chNative);
  EXPECT_EQ(request->GetOpenFlags(), wininet::INTERNET_FLAG_NO_COOKIES);
  request->SetopCookieHandling(chNone);
  EXPECT_EQ(request->GetOpenFlags(), wininet::INTERNET_FLAG_NO_COOKIES);
  request->SetopCookieHandling(chAPI);
  EXPECT_EQ(request->GetOpenFlags(), 0u);
}

TEST_F(HttpRequestPropertiesTest, PublishedPropertiesRoundTripThroughAFormDescription) {
  server.Start();
  request->SetName("Request1");
  request->SetMethod(hmPOST);
  request->SetReferrer("http://127.0.0.1/from");
  rtl::TStringList types;
  types.Add("text/html");
  types.Add("*/*");
  request->SetAcceptTypes(&types);
  request->PostEnctype = "application/x-www-form-urlencoded";
  request->SetOption(opKeepConnection, true);
  request->SetRequestHeader(hdqAcceptLanguage, "de");
  request->SetRequestHeader(hdqAuthorization, "Basic c2VjcmV0");

  const std::string text = rtl::WriteComponentText(*request);
  for (const char* line : {"Method = hmPOST", "Referrer = 'http://127.0.0.1/from'", "'text/html'",
                           "PostEnctype = 'application/x-www-form-urlencoded'", "opKeepConnection = True",
                           "opForceReload = False", "hdqAcceptLanguage = 'de'"})
    EXPECT_TRUE(Contains(text, line)) << line << " missing from\n" << text;
  EXPECT_FALSE(Contains(text, "c2VjcmV0")) << text;
  EXPECT_FALSE(Contains(text, "hdrContentType")) << text;
  EXPECT_FALSE(Contains(text, "hdqUserAgent")) << text;

  std::unique_ptr<rtl::TComponent> read = rtl::ReadComponentFromText(text);
  auto* restored = dynamic_cast<TInternetHTTPRequest*>(read.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetMethod(), hmPOST);
  EXPECT_EQ(restored->GetReferrer(), "http://127.0.0.1/from");
  EXPECT_EQ(restored->GetAcceptTypes()->GetText(), "text/html\r\n*/*\r\n");
  EXPECT_EQ(restored->PostEnctype, "application/x-www-form-urlencoded");
  EXPECT_TRUE(restored->GetOption(opKeepConnection));
  EXPECT_EQ(restored->GetRequestHeader(hdqAuthorization), "");

  // The restored Accept-Language goes out with the first transfer.
  restored->SetConnection(connection.get());
  restored->SetMethod(hmGET);
  restored->SetURL(server.Url("/echo"));
  restored->Open();
  rtl::TStringStream stream;
  restored->Execute(&stream);
  EXPECT_TRUE(Contains(stream.DataString(), "Accept-Language: de\n")) << stream.DataString();
  restored->Close();
}


TEST_F(HttpRequestPropertiesTest, PublishedOrderFollowsTheBaseRequest) {
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : rtl::PublishedProperties(rtl::ClassOf(*request))) names.push_back(p->Name);
  const auto at = [&](const std::string& name) {
    return size_t(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const size_t method = at("Method");
  ASSERT_EQ(method, at("OnLoaded") + 1);
  EXPECT_EQ(at("PostEnctype"), method + 3);
  EXPECT_EQ(at("opCacheIfNetFail"), method + 4);
  EXPECT_EQ(at("opCookieHandling"), at("opNoCacheWrite") + 1);
  EXPECT_EQ(at("opDisableCookieDialogbox"), at("opCookieHandling") + 1);
  EXPECT_EQ(at("hdqAcceptTypes"), at("opSecure") + 1);
  EXPECT_EQ(at("hdrAge"), at("hdqVia") + 1);
  EXPECT_EQ(names.back(), "hdrWWW_Authenticate");
  EXPECT_EQ(names.size() - method, 4u + 17u + 25u + 49u);
}

}  // namespace
}  // namespace inet::testing
