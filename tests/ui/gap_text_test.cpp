// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box's gap buffer against a plain QString: the same changes, here
// and there and across the gap, leave the same text.

#include <QRandomGenerator>
#include <QTest>

#include "tests/ui/window_test_main.h"
#include "ui/gap_text.h"

using murlind::ui::GapText;

// Makes the same change to a GapText and to a QString and expects equal results, so QString's own
// replace sets the right answer. One case makes a single change from a given start and reads the
// text back whole and letter by letter; the other piles 20000 changes onto one buffer.
class GapTextTest : public QObject {
  Q_OBJECT

 private slots:
  void changesAsAPlainString_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("with");
    QTest::addRow("typed into an empty text") << "" << 0 << 0 << "кот";
    QTest::addRow("typed at the start") << "кот" << 0 << 0 << "«";
    QTest::addRow("typed in the middle") << "кот" << 1 << 0 << "ы";
    QTest::addRow("erased at the end") << "кот" << 2 << 1 << "";
    QTest::addRow("a selection replaced") << "кот спит" << 2 << 4 << "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ";
    QTest::addRow("everything erased") << "кот спит" << 0 << 8 << "";
    // Only one letter follows position 2, so the length of 10 counts as 1 and both must end as
    // «ко!».
    QTest::addRow("past the end is clamped") << "кот" << 2 << 10 << "!";
  }
  void changesAsAPlainString() {
    QFETCH(QString, start);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, with);
    GapText text;
    text.assign(start);
    text.replace(from, length, with);
    QString expected = start;
    expected.replace(from, length, with);
    QCOMPARE(text.toString(), expected);
    QCOMPARE(text.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) QCOMPARE(text.at(i), expected[i]);
  }

  // The fixed seed gives the same changes on each run, so a failure can be repeated.
  void aLongRunOfChangesAnywhere() {
    QRandomGenerator random(7);
    GapText text;
    QString expected;
    for (int step = 0; step < 20000; ++step) {
      const auto size = static_cast<int>(expected.size());
      const int from = random.bounded(size + 1);
      // About one step in three may erase, at most 39 characters and never past the end; the
      // others only insert.
      const int length = random.bounded(3) == 0 ? random.bounded(size - from + 1) % 40 : 0;
      // Up to 3 letters, or up to 499 at each hundredth step.
      QString with(random.bounded(step % 100 == 0 ? 500 : 4), QChar(u'а' + step % 32));
      text.replace(from, length, with);
      expected.replace(from, length, with);
      if (step % 997 == 0) {
        QCOMPARE(text.toString(), expected);
        const int a = random.bounded(static_cast<int>(expected.size()) + 1);
        QCOMPARE(text.mid(a, 50), expected.mid(a, 50));
      }
    }
    QCOMPARE(text.toString(), expected);
  }
};

MURLIND_UI_TEST_MAIN(GapTextTest)
#include "gap_text_test.moc"
