#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inet/LumoInternetAccess.h"
#include "platform/rtl/FormDescription.h"
#include "platform/rtl/Properties.h"
#include "tests/inet/InetTestSupport.h"

namespace inet {
namespace {

using testing::MessageOf;
using testing::TTestRequest;

// A form that owns the components and publishes a progress handler for their events.
class TInetTestForm : public rtl::TComponent {
 public:
  using rtl::TComponent::TComponent;
  const char* ClassName() const override { return "TInetTestForm"; }
  void FormProgress(TObject*, HINTERNET, uint32_t, uint32_t, uint32_t, const std::string& text, rtl::TDateTime,
                    rtl::TDateTime, long double, const std::string&) {
    texts.push_back(text);
  }
  std::vector<std::string> texts;
};

class RegistrationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterInternetComponents();
    rtl::RegisterClass<TTestRequest, TCustomInternetRequest>("TTestRequest", [](auto&) {});
    rtl::RegisterClass<TInetTestForm>("TInetTestForm", [](rtl::TPropertyRegistrar<TInetTestForm>& r) {
      r.Handler("FormProgress", &TInetTestForm::FormProgress);
    });
  }
};

std::vector<std::string> Names(const char* className) {
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : rtl::PublishedProperties(rtl::GetClass(className))) names.push_back(p->Name);
  return names;
}

const std::vector<std::string> kEvents = {
    "OnClosingConnection", "OnConnectedToServer", "OnConnectingToServer", "OnConnectionClosed",
    "OnDetectingProxy",    "OnHandleCreated",     "OnHandleClosing",      "OnHostNameResolved",
    "OnRedirect",          "OnRequestComplete",   "OnRequestSent",        "OnResolvingHostName",
    "OnResponse",          "OnResponseReceived",  "OnWaitingForResponse", "OnProgress"};

