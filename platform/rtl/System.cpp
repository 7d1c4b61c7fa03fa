#include "platform/rtl/System.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

namespace rtl {
namespace {
thread_local uint32_t tLastError = 0;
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

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == PathDelim) dir.pop_back();
  if (DirectoryExists(dir)) return true;
  size_t slash = dir.find_last_of(PathDelim);
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(dir));
}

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
