// SPDX-License-Identifier: GPL-3.0-or-later
// An open-addressing table from phrase text to its number of copies.
#include "core/text_copies.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/parallel_load.h"
#include "core/platform/system_calls.h"

namespace murlind {
namespace {

std::uint64_t Mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

std::uint64_t Load(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Zeroed memory straight from the system, in huge pages where it may: the
// table is read at random, and with small pages nearly every look-up would
// also miss the address translation.
void* MapZeroed(std::size_t bytes) {
  void* p = os::MapPages(bytes);
  if (!p) throw std::bad_alloc();
  os::AdviseHugePages(p, bytes);
  return p;
}

void Unmap(void* p, std::size_t bytes) {
  os::UnmapPages(p, bytes);
}

}  // namespace

std::uint64_t HashText(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(n) * 0xA0761D6478BD642Full);
  auto add = [&h](std::uint64_t w) {
    w *= 0x87C37B91114253D5ull;
    w = std::rotl(w, 31);
    w *= 0x4CF5AD432745937Full;
    h ^= w;
    h = std::rotl(h, 27) * 5 + 0x52DCE729;
  };
  for (; n >= 8; p += 8, n -= 8) add(Load(p));
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    add(w);
  }
  return Mix(h);
}

TextCopies::TextCopies(std::size_t texts) : texts_(texts) {
  // Filled to at most two thirds, so that probes stay short.
  const std::size_t slots = std::max<std::size_t>(16, texts + texts / 2 + 1);
  if (slots >= kNone) throw std::length_error("too many distinct phrases");
  slotCount_ = slots;
  slots_ = static_cast<std::uint64_t*>(MapZeroed(slotCount_ * sizeof *slots_));
  // A big table is filled at random by one thread: its pages are touched
  // on several threads first, so that the kernel's zeroing of them is shared.
  const std::size_t bytes = slotCount_ * sizeof *slots_;
  if (bytes < parallel_load::kWorthThreads) return;
  const unsigned threads = parallel_load::LoadThreads();
  constexpr std::size_t kPage = 4096 / sizeof *slots_;
  parallel_load::OnThreads(threads, [&](std::size_t k) {
    for (std::size_t i = slotCount_ * k / threads; i < slotCount_ * (k + 1) / threads; i += kPage)
      static_cast<volatile std::uint64_t*>(slots_)[i] = 0;
  });
}

TextCopies::~TextCopies() { Unmap(slots_, slotCount_ * sizeof *slots_); }

void TextCopies::AddCopyShared(Entry entry) noexcept {
  std::atomic_ref<std::uint64_t> slot(slots_[entry]);
  std::uint64_t old = slot.load(std::memory_order_relaxed);
  while ((old & kCopiesMask) >> kOffsetBits < 2 &&
         !slot.compare_exchange_weak(old, old + kOneCopy, std::memory_order_relaxed)) {
  }
}

void TextCopies::ClearCopies() noexcept {
  for (std::size_t i = 0; i < slotCount_; ++i) slots_[i] &= ~kCopiesMask;
}

}  // namespace murlind
