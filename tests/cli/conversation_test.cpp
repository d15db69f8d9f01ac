// SPDX-License-Identifier: GPL-3.0-or-later
// A conversation through a pipe gives the replies and the file bytes that
// the core's own exchange gives on the same clock.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reply_engine.h"
#include "tests/cli/iconv_text.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

struct Line {
  std::string typed;  // UTF-8, as the terminal sends it
  std::string input;  // Windows-1251, as the window's edit box would hold it
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t lf; (lf = text.find('\n', pos)) != std::string::npos; pos = lf + 1)
    lines.push_back(text.substr(pos, lf - pos));
  EXPECT_EQ(pos, text.size()) << "every answer ends its line";
  return lines;
}

// Runs the lines through murlind-cli and through Respond, each on a copy of
// `seed`, with the clock giving `clock[i]` when it is read the i-th time.
void ExpectSameConversation(const std::string& seed, const std::vector<Line>& lines,
                            const std::vector<std::uint32_t>& clock, const std::vector<std::string>& command) {
  TempFolder folder("/dev/shm");
  const std::string cliFile = folder.File("cli.fra"), coreFile = folder.File("core.fra");
  WriteFile(cliFile, seed);
  WriteFile(coreFile, seed);

  std::string typed, clockList;
  for (const Line& l : lines) typed += l.typed + "\n";
  for (std::uint32_t t : clock) clockList += (clockList.empty() ? "" : ",") + std::to_string(t);
  std::vector<std::string> args{"-f", cliFile};
  args.insert(args.end(), command.begin(), command.end());
  const CliRun run = RunCli(args, typed, {{"MURLIND_CLI_CLOCK", clockList}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  PhraseMemory memory(coreFile);
  memory.LoadPhrases();
  std::vector<std::string> replies;
  std::size_t reads = 0;
  const Clock fixed = [&] { return clock[std::min(reads++, clock.size() - 1)]; };
  for (const Line& l : lines)
    replies.push_back(FromCp1251(Respond(memory, l.input, [](std::string_view) {}, nullptr, fixed)));
  EXPECT_EQ(SplitLines(run.out), replies);
  EXPECT_EQ(ReadFile(cliFile), ReadFile(coreFile));
}

TEST(Conversation, RandomLinesGiveTheCoresRepliesAndFile) {
  const std::vector<std::string> words{"кот", "спит", "собака", "Кот", "ёж", "a", "b", "", "Привет!", "кот спит"};
  std::mt19937 rng(1251);
  std::string seed;
  for (int i = 0; i < 12; ++i) seed += ToCp1251(words[rng() % words.size()] + " " + words[rng() % words.size()]) + "\r\n";
  std::vector<Line> lines;
  std::vector<std::uint32_t> clock;
  for (int i = 0; i < 60; ++i) {
    std::string typed;
    if (i > 0 && rng() % 5 == 0) {
      typed = lines.back().typed;  // the newest phrase again
    } else {
      for (int w = 0, n = static_cast<int>(rng() % 4); w < n; ++w) typed += (w ? " " : "") + words[rng() % words.size()];
    }
    lines.push_back({typed, ToCp1251(typed)});
    clock.push_back(static_cast<std::uint32_t>(rng() % 86400000));
  }
  ExpectSameConversation(seed, lines, clock, {"talk"});
}

TEST(Conversation, TypedLikeTheEditBox) {
  const std::vector<Line> lines{
      {"日本 кот", "?? " + ToCp1251("кот")},           // outside Windows-1251
      {"a\rb", "a b"},                                // a CR inside the line
      {"a\x1A" "b", "a?b"},                           // Ctrl-Z
      {"x\xFFy", "x?y"},                              // not UTF-8: as a terminal shows it
      {"crlf\r", "crlf"},                             // a CR LF line end is one line end
      {"", ""},                                       // an empty line is an exchange too
  };
  ExpectSameConversation("a\r\nb\r\n", lines, {1000, 2000, 3000, 4000, 5000, 6000}, {"talk"});
}

// Longer than one read from the pipe, so that the line is put together.
TEST(Conversation, LongLinesArriveWhole) {
  std::string longLine;
  for (int i = 0; i < 30000; ++i) longLine += "кот" + std::to_string(i) + " ";
  ExpectSameConversation("a\r\n", {{longLine, ToCp1251(longLine)}, {"кот7", ToCp1251("кот7")}, {longLine, ToCp1251(longLine)}},
                         {1, 2, 3}, {"talk"});
}

TEST(Conversation, WithoutACommandIsTalk) {
  ExpectSameConversation("", {{"кот", ToCp1251("кот")}, {"кот", ToCp1251("кот")}}, {777, 12345}, {});
}

TEST(Conversation, MissingFileStartsAnEmptyVocabularyAndMakesTheFile) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  const CliRun run = RunCli({"-f", path}, "кот\n", {{"MURLIND_CLI_CLOCK", "5"}});
  EXPECT_EQ(run.status, 0) << run.err;
  // After an erase-like start only the input itself can be drawn.
  EXPECT_EQ(run.out, "кот\n");
  EXPECT_EQ(ReadFile(path), ToCp1251("кот") + "\r\n");
}

TEST(Conversation, ReplyWithALineBreakStaysOneLine) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\nb\r\n");
  const CliRun run = RunCli({"-f", path}, "b\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "a b\n");
}

}  // namespace
}  // namespace murlind::testing
