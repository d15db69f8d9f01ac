// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary of real Russian text, made from Debian's fortunes-ru.

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "bench/corpus.h"

namespace murlind::bench {
namespace {

constexpr const char* kFortunes = "/usr/share/games/fortunes/ru";

// UTF-8 to Windows-1251; a character the code page lacks becomes "?".
std::string ToCp1251(std::string_view utf8) {
  // The descriptor is opened once, on the first call, and kept for the later ones.
  static iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
  // One byte per input byte is always room enough, since a Windows-1251 character takes one byte
  // and a UTF-8 one at least as many.
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  // Puts the shared descriptor back in its initial state, so nothing of an earlier call carries
  // over.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    // On failure iconv leaves `in` at the character it stopped on and `to` after what it has
    // written, so the loop can put a "?" there and go on.
    if (iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) break;
    // Skip the whole character that could not be converted.
    std::size_t skip = 1;
    while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    inLeft -= skip;
    *to++ = '?';
    --toLeft;
  }
  // Cuts off the unused tail: "я☃" is 5 bytes in and 2 out ("я" and "?"), so toLeft ends at 3 and
  // 5 - 3 = 2 remain.
  out.resize(out.size() - toLeft);
  return out;
}

// The text lines of every fortune file, trimmed, each once, in file order.
std::vector<std::string> FortuneLines() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code given, a folder that can't be opened yields an empty range, not an
  // exception, and so no lines.
  for (const auto& entry : std::filesystem::directory_iterator(kFortunes, error)) {
    if (entry.is_symlink() || entry.path().extension() == ".dat" || entry.path().extension() == ".u8") continue;
    if (!entry.is_regular_file()) continue;
    files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the corpus the same for the same files and seed.
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  std::set<std::string> seen;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      const auto first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      const auto last = line.find_last_not_of(" \t\r");
      std::string text = ToCp1251(std::string_view(line).substr(first, last - first + 1));
      std::replace(text.begin(), text.end(), '\t', ' ');
      // A lone "%" separates fortunes and is no text.
      if (text == "%" || text.empty()) continue;
      // Compared after conversion, so lines that differ only in characters turned into "?" count
      // as one.
      if (seen.insert(text).second) lines.push_back(std::move(text));
    }
  }
  return lines;
}

}  // namespace

// The real lines come first, in order; once they run out, phrases are runs of neighbouring words
// cut from the real text. Without any fortune lines the corpus comes back as default-made.
Corpus MakeFortunesCorpus(std::size_t phrases, std::uint64_t seed) {
  Corpus corpus;
  const std::vector<std::string> lines = FortuneLines();
  if (lines.empty()) return corpus;
  // These views point into `lines`, which must stay unchanged while they are used.
  std::vector<std::string_view> sequence;
  std::unordered_map<std::string_view, std::size_t> frequency;
  for (const auto& line : lines)
    for (auto w : SplitWords(line)) {
      sequence.push_back(w);
      ++frequency[w];
    }
  std::vector<std::pair<std::size_t, std::string_view>> byCount;
  for (const auto& [w, n] : frequency) byCount.emplace_back(n, w);
  // Commonest first, ties by the word itself, because the map's own order is unspecified.
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  for (const auto& [n, w] : byCount) corpus.lexicon.emplace_back(w);

  std::mt19937_64 rng(seed);
  corpus.phrases = phrases;
  corpus.file.reserve(phrases * 48);
  for (std::size_t p = 0; p < phrases; ++p) {
    const std::size_t lineStart = corpus.file.size();
    if (p < lines.size()) {
      corpus.file += lines[p];
    } else {
      const std::size_t words = 2 + rng() % 11;
      // With 100 words in all and a run of 12, `from` is 0 to 87, so the last index read is at
      // most 98.
      const std::size_t from = rng() % (sequence.size() - words);
      for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) corpus.file += ' ';
        corpus.file += sequence[from + w];
      }
    }
    // Valid only until the line end is appended below, which may move the file's buffer.
    const std::string_view phrase(corpus.file.data() + lineStart, corpus.file.size() - lineStart);
    corpus.phraseBytes += phrase.size();
    // The first five-word phrase from the middle of the real lines used: with 1000 phrases and 400
    // lines, from p = 200 on.
    if (corpus.typical.empty() && p >= std::min(phrases, lines.size()) / 2 && SplitWords(phrase).size() == 5)
      corpus.typical = std::string(phrase);
    corpus.file += "\r\n";
  }
  // The commonest real words, one-letter ones among them.
  for (std::size_t r = 0; r < 5 && r < corpus.lexicon.size(); ++r) corpus.worst += (r ? " " : "") + corpus.lexicon[r];
  // Capital letters in runs that no phrase holds.
  while (corpus.nowhere.empty()) {
    // Five words of 4 to 8 letters; if the file holds even one of them, within a longer word too,
    // all five are drawn anew.
    std::string words;
    for (std::size_t w = 0; w < 5; ++w) {
      if (w > 0) words += ' ';
      for (std::size_t i = 0; i < 4 + w; ++i) words += static_cast<char>(0xC0 + (rng() % 32));
    }
    bool absent = true;
    for (auto w : SplitWords(words)) absent = absent && corpus.file.find(w) == std::string::npos;
    if (absent) corpus.nowhere = words;
  }
  return corpus;
}

}  // namespace murlind::bench
