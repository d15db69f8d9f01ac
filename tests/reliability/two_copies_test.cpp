// SPDX-License-Identifier: GPL-3.0-or-later
// Two running copies of the program learn into one phrase file, as real
// processes: every phrase reported as learned is in the file exactly once,
// whole and on its own line, and nothing else is.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reply_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/file_model.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Distinct phrases with the bytes that would show a torn or merged line: a
// lone LF, a NUL and a high byte inside, Cyrillic letters around them.
std::string PhraseOf(char who, int round, int attempt = 0) {
  std::string text(1, who);
  text += "кот"_cp;
  text += std::to_string(round) + "." + std::to_string(attempt);
  text.append("\n\0\xFF", 3);
  text += "кот"_cp;
  return text;
}

// The file's bytes rebuilt from the phrases it loads as: equal only when each
// phrase is a whole line with CR LF and no stray byte lies between them.
std::string AsFile(const std::vector<std::string>& phrases) {
  std::string bytes;
  for (const auto& p : phrases) model::Append(bytes, p);
  return bytes;
}

class TwoCopies : public ::testing::Test {
 protected:
  TwoCopies() : folder_("/dev/shm"), path_(folder_.File("fraz.fra")) { WriteFile(path_, ""); }
  TempFolder folder_;
  std::string path_;
};

// The copies take turns, a token passed through pipes: every exchange finds
// the file free, so every learn must succeed, in exactly this order.
TEST_F(TwoCopies, TakingTurnsEveryExchangeLandsInOrder) {
  constexpr int kRounds = 1500;
  Pipe toA, toB;
  ASSERT_TRUE(toA.ok() && toB.ok());
  auto copy = [&](char who, const Pipe& mine, const Pipe& theirs) {
    return [&, who]() -> int {
      PhraseMemory memory(path_);
      for (int round = 0; round < kRounds; ++round) {
        if (!mine.Receive()) return 2;
        if (round == 0 && IoErrorOf([&] { memory.LoadPhrases(); })) return 3;
        int answers = 0;
        const auto error = IoErrorOf([&] {
          Respond(memory, PhraseOf(who, round), [&](std::string_view) { ++answers; }, nullptr);
        });
        if (error || answers != 2) return 4;
        if (!theirs.Send()) return 5;
      }
      return 0;
    };
  };
  Child a(copy('A', toA, toB));
  Child b(copy('B', toB, toA));
  ASSERT_TRUE(toA.Send());
  const ChildEnd endA = a.Wait(), endB = b.Wait();
  ASSERT_TRUE(endA.Ok()) << "copy A failed at step " << endA.code << ", signal " << endA.signal;
  ASSERT_TRUE(endB.Ok()) << "copy B failed at step " << endB.code << ", signal " << endB.signal;

  std::vector<std::string> expected;
  for (int round = 0; round < kRounds; ++round) {
    // An exchange makes the typed LF a space; the direct learns below keep it.
    expected.push_back(model::OneLine(PhraseOf('A', round)));
    expected.push_back(model::OneLine(PhraseOf('B', round)));
  }
  EXPECT_TRUE(ReadFile(path_) == AsFile(expected)) << "the file is not the exchanges in turn";
  EXPECT_EQ(PhrasesOnDisk(path_), expected);
}

// Both copies learn as fast as they can with no coordination while a third
// keeps loading the file. A learn refused with 32 is retried as a new phrase.
TEST_F(TwoCopies, LearningAtOnceNeverTearsALine) {
  constexpr int kRounds = 1500;
  constexpr int kMaxAttempts = 100000;
  auto writer = [&](char who) {
    return [&, who]() -> int {
      PhraseMemory memory(path_);
      int attempts = 0;
      while (auto e = IoErrorOf([&] { memory.LoadPhrases(); })) {
        if (e->code != 32 || ++attempts > kMaxAttempts) return 2;
      }
      std::ofstream done(folder_.File(std::string("done") + who));
      for (int round = 0; round < kRounds; ++round) {
        for (int attempt = 0;; ++attempt) {
          const auto e = IoErrorOf([&] { memory.LearnPhrase(PhraseOf(who, round, attempt), nullptr); });
          if (!e) {
            done << round << ' ' << attempt << '\n';
            break;
          }
          if (e->code != 32) return 3;
          if (attempt == kMaxAttempts) return 4;
        }
      }
      done.close();
      return done ? 0 : 5;
    };
  };
  // Each successful load must show whole phrases only, never fewer than before.
  Pipe stop;
  ASSERT_TRUE(stop.ok());
  auto reader = [&]() -> int {
    ::fcntl(stop.read_fd(), F_SETFL, O_NONBLOCK);
    std::size_t seen = 0;
    char byte;
    while (::read(stop.read_fd(), &byte, 1) != 1) {
      PhraseMemory memory(path_);
      if (const auto e = IoErrorOf([&] { memory.LoadPhrases(); })) {
        if (e->code != 32) return 2;
        continue;
      }
      const auto phrases = Phrases(memory);
      if (phrases.size() < seen) return 3;
      seen = phrases.size();
      for (const auto& p : phrases) {
        const bool whole = p.size() > 10 && (p[0] == 'A' || p[0] == 'B') && p.ends_with("кот"_cp) &&
                           std::count(p.begin(), p.end(), '\n') == 1;
        if (!whole) return 4;
      }
    }
    return 0;
  };
  Child a(writer('A'));
  Child b(writer('B'));
  Child r(reader);
  const ChildEnd endA = a.Wait(), endB = b.Wait();
  ASSERT_TRUE(stop.Send());
  const ChildEnd endR = r.Wait();
  ASSERT_TRUE(endA.Ok()) << "copy A failed at step " << endA.code << ", signal " << endA.signal;
  ASSERT_TRUE(endB.Ok()) << "copy B failed at step " << endB.code << ", signal " << endB.signal;
  EXPECT_TRUE(endR.Ok()) << "the reader saw a torn file at step " << endR.code << ", signal " << endR.signal;

  std::set<std::string> done;
  int refused = 0;
  for (char who : {'A', 'B'}) {
    std::ifstream in(folder_.File(std::string("done") + who));
    int round, attempt, lines = 0;
    while (in >> round >> attempt) {
      done.insert(PhraseOf(who, round, attempt));
      refused += attempt;
      ++lines;
    }
    EXPECT_EQ(lines, kRounds) << who;
  }
  RecordProperty("refused_with_32", refused);
  const auto onDisk = PhrasesOnDisk(path_);
  EXPECT_TRUE(ReadFile(path_) == AsFile(onDisk)) << "stray bytes between the lines";
  EXPECT_EQ(std::set<std::string>(onDisk.begin(), onDisk.end()), done) << "the file holds exactly the done learns";
  EXPECT_EQ(onDisk.size(), done.size()) << "a learn landed twice";
  // Each copy's own phrases keep their order.
  std::map<char, int> lastRound{{'A', -1}, {'B', -1}};
  for (const auto& p : onDisk) {
    const int round = std::stoi(p.substr(1 + "кот"_cp.size()));
    EXPECT_GT(round, lastRound[p[0]]) << "out of order: " << p;
    lastRound[p[0]] = round;
  }
}

}  // namespace
}  // namespace murlind::testing
