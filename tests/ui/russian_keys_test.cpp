// SPDX-License-Identifier: GPL-3.0-or-later
// Plain letter keys typed with the Russian layout active: where the
// accelerators are Latin (the "?" menu, the about window, the message boxes,
// the OK button) the key marked with the Latin letter does its work; where
// they are Russian (the File menu) the Russian letter keeps its own.

#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <functional>

#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"
#include "ui/latin_keys.h"
#include "ui/message_box.h"

using namespace murlind::testing;

namespace {

// What the Russian layout sends for a letter key: the letter as text, its
// upper case as the key code.
void PressRussian(QWidget* target, const QString& letter) {
  const auto key = static_cast<Qt::Key>(letter.toUpper().front().unicode());
  QTest::sendKeyEvent(QTest::Press, target, key, letter, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, target, key, letter, Qt::NoModifier);
}

QWidget* Focused(QWidget* dialog) { return dialog->focusWidget() ? dialog->focusWidget() : dialog; }

}  // namespace

class RussianKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void latinLetterOnTheSameKey_data() {
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("latin");
    QTest::newRow("р on H") << QStringLiteral("р") << QStringLiteral("h");
    QTest::newRow("capital С on C") << QStringLiteral("С") << QStringLiteral("c");
    QTest::newRow("т on N") << QStringLiteral("т") << QStringLiteral("n");
    QTest::newRow("н on Y") << QStringLiteral("н") << QStringLiteral("y");
    QTest::newRow("щ on O") << QStringLiteral("щ") << QStringLiteral("o");
    QTest::newRow("ф on A, first") << QStringLiteral("ф") << QStringLiteral("a");
    QTest::newRow("я on Z, last") << QStringLiteral("я") << QStringLiteral("z");
    QTest::newRow("х on a bracket key") << QStringLiteral("х") << QString();
    QTest::newRow("ё on the grave key") << QStringLiteral("ё") << QString();
    QTest::newRow("a Latin letter") << QStringLiteral("c") << QString();
    QTest::newRow("a digit") << QStringLiteral("1") << QString();
  }

  void latinLetterOnTheSameKey() {
    QFETCH(QString, russian);
    QFETCH(QString, latin);
    const QChar found = murlind::ui::LatinOnSameKey(russian.front());
    QCOMPARE(found.isNull() ? QString() : QString(found), latin);
  }

  // С (the C key) closes the about window, as C does; Ф (A) does nothing.
  void aboutWindowClosesOnTheCKey() {
    TForm2 form;
    int shown = 0;
    bool stayedOnOtherLetter = false;
    ModalScript script;
    script.ThenActive<TForm2>([&](TForm2* about) {
      ++shown;
      PressRussian(Focused(about), QStringLiteral("ф"));
      stayedOnOtherLetter = about->isVisible();
      PressRussian(Focused(about), QStringLiteral("с"));
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QCOMPARE(shown, 1);
    QVERIFY(stayedOnOtherLetter);
  }

  void warningBoxAnswersOnTheYAndNKeys_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("yes");
    QTest::newRow("т (N) says No") << QStringLiteral("т") << false;
    QTest::newRow("н (Y) says Yes") << QStringLiteral("н") << true;
    QTest::newRow("capital Н (Shift+Y) says Yes") << QStringLiteral("Н") << true;
  }

  void warningBoxAnswersOnTheYAndNKeys() {
    QFETCH(QString, letter);
    QFETCH(bool, yes);
    bool openAfterOtherLetter = false;
    ModalScript script;
    script.ThenActive<QMessageBox>([&](QMessageBox* box) {
      PressRussian(Focused(box), QStringLiteral("ф"));
      openAfterOtherLetter = box->isVisible();
      PressRussian(Focused(box), letter);
      // The button is clicked with Qt's short animation.
      QTRY_VERIFY(!box->isVisible());
    });
    QCOMPARE(murlind::ui::AskYesNo(QStringLiteral("Вопрос?")), yes);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QVERIFY(openAfterOtherLetter);
  }

  // Р (the H key) in the open "?" menu opens the about window.
  void helpMenuOpensAboutOnTheHKey() {
    FormOnFile window;
    QVERIFY(window.Show());
    auto* menu = window.Find<QMenu>("N5");
    QVERIFY(menu);
    int aboutShown = 0;
    ModalScript script;
    script.ThenActive<TForm2>([&](TForm2* about) {
      ++aboutShown;
      about->accept();
    });
    menu->popup(window.form().mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    PressRussian(menu, QStringLiteral("р"));
    QTRY_COMPARE(aboutShown, 1);
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  }

  // In the File menu Ч is the erase command's own letter, not the X key's.
  void fileMenuKeepsItsRussianLetters() {
    FormOnFile window;
    QVERIFY(window.Show());
    auto* menu = window.Find<QMenu>("N1");
    SeenBox question;
    ModalScript script;
    script.ThenBox(&question, Qt::Key_Escape);
    menu->popup(window.form().mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    PressRussian(menu, QStringLiteral("ч"));
    QTRY_VERIFY(script.Finished());
    QCOMPARE(question.text, QStringLiteral("Вы действительно хотите очистить файл с фразами?"));
  }

  // Щ (the O key) on the focused OK button sends the line, as O does.
  void okButtonSendsOnTheOKey() {
    FormOnFile window("кот\r\n");
    QVERIFY(window.Show());
    window.Type(QStringLiteral("собака"));
    window.ok()->setFocus();
    PressRussian(window.ok(), QStringLiteral("щ"));
    QCOMPARE(window.Lines().value(1), QStringLiteral("Вы:собака"));
    // In the edit box the same key is only the letter.
    window.edit()->setFocus();
    const int lines = int(window.Lines().size());
    PressRussian(window.edit(), QStringLiteral("щ"));
    QCOMPARE(window.edit()->text(), QStringLiteral("собакащ"));
    QCOMPARE(int(window.Lines().size()), lines);
  }
};

MURLIND_UI_TEST_MAIN(RussianKeysTest)
#include "russian_keys_test.moc"
