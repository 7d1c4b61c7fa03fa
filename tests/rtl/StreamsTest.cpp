/*
 * Tests the memory, string and file streams, largely through the interface they share. Read and
 * Write report how many bytes they moved, while ReadBuffer and WriteBuffer raise when the count
 * falls short. Many checks follow the position from one call to the next, so the order of the
 * calls matters. Failed operations must leave size, position and content as they were, and file
 * errors must name the file and the reason.
 */
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TempDir.h"

namespace rtl {
namespace {

// Multiplying by 131 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so
// byte 0 is 0 but byte 256 is 1, and a block copied to the wrong place shows up.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 251) & 0xFF);
  return s;
}

// Reads until the stream has no more to give. Only the n bytes of each read are appended, since
// the last one is usually shorter than the chunk.
std::string ReadAll(TStream& stream, int32_t chunk) {
  std::string out;
  std::string buffer(size_t(chunk), '\0');
  for (int32_t n; (n = stream.Read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), size_t(n));
  return out;
}

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StreamsTest, WritesAndReadsAcrossChunkBoundaries) {
  testsupport::TempDir folder;
  // The length is no multiple of 7, 13 or 4096, so those sizes end in a partial chunk; 65536 and
  // 200000 exceed the whole text.
  const std::string data = Pattern(20011);
  for (int32_t writeChunk : {1, 7, 4096, 65536}) {
    for (int32_t readChunk : {1, 13, 4096, 200000}) {
      SCOPED_TRACE(::testing::Message() << "write " << writeChunk << " read " << readChunk);
      TMemoryStream memory;
      // Create mode empties an existing file, so one name serves every round.
      TFileStream file(folder / "chunks", fmCreate);
      for (size_t done = 0; done < data.size(); done += size_t(writeChunk)) {
        // Limits the last chunk to what is left: with 4096, four full writes cover 16384 bytes and
        // the fifth has 3627.
        auto n = int32_t(std::min(data.size() - done, size_t(writeChunk)));
        memory.WriteBuffer(data.data() + done, n);
        file.WriteBuffer(data.data() + done, n);
      }
      for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&file)}) {
        EXPECT_EQ(stream->Size(), int64_t(data.size()));
        EXPECT_EQ(stream->Position(), int64_t(data.size()));
        // Writing leaves the position at the end, where a read would give nothing.
        stream->SetPosition(0);
        EXPECT_EQ(ReadAll(*stream, readChunk), data);
      }
    }
  }
}

TEST(StreamsTest, SeekOriginsAndGaps) {
  TStringStream s("0123456789");
  // The rows build on each other: 3 from the start, then 2 further on is 5. From the end at 10,
  // -11 would land before the start, so it answers -1. A position past the end, such as 15, is
  // allowed.
  struct Row {
    int64_t offset;
    TSeekOrigin origin;
    int64_t expected;
  } rows[] = {
      {3, soFromBeginning, 3}, {2, soFromCurrent, 5}, {-1, soFromEnd, 9}, {0, soFromEnd, 10},
      {-11, soFromEnd, -1},    {-20, soFromCurrent, -1}, {15, soFromBeginning, 15},
  };
  int64_t position = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.offset << "/" << row.origin);
    EXPECT_EQ(s.Seek(row.offset, row.origin), row.expected);
    if (row.expected >= 0) position = row.expected;
    EXPECT_EQ(s.Position(), position);  // a refused seek leaves the position alone
  }
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);  // past the end
  s.WriteString("ab");            // writing past the end fills the gap with zero bytes
  // 10 digits, 5 zero bytes for positions 10 to 14, then 2 letters make 17. The length is passed
  // because the literal contains zero bytes.
  EXPECT_EQ(s.DataString(), std::string("0123456789\0\0\0\0\0ab", 17));
  // Shrinking pulls the position back from 17 to the new end.
  s.SetSize(4);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(s.DataString(), "0123");
  s.SetPosition(1);
  EXPECT_EQ(s.ReadString(2), "12");
  // Reading two characters from position 1 left the position at 3, so x replaces the 3 and the
  // rest extends the string.
  s.WriteString("xyz");
  EXPECT_EQ(s.DataString(), "012xyz");
}

