// What every fuzz target shares: the entry point it defines, the check that turns a broken
// property into a finding, and the splitting of one input into several texts.
//
// A target is one file NameFuzz.cpp defining LLVMFuzzerTestOneInput, with NameFuzz.dict
// (libFuzzer dictionary) beside it, seeds in seeds/NameFuzz/ and saved findings in
// regressions/NameFuzz/; NameFuzz.corpus may list folders of the shared test corpus that seed
// it too. Under libFuzzer the entry point is driven by the fuzzer; in the normal build it is
// linked with ReplayMain.cpp, which feeds it every file of the folders it is given.
//
// A target frees everything it made on every path, so that the leak checker reports only
// leaks of the code under test. Exceptions the code under test documents (rtl::Exception and
// its kinds) are caught by the target; any other exception escapes and ends the run as a
// finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Prints what failed and aborts, so that the fuzzer saves the input and the replay fails.
[[noreturn]] void Fail(const char* what, std::string_view detail = {});

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Fail(what, detail);
}

[[nodiscard]] inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text up to the first LF (without it), removed from rest with its LF; all of rest when
// there is no LF.
[[nodiscard]] inline std::string_view TakeLine(std::string_view& rest) {
  const size_t lf = rest.find('\n');
  const std::string_view line = rest.substr(0, lf);
  rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  return line;
}

// The first byte of rest as a number, removed from rest; 0 when rest is empty.
[[nodiscard]] inline uint8_t TakeByte(std::string_view& rest) {
  if (rest.empty()) return 0;
  const auto b = static_cast<uint8_t>(rest.front());
  rest.remove_prefix(1);
  return b;
}

}  // namespace fuzz
