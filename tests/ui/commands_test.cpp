// SPDX-License-Identifier: GPL-3.0-or-later
// The File commands but saving: clear the transcript, erase the phrase file,
// exit; and the about window from the menu and the toolbar.

#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/support/immutable.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"

using namespace murlind::testing;

namespace {

using Command = std::function<void(FormOnFile&)>;
using Answer = std::function<void(QMessageBox*)>;

// Only the pointer is captured, so the name has to outlive the command; the string literals passed
// here do. The menu entry is looked up when the command runs, in the window it is given.
Command FromMenu(const char* item) {
  return [item](FormOnFile& w) { w.item(item)->trigger(); };
}
Command FromToolbar(const char* button) {
  return [button](FormOnFile& w) { QTest::mouseClick(w.button(button), Qt::LeftButton); };
}

// The text has to match exactly, mnemonic ampersand included: "&No" finds the button, "No" does
// not. Null when no button matches.
QAbstractButton* ButtonByText(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons())
    if (button->text() == text) return button;
  return nullptr;
}

// Two lines ending in CRLF, compared byte for byte with FileBytes() to show that a file was left
// alone. After loading them the label is expected to read 3 phrases, not 2.
const std::string kFile = std::string("кот спит\r\nсобака\r\n"_cp);

void Exchange(FormOnFile& window, const QString& text) {
  window.Type(text);
  QTest::keyClick(window.edit(), Qt::Key_Return);
}

// Yes is both default and focused while No answers Escape, so in the tests below Return accepts
// and Escape declines. The fields centred and wordsOnly are not filled in, as CompareBoxes demands
// them of the seen box alone.
SeenBox ExpectedQuestion(const char* question) {
  SeenBox box;
  box.caption = QStringLiteral("Warning");
  box.text = QString::fromUtf8(question);
  box.icon = QMessageBox::Warning;
  box.buttons = QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")};
  box.defaultButton = box.focused = QStringLiteral("&Yes");
  box.escapeButton = QStringLiteral("&No");
  return box;
}

SeenBox ExpectedConfirmation(const char* message) {
  SeenBox box;
  box.caption = murlind::ui::ApplicationTitle();
  box.text = QString::fromUtf8(message);
  box.icon = QMessageBox::NoIcon;
  box.buttons = QStringList{QStringLiteral("OK")};
  box.defaultButton = box.escapeButton = box.focused = QStringLiteral("OK");
  return box;
}

// A failed check returns from this helper only: the test is marked as failed, yet its caller goes
// on to the next statement.
void CompareBoxes(const SeenBox& seen, const SeenBox& expected) {
  QCOMPARE(seen.caption, expected.caption);
  QCOMPARE(seen.text, expected.text);
  QCOMPARE(seen.icon, expected.icon);
  QCOMPARE(seen.buttons, expected.buttons);
  QCOMPARE(seen.defaultButton, expected.defaultButton);
  QCOMPARE(seen.escapeButton, expected.escapeButton);
  QCOMPARE(seen.focused, expected.focused);
  QVERIFY(seen.centred);
  QVERIFY(seen.wordsOnly);
}

}  // namespace

// Test data columns need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Answer)

