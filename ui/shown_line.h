// SPDX-License-Identifier: GPL-3.0-or-later
// Very long transcript lines on screen: cut into blocks, and made whole again
// wherever the user reads, copies or triple-clicks them.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QMimeData;
class QPlainTextEdit;
class QTextCursor;
class QTextDocumentFragment;

namespace murlind::ui {

// A plain text box lays out only the blocks it shows, but each block as a
// whole; so a very long line is shown as several blocks of at most this many
// characters, and pasting a megabyte lays out a screenful instead of all of it.
inline constexpr qsizetype kLongestShownBlock = 4096;

// One transcript line as the display holds it: the text to append, with a
// paragraph separator at every cut, and which of the blocks it makes (0 is
// the first) begin at a cut rather than at a line break of the line itself.
struct ShownLine {
  QString text;
  std::vector<int> continuedBlocks;
};

// Cuts `line` after the last space of a block that would grow too long, so
// that words stay whole and a wrapped line still ends in its space; a block
// without a space is cut where it is full. A cut never goes in front of a
// space, unless a run of spaces is itself twice too long.
ShownLine SplitForDisplay(QString line);

// Appends `line` as the last line of `box`, cut as above, and marks the
// blocks that continue the one above them.
void AppendShownLine(QPlainTextEdit& box, QString line);

// The text of `selection` without the display's own cuts.
QTextDocumentFragment JoinedSelection(const QTextCursor& selection);

// What copying `selection` puts on the clipboard: the joined text, plain and
// as HTML, made when first asked for.
QMimeData* JoinedMimeData(const QTextCursor& selection);

// Qt's triple click selects one block. When `blockSelection` is such a block
// and only a piece of a longer line, the selection of that whole line with
// its line end; otherwise none.
std::optional<QTextCursor> WholeLineOf(const QTextCursor& blockSelection);

// Tells a triple click from the mouse events a text box gets: a press soon
// after a double click, near it.
class TripleClick {
 public:
  void DoubleClicked(QPointF at);
  // Whether the press at `at` is the third click; any press ends the wait.
  bool Pressed(QPointF at);

 private:
  QElapsedTimer sinceDoubleClick_;
  QPointF doubleClickPoint_;
};

}  // namespace murlind::ui
