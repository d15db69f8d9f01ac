// SPDX-License-Identifier: GPL-3.0-or-later
// The about window as the program shows it: opened from the main window's
// menu and toolbar, modal, and gone again without a trace.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <string>

#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"

using namespace murlind::testing;

namespace {

// Types through the window system, the way in that a blocked window refuses.
void Type(QWindow* window, const char* text) {
  // Stops at the terminating NUL, so an empty string sends nothing. Each char becomes its own
  // press and release.
  for (; *text; ++text) QTest::keyClick(window, *text);
}

// The main window after one exchange, and the about window it made.
class AfterOneExchange {
 public:
  // An early return leaves ready false, and so does an exchange that did not go through, so a test
  // checks ready before it uses anything else here.
  AfterOneExchange() {
    // The about window is looked up among the main form's children, before any menu or button was
    // used. The tests compare this pointer with the window that opens later, to prove that no
    // second one is made.
    form2 = window.form().findChild<TForm2*>(QStringLiteral("Form2"));
    if (!form2 || !window.Show()) return;
    Type(window.form().windowHandle(), "cat sleeps");
    QTest::keyClick(window.form().windowHandle(), Qt::Key_Return);
    // The edit box has to keep its text after Return, besides the phrase reaching the transcript.
    // The last step of the modal test relies on that: it presses Return alone and expects the same
    // phrase to be sent again.
    ready = window.edit()->text() == "cat sleeps" &&
            window.memo()->bytes().find("cat sleeps") != std::string::npos;
  }

  // Everything of the main window that the about window must leave alone,
  // a line for each.
  QStringList State() {
    // Null when no widget has the focus, which the last entry reports as "none".
    const QWidget* focus = QApplication::focusWidget();
    // The transcript is taken twice, as stored bytes and as displayed text, so a change in only
    // one of them is caught too. The label at the head of each entry tells which part differs when
    // two lists are compared.
    return {QStringLiteral("transcript: ") + QString::fromLatin1(window.memo()->bytes()),
            QStringLiteral("on screen: ") + window.memo()->toPlainText(),
            QStringLiteral("edit box: ") + window.edit()->text(),
            QStringLiteral("cursor at: %1").arg(window.edit()->cursorPosition()),
            QStringLiteral("vocabulary: ") + window.label()->text(),
            QStringLiteral("phrase file: ") + QString::fromLatin1(window.FileBytes()),
            QStringLiteral("focus: ") + (focus ? focus->objectName() : QStringLiteral("none"))};
  }

  // Owns the main form and with it the about window, so form2 stays valid only as long as this
  // member lives.
  FormOnFile window{std::string_view("cat\r\ndog\r\n")};
  TForm2* form2 = nullptr;
  bool ready = false;
};

enum class Opener { Menu, MenuByKeyboard, ToolButton };
enum class Closer { Button, C, AltC };

// The dialog is worked and closed before this returns, so a ModalScript has to be set up before
// the call and its results read after it.
void Open(AfterOneExchange& program, Opener opener) {
  TForm1& form1 = program.window.form();
  QWindow* window = form1.windowHandle();
  switch (opener) {
    case Opener::Menu:
      // Fires the action directly, without opening the menu; the keyboard case goes through the
      // menu itself.
      program.window.item("Help1")->trigger();
      break;
    case Opener::MenuByKeyboard:
      // "&?" opens the menu, "&Help" is its item.
      QTest::keyClick(window, Qt::Key_Question, Qt::AltModifier);
      // If no menu came up there is nothing to press, the dialog stays closed and the caller sees
      // a script that did not finish.
      if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_H);
      break;
    case Opener::ToolButton: {
      QToolButton* button = program.window.button("ToolButton5");
      // The click goes to the native window, so the button's centre has to be converted from the
      // button's own coordinates to the form's.
      QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&form1, button->rect().center()));
      break;
    }
  }
}

