// bench_Hostile: how the decoder's time grows on pages made to be slow.
//
// Each shape is a page built from one small piece repeated n times, measured at n, 2n and 4n:
// - attributes: one tag with n attributes; the outer HTML of the loaded document;
// - stray end tags: n end tags that close nothing; the load;
// - misnested: "<b><i></b></i>" n times; the load;
// - table cells: one table of n cells with text, ten to a row, each closed by its end tag;
//   the load;
// - table cell text: the same with no end tags, so that each cell's text runs to the next
//   cell; the load, then the free.
// A row's figure is the least time over the rounds (each round makes a fresh document). The
// process keeps the memory it has freed instead of handing it back to the system after every
// round (malloc's trim and mmap thresholds raised), so that a round times the decoder and not
// the system clearing fresh pages for it: with the default thresholds every large page's tree
// is built in newly mapped memory, and that cost grows faster than the page on the first
// doubling that leaves the processor's caches, which reads as a ratio near 2.8 for work whose
// instruction count doubles exactly.
// doubling ratio of a step is its time over the previous step's; sound behaviour (linear or
// n log n) keeps every ratio at most 2.5. The indentation that the re-formatting writer gives
// a tree nested n deep is quadratic in size by definition and is not measured.
//
// Output: one line per shape and size, then per shape the line scripts read,
//   doubling <shape>: X.XX X.XX     the ratios 2n/n and 4n/2n
// and last whether the bar holds. Options: --rounds N (default 5); --filter TEXT, only the
// shapes whose name holds TEXT; --scale F, every n multiplied by F (a quick look: 0.1);
// --check, exit status 1 when a ratio is above 2.5.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

#include "html/dom/Document.h"
#include "html/dom/Node.h"
#include "platform/rtl/Text.h"

namespace bench {
namespace {

using TClock = std::chrono::steady_clock;
using html::THTMLDocument;
using html::TNodePtr;

constexpr double kBar = 2.5;

// A page of n pieces.
using TMakePage = std::function<std::string(int32_t n)>;
// Times one measured step on a page; the document is made and loaded by the caller when the
// step is not the load itself.
using TMeasure = std::function<double(const std::string& page)>;

struct TShape {
  const char* Name;
  int32_t N;
  TMakePage Page;
  TMeasure Measure;
};

double Seconds(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

TNodePtr<THTMLDocument> NewDocument() {
  auto doc = html::CreateRoot<THTMLDocument>();
  doc->SetAutoParse(true);
  return doc;
}

std::string Repeat(std::string_view head, std::string_view piece, int32_t n, std::string_view tail) {
  std::string page(head);
  page.reserve(head.size() + piece.size() * size_t(n) + tail.size());
  for (int32_t i = 0; i < n; ++i) page.append(piece);
  page.append(tail);
  return page;
}

std::string AttributesPage(int32_t n) {
  std::string page = "<html><body><p";
  for (int32_t i = 0; i < n; ++i) page.append(" a").append(std::to_string(i)).append("=v");
  page.append(">x</p></body></html>");
  return page;
}

// n cells with text, ten to a row; closed ones end with </td>, open ones at the next cell.
std::string TablePage(int32_t n, bool closed) {
  std::string page = "<html><body><table>";
  for (int32_t i = 0; i < n; ++i) {
    if (i % 10 == 0) page.append("<tr>");
    page.append("<td>cell ").append(std::to_string(i));
    if (closed) page.append("</td>");
  }
  page.append("</table></body></html>");
  return page;
}

double TimeLoad(const std::string& page) {
  auto doc = NewDocument();
  const auto start = TClock::now();
  doc->LoadFromText(page, false);
  const double seconds = Seconds(start);
  if (doc->GetChildCount() == 0) std::printf("warning: a load built no tree\n");
  return seconds;
}

double TimeOuterHTML(const std::string& page) {
  auto doc = NewDocument();
  doc->LoadFromText(page, false);
  const auto start = TClock::now();
  const std::string html = doc->GetOuterHTML();
  const double seconds = Seconds(start);
  if (html.size() < page.size() / 2) std::printf("warning: the outer HTML lost text\n");
  return seconds;
}

double TimeFree(const std::string& page) {
  auto doc = NewDocument();
  doc->LoadFromText(page, false);
  const auto start = TClock::now();
  doc.reset();
  return Seconds(start);
}

std::vector<TShape> Shapes() {
  return {
      {"attributes outer HTML", 10000, AttributesPage, TimeOuterHTML},
      {"stray end tags load", 50000,
       [](int32_t n) { return Repeat("<html><body><p>x", "</i>", n, "</p></body></html>"); }, TimeLoad},
      {"misnested load", 50000,
       [](int32_t n) { return Repeat("<html><body>", "<b><i></b></i>", n, "</body></html>"); }, TimeLoad},
      {"table cells load", 50000, [](int32_t n) { return TablePage(n, true); }, TimeLoad},
      {"table cell text load", 50000, [](int32_t n) { return TablePage(n, false); }, TimeLoad},
      {"table cell text free", 50000, [](int32_t n) { return TablePage(n, false); }, TimeFree},
  };
}

struct TOptions {
  int32_t Rounds = 5;
  std::string Filter;
  double Scale = 1.0;
  bool Check = false;
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--filter" && i + 1 < argc) {
      options.Filter = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      int32_t rounds = 0;
      if (!rtl::TryStrToInt(argv[++i], rounds) || rounds < 1) return false;
      options.Rounds = rounds;
    } else if (arg == "--scale" && i + 1 < argc) {
      options.Scale = std::atof(argv[++i]);
      if (!(options.Scale > 0)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  TOptions options;
  if (!ReadOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_Hostile [--rounds N] [--filter TEXT] [--scale F] [--check]\n");
    return 2;
  }
  // Freed memory stays in the process between rounds (see the header).
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  std::printf("Hostile pages: least time of %d rounds; doubling ratio = time / time at half the size\n",
              options.Rounds);
  std::printf("  %-24s %10s %12s %10s\n", "shape", "n", "seconds", "ratio");
  bool holds = true;
  std::vector<std::string> summary;
  for (const TShape& shape : Shapes()) {
    if (!options.Filter.empty() && std::string_view(shape.Name).find(options.Filter) == std::string_view::npos)
      continue;
    const int32_t base = std::max<int32_t>(1, int32_t(double(shape.N) * options.Scale));
    double previous = 0;
    std::string line = std::string("doubling ") + shape.Name + ":";
    for (int32_t step = 0; step < 3; ++step) {
      const int32_t n = base << step;
      const std::string page = shape.Page(n);
      double best = 0;
      for (int32_t r = 0; r < options.Rounds; ++r) {
        const double t = shape.Measure(page);
        if (r == 0 || t < best) best = t;
      }
      char ratio[32] = "";
      if (step > 0) {
        const double q = best / std::max(previous, 1e-9);
        std::snprintf(ratio, sizeof ratio, "%.2f", q);
        line.append(" ").append(ratio);
        if (q > kBar) holds = false;
      }
      std::printf("  %-24s %10d %12.4f %10s\n", shape.Name, n, best, ratio);
      std::fflush(stdout);
      previous = best;
    }
    summary.push_back(line);
  }
  for (const std::string& line : summary) std::printf("%s\n", line.c_str());
  std::printf("bar doubling ratio <= %.1f on every shape: %s\n", kBar, holds ? "holds" : "MISSED");
  return options.Check && !holds ? 1 : 0;
}
