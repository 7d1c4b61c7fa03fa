/*
 * Writes a failed check to stderr as printable ASCII, then ends the process.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail (%zu bytes): ", detail.size());
    for (char c : detail) {
      const auto u = static_cast<unsigned char>(c);
      // A backslash is escaped too, so the four characters \x0A print as \x5Cx0A, distinct from a
      // real LF.
      if (u >= 0x20 && u < 0x7F && c != '\\')
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02X", u);
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

}  // namespace fuzz
