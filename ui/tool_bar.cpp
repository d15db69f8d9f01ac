// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's design: its buttons, divider, gap and label at their places.
#include "ui/tool_bar.h"

#include <QIcon>
#include <QResizeEvent>

#include "ui/accessible_roles.h"
#include "ui/command_table.h"
#include "ui/design_name.h"
#include "ui/etched_line.h"
#include "ui/pixel_font.h"

namespace murlind::ui {
namespace {

// Sets the toolbar out by hand at fixed pixel positions, without a layout manager. The constructor
// builds the parts from left to right, passing each button through one helper so that they share
// size, look and focus behaviour. After that, SetVocabulary replaces the label's caption and
// refits its width, and resizeEvent keeps the line along the top as wide as the bar.
constexpr int kButtonTop = 2;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kLabelLeft = 112;
constexpr int kLabelWidth = 122;

struct ButtonDesign {
  const char* name;
  int left;
  const char* glyph;
  // Only a reference: the command has to live until AddButton returns, which copies its texts into
  // the button.
  const CommandDesign& command;
  bool toolTip;  // most buttons have none
};

QToolButton* AddButton(QWidget* bar, const ButtonDesign& design) {
  auto* button = Named(new QToolButton(bar), design.name, QString::fromUtf8(design.command.spokenName),
                       QString::fromUtf8(design.command.description));
  button->setGeometry(design.left, kButtonTop, kButtonWidth, kButtonHeight);
  button->setAutoRaise(false);
  // A click leaves the keyboard focus where it was, and Tab passes the button by.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(16, 16));
  button->setIcon(QIcon(QString::fromLatin1(design.glyph)));
  if (design.toolTip) button->setToolTip(QString::fromUtf8(design.command.spokenName));
  return button;
}

}  // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
  InstallAccessibleRoles();
  Named(this, "ToolBar1", QStringLiteral("Панель инструментов"),
        QStringLiteral("Кнопки команд окна диалога и файла с фразами и словарный запас"));
  setFocusPolicy(Qt::NoFocus);
  // The width here is only a starting value; resizeEvent corrects it.
  topLine_ = Named(NewEtchedLine(this, Qt::Horizontal, QRect(0, 0, width(), 2)), "TopLine",
                   QStringLiteral("Черта над панелью"),
                   QStringLiteral("Отделяет панель инструментов от меню"));

  // Each left edge is the previous one plus the previous width: buttons at 0, 23 and 46, the
  // divider at 69 (12 wide), the last button at 81, the gap at 104 (8 wide) and the label at 112.
  // Changing one width means moving everything to its right.
  ToolButton1 = AddButton(this, {"ToolButton1", 0, ":/save.svg", kSaveCommand, true});
  ToolButton2 = AddButton(this, {"ToolButton2", 23, ":/clear.svg", kClearCommand, true});
  ToolButton3 = AddButton(this, {"ToolButton3", 46, ":/erase.svg", kEraseCommand, false});
  Named(NewEtchedLine(this, Qt::Vertical, QRect(69, kButtonTop, 12, kButtonHeight)), "ToolButton4",
        QStringLiteral("Разделитель"), QStringLiteral("Черта между кнопками панели инструментов"));
  ToolButton5 = AddButton(this, {"ToolButton5", 81, ":/about.svg", kAboutCommand, false});
  auto* gap = Named(MarkDecoration(new QWidget(this)), "ToolButton6", QStringLiteral("Промежуток"),
                    QStringLiteral("Пустое место перед словарным запасом"));
  gap->setGeometry(104, kButtonTop, 8, kButtonHeight);
  gap->setFocusPolicy(Qt::NoFocus);

  Label1 = new QLabel(QStringLiteral("Словарный запас:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setFocusPolicy(Qt::NoFocus);
  Label1->setFont(PixelFont("Times New Roman", 16));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setAccessibleDescription(QStringLiteral("Сколько фраз знает Мурлинд"));
  // Comes after the font is set, because the label's width is measured with it.
  SetVocabulary(Label1->text());
}

void ToolBar::SetVocabulary(const QString& caption) {
  Label1->setText(caption);
  Label1->setAccessibleName(caption);  // read out with its number
  // Measured after the new text is in. A caption needing 150 pixels gets 150, one needing 90 keeps
  // the designed 122, so a long number is not cut off.
  Label1->setGeometry(kLabelLeft, kButtonTop, qMax(kLabelWidth, Label1->sizeHint().width()),
                      kButtonHeight);
}

void ToolBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Nothing else follows the bar's width; the other parts keep their places.
  topLine_->resize(width(), topLine_->height());
}

}  // namespace murlind::ui
