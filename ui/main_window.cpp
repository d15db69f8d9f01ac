// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its design, its first show and the exchange behind OK.
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include <utility>

#include "core/cp1251_text.h"
#include "core/reply_engine.h"
#include "ui/about.h"
#include "ui/accessible_roles.h"
#include "ui/answer_announcer.h"
#include "ui/command_table.h"
#include "ui/cp1251.h"
#include "ui/design_name.h"
#include "ui/edit_box.h"
#include "ui/guarded.h"
#include "ui/latin_keys.h"
#include "ui/ok_button.h"
#include "ui/pixel_font.h"
#include "ui/screen_placement.h"
#include "ui/tool_bar.h"
#include "ui/transcript.h"

using murlind::ui::Guarded;
using murlind::ui::Named;
using murlind::ui::PixelFont;

namespace {

constexpr int kClientWidth = 552;
constexpr int kClientHeight = 292;
constexpr QPoint kDesignedPosition(211, 115);

}  // namespace

TForm1::TForm1(std::string phraseFile, murlind::Links links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      memory_(murlind::OpenFolderOf(phraseFile, links)) {
  murlind::ui::InstallAccessibleRoles();
  Named(this, "Form1", "Мурлинд", "Главное окно: разговор с Мурлиндом");
  setWindowTitle(QStringLiteral("Мурлинд"));
  setFont(PixelFont("MS Sans Serif", 10));

  BuildMenu();
  const int menuHeight = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, kClientWidth, menuHeight);

  // Everything below the menu bar is placed exactly as designed.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setGeometry(0, menuHeight, kClientWidth, kClientHeight);

  Edit1 = Named(new murlind::ui::EditBox(client), "Edit1", "Поле ввода фразы",
                "Фраза для Мурлинда; Enter или кнопка OK отправляет её");
  Edit1->setGeometry(7, 259, 466, 21);

  ToolBar1 = new murlind::ui::ToolBar(client);
  ToolBar1->setGeometry(0, 0, kClientWidth, 26);

  Memo1 = Named(new murlind::ui::Transcript(client), "Memo1", "Окно диалога",
                "Реплики разговора, по одной в строке; только для чтения");
  Memo1->setGeometry(0, 26, kClientWidth, 223);
  Memo1->setFont(PixelFont("Times New Roman", 16));
  static constexpr murlind::Cp1251Text kFirstLine{"Мурлинд V1.0."};
  Memo1->AppendLine(kFirstLine);

  BuildOkButton(client);

  setTabOrder(Edit1, Memo1);
  setTabOrder(Memo1, BitBtn1);
  setTabOrder(BitBtn1, Edit1);
  Edit1->setFocus(Qt::OtherFocusReason);

  ConnectCommands();
  announcer_ = new murlind::ui::AnswerAnnouncer(this);

  setFixedSize(kClientWidth, menuHeight + kClientHeight);
  move(kDesignedPosition);

  Form2 = new TForm2(this);
}

void TForm1::BuildOkButton(QWidget* client) {
  BitBtn1 = Named(new murlind::ui::OkButton(QIcon(QStringLiteral(":/ok.svg")), QStringLiteral("&OK"), client),
                  "BitBtn1", "ОК", "Отправляет фразу из поля ввода: Enter, Alt+O или O на кнопке");
  BitBtn1->setGeometry(488, 256, 57, 25);
  BitBtn1->setIconSize(QSize(16, 16));
  BitBtn1->setFocusPolicy(Qt::StrongFocus);
  BitBtn1->setDefault(true);
  // Alt+O clicks at once and leaves the focus where it is; the button's own
  // mnemonic would move the focus and click only after an animation.
  BitBtn1->setShortcut(QKeySequence());
  auto* altO = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
  altO->setContext(Qt::WindowShortcut);
  connect(altO, &QShortcut::activated, BitBtn1, &QPushButton::click);
}

void TForm1::ConnectCommands() {
  Edit1->installEventFilter(this);
  BitBtn1->installEventFilter(this);
  // Runs before the filter above, which then sees the Latin O.
  murlind::ui::TakeRussianLettersAsLatin(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this, Guarded(this, &TForm1::BitBtn1Click));
  connect(ToolBar1->ToolButton1, &QToolButton::clicked, this, Guarded(this, &TForm1::ToolButton1Click));
  connect(ToolBar1->ToolButton2, &QToolButton::clicked, this, Guarded(this, &TForm1::ToolButton2Click));
  connect(ToolBar1->ToolButton3, &QToolButton::clicked, this, Guarded(this, &TForm1::ToolButton3Click));
  connect(ToolBar1->ToolButton5, &QToolButton::clicked, this, Guarded(this, &TForm1::ToolButton5Click));
}

