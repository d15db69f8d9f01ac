// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window on its own phrase file in a fresh folder.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "ui/edit_box.h"
#include "ui/main_window.h"
#include "ui/transcript.h"

namespace murlind::testing {

// Types `text` key by key, as a keyboard with the right layout would.
inline void TypeInto(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    i += length - 1;
    const auto key = static_cast<Qt::Key>(character.toUpper().toUcs4().value(0));
    QTest::sendKeyEvent(QTest::Press, widget, key, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, character, Qt::NoModifier);
  }
}

class FormOnFile {
 public:
  // `fileBytes`: the phrase file's contents, or none for no file at all.
  explicit FormOnFile(std::optional<std::string_view> fileBytes = std::string_view{})
      : folder_("/dev/shm"), path_(folder_.File("fraz.fra")) {
    if (fileBytes) WriteFile(path_, *fileBytes);
    form_ = std::make_unique<TForm1>(path_);
  }

  TForm1& form() { return *form_; }
  const std::string& path() const { return path_; }
  const TempFolder& folder() const { return folder_; }
  std::string FileBytes() const { return ReadFile(path_); }

  // Shows the window as start-up does and waits until it has the focus.
  bool Show() {
    form_->show();
    return QTest::qWaitForWindowActive(form_.get());
  }

  template <class Widget = QWidget>
  Widget* Find(const char* name) {
    return form_->findChild<Widget*>(QString::fromLatin1(name));
  }
  ui::EditBox* edit() { return Find<ui::EditBox>("Edit1"); }
  ui::Transcript* memo() { return Find<ui::Transcript>("Memo1"); }
  QPushButton* ok() { return Find<QPushButton>("BitBtn1"); }
  QLabel* label() { return Find<QLabel>("Label1"); }
  QToolButton* button(const char* name) { return Find<QToolButton>(name); }
  QAction* item(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }

  // The transcript as shown, one entry per line.
  QStringList Lines() { return memo()->toPlainText().split(u'\n'); }

  // Types `text` into the edit box after emptying it.
  void Type(const QString& text) {
    edit()->clear();
    TypeInto(edit(), text);
  }

 private:
  TempFolder folder_;
  std::string path_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace murlind::testing
