// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting the phrase file's bytes into lines by the reading rules.
#include "core/line_format.h"

#include <cstring>

#include "core/phrase_file.h"

namespace murlind {

std::size_t PackLines(char* const buf, std::size_t from, std::size_t end, BytesEnd how,
                      GrowingArray<std::uint64_t>& starts) {
  char* src = buf + from;
  char* last = buf + end;
  bool whole = how == BytesEnd::kEndOfFile;
  if (auto* z = static_cast<char*>(std::memchr(src, phrase_file::kCtrlZ, static_cast<std::size_t>(last - src)))) {
    last = z;
    whole = true;  // the text ends here whatever came after
  }
  char* dst = src;
  while (src < last) {
    auto* cr = static_cast<char*>(std::memchr(src, '\r', static_cast<std::size_t>(last - src)));
    if (!whole && (!cr || cr + 1 == last)) break;
    char* lineEnd = cr ? cr : last;
    auto len = static_cast<std::size_t>(lineEnd - src);
    starts.PushBack(static_cast<std::uint64_t>(dst - buf));
    if (dst != src) std::memmove(dst, src, len);
    dst += len;
    src = lineEnd;
    if (cr) {
      ++src;
      if (src < last && *src == '\n') ++src;
    }
  }
  return static_cast<std::size_t>(dst - buf);
}

}  // namespace murlind
