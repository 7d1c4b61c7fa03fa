// Reading the shared test corpus: whole files, and the inputs of the tree-construction
// collection (the text of each "#data" section, every line ended by LF).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string ReadCorpusFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TCorpusInput {
  std::string File;  // the .dat file's name
  std::string Data;
};

// Every "#data" section of the .dat files in dir, in the order of the folder and the file.
inline std::vector<TCorpusInput> TreeConstructionInputs(const std::filesystem::path& dir) {
  std::vector<TCorpusInput> inputs;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".dat") continue;
    std::istringstream in(ReadCorpusFile(e.path()));
    std::string line, data;
    bool inData = false;
    auto flush = [&] {
      if (inData) inputs.push_back({e.path().filename().string(), data});
      data.clear();
      inData = false;
    };
    while (std::getline(in, line)) {
      if (line == "#data") {
        flush();
        inData = true;
      } else if (!line.empty() && line[0] == '#' && inData) {
        flush();
      } else if (inData) {
        data += line + "\n";
      }
    }
    flush();
  }
  return inputs;
}

}  // namespace testsupport
