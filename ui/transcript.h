// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointF>

#include <string>
#include <string_view>

class QTextDocumentFragment;

namespace murlind::ui {

// The dialogue window `Memo1`: read-only lines on screen, and beside them the
// transcript's bytes, each line followed by CR LF, which is what gets saved.
// A very long line is shown as several blocks (see shown_line.h); the reader
// sees the same text, and copying and a triple click take the whole line.
class Transcript : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Transcript(QWidget* parent = nullptr);

  void AppendLine(std::string_view line);
  // Removes every line, the first one included.
  void ClearLines();
  const std::string& bytes() const { return bytes_; }

  // The lines as shown, LF between them, without the display's own cuts.
  QString ShownText() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTextDocumentFragment Joined(const QTextCursor& selection) const;
  void SelectWholeLine();

  std::string bytes_;
  // A press soon after a double click, near it, is a triple click.
  QElapsedTimer sinceDoubleClick_;
  QPointF doubleClickPoint_;
};

}  // namespace murlind::ui
