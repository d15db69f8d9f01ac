// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the phrase file: loading must not crash, hang or trip a
// sanitizer, must give what the reading rules give, and one exchange on the
// loaded memory must answer with a known phrase.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/phrase_memory.h"
#include "core/reply_engine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "tests/support/file_model.h"
#include "tests/support/phrases.h"

using namespace murlind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  file.Write(bytes);

  PhraseMemory memory(file.path());
  memory.LoadPhrases();
  FUZZ_CHECK(memory.loaded());
  FUZZ_CHECK(memory.count() == static_cast<Count>(memory.size()));
  FUZZ_CHECK(memory.text(0) == kGreeting.view());
  FUZZ_CHECK(memory.head() == memory.size() - 1);

  const auto expected = model::ReadPhrases(bytes);
  const auto phrases = testing::Phrases(memory);
  FUZZ_CHECK(phrases == expected);
  std::string joined(kGreeting.view());
  for (const auto& p : phrases) {
    FUZZ_CHECK(p.find('\r') == std::string::npos);
    FUZZ_CHECK(p.find(model::kCtrlZ) == std::string::npos);
    joined += p;
  }
  FUZZ_CHECK(memory.bytes() == joined);
  FUZZ_CHECK(file.Read() == bytes);

  // The file's oldest line as the input: known, unless it is also the newest.
  const std::string input = expected.empty() ? std::string(bytes.substr(0, 16)) : expected.front();
  const Count countBefore = memory.count();
  const std::size_t nodesBefore = memory.size();
  int lines = 0;
  const std::string answer = Respond(memory, input, [&](std::string_view) { ++lines; }, nullptr, [] { return 42u; });
  FUZZ_CHECK(lines == 2);
  const std::size_t learned = memory.size() - nodesBefore;
  FUZZ_CHECK(learned <= 1);
  FUZZ_CHECK(memory.count() == countBefore + static_cast<Count>(learned));
  // (A lone LF in it is text in the file, but typed it becomes a space.)
  if (expected.size() >= 2 && model::OneLine(input) == input) FUZZ_CHECK(learned == 0);
  bool known = false;
  for (NodeIndex i = 0; i < memory.size() && !known; ++i) known = memory.text(i) == answer;
  FUZZ_CHECK(known);
  return 0;
}
