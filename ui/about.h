#pragma once

#include <QDialog>

// The about window: the program's name and version, its makers and their
// addresses. Created once, hidden, right after the main window; shown modally.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
};
