// SPDX-License-Identifier: GPL-3.0-or-later
// Loading, looking up, learning and erasing the known phrases.
#include "core/phrase_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "core/line_format.h"
#include "core/parallel_load.h"
#include "core/phrase_file.h"

namespace murlind {

PhraseMemory::PhraseMemory(PhraseFolder folder) : folder_(std::move(folder)), name_(kPhraseFileName) {}

PhraseMemory::PhraseMemory(const std::string& path) : PhraseMemory(OpenFolderOf(path)) {}

PhraseMemory::PhraseMemory(std::pair<PhraseFolder, std::string> file)
    : folder_(std::move(file.first)), name_(std::move(file.second)) {}

void PhraseMemory::LoadPhrases(Indexes indexes) {
  threads_.Stop();  // they read the buffers this load replaces
  // The greeting is the oldest node, so its bytes come first.
  GrowingArray<char> buf;
  buf.Append(kGreeting.data, kGreeting.size);
  GrowingArray<std::uint64_t> starts;
  starts.PushBack(0);
  // A big file is read and split by several threads, or else read here and split after.
  bool split = false;
  const int failure = phrase_file::ReadAll(folder_, name_, buf, [&](int fd, std::uint64_t fileSize) {
    split = fileSize >= parallel_load::kWorthThreads &&
            parallel_load::ReadLines(fd, fileSize, buf, starts, parallel_load::LoadThreads());
    return split;
  });
  const std::size_t end =
      split ? buf.size()
            : PackLines(buf.data(), kGreeting.size, buf.size(),
                        failure == 0 ? BytesEnd::kEndOfFile : BytesEnd::kReadFailed, starts);
  starts.PushBack(end);
  buf.Shrink(end);
  // Without room for the signatures the memory still loads, and is searched without them.
  PhraseSignatures signatures;
  bool indexed = indexes == Indexes::kBuild;
  try {
    if (indexed) signatures.Reserve(starts.size() - 1);
  } catch (const std::bad_alloc&) {
    indexed = false;
  }

  bytes_ = std::move(buf);
  starts_ = std::move(starts);
  count_ = static_cast<Count>(size());
  unsaved_.clear();
  signatures_ = PhraseSignatures();
  tokens_ = TokenIndex();
  if (indexed) BuildIndexes(std::move(signatures));
  if (failure != 0) throw IoError(failure);
}

void PhraseMemory::BuildIndexes(PhraseSignatures signatures) {
  using search::IndexThreads;
  // A big memory (in bytes or in phrases) answers as soon as it is read; its
  // indexes follow on other cores. A small one, or one without a thread,
  // has its signatures built here, and no token index: it is searched fast
  // enough without.
  const std::size_t nodes = size();
  const bool apart = bytes_.size() >= IndexThreads::kBytesWorthThreads || nodes >= IndexThreads::kNodesWorthThreads;
  if (apart) {
    // Room for a few learns, so that they need not move what the threads
    // read; made before the threads are told where it lies.
    try {
      bytes_.Reserve(bytes_.size() + IndexThreads::kRoomForLearns);
      starts_.Reserve(starts_.size() + IndexThreads::kRoomForLearns / 64);
    } catch (const std::bad_alloc&) {
    }
  }
  const bool started = apart && threads_.Start(bytes_.data(), starts_.data(), nodes, signatures,
                                               nodes * kTokenBytesPerNode, IndexThreads::Threads(), hook_);
  if (!started) {
    signatures.AddAll(bytes_.data(), starts_.data(), nodes);
    signatures_ = std::move(signatures);
  }
}

const PhraseSignatures* PhraseMemory::signatures() const {
  TakeBuilt(false);
  return loaded() && signatures_.size() == size() ? &signatures_ : nullptr;
}

const TokenIndex* PhraseMemory::tokens() const {
  TakeBuilt(false);
  return loaded() && !tokens_.empty() ? &tokens_ : nullptr;
}

void PhraseMemory::TakeBuilt(bool wait) const {
  if (auto built = threads_.TakeSignatures(wait)) AdoptSignatures(std::move(*built));
  if (auto built = threads_.TakeTokens(wait)) tokens_ = std::move(*built);
}

void PhraseMemory::AdoptSignatures(PhraseSignatures built) const {
  signatures_ = std::move(built);
  const std::size_t taken = signatures_.size();
  try {
    signatures_.Reserve(size());
  } catch (const std::bad_alloc&) {
    signatures_ = PhraseSignatures();  // searched without them
    return;
  }
  for (std::size_t n = taken; n < size(); ++n) signatures_.Add(text(n), text(n - 1));
}

bool PhraseMemory::FindPhrase(std::string_view input) const {
  if (!loaded()) return false;
  const NodeIndex newest = *head();
  const char* data = bytes_.data();
  auto holds = [&](NodeIndex i) {
    return starts_[i + 1] - starts_[i] == input.size() &&
           (input.empty() || std::memcmp(data + starts_[i], input.data(), input.size()) == 0) &&
           (unsaved_.empty() || !std::binary_search(unsaved_.begin(), unsaved_.end(), i));
  };
  // Looked for only in the nodes whose signatures a node holding it is in.
  const std::vector<unsigned> columns = PhraseSignatures::ColumnsOfPhrase(input);
  if (const PhraseSignatures* signatures = this->signatures(); signatures && !columns.empty())
    return signatures->AnyInAll(columns, 0, newest, holds);
  for (NodeIndex i = 0; i < newest; ++i)
    if (holds(i)) return true;
  return false;
}

void PhraseMemory::LearnPhrase(std::string_view input, const CountChanged& onCountChanged) {
  if (!loaded()) ForgetAllButGreeting();  // a file that could not be loaded starts as an erased one
  std::string own;
  if (!input.empty() && input.data() >= bytes_.data() && input.data() < bytes_.data() + bytes_.size()) {
    // The text is one of our own phrases: copy it before the buffer may move.
    own.assign(input);
    input = own;
  }
  // Whatever memory the node takes is taken before the counter changes, so
  // that the counter never counts a node that is not there.
  ReserveNode(input.size());
  ++count_;
  try {
    if (onCountChanged) onCountChanged(count_);
  } catch (...) {
    AddNode(input);
    throw;
  }
  AddNode(input);
  try {
    unsaved_.reserve(unsaved_.size() + 1);
  } catch (const std::bad_alloc&) {
    unsaved_.clear();  // forgets which learns failed rather than fail this one
  }
  try {
    phrase_file::AppendLine(folder_, name_, text(*head()));
  } catch (...) {
    // Not in the file, so not known: typing it again saves it again.
    if (unsaved_.capacity() > unsaved_.size()) unsaved_.push_back(*head());
    throw;
  }
}

void PhraseMemory::ClearPhrases() {
  phrase_file::Truncate(folder_, name_);
  ForgetAllButGreeting();
}

void PhraseMemory::ForgetAllButGreeting() {
  threads_.Stop();  // what they build is of phrases forgotten
  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  GrowingArray<std::uint64_t> starts;
  starts.PushBack(0);
  starts.PushBack(kGreeting.size);
  PhraseSignatures signatures;
  signatures.Reserve(1);
  signatures.Add(kGreeting.view(), {});
  bytes_ = std::move(bytes);
  starts_ = std::move(starts);
  signatures_ = std::move(signatures);
  tokens_ = TokenIndex();
  count_ = 0;
  unsaved_.clear();
}

void PhraseMemory::ReserveNode(std::size_t length) {
  // While the signatures or the token index are built, a node that fits in
  // the room left need not wait for them: nothing the threads read moves.
  if (threads_.Running() && (bytes_.capacity() - bytes_.size() < length || starts_.capacity() <= starts_.size()))
    TakeBuilt(true);
  bytes_.Reserve(bytes_.size() + length);
  starts_.Reserve(starts_.size() + 1);
  // Signatures still being built get the node when they are taken.
  if (signatures() == nullptr) return;
  try {
    signatures_.Reserve(size() + 1);
  } catch (const std::bad_alloc&) {
    signatures_ = PhraseSignatures();  // the phrase matters more than its index
  }
}

void PhraseMemory::AddNode(std::string_view text) noexcept {
  if (signatures_.size() == size()) signatures_.Add(text, this->text(size() - 1));
  bytes_.Append(text.data(), text.size());
  starts_.PushBack(bytes_.size());
}

std::string VocabularyCaption(Count count) {
  static constexpr Cp1251Text kPrefix{"Словарный запас: "};
  static constexpr Cp1251Text kSuffix{" фраз."};
  std::string caption(kPrefix.view());
  caption += std::to_string(count);
  caption += kSuffix.view();
  return caption;
}

}  // namespace murlind
