// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a big text to learn into phrases on several threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/text_lines.h"

namespace murlind::cli {

// As SplitPhrases, with the same phrases and the same bad line, but a big
// text is cut at line starts into one part per thread (up to `threads`),
// each part split in place on its own thread, and the parts' phrases then
// moved together to the text's start. `progress` is called from this thread.
std::optional<BadLine> SplitPhrasesInParallel(char* text, std::size_t size, Encoding encoding,
                                              std::vector<std::string_view>& phrases, unsigned threads,
                                              const std::function<void(std::size_t done)>& progress = {});

}  // namespace murlind::cli
