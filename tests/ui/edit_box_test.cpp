// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box `Edit1` in the real main window: what a paste through the
// clipboard leaves in it, and what that line then makes of the phrase file.

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/window_test_main.h"
#include "ui/cp1251.h"

using namespace murlind::testing;

class EditBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void pastedLineBreaksAndCtrlZ_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addRow("CR LF") << "кот\r\nспит" << "кот спит";
    QTest::addRow("lone CR") << "кот\rспит" << "кот спит";
    QTest::addRow("lone LF") << "кот\nспит" << "кот спит";
    QTest::addRow("empty line between") << "a\r\n\r\nb" << "a  b";
    QTest::addRow("LF then CR is two breaks") << "a\n\rb" << "a  b";
    QTest::addRow("line end last") << "кот\r\n" << "кот ";
    QTest::addRow("Ctrl-Z") << QStringLiteral("a\x1A" "b") << "a?b";
    QTest::addRow("Ctrl-Z last") << QStringLiteral("кот\x1A") << "кот?";
    QTest::addRow("with a foreign character") << QStringLiteral("к\u4E2D\r\nт\x1A\U0001F600") << "к? т??";
    // Drawn as spaces by the box, so learned as spaces; a tab is shown as one.
    QTest::addRow("control characters are the spaces shown")
        << QString::fromUtf16(u"a\tb\x01\0c\x1B\x1F", 8) << QStringLiteral("a\tb  c  ");
  }
  void pastedLineBreaksAndCtrlZ() {
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    FormOnFile window("");
    QVERIFY(window.Show());
    window.Type(QStringLiteral("[]"));
    window.edit()->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(window.edit(), Qt::Key_V, Qt::ControlModifier);
    const QString line = u'[' + kept + u']';
    QCOMPARE(window.edit()->text(), line);
    QCOMPARE(window.edit()->cursorPosition(), 1 + kept.size());

    QTest::keyClick(window.edit(), Qt::Key_Return);
    QCOMPARE(window.Lines().value(1), QStringLiteral("Вы:") + line);
    QCOMPARE(window.FileBytes(), murlind::ui::ToCp1251(line) + "\r\n");
    QCOMPARE(window.label()->text(), QStringLiteral("Словарный запас: 2 фраз."));
    // What the next start reads is what this run learned.
    FormOnFile next(window.FileBytes());
    QVERIFY(next.Show());
    QCOMPARE(next.label()->text(), QStringLiteral("Словарный запас: 2 фраз."));
  }
};

MURLIND_UI_TEST_MAIN(EditBoxTest)
#include "edit_box_test.moc"