TEST(StreamsTest, FailedGrowthKeepsSizePositionAndContent) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  EXPECT_THROW(m.SetSize(kMaxMemoryStreamSize + 1), EStreamError);
  EXPECT_EQ(m.Size(), 3);
  EXPECT_EQ(m.Position(), 1);

  // Moving the position reserves no memory, so this succeeds; the write of 10 bytes would then end
  // 9 past the limit.
  m.SetPosition(kMaxMemoryStreamSize - 1);
  try {
    m.Write("0123456789", 10);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, "Out of memory while expanding memory stream");
  }
  // The refused write must not fill the gap either, so the size is still 3.
  EXPECT_EQ(m.Size(), 3);
  EXPECT_EQ(m.Position(), kMaxMemoryStreamSize - 1);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 3), "abc");
}

TEST(StreamsTest, FailedFileWriteKeepsPositionAndRaisesWriteError) {
  // Linux provides this device: it opens normally, but writes to it fail as if the disk were full.
  TFileStream full("/dev/full", fmOpenWrite);
  EXPECT_EQ(full.Write("abc", 3), 0);
  EXPECT_EQ(full.Position(), 0);
  try {
    // Write reports the failure as a count of 0, and WriteBuffer turns that short count into an
    // exception.
    full.WriteBuffer("abc", 3);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "Stream write error");
  }
}

TEST(StreamsTest, ReadBufferRaisesWhenShort) {
  TStringStream s("abc");
  char buffer[4];
  try {
    s.ReadBuffer(buffer, 4);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
  // The failed read may have moved the position, so it is set back before the exact read.
  s.SetPosition(0);
  s.ReadBuffer(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(StreamsTest, CopyFrom) {
  const std::string data = Pattern(200000);  // several copy buffers long
  TStringStream source(data);
  // A starting position other than 0 shows that a count of 0 rewinds the source: 200000 bytes are
  // copied, not 199500.
  source.SetPosition(500);

  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, 0), int64_t(data.size()));  // 0: all of it, from the start
  EXPECT_EQ(std::string(static_cast<const char*>(whole.Memory()), size_t(whole.Size())), data);

  source.SetPosition(10);
  TStringStream part;
  // A positive count starts at the current position, so the source ends at 10 + 70000 = 70010.
  EXPECT_EQ(part.CopyFrom(source, 70000), 70000);
  EXPECT_EQ(part.DataString(), data.substr(10, 70000));
  EXPECT_EQ(source.Position(), 70010);

  source.SetPosition(int64_t(data.size()) - 5);
  // Only 5 bytes are left, and a copy that cannot supply the requested 6 has to raise.
  EXPECT_THROW(part.CopyFrom(source, 6), EReadError);
}

TEST(StreamsTest, FilesLoadSaveAndOpenModes) {
  testsupport::TempDir folder;
  const std::string name = folder / "data.bin";
  const std::string data = Pattern(70001);
  {
    TStringStream s(data);
    s.SaveToFile(name);
  }
  EXPECT_EQ(FileText(name), data);

  TMemoryStream loaded;
  // Old content shows that loading replaces what is there instead of appending to it.
  loaded.WriteBuffer("old", 3);
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.Size(), int64_t(data.size()));
  EXPECT_EQ(std::string(static_cast<const char*>(loaded.Memory()), data.size()), data);

  {
    // The inner blocks close each stream before the file is looked at again by other means.
    TFileStream write(name, fmOpenWrite | fmShareExclusive);  // opens without emptying
    EXPECT_EQ(write.Size(), int64_t(data.size()));
    write.WriteBuffer("XY", 2);
    // The first two bytes were overwritten, and the cut at 4 keeps bytes 2 and 3 of the old data.
    write.SetSize(4);
  }
  EXPECT_EQ(FileText(name), "XY" + data.substr(2, 2));
  {
    TFileStream read(name, fmOpenRead);
    EXPECT_EQ(read.Write("z", 1), 0);  // read-only
    // Opened while read is still open on the same file, so the two have to coexist. The text is
    // then 5 bytes, which chunks of 3 read as 3 and 2.
    TFileStream both(name, fmOpenReadWrite);
    both.Seek(0, soFromEnd);
    both.WriteBuffer("!", 1);
    both.SetPosition(0);
    EXPECT_EQ(ReadAll(both, 3), "XY" + data.substr(2, 2) + "!");
  }
  {
    TFileStream create(name, fmCreate);
    EXPECT_EQ(create.Size(), 0);
  }

  TMemoryStream keep;
  keep.WriteBuffer("keep", 4);
  // The file is opened before the old content is given up, so a failed load keeps it.
  EXPECT_THROW(keep.LoadFromFile(folder / "missing"), EFOpenError);
  EXPECT_EQ(keep.Size(), 4);
}

