#pragma once

#include <cstddef>
#include <string_view>

namespace murlind {

// Position of the first occurrence of `word` in `text`, or npos. `word` is not empty.
std::size_t FindWord(std::string_view text, std::string_view word) noexcept;

}  // namespace murlind
