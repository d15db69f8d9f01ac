// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box does what Qt's own line edit does: the same keys, clicks and
// menu, run on both side by side, leave the same text, cursor, selection and
// undo history. And with megabytes in it, the view still follows the cursor.

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <limits>
#include <random>

#include "tests/ui/window_test_main.h"
#include "ui/edit_box.h"
#include "ui/pixel_font.h"

using murlind::ui::EditBox;

namespace {

// One user action, done to a box of either kind.
struct Step {
  std::function<void(QWidget*)> run;
  QString what;  // for a failure's message
};
using Script = QList<Step>;

Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {[=](QWidget* box) { QTest::keyClick(box, key, modifiers); },
          QKeySequence(static_cast<int>(modifiers) | key).toString()};
}
Step Type(const QString& text) {
  return {[=](QWidget* box) {
    for (const QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }, u'"' + text + u'"'};
}
// An input method composing `composing` at the cursor after committing
// `committed`, the composed part underlined as input methods mark it.
Step Compose(const QString& committed, const QString& composing) {
  return {[=](QWidget* box) {
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QList<QInputMethodEvent::Attribute> attributes{
        {QInputMethodEvent::TextFormat, 0, static_cast<int>(composing.size()), underlined},
        {QInputMethodEvent::Cursor, static_cast<int>(composing.size()), 1, QVariant()}};
    QInputMethodEvent event(composing, attributes);
    event.setCommitString(committed);
    QApplication::sendEvent(box, &event);
  }, QStringLiteral("compose \"%1\" after \"%2\"").arg(composing, committed)};
}
// An input method replacing `length` characters from `start`, counted from
// the cursor, with `committed`.
Step Replacement(int start, int length, const QString& committed) {
  return {[=](QWidget* box) {
    QInputMethodEvent event(QString(), {});
    event.setCommitString(committed, start, length);
    QApplication::sendEvent(box, &event);
  }, QStringLiteral("replace %1 from %2 with \"%3\"").arg(length).arg(start).arg(committed)};
}
// An input method replacing up to `before` characters before the cursor and
// `after` after it with `committed`, the range kept inside the text. With a
// selection it only commits: Qt's box removes the selection first and then
// counts the range in the shorter text, where it may reach past the end, and
// Qt's box then replaces nothing and leaves that range selected.
Step ReplacementAround(int before, int after, const QString& committed) {
  return {[=](QWidget* box) {
    auto* qt = qobject_cast<QLineEdit*>(box);
    auto* ours = qobject_cast<EditBox*>(box);
    const int cursor = qt ? qt->cursorPosition() : ours->cursorPosition();
    const int size = qt ? static_cast<int>(qt->text().size()) : ours->length();
    const bool selected = qt ? qt->hasSelectedText() : ours->hasSelectedText();
    const int start = selected ? 0 : -std::min(cursor, before);
    const int length = selected ? 0 : std::min(before + after, size - (cursor + start));
    Replacement(start, length, committed).run(box);
  }, QStringLiteral("replace %1 before and %2 after with \"%3\"").arg(before).arg(after).arg(committed)};
}
// Text dragged in from elsewhere and dropped at `x`.
Step Drop(const QString& text, int x) {
  return {[=](QWidget* box) {
    QMimeData data;
    data.setText(text);
    const QPointF at(x, box->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
  }, QStringLiteral("drop \"%1\" at %2").arg(text).arg(x)};
}
Step Paste(const QString& text) {
  return {[=](QWidget* box) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }, QStringLiteral("paste \"%1\"").arg(text)};
}

// A script of `length` steps drawn from every kind of edit and move, with
// undo and redo among them, the same for the same `seed`.
Script RandomScript(unsigned seed, int length) {
  std::mt19937 rng(seed);
  const QStringList words{QStringLiteral("кот"), QStringLiteral(" "), QStringLiteral("спит,"), QStringLiteral("ё"),
                          QStringLiteral("а-б"), QStringLiteral("!!"), QStringLiteral(" пёс ")};
  const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
  const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                        Qt::ShiftModifier | Qt::ControlModifier};
  Script script;
  for (int i = 0; i < length; ++i) {
    const QString word = words[rng() % words.size()];
    switch (rng() % 13) {
      case 0: case 1: script << Type(word); break;
      case 2: case 3: script << Key(moves[rng() % 4], held[rng() % 4]); break;
      case 4: script << Key(Qt::Key_Backspace, rng() % 3 ? Qt::NoModifier : Qt::ControlModifier); break;
      case 5: script << Key(Qt::Key_Delete, rng() % 3 ? Qt::NoModifier : Qt::ControlModifier); break;
      case 6: case 7: script << Key(Qt::Key_Z, Qt::ControlModifier); break;
      case 8: script << Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier); break;
      case 9: script << (rng() % 2 ? Paste(word + word) : Key(Qt::Key_A, Qt::ControlModifier)); break;
      case 10: script << (rng() % 2 ? Key(Qt::Key_X, Qt::ControlModifier) : Compose(word, QString())); break;
      case 11:
        // No clicks: whether one is a triple click depends on the clock.
        switch (rng() % 2) {
          case 0: {
            const int before = static_cast<int>(rng() % 4);
            const int after = static_cast<int>(rng() % 3);
            script << ReplacementAround(before, after, rng() % 2 ? word : QString());
            break;
          }
          default: script << Drop(word, static_cast<int>(rng() % 200)); break;
        }
        break;
      default: script << Type(word.left(1)); break;
    }
  }
  return script;
}

