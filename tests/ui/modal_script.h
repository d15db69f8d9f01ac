// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers the modal dialogs a test expects, in the order it expects them,
// while the code under test sits in the dialogs' own event loops. A modal
// dialog nobody expected is recorded and rejected, so a test fails instead
// of hanging.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace murlind::testing {

// What a message box showed, read while it was up.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // their texts, left to right as laid out
  QString defaultButton;
  QString escapeButton;
  QString focused;  // text of the button with the focus
  bool centred = false;       // its frame centred on the screen's free area
  bool wordsOnly = false;     // no button shows an icon
};

inline SeenBox Describe(QMessageBox* box) {
  SeenBox seen;
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  QList<QAbstractButton*> buttons = box->buttons();
  std::sort(buttons.begin(), buttons.end(),
            [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
  for (QAbstractButton* b : buttons) seen.buttons << b->text();
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
  if (box->escapeButton()) seen.escapeButton = box->escapeButton()->text();
  if (auto* focused = qobject_cast<QAbstractButton*>(box->focusWidget())) seen.focused = focused->text();
  const QPoint offset = box->frameGeometry().center() - box->screen()->availableGeometry().center();
  seen.centred = offset.manhattanLength() <= 1;
  seen.wordsOnly = std::none_of(buttons.begin(), buttons.end(),
                                [](QAbstractButton* b) { return !b->icon().isNull(); });
  return seen;
}

// Presses a key where the user's key would go: the dialog's focused widget.
inline void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
  QTest::keyClick(target, key, modifiers);
}

class ModalScript {
 public:
  ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // The next modal dialog must be a `Dialog`; `answer` deals with it. One
  // that `answer` leaves open is recorded and rejected: it is never polled
  // again, so it would otherwise hang the test.
  template <class Dialog>
  ModalScript& Then(std::function<void(Dialog*)> answer) {
    answers_.push_back([this, answer = std::move(answer)](QWidget* modal) {
      auto* dialog = qobject_cast<Dialog*>(modal);
      if (!dialog) return false;
      answer(dialog);
      if (dialog->isVisible()) {
        unexpected_ << QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(" left open");
        dialog->reject();
      }
      return true;
    });
    return *this;
  }

  // The next modal dialog must be a `Dialog`; once it is the active window,
  // `act` deals with it from inside its modal loop. A dialog that never
  // becomes active, or that `act` leaves open, is recorded and rejected.
  template <class Dialog>
  ModalScript& ThenActive(std::function<void(Dialog*)> act) {
    return Then<Dialog>([this, act = std::move(act)](Dialog* dialog) {
      if (QTest::qWaitForWindowActive(dialog))
        act(dialog);
      else
        unexpected_ << QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(" never became active");
    });
  }

  // The next modal dialog is a message box: record it, then press `key`.
  ModalScript& ThenBox(SeenBox* seen, Qt::Key key) {
    return Then<QMessageBox>([seen, key](QMessageBox* box) {
      if (seen) *seen = Describe(box);
      PressKey(box, key);
    });
  }

  // True when every expected dialog came and nothing else did.
  bool Finished() const { return answers_.empty() && unexpected_.isEmpty(); }
  const QStringList& unexpected() const { return unexpected_; }
  qsizetype pending() const { return static_cast<qsizetype>(answers_.size()); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == lastAnswered_) return;
    lastAnswered_ = modal;
    if (!answers_.empty()) {
      auto answer = std::move(answers_.front());
      answers_.pop_front();
      if (answer(modal)) return;
    }
    QString what = QString::fromLatin1(modal->metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) what += QStringLiteral(": ") + box->text();
    unexpected_ << what;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  QTimer timer_;
  std::deque<std::function<bool(QWidget*)>> answers_;
  QPointer<QWidget> lastAnswered_;
  QStringList unexpected_;
};

}  // namespace murlind::testing
