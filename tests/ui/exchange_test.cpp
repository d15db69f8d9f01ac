// SPDX-License-Identifier: GPL-3.0-or-later
// One exchange from the keyboard or the mouse, the edit box's rules, the
// focus, and the transcript's lines and bytes.

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include <functional>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"

using namespace murlind::testing;

namespace {

using Action = std::function<void(FormOnFile&)>;

// «кот» against this memory scores only «кот спит», so every way of sending
// it must give the same lines and the same file.
const std::string kFile = std::string("кот спит\r\nсобака\r\n"_cp);
// The banner is there before anything is sent. One exchange then adds two lines, the user's own
// and the reply.
const QStringList kAfterOneExchange{QStringLiteral("Мурлинд V1.0."), QStringLiteral("Вы:кот"),
                                    QStringLiteral("Мурлинд:кот спит")};

// Focus is moved to the widget first, so each row of a table starts from the widget it names,
// wherever typing the phrase left the focus. Some keys act by focus: O sends from the OK button
// but not from the edit box.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  widget->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(widget, key, modifiers);
}

}  // namespace

// Lets the test tables keep an Action in a column and QFETCH take it out again. It has to stand at
// global scope, outside the unnamed namespace, because it specializes a Qt template there.
Q_DECLARE_METATYPE(Action)

class ExchangeTest : public QObject {
  Q_OBJECT

