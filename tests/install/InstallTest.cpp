// The installed copy as a user meets it: this build is installed into a temporary prefix, the
// programs in examples/ are configured as a project of their own that finds the library
// through find_package(Tessel), built, and run against the local HTTP and HTTPS servers; one
// of them is also compiled by hand with the flags of tessel.pc. A project that adds the
// sources with add_subdirectory is configured too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessel/Version.h"
#include "tests/support/Certificates.h"
#include "tests/support/HttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::HttpServer;
using testsupport::TempDir;

constexpr const char* kShopPage =
    "<html><head><title>Tessel Test Shop</title></head>\n"
    "<body><h1>Shop</h1>\n"
    "<a href=\"/about\">About us</a> <a href=\"https://example.invalid/help\">Help</a>\n"
    "<form method=\"post\" action=\"/order\">\n"
    "<input type=\"text\" name=\"item\" value=\"tea\">\n"
    "<input type=\"hidden\" name=\"token\" value=\"t1\">\n"
    "<select name=\"size\"><option value=\"s\">small<option value=\"l\" selected=\"true\">large</select>\n"
    "<input type=\"submit\" value=\"Order\">\n"
    "</form></body></html>\n";

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunResult {
  int status = -1;  // the exit status; -1 when the program could not start or was killed
  std::string out;
  std::string err;
  std::string log;  // the command line, the exit status and both outputs, for failure messages
};

// Runs a program (looked up in PATH) with its standard output and error in files of work.
RunResult RunProgram(const TempDir& work, const std::vector<std::string>& args) {
  static int serial = 0;
  const std::string base = work / ("run" + std::to_string(++serial));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  RunResult result;
  result.log = "$";
  for (const std::string& arg : args) result.log += " " + arg;
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.log += "\ncannot start " + args[0] + "\n";
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadFile(base + ".out");
  result.err = ReadFile(base + ".err");
  result.log += "\nexit status " + std::to_string(result.status) + "\n--- stdout\n" + result.out + "--- stderr\n" +
                result.err + "---\n";
  return result;
}


// Installs the build and builds the examples against it, once per process.
struct InstalledCopy {
  InstalledCopy() {
    prefix = work / "prefix";
    build = work / "examples";
    const std::vector<std::vector<std::string>> steps = {
        {TESSEL_CMAKE_COMMAND, "--install", TESSEL_BINARY_DIR, "--prefix", prefix},
        {TESSEL_CMAKE_COMMAND, "-S", TESSEL_EXAMPLES_DIR, "-B", build, "-G", TESSEL_GENERATOR,
         "-DCMAKE_BUILD_TYPE=" TESSEL_BUILD_TYPE, "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
         "-DCMAKE_PREFIX_PATH=" + prefix},
        {TESSEL_CMAKE_COMMAND, "--build", build},
    };
    for (const auto& step : steps) {
      const RunResult r = RunProgram(work, step);
      log += r.log;
      if (r.status != 0) return;
    }
    ok = true;
  }

  [[nodiscard]] std::string Example(const std::string& name) const { return build + "/" + name; }

  TempDir work;
  std::string prefix;
  std::string build;
  std::string log;
  bool ok = false;
};

const InstalledCopy& Installed() {
  static const InstalledCopy copy;
  return copy;
}

class InstalledCopyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    http_ = new HttpServer();
    https_ = new HttpServer(testsupport::SharedPki().good);
    for (HttpServer* server : {http_, https_}) {
      server->Routes().Get("/shop", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kShopPage, "text/html");
      });
      server->Start();
    }
  }
  static void TearDownTestSuite() {
    delete http_;
    delete https_;
  }

  void SetUp() override { ASSERT_TRUE(Installed().ok) << Installed().log; }

  // Runs an example (FetchTitle, Download) with its own temporary folder for debug copies.
  RunResult RunExample(const std::vector<std::string>& args) {
    std::vector<std::string> full = args;
    full[0] = Installed().Example(args[0]);
    return RunProgram(scratch_, full);
  }

  TempDir scratch_;
  testsupport::ScopedEnv debugDir_{"TESSEL_DEBUG_DIR", scratch_.Path()};
  static HttpServer* http_;
  static HttpServer* https_;
};

