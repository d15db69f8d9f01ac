// SPDX-License-Identifier: GPL-3.0-or-later
// Many lines learned in one pass over a hash index and one append.
#include "core/batch_learn.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/line_format.h"
#include "core/phrase_file.h"
#include "core/text_copies.h"

namespace murlind {
namespace {

constexpr std::uint64_t kProgressEvery = 16384;

// Calls visit(i, text(i), hash) for i in [0, n), having asked for the
// memory each look-up needs a few texts before it comes to it.
template <class TextOf, class Visit>
void ForEachAhead(std::size_t n, TextOf textOf, const TextCopies& index, Visit visit) {
  constexpr std::size_t kAhead = 16, kHalf = kAhead / 2;
  std::uint64_t hashes[kAhead];
  for (std::size_t i = 0; i < n + kAhead; ++i) {
    // The slot of i - kAhead is used before text i takes it over.
    if (i >= kAhead) {
      const std::size_t j = i - kAhead;
      if (j < n) visit(j, textOf(j), hashes[j % kAhead]);
    }
    if (i >= kHalf && i - kHalf < n) index.PrefetchEntry(hashes[(i - kHalf) % kAhead]);
    if (i < n) {
      hashes[i % kAhead] = HashText(textOf(i));
      index.Prefetch(hashes[i % kAhead]);
    }
  }
}

bool Typable(std::string_view line) {
  return !std::memchr(line.data(), '\r', line.size()) && !std::memchr(line.data(), phrase_file::kCtrlZ, line.size());
}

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
  const std::size_t nodes = starts.size() - 1;

  // The greeting is a node like any other: FindPhrase compares it too.
  TextCopies index(nodes + lines.size());
  TextCopies::Entry head = 0;
  const char* const base = fileBytes.data();
  ForEachAhead(
      nodes, [&](std::size_t i) { return std::string_view(base + starts[i], starts[i + 1] - starts[i]); },
      index, [&](std::size_t, std::string_view text, std::uint64_t hash) {
        head = index.Find(text, hash);
        ++index.copies(head);
      });
  GrowingArray<std::uint64_t>().swap(starts);

  std::size_t recordSize = 0;
  std::vector<std::string_view> learned;
  counts.learned = counts.known = 0;
  for (std::string_view line : lines)
    if (!Typable(line)) throw std::invalid_argument("a line holds a CR or a Ctrl-Z");
  ForEachAhead(lines.size(), [&](std::size_t i) { return lines[i]; }, index,
               [&](std::size_t i, std::string_view line, std::uint64_t hash) {
    const TextCopies::Entry e = index.Find(line, hash);
    // The copy at head is never compared, so the newest phrase is learned again.
    if (index.copies(e) - (e == head ? 1 : 0) > 0) {
      ++counts.known;
    } else {
      ++index.copies(e);
      head = e;
      learned.push_back(line);
      recordSize += line.size() + 2;
    }
    if (progress && (i + 1) % kProgressEvery == 0) progress(i + 1);
  });
  if (progress) progress(lines.size());
  counts.learned = learned.size();

  std::string record;
  record.reserve(recordSize);
  for (std::string_view line : learned) record.append(line).append("\r\n");
  return record;
}

BatchCounts LearnLines(const PhraseFolder& folder, const std::string& name, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  BatchCounts counts;
  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  phrase_file::AppendAfterReading(folder, name, bytes, [&](GrowingArray<char>& fileBytes) {
    return NewPhrases(fileBytes, lines, counts, progress);
  });
  return counts;
}

BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  const auto [folder, name] = OpenFolderOf(path);
  return LearnLines(folder, name, lines, progress);
}

}  // namespace murlind
