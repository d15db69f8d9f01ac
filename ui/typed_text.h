// SPDX-License-Identifier: GPL-3.0-or-later
// What the edit box makes of the text that reaches it, typed or pasted.
#pragma once

#include <QString>
#include <QStringView>

namespace murlind::ui {

// Whether `text` is already as the edit box keeps it: no line break, no
// control character but the tab and nothing Windows-1251 cannot hold. Only
// reads.
bool IsTypedText(QStringView text);

// `text` as the edit box keeps it, the same rule as the phrase file's
// (core/input_rule.h), so that what the box shows is what gets learned: a
// line break (CR LF, CR or LF) becomes one space, so that a phrase never
// holds a line end; Ctrl-Z, which would end the phrase file's text, and
// every character Windows-1251 cannot hold become "?"; every other control
// character but the tab (NUL, Esc, ...), which the box draws as a space,
// becomes that space. When `position` is given, it is moved from a place in
// `text` to the same place in the result.
QString AsTypedText(QStringView text, qsizetype* position = nullptr);

}  // namespace murlind::ui
