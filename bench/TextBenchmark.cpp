// bench_Text: string-list text split and join, and the header-field splitter, on the saved
// pages of the corpus. Each case reports bytes per second and, as the counter peak_heap, the
// peak heap of one call counted by bench/HeapCounter.h (the list or fields it builds, and any
// buffers on the way).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"
#include "platform/rtl/HttpUtils.h"
#include "platform/rtl/StringList.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

struct TPage {
  std::string Name;
  std::string Text;
};

std::vector<TPage> ReadPages() {
  std::vector<TPage> pages;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(TESSEL_CORPUS_DIR) / "pages", error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    pages.push_back({entry.path().stem().string(),
                     std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(pages.begin(), pages.end(),
            [](const TPage& a, const TPage& b) { return a.Name < b.Name; });
  return pages;
}

void SetText(benchmark::State& state, const std::string& text) {
  rtl::TStringList list;
  for (auto _ : state) {
    list.SetText(text);
    benchmark::DoNotOptimize(list.Count());
  }
  if (list.Count() == 0) state.SkipWithError("no lines");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["lines"] = list.Count();
  CountPeakHeap(state, [&] {
    rtl::TStringList counted;
    counted.SetText(text);
  });
}

void GetText(benchmark::State& state, const std::string& text) {
  rtl::TStringList list;
  list.SetText(text);
  size_t size = 0;
  for (auto _ : state) {
    const std::string joined = list.GetText();
    size = joined.size();
    benchmark::DoNotOptimize(joined.data());
  }
  // Every line comes out with CR LF, so the text is at least as long as its lines.
  if (size < size_t(list.Count()) * 2) state.SkipWithError("joined text too short");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  CountPeakHeap(state, [&] { benchmark::DoNotOptimize(list.GetText().size()); });
}

// The page's text as one long header value, split at commas and semicolons: quoted attribute
// values in the markup exercise the quote rules.
void HeaderFields(benchmark::State& state, const std::string& text) {
  rtl::TStringList fields;
  int32_t added = 0;
  for (auto _ : state) {
    fields.Clear();
    added = rtl::ExtractHeaderFields(",;", " \t", text, fields, false);
    benchmark::DoNotOptimize(added);
  }
  if (added == 0 || added != fields.Count()) state.SkipWithError("no fields");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["fields"] = added;
  CountPeakHeap(state, [&] {
    rtl::TStringList counted;
    benchmark::DoNotOptimize(rtl::ExtractHeaderFields(",;", " \t", text, counted, false));
  });
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registered benchmarks keep references to the pages; they live until main returns.
  static const std::vector<bench::TPage> pages = bench::ReadPages();
  if (pages.empty()) {
    std::printf("bench_Text: no corpus pages at %s; nothing measured\n", TESSEL_CORPUS_DIR);
    return 0;
  }
  for (const bench::TPage& page : pages) {
    benchmark::RegisterBenchmark(("StringListSetText/" + page.Name).c_str(), bench::SetText,
                                 page.Text);
    benchmark::RegisterBenchmark(("StringListGetText/" + page.Name).c_str(), bench::GetText,
                                 page.Text);
    benchmark::RegisterBenchmark(("ExtractHeaderFields/" + page.Name).c_str(),
                                 bench::HeaderFields, page.Text);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
