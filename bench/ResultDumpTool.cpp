// tool_ResultDump: everything a user can see of loading each input, as one text, so that a
// change meant only to make the decoder faster or smaller can be shown to change no result.
//
//   tool_ResultDump OUT-FILE INPUT...
//
// Each input is a file; a .dat file of tree-construction cases gives one input per #data
// section. Every input is loaded twice, with problem comments off and on; each load writes the
// reports (timings left out) and progress reports as they come, the element tree (class, line
// and column, leading texts, tag number and name, attributes, inner HTML text, pulled line count,
// lines, own text), the node count, the outer HTML in both writer modes and the inner text; then
// the body's inner HTML is set from the input (its first 200,000 bytes) and the body is written
// again. Run it before and after a change over the same inputs and compare the two files
// (`cmp`); `make bench` builds it into build-bench/bench/.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "html/dom/Document.h"
#include "html/dom/Element.h"
#include "html/dom/Node.h"
#include "html/dom/NodeCollection.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace html;

constexpr size_t kInnerHTMLLimit = 200000;

std::string out;

void Put(const std::string& line) {
  out += line;
  out += '\n';
}

// A document that also writes its progress reports.
class TDumpedDocument : public THTMLDocument {
public:
  void DoProgress(const std::string& text, int64_t progress, int64_t maximum) override {
    Put("progress " + text + " " + std::to_string(progress) + "/" + std::to_string(maximum));
    THTMLDocument::DoProgress(text, progress, maximum);
  }
};

// The tree below node, one line per node, indented by depth; iterative, so any depth is safe.
void PutTree(THTMLDOMNode* root) {
  std::vector<std::pair<THTMLDOMNode*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    std::string line(size_t(depth), ' ');
    line += node->ClassName();
    line += " L" + std::to_string(node->Line) + ":" + std::to_string(node->Column);
    line += " lead[" + node->LeadingText + "] close[" + node->CloseLeadingText + "]";
    if (auto* e = dynamic_cast<THTMLElement*>(node)) {
      line += " t" + std::to_string(e->TagType) + " name[" + e->TagName + "] tn[" + e->GetTagName() + "]";
      line += " attrs[" + e->Attributes->GetText() + "]";
      line += " inner[" + e->InnerHTMLText + "] pulled" + std::to_string(e->PulledLineCount);
      if (e->Lines) line += " lines[" + e->Lines->GetText() + "]";
      line += " text[" + e->GetText() + "]";
    }
    Put(line);
    for (int32_t i = node->GetChildCount(); i-- > 0;)
      pending.emplace_back(node->ChildNodes->GetItem(i), depth + 1);
  }
}

void DumpLoad(const std::string& name, const std::string& source, bool comments) {
  Put("=== " + name + (comments ? " (comments)" : ""));
  auto doc = CreateRoot<TDumpedDocument>();
  doc->AddParsingErrorComments = comments;
  doc->OnParsingError = [](THTMLParsedTag*, const std::string& message, int32_t code, int32_t line,
                           int32_t column, bool&) {
    const std::string_view timing = " msec(s)";
    if (code == 0 && message.size() > timing.size() &&
        message.compare(message.size() - timing.size(), timing.size(), timing) == 0)
      return;
    Put("report " + std::to_string(code) + " " + std::to_string(line) + ":" +
        std::to_string(column) + " " + message);
  };
  doc->SetAutoParse(true);
  try {
    doc->LoadFromText(source, false);
  } catch (const std::exception& e) {
    Put(std::string("load raised ") + e.what());
  }
  PutTree(doc.get());
  Put("nodes " + std::to_string(doc->AllNodes->GetCount()));
  doc->ReFormatOutputHTML = true;
  Put("outer (re-formatted) " + doc->GetOuterHTML());
  doc->ReFormatOutputHTML = false;
  Put("outer (faithful) " + doc->GetOuterHTML());
  Put("inner text " + doc->GetInnerText());
  if (THTMLElement* body = doc->GetBody()) {
    try {
      body->SetInnerHTML(source.substr(0, kInnerHTMLLimit));
    } catch (const std::exception& e) {
      Put(std::string("inner HTML raised ") + e.what());
    }
    Put("-- body after its inner HTML was set");
    PutTree(body);
    doc->ReFormatOutputHTML = true;
    Put("body outer " + body->GetOuterHTML());
  }
}

// The inputs a file gives: itself, or one per #data section of a tree-construction file.
void AddInputs(const std::string& fileName, std::vector<std::pair<std::string, std::string>>& inputs) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tool_ResultDump: cannot read %s\n", fileName.c_str());
    return;
  }
  std::stringstream text;
  text << file.rdbuf();
  if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, ".dat") != 0) {
    inputs.emplace_back(fileName, text.str());
    return;
  }
  std::string line, data;
  bool inData = false;
  int n = 0;
  auto finish = [&] {
    if (inData) inputs.emplace_back(fileName + "#" + std::to_string(n++), data);
    data.clear();
    inData = false;
  };
  while (std::getline(text, line)) {
    if (line == "#data") {
      finish();
      inData = true;
    } else if (inData && !line.empty() && line[0] == '#') {
      finish();
    } else if (inData) {
      if (!data.empty()) data += '\n';
      data += line;
    }
  }
  finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT-FILE INPUT...\n", argv[0]);
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> inputs;
  for (int a = 2; a < argc; ++a) AddInputs(argv[a], inputs);
  FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::fprintf(stderr, "tool_ResultDump: cannot write %s\n", argv[1]);
    return 1;
  }
  for (const auto& [name, source] : inputs) {
    out.clear();
    DumpLoad(name, source, false);
    DumpLoad(name, source, true);
    std::fwrite(out.data(), 1, out.size(), file);
  }
  std::fclose(file);
  std::fprintf(stderr, "tool_ResultDump: %zu inputs\n", inputs.size());
  return 0;
}
