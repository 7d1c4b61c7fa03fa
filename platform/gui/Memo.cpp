#include "platform/gui/Memo.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

namespace {

// The widget's text as it stands. Blocks are separated by the paragraph separator in the
// document; the plain-text reading would also turn no-break spaces into blanks.
std::string RawText(const QPlainTextEdit& edit) {
  QString raw = edit.document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return detail::FromQString(raw);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// The memo's lines. A copy of them is kept for reading, made again after the user changed
// the text; the list's own changes keep it up to date, so adding line after line stays linear.
class TMemoStrings : public rtl::TStrings {
public:
  explicit TMemoStrings(QPlainTextEdit* edit) : edit_(edit) {
    // Tied to the list's own object, so the list hears nothing once it is gone.
    QObject::connect(edit_, &QPlainTextEdit::textChanged, &context_, [this] {
      if (!editing_) valid_ = false;
    });
  }
  const char* ClassName() const override { return "TMemoStrings"; }

  int32_t Count() const override {
    Sync();
    return int32_t(lines_.size());
  }

  const std::string& Strings(int32_t index) const override {
    CheckIndex(index);
    return lines_[size_t(index)];
  }

  void SetStrings(int32_t index, std::string value) override {
    CheckIndex(index);
    Edit(value, [&] {
      QTextBlock block = edit_->document()->findBlockByNumber(index);
      QTextCursor cursor(block);
      cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
      cursor.insertText(detail::ToQString(value));
    });
    if (valid_) lines_[size_t(index)] = std::move(value);
  }

  rtl::TObject* Objects(int32_t index) const override {
    CheckIndex(index);
    return nullptr;
  }
  void SetObjects(int32_t index, rtl::TObject* object) override {
    (void)object;
    CheckIndex(index);
  }

  // Before the line at index, or after the last line for index Count.
  void Insert(int32_t index, std::string s) override {
    Sync();
    if (index < 0 || size_t(index) > lines_.size()) rtl::RaiseListIndexError(index);
    Edit(s, [&] {
      QTextDocument* doc = edit_->document();
      QString text = detail::ToQString(s);
      if (index < doc->blockCount()) {
        // The line, or the empty line after a final line break.
        QTextCursor cursor(doc->findBlockByNumber(index));
        cursor.insertText(text + QLatin1Char('\n'));
      } else {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QLatin1Char('\n') + text);
      }
    });
    if (valid_) lines_.insert(lines_.begin() + index, std::move(s));
  }

  void Delete(int32_t index) override {
    CheckIndex(index);
    Edit({}, [&] {
      QTextDocument* doc = edit_->document();
      QTextBlock block = doc->findBlockByNumber(index);
      int end = index + 1 < doc->blockCount() ? doc->findBlockByNumber(index + 1).position()
                                              : doc->characterCount() - 1;
      QTextCursor cursor(doc);
      cursor.setPosition(block.position());
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    });
    if (valid_) lines_.erase(lines_.begin() + index);
  }

  void Clear() override {
    Edit({}, [&] { edit_->clear(); });
    lines_.clear();
    valid_ = true;
  }

  // The lines kept for reading are the bytes given, not the widget's text read back: a page
  // that is not UTF-8 keeps its own bytes.
  void SetText(std::string_view text) override {
    const std::string joined = detail::JoinLinesWithLF(text);
    editing_ = true;
    try {
      edit_->setPlainText(detail::ToQString(joined));
    } catch (...) {
      editing_ = false;
      valid_ = false;
      throw;
    }
    editing_ = false;
    lines_.clear();
    rtl::detail::ForEachLine(joined, [&](std::string_view line) { lines_.emplace_back(line); });
    valid_ = true;
  }

  // The lines as bytes: those given while the user has not changed the widget since, else
  // the widget's text as UTF-8.
  const std::vector<std::string>& Current() const {
    Sync();
    return lines_;
  }

protected:
  void SetUpdateState(bool updating) override { edit_->setUpdatesEnabled(!updating); }

private:
  void Sync() const {
    if (valid_) return;
    lines_.clear();
    std::string text = RawText(*edit_);
    rtl::detail::ForEachLine(text, [&](std::string_view line) { lines_.emplace_back(line); });
    valid_ = true;
  }

  void CheckIndex(int32_t index) const {
    Sync();
    if (index < 0 || size_t(index) >= lines_.size()) rtl::RaiseListIndexError(index);
  }

  // Makes a change of the list's own; a line with breaks in it becomes several lines, which
  // the copy learns by reading the widget again.
  template <class F>
  void Edit(std::string_view line, F&& change) {
    editing_ = true;
    try {
      change();
    } catch (...) {
      editing_ = false;
      valid_ = false;
      throw;
    }
    editing_ = false;
    if (HasLineBreak(line)) valid_ = false;
  }

  QPlainTextEdit* edit_;
  QObject context_;
  mutable std::vector<std::string> lines_;
  mutable bool valid_ = false;
  bool editing_ = false;
};

QPlainTextEdit* EditOf(const TMemo& memo) { return static_cast<QPlainTextEdit*>(memo.Widget()); }

}  // namespace

TMemo::TMemo(TComponent* owner) : TWinControl(owner, detail::NewWidget<QPlainTextEdit>(), 185, 89) {
  lines_ = std::make_unique<TMemoStrings>(EditOf(*this));
  SetCaptionFollowsName(true);
  SetScrollBars(ssNone);
}

TMemo::~TMemo() { Destroying(); }

void TMemo::SetLines(const rtl::TStrings& value) { lines_->Assign(&value); }

void TMemo::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  QPlainTextEdit* edit = EditOf(*this);
  bool horizontal = value == ssHorizontal || value == ssBoth;
  bool vertical = value == ssVertical || value == ssBoth;
  edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TMemo::GetReadOnly() const { return EditOf(*this)->isReadOnly(); }

void TMemo::SetReadOnly(bool value) { EditOf(*this)->setReadOnly(value); }

void TMemo::SetWordWrap(bool value) {
  wordWrap_ = value;
  EditOf(*this)->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

std::string TMemo::GetText() const {
  // The lines, joined with CR LF, and a final break when the widget shows an empty last line
  // after them.
  const std::vector<std::string>& lines = static_cast<const TMemoStrings&>(*lines_).Current();
  std::string text;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.append("\r\n");
    text.append(lines[i]);
  }
  if (!lines.empty() && EditOf(*this)->document()->lastBlock().length() == 1) text.append("\r\n");
  return text;
}

void TMemo::SetText(std::string_view value) { lines_->SetText(value); }

}  // namespace gui
