// SPDX-License-Identifier: GPL-3.0-or-later
// Walks the whole tree a screen reader sees of each window and menu, through
// Qt's accessibility interfaces, so that a control nobody listed (a scroll
// bar, a widget added later) cannot go unnamed; the roles of the program's
// own widgets, the decorations kept out, the message boxes' buttons, and the
// notification that tells each answer.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>

#include "tests/support/cp1251_literal.h"
#include "tests/support/immutable.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"
#include "ui/message_box.h"

using murlind::testing::operator""_cp;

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
    // A notification is spoken by its text alone.
    const bool notification = node->role() == QAccessible::Notification;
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
    if (!name.isEmpty() && !name.contains(cyrillic))
      gaps << where + QStringLiteral(": name not in Russian: ") + name;
    const QString description = node->text(QAccessible::Description).trimmed();
    if (description.isEmpty()) {
      if (!notification) gaps << where + QStringLiteral(": no description");
    }
    else if (!description.contains(cyrillic))
      gaps << where + QStringLiteral(": description not in Russian: ") + description;
  });
  return found;
}

QAccessibleInterface* Node(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every parent lists its children both ways: child(i) has it as parent and
// is found again at index i. A reader walks the tree either way.
QStringList TreeFaults(QAccessibleInterface* root) {
  QStringList faults;
  Walk(root, [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child) {
        faults << Describe(node) + QStringLiteral(": no child %1").arg(i);
        continue;
      }
      if (child->parent() == nullptr || child->parent()->object() != node->object())
        faults << Describe(child) + QStringLiteral(": parent is not ") + Describe(node);
      if (node->indexOfChild(child) != i)
        faults << Describe(child) + QStringLiteral(": index %1, not %2").arg(node->indexOfChild(child)).arg(i);
    }
  });
  return faults;
}

// Counts the times a widget starts showing: each is an ObjectShow event to
// the accessibility bridge, on which a screen reader speaks a notification.
// (Offscreen, Qt has no bridge that could be listened to.)
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
  int shows = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    shows += event->type() == QEvent::Show;
    return false;
  }
};

