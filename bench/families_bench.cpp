// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange against the plain list walk on families of inputs and
// memories, ordinary and hostile, on the synthetic and the real corpus.
// Prints a Markdown table with the goals each row meets.
//
// Usage: families_bench [--phrases N] [--only TEXT] [--markdown FILE] [--engine-only yes] [--debug-plan yes]
//                       [--kernel portable|sse2|avx2] [--plan choose|by-position|by-node|together|automaton|signatures|tokens]
//                       [--threads N]
// (--debug-plan prints how each input's words are searched before its row;
// --kernel and --plan force the search's instruction set and way; --threads
// the threads it may run on, the calling one included: 0, the default, lets
// it choose, 1 keeps it on the calling thread.)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_world.h"
#include "bench/corpus.h"
#include "bench/reliability/pasted_text.h"
#include "core/phrase_memory.h"
#include "core/reply_engine.h"
#include "core/search/fork_join.h"
#include "reference/reference_engine.h"

namespace murlind::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Look-up, scoring and choice of one exchange, as the engine does them.
search::Options searchOptions;  // as --kernel, --plan and --threads say

class EngineUnderTest {
 public:
  EngineUnderTest() { scores_.SetSearchOptions(searchOptions); }
  std::optional<NodeIndex> Choose(PhraseMemory& memory, std::string_view input) {
    (void)memory.FindPhrase(input);
    scores_.Score(memory, input);
    return scores_.Best();
  }
  std::uint64_t Score(NodeIndex i) const { return scores_[i]; }

 private:
  PhraseScores scores_;
};

