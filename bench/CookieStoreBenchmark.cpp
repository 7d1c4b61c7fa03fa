// The native cookie store taking one response with many persistent Set-Cookie lines: the time
// the connection needs to store them and the number of times the server's cookie file is
// written (files moved into the cookie folder, counted with inotify). A reload checks that
// every cookie reached the file.
#include <sys/inotify.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "inet/CookieStore.h"
#include "inet/InternetConnection.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace inet;

constexpr const char* kServer = "bench.test";

// Counts the files moved into one folder (each replacement of a cookie file is one).
class TWriteCounter {
public:
  explicit TWriteCounter(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) (void)inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
  }
  ~TWriteCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int64_t Moves() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_MOVED_TO) ++moves_;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return moves_;
  }

private:
  int fd_;
  int64_t moves_ = 0;
};

void BM_StoreOneResponse(benchmark::State& state) {
  const int64_t count = state.range(0);
  rtl::TStringList lines;
  for (int64_t i = 0; i < count; ++i)
    lines.Add("c" + std::to_string(i) + "=v" + std::to_string(i) + "; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/");
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-cookie-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string base = pattern + "/";
  std::filesystem::create_directories(base + "cookies");
  int64_t writes = 0;
  int32_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(base + "cookies/bench_test.cookie");
    TWriteCounter counter(base + "cookies");
    state.ResumeTiming();
    {
      TInternetConnection connection(nullptr);
      connection.Cookies()->BasePath = base;
      connection.SetopCookieHandling(chNative);
      connection.SetServer(kServer);
      connection.StoreCookies("http://bench.test/", lines);
      state.PauseTiming();
      writes = counter.Moves();
      connection.Cookies()->Clear();
      connection.Cookies()->LoadFromFile();
      kept = connection.Cookies()->Count();
      connection.Cookies()->Clear();
      state.ResumeTiming();
    }
  }
  state.counters["file_writes"] = double(writes);
  state.counters["cookies_kept"] = double(kept);
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_StoreOneResponse)->Arg(200)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
