// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in Russian: the context menus and the save dialog; the
// captions and buttons the program sets itself stay as they are.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"
#include "ui/application.h"
#include "ui/message_box.h"

using namespace murlind::testing;

namespace {

// The texts of the context menu a right click on `widget` opens, without
// their accelerator marks and separators.
QStringList ContextMenuTexts(QWidget* widget) {
  QWidget* target = widget;
  // A scroll area takes mouse and context menu events through its viewport, so the event has to go
  // there; sent to the area itself it would open no menu.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) target = area->viewport();
  // The event carries the same point twice, in the target's coordinates and in screen coordinates,
  // and both must be worked out from the widget that receives it.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(target, &event);
  // Qt's text widgets pop their menus up without waiting for them.
  QStringList texts;
  // With no popup open, or one that is not a QMenu, the cast gives null and the empty list tells
  // the caller that no menu came up.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return texts;
  // Qt may put the shortcut behind a tab in the action's text: "&Копировать\tCtrl+C" loses its
  // mark, then everything from the tab on, and is compared as "Копировать".
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().remove(u'&').section(u'\t', 0, 0);
  // The menu is closed before returning, so that the next call does not find it still open as the
  // active popup.
  menu->close();
  return texts;
}

// Searches the whole tree below the dialog, not only its direct children, and keeps the
// accelerator marks, so expected texts must carry them too, as "&Имя файла:" does.
QStringList LabelTexts(QWidget* dialog) {
  QStringList texts;
  for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// Keeps the accelerator marks as LabelTexts does: "&Сохранить" has one, "Отмена" has none.
QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

}  // namespace

class QtRussianTest : public QObject {
  Q_OBJECT

 private slots:
  void contextMenusAreRussian_data() {
    // The object name of the widget on the form; the test looks it up with findChild.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("edit box") << QStringLiteral("Edit1")
                              << QStringList{QStringLiteral("Отменить действие"),
                                             QStringLiteral("Копировать"),
                                             QStringLiteral("Вставить"),
                                             QStringLiteral("Выделить всё")};
    QTest::newRow("transcript") << QStringLiteral("Memo1")
                                << QStringList{QStringLiteral("Копировать"),
                                               QStringLiteral("Выделить всё")};
  }
  void contextMenusAreRussian() {
    QFETCH(QString, widget);
    QFETCH(QStringList, expected);
    FormOnFile window;
    QVERIFY(window.Show());
    auto* target = window.form().findChild<QWidget*>(widget);
    QVERIFY(target);
    const QStringList texts = ContextMenuTexts(target);
    QVERIFY2(!texts.isEmpty(), "no context menu opened");
    // The expected texts need only be among the menu's entries, so further entries do not fail the
    // test.
    for (const QString& text : expected)
      QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not in ") + texts.join(u'|')));
    // All four English texts are tried on both widgets, so a menu that is only partly translated
    // fails as well.
    for (const char* english : {"Copy", "Select All", "Undo", "Paste"})
      QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
  }

  void saveDialogIsRussian() {
    FormOnFile window;
    QVERIFY(window.Show());
    QString title;
    QStringList labels, buttons;
    // The step is queued before the trigger, because it has to run while the dialog is open. It
    // only copies texts into the locals; the checks wait until the dialog has closed.
    ModalScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      labels = LabelTexts(dialog);
      buttons = ButtonTexts(dialog);
      // Cancelling closes the dialog without saving and lets the trigger below return.
      dialog->reject();
    });
    window.item("N2")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(title, QStringLiteral("Сохранить как"));
    for (const char* label : {"Перейти к:", "&Имя файла:", "Типы файлов:"})
      QVERIFY2(labels.contains(QString::fromUtf8(label)), qPrintable(labels.join(u'|')));
    for (const char* button : {"&Сохранить", "Отмена"})
      QVERIFY2(buttons.contains(QString::fromUtf8(button)), qPrintable(buttons.join(u'|')));
  }

  // Every kind of box the program shows, with Qt's Russian texts installed.
  void ownTextsStayAsSet() {
    FormOnFile window;
    QVERIFY(window.Show());
    SeenBox question, error;
    ModalScript script;
    // The steps answer the boxes in the order they open: the question from N4 first, then the
    // error box from the direct call.
    script.ThenBox(&question, Qt::Key_Escape).ThenBox(&error, Qt::Key_Return);
    window.item("N4")->trigger();
    murlind::ui::ShowErrorBox(QStringLiteral("File not found"));
    QVERIFY(script.Finished());
    QCOMPARE(question.caption, QStringLiteral("Warning"));
    // The inner parentheses keep the commas of the list from being read as separate arguments of
    // the macro.
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    QCOMPARE(error.caption, murlind::ui::ApplicationTitle());
    // The error box ends the message with a full stop: "File not found" goes in, "File not found."
    // is shown.
    QCOMPARE(error.text, QStringLiteral("File not found."));
    QCOMPARE(error.buttons, QStringList{QStringLiteral("OK")});

    // The window is only constructed, not shown, so these texts must be in place once the
    // constructor has run.
    TForm2 about;
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("&Close"));
    QCOMPARE(about.windowTitle(), QStringLiteral("Автор."));
  }

  // A machine without the translation gets Qt's English texts, no error.
  void missingTranslationIsNoError() {
    // An existing folder without any translation file in it, so the first call has nothing to load
    // and must return false.
    QTemporaryDir empty;
    QTranslator translator;
    QVERIFY(!murlind::ui::InstallQtRussian(translator, empty.path()));
    // The same translator object is used again, so a failed call must leave it fit for a second
    // one with Qt's real translation folder.
    QVERIFY(murlind::ui::InstallQtRussian(translator,
                                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // The translator is a local object, so it is taken out of the application before it goes out
    // of scope.
    QCoreApplication::removeTranslator(&translator);
  }
};

MURLIND_UI_TEST_MAIN(QtRussianTest)
#include "qt_russian_test.moc"