// What a box holds, read the same way from either kind.
struct State {
  QString text;
  int cursor;
  QString selected;
  bool undo;
  bool redo;
  bool operator==(const State&) const = default;
};

State Of(QLineEdit* box) {
  return {box->text(), box->cursorPosition(), box->selectedText(), box->isUndoAvailable(), box->isRedoAvailable()};
}
State Of(EditBox* box) {
  return {box->text(), box->cursorPosition(), box->selectedText(), box->isUndoAvailable(), box->isRedoAvailable()};
}

QString Describe(const State& s) {
  return QStringLiteral("\"%1\" cursor %2 selected \"%3\" undo %4 redo %5")
      .arg(s.text)
      .arg(s.cursor)
      .arg(s.selected)
      .arg(s.undo)
      .arg(s.redo);
}

QString Steps(const Script& script) {
  QStringList steps;
  for (const Step& step : script) steps << step.what;
  return steps.join(u", ");
}

// Qt's box and ours, each in a window of its own with the main window's
// font, so that moving the focus in one never touches the other.
int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

class Pair {
 public:
  Pair() {
    qt_ = Place(new QLineEdit(&qtWindow_));
    qt_->setMaxLength(std::numeric_limits<int>::max());
    ours_ = Place(new EditBox(&ourWindow_));
  }
  QLineEdit* qt() { return qt_; }
  EditBox* ours() { return ours_; }
  QList<QWidget*> boxes() { return {qt_, ours_}; }
  // How many steps of the last script were compared.
  qsizetype compared() const { return compared_; }

  // Both boxes as each looks with the focus, its cursor just shown.
  bool GrabFocused(QImage (&seen)[2]) {
    for (int i = 0; i < 2; ++i) {
      QWidget* box = boxes()[i];
      box->window()->activateWindow();
      if (!QTest::qWaitForWindowActive(box->window())) return false;
      QApplication::processEvents();
      seen[i] = box->grab().toImage();
    }
    return true;
  }

