// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box as an accessible editable text: role, value, cursor,
// selection and editing through Qt's accessibility interfaces.
#include "ui/edit_box_accessible.h"

#include <QAccessibleWidget>

#include "ui/edit_box.h"

namespace murlind::ui {
namespace {

// Translates Qt's accessibility calls into calls on one EditBox, and the box's answers back into
// Qt's terms. It keeps no text, cursor or selection of its own: queries read the box at the time
// of the call. Edits by range first select the range and then insert over it.
// InstallEditBoxAccessibility registers the factory through which Qt obtains this object for a
// box.
class AccessibleEditBox : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleEditBox(EditBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  // The casts matter because each base has its own address inside the object; a plain `this`
  // returned as void* would point the caller at the wrong base.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) box()->setText(text);
    else QAccessibleWidget::setText(t, text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    return s;
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // The box has one selection, so another index, like no selection, leaves the empty range 0, 0.
    if (index == 0 && box()->hasSelectedText()) {
      *start = box()->selectionStart();
      *end = box()->selectionEnd();
    }
  }
  int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { box()->deselect(); }
  // Qt gives an exclusive end where the box wants a length: 3 to 7 becomes start 3, length 4.
  void setSelection(int, int start, int end) override { box()->setSelection(start, end - start); }
  int cursorPosition() const override { return box()->cursorPosition(); }
  void setCursorPosition(int position) override { box()->setCursorPosition(position); }
  QString text(int start, int end) const override { return box()->textPart(start, end - start); }
  // Qt's own search for the word or sentence around the end of the text
  // never ends (Qt 6.4): past the last boundary it keeps asking for the
  // next. At the end there is no such item, as Qt says of a character.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
    // Qt passes -2 for the cursor and -1 for the end of the text. Resolving -2 first lets the test
    // below also catch a cursor at the end: with 5 characters and the cursor at 5, a word query
    // returns nothing, with both ends 5.
    if (offset == -2) offset = box()->cursorPosition();
    const int length = box()->length();
    const bool pastItems = boundary == QAccessible::WordBoundary || boundary == QAccessible::SentenceBoundary;
    if (pastItems && (offset == -1 || offset == length) && length > 0) {
      *start = *end = length;
      return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
  }
  int characterCount() const override { return box()->length(); }
  QRect characterRect(int offset) const override {
    const QRect shown = box()->characterRect(offset);
    return shown.isNull() ? QRect() : QRect(box()->mapToGlobal(shown.topLeft()), shown.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    // The box finds the nearest place from x alone, so without the bounds test a point above or
    // below it would still get an offset instead of -1.
    const QPoint local = box()->mapFromGlobal(point);
    return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
  }
  void scrollToSubstring(int start, int) override { box()->setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // Also serves deletion, with an empty text, and insertion, with an empty range. The selection
  // must be set first, since insert() replaces whatever is selected: deleting 2 to 5 selects three
  // characters and puts nothing in their place.
  void replaceText(int start, int end, const QString& text) override {
    box()->setSelection(start, end - start);
    box()->insert(text);
  }

 private:
  EditBox* box() const { return static_cast<EditBox*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  // Qt tries the object's class name and then its base classes' names, and null lets it go on
  // looking. The name match is what justifies the downcast. Qt owns the returned interface.
  if (className == QLatin1String(EditBox::staticMetaObject.className()) && object && object->isWidgetType())
    return new AccessibleEditBox(static_cast<EditBox*>(object));
  return nullptr;
}

}  // namespace

void InstallEditBoxAccessibility() {
  // The initializer of a static local runs on the first call only, so later calls don't register
  // again.
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace murlind::ui
