// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the nodes for the planner: the sample of the bytes, each word's
// filter hits in it, its signatures' price, and its tokens.
#include "core/search/statistics.h"

#include <algorithm>
#include <limits>

#include "core/search/token_index.h"

namespace murlind::search {

// One window for each 16 KB begun, up to 128, so 1 MiB gives 65 windows 16131 bytes apart. The 1
// added keeps `windows` above zero for the division, and an empty range gets one window of no
// bytes.
Sample::Sample(const char* b, std::uint64_t from, std::uint64_t to) : bytes(b), begin(from), length(to - from) {
  windows = std::min<std::uint64_t>(kMaxWindows, length / (64 * kWindow) + 1);
  stride = length / windows;
}

// Summed rather than multiplied out, as a range shorter than a window yields less: 100 bytes make
// one window of 100.
std::uint64_t Sample::Size() const {
  std::uint64_t n = 0;
  ForEachWindow([&](const char*, std::uint64_t size) { n += size; });
  return n;
}

namespace {

// How often each byte value occurs in the sample.
std::array<std::uint32_t, 256> CountBytes(const Sample& sample) {
  std::array<std::uint32_t, 256> counts{};
  sample.ForEachWindow([&](const char* p, std::uint64_t n) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (std::uint64_t i = 0; i < n; ++i) ++counts[static_cast<unsigned char>(p[i])];
  });
  return counts;
}

// How many starts in the sample pass the word's filter.
std::uint64_t CountCandidates(const Sample& sample, std::string_view word, std::uint64_t probeA, std::uint64_t probeB) {
  std::uint64_t found = 0;
  sample.ForEachWindow([&](const char* p, std::uint64_t n) {
    // Only starts whose whole word lies in the window count, so both probes stay inside it.
    // Written as a sum, since n - word.size() would wrap for a word longer than the window.
    for (std::uint64_t j = 0; j + word.size() <= n; ++j)
      found += p[j + probeA] == word[probeA] && p[j + probeB] == word[probeB];
  });
  return found;
}

// Cannot be mistaken for a measured ratio, which is never negative.
constexpr double kUnknown = -1;

}  // namespace

// One pass keeps the two lowest counts. With counts 9, 4, 7, 2 the pair goes from (1, 0) to (1, 2)
// to (3, 1) and comes back as (1, 3). The word must not be empty; a single byte serves as both
// probes.
std::pair<std::uint64_t, std::uint64_t> Probes(std::string_view word, const std::array<std::uint32_t, 256>& counts) {
  if (word.size() <= 2) return {0, word.size() - 1};
  auto seen = [&](std::size_t i) { return counts[static_cast<unsigned char>(word[i])]; };
  std::size_t rarest = 0, second = 1;
  if (seen(second) < seen(rarest)) std::swap(rarest, second);
  for (std::size_t i = 2; i < word.size(); ++i) {
    if (seen(i) < seen(rarest)) {
      second = rarest;
      rarest = i;
    } else if (seen(i) < seen(second)) {
      second = i;
    }
  }
  // minmax returns references to the two locals, and the declared return type copies their values
  // in time. The larger offset must come second, as SweepWord works out how far its loads reach
  // from probeB alone.
  return std::minmax(rarest, second);
}

// A pair's rarity is guessed as the product of its bytes' counts: 9, 4, 7, 2 give 36, 28 and 14,
// so offset 2. A one-byte word has no pair and gets 0.
std::uint64_t Anchor(std::string_view word, const std::array<std::uint32_t, 256>& counts) {
  std::uint64_t best = 0;
  double rarest = -1;
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    const double seen = static_cast<double>(counts[static_cast<unsigned char>(word[i])]) *
                        static_cast<double>(counts[static_cast<unsigned char>(word[i + 1])]);
    if (rarest < 0 || seen < rarest) {
      rarest = seen;
      best = i;
    }
  }
  return best;
}

// What is measured of one part, each thing when first asked for.
struct MeasuredStatistics::PartFacts {
  std::size_t first, last;
  // Filled together with `counts` by ByteCounts.
  std::optional<Sample> sample;
  std::array<std::uint32_t, 256> counts{};
  std::vector<double> candidatesPerByte;  // kUnknown until measured
  std::optional<SignatureSampler> sampler;
  std::vector<std::optional<SignaturePlan>> signatures;
  std::vector<double> passes;  // kUnknown until priced
};

MeasuredStatistics::MeasuredStatistics(const NodeRange& nodes, std::span<const ScoredWord> words, Kernel kernel)
    : nodes_(nodes), words_(words), kernel_(kernel), tokens_(words.size()) {}

