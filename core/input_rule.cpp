// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that makes any typed or pasted text one line of the phrase file.
#include "core/input_rule.h"

#include <cstdint>
#include <cstring>

#include "core/phrase_file.h"

namespace murlind {
namespace {

// The first byte at or after `from` that the rule changes, or `size`. Eight
// bytes at a time: a word is looked at byte by byte only when it holds a
// byte below 32 (the "has less than" bit trick), which for nearly every
// line is never, and for tab-separated text only at its tabs.
std::size_t FirstChanged(const char* text, std::size_t from, std::size_t size) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (((word - kOnes * 0x20) & ~word & kHighs) == 0) continue;
    for (std::size_t j = i; j < i + 8; ++j)
      if (!KeptAsTyped(text[j])) return j;
  }
  for (; i < size; ++i)
    if (!KeptAsTyped(text[i])) return i;
  return size;
}

}  // namespace

std::string OneLineInput(std::string_view text) {
  std::string line(text);
  line.resize(MakeOneLine(line.data(), line.size()));
  return line;
}

std::size_t MakeOneLine(char* text, std::size_t size) noexcept {
  std::size_t i = FirstChanged(text, 0, size);
  std::size_t out = i;
  while (i < size) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < size && text[i + 1] == '\n') ++i;
      c = ' ';
    } else if (c == phrase_file::kCtrlZ) {
      c = '?';
    } else if (!KeptAsTyped(c)) {
      c = ' ';  // LF, NUL and the other control bytes
    }
    text[out++] = c;
    ++i;
    // Copy up to the next byte to change in one move.
    const std::size_t next = FirstChanged(text, i, size);
    if (out != i) std::memmove(text + out, text + i, next - i);
    out += next - i;
    i = next;
  }
  return out;
}

}  // namespace murlind
