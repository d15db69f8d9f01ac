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

  State validate(QString& input, int& pos) const override {
    const QString representable = Cp1251Representable(input);
    if (representable != input) {
      pos = static_cast<int>(Cp1251Representable(QStringView(input).left(pos)).size());
      input = representable;
    }
    return Acceptable;
  }
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new Cp1251Validator(this));
}

}  // namespace murlind::ui
