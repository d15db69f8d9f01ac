// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/line_format.h"

#include <cstring>

#include "core/phrase_file.h"

namespace murlind {

std::size_t PackLines(std::string& buf, std::size_t from, bool complete, std::vector<std::uint64_t>& starts) {
  char* const base = buf.data();
  char* src = base + from;
  char* end = base + buf.size();
  if (auto* z = static_cast<char*>(std::memchr(src, phrase_file::kCtrlZ, static_cast<std::size_t>(end - src)))) {
    end = z;
    complete = true;  // the text ends here whatever came after
  }
  char* dst = src;
  while (src < end) {
    auto* cr = static_cast<char*>(std::memchr(src, '\r', static_cast<std::size_t>(end - src)));
    if (!cr && !complete) break;
    char* lineEnd = cr ? cr : end;
    auto len = static_cast<std::size_t>(lineEnd - src);
    starts.push_back(static_cast<std::uint64_t>(dst - base));
    if (dst != src) std::memmove(dst, src, len);
    dst += len;
    src = lineEnd;
    if (cr) {
      ++src;
      if (src < end && *src == '\n') ++src;
    }
  }
  return static_cast<std::size_t>(dst - base);
}

}  // namespace murlind
