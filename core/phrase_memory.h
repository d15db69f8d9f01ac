// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1251_text.h"

namespace murlind {

// The vocabulary counter; wide so that no vocabulary can overflow it.
using Count = std::int64_t;
using CountChanged = std::function<void(Count)>;

// Nodes are numbered by age: 0 is the greeting (the tail of the list), the
// newest phrase is `head`, and `next` of node i is node i - 1.
using NodeIndex = std::size_t;

// One known phrase as the rest of the program sees it.
struct tu {
  std::string_view text;
  std::uint64_t score;             // wide enough that no input can wrap it
  std::optional<NodeIndex> next;   // the next older phrase; none for the greeting
};

// The greeting that every loaded memory ends with.
inline constexpr Cp1251Text kGreeting{"Привет!"};

// Everything the program knows: the phrases, newest first, and the counter,
// kept in memory and in the phrase file. The bytes of all phrases lie in one
// buffer, oldest first, so that a word can be searched for in one sweep.
class PhraseMemory {
 public:
  explicit PhraseMemory(std::string path);

  const std::string& path() const { return path_; }

  // Builds the memory from the phrase file. Throws IoError; a read that fails
  // part-way keeps the lines read completely before it.
  void LoadPhrases();
  // True when `input` equals a known phrase other than the one at `head`.
  bool FindPhrase(std::string_view input) const;
  // Adds `input` as the newest phrase, then appends it to the file.
  // `onCountChanged` runs before the node is made and the file is touched.
  void LearnPhrase(std::string_view input, const CountChanged& onCountChanged);
  // Empties the file, then forgets every phrase but the greeting.
  void ClearPhrases();

  bool loaded() const { return !starts_.empty(); }
  Count count() const { return count_; }
  // Number of nodes, the greeting included.
  std::size_t size() const { return loaded() ? starts_.size() - 1 : 0; }
  std::optional<NodeIndex> head() const {
    if (!loaded()) return std::nullopt;
    return size() - 1;
  }
  std::optional<NodeIndex> next(NodeIndex i) const {
    if (i == 0) return std::nullopt;
    return i - 1;
  }
  std::string_view text(NodeIndex i) const {
    return {bytes_.data() + starts_[i], static_cast<std::size_t>(starts_[i + 1] - starts_[i])};
  }
  tu node(NodeIndex i) const { return {text(i), score_[i], next(i)}; }

  // The reply engine's view: all phrase bytes, node i at
  // [starts()[i], starts()[i + 1]), and the per-node scores it writes.
  std::string_view bytes() const { return bytes_; }
  std::span<const std::uint64_t> starts() const { return starts_; }
  std::span<std::uint64_t> scores() {
    scoredKnown_ = false;  // whoever writes them may leave any node above 0
    return score_;
  }
  std::span<const std::uint64_t> scores() const { return score_; }

 private:
  void ForgetAllButGreeting();
  void AddNode(std::string_view text);

  std::string path_;
  std::string bytes_;
  std::vector<std::uint64_t> starts_;  // size() + 1 entries when loaded
  std::vector<std::uint64_t> score_;
  Count count_ = 0;
  // The nodes the last scoring left above 0, when it could list them; every
  // other node's score is 0. Lets the engine clear and choose among a few.
  std::vector<NodeIndex> scored_;
  bool scoredKnown_ = true;
  friend void ScorePhrases(PhraseMemory& memory, std::string_view input);
  friend std::optional<NodeIndex> ChooseByScore(const PhraseMemory& memory);
};

// "Словарный запас: " + count + " фраз.", in Windows-1251.
std::string VocabularyCaption(Count count);

}  // namespace murlind
