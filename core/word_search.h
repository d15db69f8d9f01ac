// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace murlind {

// One distinct word of the input and what it adds to every phrase holding
// it: its length times the number of times the input holds it.
struct ScoredWord {
  std::string_view word;  // not empty
  std::uint64_t weight;
};

// The ways of searching, fastest last. Every one gives the same scores.
enum class SearchKernel { kPortable, kSse2, kAvx2 };

// Whether this build and this processor can run the kernel.
bool KernelRuns(SearchKernel kernel) noexcept;
// The fastest kernel that runs here.
SearchKernel BestKernel() noexcept;

// How a word is looked for: by position, jumping from one occurrence to the
// next node, which suits words that few nodes hold; or node by node, which
// suits words that most nodes hold. With AVX2, words looked for by position
// are searched up to eight together. The choice follows a sample of the
// bytes; the others force one way for every word (kTogether: all words by
// position and together where the kernel can).
enum class SearchPlan { kChoose, kByPosition, kByNode, kTogether };

// How many bytes all words are searched in before the search moves on, so
// that each word after the first finds them in the cache.
inline constexpr std::size_t kSearchBlockBytes = 16 * 1024;

// Adds each word's weight to the score of every node in [first, last) whose
// text holds the word as a contiguous run of bytes. Node i's text is
// bytes[starts[i], starts[i + 1]); the nodes lie in the buffer side by side,
// so one sweep per word serves them all.
//
// With `scored`, the nodes it adds to are appended to it (some maybe twice)
// when they are few, and it returns whether they were: a caller can then
// clear and choose among those alone.
bool ScoreWords(std::string_view bytes, std::span<const std::uint64_t> starts, std::span<std::uint64_t> score,
                std::size_t first, std::size_t last, std::span<const ScoredWord> words,
                SearchKernel kernel = BestKernel(), std::size_t blockBytes = kSearchBlockBytes,
                SearchPlan plan = SearchPlan::kChoose, std::vector<std::size_t>* scored = nullptr);

}  // namespace murlind
