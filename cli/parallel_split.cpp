// SPDX-License-Identifier: GPL-3.0-or-later
// A big text split into phrases part by part on several threads, then packed together.
#include "cli/parallel_split.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/parallel_load.h"

namespace murlind::cli {
namespace {

// Below this many bytes one thread splits as fast as several.
constexpr std::size_t kWorthThreads = std::size_t{8} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t CountLineFeeds(const char* text, std::size_t size) {
  std::size_t lines = 0;
  for (const char *p = text, *end = text + size;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); ++p)
    ++lines;
  return lines;
}

// The first line start at or after `at`. Only the text's first line may
// lose a byte-order mark, so a part never begins with one.
std::size_t LineStartFrom(const char* text, std::size_t size, std::size_t at) {
  for (;;) {
    const void* lf = std::memchr(text + at, '\n', size - at);
    if (!lf) return size;
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1;
    if (!std::string_view(text + at, size - at).starts_with(kByteOrderMark)) return at;
  }
}

// Room for `more` views at once: grown one phrase at a time, the views of a
// big text would be copied again and again, each time into fresh memory.
void ReserveFor(std::vector<std::string_view>& phrases, std::size_t more) {
  const std::size_t wanted = phrases.size() + more;
  if (wanted > phrases.capacity()) phrases.reserve(std::max(wanted, phrases.capacity() + phrases.capacity() / 2));
}

struct Part {
  std::size_t start = 0, end = 0;  // its bytes in the text: whole lines
  std::size_t lineFeeds = 0;       // its lines, counted before it is split
  std::vector<std::string_view> phrases;
  std::optional<BadLine> bad;
  std::exception_ptr failure;
};

}  // namespace

std::optional<BadLine> SplitPhrasesInParallel(char* text, std::size_t size, Encoding encoding,
                                              std::vector<std::string_view>& phrases, unsigned threads,
                                              const std::function<void(std::size_t done)>& progress) {
  if (size < kWorthThreads || threads <= 1) {
    ReserveFor(phrases, CountLineFeeds(text, size) + 1);
    return SplitPhrases(text, size, encoding, phrases, progress);
  }
  const std::size_t n = threads;
  std::vector<Part> parts(n);
  for (std::size_t k = 1; k < n; ++k)
    parts[k].start = std::max(parts[k - 1].start, LineStartFrom(text, size, size * k / n));
  for (std::size_t k = 0; k < n; ++k) parts[k].end = k + 1 < n ? parts[k + 1].start : size;
  parallel_load::OnThreads(n, [&](std::size_t k) {
    Part& part = parts[k];
    try {
      part.lineFeeds = CountLineFeeds(text + part.start, part.end - part.start);
      part.phrases.reserve(part.lineFeeds + 1);
      // The bar follows the first part, which is as long as any.
      auto partProgress = [&](std::size_t done) { progress(std::min(size, done * n)); };
      part.bad = SplitPhrases(text + part.start, part.end - part.start, encoding, part.phrases,
                              k == 0 && progress ? std::function<void(std::size_t)>(partProgress) : nullptr);
    } catch (...) {
      part.failure = std::current_exception();
    }
  });
  std::size_t total = 0, linesBefore = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (parts[k].failure) std::rethrow_exception(parts[k].failure);
    if (parts[k].bad) {
      // Its line counted from the text's first line, as one split counts it.
      BadLine bad = *parts[k].bad;
      bad.line += linesBefore;
      return bad;
    }
    total += parts[k].phrases.size();
    linesBefore += parts[k].lineFeeds;
  }
  // Each part's phrases lie packed at its start: moved down behind the
  // phrases before them, in order, so nothing is overwritten before it moved.
  ReserveFor(phrases, total);
  char* to = text;
  for (const Part& part : parts) {
    if (part.phrases.empty()) continue;
    const char* const from = text + part.start;
    const auto bytes = static_cast<std::size_t>(part.phrases.back().data() + part.phrases.back().size() - from);
    if (to != from) std::memmove(to, from, bytes);
    for (std::string_view view : part.phrases) phrases.emplace_back(to + (view.data() - from), view.size());
    to += bytes;
  }
  if (progress) progress(size);
  return std::nullopt;
}

}  // namespace murlind::cli
