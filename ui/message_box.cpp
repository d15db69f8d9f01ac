// SPDX-License-Identifier: GPL-3.0-or-later
// Builds and shows the program's message boxes.
#include "ui/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <exception>
#include <initializer_list>
#include <new>
#include <string>

#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/latin_keys.h"
#include "ui/screen_placement.h"

namespace murlind::ui {
namespace {

// Qt places a message box over its parent window; the program's go in the
// middle of the screen.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (!event->spontaneous()) PlaceOnScreen(this, 2);
  }
};

// The window manager's title bar shows the caption, in bold, beside the
// program's icon and up to four buttons, each about as wide as the bar is
// tall; a box narrower than all that cuts its caption short.
int WidthForCaption(const QString& caption) {
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 6 * (metrics.height() + 6);
}

// A message box sizes itself to its text and buttons; a row as wide as its
// caption needs makes it at least that wide.
void MakeRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(WidthForCaption(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

struct BoxDesign {
  const char* name;
  const char* accessibleName;
  QMessageBox::Icon icon;
  QString caption;
  QString text;
};

struct ButtonDesign {
  QMessageBox::StandardButton which;
  const char* text;
  const char* spokenName;  // the words are English on screen, Russian to a reader
};

// Shows the box modally, the first button the default and the last one
// Escape's; says which button closed it.
QMessageBox::StandardButton Ask(const BoxDesign& design, std::initializer_list<ButtonDesign> buttons) {
  CentredMessageBox box(design.icon, design.caption, design.text, QMessageBox::NoButton);
  box.setObjectName(QString::fromLatin1(design.name));
  box.setTextFormat(Qt::PlainText);
  box.setAccessibleName(QString::fromUtf8(design.accessibleName));
  box.setAccessibleDescription(design.text);
  QPushButton* first = nullptr;
  QPushButton* last = nullptr;
  for (const ButtonDesign& button : buttons) {
    last = box.addButton(button.which);
    last->setText(QString::fromUtf8(button.text));
    last->setAccessibleName(QString::fromUtf8(button.spokenName));
    last->setIcon(QIcon());
    if (!first) first = last;
  }
  box.setDefaultButton(first);
  box.setEscapeButton(last);
  TakeRussianLettersAsLatin(&box);
  MakeRoomForCaption(box);
  box.exec();
  return box.standardButton(box.clickedButton());
}

}  // namespace

bool AskYesNo(const QString& question) {
  return Ask({"Question", "Вопрос", QMessageBox::Warning, QStringLiteral("Warning"), question},
             {{QMessageBox::Yes, "&Yes", "Да"}, {QMessageBox::No, "&No", "Нет"}}) == QMessageBox::Yes;
}

void ShowConfirmation(const QString& message) {
  Ask({"Confirmation", "Сообщение", QMessageBox::NoIcon, ApplicationTitle(), message},
      {{QMessageBox::Ok, "OK", "ОК"}});
}

QString WithFullStop(const QString& message) {
  if (message.isEmpty()) return message;
  const std::string bytes = ToCp1251(QStringView(message).right(message.back().isLowSurrogate() ? 2 : 1));
  if (static_cast<unsigned char>(bytes.back()) > static_cast<unsigned char>('.'))
    return message + u'.';
  return message;
}

void ShowErrorBox(const QString& message) noexcept {
  try {
    Ask({"ErrorBox", "Ошибка", QMessageBox::Critical, ApplicationTitle(), WithFullStop(message)},
        {{QMessageBox::Ok, "OK", "ОК"}});
  } catch (...) {
    // Nothing is left that could show it.
  }
}

void ShowCurrentError() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("Unknown error"));
  }
}

}  // namespace murlind::ui
