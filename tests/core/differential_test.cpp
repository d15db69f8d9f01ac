// SPDX-License-Identifier: GPL-3.0-or-later
// The fast engine against the plain list walk: random memories, built through
// the real phrase file, and random inputs must give the same scores, the same
// choice, the same answer, transcript and phrase-file bytes; and so must the
// memories and inputs made to be hard for a search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "core/phrase_memory.h"
#include "core/search/phrase_signatures.h"
#include "core/random_draw.h"
#include "core/reply_engine.h"
#include "core/search/token_index.h"
#include "core/search/word_search.h"
#include "core/search/options.h"
#include "reference/reference_engine.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/file_model.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

constexpr char kCtrlZ = 26;

// splitmix64: the same sequence with every standard library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

// Shows a byte string readably in a failure message.
std::string Escaped(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "\"";
}

// The input's non-empty words, each once, weighted by how often they occur.
std::vector<ScoredWord> WordsOf(std::string_view input) {
  std::vector<ScoredWord> words;
  for (std::size_t from = 0; from <= input.size();) {
    const std::size_t space = std::min(input.find(' ', from), input.size());
    if (space > from) {
      const std::string_view word = input.substr(from, space - from);
      auto same = std::find_if(words.begin(), words.end(), [&](const ScoredWord& w) { return w.word == word; });
      if (same == words.end())
        words.push_back({word, word.size()});
      else
        same->weight += word.size();
    }
    from = space + 1;
  }
  return words;
}

// One way of searching the nodes below the newest: the scores as the
// reference's, and the nodes listed, when all are, each once.
void ExpectScoredOnce(const NodeRange& range, const std::vector<ScoredWord>& words,
                      const std::vector<const reference::Node*>& byAge, std::string_view input,
                      const search::Options& options, const std::string& way) {
  const NodeIndex newest = range.last;
  std::vector<std::uint64_t> score(range.starts.size() - 1);
  std::vector<std::size_t> listed;
  const bool all = search::ScoreWords(range, words, score, &listed, options);
  const auto how = [&] {
    return "kernel " + std::to_string(static_cast<int>(options.kernel)) + ", plan " +
           std::to_string(static_cast<int>(options.plan)) + (range.signatures ? " with signatures" : "") + way +
           ", " + std::to_string(options.threads) + " threads, slices of " + std::to_string(options.smallestSlice) +
           "+ nodes, input " + Escaped(input);
  };
  for (NodeIndex i = 1; i < newest; ++i) ASSERT_EQ(score[i], byAge[i]->score) << how() << ", node " << i;
  if (all) {
    std::vector<std::size_t> above;
    for (NodeIndex i = 1; i < newest; ++i)
      if (score[i] > 0) above.push_back(i);
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, above) << how();
  }
}

