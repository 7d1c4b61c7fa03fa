// TRegistry: read-only access to the registry's string values.
//
// On this system the registry is a file: $XDG_CONFIG_HOME/tessel/registry.ini, or
// ~/.config/tessel/registry.ini when XDG_CONFIG_HOME is unset or empty, looked up each time a key
// is opened. It is an INI file (read by TIniFile's rules) with one section per key, named by the
// key's full path from its root, and one line per string value:
//
//   [HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings]
//   User Agent=Mozilla/4.0 (compatible)
//
// Key paths compare without regard to letter case. A key exists when its section exists or when
// a section of one of its subkeys does. A missing file or section reads as a key that does not
// open. Nothing is ever written: OpenKey never creates a key, whatever canCreate says.
//
// A key given with a leading "\" is taken from the root; one without it from the key that is
// open (from the root when none is). A trailing "\" is ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"

namespace rtl {

class TIniFile;

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;

class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;
  const char* ClassName() const override { return "TRegistry"; }

  // HKEY_CURRENT_USER unless set; setting it closes the open key.
  [[nodiscard]] HKEY RootKey() const { return rootKey_; }
  void SetRootKey(HKEY rootKey);
  // The open key's path below the root ("" when no key is open).
  [[nodiscard]] const std::string& CurrentPath() const { return currentPath_; }

  bool OpenKey(std::string_view key, bool canCreate = false);
  bool OpenKeyReadOnly(std::string_view key);
  [[nodiscard]] bool KeyExists(std::string_view key);
  void CloseKey();

  // The value of name in the open key; "" when no key is open or the value is missing.
  [[nodiscard]] std::string ReadString(std::string_view name);
  [[nodiscard]] bool ValueExists(std::string_view name);

  // The registry file in use for the current environment.
  [[nodiscard]] static std::string FileName();

private:
  [[nodiscard]] std::string FullPath(std::string_view key) const;
  [[nodiscard]] bool Exists(TIniFile& file, const std::string& section) const;

  HKEY rootKey_ = HKEY_CURRENT_USER;
  bool open_ = false;
  std::string currentPath_;
  std::unique_ptr<TIniFile> file_;
};

}  // namespace rtl
