// URL cracking and creating: crack (pointer form and caller buffers) -> create -> crack again,
// and the second crack must give the parts of the first.
//
// Input: one byte of mode, then the URL (any bytes, NUL included; its length is passed). Mode
// bit 0 set: crack with ICU_DECODE and create with ICU_ESCAPE, so user name and password
// travel decoded and are escaped again; path and extra information are then compared only
// when they hold nothing that ICU_ESCAPE would escape.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/System.h"
#include "platform/wininet/Url.h"

namespace {

using namespace wininet;

struct Cracked {
  std::vector<char> scheme, host, user, password, path, extra;  // caller buffers, exact size
  URL_COMPONENTSA uc{};

  [[nodiscard]] std::string_view Part(const std::vector<char>& buffer, DWORD length) const {
    return {buffer.data(), length};
  }
  [[nodiscard]] std::string_view Scheme() const { return Part(scheme, uc.dwSchemeLength); }
  [[nodiscard]] std::string_view Host() const { return Part(host, uc.dwHostNameLength); }
  [[nodiscard]] std::string_view User() const { return Part(user, uc.dwUserNameLength); }
  [[nodiscard]] std::string_view Password() const { return Part(password, uc.dwPasswordLength); }
  [[nodiscard]] std::string_view Path() const { return Part(path, uc.dwUrlPathLength); }
  [[nodiscard]] std::string_view Extra() const { return Part(extra, uc.dwExtraInfoLength); }
};

void Point(URL_COMPONENTSA& uc, std::vector<char>* buffers, DWORD sizeOfAll) {
  char** texts[] = {&uc.lpszScheme, &uc.lpszHostName, &uc.lpszUserName,
                    &uc.lpszPassword, &uc.lpszUrlPath, &uc.lpszExtraInfo};
  DWORD* lengths[] = {&uc.dwSchemeLength, &uc.dwHostNameLength, &uc.dwUserNameLength,
                      &uc.dwPasswordLength, &uc.dwUrlPathLength, &uc.dwExtraInfoLength};
  for (int i = 0; i < 6; ++i) {
    const DWORD size = sizeOfAll != 0 ? sizeOfAll : *lengths[i];
    buffers[i].assign(size, '\x7F');
    *texts[i] = buffers[i].data();
    *lengths[i] = size;
  }
}

// Cracks into buffers of the exact size the layer asks for; false when the URL is refused.
bool CrackIntoBuffers(std::string_view url, DWORD flags, Cracked& out) {
  std::vector<char>* buffers = &out.scheme;
  out.uc = URL_COMPONENTSA{};
  out.uc.dwStructSize = sizeof(URL_COMPONENTSA);
  Point(out.uc, buffers, 1);
  if (InternetCrackUrlA(url.data(), DWORD(url.size()), flags, &out.uc)) return true;
  if (rtl::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  Point(out.uc, buffers, 0);
  fuzz::Check(InternetCrackUrlA(url.data(), DWORD(url.size()), flags, &out.uc) == TRUE,
              "crack fails with the buffer sizes it asked for", url);
  return true;
}

void CheckPointerForm(std::string_view url, const Cracked& cracked) {
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof uc;
  uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUserNameLength = 1;
  uc.dwPasswordLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = 1;
  fuzz::Check(InternetCrackUrlA(url.data(), DWORD(url.size()), 0, &uc) == TRUE,
              "pointer-form crack refuses a URL the buffer form took", url);
  const std::pair<const char*, DWORD> parts[] = {
      {uc.lpszScheme, uc.dwSchemeLength},     {uc.lpszHostName, uc.dwHostNameLength},
      {uc.lpszUserName, uc.dwUserNameLength}, {uc.lpszPassword, uc.dwPasswordLength},
      {uc.lpszUrlPath, uc.dwUrlPathLength},   {uc.lpszExtraInfo, uc.dwExtraInfoLength}};
  const std::string_view expected[] = {cracked.Scheme(), cracked.Host(), cracked.User(),
                                       cracked.Password(), cracked.Path(), cracked.Extra()};
  for (int i = 0; i < 6; ++i) {
    const auto [text, length] = parts[i];
    if (text == nullptr) {
      fuzz::Check(length == 0, "pointer form: no pointer but a length", url);
    } else {
      fuzz::Check(text >= url.data() && text + length <= url.data() + url.size(),
                  "pointer form points outside the URL", url);
    }
    fuzz::Check(std::string_view(text ? text : "", length) == expected[i],
                "pointer form and buffer form disagree", url);
  }
}

bool NeedsEscape(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const bool decode = (fuzz::TakeByte(input) & 1) != 0;
  if (input.empty()) return 0;  // a length of 0 means a NUL-terminated URL
  const std::string_view url = input;

  Cracked first;
  if (!CrackIntoBuffers(url, decode ? ICU_DECODE : 0, first)) return 0;
  if (!decode) CheckPointerForm(url, first);

  URL_COMPONENTSA record = first.uc;
  DWORD needed = 0;
  fuzz::Check(InternetCreateUrlA(&record, decode ? ICU_ESCAPE : 0, nullptr, &needed) == FALSE &&
                  rtl::GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > 0,
              "create without a buffer does not ask for one", url);
  std::vector<char> created(needed, '\x7F');
  DWORD length = needed;
  fuzz::Check(InternetCreateUrlA(&record, decode ? ICU_ESCAPE : 0, created.data(), &length) == TRUE,
              "create refuses the parts of a cracked URL", url);
  fuzz::Check(length + 1 == needed && created[length] == '\0', "create: length and NUL", url);
  const std::string_view again(created.data(), length);

  Cracked second;
  fuzz::Check(CrackIntoBuffers(again, decode ? ICU_DECODE : 0, second),
              "a created URL does not crack", again);
  fuzz::Check(second.Scheme() == first.Scheme() && second.uc.nScheme == first.uc.nScheme,
              "scheme changed in crack -> create -> crack", again);
  fuzz::Check(second.Host() == first.Host(), "host changed in crack -> create -> crack", again);
  fuzz::Check(second.User() == first.User() && second.Password() == first.Password(),
              "user or password changed in crack -> create -> crack", again);
  // A port of 0 in a record means the scheme's default, so ":0" does not survive creating.
  fuzz::Check(first.uc.nPort == 0 || second.uc.nPort == first.uc.nPort,
              "port changed in crack -> create -> crack", again);
  if (!decode || (!NeedsEscape(first.Path()) && !NeedsEscape(first.Extra()))) {
    fuzz::Check(second.Path() == first.Path(), "path changed in crack -> create -> crack", again);
    fuzz::Check(second.Extra() == first.Extra(), "extra information changed in crack -> create -> crack",
                again);
  }
  return 0;
}
