// SPDX-License-Identifier: GPL-3.0-or-later
// Walks the whole tree a screen reader sees of each window and menu, through
// Qt's accessibility interfaces, so that a control nobody listed (a scroll
// bar, a widget added later) cannot go unnamed.

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include "tests/ui/form_fixture.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"

namespace {

// Layout-only nodes a reader passes over silently.
bool IsPlainContainer(const QAccessibleInterface* node) {
  const QAccessible::Role role = node->role();
  return (role == QAccessible::Client || role == QAccessible::Pane ||
          role == QAccessible::Grouping) &&
         !node->state().focusable;
}

bool IsScrollBarOf(const QAccessibleInterface* node, const char* owner) {
  const QObject* object = node->object();
  return node->role() == QAccessible::ScrollBar && object != nullptr &&
         object->parent() != nullptr && object->parent()->parent() != nullptr &&
         object->parent()->parent()->objectName() == QLatin1String(owner);
}

QString Describe(QAccessibleInterface* node) {
  const QObject* object = node->object();
  return QStringLiteral("%1 '%2' (role 0x%3)")
      .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
           object && !object->objectName().isEmpty() ? object->objectName()
                                                     : node->text(QAccessible::Name))
      .arg(int(node->role()), 0, 16);
}

// Every visible node under `root`, the root included.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
  if (root == nullptr || root->state().invisible) return;
  visit(root);
  for (int i = 0; i < root->childCount(); ++i) Walk(root->child(i), visit);
}

struct Findings {
  int controls = 0;
  QStringList gaps;
  QStringList transcriptScrollBar;  // kept apart: Qt makes the scroll bar itself
};

// Qt gives a menu item only its caption as name and its "&" letter as
// accelerator, so those are what a menu item must have; a widget needs a
// name and a description, both in Russian.
Findings Inspect(QAccessibleInterface* root) {
  static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
  Findings found;
  Walk(root, [&](QAccessibleInterface* node) {
    if (IsPlainContainer(node) || node->role() == QAccessible::Separator) return;
    ++found.controls;
    QStringList& gaps = IsScrollBarOf(node, "Memo1") ? found.transcriptScrollBar : found.gaps;
    const QString where = Describe(node);
    const QString name = node->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) gaps << where + QStringLiteral(": no name");
    if (node->role() == QAccessible::MenuItem) {
      if (node->text(QAccessible::Accelerator).isEmpty())
        gaps << where + QStringLiteral(": no accelerator");
      return;
    }
    // "OK" is what the button is called in Russian too.
    if (!name.isEmpty() && !name.contains(cyrillic) && name != QStringLiteral("OK"))
      gaps << where + QStringLiteral(": name not in Russian: ") + name;
    const QString description = node->text(QAccessible::Description).trimmed();
    if (description.isEmpty())
      gaps << where + QStringLiteral(": no description");
    else if (!description.contains(cyrillic))
      gaps << where + QStringLiteral(": description not in Russian: ") + description;
  });
  return found;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void everyControlIsNamedAndDescribed_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("main window") << QStringLiteral("Form1");
    QTest::newRow("File menu") << QStringLiteral("N1");
    QTest::newRow("? menu") << QStringLiteral("N5");
    QTest::newRow("about window") << QStringLiteral("Form2");
  }

  void everyControlIsNamedAndDescribed() {
    QFETCH(QString, where);
    murlind::testing::FormOnFile fixture;
    TForm2* about = fixture.form().findChild<TForm2*>(QStringLiteral("Form2"));
    QVERIFY(about);
    QVERIFY(fixture.Show());

    QWidget* root = nullptr;
    if (where == QStringLiteral("Form1")) {
      root = &fixture.form();
    } else if (where == QStringLiteral("Form2")) {
      about->show();
      QVERIFY(QTest::qWaitForWindowExposed(about));
      root = about;
    } else {
      auto* menu = fixture.form().findChild<QMenu*>(where);
      QVERIFY(menu != nullptr);
      menu->popup(fixture.form().mapToGlobal(QPoint(0, 0)));
      QVERIFY(QTest::qWaitForWindowExposed(menu));
      root = menu;
    }

    const Findings found = Inspect(QAccessible::queryAccessibleInterface(root));
    // Guards the walk itself: a window that shows nothing would pass.
    QVERIFY2(found.controls >= 2, qPrintable(QStringLiteral("only %1 controls seen").arg(found.controls)));
    QVERIFY2(found.gaps.isEmpty(),
             qPrintable(QStringLiteral("\n  ") + found.gaps.join(QStringLiteral("\n  "))));
    if (where == QStringLiteral("Form1"))
      QVERIFY2(found.transcriptScrollBar.isEmpty(), qPrintable(found.transcriptScrollBar.join(u'\n')));
  }
};

MURLIND_UI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
