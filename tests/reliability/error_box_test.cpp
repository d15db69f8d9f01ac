// SPDX-License-Identifier: GPL-3.0-or-later
// Faults met through the real main window: the error box must show the core's
// message with its full stop, the transcript the echo without an answer, and
// once the fault is gone the program must carry on with a whole next line.

#include <sys/file.h>

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/reliability/fault_makers.h"
#include "tests/reliability/scratch_mount.h"
#include "tests/support/temp_folder.h"
#include "tests/support/immutable.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"
#include "ui/edit_box.h"
#include "ui/main_window.h"

using namespace murlind::testing;

namespace {

enum Fault { kDiskFull, kSecondCopy, kImmutable };

// Presses Enter in the edit box; the error box, when `seen` expects one, is
// read and closed with Enter. Whatever else comes up is in `script`.
void PressEnter(murlind::ui::EditBox* edit, ModalScript& script, SeenBox* seen) {
  if (seen) script.ThenBox(seen, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class ErrorBoxUnderFaults : public QObject {
  Q_OBJECT

 private slots:
  void faults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("disk full") << int(kDiskFull) << QStringLiteral("I/O error 112.");
    QTest::newRow("second copy holds the lock") << int(kSecondCopy) << QStringLiteral("I/O error 32.");
    QTest::newRow("immutable file") << int(kImmutable) << QStringLiteral("File access denied.");
  }

  void faults() {
    QFETCH(int, fault);
    QFETCH(QString, boxText);
    TempFolder folder;
    ScratchMount disk(folder.path() / "disk", "size=64k");
    if (!disk.mounted()) QSKIP(qPrintable("cannot mount a tmpfs here: " + QString::fromStdString(disk.error())));
    const std::string path = disk.File("fraz.fra");
    // One line that fills its page exactly, so that no byte more fits on a full disk.
    const std::string before = std::string(4094, 'a') + "\r\n";
    WriteFile(path, before);

    TForm1 form(path);
    form.show();
    auto* edit = form.findChild<murlind::ui::EditBox*>(QStringLiteral("Edit1"));
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(edit && memo && label);
    QCOMPARE(label->text(), QStringLiteral("Словарный запас: 2 фраз."));

    std::optional<LockHolder> otherCopy;
    std::optional<Immutable> frozen;
    switch (fault) {
      case kDiskFull: QVERIFY(FillDisk(disk.File("filler"))); break;
      case kSecondCopy:
        otherCopy.emplace(path, LOCK_EX);
        QVERIFY(otherCopy->WaitUntilTaken());
        break;
      case kImmutable:
        frozen.emplace(path);
        if (!frozen->on()) QSKIP("chattr +i is refused here");
        break;
    }

    edit->setText(QStringLiteral("кот спит"));
    SeenBox box;
    ModalScript errorBox;
    PressEnter(edit, errorBox, &box);
    QVERIFY2(errorBox.Finished(), errorBox.pending() ? "no error box came up"
                                                      : qPrintable(errorBox.unexpected().join(u'\n')));
    QCOMPARE(box.text, boxText);
    QCOMPARE(box.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(label->text(), QStringLiteral("Словарный запас: 3 фраз."));
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Вы:кот спит")));
    QVERIFY2(!memo->toPlainText().contains(QStringLiteral("Мурлинд:")), "an answer after a failed learn");
    QVERIFY(ReadFile(path) == before);

    switch (fault) {
      case kDiskFull: std::filesystem::remove(disk.File("filler")); break;
      case kSecondCopy: QVERIFY(otherCopy->Release()); break;
      case kImmutable: frozen.reset(); break;
    }
    edit->setText(QStringLiteral("next"));
    ModalScript nothing;
    PressEnter(edit, nothing, nullptr);
    QVERIFY2(nothing.Finished(), qPrintable(nothing.unexpected().join(u'\n')));
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Мурлинд:")));
    QVERIFY(ReadFile(path) == before + "next\r\n");
  }
};

MURLIND_UI_TEST_MAIN(ErrorBoxUnderFaults)
#include "error_box_test.moc"
