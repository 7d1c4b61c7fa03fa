// Helpers for the line-list repair tests: a line list made from plain lines, and a table of
// repairs, each with the lines it takes and the lines it must leave.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "html/lines/LineList.h"

namespace html::testing {

using Lines = std::vector<std::string>;

inline THTMLLineList MakeLineList(const Lines& lines) {
  THTMLLineList list;
  for (const std::string& l : lines) list.Add(l);
  return list;
}

struct LineRepairCase {
  const char* name;
  void (*repair)(THTMLLineList&);
  Lines in;
  Lines out;
};

template <size_t N>
void ExpectLineRepairs(const LineRepairCase (&cases)[N]) {
  for (const LineRepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLLineList list = MakeLineList(c.in);
    c.repair(list);
    EXPECT_EQ(list.Lines(), c.out);
  }
}

}  // namespace html::testing
