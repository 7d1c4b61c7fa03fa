/*
 * Reads component trees from their text description, writes them back, and checks both directions
 * along with the errors for bad input. The fixture classes report from some of their setters and
 * from Loaded into one shared log, so a test can compare the order of effects and not just the
 * final state. RegisterFixtures ties these classes to the names used in the texts and has to run
 * before a text is read. Texts go either into a form that already exists or into a root made from
 * the first line, and the tests then look at values, links, handlers, written text or messages.
 */
#include "platform/rtl/FormDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Properties.h"
#include "platform/rtl/StringList.h"
#include "tests/support/ControlFixtures.h"

namespace rtl {
namespace {

// Classes shaped like the ones form descriptions restore: a session whose Active acts at once,
// a connection whose Connected refuses without a session, a request that keeps its URL until
// Loaded, and a form that publishes handlers.
std::vector<std::string>* gLog = nullptr;
// Records only while a test has set gLog, so setters and Loaded may also run when no log is there.
void Log(const std::string& line) {
  if (gLog != nullptr) gLog->push_back(line);
}

using TFdProgressEvent = std::function<void(TObject* sender, uint32_t code)>;
using TFdNotifyEvent = std::function<void(TObject* sender)>;

// The names registered for AccessType are matched by position, so atProxy, the fourth name, reads
// as 3. A change of order here must be made in that list too.
enum TFdAccessType : uint8_t { atDirect, atPreConfig, atPreConfigNoProxy, atProxy };
enum TFdServiceType : uint8_t { stUnknown, stHTTP };

// Logs Loaded together with what Links returns at that moment, which shows whether the references
// were already set when Loaded ran.
class TFdComponent : public TComponent {
public:
  using TComponent::TComponent;
  void Loaded() override {
    TComponent::Loaded();
    // Links is virtual, so a connection or request adds the name it points to. For classes without
    // links the line ends in a blank, as in "Loaded Form1 ".
    Log("Loaded " + GetName() + " " + Links());
  }
  virtual std::string Links() const { return ""; }
};

class TFdSession : public TFdComponent {
public:
  using TFdComponent::TFdComponent;
  const char* ClassName() const override { return "TFdSession"; }
  bool GetActive() const { return active_; }
  void SetActive(bool v) {
    // Records the states at the moment of the call. Asynchronous shows up only if it was set
    // earlier, so a text with Active first logs no " async".
    Log(std::string("Active=") + (v ? "1" : "0") + (InState(csLoading) ? " loading" : "") +
        (InState(csReading) ? " reading" : "") + (asynchronous ? " async" : ""));
    active_ = v;
  }
  const std::string& GetUserAgent() const { return userAgent_; }
  void SetUserAgent(const std::string& v) { userAgent_ = v; }
  TFdAccessType GetAccessType() const { return accessType_; }
  void SetAccessType(TFdAccessType v) { accessType_ = v; }
  TStrings* GetBypass() { return &bypass_; }
  // Assign fills the session's own list, and no pointer to the caller's list is kept.
  void SetBypass(const TStrings* v) { bypass_.Assign(v); }
  // Has no setter and is registered with nullptr in its place, which makes the property read-only:
  // a text that assigns it is refused.
  TFdServiceType GetServiceType() const { return stHTTP; }
  const TFdProgressEvent& GetOnProgress() const { return onProgress; }
  void SetOnProgress(TFdProgressEvent e) { onProgress = std::move(e); }

