/*
 * Runs TIniFile against real files in a temporary folder and compares either the values read or
 * the file's whole text, byte for byte. WriteFile puts down the starting bytes, the object under
 * test reads or edits them, and FileText or EntriesIn shows what is left on disk. The object must
 * follow the file as it is now, so several tests change the file behind an object that is already
 * open. Writes must keep unrelated lines, the line break style and any byte-order mark, and a
 * failed write must leave nothing behind.
 */
#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TempDir.h"

namespace rtl {
namespace {

// Binary mode keeps CR, LF and CR LF exactly as given. Opening truncates, so calling this again
// with the same name replaces the whole file.
void WriteFile(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bar goes before each entry but the first, so Main and other give "Main|other" and an empty
// list gives an empty string.
std::string Joined(const TStrings& list) {
  std::string s;
  for (int32_t i = 0; i < list.Count(); ++i) s += (i ? "|" : "") + list.Strings(i);
  return s;
}

// Counts files and folders directly inside the folder, without descending, so a stray temporary
// file raises the number.
size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Mixes CR LF, a lone CR and a lone LF on purpose. The comment line ends in a bare CR, so a reader
// that split at LF alone would swallow the quoted line that follows it. Main comes back later as
// [MAIN], and Name occurs twice, to show that the first one wins.
constexpr std::string_view kHandWritten =
    "orphan=before any section\r\n"
    "; a comment line\r\n"
    "  [ Main ]  \r\n"
    "  Name  =  some value  \r\n"
    "\r\n"
    "novalue line\r\n"
    ";hidden=1\r"
    "quoted=\"  kept blanks \"\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "Name=second, not read\r\n"
    "[other]\r\n"
    "n=1\r\n"
    "[MAIN]\r\n"
    "later=in a repeated section\r\n";

TEST(IniFileTest, ReadsFilesWrittenByOthersAsThePlatformDoes) {
  testsupport::TempDir folder;
  WriteFile(folder / "hand.ini", kHandWritten);
  TIniFile ini(folder / "hand.ini");
  // Lookups ignore case and outer blanks. One matching pair of quotes is removed, which protects
  // the blanks inside it, while the lone quote in half stays part of the value.
  struct Row {
    const char* section;
    const char* key;
    const char* expected;
  } rows[] = {
      {"main", "name", "some value"},    {"MAIN", "NAME", "some value"},
      {" main ", " name ", "some value"}, {"main", "quoted", "  kept blanks "},
      {"main", "single", "x"},           {"main", "half", "\"open"},
      {"main", "empty", ""},             {"main", "hidden", "<default>"},
      {";hidden", "1", "<default>"},     {"main", "novalue line", "<default>"},
      {"main", "orphan", "<default>"},   {"main", "later", "<default>"},
      {"other", "n", "1"},               {"missing", "n", "<default>"},
  };
  // The default differs from every stored value, so a present but empty key, which reads as "",
  // can be told from an absent one.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(ini.ReadString(row.section, row.key, "<default>"), row.expected);
  }
  TStringList sections, keys;
  ini.ReadSections(sections);
  // The repeated [MAIN] adds no second entry, and the name keeps its first spelling without the
  // blanks inside the brackets.
  EXPECT_EQ(Joined(sections), "Main|other");
  ini.ReadSection("MAIN", keys);
  // Keys come in file order. The second Name, the comment and the line without an equals sign are
  // left out.
  EXPECT_EQ(Joined(keys), "Name|quoted|single|half|empty");
  EXPECT_TRUE(ini.SectionExists("other"));
  EXPECT_FALSE(ini.SectionExists("nope"));
  EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("main", "later"));

