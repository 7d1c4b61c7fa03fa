// TIniFile: a private-profile (INI) file, read and written in place.
//
// Reading follows the platform's profile rules, so a file written by hand or by another program
// reads as it would there:
//   - "[name]" starts a section (the name trimmed); "name=value" is a key in the section above it
//     (name and value trimmed; the value loses one pair of enclosing double or single quotes);
//     lines starting with ";" and lines without "=" are ignored, as are keys before the first
//     section; lines end at CR LF, a lone CR or a lone LF; a UTF-8 byte-order mark at the start
//     of the file is skipped;
//   - section and key names are matched without regard to the case of a to z; when a name occurs
//     twice, the first occurrence is the one read;
//   - ReadString gives at most 2047 characters of a value, and the default for a missing key;
//   - a missing or unreadable file reads as empty.
// The file is read again whenever it has changed on disk since it was last read.
//
// Every write goes straight to the file: the whole new content is written to a temporary file
// in the same folder, which then replaces the file, so a reader never sees a half-written file
// and a failed write leaves the old one untouched. A file that cannot be written raises
// EIniFileException "Unable to write to %s" with the file name. A new key goes after the last
// line of its section, a new section at the end of the file; other lines (comments, spacing)
// stay as they were, and the file's own line breaks (CR LF for a new file) are kept. A new file
// is readable by its owner only.
//
// A line break or NUL in a section name, key name or value cannot be stored: the text is cut
// there, so outside text can never add sections or keys of its own. A value that begins or ends
// with blanks, or that is itself enclosed in quotes, is written inside a pair of double quotes,
// so that it reads back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

namespace rtl {

// TMemIniFile: the same content rules held in memory only. Its text is given and taken whole
// (SetText, GetText), writes change only the memory, and ReadString gives a value of any length.
class TMemIniFile : public TObject {
public:
  TMemIniFile() = default;
  const char* ClassName() const override { return "TMemIniFile"; }

  // Replaces the content with text, split into lines by the reading rules above.
  void SetText(std::string_view text);
  // The content: every line followed by the line break the text used (CR LF for a new one).
  [[nodiscard]] std::string GetText();

  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view ident,
                                       std::string_view defaultValue);
  // A value that is no integer (decimal, or hexadecimal after "$" or "0x") gives the default.
  [[nodiscard]] int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue);
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, int32_t value);

  // Section names in file order; key names of one section in file order.
  void ReadSections(TStrings& strings);
  void ReadSection(std::string_view section, TStrings& strings);
  [[nodiscard]] bool SectionExists(std::string_view section);
  [[nodiscard]] bool ValueExists(std::string_view section, std::string_view ident);
  // Remove a whole section, or one key of a section; nothing is written when there is nothing
  // to remove.
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view ident);

protected:
  struct Entry {
    std::string_view name;
    std::string_view value;  // trimmed, quotes still on
    size_t line;
  };
  struct Section {
    std::string_view name;
    size_t headerLine;
    size_t endLine;  // the next section's header, or the number of lines
    std::vector<Entry> entries;
  };

  // Brings the content up to date before every read and write; memory is always up to date.
  virtual void Refresh() {}
  // Takes lines as the new content (a file kind writes them out first).
  virtual void Commit(std::vector<std::string> lines);
  void Parse();
  [[nodiscard]] std::string JoinLines(const std::vector<std::string>& lines) const;
  [[nodiscard]] const Section* FindSection(std::string_view name) const;
  [[nodiscard]] static const Entry* FindEntry(const Section& section, std::string_view name);

  // The longest value ReadString gives.
  size_t maxValueLength_ = std::string::npos;
  std::string newline_ = "\r\n";
  // The text began with a UTF-8 byte-order mark, which a write keeps.
  bool byteOrderMark_ = false;
  std::vector<std::string> lines_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // lower-case name -> first section
};

class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(std::string fileName);
  const char* ClassName() const override { return "TIniFile"; }

  [[nodiscard]] const std::string& FileName() const { return fileName_; }
  // Writes are never held back, so there is nothing to flush; kept for callers that ask.
  void UpdateFile() {}

private:
  struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedSec = 0, modifiedNsec = 0;
    bool operator==(const FileStamp&) const = default;
  };

  [[nodiscard]] FileStamp Stamp() const;
  void Refresh() override;
  // Writes lines as the new content of the file, then takes them as the current content.
  void Commit(std::vector<std::string> lines) override;

  std::string fileName_;
  FileStamp stamp_;
  bool loaded_ = false;
};

}  // namespace rtl
