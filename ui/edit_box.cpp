// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box: its text, cursor, selection and undo history, and a view
// that lays out only the characters it shows.
#include "ui/edit_box.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <limits>

#include "ui/edit_box_accessible.h"
#include "ui/typed_text.h"

namespace murlind::ui {
namespace {

// Qt's line edit keeps these margins around its text, in pixels.
constexpr int kHorizontalMargin = 2;
// Used in the size hints and the painter's clip only; LineRect centres the line by the font's
// height instead.
constexpr int kVerticalMargin = 1;

// What stops a move by words besides white space, as in Qt's own box.
bool IsWordSeparator(QChar c) {
  // The array ends in a zero of its own, which the "- 1" below leaves out, so that U+0000 does not
  // count as a separator.
  static constexpr char16_t kSeparators[] = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
  return std::find(std::begin(kSeparators), std::end(kSeparators) - 1, c.unicode()) != std::end(kSeparators) - 1;
}

// The characters Qt's box draws as spaces, so a font without a glyph for
// them shows no box.
QString Displayed(QStringView text) {
  // One character is swapped for one and none is dropped, so an index into the shown string is the
  // same index into the text. LayOut and the two index conversions rest on that.
  QString shown = text.toString();
  for (QChar& c : shown)
    if ((c.unicode() < 0x20 && c.unicode() != u'\t') || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
      c = u' ';
  return shown;
}

// Painting, LineRect and both size hints take their frame from here, so the text is placed inside
// the same frame that is drawn.
QStyleOptionFrame FrameOption(const QWidget* box) {
  QStyleOptionFrame option;
  option.initFrom(box);
  option.rect = box->contentsRect();
  option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  return option;
}

// Text that passes IsTypedText is returned as it is and the rest goes through AsTypedText. What
// enters text_ from outside passes here first, and InsertAtCursor asserts it.
QString Typed(const QString& text) { return IsTypedText(text) ? text : AsTypedText(text); }

}  // namespace

EditBox::EditBox(QWidget* parent) : QWidget(parent) {
  InstallEditBoxAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
  setBackgroundRole(QPalette::Base);
  setAcceptDrops(true);
  setCursor(Qt::IBeamCursor);
}

EditBox::~EditBox() = default;

// --- the text ----------------------------------------------------------

void EditBox::setText(const QString& text) {
  // The composition ends first, or the input method could commit it into the new text. The history
  // goes too: its steps hold places in the old text and would be spliced into the wrong spots of
  // the new one.
  CommitComposition();
  history_.Clear();
  text_.assign(Typed(text));
  cursor_ = anchor_ = static_cast<int>(text_.size());
  Changed();
}

// Unlike setText, this is an edit that undo can bring back. On an empty box RemoveRange returns at
// once.
void EditBox::clear() {
  RemoveRange(0, static_cast<int>(text_.size()));
  history_.Separate();
}

void EditBox::insert(const QString& text) { InsertTyped(Typed(text)); }

// The edits below are Qt's line edit's own, recorded as it records them, so
// that the history holds the same steps.

void EditBox::InsertTyped(const QString& typed) {
  // The selection goes first, which leaves cursor and anchor together, as InsertAtCursor asserts.
  RemoveSelected();
  InsertAtCursor(typed);
}

void EditBox::InsertAtCursor(const QString& typed) {
  Q_ASSERT(IsTypedText(typed) && !hasSelectedText());
  if (typed.isEmpty()) return;
  Q_ASSERT(text_.size() + typed.size() <= std::numeric_limits<int>::max());
  // Qt's box records its first character with the cursor already past it,
  // so a redo that stops in front of this step leaves the cursor there.
  history_.Add(History::Kind::Insert, cursor_, typed, {cursor_ + 1, 0, 0});
  Splice(cursor_, 0, typed);
  const int end = cursor_ + static_cast<int>(typed.size());
  SetCursorAndAnchor(end, end);
}

// Removes the characters from `start` up to but not including `end`, and records them before
// Splice takes them away. An empty range changes nothing, not even the history. The selection is
// recorded ahead of the text, so that undoing can restore it.
void EditBox::RemoveRange(int start, int end) {
  Q_ASSERT(0 <= start && end <= text_.size());
  if (start >= end) return;
  history_.Separate();
  const Caret selection{cursor_, start, end};
  history_.AddSelection(selection, selection);
  if (start <= cursor_ && cursor_ < end) {
    // The cursor inside: Qt records the two sides apart, so that undoing
    // puts it back where it was.
    history_.Add(History::Kind::DeleteSelection, start, text_.mid(start, cursor_ + 1 - start), selection);
    // In "abcdef" with the cursor at 2 and the range 1 to 5, "bc" is recorded first and "de"
    // second. Both carry `start` as their place, since "de" begins there once "bc" is gone.
    if (cursor_ + 1 < end)
      history_.Add(History::Kind::DeleteSelection, start, text_.mid(cursor_ + 1, end - cursor_ - 1), selection);
  } else {
    history_.Add(History::Kind::RemoveSelection, start, text_.mid(start, end - start), selection);
  }
  Splice(start, end - start, {});
  // A cursor inside the range falls back to `start`, one behind it moves left by the range's
  // length, and one before it stays. With the range 1 to 3, a cursor at 5 becomes 5 - (3 - 1) = 3.
  int cursor = cursor_;
  if (cursor > start) cursor -= std::min(cursor, end) - start;
  SetCursorAndAnchor(cursor, cursor);
}

void EditBox::RemoveSelected() { RemoveRange(selectionStart(), selectionEnd()); }

void EditBox::Backspace() {
  if (hasSelectedText()) return RemoveSelected();
  if (cursor_ == 0) return;
  const int at = cursor_ - 1;
  // The character is read for the history before Splice removes it. The caret recorded is the one
  // after the step, at `at` with nothing selected.
  history_.Add(History::Kind::Remove, at, text_.mid(at, 1), {at, at, at});
  Splice(at, 1, {});
  SetCursorAndAnchor(at, at);
}

void EditBox::Delete() {
  if (hasSelectedText()) return RemoveSelected();
  if (cursor_ >= text_.size()) return;
  history_.Add(History::Kind::Delete, cursor_, text_.mid(cursor_, 1), CaretNow());
  Splice(cursor_, 1, {});
  // The cursor does not move, but the call is still needed: it reaches Changed(), which drops the
  // layout made from the old text.
  SetCursorAndAnchor(cursor_, cursor_);
}

// Replaces `length` characters at `from` and tells a screen reader. The event needs the old text,
// so it is built before the replacement and sent after it. Neither the cursor nor the layout is
// touched: the caller must follow with SetCursorAndAnchor, or the view keeps showing the old text.
void EditBox::Splice(int from, int length, QStringView with) {
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent update(this, from, text_.mid(from, length), with.toString());
    text_.replace(from, length, with);
    QAccessible::updateAccessibility(&update);
    return;
  }
  text_.replace(from, length, with);
}

QString EditBox::selectedText() const { return text_.mid(selectionStart(), selectionEnd() - selectionStart()); }
// The selection is whatever lies between cursor_ and anchor_, and the cursor may stand at either
// end of it. When the two are equal nothing is selected.
int EditBox::selectionStart() const { return std::min(cursor_, anchor_); }
int EditBox::selectionEnd() const { return std::max(cursor_, anchor_); }

void EditBox::setCursorPosition(int position) { MoveCursor(position, false); }

// The cursor ends at start + length and the anchor at start, so a negative length selects
// backwards: 5 and -3 in a text of ten characters put the cursor at 2 and the anchor at 5.
void EditBox::setSelection(int start, int length) {
  CommitComposition();
  // In 64 bits, so that any start and length are clamped to the text.
  const qint64 size = text_.size();
  const auto from = static_cast<int>(std::clamp<qint64>(start, 0, size));
  const auto to = static_cast<int>(std::clamp<qint64>(qint64{from} + length, 0, size));
  SetCursorAndAnchor(to, from);
}

void EditBox::selectAll() {
  // Qt's box moves its cursor to the start and then to the end, so that the
  // next edit is a new step unless there is no text.
  MoveCursor(0, false);
  MoveCursor(static_cast<int>(text_.size()), true);
}
void EditBox::deselect() { SetCursorAndAnchor(cursor_, cursor_); }

// Handed to the history so that undo and redo change the text through Splice, and a screen reader
// hears of them as of other edits. It captures `this`, so it must not outlive the box.
EditBox::History::Splice EditBox::Splicer() {
  return [this](int from, int length, QStringView with) { Splice(from, length, with); };
}

void EditBox::undo() {
  // Before the history is asked: text the input method commits here is an edit of its own, and so
  // becomes the newest step.
  CommitComposition();
  if (history_.CanUndo()) SetCaret(history_.Undo(Splicer(), CaretNow()));
}

void EditBox::redo() {
  CommitComposition();
  if (history_.CanRedo()) SetCaret(history_.Redo(Splicer(), CaretNow()));
}

Caret EditBox::CaretNow() const { return {cursor_, selectionStart(), selectionEnd()}; }

// A Caret does not say which end the anchor had, so it is worked out from the cursor: {5, 2, 5}
// gives anchor 2, {2, 2, 5} gives anchor 5. Equal start and end mean no selection, whatever their
// value, which is why InsertAtCursor can record zeros. Places are clamped to the text as it is
// now.
void EditBox::SetCaret(const Caret& caret) {
  const int size = static_cast<int>(text_.size());
  const int cursor = std::clamp(caret.cursor, 0, size);
  int anchor = cursor;
  if (caret.selectionStart < caret.selectionEnd)
    anchor = std::clamp(cursor == caret.selectionEnd ? caret.selectionStart : caret.selectionEnd, 0, size);
  SetCursorAndAnchor(cursor, anchor);
}

void EditBox::cut() {
  // Needed because Delete() without a selection would remove the character after the cursor.
  if (!hasSelectedText()) return;
  copy();
  Delete();
}

void EditBox::copy() const { CopyTo(QClipboard::Clipboard); }

void EditBox::CopyTo(QClipboard::Mode mode) const {
  // Without a selection the clipboard keeps what it held.
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void EditBox::paste() {
  const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  // An empty clipboard still goes on when something is selected: inserting nothing then just
  // removes the selection.
  if (pasted.isEmpty() && !hasSelectedText()) return;
  // Separated on both sides, so that a paste joins neither the typing before it nor the typing
  // after it in one undo step.
  history_.Separate();
  insert(pasted);
  history_.Separate();
}

// The way to move the cursor for keys, mouse and callers outside. The composition ends first
// because that may change the text, and the clamp must use the new size. Callers may therefore
// pass cursor_ - 1 at the start or cursor_ + 1 at the end. A move to the same place does not split
// the typing into a new undo step.
void EditBox::MoveCursor(int position, bool keepAnchor) {
  CommitComposition();
  position = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (position != cursor_) history_.Separate();
  SetCursorAndAnchor(position, keepAnchor ? anchor_ : position);
}

// The bare setter: it does not clamp, end a composition or start an undo step, so callers must
// bring places inside the text. Changed() runs even when nothing moved, because edits rely on it
// after Splice; the screen reader is told only of a real move.
void EditBox::SetCursorAndAnchor(int cursor, int anchor) {
  const bool moved = cursor != cursor_;
  cursor_ = cursor;
  anchor_ = anchor;
  Changed();
  if (moved && QAccessible::isActive()) {
    QAccessibleTextCursorEvent event(this, cursor_);
    QAccessible::updateAccessibility(&event);
  }
}

void EditBox::CommitComposition() {
  if (preedit_.isEmpty()) return;
  // A real input method answers with what it composed as committed text;
  // without one, what was being composed is let go, as Qt's box does.
  QGuiApplication::inputMethod()->commit();
  // The commit may have called inputMethodEvent already, which replaces preedit_; then nothing is
  // left to let go.
  if (preedit_.isEmpty()) return;
  preedit_.clear();
  preeditCursor_ = 0;
  preeditFormats_.clear();
  Changed();
}

// --- words -------------------------------------------------------------

int EditBox::NextWordEdge(int position) const {
  // Passes one run, either of separators or of word characters, and then the white space after it.
  // In "ab, cd" position 0 gives 2, the comma, and position 2 gives 4, the "c". From white space
  // only the white space is passed.
  const int size = static_cast<int>(text_.size());
  if (position >= size) return size;
  if (IsWordSeparator(text_.at(position))) {
    while (position < size && IsWordSeparator(text_.at(position))) ++position;
  } else {
    while (position < size && !text_.at(position).isSpace() && !IsWordSeparator(text_.at(position))) ++position;
  }
  while (position < size && text_.at(position).isSpace()) ++position;
  return position;
}

// The mirror of NextWordEdge, with white space passed first, so it stops at the beginning of a
// run: in "ab, cd" position 4 gives 2, and 2 gives 0.
int EditBox::PreviousWordEdge(int position) const {
  if (position <= 0) return 0;
  while (position > 0 && text_.at(position - 1).isSpace()) --position;
  if (position > 0 && IsWordSeparator(text_.at(position - 1))) {
    while (position > 0 && IsWordSeparator(text_.at(position - 1))) --position;
  } else {
    while (position > 0 && !text_.at(position - 1).isSpace() && !IsWordSeparator(text_.at(position - 1))) --position;
  }
  return position;
}

void EditBox::SelectWordAt(int position) {
  const int size = static_cast<int>(text_.size());
  // One is added so that a word beginning right at `position` is found, not the one before it. In
  // "ab cd" a click at 3 looks back from 4 and finds 3; looking back from 3 would find 0.
  const int start = PreviousWordEdge(std::min(position + 1, size));
  // NextWordEdge also takes the white space behind the word, which the loop below gives back: in
  // "ab cd" a click on "b" gives 3, trimmed to 2.
  int end = NextWordEdge(start);
  while (end > position && end > start && text_.at(end - 1).isSpace()) --end;
  // Two moves, so that the anchor stays at the word's start and the cursor ends behind the word.
  MoveCursor(start, false);
  MoveCursor(end, true);
}

// --- keys --------------------------------------------------------------

bool EditBox::TakesAsText(const QKeyEvent* event) const {
  const QString typed = event->text();
  if (typed.isEmpty()) return false;
  const QChar c = typed.front();
  // Asked before the modifiers, so a format character, such as a zero-width joiner, is text even
  // with Ctrl held.
  if (c.category() == QChar::Other_Format) return true;
  // Ctrl and Ctrl+Shift are commands; AltGr (Ctrl+Alt) types.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) return false;
  // isPrint() is false for private-use characters and for half of a surrogate pair, so both are
  // let in separately.
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && typed.size() > 1 && typed[1].isLowSurrogate());
}

// Does what a key asks and tells whether it was the box's. Commands are tried before text. Enter
// comes with a control character, which TakesAsText refuses, so it ends at false and is left to
// the parent widget.
bool EditBox::HandleKey(QKeyEvent* event) {
  const int size = static_cast<int>(text_.size());
  if (event == QKeySequence::Undo) {
    undo();
  } else if (event == QKeySequence::Redo) {
    redo();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::Paste) {
    paste();
  } else if (event == QKeySequence::Cut) {
    cut();
  } else if (event == QKeySequence::DeleteEndOfLine) {
    // From the cursor to the end, whatever was selected, as in Qt's box.
    CommitComposition();
    // The cursor goes to the end and its old place becomes the anchor, so that copy() and Delete()
    // both act on the rest of the line.
    SetCursorAndAnchor(size, cursor_);
    copy();
    Delete();
  } else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfBlock) {
    MoveCursor(0, false);
  } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
    MoveCursor(size, false);
  } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfBlock) {
    MoveCursor(0, true);
  } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
    MoveCursor(size, true);
  } else if (event == QKeySequence::MoveToNextChar) {
    MoveCursor(cursor_ + 1, false);
  } else if (event == QKeySequence::SelectNextChar) {
    MoveCursor(cursor_ + 1, true);
  } else if (event == QKeySequence::MoveToPreviousChar) {
    MoveCursor(cursor_ - 1, false);
  } else if (event == QKeySequence::SelectPreviousChar) {
    MoveCursor(cursor_ - 1, true);
  } else if (event == QKeySequence::MoveToNextWord) {
    MoveCursor(NextWordEdge(cursor_), false);
  } else if (event == QKeySequence::MoveToPreviousWord) {
    MoveCursor(PreviousWordEdge(cursor_), false);
  } else if (event == QKeySequence::SelectNextWord) {
    MoveCursor(NextWordEdge(cursor_), true);
  } else if (event == QKeySequence::SelectPreviousWord) {
    MoveCursor(PreviousWordEdge(cursor_), true);
  } else if (event == QKeySequence::Delete) {
    Delete();
  } else if (event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteStartOfWord) {
    // As in Qt's box: the selection is stretched from the cursor to the
    // word's edge, so that a selection is not simply removed, and then what
    // it holds goes; undoing brings the selection back. When that leaves
    // nothing selected, Ctrl+Delete still deletes the next character and
    // Ctrl+Backspace does nothing, as there.
    if (event == QKeySequence::DeleteEndOfWord) {
      MoveCursor(NextWordEdge(cursor_), true);
      Delete();
    } else {
      MoveCursor(PreviousWordEdge(cursor_), true);
      if (hasSelectedText()) RemoveSelected();
    }
  } else if (event->key() == Qt::Key_Backspace &&
             !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
    Backspace();
  } else if (TakesAsText(event)) {
    InsertTyped(Typed(event->text()));
  } else {
    return false;
  }
  return true;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) {
    event->accept();
    // Lights the cursor and starts its interval anew, so it does not vanish in the middle of
    // typing.
    RestartBlink();
  } else {
    event->ignore();
  }
}

