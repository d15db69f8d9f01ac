// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a text file into the phrases `learn` teaches, in one pass.
#include "cli/text_lines.h"

#include <algorithm>
#include <cstring>

#include "cli/line_escape.h"
#include "cli/localization.h"
#include "cli/utf8_cp1251.h"
#include "core/input_rule.h"
#include "core/phrase_file.h"

namespace murlind::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<BadLine> FindNulByte(const char* text, std::size_t size) {
  const void* nul = std::memchr(text, '\0', size);
  if (!nul) return std::nullopt;
  const char* at = static_cast<const char*>(nul);
  const std::uint64_t line = 1 + static_cast<std::uint64_t>(std::count(text, at, '\n'));
  return BadLine{line, _("a NUL byte, as UTF-16 text holds; name the encoding with --encoding to learn it as it is")};
}

LineKind LineToPhrase(const char* line, std::size_t size, Encoding encoding, char* out, std::size_t& length,
                      std::string& reason) {
  length = size;
  if (encoding == Encoding::kUtf8) {
    const std::size_t bad = DecodeTo(line, size, out, length);
    if (bad != std::string_view::npos) {
      reason = Formatted(_("invalid UTF-8 at byte %s"), {std::to_string(bad + 1)});
      return LineKind::kBad;
    }
  } else if (out != line) {
    std::memmove(out, line, size);
  }
  if (length == 0) return LineKind::kEmpty;

  std::string_view view(out, length);
  if (view.starts_with(kEscapeMark)) {
    if (!DecodeExportLine(view, out)) {
      reason = _("after \\: a backslash without \\\\, \\n, \\r or \\0 after it");
      return LineKind::kBad;
    }
    // An exported phrase comes back as the phrase file held it, control
    // bytes and all, but for a CR, which would end its line there, and a
    // Ctrl-Z, which would end the file's text.
    std::replace(out, out + view.size(), '\r', ' ');
    std::replace(out, out + view.size(), phrase_file::kCtrlZ, '?');
    length = view.size();
  } else {
    length = MakeOneLine(out, length);
  }
  return LineKind::kPhrase;
}

std::optional<BadLine> SplitPhrases(char* text, std::size_t size, Encoding encoding,
                                    std::vector<std::string_view>& phrases,
                                    const std::function<void(std::size_t done)>& progress) {
  const std::size_t first = phrases.size();
  std::size_t in = 0, out = 0;  // the phrases are packed behind the line being read
  if (encoding == Encoding::kUtf8 && std::string_view(text, size).starts_with(kByteOrderMark))
    in = kByteOrderMark.size();
  std::string reason;
  for (std::uint64_t lineNumber = 1; in < size; ++lineNumber) {
    if (progress && lineNumber % 65536 == 0) progress(in);
    const void* lf = std::memchr(text + in, '\n', size - in);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
    std::size_t raw = end - in;
    if (raw > 0 && text[in + raw - 1] == '\r') --raw;
    std::size_t len = 0;
    const LineKind kind = LineToPhrase(text + in, raw, encoding, text + out, len, reason);
    in = lf ? end + 1 : size;
    if (kind == LineKind::kBad) {
      phrases.resize(first);
      return BadLine{lineNumber, reason};
    }
    if (kind == LineKind::kEmpty) continue;
    phrases.emplace_back(text + out, len);
    out += len;
  }
  return std::nullopt;
}

}  // namespace murlind::cli
