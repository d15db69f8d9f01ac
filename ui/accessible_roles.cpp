// SPDX-License-Identifier: GPL-3.0-or-later
// Accessible interfaces for the program's own widget classes, with their
// decorations left out of the children.
#include "ui/accessible_roles.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QPointer>

#include <cstring>

namespace murlind::ui {
namespace {

// Keys of dynamic properties, which let plain Qt objects carry these marks without subclassing.
constexpr char kDecoration[] = "murlindDecoration";
constexpr char kSpokenName[] = "murlindSpokenName";

// A widget of the program's own with its role, listing only the children a
// reader has a use for.
class DesignedWidget : public QAccessibleWidget {
 public:
  DesignedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  // childCount, child and indexOfChild all go through Shown(), so their indexes agree. The list is
  // rebuilt on each call, so an index holds only until the children change.
  int childCount() const override { return int(Shown().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = Shown();
    if (index < 0 || index >= shown.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() ? int(Shown().indexOf(child->object())) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point is in screen coordinates, as rect() is. Where children overlap, the first in child
    // order wins; a point outside all listed children gives null.
    for (QWidget* shown : Shown()) {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(shown);
      if (node && node->rect().contains(x, y)) return node;
    }
    return nullptr;
  }

 private:
  // Child widgets in the order QAccessibleWidget lists them, decorations,
  // windows and menus left out.
  QList<QWidget*> Shown() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      // The cast gives null for children that are not widgets, such as layouts. The isWindow test
      // keeps out dialogs that have this widget as parent.
      if (child && !child->isWindow() && !IsDecoration(child) && !child->inherits("QMenu"))
        shown.append(child);
    }
    return shown;
  }
};

// A menu item told by its Russian name; the rest as Qt tells its own items.
class SpokenMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  SpokenMenuItem(QMenu* menu, QAction* item) : menu_(menu), item_(item) {}

  // The interface can outlive its menu or action. The QPointers then turn null, so methods that
  // use both objects check here first.
  bool isValid() const override { return menu_ && item_; }
  QObject* object() const override { return item_; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::MenuItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name: return item_->property(kSpokenName).toString();
      case QAccessible::Description: return item_->whatsThis();
      // The accelerator is derived from the ampersand in the item's visible text: "&Close" gives
      // Alt+C, and text without one gives an empty string.
      case QAccessible::Accelerator: return QKeySequence::mnemonic(item_->text()).toString(QKeySequence::NativeText);
      default: return {};
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.focusable = true;
    s.disabled = !item_->isEnabled();
    // An item in a closed menu counts as invisible even when the action itself is visible.
    s.invisible = !item_->isVisible() || !menu_->isVisible();
    const bool active = menu_->activeAction() == item_;
    s.focused = s.selected = s.hotTracked = active;
    return s;
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect inMenu = menu_->actionGeometry(item_);
    // actionGeometry is relative to the menu, while accessibility clients expect screen
    // coordinates.
    return QRect(menu_->mapToGlobal(inMenu.topLeft()), inMenu.size());
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the result travels as void*, and the action interface is the second base,
    // so its address differs from that of the object's first base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Unknown action names and disabled items are ignored without an error.
    if (isValid() && item_->isEnabled() && name == pressAction()) item_->trigger();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QMenu> menu_;
  QPointer<QAction> item_;
};

QAccessibleInterface* MakeSpokenMenuItem(QObject* object) {
  auto* item = qobject_cast<QAction*>(object);
  // Actions without a spoken name are declined, which leaves Qt free to try its other factories.
  if (!item || !item->property(kSpokenName).isValid()) return nullptr;
  // An action can sit in a tool bar and several menus at once; the first menu found supplies the
  // item's parent and geometry.
  for (QObject* shownIn : item->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(shownIn)) return new SpokenMenuItem(menu, item);
  return nullptr;
}

struct RoleOfClass {
  const char* className;
  QAccessible::Role role;
};

// These must match the class names in Qt's meta-objects, namespace included, so renaming a class
// means changing its row here.
constexpr RoleOfClass kRoles[] = {
    {"TForm1", QAccessible::Window},
    {"TForm2", QAccessible::Dialog},
    {"murlind::ui::ToolBar", QAccessible::ToolBar},
    {"murlind::ui::IconPicture", QAccessible::Graphic},
    {"murlind::ui::AnswerAnnouncer", QAccessible::Notification},
};

// Qt calls this with the object's own class name first and then those of its base classes, so a
// subclass of a listed class gets that role too. Null means "not handled here". Qt takes ownership
// of a returned interface.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (!object) return nullptr;
  if (className == QLatin1String("QAction")) return MakeSpokenMenuItem(object);
  // Makes the static_cast to QWidget below valid.
  if (!object->isWidgetType()) return nullptr;
  const QByteArray name = className.toLatin1();
  for (const RoleOfClass& known : kRoles)
    if (std::strcmp(name.constData(), known.className) == 0)
      return new DesignedWidget(static_cast<QWidget*>(object), known.role);
  return nullptr;
}

}  // namespace

QWidget* MarkDecoration(QWidget* widget) {
  // Shown() reads the mark on each call, so it takes effect even after the parent's interface
  // exists.
  widget->setProperty(kDecoration, true);
  return widget;
}

bool IsDecoration(const QObject* object) { return object->property(kDecoration).toBool(); }

// Having this property is what makes MakeSpokenMenuItem accept the item. Even an empty name counts
// as set, because the stored value is still a valid QVariant.
void SetSpokenName(QAction* item, const QString& name) { item->setProperty(kSpokenName, name); }

void InstallAccessibleRoles() {
  // A local static is initialised on the first call only, so each window can call this without
  // installing the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace murlind::ui