// Every kernel, plan and block size scores the inner nodes as the reference
// did (`byAge` holds its nodes oldest first, scored for `input`), and a
// search that says it listed the nodes it scored listed each of them once.
void ExpectEveryWayScores(const PhraseMemory& memory, const std::vector<const reference::Node*>& byAge,
                          std::string_view input) {
  const std::vector<ScoredWord> words = WordsOf(input);
  const NodeIndex newest = *memory.head();
  using search::Kernel;
  using search::Plan;
  const auto index = [&](std::size_t nodes) {
    return TokenIndex::Build(memory.bytes().data(), memory.starts().data(), nodes, std::numeric_limits<std::size_t>::max());
  };
  const TokenIndex whole = index(memory.size()), older = index(memory.size() * 2 / 3);
  // Each way also runs cut into slices of a few nodes on several threads,
  // so that the slices' edges fall anywhere: inside a word of 64 nodes, a
  // block of the signatures or of the token walk, a run of repeats.
  std::size_t fannedOut = 0;
  const auto expectAsReference = [&](const NodeRange& range, search::Options options, const std::string& way) {
    options.threads = 1;
    ASSERT_NO_FATAL_FAILURE(ExpectScoredOnce(range, words, byAge, input, options, way));
    constexpr unsigned kThreads[] = {2, 3, 4, 7};
    constexpr std::size_t kSlices[] = {1, 1, 5, 64};
    options.threads = kThreads[fannedOut % 4];
    options.smallestSlice = kSlices[fannedOut / 4 % 4];
    ++fannedOut;
    ASSERT_NO_FATAL_FAILURE(ExpectScoredOnce(range, words, byAge, input, options, way));
  };
  for (Kernel kernel : {Kernel::kPortable, Kernel::kSse2, Kernel::kAvx2}) {
    if (!search::KernelRuns(kernel)) continue;
    for (Plan plan : {Plan::kChoose, Plan::kByPosition, Plan::kByNode, Plan::kTogether, Plan::kAutomaton,
                      Plan::kSignatures}) {
      for (const PhraseSignatures* signatures : {static_cast<const PhraseSignatures*>(nullptr), memory.signatures()}) {
        // Only the choice and the signature plan read the signatures.
        if (signatures && plan != Plan::kChoose && plan != Plan::kSignatures) continue;
        for (std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{1000}, search::kBlockBytes}) {
          // The automaton and the choice do not depend on the block size.
          if ((plan == Plan::kAutomaton) && block != search::kBlockBytes) continue;
          ASSERT_NO_FATAL_FAILURE(expectAsReference({memory.bytes(), memory.starts(), 1, newest, signatures},
                                                    {kernel, plan, block}, ", blocks of " + std::to_string(block)));
        }
      }
    }
    // Through the token index, of every node and of the older nodes alone,
    // as after learns: the newer ones are searched in their bytes.
    for (const TokenIndex* tokens : {&whole, &older}) {
      if (tokens->empty()) continue;
      for (Plan plan : {Plan::kChoose, Plan::kTokens})
        for (const PhraseSignatures* signatures : {static_cast<const PhraseSignatures*>(nullptr), memory.signatures()})
          ASSERT_NO_FATAL_FAILURE(expectAsReference({memory.bytes(), memory.starts(), 1, newest, signatures, tokens},
                                                    {kernel, plan},
                                                    ", tokens of " + std::to_string(tokens->nodes()) + " nodes"));
    }
  }
}

// What kind of phrases and inputs a run makes.
struct Profile {
  const char* name;
  std::uint64_t seed;
  int memories;
  int exchangesPerMemory;
  std::string_view alphabet;  // most bytes come from here; the rest are any byte 0-255
  std::size_t maxPhrases;
  std::size_t maxLength;
  std::size_t longOneIn;  // one phrase in this many is long
  std::size_t maxWords = 6;
  friend void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }
};

// One random memory, built in a real PhraseMemory and, independently, in
// the reference list, with a model of its phrase file.
class World {
 public:
  World(const Profile& profile, Rng& rng, const std::string& path)
      : profile_(profile), rng_(rng), path_(path), memory_(path) {}

  void Build() {
    if (rng_.OneIn(20)) {
      // No phrase file at all: the first exchange starts from an erased memory.
      std::remove(path_.c_str());
      EXPECT_THROW(memory_.LoadPhrases(), IoError);
      ResetToGreeting();
      return;
    }
    LoadRandomFile();
    for (std::size_t i = rng_.Below(4); i > 0; --i) Learn(Phrase(true));
    if (rng_.OneIn(8)) {
      memory_.ClearPhrases();
      ResetToGreeting();
      for (std::size_t i = rng_.Below(4); i > 0; --i) Learn(Phrase(true));
    }
  }

  std::string Input() {
    std::string input;
    switch (rng_.Below(8)) {
      case 0:  // a known text, head and greeting included
        return NodeText(rng_.Below(Nodes()));
      case 1:
        return "";
      case 2:
        return std::string(1 + rng_.Below(3), ' ');
      default:
        break;
    }
    if (rng_.OneIn(3)) input.append(rng_.Below(3), ' ');
    for (std::size_t words = 1 + rng_.Below(profile_.maxWords); words > 0; --words) {
      std::string word = Word();
      for (std::size_t again = rng_.OneIn(4) ? 1 + rng_.Below(2) : 0; again > 0; --again) input += word + " ";
      input += word;
      if (words > 1) input.append(1 + (rng_.OneIn(4) ? rng_.Below(3) : 0), ' ');
    }
    if (rng_.OneIn(3)) input.append(1 + rng_.Below(2), ' ');
    return input;
  }

