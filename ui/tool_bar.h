// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar `ToolBar1` with the vocabulary label.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace murlind::ui {

// `ToolBar1`: raised buttons with 16 x 16 glyphs, a divider, a gap and the
// vocabulary label, at fixed places under an etched line along the top edge.
// Nothing on it takes the focus.
class ToolBar : public QWidget {
  Q_OBJECT

 public:
  explicit ToolBar(QWidget* parent = nullptr);

  QToolButton* ToolButton1;  // save the transcript
  QToolButton* ToolButton2;  // clear the transcript
  QToolButton* ToolButton3;  // erase the phrase file
  QToolButton* ToolButton5;  // about
  QLabel* Label1;            // the vocabulary label

  // Sets the vocabulary label, which widens with its text.
  void SetVocabulary(const QString& caption);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFrame* topLine_;
};

}  // namespace murlind::ui
