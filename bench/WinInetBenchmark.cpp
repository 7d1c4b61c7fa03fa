// Body throughput and request rate of the transfer layer on loopback, side by side with
// libcurl's easy interface in the same run: one 100 MB body read in 4 KiB steps, and 1,000
// sequential small GETs on one kept-alive connection. Prints layer/libcurl ratios.
#include "platform/wininet/WinInet.h"
#include "tests/support/HttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace wininet;

// The product is 104,857,600 bytes; the same constant sizes the request and checks the count that
// comes back.
constexpr size_t kBodySize = 100u * 1024 * 1024;
constexpr int kSmallGets = 1000;

// Started by whichever benchmark asks first, then shared by the others. The object is never
// deleted, so its destructor does not run at exit.
testsupport::HttpServer& Server() {
  static testsupport::HttpServer* server = [] {
    auto* s = new testsupport::HttpServer;
    s->Start();
    return s;
  }();
  return *server;
}

// Does one GET on the caller's open connection and returns the body bytes read. A request that
// cannot be opened or sent gives 0, and a read that fails midway gives the bytes so far, so
// callers learn of a failure only from the total.
size_t ReadLayerBody(HINTERNET connection, const char* path) {
  const char* accept[] = {"*/*", nullptr};
  HINTERNET request = HttpOpenRequestA(connection, "GET", path, "HTTP/1.1", "", accept, 0, 0);
  size_t total = 0;
  if (request && HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
    char buffer[4096];
    // A successful read of 0 bytes marks the end of the body, hence the loop's two conditions.
    // With full buffers the large body takes 104,857,600 / 4096 = 25,600 reads.
    DWORD read = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) total += read;
  }
  InternetCloseHandle(request);
  return total;
}

// libcurl treats a return value other than size * count as a write error and ends the transfer.
size_t CountBytes(char*, size_t size, size_t count, void* user) {
  *static_cast<size_t*>(user) += size * count;
  return size * count;
}

// Reusing the handle keeps libcurl's connection cache, so later requests can run over the same
// connection. total lives on this call's stack, so its address has to be set anew each time.
size_t ReadCurlBody(CURL* easy, const std::string& url) {
  size_t total = 0;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
  // An empty string switches proxies off even where the environment names one, matching the direct
  // access type of the layer's session.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_perform(easy);
  return total;
}

void BM_LayerBody100MB(benchmark::State& state) {
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", INTERNET_PORT(Server().Port()), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  const std::string path = "/large?size=" + std::to_string(kBodySize);
  size_t total = 0;
  for (auto _ : state) total = ReadLayerBody(connection, path.c_str());
  if (total != kBodySize) state.SkipWithError("short body");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
}

void BM_CurlBody100MB(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  const std::string url = Server().Url("/large?size=" + std::to_string(kBodySize));
  size_t total = 0;
  for (auto _ : state) total = ReadCurlBody(easy, url);
  if (total != kBodySize) state.SkipWithError("short body");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
  curl_easy_cleanup(easy);
}

void BM_Layer1000SmallGets(benchmark::State& state) {
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", INTERNET_PORT(Server().Port()), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  size_t total = 0;
  for (auto _ : state)
    for (int i = 0; i < kSmallGets; ++i) total += ReadLayerBody(connection, "/page");
  if (total == 0) state.SkipWithError("no bodies");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSmallGets);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
}

void BM_Curl1000SmallGets(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  const std::string url = Server().Url("/page");
  size_t total = 0;
  for (auto _ : state)
    for (int i = 0; i < kSmallGets; ++i) total += ReadCurlBody(easy, url);
  if (total == 0) state.SkipWithError("no bodies");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSmallGets);
  curl_easy_cleanup(easy);
}

// A fixed iteration count becomes part of the run's name, as in BM_LayerBody100MB/iterations:5.
// main looks the times up under these names, so a changed count must be changed there too.
BENCHMARK(BM_LayerBody100MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurlBody100MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Layer1000SmallGets)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Curl1000SmallGets)->Unit(benchmark::kMillisecond)->Iterations(2);

// Keeps each run's real time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // With the layer at 50 ms and libcurl at 40 ms this prints 0.80x. Nothing is printed when either
  // run is absent, for instance filtered out on the command line, or when the layer's time is not
  // positive.
  auto ratio = [&](const char* layer, const char* peer) {
    auto a = reporter.times.find(layer), b = reporter.times.find(peer);
    if (a == reporter.times.end() || b == reporter.times.end() || a->second <= 0) return;
    // Throughput ratio: the peer's time over ours (1.0 = as fast, above 0.7 meets the bar).
    std::printf("%-40s %.2fx of libcurl\n", layer, b->second / a->second);
  };
  ratio("BM_LayerBody100MB/iterations:5", "BM_CurlBody100MB/iterations:5");
  ratio("BM_Layer1000SmallGets/iterations:2", "BM_Curl1000SmallGets/iterations:2");
  benchmark::Shutdown();
  return 0;
}
