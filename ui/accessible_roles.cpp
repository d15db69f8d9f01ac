// SPDX-License-Identifier: GPL-3.0-or-later
// Accessible interfaces for the program's own widget classes, with their
// decorations left out of the children.
#include "ui/accessible_roles.h"

#include <QAccessibleWidget>

#include <cstring>

namespace murlind::ui {
namespace {

constexpr char kDecoration[] = "murlindDecoration";

// A widget of the program's own with its role, listing only the children a
// reader has a use for.
class DesignedWidget : public QAccessibleWidget {
 public:
  DesignedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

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
      if (child && !child->isWindow() && !IsDecoration(child) && !child->inherits("QMenu"))
        shown.append(child);
    }
    return shown;
  }
};

struct RoleOfClass {
  const char* className;
  QAccessible::Role role;
};

constexpr RoleOfClass kRoles[] = {
    {"TForm1", QAccessible::Window},
    {"TForm2", QAccessible::Dialog},
    {"murlind::ui::ToolBar", QAccessible::ToolBar},
    {"murlind::ui::IconPicture", QAccessible::Graphic},
    {"murlind::ui::AnswerAnnouncer", QAccessible::Notification},
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  const QByteArray name = className.toLatin1();
  for (const RoleOfClass& known : kRoles)
    if (std::strcmp(name.constData(), known.className) == 0)
      return new DesignedWidget(static_cast<QWidget*>(object), known.role);
  return nullptr;
}

}  // namespace

QWidget* MarkDecoration(QWidget* widget) {
  widget->setProperty(kDecoration, true);
  return widget;
}

bool IsDecoration(const QObject* object) { return object->property(kDecoration).toBool(); }

void InstallAccessibleRoles() {
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace murlind::ui