TForm1::~TForm1() = default;

void TForm1::BuildMenu() {
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1", "Главное меню", "Меню «Файл» и «?»");
  // Menus take the desktop's menu font, not the window's.
  MainMenu1->setFont(QApplication::font(MainMenu1));

  auto addItem = [this](QMenu* menu, const char* name, const murlind::ui::CommandDesign& command,
                        void (TForm1::*handler)()) {
    QAction* item = menu->addAction(QString::fromUtf8(command.caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setStatusTip(QString::fromUtf8(command.description));
    item->setWhatsThis(QString::fromUtf8(command.description));
    connect(item, &QAction::triggered, this, Guarded(this, handler));
    return item;
  };

  N1 = Named(MainMenu1->addMenu(QStringLiteral("&Файл")), "N1", "Файл",
             "Сохранение и очистка окна диалога, очистка файла с фразами, выход");
  N2 = addItem(N1, "N2", murlind::ui::kSaveCommand, &TForm1::N2Click);
  N6 = addItem(N1, "N6", murlind::ui::kClearCommand, &TForm1::N6Click);
  N7 = addItem(N1, "N7", murlind::ui::kEraseCommand, &TForm1::N7Click);
  N3 = N1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  N4 = addItem(N1, "N4", murlind::ui::kExitCommand, &TForm1::N4Click);

  N5 = Named(MainMenu1->addMenu(QStringLiteral("&?")), "N5", "Справка", "Сведения о программе");
  Help1 = addItem(N5, "Help1", murlind::ui::kAboutCommand, &TForm1::Help1Click);
  murlind::ui::SetSpokenName(Help1, QString::fromUtf8(murlind::ui::kAboutCommand.spokenName));
  // Its one accelerator is Latin; the File menu's are Russian.
  murlind::ui::TakeRussianLettersAsLatin(N5);

  // "?" needs Shift on most keyboards, which the menu's own mnemonic does not
  // accept; F10 opens the menu bar as on other desktops.
  auto openMenu = [this](QKeySequence keys, QMenu* menu) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, MainMenu1, [this, menu] { MainMenu1->setActiveAction(menu->menuAction()); });
  };
  openMenu(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Question), N5);
  openMenu(QKeySequence(Qt::Key_F10), N1);
}

void TForm1::SetVocabularyLabel(murlind::Count count) {
  ToolBar1->SetVocabulary(murlind::ui::FromCp1251(murlind::VocabularyCaption(count)));
}

void TForm1::setVisible(bool visible) {
  if (visible && !isVisible()) murlind::ui::PlaceAsDesigned(this, kDesignedPosition);
  QWidget::setVisible(visible);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  // Runs before the window reaches the screen, so a loading error is seen
  // while the window is still hidden.
  murlind::ui::RunGuarded([this] { FormShow(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == BitBtn1)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // The OK button is the default button, but only a bare Enter presses
    // it; on the button its letter works without Alt.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool letter = watched == BitBtn1 && key->key() == Qt::Key_O &&
                        (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
    if ((enter && modifiers == Qt::NoModifier) || letter) {
      BitBtn1->click();
      return true;
    }
    if (enter) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow() {
  try {
    memory_.LoadPhrases();
  } catch (...) {
    // The memory is as erased (or holds the lines read before a failed
    // read): the label shows what it counts, not its design text.
    SetVocabularyLabel(memory_.count());
    throw;
  }
  SetVocabularyLabel(memory_.count());
}

void TForm1::BitBtn1Click() {
  std::string lastLine;
  murlind::Respond(
      memory_, scores_, murlind::ui::ToCp1251(Edit1->text()),
      [this, &lastLine](std::string_view line) {
        Memo1->AppendLine(line);
        lastLine = line;
      },
      [this](murlind::Count count) { SetVocabularyLabel(count); });
  // Heard at once, wherever the focus is; an exchange cut short by an error
  // never gets here.
  announcer_->Announce(murlind::ui::FromCp1251(lastLine));
}

void TForm1::Help1Click() { Form2->exec(); }

void TForm1::ToolButton5Click() { Help1Click(); }
