#include "platform/rtl/FormDescription.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace rtl {

namespace {

// Forms nest a few levels (form, panel, control); anything deeper is not a form description
// and would only cost stack.
constexpr int kMaxObjectDepth = 64;

enum TTokenKind : uint8_t { tkEnd, tkIdent, tkInteger, tkString, tkSymbol };

struct TToken {
  TTokenKind Kind = tkEnd;
  std::string Text;  // identifier, decoded string, or the symbol
  int64_t Value = 0;
  int Line = 1;
};

[[noreturn]] void ReadError(std::string_view message, int line) {
  throw EReadError(Format("%s on line %d", message, line));
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// Splits the text into tokens, counting lines at CR LF, lone CR and lone LF.
class TLexer {
public:
  explicit TLexer(std::string_view text) : text_(text) { Next(); }

  const TToken& Token() const { return token_; }
  bool IsKeyword(std::string_view word) const { return token_.Kind == tkIdent && SameText(token_.Text, word); }
  bool IsSymbol(char c) const { return token_.Kind == tkSymbol && token_.Text[0] == c; }

  void Next() {
    SkipBlanks();
    token_ = TToken();
    token_.Line = line_;
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (IsIdentStart(c)) return ReadIdent();
    if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                                   (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '$')))
      return ReadNumber();
    if (c == '\'' || c == '#') return ReadString();
    if (std::string_view(":=()[]<>{},").find(c) != std::string_view::npos) {
      token_.Kind = tkSymbol;
      token_.Text.assign(1, c);
      ++pos_;
      return;
    }
    ReadError(Format("Invalid character #%d", int(static_cast<unsigned char>(c))), line_);
  }

private:
  void SkipBlanks() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
      char c = text_[pos_++];
      if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
    }
  }

  void ReadIdent() {
    size_t start = pos_;
    for (;;) {
      while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
      if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsIdentStart(text_[pos_ + 1])) ++pos_;
      else break;
    }
    token_.Kind = tkIdent;
    token_.Text.assign(text_.substr(start, pos_ - start));
  }

  void ReadNumber() {
    bool negative = text_[pos_] == '-';
    if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
    bool hex = text_[pos_] == '$';
    if (hex) ++pos_;
    size_t start = pos_;
    uint64_t value = 0;
    bool overflow = false;
    while (pos_ < text_.size() && (hex ? HexDigitValue(text_[pos_]) >= 0 : IsDigit(text_[pos_]))) {
      uint64_t digit = uint64_t(hex ? HexDigitValue(text_[pos_]) : text_[pos_] - '0');
      uint64_t base = hex ? 16 : 10;
      if (value > (UINT64_MAX - digit) / base) overflow = true;
      value = value * base + digit;
      ++pos_;
    }
    if (pos_ == start) ReadError("Number expected", line_);
    if (pos_ < text_.size() && (text_[pos_] == '.' || IsIdentStart(text_[pos_])))
      ReadError("Invalid number", line_);
    // Values beyond the 64-bit signed range fit no property.
    if (overflow || value > uint64_t(INT64_MAX) + (negative ? 1 : 0)) ReadError("Number out of range", line_);
    token_.Kind = tkInteger;
    token_.Value = negative ? int64_t(0 - value) : int64_t(value);
  }

  // Quoted runs ('' is a quote) and #nn character codes, joined directly or by "+".
  void ReadString() {
    token_.Kind = tkString;
    for (;;) {
      if (pos_ < text_.size() && text_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          size_t end = text_.find_first_of("'\r\n", pos_);
          if (end == std::string_view::npos || text_[end] != '\'') ReadError("Unterminated string", line_);
          token_.Text.append(text_.substr(pos_, end - pos_));
          pos_ = end + 1;
          if (pos_ < text_.size() && text_[pos_] == '\'') {
            token_.Text.push_back('\'');
            ++pos_;
          } else {
            break;
          }
        }
      } else if (pos_ < text_.size() && text_[pos_] == '#') {
        ++pos_;
        bool hex = pos_ < text_.size() && text_[pos_] == '$';
        if (hex) ++pos_;
        size_t start = pos_;
        unsigned code = 0;
        while (pos_ < text_.size() && (hex ? HexDigitValue(text_[pos_]) >= 0 : IsDigit(text_[pos_])) && code <= 255) {
          code = code * (hex ? 16 : 10) + unsigned(hex ? HexDigitValue(text_[pos_]) : text_[pos_] - '0');
          ++pos_;
        }
        if (pos_ == start || code > 255) ReadError("Invalid character code in string", line_);
        token_.Text.push_back(char(code));
      } else {
        break;
      }
      // A "+" continues the string, also on the next line.
      size_t save = pos_;
      int saveLine = line_;
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == '+') {
        ++pos_;
        SkipBlanks();
        if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '#')) ReadError("String expected", line_);
      } else if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '#') || pos_ != save) {
        pos_ = save;
        line_ = saveLine;
        break;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  TToken token_;
};

