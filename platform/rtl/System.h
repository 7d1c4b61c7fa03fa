// Operating-system services the system relies on: the thread's last error, short sleeps,
// the program's own folder and a few file-system queries.
//
// The last error is a value of its own per thread, not errno: only SetLastError and the
// failing calls of the layers change it, so code that runs between a failed call and the
// raise of its exception (freeing buffers, formatting texts) cannot disturb it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

[[nodiscard]] uint32_t GetLastError() noexcept;
void SetLastError(uint32_t code) noexcept;

void Sleep(uint32_t milliseconds);

// Milliseconds since some fixed moment, from a monotonic clock.
[[nodiscard]] uint64_t GetTickCount64() noexcept;

inline constexpr char PathDelim = '/';

// The folder of the running program's executable, with a trailing delimiter.
[[nodiscard]] std::string GetProgramFolder();

[[nodiscard]] bool DirectoryExists(const std::string& path);
[[nodiscard]] bool FileExists(const std::string& path);
// Creates the folder and every missing folder above it; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);
// As ForceDirectories, with every folder it creates readable by its owner only (mode 0700);
// 0 when the folder exists afterwards, else the system's error code (errno) of the step that
// failed.
[[nodiscard]] int ForcePrivateDirectories(const std::string& path);

// The user's folders for data a program keeps ($XDG_DATA_HOME, else ~/.local/share) and for
// data it may lose ($XDG_CACHE_HOME, else ~/.cache), with a trailing delimiter. A variable that
// does not hold an absolute path is ignored; without $HOME the home folder comes from the user
// database.
[[nodiscard]] std::string UserDataFolder();
[[nodiscard]] std::string UserCacheFolder();
bool DeleteFile(const std::string& path);

[[nodiscard]] std::string IncludeTrailingPathDelimiter(std::string path);
// The part of a file name up to and including its last delimiter.
[[nodiscard]] std::string_view ExtractFilePath(std::string_view fileName);
[[nodiscard]] std::string_view ExtractFileName(std::string_view fileName);

}  // namespace rtl
