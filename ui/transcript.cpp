// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue window: its lines on screen and its kept bytes.
#include "ui/transcript.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocumentFragment>

#include "ui/cp1251.h"

namespace murlind::ui {

Transcript::Transcript(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Nothing here is ever undone, and the history of appends would only grow.
  document()->setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setAccessibleName(QStringLiteral("Прокрутка окна диалога"));
  verticalScrollBar()->setAccessibleDescription(QStringLiteral("Листает реплики разговора вверх и вниз"));
}

void Transcript::AppendLine(std::string_view line) {
  // Everything that can fail comes before the bytes are kept, and a line
  // that reached the screen only in part is taken off it again: so a lack of
  // memory part-way leaves the kept bytes and the display as they were.
  bytes_.reserve(bytes_.size() + line.size() + 2);
  const bool wasEmpty = document()->isEmpty();
  const int oldEnd = document()->characterCount() - 1;
  try {
    AppendShownLine(*this, FromCp1251(line));
  } catch (...) {
    QTextCursor added(document());
    added.setPosition(wasEmpty ? 0 : oldEnd);
    added.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    added.removeSelectedText();
    throw;
  }
  bytes_.append(line).append("\r\n");  // into the room made above
  // The newest line is the one to see, wherever the user had scrolled.
  moveCursor(QTextCursor::End);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void Transcript::ClearLines() {
  clear();
  bytes_.clear();
}

QString Transcript::ShownText() const {
  QTextCursor all(document());
  all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  return JoinedSelection(all).toPlainText();
}

QMimeData* Transcript::createMimeDataFromSelection() const { return JoinedMimeData(textCursor()); }

void Transcript::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  tripleClick_.DoubleClicked(event->position());
}

void Transcript::mousePressEvent(QMouseEvent* event) {
  const bool tripleClick = tripleClick_.Pressed(event->position());
  QPlainTextEdit::mousePressEvent(event);
  if (!tripleClick || event->button() != Qt::LeftButton) return;
  if (const std::optional<QTextCursor> line = WholeLineOf(textCursor())) {
    // Selecting by the mouse does not scroll a read-only box.
    const int scrolled = verticalScrollBar()->value();
    setTextCursor(*line);
    verticalScrollBar()->setValue(scrolled);
  }
}

}  // namespace murlind::ui
