#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace murlind::ui {

// The dialogue window `Memo1`: read-only lines on screen, and beside them the
// transcript's bytes, each line followed by CR LF, which is what gets saved.
class Transcript : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Transcript(QWidget* parent = nullptr);

  void AppendLine(std::string_view line);
  // Removes every line, the first one included.
  void ClearLines();
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace murlind::ui