bool EditBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The box's own keys win over the window's shortcuts, as in Qt's box.
    auto* key = static_cast<QKeyEvent*>(event);
    static constexpr QKeySequence::StandardKey kOwn[] = {
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Copy,
        QKeySequence::Paste, QKeySequence::Cut, QKeySequence::DeleteEndOfLine, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord, QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::Delete};
    // The keypad flag is taken off, so that digits from the keypad count as plain keys too.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    // Accepting the override makes Qt send the key here as a key press instead of running a
    // shortcut. Keys that write characters have codes below Key_Escape, so the plain ones are
    // claimed by that one comparison; the editing keys above it are named one by one.
    if (std::any_of(std::begin(kOwn), std::end(kOwn), [&](auto own) { return key->matches(own); }) ||
        (plain && (key->key() < Qt::Key_Escape || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Home ||
                   key->key() == Qt::Key_End || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                   key->key() == Qt::Key_Delete))) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void EditBox::inputMethodEvent(QInputMethodEvent* event) {
  // Must come before preedit_ is overwritten: it compares the new composition with the old one to
  // learn whether the selection is to go.
  TakeInputMethodText(*event);
  // What the input method is composing is shown at the cursor, with the
  // input method's own marks, but is not text yet.
  preedit_ = event->preeditString();
  const int composed = static_cast<int>(preedit_.size());
  // The composition's cursor stands at its end unless an attribute below places it elsewhere.
  preeditCursor_ = composed;
  preeditFormats_.clear();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    // Any start and length may come; they are kept inside what is composed.
    const int start = std::clamp(attribute.start, 0, composed);
    if (attribute.type == QInputMethodEvent::Cursor) preeditCursor_ = start;
    if (attribute.type != QInputMethodEvent::TextFormat) continue;
    const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
    // With four characters composed, a start of 3 and a length of 5 leave a length of 1.
    const int length = std::clamp(attribute.length, 0, composed - start);
    if (format.isValid() && length > 0) preeditFormats_.append({start, length, format});
  }
  Changed();
  event->accept();
}

