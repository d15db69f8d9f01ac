// SPDX-License-Identifier: GPL-3.0-or-later
// Learning many lines at once must give what typing them one after another
// gives: the reference walk decides each line, the core's own typing writes
// the file it is compared with.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/parallel_load.h"
#include "core/phrase_memory.h"
#include "reference/reference_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// What typing `lines` into the memory loaded from `file` appends, by the reference walk.
std::string TypedByReference(const std::string& file, const std::vector<std::string>& lines, std::uint64_t& known) {
  PhraseMemory memory(file);
  try {
    memory.LoadPhrases();
  } catch (const IoError&) {
  }
  reference::List list = reference::List::FromMemory(memory);
  if (!list.head) list.PushFront(std::string(kGreeting.view()));
  std::string appended;
  known = 0;
  for (const std::string& line : lines) {
    if (reference::FindPhrase(list, line)) {
      ++known;
    } else {
      list.PushFront(line);
      appended += line + "\r\n";
    }
  }
  return appended;
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

struct LearnCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
  std::string appended;  // what the file gains
  std::uint64_t known;
};

class BatchLearn : public ::testing::TestWithParam<LearnCase> {
 protected:
  TempFolder folder_{"/dev/shm"};
};

TEST_P(BatchLearn, AppendsWhatTypingAppends) {
  const LearnCase& c = GetParam();
  const std::string path = folder_.File("fraz.fra");
  WriteFile(path, c.file);
  const BatchCounts counts = LearnLines(path, Views(c.lines));
  EXPECT_EQ(ReadFile(path), c.file + c.appended);
  EXPECT_EQ(counts.known, c.known);
  EXPECT_EQ(counts.learned, c.lines.size() - c.known);

  std::uint64_t known = 0;
  EXPECT_EQ(TypedByReference((WriteFile(path, c.file), path), c.lines, known), c.appended) << "the case itself";
  EXPECT_EQ(known, c.known);
}

const std::string G(kGreeting.view());

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchLearn,
    ::testing::Values(
        LearnCase{"NewPhrasesInOrder", "a\r\n", {"b", "c"}, "b\r\nc\r\n", 0},
        LearnCase{"KnownOnesSkipped", "a\r\nb\r\n", {"a", "c", "a", "c"}, "c\r\nc\r\n", 2},
        // The newest phrase is never compared: it is learned again, once.
        LearnCase{"NewestPhraseLearnedAgain", "a\r\nb\r\n", {"b", "b", "b"}, "b\r\n", 2},
        LearnCase{"LineTypedTwiceInARow", "", {"x", "x", "x", "y", "x"}, "x\r\nx\r\ny\r\n", 2},
        // The greeting is known once any phrase is there, not while it is head.
        LearnCase{"GreetingInAnEmptyFile", "", {G, G, G}, G + "\r\n", 2},
        LearnCase{"GreetingAfterAPhrase", "a\r\n", {G}, "", 1},
        LearnCase{"EmptyPhrase", "", {"", ""}, "\r\n\r\n", 0},
        LearnCase{"LastLineWithoutEndIsJoined", "a", {"a", "b"}, "a\r\nb\r\n", 0},
        LearnCase{"LoadedDuplicates", "a\r\na\r\nb\r\n", {"a", "b", "c"}, "b\r\nc\r\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchLearnFile, CtrlZNearTheEndIsCutAsOneAppendCutsIt) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n\x1Axyz");
  const BatchCounts counts = LearnLines(path, Views({"b", "c"}));
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\n");
  EXPECT_FALSE(counts.hidden);
}

TEST(BatchLearnFile, CtrlZFarFromTheEndIsReportedAsHidingTheNewPhrases) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  const std::string before = "a\r\n\x1A" + std::string(200, 'z');
  WriteFile(path, before);
  const BatchCounts counts = LearnLines(path, Views({"a", "b"}));
  EXPECT_EQ(ReadFile(path), before + "a\r\nb\r\n");
  EXPECT_TRUE(counts.hidden);
  EXPECT_EQ(PhrasesOnDisk(path), std::vector<std::string>{"a"});
}

TEST(BatchLearnFile, MissingFileIsMadeAndEmptyBatchWritesNothing) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  const BatchCounts counts = LearnLines(path, Views({"a", "a"}));
  EXPECT_EQ(ReadFile(path), "a\r\na\r\n");
  EXPECT_EQ(counts.learned, 2u);
  LearnLines(path, {});
  EXPECT_EQ(ReadFile(path), "a\r\na\r\n");
}

