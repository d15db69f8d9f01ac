// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box and the validator that keeps its text to Windows-1251.
#include "ui/edit_box.h"

#include <QValidator>

#include <limits>

#include "ui/typed_text.h"

namespace murlind::ui {
namespace {

// Accepts everything, but rewrites it as the box keeps text.
class TypedTextValidator : public QValidator {
 public:
  using QValidator::QValidator;

  // Runs on every change over the whole text, so the usual case only reads.
  State validate(QString& input, int& pos) const override {
    if (IsTypedText(input)) return Acceptable;
    qsizetype position = pos;
    input = AsTypedText(input, &position);
    pos = static_cast<int>(position);
    return Acceptable;
  }
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new TypedTextValidator(this));
}

}  // namespace murlind::ui
