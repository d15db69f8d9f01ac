// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 <-> UTF-8 through two flat tables.
#include "cli/utf8_cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/cp1251_table.h"

namespace murlind::cli {
namespace {

// The characters of bytes 0x80 ... 0xFF, from the one table the window uses too.
constexpr const auto& kUpper = kCp1251Upper;

// Every character the code page holds lies below this.
constexpr char32_t kTableEnd = 0x2200;

struct Tables {
  std::array<unsigned char, kTableEnd> toByte{};
  struct Utf8 {
    unsigned char size;
    char bytes[3];
  };
  std::array<Utf8, 256> toUtf8{};

  Tables() {
    toByte.fill('?');
    for (unsigned b = 0; b < 256; ++b) {
      const char32_t c = b < 0x80 ? b : kUpper[b - 0x80];
      toByte[c] = static_cast<unsigned char>(b);
      Utf8& u = toUtf8[b];
      if (c < 0x80) {
        u = {1, {static_cast<char>(c), 0, 0}};
      } else if (c < 0x800) {
        u = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
      } else {
        u = {3,
             {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))}};
      }
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The byte of the character that a two-byte sequence starting with 0xD0 or
// 0xD1 holds (the Cyrillic block), by (lead & 1) << 6 | (continuation & 0x3F).
struct CyrillicTable {
  std::array<unsigned char, 128> byte{};
  CyrillicTable() {
    for (unsigned i = 0; i < 128; ++i) byte[i] = TheTables().toByte[0x400 + i];
  }
};

// The sequence at in[i] in general: a character's byte, or none when it is
// not valid UTF-8. `len` gets its length.
bool DecodeOne(const unsigned char* in, std::size_t left, unsigned char& byte, std::size_t& len) {
  const auto& toByte = TheTables().toByte;
  const unsigned char b = in[0];
  char32_t c;
  if (b < 0x80) {
    c = b;
    len = 1;
  } else if (b >= 0xC2 && b <= 0xDF && left >= 2 && Continuation(in[1])) {
    c = (static_cast<char32_t>(b & 0x1F) << 6) | (in[1] & 0x3F);
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF && left >= 3 && Continuation(in[1]) && Continuation(in[2]) &&
             (b != 0xE0 || in[1] >= 0xA0) &&  // not overlong
             (b != 0xED || in[1] < 0xA0)) {   // not a surrogate
    c = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(in[1] & 0x3F) << 6) | (in[2] & 0x3F);
    len = 3;
  } else if (b >= 0xF0 && b <= 0xF4 && left >= 4 && Continuation(in[1]) && Continuation(in[2]) &&
             Continuation(in[3]) && (b != 0xF0 || in[1] >= 0x90) && (b != 0xF4 || in[1] < 0x90)) {
    c = 0x10000;  // beyond every character of the code page
    len = 4;
  } else {
    return false;
  }
  byte = c < kTableEnd ? toByte[c] : '?';
  return true;
}

// Decodes from `in` into `out`, which may be `in` itself: the output never
// runs ahead of the input. Stops at the first invalid byte, or replaces it
// with "?" when `lenient`. Returns the number of input bytes consumed;
// `written` gets the output size.
std::size_t Decode(const unsigned char* in, std::size_t size, unsigned char* out, std::size_t& written,
                   bool lenient) {
  static const CyrillicTable cyrillic;
  std::size_t i = 0;
  unsigned char* o = out;
  for (;;) {
    // ASCII and Cyrillic, the bulk of Russian text, without a branch on
    // which of the two comes next.
    while (i + 1 < size) {
      const unsigned char b = in[i], c = in[i + 1];
      const bool ascii = b < 0x80;
      const bool pair = (b & 0xFE) == 0xD0 && (c & 0xC0) == 0x80;
      if (!(ascii | pair)) break;
      *o++ = ascii ? b : cyrillic.byte[((b & 1u) << 6) | (c & 0x3Fu)];
      i += ascii ? 1 : 2;
    }
    if (i >= size) break;
    unsigned char byte;
    std::size_t len;
    if (DecodeOne(in + i, size - i, byte, len)) {
      *o++ = byte;
      i += len;
    } else if (lenient) {
      *o++ = '?';
      ++i;
    } else {
      break;
    }
  }
  written = static_cast<std::size_t>(o - out);
  return i;
}

std::size_t AppendDecoded(std::string& out, std::string_view utf8, bool lenient) {
  const std::size_t old = out.size();
  out.resize(old + utf8.size());
  std::size_t written = 0;
  const std::size_t used = Decode(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                                  reinterpret_cast<unsigned char*>(out.data() + old), written, lenient);
  out.resize(old + written);
  return used;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) noexcept { return byte < 0x80 ? byte : kUpper[byte - 0x80]; }

unsigned char UnicodeToCp1251(char32_t character) noexcept {
  return character < kTableEnd ? TheTables().toByte[character] : '?';
}

void AppendUtf8(std::string& out, std::string_view cp1251) {
  const auto& toUtf8 = TheTables().toUtf8;
  std::size_t o = out.size();
  out.resize(o + 3 * cp1251.size());
  char* p = out.data();
  for (char ch : cp1251) {
    const auto& u = toUtf8[static_cast<unsigned char>(ch)];
    p[o] = u.bytes[0];
    p[o + 1] = u.bytes[1];
    p[o + 2] = u.bytes[2];
    o += u.size;
  }
  out.resize(o);
}

std::size_t AppendCp1251(std::string& out, std::string_view utf8) {
  const std::size_t used = AppendDecoded(out, utf8, false);
  return used == utf8.size() ? std::string_view::npos : used;
}

void AppendCp1251Lenient(std::string& out, std::string_view utf8) { AppendDecoded(out, utf8, true); }

std::size_t DecodeTo(const char* utf8, std::size_t size, char* out, std::size_t& written) {
  const std::size_t used = Decode(reinterpret_cast<const unsigned char*>(utf8), size,
                                  reinterpret_cast<unsigned char*>(out), written, false);
  return used == size ? std::string_view::npos : used;
}

}  // namespace murlind::cli
