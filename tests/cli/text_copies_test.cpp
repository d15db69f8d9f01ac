// SPDX-License-Identifier: GPL-3.0-or-later
// The table of copies a batch learn decides with: one entry per distinct
// text however many threads add at once, copies counted up to two, and texts
// compared up to their CR and no further.

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/text_copies.h"

namespace murlind {
namespace {

// Texts each ended by a CR, as a batch holds them, and where each starts.
struct Texts {
  std::string bytes;
  std::vector<std::size_t> offsets;
  void Add(std::string_view text) {
    offsets.push_back(bytes.size());
    bytes.append(text).append("\r\n");
  }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(bytes).substr(offsets[i], bytes.find('\r', offsets[i]) - offsets[i]);
  }
};

TEST(TextCopies, ComparesUpToTheCrAndNoFurther) {
  // The CR is the block's last byte, as a text at the end of a batch may
  // be: a longer text must not be compared past it (the sanitizer build
  // would see the read).
  const std::unique_ptr<char[]> stored(new char[4]);
  std::memcpy(stored.get(), "abc\r", 4);
  EXPECT_TRUE(SameText(stored.get(), "abc"));
  EXPECT_FALSE(SameText(stored.get(), "ab"));
  EXPECT_FALSE(SameText(stored.get(), "abcd"));
  EXPECT_FALSE(SameText(stored.get(), "abcdefghijklmnop"));
  EXPECT_FALSE(SameText(stored.get(), "abd"));
  EXPECT_FALSE(SameText(stored.get(), ""));
  const std::unique_ptr<char[]> empty(new char[1]{'\r'});
  EXPECT_TRUE(SameText(empty.get(), ""));
  EXPECT_FALSE(SameText(empty.get(), "a"));
}

TEST(TextCopies, EqualTextsShareAnEntryAndCopiesStopAtTwo) {
  Texts texts;
  for (const char* t : {"a", "b", "a", "", "ab", "", "a"}) texts.Add(t);
  TextCopies table(texts.offsets.size());
  std::vector<TextCopies::Entry> entries;
  for (std::size_t i = 0; i < texts.offsets.size(); ++i)
    entries.push_back(table.Add(texts[i], HashText(texts[i]), texts.offsets[i], texts.bytes.data()));
  EXPECT_EQ(entries[0], entries[2]);
  EXPECT_EQ(entries[0], entries[6]);
  EXPECT_EQ(entries[3], entries[5]);
  EXPECT_EQ((std::set<TextCopies::Entry>(entries.begin(), entries.end()).size()), 4u);
  EXPECT_EQ(table.Find("ab", HashText("ab"), texts.bytes.data()), entries[4]);
  EXPECT_EQ(table.Find("abc", HashText("abc"), texts.bytes.data()), TextCopies::kNone);

  EXPECT_EQ(table.copies(entries[0]), 0u) << "an entry is made with no copies";
  table.AddCopy(entries[0]);
  EXPECT_EQ(table.copies(entries[0]), 1u);
  for (int i = 0; i < 3; ++i) table.AddCopyShared(entries[0]);
  EXPECT_EQ(table.copies(entries[0]), 2u);
  EXPECT_EQ(table.copies(entries[1]), 0u) << "a copy of one text is no copy of another";
  table.ClearCopies();
  EXPECT_EQ(table.copies(entries[0]), 0u);
  EXPECT_EQ(table.Find("a", HashText("a"), texts.bytes.data()), entries[0]) << "the texts stay";
}

// Threads adding the same texts in different orders, and counting copies of
// them at once: one entry per distinct text, each found again afterwards,
// and the copies of a text counted by all threads reach two and stop there.
TEST(TextCopies, ThreadsAddingAtOnceGiveOneEntryPerText) {
  constexpr std::size_t kDistinct = std::size_t{1} << 16, kThreads = 8;
  Texts texts;
  for (std::size_t i = 0; i < kDistinct; ++i) texts.Add("строка " + std::to_string(i));
  TextCopies table(kDistinct);
  std::vector<std::vector<TextCopies::Entry>> got(kThreads, std::vector<TextCopies::Entry>(kDistinct));
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < kThreads; ++k) {
    threads.emplace_back([&, k] {
      for (std::size_t j = 0; j < kDistinct; ++j) {
        // An odd step through a power of two: each thread all texts, in its own order.
        const std::size_t i = (j * (2 * k + 1) + k * 7919) % kDistinct;
        got[k][i] = table.Add(texts[i], HashText(texts[i]), texts.offsets[i], texts.bytes.data());
        table.AddCopyShared(got[k][i]);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<TextCopies::Entry> distinct;
  for (std::size_t i = 0; i < kDistinct; ++i) {
    for (std::size_t k = 1; k < kThreads; ++k) ASSERT_EQ(got[k][i], got[0][i]) << i;
    distinct.insert(got[0][i]);
    ASSERT_EQ(table.Find(texts[i], HashText(texts[i]), texts.bytes.data()), got[0][i]);
    ASSERT_EQ(table.copies(got[0][i]), 2u);
  }
  EXPECT_EQ(distinct.size(), kDistinct);
}

TEST(TextCopies, TooManyTextsForItsEntriesAreRefused) {
  EXPECT_THROW(TextCopies(std::size_t{3} << 30), std::length_error);
}

}  // namespace
}  // namespace murlind
