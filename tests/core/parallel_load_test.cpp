// SPDX-License-Identifier: GPL-3.0-or-later
// The load's read on several threads splits a file into the same lines as
// the one-thread split, wherever its parts are cut, and leaves the files it
// cannot split alone.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/line_format.h"
#include "core/parallel_load.h"
#include "core/phrase_file.h"
#include "core/phrase_memory.h"
#include "tests/support/temp_folder.h"

namespace murlind {
namespace {

struct Split {
  bool taken = false;
  std::string bytes;
  std::vector<std::uint64_t> starts;
};

constexpr char kPrefix[] = "Greeting";  // the load's bytes begin with the greeting

Split ByOneThread(std::string file, std::string prefix = kPrefix) {
  Split split{true, prefix, {0}};
  std::string buf = split.bytes + file;
  GrowingArray<std::uint64_t> starts;
  starts.PushBack(0);
  const std::size_t end = PackLines(buf.data(), split.bytes.size(), buf.size(), BytesEnd::kEndOfFile, starts);
  split.bytes = buf.substr(0, end);
  split.starts.assign(starts.data(), starts.data() + starts.size());
  return split;
}

Split ByThreads(const std::string& path, std::uint64_t size, unsigned threads) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  GrowingArray<char> bytes;
  bytes.Append(kPrefix, sizeof kPrefix - 1);
  GrowingArray<std::uint64_t> starts;
  starts.PushBack(0);
  Split split;
  split.taken = parallel_load::ReadLines(fd, size, bytes, starts, threads);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "the file's offset moved";
  ::close(fd);
  split.bytes.assign(bytes.data(), bytes.size());
  split.starts.assign(starts.data(), starts.data() + starts.size());
  return split;
}

std::string Shown(const std::string& file) {
  std::string shown;
  for (char c : file) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return shown;
}

// Every way of cutting a file into 1 to 9 parts, on files whose line ends
// (CR, CR LF, a lone LF, several in a row) fall at and around every cut.
TEST(ParallelLoad, SplitsAsOneThreadDoesWhereverThePartsAreCut) {
  const testing::TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  const std::vector<std::string> files = {
      "",          "a",           "\r",          "\n",        "\r\n",     "\r\r",       "\n\r",
      "ab\r\ncd",  "ab\r\ncd\r\n", "ab\rcd\r",   "a\nb\r\n",  "\r\n\r\n", "\r\n\r\nx", "abcdefgh",
      "a\r\n\nb",  "\n\n\r\r\n\n", "xy\r\r\n\r"};
  std::mt19937 rng(7);
  std::vector<std::string> all = files;
  for (int i = 0; i < 400; ++i) {
    std::string file(rng() % 40, 'a');
    for (char& c : file) c = "ab \r\n\r\n"[rng() % 7];
    all.push_back(file);
  }
  for (const std::string& file : all) {
    testing::WriteFile(path, file);
    const Split expected = ByOneThread(file);
    for (unsigned threads = 1; threads <= 9; ++threads) {
      const Split got = ByThreads(path, file.size(), threads);
      ASSERT_TRUE(got.taken) << Shown(file) << " in " << threads;
      EXPECT_EQ(got.bytes, expected.bytes) << Shown(file) << " in " << threads;
      EXPECT_EQ(got.starts, expected.starts) << Shown(file) << " in " << threads;
    }
  }
}

// A big file of lines of many lengths, one of them longer than a part, on as
// many threads as a load uses.
TEST(ParallelLoad, SplitsABigFileAsOneThreadDoes) {
  const testing::TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  std::mt19937 rng(11);
  std::string file;
  while (file.size() < (std::size_t{3} << 20)) {
    const std::size_t length = rng() % 200 == 0 ? 700'000 : rng() % 90;
    file.append(length, static_cast<char>(0xE0 + rng() % 32));
    file += rng() % 8 == 0 ? "\r" : "\r\n";
  }
  testing::WriteFile(path, file);
  const Split expected = ByOneThread(file);
  for (unsigned threads : {2u, 8u, 13u}) {
    const Split got = ByThreads(path, file.size(), threads);
    ASSERT_TRUE(got.taken);
    EXPECT_EQ(got.bytes, expected.bytes) << threads;
    EXPECT_EQ(got.starts, expected.starts) << threads;
  }
}

// A load big enough for threads holds the lines a one-thread split gives.
TEST(ParallelLoad, ABigLoadHoldsTheLinesOfTheOneThreadSplit) {
  const testing::TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  std::mt19937 rng(5);
  std::string file;
  while (file.size() < parallel_load::kWorthThreads + 4096) {
    file.append(rng() % 60, static_cast<char>(0xE0 + rng() % 32));
    file += rng() % 2 ? "\r\n" : "\r";
  }
  testing::WriteFile(path, file);
  Split expected = ByOneThread(file, std::string(kGreeting.view()));
  expected.starts.push_back(expected.bytes.size());  // the memory's starts end with its end
  PhraseMemory memory(path);
  memory.LoadPhrases(PhraseMemory::Indexes::kNone);
  EXPECT_EQ(memory.bytes(), expected.bytes);
  EXPECT_EQ(std::vector<std::uint64_t>(memory.starts().begin(), memory.starts().end()), expected.starts);
}

// A batch learn into a file big enough for threads learns what the
// one-thread path decides on the same bytes: known lines, lines learned
// twice in the batch, the file's newest phrase, duplicates within the file.
TEST(ParallelLoad, ABigBatchLearnDecidesAsTheOneThreadPathDoes) {
  const testing::TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  std::mt19937 rng(9);
  auto phrase = [&] { return "p" + std::to_string(rng() % 400'000); };
  std::string file;
  std::string newest;
  while (file.size() < parallel_load::kWorthThreads + 4096) {
    newest = phrase();
    file += newest + (rng() % 4 == 0 ? "\r" : "\r\n");
  }
  std::vector<std::string> texts = {newest, newest, "new", "new", "new"};
  for (int i = 0; i < 2000; ++i) texts.push_back(phrase());
  std::vector<std::string_view> lines(texts.begin(), texts.end());
  testing::WriteFile(path, file);

  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  bytes.Append(file.data(), file.size());
  BatchCounts expected;
  const std::string record = NewPhrases(bytes, lines, expected);

  const BatchCounts got = LearnLines(path, lines);
  EXPECT_EQ(got.learned, expected.learned);
  EXPECT_EQ(got.known, expected.known);
  EXPECT_GT(got.known, 0u);
  EXPECT_EQ(testing::ReadFile(path), file + record);
}

// What the one-thread read must do instead: a Ctrl-Z ends the text early,
// and a file other than its size says (grown, or cut short) is read to its
// real end. Nothing is added then.
TEST(ParallelLoad, LeavesToOneThreadWhatItCannotSplit) {
  const testing::TempFolder folder;
  const std::string path = folder.File("fraz.fra");
  struct Case {
    const char* name;
    std::string file;
    std::uint64_t size;  // as the caller was told
  };
  const std::string lines = "one\r\ntwo\r\nthree\r\nfour\r\n";
  const Case cases[] = {
      {"Ctrl-Z in the first part", "o\x1Ane\r\n" + lines, lines.size() + 7},
      {"Ctrl-Z in the last line", lines + "fi\x1Ave", lines.size() + 5},
      {"grown since", lines, lines.size() - 3},
      {"shorter than said", lines, lines.size() + 10},
  };
  for (const Case& c : cases) {
    testing::WriteFile(path, c.file);
    for (unsigned threads : {1u, 3u}) {
      const Split got = ByThreads(path, c.size, threads);
      EXPECT_FALSE(got.taken) << c.name;
      EXPECT_EQ(got.bytes, kPrefix) << c.name;
      EXPECT_EQ(got.starts, std::vector<std::uint64_t>{0}) << c.name;
    }
  }
}

// The raw read a batch learn and murlind-cli's text use: every byte in its
// place on any number of threads, and false for a file shorter than said.
TEST(ParallelLoad, ReadsBytesInPlaceOrTellsAShortFile) {
  const testing::TempFolder folder;
  const std::string path = folder.File("text");
  std::string file(100'003, '\0');
  std::mt19937 rng(3);
  for (char& c : file) c = static_cast<char>(rng());
  testing::WriteFile(path, file);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (unsigned threads : {1u, 4u, 9u}) {
    std::string into(file.size(), 'x');
    EXPECT_TRUE(parallel_load::ReadBytes(fd, into.data(), into.size(), threads)) << threads;
    EXPECT_EQ(into, file) << threads;
    std::string longer(file.size() + 1, 'x');
    EXPECT_FALSE(parallel_load::ReadBytes(fd, longer.data(), longer.size(), threads)) << threads;
  }
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  ::close(fd);
}

}  // namespace
}  // namespace murlind
