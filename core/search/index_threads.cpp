// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, taking and calling off a load's index builds.
#include "core/search/index_threads.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "core/platform/system_calls.h"

namespace murlind::search {
namespace {

template <class T>
std::optional<T> Take(std::future<T>& future, bool wait) {
  if (!future.valid()) return std::nullopt;
  if (!wait && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

TokenIndex BuildTokens(const char* bytes, const std::uint64_t* starts, std::size_t nodes, std::size_t maxBytes,
                       const std::atomic<bool>& stop, unsigned threads) {
  TokenIndex index;
  try {
    index = TokenIndex::Build(bytes, starts, nodes, maxBytes, &stop, threads);
  } catch (const std::bad_alloc&) {
    // searched without it
  }
#if defined(__GLIBC__)
  // The build's scratch, freed into this thread's arena, goes back to the system.
  malloc_trim(0);
#endif
  return index;
}

}  // namespace

bool IndexThreads::Start(const char* bytes, const std::uint64_t* starts, std::size_t nodes,
                         PhraseSignatures& signatures, std::size_t maxTokenBytes, unsigned threads,
                         const IndexHook& hook) {
  Stop();
  // The builds' threads free their scratch in arenas that nothing reuses.
  os::GiveFreedHeapBack();
  stop_->store(false);
  const std::atomic<bool>& stop = *stop_;
  auto built = std::make_shared<std::promise<void>>();
  std::shared_future<void> signaturesBuilt = built->get_future().share();
  // Shared, so that the room is the caller's again when no thread starts.
  auto room = std::make_shared<PhraseSignatures>(std::move(signatures));
  auto buildSignatures = [=, &stop] {
    if (hook) hook(IndexStage::kSignatures, stop);
    if (!stop) room->AddAll(bytes, starts, nodes, threads, &stop);
    built->set_value();
    return std::move(*room);
  };
  auto buildTokens = [=, &stop] {
    signaturesBuilt.wait();
    if (hook) hook(IndexStage::kTokens, stop);
    return stop ? TokenIndex() : BuildTokens(bytes, starts, nodes, maxTokenBytes, stop, threads);
  };
  try {
    signatures_ = std::async(std::launch::async, buildSignatures);
  } catch (const std::system_error&) {
    signatures = std::move(*room);
    return false;
  }
  try {
    tokens_ = std::async(std::launch::async, buildTokens);
  } catch (const std::system_error&) {
    // searched without it
  }
  return true;
}

unsigned IndexThreads::Threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

std::optional<PhraseSignatures> IndexThreads::TakeSignatures(bool wait) { return Take(signatures_, wait); }

std::optional<TokenIndex> IndexThreads::TakeTokens(bool wait) { return Take(tokens_, wait); }

void IndexThreads::Stop() {
  if (!stop_) return;  // moved from
  stop_->store(true);
  if (tokens_.valid()) tokens_.wait();
  if (signatures_.valid()) signatures_.wait();
  tokens_ = {};
  signatures_ = {};
}

}  // namespace murlind::search
