// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/transcript.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "core/cp1251_text.h"
#include "ui/cp1251.h"
#include "ui/fragment_mime_data.h"
#include "ui/shown_line.h"

namespace murlind::ui {
namespace {

// The user state of a block that continues the line of the block above it.
constexpr int kContinuedBlock = 1;

// The blocks of the selection that begin at a display cut, last first.
template <class OnBlock>
void ForEachCutBackwards(const QTextCursor& selection, OnBlock onBlock) {
  const int start = selection.selectionStart();
  for (QTextBlock block = selection.document()->findBlock(selection.selectionEnd());
       block.isValid() && block.position() > start; block = block.previous()) {
    if (block.userState() == kContinuedBlock) onBlock(block);
  }
}

}  // namespace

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
  static constexpr Cp1251Text kFirstLine{"Мурлинд V1.0."};
  AppendLine(kFirstLine);
}

void Transcript::AppendLine(std::string_view line) {
  bytes_.append(line);
  bytes_.append("\r\n");
  const ShownLine shown = SplitForDisplay(FromCp1251(line));
  // An empty box takes the first line into its one empty block.
  const int first = document()->isEmpty() ? 0 : document()->blockCount();
  appendPlainText(shown.text);
  if (!shown.continuedBlocks.empty()) {
    QTextBlock block = document()->findBlockByNumber(first);
    int number = 0;
    for (const int continued : shown.continuedBlocks) {
      for (; number < continued; ++number) block = block.next();
      block.setUserState(kContinuedBlock);
    }
  }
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
  return Joined(all).toPlainText();
}

QMimeData* Transcript::createMimeDataFromSelection() const {
  bool crossesCut = false;
  ForEachCutBackwards(textCursor(), [&](const QTextBlock&) { crossesCut = true; });
  if (!crossesCut) return QPlainTextEdit::createMimeDataFromSelection();
  return new FragmentMimeData(Joined(textCursor()));
}

void Transcript::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  sinceDoubleClick_.start();
  doubleClickPoint_ = event->position();
}

void Transcript::mousePressEvent(QMouseEvent* event) {
  const bool tripleClick = sinceDoubleClick_.isValid() &&
                           !sinceDoubleClick_.hasExpired(QApplication::doubleClickInterval()) &&
                           (event->position() - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
  sinceDoubleClick_.invalidate();
  QPlainTextEdit::mousePressEvent(event);
  // Qt's triple click selects one block: make it the whole line.
  if (tripleClick && event->button() == Qt::LeftButton) SelectWholeLine();
}

void Transcript::SelectWholeLine() {
  const QTextCursor clicked = textCursor();
  QTextBlock first = document()->findBlock(clicked.selectionStart());
  if (!clicked.hasSelection() || clicked.selectionStart() != first.position()) return;
  QTextBlock last = first;
  while (first.userState() == kContinuedBlock) first = first.previous();
  while (last.next().userState() == kContinuedBlock) last = last.next();
  if (first == last) return;
  QTextCursor line(document());
  line.setPosition(first.position());
  line.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);  // its line end, as Qt's
  // Selecting by the mouse does not scroll a read-only box.
  const int scrolled = verticalScrollBar()->value();
  setTextCursor(line);
  verticalScrollBar()->setValue(scrolled);
}

QTextDocumentFragment Transcript::Joined(const QTextCursor& selection) const {
  // A document without a layout of its own, so editing it lays nothing out.
  QTextDocument joined;
  joined.setUndoRedoEnabled(false);
  QTextCursor cursor(&joined);
  cursor.insertFragment(selection.selection());
  const int start = selection.selectionStart();
  ForEachCutBackwards(selection, [&](const QTextBlock& block) {
    cursor.setPosition(block.position() - 1 - start);
    cursor.deleteChar();
  });
  return QTextDocumentFragment(&joined);
}

}  // namespace murlind::ui
