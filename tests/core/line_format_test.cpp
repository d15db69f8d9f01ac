// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting bytes into lines after a read that failed part-way: only the
// lines whose end was read whole count.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/line_format.h"

namespace murlind {
namespace {

struct CutCase {
  const char* name;
  std::string bytes;  // what was read before the read failed
  std::vector<std::string> lines;
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> LinesAfterFailedRead(std::string bytes) {
  GrowingArray<std::uint64_t> starts;
  const std::size_t end = PackLines(bytes.data(), 0, bytes.size(), BytesEnd::kReadFailed, starts);
  starts.PushBack(end);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) lines.push_back(bytes.substr(starts[i], starts[i + 1] - starts[i]));
  return lines;
}

class AfterFailedRead : public ::testing::TestWithParam<CutCase> {};

TEST_P(AfterFailedRead, CountsOnlyLinesWhoseEndWasReadWhole) {
  EXPECT_EQ(LinesAfterFailedRead(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Read, AfterFailedRead,
    ::testing::Values(CutCase{"NothingRead", "", {}},
                      CutCase{"LineWithoutEnd", "a\r\nb", {"a"}},
                      // The LF of this line's end may have been still to come.
                      CutCase{"CrIsTheLastByteRead", "a\r\nb\r", {"a"}},
                      CutCase{"OnlyACr", "\r", {}},
                      CutCase{"CrLfReadWhole", "a\r\nb\r\n", {"a", "b"}},
                      CutCase{"CrFollowedByText", "a\rb\rc", {"a", "b"}},
                      // A Ctrl-Z ends the text: whatever came after it does not matter.
                      CutCase{"CtrlZAfterCr", "a\r\x1A", {"a"}},
                      CutCase{"CtrlZInsideLine", "a\r\nb\x1A" "c\r", {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind
