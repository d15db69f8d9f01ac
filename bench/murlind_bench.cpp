// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation core at 10k, 100k and 1M phrases: the exchange against the
// plain list walk and against one memchr pass per word, load and learn.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/heap_meter.h"
#include "bench/summary.h"
#include "core/phrase_memory.h"
#include "core/reply_engine.h"

namespace murlind::bench {
namespace {

struct Size {
  const char* name;
  std::size_t phrases;
};
constexpr Size kSizes[] = {{"10k", 10'000}, {"100k", 100'000}, {"1M", 1'000'000}};

struct Input {
  const char* name;
  const std::string Corpus::*text;
};
constexpr Input kInputs[] = {{"typical", &Corpus::typical}, {"worst", &Corpus::worst}, {"nowhere", &Corpus::nowhere}};

std::size_t NonEmptyWords(std::string_view input) {
  std::size_t words = 0;
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] != ' ' && (i == 0 || input[i - 1] == ' ')) ++words;
  return words;
}

// Look-up, scoring and choice: an exchange without its learning and its transcript.
void Exchange(benchmark::State& state, std::size_t phrases, const std::string Corpus::*text) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::string& input = world.corpus().*text;
  PhraseMemory& memory = world.memory();
  PhraseScores scores;
  for (auto _ : state) {
    benchmark::DoNotOptimize(memory.FindPhrase(input));
    scores.Score(memory, input);
    benchmark::DoNotOptimize(scores.Best());
  }
}

void Reference(benchmark::State& state, std::size_t phrases, const std::string Corpus::*text) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::string& input = world.corpus().*text;
  reference::List& list = world.list();
  for (auto _ : state) {
    benchmark::DoNotOptimize(reference::FindPhrase(list, input));
    reference::ScorePhrases(list, input);
    benchmark::DoNotOptimize(reference::ChooseByScore(list));
  }
}

// One memchr per word of the input for a byte no phrase holds, over the
// bytes the words are searched in.
void Floor(benchmark::State& state, std::size_t phrases, const std::string Corpus::*text) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::size_t words = NonEmptyWords(world.corpus().*text);
  const PhraseMemory& memory = world.memory();
  const char* from = memory.bytes().data() + memory.starts()[1];
  const std::size_t length = memory.starts()[*memory.head()] - memory.starts()[1];
  for (auto _ : state)
    for (std::size_t w = 0; w < words; ++w) benchmark::DoNotOptimize(std::memchr(from, 1, length));
}

void FindOnly(benchmark::State& state, std::size_t phrases, const std::string Corpus::*text) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::string& input = world.corpus().*text;
  for (auto _ : state) benchmark::DoNotOptimize(world.memory().FindPhrase(input));
}

// The whole exchange on a known input, transcript lines included.
void RespondKnown(benchmark::State& state, std::size_t phrases) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::string& input = world.corpus().typical;
  PhraseScores scores;  // held across exchanges, as the window holds them
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Respond(world.memory(), scores, input, [](std::string_view line) { benchmark::DoNotOptimize(line.data()); }, nullptr));
}

void Load(benchmark::State& state, std::size_t phrases) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  std::size_t held = 0, peak = 0;
  for (auto _ : state) {
    // The memory's arrays are mapped outside the heap: resident bytes see them.
    // What the last round freed into the heap goes back first, or this
    // round's allocations would reuse it unseen.
    malloc_trim(0);
    const std::size_t before = ResidentBytes();
    ResetResidentPeak();
    auto* memory = new PhraseMemory(world.path());
    memory->LoadPhrases();
    state.PauseTiming();
    // What it holds once its threads have built the signatures and the token index.
    memory->WaitForIndexes();
    held = ResidentBytes() - before;
    peak = ResidentPeak() - before;
    delete memory;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(phrases);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_B/phrase"] = static_cast<double>(peak) / n;
  state.counters["held_B/phrase"] = static_cast<double>(held) / n;
  state.counters["over_text_B/phrase"] = (static_cast<double>(held) - static_cast<double>(world.corpus().phraseBytes)) / n;
}

// The load and the signatures it leaves being built, until they are done:
// on one core, the two one after the other.
void LoadAndSignatures(benchmark::State& state, std::size_t phrases) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  for (auto _ : state) {
    auto* memory = new PhraseMemory(world.path());
    memory->LoadPhrases();
    memory->WaitForIndexes();
    benchmark::DoNotOptimize(memory->signatures());
    state.PauseTiming();
    delete memory;
    state.ResumeTiming();
  }
}

// The load's floor: read the file in one go and find every line end with memchr.
void ReadLineEnds(benchmark::State& state, std::size_t phrases) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  std::size_t lines = 0;
  for (auto _ : state) {
    int fd = ::open(world.path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    char* buf = static_cast<char*>(std::malloc(size));
    std::size_t got = 0;
    while (got < size) {
      ssize_t n = ::read(fd, buf + got, size - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    lines = 0;
    for (const char* p = buf; (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(buf + got - p))));
         ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
    std::free(buf);
  }
  if (lines != phrases) state.SkipWithError("the file's lines were miscounted");
}

// Learning new phrases into a memory of this size, on a tmpfs, so that the
// sync costs little and the memory's own work shows.
void Learn(benchmark::State& state, std::size_t phrases) {
  BenchWorld& world = BenchWorld::OfSize(phrases);
  const std::string path = ScratchFolder() + "/learn.fra";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(world.corpus().file.data(), 1, world.corpus().file.size(), out);
  std::fclose(out);
  PhraseMemory memory(path);
  memory.LoadPhrases();
  // Timed once the load's threads are done: pinned to one core, the learns
  // would otherwise share it with them.
  memory.WaitForIndexes();
  std::size_t n = 0;
  for (auto _ : state) memory.LearnPhrase("новая фраза номер " + std::to_string(++n), nullptr);
  std::remove(path.c_str());
}

void RegisterAll() {
  for (const Size& size : kSizes) {
    const std::string s = size.name;
    const std::size_t n = size.phrases;
    benchmark::RegisterBenchmark(("Load/" + s).c_str(), Load, n)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("LoadAndSignatures/" + s).c_str(), LoadAndSignatures, n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ReadLineEnds/" + s).c_str(), ReadLineEnds, n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const Input& in : kInputs) {
      const std::string i = in.name;
      benchmark::RegisterBenchmark(("Exchange/" + s + "/" + i).c_str(), Exchange, n, in.text)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("Reference/" + s + "/" + i).c_str(), Reference, n, in.text)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("Floor/" + s + "/" + i).c_str(), Floor, n, in.text)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("FindPhrase/" + s).c_str(), FindOnly, n, &Corpus::typical)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Respond/" + s + "/typical").c_str(), RespondKnown, n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Learn/" + s).c_str(), Learn, n)->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
}

}  // namespace
}  // namespace murlind::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  murlind::bench::RegisterAll();
  murlind::bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
