// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts as the window designs name them.
#pragma once

#include <QFont>

namespace murlind::ui {

// A font as the window designs name it: a family, a character height in
// pixels and its style.
inline QFont PixelFont(const char* family, int pixelSize, bool bold = false, bool italic = false) {
  QFont font{QString::fromLatin1(family)};
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace murlind::ui
