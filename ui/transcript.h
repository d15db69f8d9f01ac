// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue window `Memo1`: a read-only text box and the bytes it shows.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

#include "ui/shown_line.h"

namespace murlind::ui {

// Beside the lines on screen it keeps the transcript's bytes, each line
// followed by CR LF, which is what gets saved. A very long line is shown as
// several blocks (see shown_line.h); the reader sees the same text, and
// copying and a triple click take the whole line.
class Transcript : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Transcript(QWidget* parent = nullptr);

  void AppendLine(std::string_view line);
  // Removes every line.
  void ClearLines();
  const std::string& bytes() const { return bytes_; }

  // The lines as shown, LF between them, without the display's own cuts.
  QString ShownText() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::string bytes_;
  TripleClick tripleClick_;
};

}  // namespace murlind::ui
