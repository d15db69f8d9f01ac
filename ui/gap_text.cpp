// SPDX-License-Identifier: GPL-3.0-or-later
// The gap buffer behind the edit box's text.
#include "ui/gap_text.h"

#include <algorithm>
#include <cstring>

namespace murlind::ui {

// Keeps the text as two pieces of one buffer, before and after a gap. An edit moves the gap to its
// position, widens it over the erased characters and fills it from the front, getting a larger
// buffer first if needed. Reading skips the gap, so callers' positions count text characters only.
QString GapText::mid(qsizetype from, qsizetype length) const {
  from = std::clamp<qsizetype>(from, 0, size());
  length = std::clamp<qsizetype>(length, 0, size() - from);
  const QStringView all(buffer_);
  const qsizetype gap = gapEnd_ - gapStart_;
  if (from + length <= gapStart_) return all.mid(from, length).toString();
  if (from >= gapStart_) return all.mid(from + gap, length).toString();
  QString part(length, Qt::Uninitialized);
  // The range straddles the gap: with "ab", a gap of 3 and "cd", mid(1, 2) takes one character at
  // 1 and one at gapEnd_ = 5.
  const qsizetype before = gapStart_ - from;
  std::memcpy(part.data(), all.data() + from, static_cast<std::size_t>(before) * sizeof(QChar));
  std::memcpy(part.data() + before, all.data() + gapEnd_, static_cast<std::size_t>(length - before) * sizeof(QChar));
  return part;
}

void GapText::replace(qsizetype from, qsizetype length, QStringView with) {
  from = std::clamp<qsizetype>(from, 0, size());
  length = std::clamp<qsizetype>(length, 0, size() - from);
  MoveGapTo(from);
  // Erasing only widens the gap; the old characters stay in the buffer, uncounted by size().
  gapEnd_ += length;
  if (with.isEmpty()) return;
  MakeRoom(with.size());
  std::memcpy(buffer_.data() + gapStart_, with.data(), static_cast<std::size_t>(with.size()) * sizeof(QChar));
  gapStart_ += with.size();
}

void GapText::assign(const QString& text) {
  buffer_ = text;
  // An empty gap at the end; the first insertion makes room.
  gapStart_ = gapEnd_ = text.size();
}

void GapText::MoveGapTo(qsizetype position) {
  QChar* data = buffer_.data();
  if (position < gapStart_) {
    const qsizetype count = gapStart_ - position;
    // Source and destination overlap when more characters move than the gap holds, hence memmove.
    std::memmove(data + gapEnd_ - count, data + position, static_cast<std::size_t>(count) * sizeof(QChar));
    gapStart_ -= count;
    gapEnd_ -= count;
  } else if (position > gapStart_) {
    const qsizetype count = position - gapStart_;
    std::memmove(data + gapStart_, data + gapEnd_, static_cast<std::size_t>(count) * sizeof(QChar));
    gapStart_ += count;
    gapEnd_ += count;
  }
}

void GapText::MakeRoom(qsizetype characters) {
  if (gapEnd_ - gapStart_ >= characters) return;
  // Growing by a share of the text keeps a run of typing free of copies.
  const qsizetype gap = characters + std::max<qsizetype>(size() / 8, 64);
  // With 800 characters kept and 10 to insert, the gap becomes 10 + 100 = 110.
  QString grown(size() + gap, Qt::Uninitialized);
  const qsizetype after = buffer_.size() - gapEnd_;
  std::memcpy(grown.data(), buffer_.constData(), static_cast<std::size_t>(gapStart_) * sizeof(QChar));
  std::memcpy(grown.data() + gapStart_ + gap, buffer_.constData() + gapEnd_, static_cast<std::size_t>(after) * sizeof(QChar));
  buffer_ = std::move(grown);
  gapEnd_ = gapStart_ + gap;
}

}  // namespace murlind::ui