  // One exchange on both sides; a mismatch is reported with the input.
  void Exchange(const std::string& typed) {
    const std::string input = model::OneLine(typed);
    const auto seed = static_cast<std::uint32_t>(rng_.Below(86'400'000));
    std::vector<std::string> lines, expectedLines;
    std::vector<Count> counts, expectedCounts;
    const std::string answer = Respond(
        memory_, scores_, typed, [&](std::string_view line) { lines.emplace_back(line); },
        [&](Count c) { counts.push_back(c); }, [&] { return seed; });

    expectedLines.push_back(std::string("Вы:"_cp) + input);
    if (!reference::FindPhrase(list_, input)) {
      ++list_.count;
      expectedCounts.push_back(list_.count);
      Push(input);
      model::Append(file_, input);
    }
    reference::ScorePhrases(list_, input);
    const reference::Node* reply = reference::ChooseByScore(list_);
    std::optional<NodeIndex> expectedChoice;
    if (reply) {
      expectedChoice = IndexOf(reply);
    } else {
      reply = reference::Walk(list_, DrawSteps(seed, list_.count));
    }
    expectedLines.push_back(std::string("Мурлинд:"_cp) + reply->text);

    SCOPED_TRACE("input " + Escaped(input));
    ASSERT_EQ(answer, reply->text);
    ASSERT_EQ(lines, expectedLines);
    ASSERT_EQ(counts, expectedCounts);
    ASSERT_EQ(memory_.count(), list_.count);
    ASSERT_EQ(ReadFile(path_), file_);
    ExpectSameMemory();
    ASSERT_EQ(scores_.Best(), expectedChoice);
  }

  // Every search kernel and plan, with blocks of many sizes, against the
  // reference's scores for the same input.
  void ScoreEveryWay(const std::string& input) {
    if (!memory_.loaded()) return;
    reference::ScorePhrases(list_, input);
    std::vector<const reference::Node*> byAge(byAge_.begin(), byAge_.end());
    ExpectEveryWayScores(memory_, byAge, input);
  }

