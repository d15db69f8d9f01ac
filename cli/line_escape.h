// SPDX-License-Identifier: GPL-3.0-or-later
// How `export` writes a phrase that one text line cannot carry as it is,
// and how `learn` reads it back.
//
// A phrase that is empty, holds a control byte other than the tab (a CR, LF,
// NUL, ...: what typing would change), or begins with the mark "\:" is
// written as the mark followed by the phrase, in which a backslash is
// written "\\", LF "\n", CR "\r" and NUL "\0"; the other control bytes as
// they are. Every other phrase is written as it is.
#pragma once

#include <string>
#include <string_view>

namespace murlind::cli {

inline constexpr std::string_view kEscapeMark = "\\:";

bool NeedsEscape(std::string_view phrase) noexcept;

// Appends the phrase to `out` as one line's text, escaped when it needs it.
void AppendExportLine(std::string& out, std::string_view phrase);

// The phrase a line written by AppendExportLine stands for. A line that does
// not begin with the mark is the phrase itself; for one that does, the
// phrase is decoded into `line` in place and true is returned, or false when
// the line holds a backslash that is no escape.
bool DecodeExportLine(std::string_view& line, char* writable);

}  // namespace murlind::cli
