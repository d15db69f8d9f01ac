// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands, in the words its menu and its toolbar share.
#pragma once

namespace murlind::ui {

struct CommandDesign {
  const char* caption;      // the menu item's, "&" before its letter
  const char* spokenName;   // what a screen reader calls the toolbar button
  const char* description;  // what it does: status tip and screen reader
};

inline constexpr CommandDesign kSaveCommand{"&Сохранить диалог", "Сохранить диалог",
                                            "Сохраняет окно диалога в текстовый файл"};
inline constexpr CommandDesign kClearCommand{"&Очистить окно диалога", "Очистить окно диалога",
                                             "Удаляет весь текст из окна диалога"};
inline constexpr CommandDesign kEraseCommand{
    "О&чистить файл с фразами", "Очистить файл с фразами",
    "Стирает файл с фразами: Мурлинд забывает все выученные фразы"};
inline constexpr CommandDesign kExitCommand{"&Выход", "Выход", "Закрывает программу после вопроса"};
inline constexpr CommandDesign kAboutCommand{"&Help", "О программе",
                                             "Показывает окно с названием программы и её авторами"};

}  // namespace murlind::ui