struct TFixup {
  TComponent* Instance;
  const TPropInfo* Prop;
  std::string Target;  // "" for nil
  int Line;
};

}  // namespace

// Reads one description. Components created on the way are watched through free notification,
// so a component that a setter destroys is dropped from the reader's lists.
class TReader : public TComponent {
public:
  explicit TReader(TComponent* existingRoot) : TComponent(nullptr), root_(existingRoot), existing_(existingRoot) {}
  ~TReader() override {
    for (TComponent* c : watched_) RemoveFreeNotification(c);
  }

  TComponent* Read(std::string_view text) {
    try {
      TLexer lexer(text);
      lexer_ = &lexer;
      ReadObject(nullptr, 0);
      if (lexer.Token().Kind != tkEnd) ReadError("End of text expected", lexer.Token().Line);
      lexer_ = nullptr;
      ApplyFixups();
      // A Loaded may destroy another component read here; that one is then skipped.
      const std::vector<TComponent*> order = loaded_;
      for (TComponent* c : order)
        if (std::find(loaded_.begin(), loaded_.end(), c) != loaded_.end()) c->Loaded();
    } catch (...) {
      lexer_ = nullptr;
      Cleanup();
      throw;
    }
    for (TComponent* c : watched_) RemoveFreeNotification(c);
    watched_.clear();
    return root_;
  }

  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) {
      auto drop = [component](std::vector<TComponent*>& list) {
        list.erase(std::remove(list.begin(), list.end(), component), list.end());
      };
      drop(watched_);
      drop(created_);
      drop(loaded_);
      fixups_.erase(std::remove_if(fixups_.begin(), fixups_.end(),
                                   [component](const TFixup& f) { return f.Instance == component; }),
                    fixups_.end());
      if (component == root_ && existing_ == nullptr) root_ = nullptr;
    }
    TComponent::Notification(component, operation);
  }

