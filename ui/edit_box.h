// SPDX-License-Identifier: GPL-3.0-or-later
// `Edit1`, the one-line box the user types into.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>

#include "ui/edit_box_history.h"
#include "ui/gap_text.h"

class QMenu;

namespace murlind::ui {

// A one-line edit box that behaves as Qt's own one but whose cost per key
// press and per repaint does not grow with its text: Qt's box lays out and
// draws its whole text on every change and every blink of the cursor, which
// freezes the window once a few megabytes are pasted. This one lays out only
// the characters on view. It has no length cap, and what arrives is kept as
// typed_text.h says (a line break or another control character but the tab
// becomes a space, Ctrl-Z and a character Windows-1251 cannot hold "?") at
// once, so what the user sees is what gets learned. Its undo history takes
// the steps Qt's box takes and holds a capped number of bytes
// (edit_box_history.h).
class EditBox : public QWidget {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);
  ~EditBox() override;

  QString text() const { return text_.toString(); }
  // The text's length, and a part of it, without copying the rest.
  int length() const { return static_cast<int>(text_.size()); }
  QString textPart(int from, int length) const { return text_.mid(from, length); }
  // Replaces the whole text, with the cursor at its end and no undo history.
  void setText(const QString& text);
  // Empties the box; this can be undone.
  void clear();
  // Puts `text` in place of the selection, or at the cursor.
  void insert(const QString& text);

  int cursorPosition() const { return cursor_; }
  void setCursorPosition(int position);
  bool hasSelectedText() const { return anchor_ != cursor_; }
  QString selectedText() const;
  int selectionStart() const;
  int selectionEnd() const;
  void setSelection(int start, int length);
  void selectAll();
  void deselect();

  bool isUndoAvailable() const { return history_.CanUndo(); }
  bool isRedoAvailable() const { return history_.CanRedo(); }
  // What the undo history holds, in bytes; capped, see edit_box_history.h.
  qsizetype historyBytes() const { return history_.bytes(); }
  void undo();
  void redo();
  void cut();
  void copy() const;
  void paste();

  // The menu a right click opens: Qt's own entries of a line edit.
  QMenu* createStandardContextMenu();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // The first character on view; only the characters from it to the right
  // edge are laid out.
  int firstShown() const { return first_; }
  QRect cursorRect() const;
  // The place in the text nearest to `point`, in the box's coordinates.
  int cursorPositionAt(const QPoint& point) const { return PositionAt(point.x()); }
  // Where the character at `position` is drawn; empty when it is not on view.
  QRect characterRect(int position) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  using History = EditBoxHistory;

  // The edits, as Qt's line edit makes and records them: `typed` (already
  // as the box keeps text) in place of the selection, or at the cursor;
  // the same at the cursor, with nothing selected; [start, end) removed,
  // the cursor where it is; the selection removed; one key's erasing.
  void InsertTyped(const QString& typed);
  void InsertAtCursor(const QString& typed);
  void RemoveRange(int start, int end);
  void RemoveSelected();
  void Backspace();
  void Delete();
  // Applies a change without recording it; the history calls it both ways.
  void Splice(int from, int length, QStringView with);
  History::Splice Splicer();
  void TakeInputMethodText(const QInputMethodEvent& event);
  // Ends what an input method is composing, before the cursor moves.
  void CommitComposition();
  void MoveCursor(int position, bool keepAnchor);
  void SetCursorAndAnchor(int cursor, int anchor);
  Caret CaretNow() const;
  void SetCaret(const Caret& caret);

  int NextWordEdge(int position) const;
  int PreviousWordEdge(int position) const;
  void SelectWordAt(int position);
  bool HandleKey(QKeyEvent* event);
  bool TakesAsText(const QKeyEvent* event) const;
  void CopyTo(QClipboard::Mode mode) const;

  // The rectangle the text is drawn in, inside the frame and the margins.
  QRect LineRect() const;
  // How many characters can be on view at most, whatever they are.
  int MostShown() const;
  QTextLayout* ShownLayout() const;
  std::unique_ptr<QTextLayout> LayOut(int from, int to) const;
  // Scrolls so that the cursor is on view, as Qt's box does.
  void KeepCursorInView();
  void ShowEndingAt(int position);
  int PositionAt(int x) const;
  // A place in the text as an index into a layout of the text from `from`,
  // in which what the input method composes stands at the cursor; and back.
  int InLayout(int position, int from) const;
  int FromLayout(int index, int from) const;
  void RestartBlink();
  void Changed();

  GapText text_;
  int cursor_ = 0;
  int anchor_ = 0;
  // The view: the first character on it, and how many pixels of it are cut.
  int first_ = 0;
  int cut_ = 0;
  bool viewFollows_ = false;
  mutable std::unique_ptr<QTextLayout> shown_;  // [first_, first_ + MostShown())
  mutable int shownFrom_ = -1;

  QString preedit_;
  int preeditCursor_ = 0;
  QList<QTextLayout::FormatRange> preeditFormats_;

  History history_;
  bool cursorOn_ = true;
  QBasicTimer blink_;
  QElapsedTimer sinceDoubleClick_;
  QPoint doubleClickPoint_;
};

}  // namespace murlind::ui
