// SPDX-License-Identifier: GPL-3.0-or-later
// Any phrases and any words through every way of searching, every kernel and
// block size, on one thread or several, with and without the signatures and
// the token index: each must give every node the score a plain substring
// search gives, and a search that says it listed its scored nodes must have
// listed each once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/options.h"
#include "core/search/phrase_signatures.h"
#include "core/search/token_index.h"
#include "core/search/word_search.h"
#include "fuzz/fuzz_check.h"

using namespace murlind;

namespace {

// The input: four bytes of settings (kernel, plan, indexes; block size and
// search threads; indexed share and slice size; index threads), then the phrases (separated by '\n')
// up to the first NUL, then the words (separated by spaces).
struct Case {
  search::Options options;
  bool signatures, tokens;
  std::size_t indexedShare;  // of the nodes, in eighths, that the token index holds
  unsigned threads;          // that build the token index
  std::string bytes;
  std::vector<std::uint64_t> starts{0};
  std::vector<ScoredWord> words;
};

Case Decode(std::string_view data) {
  Case c;
  const auto at = [&](std::size_t i) { return i < data.size() ? static_cast<unsigned char>(data[i]) : 0u; };
  const unsigned kernel = at(0) % 3, plan = (at(0) >> 2) % 7;
  c.signatures = at(0) & 0x20;
  c.tokens = at(0) & 0x40;
  const std::size_t blocks[] = {1, 7, 64, 1000, search::kBlockBytes};
  c.options = {static_cast<search::Kernel>(kernel), static_cast<search::Plan>(plan), blocks[at(1) % 5]};
  // The search on up to four threads, cut into slices of a few nodes, so
  // that the slices' edges fall anywhere.
  c.options.threads = 1 + (at(1) / 5) % 4;
  c.options.smallestSlice = 1 + (at(2) / 9) % 16;
  c.indexedShare = at(2) % 9;
  c.threads = at(3) % 4 + 1;
  data.remove_prefix(std::min<std::size_t>(data.size(), 4));
  const std::size_t nul = std::min(data.find('\0'), data.size());
  const std::string_view phrases = data.substr(0, nul), words = data.substr(std::min(nul + 1, data.size()));
  for (std::size_t from = 0;;) {
    const std::size_t end = std::min(phrases.find('\n', from), phrases.size());
    c.bytes.append(phrases.substr(from, end - from));
    c.starts.push_back(c.bytes.size());
    if (end == phrases.size()) break;
    from = end + 1;
  }
  // Distinct, not empty, no space: a word given twice weighs twice.
  for (std::size_t from = 0; from < words.size();) {
    const std::size_t end = std::min(words.find(' ', from), words.size());
    const std::string_view word = words.substr(from, end - from);
    auto same = std::find_if(c.words.begin(), c.words.end(), [&](const ScoredWord& w) { return w.word == word; });
    if (word.empty()) {
    } else if (same == c.words.end()) {
      c.words.push_back({word, word.size()});
    } else {
      same->weight += word.size();
    }
    from = end + 1;
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Case c = Decode(input);
  const std::size_t nodes = c.starts.size() - 1;
  if (!search::KernelRuns(c.options.kernel)) return 0;

  PhraseSignatures signatures;
  if (c.signatures) {
    signatures.Reserve(nodes);
    signatures.AddAll(c.bytes.data(), c.starts.data(), nodes);
  }
  TokenIndex tokens;
  if (c.tokens)
    tokens = TokenIndex::Build(c.bytes.data(), c.starts.data(), nodes * c.indexedShare / 8,
                               std::numeric_limits<std::size_t>::max(), nullptr, c.threads);
  // The first node stays out of the range, as the greeting does.
  const std::size_t first = nodes > 1 ? 1 : 0;
  const NodeRange range{c.bytes, c.starts, first, nodes, c.signatures ? &signatures : nullptr,
                        c.tokens ? &tokens : nullptr};
  std::vector<std::uint64_t> score(nodes);
  std::vector<std::size_t> listed;
  const bool listedAll = search::ScoreWords(range, c.words, score, &listed, c.options);

  std::vector<std::size_t> above;
  for (std::size_t i = 0; i < nodes; ++i) {
    const std::string_view text(c.bytes.data() + c.starts[i], c.starts[i + 1] - c.starts[i]);
    std::uint64_t expected = 0;
    if (i >= first)
      for (const ScoredWord& w : c.words) expected += text.find(w.word) != std::string_view::npos ? w.weight : 0;
    FUZZ_CHECK(score[i] == expected);
    if (expected > 0) above.push_back(i);
  }
  if (listedAll) {
    std::sort(listed.begin(), listed.end());
    FUZZ_CHECK(listed == above);
  }
  return 0;
}
