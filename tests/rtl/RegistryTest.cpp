/*
 * Checks that TRegistry answers from an ini-style text file in the user's configuration folder,
 * where each section is a full key path that starts with its root. The fixture points
 * XDG_CONFIG_HOME at a temporary folder, so WriteRegistry decides what the object finds. Keys must
 * be opened before values are read, and opening must not create anything. The last test leaves the
 * fixture out because it checks how the file's location is chosen.
 */
#include "platform/rtl/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace rtl {
namespace {

using testsupport::ScopedEnv;

// Has a backslash at both ends, and CurrentPath is expected to report the key without either.
constexpr const char* kInternetSettings = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

// The order of the members matters: config_ takes its value from folder_, so folder_ has to be
// built first and outlive it.
class RegistryTest : public ::testing::Test {
protected:
  void WriteRegistry(std::string_view text) {
    std::filesystem::create_directories(folder_ / "tessel");
    // The unnamed stream closes at the end of this statement, so the text is on disk when the
    // method returns.
    std::ofstream(folder_ / "tessel/registry.ini", std::ios::binary) << text;
  }
  testsupport::TempDir folder_;
  ScopedEnv config_{"XDG_CONFIG_HOME", folder_.Path().c_str()};
};

TEST_F(RegistryTest, ReadsTheUserAgentFromTheFile) {
  WriteRegistry(
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
      "User Agent = Agent/1.0 (test)\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n"
      "Path=/opt/vendor\n");
  TRegistry reg;
  // The current user is the root until SetRootKey changes it.
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kInternetSettings));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  EXPECT_TRUE(reg.ValueExists("user agent"));
  EXPECT_EQ(reg.ReadString("User Agent"), "Agent/1.0 (test)");
  EXPECT_FALSE(reg.ValueExists("Other"));
  // A missing value reads as an empty string, and so does any value once the key is closed.
  EXPECT_EQ(reg.ReadString("Other"), "");
  reg.CloseKey();
  EXPECT_EQ(reg.ReadString("User Agent"), "");

  struct Row {
    HKEY root;
    const char* key;
    bool opens;
  } rows[] = {
      {HKEY_CURRENT_USER, "software\\MICROSOFT\\windows\\currentversion\\internet settings", true},
      {HKEY_CURRENT_USER, "\\Software\\Microsoft", true},  // a key with subkeys only
      {HKEY_CURRENT_USER, "\\Software\\Micro", false},     // not a whole key name
      {HKEY_CURRENT_USER, "\\Software\\Vendor", false},    // under the other root
      {HKEY_LOCAL_MACHINE, "\\Software\\Vendor", true},
      {HKEY_LOCAL_MACHINE, kInternetSettings, false},
      {HKEY(0x1234), "\\Software", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // A new object for each row, so no row starts from a key left open by the one before.
    TRegistry r;
    r.SetRootKey(row.root);
    EXPECT_EQ(r.OpenKey(row.key, false), row.opens);
  }

  TRegistry relative;
  ASSERT_TRUE(relative.OpenKey("\\Software\\Microsoft\\"));
  // Without a leading backslash the path continues from the open key; with one it starts at the
  // root.
  ASSERT_TRUE(relative.OpenKey("Windows\\CurrentVersion\\Internet Settings"));
  EXPECT_EQ(relative.ReadString("User Agent"), "Agent/1.0 (test)");
  EXPECT_FALSE(relative.OpenKey("Nothing"));
  EXPECT_EQ(relative.ReadString("User Agent"), "Agent/1.0 (test)");  // a failed open keeps the key
}

TEST_F(RegistryTest, MissingFileOrKeyDoesNotOpenAndNothingIsCreated) {
  TRegistry reg;
  // Passing true does not help: the open fails and not even the folder appears.
  EXPECT_FALSE(reg.OpenKey(kInternetSettings, true));
  EXPECT_FALSE(reg.KeyExists(kInternetSettings));
  EXPECT_EQ(reg.ReadString("User Agent"), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tessel"));

  WriteRegistry("[HKEY_CURRENT_USER\\Software\\Other]\nx=1\n");
  // The same object now finds the file written after it was made, but still adds no key. Software
  // exists merely as the parent of Other.
  EXPECT_FALSE(reg.OpenKey(kInternetSettings, true));
  EXPECT_TRUE(reg.KeyExists("\\Software"));
}

TEST(RegistryFileTest, FileFollowsTheConfigurationFolder) {
  testsupport::TempDir home;
  ScopedEnv homeEnv("HOME", home.Path().c_str());
  {
    // An unset variable and an empty one must both lead to .config under HOME.
    ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(TRegistry::FileName(), home.Path() + "/.config/tessel/registry.ini");
  }
  {
    ScopedEnv empty("XDG_CONFIG_HOME", "");
    EXPECT_EQ(TRegistry::FileName(), home.Path() + "/.config/tessel/registry.ini");
    std::filesystem::create_directories(home / ".config/tessel");
    std::ofstream(home / ".config/tessel/registry.ini") << "[HKEY_CURRENT_USER\\Software]\nA=b\n";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software"));
    EXPECT_EQ(reg.ReadString("a"), "b");
  }
  // The name is built from the variable alone, without this folder having been set up first.
  ScopedEnv set("XDG_CONFIG_HOME", "/somewhere/else");
  EXPECT_EQ(TRegistry::FileName(), "/somewhere/else/tessel/registry.ini");
}

}  // namespace
}  // namespace rtl
