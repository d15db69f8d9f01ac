#include "core/word_search.h"

#include <cstring>
#include <string.h>

namespace murlind {

std::size_t FindWord(std::string_view text, std::string_view word) noexcept {
  const void* hit = ::memmem(text.data(), text.size(), word.data(), word.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

}  // namespace murlind
