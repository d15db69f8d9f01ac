// SPDX-License-Identifier: GPL-3.0-or-later
// An open-addressing table from phrase text to its number of copies.
#include "core/phrase_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace murlind {
namespace {

// A slot's low 40 bits hold an entry number + 1 and its high 24 bits the hash's, so a probe can
// pass over a text with a different tag without reading it.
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

// Must be a power of two, since `mask_` picks the slot. 100 texts ask for 151 and get 256, so they
// fit without growing.
std::size_t TableSizeFor(std::size_t texts) {
  return std::bit_ceil(std::max<std::size_t>(16, texts + texts / 2 + 1));
}

}  // namespace

std::uint64_t HashText(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
  // The length goes in first because the last 1 to 7 bytes are padded with zeros: "a" and "a\0"
  // load the same word.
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

PhraseIndex::PhraseIndex(std::size_t texts) {
  slots_.assign(TableSizeFor(texts), 0);
  mask_ = slots_.size() - 1;
  entries_.reserve(texts);
}

// Needs a free slot and an entry not yet placed. The + 1 keeps entry 0 from reading as free.
void PhraseIndex::Place(std::uint64_t hash, Entry entry) {
  std::size_t i = hash & mask_;
  while (slots_[i] != 0) i = (i + 1) & mask_;
  slots_[i] = (hash & ~kEntryMask) | (entry + 1);
}

void PhraseIndex::Grow() {
  slots_.assign(slots_.size() * 2, 0);
  mask_ = slots_.size() - 1;
  // Slots lack the hash's middle bits, so each text is hashed again and must still be alive.
  for (Entry e = 0; e < entries_.size(); ++e) Place(HashText({entries_[e].data, entries_[e].size}), e);
}

PhraseIndex::Entry PhraseIndex::Find(std::string_view text) {
  const std::uint64_t hash = HashText(text);
  const std::uint64_t tag = hash & ~kEntryMask;
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const std::uint64_t slot = slots_[i];
    // Entries are never removed, so a free slot proves the text absent.
    if (slot == 0) break;
    if ((slot & ~kEntryMask) != tag) continue;
    const Entry e = (slot & kEntryMask) - 1;
    const Text& t = entries_[e];
    if (t.size == text.size() && (t.size == 0 || std::memcmp(t.data, text.data(), t.size) == 0)) return e;
  }
  if (entries_.size() >= kEntryMask) throw std::length_error("too many distinct phrases");
  const Entry e = entries_.size();
  // May move the entries, ending references got from `copies`.
  entries_.push_back({text.data(), text.size(), 0});
  // Kept at most two thirds full, so that probes stay short.
  if (entries_.size() * 3 > slots_.size() * 2) {
    // Places the new entry too, as it is already in `entries_`.
    Grow();
  } else {
    Place(hash, e);
  }
  return e;
}

}  // namespace murlind
