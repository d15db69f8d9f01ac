// SPDX-License-Identifier: GPL-3.0-or-later
// The planner: the token index first, then the signatures, then the cheaper
// of the sweeps and the automaton for what is left, each by the cost model.
#include "core/search/planner.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>

#include "core/cp1251_table.h"
#include "core/search/cost_model.h"
#include "core/search/phrase_signatures.h"

namespace murlind::search {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The planner's view of one part and the words planned there.
struct Part {
  std::span<const ScoredWord> all;
  std::size_t first, last;
  Statistics& stats;
  Plan plan;

  const ScoredWord& Word(std::size_t w) const { return all[w]; }
  std::vector<ScoredWord> Words(std::span<const std::size_t> ws) const {
    std::vector<ScoredWord> out;
    for (std::size_t w : ws) out.push_back(all[w]);
    return out;
  }
  double Bytes() const { return stats.Bytes(first, last); }
  double BytesPerNode() const { return Bytes() / static_cast<double>(last - first); }
};

// What sweeping the words costs, in steps per byte, up to a little over
// `cap`: many words need not all be measured.
double SweepsCost(const Part& part, std::span<const std::size_t> words, double cap) {
  const bool grouped = part.stats.Grouped();
  double sweeps = 0;
  for (std::size_t w : words) {
    const double density = part.stats.CandidatesPerByte(part.first, part.last, w);
    const double compared = density * cost::kComparedByte * static_cast<double>(part.Word(w).word.size());
    if (density * part.BytesPerNode() * cost::kNodesPerCandidateByNode > 1)
      sweeps += cost::kNodeByNodePerByte + compared;
    else
      sweeps += (grouped ? cost::kPassPerByte / cost::kGroupedWords : cost::kPassPerByte) +
                density * cost::kCandidate + compared;
    if (sweeps > cap) break;
  }
  return sweeps;
}

// The cheaper of the automaton and the sweeps for the words, per byte.
double BytesCost(const Part& part, std::span<const std::size_t> words) {
  const std::vector<ScoredWord> ws = part.Words(words);
  const double automaton = cost::AutomatonCost(ws);
  return std::min(automaton, SweepsCost(part, words, automaton));
}

// The words the signatures find for less than the ways of the bytes would
// (every word that has a column, when forced); the others stay in `words`.
void PlanSignatures(const Part& part, std::vector<std::size_t>& words, std::vector<WordPlan>& out) {
  const bool choose = part.plan == Plan::kChoose;
  if (!part.stats.HasSignatures() || !(part.plan == Plan::kSignatures || (choose && words.size() <= cost::kMostSignatureWords)))
    return;
  // Once the words priced cost more than the automaton of them all, the
  // rest could no longer pay and are not priced.
  const double budget = cost::AutomatonCost(part.Words(words)) / cost::kPassPerByte;
  double spent = 0;
  std::vector<WordPlan> chosen;
  std::vector<std::size_t> rest;
  for (std::size_t w : words) {
    const double passes = spent > budget ? kInfinity : part.stats.SignaturePasses(part.first, part.last, w, choose);
    if (passes < kInfinity) spent += passes;
    const double most = choose ? cost::kSignaturesAtMostPasses : kInfinity;
    if (passes < most)
      chosen.push_back({w, Way::kSignatures, passes});
    else
      rest.push_back(w);
  }
  if (choose && !chosen.empty()) {
    double apart = rest.empty() ? 0 : BytesCost(part, rest);
    for (const WordPlan& p : chosen) apart += p.cost * cost::kPassPerByte;
    if (apart >= BytesCost(part, words)) return;
  }
  out.insert(out.end(), chosen.begin(), chosen.end());
  words = std::move(rest);
}

// The way of the bytes for each word left: one automaton of them all, or a
// sweep each.
void PlanBytesWays(const Part& part, std::span<const std::size_t> words, std::vector<WordPlan>& out) {
  const Plan plan = part.plan == Plan::kSignatures || part.plan == Plan::kTokens ? Plan::kChoose : part.plan;
  const double sweeps = plan == Plan::kChoose ? SweepsCost(part, words, 1) : 0;
  if (plan == Plan::kAutomaton || sweeps > 1) {
    for (std::size_t w : words) out.push_back({w, Way::kAutomaton, plan == Plan::kChoose ? 1.0 : 0.0});
    return;
  }
  for (std::size_t w : words) {
    if (static_cast<double>(part.Word(w).word.size()) > part.Bytes()) {
      out.push_back({w, Way::kNone});
      continue;
    }
    const double perNode = part.stats.CandidatesPerByte(part.first, part.last, w) * part.BytesPerNode();
    const bool common = perNode * cost::kNodesPerCandidateByNode > 1;
    const bool byNode = plan == Plan::kChoose ? common : plan == Plan::kByNode;
    const bool grouped = part.stats.Grouped() && plan != Plan::kByPosition && (!common || plan == Plan::kTogether);
    out.push_back({w, byNode ? Way::kByNode : grouped ? Way::kGrouped : Way::kByPosition, perNode, !common});
  }
}

void PlanBytes(const Part& part, std::vector<std::size_t> words, std::vector<WordPlan>& out) {
  if (part.first >= part.last || words.empty()) return;
  PlanSignatures(part, words, out);
  PlanBytesWays(part, words, out);
}

// What finding each word in the signatures would cost, in steps, for a
// few words: infinity for the others.
std::vector<double> SignatureSteps(const Part& part) {
  std::vector<double> steps(part.all.size(), kInfinity);
  if (part.plan != Plan::kChoose || !part.stats.HasSignatures() || part.all.size() > cost::kFewWords) return steps;
  for (std::size_t w = 0; w < part.all.size(); ++w) {
    const double passes = part.stats.SignaturePasses(part.first, part.last, w, true);
    if (passes < kInfinity) steps[w] = passes * cost::kPassPerByte * part.Bytes();
  }
  return steps;
}

// Of the words the holders' walk would cost more for than the bytes, the
// dearest first, as many as the search of the bytes takes for less: once
// it runs, every further word costs it little more. A word searched in the
// bytes is still found in each node holding it, which costs about half its
// walk of the holders.
std::size_t DearestToTheBytes(const Part& part, std::vector<WordPlan>& walks) {
  std::sort(walks.begin(), walks.end(), [](const WordPlan& a, const WordPlan& b) { return a.cost > b.cost; });
  double walk = 0;
  for (const WordPlan& p : walks) walk += p.cost;
  double best = walk, movedWalk = 0;
  std::size_t moved = 0;
  cost::ShallowStates movedStates;
  for (std::size_t k = 0; k < walks.size(); ++k) {
    walk -= walks[k].cost;
    movedWalk += walks[k].cost;
    movedStates.Add(part.Word(walks[k].word).word);
    const double total = walk + part.Bytes() * cost::AutomatonPassCost(movedStates) + movedWalk / 2;
    if (total < best) {
      best = total;
      moved = k + 1;
    }
  }
  return moved;
}

// The words of the indexed part that go through the token index; the
// others are left in `bytes` for the ways of the bytes.
void PlanTokens(const Part& part, std::vector<std::size_t>& bytes, std::vector<WordPlan>& out) {
  const bool all = part.plan == Plan::kTokens;
  // A few words are priced in the signatures too.
  const bool priced = part.plan == Plan::kChoose && part.stats.HasSignatures() && part.all.size() <= cost::kFewWords;
  const std::vector<double> signatures = SignatureSteps(part);
  std::vector<std::size_t> searched;
  for (std::size_t w = 0; w < part.all.size(); ++w) {
    const std::string_view word = part.Word(w).word;
    // A one-letter word is exactly its letter's column, cheaper than any
    // walk; a word with a space is in no token.
    const bool letter = word.size() == 1 && PhraseSignatures::LetterColumn(static_cast<unsigned char>(word[0])) !=
                                                PhraseSignatures::kNoColumn;
    const bool spaced = word.find(' ') != std::string_view::npos;
    (spaced || (letter && part.stats.HasSignatures() && !all) ? bytes : searched).push_back(w);
  }
  if (searched.empty()) return;
  // Words the signatures find for less than one pass over the distinct
  // tokens, as words in no phrase, skip the tokens altogether.
  double viaSignatures = 0;
  for (std::size_t w : searched) viaSignatures += signatures[w];
  if (priced &&
      viaSignatures <= static_cast<double>(part.stats.DictionaryBytes()) * cost::AutomatonCost(part.Words(searched))) {
    bytes.insert(bytes.end(), searched.begin(), searched.end());
    return;
  }
  const std::vector<double> walks = part.stats.TokenWalks(searched);
  std::vector<WordPlan> walked;
  for (std::size_t i = 0; i < searched.size(); ++i) {
    const std::size_t w = searched[i];
    if (walks[i] < 0)
      out.push_back({w, Way::kNone});
    else if (priced && signatures[w] < walks[i])
      bytes.push_back(w);  // as in a memory of repeats
    else
      walked.push_back({w, Way::kTokens, walks[i]});
  }
  const std::size_t moved = all ? 0 : DearestToTheBytes(part, walked);
  for (std::size_t k = 0; k < walked.size(); ++k) (k < moved ? (void)bytes.push_back(walked[k].word) : out.push_back(walked[k]));
}

}  // namespace

