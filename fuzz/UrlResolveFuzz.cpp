// The URL helpers under the request code: SplitUrl and JoinUrl must round-trip, reference
// resolution must keep the base's server for a reference that names none, and canonicalising
// and combining must keep to the buffer rule.
//
// Input: one byte of canonicalising flags, the base URL up to the first LF, then the
// reference.
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/wininet/Url.h"

namespace {

using namespace wininet;

void CheckSplitJoin(std::string_view url) {
  detail::UrlParts parts;
  if (!detail::SplitUrl(url, parts)) return;
  const std::string joined = detail::JoinUrl(parts);
  detail::UrlParts again;
  fuzz::Check(detail::SplitUrl(joined, again), "JoinUrl gives a URL SplitUrl refuses", joined);
  fuzz::Check(again.schemeName == parts.schemeName && again.scheme == parts.scheme,
              "scheme changed in SplitUrl -> JoinUrl -> SplitUrl", joined);
  fuzz::Check(again.host == parts.host, "host changed in SplitUrl -> JoinUrl -> SplitUrl", joined);
  fuzz::Check(again.user == parts.user && again.password == parts.password,
              "user or password changed in SplitUrl -> JoinUrl -> SplitUrl", joined);
  fuzz::Check(again.path == parts.path && again.extra == parts.extra,
              "path or extra changed in SplitUrl -> JoinUrl -> SplitUrl", joined);
  fuzz::Check(again.port == parts.port && again.hasExplicitPort == parts.hasExplicitPort,
              "port changed in SplitUrl -> JoinUrl -> SplitUrl", joined);
}

// Calls a buffer-rule function with no buffer, then with a buffer of the size it asked for.
template <class F>
void CheckBufferRule(F&& call, std::string_view input) {
  DWORD needed = 0;
  if (call(nullptr, &needed)) {
    fuzz::Fail("success without a buffer", input);
  }
  if (rtl::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;  // refused the URL
  std::vector<char> buffer(needed, '\x7F');
  DWORD length = needed;
  fuzz::Check(call(buffer.data(), &length) == TRUE, "fails with the buffer size it asked for", input);
  fuzz::Check(length + 1 == needed && buffer[length] == '\0', "length and NUL of the result", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const uint8_t mode = fuzz::TakeByte(input);
  const std::string base(fuzz::TakeLine(input));
  const std::string reference(input);

  CheckSplitJoin(base);
  CheckSplitJoin(reference);

  const std::string resolved = detail::ResolveUrl(base, reference);
  detail::UrlParts baseParts, resolvedParts, referenceParts;
  const bool referenceNamesNoServer =
      detail::SplitUrlWithError(reference, referenceParts) == ERROR_INTERNET_UNRECOGNIZED_SCHEME &&
      rtl::Trim(reference).substr(0, 2) != "//";
  if (referenceNamesNoServer && detail::SplitUrl(base, baseParts) &&
      detail::SplitUrl(resolved, resolvedParts)) {
    fuzz::Check(resolvedParts.host == baseParts.host && resolvedParts.user == baseParts.user &&
                    resolvedParts.port == baseParts.port,
                "a reference without a server moved the resolved URL to another server", resolved);
  }

  // Canonicalising flags from the mode byte: ICU_DECODE, ICU_NO_ENCODE, ICU_NO_META,
  // ICU_ENCODE_SPACES_ONLY, ICU_ENCODE_PERCENT in any mix.
  DWORD flags = 0;
  if (mode & 1) flags |= ICU_DECODE;
  if (mode & 2) flags |= ICU_NO_ENCODE;
  if (mode & 4) flags |= ICU_NO_META;
  if (mode & 8) flags |= ICU_ENCODE_SPACES_ONLY;
  if (mode & 16) flags |= ICU_ENCODE_PERCENT;
  CheckBufferRule([&](char* buffer, DWORD* length) {
    return InternetCanonicalizeUrlA(base.c_str(), buffer, length, flags);
  }, base);
  CheckBufferRule([&](char* buffer, DWORD* length) {
    return InternetCombineUrlA(base.c_str(), reference.c_str(), buffer, length, flags);
  }, resolved);
  return 0;
}
