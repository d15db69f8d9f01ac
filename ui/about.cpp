// SPDX-License-Identifier: GPL-3.0-or-later
// The about window's design and its keys.
#include "ui/about.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "ui/accessible_roles.h"
#include "ui/design_name.h"
#include "ui/etched_line.h"
#include "ui/icon_picture.h"
#include "ui/latin_keys.h"
#include "ui/pixel_font.h"
#include "ui/screen_placement.h"

using murlind::ui::Named;
using murlind::ui::PixelFont;

namespace {

// Used twice: the constructor moves the form here, and setVisible passes it to PlaceAsDesigned on
// each change from hidden to shown.
constexpr QPoint kDesignedPosition(203, 124);

// One row of the constructor's label table. Rows are filled by position, so adding or moving a
// field means editing the rows too.
struct LabelDesign {
  const char* name;
  int left, top;
  QString text;
  QFont font;
  QColor colour;  // invalid: the palette's window-text colour
  QString accessibleName;
  const char* accessibleDescription;
};

// The labels size themselves to their text from the designed top-left.
void AddLabel(QWidget* form, const LabelDesign& design) {
  auto* label = Named(new QLabel(design.text, form), design.name, design.accessibleName,
                      QString::fromUtf8(design.accessibleDescription));
  // QLabel's default format guesses whether text is rich. The address labels include strings that
  // come from macros, and plain text shows any angle brackets in them literally.
  label->setTextFormat(Qt::PlainText);
  label->setFocusPolicy(Qt::NoFocus);
  label->setFont(design.font);
  // Label4 passes QColor(), which is invalid, so it keeps the palette it gets from the form.
  if (design.colour.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, design.colour);
    label->setPalette(palette);
  }
  label->move(design.left, design.top);
  // Measured last, because the size depends on the font set above.
  label->adjustSize();
}

}  // namespace

// CustomizeWindowHint switches off the default window hints, so only a title is asked for and no
// close button.
TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Qt caches an object's accessible interface once made, so the factory goes in before this form
  // or its children can be asked for one.
  murlind::ui::InstallAccessibleRoles();
  Named(this, "Form2", QStringLiteral("О программе «Мурлинд»"),
        QStringLiteral("Название и версия программы, её разработчики и их адреса"));
  setWindowTitle(QStringLiteral("Автор."));
  // The labels' fixed colours were chosen for the light grey of a classic
  // dialog; on a dark desktop's palette they would vanish.
  setPalette(QPalette(QColor(0xf0, 0xf0, 0xf0)));
  setFont(PixelFont("MS Sans Serif", 11));
  // There is no layout, so fixed child coordinates need a fixed size. The bevel, picture frame and
  // button share a right edge: 24 + 497, 416 + 105 and 16 + 505 are each 521.
  setFixedSize(536, 331);
  move(kDesignedPosition);
  setSizeGripEnabled(false);

  const QString email = QString::fromUtf8(MURLIND_ABOUT_EMAIL);
  const QString homePage = QString::fromUtf8(MURLIND_ABOUT_HOMEPAGE);
  // Row order is also creation order, and so the order in which DesignedWidget lists the labels to
  // a screen reader.
  const LabelDesign labels[] = {
      {"Label1", 88, 8, QStringLiteral("Мурлинд V3.0."),
       PixelFont("Times New Roman", 64, false, true), QColor(0x80, 0x00, 0x00),
       QStringLiteral("Мурлинд, версия 3.0"), "Название программы и её версия"},
      {"Label2", 24, 112, QStringLiteral("Автор:"), PixelFont("MS Sans Serif", 19, true),
       QColor(0x00, 0x80, 0x00), QStringLiteral("Автор:"),
       "Заголовок сведений о создателях программы"},
      {"Label3", 24, 152, QStringLiteral("Разработчики Мурлинда"),
       PixelFont("Times New Roman", 19, true), QColor(0xff, 0x00, 0x00),
       QStringLiteral("Разработчики Мурлинда"), "Кто создал программу"},
      {"Label4", 24, 192, QStringLiteral("E-mail: ") + email,
       PixelFont("Times New Roman", 19, true), QColor(),
       QStringLiteral("Адрес электронной почты: ") + email,
       "Адрес электронной почты разработчиков"},
      {"Label5", 24, 232, QStringLiteral("Home Page: ") + homePage,
       PixelFont("Times New Roman", 19), QColor(0x00, 0x00, 0x80),
       QStringLiteral("Домашняя страница: ") + homePage,
       "Адрес домашней страницы программы"},
  };
  for (const LabelDesign& design : labels) AddLabel(this, design);

  Named(murlind::ui::NewEtchedLine(this, Qt::Horizontal, QRect(24, 96, 497, 17)), "Bevel1",
        QStringLiteral("Разделительная линия"),
        QStringLiteral("Отделяет название программы от сведений о разработчиках"));

  auto* image = Named(new murlind::ui::IconPicture(QIcon(QStringLiteral(":/emblem.svg")), QSize(100, 100), this),
                      "Image1", QStringLiteral("Эмблема Мурлинда"),
                      QStringLiteral("Рисунок: кошачья голова в облачке реплики"));
  image->setGeometry(416, 112, 105, 105);

  BitBtn1 = Named(new QPushButton(QIcon(QStringLiteral(":/door.svg")), QStringLiteral("&Close"), this),
                  "BitBtn1", QStringLiteral("Закрыть"),
                  QStringLiteral("Закрывает окно «Автор.»: Enter, пробел, C или Alt+C"));
  BitBtn1->setIconSize(QSize(16, 16));
  BitBtn1->setGeometry(16, 272, 505, 41);
  BitBtn1->setFocusPolicy(Qt::StrongFocus);
  BitBtn1->setDefault(true);
  // accept() hides the form and ends a modal exec() without deleting the form, so it can be shown
  // again.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  murlind::ui::TakeRussianLettersAsLatin(this);
}

void TForm2::setVisible(bool visible) {
  // Runs only when going from hidden to shown, so a repeated show does not move an open window. It
  // precedes the base call, which puts the window on screen.
  if (visible && !isVisible()) murlind::ui::PlaceAsDesigned(this, kDesignedPosition);
  QDialog::setVisible(visible);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BitBtn1->setFocus(Qt::OtherFocusReason);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // No cancel button, so Escape must not close the window as QDialog would.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  // The caption's accelerator works without Alt too, as the focused button's
  // own letter; the button takes no text, so the key reaches the form.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // Shift is allowed so that a capital C works; Ctrl+C falls through to QDialog. Alt+C arrives
  // through the caption's shortcut instead.
  if (event->key() == Qt::Key_C &&
      (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    event->accept();
    BitBtn1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}
