// bench_Decoder: the HTML decoder against gumbo and libxml2's HTML parser, in one run.
//
// Inputs: every saved page and every fragment of the corpus, read once into memory, and a
// scaling series made from each page by repeating its body content 1, 4 and 16 times inside one
// document. Each parser builds its full tree of each input and frees it; the rounds are
// interleaved (every round visits every input, and the parser that goes first turns round), a
// round's sample is the mean of enough back-to-back parses to last a few milliseconds, and the
// figure kept is the median over the rounds. Throughput is 10^6 input bytes per second. Peak heap
// is the highest heap use while one tree is built and freed, counted by the same malloc wrappers
// for every parser (bench/HeapCounter.h).
//
// Output: a table per input, a scaling table per page, then the summary lines that scripts read,
// in exactly this form:
//   ratio decoder/libxml2: X.XX     decoder throughput over libxml2's, whole corpus
//   ratio decoder/gumbo: X.XX       the same over gumbo's
//   scaling 16x/1x worst: X.XX      the worst page's time ratio 16x/1x, divided by 16
//   memory worst: X.X x input       the worst page's peak heap over its size
//   document worst: X.X x input     the worst page's finished document (the heap it holds
//                                   once loaded) over its size
//   memory large: X.X x input       the peak heap of the worst page's body repeated to 50 MB
// Whole-corpus throughput is the summed input bytes over the summed median times (pages and
// fragments); the scaling and memory figures are taken over the pages. The large page is the
// page with the worst peak heap, its body content repeated until the text reaches 50 MB; it is
// decoded once, outside the rounds. The summary ends with the bars and whether each one holds. Options: --rounds N (default 7); --filter TEXT, only the
// pages and fragments whose file name holds TEXT (the summary is then over those); --check,
// exit status 1 when a bar is missed.
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"
#include "html/dom/Document.h"
#include "html/dom/Node.h"
#include "html/parse/Parser.h"
#include "platform/rtl/Text.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Parses one input into a full tree and frees it; false when no tree was built.
using TParse = std::function<bool(std::string_view)>;

struct TParserEntry {
  std::string Name;
  TParse Parse;
};

struct TDecoderStage {
  std::string Stage;  // what the row measures: "load", "parse" or "tokenizer"
  TParse Parse;
};

TDecoderStage TokenizerPhase() {
  return {"tokenizer", [](std::string_view source) {
            // On the heap, as a document keeps its parser, so that the peak heap holds it.
            auto parser = html::THTMLParser::CreateTokenized(source);
            benchmark::DoNotOptimize(parser->Tags.Count());
            return parser->Tags.Count() > 0;
          }};
}

// Every parse phase, as the parser's constructor runs them, without a document.
TDecoderStage ParsePhases() {
  return {"parse", [](std::string_view source) {
            auto parser = std::make_unique<html::THTMLParser>(source, false, nullptr);
            benchmark::DoNotOptimize(parser->Tags.Count());
            return parser->Tags.Count() > 0;
          }};
}

// The decoder as the summary measures it, as a user decodes a text: a document with AutoParse
// on loads the text without a debug copy (tokenizer, every parse phase and the element tree),
// and the document with its tree is freed.
TDecoderStage MeasuredDecoder() {
  return {"load", [](std::string_view source) {
            auto document = html::CreateRoot<html::THTMLDocument>();
            document->SetAutoParse(true);
            document->LoadFromText(source, false);
            benchmark::DoNotOptimize(document->AllNodes->GetCount());
            return document->GetChildCount() > 0;
          }};
}

bool ParseWithGumbo(std::string_view source) {
  GumboOutput* output =
      gumbo_parse_with_options(&kGumboDefaultOptions, source.data(), source.size());
  if (!output) return false;
  const bool built = output->root != nullptr;
  benchmark::DoNotOptimize(output->root);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return built;
}

