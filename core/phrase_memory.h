// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase memory: the known phrases, the vocabulary counter and the phrase file.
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
#include "core/growing_array.h"
#include "core/phrase_folder.h"
#include "core/search/index_threads.h"
#include "core/search/phrase_signatures.h"
#include "core/search/token_index.h"

namespace murlind {

// The vocabulary counter; wide so that no vocabulary can overflow it.
using Count = std::int64_t;
using CountChanged = std::function<void(Count)>;

// Nodes are numbered by age: 0 is the greeting (the tail of the list), the
// newest phrase is `head`, and `next` of node i is node i - 1.
using NodeIndex = std::size_t;

// The greeting that every loaded memory ends with.
inline constexpr Cp1251Text kGreeting{"Привет!"};

// Everything the program knows: the phrases, newest first, and the counter,
// kept in memory and in the phrase file. The bytes of all phrases lie in one
// buffer, oldest first, so that a word can be searched for in one sweep.
class PhraseMemory {
 public:
  // The phrase file "fraz.fra" in `folder` (by default the current folder,
  // opened now and held for as long as the memory lives).
  explicit PhraseMemory(PhraseFolder folder = PhraseFolder());
  // The phrase file at `path`: its folder is opened now and held, as above.
  explicit PhraseMemory(const std::string& path);
  // The phrase file of that name in a folder opened already.
  explicit PhraseMemory(std::pair<PhraseFolder, std::string> file);

  // What a load builds for the search beside the phrases: the signatures and,
  // for a big memory, the token index; or nothing, for a memory that is
  // read and never searched.
  enum class Indexes { kBuild, kNone };
  // Builds the memory from the phrase file. Throws IoError; a read that fails
  // part-way keeps the lines read completely before it. A big memory's
  // indexes are built afterwards on threads of their own, which a reload,
  // an erase or the memory's end calls off without waiting for them.
  void LoadPhrases(Indexes indexes = Indexes::kBuild);
  // True when `input` equals a known phrase other than the one at `head`. A
  // phrase the file refused is not known: typed again, it is saved again.
  bool FindPhrase(std::string_view input) const;
  // Adds `input` as the newest phrase, then appends it to the file.
  // `onCountChanged` runs before the node is made and the file is touched.
  // When the file refuses it, the node stays (and the counter), but
  // FindPhrase does not find it.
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

  // The reply engine's view: all phrase bytes, node i at
  // [starts()[i], starts()[i + 1]).
  std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }
  std::span<const std::uint64_t> starts() const { return {starts_.data(), starts_.size()}; }
  // Every node's byte pairs, or none: while a load's threads still build
  // them, or when there was no room for them. The search then reads every
  // byte.
  const PhraseSignatures* signatures() const;
  // The distinct tokens of the nodes a load read and their holders, or none:
  // while a load's thread still builds them, for a memory too small to need
  // them, or one whose tokens are mostly new (see TokenIndex::Build).
  // Nodes learned since then are not in it.
  const TokenIndex* tokens() const;
  // Whether a load's index threads still run: the search reads every byte meanwhile.
  bool IndexesBuilding() const {
    TakeBuilt(false);
    return threads_.Running();
  }
  // Waits until the signatures and the token index a load started are built.
  void WaitForIndexes() const { TakeBuilt(true); }
  // A seam for tests: runs on the index threads of the loads that follow.
  void SetIndexHook(search::IndexHook hook) { hook_ = std::move(hook); }
  // What the token index may take per node: the memory's bound of 64 bytes
  // per phrase beside the text, less the offsets and the signatures.
  static constexpr std::size_t kTokenBytesPerNode = 13;

 private:
  void ForgetAllButGreeting();
  // Takes what the index threads built, once they are done or, with `wait`,
  // once they are done however long that takes. Taking changes nothing a
  // reader of the memory sees but how fast it is searched.
  void TakeBuilt(bool wait) const;
  // The signatures built, with the nodes learned meanwhile added.
  void AdoptSignatures(PhraseSignatures built) const;
  // Builds the signatures (room for them reserved) and, for a big memory,
  // the token index: on threads_ where the memory is worth them.
  void BuildIndexes(PhraseSignatures signatures);
  // Makes room for one more node of `length` bytes; AddNode then cannot fail.
  void ReserveNode(std::size_t length);
  void AddNode(std::string_view text) noexcept;

  PhraseFolder folder_;
  std::string name_;
  // Grown in place, never copied: a learn into a vocabulary of gigabytes
  // costs memory in proportion to the phrase, not to the vocabulary.
  GrowingArray<char> bytes_;
  GrowingArray<std::uint64_t> starts_;  // size() + 1 entries when loaded
  // One per node, and the token index of the nodes a load read. A big
  // load builds both on threads_, reading the bytes and offsets it leaves
  // behind (see IndexThreads for the rule); the threads are called off when
  // the memory ends, before the buffers go.
  mutable PhraseSignatures signatures_;
  mutable TokenIndex tokens_;
  mutable search::IndexThreads threads_;
  search::IndexHook hook_;
  Count count_ = 0;
  // The nodes whose learn the file refused, oldest first.
  std::vector<NodeIndex> unsaved_;
};

// "Словарный запас: " + count + " фраз.", in Windows-1251.
std::string VocabularyCaption(Count count);

}  // namespace murlind
