// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting long transcript lines into blocks and joining them again.
#include "ui/shown_line.h"

#include <QApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "ui/guarded.h"

namespace murlind::ui {
namespace {

// The user state of a block that continues the line of the block above it.
constexpr int kContinuedBlock = 1;

// Where the display's cuts are in `selection`, counted from its start, last
// first: the paragraph separator in front of each block that continues the
// one above it.
std::vector<int> CutsIn(const QTextCursor& selection) {
  std::vector<int> cuts;
  const int start = selection.selectionStart();
  for (QTextBlock block = selection.document()->findBlock(selection.selectionEnd());
       block.isValid() && block.position() > start; block = block.previous()) {
    if (block.userState() == kContinuedBlock) cuts.push_back(block.position() - 1 - start);
  }
  return cuts;
}

// `piece` without the paragraph separators at `cuts`, last first.
QTextDocumentFragment Joined(const QTextDocumentFragment& piece, const std::vector<int>& cuts) {
  // A document without a layout of its own, so editing it lays nothing out.
  QTextDocument joined;
  joined.setUndoRedoEnabled(false);
  QTextCursor cursor(&joined);
  // All of it in one edit block, taking the fragment too: outside one, each
  // edit or move of a cursor finds its place on a line, which breaks its
  // whole block into runs of text again; the joined block grows with each
  // cut, and a megabyte took seconds.
  cursor.beginEditBlock();
  cursor.insertFragment(piece);
  for (const int cut : cuts) {
    cursor.setPosition(cut);
    cursor.deleteChar();
  }
  const QTextDocumentFragment fragment(&joined);
  cursor.endEditBlock();
  return fragment;
}

const QString kPlainText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");

// Keeps the selection as Qt's own text boxes do, and joins it only when a
// program asks for its text: under X11 every change of the selection makes
// a copy for the primary selection, which is mostly never read.
class JoinedOnRequest : public QMimeData {
 public:
  explicit JoinedOnRequest(const QTextCursor& selection) : piece_(selection.selection()), cuts_(CutsIn(selection)) {}

  QStringList formats() const override { return {kPlainText, kHtml}; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType != kPlainText && mimeType != kHtml) return QMimeData::retrieveData(mimeType, type);
    if (!joined_) {
      try {
        const QTextDocumentFragment joined = Joined(piece_, cuts_);
        joined_.emplace(joined.toPlainText(), joined.toHtml());
      } catch (...) {
        // Another program's paste asks from inside Qt's own event handling,
        // which no exception may cross: it gets nothing, and the error box
        // says why once Qt is back in its event loop.
        RunGuarded([error = std::current_exception()] {
          QTimer::singleShot(0, qApp, [error] { RunGuarded([&] { std::rethrow_exception(error); }); });
        });
        return {};
      }
    }
    return mimeType == kPlainText ? joined_->first : joined_->second;
  }

 private:
  QTextDocumentFragment piece_;
  std::vector<int> cuts_;
  mutable std::optional<std::pair<QString, QString>> joined_;  // plain, HTML
};

}  // namespace

ShownLine SplitForDisplay(QString line) {
  std::vector<qsizetype> cuts;
  ShownLine shown;
  int block = 0;
  qsizetype blockStart = 0;
  qsizetype lastSpace = -1;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    // Qt starts a block of its own at LF, CR and CR LF.
    if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
      blockStart = i + 1;
      ++block;
      continue;
    }
    const qsizetype length = i - blockStart;
    if (length >= kLongestShownBlock && (c != u' ' || length >= 2 * kLongestShownBlock)) {
      blockStart = lastSpace >= blockStart ? lastSpace + 1 : i;
      cuts.push_back(blockStart);
      shown.continuedBlocks.push_back(++block);
    }
    if (c == u' ') lastSpace = i;
  }
  if (cuts.empty()) {
    shown.text = std::move(line);
    return shown;
  }
  shown.text.reserve(line.size() + static_cast<qsizetype>(cuts.size()));
  qsizetype from = 0;
  for (const qsizetype cut : cuts) {
    shown.text.append(QStringView(line).sliced(from, cut - from)).append(QChar::ParagraphSeparator);
    from = cut;
  }
  shown.text.append(QStringView(line).sliced(from));
  return shown;
}

void AppendShownLine(QPlainTextEdit& box, QString line) {
  const ShownLine shown = SplitForDisplay(std::move(line));
  QTextDocument* document = box.document();
  // An empty box takes the first line into its one empty block.
  const int first = document->isEmpty() ? 0 : document->blockCount();
  box.appendPlainText(shown.text);
  if (shown.continuedBlocks.empty()) return;
  QTextBlock block = document->findBlockByNumber(first);
  int number = 0;
  for (const int continued : shown.continuedBlocks) {
    for (; number < continued; ++number) block = block.next();
    block.setUserState(kContinuedBlock);
  }
}

QTextDocumentFragment JoinedSelection(const QTextCursor& selection) {
  return Joined(selection.selection(), CutsIn(selection));
}

QMimeData* JoinedMimeData(const QTextCursor& selection) { return new JoinedOnRequest(selection); }

std::optional<QTextCursor> WholeLineOf(const QTextCursor& blockSelection) {
  const QTextDocument* document = blockSelection.document();
  QTextBlock first = document->findBlock(blockSelection.selectionStart());
  if (!blockSelection.hasSelection() || blockSelection.selectionStart() != first.position())
    return std::nullopt;
  QTextBlock last = first;
  while (first.userState() == kContinuedBlock) first = first.previous();
  while (last.next().userState() == kContinuedBlock) last = last.next();
  if (first == last) return std::nullopt;
  QTextCursor line(blockSelection);
  line.setPosition(first.position());
  line.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);  // its line end, as Qt's
  return line;
}

void TripleClick::DoubleClicked(QPointF at) {
  sinceDoubleClick_.start();
  doubleClickPoint_ = at;
}

bool TripleClick::Pressed(QPointF at) {
  const bool third = sinceDoubleClick_.isValid() &&
                     !sinceDoubleClick_.hasExpired(QApplication::doubleClickInterval()) &&
                     (at - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
  sinceDoubleClick_.invalidate();
  return third;
}

}  // namespace murlind::ui
