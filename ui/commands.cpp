// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's File commands and their toolbar twins.

#include <QStringList>

#include "ui/message_box.h"
#include "ui/main_window.h"
#include "ui/save_dialog.h"
#include "ui/tool_bar.h"
#include "ui/transcript.h"
#include "ui/transcript_file.h"

// Cancelling the dialog, or accepting it with no file, returns before lastSavePath_ changes, so
// the next save still offers the earlier path.
void TForm1::N2Click() {
  murlind::ui::SaveDialog SaveDialog1(this);
  SaveDialog1.Offer(lastSavePath_);
  if (SaveDialog1.exec() != QDialog::Accepted) return;
  const QStringList chosen = SaveDialog1.selectedFiles();
  if (chosen.isEmpty()) return;
  // Offered again even when writing it fails.
  lastSavePath_ = chosen.first();
  murlind::ui::WriteTranscriptFile(lastSavePath_, Memo1->bytes());
  // Reached only when the write returned normally; an exception would leave the method before it.
  murlind::ui::ShowConfirmation(QStringLiteral("Диалог сохранен"));
}

void TForm1::N6Click() { Memo1->ClearLines(); }

void TForm1::N7Click() {
  if (!murlind::ui::AskYesNo(QStringLiteral("Вы действительно хотите очистить файл с фразами?")))
    return;
  memory_.ClearPhrases();
  // Counted after the clearing, so the label shows what the memory now holds.
  SetVocabularyLabel(memory_.count());
  murlind::ui::ShowConfirmation(QStringLiteral("Файл с фразами очищен."));
}

void TForm1::N4Click() {
  if (murlind::ui::AskYesNo(QStringLiteral("Вы действительно хотите выйти?"))) close();
}

// The toolbar buttons run the menu handlers themselves, so both ways in keep the same dialogs and
// questions.
void TForm1::ToolButton1Click() { N2Click(); }

void TForm1::ToolButton2Click() { N6Click(); }

void TForm1::ToolButton3Click() { N7Click(); }
