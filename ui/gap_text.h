// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box's text, held with a gap at the place being edited.
#pragma once

#include <QString>
#include <QStringView>

namespace murlind::ui {

// A text kept in one buffer with a gap where it was last changed, so that
// typing or erasing at one place costs the same whatever the text's length:
// only moving to a new place moves the characters between the two.
class GapText {
 public:
  qsizetype size() const { return buffer_.size() - (gapEnd_ - gapStart_); }
  bool isEmpty() const { return size() == 0; }
  QChar at(qsizetype index) const { return buffer_[index < gapStart_ ? index : index + (gapEnd_ - gapStart_)]; }

  // `length` characters from `from`, clamped to the text.
  QString mid(qsizetype from, qsizetype length) const;
  QString toString() const { return mid(0, size()); }

  // `length` characters at `from` become `with`.
  void replace(qsizetype from, qsizetype length, QStringView with);
  void assign(const QString& text);

 private:
  void MoveGapTo(qsizetype position);
  void MakeRoom(qsizetype characters);

  QString buffer_;  // the text, with [gapStart_, gapEnd_) unused
  qsizetype gapStart_ = 0;
  qsizetype gapEnd_ = 0;
};

}  // namespace murlind::ui
