// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep with SSE2 and with AVX2, each compiled for its set alone and
// taken only where the processor has it (SSE2: every x86-64 processor, and
// most 32-bit ones).

#include "core/search/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "core/search/sweep.h"

namespace murlind::search {
namespace {

// The policy SweepWith takes for SSE2: 64 positions are tested per Mask call and come back as one
// word, bit i for the byte at offset i, the same form Avx2 gives, so one sweep template serves
// both.
struct Sse2 {
  using Splat = unsigned char;  // broadcast where used; the loop hoists it
  static Splat Splat1(unsigned char c) { return c; }
  [[gnu::target("sse2")]] static std::uint64_t Eq16(const char* p, Splat v) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(v)))));
  }
  // The two comparisons are joined before the movemask, so a bit is set only where a[i] is va and
  // b[i] is vb, at the price of one mask extraction instead of two.
  [[gnu::target("sse2")]] static std::uint64_t Both16(const char* a, Splat va, const char* b, Splat vb) {
    const __m128i x = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), _mm_set1_epi8(static_cast<char>(va)));
    const __m128i y = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), _mm_set1_epi8(static_cast<char>(vb)));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_and_si128(x, y)));
  }
  // Reads 64 bytes from p whatever it finds, so the caller must have that many left. A match at
  // p[35] is bit 3 of the third load, shifted by 32 to bit 35.
  [[gnu::target("sse2")]] static std::uint64_t Mask(const char* p, Splat v) {
    return Eq16(p, v) | Eq16(p + 16, v) << 16 | Eq16(p + 32, v) << 32 | Eq16(p + 48, v) << 48;
  }
  [[gnu::target("sse2")]] static std::uint64_t Mask(const char* a, Splat va, const char* b, Splat vb) {
    return Both16(a, va, b, vb) | Both16(a + 16, va, b + 16, vb) << 16 | Both16(a + 32, va, b + 32, vb) << 32 |
           Both16(a + 48, va, b + 48, vb) << 48;
  }
  // The m bytes of text equal the word's; `room` bytes of text can be read.
  [[gnu::target("sse2")]] static bool SameWord(const char* text, const char* word, std::uint64_t m, std::uint64_t room) {
    if (m > 16 || room < 16) return std::memcmp(text, word, m) == 0;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // This load takes 16 bytes however short the word is, so the word's storage must be readable
    // that far; `room` speaks only for the text.
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
    const auto eq = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    // Bits past the word's end are ignored: for m = 3 need is 0b111. At m = 16 the shift still
    // fits 32 bits and gives 0xFFFF.
    const std::uint32_t need = (std::uint32_t{1} << m) - 1;
    return (eq & need) == need;
  }
};

struct Avx2 {
  using Splat = unsigned char;
  // A plain byte needs no target attribute here, whereas a returned __m256i would tie this
  // function and its callers to AVX2's calling convention.
  static Splat Splat1(unsigned char c) { return c; }
  [[gnu::target("avx2")]] static std::uint64_t Eq32(const char* p, Splat v) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // The movemask is an int, negative when byte 31 matches. Going through uint32_t keeps its sign
    // from filling the upper half of the 64-bit mask, where Mask puts the second load.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(v)))));
  }
  [[gnu::target("avx2")]] static std::uint64_t Both32(const char* a, Splat va, const char* b, Splat vb) {
    const __m256i x = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), _mm256_set1_epi8(static_cast<char>(va)));
    const __m256i y = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), _mm256_set1_epi8(static_cast<char>(vb)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(x, y)));
  }
  [[gnu::target("avx2")]] static std::uint64_t Mask(const char* p, Splat v) { return Eq32(p, v) | Eq32(p + 32, v) << 32; }
  [[gnu::target("avx2")]] static std::uint64_t Mask(const char* a, Splat va, const char* b, Splat vb) {
    return Both32(a, va, b, vb) | Both32(a + 32, va, b + 32, vb) << 32;
  }
  [[gnu::target("avx2")]] static bool SameWord(const char* text, const char* word, std::uint64_t m,
                                               std::uint64_t room) {
    if (m > 32 || room < 32) return std::memcmp(text, word, m) == 0;
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word));
    const auto eq = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)));
    // Shifted in 64 bits because m may be 32, and a 32-bit shift by 32 is undefined; here it gives
    // all 32 bits set.
    const auto need = static_cast<std::uint32_t>((std::uint64_t{1} << m) - 1);
    return (eq & need) == need;
  }
};

}  // namespace

