// SPDX-License-Identifier: GPL-3.0-or-later
// The about window as the program shows it: opened from the main window's
// menu and toolbar, modal, and gone again without a trace.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "ui/about.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/transcript.h"

namespace {

using murlind::testing::ReadFile;
using murlind::testing::TempFolder;
using murlind::testing::WriteFile;

// Types through the window system, the way in that a blocked window refuses.
void Type(QWindow* window, const char* text) {
  for (; *text; ++text) QTest::keyClick(window, *text);
}

// Everything of the main window that the about window must leave alone.
struct MainWindowState {
  std::string transcript;
  QString transcriptOnScreen;
  QString edit;
  int editCursor;
  QString vocabulary;
  std::string phraseFile;
  QWidget* focus;
};

// The program as main() builds it, in a folder of its own, after one exchange.
class Program {
 public:
  Program() {
    WriteFile(folder.File("fraz.fra"), "cat\r\ndog\r\n");
    form1 = std::make_unique<TForm1>(folder.File("fraz.fra"));
    form2 = form1->findChild<TForm2*>(QStringLiteral("Form2"));
    form1->show();
    if (!QTest::qWaitForWindowActive(form1.get())) return;
    edit = form1->findChild<QLineEdit*>("Edit1");
    transcript = form1->findChild<murlind::ui::Transcript*>("Memo1");
    vocabulary = form1->findChild<QLabel*>("Label1");
    if (!form2 || !edit || !transcript || !vocabulary) return;
    Type(form1->windowHandle(), "cat sleeps");
    QTest::keyClick(form1->windowHandle(), Qt::Key_Return);
    ready = edit->text() == "cat sleeps" &&
            transcript->bytes().find("cat sleeps") != std::string::npos;
  }

  MainWindowState State() const {
    return {transcript->bytes(), transcript->toPlainText(), edit->text(), edit->cursorPosition(),
            vocabulary->text(), ReadFile(folder.File("fraz.fra")), QApplication::focusWidget()};
  }

  TempFolder folder;
  std::unique_ptr<TForm1> form1;
  TForm2* form2 = nullptr;  // owned by form1, as in the program
  QLineEdit* edit = nullptr;
  murlind::ui::Transcript* transcript = nullptr;
  QLabel* vocabulary = nullptr;
  bool ready = false;
};

// Runs `act` once the about window is up as the modal window, from inside its
// modal loop; closes the window should `act` fail to, so a fault cannot hang.
class WhileModal {
 public:
  WhileModal(TForm2* form2, std::function<void()> act) : form2_(form2), act_(std::move(act)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QApplication::activeModalWidget() != form2_ || QApplication::activeWindow() != form2_) {
        return;
      }
      timer_.stop();
      ran = true;
      act_();
      if (form2_->isVisible()) {
        leftOpen = true;
        form2_->done(QDialog::Rejected);
      }
    });
    timer_.start();
  }

  bool ran = false;
  bool leftOpen = false;

 private:
  TForm2* form2_;
  std::function<void()> act_;
  QTimer timer_;
};

enum class Opener { Menu, MenuByKeyboard, ToolButton };
enum class Closer { Button, C, AltC };

void Open(Program& program, Opener opener) {
  QWindow* window = program.form1->windowHandle();
  switch (opener) {
    case Opener::Menu:
      program.form1->findChild<QAction*>("Help1")->trigger();
      break;
    case Opener::MenuByKeyboard:
      // "&?" opens the menu, "&Help" is its item.
      QTest::keyClick(window, Qt::Key_Question, Qt::AltModifier);
      if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_H);
      break;
    case Opener::ToolButton: {
      auto* button = program.form1->findChild<QToolButton*>("ToolButton5");
      QTest::mouseClick(window, Qt::LeftButton, {},
                        button->mapTo(program.form1.get(), button->rect().center()));
      break;
    }
  }
}

void Close(TForm2* form2, Closer closer) {
  auto* button = form2->findChild<QPushButton*>("BitBtn1");
  switch (closer) {
    case Closer::Button:
      QTest::mouseClick(form2->windowHandle(), Qt::LeftButton, {},
                        button->mapTo(form2, button->rect().center()));
      break;
    case Closer::C:
      QTest::keyClick(form2->windowHandle(), Qt::Key_C);
      break;
    case Closer::AltC:
      QTest::keyClick(form2->windowHandle(), Qt::Key_C, Qt::AltModifier);
      QTRY_VERIFY(form2->isHidden());  // the accelerator presses the button visibly first
      break;
  }
}

}  // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Closer)

class AboutFromMainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensModallyAndLeavesNoTrace_data();
  void opensModallyAndLeavesNoTrace();
  void menuAndToolbarShowTheSameWindow();
};

void AboutFromMainWindowTest::opensModallyAndLeavesNoTrace_data() {
  QTest::addColumn<Opener>("opener");
  QTest::addColumn<Closer>("closer");

  QTest::newRow("Help1 item, closed by the button") << Opener::Menu << Closer::Button;
  QTest::newRow("Help1 item, closed by C") << Opener::Menu << Closer::C;
  QTest::newRow("Alt+? H, closed by Alt+C") << Opener::MenuByKeyboard << Closer::AltC;
  QTest::newRow("ToolButton5, closed by the button") << Opener::ToolButton << Closer::Button;
  QTest::newRow("ToolButton5, closed by C") << Opener::ToolButton << Closer::C;
}

void AboutFromMainWindowTest::opensModallyAndLeavesNoTrace() {
  QFETCH(Opener, opener);
  QFETCH(Closer, closer);

  Program program;
  QVERIFY(program.ready);
  const MainWindowState before = program.State();
  QCOMPARE(before.focus, program.edit);

  TForm2* form2 = program.form2;
  bool focusOnClose = false, openAfterEscape = false, blocked = false;
  WhileModal whileModal(form2, [&] {
    focusOnClose = QApplication::focusWidget() == form2->findChild<QWidget*>("BitBtn1");
    QWindow* mainWindow = program.form1->windowHandle();
    // Neither a key nor a click reaches the main window: the click would clear
    // the transcript, the keys would type into the edit box and send it.
    Type(mainWindow, "dog");
    QTest::keyClick(mainWindow, Qt::Key_Return);
    auto* clear = program.form1->findChild<QToolButton*>("ToolButton2");
    QTest::mouseClick(mainWindow, Qt::LeftButton, {},
                      clear->mapTo(program.form1.get(), clear->rect().center()));
    blocked = program.State().transcript == before.transcript &&
              program.edit->text() == before.edit;

    QTest::keyClick(form2->windowHandle(), Qt::Key_Escape);
    openAfterEscape = form2->isVisible() && QApplication::activeModalWidget() == form2;
    Close(form2, closer);
  });
  Open(program, opener);

  QVERIFY(whileModal.ran);
  QVERIFY(focusOnClose);
  QVERIFY(blocked);
  QVERIFY(openAfterEscape);
  QVERIFY(!whileModal.leftOpen);
  QVERIFY(form2->isHidden());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // Handing the activation back is the window manager's part, and the
  // offscreen platform has none.
  program.form1->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(program.form1.get()));

  const MainWindowState after = program.State();
  QCOMPARE(after.transcript, before.transcript);
  QCOMPARE(after.transcriptOnScreen, before.transcriptOnScreen);
  QCOMPARE(after.edit, before.edit);
  QCOMPARE(after.editCursor, before.editCursor);
  QCOMPARE(after.vocabulary, before.vocabulary);
  QCOMPARE(after.phraseFile, before.phraseFile);
  QCOMPARE(after.focus, before.focus);

  // And the main window takes input again.
  QTest::keyClick(program.form1->windowHandle(), Qt::Key_Return);
  QVERIFY(program.State().transcript.size() > before.transcript.size());
}

void AboutFromMainWindowTest::menuAndToolbarShowTheSameWindow() {
  Program program;
  QVERIFY(program.ready);
  QList<QWidget*> shown, focused;
  for (Opener opener : {Opener::Menu, Opener::ToolButton, Opener::Menu}) {
    WhileModal whileModal(program.form2, [&] {
      shown << QApplication::activeModalWidget();
      focused << QApplication::focusWidget();
      Close(program.form2, Closer::C);
    });
    Open(program, opener);
    QVERIFY(whileModal.ran);
    QVERIFY(!whileModal.leftOpen);
  }
  QWidget* button = program.form2->findChild<QWidget*>("BitBtn1");
  QCOMPARE(shown, (QList<QWidget*>{program.form2, program.form2, program.form2}));
  QCOMPARE(focused, (QList<QWidget*>{button, button, button}));
  int aboutWindows = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    aboutWindows += qobject_cast<TForm2*>(window) != nullptr;
  }
  QCOMPARE(aboutWindows, 1);
}

int main(int argc, char** argv) {
  murlind::ui::Application app(argc, argv);
  AboutFromMainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "about_from_main_window_test.moc"