 private slots:
  // Each lambda is wrapped in Action because the type streamed into a row must be exactly the
  // column's type, and a bare lambda has a type of its own.
  void everyWayOfSendingGivesTheSameExchange_data() {
    QTest::addColumn<Action>("send");
    QTest::addRow("Enter in the edit box") << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Return); });
    QTest::addRow("keypad Enter in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Enter, Qt::KeypadModifier); });
    QTest::addRow("mouse click on OK")
        << Action([](FormOnFile& w) { QTest::mouseClick(w.ok(), Qt::LeftButton); });
    QTest::addRow("Enter on OK") << Action([](FormOnFile& w) { Key(w.ok(), Qt::Key_Return); });
    QTest::addRow("space on OK") << Action([](FormOnFile& w) { Key(w.ok(), Qt::Key_Space); });
    QTest::addRow("O on OK") << Action([](FormOnFile& w) { Key(w.ok(), Qt::Key_O); });
    QTest::addRow("Alt+O in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_O, Qt::AltModifier); });
    QTest::addRow("Alt+O in the transcript")
        << Action([](FormOnFile& w) { Key(w.memo(), Qt::Key_O, Qt::AltModifier); });
  }
  // The row's action runs between a fixed setup and fixed checks, so a way of sending that skipped
  // a step, such as the file write or the label update, would fail on its row alone.
  void everyWayOfSendingGivesTheSameExchange() {
    QFETCH(Action, send);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    // Made before the action runs and asked only at the end, so a dialog opened by any way of
    // sending is reported by the last check.
    ModalScript noDialogs;
    window.Type(QStringLiteral("кот"));
    send(window);
    QCOMPARE(window.Lines(), kAfterOneExchange);
    // Only the user's line is added to the file; the reply is shown in the transcript but not
    // stored.
    QCOMPARE(window.FileBytes(), kFile + std::string("кот\r\n"_cp));
    // The label counts one more than the lines in the file: two lines show as 3 before the
    // exchange, three lines as 4 after it.
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 4 фраз."));
    QCOMPARE(window.edit()->text(), QStringLiteral("кот"));  // kept for the next Enter
    QVERIFY2(noDialogs.Finished(), qPrintable(noDialogs.unexpected().join(u'\n')));
  }

  // The counterpart of the table above: Enter with Shift, Ctrl or Alt does not send, while the
  // keypad modifier alone does. Plain O and plain Enter count only where the focus is on a widget
  // that takes them.
  void keysThatSendNothing_data() {
    QTest::addColumn<Action>("press");
    QTest::addRow("Shift+Enter in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Return, Qt::ShiftModifier); });
    QTest::addRow("Ctrl+Enter in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Return, Qt::ControlModifier); });
    QTest::addRow("Alt+Enter in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Return, Qt::AltModifier); });
    QTest::addRow("Shift+keypad Enter in the edit box")
        << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier); });
    QTest::addRow("Shift+Enter on OK")
        << Action([](FormOnFile& w) { Key(w.ok(), Qt::Key_Return, Qt::ShiftModifier); });
    QTest::addRow("Enter in the transcript") << Action([](FormOnFile& w) { Key(w.memo(), Qt::Key_Return); });
    QTest::addRow("keypad Enter in the transcript")
        << Action([](FormOnFile& w) { Key(w.memo(), Qt::Key_Enter, Qt::KeypadModifier); });
    QTest::addRow("O in the edit box") << Action([](FormOnFile& w) { Key(w.edit(), Qt::Key_O); });
    QTest::addRow("O in the transcript") << Action([](FormOnFile& w) { Key(w.memo(), Qt::Key_O); });
  }
  // Transcript, file and label are all compared with their state before the key. The edit box's
  // text is not, since a row may press a letter key there.
  void keysThatSendNothing() {
    QFETCH(Action, press);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    window.Type(QStringLiteral("кот"));
    press(window);
    QCOMPARE(window.Lines(), QStringList{QStringLiteral("Мурлинд V1.0.")});
    QCOMPARE(window.FileBytes(), kFile);
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 3 фраз."));
  }

  // Unlike the row that focuses the transcript directly, this gets there as a user does. The focus
  // widget is asked for again after Tab, so Enter goes to wherever the focus really landed.
  void enterInTheTranscriptReachedWithTab() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    window.Type(QStringLiteral("кот"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.memo());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.Lines(), QStringList{QStringLiteral("Мурлинд V1.0.")});
  }

  // Works because the box keeps its text after sending. Five lines are the banner and two
  // exchanges of two. Only the prefix of the second reply is checked, as the memory by then holds
  // «кот» too and the choice of reply is no longer fixed.
  void pressingEnterAgainSendsTheSameLineAgain() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    window.Type(QStringLiteral("кот"));
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QTest::keyClick(window.edit(), Qt::Key_Return);
    const QStringList lines = window.Lines();
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[3], QStringLiteral("Вы:кот"));
    QVERIFY(lines[4].startsWith(QStringLiteral("Мурлинд:")));
  }

  // The same text enters by three routes, key events, insert() and setText(), and each must apply
  // the same replacement.
  void foreignCharactersTurnIntoQuestionMarks_data() {
    QTest::addColumn<Action>("enter");
    QTest::addRow("typed") << Action([](FormOnFile& w) { w.Type(QStringLiteral("к€о😀т中")); });
    QTest::addRow("pasted") << Action([](FormOnFile& w) {
      w.edit()->clear();
      w.edit()->insert(QStringLiteral("к€о😀т中"));
    });
    QTest::addRow("set as a whole") << Action([](FormOnFile& w) { w.edit()->setText(QStringLiteral("к€о😀т中")); });
  }
  void foreignCharactersTurnIntoQuestionMarks() {
    QFETCH(Action, enter);
    FormOnFile window("");
    QVERIFY(window.Show());
    enter(window);
    // The euro sign exists in CP1251 and stays. The emoji is two UTF-16 units but gives one
    // question mark, so the result has 6 characters and the cursor stands at 6, not 7.
    QCOMPARE(window.edit()->text(), QStringLiteral("к€о?т?"));
    QCOMPARE(window.edit()->cursorPosition(), 6);
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QCOMPARE(window.Lines().value(1), QStringLiteral("Вы:к€о?т?"));
    // One byte for each character shown; 0x88 is the euro sign in CP1251.
    QCOMPARE(window.FileBytes(), std::string("к"_cp) + '\x88' + std::string("о?т?\r\n"_cp));
  }

  void aForeignCharacterIsReplacedAsItIsTyped() {
    FormOnFile window("");
    QVERIFY(window.Show());
    window.Type(QStringLiteral("ab"));
    window.edit()->setCursorPosition(1);
    // The cursor stands between a and b, and moves from 1 to 2: past one question mark, not past
    // two halves of a surrogate pair.
    TypeInto(window.edit(), QStringLiteral("😀"));
    QCOMPARE(window.edit()->text(), QStringLiteral("a?b"));
    QCOMPARE(window.edit()->cursorPosition(), 2);
  }

  void editBoxHasNoLengthCap() {
    FormOnFile window("");
    QVERIFY(window.Show());
    // Past Qt's usual cap of 32767 characters, by a paste and by typing.
    const QString longLine(40000, u'ж');
    window.edit()->setText(longLine);
    // Every character is the same, so the checks hold wherever the cursor is when this one is
    // typed. In the file each becomes the single byte 0xE6, 40001 in all.
    TypeInto(window.edit(), QStringLiteral("ж"));
    QCOMPARE(window.edit()->text().size(), 40001);
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QCOMPARE(window.FileBytes(), std::string(40001, '\xE6') + "\r\n");
  }

  void tabCyclesThroughEditTranscriptAndOk() {
    FormOnFile window("");
    QVERIFY(window.Show());
    QCOMPARE(QApplication::focusWidget(), window.edit());
    const QList<QWidget*> forward{window.memo(), window.ok(), window.edit()};
    for (QWidget* next : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // Starts from the edit box, where the forward round ended. Each list ends with the edit box,
    // which proves that the cycle closes in both directions.
    const QList<QWidget*> backward{window.ok(), window.memo(), window.edit()};
    for (QWidget* next : backward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void toolbarNeverTakesTheFocus() {
    FormOnFile window("");
    QVERIFY(window.Show());
    // Focus is put on the transcript, not left on the edit box where it starts, so a click that
    // sent it back to the edit box would be noticed too.
    window.memo()->setFocus();
    QTest::mouseClick(window.button("ToolButton2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), window.memo());
    // One button is really clicked; the rest are covered by their focus policy.
    for (const char* name : {"ToolBar1", "ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4",
                             "ToolButton5", "ToolButton6", "Label1"})
      QCOMPARE(window.Find(name)->focusPolicy(), Qt::NoFocus);
  }

  void transcriptKeepsBytesBesideTheLines() {
    murlind::ui::Transcript memo;
    QCOMPARE(memo.bytes(), std::string());
    memo.AppendLine("Мурлинд V1.0."_cp);
    memo.AppendLine("Вы:a\nb"_cp);  // an LF inside a phrase is text, not a line end
    memo.AppendLine("");
    // In the bytes each line ends with CR LF, while the plain text only puts a line feed between
    // lines. The empty third line is therefore a second CR LF here, and just the final line feed
    // below. The phrase's own LF looks like a line break in the plain text, and only the bytes
    // tell them apart.
    QCOMPARE(memo.bytes(), std::string("Мурлинд V1.0.\r\nВы:a\nb\r\n\r\n"_cp));
    QCOMPARE(memo.toPlainText(), QStringLiteral("Мурлинд V1.0.\nВы:a\nb\n"));
    memo.ClearLines();
    QCOMPARE(memo.bytes(), std::string());
    QCOMPARE(memo.toPlainText(), QString());
    memo.AppendLine("Вы:кот"_cp);
    QCOMPARE(memo.toPlainText(), QStringLiteral("Вы:кот"));  // no empty line above it
    QCOMPARE(memo.bytes(), std::string("Вы:кот\r\n"_cp));
  }

  void transcriptWrapsAndFollowsTheNewestLine() {
    FormOnFile window("");
    QVERIFY(window.Show());
    murlind::ui::Transcript* memo = window.memo();
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Without spaces there is no word boundary to wrap at, so the line must be broken inside the
    // word.
    const std::string longLine(400, 'w');
    memo->AppendLine(longLine);
    // The two blocks are the banner and this line.
    QCOMPARE(memo->document()->blockCount(), 2);  // one line, however it wraps
    QVERIFY(memo->document()->lastBlock().layout()->lineCount() > 1);
    for (int i = 0; i < 50; ++i) memo->AppendLine("line");
    memo->verticalScrollBar()->setValue(0);  // the user scrolls up...
    memo->AppendLine("last");                // ...and the newest line still shows
    // Shows that the 50 lines overflow the view. If they all fitted, value and maximum would both
    // be 0 and the next check would pass without any scrolling.
    QVERIFY(memo->verticalScrollBar()->maximum() > 0);
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
  }
};

MURLIND_UI_TEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