HttpServer* InstalledCopyTest::http_ = nullptr;
HttpServer* InstalledCopyTest::https_ = nullptr;

TEST_F(InstalledCopyTest, InstallsHeadersLibrariesPackageAndPkgConfigFile) {
  const std::string prefix = Installed().prefix;
  for (const char* file : {"include/tessel/html/HTMLDecoder.h", "include/tessel/html/dom/Document.h",
                           "include/tessel/inet/LumoInternetAccess.h",
                           "include/tessel/platform/rtl/Streams.h", "include/tessel/platform/wininet/WinInet.h",
                           "include/tessel/Version.h", TESSEL_INSTALL_LIBDIR "/cmake/Tessel/TesselConfig.cmake",
                           TESSEL_INSTALL_LIBDIR "/cmake/Tessel/TesselConfigVersion.cmake",
                           TESSEL_INSTALL_LIBDIR "/pkgconfig/tessel.pc"}) {
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  }
  // Only the four layers are installed: no tests, demo or fixtures.
  EXPECT_FALSE(fs::exists(prefix + "/include/tessel/platform/gui"));
  EXPECT_FALSE(fs::exists(prefix + "/include/tessel/tests"));
}

TEST_F(InstalledCopyTest, ListLinksShowsTheLinksAndFormsOfAFile) {
  scratch_.Write("shop.html", kShopPage);
  const RunResult r = RunExample({"ListLinks", scratch_ / "shop.html"});
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.out,
            "links: 2\n"
            "  /about  \"About us\"\n"
            "  https://example.invalid/help  \"Help\"\n"
            "forms: 1\n"
            "  post /order\n"
            "    THTMLEditBox name=item value=tea\n"
            "    THTMLHiddenFormVar name=token value=t1\n"
            "    THTMLSelect name=size value=l\n"
            "    THTMLSubmitButton name= value=Order\n");
  EXPECT_EQ(RunExample({"ListLinks", scratch_ / "missing.html"}).status, 1);
}

TEST_F(InstalledCopyTest, FetchTitleGivesStatusAndTitleOverHttpAndHttps) {
  const std::string caFile = testsupport::SharedPki().caFile;
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Row rows[] = {
      {"http", {"FetchTitle", http_->Url("/shop")}, 0, "status: 200\ntitle: Tessel Test Shop\n"},
      {"http, not found", {"FetchTitle", http_->Url("/status/404")}, 0, "status: 404\ntitle: \n"},
      {"https, CA given", {"FetchTitle", "--ca-file", caFile, https_->Url("/shop")}, 0,
       "status: 200\ntitle: Tessel Test Shop\n"},
      // Without the CA the certificate is refused: verification stays on.
      {"https, CA not given", {"FetchTitle", https_->Url("/shop")}, 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult r = RunExample(row.args);
    EXPECT_EQ(r.status, row.status) << r.log;
    EXPECT_EQ(r.out, row.out) << r.log;
    if (row.status != 0) {
      EXPECT_NE(r.err.find("Code: 12045."), std::string::npos) << r.log;  // the CA is unknown
    }
  }
}

TEST_F(InstalledCopyTest, DownloadWritesTheBodyWithAProgressLine) {
  const std::string caFile = testsupport::SharedPki().caFile;
  constexpr size_t kSize = 300000;
  for (HttpServer* server : {http_, https_}) {
    SCOPED_TRACE(server->Url("/"));
    const std::string file = scratch_ / (server->Secure() ? "https.bin" : "http.bin");
    const std::string url = server->Url("/large?size=" + std::to_string(kSize));
    const RunResult r = RunExample({"Download", "--ca-file", caFile, url, file});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.out, url + ": status 200, 300000 bytes written to " + file + "\n");
    EXPECT_NE(r.err.find("\r300000 of 300000 bytes\n"), std::string::npos);
    EXPECT_TRUE(ReadFile(file) == testsupport::PatternBody(kSize));
  }
}

