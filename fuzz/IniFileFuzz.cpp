// INI files: a file of any content reads without failing, every section and key it lists can
// be read, and a value written reads back exactly while every other key keeps its value.
//
// Input: the file's content. The value written is the input's last line (up to 200 bytes),
// under the first key of the first section (or "key" in a section "s" when there is none).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace {

// A folder of this process's own for the file, removed when the process ends.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-fuzz-ini-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fuzz::Fail("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// Every key of every section as ReadString gives it, keyed by lower-case names.
Snapshot ReadAll(rtl::TIniFile& ini, std::string_view input) {
  Snapshot all;
  rtl::TStringList sections, keys;
  ini.ReadSections(sections);
  for (int32_t s = 0; s < sections.Count(); ++s) {
    const std::string& section = sections.Strings(s);
    fuzz::Check(ini.SectionExists(section), "a listed section does not exist", input);
    keys.Clear();
    ini.ReadSection(section, keys);
    for (int32_t k = 0; k < keys.Count(); ++k) {
      const std::string& key = keys.Strings(k);
      fuzz::Check(ini.ValueExists(section, key), "a listed key does not exist", input);
      const std::string value = ini.ReadString(section, key, "");
      fuzz::Check(value.size() <= 2047, "ReadString gives more than 2047 characters", input);
      (void)ini.ReadInteger(section, key, 0);
      all.emplace(std::make_pair(rtl::LowerCase(section), rtl::LowerCase(key)), value);
    }
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempFolder folder;
  const std::string_view input = fuzz::AsText(data, size);
  const std::string fileName = (folder.Path() / "fuzz.ini").string();
  {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(input.data(), std::streamsize(input.size()));
    if (!out) fuzz::Fail("cannot write the INI file");
  }

  rtl::TIniFile ini(fileName);
  Snapshot before = ReadAll(ini, input);

  std::string section = "s", key = "key";
  rtl::TStringList names;
  ini.ReadSections(names);
  if (names.Count() > 0) {
    section = names.Strings(0);
    names.Clear();
    ini.ReadSection(section, names);
    if (names.Count() > 0) key = names.Strings(0);
  }
  std::string_view value = input.substr(input.find_last_of("\r\n") == std::string_view::npos
                                            ? 0
                                            : input.find_last_of("\r\n") + 1);
  value = value.substr(0, std::min(value.find('\0'), size_t(200)));
  // Names are cut at a line break or NUL when written, so such names cannot be written back.
  const auto writable = [](std::string_view name) {
    return !name.empty() && rtl::Trim(name) == name &&
           name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
  };
  if (!writable(section) || !writable(key)) return 0;

  try {
    ini.WriteString(section, key, value);
  } catch (const rtl::EIniFileException&) {
    fuzz::Fail("cannot write to the INI file", input);
  }
  rtl::TIniFile reread(fileName);
  fuzz::Check(reread.ReadString(section, key, "\x01missing") == value, "a written value does not read back",
              value);
  Snapshot after = ReadAll(reread, input);
  before[std::make_pair(rtl::LowerCase(section), rtl::LowerCase(key))] = std::string(value);
  fuzz::Check(after == before, "writing one value changed other keys", input);
  return 0;
}
