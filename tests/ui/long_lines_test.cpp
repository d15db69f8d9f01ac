// SPDX-License-Identifier: GPL-3.0-or-later
// Very long transcript lines: shown as several blocks, read and copied as the
// one line they are, saved byte for byte.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/window_test_main.h"
#include "ui/cp1251.h"
#include "ui/shown_line.h"
#include "ui/transcript.h"

using namespace murlind::testing;
using murlind::ui::FromCp1251;
using murlind::ui::kLongestShownBlock;

namespace {

// Appends very long lines to a Transcript and checks its views of them: the document's blocks, the
// text reported as shown, the clipboard and the stored bytes. Only the document may show the cuts;
// the other three must give the line whole. The letters of kLettersLine tie each offset to a known
// block, and PositionInTranscript turns such an offset into a cursor position for CopiedFrom. Most
// cases use a bare widget, while those about clicks and scrolling open the real window.
const std::string kFirstLine = std::string("Мурлинд V1.0."_cp);

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text.append(piece);
  return text;
}

// A transcript as the window starts it, with its first line.
class StartedTranscript : public murlind::ui::Transcript {
 public:
  // The first line takes block 0, so the line under test starts at block 1.
  StartedTranscript() { AppendLine(kFirstLine); }
};

// A block's length counts its separator too, hence the 1 taken off; an empty block gives 0.
int LongestBlock(const QTextDocument& document) {
  int longest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    longest = std::max(longest, block.length() - 1);
  return longest;
}

// A line of blocks of one letter each, so that every cut is where a block is
// full: 4096 × «а», 4096 × «б», 4096 × «в», then 100 × «г».
const std::string kLettersLine = std::string(4096, '\xE0') + std::string(4096, '\xE1') +
                                 std::string(4096, '\xE2') + std::string(100, '\xE3');

// Where a character of kLettersLine sits in the transcript below the first
// line: every full block before it adds one block separator.
int PositionInTranscript(int offset) {
  // The first line has 13 characters and a separator, so offset 4000 is at 14 + 4000 = 4014, and
  // offset 4096, past one cut, at 14 + 4096 + 1 = 4111.
  return static_cast<int>(FromCp1251(kFirstLine).size()) + 1 + offset + offset / 4096;
}

// The result belongs to the clipboard, so read it before anything else is copied.
const QMimeData* CopiedFrom(murlind::ui::Transcript& memo, int from, int to) {
  QTextCursor selection(memo.document());
  selection.setPosition(from);
  selection.setPosition(to, QTextCursor::KeepAnchor);
  memo.setTextCursor(selection);
  memo.copy();
  return QGuiApplication::clipboard()->mimeData();
}

}  // namespace

class LongLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void shownInBlocksButReadAsOneLine_data() {
    QTest::addColumn<std::string>("line");
    QTest::addColumn<int>("blocks");   // the line's own, below the first line
    QTest::addColumn<int>("longest");  // characters in its longest block
    QTest::addRow("short line") << std::string("Вы:кот спит"_cp) << 1 << 11;
    QTest::addRow("exactly one block long") << std::string(4096, '\xE6') << 1 << 4096;
    // The blocks hold 4096 letters and 1.
    QTest::addRow("one more letter, no space") << std::string(4097, '\xE6') << 2 << 4096;
    // Seven characters a word: the last space of a block is its 4095th.
    QTest::addRow("words cut after a space") << Repeated("жжжжжж "_cp, 2000) << 4 << 4095;
    // The spaces take up places 4091 to 4110, so the cut waits for the last of them and the block
    // grows to 4110.
    QTest::addRow("spaces over the cut stay at the end of the block")
        << std::string(4090, '\xE6') + std::string(20, ' ') + std::string(10, '\xE7') << 2 << 4110;
    // A run of spaces cannot stretch a block without end: 12288 of them are cut at 8192, which
    // leaves 4096.
    QTest::addRow("nothing but spaces") << std::string(3 * 4096, ' ') << 2 << 2 * 4096;
    // Each run of 5000 gives blocks of 4096 and 904, CR LF counts as one break, the ten letters
    // make the fifth block and the final LF leaves an empty sixth.
    QTest::addRow("LF, CR LF and CR of the line itself")
        << std::string(5000, '\xE6') + "\r\n" + std::string(5000, '\xE6') + "\r" + std::string(10, '\xE7') +
               "\n"
        << 6 << 4096;
    // The length of 5 is given because the piece starts with a NUL. Its spaces are at places 4, 9
    // and so on, and the last one within 4096 is at 4094.
    QTest::addRow("NUL, Ctrl-Z and 0xFF bytes")
        << Repeated(std::string("\0\x1A\xFF x", 5), 1000) << 2 << 4094;
  }
  void shownInBlocksButReadAsOneLine() {
    QFETCH(std::string, line);
    QFETCH(int, blocks);
    QFETCH(int, longest);
    StartedTranscript memo;
    memo.AppendLine(line);
    // Qt's own plain text box, given the same lines whole: what a reader must see.
    QPlainTextEdit unsplit;
    unsplit.appendPlainText(FromCp1251(kFirstLine));
    unsplit.appendPlainText(FromCp1251(line));

    // The line's own CR and LF bytes stay as they are; appending adds just the closing CR LF.
    QCOMPARE(memo.bytes(), kFirstLine + "\r\n" + line + "\r\n");
    QCOMPARE(memo.ShownText(), unsplit.toPlainText());
    QCOMPARE(memo.document()->blockCount(), 1 + blocks);
    // The first line can be the longest itself: the short row has 11 characters against its 13.
    QCOMPARE(LongestBlock(*memo.document()), std::max(longest, static_cast<int>(kFirstLine.size())));
    QVERIFY(LongestBlock(*memo.document()) <= 2 * kLongestShownBlock);
  }

  // With words of two letters there is a space at every third place, so a cut after a space is
  // always within reach. The last block is left out because the line ends there without a cut.
  void eachCutBlockEndsWhereAWrappedLineWould() {
    StartedTranscript memo;
    memo.AppendLine(Repeated("ёж ии "_cp, 3000));
    QTextBlock block = memo.document()->firstBlock().next();
    for (; block.next().isValid(); block = block.next()) {
      QVERIFY2(block.text().endsWith(u' '), qPrintable(QString::number(block.blockNumber())));
      QVERIFY2(!block.next().text().startsWith(u' '), qPrintable(QString::number(block.blockNumber())));
    }
    // Shows that at least three cuts were checked; a line left in one block would skip the loop
    // and pass.
    QVERIFY(block.blockNumber() >= 4);
  }

  void copyingJoinsTheCutsAgain_data() {
    QTest::addColumn<int>("from");  // offsets in kLettersLine
    QTest::addColumn<int>("to");
    QTest::addRow("inside one block") << 10 << 20;
    QTest::addRow("across one cut") << 4000 << 4200;
    QTest::addRow("across two cuts") << 100 << 8300;
    QTest::addRow("from a block's first letter") << 4096 << 4200;
    // The end is at position 4111, past the separator between the blocks, so the selection holds a
    // separator that must not reach the copy.
    QTest::addRow("up to a block's first letter") << 4000 << 4096;
    // Crosses the last cut, at 12288, and stops at 12388.
    QTest::addRow("to the end of the line") << 12000 << static_cast<int>(kLettersLine.size());
  }
  void copyingJoinsTheCutsAgain() {
    QFETCH(int, from);
    QFETCH(int, to);
    StartedTranscript memo;
    memo.AppendLine(kLettersLine);
    const QString expected = FromCp1251(kLettersLine).mid(from, to - from);

    const QMimeData* copied = CopiedFrom(memo, PositionInTranscript(from), PositionInTranscript(to));
    QVERIFY(copied);
    QCOMPARE(copied->text(), expected);
    // The HTML is checked as well as the plain text, since a rich text editor may paste that form
    // and would show a cut left in it as a line break.
    const QTextDocumentFragment html = QTextDocumentFragment::fromHtml(copied->html());
    QCOMPARE(html.toPlainText(), expected);
  }

  // Real line ends must survive the joining: one line feed between lines and none after the last.
  void copyingEverythingGivesTheLinesAsAppended() {
    StartedTranscript memo;
    memo.AppendLine(kLettersLine);
    memo.AppendLine("Вы:кот"_cp);
    memo.selectAll();
    memo.copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), FromCp1251(kFirstLine) + u'\n' + FromCp1251(kLettersLine) + u'\n' +
                                 QStringLiteral("Вы:кот"));
  }

  // Block 0 is the line the window writes itself, 1 to 4 are the pieces of kLettersLine and 5 is
  // the last line, which has no line feed to select.
  void tripleClickSelectsTheWholeLine_data() {
    QTest::addColumn<int>("block");  // the one clicked, 0 being the first line
    QTest::addColumn<QString>("selected");
    const QString letters = FromCp1251(kLettersLine) + u'\n';
    QTest::addRow("a long line's first piece") << 1 << letters;
    QTest::addRow("its middle piece") << 2 << letters;
    QTest::addRow("its last piece") << 4 << letters;
    QTest::addRow("a short line") << 0 << FromCp1251(kFirstLine) + u'\n';
    QTest::addRow("the last line") << 5 << QStringLiteral("Вы:кот");
  }
  void tripleClickSelectsTheWholeLine() {
    QFETCH(int, block);
    QFETCH(QString, selected);
    FormOnFile window("");
    QVERIFY(window.Show());
    murlind::ui::Transcript* memo = window.memo();
    memo->AppendLine(kLettersLine);
    memo->AppendLine("Вы:кот"_cp);
    memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(block)));
    // Scrolls first, because the point to click is taken from where the cursor is then shown.
    memo->ensureCursorVisible();
    const QPoint point = memo->cursorRect().center() + QPoint(3, 0);
    const int scrolled = memo->verticalScrollBar()->value();

    // Qt takes a click that soon follows a double click at the same point as a triple click.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, point);
    // The selected line may reach beyond the view, yet selecting it must not scroll the text away
    // from under the mouse.
    QCOMPARE(memo->verticalScrollBar()->value(), scrolled);
    memo->copy();
    QVERIFY(QGuiApplication::clipboard()->mimeData());
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);
  }

  void longLineInTheWindowShowsItsEndAndWraps() {
    FormOnFile window("");
    QVERIFY(window.Show());
    murlind::ui::Transcript* memo = window.memo();
    memo->AppendLine(Repeated("кот спит "_cp, 20000));
    memo->AppendLine("Мурлинд:кот"_cp);
    QScrollBar* bar = memo->verticalScrollBar();
    // Without a text taller than the view, the next check would hold trivially with both values at
    // 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    // The block above the last line is a cut piece of the long one, wrapped.
    QVERIFY(memo->document()->lastBlock().previous().layout()->lineCount() > 1);
    QCOMPARE(memo->ShownText().split(u'\n').last(), QStringLiteral("Мурлинд:кот"));
  }

  // Clearing must empty both the shown text and the bytes. The next line must also take the first
  // block rather than follow an empty one, so the count is 1 block for the short line and 2 for
  // the 4097 letters.
  void clearingAfterALongLineStartsAfresh() {
    murlind::ui::Transcript memo;
    memo.AppendLine(kLettersLine);
    memo.ClearLines();
    QCOMPARE(memo.ShownText(), QString());
    QCOMPARE(memo.bytes(), std::string());
    memo.AppendLine("Вы:кот"_cp);
    memo.AppendLine(std::string(4097, '\xE6'));
    QCOMPARE(memo.document()->blockCount(), 3);
    QCOMPARE(memo.ShownText(), QStringLiteral("Вы:кот\n") + QString(4097, u'ж'));
    QCOMPARE(memo.bytes(), std::string("Вы:кот\r\n"_cp) + std::string(4097, '\xE6') + "\r\n");
  }
};

MURLIND_UI_TEST_MAIN(LongLinesTest)
#include "long_lines_test.moc"