 private:
  // The file is made of CR, CR LF and unterminated last lines, maybe with a
  // Ctrl-Z and junk behind; its phrases cannot hold CR or Ctrl-Z.
  void LoadRandomFile() {
    std::vector<std::string> phrases(rng_.Below(profile_.maxPhrases + 1));
    for (auto& p : phrases) p = Phrase(false);
    std::string file;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      file += phrases[i];
      const bool last = i + 1 == phrases.size();
      if (last && !phrases[i].empty() && rng_.OneIn(3)) break;  // no line end
      const bool nextStartsWithLf = !last && !phrases[i + 1].empty() && phrases[i + 1][0] == '\n';
      file += rng_.OneIn(3) && !nextStartsWithLf ? "\r" : "\r\n";
    }
    if (rng_.OneIn(6)) {
      file += kCtrlZ;
      for (std::size_t n = rng_.Below(300); n > 0; --n) file += static_cast<char>(rng_.Below(256));
    }
    WriteFile(path_, file);
    memory_.LoadPhrases();
    ResetToGreeting();
    file_ = file;
    for (auto& p : phrases) Push(std::move(p));
    list_.count = static_cast<Count>(phrases.size() + 1);
  }

  void Learn(const std::string& text) {
    memory_.LearnPhrase(text, nullptr);
    ++list_.count;
    Push(text);
    model::Append(file_, text);
  }

  std::string Phrase(bool anyByte) {
    const std::size_t length =
        rng_.OneIn(profile_.longOneIn) ? 200 + rng_.Below(3000) : rng_.Below(profile_.maxLength + 1);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
      char c = rng_.OneIn(12) || profile_.alphabet.empty()
                   ? static_cast<char>(rng_.Below(256))
                   : profile_.alphabet[rng_.Below(profile_.alphabet.size())];
      if (!anyByte && (c == '\r' || c == kCtrlZ)) c = '\n';
      text += c;
    }
    return text;
  }

  // A word that is likely to occur: part of a phrase, or the end of one
  // phrase joined to the start of the next, which must score nothing.
  std::string Word() {
    const std::size_t n = Nodes();
    const std::string text = NodeText(rng_.Below(n));
    switch (rng_.Below(4)) {
      case 0: {
        std::string word;
        for (std::size_t len = 1 + rng_.Below(4); len > 0; --len)
          word += profile_.alphabet.empty() || rng_.OneIn(10) ? static_cast<char>(rng_.Below(256))
                                                              : profile_.alphabet[rng_.Below(profile_.alphabet.size())];
        return word;
      }
      case 1:
        if (n >= 2) {
          const std::size_t i = rng_.Below(n - 1);  // by age: i and i + 1 lie side by side
          const std::string older = NodeText(i), newer = NodeText(i + 1);
          if (!older.empty() && !newer.empty())
            return older.substr(older.size() - 1 - rng_.Below(std::min<std::size_t>(older.size(), 5))) +
                   newer.substr(0, 1 + rng_.Below(std::min<std::size_t>(newer.size(), 5)));
        }
        [[fallthrough]];
      default: {
        if (text.empty()) return "x";
        const std::size_t from = rng_.Below(text.size());
        return text.substr(from, 1 + rng_.Below(std::min<std::size_t>(text.size() - from, 12)));
      }
    }
  }

  // The erased memory: the greeting alone, counted 0, and an empty file.
  void ResetToGreeting() {
    list_ = reference::List{};
    byAge_.clear();
    Push(std::string(kGreeting.view()));
    list_.count = 0;
    file_.clear();
  }
  void Push(std::string text) {
    list_.PushFront(std::move(text));
    byAge_.push_back(list_.head);
  }

  // Nodes by age, 0 being the greeting, as the reference list holds them.
  std::size_t Nodes() const { return byAge_.size(); }
  std::string NodeText(std::size_t age) const { return byAge_[age]->text; }
  NodeIndex IndexOf(const reference::Node* node) const {
    for (std::size_t i = 0; i < byAge_.size(); ++i)
      if (byAge_[i] == node) return i;
    ADD_FAILURE() << "a node outside the list";
    return 0;
  }

  void ExpectSameMemory() {
    ASSERT_TRUE(memory_.loaded());
    ASSERT_EQ(memory_.size(), byAge_.size());
    ASSERT_EQ(memory_.head(), byAge_.size() - 1);
    for (std::size_t i = 0; i < byAge_.size(); ++i) {
      ASSERT_EQ(memory_.text(i), byAge_[i]->text) << "node " << i;
      if (i > 0) {
        ASSERT_EQ(scores_[i], byAge_[i]->score) << "score of node " << i;
      }
    }
  }

  const Profile& profile_;
  Rng& rng_;
  std::string path_;
  PhraseMemory memory_;
  PhraseScores scores_;  // held across exchanges, so that each clears what the last one left
  reference::List list_;
  std::string file_;
  std::vector<const reference::Node*> byAge_;
};

class Differential : public ::testing::TestWithParam<Profile> {
 protected:
  TempFolder folder_{"/dev/shm"};
};

