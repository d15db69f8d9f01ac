// SPDX-License-Identifier: GPL-3.0-or-later
// An open-addressing table from phrase text to its number of copies.
#include "core/text_copies.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/platform/system_calls.h"

namespace murlind {
namespace {

constexpr int kEntryBits = 40;
constexpr std::uint64_t kEntryMask = (std::uint64_t{1} << kEntryBits) - 1;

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

std::size_t SlotsFor(std::size_t texts) { return std::bit_ceil(std::max<std::size_t>(16, texts + texts / 2 + 1)); }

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

TextCopies::TextCopies(std::size_t texts) { Resize(SlotsFor(texts), std::max<std::size_t>(texts, 16)); }

TextCopies::~TextCopies() {
  Unmap(slots_, slotCount_ * sizeof *slots_);
  Unmap(entries_, capacity_ * sizeof *entries_);
}

void TextCopies::Resize(std::size_t slots, std::size_t entries) {
  auto* newEntries = static_cast<Text*>(MapZeroed(entries * sizeof(Text)));
  std::uint64_t* newSlots;
  try {
    newSlots = static_cast<std::uint64_t*>(MapZeroed(slots * sizeof(std::uint64_t)));
  } catch (...) {
    Unmap(newEntries, entries * sizeof(Text));
    throw;
  }
  if (size_ > 0) std::memcpy(static_cast<void*>(newEntries), entries_, size_ * sizeof(Text));
  Unmap(slots_, slotCount_ * sizeof *slots_);
  Unmap(entries_, capacity_ * sizeof *entries_);
  slots_ = newSlots;
  slotCount_ = slots;
  mask_ = slots - 1;
  entries_ = newEntries;
  capacity_ = entries;
  for (Entry e = 0; e < size_; ++e) Place(HashText({entries_[e].data, entries_[e].size}), e);
}

void TextCopies::Place(std::uint64_t hash, Entry entry) {
  std::size_t i = hash & mask_;
  while (slots_[i] != 0) i = (i + 1) & mask_;
  slots_[i] = (hash & ~kEntryMask) | (entry + 1);
}

void TextCopies::Prefetch(std::uint64_t hash) const noexcept { __builtin_prefetch(slots_ + (hash & mask_)); }

void TextCopies::PrefetchEntry(std::uint64_t hash) const noexcept {
  const std::uint64_t slot = slots_[hash & mask_];
  if (slot != 0 && (slot & ~kEntryMask) == (hash & ~kEntryMask)) {
    const Text& t = entries_[(slot & kEntryMask) - 1];
    __builtin_prefetch(&t);
  }
}

TextCopies::Entry TextCopies::Find(std::string_view text, std::uint64_t hash) {
  const std::uint64_t tag = hash & ~kEntryMask;
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) break;
    if ((slot & ~kEntryMask) != tag) continue;
    const Entry e = (slot & kEntryMask) - 1;
    const Text& t = entries_[e];
    if (t.size == text.size() && (t.size == 0 || std::memcmp(t.data, text.data(), t.size) == 0)) return e;
  }
  if (size_ >= kEntryMask) throw std::length_error("too many distinct phrases");
  // Kept at most two thirds full, so that probes stay short.
  if (size_ == capacity_ || (size_ + 1) * 3 > slotCount_ * 2) Resize(slotCount_ * 2, capacity_ * 2);
  const Entry e = size_++;
  entries_[e] = {text.data(), text.size(), 0};
  Place(hash, e);
  return e;
}

}  // namespace murlind
