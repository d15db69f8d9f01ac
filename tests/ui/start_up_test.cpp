// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: loading the phrase file on the main window's first show, and the
// error box that every failure reaches, also from outside a handler.

#include <QEvent>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <stdexcept>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"
#include "ui/guarded.h"

using namespace murlind::testing;

namespace {

// An object whose events fail, as a handler with a bug would.
class Throwing : public QObject {
 public:
  // Only the User event fails. All others go on to QObject, so the object otherwise behaves as
  // usual.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Ошибка в обработчике");
    return QObject::event(event);
  }
};

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // The number shown is one more than the lines in the file: two lines give 3 and an empty file
  // gives 1. A missing last line end makes no difference, so "a\r\nb" gives 3 too.
  void labelShowsTheLoadedVocabulary_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("label");
    QTest::addRow("two lines") << QByteArray(std::string("кот спит\r\nсобака\r\n"_cp).c_str())
                               << "Словарный запас: 3 фраз.";
    QTest::addRow("empty file") << QByteArray() << "Словарный запас: 1 фраз.";
    QTest::addRow("last line without line end") << QByteArray("a\r\nb") << "Словарный запас: 3 фраз.";
  }
  void labelShowsTheLoadedVocabulary() {
    QFETCH(QByteArray, file);
    QFETCH(QString, label);
    FormOnFile window(file.toStdString());
    // Building the window does not load the file yet, so the label still has no number.
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас:"));  // before the show
    // A script without steps accepts no dialog at all, so Finished fails if loading opens one.
    ModalScript noDialogs;
    QVERIFY(window.Show());
    QCOMPARE(window.label()->text(), label);
    QCOMPARE(window.Lines(), QStringList{QStringLiteral("Мурлинд V1.0.")});
    QCOMPARE(window.edit()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), window.edit());
    QVERIFY2(noDialogs.Finished(), qPrintable(noDialogs.unexpected().join(u'\n')));
  }

  void loadsOnlyOnTheFirstShow() {
    FormOnFile window("a\r\n");
    QVERIFY(window.Show());
    // A second load would find three lines and show 4. The label must keep the 2 that came from
    // the single line of the first show.
    WriteFile(window.path(), "a\r\nb\r\nc\r\n");
    // Hiding first makes the next call a real second show of the same window.
    window.form().hide();
    QVERIFY(window.Show());
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 2 фраз."));
  }

  void failedLoadIsReportedBeforeTheWindowAppears_data() {
    QTest::addColumn<bool>("folderInstead");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing file") << false << "File not found.";
    QTest::addRow("a folder named fraz.fra") << true << "File access denied.";
  }
  void failedLoadIsReportedBeforeTheWindowAppears() {
    QFETCH(bool, folderInstead);
    QFETCH(QString, message);
    // Without contents no phrase file is made, which is all the "missing file" row needs.
    FormOnFile window(std::nullopt);
    // The folder takes the path of the phrase file, so something exists there but cannot be read
    // as a file.
    if (folderInstead) QVERIFY(std::filesystem::create_directory(window.path()));

    SeenBox box;
    // Starts as true, so the check below fails if the step never runs.
    bool windowOnScreenDuringBox = true;
    ModalScript script;
    script.Then<QMessageBox>([&](QMessageBox* shown) {
      box = Describe(shown);
      // The handle is null until the native window has been created, and that also counts as not
      // on screen.
      windowOnScreenDuringBox = window.form().windowHandle() && window.form().windowHandle()->isVisible();
      PressKey(shown, Qt::Key_Return);
    });
    // The box opens inside this call and is answered by the script before the window appears and
    // the call returns.
    QVERIFY(window.Show());
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));

    QCOMPARE(box.text, message);
    QCOMPARE(box.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(box.centred);
    QVERIFY(box.wordsOnly);
    QVERIFY(!windowOnScreenDuringBox);
    QVERIFY(window.form().isVisible());
    // The memory starts as an erased one, and the label says so in numbers.
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 0 фраз."));
    QCOMPARE(window.Lines(), QStringList{QStringLiteral("Мурлинд V1.0.")});
  }

  void windowWorksAfterAMissingFile() {
    FormOnFile window(std::nullopt);
    ModalScript script;
    // The text of this box is checked in the test above; here it only has to be closed.
    script.ThenBox(nullptr, Qt::Key_Return);
    QVERIFY(window.Show());
    QVERIFY(script.Finished());

    window.Type(QStringLiteral("кот"));
    QTest::keyClick(window.edit(), Qt::Key_Return);
    // The first phrase makes the file; alone in the memory, it is the answer.
    QCOMPARE(window.Lines(), (QStringList{QStringLiteral("Мурлинд V1.0."), QStringLiteral("Вы:кот"),
                                          QStringLiteral("Мурлинд:кот")}));
    // A memory that starts at 0 gains one phrase and shows 1. The extra one that a loaded file
    // brings is absent here.
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 1 фраз."));
    // The file did not exist before, so these bytes show that learning created it and ended the
    // phrase with CR LF.
    QCOMPARE(window.FileBytes(), std::string("кот\r\n"_cp));
    // Asked a second time, so that a dialog opened by the exchange itself would be noticed.
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  }

  void windowWorksAfterAnUnreadableFile() {
    FormOnFile window(std::nullopt);
    QVERIFY(std::filesystem::create_directory(window.path()));
    ModalScript script;
    SeenBox learnBox;
    // Two boxes are expected in this order: one for loading during Show, then one for learning
    // when Return is pressed.
    script.ThenBox(nullptr, Qt::Key_Return).ThenBox(&learnBox, Qt::Key_Escape);
    QVERIFY(window.Show());

    window.Type(QStringLiteral("кот"));
    QTest::keyClick(window.edit(), Qt::Key_Return);
    // Learning cannot write a folder either: the echo and the count stay
    // (the memory started as an erased one), and no answer comes.
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(learnBox.text, QStringLiteral("File access denied."));
    // The user's line is written before the phrase is learned, so it stays although learning
    // failed; the line with the answer is missing.
    QCOMPARE(window.Lines(), (QStringList{QStringLiteral("Мурлинд V1.0."), QStringLiteral("Вы:кот")}));
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 1 фраз."));
    QVERIFY(window.form().isVisible());
  }

  void errorLeavingAnEventHandlerIsShownAndSwallowed() {
    Throwing object;
    SeenBox box;
    ModalScript script;
    script.ThenBox(&box, Qt::Key_Escape);
    QEvent event(QEvent::User);
    // The exception does not reach this line. The box opens and closes inside the call, which then
    // reports the event as not handled.
    QVERIFY(!QCoreApplication::sendEvent(&object, &event));
    QVERIFY(script.Finished());
    // The thrown text has no full stop; the error box adds it.
    QCOMPARE(box.text, QStringLiteral("Ошибка в обработчике."));
    QCOMPARE(box.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
  }

  void guardedSlotStopsTheHandlerAndCarriesOn() {
    QObject sender;
    int reached = 0;
    // Holds a pointer to the counter instead of its own count, so the test can see that Run was
    // entered before it threw.
    struct Handler {
      int* reached;
      void Run() {
        ++*reached;
        throw std::runtime_error("I/O error 32");
      }
    } handler{&reached};
    SeenBox box;
    ModalScript script;
    script.ThenBox(&box, Qt::Key_Return);
    // The sender is also the context object, so the connection ends with it. The handler is passed
    // by address and must live until the signal has been emitted.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     murlind::ui::Guarded(&handler, &Handler::Run));
    sender.setObjectName(QStringLiteral("changed"));  // the emit returns normally
    // Exactly one call: the handler ran up to its throw and was not started again after the error.
    QCOMPARE(reached, 1);
    QVERIFY(script.Finished());
    QCOMPARE(box.text, QStringLiteral("I/O error 32."));
  }
};

MURLIND_UI_TEST_MAIN(StartUpTest)
#include "start_up_test.moc"