TEST_P(Differential, ExchangesMatchTheReference) {
  const Profile& profile = GetParam();
  Rng rng(profile.seed);
  for (int m = 0; m < profile.memories; ++m) {
    SCOPED_TRACE("memory " + std::to_string(m));
    World world(profile, rng, folder_.File("fraz.fra"));
    ASSERT_NO_FATAL_FAILURE(world.Build());
    for (int e = 0; e < profile.exchangesPerMemory; ++e) ASSERT_NO_FATAL_FAILURE(world.Exchange(world.Input()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Random, Differential,
    ::testing::Values(
        // Few distinct bytes: words hit often, inside words and across phrases.
        Profile{"SmallAlphabet", 1, 1500, 4, "ab ", 30, 12, 200},
        Profile{"AnyByte", 2, 800, 4, "", 30, 20, 100},
        Profile{"LineBytes", 3, 800, 4, std::string_view("a\r\n\x1a\0 ", 6), 30, 10, 100},
        Profile{"CyrillicText", 4, 800, 4, "\xea\xee\xf2 \xf1\xef\xe8\xf2\xe0", 40, 40, 50},
        Profile{"LongPhrases", 5, 150, 6, "abc ", 10, 400, 3},
        // Memories far larger than the blocks a search works through at once.
        Profile{"LargeMemories", 6, 12, 25, "abcdefgh ", 3000, 60, 500},
        // Many distinct bytes: most words are rare, hits lie many nodes apart.
        Profile{"SparseLargeMemories", 7, 12, 25, "abcdefghijklmnopqrstuvwxyz0123456789 ", 3000, 30, 500},
        // Pasted paragraphs: many words, searched all together.
        Profile{"ManyWords", 8, 150, 4, "abcde ", 200, 30, 50, 80},
        Profile{"ManyCyrillicWords", 9, 40, 4, "\xea\xee\xf2 \xf1\xef\xe8\xf2\xe0", 2000, 40, 200, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(Differential, EveryKernelScoresAsTheReference) {
  const Profile& profile = GetParam();
  Rng rng(profile.seed + 1000);
  for (int m = 0; m < profile.memories / 4; ++m) {
    SCOPED_TRACE("memory " + std::to_string(m));
    World world(profile, rng, folder_.File("fraz.fra"));
    ASSERT_NO_FATAL_FAILURE(world.Build());
    for (int e = 0; e < profile.exchangesPerMemory; ++e) ASSERT_NO_FATAL_FAILURE(world.ScoreEveryWay(world.Input()));
  }
}

// Memories and inputs made to be hard for a search: long words over
// repeated bytes, words longer than every phrase, phrases all alike, words
// that are each other's starts and ends, many words at once.
struct Family {
  const char* name;
  std::vector<std::string> phrases;  // oldest first
  std::string input;
  friend void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
};

std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  s.resize(bytes);
  return s;
}

// n bytes drawn from `letters`.
std::string RandomText(Rng& rng, std::size_t n, std::string_view letters) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += letters[rng.Below(letters.size())];
  return t;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

Family IdenticalPhrases() {
  std::vector<std::string> phrases(3000, "\xea\xee\xf2 \xf1\xef\xe8\xf2 \xed\xe0 \xee\xea\xed\xe5");
  return {"IdenticalPhrases", phrases, phrases[0]};
}

Family PrefixesOfEveryPhrase() {
  const std::string start = "one-start-that-every-phrase-has,-39-b.:";
  std::vector<std::string> phrases;
  std::vector<std::string> prefixes;
  for (int i = 0; i < 2000; ++i) phrases.push_back(start + std::to_string(i * 7919 % 1000));
  for (std::size_t n = 1; n <= start.size(); ++n) prefixes.push_back(start.substr(0, n));
  return {"PrefixesOfEveryPhrase", phrases, Joined(prefixes)};
}

Family RunsOfOnePhraseAcrossBlocks() {
  // Runs of one phrase said again and again, across the signatures' words
  // of 64 nodes and blocks of 4096, the oldest a repeat of the greeting,
  // which lies outside the searched nodes.
  const std::string greeting = "\xcf\xf0\xe8\xe2\xe5\xf2!";  // "Привет!"
  const std::vector<std::string> said = {greeting, "\xea\xee\xf2 \xf1\xef\xe8\xf2", "ab cd", "\xea\xee\xf2",
                                         "cd ab x", "", "abcd"};
  std::vector<std::string> phrases;
  Rng rng(13);
  for (std::size_t run = 0; phrases.size() < 9000; ++run) {
    const std::size_t length = run % 3 == 0 ? 1 + rng.Below(300) : 1 + rng.Below(4);
    phrases.insert(phrases.end(), length, said[run % said.size()]);
  }
  return {"RunsOfOnePhraseAcrossBlocks", phrases, greeting + " \xea\xee\xf2 ab cd d x bc"};
}

Family OnePhraseTooLongToMarkAmongShortOnes() {
  // A phrase too long for its pairs to be marked, among short ones: it is
  // a candidate for every word of two bytes or more, but its letters are
  // exact, so a letter it lacks must not score it.
  Rng rng(14);
  auto text = [&](std::size_t n, std::string_view letters) { return RandomText(rng, n, letters); };
  const std::string some = "\xe0\xe1\xe2 ";  // "абв "
  std::vector<std::string> phrases;
  for (int i = 0; i < 100; ++i) phrases.push_back(text(rng.Below(20), "\xe0\xe1\xe2\xe3 "));
  const std::string big = text(PhraseSignatures::kLongText + 4097, some);
  phrases.push_back(big);
  phrases.insert(phrases.end(), 3, big);  // repeats of it
  for (int i = 0; i < 100; ++i) phrases.push_back(text(rng.Below(20), "\xe0\xe3 "));
  return {"OnePhraseTooLongToMarkAmongShortOnes", phrases,
               big.substr(PhraseSignatures::kLongText - 3, 9) + " \xe0 \xe3 \xe3\xe0 \xe1\xe2\xe0 \xe3\xe3\xe3"};
}

Family ManyDistinctWords() {
  std::vector<std::string> phrases;
  std::vector<std::string> words;
  Rng rng(11);
  for (int i = 0; i < 1500; ++i) {
    const std::string p = RandomText(rng, rng.Below(40), "abcdefgh ");
    phrases.push_back(i % 7 == 0 ? std::string() : p);
  }
  for (int i = 0; i < 400; ++i) {
    const std::string& p = phrases[rng.Below(phrases.size())];
    if (p.empty()) continue;
    const std::size_t from = rng.Below(p.size());
    words.push_back(p.substr(from, 1 + rng.Below(std::min<std::size_t>(p.size() - from, 9))));
  }
  return {"ManyDistinctWords", phrases, Joined(words)};
}

Family OneLongPhraseAmongShortOnes() {
  // One phrase of most of the bytes, searched in parts side by side, with
  // words around the parts' seams, and short phrases before and after it.
  Rng rng(12);
  auto text = [&](std::size_t n) { return RandomText(rng, n, "abcdefgh "); };
  std::vector<std::string> phrases;
  for (int i = 0; i < 150; ++i) phrases.push_back(text(rng.Below(30)));
  const std::string big = text(300'001);
  phrases.push_back(big);
  for (int i = 0; i < 150; ++i) phrases.push_back(text(rng.Below(30)));
  std::vector<std::string> words;
  for (std::size_t seam : {big.size() / 4, big.size() / 2, big.size() / 4 * 3})
    for (std::size_t back = 1; back <= 14; back += 3) words.push_back(big.substr(seam - back, 1 + back + back % 5));
  for (int i = 0; i < 60; ++i) words.push_back(big.substr(rng.Below(big.size() - 12), 1 + rng.Below(12)));
  words.push_back("hhhhhhhhhhhhhhhhhhhhhhhh");
  return {"OneLongPhraseAmongShortOnes", phrases, Joined(words)};
}

std::vector<Family> Families() {
  const std::string oe = "\xee\xe5";                          // "ое"
  const std::string hello = "\xef\xf0\xe8\xe2\xe5\xf2";    // "привет"
  std::vector<Family> f;
  f.push_back({"LongWordOverRepeatedPhrases", std::vector<std::string>(3000, Repeat(oe, 8)), Repeat(oe, 4096)});
  f.push_back({"WordsOfRepeatedBytesThatFitExactly", std::vector<std::string>(3000, Repeat(oe, 8)),
               Joined({Repeat(oe, 8), Repeat(oe, 7), Repeat(oe, 9), Repeat(oe, 6), oe.substr(1) + oe})});
  f.push_back({"WordLongerThanEveryPhrase", std::vector<std::string>(20, Repeat(oe, 5000)), Repeat(oe, 6000)});
  f.push_back({"WordAsLongAsThePhrases", std::vector<std::string>(20, Repeat(oe, 5000)),
               Joined({Repeat(oe, 5000), Repeat(oe, 5001), Repeat(oe, 4999)})});
  f.push_back({"PhraseRepeatedIntoOneWord", std::vector<std::string>(3000, hello),
               Joined({Repeat(hello, 300), hello + hello, hello, hello.substr(3) + hello.substr(0, 3)})});
  f.push_back(IdenticalPhrases());
  f.push_back(PrefixesOfEveryPhrase());
  f.push_back(RunsOfOnePhraseAcrossBlocks());
  f.push_back(OnePhraseTooLongToMarkAmongShortOnes());
  f.push_back({"WordsThatAreEachOthersEnds", {"\xe1\xe0\xe1\xe0\xe1\xe0", "\xe0\xe1", "\xe0", "\xe1\xe0\xe1", "q"},
               "\xe0 \xe1\xe0 \xe0\xe1\xe0 \xe1\xe0\xe1\xe0 \xe0\xe1\xe0\xe1\xe0\xe1\xe0 \xe1"});
  f.push_back({"WordsAcrossPhraseEnds", {"ab", "cd", "", "", "abcd", "d", "q"}, "bc b c abc cd dab ab d"});
  f.push_back(ManyDistinctWords());
  f.push_back(OneLongPhraseAmongShortOnes());
  return f;
}

class HardFamily : public ::testing::TestWithParam<Family> {
 protected:
  TempFolder folder_{"/dev/shm"};
};

TEST_P(HardFamily, ScoresAndAnswersAsTheReference) {
  const Family& family = GetParam();
  const std::string path = folder_.File("fraz.fra");
  std::string file;
  for (const auto& p : family.phrases) file += p + "\r\n";
  file += "newest\r\n";  // head, which is never scored
  WriteFile(path, file);
  PhraseMemory memory(path);
  memory.LoadPhrases();
  reference::List list = reference::List::FromMemory(memory);
  std::vector<const reference::Node*> byAge;
  for (const reference::Node* n = list.head; n; n = n->next) byAge.insert(byAge.begin(), n);

  // Each phrase, and a few that are not there, is found as the plain walk finds it.
  std::vector<std::string> asked(family.phrases.begin(), family.phrases.end());
  asked.insert(asked.end(), {family.input, "newest", std::string(kGreeting.view()), "x y", "", "zz"});
  for (const std::string& a : asked) ASSERT_EQ(memory.FindPhrase(a), reference::FindPhrase(list, a)) << Escaped(a);

  reference::ScorePhrases(list, family.input);
  ASSERT_NO_FATAL_FAILURE(ExpectEveryWayScores(memory, byAge, family.input));

  const reference::Node* best = reference::ChooseByScore(list);
  PhraseScores scores;
  scores.Score(memory, family.input);
  const auto chosen = scores.Best();
  ASSERT_EQ(chosen.has_value(), best != nullptr);
  if (best) {
    EXPECT_EQ(byAge[*chosen], best);
  }
}

INSTANTIATE_TEST_SUITE_P(Hard, HardFamily, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.name); });

// More than 65 536 nodes: the fallback walks all of n, so nodes further than
// 65 536 steps from head are drawn, and each seed lands on the walked node.
TEST(RandomDraw, BeyondSixteenBitsLandsOnTheWalkedNode) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  constexpr int kPhrases = 100'000;
  std::string file = " \r\n";  // an old phrase of one space: an input without words
  for (int i = 1; i < kPhrases; ++i) file.append(1, 'p').append(std::to_string(i)).append("\r\n");
  WriteFile(path, file);
  PhraseMemory memory(path);
  memory.LoadPhrases();
  const reference::List list = reference::List::FromMemory(memory);
  ASSERT_EQ(list.count, kPhrases + 1);

  Rng rng(7);
  int far = 0;
  for (int round = 0; round < 300; ++round) {
    const auto seed = static_cast<std::uint32_t>(rng.Below(86'400'000));
    const std::uint64_t steps = DrawSteps(seed, memory.count());
    const std::string answer =
        Respond(memory, " ", [](std::string_view) {}, nullptr, [&] { return seed; });
    const std::string& walked = reference::Walk(list, steps)->text;
    ASSERT_EQ(answer, walked) << "seed " << seed;
    if (steps > 65'536) {
      ++far;
      ASSERT_NE(answer, reference::Walk(list, steps & 0xFFFF)->text) << "seed " << seed;
    }
  }
  EXPECT_EQ(memory.count(), kPhrases + 1) << "the input was known and not learned";
  EXPECT_GT(far, 60) << "about a third of the draws lie beyond 65 536 steps";
}

}  // namespace
}  // namespace murlind::testing
