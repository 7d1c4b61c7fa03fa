// Decodes an HTML file and lists its links and its forms with their controls.
//
//   ListLinks page.html
#include <tessel/html/HTMLDecoder.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  // The document owns its element tree; LoadFromText parses at once (no debug copy).
  auto doc = html::CreateRoot<html::THTMLDocument>();
  doc->LoadFromText(text, false);

  std::printf("links: %d\n", doc->Anchors->GetCount());
  for (html::THTMLDOMNode* node : *doc->Anchors) {
    auto* anchor = static_cast<html::THTMLElement*>(node);
    std::printf("  %s  \"%s\"\n", anchor->GetAttribute("href").c_str(), anchor->GetInnerText().c_str());
  }

  std::printf("forms: %d\n", doc->GetFormCount());
  for (int32_t i = 0; i < doc->GetFormCount(); ++i) {
    html::THTMLForm* form = doc->Forms->GetForm(i);
    std::printf("  %s %s\n", form->GetAttribute("method").c_str(), form->GetAttribute("action").c_str());
    for (html::THTMLDOMNode* node : *form->Controls) {
      auto* control = static_cast<html::THTMLFormControl*>(node);
      std::printf("    %s name=%s value=%s\n", control->ClassName(), control->GetName().c_str(),
                  control->GetValue().c_str());
    }
  }
  return 0;
}
