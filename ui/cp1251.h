// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 at the boundary between the core's bytes and Qt's text.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

// Qt's own encoder writes Ctrl-Z for a character it cannot encode, and Ctrl-Z
// ends the phrase file's text, so user text never goes through it.
namespace murlind::ui {

// The bytes of `text`; a character Windows-1251 cannot hold becomes "?".
std::string ToCp1251(QStringView text);
QString FromCp1251(std::string_view bytes);

// Whether Windows-1251 holds every character of `text`.
bool Cp1251HoldsAll(QStringView text);

// `text` with every character Windows-1251 cannot hold replaced by "?", one
// "?" per character (a surrogate pair is one character).
QString Cp1251Representable(QStringView text);

// The byte of one character, or none when Windows-1251 cannot hold it.
std::optional<unsigned char> Cp1251Byte(char32_t character);

}  // namespace murlind::ui
