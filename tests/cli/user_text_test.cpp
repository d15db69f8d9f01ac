// SPDX-License-Identifier: GPL-3.0-or-later
// The texts murlind-cli shows: error full stops, digit groups, the summary,
// the I/O errors, in English and in Russian.

#include <libintl.h>

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cli/localization.h"
#include "cli/user_text.h"

namespace murlind::cli {
namespace {

// Checks the texts shown to the user. The full stop depends on the last byte alone, while digit
// groups, the learn summary and I/O errors depend on the language, so those tests call SpeakIn
// before each group of checks. SpeakIn changes the environment and locale of the whole process,
// and the InLanguage fixture resets the language and locale afterwards.
TEST(FullStop, AddedAfterCharactersThatSortAfterTheDot) {
  EXPECT_EQ(WithFullStop("File not found"), "File not found.");
  EXPECT_EQ(WithFullStop("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(WithFullStop("Готово!"), "Готово!");
  EXPECT_EQ(WithFullStop("(a)"), "(a)");
  EXPECT_EQ(WithFullStop("end."), "end.");
  // The last byte of "кот" is 0x82, which is negative as a signed char; it must be compared as
  // unsigned to sort after the dot, 0x2E.
  EXPECT_EQ(WithFullStop("кот"), "кот.");    // Cyrillic bytes lie above 0x80
  EXPECT_EQ(WithFullStop("a/"), "a/.");      // "/" is 0x2F
  EXPECT_EQ(WithFullStop("a-"), "a-");       // "-" is 0x2D
  // An empty text has no last byte to look at and stays empty.
  EXPECT_EQ(WithFullStop(""), "");
}

// The catalogue the build made, chosen as a run of murlind-cli chooses it.
void SpeakIn(const char* language) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("LANGUAGE", language, 1);
  // Reads the variables set just above, so it has to come after them.
  std::setlocale(LC_ALL, "");
  ::bindtextdomain(kTextDomain, MURLIND_BUILD_LOCALEDIR);
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

class InLanguage : public ::testing::Test {
 protected:
  ~InLanguage() override {
    ::unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");
  }
};

TEST_F(InLanguage, DigitsAreGroupedByThree) {
  // Groups are counted from the right, so the first may be short: 1000 splits into 1 and 000. The
  // last case is the largest 64-bit value.
  const struct {
    std::uint64_t number;
    const char* russian;
    const char* english;
  } cases[] = {{0, "0", "0"},
               {999, "999", "999"},
               {1000, "1 000", "1,000"},
               {812345, "812 345", "812,345"},
               {1000000, "1 000 000", "1,000,000"},
               {18446744073709551615ull, "18 446 744 073 709 551 615", "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) {
    SpeakIn("ru");
    EXPECT_EQ(GroupDigits(c.number), c.russian);
    SpeakIn("en");
    EXPECT_EQ(GroupDigits(c.number), c.english);
  }
}

// The two numbers choose their forms separately. In Russian 21 takes the singular, but 11 and 111
// do not, because their last two digits are 11; 104 ends in 4 and takes the form of 2.
TEST_F(InLanguage, TheSummaryTakesTheFormOfEachNumber) {
  const struct {
    std::uint64_t learned, known;
    const char* russian;
    const char* english;
  } cases[] = {
      {812345, 187655, "выучено 812 345 новых фраз, 187 655 уже известны",
       "learned 812,345 new phrases, 187,655 already known"},
      {1, 1, "выучена 1 новая фраза, 1 уже известна", "learned 1 new phrase, 1 already known"},
      {2, 0, "выучены 2 новые фразы, 0 уже известны", "learned 2 new phrases, 0 already known"},
      {11, 21, "выучено 11 новых фраз, 21 уже известна", "learned 11 new phrases, 21 already known"},
      {104, 111, "выучены 104 новые фразы, 111 уже известны", "learned 104 new phrases, 111 already known"},
      {12, 5, "выучено 12 новых фраз, 5 уже известны", "learned 12 new phrases, 5 already known"},
  };
  for (const auto& c : cases) {
    SpeakIn("ru");
    EXPECT_EQ(LearnSummary(c.learned, c.known), c.russian);
    SpeakIn("en");
    EXPECT_EQ(LearnSummary(c.learned, c.known), c.english);
  }
}

TEST_F(InLanguage, IoErrorsAreTheWindowsInEnglish) {
  SpeakIn("en");
  EXPECT_EQ(IoErrorText(5), "File access denied");
  // Code 32 has no sentence of its own here, so the general text carries the number.
  EXPECT_EQ(IoErrorText(32), "I/O error 32");
  SpeakIn("ru");
  EXPECT_EQ(IoErrorText(5), "Нет доступа к файлу");
  EXPECT_EQ(IoErrorText(32), "Ошибка ввода-вывода 32");
}

}  // namespace
}  // namespace murlind::cli
