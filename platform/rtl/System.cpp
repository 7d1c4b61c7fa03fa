#include "platform/rtl/System.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace rtl {
namespace {
thread_local uint32_t tLastError = 0;

[[nodiscard]] int MakeFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return ENOENT;
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == PathDelim) dir.pop_back();
  if (DirectoryExists(dir)) return 0;
  size_t slash = dir.find_last_of(PathDelim);
  if (slash != std::string::npos && slash > 0)
    if (const int error = MakeFolders(dir.substr(0, slash), mode)) return error;
  if (mkdir(dir.c_str(), mode) == 0) return 0;
  const int error = errno;
  if (error != EEXIST) return error;
  return DirectoryExists(dir) ? 0 : ENOTDIR;  // something that is no folder stands there
}

[[nodiscard]] std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

// $variable when it names an absolute folder, else the home folder followed by fallback.
[[nodiscard]] std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  std::string folder = value && value[0] == PathDelim ? std::string(value) : HomeFolder() + fallback;
  return IncludeTrailingPathDelimiter(std::move(folder));
}
}  // namespace

uint32_t GetLastError() noexcept { return tLastError; }
void SetLastError(uint32_t code) noexcept { tLastError = code; }

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint64_t GetTickCount64() noexcept {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string GetProgramFolder() {
  char buf[PATH_MAX];
  ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) return "./";
  return std::string(ExtractFilePath(std::string_view(buf, size_t(len))));
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) { return MakeFolders(path, 0777) == 0; }

int ForcePrivateDirectories(const std::string& path) { return MakeFolders(path, S_IRWXU); }

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
std::string UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string IncludeTrailingPathDelimiter(std::string path) {
  if (path.empty() || path.back() != PathDelim) path += PathDelim;
  return path;
}

std::string_view ExtractFilePath(std::string_view fileName) {
  size_t slash = fileName.find_last_of(PathDelim);
  return slash == std::string_view::npos ? std::string_view() : fileName.substr(0, slash + 1);
}

std::string_view ExtractFileName(std::string_view fileName) {
  size_t slash = fileName.find_last_of(PathDelim);
  return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace rtl
