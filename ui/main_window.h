// SPDX-License-Identifier: GPL-3.0-or-later
// The main window `Form1` (class `TForm1`).
#pragma once

#include <QWidget>

#include <string>

#include "core/phrase_memory.h"
#include "core/reply_engine.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class TForm2;

namespace murlind::ui {
class AnswerAnnouncer;
class EditBox;
class ToolBar;
class Transcript;
}  // namespace murlind::ui

// `Form1`, the main window: the transcript, the edit box, the OK button, the
// toolbar with the vocabulary label and the menu bar. It owns the phrase
// memory, loaded when the window is first shown; closing it ends the program.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `phraseFile` is the phrase file's path; its folder is held open for the
  // whole run. `links`: kRefuse in a data folder the launcher chose, where a
  // link in the phrase file's place could only have been planted.
  explicit TForm1(std::string phraseFile, murlind::Links links = murlind::Links::kFollow,
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // Places the window as designed, inside the screen, before it is shown.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildOkButton(QWidget* client);
  void ConnectCommands();
  void SetVocabularyLabel(murlind::Count count);

  void FormShow();
  void BitBtn1Click();
  // The File commands, in commands.cpp.
  void N2Click();
  void N6Click();
  void N7Click();
  void N4Click();
  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void Help1Click();
  void ToolButton5Click();

  murlind::PhraseMemory memory_;
  murlind::PhraseScores scores_;  // kept, so that an exchange clears only what the last one scored
  bool shownBefore_ = false;
  QString lastSavePath_;  // offered again by the next save

  QMenuBar* MainMenu1;
  QMenu* N1;
  QAction* N2;
  QAction* N6;
  QAction* N7;
  QAction* N3;
  QAction* N4;
  QMenu* N5;
  QAction* Help1;
  murlind::ui::ToolBar* ToolBar1;
  murlind::ui::Transcript* Memo1;
  murlind::ui::EditBox* Edit1;
  QPushButton* BitBtn1;
  TForm2* Form2;  // the about window, made hidden with this one
  murlind::ui::AnswerAnnouncer* announcer_;  // speaks each answer to a screen reader
};
