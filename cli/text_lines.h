// SPDX-License-Identifier: GPL-3.0-or-later
// The phrases of a text file that `learn` reads: one per non-empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murlind::cli {

enum class Encoding { kUtf8, kCp1251 };

// Why a file cannot be learned, and the line (counted from 1) that says so.
struct BadLine {
  std::uint64_t line;
  std::string reason;  // UTF-8, for the user
};

// The first line holding a NUL byte, which no text file in UTF-8 or
// Windows-1251 holds but UTF-16 does in every line break and Latin letter.
std::optional<BadLine> FindNulByte(const char* text, std::size_t size);

// What one line of a text file gives.
enum class LineKind {
  kPhrase,  // a phrase to learn
  kEmpty,   // nothing: an empty line
  kBad,     // a line that cannot be learned
};

// One line of a text file, its `size` bytes at `line` without its LF (and a
// CR before it), made into its phrase as SplitPhrases makes it, at `out`:
// room for `size` bytes, at `line` itself, before it in the same buffer, or
// apart. kPhrase: the phrase is the `length` bytes at `out`; kBad: `reason`
// says why, for the user.
LineKind LineToPhrase(const char* line, std::size_t size, Encoding encoding, char* out, std::size_t& length,
                      std::string& reason);

// Turns the text file's `size` bytes at `text` into Windows-1251 phrases,
// in place, and appends them to `phrases`: their bytes stay in `text`.
//
// Lines end at LF, a CR right before it belongs to the line end; a UTF-8
// byte-order mark at the start is skipped. Each line is then as if typed:
// a CR in it becomes a space, a Ctrl-Z "?", a character Windows-1251 cannot
// hold "?". Empty lines are skipped. A line that begins with the export
// escape's mark is decoded (an escaped CR becomes a space too). On a bad line
// nothing is appended to `phrases`.
//
// `progress`, when given, is called now and then with the bytes read so far.
std::optional<BadLine> SplitPhrases(char* text, std::size_t size, Encoding encoding,
                                    std::vector<std::string_view>& phrases,
                                    const std::function<void(std::size_t done)>& progress = {});

}  // namespace murlind::cli
