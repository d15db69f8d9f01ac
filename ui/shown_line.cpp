// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shown_line.h"

#include <utility>

namespace murlind::ui {

ShownLine SplitForDisplay(QString line) {
  std::vector<qsizetype> cuts;
  ShownLine shown;
  int block = 0;
  qsizetype blockStart = 0;
  qsizetype lastSpace = -1;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    // Qt starts a block of its own at LF, CR and CR LF.
    if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
      blockStart = i + 1;
      ++block;
      continue;
    }
    const qsizetype length = i - blockStart;
    if (length >= kLongestShownBlock && (c != u' ' || length >= 2 * kLongestShownBlock)) {
      blockStart = lastSpace >= blockStart ? lastSpace + 1 : i;
      cuts.push_back(blockStart);
      shown.continuedBlocks.push_back(++block);
    }
    if (c == u' ') lastSpace = i;
  }
  if (cuts.empty()) {
    shown.text = std::move(line);
    return shown;
  }
  shown.text.reserve(line.size() + static_cast<qsizetype>(cuts.size()));
  qsizetype from = 0;
  for (const qsizetype cut : cuts) {
    shown.text.append(QStringView(line).sliced(from, cut - from)).append(QChar::ParagraphSeparator);
    from = cut;
  }
  shown.text.append(QStringView(line).sliced(from));
  return shown;
}

}  // namespace murlind::ui
