// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence of phrases decoded from the input, learned one by one, then
// loaded by a fresh copy: the file must hold exactly the bytes the format
// defines, and the fresh copy must find in it exactly the phrases it defines:
// every learned phrase as it was, unless it holds a CR or a Ctrl-Z.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/phrase_memory.h"
#include "fuzz/file_model.h"
#include "fuzz/scratch_file.h"

using namespace murlind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file;
  FuzzedDataProvider input(data, size);
  // Mostly an empty file; sometimes one with old lines, an unended last line
  // or a Ctrl-Z, to reach the cut before appending.
  std::string model = input.ConsumeBool() ? input.ConsumeRandomLengthString(300) : std::string();
  file.Write(model);
  const bool startedEmpty = model.empty();
  std::vector<std::string> learned;
  while (input.remaining_bytes() > 0 && learned.size() < 64) learned.push_back(input.ConsumeRandomLengthString(400));

  PhraseMemory memory(file.path());
  memory.LoadPhrases();
  std::vector<std::string> inMemory = fuzz::ReadPhrases(model);
  for (const auto& phrase : learned) {
    Count shown = 0;
    memory.LearnPhrase(phrase, [&](Count c) { shown = c; });
    FUZZ_CHECK(shown == memory.count());
    fuzz::Append(model, phrase);
    inMemory.push_back(phrase);
  }
  FUZZ_CHECK(memory.count() == static_cast<Count>(inMemory.size()) + 1);
  FUZZ_CHECK(fuzz::Phrases(memory) == inMemory);
  FUZZ_CHECK(file.Read() == model);

  PhraseMemory fresh(file.path());
  fresh.LoadPhrases();
  const auto reloaded = fuzz::Phrases(fresh);
  FUZZ_CHECK(reloaded == fuzz::ReadPhrases(model));

  // Into a file that started empty, phrases without CR or Ctrl-Z come back
  // whole, NUL and lone LF bytes included.
  bool plain = startedEmpty;
  for (const auto& p : learned)
    plain = plain && p.find('\r') == std::string::npos && p.find(fuzz::kCtrlZ) == std::string::npos;
  if (plain) FUZZ_CHECK(reloaded == learned);
  return 0;
}