private:
  TLexer& Lex() { return *lexer_; }

  void Expect(char symbol, std::string_view what) {
    if (!Lex().IsSymbol(symbol)) ReadError(Format("%s expected", what), Lex().Token().Line);
    Lex().Next();
  }

  std::string ExpectIdent(std::string_view what) {
    if (Lex().Token().Kind != tkIdent) ReadError(Format("%s expected", what), Lex().Token().Line);
    std::string s = Lex().Token().Text;
    Lex().Next();
    return s;
  }

  void Watch(TComponent* c) {
    FreeNotification(c);
    watched_.push_back(c);
  }

  void ReadObject(TComponent* parent, int depth) {
    int line = Lex().Token().Line;
    if (depth > kMaxObjectDepth) ReadError("Objects nested too deeply", line);
    if (!Lex().IsKeyword("object")) {
      if (Lex().IsKeyword("inherited") || Lex().IsKeyword("inline"))
        ReadError(Format("%s is not supported", Lex().Token().Text), line);
      ReadError("object expected", line);
    }
    Lex().Next();
    std::string name = ExpectIdent("Component name");
    std::string className;
    if (Lex().IsSymbol(':')) {
      Lex().Next();
      className = ExpectIdent("Class name");
    } else {
      className.swap(name);
    }
    if (Lex().IsSymbol('[')) ReadError("Object indexes are not supported", Lex().Token().Line);

    TComponent* instance = parent == nullptr ? BeginRoot(className, line) : CreateChild(className, line);
    instance->SetState(csLoading, true);
    instance->SetState(csReading, true);
    loaded_.push_back(instance);
    try {
      if (!name.empty()) instance->SetName(name);
    } catch (const EComponentError& e) {
      ReadError(e.Message, line);
    }
    if (parent != nullptr) instance->SetParentComponent(parent);

    const TComponentClass* cls = ClassOf(*instance);
    while (!Lex().IsKeyword("object") && !Lex().IsKeyword("end")) {
      if (Lex().Token().Kind == tkEnd) ReadError("end expected", Lex().Token().Line);
      ReadProperty(*instance, cls);
      // The setter may have destroyed the instance being read.
      if (std::find(loaded_.begin(), loaded_.end(), instance) == loaded_.end())
        ReadError("Component destroyed while it was read", Lex().Token().Line);
    }
    while (!Lex().IsKeyword("end")) {
      if (Lex().Token().Kind == tkEnd) ReadError("end expected", Lex().Token().Line);
      ReadObject(instance, depth + 1);
    }
    Lex().Next();
    instance->SetState(csReading, false);
  }

  TComponent* BeginRoot(const std::string& className, int line) {
    if (existing_ != nullptr) {
      const TComponentClass* cls = ClassOf(*existing_);
      if (!SameText(className, existing_->ClassName()) && (cls == nullptr || !SameText(className, cls->Name)))
        ReadError(Format("Class %s expected, found %s", existing_->ClassName(), className), line);
      return existing_;
    }
    root_ = NewComponent(className, nullptr, line);
    return root_;
  }

  TComponent* CreateChild(const std::string& className, int line) { return NewComponent(className, root_, line); }

  TComponent* NewComponent(const std::string& className, TComponent* owner, int line) {
    const TComponentClass* cls = GetClass(className);
    if (cls == nullptr) ReadError(Format("Class %s not found", className), line);
    if (cls->Create == nullptr) ReadError(Format("Class %s cannot be created", className), line);
    TComponent* c = cls->Create(owner);
    created_.push_back(c);
    Watch(c);
    return c;
  }

  void ReadProperty(TComponent& instance, const TComponentClass* cls) {
    int line = Lex().Token().Line;
    std::string name = ExpectIdent("Property name");
    const TPropInfo* prop = FindProperty(cls, name);
    // String lists are written as "List.Strings".
    if (prop == nullptr && name.size() > 8 && SameText(std::string_view(name).substr(name.size() - 8), ".Strings")) {
      prop = FindProperty(cls, std::string_view(name).substr(0, name.size() - 8));
      if (prop != nullptr && prop->Kind != pkStrings) prop = nullptr;
    }
    if (prop == nullptr) ReadError(Format("Property %s does not exist", name), line);
    if (prop->ReadOnly) ReadError(Format("Property %s is read-only", prop->Name), line);
    Expect('=', "\"=\"");
    ReadValue(instance, *prop, line);
  }

  [[noreturn]] void WrongKind(const TPropInfo& prop, int line) {
    ReadError(Format("Invalid value for property %s", prop.Name), line);
  }

  void ReadValue(TComponent& instance, const TPropInfo& prop, int line) {
    const TToken& t = Lex().Token();
    switch (prop.Kind) {
      case pkBoolean: {
        if (t.Kind != tkIdent || !(SameText(t.Text, "True") || SameText(t.Text, "False"))) WrongKind(prop, line);
        bool value = SameText(t.Text, "True");
        Lex().Next();
        prop.SetOrdinal(instance, value ? 1 : 0);
        return;
      }
      case pkInteger:
      case pkCardinal: {
        if (t.Kind != tkInteger) WrongKind(prop, line);
        int64_t value = t.Value;
        if (value < prop.MinValue || value > prop.MaxValue)
          ReadError(Format("Value %s out of range for property %s", IntToStr(value), prop.Name), line);
        Lex().Next();
        prop.SetOrdinal(instance, value);
        return;
      }
      case pkEnumeration: {
        if (t.Kind != tkIdent) WrongKind(prop, line);
        auto it = std::find_if(prop.EnumNames.begin(), prop.EnumNames.end(),
                               [&](const std::string& n) { return SameText(n, t.Text); });
        if (it == prop.EnumNames.end())
          ReadError(Format("%s is not a value of property %s", t.Text, prop.Name), line);
        Lex().Next();
        prop.SetOrdinal(instance, int64_t(it - prop.EnumNames.begin()));
        return;
      }
      case pkString: {
        if (t.Kind != tkString) WrongKind(prop, line);
        std::string value = t.Text;
        Lex().Next();
        prop.SetString(instance, value);
        return;
      }
      case pkStrings: {
        if (!Lex().IsSymbol('(')) WrongKind(prop, line);
        Lex().Next();
        TStringList list;
        while (!Lex().IsSymbol(')')) {
          if (Lex().Token().Kind != tkString) ReadError("String expected", Lex().Token().Line);
          list.Add(Lex().Token().Text);
          Lex().Next();
        }
        Lex().Next();
        prop.SetStrings(instance, list);
        return;
      }
      case pkComponent: {
        if (t.Kind != tkIdent) WrongKind(prop, line);
        fixups_.push_back({&instance, &prop, SameText(t.Text, "nil") ? std::string() : t.Text, line});
        Lex().Next();
        return;
      }
      case pkEvent: {
        if (t.Kind != tkIdent) WrongKind(prop, line);
        const THandlerInfo* handler = nullptr;
        if (!SameText(t.Text, "nil")) {
          handler = FindHandler(ClassOf(*root_), t.Text);
          if (handler == nullptr) ReadError(Format("Handler %s not found in %s", t.Text, root_->ClassName()), line);
          if (*handler->EventType != *prop.EventType)
            ReadError(Format("Handler %s does not fit event %s", t.Text, prop.Name), line);
        }
        Lex().Next();
        prop.SetEvent(instance, handler, *root_);
        return;
      }
      case pkObject:
        WrongKind(prop, line);
    }
  }

  TComponent* Resolve(std::string_view name) const {
    // "Root.Name" names a component of this description's root.
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      if (!SameText(name.substr(0, dot), root_->GetName())) return nullptr;
      name = name.substr(dot + 1);
    } else if (!root_->GetName().empty() && SameText(name, root_->GetName())) {
      return root_;
    }
    return root_->FindComponent(name);
  }

  void ApplyFixups() {
    // A setter may destroy components; the fix-up list is then trimmed by Notification.
    for (size_t i = 0; i < fixups_.size(); ++i) {
      TFixup f = fixups_[i];
      TComponent* target = nullptr;
      if (!f.Target.empty()) {
        target = Resolve(f.Target);
        if (target == nullptr) ReadError(Format("Component %s not found", f.Target), f.Line);
      }
      if (!f.Prop->SetComponent(*f.Instance, target))
        ReadError(Format("%s is not a valid value for property %s", f.Target, f.Prop->Name), f.Line);
    }
  }

  void Cleanup() {
    while (!created_.empty()) {
      TComponent* c = created_.back();
      // Deleting a component deletes what it owns; Notification keeps the lists current.
      delete c;
    }
    if (existing_ != nullptr) {
      existing_->SetState(csLoading, false);
      existing_->SetState(csReading, false);
    }
  }

  TLexer* lexer_ = nullptr;
  TComponent* root_;
  TComponent* existing_;
  std::vector<TComponent*> watched_;  // linked by free notification
  std::vector<TComponent*> created_;  // made by this reader, in creation order
  std::vector<TComponent*> loaded_;   // told Loaded at the end, in creation order
  std::vector<TFixup> fixups_;
};

