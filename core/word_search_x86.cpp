// The sweep with SSE2, which every x86-64 processor has, and with AVX2,
// compiled for that set alone and taken only where the processor has it.

#include "core/word_search_x86.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "core/word_search_kernel.h"

namespace murlind::search {
namespace {

// Supplies the byte comparisons behind the word sweep in two widths, 16 bytes at a time and 32,
// and the entry points that run the sweep with them. An entry point picks a sweep by the word's
// `byNode` flag and length; the sweep asks for a 64-bit mask of candidate starts, then has the
// whole word compared at those that need it. A sweep's progress stays in its `Sweep`, so
// successive calls with a growing `until` continue where the last one stopped.
struct Sse2 {
  using Splat = unsigned char;  // broadcast where used; the loop hoists it
  static Splat Splat1(unsigned char c) { return c; }
  static std::uint64_t Eq16(const char* p, Splat v) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(v)))));
  }
  static std::uint64_t Both16(const char* a, Splat va, const char* b, Splat vb) {
    const __m128i x = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), _mm_set1_epi8(static_cast<char>(va)));
    const __m128i y = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), _mm_set1_epi8(static_cast<char>(vb)));
    // A bit survives only if both probe bytes match for the same start, since a and b are offset
    // from that start by each probe's place in the word.
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_and_si128(x, y)));
  }
  static std::uint64_t Mask(const char* p, Splat v) {
    // Bit j stands for the start p + j: a match at p + 35 is bit 3 of the third load, shifted by
    // 32 to bit 35.
    return Eq16(p, v) | Eq16(p + 16, v) << 16 | Eq16(p + 32, v) << 32 | Eq16(p + 48, v) << 48;
  }
  static std::uint64_t Mask(const char* a, Splat va, const char* b, Splat vb) {
    return Both16(a, va, b, vb) | Both16(a + 16, va, b + 16, vb) << 16 | Both16(a + 32, va, b + 32, vb) << 32 |
           Both16(a + 48, va, b + 48, vb) << 48;
  }
  // The m bytes of text equal the word's; `room` bytes of text can be read.
  static bool SameWord(const char* text, const char* word, std::uint64_t m, std::uint64_t room) {
    // A full load near the buffer's end would read past it, so there memcmp touches just the m
    // bytes.
    if (m > 16 || room < 16) return std::memcmp(text, word, m) == 0;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
    const auto eq = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    // The load also compares bytes behind the word, which must not count: for m = 3, need is 0b111
    // and the other 13 results are ignored.
    const std::uint32_t need = (std::uint32_t{1} << m) - 1;
    return (eq & need) == need;
  }
};

struct Avx2 {
  using Splat = unsigned char;
  static Splat Splat1(unsigned char c) { return c; }
  [[gnu::target("avx2")]] static std::uint64_t Eq32(const char* p, Splat v) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Bit 31 makes movemask's int negative; without the unsigned cast, widening would set the
    // upper 32 bits and give false matches in Mask's other half.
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
    // Shifted in 64 bits because m may be 32, where a 32-bit shift is undefined; the cast then
    // leaves all 32 bits set.
    const auto need = static_cast<std::uint32_t>((std::uint64_t{1} << m) - 1);
    return (eq & need) == need;
  }
};

}  // namespace

void SweepSse2(Sweep& s, const Haystack& h, std::uint64_t until) {
  if (s.byNode) {
    switch (s.length) {
      case 1: return ScanNodes<Sse2, 1>(s, h, until);
      case 2: return ScanNodes<Sse2, 2>(s, h, until);
      case 3: return ScanNodes<Sse2, 3>(s, h, until);
      case 4: return ScanNodes<Sse2, 4>(s, h, until);
      default: return ScanNodes<Sse2, 0>(s, h, until);
    }
  }
  // A one-byte word has a single byte to probe, so one comparison per start decides the match.
  if (s.length == 1) {
    SweepWord<Sse2, true>(s, h, until);
  } else {
    SweepWord<Sse2, false>(s, h, until);
  }
}

// Carries the AVX2 target itself so that the always-inlined sweep and the operations above can be
// inlined into it.
[[gnu::target("avx2")]] void SweepAvx2(Sweep& s, const Haystack& h, std::uint64_t until) {
  if (s.byNode) {
    switch (s.length) {
      case 1: return ScanNodes<Avx2, 1>(s, h, until);
      case 2: return ScanNodes<Avx2, 2>(s, h, until);
      case 3: return ScanNodes<Avx2, 3>(s, h, until);
      case 4: return ScanNodes<Avx2, 4>(s, h, until);
      default: return ScanNodes<Avx2, 0>(s, h, until);
    }
  }
  if (s.length == 1) {
    SweepWord<Avx2, true>(s, h, until);
  } else {
    SweepWord<Avx2, false>(s, h, until);
  }
}

bool HasAvx2() noexcept {
  // The processor is asked once, on the first call; later calls read the stored answer, and the
  // static's initialization is thread-safe.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace murlind::search

#endif