void EditBox::TakeInputMethodText(const QInputMethodEvent& event) {
  const QString committed = Typed(event.commitString());
  // As in Qt's box: any input takes the selection's place; then the range
  // the input method names around the cursor is replaced by what it
  // commits.
  if (!committed.isEmpty() || event.preeditString() != preedit_ || event.replacementLength() > 0) RemoveSelected();
  // In 64 bits, as the input method may send any start and length; the
  // range is what of it lies in the text.
  const qint64 size = text_.size();
  // The range counts from the cursor. With the cursor at 5 in a text of ten, a start of -4 and a
  // length of 2 name the characters from 1 to 3. If nothing is committed, the cursor then ends at
  // 5 - 2 = 3, before the same character as earlier.
  const qint64 start = qint64{cursor_} + event.replacementStart();
  const qint64 end = start + std::max(event.replacementLength(), 0);
  const auto from = static_cast<int>(std::clamp<qint64>(start, 0, size));
  const auto to = static_cast<int>(std::clamp<qint64>(end, from, size));
  if (from < to || !committed.isEmpty()) {
    // The cursor stays on its character when nothing is committed.
    const int cursor = cursor_ >= to ? cursor_ - (to - from) : std::min(cursor_, from);
    cursor_ = anchor_ = from;  // no new step for the move, as in Qt's box
    // Does nothing for an empty range. The cursor already stands at `from`, so the committed text
    // goes in where the range was.
    RemoveRange(from, to);
    if (committed.isEmpty())
      SetCursorAndAnchor(cursor, cursor);
    else
      InsertAtCursor(committed);
  }
  // Selections are applied last, since their places refer to the text with the commit in it. The
  // cursor takes the far end: start 2 and length 3 give cursor 5 and anchor 2, while length 0 only
  // moves the cursor.
  for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
    if (attribute.type != QInputMethodEvent::Selection) continue;
    const qint64 at = std::clamp<qint64>(attribute.start, 0, text_.size());
    const auto moved = static_cast<int>(std::clamp<qint64>(qint64{attribute.start} + attribute.length, 0, text_.size()));
    SetCursorAndAnchor(moved, attribute.length != 0 ? static_cast<int>(at) : moved);
  }
}

