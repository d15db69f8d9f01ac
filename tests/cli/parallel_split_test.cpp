// SPDX-License-Identifier: GPL-3.0-or-later
// A text read a chunk at a time, on several threads for a big file or as a
// stream, gives the phrases and the bad line that one split of the whole
// text gives, however it is cut into parts and chunks.

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/parallel_split.h"
#include "cli/text_lines.h"
#include "tests/support/temp_folder.h"

namespace murlind::cli {
namespace {

struct Result {
  std::vector<std::string> phrases;
  std::optional<BadLine> bad;
  std::size_t pieces = 0;
};

// The lines of a batch, without their CR LF.
std::vector<std::string> LinesOf(const LineBatch& batch) {
  std::vector<std::string> lines;
  for (const LineBatch::Piece& piece : batch.pieces) {
    std::string_view bytes(batch.bytes.data() + piece.begin, piece.end - piece.begin);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t cr = bytes.find('\r', at);
      EXPECT_EQ(bytes.substr(cr, 2), "\r\n");
      lines.emplace_back(bytes.substr(at, cr - at));
      at = cr + 2;
    }
  }
  EXPECT_EQ(lines.size(), batch.lines);
  return lines;
}

enum class Way { kOneSplit, kFile, kPipe };

// The phrases of `text`: by one split of the whole text, or read from a
// file (on up to `threads` threads) or through a pipe, behind a phrase of
// an earlier file.
Result Split(std::string text, Way way, unsigned threads = 1, bool nulIsText = false) {
  Result result;
  if (way == Way::kOneSplit) {
    std::vector<std::string_view> views{"before"};
    result.bad = SplitPhrases(text.data(), text.size(), Encoding::kUtf8, views);
    for (std::string_view v : views) result.phrases.emplace_back(v);
    return result;
  }
  LineBatch batch;
  batch.Add("before");
  const TextReading reading{Encoding::kUtf8, nulIsText, threads};
  if (way == Way::kFile) {
    const testing::TempFolder folder;
    const std::string path = folder.File("text.txt");
    testing::WriteFile(path, text);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    result.bad = ReadPhrases(fd, true, reading, batch);
    ::close(fd);
  } else {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    std::thread writer([&] {
      // In small writes, so that reads end anywhere in a line.
      for (std::size_t at = 0; at < text.size(); at += 4093)
        EXPECT_GT(::write(pipe[1], text.data() + at, std::min<std::size_t>(4093, text.size() - at)), 0);
      ::close(pipe[1]);
    });
    result.bad = ReadPhrases(pipe[0], false, reading, batch);
    // A text refused part-way is not read to its end: the rest lets the writer finish.
    char rest[65536];
    while (::read(pipe[0], rest, sizeof rest) > 0) {
    }
    writer.join();
    ::close(pipe[0]);
  }
  result.phrases = LinesOf(batch);
  result.pieces = batch.pieces.size();
  return result;
}

// Over 8 MB of lines: Cyrillic and Latin, CR LF and LF, empty lines, lines
// made of CRs, escaped lines of an export, and U+FEFF at the start of lines,
// which only the text's first line loses as a byte-order mark.
std::string BigText(std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> pieces = {"кот", "spit", " ", "\xEF\xBB\xBF", "\r", "ё"};
  std::string text = "\xEF\xBB\xBF";
  while (text.size() < (std::size_t{9} << 20)) {
    if (rng() % 10 == 0) {
      text += rng() % 2 ? "\\:a\\nb\\rc" : "\\:\\\\";
    } else {
      const std::size_t words = rng() % 6;
      for (std::size_t w = 0; w < words; ++w) text += pieces[rng() % pieces.size()];
    }
    text += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(ParallelSplit, GivesThePhrasesOfOneSplit) {
  for (std::uint32_t seed : {1u, 2u}) {
    const std::string text = BigText(seed);
    const Result expected = Split(text, Way::kOneSplit);
    ASSERT_FALSE(expected.bad);
    for (unsigned threads : {1u, 2u, 3u, 8u, 13u}) {
      const Result got = Split(text, Way::kFile, threads);
      EXPECT_FALSE(got.bad) << threads;
      EXPECT_EQ(got.phrases, expected.phrases) << seed << " in " << threads;
    }
    const Result piped = Split(text, Way::kPipe);
    EXPECT_FALSE(piped.bad);
    EXPECT_EQ(piped.phrases, expected.phrases) << seed << " through a pipe";
  }
}

// Lines longer than a read, a last line without its LF, and a text made of
// one line: each comes whole.
TEST(ParallelSplit, LinesLongerThanAReadComeWhole) {
  std::string text = std::string(3 << 20, 'a') + "\n";
  for (int i = 0; i < 300'000; ++i) text += "строка " + std::to_string(i) + "\r\n";
  text += std::string(5 << 20, 'b') + "\n" + "last, without its LF";
  const Result expected = Split(text, Way::kOneSplit);
  ASSERT_FALSE(expected.bad);
  for (unsigned threads : {1u, 4u}) EXPECT_EQ(Split(text, Way::kFile, threads).phrases, expected.phrases) << threads;
  EXPECT_EQ(Split(text, Way::kPipe).phrases, expected.phrases);
  const std::string oneLine(9 << 20, 'c');
  EXPECT_EQ(Split(oneLine, Way::kFile, 4).phrases, (std::vector<std::string>{"before", oneLine}));
}

// A long stream comes in pieces of a million lines at most, so that its
// lines can be indexed on several threads; the lines are the same.
TEST(ParallelSplit, ALongStreamComesInPieces) {
  std::string text;
  for (int i = 0; i < 2'500'000; ++i) text += (i % 7 == 0 ? "\n" : "") + std::to_string(i % 1000) + "\n";
  const Result expected = Split(text, Way::kOneSplit);
  const Result piped = Split(text, Way::kPipe);
  EXPECT_EQ(piped.phrases, expected.phrases);
  EXPECT_EQ(piped.pieces, 4u) << "the earlier file's phrase, then three";
}

// The first bad line of the whole text is told, counted from its first
// line, even when a later part has a bad line of its own.
TEST(ParallelSplit, TellsTheFirstBadLineOfTheWholeText) {
  std::string text = BigText(3);
  text.insert(text.find('\n', text.size() * 2 / 3) + 1, "ok \xC3( bad\n");
  text.insert(text.find('\n', text.size() / 2) + 1, "плохо \xFF\n");
  const Result expected = Split(text, Way::kOneSplit);
  ASSERT_TRUE(expected.bad);
  for (const auto& [way, threads] : {std::pair{Way::kFile, 2u}, {Way::kFile, 3u}, {Way::kFile, 8u}, {Way::kPipe, 1u}}) {
    const Result got = Split(text, way, threads);
    ASSERT_TRUE(got.bad) << threads;
    EXPECT_EQ(got.bad->line, expected.bad->line) << threads;
    EXPECT_EQ(got.bad->reason, expected.bad->reason) << threads;
    EXPECT_EQ(got.phrases, std::vector<std::string>{"before"}) << "nothing is added on a bad line";
  }
}

// A NUL byte anywhere refuses the text for its first NUL, before any bad
// line, as a check of the whole text first would; unless NUL bytes are text.
TEST(ParallelSplit, ANulByteAnywhereIsToldBeforeABadLine) {
  std::string text = BigText(4);
  text.insert(text.find('\n', text.size() * 3 / 4) + 1, std::string("utf-16 \0 text\n", 15));
  text.insert(text.find('\n', text.size() / 4) + 1, "bad \xFF\n");
  std::string whole = text;
  const std::optional<BadLine> nul = FindNulByte(whole.data(), whole.size());
  ASSERT_TRUE(nul);
  for (const auto& [way, threads] : {std::pair{Way::kFile, 1u}, {Way::kFile, 8u}, {Way::kPipe, 1u}}) {
    const Result got = Split(text, way, threads);
    ASSERT_TRUE(got.bad) << threads;
    EXPECT_EQ(got.bad->line, nul->line) << threads;
    EXPECT_EQ(got.bad->reason, nul->reason) << threads;
    EXPECT_EQ(got.phrases, std::vector<std::string>{"before"});
  }
  const Result named = Split(text, Way::kFile, 8, true);
  const Result expected = Split(text, Way::kOneSplit);
  ASSERT_TRUE(named.bad && expected.bad);
  EXPECT_EQ(named.bad->line, expected.bad->line) << "the bad line, with NUL bytes taken as text";
}

}  // namespace
}  // namespace murlind::cli
