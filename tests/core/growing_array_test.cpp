// SPDX-License-Identifier: GPL-3.0-or-later
// The array the phrase bytes and offsets live in: it keeps what it holds as
// it grows, its new room is zero, and a growth that cannot be had changes
// nothing.

#include <cstdint>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "core/growing_array.h"

namespace murlind {
namespace {

TEST(GrowingArray, KeepsItsValuesThroughManyGrowths) {
  GrowingArray<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 1'000'000; ++i) values.PushBack(i * 7);
  ASSERT_EQ(values.size(), 1'000'000u);
  for (std::uint64_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 7) << i;

  GrowingArray<char> bytes;
  const std::string chunk(5000, 'x');
  for (int i = 0; i < 100; ++i) bytes.Append(chunk.data(), chunk.size());
  bytes.PushBack('!');
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), [&] {
    std::string all;
    for (int i = 0; i < 100; ++i) all += chunk;
    return all + "!";
  }());
}

TEST(GrowingArray, RoomThatCannotBeHadThrowsAndChangesNothing) {
  GrowingArray<char> bytes;
  bytes.Append("abc", 3);
  const std::size_t capacity = bytes.capacity();
  // More than any address space holds, on 32 bits as on 64.
  EXPECT_THROW(bytes.Reserve(static_cast<std::size_t>(-1) - 65536), std::bad_alloc);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), "abc");
  EXPECT_EQ(bytes.capacity(), capacity);
  GrowingArray<std::uint64_t> offsets;
  EXPECT_THROW(offsets.Reserve(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
  EXPECT_TRUE(offsets.empty());
}

// The signatures take their room as zero without clearing it.
TEST(GrowingArray, RoomNeverHeldIsZero) {
  GrowingArray<std::uint64_t> values;
  // Small growths, and ones past the size that asks for large pages.
  for (const std::size_t n : {std::size_t{1}, std::size_t{5000}, std::size_t{1} << 20, std::size_t{3} << 20}) {
    const std::size_t held = values.size();
    while (values.size() < values.capacity()) values.PushBack(~std::uint64_t{0});
    const std::size_t full = values.size();
    values.Reserve(full + n);
    ASSERT_GE(values.capacity(), full + n);
    for (std::size_t i = 0; i < full; ++i) ASSERT_EQ(values[i], ~std::uint64_t{0}) << i << " after " << held;
    for (std::size_t i = full; i < values.capacity(); ++i) ASSERT_EQ(values.data()[i], 0u) << i << " of " << n;
  }
}

TEST(GrowingArray, MovesWithoutCopying) {
  GrowingArray<char> bytes;
  bytes.Append("abc", 3);
  const char* data = bytes.data();
  GrowingArray<char> moved(std::move(bytes));
  EXPECT_EQ(moved.data(), data);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_TRUE(bytes.empty());
  bytes = std::move(moved);
  EXPECT_EQ(bytes.data(), data);
}

}  // namespace
}  // namespace murlind
