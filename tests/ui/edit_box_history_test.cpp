// SPDX-License-Identifier: GPL-3.0-or-later
// What the edit box's undo history may hold: past its cap the oldest steps go,
// whole, the newest stays, and what is left still takes the text back right.

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "tests/ui/window_test_main.h"
#include "ui/edit_box.h"
#include "ui/edit_box_history.h"

using murlind::ui::Caret;
using murlind::ui::EditBox;
using murlind::ui::EditBoxHistory;
using Kind = EditBoxHistory::Kind;

namespace {

// A text and a history over it, edited as the box edits: each step removes
// all of the text and puts `with` in its place.
struct Edited {
  explicit Edited(qsizetype mostBytes) : history(mostBytes) {}

  void ReplaceAll(const QString& with) {
    history.Separate();
    const int size = static_cast<int>(text.size());
    if (size > 0) {
      const Caret selection{size, 0, size};
      history.AddSelection(selection, selection);
      history.Add(Kind::RemoveSelection, 0, text, selection);
    }
    history.Add(Kind::Insert, 0, with, {1, 0, 0});
    text = with;
  }
  bool Undo() {
    if (!history.CanUndo()) return false;
    history.Undo([&](int from, int length, QStringView with) { text.replace(from, length, with.toString()); }, {});
    return true;
  }

  EditBoxHistory history;
  QString text;
};

}  // namespace

class EditBoxHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Steps of 2 x 100 characters under caps of a few steps: every undo left
  // gives back an earlier text in order, and the oldest are gone.
  void theOldestStepsGoWholeAndTheRestUndoInOrder_data() {
    QTest::addColumn<double>("room");  // the cap, in steps
    QTest::addColumn<int>("kept");     // steps that can be taken back
    QTest::addRow("less than a step: the newest stays") << 0.1 << 1;
    QTest::addRow("room for one and a half") << 1.5 << 1;
    QTest::addRow("room for three and a half") << 3.5 << 3;
    QTest::addRow("room for ten") << 10.0 << 10;
  }
  void theOldestStepsGoWholeAndTheRestUndoInOrder() {
    QFETCH(double, room);
    QFETCH(int, kept);
    Edited measured(EditBoxHistory::kMostBytes);
    measured.ReplaceAll(QString(100, u'x'));
    const qsizetype first = measured.history.bytes();
    measured.ReplaceAll(QString(100, u'y'));
    const qsizetype step = measured.history.bytes() - first;

    const auto mostBytes = static_cast<qsizetype>(room * static_cast<double>(step));
    Edited edited(mostBytes);
    for (int i = 0; i < 20; ++i) {
      edited.ReplaceAll(QString(100, QChar(u'a' + i)));
      QVERIFY2(edited.history.bytes() <= std::max(mostBytes, step), qPrintable(QString::number(edited.history.bytes())));
    }
    int undone = 0;
    while (edited.Undo()) {
      ++undone;
      QCOMPARE(edited.text, QString(100, QChar(u'a' + 19 - undone)));
    }
    QCOMPARE(undone, kept);
  }

  void nothingIsDroppedUnderTheCap() {
    Edited edited(EditBoxHistory::kMostBytes);
    for (int i = 0; i < 20; ++i) edited.ReplaceAll(QString(100, QChar(u'a' + i)));
    int undone = 0;
    while (edited.Undo()) ++undone;
    QCOMPARE(undone, 20);
    QCOMPARE(edited.text, QString());
  }

  // The box itself: pasting over all of a long text again and again keeps
  // no more than the cap, and the last pastes can still be taken back.
  void repeatedPastesOverAllOfTheTextStayUnderTheCap() {
    QWidget window;
    auto* box = new EditBox(&window);
    window.show();
    box->setFocus(Qt::OtherFocusReason);
    constexpr int kLength = 4 << 20;  // 8 MB each way: a step holds 16 MB
    for (int i = 0; i < 40; ++i) {
      QGuiApplication::clipboard()->setText(QString(kLength, QChar(u'а' + i % 32)));
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QVERIFY2(box->historyBytes() <= EditBoxHistory::kMostBytes, qPrintable(QString::number(box->historyBytes())));
    }
    QCOMPARE(box->text().size(), kLength);
    int undone = 0;
    while (box->isUndoAvailable()) {
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
      ++undone;
      QCOMPARE(box->length(), kLength);
      QCOMPARE(box->textPart(kLength / 2, 1), QString(QChar(u'а' + (39 - undone) % 32)));
    }
    QVERIFY2(undone >= 2 && undone <= 4, qPrintable(QString::number(undone)));
    QTest::keyClick(box, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(box->textPart(0, 1), QString(QChar(u'а' + (40 - undone) % 32)));
  }
};

MURLIND_UI_TEST_MAIN(EditBoxHistoryTest)
#include "edit_box_history_test.moc"