QVariant EditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Only the neighbourhood of the cursor is offered as surrounding text.
  constexpr int kAround = 1024;
  // The cursor and anchor places below are counted from here, as the surrounding text begins here;
  // the three must agree. With both at 3000 the text starts at 1976 and each is reported as 1024.
  const int from = std::max(0, std::min(cursor_, anchor_) - kAround);
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return cursor_ - from;
    case Qt::ImAnchorPosition:
      return anchor_ - from;
    case Qt::ImSurroundingText:
      return text_.mid(from, std::max(cursor_, anchor_) + kAround - from);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImMaximumTextLength:
      // An invalid value stands for no limit.
      return QVariant();
    case Qt::ImHints:
      return static_cast<int>(inputMethodHints());
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// --- the mouse ---------------------------------------------------------

void EditBox::mousePressEvent(QMouseEvent* event) {
  // The right button leaves cursor and selection alone, so the context menu can act on what is
  // selected.
  if (event->button() == Qt::RightButton) return;
  // Qt reports no triple click, so it is a press soon after a double click and close to it. The
  // timer is dropped right after the test, so a fourth press is an ordinary one again.
  const bool tripleClick = sinceDoubleClick_.isValid() &&
                           !sinceDoubleClick_.hasExpired(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                           (event->position().toPoint() - doubleClickPoint_).manhattanLength() <
                               QGuiApplication::styleHints()->startDragDistance();
  sinceDoubleClick_.invalidate();
  if (tripleClick && event->button() == Qt::LeftButton) {
    selectAll();
    return;
  }
  MoveCursor(PositionAt(qRound(event->position().x())), event->modifiers() & Qt::ShiftModifier);
  RestartBlink();
}

void EditBox::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) MoveCursor(PositionAt(qRound(event->position().x())), true);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event) {
  // Only some platforms, X11 among them, have a clipboard for the selection.
  if (!QGuiApplication::clipboard()->supportsSelection()) return;
  if (event->button() == Qt::LeftButton) {
    CopyTo(QClipboard::Selection);
  } else if (event->button() == Qt::MiddleButton) {
    // So that the pasted text is added at the cursor, which the press has placed, and does not
    // replace a selection.
    deselect();
    const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (pasted.isEmpty()) return;
    history_.Separate();
    insert(pasted);
    history_.Separate();
  }
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SelectWordAt(PositionAt(qRound(event->position().x())));
  // Time and place are kept for mousePressEvent, which tells a third click by them.
  sinceDoubleClick_.start();
  doubleClickPoint_ = event->position().toPoint();
  CopyTo(QClipboard::Selection);
}