TEST(StreamsTest, FileErrorsNameTheFileAndTheReason) {
  testsupport::TempDir folder;
  // Each message joins the attempted action, the quoted name and the system's reason.
  struct Row {
    const char* name;
    std::string file;
    uint16_t mode;
    std::string message;
  } rows[] = {
      {"missing file", folder / "none", fmOpenRead,
       "Cannot open file \"" + (folder / "none") + "\". No such file or directory"},
      {"missing folder", folder / "no/such.txt", fmCreate,
       "Cannot create file \"" + (folder / "no/such.txt") + "\". No such file or directory"},
      {"folder opened", folder.Path(), fmOpenRead,
       "Cannot open file \"" + folder.Path() + "\". Is a directory"},
      {"folder created", folder.Path(), fmCreate,
       "Cannot create file \"" + folder.Path() + "\". Is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      TFileStream f(row.file, row.mode);
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      // Create mode has to raise the create error and the other modes the open error, so the type
      // is checked along with the text.
      EXPECT_EQ(row.mode, fmCreate);
      EXPECT_EQ(e.Message, row.message);
    } catch (const EFOpenError& e) {
      EXPECT_NE(row.mode, fmCreate);
      EXPECT_EQ(e.Message, row.message);
    }
  }
}

TEST(StreamsTest, PrivateFileIsOwnerOnlyAndNeverFollowsALink) {
  namespace fs = std::filesystem;
  testsupport::TempDir folder;
  const std::string name = folder / "copy";
  {
    std::ofstream(name) << "old and longer";
    // Wide rights make it visible if reopening the file were to tighten them.
    fs::permissions(name, fs::perms::all);
    const std::unique_ptr<TFileStream> file = TFileStream::CreatePrivate(name);
    file->WriteBuffer("new", 3);
  }
  // The earlier, longer text is gone completely, so the existing file was emptied before the
  // write.
  EXPECT_EQ(FileText(name), "new");
  EXPECT_EQ(fs::status(name).permissions(), fs::perms::all);  // an existing file keeps its rights

  const std::string fresh = folder / "fresh";
  (void)TFileStream::CreatePrivate(fresh);
  // A newly made file gets read and write for its owner alone.
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // One link stands in place of the file itself, the other is a folder on the way to it. Both are
  // refused, each with its own reason.
  fs::create_symlink(name, folder / "file-link");
  fs::create_directory_symlink(folder.Path(), folder / "folder-link");
  const struct {
    std::string file;
    const char* reason;
  } links[] = {
      {folder / "file-link", "A symbolic link stands in its place"},
      {folder / "folder-link/other", "Not a directory"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.file);
    try {
      (void)TFileStream::CreatePrivate(link.file);
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message, "Cannot create file \"" + link.file + "\". " + link.reason);
    }
  }
  // Neither link was followed: the target keeps its text, and no file appeared in the folder
  // behind the other link.
  EXPECT_EQ(FileText(name), "new");
  EXPECT_FALSE(fs::exists(folder / "other"));
}

}  // namespace
}  // namespace rtl
