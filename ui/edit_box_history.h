// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box's undo history: what Qt's line edit records of each change and
// how its undo and redo walk the record, kept in runs and capped in bytes.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <functional>

namespace murlind::ui {

// The cursor and the selection [selectionStart, selectionEnd), as the
// history records and restores them; no selection when the range is empty.
struct Caret {
  int cursor = 0;
  int selectionStart = 0;
  int selectionEnd = 0;
};

// Qt's line edit records one entry per character changed, with a separator
// between the user's steps, and its undo takes back entries until it meets
// a separator or a change of kind; its redo walks forwards by a rule of its
// own. This history keeps the same entries and walks them by the same rules,
// so that Ctrl+Z and Ctrl+Shift+Z take back and bring back the same steps as
// in every other Qt box; but entries of one kind that follow each other in
// the text are kept as one run, so that a pasted megabyte is one entry, not
// a million.
//
// What it holds is capped: past `kMostBytes` the oldest steps are dropped,
// a whole step at a time. The newest step is always kept whatever its size,
// so that a paste can be taken back at once.
class EditBoxHistory {
 public:
  // Qt's kinds of entry, in Qt's order, which its walks compare.
  enum class Kind : std::uint8_t { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };

  // Each character of a history weighs two bytes; 64 MiB hold a few pastes
  // of ten megabytes over as much text.
  static constexpr qsizetype kMostBytes = qsizetype{64} << 20;

  // A change to apply to the box's text: `length` characters at `from`
  // become `with`.
  using Splice = std::function<void(int from, int length, QStringView with)>;

  explicit EditBoxHistory(qsizetype mostBytes = kMostBytes) : mostBytes_(mostBytes) {}

  // The next entry begins a new step.
  void Separate() { separate_ = true; }
  void Clear();

  // Records a change about to be made, while `now` is the caret before it:
  // `text` inserted at `at` (Insert), or the characters `text` at `at`
  // removed, by Backspace (Remove), Delete (Delete) or with a selection,
  // the cursor after it (RemoveSelection) or inside it (DeleteSelection).
  // Drops what could be redone, and the oldest steps past the cap.
  void Add(Kind kind, int at, QStringView text, const Caret& now);
  // Records the selection about to be removed.
  void AddSelection(const Caret& selection, const Caret& now);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < entries_.size(); }
  // Takes back one step through `splice`, and returns where the caret goes.
  Caret Undo(const Splice& splice, Caret caret);
  Caret Redo(const Splice& splice, Caret caret);

  // What the history holds, in bytes of characters and entries.
  qsizetype bytes() const { return bytes_; }

 private:
  struct Entry {
    Kind kind;
    int at;        // the first character changed
    QString text;  // the characters inserted or removed, in the text's order
    Caret caret;   // for a separator or a selection
  };

  void Push(Entry entry, const Caret& now);
  bool JoinedToLast(const Entry& entry);
  void PopBack();
  void DropOldestSteps();
  static qsizetype Weight(const Entry& entry);

  qsizetype mostBytes_;
  std::deque<Entry> entries_;
  std::size_t done_ = 0;  // entries_[0, done_) can be undone
  bool separate_ = false;
  qsizetype bytes_ = 0;
};

}  // namespace murlind::ui