  bool asynchronous = false;
  // Unsigned, so 4294967295 is accepted and -1 is out of range.
  uint32_t port = 0;
  int32_t offset = 0;
  TFdProgressEvent onProgress;

private:
  bool active_ = false;
  std::string userAgent_;
  TFdAccessType accessType_ = atDirect;
  TStringList bypass_;
};

class TFdConnection : public TFdComponent {
public:
  using TFdComponent::TFdComponent;
  const char* ClassName() const override { return "TFdConnection"; }
  bool GetConnected() const { return connected_; }
  // False is accepted without a session, so a text may say Connected = False ahead of its Session.
  // True needs the session to be there first.
  void SetConnected(bool v) {
    if (v && session_ == nullptr) throw Exception("There is no Interet Session to make an Internet connection");
    connected_ = v;
  }
  TFdSession* GetSession() const { return session_; }
  // The notification is withdrawn from the old session before session_ is overwritten, since its
  // pointer is gone afterwards. Setting nil only withdraws.
  void SetSession(TFdSession* s) {
    Log("Session=" + (s ? s->GetName() : std::string("nil")));
    if (session_ != nullptr) session_->RemoveFreeNotification(this);
    session_ = s;
    if (s != nullptr) s->FreeNotification(this);
  }
  void Notification(TComponent* c, TOperation op) override {
    TFdComponent::Notification(c, op);
    // Drops the pointer when the session goes away, so that Links and SetConnected never see a
    // session that no longer exists.
    if (op == opRemove && c == session_) session_ = nullptr;
  }
  std::string Links() const override { return session_ ? session_->GetName() : "-"; }

private:
  bool connected_ = false;
  TFdSession* session_ = nullptr;
};

class TFdRequest : public TFdComponent {
public:
  using TFdComponent::TFdComponent;
  const char* ClassName() const override { return "TFdRequest"; }
  TFdConnection* GetConnection() const { return connection_; }
  void SetConnection(TFdConnection* c) {
    Log("Connection=" + (c ? c->GetName() : std::string("nil")));
    connection_ = c;
  }
  // Empty while loading, even if a URL has already been read, because that one still waits in
  // streamedURL_.
  std::string GetURL() const { return InState(csLoading) ? "" : url_; }
  // Works in two stages. While loading, the value is only put aside; otherwise it is applied and
  // the connection of that moment is noted. Applied at once from kForm it would note "-", because
  // references are set after the plain values.
  void SetURL(const std::string& v) {
    if (InState(csLoading)) {
      streamedURL_ = v;
      return;
    }
    url_ = v;
    urlConnection = connection_ ? connection_->GetName() : "-";
  }
  // The inherited Loaded must come first because it ends csLoading. With the state still set,
  // SetURL would put the value aside again and url_ would stay empty.
  void Loaded() override {
    TFdComponent::Loaded();
    SetURL(streamedURL_);
  }
  std::string Links() const override { return connection_ ? connection_->GetName() : "-"; }

