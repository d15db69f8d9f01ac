// SPDX-License-Identifier: GPL-3.0-or-later
// The first seconds after a big load: exchanges while the index threads
// still build, beside the same exchanges once they are done.
//
// Usage: first_seconds_bench FILE [--debug-plan]
//
// Loads FILE in this process, then runs three inputs taken from the memory
// (read beforehand) in turn, back to back, until the load's index threads
// are done:
//   - typical: a known phrase of five words (the first from the middle on);
//   - commonest: the five commonest words of a sample of the phrases;
//   - paragraph: 100 distinct words, in their order from a third of the way in.
// Then each input seven times more: its steady figure. Prints, per input,
// the exchanges made during the build, their median and their slowest,
// the steady median, and the slowest during the build over the steady one;
// with --debug-plan, each input's plan once the indexes are built. Last, the
// floor beside them: one memchr pass over every phrase byte for a byte no
// phrase holds, on one thread and on the search's threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus.h"
#include "core/phrase_memory.h"
#include "core/reply_engine.h"
#include "core/search/fork_join.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string Typical(const murlind::PhraseMemory& memory) {
  for (murlind::NodeIndex i = memory.size() / 2; i < memory.size(); ++i)
    if (murlind::bench::SplitWords(memory.text(i)).size() == 5) return std::string(memory.text(i));
  return std::string(memory.text(memory.size() / 2));
}

std::string Commonest(const murlind::PhraseMemory& memory) {
  std::map<std::string_view, std::size_t> seen;
  const std::size_t step = std::max<std::size_t>(1, memory.size() / 200'000);
  for (murlind::NodeIndex i = 1; i < memory.size(); i += step)
    for (std::string_view w : murlind::bench::SplitWords(memory.text(i))) ++seen[w];
  std::vector<std::pair<std::size_t, std::string_view>> byCount;
  for (const auto& [word, n] : seen) byCount.emplace_back(n, word);
  std::sort(byCount.rbegin(), byCount.rend());
  std::string input;
  for (std::size_t k = 0; k < 5 && k < byCount.size(); ++k) input += std::string(byCount[k].second) + ' ';
  return input;
}

std::string Paragraph(const murlind::PhraseMemory& memory) {
  std::set<std::string_view> taken;
  std::string input;
  for (murlind::NodeIndex i = memory.size() / 3; i < memory.size() && taken.size() < 100; ++i)
    for (std::string_view w : murlind::bench::SplitWords(memory.text(i)))
      if (taken.size() < 100 && taken.insert(w).second) input += std::string(w) + ' ';
  return input;
}

struct Timings {
  std::string name, input;
  std::vector<double> during, steady;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Exchange(const murlind::PhraseMemory& memory, murlind::PhraseScores& scores, const std::string& input) {
  const auto t = Clock::now();
  scores.Score(memory, input);
  volatile bool found = scores.Best().has_value();
  (void)found;
  return MsSince(t);
}

// The median of seven memchr passes over the bytes, cut into `parts` run side by side.
double PassMs(std::string_view bytes, std::size_t parts) {
  std::vector<double> runs;
  for (int round = 0; round < 7; ++round) {
    const auto t = Clock::now();
    std::atomic<std::size_t> found{0};
    murlind::search::ForkJoinPool::Shared().Run(parts, [&](std::size_t k) {
      const std::size_t from = bytes.size() * k / parts, to = bytes.size() * (k + 1) / parts;
      if (std::memchr(bytes.data() + from, '\x01', to - from)) ++found;
    });
    runs.push_back(MsSince(t));
  }
  return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  const bool debugPlan = argc == 3 && std::string_view(argv[2]) == "--debug-plan";
  if (argc != 2 && !debugPlan) {
    std::fprintf(stderr, "usage: first_seconds_bench FILE [--debug-plan]\n");
    return 2;
  }
  std::vector<Timings> inputs;
  {
    // Taken from a memory loaded only to be read, so that the first
    // exchange of the timed load comes as soon as the load returns.
    murlind::PhraseMemory read{std::string(argv[1])};
    read.LoadPhrases(murlind::PhraseMemory::Indexes::kNone);
    inputs = {{"typical", Typical(read), {}, {}},
              {"commonest", Commonest(read), {}, {}},
              {"paragraph", Paragraph(read), {}, {}}};
  }
  murlind::PhraseMemory memory{std::string(argv[1])};
  const auto start = Clock::now();
  memory.LoadPhrases();
  const double load = MsSince(start);
  murlind::PhraseScores scores;
  for (std::size_t k = 0; memory.IndexesBuilding(); ++k) {
    Timings& t = inputs[k % inputs.size()];
    t.during.push_back(Exchange(memory, scores, t.input));
  }
  const double built = MsSince(start);
  for (int round = 0; round < 7; ++round)
    for (Timings& t : inputs) t.steady.push_back(Exchange(memory, scores, t.input));
  std::printf("%zu phrases: load %.0f ms, indexes done %.0f ms after its start, token index %s\n", memory.size() - 1,
              load, built, memory.tokens() ? "built" : "none");
  if (debugPlan)
    for (const Timings& t : inputs)
      std::printf("%s: %s\n%s", t.name.c_str(), t.input.c_str(), murlind::DescribeSearch(memory, t.input, {}).c_str());
  std::printf("| input | exchanges during the build | median ms | slowest ms | steady ms | slowest / steady |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Timings& t : inputs) {
    const double slowest = t.during.empty() ? 0 : *std::max_element(t.during.begin(), t.during.end());
    const double steady = Median(t.steady);
    std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.1fx |\n", t.name.c_str(), t.during.size(), Median(t.during), slowest,
                steady, steady > 0 ? slowest / steady : 0);
  }
  const unsigned threads = murlind::search::ForkJoinPool::Shared().threads();
  std::printf("floor: one memchr pass over the %zu phrase bytes %.1f ms, on %u threads %.1f ms\n", memory.bytes().size(),
              PassMs(memory.bytes(), 1), threads, PassMs(memory.bytes(), threads));
}
