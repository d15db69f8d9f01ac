// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box's rule for incoming text: line breaks and control characters
// to spaces, Ctrl-Z and foreign characters to "?".
#include "ui/typed_text.h"

#include "ui/cp1251.h"

namespace murlind::ui {
namespace {

constexpr char16_t kCtrlZ = 0x1A;

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The control characters the box keeps: only the tab, which it shows as one.
bool IsControl(char16_t c) { return c < 0x20 && c != u'\t'; }

}  // namespace

bool IsTypedText(QStringView text) {
  if (!Cp1251HoldsAll(text)) return false;
  for (const QChar c : text)
    if (IsControl(c.unicode())) return false;
  return true;
}

QString AsTypedText(QStringView text, qsizetype* position) {
  QString result;
  result.reserve(text.size());
  qsizetype newPosition = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (position && i == *position) newPosition = result.size();
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;  // one space for the pair
      result.append(u' ');
    } else if (IsLineBreak(c.unicode())) {
      result.append(u' ');
    } else if (c.unicode() == kCtrlZ) {
      result.append(u'?');
    } else if (IsControl(c.unicode())) {
      result.append(u' ');
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one "?" for the pair
      result.append(u'?');
    } else {
      result.append(Cp1251Byte(c.unicode()) ? c : QChar(u'?'));
    }
  }
  if (position) *position = newPosition < 0 ? result.size() : newPosition;
  return result;
}

}  // namespace murlind::ui
