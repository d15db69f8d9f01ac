// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a text file into the phrases `learn` teaches.
#include "cli/text_lines.h"

#include <algorithm>
#include <cstring>

#include "cli/line_escape.h"
#include "cli/typed_text.h"
#include "cli/utf8_cp1251.h"

namespace murlind::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::uint64_t LineOf(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace

std::optional<BadLine> SplitPhrases(std::string_view raw, Encoding encoding, std::string& storage,
                                    std::vector<std::string_view>& phrases) {
  storage.clear();
  if (encoding == Encoding::kUtf8) {
    if (raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
    const std::size_t bad = AppendCp1251(storage, raw);
    if (bad != std::string_view::npos) {
      // Counted from 1; with no LF before it, npos + 1 wraps to 0.
      const std::size_t column = bad - raw.rfind('\n', bad);
      return BadLine{LineOf(raw, bad), "неверный UTF-8 в байте " + std::to_string(column)};
    }
  } else {
    storage.assign(raw);
  }

  const std::size_t first = phrases.size();
  char* const base = storage.data();
  const std::size_t size = storage.size();
  std::uint64_t lineNumber = 0;
  for (std::size_t pos = 0; pos < size;) {
    ++lineNumber;
    const void* lf = std::memchr(base + pos, '\n', size - pos);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : size;
    std::size_t len = end - pos;
    if (len > 0 && base[pos + len - 1] == '\r') --len;
    char* text = base + pos;
    pos = lf ? end + 1 : size;
    if (len == 0) continue;
    len = MakeTyped(text, len);
    std::string_view phrase(text, len);
    if (phrase.starts_with(kEscapeMark)) {
      if (!DecodeExportLine(phrase, text)) {
        phrases.resize(first);
        return BadLine{lineNumber, "после \\: обратная косая черта без \\\\, \\n, \\r или \\0 за ней"};
      }
      // An escaped CR may not reach the phrase file either.
      std::replace(text, text + phrase.size(), '\r', ' ');
    }
    phrases.push_back(phrase);
  }
  return std::nullopt;
}

}  // namespace murlind::cli
