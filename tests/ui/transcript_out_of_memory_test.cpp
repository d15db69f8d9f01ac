// SPDX-License-Identifier: GPL-3.0-or-later
// A transcript line that runs out of memory on its way in: at whichever
// allocation it fails, the kept bytes (what a save writes) and the display
// still hold the same lines, and the next line goes in whole. A copy of a
// long line read without memory gives nothing and says why.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextDocumentFragment>

#include <new>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/failing_malloc.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/cp1251.h"
#include "ui/shown_line.h"
#include "ui/transcript.h"

using namespace murlind::testing;
using murlind::ui::Transcript;

namespace {

// The kept bytes as the display holds them: its own cuts in long lines, and
// LF between blocks.
QString AsShown(const std::string& bytes) {
  QStringList blocks;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    const QString shown = murlind::ui::SplitForDisplay(murlind::ui::FromCp1251(bytes.substr(start, end - start))).text;
    blocks << QString(shown).replace(QChar::ParagraphSeparator, u'\n');
    start = end + 2;
  }
  return blocks.join(u'\n');
}

// Allocations of this size and more fail: the line's own copies and the
// growth of the kept bytes and of the document's text. Qt's text document
// does not survive a small allocation of its own failing, which a real lack
// of memory meets only after these.
constexpr std::size_t kBig = 256 * 1024;

std::string LongLine(std::size_t bytes) {
  std::string line(std::string_view("Вы:"_cp));
  while (line.size() < bytes)
    line += std::string_view("собака лает, кот спит "_cp);
  return line;
}

}  // namespace

class TranscriptOutOfMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void failedAppendKeepsBytesAndDisplayAgreeing_data() {
    QTest::addColumn<int>("earlierBytes");  // a line appended before, 0 for none
    QTest::addColumn<bool>("clearedFirst");
    QTest::addColumn<int>("lineBytes");
    QTest::addRow("a megabyte, shown as many blocks") << 0 << false << (1 << 20);
    QTest::addRow("a megabyte into an emptied transcript") << 0 << true << (1 << 20);
    QTest::addRow("a short line after megabytes") << (3 << 20) << false << 200;
  }
  void failedAppendKeepsBytesAndDisplayAgreeing() {
    if (!kAllocationsCanFail) QSKIP("a sanitizer owns malloc in this build");
    QFETCH(int, earlierBytes);
    QFETCH(bool, clearedFirst);
    QFETCH(int, lineBytes);
    const std::string line = LongLine(static_cast<std::size_t>(lineBytes));
    const std::string next = std::string("Мурлинд:собака"_cp);
    long failures = 0;
    for (long nth = 1;; ++nth) {
      Transcript memo;
      memo.resize(400, 200);
      memo.show();
      QVERIFY(QTest::qWaitForWindowExposed(&memo));
      if (clearedFirst) memo.ClearLines();
      memo.AppendLine(std::string("Вы:кот"_cp));
      if (earlierBytes > 0) memo.AppendLine(LongLine(static_cast<std::size_t>(earlierBytes)));
      const std::string before = memo.bytes();

      bool threw = false;
      FailAllocation(nth, kBig);
      try {
        memo.AppendLine(line);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      const bool failed = StopFailingAllocations();
      QCoreApplication::processEvents();  // lays out and paints what is there

      QVERIFY2(memo.bytes() == before || memo.bytes() == before + line + "\r\n",
               qPrintable(QStringLiteral("allocation %1").arg(nth)));
      QVERIFY2(!threw || failed, "an exception without a failed allocation");
      QCOMPARE(memo.toPlainText(), AsShown(memo.bytes()));
      memo.AppendLine(next);
      QCOMPARE(memo.toPlainText(), AsShown(memo.bytes()));
      QVERIFY(memo.bytes().ends_with(next + "\r\n"));
      if (!failed) break;
      failures += threw;
    }
    // Each failure point was reached, and some of them stopped the append.
    QVERIFY2(failures > 0, "no allocation failure ever reached the transcript");
  }

  // The copy is joined when a program first reads it, which under X11 is
  // another program's paste, inside Qt's own event handling.
  void aCopyReadWithoutMemoryGivesNothingAndTheBoxSaysWhy() {
    if (!kAllocationsCanFail) QSKIP("a sanitizer owns malloc in this build");
    const std::string line = LongLine(1 << 20);
    Transcript memo;
    memo.AppendLine(line);
    memo.selectAll();
    memo.copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);

    FailAllocation(1, kBig);
    const QString text = copied->text();
    QVERIFY(StopFailingAllocations());
    QCOMPARE(text, QString());
    SeenBox seen;
    ModalScript script;
    script.ThenBox(&seen, Qt::Key_Return);
    QTRY_VERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(seen.text, QStringLiteral("Out of memory."));

    QCOMPARE(copied->text(), murlind::ui::FromCp1251(line));
    QCOMPARE(QTextDocumentFragment::fromHtml(copied->html()).toPlainText(), murlind::ui::FromCp1251(line));
  }
};

MURLIND_UI_TEST_MAIN(TranscriptOutOfMemoryTest)
#include "transcript_out_of_memory_test.moc"