TEST(BatchLearnFile, LineWithACrIsRefused) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  EXPECT_THROW(LearnLines(path, Views({"b", "c\rd"})), std::invalid_argument);
  EXPECT_THROW(LearnLines(path, Views({"c\x1A"})), std::invalid_argument);
  EXPECT_EQ(ReadFile(path), "a\r\n");
}

// Random vocabularies and lines from a few short words, so that duplicates,
// repeats of the newest phrase and the greeting come up often.
TEST(BatchLearnRandom, EqualsTheReferenceWalkAndTheCoresOwnTyping) {
  std::mt19937 rng(20261224);
  const std::vector<std::string> words{"a", "b", "ab", "кот", G, "", " ", "a b"};
  auto randomLine = [&] {
    std::string line = words[rng() % words.size()];
    if (rng() % 4 == 0) line += words[rng() % words.size()];
    return line;
  };
  TempFolder folder("/dev/shm");
  for (int round = 0; round < 200; ++round) {
    std::string file;
    for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i) file += randomLine() + "\r\n";
    if (rng() % 5 == 0 && !file.empty()) file.resize(file.size() - 2);  // no end on the last line
    std::vector<std::string> lines;
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i)
      lines.push_back(rng() % 3 == 0 && !lines.empty() ? lines.back() : randomLine());

    const std::string batch = folder.File("batch.fra"), typed = folder.File("typed.fra");
    const bool missing = rng() % 10 == 0;
    if (!missing) WriteFile(batch, file);
    std::uint64_t known = 0;
    const std::string appended = TypedByReference(batch, lines, known);
    const BatchCounts counts = LearnLines(batch, Views(lines));
    ASSERT_EQ(ReadFile(batch), (missing ? "" : file) + appended) << "round " << round;
    ASSERT_EQ(counts.known, known) << "round " << round;

    if (!missing) WriteFile(typed, file);
    PhraseMemory memory(typed);
    try {
      memory.LoadPhrases();
    } catch (const IoError&) {
    }
    for (const std::string& line : lines)
      if (!memory.FindPhrase(line)) memory.LearnPhrase(line, nullptr);
    ASSERT_EQ(ReadFile(typed), ReadFile(batch)) << "round " << round;
    std::filesystem::remove(batch);
    std::filesystem::remove(typed);
  }
}

// A batch big enough for threads, in many pieces with bytes of no line
// between them, into a file big enough for threads: its lines indexed and
// the file's counted on several threads decide as one thread does on the
// file's bytes in memory, also when a Ctrl-Z far inside the file ends its
// text, so that the parts after it must not count.
TEST(BatchLearnBig, OnThreadsDecidesAsOneThreadDoes) {
  std::mt19937 rng(7);
  auto phrase = [&] { return "p" + std::to_string(rng() % 1'500'000); };
  std::string file;
  while (file.size() < parallel_load::kWorthThreads + 4096) file += phrase() + (rng() % 4 == 0 ? "\r" : "\r\n");
  std::vector<std::string> texts;
  for (int i = 0; i < 1'100'000; ++i)
    texts.push_back(rng() % 5 == 0 && !texts.empty() ? texts[rng() % texts.size()] : phrase());
  LineBatch pieces;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i % 100'000 == 0) pieces.bytes.Append("gap", 3);
    pieces.Add(texts[i]);
  }
  ASSERT_EQ(pieces.pieces.size(), 11u);

  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  for (const bool ctrlZ : {false, true}) {
    std::string before = file;
    if (ctrlZ) before.insert(before.find('\n', before.size() / 3) + 1, "p1\x1A");
    WriteFile(path, before);
    GrowingArray<char> bytes;
    bytes.Append(kGreeting.data, kGreeting.size);
    bytes.Append(before.data(), before.size());
    BatchCounts expected;
    const std::string record = NewPhrases(bytes, Views(texts), expected);
    ASSERT_GT(expected.known, 0u);
    ASSERT_EQ(expected.hidden, ctrlZ);

    const auto [at, name] = OpenFolderOf(path);
    const BatchCounts got = LearnBatch(at, name, pieces);
    EXPECT_EQ(got.learned, expected.learned) << ctrlZ;
    EXPECT_EQ(got.known, expected.known) << ctrlZ;
    EXPECT_EQ(got.hidden, expected.hidden) << ctrlZ;
    EXPECT_TRUE(ReadFile(path) == before + record) << ctrlZ;
  }
}

}  // namespace
}  // namespace murlind::testing
