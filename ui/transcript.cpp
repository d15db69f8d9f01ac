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
  bytes_.append(line);
  bytes_.append("\r\n");
  AppendShownLine(*this, FromCp1251(line));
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
