// SPDX-License-Identifier: GPL-3.0-or-later
// `learn` and `export` as the user runs them: learning a file equals typing
// its lines, bad files are refused whole, exported phrases come back.

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/phrase_memory.h"
#include "tests/cli/iconv_text.h"
#include "tests/cli/run_cli.h"
#include "reference/reference_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

class LearnExport : public ::testing::Test {
 protected:
  TempFolder folder_{"/dev/shm"};
  // Declared after folder_, since members are initialized in order of declaration and this one
  // asks the folder for a path. The file itself is not created: a test that does not write it
  // starts without a phrase file.
  const std::string path_ = folder_.File("fraz.fra");
};

TEST_F(LearnExport, LearningRandomFilesEqualsTheReferenceWalkOfTheirLines) {
  const std::vector<std::string> words{"кот", "спит", "собака", "a", "Привет!", "ёж"};
  // A fixed seed makes each run draw the same texts, so the round number in a failure is enough to
  // find the case again.
  std::mt19937 rng(13);
  for (int round = 0; round < 20; ++round) {
    std::string seed;
    // Between 0 and 5 phrases, so some rounds may start from an empty file, and the same word may
    // be seeded twice.
    for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i) seed += ToCp1251(words[rng() % words.size()]) + "\r\n";
    WriteFile(path_, seed);
    // Two files, learned in the order given; LF or CR LF ends, empty lines between.
    std::vector<std::string> files(2), typed;
    for (std::string& text : files) {
      for (int i = 0, n = static_cast<int>(rng() % 40); i < n; ++i) {
        // About one line in four starts from the line typed just before, which makes repeats
        // likely. `typed` holds Windows-1251 and the files UTF-8, hence the conversion back.
        std::string line = rng() % 4 == 0 && !typed.empty() ? FromCp1251(typed.back())
                                                              : words[rng() % words.size()];
        if (rng() % 3 == 0) line += " " + words[rng() % words.size()];
        // An empty line goes into the file but not into `typed`: learning has to skip it without
        // counting it as learned or known.
        if (rng() % 6 == 0) text += "\n";
        text += line + (rng() % 2 ? "\n" : "\r\n");
        typed.push_back(ToCp1251(line));
      }
    }
    WriteFile(folder_.File("one.txt"), files[0]);
    WriteFile(folder_.File("two.txt"), files[1]);

    PhraseMemory memory(path_);
    memory.LoadPhrases();
    // The model starts from the phrases the seed file loads to, before the program under test
    // changes that file.
    reference::List list = reference::List::FromMemory(memory);
    std::string expected = seed;
    std::uint64_t learned = 0;
    for (const std::string& line : typed) {
      if (reference::FindPhrase(list, line)) continue;
      // A new line joins the list at once, so a later copy of it is found. A line absent from the
      // seed that comes twice is thus learned once and known once.
      list.PushFront(line);
      expected += line + "\r\n";
      ++learned;
    }

    // The second text goes in through standard input, named by `-` after one.txt. The order has to
    // match the one in which `typed` was filled, or the expected bytes would be in another order.
    const CliRun run = RunCli({"-f", path_, "learn", folder_.File("one.txt"), "-"}, files[1]);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ReadFile(path_), expected) << "round " << round;
    const std::uint64_t known = typed.size() - learned;
    // Russian picks the word form by the last digits: 21 ends in 1 and is not 11, so it takes
    // `one`; 22 takes `few`; 12 ends in 2 but lies in 12 to 14, so it takes `many`, as do 0 and
    // 11.
    const auto form = [](std::uint64_t n, const char* one, const char* few, const char* many) {
      if (n % 10 == 1 && n % 100 != 11) return one;
      if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return few;
      return many;
    };
    EXPECT_EQ(run.out, std::string(form(learned, "выучена ", "выучены ", "выучено ")) + std::to_string(learned) +
                           form(learned, " новая фраза, ", " новые фразы, ", " новых фраз, ") + std::to_string(known) +
                           form(known, " уже известна\n", " уже известны\n", " уже известны\n"));
  }
}

