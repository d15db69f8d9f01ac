// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence of phrases decoded from the input, learned one by one (directly,
// or typed into an exchange), then loaded by a fresh copy: the file must hold
// exactly the bytes the format defines, and the fresh copy must find in it
// exactly the phrases it defines: every learned phrase as it was, unless it
// holds a CR or a Ctrl-Z, which an exchange never lets through.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/phrase_memory.h"
#include "core/reply_engine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "tests/support/file_model.h"
#include "tests/support/phrases.h"

using namespace murlind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file;
  FuzzedDataProvider input(data, size);
  // Mostly an empty file; sometimes one with old lines, an unended last line
  // or a Ctrl-Z, to reach the cut before appending.
  std::string model = input.ConsumeBool() ? input.ConsumeRandomLengthString(300) : std::string();
  file.Write(model);
  const bool startedEmpty = model.empty();
  struct Learned {
    bool typed;
    std::string text;
  };
  std::vector<Learned> learned;
  while (input.remaining_bytes() > 0 && learned.size() < 64) {
    const bool typed = input.ConsumeBool();
    learned.push_back({typed, input.ConsumeRandomLengthString(400)});
  }

  PhraseMemory memory(file.path());
  memory.LoadPhrases();
  std::vector<std::string> inMemory = model::ReadPhrases(model);
  bool plain = startedEmpty;
  for (const auto& [typed, text] : learned) {
    Count shown = memory.count();
    const std::size_t nodesBefore = memory.size();
    if (typed) {
      Respond(memory, text, [](std::string_view) {}, [&](Count c) { shown = c; }, [] { return 7u; });
    } else {
      memory.LearnPhrase(text, [&](Count c) { shown = c; });
    }
    FUZZ_CHECK(shown == memory.count());
    if (memory.size() == nodesBefore) {
      FUZZ_CHECK(typed);  // a known phrase, not learned again
      continue;
    }
    const std::string line = typed ? model::OneLine(text) : text;
    FUZZ_CHECK(memory.text(*memory.head()) == line);
    model::Append(model, line);
    inMemory.push_back(line);
    plain = plain && line.find('\r') == std::string::npos && line.find(model::kCtrlZ) == std::string::npos;
  }
  FUZZ_CHECK(memory.count() == static_cast<Count>(inMemory.size()) + 1);
  FUZZ_CHECK(testing::Phrases(memory) == inMemory);
  FUZZ_CHECK(file.Read() == model);

  PhraseMemory fresh(file.path());
  fresh.LoadPhrases();
  const auto reloaded = testing::Phrases(fresh);
  FUZZ_CHECK(reloaded == model::ReadPhrases(model));

  // Into a file that started empty, phrases without CR or Ctrl-Z come back
  // whole, NUL and lone LF bytes included, and so does every typed phrase.
  if (plain) FUZZ_CHECK(reloaded == inMemory);
  return 0;
}