// The component's own, then the events of every internet component, then the class's own.
std::vector<std::string> EventsThen(std::vector<std::string> own) {
  std::vector<std::string> all = {"Name", "Tag"};
  all.insert(all.end(), kEvents.begin(), kEvents.end());
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

TEST_F(RegistrationTest, PublishedOrder) {
  EXPECT_EQ(Names("TInternetSession"),
            EventsThen({"UserAgent", "AccessType", "Proxy", "ProxyByPassList", "CurrentUser", "Active", "Asynchronous",
                        "FromCache", "OffLine", "ServiceType", "EnableStatusCallback"}));
  EXPECT_EQ(Names("TInternetConnection"), EventsThen({"Cookies", "Connected", "Session", "Scheme", "Server", "Port", "Service",
                                                      "UserName", "Password", "opCookieHandling"}));
  EXPECT_EQ(Names("TCustomInternetRequest"),
            EventsThen({"Active", "Connection", "Scheme", "Server", "Port", "Service", "UserName", "Password",
                        "ObjectName", "ExtraInfo", "URL", "FileToUpload", "OnLoaded"}));
}

TEST_F(RegistrationTest, TheSessionsProgressEventIsItsOwnField) {
  TInternetSession session(nullptr);
  const rtl::TPropInfo* prop = rtl::FindProperty(rtl::ClassOf(session), "OnProgress");
  ASSERT_NE(prop, nullptr);
  TInetTestForm form(nullptr);
  prop->SetEvent(session, rtl::FindHandler(rtl::ClassOf(form), "FormProgress"), form);
  EXPECT_FALSE(session.GetOnProgress());  // the base component's event stays empty
  EXPECT_EQ(prop->GetHandlerName(session), "FormProgress");
}

TEST_F(RegistrationTest, PublishedPropertiesRoundTrip) {
  TInetTestForm form(nullptr);
  form.SetName("Form1");
  auto* session = new TInternetSession(&form);
  session->SetName("Session1");
  session->SetUserAgent("Agent/1");
  session->SetAccessType(atPreConfig);
  rtl::TStringList bypass;
  bypass.Add("localhost");
  bypass.Add("*.local");
  session->SetProxyByPassList(&bypass);
  session->SetCurrentUser("bob");
  session->SetAsynchronous(true);
  auto* connection = new TInternetConnection(&form);
  connection->SetName("Connection1");
  connection->SetSession(session);
  connection->SetopCookieHandling(chNative);
  auto* request = new TTestRequest(&form);
  request->SetName("Request1");
  request->SetConnection(connection);
  request->SetURL("http://127.0.0.1:8080/a/b?x=1");
  request->FileToUpload = "upload.txt";
  request->SetOnProgress(rtl::NamedHandler<TInternetOnProgressEvent>(form, "FormProgress"));

  const std::string text = rtl::WriteComponentText(form);
  EXPECT_EQ(text,
            "object Form1: TInetTestForm\r\n"
            "  object Session1: TInternetSession\r\n"
            "    UserAgent = 'Agent/1'\r\n"
            "    AccessType = atPreConfig\r\n"
            "    ProxyByPassList.Strings = (\r\n"
            "      'localhost'\r\n"
            "      '*.local')\r\n"
            "    CurrentUser = 'bob'\r\n"
            "    Active = False\r\n"
            "    Asynchronous = True\r\n"
            "    FromCache = False\r\n"
            "    OffLine = False\r\n"
            "    EnableStatusCallback = False\r\n"
            "  end\r\n"
            "  object Connection1: TInternetConnection\r\n"
            "    Connected = False\r\n"
            "    Session = Session1\r\n"
            "    Scheme = isHTTP\r\n"
            "    Server = '127.0.0.1'\r\n"
            "    Port = 8080\r\n"
            "    Service = ictUnknown\r\n"
            "    opCookieHandling = chNative\r\n"
            "  end\r\n"
            "  object Request1: TTestRequest\r\n"
            "    OnProgress = FormProgress\r\n"
            "    Active = False\r\n"
            "    Connection = Connection1\r\n"
            "    Scheme = isHTTP\r\n"
            "    Server = '127.0.0.1'\r\n"
            "    Port = 8080\r\n"
            "    Service = ictUnknown\r\n"
            "    ObjectName = '/a/b'\r\n"
            "    ExtraInfo = '?x=1'\r\n"
            "    URL = 'http://127.0.0.1:8080/a/b?x=1'\r\n"
            "    FileToUpload = 'upload.txt'\r\n"
            "  end\r\n"
            "end\r\n");

  std::unique_ptr<rtl::TComponent> copy = rtl::ReadComponentFromText(text);
  auto* copyRequest = dynamic_cast<TTestRequest*>(copy->FindComponent("Request1"));
  auto* copyConnection = dynamic_cast<TInternetConnection*>(copy->FindComponent("Connection1"));
  auto* copySession = dynamic_cast<TInternetSession*>(copy->FindComponent("Session1"));
  ASSERT_TRUE(copyRequest && copyConnection && copySession);
  EXPECT_EQ(copyRequest->GetConnection(), copyConnection);
  EXPECT_EQ(copyConnection->GetSession(), copySession);
  EXPECT_EQ(copySession->ConnectionCount(), 1);
  EXPECT_EQ(copyRequest->GetURL(), "http://127.0.0.1:8080/a/b?x=1");
  EXPECT_EQ(copySession->GetProxyByPassList()->GetText(), "localhost\r\n*.local\r\n");
  EXPECT_EQ(copySession->GetCurrentUser(), "bob");
  EXPECT_EQ(rtl::WriteComponentText(*copy), text);
}

TEST_F(RegistrationTest, PasswordsAreNeverWritten) {
  TInetTestForm form(nullptr);
  form.SetName("Form1");
  auto* session = new TInternetSession(&form);
  session->SetName("Session1");
  session->SetUserAgent("Agent/1");
  auto* connection = new TInternetConnection(&form);
  connection->SetName("Connection1");
  connection->SetSession(session);
  auto* request = new TTestRequest(&form);
  request->SetName("Request1");
  request->SetConnection(connection);
  request->SetURL("http://user:secret@host/p");
  const std::string text = rtl::WriteComponentText(form);
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_NE(text.find("UserName = 'user'"), std::string::npos);
}

TEST_F(RegistrationTest, TheRequestAppliesItsURLOnceLoaded) {
  // The connection's own server is overwritten by the request's URL in Loaded, once the
  // Connection reference is resolved; the request's Server and Port lines are dropped.
  std::unique_ptr<rtl::TComponent> form = rtl::ReadComponentFromText(
      "object Form1: TInetTestForm\r\n"
      "  object Request1: TTestRequest\r\n"
      "    Connection = Connection1\r\n"
      "    Server = 'dropped'\r\n"
      "    Port = 1\r\n"
      "    URL = 'http://fresh:81/p?q'\r\n"
      "  end\r\n"
      "  object Connection1: TInternetConnection\r\n"
      "    Server = 'stale'\r\n"
      "    Port = 7\r\n"
      "  end\r\n"
      "end\r\n");
  auto* connection = dynamic_cast<TInternetConnection*>(form->FindComponent("Connection1"));
  auto* request = dynamic_cast<TTestRequest*>(form->FindComponent("Request1"));
  ASSERT_TRUE(connection && request);
  EXPECT_EQ(connection->GetServer(), "fresh");
  EXPECT_EQ(connection->GetPort(), 81u);
  EXPECT_EQ(connection->GetScheme(), isHTTP);
  EXPECT_EQ(request->GetObjectName(), "/p");
  EXPECT_EQ(request->GetExtraInfo(), "?q");
}

TEST_F(RegistrationTest, ActiveActsWhileReadingAndConnectedOnceTheSessionIsSet) {
  std::unique_ptr<rtl::TComponent> form = rtl::ReadComponentFromText(
      "object Form1: TInetTestForm\r\n"
      "  object Session1: TInternetSession\r\n"
      "    UserAgent = 'Agent/1'\r\n"
      "    Active = True\r\n"
      "    Asynchronous = True\r\n"
      "  end\r\n"
      "end\r\n");
  auto* session = dynamic_cast<TInternetSession*>(form->FindComponent("Session1"));
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->GetActive());
  EXPECT_TRUE(session->GetAsynchronous());  // acts from the next open
  session->Close();

  // Connected stands before Session and Server; it acts once the reference is resolved.
  form = rtl::ReadComponentFromText(
      "object Form1: TInetTestForm\r\n"
      "  object Connection1: TInternetConnection\r\n"
      "    Connected = True\r\n"
      "    Session = Session1\r\n"
      "    Server = 'host'\r\n"
      "  end\r\n"
      "  object Session1: TInternetSession\r\n"
      "  end\r\n"
      "end\r\n");
  auto* connection = dynamic_cast<TInternetConnection*>(form->FindComponent("Connection1"));
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(connection->GetConnected());
  EXPECT_EQ(connection->GetSession(), form->FindComponent("Session1"));
  EXPECT_TRUE(connection->GetSession()->GetActive());
  EXPECT_NE(rtl::WriteComponentText(*form).find("    Connected = True\r\n"), std::string::npos);

  // Only connecting waits for the session: a stored False closes a connected connection as
  // it is read.
  rtl::ReadComponentText(*connection,
                         "object Connection1: TInternetConnection\r\n"
                         "  Connected = False\r\n"
                         "end\r\n");
  EXPECT_FALSE(connection->GetConnected());

  // Without a session the stored value fails as a connect without one does.
  EXPECT_EQ(MessageOf([] {
              (void)rtl::ReadComponentFromText(
                  "object Form1: TInetTestForm\r\n"
                  "  object Connection1: TInternetConnection\r\n"
                  "    Connected = True\r\n"
                  "    Server = 'host'\r\n"
                  "  end\r\n"
                  "end\r\n");
            }),
            "There is no Interet Session to make an Internet connection");
}

TEST_F(RegistrationTest, TheCookiesCollectionIsPublishedButNeverStoredOrRead) {
  TInternetConnection connection(nullptr);
  const rtl::TPropInfo* prop = rtl::FindProperty(rtl::ClassOf(connection), "Cookies");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->Kind, rtl::pkObject);
  EXPECT_TRUE(prop->ReadOnly);
  EXPECT_EQ(prop->GetObject(connection), connection.Cookies());
  EXPECT_FALSE(rtl::IsStoredProp(*prop, connection));
  EXPECT_EQ(MessageOf([] {
              (void)rtl::ReadComponentFromText(
                  "object Connection1: TInternetConnection\r\n"
                  "  Cookies = x\r\n"
                  "end\r\n");
            }).find("Property Cookies is read-only"),
            0u);
}

}  // namespace
}  // namespace inet
