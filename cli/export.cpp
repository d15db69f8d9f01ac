// SPDX-License-Identifier: GPL-3.0-or-later
// `export`: the vocabulary as text lines, oldest first.
#include "cli/commands.h"
#include "cli/line_escape.h"
#include "cli/stream_io.h"
#include "cli/utf8_cp1251.h"
#include "core/phrase_memory.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {

int Export(PhraseFileAt phraseFile, Encoding encoding) {
  PhraseMemory memory({std::move(phraseFile.folder), std::move(phraseFile.name)});
  memory.LoadPhrases(PhraseMemory::Indexes::kNone);  // read, never searched
  constexpr std::size_t kChunk = 1 << 20;
  std::string out, line;
  out.reserve(kChunk + kChunk / 2);
  // Node 0 is the greeting, which is no line of the file.
  for (NodeIndex i = 1; i < memory.size(); ++i) {
    const std::string_view phrase = memory.text(i);
    if (encoding == Encoding::kCp1251) {
      AppendExportLine(out, phrase);
    } else if (!NeedsEscape(phrase)) {
      AppendUtf8(out, phrase);
    } else {
      line.clear();
      AppendExportLine(line, phrase);
      AppendUtf8(out, line);
    }
    out += '\n';
    if (out.size() >= kChunk) {
      WriteAll(STDOUT_FILENO, out);
      out.clear();
    }
  }
  WriteAll(STDOUT_FILENO, out);
  return kExitOk;
}

}  // namespace murlind::cli
