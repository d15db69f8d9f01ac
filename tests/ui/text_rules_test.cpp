// SPDX-License-Identifier: GPL-3.0-or-later
// The small text rules of the window side: the application's title, the
// error box's full stop, Windows-1251 at the boundary, and the edit box's
// rule for what reaches it.

#include <QTest>

#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/message_box.h"
#include "ui/typed_text.h"
#include "core/input_rule.h"

using namespace murlind::testing;
using murlind::ui::FromCp1251;
using murlind::ui::ToCp1251;

// Feeds tables of sample text to the window side's text functions and compares the results, with
// the core's rules as a second witness. Each _data slot fills the table for the slot of the same
// name, which Qt Test then runs once for each row. The byte-level slots compare the window's
// conversion with the core's literals and with OneLineInput, so a change on one side alone shows
// up here.
class TextRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows fix the order of steps: the folder goes first, then everything from the first full
  // stop, then the letters after the first are lowered. /home/a.b/Tool gives Tool; cutting at the
  // full stop first would leave /home/a.
  void titleFromProgramFile_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::addRow("plain name keeps its case") << "/usr/bin/murlind" << "murlind";
    QTest::addRow("first letter kept, rest lowered") << "/opt/PROGRAM.EXE" << "Program";
    QTest::addRow("cut at the first full stop") << "my.app.exe" << "my";
    QTest::addRow("folder's full stop does not count") << "/home/a.b/Tool" << "Tool";
    QTest::addRow("lower first letter stays lower") << "/bin/mURLIND" << "murlind";
    QTest::addRow("cyrillic lowered too") << "/bin/МУРЛИНД.exe" << "Мурлинд";
    QTest::addRow("name starting with a full stop") << "/bin/.hidden" << "";
    QTest::addRow("one letter") << "/bin/X.exe" << "X";
    QTest::addRow("no folder at all") << "Murlind" << "Murlind";
  }
  void titleFromProgramFile() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(murlind::ui::TitleFromProgramFile(programFile), title);
  }

  void runningProgramsTitle() {
    // This test program's own file is "ui_text_rules_test".
    QCOMPARE(murlind::ui::ApplicationTitle(), QStringLiteral("ui_text_rules_test"));
  }

  // The rows fit one comparison: a full stop is added when the last character's Windows-1251 byte
  // is greater than the full stop's own, 0x2E. So 2 (0x32) gains one, while ! (0x21) and ) (0x29)
  // do not.
  void fullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addRow("letter gains one") << "File not found" << "File not found.";
    QTest::addRow("digit gains one") << "I/O error 32" << "I/O error 32.";
    QTest::addRow("cyrillic letter gains one") << "Файл занят" << "Файл занят.";
    QTest::addRow("exclamation mark stays") << "Готово!" << "Готово!";
    QTest::addRow("closing parenthesis stays") << "error (5)" << "error (5)";
    QTest::addRow("full stop itself stays") << "Done." << "Done.";
    // The hyphen is 0x2D, one below the full stop, and the slash in the next row is 0x2F, one
    // above, so the two pin the comparison from both sides.
    QTest::addRow("hyphen stays") << "a-" << "a-";
    QTest::addRow("slash sorts after full stop") << "/tmp/" << "/tmp/.";
    QTest::addRow("space stays") << "a " << "a ";
    QTest::addRow("empty stays empty") << "" << "";
    // Not in Windows-1251, so it counts as its "?", which sorts after ".".
    QTest::addRow("foreign character gains one") << "x\u4E2D" << "x\u4E2D.";
  }
  void fullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(murlind::ui::WithFullStop(message), shown);
  }

  void knownBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("ascii") << "Hi 1" << QByteArray("Hi 1");
    QTest::addRow("capital A to ya") << "АЯ" << QByteArray("\xC0\xDF");
    QTest::addRow("small a to ya") << "ая" << QByteArray("\xE0\xFF");
    // Yo lies outside the unbroken run from 0xC0 to 0xFF that holds the other Russian letters, so
    // plain arithmetic on the letter's code would miss it.
    QTest::addRow("yo") << "Ёё" << QByteArray("\xA8\xB8");
    QTest::addRow("euro sign") << "€" << QByteArray("\x88");
    QTest::addRow("guillemets") << "«»" << QByteArray("\xAB\xBB");
    QTest::addRow("ukrainian") << "Її" << QByteArray("\xAF\xBF");
  }
  void knownBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(ToCp1251(text)), bytes);
    QCOMPARE(FromCp1251(bytes.toStdString()), text);
  }

  void agreesWithTheCoresLetters() {
    constexpr std::string_view core = "Мурлинд: Словарный запас ёЁ"_cp;
    QCOMPARE(ToCp1251(QStringLiteral("Мурлинд: Словарный запас ёЁ")), std::string(core));
  }

  void everyByteRoundTrips() {
    std::string all;
    // Byte 0 comes first, so a conversion that stopped at a null would give an empty text. The way
    // back also shows that no two bytes share a character.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromCp1251(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCp1251(text), all);
  }

  // What the edit box keeps of a pasted character is what the phrase file's
  // rule makes of its byte, for every byte, alone and between letters.
  void theBoxKeepsWhatThePhraseFileLearns() {
    for (int b = 0; b < 256; ++b) {
      // Alone, the byte is both the start and the end of the input; between letters it is neither,
      // so a rule that treated the ends differently would show.
      for (const std::string& bytes : {std::string(1, static_cast<char>(b)), "a" + std::string(1, static_cast<char>(b)) + "b"}) {
        const QString typed = murlind::ui::AsTypedText(FromCp1251(bytes));
        QCOMPARE(ToCp1251(typed), murlind::OneLineInput(bytes));
        QVERIFY(murlind::ui::IsTypedText(typed));
        QCOMPARE(murlind::ui::IsTypedText(FromCp1251(bytes)), murlind::OneLineInput(bytes) == bytes);
      }
    }
    // A CR LF pair is one space in both.
    QCOMPARE(murlind::ui::AsTypedText(u"a\r\nb"), QStringLiteral("a b"));
    QCOMPARE(murlind::OneLineInput("a\r\nb"), std::string("a b"));
  }

  void foreignCharactersBecomeQuestionMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("representable");
    QTest::addRow("chinese") << "a\u4E2Db" << "a?b";
    // U+1F600 takes two UTF-16 units, a surrogate pair, yet must give one question mark, so
    // replacing unit by unit would fail here.
    QTest::addRow("emoji is one character") << "a\U0001F600b" << "a?b";
    QTest::addRow("greek") << "αβ" << "??";
    QTest::addRow("lone surrogate") << QString(QChar(0xD800)) << "?";
    QTest::addRow("cyrillic untouched") << "кот Ё №" << "кот Ё №";
    QTest::addRow("question mark of its own") << "кот?" << "кот?";
    QTest::addRow("foreign character last") << "кот\u4E2D" << "кот?";
  }
  void foreignCharactersBecomeQuestionMarks() {
    QFETCH(QString, text);
    QFETCH(QString, representable);
    QCOMPARE(murlind::ui::Cp1251Representable(text), representable);
    // A text equal to its own replacement has lost nothing, so a question mark that was there from
    // the start must not count as foreign: кот? expects true.
    QCOMPARE(murlind::ui::Cp1251HoldsAll(text), text == representable);
    // Never Ctrl-Z, which would end the phrase file's text.
    QCOMPARE(ToCp1251(text), ToCp1251(representable));
    QVERIFY(ToCp1251(text).find('\x1A') == std::string::npos);
  }
};

MURLIND_UI_TEST_MAIN(TextRulesTest)
#include "text_rules_test.moc"
