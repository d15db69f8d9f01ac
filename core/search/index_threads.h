// SPDX-License-Identifier: GPL-3.0-or-later
// The threads that build a loaded memory's signatures and token index, and
// the one rule the memory keeps for them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "core/search/phrase_signatures.h"
#include "core/search/token_index.h"

namespace murlind::search {

// Where an index thread may be held: before the signatures, before the token index.
enum class IndexStage { kSignatures, kTokens };
// A seam for tests: runs on the index thread before each stage. `stop` turns
// true when the builds are called off; a hook that waits must wait for it too.
using IndexHook = std::function<void(IndexStage, const std::atomic<bool>& stop)>;

// The builds of one load. The rule: the threads read the bytes and offsets
// they were started on, so their owner moves or frees neither while
// Running(); it takes what was built, or calls the builds off with Stop(),
// first. The signatures come first and the token index after them, so that
// the first exchanges after a load share the memory's bandwidth with fewer
// threads.
class IndexThreads {
 public:
  // A load of this many phrase bytes or phrases builds its indexes on
  // threads: smaller ones are built in a few milliseconds, and a memory
  // that small is searched fast enough without a token index.
  static constexpr std::size_t kBytesWorthThreads = std::size_t{8} << 20;
  static constexpr std::size_t kNodesWorthThreads = std::size_t{1} << 17;
  // Bytes of room a load reserves for learns while the threads run, so that
  // they need not move what the threads read (and offsets for a 64th as many).
  static constexpr std::size_t kRoomForLearns = std::size_t{1} << 20;
  // The threads a build takes: the cores, up to eight.
  static unsigned Threads();

  IndexThreads() = default;
  IndexThreads(IndexThreads&&) = default;
  IndexThreads& operator=(IndexThreads&&) = delete;
  ~IndexThreads() { Stop(); }

  // Builds the signatures of nodes [0, nodes) into `signatures` (room for
  // them reserved; taken from the caller), then their token index within
  // `maxTokenBytes`, each on up to `threads` threads. Returns false, with nothing
  // running and `signatures` left as they were, when no thread could be had.
  bool Start(const char* bytes, const std::uint64_t* starts, std::size_t nodes, PhraseSignatures& signatures,
             std::size_t maxTokenBytes, unsigned threads, const IndexHook& hook);
  // Whether a build was started and not all it gives was taken yet.
  bool Running() const { return signatures_.valid() || tokens_.valid(); }
  bool SignaturesPending() const { return signatures_.valid(); }
  // What a build gave, taken: once it is done, or, with `wait`, once it is
  // done however long that takes. None while it runs (without `wait`) or
  // once taken. A token index refused for its size, or stopped, is empty.
  std::optional<PhraseSignatures> TakeSignatures(bool wait);
  std::optional<TokenIndex> TakeTokens(bool wait);
  // Calls the builds off and waits for their threads, which stop within a
  // few thousand nodes; nothing they built is kept.
  void Stop();

 private:
  std::unique_ptr<std::atomic<bool>> stop_ = std::make_unique<std::atomic<bool>>(false);
  std::future<PhraseSignatures> signatures_;
  std::future<TokenIndex> tokens_;
};

}  // namespace murlind::search
