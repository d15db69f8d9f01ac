// SPDX-License-Identifier: GPL-3.0-or-later
// What the planner knows of real nodes, measured as late as it asks and
// each thing once; what was measured serves the ways that run the plan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/search/options.h"
#include "core/search/planner.h"
#include "core/search/signature_search.h"
#include "core/search/token_search.h"
#include "core/search/types.h"

namespace murlind::search {

// A sample of the bytes [begin, end): small windows spread evenly, about
// one byte in 64, at most 32 KB in all.
struct Sample {
  static constexpr std::uint64_t kWindow = 256, kMaxWindows = 128;
  const char* bytes;
  std::uint64_t begin, stride, windows, length;

  Sample(const char* b, std::uint64_t from, std::uint64_t to);
  template <class F>
  void ForEachWindow(F&& f) const {
    for (std::uint64_t w = 0; w < windows; ++w)
      f(bytes + begin + w * stride, std::min(kWindow, length - w * stride));
  }
  std::uint64_t Size() const;
};

// The offsets of the word's two rarest bytes by the sample's counts, the
// smaller first; and the offset of its pair of adjacent bytes that seems
// rarest. Any bytes serve as the filter, as the whole word is compared after.
std::pair<std::uint64_t, std::uint64_t> Probes(std::string_view word, const std::array<std::uint32_t, 256>& counts);
std::uint64_t Anchor(std::string_view word, const std::array<std::uint32_t, 256>& counts);

class MeasuredStatistics final : public Statistics {
 public:
  // `words` outlive it.
  MeasuredStatistics(const NodeRange& nodes, std::span<const ScoredWord> words, Kernel kernel);
  ~MeasuredStatistics() override;

  std::size_t IndexedEnd() const override;
  bool HasSignatures() const override { return nodes_.signatures != nullptr; }
  bool Grouped() const override { return kernel_ == Kernel::kAvx2; }
  std::size_t DictionaryBytes() const override;
  double Bytes(std::size_t first, std::size_t last) const override;
  double CandidatesPerByte(std::size_t first, std::size_t last, std::size_t word) override;
  double SignaturePasses(std::size_t first, std::size_t last, std::size_t word, bool estimate) override;
  std::vector<double> TokenWalks(std::span<const std::size_t> words) override;

  // For the ways that run the plan.
  const std::array<std::uint32_t, 256>& ByteCounts(std::size_t first, std::size_t last);
  SignaturePlan SignaturePlanOf(std::size_t first, std::size_t last, std::size_t word);
  // A word's tokens, found by TokenWalks; taken, once.
  TokenWord TakeTokens(std::size_t word);

 private:
  struct PartFacts;
  PartFacts& Facts(std::size_t first, std::size_t last);

  NodeRange nodes_;
  std::span<const ScoredWord> words_;
  Kernel kernel_;
  std::vector<std::unique_ptr<PartFacts>> parts_;
  std::vector<std::optional<TokenWord>> tokens_;  // per word, once found
};

}  // namespace murlind::search
