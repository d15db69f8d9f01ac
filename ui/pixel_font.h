#pragma once

#include <QFont>

namespace murlind::ui {

// A font as the window designs name it: a family and a character height in
// pixels.
inline QFont PixelFont(const char* family, int pixelSize) {
  QFont font{QString::fromLatin1(family)};
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace murlind::ui
