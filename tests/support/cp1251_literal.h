// SPDX-License-Identifier: GPL-3.0-or-later
// "кот"_cp: Windows-1251 literals for every test.
#pragma once

// The Windows-1251 bytes of a literal, made at compile time by the
// core's own table, so that expected bytes do not depend on the converter
// under test.

#include <string_view>

#include "core/cp1251_text.h"

namespace murlind::testing {

template <murlind::Cp1251Text Text>
constexpr std::string_view operator""_cp() {
  return Text.view();
}

}  // namespace murlind::testing
