#include "ui/transcript.h"

#include <QScrollBar>

#include "core/cp1251_text.h"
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
  static constexpr Cp1251Text kFirstLine{"Мурлинд V1.0."};
  AppendLine(kFirstLine);
}

void Transcript::AppendLine(std::string_view line) {
  bytes_.append(line);
  bytes_.append("\r\n");
  appendPlainText(FromCp1251(line));
  // The newest line is the one to see, wherever the user had scrolled.
  moveCursor(QTextCursor::End);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void Transcript::ClearLines() {
  clear();
  bytes_.clear();
}

}  // namespace murlind::ui
