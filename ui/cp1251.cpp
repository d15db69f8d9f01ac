// SPDX-License-Identifier: GPL-3.0-or-later
// Converting between Windows-1251 bytes and Qt's text.
#include "ui/cp1251.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/cp1251_table.h"

namespace murlind::ui {
namespace {

struct Table {
  std::array<char16_t, 256> toUnicode{};
  // Byte + 1 for every UTF-16 unit Windows-1251 holds, 0 elsewhere: a flat
  // table, because a pasted megabyte is checked character by character.
  std::array<std::uint16_t, 65536> toByte{};

  // From the core's table, not Qt's codecs: those need ICU, which the
  // Windows build has not.
  Table() {
    for (int b = 0; b < 256; ++b) {
      const char16_t character = Cp1251Character(static_cast<unsigned char>(b));
      toUnicode[static_cast<std::size_t>(b)] = character;
      toByte[character] = static_cast<std::uint16_t>(b + 1);
    }
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

template <class OnChar>
void ForEachCharacter(QStringView text, OnChar onChar) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      onChar(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else {
      onChar(static_cast<char32_t>(c.unicode()));
    }
  }
}

}  // namespace

std::optional<unsigned char> Cp1251Byte(char32_t character) {
  if (character > 0xFFFF) return std::nullopt;
  const std::uint16_t entry = TheTable().toByte[character];
  if (entry == 0) return std::nullopt;
  return static_cast<unsigned char>(entry - 1);
}

std::string ToCp1251(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  ForEachCharacter(text, [&](char32_t c) {
    bytes.push_back(static_cast<char>(Cp1251Byte(c).value_or('?')));
  });
  return bytes;
}

QString FromCp1251(std::string_view bytes) {
  const auto& toUnicode = TheTable().toUnicode;
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char b : bytes) *out++ = QChar(toUnicode[static_cast<unsigned char>(b)]);
  return text;
}

bool Cp1251HoldsAll(QStringView text) {
  // Surrogates have no entry, so a character beyond 0xFFFF fails too.
  const auto& toByte = TheTable().toByte;
  for (const QChar c : text)
    if (toByte[c.unicode()] == 0) return false;
  return true;
}

QString Cp1251Representable(QStringView text) {
  QString result;
  result.reserve(text.size());
  ForEachCharacter(text, [&](char32_t c) {
    if (Cp1251Byte(c))
      result.append(QChar(static_cast<char16_t>(c)));
    else
      result.append(u'?');
  });
  return result;
}

}  // namespace murlind::ui
