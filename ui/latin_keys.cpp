// SPDX-License-Identifier: GPL-3.0-or-later
// The Russian layout's letter keys and the Latin letters printed on them.
#include "ui/latin_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <iterator>

namespace murlind::ui {
namespace {

// The Russian letters on the keys of the Latin letters a to z, in that order.
constexpr char16_t kRussianOnLatinKeys[] = u"фисвуапршолдьтщзйкыегмцчня";
static_assert(std::size(kRussianOnLatinKeys) == 26 + 1);

class RussianLettersAsLatin : public QObject {
 public:
  explicit RussianLettersAsLatin(QWidget* widget) : QObject(widget) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key->text().size() != 1) return false;
    const QChar latin = LatinOnSameKey(key->text().front());
    if (latin.isNull()) return false;
    const QChar typed = key->text().front().isUpper() ? latin.toUpper() : latin;
    QKeyEvent asLatin(QEvent::KeyPress, Qt::Key_A + (latin.unicode() - u'a'), key->modifiers(), QString(typed),
                      key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(watched, &asLatin);
    return true;
  }
};

}  // namespace

QChar LatinOnSameKey(QChar letter) {
  const QChar lower = letter.toLower();
  for (int i = 0; i < 26; ++i)
    if (kRussianOnLatinKeys[i] == lower.unicode()) return QChar(u'a' + i);
  return {};
}

void TakeRussianLettersAsLatin(QWidget* widget) { widget->installEventFilter(new RussianLettersAsLatin(widget)); }

}  // namespace murlind::ui
