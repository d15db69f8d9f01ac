// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a screen reader each answer as it arrives.
#pragma once

#include <QWidget>

namespace murlind::ui {

// An invisible notification in the main window: a screen reader speaks its
// text whenever it appears, so the user hears each answer while the focus
// stays in the edit box. Hidden until the first answer.
class AnswerAnnouncer : public QWidget {
  Q_OBJECT

 public:
  explicit AnswerAnnouncer(QWidget* parent);

  // Shows `line` anew as the notification's text, which announces it even
  // when it is the same as the last one. A line of more than 1000
  // characters is told up to there, followed by "…".
  void Announce(const QString& line);
};

}  // namespace murlind::ui