  // The mark must be skipped or the first header would not be recognised. A hex escape takes every
  // hex digit that follows it, so this literal works because a bracket comes next.
  WriteFile(folder / "bom.ini", "\xEF\xBB\xBF[first]\nk=v\n");
  EXPECT_EQ(TIniFile(folder / "bom.ini").ReadString("first", "k", ""), "v");
}

// A missing file is no error: construction succeeds, reads give the caller's default, and removals
// do not create the file.
TEST(IniFileTest, MissingFileReadsEmpty) {
  testsupport::TempDir folder;
  TIniFile ini(folder / "none.ini");
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
  EXPECT_EQ(ini.ReadString("a", "b", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("a", "b", 7), 7);
  ini.EraseSection("a");
  ini.DeleteKey("a", "b");
  EXPECT_EQ(EntriesIn(folder.Path()), 0u);  // nothing to remove writes nothing
}

TEST(IniFileTest, ReadInteger) {
  testsupport::TempDir folder;
  WriteFile(folder / "n.ini", "[n]\na=12\nb= -3 \nc=$1F\nd=0x10\ne=12abc\nf=\ng=99999999999\n");
  TIniFile ini(folder / "n.ini");
  // Surrounding blanks are dropped, and both $ and 0x mark hexadecimal: $1F is 1 * 16 + 15 = 31.
  // Trailing letters, an empty value, a number beyond 32 bits and a missing key all give the
  // default, here -1, instead of a partial result such as 12.
  struct Row {
    const char* key;
    int32_t expected;
  } rows[] = {{"a", 12}, {"b", -3}, {"c", 31}, {"d", 16}, {"e", -1}, {"f", -1}, {"g", -1}, {"z", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(ini.ReadInteger("n", row.key, -1), row.expected);
  }
}

TEST(IniFileTest, WritesKeepTheRestOfTheFile) {
  testsupport::TempDir folder;
  const std::string name = folder / "w.ini";
  TIniFile ini(name);
  ini.WriteString("s", "k", "v");
  // With no file to imitate, a new one gets CR LF breaks.
  EXPECT_EQ(FileText(name), "[s]\r\nk=v\r\n");
  // The mask leaves just the nine permission bits, which must be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The same object now meets a file with bare LF breaks, and the lines it adds must use LF as
  // well.
  WriteFile(name, "; keep me\n[a]\nx = 1\n\n[b]\ny=2\n");
  ini.WriteString("A", "X", "10");     // replaces the line, in the case the file uses
  ini.WriteString("a", "z", "3");      // goes after the section's last line, before the blank
  ini.WriteInteger("c", "n", -5);      // a new section at the end
  // The key line is rewritten in the caller's spelling and without blanks around the equals sign,
  // while the header keeps its lower case.
  EXPECT_EQ(FileText(name), "; keep me\n[a]\nX=10\nz=3\n\n[b]\ny=2\n[c]\nn=-5\n");
  EXPECT_EQ(ini.ReadInteger("c", "n", 0), -5);

  // Names match without regard to case here too. Erasing b removes its header and y=2 up to the
  // next header; the blank line above it belongs to a and stays.
  ini.DeleteKey("a", "x");
  ini.EraseSection("B");
  EXPECT_EQ(FileText(name), "; keep me\n[a]\nz=3\n\n[c]\nn=-5\n");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);  // no temporary file left behind
}

// A file that starts with a byte-order mark keeps it through a write; a second mark stays part
// of the first line, which therefore stays no section header.
TEST(IniFileTest, WritesKeepTheByteOrderMark) {
  testsupport::TempDir folder;
  const std::string name = folder / "bom.ini";
  WriteFile(name, "\xEF\xBB\xBF\xEF\xBB\xBF[q]\nk=v\n");
  TIniFile ini(name);
  EXPECT_FALSE(ini.SectionExists("q"));
  ini.WriteString("s", "a", "1");
  EXPECT_EQ(FileText(name), "\xEF\xBB\xBF\xEF\xBB\xBF[q]\nk=v\n[s]\na=1\n");
  // A second object rereads the bytes from disk, so the result does not depend on anything the
  // first one may hold.
  TIniFile again(name);
  EXPECT_FALSE(again.SectionExists("q"));
  EXPECT_EQ(again.ReadString("s", "a", ""), "1");
}

TEST(IniFileTest, ValuesRoundTrip) {
  testsupport::TempDir folder;
  const std::string name = folder / "r.ini";
  // Reading strips outer blanks and one pair of quotes, so padded and quoted values survive only
  // if the writer protects them. Values are cut at the first line break or NUL, and the 3000
  // characters come back as 2047. The NUL row passes its length because a plain literal would end
  // at the NUL.
  struct Row {
    const char* name;
    std::string value;
    std::string readBack;
  } rows[] = {
      {"plain", "hello world", "hello world"},
      {"empty", "", ""},
      {"padded", "  two sides  ", "  two sides  "},
      {"quoted", "\"q\"", "\"q\""},
      {"single quoted", "'q'", "'q'"},
      {"inner quote", "a\"b", "a\"b"},
      {"equals", "a=b;c", "a=b;c"},
      {"line break cut", "x\r\n[evil]\r\nk=v", "x"},
      {"NUL cut", std::string("ab\0cd", 5), "ab"},
      {"long value cut", std::string(3000, 'v'), std::string(2047, 'v')},
  };
  {
    TIniFile writer(name);
    for (const Row& row : rows) writer.WriteString("sec", row.name, row.value);
  }
  TIniFile reader(name);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(reader.ReadString("sec", row.name, "<default>"), row.readBack);
  }
  TStringList sections;
  reader.ReadSections(sections);
  EXPECT_EQ(Joined(sections), "sec");  // the cut value added no section
  // The k=v after the line break was cut off with the rest, so it must not turn up as a key
  // either.
  EXPECT_FALSE(reader.ValueExists("sec", "k"));

  TIniFile names(name);
  // Section and key names are cut at a line break too, leaving bad] and key. The bracket inside
  // the section name survives the round trip.
  names.WriteString("bad]\r\n[x", "key\nmore", "1");
  sections.Clear();
  names.ReadSections(sections);
  EXPECT_EQ(Joined(sections), "sec|bad]");
  EXPECT_EQ(names.ReadString("bad]", "key", ""), "1");
}

TEST(IniFileTest, SeesChangesMadeByOthers) {
  testsupport::TempDir folder;
  const std::string name = folder / "shared.ini";
  // Neither object is told about the other's writes, so each call has to notice the current file
  // by itself.
  TIniFile first(name), second(name);
  EXPECT_EQ(first.ReadString("s", "k", "none"), "none");
  second.WriteString("s", "k", "1");
  EXPECT_EQ(first.ReadString("s", "k", "none"), "1");
  // This write must start from the file's present content; working from an older copy would lose
  // the k that second has stored.
  first.WriteString("s", "j", "2");
  EXPECT_EQ(second.ReadString("s", "k", ""), "1");
  EXPECT_EQ(second.ReadString("s", "j", ""), "2");
  WriteFile(name, "[t]\nk=3\n");
  EXPECT_EQ(first.ReadString("t", "k", ""), "3");
}

TEST(IniFileTest, WriteErrorNamesTheFileAndKeepsTheOldOne) {
  testsupport::TempDir folder;
  const std::string inMissingFolder = folder / "no/such.ini";
  const std::string isFolder = folder / "dir.ini";
  std::filesystem::create_directory(isFolder);
  // Two ways to fail: the parent folder does not exist, or a folder already has the file's name.
  for (const std::string& name : {inMissingFolder, isFolder}) {
    SCOPED_TRACE(name);
    TIniFile ini(name);
    try {
      ini.WriteString("s", "k", "v");
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message, "Unable to write to " + name);
    }
    // The value that could not be written must not linger in memory and be read back.
    EXPECT_EQ(ini.ReadString("s", "k", "none"), "none");
  }
  // Only dir.ini remains, so the missing parent was not created and no temporary file was left.
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(isFolder));
}

}  // namespace
}  // namespace rtl