// Defined here because deleting a PartFacts needs the complete type, which the header only
// declares.
MeasuredStatistics::~MeasuredStatistics() = default;

// Parts are matched by their exact bounds. Each lives in its own allocation, so a reference stays
// valid when parts_ grows.
MeasuredStatistics::PartFacts& MeasuredStatistics::Facts(std::size_t first, std::size_t last) {
  for (auto& p : parts_)
    if (p->first == first && p->last == last) return *p;
  auto& p = *parts_.emplace_back(std::make_unique<PartFacts>());
  p.first = first;
  p.last = last;
  p.candidatesPerByte.assign(words_.size(), kUnknown);
  p.signatures.resize(words_.size());
  p.passes.assign(words_.size(), kUnknown);
  return p;
}

// Without a filled index this is the range's first node, so the indexed stretch is empty.
std::size_t MeasuredStatistics::IndexedEnd() const {
  return nodes_.tokens && !nodes_.tokens->empty() ? nodes_.tokens->nodes() : nodes_.first;
}

std::size_t MeasuredStatistics::DictionaryBytes() const {
  return nodes_.tokens ? nodes_.tokens->dictionary().size() : 0;
}

double MeasuredStatistics::Bytes(std::size_t first, std::size_t last) const {
  return static_cast<double>(nodes_.starts[last] - nodes_.starts[first]);
}

const std::array<std::uint32_t, 256>& MeasuredStatistics::ByteCounts(std::size_t first, std::size_t last) {
  PartFacts& p = Facts(first, last);
  if (!p.sample) {
    p.sample.emplace(nodes_.bytes.data(), nodes_.starts[first], nodes_.starts[last]);
    p.counts = CountBytes(*p.sample);
  }
  return p.counts;
}

double MeasuredStatistics::CandidatesPerByte(std::size_t first, std::size_t last, std::size_t word) {
  PartFacts& p = Facts(first, last);
  if (p.candidatesPerByte[word] == kUnknown) {
    // Must come before p.sample is used below, as this call creates it.
    const auto& counts = ByteCounts(first, last);
    const std::string_view w = words_[word].word;
    const auto [a, b] = Probes(w, counts);
    // At least 1, so that an empty part gives 0 and not 0 / 0.
    const double sampled = static_cast<double>(std::max<std::uint64_t>(p.sample->Size(), 1));
    p.candidatesPerByte[word] = static_cast<double>(CountCandidates(*p.sample, w, a, b)) / sampled;
  }
  return p.candidatesPerByte[word];
}

SignaturePlan MeasuredStatistics::SignaturePlanOf(std::size_t first, std::size_t last, std::size_t word) {
  PartFacts& p = Facts(first, last);
  if (!p.sampler) {
    NodeRange part = nodes_;
    part.first = first;
    part.last = last;
    p.sampler.emplace(part);
  }
  if (!p.signatures[word]) p.signatures[word] = p.sampler->Plan(words_[word]);
  // A copy, so whatever the caller changes in its plan leaves the kept one alone.
  return *p.signatures[word];
}

double MeasuredStatistics::SignaturePasses(std::size_t first, std::size_t last, std::size_t word, bool estimate) {
  // Planning also creates the sampler that Passes needs below.
  const SignaturePlan plan = SignaturePlanOf(first, last, word);
  if (plan.columnsUsed == 0) return std::numeric_limits<double>::infinity();
  // Without an estimate, 0 only says that the word has columns; it is not stored as a price.
  if (!estimate) return 0;
  PartFacts& p = Facts(first, last);
  if (p.passes[word] == kUnknown) p.passes[word] = p.sampler->Passes(plan);
  return p.passes[word];
}

// Needs a token index. A word without tokens is reported as -1, and what was found is kept for
// TakeTokens.
std::vector<double> MeasuredStatistics::TokenWalks(std::span<const std::size_t> words) {
  std::vector<ScoredWord> asked;
  for (std::size_t w : words) asked.push_back(words_[w]);
  std::vector<TokenWord> found = FindTokens(*nodes_.tokens, asked);
  std::vector<double> walks;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The cost is read before the next line moves the entry away.
    walks.push_back(found[i].tokens.empty() ? -1.0 : found[i].cost);
    tokens_[words[i]] = std::move(found[i]);
  }
  return walks;
}

TokenWord MeasuredStatistics::TakeTokens(std::size_t word) {
  TokenWord taken = tokens_[word] ? std::move(*tokens_[word]) : TokenWord{words_[word], {}, 0};
  // A moved-from optional still holds a value, so it is cleared; a second call then gets an empty
  // token list, as for a word never looked up.
  tokens_[word].reset();
  return taken;
}

}  // namespace murlind::search
