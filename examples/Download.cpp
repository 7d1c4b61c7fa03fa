// Downloads a URL into a file, with a progress line on the terminal.
//
//   Download [--ca-file CA.pem] URL FILE
#include <tessel/inet/LumoInternetAccess.h>
#include <tessel/platform/rtl/Streams.h>
#include <tessel/platform/wininet/WinInet.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--ca-file") == 0) {
    wininet::SetTrustedCaFile(argv[arg + 1]);
    arg += 2;
  }
  if (arg + 2 != argc) {
    std::fprintf(stderr, "usage: %s [--ca-file CA.pem] URL FILE\n", argv[0]);
    return 2;
  }
  const char* url = argv[arg];
  const char* fileName = argv[arg + 1];

  try {
    // A session, a connection to the server under it and a request on the connection. The
    // request goes first and the session last: a session destroys its connections.
    inet::TInternetSession session(nullptr);
    inet::TInternetConnection connection(nullptr);
    connection.SetSession(&session);
    inet::TInternetHTTPRequest request(nullptr);
    request.SetConnection(&connection);
    request.SetURL(url);  // sets the connection's scheme, server and port, and the object name

    rtl::TFileStream file(fileName, rtl::fmCreate);
    request.SetOnProgress([&](rtl::TObject*, inet::HINTERNET, uint32_t, uint32_t, uint32_t status,
                              const std::string&, rtl::TDateTime, rtl::TDateTime, long double, const std::string&) {
      if (status != inet::DownloadProgressStatus) return;
      const uint32_t total = request.GethdrContentLength();  // 0 when the server does not say
      if (total > 0)
        std::fprintf(stderr, "\r%lld of %u bytes", static_cast<long long>(file.Size()), total);
      else
        std::fprintf(stderr, "\r%lld bytes", static_cast<long long>(file.Size()));
    });
    request.Open();
    request.Execute(&file);
    std::fprintf(stderr, "\n");

    const uint32_t status = request.GetResponseNumber(inet::hdrStatusCode);
    std::printf("%s: status %u, %lld bytes written to %s\n", url, status, static_cast<long long>(file.Size()),
                fileName);
    return status >= 200 && status < 300 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\n%s: %s\n", argv[0], e.what());
    return 1;
  }
}