bool ParseWithLibxml2(std::string_view source) {
  htmlDocPtr doc = htmlReadMemory(source.data(), int(source.size()), nullptr, nullptr,
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                      HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  benchmark::DoNotOptimize(doc);
  if (!doc) return false;
  xmlFreeDoc(doc);
  return true;
}

void IgnoreLibxml2Message(void*, const char*, ...) {}

struct TInput {
  std::string Name;
  std::string Group;  // "page", "fragment" or "scaling"
  std::string Text;
  std::string Page;  // scaling: the page it was made from
  int Repeat = 1;
};

struct TFigures {
  double MedianSeconds = 0;
  int64_t PeakHeap = -1;
  int64_t DocumentHeap = -1;  // the decoder's finished document
};

constexpr size_t kLargePageBytes = 50'000'000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<TInput> ReadFolder(const fs::path& folder, const std::string& group,
                               const std::string& filter) {
  std::vector<TInput> inputs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().filename().string().find(filter) == std::string::npos) continue;
    inputs.push_back({entry.path().filename().string(), group, ReadFile(entry.path()), {}, 1});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const TInput& a, const TInput& b) { return a.Name < b.Name; });
  return inputs;
}

// The page with its body content (between the end of the body start tag and the body end tag)
// repeated; a page without both tags is repeated whole.
std::string RepeatBody(std::string_view page, int times) {
  const size_t open = rtl::PosText("<body", page);
  const size_t close = open ? rtl::PosText("</body", page, open) : 0;
  const size_t openEnd = open ? page.find('>', rtl::ToIndex(open)) : std::string_view::npos;
  std::string out;
  if (!open || !close || openEnd == std::string_view::npos || openEnd >= rtl::ToIndex(close)) {
    out.reserve(page.size() * size_t(times));
    for (int i = 0; i < times; ++i) out.append(page);
    return out;
  }
  const std::string_view head = page.substr(0, openEnd + 1);
  const std::string_view body = page.substr(openEnd + 1, rtl::ToIndex(close) - openEnd - 1);
  const std::string_view tail = page.substr(rtl::ToIndex(close));
  out.reserve(head.size() + body.size() * size_t(times) + tail.size());
  out.append(head);
  for (int i = 0; i < times; ++i) out.append(body);
  out.append(tail);
  return out;
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

// glibc's malloc keeps small freed blocks on fast lists and merges them only when a later
// request for a larger block comes: whatever allocates next pays for the frees before it. After
// a large tree that is tens of milliseconds, so a one-parse sample of a large input would carry
// the freeing of the parser measured before it. A sample therefore ends, inside its time, with
// such a request: each parser pays for its own frees and for no other parser's.
void SettleHeap() {
  void* block = std::malloc(4096);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

// Back-to-back parses per sample, so that a sample of a small input lasts about 20 ms.
int Iterations(const TParse& parse, std::string_view text) {
  SettleHeap();
  const auto start = TClock::now();
  parse(text);
  SettleHeap();
  const double once = std::max(Seconds(TClock::now() - start), 1e-7);
  return int(std::clamp(0.02 / once, 1.0, 100000.0));
}

double Sample(const TParse& parse, std::string_view text, int iterations) {
  // What the warm-up and the heap counts left is settled outside the time.
  SettleHeap();
  const auto start = TClock::now();
  for (int i = 0; i < iterations; ++i) parse(text);
  SettleHeap();
  return Seconds(TClock::now() - start) / iterations;
}

int64_t PeakHeap(const TParse& parse, std::string_view text) {
  if (!HeapCountingAvailable()) return -1;
  StartHeapCount();
  parse(text);
  return StopHeapCount().Peak;
}

// The heap a finished document holds: loaded as the decoder row loads it, counted before it
// is freed.
int64_t DocumentHeap(std::string_view text) {
  if (!HeapCountingAvailable()) return -1;
  StartHeapCount();
  auto document = html::CreateRoot<html::THTMLDocument>();
  document->SetAutoParse(true);
  document->LoadFromText(text, false);
  const int64_t held = StopHeapCount().Net;
  benchmark::DoNotOptimize(document->AllNodes->GetCount());
  return held;
}

double MBps(double bytes, double seconds) { return seconds > 0 ? bytes / 1e6 / seconds : 0; }

std::string HeapText(int64_t bytes) {
  char buffer[32];
  if (bytes < 0)
    std::snprintf(buffer, sizeof buffer, "n/a");
  else if (bytes >= 1000000)
    std::snprintf(buffer, sizeof buffer, "%.1f MB", double(bytes) / 1e6);
  else
    std::snprintf(buffer, sizeof buffer, "%.1f kB", double(bytes) / 1e3);
  return buffer;
}

struct TOptions {
  int Rounds = 7;
  bool Check = false;
  std::string Filter;  // only the pages and fragments whose file name holds this text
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
    } else {
      return false;
    }
  }
  return true;
}

