// Fetches a page over http or https, parses it and prints the response status and the page's
// title.
//
//   FetchTitle [--ca-file CA.pem] URL
//
// Certificates are checked against the system's store; --ca-file trusts the authorities in
// that PEM file as well (a private or test CA).
#include <tessel/html/HTMLDecoder.h>
#include <tessel/platform/wininet/WinInet.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

// The text of the page's first title element; empty when it has none.
std::string PageTitle(html::THTMLDocument& doc) {
  for (html::THTMLDOMNode* node : *doc.AllNodes) {
    auto* element = dynamic_cast<html::THTMLElement*>(node);
    if (element != nullptr && element->GetTagName() == "title") return element->GetInnerText();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--ca-file") == 0) {
    wininet::SetTrustedCaFile(argv[arg + 1]);
    arg += 2;
  }
  if (arg + 1 != argc) {
    std::fprintf(stderr, "usage: %s [--ca-file CA.pem] URL\n", argv[0]);
    return 2;
  }

  try {
    // The decoder downloads the page through its own session, connection and request when
    // its URL is set, and parses it before SetURL returns.
    html::THTMLDecoder decoder(nullptr);
    html::THTMLDocument* doc = decoder.GetDocument();
    inet::TInternetHTTPRequest* request = doc->GetLocation()->GetHTTPRequest();
    decoder.SetURL(argv[arg]);
    std::printf("status: %u\n", request->GetResponseNumber(inet::hdrStatusCode));
    std::printf("title: %s\n", PageTitle(*doc).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