  // Runs `script` on both; the first step where they part, or nothing.
  QString Run(const Script& script) {
    for (qsizetype i = 0; i < script.size(); ++i) {
      for (QWidget* box : boxes()) {
        script[i].run(box);
        QApplication::processEvents();
      }
      // Redoing the removal of a selection whose first character was under
      // the cursor, Qt's box brings back a selection from -1 (its record of
      // that character says -1 to 1) and from there edits text that is not
      // there; the comparison ends at that step.
      // When the text is empty that selection is not reported, so a redo
      // that empties the text ends the comparison as well.
      const bool redone = script[i].what == QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z).toString();
      if ((qt_->hasSelectedText() && qt_->selectionStart() < 0) || (redone && qt_->text().isEmpty())) return {};
      // And a redo that stops in front of typing puts its cursor one past
      // where the typing began, which lies past the text's end when the
      // typing was there; from there on it types past the end.
      if (qt_->cursorPosition() > qt_->text().size()) return {};
      compared_ = i + 1;
      if (!(Of(qt_) == Of(ours_)))
        return QStringLiteral("after step %1 (%2): Qt's box %3, ours %4; the steps: %5")
            .arg(i + 1)
            .arg(script[i].what, Describe(Of(qt_)), Describe(Of(ours_)), Steps(script.first(i + 1)));
    }
    return {};
  }

 private:
  template <class Box>
  static Box* Place(Box* box) {
    QWidget* window = box->parentWidget();
    window->setFont(murlind::ui::PixelFont("MS Sans Serif", 10));
    window->resize(480, 40);
    box->setGeometry(7, 10, 466, 21);
    box->setFocus(Qt::OtherFocusReason);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) qWarning("a window was never shown");
    return box;
  }

  QWidget qtWindow_;
  QWidget ourWindow_;
  QLineEdit* qt_;
  EditBox* ours_;
  qsizetype compared_ = 0;
};

// The menu's entries as the user reads them: caption, enabled or not.
QStringList Entries(QMenu* menu) {
  QStringList entries;
  for (QAction* action : menu->actions())
    entries << (action->isSeparator() ? QStringLiteral("--") : action->text() + (action->isEnabled() ? "" : " (off)"));
  delete menu;
  return entries;
}

}  // namespace

Q_DECLARE_METATYPE(Script)

class EditBoxBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void keysDoWhatTheyDoInQtsBox_data() {
    QTest::addColumn<Script>("script");
    const QString words = QStringLiteral("кот спит, а пёс -- лает...  громко");
    QTest::addRow("typing and moving by characters")
        << Script{Type("кот"), Key(Qt::Key_Left), Key(Qt::Key_Left), Type("ы"), Key(Qt::Key_Right), Key(Qt::Key_End),
                  Type("!"), Key(Qt::Key_Home), Type("«")};
    QTest::addRow("backspace and delete")
        << Script{Type("собака"), Key(Qt::Key_Backspace), Key(Qt::Key_Home), Key(Qt::Key_Delete),
                  Key(Qt::Key_Right), Key(Qt::Key_Backspace), Key(Qt::Key_Home), Key(Qt::Key_Backspace),
                  Key(Qt::Key_End), Key(Qt::Key_Delete)};
    QTest::addRow("moving by words")
        << Script{Type(words), Key(Qt::Key_Home), Key(Qt::Key_Right, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ControlModifier), Key(Qt::Key_Right, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ControlModifier), Key(Qt::Key_Right, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ControlModifier), Key(Qt::Key_Right, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ControlModifier), Key(Qt::Key_Left, Qt::ControlModifier),
                  Key(Qt::Key_Left, Qt::ControlModifier), Key(Qt::Key_Left, Qt::ControlModifier),
                  Key(Qt::Key_Left, Qt::ControlModifier), Key(Qt::Key_Left, Qt::ControlModifier)};
    QTest::addRow("erasing by words")
        << Script{Type(words), Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Backspace, Qt::ControlModifier),
                  Key(Qt::Key_Home), Key(Qt::Key_Delete, Qt::ControlModifier), Key(Qt::Key_Delete, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier)};
    // With a selection, the selection is stretched from the cursor to the
    // word's edge and then removed, not simply removed.
    QTest::addRow("erasing by words with a selection")
        << Script{Type(words), Key(Qt::Key_Left, Qt::ShiftModifier), Key(Qt::Key_Left, Qt::ShiftModifier),
                  Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Home), Key(Qt::Key_Right),
                  Key(Qt::Key_Right, Qt::ShiftModifier), Key(Qt::Key_Delete, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ControlModifier), Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier),
                  Key(Qt::Key_Left, Qt::ShiftModifier), Key(Qt::Key_Delete, Qt::ControlModifier),
                  Key(Qt::Key_End), Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier),
                  Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier)};
    QTest::addRow("erasing by words where a selection shrinks to nothing")
        << Script{Type(words), Key(Qt::Key_Left, Qt::ControlModifier),
                  Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier), Key(Qt::Key_Delete, Qt::ControlModifier),
                  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier),
                  Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Home),
                  Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier)};
    QTest::addRow("selecting with Shift")
        << Script{Type(words), Key(Qt::Key_Home), Key(Qt::Key_Right, Qt::ShiftModifier),
                  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier), Key(Qt::Key_Right),
                  Key(Qt::Key_End, Qt::ShiftModifier), Key(Qt::Key_Left), Key(Qt::Key_Home, Qt::ShiftModifier),
                  Key(Qt::Key_Left, Qt::ShiftModifier), Type("Ж")};
    QTest::addRow("typing over a selection")
        << Script{Type("кот спит"), Key(Qt::Key_Left, Qt::ShiftModifier), Key(Qt::Key_Left, Qt::ShiftModifier),
                  Type("ал"), Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier)};
    QTest::addRow("select all, copy, cut, paste")
        << Script{Type("кот"), Key(Qt::Key_A, Qt::ControlModifier), Key(Qt::Key_C, Qt::ControlModifier),
                  Key(Qt::Key_End), Key(Qt::Key_V, Qt::ControlModifier), Key(Qt::Key_Home, Qt::ShiftModifier),
                  Key(Qt::Key_X, Qt::ControlModifier), Key(Qt::Key_V, Qt::ControlModifier),
                  Key(Qt::Key_V, Qt::ControlModifier)};
    QTest::addRow("undo takes back a typed run at a time")
        << Script{Type("кот"), Key(Qt::Key_Left), Type("ы"), Key(Qt::Key_End), Type(" спит"),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier)};
    QTest::addRow("undo of erasing runs")
        << Script{Type("собака лает"), Key(Qt::Key_Backspace), Key(Qt::Key_Backspace), Key(Qt::Key_Home),
                  Key(Qt::Key_Delete), Key(Qt::Key_Delete), Key(Qt::Key_Z, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier)};
    QTest::addRow("a paste is one step of its own")
        << Script{Type("кот"), Paste(" и пёс"), Type("!"), Key(Qt::Key_Z, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier)};
    QTest::addRow("typing after undo drops the redo")
        << Script{Type("кот"), Key(Qt::Key_Z, Qt::ControlModifier), Type("пёс"),
                  Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier)};
    QTest::addRow("keys on an empty box")
        << Script{Key(Qt::Key_Backspace), Key(Qt::Key_Delete), Key(Qt::Key_Left), Key(Qt::Key_Right, Qt::ControlModifier),
                  Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_X, Qt::ControlModifier)};
    QTest::addRow("an input method composing, then committing")
        << Script{Type("кот "), Compose("", "с"), Compose("", "сп"), Compose("спит", ""), Key(Qt::Key_Left),
                  Compose("", "ы"), Compose("ы", ""), Key(Qt::Key_Z, Qt::ControlModifier)};
    QTest::addRow("text dropped in")
        << Script{Type("кот спит"), Drop("и пёс ", 24), Key(Qt::Key_Z, Qt::ControlModifier), Drop("жж", 400)};
    QTest::addRow("Ctrl with a letter types nothing")
        << Script{Type("кот"), Key(Qt::Key_B, Qt::ControlModifier), Key(Qt::Key_Q, Qt::ControlModifier)};
  }
  void keysDoWhatTheyDoInQtsBox() {
    QFETCH(Script, script);
    Pair pair;
    const QString parted = pair.Run(script);
    QVERIFY2(parted.isEmpty(), qPrintable(parted));
  }

  // Long random mixes of every edit, move, undo and redo: the same text,
  // cursor and selection after each step, so undo takes back and redo
  // brings back the same steps as in Qt's box.
  void randomHistoriesDoWhatTheyDoInQtsBox_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 100; ++seed) QTest::addRow("seed %u", seed) << seed;
  }
  void randomHistoriesDoWhatTheyDoInQtsBox() {
    QFETCH(unsigned, seed);
    Pair pair;
    const Script script = RandomScript(seed, 120);
    const QString parted = pair.Run(script);
    QVERIFY2(parted.isEmpty(), qPrintable(parted));
    qInfo("%lld of %lld steps compared", static_cast<long long>(pair.compared()), static_cast<long long>(script.size()));
  }

  // What an input method names around the cursor, inside the text, is
  // replaced as in Qt's box.
  void inputMethodReplacementsDoWhatTheyDoInQtsBox_data() {
    QTest::addColumn<Script>("script");
    const Script typed{Type("кот спит"), Key(Qt::Key_Left), Key(Qt::Key_Left)};
    QTest::addRow("the word before the cursor") << typed + Script{Replacement(-4, 4, "ждёт")};
    QTest::addRow("erased before the cursor") << typed + Script{Replacement(-3, 2, ""), Key(Qt::Key_Z, Qt::ControlModifier)};
    QTest::addRow("around the cursor") << typed + Script{Replacement(-1, 3, "ы")};
    QTest::addRow("after the cursor") << typed + Script{Replacement(1, 1, ""), Replacement(0, 1, "ж")};
    QTest::addRow("over a selection")
        << typed + Script{Key(Qt::Key_Left, Qt::ShiftModifier), Replacement(-2, 1, "ё"), Key(Qt::Key_Z, Qt::ControlModifier)};
  }
  void inputMethodReplacementsDoWhatTheyDoInQtsBox() {
    QFETCH(Script, script);
    Pair pair;
    const QString parted = pair.Run(script);
    QVERIFY2(parted.isEmpty(), qPrintable(parted));
  }

  // Starts and lengths an input method may send that lie outside the text,
  // up to the ends of an int: the range is what of it lies in the text,
  // counted without overflow. (Qt's own box overflows here, and where the
  // range only reaches past the end it replaces nothing.)
  void inputMethodRangesOutsideTheTextAreClamped_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    QTest::addRow("start near the top, length the top") << 8 << kMost - 1 << kMost << "кот спитЖ" << 9;
    QTest::addRow("start the top from the text's start") << 0 << kMost << kMost << "кот спитЖ" << 9;
    QTest::addRow("start the top, cursor inside") << 4 << kMost << 1 << "кот спитЖ" << 9;
    QTest::addRow("start the bottom, length the top") << 8 << kLeast << kMost << "Жт" << 1;
    QTest::addRow("start far before, reaching the cursor") << 4 << -kMost << kMost << "Жспит" << 1;
    QTest::addRow("length past the end") << 4 << -1 << kMost << "котЖ" << 4;
    QTest::addRow("negative length is none") << 4 << 0 << kLeast << "кот Жспит" << 5;
  }
  void inputMethodRangesOutsideTheTextAreClamped() {
    QFETCH(int, cursor);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    QFETCH(int, cursorAfter);
    EditBox box;
    box.setText(QStringLiteral("кот спит"));
    box.setCursorPosition(cursor);
    Replacement(start, length, QStringLiteral("Ж")).run(&box);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.cursorPosition(), cursorAfter);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("кот спит"));
  }

  // Attributes at the ends of an int: the cursor and the marks of what is
  // composed stay inside the text and what is composed.
  void inputMethodAttributesOutsideAreClamped() {
    constexpr int kMost = std::numeric_limits<int>::max();
    EditBox box;
    box.resize(200, 24);
    box.setText(QStringLiteral("кот спит"));
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QInputMethodEvent composing(QStringLiteral("жж"), {{QInputMethodEvent::TextFormat, kMost - 1, kMost, underlined},
                                                      {QInputMethodEvent::TextFormat, -kMost, kMost, underlined},
                                                      {QInputMethodEvent::Cursor, kMost, 1, QVariant()}});
    QApplication::sendEvent(&box, &composing);
    QVERIFY(!box.grab().isNull());  // lays out and draws what is composed
    QInputMethodEvent selecting(QString(), {{QInputMethodEvent::Selection, kMost - 1, kMost, QVariant()}});
    selecting.setCommitString(QStringLiteral("ы"));
    QApplication::sendEvent(&box, &selecting);
    QCOMPARE(box.text(), QStringLiteral("кот спиты"));
    QCOMPARE(box.cursorPosition(), 9);
    QInputMethodEvent back(QString(), {{QInputMethodEvent::Selection, -kMost, kMost, QVariant()}});
    QApplication::sendEvent(&box, &back);
    QCOMPARE(box.cursorPosition(), 0);
    QCOMPARE(box.selectedText(), QString());
  }

  // A drop while an input method is composing lands where the cursor was
  // shown while dragging, as it does in a box composing nothing.
  void aDropWhileComposingLandsAtTheShownCursor_data() {
    QTest::addColumn<int>("x");
    QTest::addRow("right of what is composed") << 60;
    QTest::addRow("over what is composed") << 30;
    QTest::addRow("left of what is composed") << 8;
  }
  void aDropWhileComposingLandsAtTheShownCursor() {
    QFETCH(int, x);
    QString texts[2];
    for (const bool composing : {false, true}) {
      Pair pair;
      EditBox* box = pair.ours();
      Type("кот спит пёс").run(box);
      box->setCursorPosition(4);
      if (composing) Compose("", "жжжжж").run(box);
      QMimeData data;
      data.setText(QStringLiteral("[]"));
      const QPoint at(x, box->height() / 2);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &move);
      const int shown = box->cursorPosition();
      QCOMPARE(box->cursorPositionAt(box->cursorRect().center()), shown);
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &drop);
      QCOMPARE(box->text().indexOf(u'['), shown);
      texts[composing] = box->text();
    }
    QCOMPARE(texts[1], texts[0]);
  }

  void clicksDoWhatTheyDoInQtsBox_data() {
    QTest::addColumn<int>("clicks");  // 1, 2 or 3 at the same place
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("shift");
    QTest::addRow("a click between letters") << 1 << 40 << false;
    QTest::addRow("a click past the end") << 1 << 400 << false;
    QTest::addRow("a click in the margin") << 1 << 1 << false;
    QTest::addRow("a shift click extends") << 1 << 60 << true;
    QTest::addRow("a double click takes the word") << 2 << 40 << false;
    QTest::addRow("a double click on a space") << 2 << 23 << false;
    QTest::addRow("a triple click takes it all") << 3 << 40 << false;
  }
  void clicksDoWhatTheyDoInQtsBox() {
    QFETCH(int, clicks);
    QFETCH(int, x);
    QFETCH(bool, shift);
    Pair pair;
    QVERIFY(pair.Run({Type("кот спит, пёс лает"), Key(Qt::Key_Home), Key(Qt::Key_Right)}).isEmpty());
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    for (QWidget* box : pair.boxes()) {
      const QPoint at(x, box->height() / 2);
      QTest::mouseClick(box, Qt::LeftButton, modifiers, at);
      if (clicks >= 2) QTest::mouseDClick(box, Qt::LeftButton, modifiers, at);
      if (clicks >= 3) QTest::mouseClick(box, Qt::LeftButton, modifiers, at);
    }
    QCOMPARE(Describe(Of(pair.ours())), Describe(Of(pair.qt())));
  }

  void theMenuIsQtsOwn() {
    Pair pair;
    QCOMPARE(Entries(pair.ours()->createStandardContextMenu()), Entries(pair.qt()->createStandardContextMenu()));
    QVERIFY(pair.Run({Type("кот спит"), Key(Qt::Key_Left, Qt::ShiftModifier)}).isEmpty());
    QGuiApplication::clipboard()->clear();
    QCOMPARE(Entries(pair.ours()->createStandardContextMenu()), Entries(pair.qt()->createStandardContextMenu()));
    QVERIFY(pair.Run({Key(Qt::Key_A, Qt::ControlModifier), Key(Qt::Key_C, Qt::ControlModifier)}).isEmpty());
    QCOMPARE(Entries(pair.ours()->createStandardContextMenu()), Entries(pair.qt()->createStandardContextMenu()));
    // Its entries act on the box.
    QMenu* menu = pair.ours()->createStandardContextMenu();
    menu->findChild<QAction*>(QStringLiteral("edit-cut"))->trigger();
    delete menu;
    QCOMPARE(pair.ours()->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("кот спит"));
  }

  void focusByTabSelectsAllAndLeavingDeselects() {
    Pair pair;
    QVERIFY(pair.Run({Type("кот")}).isEmpty());
    for (QWidget* box : pair.boxes()) {
      QWidget* window = box->window();
      auto* other = new QLineEdit(window);  // somewhere for the focus to go
      other->show();
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window));
      other->setFocus(Qt::OtherFocusReason);
      box->setFocus(Qt::TabFocusReason);
    }
    QCOMPARE(pair.ours()->selectedText(), QStringLiteral("кот"));
    QCOMPARE(Describe(Of(pair.ours())), Describe(Of(pair.qt())));
    for (QWidget* box : pair.boxes()) {
      box->window()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(box->window()));
      box->window()->findChildren<QLineEdit*>().last()->setFocus(Qt::MouseFocusReason);
    }
    QCOMPARE(pair.ours()->selectedText(), QString());
    QCOMPARE(Describe(Of(pair.ours())), Describe(Of(pair.qt())));
  }

  void looksLikeQtsBox() {
    Pair pair;
    QVERIFY(pair.Run({Type("кот спит"), Key(Qt::Key_Left, Qt::ShiftModifier), Key(Qt::Key_Left, Qt::ShiftModifier)}).isEmpty());
    QImage seen[2];
    QVERIFY(pair.GrabFocused(seen));
    QCOMPARE(seen[1].size(), seen[0].size());
    // The same frame, text and selection; at most a row of the highlight's edge apart.
    const int differing = DifferingPixels(seen[0], seen[1]);
    QVERIFY2(differing <= seen[0].width() / 10, qPrintable(QString::number(differing)));
  }

  void whatIsComposedIsShownAsInQtsBox() {
    Pair pair;
    QVERIFY(pair.Run({Type("кот "), Compose("", "спи")}).isEmpty());
    QCOMPARE(pair.ours()->text(), QStringLiteral("кот "));
    QImage seen[2];
    QVERIFY(pair.GrabFocused(seen));
    const int differing = DifferingPixels(seen[0], seen[1]);
    QVERIFY2(differing <= seen[0].width() / 10, qPrintable(QString::number(differing)));
  }

  void theViewFollowsTheCursorThroughMegabytes() {
    Pair pair;
    EditBox* box = pair.ours();
    box->setFocus(Qt::OtherFocusReason);
    const QString big = QStringLiteral("кот спит ").repeated(1 << 20);  // 9 M characters
    QGuiApplication::clipboard()->setText(big);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text().size(), big.size());
    QCOMPARE(box->cursorPosition(), big.size());
    auto cursorOnView = [&] {
      QApplication::processEvents();
      return box->rect().contains(box->cursorRect().center());
    };
    QVERIFY(cursorOnView());
    QVERIFY(box->firstShown() > big.size() - 200);
    Type("ж").run(box);
    QVERIFY(cursorOnView());
    QTest::keyClick(box, Qt::Key_Home);
    QVERIFY(cursorOnView());
    QCOMPARE(box->firstShown(), 0);
    Type("«").run(box);
    QCOMPARE(box->text().left(5), QStringLiteral("«кот "));
    QCOMPARE(box->text().size(), big.size() + 2);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->selectedText().size(), big.size() + 1);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("«"));
    QCOMPARE(box->firstShown(), 0);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text().size(), big.size() + 2);
  }

  void aScreenReaderReadsAndEditsIt() {
    Pair pair;
    QVERIFY(pair.Run({Type("кот спит"), Key(Qt::Key_Left)}).isEmpty());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(pair.ours());
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::EditableText);
    QVERIFY(node->state().editable);
    QCOMPARE(node->text(QAccessible::Value), QStringLiteral("кот спит"));
    QAccessibleTextInterface* text = node->textInterface();
    QVERIFY(text);
    QCOMPARE(text->cursorPosition(), 7);
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(4, 8), QStringLiteral("спит"));
    // A character on view is found where it is drawn, and back.
    const QRect p = text->characterRect(4);
    QVERIFY(!p.isEmpty());
    QCOMPARE(text->offsetAtPoint(p.center() - QPoint(p.width() / 4, 0)), 4);
    QCOMPARE(text->offsetAtPoint(pair.ours()->mapToGlobal(QPoint(-5, 5))), -1);
    node->editableTextInterface()->replaceText(0, 3, QStringLiteral("пёс"));
    QCOMPARE(pair.ours()->text(), QStringLiteral("пёс спит"));
  }
};

MURLIND_UI_TEST_MAIN(EditBoxBehaviourTest)
#include "edit_box_behaviour_test.moc"