// Builds the menu for the state of this moment: which items are enabled is settled here and not
// followed later. The menu is a child of the box, so it goes with the box at the latest.
QMenu* EditBox::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("qt_edit_menu"));
  // Qt's own captions, so that Qt's translation names them, and the keys
  // beside them where the desktop shows keys in menus.
  const bool showKeys = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
                        QGuiApplication::styleHints()->showShortcutsInContextMenus();
  auto add = [&](const char* caption, const char* name, QKeySequence::StandardKey keys, bool enabled,
                 std::function<void()> run) {
    QString text = QCoreApplication::translate("QLineEdit", caption);
    if (showKeys && keys != QKeySequence::UnknownKey)
      text += u'\t' + QKeySequence(keys).toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, std::move(run));
  };
  const bool selected = hasSelectedText();
  add("&Undo", "edit-undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
  add("&Redo", "edit-redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
  menu->addSeparator();
  add("Cu&t", "edit-cut", QKeySequence::Cut, selected, [this] { cut(); });
  add("&Copy", "edit-copy", QKeySequence::Copy, selected, [this] { copy(); });
  add("&Paste", "edit-paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
      [this] { paste(); });
  add("Delete", "edit-delete", QKeySequence::UnknownKey, selected,
      [this] {
        // Not Delete(), which would take the next character if nothing were selected by the time
        // the item is chosen.
        RemoveSelected();
        history_.Separate();
      });
  menu->addSeparator();
  add("Select All", "select-all", QKeySequence::SelectAll,
      !text_.isEmpty() && selectionEnd() - selectionStart() != text_.size(), [this] { selectAll(); });
  return menu;
}

void EditBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // popup() returns at once, while the menu is still open, so the menu has to delete itself when
  // it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void EditBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void EditBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText()) return;
  event->acceptProposedAction();
  // The cursor shows where the text would go, as in Qt's box. What an input
  // method was composing ends first, so that it no longer stands between
  // the characters the place is found among and the drop lands where the
  // cursor is shown.
  cursorOn_ = true;
  CommitComposition();
  MoveCursor(PositionAt(qRound(event->position().x())), false);
}

