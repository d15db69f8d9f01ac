// SPDX-License-Identifier: GPL-3.0-or-later
// One language per run: murlind-cli's messages, its help and the system's
// error texts follow the locale (LANGUAGE, LC_ALL, LANG), Russian or English.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// What the C library itself says for ENOENT under `language`, asked in a
// child so that this process keeps its locale.
std::string SystemText(const Language& language) {
  // The child's variables never reach this process, so its answer comes back through a file in
  // this folder.
  TempFolder folder("/dev/shm");
  const std::string file = folder.File("said");
  const ChildEnd end = RunInChild([&] {
    UseLanguage(language);
    // An empty locale name makes setlocale read the environment, so this has to come after
    // UseLanguage and before strerror, whose text follows the locale set here.
    std::setlocale(LC_ALL, "");
    const std::string text = std::strerror(ENOENT);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child returns 0 only if the file opened and took the whole text; a short write counts as
    // a failure, so half a message is not taken for the system's.
    return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  });
  // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this function
  // has to return a string.
  EXPECT_TRUE(end.Ok());
  return ReadFile(file);
}

struct LanguageCase {
  const char* name;
  Language language;
  bool russian;
};

// Each row pairs an environment with the language it must lead to; `russian` picks the expected
// strings in the test body.
class OneLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(OneLanguage, HelpErrorsSummaryAndSystemTexts) {
  const LanguageCase& c = GetParam();
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");

  const CliRun help = RunCli({"--help"}, "", c.language);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(c.russian ? "Мурлинд в терминале" : "Мурлинд in a terminal")) << help.out;
  EXPECT_NE(help.out.find(c.russian ? "Использование: murlind-cli [ПАРАМЕТРЫ] [КОМАНДА]" : "Usage: murlind-cli [OPTIONS]"),
            std::string::npos)
      << help.out;

  // `chat` is no command, so it is reported as a surplus argument with status 2.
  const CliRun usage = RunCli({"-f", path, "chat"}, "", c.language);
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, c.russian ? "murlind-cli: лишний аргумент: chat\nПодробнее: запустите с --help.\n"
                                 : "murlind-cli: unexpected argument: chat\nRun with --help for more information.\n");

  // The phrase file does not exist yet, so the one line is new. The phrase is Russian in the
  // English rows too: only the messages change language.
  const CliRun learned = RunCli({"-f", path, "learn", "-"}, "кот\n", c.language);
  EXPECT_EQ(learned.out, c.russian ? "выучена 1 новая фраза, 0 уже известны\n" : "learned 1 new phrase, 0 already known\n");

  const CliRun missing = RunCli({"-f", path, "learn", folder.File("none.txt")}, "", c.language);
  // The expected text is asked of the C library and not spelled out, because its translations may
  // not be installed. Where they are absent, both sides fall back to the same English text.
  EXPECT_EQ(missing.err, "murlind-cli: " + folder.File("none.txt") + ": " + SystemText(c.language) + "\n");

  // The folder `gone` is never made, so here the phrase file's parent is missing. This message is
  // the program's own, which is why both languages are written out.
  const CliRun io = RunCli({"-f", folder.File("gone/fraz.fra"), "export"}, "", c.language);
  EXPECT_EQ(io.err, "murlind-cli: " + folder.File("gone/fraz.fra") +
                        (c.russian ? ": Неверное имя файла.\n" : ": Invalid filename.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneLanguage,
    ::testing::Values(LanguageCase{"RussianByLanguage", kRussian, true},
                      LanguageCase{"RussianFirstInAList", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "ru:en"}}, true},
                      LanguageCase{"EnglishByLanguage", kEnglish, false},
                      LanguageCase{"NoLocaleAtAll", {{"LC_ALL", ""}}, false},
                      LanguageCase{"TheCLocaleIgnoresLanguage", {{"LC_ALL", "C"}, {"LANGUAGE", "ru"}}, false},
                      LanguageCase{"ALocaleNotInstalled", {{"LANG", "xx_YY.UTF-8"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// LANG alone chooses Russian, and the system's texts come in Russian too,
// with ru_RU.UTF-8 generated into a folder of the test's own (LOCPATH), so
// that the system's own locales stay as they are.
TEST(OneLanguage, RussianLocaleByLangAlone) {
  TempFolder locales("/dev/shm");
  const std::string make = "localedef -i ru_RU -f UTF-8 " + locales.File("ru_RU.UTF-8") + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8 (no locales package)";
  // The C library looks in LOCPATH for a folder named after the locale, so the name given to
  // localedef above and the value of LANG have to agree. `locales` has to outlive each run that
  // uses this environment.
  const Language russian{{"LANG", "ru_RU.UTF-8"}, {"LOCPATH", locales.path().string()}};
  TempFolder folder("/dev/shm");
  const CliRun help = RunCli({"--help"}, "", russian);
  EXPECT_TRUE(help.out.starts_with("Мурлинд в терминале")) << help.out;
  const CliRun missing = RunCli({"-f", folder.File("fraz.fra"), "learn", folder.File("none.txt")}, "", russian);
  const std::string said = SystemText(russian);
  EXPECT_EQ(missing.err, "murlind-cli: " + folder.File("none.txt") + ": " + said + "\n");
  // Without this check the comparison above would also pass if both sides had fallen back to
  // English.
  EXPECT_NE(said, SystemText(kEnglish)) << "the C library's own Russian texts (libc-l10n) are missing";
}

}  // namespace
}  // namespace murlind::testing