TEST_F(LearnExport, Windows1251FilesAreLearnedByteForByte) {
  // Byte 0x98 has no character in Windows-1251, so it is added raw and not passed through
  // ToCp1251, whose value() throws when iconv refuses the text.
  WriteFile(folder_.File("old.txt"), ToCp1251("кот\r\nёж\r\n") + "\x98\r\n");
  const CliRun run = RunCli({"-f", path_, "learn", "--encoding", "windows-1251", folder_.File("old.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(path_), ToCp1251("кот\r\nёж\r\n") + "\x98\r\n");
}

TEST_F(LearnExport, InvalidUtf8RefusesThatFileWholeAndNamesTheLine) {
  WriteFile(path_, "a\r\n");
  WriteFile(folder_.File("bad.txt"), "b\nc\nкот \xC3\x28\nd\n");
  WriteFile(folder_.File("good.txt"), "e\n");
  const CliRun run = RunCli({"-f", path_, "learn", folder_.File("bad.txt"), folder_.File("good.txt")});
  // One refused file is enough for status 1, although the other file is learned and counted in the
  // output.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + folder_.File("bad.txt") +
                         ", строка 3: неверный UTF-8 в байте 8; из этого файла ничего не выучено\n");
  EXPECT_EQ(ReadFile(path_), "a\r\ne\r\n") << "the good file is learned, nothing of the bad one";
  EXPECT_EQ(run.out, "выучена 1 новая фраза, 0 уже известны\n");

  const CliRun alone = RunCli({"-f", path_, "learn", "-"}, "x\n\xFF\n");
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.err.find("стандартный ввод, строка 2: неверный UTF-8 в байте 1"), std::string::npos) << alone.err;
  EXPECT_EQ(ReadFile(path_), "a\r\ne\r\n");
}

TEST_F(LearnExport, MissingInputFileIsAnErrorAndTheOthersAreLearned) {
  // The system's own text, in English: not every system has its translations.
  const CliRun run = RunCli({"-f", path_, "learn", folder_.File("none.txt"), "-"}, "a\n", kEnglish);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + folder_.File("none.txt") + ": No such file or directory\n");
  EXPECT_EQ(ReadFile(path_), "a\r\n");
}

TEST_F(LearnExport, PhrasesWrittenBehindAFarCtrlZAreReportedAsUnseenByTheNextLoad) {
  // The 200 bytes after 0x1A put it far from the end. They have no line end either, and the new
  // phrase is expected directly behind them, with nothing cut or inserted.
  const std::string before = "a\r\n\x1A" + std::string(200, 'z');
  WriteFile(path_, before);
  const CliRun run = RunCli({"-f", path_, "learn", "-"}, "b\n");
  // Written as typing would write it, but not a success: the next load loses it.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(path_), before + "b\r\n");
  EXPECT_EQ(run.err, "murlind-cli: " + path_ +
                         ": в файле с фразами далеко от конца стоит Ctrl-Z: новые фразы записаны за ним, и при "
                         "следующей загрузке их не будет видно\n");
}

TEST_F(LearnExport, ExportThenLearnIntoAnEmptyVocabularyGivesBackTheSamePhrases) {
  // Phrases a loaded file can hold that one text line cannot: a lone LF,
  // a NUL, the escape's own mark, an empty phrase, other control bytes that
  // typing makes spaces; a phrase typed twice; and the greeting's text, which
  // only a first phrase can have.
  const std::string file = ToCp1251("Привет!\r\nкот\r\nкот\r\n") + "a\nb\r\n" + std::string("x\0y", 3) +
                           "\r\n\\:z\\n\r\n\r\n\n\r\nback\\slash\r\nesc\x1B[0m\x01";
  WriteFile(path_, file);
  const std::vector<std::string> phrases = PhrasesOnDisk(path_);
  // Ten counts both copies of `кот`, the empty phrase, the phrase that is a lone LF, and the last
  // one, which has no CR LF behind it. If the file loaded otherwise, the round trip below would
  // prove less than it claims.
  ASSERT_EQ(phrases.size(), 10u);

  for (const char* encoding : {"utf-8", "windows-1251"}) {
    const CliRun exported = RunCli({"-f", path_, "export", "--encoding", encoding});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string copy = folder_.File(std::string("copy-") + encoding + ".fra");
    // The copy does not exist before this run, and learning names the encoding the export was
    // written in; with two different ones the bytes would be read as other characters.
    const CliRun learned = RunCli({"-f", copy, "learn", "--encoding", encoding, "-"}, exported.out);
    ASSERT_EQ(learned.status, 0) << learned.err;
    EXPECT_EQ(PhrasesOnDisk(copy), phrases) << encoding;
    // All ten count as new, the second `кот` included. This differs from plain lines, where a
    // repeat is counted as known, and without it the copy would hold nine phrases.
    EXPECT_EQ(learned.out, "выучено 10 новых фраз, 0 уже известны\n");
  }
}

