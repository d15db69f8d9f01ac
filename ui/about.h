// SPDX-License-Identifier: GPL-3.0-or-later
// The about window `Form2` (class `TForm2`).
#pragma once

#include <QDialog>

class QPushButton;

// The about window: the program's name and version, its makers and their
// addresses. Created once, hidden, right after the main window; shown modally.
// It keeps no state between showings: every show starts with the focus on
// its only button.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Places the window as designed, inside the screen, before it is shown.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* BitBtn1;
};
