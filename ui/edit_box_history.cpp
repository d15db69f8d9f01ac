// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box's undo history, walked by the rules of Qt's line edit.
#include "ui/edit_box_history.h"

#include <QtGlobal>

namespace murlind::ui {
namespace {

using Kind = EditBoxHistory::Kind;

bool IsText(Kind kind) { return kind != Kind::Separator && kind != Kind::SetSelection; }

// Qt's undo stops in front of `earlier` after taking back `later` when the
// kind changes to a separator or to typing or erasing by keys, except from
// the selection entries into typing or erasing.
bool UndoStopsBetween(Kind earlier, Kind later) {
  return earlier != later && earlier < Kind::RemoveSelection &&
         (later < Kind::RemoveSelection || earlier == Kind::Separator);
}

// Qt's redo stops after `done` in front of `next` by the mirror rule, but
// never in front of a separator, which it takes with the step before it.
bool RedoStopsBetween(Kind done, Kind next) {
  return next != done && done < Kind::RemoveSelection && next != Kind::Separator &&
         (next < Kind::RemoveSelection || done == Kind::Separator);
}

}  // namespace

void EditBoxHistory::Clear() {
  entries_.clear();
  done_ = 0;
  separate_ = false;
  bytes_ = 0;
}

qsizetype EditBoxHistory::Weight(const Entry& entry) {
  return static_cast<qsizetype>(sizeof(Entry)) + entry.text.capacity() * static_cast<qsizetype>(sizeof(QChar));
}

void EditBoxHistory::PopBack() {
  bytes_ -= Weight(entries_.back());
  entries_.pop_back();
}

bool EditBoxHistory::JoinedToLast(const Entry& entry) {
  if (entries_.empty() || entries_.back().kind != entry.kind || !IsText(entry.kind)) return false;
  // Qt's entries of one kind are one character each, and its walks never
  // stop between two of a kind; so characters that follow each other in
  // the text join the run before them.
  Entry& last = entries_.back();
  const qsizetype before = Weight(last);
  if (entry.kind == Kind::Insert && entry.at == last.at + last.text.size()) {
    last.text += entry.text;
  } else if (entry.kind == Kind::Delete && entry.at == last.at) {
    last.text += entry.text;
  } else if (entry.kind != Kind::Insert && entry.kind != Kind::Delete && entry.at + entry.text.size() == last.at) {
    last.text.prepend(entry.text);  // Backspace and a removed selection go backwards
    last.at = entry.at;
  } else {
    return false;
  }
  bytes_ += Weight(last) - before;
  return true;
}

void EditBoxHistory::Push(Entry entry, const Caret& now) {
  while (entries_.size() > done_) PopBack();
  if (separate_ && !entries_.empty() && entries_.back().kind != Kind::Separator) {
    entries_.push_back({Kind::Separator, 0, {}, now});
    bytes_ += Weight(entries_.back());
  }
  separate_ = false;
  if (!JoinedToLast(entry)) {
    entries_.push_back(std::move(entry));
    bytes_ += Weight(entries_.back());
  }
  done_ = entries_.size();
  DropOldestSteps();
}

void EditBoxHistory::Add(Kind kind, int at, QStringView text, const Caret& now) {
  Q_ASSERT(IsText(kind) && at >= 0 && !text.isEmpty());
  Push({kind, at, text.toString(), {}}, now);
}

void EditBoxHistory::AddSelection(const Caret& selection, const Caret& now) {
  Q_ASSERT(selection.selectionStart < selection.selectionEnd);
  Push({Kind::SetSelection, 0, {}, selection}, now);
}

void EditBoxHistory::DropOldestSteps() {
  while (bytes_ > mostBytes_) {
    // The oldest step ends where an undo from above would stop.
    std::size_t end = 1;
    while (end < done_ && (entries_[end].kind == Kind::Separator ||
                           !UndoStopsBetween(entries_[end - 1].kind, entries_[end].kind)))
      ++end;
    if (end >= done_) return;  // only the newest step is left
    for (; end > 0; --end) {
      bytes_ -= Weight(entries_.front());
      entries_.pop_front();
      --done_;
    }
  }
}

Caret EditBoxHistory::Undo(const Splice& splice, Caret caret) {
  caret.selectionStart = caret.selectionEnd = 0;
  while (done_ > 0) {
    const Entry& entry = entries_[--done_];
    const int length = static_cast<int>(entry.text.size());
    switch (entry.kind) {
      case Kind::Separator:
        continue;
      case Kind::SetSelection:
        caret = entry.caret;
        break;
      case Kind::Insert:
        splice(entry.at, length, {});
        caret.cursor = entry.at;
        break;
      // Qt puts the cursor back where the first character of the run was
      // taken: behind it for Backspace, in front of it for Delete.
      case Kind::Remove:
      case Kind::RemoveSelection:
        splice(entry.at, 0, entry.text);
        caret.cursor = entry.at + length;
        break;
      case Kind::Delete:
        splice(entry.at, 0, entry.text);
        caret.cursor = entry.at;
        break;
      case Kind::DeleteSelection:
        splice(entry.at, 0, entry.text);
        caret.cursor = entry.at + length - 1;
        break;
    }
    if (done_ > 0 && UndoStopsBetween(entries_[done_ - 1].kind, entry.kind)) break;
  }
  return caret;
}

Caret EditBoxHistory::Redo(const Splice& splice, Caret caret) {
  caret.selectionStart = caret.selectionEnd = 0;
  while (done_ < entries_.size()) {
    const Entry& entry = entries_[done_++];
    const int length = static_cast<int>(entry.text.size());
    switch (entry.kind) {
      case Kind::Separator:
      case Kind::SetSelection:
        caret = entry.caret;
        break;
      case Kind::Insert:
        splice(entry.at, 0, entry.text);
        caret.cursor = entry.at + length;
        break;
      case Kind::Remove:
      case Kind::Delete:
      case Kind::RemoveSelection:
      case Kind::DeleteSelection:
        splice(entry.at, length, {});
        caret = {entry.at, 0, 0};
        break;
    }
    if (done_ < entries_.size() && RedoStopsBetween(entry.kind, entries_[done_].kind)) break;
  }
  return caret;
}

}  // namespace murlind::ui
