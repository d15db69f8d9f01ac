// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

namespace murlind::ui {

// A plain text box lays out only the blocks it shows, but each block as a
// whole; so a very long line is shown as several blocks of at most this many
// characters, and pasting a megabyte lays out a screenful instead of all of it.
inline constexpr qsizetype kLongestShownBlock = 4096;

// One transcript line as the display holds it: the text to append, with a
// paragraph separator at every cut, and which of the blocks it makes (0 is
// the first) begin at a cut rather than at a line break of the line itself.
struct ShownLine {
  QString text;
  std::vector<int> continuedBlocks;
};

// Cuts `line` after the last space of a block that would grow too long, so
// that words stay whole and a wrapped line still ends in its space; a block
// without a space is cut where it is full. A cut never goes in front of a
// space, unless a run of spaces is itself twice too long.
ShownLine SplitForDisplay(QString line);

}  // namespace murlind::ui
