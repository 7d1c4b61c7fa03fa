/*
 * Implements a list of strings, each with an attached object pointer, in two layers. The TStrings
 * methods rest on virtual accessors such as Count, Strings and Insert, while TStringList stores
 * the items in a vector and replaces the text and search methods with direct loops over it.
 * Changes end in Changed, which calls OnChange unless an update is under way. BeginUpdate and
 * EndUpdate nest by a counter, so a batch is reported once, when the outermost pair closes.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace rtl {
namespace {

// Length of the name part of a line, or npos when the line has no "=".
size_t NameLength(std::string_view line) { return line.find('='); }

}  // namespace

int32_t TStrings::Add(std::string s) {
  int32_t index = Count();
  Insert(index, std::move(s));
  return index;
}

// Adding the line and attaching the object are two separate changes, so outside an update a list
// may report both.
int32_t TStrings::AddObject(std::string s, TObject* object) {
  int32_t index = Add(std::move(s));
  SetObjects(index, object);
  return index;
}

void TStrings::InsertObject(int32_t index, std::string s, TObject* object) {
  Insert(index, std::move(s));
  SetObjects(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  try {
    for (int32_t i = 0; i < strings.Count(); ++i) AddObject(strings.Strings(i), strings.Objects(i));
  } catch (...) {
    // Without this the counter would stay above zero and later changes would go unreported. Lines
    // added before the failure remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* source) {
  if (auto* strings = dynamic_cast<const TStrings*>(source)) {
    // Assigning a list to itself must stop here, because Clear would empty the source before it is
    // copied.
    if (strings == this) return;
    BeginUpdate();
    try {
      Clear();
      // AddStrings opens a nested update, so the counter goes from 1 to 2 and back, and nothing is
      // reported before the outer EndUpdate.
      AddStrings(*strings);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::Exchange(int32_t index1, int32_t index2) {
  // The first line and object are saved because the next two calls overwrite them.
  std::string s1 = Strings(index1);
  TObject* o1 = Objects(index1);
  SetStrings(index1, Strings(index2));
  SetObjects(index1, Objects(index2));
  SetStrings(index2, std::move(s1));
  SetObjects(index2, o1);
}

std::string TStrings::GetText() const {
  size_t total = 0;
  const int32_t n = Count();
  // The 2 counts the line break: "a" and "bc" give "a\r\nbc\r\n", 7 bytes. The last line gets a
  // break too.
  for (int32_t i = 0; i < n; ++i) total += Strings(i).size() + 2;
  std::string out;
  out.reserve(total);
  for (int32_t i = 0; i < n; ++i) {
    out += Strings(i);
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(std::string_view text) {
  BeginUpdate();
  try {
    Clear();
    detail::ForEachLine(text, [this](std::string_view line) { Add(std::string(line)); });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int32_t TStrings::IndexOf(std::string_view s) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameText(Strings(i), s)) return i;
  return -1;
}

int32_t TStrings::IndexOfObject(const TObject* object) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Objects(i) == object) return i;
  return -1;
}

// The name ends at the first "=", so "A=B=C" has the name "A" and the value "B=C". Lines without
// "=" are skipped, and the first match wins.
int32_t TStrings::IndexOfName(std::string_view name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    std::string_view line = Strings(i);
    size_t n = NameLength(line);
    if (n != std::string_view::npos && SameText(line.substr(0, n), name)) return i;
  }
  return -1;
}

// The result points into the stored line and is valid only as long as that line is unchanged.
std::string_view TStrings::Names(int32_t index) const {
  std::string_view line = Strings(index);
  size_t n = NameLength(line);
  return n == std::string_view::npos ? std::string_view() : line.substr(0, n);
}

// Empty both when the name is missing and when its line is "Name="; IndexOfName tells the two
// apart.
std::string_view TStrings::Values(std::string_view name) const {
  int32_t i = IndexOfName(name);
  if (i < 0) return {};
  std::string_view line = Strings(i);
  // IndexOfName returns only lines that contain "=", so NameLength cannot be npos here.
  return line.substr(NameLength(line) + 1);
}

std::string_view TStrings::ValueFromIndex(int32_t index) const {
  std::string_view line = Strings(index);
  size_t n = NameLength(line);
  return n == std::string_view::npos ? std::string_view() : line.substr(n + 1);
}

// Setting "Lang" to "en" replaces the first "Lang=" line in place, keeping its index, or adds
// "Lang=en" at the end. An empty value deletes the line, so this method never stores "Lang=".
void TStrings::SetValues(std::string_view name, std::string_view value) {
  int32_t i = IndexOfName(name);
  if (!value.empty()) {
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append("=").append(value);
    if (i < 0) Add(std::move(line));
    else SetStrings(i, std::move(line));
  } else if (i >= 0) {
    Delete(i);
  }
}

void TStrings::LoadFromStream(TStream& stream) {
  // Reads from the current position on, unlike TMemoryStream::LoadFromStream, which goes back to
  // the start.
  int64_t remaining = stream.Size() - stream.Position();
  std::string text(size_t(remaining > 0 ? remaining : 0), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), int32_t(text.size()));
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  std::string text = GetText();
  if (!text.empty()) stream.WriteBuffer(text.data(), int32_t(text.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  // Opening empties the file, so an empty list leaves an empty file although SaveToStream writes
  // nothing.
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // The counter drops before the call, because Changed stays silent while it is above zero.
  if (--updateCount_ == 0) SetUpdateState(false);
}

// Compares the texts exactly and in order; attached objects are not compared.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (Strings(i) != other.Strings(i)) return false;
  return true;
}

void TStringList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
  // Only the end of an update reports, and it does so even if nothing was changed in between.
  if (!updating) Changed();
}

const std::string& TStringList::Strings(int32_t index) const {
  CheckIndex(index);
  return items_[size_t(index)].text;
}

void TStringList::SetStrings(int32_t index, std::string value) {
  CheckIndex(index);
  items_[size_t(index)].text = std::move(value);
  Changed();
}

TObject* TStringList::Objects(int32_t index) const {
  CheckIndex(index);
  return items_[size_t(index)].object;
}

void TStringList::SetObjects(int32_t index, TObject* object) {
  CheckIndex(index);
  items_[size_t(index)].object = object;
  Changed();
}

int32_t TStringList::Add(std::string s) {
  items_.push_back(Item{std::move(s), nullptr});
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int32_t index, std::string s) {
  // An index equal to Count() is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  items_.insert(items_.begin() + index, Item{std::move(s), nullptr});
  Changed();
}

void TStringList::Delete(int32_t index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list is not reported as a change.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

std::string TStringList::GetText() const {
  size_t total = 0;
  for (const Item& item : items_) total += item.text.size() + 2;
  std::string out;
  out.reserve(total);
  for (const Item& item : items_) {
    out += item.text;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  // Fills the vector directly instead of through Add, so a single report follows without an update
  // pair. The old objects are dropped with their lines.
  items_.clear();
  detail::ForEachLine(text, [this](std::string_view line) { items_.push_back(Item{std::string(line), nullptr}); });
  Changed();
}

int32_t TStringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].text, s)) return int32_t(i);
  return -1;
}

int32_t TStringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    std::string_view line = items_[i].text;
    size_t n = line.find('=');
    // Comparing lengths first avoids most text comparisons and also rules out lines without "=",
    // since npos never equals a name's size. For "Lang=en", n is 4, so only names of 4 bytes are
    // compared.
    if (n == name.size() && SameText(line.substr(0, n), name)) return int32_t(i);
  }
  return -1;
}

}  // namespace rtl