double MillisOf(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of repeated runs, as many as fit in about half a second; one
// run when a single one takes seconds.
double Median(const std::function<void()>& f) {
  std::vector<double> ms{MillisOf(f)};
  double total = ms[0];
  if (ms[0] < 2000) {
    while ((total < 500 && ms.size() < 15) || ms.size() < 3) {
      ms.push_back(MillisOf(f));
      total += ms.back();
    }
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The floor beside a memory's rows: one memchr pass over all its bytes for
// a byte no phrase holds, cut into as many parts as the search cuts a pass
// (two per thread) and run on the search's threads.
double MemchrPassMillis(std::string_view bytes) {
  search::ForkJoinPool& pool = search::ForkJoinPool::Shared();
  const std::size_t parts = 2 * pool.threads();
  std::vector<std::size_t> found(parts);
  const double ms = Median([&] {
    pool.Run(parts, [&](std::size_t k) {
      const std::size_t from = bytes.size() / parts * k;
      const std::size_t to = k + 1 < parts ? bytes.size() / parts * (k + 1) : bytes.size();
      found[k] = std::memchr(bytes.data() + from, 0, to - from) != nullptr;
    });
  });
  for (std::size_t f : found)
    if (f) std::fprintf(stderr, "(a phrase holds a zero byte: the floor pass stopped early)\n");
  return ms;
}

std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  s.resize(bytes);
  return s;
}

std::string Lines(std::size_t n, const std::function<std::string(std::size_t)>& line) {
  std::string file;
  for (std::size_t i = 0; i < n; ++i) file.append(line(i)).append("\r\n");
  return file;
}

const Cp1251Text kOe{"ое"};
const Cp1251Text kHello{"привет"};

// A random word of the two commonest letters.
std::string OeWord(std::uint64_t& state, std::size_t length) {
  std::string w;
  for (std::size_t i = 0; i < length; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    w += kOe.view()[(state >> 33) & 1];
  }
  return w;
}

struct Family {
  const char* name;
  std::function<std::string()> input;
  double maxMs = -1;       // a goal of its own, when it has one
  double minRatio = -1;
};

struct Memory {
  const char* name;  // the corpus column
  std::function<std::string()> file;
  std::vector<Family> families;
};

struct Row {
  std::string family, corpus;
  std::size_t bytes = 0, words = 0;
  double engine = 0, reference = 0;
  bool estimated = false;  // the reference ran on part of the words
  std::string same;
  std::string goals;
  bool met = true;
};

// The corpora, each made when first asked for: at ten million phrases
// each holds half a gigabyte.
enum CorpusKind { kSynthetic, kFortunes, kRandomWords, kRandomRuns, kCorpusKinds };
const char* const kCorpusNames[] = {"synthetic", "fortunes-ru", "random letters", "random letters, no spaces"};

const Corpus& CorpusOf(CorpusKind kind, std::size_t phrases) {
  static std::optional<Corpus> made[kCorpusKinds];
  if (!made[kind]) {
    switch (kind) {
      case kSynthetic: made[kind] = MakeCorpus(phrases, 20240601); break;
      case kFortunes: made[kind] = MakeFortunesCorpus(phrases, 20240601); break;
      case kRandomWords: made[kind] = MakeRandomLettersCorpus(phrases, 20240601, true); break;
      default: made[kind] = MakeRandomLettersCorpus(phrases, 20240601, false); break;
    }
  }
  return *made[kind];
}

std::vector<Family> CorpusFamilies(CorpusKind kind, std::size_t phrases) {
  auto corpus = [kind, phrases]() -> const Corpus& { return CorpusOf(kind, phrases); };
  return {
      {"typical: a known phrase of five words", [=] { return corpus().typical; }, 8, 20},
      {"commonest words", [=] { return corpus().worst; }, 25},
      {"five absent words", [=] { return corpus().nowhere; }},
      {"pasted paragraph, 100 distinct words", [=] { return PastedParagraph(corpus(), 100); }, 50},
      {"100 short fragments of 2-3 letters", [=] { return ShortFragments(corpus(), 100); }, 50},
      {"pasted paragraph, 1000 distinct words", [=] { return PastedParagraph(corpus(), 1000); }, 300},
      {"5000 distinct words of the lexicon",
       [=] {
         std::string s;
         const auto& lexicon = corpus().lexicon;
         for (std::size_t i = 0; i < 5000 && i < lexicon.size(); ++i) s += (i ? " " : "") + lexicon[i];
         return s;
       }},
      {"64 KB pasted text", [=] { return PastedText(corpus(), 64 * 1024); }},
      {"8 words of o/e, 33-40 bytes",
       [] {
         std::uint64_t st = 1;
         std::string s;
         for (int i = 0; i < 8; ++i) s += (i ? " " : "") + OeWord(st, 33 + i);
         return s;
       }},
      {"50 words of o/e, 1000 bytes",
       [] {
         std::uint64_t st = 2;
         std::string s;
         for (int i = 0; i < 50; ++i) s += (i ? " " : "") + OeWord(st, 1000);
         return s;
       }},
  };
}

std::vector<Memory> Memories(std::size_t phrases) {
  std::vector<Memory> all;
  for (int k = 0; k < kCorpusKinds; ++k) {
    const auto kind = static_cast<CorpusKind>(k);
    if (kind == kFortunes && CorpusOf(kind, phrases).file.empty()) continue;  // fortunes-ru not installed
    all.push_back({kCorpusNames[k], [kind, phrases] { return CorpusOf(kind, phrases).file; },
                   CorpusFamilies(kind, phrases)});
  }
  const Corpus& synthetic = CorpusOf(kSynthetic, phrases);
  // All phrases start with the same 39 bytes; the input is every prefix of them.
  all.push_back({"synthetic, one 39-byte start",
                 [&synthetic, phrases] {
                   const std::string& body = synthetic.file;
                   std::string file;
                   const std::string start = synthetic.typical.substr(0, 39);
                   for (std::size_t pos = 0, n = 0; n < phrases; ++n) {
                     const std::size_t cr = body.find('\r', pos);
                     file.append(start).append(body, pos, cr - pos).append("\r\n");
                     pos = cr + 2;
                   }
                   return file;
                 },
                 {{"39 prefixes of every phrase", [&synthetic] {
                    const std::string start = synthetic.typical.substr(0, 39);
                    std::string s;
                    for (std::size_t n = 1; n <= start.size(); ++n) s += (n > 1 ? " " : "") + start.substr(0, n);
                    return s;
                  }}}});
  all.push_back({"1M identical phrases", [&synthetic, phrases] { return Lines(phrases, [&](std::size_t) { return synthetic.typical; }); },
                 {{"the phrase itself", [&synthetic] { return synthetic.typical; }}}});
  all.push_back({"1M x \"оеоеоеое\"", [phrases] { return Lines(phrases, [](std::size_t) { return Repeat(kOe.view(), 8); }); },
                 {{"one 64 KB word of o/e", [] { return Repeat(kOe.view(), 64 * 1024); }},
                  {"eight 8 KB words of o/e", [] {
                     std::string s;
                     for (int i = 0; i < 8; ++i) s += (i ? " " : "") + Repeat(kOe.view(), 8 * 1024 - 2 * i);
                     return s;
                   }}}});
  all.push_back({"1M x \"привет\"", [phrases] { return Lines(phrases, [](std::size_t) { return std::string(kHello.view()); }); },
                 {{"\"привет\" repeated into one 64 KB word", [] { return Repeat(kHello.view(), 64 * 1024); }}}});
  all.push_back({"1000 x 50 KB of o/e", [] { return Lines(1000, [](std::size_t) { return Repeat(kOe.view(), 50 * 1024); }); },
                 {{"one 60 000-byte word", [] { return Repeat(kOe.view(), 60'000); }},
                  {"50 words of 60 000 bytes", [] {
                     std::string s;
                     for (int i = 0; i < 50; ++i) s += (i ? " " : "") + Repeat(kOe.view(), 60'000 + 2 * i);
                     return s;
                   }}}});
  return all;
}

bool engineOnly = false;  // for profiling the engine: no reference runs
bool debugPlan = false;   // each input's plan on the standard error

// Adds the family's goals to `row.goals`, each met or not, and clears
// `row.met` for any not met.
void CheckGoals(const Family& family, Row& row) {
  const double ratio = row.reference / row.engine;
  auto goal = [&](bool ok, const std::string& text) {
    row.goals += (row.goals.empty() ? "" : "; ") + text + (ok ? " met" : " NOT MET");
    row.met = row.met && ok;
  };
  char buf[64];
  if (!engineOnly) goal(ratio >= 1, ">= 1x");
  if (row.reference > 10) goal(ratio >= 4, ">= 4x");
  if (family.minRatio > 0 && !engineOnly) {
    std::snprintf(buf, sizeof buf, ">= %gx", family.minRatio);
    goal(ratio >= family.minRatio, buf);
  }
  if (family.maxMs > 0) {
    std::snprintf(buf, sizeof buf, "<= %g ms", family.maxMs);
    goal(row.engine <= family.maxMs, buf);
  }
  if (row.bytes <= 64 * 1024) goal(row.engine < 250, "< 250 ms");
}

Row Measure(const Family& family, const char* corpus, PhraseMemory& memory, reference::List& list) {
  Row row;
  row.family = family.name;
  row.corpus = corpus;
  const std::string input = family.input();
  const auto words = SplitWords(input);
  row.bytes = input.size();
  row.words = std::set<std::string_view>(words.begin(), words.end()).size();

  EngineUnderTest engine;
  std::optional<NodeIndex> choice;
  row.engine = Median([&] { choice = engine.Choose(memory, input); });

  // The walk costs a pass per word: with many words, time the first 50 and
  // scale by the number of words.
  std::string measured = input;
  double scale = 1;
  if (engineOnly) {
    measured.clear();
    row.estimated = true;
  } else if (words.size() > 100) {
    const auto& cut = words[49];
    measured = input.substr(0, static_cast<std::size_t>(cut.data() + cut.size() - input.data()));
    scale = static_cast<double>(words.size()) / 50.0;
    row.estimated = true;
  }
  const reference::Node* reply = nullptr;
  // Without the walk (--engine-only) its list is empty and not timed.
  row.reference = engineOnly ? 0
                             : Median([&] {
                                 (void)reference::FindPhrase(list, measured);
                                 reference::ScorePhrases(list, measured);
                                 reply = reference::ChooseByScore(list);
                               }) * scale;
  if (row.estimated) {
    row.same = "-";
  } else {
    const bool same = choice ? reply && reply->text == memory.text(*choice) && reply->score == engine.Score(*choice)
                             : reply == nullptr;
    row.same = same ? "yes" : "NO";
    row.met = row.met && same;
  }

  CheckGoals(family, row);
  return row;
}

std::string Table(const std::vector<Row>& rows) {
  std::string out =
      "| family | memory | input bytes | distinct words | exchange ms | reference ms | reference / exchange | same answer | goals |\n"
      "|---|---|---:|---:|---:|---:|---:|:-:|---|\n";
  char line[1024];
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, "| %s | %s | %zu | %zu | %.3f | %s%.3f | %s%.1f× | %s | %s |\n", r.family.c_str(),
                  r.corpus.c_str(), r.bytes, r.words, r.engine, r.estimated ? "≈" : "", r.reference,
                  r.estimated ? "≈" : "", r.reference / r.engine, r.same.c_str(), r.goals.c_str());
    out += line;
  }
  return out;
}

}  // namespace
}  // namespace murlind::bench

int main(int argc, char** argv) {
  using namespace murlind;
  using namespace murlind::bench;
  std::size_t phrases = 1'000'000;
  std::string only, markdown;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--phrases") == 0) phrases = std::stoul(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--markdown") == 0) markdown = argv[i + 1];
    if (std::strcmp(argv[i], "--engine-only") == 0) engineOnly = std::strcmp(argv[i + 1], "yes") == 0;
    if (std::strcmp(argv[i], "--debug-plan") == 0) debugPlan = std::strcmp(argv[i + 1], "yes") == 0;
    if (std::strcmp(argv[i], "--kernel") == 0) {
      const std::string k = argv[i + 1];
      searchOptions.kernel = k == "portable" ? search::Kernel::kPortable : k == "sse2" ? search::Kernel::kSse2 : search::Kernel::kAvx2;
    }
    if (std::strcmp(argv[i], "--threads") == 0) searchOptions.threads = static_cast<unsigned>(std::stoul(argv[i + 1]));
    if (std::strcmp(argv[i], "--plan") == 0) {
      const std::string p = argv[i + 1];
      const char* names[] = {"choose", "by-position", "by-node", "together", "automaton", "signatures", "tokens"};
      for (int n = 0; n < 7; ++n)
        if (p == names[n]) searchOptions.plan = static_cast<search::Plan>(n);
    }
  }
  std::vector<Row> rows;
  const std::string path = ScratchFolder() + "/families.fra";
  for (const Memory& m : Memories(phrases)) {
    std::vector<const Family*> chosen;
    for (const Family& f : m.families)
      if (only.empty() || std::string(f.name).find(only) != std::string::npos ||
          std::string(m.name).find(only) != std::string::npos)
        chosen.push_back(&f);
    if (chosen.empty()) continue;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string file = m.file();
      out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    PhraseMemory memory(path);
    memory.LoadPhrases();
    memory.WaitForIndexes();  // the exchanges are timed as they run once the load is done
    std::fprintf(stderr, "floor on %s: one memchr pass over %.1f MB on %u threads: %.3f ms\n", m.name,
                 static_cast<double>(memory.bytes().size()) / 1e6, search::ForkJoinPool::Shared().threads(),
                 MemchrPassMillis(memory.bytes()));
    reference::List list = engineOnly ? reference::List{} : reference::List::FromMemory(memory);
    for (const Family* f : chosen) {
      if (debugPlan)
        std::fprintf(stderr, "plan of \"%s\" on %s:\n%s", f->name, m.name, DescribeSearch(memory, f->input(), searchOptions).c_str());
      rows.push_back(Measure(*f, m.name, memory, list));
      const Row& r = rows.back();
      std::fprintf(stderr, "%-45s %-28s %10.3f ms %10.1f ms %s\n", r.family.c_str(), r.corpus.c_str(), r.engine,
                   r.reference, r.met ? "met" : "NOT MET");
    }
  }
  const std::string table = Table(rows);
  std::fputs(table.c_str(), stdout);
  if (!markdown.empty()) std::ofstream(markdown) << table;
  return 0;
}