TEST_F(InstalledCopyTest, PkgConfigFileBuildsAProgramByHand) {
  const std::string pcDir = Installed().prefix + "/" TESSEL_INSTALL_LIBDIR "/pkgconfig";
  const std::string program = scratch_ / "ListLinks";
  testsupport::ScopedEnv pkgConfigPath("PKG_CONFIG_PATH", pcDir);
  const RunResult version = RunProgram(scratch_, {"pkg-config", "--modversion", "tessel"});
  EXPECT_EQ(version.out, TESSEL_VERSION "\n");
  const std::vector<std::string> compile = {
      "sh", "-c",
      TESSEL_CXX_COMPILER " -std=c++20 -o " + program + " " TESSEL_EXAMPLES_DIR "/ListLinks.cpp"
      " $(pkg-config --cflags --libs tessel)"};
  const RunResult built = RunProgram(scratch_, compile);
  ASSERT_EQ(built.status, 0) << built.log;
  scratch_.Write("page.html", "<p><a href=\"x.html\">x</a>");
  // Shared libraries in a prefix of their own are found through the loader's search path.
  testsupport::ScopedEnv libraryPath("LD_LIBRARY_PATH", Installed().prefix + "/" TESSEL_INSTALL_LIBDIR);
  const RunResult r = RunProgram(scratch_, {program, scratch_ / "page.html"});
  EXPECT_EQ(r.out, "links: 1\n  x.html  \"x\"\nforms: 0\n") << r.log;
}

// What a project that adds the sources gets: the four libraries under their Tessel:: names,
// no target without the project's prefix, no tests, and its own (empty) build type.
TEST_F(InstalledCopyTest, AProjectThatAddsTheSourcesGetsOnlyThePrefixedLibraries) {
  scratch_.Write("CMakeLists.txt",
                 "cmake_minimum_required(VERSION 3.25)\n"
                 "project(Consumer LANGUAGES CXX)\n"
                 "enable_testing()\n"
                 "add_subdirectory(" TESSEL_SOURCE_DIR " tessel)\n"
                 "function(check dir)\n"
                 "  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)\n"
                 "  foreach(t ${targets})\n"
                 "    if(NOT t MATCHES \"^tessel_\")\n"
                 "      message(SEND_ERROR \"target without the prefix: ${t}\")\n"
                 "    endif()\n"
                 "  endforeach()\n"
                 "  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)\n"
                 "  foreach(s ${subs})\n"
                 "    check(${s})\n"
                 "  endforeach()\n"
                 "endfunction()\n"
                 "check(" TESSEL_SOURCE_DIR ")\n"
                 "foreach(t Tessel::rtl Tessel::wininet Tessel::inet Tessel::html)\n"
                 "  if(NOT TARGET ${t})\n"
                 "    message(SEND_ERROR \"missing: ${t}\")\n"
                 "  endif()\n"
                 "endforeach()\n"
                 "message(STATUS \"build type: [${CMAKE_BUILD_TYPE}]\")\n");
  const std::string build = scratch_ / "build";
  const RunResult configured = RunProgram(scratch_, {TESSEL_CMAKE_COMMAND, "-S", scratch_.Path(), "-B", build, "-G",
                                                     TESSEL_GENERATOR, "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER});
  ASSERT_EQ(configured.status, 0) << configured.log;
  EXPECT_NE(configured.out.find("build type: []"), std::string::npos) << configured.log;
  const RunResult tests = RunProgram(scratch_, {TESSEL_CTEST_COMMAND, "--test-dir", build, "-N"});
  EXPECT_NE(tests.out.find("Total Tests: 0"), std::string::npos) << tests.log;
}

}  // namespace
