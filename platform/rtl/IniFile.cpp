#include "platform/rtl/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Text.h"

namespace rtl {
namespace {

enum TIniFileRes : uint8_t { SIniFileWriteError, kIniFileResCount };
constexpr TResourceTable<TIniFileRes, kIniFileResCount> kIniFileRes{{
    "Unable to write to %s",
}};
[[nodiscard]] std::string_view LoadResString(TIniFileRes id) { return kIniFileRes[id]; }

// The longest value ReadString gives.
constexpr size_t kMaxValueLength = 2047;

[[nodiscard]] std::string_view CutAtLineBreak(std::string_view s) {
  return s.substr(0, s.find_first_of(std::string_view("\r\n\0", 3)));
}

[[nodiscard]] std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The text after "=" that reads back as value.
[[nodiscard]] std::string StoredValue(std::string_view value) {
  value = CutAtLineBreak(value);
  if (value.empty()) return {};
  bool padded = static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' ';
  if (padded || Unquote(value).size() != value.size()) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

[[nodiscard]] bool ReadWholeFile(const std::string& name, std::string& text) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  text.clear();
  text.reserve(size_t(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return true;
}

[[nodiscard]] bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) { maxValueLength_ = kMaxValueLength; }

TIniFile::FileStamp TIniFile::Stamp() const {
  FileStamp s;
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = uint64_t(st.st_size);
  s.modifiedSec = int64_t(st.st_mtim.tv_sec);
  s.modifiedNsec = int64_t(st.st_mtim.tv_nsec);
  return s;
}

void TIniFile::Refresh() {
  FileStamp now = Stamp();
  if (loaded_ && now == stamp_) return;
  std::string text;
  if (!now.exists || !ReadWholeFile(fileName_, text)) text.clear();
  SetText(text);
  stamp_ = now;
  loaded_ = true;
}

void TMemIniFile::SetText(std::string_view text) {
  lines_.clear();
  newline_ = "\r\n";
  byteOrderMark_ = false;
  // Editors may start a UTF-8 file with a byte-order mark; it is no part of the first line,
  // and a write puts it back.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    byteOrderMark_ = true;
  }
  size_t firstBreak = text.find_first_of("\r\n");
  if (firstBreak != std::string_view::npos && text[firstBreak] == '\n') newline_ = "\n";
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    lines_.emplace_back(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else if (i < text.size()) {
      ++i;
    }
  }
  Parse();
}

std::string TMemIniFile::GetText() {
  Refresh();
  return JoinLines(lines_);
}

std::string TMemIniFile::JoinLines(const std::vector<std::string>& lines) const {
  std::string text;
  size_t total = 0;
  for (const std::string& l : lines) total += l.size() + newline_.size();
  text.reserve(total + 3);
  if (byteOrderMark_) text += "\xEF\xBB\xBF";
  for (const std::string& l : lines) {
    text += l;
    text += newline_;
  }
  return text;
}

void TMemIniFile::Commit(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Parse();
}

void TMemIniFile::Parse() {
  sections_.clear();
  sectionIndex_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view line = Trim(lines_[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      size_t close = name.rfind(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      name = Trim(name);
      if (!sections_.empty()) sections_.back().endLine = i;
      sections_.push_back(Section{name, i, lines_.size(), {}});
      sectionIndex_.try_emplace(LowerCase(name), sections_.size() - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || sections_.empty()) continue;
    std::string_view name = TrimRight(line.substr(0, eq));
    if (name.empty()) continue;
    sections_.back().entries.push_back(Entry{name, TrimLeft(line.substr(eq + 1)), i});
  }
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  auto it = sectionIndex_.find(LowerCase(Trim(name)));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const TMemIniFile::Entry* TMemIniFile::FindEntry(const Section& section, std::string_view name) {
  name = Trim(name);
  for (const Entry& e : section.entries)
    if (SameText(e.name, name)) return &e;
  return nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) {
  Refresh();
  const Section* s = FindSection(section);
  const Entry* e = s ? FindEntry(*s, ident) : nullptr;
  if (!e) return std::string(defaultValue);
  std::string_view value = Unquote(e->value);
  return std::string(value.substr(0, maxValueLength_));
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue) {
  return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  Refresh();
  std::string_view sectionName = Trim(CutAtLineBreak(section));
  std::string_view keyName = Trim(CutAtLineBreak(ident));
  std::string line = std::string(keyName) + "=" + StoredValue(value);

  std::vector<std::string> lines = lines_;
  if (const Section* s = FindSection(sectionName)) {
    if (const Entry* e = FindEntry(*s, keyName)) {
      lines[e->line] = std::move(line);
    } else {
      size_t at = s->headerLine + 1;
      for (size_t i = s->endLine; i > s->headerLine + 1; --i)
        if (!Trim(lines_[i - 1]).empty()) {
          at = i;
          break;
        }
      lines.insert(lines.begin() + ptrdiff_t(at), std::move(line));
    }
  } else {
    lines.push_back("[" + std::string(sectionName) + "]");
    lines.push_back(std::move(line));
  }
  Commit(std::move(lines));
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::ReadSections(TStrings& strings) {
  Refresh();
  for (size_t i = 0; i < sections_.size(); ++i) {
    // Only the first of sections that share a name is listed.
    if (FindSection(sections_[i].name) == &sections_[i]) strings.Add(std::string(sections_[i].name));
  }
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& strings) {
  Refresh();
  const Section* s = FindSection(section);
  if (!s) return;
  for (const Entry& e : s->entries)
    if (FindEntry(*s, e.name) == &e) strings.Add(std::string(e.name));
}

bool TMemIniFile::SectionExists(std::string_view section) {
  Refresh();
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) {
  Refresh();
  const Section* s = FindSection(section);
  return s && FindEntry(*s, ident);
}

void TMemIniFile::EraseSection(std::string_view section) {
  Refresh();
  std::string_view name = Trim(section);
  std::vector<bool> drop(lines_.size(), false);
  bool any = false;
  for (const Section& s : sections_) {
    if (!SameText(s.name, name)) continue;
    for (size_t i = s.headerLine; i < s.endLine; ++i) drop[i] = true;
    any = true;
  }
  if (!any) return;
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!drop[i]) lines.push_back(lines_[i]);
  Commit(std::move(lines));
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  Refresh();
  const Section* s = FindSection(section);
  if (!s) return;
  std::string_view name = Trim(ident);
  std::vector<bool> drop(lines_.size(), false);
  bool any = false;
  for (const Entry& e : s->entries)
    if (SameText(e.name, name)) drop[e.line] = any = true;
  if (!any) return;
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!drop[i]) lines.push_back(lines_[i]);
  Commit(std::move(lines));
}

void TIniFile::Commit(std::vector<std::string> lines) {
  const std::string text = JoinLines(lines);

  auto fail = [this](const std::string& temp) {
    if (!temp.empty()) ::unlink(temp.c_str());
    throw EIniFileException(Format(LoadResString(SIniFileWriteError), fileName_));
  };
  std::string temp = fileName_ + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail({});
  struct stat st {};
  bool ok = true;
  if (::stat(fileName_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) ok = false;
    else (void)::fchmod(fd, st.st_mode & 07777);  // keep the file's own permissions
  }
  ok = ok && WriteAll(fd, text);
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), fileName_.c_str()) != 0) fail(temp);

  lines_ = std::move(lines);
  Parse();
  stamp_ = Stamp();
}

}  // namespace rtl
