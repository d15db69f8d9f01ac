// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/edit_box.h"

#include <QValidator>

#include <limits>

#include "ui/cp1251.h"

namespace murlind::ui {
namespace {

// Accepts everything, but rewrites what Windows-1251 cannot hold.
class Cp1251Validator : public QValidator {
 public:
  using QValidator::QValidator;

  // Runs on every change over the whole text, so the usual case only reads.
  State validate(QString& input, int& pos) const override {
    if (Cp1251HoldsAll(input)) return Acceptable;
    pos = static_cast<int>(Cp1251Representable(QStringView(input).left(pos)).size());
    input = Cp1251Representable(input);
    return Acceptable;
  }
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new Cp1251Validator(this));
}

}  // namespace murlind::ui
