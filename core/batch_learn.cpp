// SPDX-License-Identifier: GPL-3.0-or-later
// Many lines learned in one pass over a hash index and one append.
#include "core/batch_learn.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/line_format.h"
#include "core/parallel_load.h"
#include "core/phrase_file.h"
#include "core/text_copies.h"

namespace murlind {
namespace {

constexpr std::uint64_t kProgressEvery = 16384;

// Calls visit(i, text(i), hash) for i in [0, n), having asked for the
// memory each look-up needs a few texts before it comes to it: the slot,
// then (through prefetchText(its text's number)) what leads to its text.
template <class TextOf, class PrefetchText, class Visit>
void ForEachAhead(std::size_t n, TextOf textOf, const TextCopies& index, PrefetchText prefetchText, Visit visit) {
  constexpr std::size_t kAhead = 16, kHalf = kAhead / 2;
  std::uint64_t hashes[kAhead];
  for (std::size_t i = 0; i < n + kAhead; ++i) {
    // The slot of i - kAhead is used before text i takes it over.
    if (i >= kAhead) {
      const std::size_t j = i - kAhead;
      if (j < n) visit(j, textOf(j), hashes[j % kAhead]);
    }
    if (i >= kHalf && i - kHalf < n) index.PrefetchEntry(hashes[(i - kHalf) % kAhead], prefetchText);
    if (i < n) {
      hashes[i % kAhead] = HashText(textOf(i));
      index.Prefetch(hashes[i % kAhead]);
    }
  }
}

bool Typable(std::string_view line) {
  return !std::memchr(line.data(), '\r', line.size()) && !std::memchr(line.data(), phrase_file::kCtrlZ, line.size());
}

// What NewPhrases decides once the file's bytes are packed into phrases,
// node i at [starts[i], starts[i + 1]).
std::string Decide(GrowingArray<char>& fileBytes, GrowingArray<std::uint64_t>& starts,
                   std::span<const std::string_view> lines, BatchCounts& counts, const BatchProgress& progress);

}  // namespace

std::string NewPhrases(GrowingArray<char>& fileBytes, std::span<const std::string_view> lines, BatchCounts& counts,
                       const BatchProgress& progress) {
  const std::size_t fileStart = kGreeting.size;
  // A Ctrl-Z further from the end than an append looks keeps its place.
  const std::size_t fileSize = fileBytes.size() - fileStart;
  const void* ctrlZ = std::memchr(fileBytes.data() + fileStart, phrase_file::kCtrlZ, fileSize);
  counts.hidden = ctrlZ && fileSize - static_cast<std::size_t>(static_cast<const char*>(ctrlZ) -
                                                                 (fileBytes.data() + fileStart)) >
                               phrase_file::kCtrlZWindow;

  GrowingArray<std::uint64_t> starts;
  starts.PushBack(0);
  const std::size_t end = PackLines(fileBytes.data(), fileStart, fileBytes.size(), BytesEnd::kEndOfFile, starts);
  starts.PushBack(end);
  fileBytes.Shrink(end);
  return Decide(fileBytes, starts, lines, counts, progress);
}

namespace {

std::string Decide(GrowingArray<char>& fileBytes, GrowingArray<std::uint64_t>& starts,
                   std::span<const std::string_view> lines, BatchCounts& counts, const BatchProgress& progress) {
  const std::size_t fileStart = kGreeting.size;
  const std::size_t nodes = starts.size() - 1;

  // The texts are numbered: the nodes first (the greeting is a node like
  // any other: FindPhrase compares it too), then the lines.
  const char* const base = fileBytes.data();
  auto node = [&](std::size_t i) { return std::string_view(base + starts[i], starts[i + 1] - starts[i]); };
  auto textOf = [&](std::size_t number) { return number < nodes ? node(number) : lines[number - nodes]; };
  auto prefetchText = [&](std::size_t number) {
    if (number < nodes) __builtin_prefetch(starts.data() + number);
    else __builtin_prefetch(lines.data() + (number - nodes));
  };
  for (std::string_view line : lines)
    if (!Typable(line)) throw std::invalid_argument("a line holds a CR or a Ctrl-Z");
  std::vector<bool> learned(lines.size());
  std::size_t recordSize = 0;
  counts.learned = counts.known = 0;
  {
    TextCopies index(nodes + lines.size());
    TextCopies::Entry head = 0;
    ForEachAhead(nodes, node, index, prefetchText, [&](std::size_t i, std::string_view text, std::uint64_t hash) {
      head = index.Find(text, hash, i, textOf);
      index.AddCopy(head);
    });
    ForEachAhead(lines.size(), [&](std::size_t i) { return lines[i]; }, index, prefetchText,
                 [&](std::size_t i, std::string_view line, std::uint64_t hash) {
      const TextCopies::Entry e = index.Find(line, hash, nodes + i, textOf);
      // The copy at head is never compared, so the newest phrase is learned again.
      if (index.copies(e) - (e == head ? 1u : 0u) > 0) {
        ++counts.known;
      } else {
        index.AddCopy(e);
        head = e;
        learned[i] = true;
        ++counts.learned;
        recordSize += line.size() + 2;
      }
      if (progress && (i + 1) % kProgressEvery == 0) progress(i + 1);
    });
  }
  if (progress) progress(lines.size());

  // The file's phrases are decided on: their memory goes back before the
  // record takes its own, all but the greeting, which the caller's bytes
  // begin with.
  GrowingArray<std::uint64_t>().swap(starts);
  GrowingArray<char> greeting;
  greeting.Append(fileBytes.data(), fileStart);
  fileBytes = std::move(greeting);

  std::string record;
  record.reserve(recordSize);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (learned[i]) record.append(lines[i]).append("\r\n");
  return record;
}

}  // namespace

BatchCounts LearnLines(const PhraseFolder& folder, const std::string& name, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  BatchCounts counts;
  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  // A big file is read and split into phrases by several threads (see
  // parallel_load.h); the pass whose read did that decides on the phrases as
  // they are, a pass without it packs them first.
  GrowingArray<std::uint64_t> starts;
  bool split = false;
  auto readWhole = [&](int fd, std::uint64_t size) {
    GrowingArray<std::uint64_t>().swap(starts);
    starts.PushBack(0);
    split = size >= parallel_load::kWorthThreads &&
            parallel_load::ReadLines(fd, size, bytes, starts, parallel_load::LoadThreads());
    return split;
  };
  auto decide = [&](GrowingArray<char>& fileBytes) {
    if (!std::exchange(split, false)) return NewPhrases(fileBytes, lines, counts, progress);
    counts.hidden = false;  // the threads split no file with a Ctrl-Z
    starts.PushBack(fileBytes.size());
    return Decide(fileBytes, starts, lines, counts, progress);
  };
  phrase_file::AppendAfterReading(folder, name, bytes, decide, readWhole);
  return counts;
}

BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  const auto [folder, name] = OpenFolderOf(path);
  return LearnLines(folder, name, lines, progress);
}

}  // namespace murlind