const char* NameOf(Way way) {
  switch (way) {
    case Way::kNone: return "none";
    case Way::kTokens: return "tokens";
    case Way::kSignatures: return "signatures";
    case Way::kAutomaton: return "automaton";
    case Way::kByNode: return "by node";
    case Way::kByPosition: return "by position";
    case Way::kGrouped: return "grouped";
  }
  return "?";
}

SearchPlan PlanSearch(std::span<const ScoredWord> words, std::size_t first, std::size_t last, Statistics& stats,
                      Plan plan) {
  SearchPlan result;
  if (first >= last || words.empty()) return result;
  std::vector<std::size_t> all(words.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  // Only the choice and the forced token plan use the index.
  const bool tokens = plan == Plan::kChoose || plan == Plan::kTokens;
  const std::size_t indexed = tokens ? std::clamp(stats.IndexedEnd(), first, last) : first;
  if (indexed < last) {
    const Part learned{words, indexed, last, stats, plan};
    PlanBytes(learned, all, result.parts.emplace_back(PartPlan{indexed, last, {}}).words);
  }
  if (indexed > first) {
    const Part old{words, first, indexed, stats, plan};
    PartPlan& part = result.parts.emplace_back(PartPlan{first, indexed, {}});
    std::vector<std::size_t> bytes;
    PlanTokens(old, bytes, part.words);
    PlanBytes(old, std::move(bytes), part.words);
  }
  return result;
}

namespace {

// A word as a terminal shows it: its Windows-1251 bytes as UTF-8, control
// bytes as \xNN; long words cut.
std::string Shown(std::string_view word) {
  constexpr std::size_t kMostShown = 40;
  std::string out;
  char hex[8];
  for (const char c : word.substr(0, kMostShown)) {
    const auto b = static_cast<unsigned char>(c);
    const unsigned u = b < 0x80 ? b : kCp1251Upper[b - 0x80];
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else if (u < 0x80) {
      out += c;
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return word.size() > kMostShown ? out + "..." : out;
}

}  // namespace

std::string Describe(const SearchPlan& plan, std::span<const ScoredWord> words) {
  std::string text;
  char line[160];
  for (const PartPlan& part : plan.parts) {
    std::snprintf(line, sizeof line, "nodes %zu-%zu:\n", part.first, part.last);
    text += line;
    for (const WordPlan& w : part.words) {
      std::snprintf(line, sizeof line, "  %-11s cost %-10.4g weight %-6llu ", NameOf(w.way), w.cost,
                    static_cast<unsigned long long>(words[w.word].weight));
      text += line + Shown(words[w.word].word) + "\n";
    }
  }
  return text;
}

}  // namespace murlind::search