class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void clearEmptiesOnlyTheTranscript_data() {
    QTest::addColumn<Command>("clear");
    QTest::addRow("menu") << FromMenu("N6");
    QTest::addRow("toolbar") << FromToolbar("ToolButton2");
  }
  void clearEmptiesOnlyTheTranscript() {
    QFETCH(Command, clear);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    Exchange(window, QStringLiteral("кот"));
    // Taken after the first exchange, which may itself add a phrase, so that a later difference
    // comes from the clearing.
    const QString label = window.label()->text();
    const std::string file = window.FileBytes();
    ModalScript noDialogs;
    clear(window);
    QCOMPARE(window.memo()->toPlainText(), QString());
    QCOMPARE(window.memo()->bytes(), std::string());
    QCOMPARE(window.label()->text(), label);
    QCOMPARE(window.FileBytes(), file);
    Exchange(window, QStringLiteral("собака"));
    QCOMPARE(window.Lines().value(0), QStringLiteral("Вы:собака"));  // from the very top
    QVERIFY2(noDialogs.Finished(), qPrintable(noDialogs.unexpected().join(u'\n')));
  }

  void eraseAsksThenForgetsEverything_data() {
    QTest::addColumn<Command>("erase");
    QTest::addRow("menu") << FromMenu("N7");
    QTest::addRow("toolbar") << FromToolbar("ToolButton3");
  }
  void eraseAsksThenForgetsEverything() {
    QFETCH(Command, erase);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    SeenBox question, confirmation;
    ModalScript script;
    // Queued before the command, because the dialogs are modal and erase() returns only after they
    // close. Return presses the default Yes; Escape then dismisses the confirmation by its only
    // button.
    script.ThenBox(&question, Qt::Key_Return).ThenBox(&confirmation, Qt::Key_Escape);
    erase(window);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    CompareBoxes(question, ExpectedQuestion("Вы действительно хотите очистить файл с фразами?"));
    CompareBoxes(confirmation, ExpectedConfirmation("Файл с фразами очищен."));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 0 фраз."));
    QCOMPARE(window.FileBytes(), std::string());
    QCOMPARE(window.Lines(), QStringList{QStringLiteral("Мурлинд V1.0.")});

    // The only phrase left to answer with is the new one itself.
    Exchange(window, QStringLiteral("кот"));
    QCOMPARE(window.FileBytes(), std::string("кот\r\n"_cp));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 1 фраз."));
    // mid(1) skips the greeting. The extra parentheses keep the preprocessor from splitting the
    // macro argument at the comma inside the braces.
    QCOMPARE(window.Lines().mid(1), (QStringList{QStringLiteral("Вы:кот"), QStringLiteral("Мурлинд:кот")}));
  }

  void answersOtherThanYesChangeNothing_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<Answer>("answer");
    const Answer no = [](QMessageBox* box) { QTest::mouseClick(ButtonByText(box, QStringLiteral("&No")), Qt::LeftButton); };
    // A mnemonic clicks its button after a short animation, not at once.
    const Answer altN = [](QMessageBox* box) {
      PressKey(box, Qt::Key_N, Qt::AltModifier);
      // Lets events run until the box hides, up to qWaitFor's default five seconds; without it the
      // step would end with the box still open. A failed check here leaves only this lambda, not
      // the test.
      QVERIFY(QTest::qWaitFor([box] { return !box->isVisible(); }));
    };
    const Answer escape = [](QMessageBox* box) { PressKey(box, Qt::Key_Escape); };
    // QMessageBox answers a close with its escape button, here No.
    const Answer closeBox = [](QMessageBox* box) { box->close(); };
    const std::pair<const char*, Command> commands[] = {
        {"erase from menu", FromMenu("N7")}, {"erase from toolbar", FromToolbar("ToolButton3")},
        {"exit", FromMenu("N4")}};
    const std::pair<const char*, Answer> answers[] = {
        {"No", no}, {"Alt+N", altN}, {"Escape", escape}, {"close box", closeBox}};
    // Three commands by four answers make 12 rows, such as "exit, Alt+N".
    for (const auto& [commandName, command] : commands)
      for (const auto& [answerName, answer] : answers)
        QTest::addRow("%s, %s", commandName, answerName) << command << answer;
  }
  void answersOtherThanYesChangeNothing() {
    QFETCH(Command, command);
    QFETCH(Answer, answer);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    ModalScript script;
    // Alt+N is a shortcut, which only an active window receives.
    script.ThenActive<QMessageBox>(answer);
    command(window);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 3 фраз."));
    QCOMPARE(window.FileBytes(), kFile);
    QVERIFY(window.form().isVisible());
  }

  void refusedEraseChangesNothing() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    // The immutable flag stops even root from writing, which permission bits would not. Declared
    // after the window, the lock is destroyed before it.
    Immutable locked(window.path());
    if (!locked.on()) QSKIP("this file system refuses chattr +i");
    SeenBox error;
    ModalScript script;
    // The first box is the question, answered with Yes; its contents are checked in the erase
    // test, hence the null. The second is the error that takes the confirmation's place.
    script.ThenBox(nullptr, Qt::Key_Return).ThenBox(&error, Qt::Key_Return);
    window.item("N7")->trigger();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(error.text, QStringLiteral("File access denied."));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 3 фраз."));
    QCOMPARE(window.FileBytes(), kFile);
  }

  // A load that failed must not block the store: erasing brings the count to 0, and the next
  // phrase makes it 1.
  void eraseAfterAFailedLoadStartsAFreshFile() {
    FormOnFile window(std::nullopt);
    ModalScript script;
    SeenBox confirmation;
    script.ThenBox(nullptr, Qt::Key_Return);  // "File not found." at start-up
    QVERIFY(window.Show());
    script.ThenBox(nullptr, Qt::Key_Return).ThenBox(&confirmation, Qt::Key_Return);
    window.item("N7")->trigger();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(confirmation.text, QStringLiteral("Файл с фразами очищен."));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 0 фраз."));
    QCOMPARE(window.FileBytes(), std::string());
    Exchange(window, QStringLiteral("кот"));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 1 фраз."));
  }

  void yesToExitEndsTheProgram() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    SeenBox question;
    ModalScript script;
    script.ThenBox(&question, Qt::Key_Return);
    // Lets closing the window end exec(). It is turned off again before the first check that
    // follows, since a failing check returns at once and would leave it on for later tests.
    QApplication::setQuitOnLastWindowClosed(true);
    // The command has to run inside exec(), as a quit requested before the loop starts is lost. A
    // zero timer fires once the loop is running.
    QTimer::singleShot(0, &window.form(), [&] { window.item("N4")->trigger(); });
    // Should the window stay open, the loop is ended from here instead.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    const int exitCode = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(exitCode, 0);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    CompareBoxes(question, ExpectedQuestion("Вы действительно хотите выйти?"));
    QVERIFY(!window.form().isVisible());
    QCOMPARE(window.FileBytes(), kFile);  // nothing is written at exit
  }

  void closeBoxClosesWithoutAsking() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    ModalScript noDialogs;
    // close() returns true only when the close event was accepted; unlike the menu's exit, no
    // question is expected here.
    QVERIFY(window.form().close());
    QVERIFY(!window.form().isVisible());
    QVERIFY2(noDialogs.Finished(), qPrintable(noDialogs.unexpected().join(u'\n')));
  }
};

MURLIND_UI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"
