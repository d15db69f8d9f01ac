// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar's text at every terminal width: never wider than the
// width less one, and what it leaves out first is the least needed.

#include <string>

#include <gtest/gtest.h>

#include "cli/progress_bar.h"

namespace murlind::cli {
namespace {

const BarState kLong{"reading 12/12", 0.4567, 812345678, 1000000000, 3.5};
const BarState kRussian{"учу", 1.0, 5, 5, 0.5};

TEST(BarText, FitsEveryWidth) {
  for (const BarState& state : {kLong, kRussian, BarState{"", 0, 0, 0, 0}}) {
    for (int columns = 1; columns <= 200; ++columns) {
      const std::string text = BarText(state, columns);
      EXPECT_LE(CharacterCount(text), std::max(columns - 1, 1)) << columns << ": " << text;
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
  }
}

TEST(BarText, LeavesOutTheRateThenTheCountsThenTheBar) {
  const struct {
    int columns;
    bool bar, counts, rate;
  } cases[] = {{200, true, true, true}, {80, true, true, false}, {50, true, false, false}, {20, false, false, false}};
  for (const auto& c : cases) {
    const std::string text = BarText(kLong, c.columns);
    EXPECT_EQ(text.find('[') != std::string::npos, c.bar) << c.columns << ": " << text;
    EXPECT_EQ(text.find("of 1,000,000,000 lines") != std::string::npos, c.counts) << c.columns << ": " << text;
    EXPECT_EQ(text.find("lines/s") != std::string::npos, c.rate) << c.columns << ": " << text;
    EXPECT_TRUE(text.starts_with(c.columns >= 20 ? "reading 12/12" : "reading")) << c.columns << ": " << text;
  }
  EXPECT_EQ(BarText(kLong, 200).find("45 %"), BarText(kLong, 200).find("] ") + 2) << "the percentage follows the bar";
}

TEST(BarText, CountsCharactersNotBytes) {
  EXPECT_EQ(CharacterCount("учу"), 3);
  EXPECT_EQ(CharacterCount("a"), 1);
  EXPECT_EQ(CharacterCount(""), 0);
  // 36 characters in 39 bytes, which fit in 37 columns only when counted
  // as characters; the bar has shrunk to keep the counts.
  EXPECT_EQ(BarText(kRussian, 37), "учу [" + std::string(10, '#') + "] 100 %  5 of 5 lines");
}

}  // namespace
}  // namespace murlind::cli