namespace {

void AppendQuoted(std::string& out, std::string_view s) {
  if (s.empty()) {
    out += "''";
    return;
  }
  bool inQuotes = false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= ' ' && u < 127) {
      if (!inQuotes) out.push_back('\'');
      inQuotes = true;
      out.push_back(c);
      if (c == '\'') out.push_back('\'');
    } else {
      if (inQuotes) out.push_back('\'');
      inQuotes = false;
      out.push_back('#');
      out += IntToStr(u);
    }
  }
  if (inQuotes) out.push_back('\'');
}

}  // namespace

class TWriter {
public:
  explicit TWriter(TComponent& root) : root_(root) {}

  std::string Write() {
    WriteObject(root_, 0);
    return std::move(out_);
  }

private:
  // Sets csWriting for the length of one object's block.
  struct TWritingScope {
    TComponent& c;
    explicit TWritingScope(TComponent& component) : c(component) { c.SetState(csWriting, true); }
    ~TWritingScope() { c.SetState(csWriting, false); }
  };

  void Indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

  void WriteObject(TComponent& c, int depth) {
    TWritingScope scope(c);
    const TComponentClass* cls = ClassOf(c);
    std::string_view className = cls != nullptr ? std::string_view(cls->Name) : std::string_view(c.ClassName());
    Indent(depth);
    out_ += "object ";
    if (!c.GetName().empty()) {
      out_ += c.GetName();
      out_ += ": ";
    }
    out_ += className;
    out_ += "\r\n";
    for (const TPropInfo* p : PublishedProperties(cls))
      if (IsStoredProp(*p, c)) WriteProperty(c, *p, depth + 1);
    std::vector<TComponent*> children;
    c.GetChildren([&](TComponent* child) { children.push_back(child); }, &root_);
    for (TComponent* child : children) WriteObject(*child, depth + 1);
    Indent(depth);
    out_ += "end\r\n";
  }

  // The name under which the reader finds target; "" when it cannot be named.
  std::string ReferenceName(TComponent* target) const {
    if (target == nullptr || target->GetName().empty()) return {};
    if (target == &root_ || target->Owner() == &root_) return target->GetName();
    return {};
  }

  void WriteProperty(TComponent& c, const TPropInfo& p, int depth) {
    std::string value;
    switch (p.Kind) {
      case pkBoolean:
        value = p.GetOrdinal(c) != 0 ? "True" : "False";
        break;
      case pkInteger:
      case pkCardinal:
        value = IntToStr(p.GetOrdinal(c));
        break;
      case pkEnumeration: {
        int64_t v = p.GetOrdinal(c);
        if (v < 0 || v >= int64_t(p.EnumNames.size())) return;  // a value without a name cannot be read back
        value = p.EnumNames[size_t(v)];
        break;
      }
      case pkString:
        AppendQuoted(value, p.GetString(c));
        break;
      case pkStrings: {
        const TStrings* list = p.GetStrings(c);
        Indent(depth);
        out_ += p.Name;
        out_ += ".Strings = (";
        for (int32_t i = 0; i < list->Count(); ++i) {
          out_ += "\r\n";
          Indent(depth + 1);
          AppendQuoted(out_, list->Strings(i));
        }
        out_ += ")\r\n";
        return;
      }
      case pkComponent:
        value = ReferenceName(p.GetComponent(c));
        if (value.empty()) return;
        break;
      case pkEvent:
        value = p.GetHandlerName(c);
        break;
      case pkObject:
        return;
    }
    Indent(depth);
    out_ += p.Name;
    out_ += " = ";
    out_ += value;
    out_ += "\r\n";
  }

  TComponent& root_;
  std::string out_;
};

void ReadComponentText(TComponent& root, std::string_view text) {
  TReader reader(&root);
  (void)reader.Read(text);
}

std::unique_ptr<TComponent> ReadComponentFromText(std::string_view text) {
  TReader reader(nullptr);
  return std::unique_ptr<TComponent>(reader.Read(text));
}

std::string WriteComponentText(TComponent& root) { return TWriter(root).Write(); }

}  // namespace rtl