int Run(const TOptions& options) {
  const fs::path corpus = TESSEL_CORPUS_DIR;
  std::vector<TInput> inputs = ReadFolder(corpus / "pages", "page", options.Filter);
  const size_t pageCount = inputs.size();
  std::vector<TInput> fragments = ReadFolder(corpus / "fragments", "fragment", options.Filter);
  if (inputs.empty() && fragments.empty()) {
    std::printf("bench_Decoder: no corpus at %s; nothing measured\n", corpus.c_str());
    return 0;
  }
  const size_t corpusCount = pageCount + fragments.size();
  std::move(fragments.begin(), fragments.end(), std::back_inserter(inputs));
  for (size_t p = 0; p < pageCount; ++p) {
    for (int times : {1, 4, 16}) {
      inputs.push_back({inputs[p].Name + " body x" + std::to_string(times), "scaling",
                        RepeatBody(inputs[p].Text, times), inputs[p].Name, times});
    }
  }

  const TDecoderStage decoder = MeasuredDecoder();
  std::vector<TParserEntry> parsers = {{"gumbo", ParseWithGumbo},
                                       {"libxml2", ParseWithLibxml2},
                                       {"decoder (" + decoder.Stage + ")", decoder.Parse}};
  const size_t decoderIndex = 2;
  parsers.push_back({"parse phases", ParsePhases().Parse});
  parsers.push_back({"tokenizer phase", TokenizerPhase().Parse});

  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, IgnoreLibxml2Message);

  // Warm-up, a check that a tree is built, calibration and one counted tree per input and
  // parser.
  std::vector<std::vector<int>> iterations(inputs.size(), std::vector<int>(parsers.size()));
  std::vector<std::vector<TFigures>> figures(inputs.size(),
                                             std::vector<TFigures>(parsers.size()));
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (size_t p = 0; p < parsers.size(); ++p) {
      if (!parsers[p].Parse(inputs[i].Text))
        std::printf("warning: %s built no tree of %s\n", parsers[p].Name.c_str(),
                    inputs[i].Name.c_str());
      iterations[i][p] = Iterations(parsers[p].Parse, inputs[i].Text);
      figures[i][p].PeakHeap = PeakHeap(parsers[p].Parse, inputs[i].Text);
    }
    figures[i][decoderIndex].DocumentHeap = DocumentHeap(inputs[i].Text);
  }

  std::vector<std::vector<std::vector<double>>> samples(
      inputs.size(), std::vector<std::vector<double>>(parsers.size()));
  for (int round = 0; round < options.Rounds; ++round) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      for (size_t k = 0; k < parsers.size(); ++k) {
        const size_t p = (k + size_t(round)) % parsers.size();
        samples[i][p].push_back(Sample(parsers[p].Parse, inputs[i].Text, iterations[i][p]));
      }
    }
  }
  for (size_t i = 0; i < inputs.size(); ++i)
    for (size_t p = 0; p < parsers.size(); ++p)
      figures[i][p].MedianSeconds = Median(samples[i][p]);

  std::printf("Decoder against gumbo %s and libxml2 %s: %d rounds, medians; decoder stage "
              "measured: %s\n",
              TESSEL_GUMBO_VERSION, LIBXML_DOTTED_VERSION, options.Rounds, decoder.Stage.c_str());
  for (size_t i = 0; i < corpusCount; ++i) {
    const TInput& input = inputs[i];
    std::printf("\n%s (%s, %zu bytes)\n", input.Name.c_str(), input.Group.c_str(),
                input.Text.size());
    std::printf("  %-22s %12s %10s %12s %9s\n", "parser", "median ms", "MB/s", "peak heap",
                "x input");
    for (size_t p = 0; p < parsers.size(); ++p) {
      const TFigures& f = figures[i][p];
      std::printf("  %-22s %12.3f %10.2f %12s %9.1f\n", parsers[p].Name.c_str(),
                  f.MedianSeconds * 1e3, MBps(double(input.Text.size()), f.MedianSeconds),
                  HeapText(f.PeakHeap).c_str(),
                  f.PeakHeap < 0 ? 0.0 : double(f.PeakHeap) / double(input.Text.size()));
    }
    const int64_t held = figures[i][decoderIndex].DocumentHeap;
    std::printf("  %-22s %12s %10s %12s %9.1f\n", "decoder document", "", "", HeapText(held).c_str(),
                held < 0 ? 0.0 : double(held) / double(input.Text.size()));
  }

  // Scaling: per page and parser, the times of 1x, 4x and 16x the body, and (16x/1x)/16.
  std::printf("\nScaling (body content repeated; last column: time 16x / time 1x / 16)\n");
  std::printf("  %-22s %-22s %10s %10s %10s %8s\n", "page", "parser", "1x ms", "4x ms",
              "16x ms", "16x/1x");
  double worstScaling = 0;
  std::string worstScalingPage;
  for (size_t s = corpusCount; s + 2 < inputs.size(); s += 3) {
    for (size_t p = 0; p < parsers.size(); ++p) {
      const double t1 = figures[s][p].MedianSeconds;
      const double t4 = figures[s + 1][p].MedianSeconds;
      const double t16 = figures[s + 2][p].MedianSeconds;
      const double scaling = t1 > 0 ? t16 / t1 / 16 : 0;
      std::printf("  %-22s %-22s %10.3f %10.3f %10.3f %8.2f\n", inputs[s].Page.c_str(),
                  parsers[p].Name.c_str(), t1 * 1e3, t4 * 1e3, t16 * 1e3, scaling);
      if (p == decoderIndex && scaling > worstScaling) {
        worstScaling = scaling;
        worstScalingPage = inputs[s].Page;
      }
    }
  }

  std::vector<double> corpusSeconds(parsers.size(), 0);
  double corpusBytes = 0;
  for (size_t i = 0; i < corpusCount; ++i) {
    corpusBytes += double(inputs[i].Text.size());
    for (size_t p = 0; p < parsers.size(); ++p) corpusSeconds[p] += figures[i][p].MedianSeconds;
  }
  double worstMemory = 0;
  std::string worstMemoryPage;
  double worstDocument = 0;
  std::string worstDocumentPage;
  for (size_t i = 0; i < pageCount; ++i) {
    const double times =
        double(figures[i][decoderIndex].PeakHeap) / double(inputs[i].Text.size());
    if (times > worstMemory) {
      worstMemory = times;
      worstMemoryPage = inputs[i].Name;
    }
    const double held =
        double(figures[i][decoderIndex].DocumentHeap) / double(inputs[i].Text.size());
    if (held > worstDocument) {
      worstDocument = held;
      worstDocumentPage = inputs[i].Name;
    }
  }

  // The large page: the body of the page with the worst peak heap repeated to 50 MB, decoded
  // once.
  double largeMemory = 0;
  if (pageCount > 0) {
    size_t source = 0;
    for (size_t i = 1; i < pageCount; ++i)
      if (inputs[i].Name == worstMemoryPage) source = i;
    const std::string_view page = inputs[source].Text;
    const std::string once = RepeatBody(page, 1);
    const std::string twice = RepeatBody(page, 2);
    const size_t body = twice.size() > once.size() ? twice.size() - once.size() : once.size();
    const int times = int(std::max<size_t>(1, (kLargePageBytes - std::min(kLargePageBytes, once.size()) + body - 1) / body + 1));
    const std::string large = RepeatBody(page, times);
    const auto start = TClock::now();
    const int64_t peak = PeakHeap(decoder.Parse, large);
    const double seconds = Seconds(TClock::now() - start);
    largeMemory = peak < 0 ? 0 : double(peak) / double(large.size());
    std::printf("\nLarge page: %s body x%d (%zu bytes), decoder (load) once: %.3f s, peak heap %s, "
                "%.1f x input\n",
                inputs[source].Name.c_str(), times, large.size(), seconds, HeapText(peak).c_str(),
                largeMemory);
  }

  std::printf("\nWhole corpus: %zu inputs (%zu pages, %zu fragments), %.0f bytes\n",
              corpusCount, pageCount, corpusCount - pageCount, corpusBytes);
  for (size_t p = 0; p < parsers.size(); ++p)
    std::printf("  %-22s %10.2f MB/s\n", parsers[p].Name.c_str(),
                MBps(corpusBytes, corpusSeconds[p]));
  const double decoderRate = MBps(corpusBytes, corpusSeconds[decoderIndex]);
  const double ratioLibxml2 = decoderRate / MBps(corpusBytes, corpusSeconds[1]);
  const double ratioGumbo = decoderRate / MBps(corpusBytes, corpusSeconds[0]);
  std::printf("ratio decoder/libxml2: %.2f\n", ratioLibxml2);
  std::printf("ratio decoder/gumbo: %.2f\n", ratioGumbo);
  std::printf("scaling 16x/1x worst: %.2f\n", worstScaling);
  if (HeapCountingAvailable()) {
    std::printf("memory worst: %.1f x input\n", worstMemory);
    std::printf("document worst: %.1f x input\n", worstDocument);
    std::printf("memory large: %.1f x input\n", largeMemory);
  } else {
    std::printf("memory worst: n/a (heap counting is off under a sanitizer)\n");
  }
  std::printf("worst scaling page: %s; worst memory page: %s; worst document page: %s\n",
              worstScalingPage.empty() ? "n/a" : worstScalingPage.c_str(),
              worstMemoryPage.empty() ? "n/a" : worstMemoryPage.c_str(),
              worstDocumentPage.empty() ? "n/a" : worstDocumentPage.c_str());

  const bool throughputLibxml2 = ratioLibxml2 >= 1.0;
  const bool throughputGumbo = ratioGumbo >= 2.0;
  const bool scalingHolds = worstScaling <= 20.0 / 16.0;
  const bool memoryHolds = HeapCountingAvailable() && worstMemory <= 15.0;
  const bool documentHolds = HeapCountingAvailable() && worstDocument <= 10.0;
  const bool largeHolds = HeapCountingAvailable() && largeMemory <= 15.0;
  const auto verdict = [](bool holds) { return holds ? "holds" : "MISSED"; };
  std::printf("bar throughput >= 1.00 x libxml2: %s\n", verdict(throughputLibxml2));
  std::printf("bar throughput >= 2.00 x gumbo: %s\n", verdict(throughputGumbo));
  std::printf("bar scaling 16x input <= 20x time on every page: %s\n", verdict(scalingHolds));
  std::printf("bar memory <= 15.0 x input on every page: %s\n",
              HeapCountingAvailable() ? verdict(memoryHolds) : "not measured");
  std::printf("bar document <= 10.0 x input on every page: %s\n",
              HeapCountingAvailable() ? verdict(documentHolds) : "not measured");
  std::printf("bar memory <= 15.0 x input on the 50 MB page: %s\n",
              HeapCountingAvailable() ? verdict(largeHolds) : "not measured");
  std::printf("(bars apply to the whole decode; measured stage: %s)\n", decoder.Stage.c_str());

  xmlCleanupParser();
  const bool allHold =
      throughputLibxml2 && throughputGumbo && scalingHolds && memoryHolds && documentHolds && largeHolds;
  return options.Check && !allHold ? 1 : 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::TOptions options;
  if (!bench::ReadOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--filter TEXT] [--check]\n", argv[0]);
    return 2;
  }
  return bench::Run(options);
}