void EditBox::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) return;
  CommitComposition();
  // Moving without the anchor clears the selection, so the dropped text replaces nothing.
  MoveCursor(PositionAt(qRound(event->position().x())), false);
  // Only the move starts a new step, as in Qt's box.
  insert(event->mimeData()->text());
  event->acceptProposedAction();
  setFocus(Qt::MouseFocusReason);
}

// --- focus and the cursor's blink ---------------------------------------

void EditBox::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Reaching the box by keyboard selects its text, unless something is selected already. A mouse
  // click does not, since the press places the cursor itself.
  if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
      !hasSelectedText())
    selectAll();
  RestartBlink();
  QWidget::focusInEvent(event);
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // The selection outlives a switch to another window and an open popup; the context menu's Cut
  // and Copy need it.
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
  blink_.stop();
  cursorOn_ = false;
  update();
  QWidget::focusOutEvent(event);
}

void EditBox::RestartBlink() {
  cursorOn_ = true;
  // The flash time covers one whole cycle, on and off, so the timer gets half: 1000 ms switches
  // every 500. At zero the timer stops and the cursor stays lit.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash > 1)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  update(cursorRect());
}

void EditBox::timerEvent(QTimerEvent* event) {
  // The widget may have other timers, which belong to the base class.
  if (event->timerId() != blink_.timerId()) return QWidget::timerEvent(event);
  cursorOn_ = !cursorOn_;
  update(cursorRect());
}

// --- the view ----------------------------------------------------------

QRect EditBox::LineRect() const {
  const QStyleOptionFrame option = FrameOption(this);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QFontMetrics metrics = fontMetrics();
  // Centres the line by the font's height, the odd pixel going above it: 20 pixels of contents and
  // a font 15 high give (20 - 15 + 1) / 2 = 3.
  const int top = contents.y() + (contents.height() - metrics.height() + 1) / 2;
  return {contents.x() + kHorizontalMargin, top, contents.width() - 2 * kHorizontalMargin, metrics.height()};
}

int EditBox::MostShown() const { return std::max(LineRect().width(), 0) + 2; }

