// A document's way from a source text to its element tree, and the debug copy of the source.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "html/Document.h"
#include "html/Parser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

// Thrown by both LoadFromText and Parse before they change anything, so a refused call leaves the
// running load's source and tree alone.
constexpr const char* kBusy = "A load or parse is already running on this document";
constexpr const char* kDebugDirVariable = "TESSEL_DEBUG_DIR";
constexpr std::string_view kDebugFolderName = "debug";
constexpr size_t kNameLimit = 100;
constexpr std::string_view kReplacedChars = "/.=?@&;:,\\*-+";

// The URL without "user:password@" (or "user@") in front of its host.
std::string WithoutCredentials(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::string(url);
  const size_t start = schemeEnd + 3;
  // The search for "@" stops at the first "/", "?" or "#", so an "@" in a path or query is not
  // taken for the end of credentials.
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  const size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string result(url.substr(0, start));
  result.append(url.substr(start + at + 1));
  return result;
}

std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error) {
  throw rtl::EFCreateError(rtl::Format("Cannot create file \"%s\". %s", fileName, SystemReason(error)));
}

// Holds the address of the descriptor variable, not its value, so the variable must be declared
// before its guard and outlive it.
struct TFileCloser {
  void operator()(const int* fd) const {
    if (*fd >= 0) ::close(*fd);
  }
};

// Writes text to the file fileName names (created or emptied), never through a symbolic link,
// neither for the file nor for the folder it stands in.
void WriteDebugCopy(const std::string& fileName, std::string_view text) {
  // c_str() ends at the first NUL, so such a name would open a different, shorter one.
  if (fileName.find('\0') != std::string::npos) RaiseCreateError(fileName, EINVAL);
  const std::string_view folderPart = rtl::ExtractFilePath(fileName);
  const std::string name(rtl::ExtractFileName(fileName));
  // Trailing delimiters come off because "link/" would make open follow the link despite
  // O_NOFOLLOW; a lone "/" stays.
  std::string folder(folderPart);
  while (folder.size() > 1 && folder.back() == rtl::PathDelim) folder.pop_back();
  if (folder.empty()) folder = ".";

  int dirFd = -1;
  do dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (dirFd < 0 && errno == EINTR);
  if (dirFd < 0) RaiseCreateError(fileName, errno);
  std::unique_ptr<const int, TFileCloser> dirGuard(&dirFd);

  int fd = -1;
  // Opening relative to dirFd keeps to the folder just opened, even if its path is renamed
  // meanwhile. The mode 0600 applies only to a newly created file.
  do fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseCreateError(fileName, errno);
  std::unique_ptr<const int, TFileCloser> fileGuard(&fd);

  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure too; otherwise the loop would never end.
    if (n <= 0) throw rtl::EWriteError("Stream write error");
    done += size_t(n);
  }
}

}  // namespace

namespace detail {

std::string DebugCopyName(std::string_view url) {
  std::string name = url == "http://" ? std::string("orginal_doc") : WithoutCredentials(url);
  // The cut comes after the credentials are removed; cutting first could lose the "@" and leave
  // part of a password in the name.
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  name = rtl::StringReplace(name, "http://", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  for (char& c : name)
    if (kReplacedChars.find(c) != std::string_view::npos) c = '_';
  name.append(".html");
  return name;
}

std::string DebugFolder() {
  const char* setting = std::getenv(kDebugDirVariable);
  // A variable set to an empty string counts as not set.
  std::string folder = setting && *setting ? std::string(setting) : rtl::GetProgramFolder();
  if (!folder.empty() && folder.back() != rtl::PathDelim) folder.push_back(rtl::PathDelim);
  folder.append(kDebugFolderName).push_back(rtl::PathDelim);
  return folder;
}

}  // namespace detail

std::string THTMLDocument::GetDumpFileName() {
  std::string folder = detail::DebugFolder();
  // One level only; a failure shows when the copy is written.
  if (!rtl::DirectoryExists(folder)) (void)::mkdir(folder.c_str(), 0700);
  return folder + detail::DebugCopyName(GetURL());
}

void THTMLDocument::FreeTree() noexcept {
  if (AllNodes) AllNodes->Clear(true);
  if (ChildNodes) ChildNodes->Clear(true);
}

// The dump choice is kept with the source, so a later Parse follows it too. Without autoParse_ the
// old tree is gone and the new one waits for Parse.
void THTMLDocument::LoadFromText(std::string_view text, bool dump) {
  if (IsBusy()) throw rtl::Exception(kBusy);
  TBusyGuard guard(*this, "LoadFromText");
  sourceLines_->SetText(text);
  dumpSource_ = dump;
  FreeTree();
  // Calls ParseSource directly because Parse would begin with its own busy check while this guard
  // is held.
  if (autoParse_) ParseSource();
}

void THTMLDocument::Parse() {
  if (IsBusy()) throw rtl::Exception(kBusy);
  TBusyGuard guard(*this, "Parse");
  ParseSource();
}

// Both callers hold a TBusyGuard around this call.
void THTMLDocument::ParseSource() {
  parser_.reset();
  FreeTree();
  const std::string source = sourceLines_->GetText();
  // Written before parsing, so the copy exists even when the parse throws; if writing fails,
  // nothing is parsed and the tree stays empty.
  if (dumpSource_) WriteDebugCopy(GetDumpFileName(), source);
  parser_ = std::make_unique<THTMLParser>(source, dumpSource_, this, this);
  try {
    parser_->OnParsingError = OnParsingError;
    parser_->CreateElements(this);
  } catch (...) {
    parser_.reset();
    throw;
  }
  parser_.reset();
}

}  // namespace html
