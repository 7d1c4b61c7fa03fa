// A document's way from a source text to its element tree, and the debug copy of the source.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "html/dom/Document.h"
#include "html/parse/Parser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace html {

namespace {

constexpr const char* kDebugDirVariable = "TESSEL_DEBUG_DIR";
constexpr std::string_view kDebugFolderName = "debug";
// The program's folder in the user's cache folder, when TESSEL_DEBUG_DIR is not set.
constexpr std::string_view kCacheFolder = "tessel/";
constexpr std::string_view kFolderCreateError = "Cannot create folder \"%s\". %s";
constexpr size_t kNameLimit = 100;
constexpr std::string_view kReplacedChars = "/.=?@&;:,\\*-+";

// The URL without "user:password@" (or "user@") in front of its host.
std::string WithoutCredentials(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::string(url);
  const size_t start = schemeEnd + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  const size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string result(url.substr(0, start));
  result.append(url.substr(start + at + 1));
  return result;
}

// Writes text to the file fileName names (created or emptied, readable by this user alone), never
// through a symbolic link, neither for the file nor for the folder it stands in.
void WriteDebugCopy(const std::string& fileName, std::string_view text) {
  const std::unique_ptr<rtl::TFileStream> file = rtl::TFileStream::CreatePrivate(fileName);
  for (size_t done = 0; done < text.size();) {
    const auto n = int32_t(std::min<size_t>(text.size() - done, size_t(INT32_MAX)));
    file->WriteBuffer(text.data() + done, n);
    done += size_t(n);
  }
}

}  // namespace

namespace detail {

std::string DebugCopyName(std::string_view url) {
  std::string name = url == "http://" ? std::string("orginal_doc") : WithoutCredentials(url);
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  name = rtl::StringReplace(name, "http://", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  for (char& c : name)
    if (kReplacedChars.find(c) != std::string_view::npos) c = '_';
  name.append(".html");
  return name;
}

std::string DebugFolder() {
  const char* setting = std::getenv(kDebugDirVariable);
  std::string folder = setting && *setting ? std::string(setting) : rtl::UserCacheFolder() + std::string(kCacheFolder);
  if (!folder.empty() && folder.back() != rtl::PathDelim) folder.push_back(rtl::PathDelim);
  folder.append(kDebugFolderName).push_back(rtl::PathDelim);
  return folder;
}

void TSourceLines::ShareSource(TTextSource* source, const TTextSource* sameTextAs) noexcept {
  if (!source || source_ == source) return;
  if (source_) {
    // The lines are kept whole already: the same text of the parse takes their place.
    const bool same = source_ == sameTextAs ? source_->Text.size() == source->Text.size()
                                            : source_->Text == source->Text;
    if (same) {
      HoldSource(source);
      ReleaseSource(source_);
      source_ = source;
    }
    return;
  }
  int32_t index = 0;
  const int32_t count = TStringList::Count();
  bool same = true;
  rtl::detail::ForEachLine(source->Text, [&](std::string_view line) {
    if (!same) return;
    same = index < count && TStringList::Strings(index) == line && !TStringList::Objects(index);
    ++index;
  });
  if (!same || index != count) return;
  rtl::TNotifyEvent onChange = std::move(OnChange);
  OnChange = nullptr;
  TStringList::Clear();
  OnChange = std::move(onChange);
  HoldSource(source);
  source_ = source;
}

void TSourceLines::SetTextKeptWhole(std::string_view text) {
  auto* source = new TTextSource();
  HoldSource(source);
  try {
    // The text GetText writes for the lines SetText makes of text.
    source->Text.reserve(text.size() + text.size() / 32 + 2);
    rtl::detail::ForEachLine(text, [&](std::string_view line) { source->Text.append(line).append("\r\n"); });
  } catch (...) {
    ReleaseSource(source);
    throw;
  }
  // text may view the source kept before: it goes once the new one is in place.
  TTextSource* previous = source_;
  rtl::TNotifyEvent onChange = std::move(OnChange);
  OnChange = nullptr;
  TStringList::Clear();
  OnChange = std::move(onChange);
  source_ = source;
  ReleaseSource(previous);
  // The change SetText reports.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TSourceLines::SplitSource() {
  TTextSource* source = source_;
  source_ = nullptr;
  rtl::TNotifyEvent onChange = std::move(OnChange);
  OnChange = nullptr;
  try {
    TStringList::SetText(source->Text);
  } catch (...) {
    OnChange = std::move(onChange);
    TStringList::Clear();
    source_ = source;
    throw;
  }
  OnChange = std::move(onChange);
  ReleaseSource(source);
}

std::string TSourceLines::GetText() const {
  // The shared source is the lines' text as GetText writes it.
  if (source_) return source_->Text;
  return TStringList::GetText();
}

}  // namespace detail

void THTMLDocument::KeepParsedSource(detail::TTextSource* source) noexcept {
  if (source == parsedSource_) return;
  detail::HoldSource(source);
  detail::ReleaseSource(parsedSource_);
  parsedSource_ = source;
}

std::string THTMLDocument::GetDumpFileName() {
  std::string folder = detail::DebugFolder();
  // The folder and its missing parents, private to the user; a folder that cannot be made is
  // reported with its own name and the real cause, not as a missing file later.
  if (const int error = rtl::ForcePrivateDirectories(folder))
    throw rtl::EFCreateError(
        rtl::Format(kFolderCreateError, folder, std::error_code(error, std::generic_category()).message()));
  return folder + detail::DebugCopyName(GetURL());
}

void THTMLDocument::FreeTree() noexcept {
  if (AllNodes) AllNodes->Clear(true);
  if (ChildNodes) ChildNodes->Clear(true);
}

void THTMLDocument::LoadFromText(std::string_view text, bool dump) {
  TBusyGuard guard(*this);
  sourceLines_->SetTextKeptWhole(text);
  dumpSource_ = dump;
  FreeTree();
  if (autoParse_) ParseSource();
}

void THTMLDocument::Parse() {
  TBusyGuard guard(*this);
  ParseSource();
}

void THTMLDocument::ParseSource() {
  parser_.reset();
  FreeTree();
  // The parse's text is copied from the lines' kept source, if they are kept whole.
  const detail::TTextSource* copiedFrom = sourceLines_->KeptSource();
  {
    // The parser takes the text over and frees it before its phases run.
    std::string source = sourceLines_->GetText();
    if (dumpSource_) WriteDebugCopy(GetDumpFileName(), source);
    // A text the lines are kept whole as is their lines joined by CR LF by its making.
    parser_ = std::make_unique<THTMLParser>(std::move(source), dumpSource_, this, this,
                                            THTMLParser::TOwnSource{.JoinedLines = copiedFrom != nullptr});
  }
  try {
    parser_->OnParsingError = OnParsingError;
    parser_->CreateElements(this);
  } catch (...) {
    parser_.reset();
    KeepParsedSource(nullptr);
    throw;
  }
  const bool keptText = parser_->KeepsGivenText();
  parser_.reset();
  sourceLines_->ShareSource(parsedSource_, keptText ? copiedFrom : nullptr);
  KeepParsedSource(nullptr);
}

}  // namespace html
