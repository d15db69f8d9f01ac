// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box `Edit1`.
#pragma once

#include <QLineEdit>

namespace murlind::ui {

// `Edit1`: the one-line box the user types into. It has no length cap, and
// what arrives is kept as typed_text.h says (a line break becomes a space,
// Ctrl-Z and a character Windows-1251 cannot hold "?") as soon as it
// arrives, so what the user sees is what gets learned.
class EditBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);
};

}  // namespace murlind::ui