void Exchange(murlind::testing::FormOnFile& window, const QString& text) {
  window.Type(text);
  QTest::keyClick(window.edit(), Qt::Key_Return);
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
    const QStringList faults = TreeFaults(QAccessible::queryAccessibleInterface(root));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void ownWidgetsHaveTheirRoles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("main window: a frame with its caption")
        << QStringLiteral("Form1") << int(QAccessible::Window) << QStringLiteral("Мурлинд");
    QTest::newRow("about window: a dialog")
        << QStringLiteral("Form2") << int(QAccessible::Dialog) << QStringLiteral("О программе «Мурлинд»");
    QTest::newRow("toolbar") << QStringLiteral("ToolBar1") << int(QAccessible::ToolBar)
                             << QStringLiteral("Панель инструментов");
    QTest::newRow("emblem: a picture") << QStringLiteral("Image1") << int(QAccessible::Graphic)
                                       << QStringLiteral("Эмблема Мурлинда");
    QTest::newRow("answer announcer") << QStringLiteral("Announcer") << int(QAccessible::Notification)
                                      << QString();
    QTest::newRow("Help item: Russian to a reader") << QStringLiteral("Help1") << int(QAccessible::MenuItem)
                                                    << QStringLiteral("О программе");
    QTest::newRow("e-mail label in words that agree")
        << QStringLiteral("Label4") << int(QAccessible::StaticText)
        << QStringLiteral("Адрес электронной почты: ") + QString::fromUtf8(MURLIND_ABOUT_EMAIL);
  }

  void ownWidgetsHaveTheirRoles() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, spoken);
    murlind::testing::FormOnFile fixture;
    QObject* object = name == QStringLiteral("Form1") ? &fixture.form() : fixture.form().findChild<QObject*>(name);
    QVERIFY(object);
    QAccessibleInterface* node = Node(object);
    QVERIFY(node);
    QCOMPARE(int(node->role()), role);
    QCOMPARE(node->text(QAccessible::Name), spoken);
  }

  void decorationsAreLeftOut_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("decorations");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("main window") << QStringLiteral("Form1")
                                 << QStringList{"TopLine", "ToolButton4", "ToolButton6"}
                                 << QStringList{"ToolButton1", "ToolButton3", "ToolButton5", "Label1", "Memo1"};
    QTest::newRow("about window") << QStringLiteral("Form2") << QStringList{"Bevel1"}
                                  << QStringList{"Label1", "Label5", "Image1", "BitBtn1"};
  }

  void decorationsAreLeftOut() {
    QFETCH(QString, window);
    QFETCH(QStringList, decorations);
    QFETCH(QStringList, kept);
    murlind::testing::FormOnFile fixture;
    QWidget* root = window == QStringLiteral("Form1") ? &fixture.form() : fixture.form().findChild<QWidget*>(window);
    QVERIFY(root);
    root->show();
    QVERIFY(QTest::qWaitForWindowExposed(root));
    QStringList seen;
    Walk(Node(root), [&](QAccessibleInterface* node) {
      if (node->object()) seen << node->object()->objectName();
    });
    for (const QString& name : decorations) {
      QVERIFY2(root->findChild<QWidget*>(name), qPrintable(name + QStringLiteral(" is gone from the window")));
      QVERIFY2(!seen.contains(name), qPrintable(name + QStringLiteral(" is in the tree")));
    }
    for (const QString& name : kept) QVERIFY2(seen.contains(name), qPrintable(name + QStringLiteral(" is not in the tree")));
    // A point on a decoration finds no object for it.
    for (const QString& name : decorations) {
      const QWidget* decoration = root->findChild<QWidget*>(name);
      const QPoint middle = decoration->mapToGlobal(decoration->rect().center());
      QAccessibleInterface* parent = Node(decoration->parentWidget());
      QAccessibleInterface* hit = parent->childAt(middle.x(), middle.y());
      QVERIFY2(!hit || hit->object() != decoration, qPrintable(name));
    }
  }

  void messageBoxButtonsAreNamedInRussian_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("question") << 0 << QStringList{"&Yes", "&No"} << QStringList{"Да", "Нет"};
    QTest::newRow("confirmation") << 1 << QStringList{"OK"} << QStringList{"ОК"};
    QTest::newRow("error box") << 2 << QStringList{"OK"} << QStringList{"ОК"};
  }

  void messageBoxButtonsAreNamedInRussian() {
    QFETCH(int, which);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, spoken);
    QStringList texts;
    QStringList names;
    murlind::testing::ModalScript script;
    script.Then<QMessageBox>([&](QMessageBox* box) {
      for (QAbstractButton* button : box->buttons()) {
        texts << button->text();
        names << Node(button)->text(QAccessible::Name);
      }
      murlind::testing::PressKey(box, Qt::Key_Escape);
    });
    if (which == 0) murlind::ui::AskYesNo(QStringLiteral("Вопрос?"));
    if (which == 1) murlind::ui::ShowConfirmation(QStringLiteral("Сообщение"));
    if (which == 2) murlind::ui::ShowErrorBox(QStringLiteral("Ошибка"));
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(texts, shown);
    QCOMPARE(names, spoken);
  }

  // A reader asks for the word, sentence, line or character around any
  // offset, the text's end included (where Qt's own search for a word never
  // returned): every answer comes, and lies within the text.
  void editBoxAnswersForEveryOffset() {
    murlind::testing::FormOnFile window;
    window.Type(QStringLiteral("кот спит. пёс"));
    QAccessibleTextInterface* text = Node(window.edit())->textInterface();
    QVERIFY(text);
    const int length = text->characterCount();
    QCOMPARE(length, 13);
    for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                QAccessible::LineBoundary}) {
      for (int offset = -1; offset <= length; ++offset) {
        int start = -2, end = -2;
        const QString at = text->textAtOffset(offset, boundary, &start, &end);
        QVERIFY2(start <= end && end <= length && at.size() == std::max(0, end - start),
                 qPrintable(QStringLiteral("boundary %1 offset %2: [%3, %4) «%5»").arg(boundary).arg(offset).arg(start).arg(end).arg(at)));
        text->textBeforeOffset(offset, boundary, &start, &end);
        text->textAfterOffset(offset, boundary, &start, &end);
      }
    }
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(length, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(start, length);
    QCOMPARE(end, length);
    QVERIFY(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end).startsWith(QStringLiteral("спит")));
    QCOMPARE(text->textAtOffset(length, QAccessible::LineBoundary, &start, &end), QStringLiteral("кот спит. пёс"));
  }

  // Each answer makes the notification show anew with the answer's line as
  // its text, while the focus stays in the edit box; an exchange that fails
  // before answering announces nothing.
  void eachAnswerIsAnnounced() {
    murlind::testing::FormOnFile window(std::string("Мой кот спит на окне\r\n"_cp));
    QVERIFY(window.Show());
    auto* announcer = window.form().findChild<QWidget*>(QStringLiteral("Announcer"));
    QVERIFY(announcer);
    QVERIFY(!announcer->isVisible());
    QVERIFY(Node(announcer)->state().invisible);

    ShowCounter heard(announcer);
    Exchange(window, QStringLiteral("кот спит"));
    QCOMPARE(window.Lines().last(), QStringLiteral("Мурлинд:Мой кот спит на окне"));
    QCOMPARE(heard.shows, 1);
    QCOMPARE(Node(announcer)->text(QAccessible::Name), QStringLiteral("Мурлинд:Мой кот спит на окне"));
    QVERIFY(!Node(announcer)->state().invisible);
    QCOMPARE(QApplication::focusWidget(), window.edit());

    QTest::keyClick(window.edit(), Qt::Key_Return);
    QCOMPARE(heard.shows, 2);  // the same answer again is told again

    // A very long answer is told by its first 1000 characters and "…".
    const QString longPhrase = QString(5000, u'ж');
    const QString line = QStringLiteral("Мурлинд:") + longPhrase;
    window.edit()->setText(longPhrase);
    QTest::keyClick(window.edit(), Qt::Key_Return);  // learned: its own copy is not scored yet
    QTest::keyClick(window.edit(), Qt::Key_Return);  // known: answered with itself
    QCOMPARE(window.memo()->ShownText().split(u'\n').last(), line);
    QCOMPARE(heard.shows, 4);
    QCOMPARE(Node(announcer)->text(QAccessible::Name), line.left(1000) + u'…');

    murlind::testing::Immutable locked(window.path());
    if (!locked.on()) QSKIP("this file system refuses chattr +i");
    murlind::testing::ModalScript script;
    script.ThenBox(nullptr, Qt::Key_Return);
    Exchange(window, QStringLiteral("новая фраза"));
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(window.Lines().last(), QStringLiteral("Вы:новая фраза"));
    QCOMPARE(heard.shows, 4);
  }
};

MURLIND_UI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
