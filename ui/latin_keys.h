// SPDX-License-Identifier: GPL-3.0-or-later
// Letter keys typed in the Russian layout taken as the Latin letters on the
// same keys, for windows whose accelerators are Latin letters.
#pragma once

#include <QChar>
#include <QWidget>

namespace murlind::ui {

// The Latin letter, in lower case, on the key that types `letter` (either
// case) in the standard Russian ЙЦУКЕН layout; a null QChar for anything
// else, and for the Russian letters whose keys carry no Latin letter.
QChar LatinOnSameKey(QChar letter);

// In `widget` and its children, a key press typing a Russian letter without
// Ctrl, Alt or Meta acts as the Latin letter on its key: with the Russian
// layout active, the key marked C presses "&Close" as Alt+C already does.
// Use it only where no accelerator is a Russian letter.
void TakeRussianLettersAsLatin(QWidget* widget);

}  // namespace murlind::ui
