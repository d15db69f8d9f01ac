// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt-free Windows-1251 converter against iconv, byte by byte, and its
// handling of text that is not valid UTF-8.

#include <string>

#include <gtest/gtest.h>

#include "cli/utf8_cp1251.h"
#include "tests/cli/iconv_text.h"

namespace murlind::cli {
namespace {

using testing::Iconv;

// Checks the Windows-1251 converter from three sides: each byte goes to UTF-8 and back, the basic
// plane is searched for the characters the table holds, and a list of strings runs through both
// decoders. The strict one returns the offset of the first bad sequence, or npos; the lenient one
// writes a question mark for each bad byte and goes on.
TEST(Cp1251Table, EveryByteMatchesIconvAndComesBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string utf8;
    AppendUtf8(utf8, byte);
    if (b == 0x98) {
      // The code page leaves it free; the window's decoder gives it U+0098.
      EXPECT_EQ(utf8, "\xC2\x98");
    } else {
      EXPECT_EQ(std::optional<std::string>(utf8), Iconv("WINDOWS-1251", "UTF-8", byte)) << "byte " << b;
    }
    std::string back;
    EXPECT_EQ(AppendCp1251(back, utf8), std::string::npos);
    EXPECT_EQ(back, byte) << "byte " << b;
    EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(static_cast<unsigned char>(b))), b);
  }
}

TEST(Cp1251Table, EveryOtherCharacterOfTheBasicPlaneBecomesAQuestionMark) {
  int held = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const unsigned char byte = UnicodeToCp1251(c);
    // A question mark means the table lacks the character, except for the question mark itself,
    // which must be counted.
    if (byte == '?' && c != '?') continue;
    ++held;
    EXPECT_EQ(Cp1251ToUnicode(byte), c);
  }
  // The round trip above lets no two characters share a byte, so 256 held characters means each
  // byte value is used exactly once.
  EXPECT_EQ(held, 256);
}

struct DecodeCase {
  const char* name;
  std::string utf8;
  std::string strict;       // what is appended before the stop
  std::size_t stop;         // offset of the first invalid byte, or npos
  std::string lenient;
};

class Utf8Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, StrictStopsAtTheBadByteLenientMarksIt) {
  const DecodeCase& c = GetParam();
  // The "<" shows that the converter appends to the string and leaves earlier content alone, even
  // when it stops at once.
  std::string strict = "<";
  EXPECT_EQ(AppendCp1251(strict, c.utf8), c.stop);
  EXPECT_EQ(strict, "<" + c.strict);
  std::string lenient;
  AppendCp1251Lenient(lenient, c.utf8);
  EXPECT_EQ(lenient, c.lenient);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(
        DecodeCase{"Cyrillic", "кот Ёж", "\xEA\xEE\xF2 \xA8\xE6", std::string::npos, "\xEA\xEE\xF2 \xA8\xE6"},
        DecodeCase{"LongAsciiRun", std::string(37, 'a') + "ж", std::string(37, 'a') + "\xE6", std::string::npos,
                   std::string(37, 'a') + "\xE6"},
        DecodeCase{"OutsideTheCodePage", "日本 €", "?? \x88", std::string::npos, "?? \x88"},
        DecodeCase{"FourByteCharacterIsOneQuestionMark", "a\xF0\x9F\x98\x80" "b", "a?b", std::string::npos, "a?b"},
        DecodeCase{"NulIsText", std::string("a\0b", 3), std::string("a\0b", 3), std::string::npos,
                   std::string("a\0b", 3)},
        DecodeCase{"LoneContinuation", "ab\x80" "c", "ab", 2, "ab?c"},
        DecodeCase{"TruncatedAtTheEnd", "ab\xD0", "ab", 2, "ab?"},
        DecodeCase{"TruncatedBeforeAscii", "\xE2\x82" "x", "", 0, "??x"},
        DecodeCase{"OverlongSlash", "\xC0\xAF", "", 0, "??"},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", "", 0, "???"},
        DecodeCase{"Surrogate", "\xED\xA0\x80", "", 0, "???"},
        DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", "", 0, "????"},
        DecodeCase{"Latin1Byte", "caf\xE9", "caf", 3, "caf?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::cli
