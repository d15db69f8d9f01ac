#include "core/word_search.h"

#include <algorithm>
#include <array>
#include <utility>
#include <string>
#include <vector>

#include "core/word_search_kernel.h"
#include "core/word_search_x86.h"

namespace murlind {

bool KernelRuns(SearchKernel kernel) noexcept {
  switch (kernel) {
    case SearchKernel::kPortable: return true;
#if defined(__x86_64__) || defined(__i386__)
    case SearchKernel::kSse2: return true;
    case SearchKernel::kAvx2: return search::HasAvx2();
#else
    case SearchKernel::kSse2:
    case SearchKernel::kAvx2: return false;
#endif
  }
  return false;
}

SearchKernel BestKernel() noexcept {
  for (auto k : {SearchKernel::kAvx2, SearchKernel::kSse2})
    if (KernelRuns(k)) return k;
  return SearchKernel::kPortable;
}

namespace {

// How often each byte value occurs in a sample of [begin, end): small
// windows spread evenly, about one byte in 64, at most 32 KB in all.
std::array<std::uint32_t, 256> SampleBytes(const char* bytes, std::uint64_t begin, std::uint64_t end) {
  std::array<std::uint32_t, 256> counts{};
  constexpr std::uint64_t kWindow = 256, kMaxWindows = 128;
  const std::uint64_t length = end - begin;
  const std::uint64_t windows = std::min<std::uint64_t>(kMaxWindows, length / (64 * kWindow) + 1);
  const std::uint64_t stride = length / windows;
  for (std::uint64_t w = 0; w < windows; ++w) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes + begin + w * stride);
    const std::uint64_t n = std::min(kWindow, length - w * stride);
    for (std::uint64_t i = 0; i < n; ++i) ++counts[p[i]];
  }
  return counts;
}

// The offsets of the word's two rarest bytes, the smaller first; any two
// bytes serve as the filter because the whole word is compared afterwards.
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
  return std::minmax(rarest, second);
}

}  // namespace

void ScoreWords(std::string_view bytes, std::span<const std::uint64_t> starts, std::span<std::uint64_t> score,
                std::size_t first, std::size_t last, std::span<const ScoredWord> words, SearchKernel kernel,
                std::size_t blockBytes) {
  if (first >= last || words.empty()) return;
  using search::Sweep;
  void (*sweep)(Sweep&, const search::Haystack&, std::uint64_t) = search::SweepPortable;
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == SearchKernel::kSse2) sweep = search::SweepSse2;
  if (kernel == SearchKernel::kAvx2 && search::HasAvx2()) sweep = search::SweepAvx2;
#endif

  const search::Haystack hay{bytes.data(), bytes.size(), starts.data(), score.data(), last};
  const std::uint64_t begin = starts[first], end = starts[last];
  // Each word is copied with room behind it, so that it can be compared a
  // whole vector at a time.
  constexpr std::size_t kRoom = 64;
  const auto counts = SampleBytes(bytes.data(), begin, end);
  std::string copies;
  std::vector<Sweep> sweeps;
  sweeps.reserve(words.size());
  for (const ScoredWord& w : words) {
    const std::uint64_t m = w.word.size();
    if (m == 0 || m > end - begin) continue;
    const auto [probeA, probeB] = Probes(w.word, counts);
    sweeps.push_back(Sweep{nullptr, m, w.weight, probeA, probeB, begin, first, starts[first + 1], end - m + 1});
    copies.append(w.word).append(kRoom, '\0');
  }
  for (std::size_t i = 0, at = 0; i < sweeps.size(); at += sweeps[i++].length + kRoom) sweeps[i].word = copies.data() + at;
  // Block by block, every word in turn: the block is read from memory once.
  const std::uint64_t block = std::max<std::size_t>(blockBytes, 1);
  for (std::uint64_t from = begin; !sweeps.empty(); from += block) {
    const std::uint64_t to = end - from > block ? from + block : end;
    for (Sweep& s : sweeps) sweep(s, hay, std::min(to, s.endPos));
    std::erase_if(sweeps, [](const Sweep& s) { return s.pos >= s.endPos; });
  }
}

}  // namespace murlind
