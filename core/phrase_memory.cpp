// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/phrase_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/io_error.h"
#include "core/line_format.h"
#include "core/phrase_file.h"

namespace murlind {

PhraseMemory::PhraseMemory(std::string path) : path_(std::move(path)) {}

void PhraseMemory::LoadPhrases() {
  // The greeting is the oldest node, so its bytes come first.
  std::string buf(kGreeting.view());
  const int failure = phrase_file::ReadAll(path_, buf);

  std::vector<std::uint64_t> starts{0};
  const std::size_t end = PackLines(buf, kGreeting.size, failure == 0, starts);
  starts.push_back(end);
  buf.resize(end);

  bytes_ = std::move(buf);
  starts_ = std::move(starts);
  score_.assign(size(), 0);
  scored_.clear();
  scoredKnown_ = true;
  count_ = static_cast<Count>(size());
  if (failure != 0) throw IoError(failure);
}

bool PhraseMemory::FindPhrase(std::string_view input) const {
  if (!loaded()) return false;
  const NodeIndex newest = *head();
  const char* data = bytes_.data();
  for (NodeIndex i = 0; i < newest; ++i) {
    if (starts_[i + 1] - starts_[i] == input.size() &&
        (input.empty() || std::memcmp(data + starts_[i], input.data(), input.size()) == 0))
      return true;
  }
  return false;
}

void PhraseMemory::LearnPhrase(std::string_view input, const CountChanged& onCountChanged) {
  if (!loaded()) ForgetAllButGreeting();  // a file that could not be loaded starts as an erased one
  ++count_;
  if (onCountChanged) onCountChanged(count_);
  AddNode(input);
  phrase_file::AppendLine(path_, text(*head()));
}

void PhraseMemory::ClearPhrases() {
  phrase_file::Truncate(path_);
  ForgetAllButGreeting();
}

void PhraseMemory::ForgetAllButGreeting() {
  std::string(kGreeting.view()).swap(bytes_);
  std::vector<std::uint64_t>{0, kGreeting.size}.swap(starts_);
  std::vector<std::uint64_t>{0}.swap(score_);
  std::vector<NodeIndex>{}.swap(scored_);
  scoredKnown_ = true;
  count_ = 0;
}

void PhraseMemory::AddNode(std::string_view text) {
  const char* data = bytes_.data();
  if (!text.empty() && text.data() >= data && text.data() < data + bytes_.size()) {
    // The text is one of our own phrases: copy it before the buffer may move.
    std::string copy(text);
    AddNode(copy);
    return;
  }
  const std::size_t needed = bytes_.size() + text.size();
  if (needed > bytes_.capacity()) bytes_.reserve(std::max(needed, bytes_.size() + bytes_.size() / 8 + 4096));
  bytes_.append(text);
  starts_.push_back(bytes_.size());
  score_.push_back(0);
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
