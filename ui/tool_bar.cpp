// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tool_bar.h"

#include <QIcon>
#include <QPainter>

#include "ui/pixel_font.h"

namespace murlind::ui {
namespace {

constexpr int kButtonTop = 2;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kLabelLeft = 112;
constexpr int kLabelWidth = 122;

// An etched line: the palette's shadow, then its light one pixel further.
void DrawEtchedLine(QPainter& painter, const QPalette& palette, QPoint from, QPoint to,
                    QPoint step) {
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(from, to);
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(from + step, to + step);
}

// `ToolButton4`: a gap with an etched vertical line at its middle.
class Divider : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int middle = width() / 2 - 1;
    DrawEtchedLine(painter, palette(), QPoint(middle, 0), QPoint(middle, height() - 1),
                   QPoint(1, 0));
  }
};

struct ButtonDesign {
  const char* name;
  int left;
  const char* glyph;
  const char* toolTip;  // most buttons have none
  const char* accessibleName;
  const char* accessibleDescription;
};

QToolButton* AddButton(QWidget* bar, const ButtonDesign& design) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(design.name));
  button->setGeometry(design.left, kButtonTop, kButtonWidth, kButtonHeight);
  button->setAutoRaise(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(16, 16));
  button->setIcon(QIcon(QString::fromLatin1(design.glyph)));
  if (design.toolTip) button->setToolTip(QString::fromUtf8(design.toolTip));
  button->setAccessibleName(QString::fromUtf8(design.accessibleName));
  button->setAccessibleDescription(QString::fromUtf8(design.accessibleDescription));
  return button;
}

QWidget* AddSpacer(QWidget* spacer, const char* name, int left, int width,
                   const char* accessibleName, const char* accessibleDescription) {
  spacer->setObjectName(QString::fromLatin1(name));
  spacer->setGeometry(left, kButtonTop, width, kButtonHeight);
  spacer->setFocusPolicy(Qt::NoFocus);
  spacer->setAccessibleName(QString::fromUtf8(accessibleName));
  spacer->setAccessibleDescription(QString::fromUtf8(accessibleDescription));
  return spacer;
}

}  // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ToolBar1"));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Панель инструментов"));
  setAccessibleDescription(
      QStringLiteral("Кнопки команд окна диалога и файла с фразами и словарный запас"));

  ToolButton1 = AddButton(this, {"ToolButton1", 0, ":/save.svg", "Сохранить диалог",
                                 "Сохранить диалог",
                                 "Сохраняет окно диалога в текстовый файл"});
  ToolButton2 = AddButton(this, {"ToolButton2", 23, ":/clear.svg", "Очистить окно диалога",
                                 "Очистить окно диалога",
                                 "Удаляет весь текст из окна диалога"});
  ToolButton3 = AddButton(this, {"ToolButton3", 46, ":/erase.svg", nullptr,
                                 "Очистить файл с фразами",
                                 "Стирает файл с фразами: Мурлинд забывает все выученные фразы"});
  AddSpacer(new Divider(this), "ToolButton4", 69, 12, "Разделитель",
            "Черта между кнопками панели инструментов");
  ToolButton5 = AddButton(this, {"ToolButton5", 81, ":/about.svg", nullptr, "О программе",
                                 "Показывает окно с названием программы и её авторами"});
  AddSpacer(new QWidget(this), "ToolButton6", 104, 8, "Промежуток",
            "Пустое место перед словарным запасом");

  Label1 = new QLabel(QStringLiteral("Словарный запас:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setFocusPolicy(Qt::NoFocus);
  Label1->setFont(PixelFont("Times New Roman", 16));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setAccessibleDescription(QStringLiteral("Сколько фраз знает Мурлинд"));
  SetVocabulary(Label1->text());
}

void ToolBar::SetVocabulary(const QString& caption) {
  Label1->setText(caption);
  Label1->setAccessibleName(caption);  // read out with its number
  Label1->setGeometry(kLabelLeft, kButtonTop, qMax(kLabelWidth, Label1->sizeHint().width()),
                      kButtonHeight);
}

void ToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawEtchedLine(painter, palette(), QPoint(0, 0), QPoint(width() - 1, 0), QPoint(0, 1));
}

}  // namespace murlind::ui
