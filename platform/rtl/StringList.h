// TStrings and TStringList: lists of text lines with an object beside each line.
//
// Text in: setting Text splits at CR LF, at a lone CR and at a lone LF; a NUL byte ends the
// text; a line break at the very end adds no empty line. Text out: every line followed by
// CR LF, the last one too. Names, Values and IndexOfName use the part of a line before its
// first "=", without regard to the case of a to z; IndexOf also ignores case. An index outside
// the list raises EListError "List index out of bounds (%d)".
//
// TStrings is the abstract list that controls (a memo's lines) implement over their own
// storage; TStringList keeps its lines in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

using TNotifyEvent = std::function<void(TObject* sender)>;

class TStream;

class TStrings : public TPersistent {
public:
  const char* ClassName() const override { return "TStrings"; }

  [[nodiscard]] virtual int32_t Count() const = 0;
  [[nodiscard]] virtual const std::string& Strings(int32_t index) const = 0;
  virtual void SetStrings(int32_t index, std::string value) = 0;
  [[nodiscard]] virtual TObject* Objects(int32_t index) const = 0;
  virtual void SetObjects(int32_t index, TObject* object) = 0;
  virtual void Insert(int32_t index, std::string s) = 0;
  virtual void Delete(int32_t index) = 0;
  virtual void Clear() = 0;

  virtual int32_t Add(std::string s);
  int32_t AddObject(std::string s, TObject* object);
  void InsertObject(int32_t index, std::string s, TObject* object);
  void AddStrings(const TStrings& strings);
  void Assign(const TPersistent* source) override;
  void Exchange(int32_t index1, int32_t index2);

  [[nodiscard]] virtual std::string GetText() const;
  virtual void SetText(std::string_view text);

  [[nodiscard]] virtual int32_t IndexOf(std::string_view s) const;
  [[nodiscard]] int32_t IndexOfObject(const TObject* object) const;
  [[nodiscard]] virtual int32_t IndexOfName(std::string_view name) const;
  // The part of line index before its first "=" ("" when the line has none).
  [[nodiscard]] std::string_view Names(int32_t index) const;
  // The part after the "=" of the first line named name; "" when there is none.
  [[nodiscard]] std::string_view Values(std::string_view name) const;
  // Sets name=value, adding a line when there is none; an empty value deletes the line.
  void SetValues(std::string_view name, std::string_view value);
  [[nodiscard]] std::string_view ValueFromIndex(int32_t index) const;

  // Text in and out of streams and files, as Text reads and writes it. SaveToFile creates or
  // empties the file (EFCreateError when it cannot); LoadFromFile raises EFOpenError.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  void BeginUpdate();
  void EndUpdate();
  [[nodiscard]] bool Equals(const TStrings& other) const;

protected:
  // Told when the update count leaves or reaches 0.
  virtual void SetUpdateState(bool updating) { (void)updating; }
  [[nodiscard]] int32_t UpdateCount() const { return updateCount_; }

private:
  int32_t updateCount_ = 0;
};

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override = default;
  const char* ClassName() const override { return "TStringList"; }

  [[nodiscard]] int32_t Count() const override { return int32_t(items_.size()); }
  [[nodiscard]] const std::string& Strings(int32_t index) const override;
  void SetStrings(int32_t index, std::string value) override;
  [[nodiscard]] TObject* Objects(int32_t index) const override;
  void SetObjects(int32_t index, TObject* object) override;
  int32_t Add(std::string s) override;
  void Insert(int32_t index, std::string s) override;
  void Delete(int32_t index) override;
  void Clear() override;

  [[nodiscard]] std::string GetText() const override;
  void SetText(std::string_view text) override;
  [[nodiscard]] int32_t IndexOf(std::string_view s) const override;
  [[nodiscard]] int32_t IndexOfName(std::string_view name) const override;

  void SetCapacity(int32_t capacity) { items_.reserve(size_t(capacity < 0 ? 0 : capacity)); }

  // Raised after every change made while no update is running.
  TNotifyEvent OnChange;

protected:
  void SetUpdateState(bool updating) override;

private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  void CheckIndex(int32_t index) const;
  void Changed();

  std::vector<Item> items_;
};

namespace detail {
// Calls line(view) for each line of text by the string-list rules above.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  if (text.empty()) return;
  if (!std::memchr(text.data(), '\r', text.size()) && !std::memchr(text.data(), '\0', text.size())) {
    // Only LF ends a line: the lines are the pieces between them, found a block at a time.
    for (size_t at = 0; at < text.size();) {
      const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
      const size_t stop = lf ? size_t(static_cast<const char*>(lf) - text.data()) : text.size();
      line(text.substr(at, stop - at));
      at = stop + 1;
    }
    return;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && *p != '\0') {
    const char* start = p;
    while (p < end) {
      char c = *p;
      if (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0')) break;
      ++p;
    }
    line(std::string_view(start, size_t(p - start)));
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
}
}  // namespace detail

}  // namespace rtl
