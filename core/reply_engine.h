// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/phrase_memory.h"
#include "core/random_draw.h"

namespace murlind {

// Appends one line to the transcript.
using AppendLine = std::function<void(std::string_view line)>;
// The time of day in UTC, in milliseconds; tests fix it.
using Clock = std::function<std::uint32_t()>;

// One exchange: echoes the input, learns it when new, and answers with the
// oldest phrase that shares the most text with the input's words, or a random
// one. Returns the answer's text. Throws IoError when learning fails; the echo,
// the counter and the new phrase then stay, and no answer is written.
std::string Respond(PhraseMemory& memory, std::string_view input, const AppendLine& transcript,
                    const CountChanged& onCountChanged, const Clock& clock = MillisOfDayUtc);

// Clears the scores of all nodes but the greeting, then adds each
// space-separated word's length to every node between `head` and the greeting
// that contains the word.
void ScorePhrases(PhraseMemory& memory, std::string_view input);

// The oldest node (the greeting excepted) with the highest score, or none
// when every score is 0.
std::optional<NodeIndex> ChooseByScore(const PhraseMemory& memory);

}  // namespace murlind