void Close(TForm2* form2, Closer closer) {
  auto* button = form2->findChild<QPushButton*>("BitBtn1");
  switch (closer) {
    case Closer::Button:
      // Sent through the window like the opening click, hence the same conversion to form
      // coordinates.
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

// QTest stores the table's values in QVariant, so both enums must be known as metatypes before
// addColumn and QFETCH use them.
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

  AfterOneExchange program;
  QVERIFY(program.ready);
  const QStringList before = program.State();
  QCOMPARE(QApplication::focusWidget(), program.window.edit());
  const std::string transcriptBefore = program.window.memo()->bytes();

  // The script only records what it sees, and the checks follow once the dialog is gone. A failing
  // QVERIFY inside the lambda would return from the lambda alone and leave the dialog open. All
  // flags start false, so a step that never ran counts as failed.
  bool ran = false, focusOnClose = false, openAfterEscape = false, blocked = false;
  ModalScript script;
  script.ThenActive<TForm2>([&](TForm2* form2) {
    // Compares addresses: another TForm2 of the same look would not do.
    ran = form2 == program.form2;
    focusOnClose = QApplication::focusWidget() == form2->findChild<QWidget*>("BitBtn1");
    QWindow* mainWindow = program.window.form().windowHandle();
    // Neither a key nor a click reaches the main window: the click would clear
    // the transcript, the keys would type into the edit box and send it.
    Type(mainWindow, "dog");
    QTest::keyClick(mainWindow, Qt::Key_Return);
    QToolButton* clear = program.window.button("ToolButton2");
    QTest::mouseClick(mainWindow, Qt::LeftButton, {},
                      clear->mapTo(&program.window.form(), clear->rect().center()));
    blocked = program.window.memo()->bytes() == transcriptBefore &&
              program.window.edit()->text() == QStringLiteral("cat sleeps");

    // Escape has to come before Close, while there is still a modal window that it could wrongly
    // dismiss.
    QTest::keyClick(form2->windowHandle(), Qt::Key_Escape);
    openAfterEscape = form2->isVisible() && QApplication::activeModalWidget() == form2;
    Close(form2, closer);
  });
  Open(program, opener);

  // Checked first, because the flags below say nothing about the dialog if the script did not run
  // through.
  QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  QVERIFY(ran);
  QVERIFY(focusOnClose);
  QVERIFY(blocked);
  QVERIFY(openAfterEscape);
  QVERIFY(program.form2->isHidden());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // Handing the activation back is the window manager's part, and the
  // offscreen platform has none.
  program.window.form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&program.window.form()));

  QCOMPARE(program.State(), before);

  // And the main window takes input again.
  QTest::keyClick(program.window.form().windowHandle(), Qt::Key_Return);
  // The edit box still holds "cat sleeps", so Return alone is a full exchange and the transcript
  // must grow.
  QVERIFY(program.window.memo()->bytes().size() > transcriptBefore.size());
}

void AboutFromMainWindowTest::menuAndToolbarShowTheSameWindow() {
  AfterOneExchange program;
  QVERIFY(program.ready);
  QList<QWidget*> shown, focused;
  // The menu comes round again after the toolbar, so the window is also reopened after the other
  // way in has used it.
  for (Opener opener : {Opener::Menu, Opener::ToolButton, Opener::Menu}) {
    ModalScript script;
    script.ThenActive<TForm2>([&](TForm2* form2) {
      shown << QApplication::activeModalWidget();
      focused << QApplication::focusWidget();
      Close(form2, Closer::C);
    });
    Open(program, opener);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  }
  QWidget* button = program.form2->findChild<QWidget*>("BitBtn1");
  QCOMPARE(shown, (QList<QWidget*>{program.form2, program.form2, program.form2}));
  QCOMPARE(focused, (QList<QWidget*>{button, button, button}));
  // topLevelWidgets also lists hidden windows, so a dialog left over from an earlier opening would
  // be counted although nobody can see it.
  int aboutWindows = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    aboutWindows += qobject_cast<TForm2*>(window) != nullptr;
  }
  QCOMPARE(aboutWindows, 1);
}

MURLIND_UI_TEST_MAIN(AboutFromMainWindowTest)
#include "about_from_main_window_test.moc"