// Lays out the text from `from` to `to` as a single line, without touching the view, so that
// ShowEndingAt can measure a stretch that is not on view. Trailing spaces are given width, or the
// cursor would stand still while spaces are typed at the end.
std::unique_ptr<QTextLayout> EditBox::LayOut(int from, int to) const {
  auto layout = std::make_unique<QTextLayout>(Displayed(text_.mid(from, to - from)), font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  option.setTextDirection(layoutDirection());
  layout->setTextOption(option);
  if (!preedit_.isEmpty() && cursor_ >= from && cursor_ <= to) {
    layout->setPreeditArea(cursor_ - from, preedit_);
    QList<QTextLayout::FormatRange> formats = preeditFormats_;
    // The marks count from the start of the composition, while the layout counts from `from`: with
    // the cursor at 12 and `from` at 10, a mark at 0 moves to 2.
    for (QTextLayout::FormatRange& range : formats) range.start += cursor_ - from;
    layout->setFormats(formats);
  }
  layout->setCacheEnabled(true);
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  return layout;
}

// Keeps the last layout until Changed() drops it or first_ moves. The pointer belongs to the box
// and is good only until then, so it must not be held across an edit or a scroll.
QTextLayout* EditBox::ShownLayout() const {
  if (!shown_ || shownFrom_ != first_) {
    const int size = static_cast<int>(text_.size());
    shown_ = LayOut(first_, std::min(size, first_ + MostShown()));
    shownFrom_ = first_;
  }
  return shown_.get();
}

// Turns a place in the text into an index in the layout, where the composition stands at the
// cursor. With `from` 10, the cursor at 12 and three characters composed with their own cursor at
// 1, position 11 gives 1, 12 gives 3 and 13 gives 6.
int EditBox::InLayout(int position, int from) const {
  const int index = position - from;
  if (preedit_.isEmpty() || position < cursor_ || cursor_ < from) return index;
  return index + (position == cursor_ ? preeditCursor_ : static_cast<int>(preedit_.size()));
}

// The way back from InLayout. With the same numbers, indexes 3 to 5 lie in or right after the
// composition and all give 12, the cursor, and 6 gives 13.
int EditBox::FromLayout(int index, int from) const {
  const int cursor = cursor_ - from;
  const int composed = static_cast<int>(preedit_.size());
  if (composed == 0 || cursor < 0 || index <= cursor) return from + index;
  return from + (index >= cursor + composed ? index - composed : cursor);
}

void EditBox::ShowEndingAt(int position) {
  // The cursor (or the text's end) at the right edge, the first character
  // on view possibly cut, as when Qt's box scrolls.
  const int width = LineRect().width();
  const int from = std::max(0, position - MostShown());
  const auto layout = LayOut(from, position);
  const QTextLine line = layout->lineAt(0);
  const qreal end = line.cursorToX(InLayout(position, from));
  // How far the line must be shifted left, with one pixel kept for the cursor: an end at 250 in a
  // width of 200 gives 51. Zero or less means that all of the stretch fits.
  const qreal left = qRound(end) - (width - 1);
  if (left <= 0) {
    first_ = from;
    cut_ = 0;
    return;
  }
  // The character lying across the left edge becomes the first on view, and cut_ is the part of it
  // that is hidden: if it begins at 48 and `left` is 51, three pixels are cut.
  first_ = std::clamp(FromLayout(line.xToCursor(left, QTextLine::CursorOnCharacter), from), from, position);
  // Whole pixels, as Qt's box scrolls, so the glyphs stay crisp.
  cut_ = std::max(0, qRound(left - line.cursorToX(InLayout(first_, from))));
}

// Settles first_ and cut_, the scroll position, moving the view only when it must. The order
// matters: a cursor left of the view or too far right is dealt with before the shown layout is
// measured, as that layout would not reach it.
void EditBox::KeepCursorInView() {
  const int size = static_cast<int>(text_.size());
  const int width = LineRect().width();
  const int most = MostShown();
  // An edit may have left the text shorter than the old scroll position.
  first_ = std::min(first_, size);
  // The whole text fits: no scrolling at all.
  if (size <= most && LayOut(0, size)->lineAt(0).naturalTextWidth() + 1 <= width) {
    first_ = 0;
    cut_ = 0;
    return;
  }
  // A cursor at the first character counts as out of view while that character is partly cut.
  if (cursor_ < first_ || (cursor_ == first_ && cut_ > 0)) {
    first_ = cursor_;
    cut_ = 0;
    return;
  }
  if (cursor_ - first_ >= most) {
    ShowEndingAt(cursor_);
    return;
  }
  const QTextLine line = ShownLayout()->lineAt(0);
  if (line.cursorToX(InLayout(cursor_, first_)) - cut_ >= width) {
    ShowEndingAt(cursor_);
    return;
  }
  // Text ending left of the right edge is moved right, up to the edge.
  if (size - first_ < most && line.naturalTextWidth() - cut_ + 1 < width) ShowEndingAt(size);
}

int EditBox::PositionAt(int x) const {
  const QTextLine line = ShownLayout()->lineAt(0);
  // From the widget's pixels to the line's: the left edge comes off and the hidden part is added.
  // With the line at 4 and three pixels cut, x = 50 is 49 in the line. The scroll position is that
  // of the last painting, so a click is matched with what was on the screen.
  const qreal inLine = x - LineRect().x() + cut_;
  return std::clamp(FromLayout(line.xToCursor(inLine, QTextLine::CursorBetweenCharacters), first_), 0,
                    static_cast<int>(text_.size()));
}

QRect EditBox::cursorRect() const {
  const QRect lineRect = LineRect();
  const int offset = cursor_ - first_;
  if (offset < 0 || offset > MostShown()) return {};
  const qreal x = ShownLayout()->lineAt(0).cursorToX(InLayout(cursor_, first_)) - cut_;
  const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  // Wider than the cursor by five pixels on each side, so repainting it wipes all of the old one:
  // a cursor one pixel wide at 40 gives 35 to 46. Out of view the rectangle is empty.
  return QRect(lineRect.x() + qRound(x) - 5, lineRect.y(), cursorWidth + 10, lineRect.height() + 1);
}

// Empty for a character that is not laid out or is scrolled out of the line. A character without
// width still gets one pixel, so that it has a place to report.
QRect EditBox::characterRect(int position) const {
  QTextLayout* layout = ShownLayout();
  if (position < first_ || position >= first_ + layout->text().size()) return {};
  const QTextLine line = layout->lineAt(0);
  const int index = InLayout(position, first_);
  const qreal left = line.cursorToX(index) - cut_;
  const qreal right = line.cursorToX(index + 1) - cut_;
  const QRect lineRect = LineRect();
  const QRect shown(lineRect.x() + qRound(left), lineRect.y(), std::max(1, qRound(right - left)), lineRect.height());
  return shown.intersects(lineRect) ? shown : QRect();
}

void EditBox::Changed() {
  // As in Qt's box, the view follows the cursor when it is next painted.
  shown_.reset();
  // Only a flag: several changes before the next painting scroll the view once, by the final
  // cursor.
  viewFollows_ = true;
  update();
  // Tells the input method to ask again for the cursor's place and the text around it.
  updateMicroFocus();
}

void EditBox::paintEvent(QPaintEvent*) {
  // First of all, since what follows draws by first_ and cut_. Settling them may also replace the
  // layout.
  if (viewFollows_) {
    KeepCursorInView();
    viewFollows_ = false;
  }
  QPainter painter(this);
  const QStyleOptionFrame option = FrameOption(this);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

  const QRect lineRect = LineRect();
  painter.setClipRect(lineRect.adjusted(-kHorizontalMargin, -kVerticalMargin, kHorizontalMargin, kVerticalMargin));
  QTextLayout* layout = ShownLayout();
  const int shownCount = static_cast<int>(layout->text().size());  // without what is composed
  const QFontMetrics metrics = fontMetrics();
  // A character from a substitute font can make the line's ascent greater than the font's own. The
  // difference is taken off, so the baseline stays put: 12 against 14 draws the line two pixels
  // higher.
  const QPointF origin(lineRect.x() - cut_, lineRect.y() + metrics.ascent() - layout->lineAt(0).ascent());

  QList<QTextLayout::FormatRange> selections;
  // Cut to the characters laid out, as the selection may reach far beyond them: 0 to 500 with
  // first_ at 100 and 202 shown becomes 100 to 302, or 0 to 202 in the layout.
  const int selectedFrom = InLayout(std::clamp(selectionStart(), first_, first_ + shownCount), first_);
  const int selectedTo = InLayout(std::clamp(selectionEnd(), first_, first_ + shownCount), first_);
  if (selectedFrom < selectedTo) {
    QTextLayout::FormatRange range;
    range.start = selectedFrom;
    range.length = selectedTo - selectedFrom;
    const QPalette& colours = palette();
    range.format.setBackground(colours.brush(QPalette::Highlight));
    range.format.setForeground(colours.brush(QPalette::HighlightedText));
    selections.append(range);
  }
  painter.setPen(palette().color(QPalette::Text));
  layout->draw(&painter, origin, selections, QRectF(lineRect));

  const int offset = cursor_ - first_;
  // An offset equal to shownCount is allowed, as the cursor may stand behind the last character.
  if (hasFocus() && cursorOn_ && offset >= 0 && offset <= shownCount) {
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    layout->drawCursor(&painter, origin, InLayout(cursor_, first_), cursorWidth);
  }
}

void EditBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width decides how many characters are laid out and where the view must scroll.
  Changed();
}

void EditBox::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Font, style and direction all go into the layout or its place, so the kept one no longer fits.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::LayoutDirectionChange)
    Changed();
}

QSize EditBox::sizeHint() const {
  // Applies the style first, which may change the font measured below.
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
  const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
  const QStyleOptionFrame option = FrameOption(this);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize EditBox::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  const int height = metrics.height() + std::max(2 * kVerticalMargin, metrics.leading());
  // Room for one character of the font's greatest width.
  const int width = metrics.maxWidth();
  const QStyleOptionFrame option = FrameOption(this);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

}  // namespace murlind::ui