TEST_F(LearnExport, ExportWritesUtf8LinesOldestFirst) {
  WriteFile(path_, ToCp1251("кот\r\nёж") + "\r\n\x98\r\n");
  const CliRun run = RunCli({"-f", path_, "export"});
  EXPECT_EQ(run.status, 0);
  // Each CR LF of the phrase file becomes a lone LF. Byte 0x98 comes out as U+0098, which is C2 98
  // in UTF-8, so it too survives an export.
  EXPECT_EQ(run.out, "кот\nёж\n\xC2\x98\n");
}

TEST_F(LearnExport, ExportOfAMissingFileIsTheWindowsIoError) {
  // Nothing has written path_. For `export` that is an error, whereas `learn` creates a missing
  // phrase file.
  const CliRun run = RunCli({"-f", path_, "export"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + path_ + ": Файл не найден.\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(LearnExport, APhraseFileThatIsAFolderIsAccessDenied) {
  // A folder stands where the phrase file should be, so the path exists but cannot be opened as a
  // file.
  std::filesystem::create_directory(path_);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"learn", "-"}, std::vector<std::string>{"export"}, std::vector<std::string>{"talk"}}) {
    std::vector<std::string> args{"-f", path_};
    args.insert(args.end(), command.begin(), command.end());
    const CliRun run = RunCli(args, "a\n");
    EXPECT_EQ(run.status, 1) << command[0];
    // Only the start is compared, because a command may add a line of its own: `learn` also says
    // that nothing was learned.
    EXPECT_TRUE(run.err.starts_with("murlind-cli: " + path_ + ": Нет доступа к файлу.\n")) << command[0] << ": "
                                                                                       << run.err;
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string outStart;  // what standard output begins with
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitStatus) {
  TempFolder folder("/dev/shm");
  std::vector<std::string> args{"-f", folder.File("fraz.fra")};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  // Compares just the prefix. An empty outStart matches whatever was printed, so those rows are
  // decided by the status and by the error text below.
  EXPECT_EQ(run.out.substr(0, GetParam().outStart.size()), GetParam().outStart);
  if (GetParam().status == 2) {
    EXPECT_NE(run.err, "");
  }
}

