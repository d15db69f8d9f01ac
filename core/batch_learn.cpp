// SPDX-License-Identifier: GPL-3.0-or-later
// Many lines learned in one pass over a hash index and one append.
#include "core/batch_learn.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/line_format.h"
#include "core/phrase_file.h"
#include "core/phrase_index.h"

namespace murlind {
namespace {

constexpr std::uint64_t kProgressEvery = 16384;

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
  PhraseIndex index(nodes + lines.size());
  PhraseIndex::Entry head = 0;
  for (std::size_t i = 0; i < nodes; ++i) {
    head = index.Find({fileBytes.data() + starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])});
    ++index.copies(head);
  }
  GrowingArray<std::uint64_t>().swap(starts);

  std::size_t recordSize = 0;
  std::vector<std::string_view> learned;
  counts.learned = counts.known = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (!Typable(line)) throw std::invalid_argument("a line holds a CR or a Ctrl-Z");
    const PhraseIndex::Entry e = index.Find(line);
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
  }
  if (progress) progress(lines.size());
  counts.learned = learned.size();

  std::string record;
  record.reserve(recordSize);
  for (std::string_view line : learned) record.append(line).append("\r\n");
  return record;
}

BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress) {
  BatchCounts counts;
  GrowingArray<char> bytes;
  bytes.Append(kGreeting.data, kGreeting.size);
  const auto [folder, name] = OpenFolderOf(path);
  phrase_file::AppendAfterReading(folder, name, bytes, [&](GrowingArray<char>& fileBytes) {
    return NewPhrases(fileBytes, lines, counts, progress);
  });
  return counts;
}

}  // namespace murlind