[[gnu::target("sse2")]] void SweepSse2(Sweep& s, const Haystack& h, std::uint64_t until) {
  SweepWith<Sse2>(s, h, until);
}

[[gnu::target("avx2")]] void SweepAvx2(Sweep& s, const Haystack& h, std::uint64_t until) {
  SweepWith<Avx2>(s, h, until);
}

// Looks for up to eight members in one pass. Bit k of a table entry stands for member k, and a
// position is a candidate for k when the low and high nibbles of its byte and of the next byte all
// keep that bit. TryCandidate then takes each candidate.
[[gnu::target("avx2")]] void SweepGroupAvx2(Group& g, const Haystack& h, std::uint64_t until) {
  const char* const b = h.bytes;
  // Aligned loads, so the tables must lie on 32-byte boundaries. The shuffle looks up within each
  // 16-byte lane, so both halves of a table must hold the same 16 entries.
  const __m256i lo0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.lo0));
  const __m256i hi0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.hi0));
  const __m256i lo1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.lo1));
  const __m256i hi1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.hi1));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  // With size 100 this is 68: the last vector step starts at 67 at the latest, and its second load
  // ends at byte 99.
  const std::uint64_t safeEnd = h.size >= 33 ? h.size - 32 : 0;  // both loads stay inside the buffer
  alignas(32) unsigned char words[32];
  std::uint64_t r = g.pos;
  while (r < until) {
    const std::uint64_t count = until - r < 32 ? until - r : 32;
    std::uint32_t any;
    if (r < safeEnd) [[likely]] {
      const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + r));
      const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + r + 1));
      // There is no shift of single bytes, so the 16-bit one drags in bits of the neighbouring
      // byte, which the nibble mask clears. The low index is masked too, since the shuffle returns
      // zero for an index with its high bit set.
      const __m256i m0 = _mm256_and_si256(_mm256_shuffle_epi8(lo0, _mm256_and_si256(x0, nibble)),
                                          _mm256_shuffle_epi8(hi0, _mm256_and_si256(_mm256_srli_epi16(x0, 4), nibble)));
      const __m256i m1 = _mm256_and_si256(_mm256_shuffle_epi8(lo1, _mm256_and_si256(x1, nibble)),
                                          _mm256_shuffle_epi8(hi1, _mm256_and_si256(_mm256_srli_epi16(x1, 4), nibble)));
      const __m256i m = _mm256_and_si256(m0, m1);
      any = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256())));
      // Drops positions at or past `until`, left for the next call: with 5 to go the mask is 0x1F.
      // A full 32 skips this, as that shift would be undefined.
      if (count < 32) any &= (std::uint32_t{1} << count) - 1;
      if (any) _mm256_store_si256(reinterpret_cast<__m256i*>(words), m);
    } else {
      any = 0;
      for (std::uint64_t j = 0; j < count; ++j) {
        const auto x0 = static_cast<unsigned char>(b[r + j]);
        // The byte after the buffer's last counts as zero, so the last position is still tested
        // without reading past the end.
        const auto x1 = r + j + 1 < h.size ? static_cast<unsigned char>(b[r + j + 1]) : 0;
        words[j] = g.lo0[x0 & 15] & g.hi0[x0 >> 4] & g.lo1[x1 & 15] & g.hi1[x1 >> 4];
        if (words[j]) any |= std::uint32_t{1} << j;
      }
    }
    // Lowest bit first, so each member meets its candidates in ascending order. With r = 64, j = 5
    // and an anchor of 2, the candidate starts at 67.
    while (any) {
      const auto j = static_cast<unsigned>(std::countr_zero(any));
      any &= any - 1;
      for (unsigned bits = words[j]; bits; bits &= bits - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(bits));
        TryCandidate<Avx2>(*g.member[k], r + j - g.anchor[k], h);
      }
    }
    r += count;
  }
  // As count is cut to what remains, r ends exactly at `until`, and the next call resumes there. A
  // pair straddling that border was tested here, since x1 may read beyond `until`.
  g.pos = r;
}

bool HasSse2() noexcept {
  static const bool has = __builtin_cpu_supports("sse2");
  return has;
}

// The processor is asked once, at the first call; the static's initialization is thread-safe, so
// searches on several threads may call this together.
bool HasAvx2() noexcept {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace murlind::search

#endif
