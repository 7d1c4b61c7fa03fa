/*
 * Looks up registry keys and string values in an INI file. A key is first turned into a full
 * section name, which is then searched for among the file's sections. A successful open keeps the
 * TIniFile and the path below the root, and the value readers rebuild the section name from that
 * path. file_ is set whenever open_ is true, so the readers test only open_.
 */
#include "platform/rtl/Registry.h"

#include <cstdlib>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace rtl {
namespace {

// An unlisted root gives an empty name, which FullPath passes on as an empty path and OpenKey and
// KeyExists report as false.
[[nodiscard]] std::string_view RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
  }
  return {};
}

// The path without the "\" at its ends.
[[nodiscard]] std::string_view StripDelimiters(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

}  // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

std::string TRegistry::FileName() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config) {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config";
  }
  return folder + "/tessel/registry.ini";
}

// The open path is relative to the old root, so it is dropped before the root changes.
void TRegistry::SetRootKey(HKEY rootKey) {
  CloseKey();
  rootKey_ = rootKey;
}

// With "Software" open under HKEY_CURRENT_USER, "App" gives "HKEY_CURRENT_USER\Software\App" and
// "\App" gives "HKEY_CURRENT_USER\App". An empty key names the open key itself, which is how the
// value readers use it.
std::string TRegistry::FullPath(std::string_view key) const {
  std::string path(RootName(rootKey_));
  if (path.empty()) return {};
  bool fromRoot = !key.empty() && key.front() == '\\';
  if (!fromRoot && open_ && !currentPath_.empty()) {
    path += '\\';
    path += currentPath_;
  }
  key = StripDelimiters(key);
  if (!key.empty()) {
    path += '\\';
    path += key;
  }
  return path;
}

bool TRegistry::Exists(TIniFile& file, const std::string& section) const {
  if (file.SectionExists(section)) return true;
  TStringList sections;
  file.ReadSections(sections);
  // The added "\" keeps a key "Soft" from being found through a section "Software".
  const std::string prefix = section + "\\";
  for (int32_t i = 0; i < sections.Count(); ++i)
    if (StartsText(prefix, sections.Strings(i))) return true;
  return false;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  (void)canCreate;  // read-only: keys are never created
  std::string path = FullPath(key);
  if (path.empty()) return false;
  // The file stays local until the key is found, so a failed open leaves the key opened before in
  // place.
  auto file = std::make_unique<TIniFile>(FileName());
  if (!Exists(*file, path)) return false;
  file_ = std::move(file);
  const size_t rootLength = RootName(rootKey_).size();
  // The extra 1 skips the "\" after the root: "HKEY_CURRENT_USER\Software" is cut at 17 + 1 to
  // "Software". Opening the root itself leaves the path empty.
  currentPath_ = path.size() > rootLength ? path.substr(rootLength + 1) : std::string();
  open_ = true;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) { return OpenKey(key, false); }

bool TRegistry::KeyExists(std::string_view key) {
  std::string path = FullPath(key);
  if (path.empty()) return false;
  TIniFile file(FileName());
  return Exists(file, path);
}

void TRegistry::CloseKey() {
  open_ = false;
  currentPath_.clear();
  file_.reset();
}

std::string TRegistry::ReadString(std::string_view name) {
  if (!open_) return {};
  return file_->ReadString(FullPath({}), name, "");
}

bool TRegistry::ValueExists(std::string_view name) {
  return open_ && file_->ValueExists(FullPath({}), name);
}

}  // namespace rtl