  TFdNotifyEvent onLoaded;
  TFdProgressEvent onProgress;
  std::string fileToUpload;
  std::string urlConnection;  // the connection when the URL was applied

private:
  TFdConnection* connection_ = nullptr;
  std::string url_, streamedURL_;
};

// Publishes AccessType again through other accessors, as a descendant may.
class TFdFixedSession : public TFdSession {
public:
  using TFdSession::TFdSession;
  const char* ClassName() const override { return "TFdFixedSession"; }
  // Returns atPreConfig whatever was set, while a new session holds atDirect. The value written
  // for the property therefore tells which accessors were used.
  TFdAccessType GetFixed() const { return atPreConfig; }
  void SetFixed(TFdAccessType) {}
  bool extra = false;
};

// A control: written inside its parent's block, owned by the form all the same.
class TFdPanel : public testsupport::TParentedControl<TFdComponent> {
public:
  using TParentedControl::TParentedControl;
  const char* ClassName() const override { return "TFdPanel"; }
};

// Root of most texts and owner of the handlers they name. The two handlers differ in their
// parameters on purpose of the tests: Form1Progress fits OnProgress, Form1Loaded fits OnLoaded,
// and neither fits the other event.
class TFdForm : public testsupport::TControlsFirstForm<TFdComponent> {
public:
  using TControlsFirstForm::TControlsFirstForm;
  const char* ClassName() const override { return "TFdForm"; }
  void Form1Progress(TObject* sender, uint32_t code) {
    // The cast is not checked, so whoever fires the event must pass a component as sender.
    Log("Progress " + std::string(static_cast<TComponent*>(sender)->GetName()) + " " + std::to_string(code));
  }
  void Form1Loaded(TObject* sender) { (void)sender; }
};

// Called from SetUp, so it runs again for each test in the same process, and registering a class a
// second time has to be accepted. Ancestors are registered ahead of their descendants.
void RegisterFixtures() {
  RegisterClass<TFdComponent>("TFdComponent", [](auto&) {});
  RegisterClass<TFdSession, TFdComponent>("TFdSession", [](TPropertyRegistrar<TFdSession>& r) {
    // The order of these calls is the order in which the writer puts out the properties, so kForm
    // has to follow it. Default(0) belongs to Offset, the call before it: an Offset of 0 is left
    // out, while a Port of 0 is written.
    r.String("UserAgent", &TFdSession::GetUserAgent, &TFdSession::SetUserAgent)
        .Enumeration("AccessType", &TFdSession::GetAccessType, &TFdSession::SetAccessType,
                     {"atDirect", "atPreConfig", "atPreConfigNoProxy", "atProxy"})
        .Strings("ProxyByPassList", &TFdSession::GetBypass, &TFdSession::SetBypass)
        .Boolean("Active", &TFdSession::GetActive, &TFdSession::SetActive)
        .Boolean("Asynchronous", &TFdSession::asynchronous, &TFdSession::asynchronous)
        .Integer("Port", &TFdSession::port, &TFdSession::port)
        .Integer("Offset", &TFdSession::offset, &TFdSession::offset)
        .Default(0)
        .Enumeration("ServiceType", &TFdSession::GetServiceType, nullptr, {"stUnknown", "stHTTP"})
        .Event("OnProgress", &TFdSession::GetOnProgress, &TFdSession::SetOnProgress);
  });
  RegisterClass<TFdConnection, TFdComponent>("TFdConnection", [](TPropertyRegistrar<TFdConnection>& r) {
    // Connected stands ahead of Session, so a description with Connected = True meets SetConnected
    // before any session is set.
    r.Boolean("Connected", &TFdConnection::GetConnected, &TFdConnection::SetConnected)
        .Component("Session", &TFdConnection::GetSession, &TFdConnection::SetSession);
  });
  RegisterClass<TFdRequest, TFdComponent>("TFdRequest", [](TPropertyRegistrar<TFdRequest>& r) {
    r.Event("OnProgress", &TFdRequest::onProgress, &TFdRequest::onProgress)
        .Component("Connection", &TFdRequest::GetConnection, &TFdRequest::SetConnection)
        .String("URL", &TFdRequest::GetURL, &TFdRequest::SetURL)
        .String("FileToUpload", &TFdRequest::fileToUpload, &TFdRequest::fileToUpload)
        .Event("OnLoaded", &TFdRequest::onLoaded, &TFdRequest::onLoaded);
  });
  RegisterClass<TFdPanel, TFdComponent>("TFdPanel", [](auto&) {});
  RegisterClass<TFdFixedSession, TFdSession>("TFdFixedSession", [](TPropertyRegistrar<TFdFixedSession>& r) {
    // Differs from the ancestor's AccessType only in case and so replaces it instead of adding a
    // second property. Two names are enough, since GetFixed returns only atPreConfig, the second
    // one.
    r.Boolean("Extra", &TFdFixedSession::extra, &TFdFixedSession::extra)
        .Enumeration("accesstype", &TFdFixedSession::GetFixed, &TFdFixedSession::SetFixed, {"atDirect", "atPreConfig"});
  });
  RegisterClass<TFdForm, TFdComponent>("TFdForm", [](TPropertyRegistrar<TFdForm>& r) {
    // Texts refer to a handler by the name given here, and the writer uses this spelling whatever
    // case was used to look it up.
    r.Handler("Form1Progress", &TFdForm::Form1Progress).Handler("Form1Loaded", &TFdForm::Form1Loaded);
  });
}

class FormDescriptionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtures();
    gLog = &log;
  }
  // The log dies with the fixture, so the pointer must not outlive it.
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

// Written by the writer's rules, so that reading and writing it again gives it back.
constexpr const char* kForm =
    "object Form1: TFdForm\r\n"
    "  Tag = 7\r\n"
    "  object Request1: TFdRequest\r\n"
    "    OnProgress = Form1Progress\r\n"
    "    Connection = Connection1\r\n"
    "    URL = 'http://host/a?b=''c'''#13#10'x'\r\n"
    "  end\r\n"
    "  object Connection1: TFdConnection\r\n"
    "    Connected = False\r\n"
    "    Session = Session1\r\n"
    "  end\r\n"
    "  object Session1: TFdSession\r\n"
    "    UserAgent = 'Agent/1.0'\r\n"
    "    AccessType = atProxy\r\n"
    "    ProxyByPassList.Strings = (\r\n"
    "      'localhost'\r\n"
    "      ''\r\n"
    "      '*.local')\r\n"
    "    Active = True\r\n"
    "    Asynchronous = True\r\n"
    "    Port = 4294967295\r\n"
    "    OnProgress = Form1Progress\r\n"
    "  end\r\n"
    "end\r\n";

// The log shows three phases: plain values in the order of the text, then references, then Loaded.
// Setters that don't log, such as the one for Connected, leave no trace in it.
TEST_F(FormDescriptionTest, ReadsValuesInOrderAndReferencesAfterwardsThenLoadedInCreationOrder) {
  TFdForm form(nullptr);
  ReadComponentText(form, kForm);
  EXPECT_EQ(log, (std::vector<std::string>{
                     // Active acts at once, while loading, before the later Asynchronous is read.
                     "Active=1 loading reading",
                     // References, also to components defined later, once everything is read.
                     "Connection=Connection1",
                     "Session=Session1",
                     // Loaded with the references in place, the root first.
                     "Loaded Form1 ",
                     "Loaded Request1 Connection1",
                     "Loaded Connection1 Session1",
                     "Loaded Session1 ",
                 }));
  ASSERT_EQ(form.ComponentCount(), 3);
  // The cast gives null both for a missing component and for one of another class, so the
  // assertion below covers both before the pointers are used.
  auto* request = dynamic_cast<TFdRequest*>(form.FindComponent("Request1"));
  auto* session = dynamic_cast<TFdSession*>(form.FindComponent("Session1"));
  ASSERT_TRUE(request && session);
  EXPECT_EQ(form.GetTag(), 7);
  // Inside quotes, two quotes stand for one, and #13#10 adds a line break between quoted pieces.
  // So 'a?b=''c'''#13#10'x' ends as a?b='c', CR LF, x.
  EXPECT_EQ(request->GetURL(), "http://host/a?b='c'\r\nx");
  EXPECT_EQ(request->urlConnection, "Connection1");  // applied by Loaded
  EXPECT_EQ(session->GetAccessType(), atProxy);
  // Each item is followed by CR LF, so the empty second item appears as a line break of its own.
  EXPECT_EQ(session->GetBypass()->GetText(), "localhost\r\n\r\n*.local\r\n");
  EXPECT_EQ(session->port, 4294967295u);
  for (TComponent* c : {static_cast<TComponent*>(&form), static_cast<TComponent*>(request)})
    EXPECT_FALSE(c->InState(csLoading) || c->InState(csReading)) << c->GetName();

  // Emptied because reading has filled it; what follows must come from the handlers alone.
  log.clear();
  // Both events were bound through the same name, Form1Progress, and the logged sender tells the
  // two calls apart.
  request->onProgress(request, 31);
  session->onProgress(session, 60);
  EXPECT_EQ(log, (std::vector<std::string>{"Progress Request1 31", "Progress Session1 60"}));
  EXPECT_EQ(HandlerName(request->onProgress), "Form1Progress");
  EXPECT_EQ(HandlerName(request->onLoaded), "");
}

TEST_F(FormDescriptionTest, WriterRoundTripsStoredProperties) {
  TFdForm form(nullptr);
  ReadComponentText(form, kForm);
  // Not stored: Name (in the object line), Tag and Offset at their default, the read-only
  // ServiceType, empty strings and events, and events bound to lambdas.
  auto* request = static_cast<TFdRequest*>(form.FindComponent("Request1"));
  // A lambda has no published name that could be written, so OnLoaded stays out and the text still
  // equals kForm.
  request->onLoaded = [](TObject*) {};
  EXPECT_EQ(WriteComponentText(form), kForm);

  // Found although the case differs, and written as Form1Loaded, the registered spelling.
  request->onLoaded = NamedHandler<TFdNotifyEvent>(form, "form1loaded");
  EXPECT_NE(WriteComponentText(form).find("    OnLoaded = Form1Loaded\r\n"), std::string::npos);
  // Form1Loaded takes no code, so asking for it as a progress event raises an error instead of
  // binding it.
  EXPECT_THROW((void)NamedHandler<TFdProgressEvent>(form, "Form1Loaded"), EComponentError);
}

TEST_F(FormDescriptionTest, CreatesTheRootFromItsClassAndAcceptsTheFormatsVariants) {
  auto root = ReadComponentFromText(
      "OBJECT TFdForm\n"  // no name, keywords and names in any case
      "  object S: tfdsession\r"
      "    useragent = 'a' + \n 'b'#65#$42 + ''''\n"
      "    Offset = -$10\n"
      "    ProxyByPassList = ( 'x' + 'y' #9 )\n"
      "    OnProgress = nil\n"
      "  end\n"
      "end");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->ClassName(), "TFdForm");
  auto* s = dynamic_cast<TFdSession*>(root->FindComponent("S"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Owner(), root.get());
  // The pieces join across the line break: 'a' and 'b', then #65 for A, #$42 in hexadecimal for B,
  // and '''' for a single quote.
  EXPECT_EQ(s->GetUserAgent(), "abAB'");
  // The $ marks hexadecimal, so -$10 is -16.
  EXPECT_EQ(s->offset, -16);
  // Within a list, + joins 'x' and 'y' into one item, while the blank before #9 begins the next.
  // That gives two items, not three.
  ASSERT_EQ(s->GetBypass()->Count(), 2);
  EXPECT_EQ(s->GetBypass()->Strings(0), "xy");
  EXPECT_EQ(s->GetBypass()->Strings(1), "\t");
}

// Compares the whole message, line included, then checks that the form is as empty as before the
// attempt. The same text must also fail when the root is to be created from it.
TEST_F(FormDescriptionTest, BadInputNamesTheLineAndLeavesNothingBehind) {
  struct Row {
    const char* name;
    const char* text;
    const char* message;
  } rows[] = {
      {"unknown class", "object Form1: TFdForm\n  object X: TNope\n  end\nend", "Class TNope not found on line 2"},
      {"abstract class", "object Form1: TFdForm\n object X: TComponent\n end\nend",
       "Class TComponent cannot be created on line 2"},
      {"unknown property", "object Form1: TFdForm\n  object S: TFdSession\n    Nope = 1\n  end\nend",
       "Property Nope does not exist on line 3"},
      {"read-only property", "object Form1: TFdForm\n  object S: TFdSession\n    ServiceType = stHTTP\n  end\nend",
       "Property ServiceType is read-only on line 3"},
      {"integer for Boolean", "object Form1: TFdForm\n object S: TFdSession\n  Active = 1\n end\nend",
       "Invalid value for property Active on line 3"},
      {"text for integer", "object Form1: TFdForm\n object S: TFdSession\n  Port = '1'\n end\nend",
       "Invalid value for property Port on line 3"},
      {"list for string", "object Form1: TFdForm\n object S: TFdSession\n  UserAgent = ('a')\n end\nend",
       "Invalid value for property UserAgent on line 3"},
      {"negative cardinal", "object Form1: TFdForm\n object S: TFdSession\n  Port = -1\n end\nend",
       "Value -1 out of range for property Port on line 3"},
      {"too large", "object Form1: TFdForm\n object S: TFdSession\n  Port = 99999999999999999999\n end\nend",
       "Number out of range on line 3"},
      {"unknown enumeration value", "object Form1: TFdForm\n object S: TFdSession\n  AccessType = atNope\n end\nend",
       "atNope is not a value of property AccessType on line 3"},
      {"reference to nothing", "object Form1: TFdForm\n object C: TFdConnection\n  Session = Nowhere\n end\nend",
       "Component Nowhere not found on line 3"},
      {"reference of another class",
       "object Form1: TFdForm\n object C: TFdConnection\n  Session = R\n end\n object R: TFdRequest\n end\nend",
       "R is not a valid value for property Session on line 3"},
      {"handler that names nothing", "object Form1: TFdForm\n object R: TFdRequest\n  OnProgress = Nope\n end\nend",
       "Handler Nope not found in TFdForm on line 3"},
      {"handler of another kind", "object Form1: TFdForm\n object R: TFdRequest\n  OnProgress = Form1Loaded\n end\nend",
       "Handler Form1Loaded does not fit event OnProgress on line 3"},
      {"missing end", "object Form1: TFdForm\n  object S: TFdSession\n  end\n", "end expected on line 4"},
      {"extra end", "object Form1: TFdForm\nend\nend\n", "End of text expected on line 3"},
      {"property after object", "object Form1: TFdForm\n object S: TFdSession\n end\n Tag = 1\nend",
       "object expected on line 4"},
      {"duplicate name", "object Form1: TFdForm\n object S: TFdSession\n end\n object s: TFdSession\n end\nend",
       "A component named s already exists on line 4"},
      {"unterminated string", "object Form1: TFdForm\n object S: TFdSession\n  UserAgent = 'abc\n end\nend",
       "Unterminated string on line 3"},
      {"character code too large", "object Form1: TFdForm\n Tag = 0\n object S: TFdSession\n  UserAgent = #256\n end\nend",
       "Invalid character code in string on line 4"},
      {"missing equals", "object Form1: TFdForm\n Tag 1\nend", "\"=\" expected on line 2"},
      {"float", "object Form1: TFdForm\n Tag = 1.5\nend", "Invalid number on line 2"},
      {"inherited", "inherited Form1: TFdForm\nend", "inherited is not supported on line 1"},
      {"empty text", "", "object expected on line 1"},
      {"stray character", "object Form1: TFdForm\n Tag = 1 ;\nend", "Invalid character #59 on line 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for each row, so that nothing left by one text can affect the next.
    TFdForm form(nullptr);
    try {
      ReadComponentText(form, row.text);
      // Does not leave the test, so the checks below and the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, row.message);
    }
    EXPECT_EQ(form.ComponentCount(), 0);
    // Both states have to be cleared on failure too, or the form would still count as loading.
    EXPECT_FALSE(form.InState(csLoading));
    EXPECT_FALSE(form.InState(csReading));
    EXPECT_THROW((void)ReadComponentFromText(row.text), EReadError);  // no leak of a made root
  }
}

// An exception raised by a setter reaches the caller with its own class and message, without a
// line number added.
TEST_F(FormDescriptionTest, SetterExceptionsPassUnchangedAndNothingLeaks) {
  // Connected is stored before Session, and references come last: the missing-session
  // message is raised while the description is read.
  TFdForm form(nullptr);
  try {
    ReadComponentText(form,
                      "object Form1: TFdForm\n object S: TFdSession\n end\n"
                      " object C: TFdConnection\n  Connected = True\n  Session = S\n end\nend");
    FAIL();
  } catch (const EReadError&) {
    // Caught ahead of Exception, its base class, which would otherwise take it and hide the
    // difference.
    FAIL() << "the setter's own exception was replaced";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "There is no Interet Session to make an Internet connection");
  }
  // Session S was complete when the connection failed, and it has to go as well.
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(FormDescriptionTest, NestedBlocksAreOwnedByTheRootAndParentedByTheEnclosingObject) {
  // The session's False, 0 and atDirect lines are needed for the round trip: those properties have
  // no default registered and are written whatever their value. The empty UserAgent and list are
  // left out.
  constexpr const char* kNested =
      "object Form1: TFdForm\r\n"
      "  object Panel1: TFdPanel\r\n"
      "    object Panel2: TFdPanel\r\n"
      "      Tag = 2\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object Session1: TFdSession\r\n"
      "    AccessType = atDirect\r\n"
      "    Active = False\r\n"
      "    Asynchronous = False\r\n"
      "    Port = 0\r\n"
      "  end\r\n"
      "end\r\n";
  TFdForm form(nullptr);
  ReadComponentText(form, kNested);
  TComponent* panel1 = form.FindComponent("Panel1");
  TComponent* panel2 = form.FindComponent("Panel2");
  ASSERT_TRUE(panel1 && panel2);
  // The form owns the inner panel too, which is why FindComponent on the form finds it; only the
  // parent shows the nesting.
  EXPECT_EQ(panel2->Owner(), &form);
  EXPECT_EQ(panel2->GetParentComponent(), panel1);
  EXPECT_EQ(panel1->GetParentComponent(), &form);
  EXPECT_EQ(WriteComponentText(form), kNested);
}

TEST_F(FormDescriptionTest, RepublishedPropertyKeepsItsAncestorsPlace) {
  std::vector<std::string> names;
  for (const TPropInfo* p : PublishedProperties(&FindClass("TFdFixedSession"))) names.push_back(p->Name);
  // The republished accesstype sits where AccessType was, between UserAgent and ProxyByPassList,
  // and the new Extra goes to the end.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "UserAgent", "accesstype", "ProxyByPassList", "Active",
                                             "Asynchronous", "Port", "Offset", "ServiceType", "OnProgress", "Extra"}));
  TFdFixedSession s(nullptr);
  // The empty ProxyByPassList is not written, so Active follows directly.
  EXPECT_NE(WriteComponentText(s).find("  accesstype = atPreConfig\r\n  Active = False"), std::string::npos);
  EXPECT_EQ(FindProperty(&FindClass("TFdSession"), "AccessType")->EnumNames.size(), 4u);  // the ancestor keeps its own
}

// With a root that already exists, the class in the object line must match it; the error names
// both classes.
TEST_F(FormDescriptionTest, ExistingRootMustBeOfTheDescribedClass) {
  TFdForm form(nullptr);
  try {
    ReadComponentText(form, "object Form1: TFdSession\nend");
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Class TFdForm expected, found TFdSession on line 1");
  }
}

TEST_F(FormDescriptionTest, DeepNestingIsRefused) {
  std::string text;
  // One object to a line, so the line number is also the depth: 65 levels are accepted and the
  // 66th is refused. The matching ends rule out a missing end as the cause.
  for (int i = 0; i < 100; ++i) text += "object TFdSession\n";
  for (int i = 0; i < 100; ++i) text += "end\n";
  try {
    (void)ReadComponentFromText(text);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Objects nested too deeply on line 66");
  }
}

}  // namespace
}  // namespace rtl