// The version row joins MURLIND_VERSION to its neighbours as adjacent literals, so the macro has
// to expand to a string literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Usage,
    ::testing::Values(UsageCase{"Help", {"--help"}, 0, "Мурлинд в терминале"},
                      UsageCase{"LearnHelp", {"learn", "--help"}, 0, "Выучить каждую"},
                      UsageCase{"Version", {"--version"}, 0, "murlind-cli " MURLIND_VERSION "\n"},
                      UsageCase{"UnknownCommand", {"chat"}, 2, ""},
                      UsageCase{"UnknownOption", {"--loud"}, 2, ""},
                      UsageCase{"LearnWithoutFile", {"learn"}, 2, ""},
                      UsageCase{"UnknownEncoding", {"export", "--encoding", "koi8-r"}, 2, ""},
                      UsageCase{"EncodingWithoutValue", {"learn", "-", "--encoding"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
  const char* name;
  std::string xdgDataHome;  // relative to the test folder when not absolute; "-" unset
  std::string expected;     // the phrase file, relative to the test folder
};

class DefaultFile : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultFile, IsTheMenuEntrysAndItsFolderIsMadePrivate) {
  TempFolder folder("/dev/shm");
  const FolderCase& c = GetParam();
  std::map<std::string, std::string> env{{"HOME", folder.File("home")}};
  // `-` adds no variable at all, while an empty value is passed on as empty: both must fall back
  // to HOME. A plain name such as `data` becomes an absolute path inside the test folder, and
  // `./data` is left as it is, so the program sees a relative path.
  if (c.xdgDataHome != "-")
    env["XDG_DATA_HOME"] = c.xdgDataHome.starts_with("/") || c.xdgDataHome.empty() || c.xdgDataHome[0] == '.'
                               ? c.xdgDataHome
                               : folder.File(c.xdgDataHome);
  // No `-f` here, so the program has to find the phrase file's place by itself and make the
  // folders leading to it.
  const CliRun run = RunCli({"learn", "-"}, "кот\n", env);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string file = folder.File(c.expected);
  EXPECT_EQ(ReadFile(file), ToCp1251("кот") + "\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(std::filesystem::path(file).parent_path().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. What remains must be access for the owner
  // alone, whatever the folders above it have.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFile,
    ::testing::Values(FolderCase{"UnderHome", "-", "home/.local/share/" MURLIND_APP_ID "/fraz.fra"},
                      FolderCase{"EmptyXdgFallsBack", "", "home/.local/share/" MURLIND_APP_ID "/fraz.fra"},
                      FolderCase{"RelativeXdgFallsBack", "./data", "home/.local/share/" MURLIND_APP_ID "/fraz.fra"},
                      FolderCase{"UnderXdgDataHome", "data", "data/" MURLIND_APP_ID "/fraz.fra"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HomeCase {
  const char* name;
  std::string home;
  std::string message;
};

class DefaultFileUnknown : public ::testing::TestWithParam<HomeCase> {};

// Run in a folder of its own, so that a relative HOME would show up there.
TEST_P(DefaultFileUnknown, WithoutAnAbsoluteHomeTheErrorSaysWhyAndNothingIsMade) {
  TempFolder folder("/dev/shm");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  // XDG_DATA_HOME is empty, so the data folder can come only from HOME, which each row makes
  // unusable.
  const CliRun run = RunCli({"learn", "-"}, "кот\n", {{"HOME", GetParam().home}, {"XDG_DATA_HOME", ""}});
  // The current folder belongs to the whole process, so it is put back straight after the run,
  // before any check and before the next test.
  std::filesystem::current_path(here);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "murlind-cli: " + GetParam().message + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "made something in the current folder";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFileUnknown,
    ::testing::Values(HomeCase{"Empty", "", "не задана переменная HOME, и папка данных неизвестна"},
                      HomeCase{"Relative", "relative", "HOME — не абсолютный путь (relative), и папка данных неизвестна"},
                      HomeCase{"Dot", ".", "HOME — не абсолютный путь (.), и папка данных неизвестна"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock a test gives that cannot be read says so, naming the variable.
TEST(FixedClock, ThatCannotBeReadIsAClearError) {
  // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so that value is the first one past the
  // range. `1,,2` and `1,` have an empty item, and the last value does not fit in 32 bits.
  for (const std::string value : {"abc", "1,,2", "12x", "1,", "-5", "86400000", "99999999999"}) {
    TempFolder folder("/dev/shm");
    const CliRun run = RunCli({"-f", folder.File("fraz.fra")}, "кот\n", {{"MURLIND_CLI_CLOCK", value}});
    EXPECT_EQ(run.status, 1) << value;
    EXPECT_EQ(run.err, "murlind-cli: MURLIND_CLI_CLOCK=" + value +
                           ": это не список миллисекунд от начала суток (от 0 до 86399999) через запятую\n");
    // The clock is refused before the conversation starts: the line waiting on standard input gets
    // no answer.
    EXPECT_EQ(run.out, "") << value;
  }
}

// UTF-16 without a byte-order mark is valid UTF-8 byte for byte: only its
// NUL bytes give it away.
TEST_F(LearnExport, TextWithNulBytesIsRefusedUnlessItsEncodingIsNamed) {
  WriteFile(path_, "a\r\n");
  const std::string utf16 = Iconv("UTF-8", "UTF-16LE", "cat\nкот\n").value();
  ASSERT_NE(utf16.find('\0'), std::string::npos);
  WriteFile(folder_.File("utf16.txt"), utf16);
  WriteFile(folder_.File("third.txt"), std::string("x\ny\nz\0z\n", 8));
  const CliRun run = RunCli({"-f", path_, "learn", folder_.File("utf16.txt"), folder_.File("third.txt")});
  EXPECT_EQ(run.status, 1);
  const std::string why = ": байт NUL, как в тексте UTF-16; чтобы выучить файл как есть, назовите его кодировку в "
                          "--encoding; из этого файла ничего не выучено\n";
  EXPECT_EQ(run.err, "murlind-cli: " + folder_.File("utf16.txt") + ", строка 1" + why + "murlind-cli: " +
                         folder_.File("third.txt") + ", строка 3" + why);
  EXPECT_EQ(ReadFile(path_), "a\r\n");

  // Naming utf-8 counts as well, although the same bytes were refused when no encoding was named.
  // The second pass meets phrases learned by the first and still has to end with status 0.
  for (const char* encoding : {"utf-8", "windows-1251"}) {
    const CliRun named = RunCli({"-f", path_, "learn", "--encoding", encoding, folder_.File("third.txt")});
    EXPECT_EQ(named.status, 0) << encoding << ": " << named.err;
  }
  EXPECT_TRUE(ReadFile(path_).starts_with("a\r\nx\r\ny\r\nz")) << "learned once the encoding is named";
}

}  // namespace
}  // namespace murlind::testing
