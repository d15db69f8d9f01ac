// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the transcript: the dialog, the bytes written, replacing a file,
// the path offered again, and the failures that must leave a file intact.

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/support/immutable.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"
#include "ui/transcript_file.h"

using namespace murlind::testing;

namespace {

using Setup = std::function<void(FormOnFile&)>;

// The phrases that the answers are drawn from: "кот" is answered with "кот спит", and "собака
// лает" with "собака". Rows that expect an answer in the transcript depend on these two lines.
const std::string kFile = std::string("кот спит\r\nсобака\r\n"_cp);

// Sends one line as a user does with the keyboard. The echo and the answer are in the transcript
// when this returns, so the callers can save straight away.
void Exchange(FormOnFile& window, const QString& text) {
  window.Type(text);
  QTest::keyClick(window.edit(), Qt::Key_Return);
}

// Relies on the object name that Qt's own widget dialog gives its name box. A native dialog has no
// such child, and the result would be null.
QLineEdit* FileNameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Puts `name` into the dialog's file name box and presses Enter there. The
// box has the focus, as it has for a user typing: only then does the dialog
// drop a file still selected in its list in favour of the typed name. A
// dialog that stays open is cancelled, so that the test fails, not hangs.
void Choose(QFileDialog* dialog, const QString& name) {
  QLineEdit* box = FileNameBox(dialog);
  // A dialog that does not become active is only reported here; the attempt goes on and the checks
  // in the test decide.
  if (!QTest::qWaitForWindowActive(dialog)) qWarning("the save dialog never became active");
  box->setFocus(Qt::OtherFocusReason);
  // Replaces the whole text, including a path the dialog had offered.
  box->setText(name);
  QTest::keyClick(box, Qt::Key_Return);
  // Accepting hides the dialog during the key click, so one that is still visible has refused the
  // name.
  if (dialog->isVisible()) {
    qWarning("the save dialog did not take %s", qPrintable(name));
    dialog->reject();
  }
}

// What one save showed: the dialog's offer and the box that followed.
struct SaveSeen {
  // Null when the name box was empty as the dialog opened, otherwise the full path.
  QString offered;
  // Holds a text starting with "script: " instead of the box's own when the dialogs did not come
  // as planned.
  SeenBox box;
};

// Saves through `save`, choosing `name`, and answers the box that follows.
SaveSeen Save(FormOnFile& window, const QString& name, bool fromToolbar = false,
              const std::function<void()>& beforeChoosing = {}, const std::function<void()>& afterBox = {}) {
  SaveSeen seen;
  ModalScript script;
  // Both steps are queued before the save starts, since the dialog and the box open while the
  // click or the trigger below is still running.
  script
      .Then<QFileDialog>([&](QFileDialog* dialog) {
        // With an empty name box Qt's selectedFiles still gives the current folder, so the box is
        // looked at first to tell "nothing offered" from a path.
        seen.offered = FileNameBox(dialog)->text().isEmpty() ? QString() : dialog->selectedFiles().value(0);
        // Runs with the dialog already open and the name not yet entered, so what it changes
        // affects the write and not the opening of the dialog.
        if (beforeChoosing) beforeChoosing();
        Choose(dialog, name);
      })
      .Then<QMessageBox>([&](QMessageBox* box) {
        seen.box = Describe(box);
        // Runs while the box is still on screen, after its texts have been copied and before the
        // key that closes it.
        if (afterBox) afterBox();
        PressKey(box, Qt::Key_Return);
      });
  if (fromToolbar)
    QTest::mouseClick(window.button("ToolButton1"), Qt::LeftButton);
  else
    window.item("N2")->trigger();
  // QVERIFY returns without a value and cannot stand in a function that returns one. The trouble
  // goes into the box's text instead, where the caller's comparison fails and prints it.
  if (!script.Finished()) seen.box.text = QStringLiteral("script: ") + script.unexpected().join(u'|');
  return seen;
}

// Opens the dialog, reads what it offers, and cancels it.
QString OfferedThenCancel(FormOnFile& window) {
  // Stays in place if no dialog opens, which keeps that case apart from a dialog with an empty
  // offer.
  QString offered = QStringLiteral("<no dialog>");
  ModalScript script;
  script.Then<QFileDialog>([&](QFileDialog* dialog) {
    offered = FileNameBox(dialog)->text().isEmpty() ? QString() : dialog->selectedFiles().value(0);
    // Escape leaves without choosing, so reading the offer neither writes a file nor changes what
    // is offered next.
    PressKey(dialog, Qt::Key_Escape);
  });
  window.item("N2")->trigger();
  if (!script.Finished()) return QStringLiteral("script: ") + script.unexpected().join(u'|');
  return offered;
}

// Limits the size of any file this process writes, while it lives.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit goes down: a write past the limit raises SIGXFSZ, whose
  // default action ends the process. Once ignored, the write fails with an error that the program
  // can report.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse: the limit is lifted first, so at no time is it in force
  // with the signal's earlier handling back in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace

// Lets a test data column hold a Setup. The macro specialises a Qt template, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class SaveTest : public QObject {
  Q_OBJECT

 private slots:
  void savesExactlyTheTranscriptsBytes_data() {
    // Runs on the shown window, before the save, to bring the transcript into the state the row
    // describes.
    QTest::addColumn<Setup>("before");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("right after start-up") << Setup([](FormOnFile&) {})
                                          << QByteArray(std::string("Мурлинд V1.0.\r\n"_cp).c_str());
    // A cleared transcript is saved as a file of zero bytes, without even a line end.
    QTest::addRow("after clearing") << Setup([](FormOnFile& w) { w.item("N6")->trigger(); }) << QByteArray();
    // An exchange adds two lines, the user's after "Вы:" and the answer after "Мурлинд:", so two
    // exchanges and the greeting make five lines.
    QTest::addRow("after exchanges in Cyrillic")
        << Setup([](FormOnFile& w) {
             Exchange(w, QStringLiteral("кот"));
             Exchange(w, QStringLiteral("собака лает"));
           })
        << QByteArray(std::string("Мурлинд V1.0.\r\nВы:кот\r\nМурлинд:кот спит\r\n"
                                  "Вы:собака лает\r\nМурлинд:собака\r\n"_cp).c_str());
    // Clearing removes the greeting as well, so the file begins with the user's line.
    QTest::addRow("clearing, then an exchange")
        << Setup([](FormOnFile& w) {
             w.item("N6")->trigger();
             Exchange(w, QStringLiteral("кот"));
           })
        << QByteArray(std::string("Вы:кот\r\nМурлинд:кот спит\r\n"_cp).c_str());
  }
  void savesExactlyTheTranscriptsBytes() {
    QFETCH(Setup, before);
    QFETCH(QByteArray, bytes);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    // Comes after Show, because the phrase file is loaded on the first show and the exchanges need
    // its phrases.
    before(window);
    const std::string path = window.folder().File("dialog.txt");
    const SaveSeen seen = Save(window, QString::fromStdString(path));
    QCOMPARE(seen.box.text, QStringLiteral("Диалог сохранен"));
    QCOMPARE(seen.box.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(seen.box.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.box.buttons, QStringList{QStringLiteral("OK")});
    // Compares raw bytes, so a wrong encoding, a bare line feed or a missing last line end fails
    // here.
    QCOMPARE(QByteArray::fromStdString(ReadFile(path)), bytes);
  }

  void dialogIsQtsOwnForTextFiles_data() {
    QTest::addColumn<bool>("fromToolbar");
    QTest::addRow("menu") << false;
    QTest::addRow("toolbar") << true;
  }
  void dialogIsQtsOwnForTextFiles() {
    QFETCH(bool, fromToolbar);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    // Used only to tell that the step ran. The dialog may be gone after the save, so everything
    // else is copied out while it is open.
    QFileDialog* seenDialog = nullptr;
    QString objectName, suffix;
    QStringList filters;
    QFileDialog::Options options;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QPoint pos, expectedPos;
    ModalScript script;
    script
        .Then<QFileDialog>([&](QFileDialog* dialog) {
          seenDialog = dialog;
          objectName = dialog->objectName();
          suffix = dialog->defaultSuffix();
          filters = dialog->nameFilters();
          options = dialog->options();
          mode = dialog->acceptMode();
          // The position is checked against the screen the dialog is on, without the areas that
          // panels reserve.
          const QRect free = dialog->screen()->availableGeometry();
          const QSize outer = dialog->frameGeometry().size();
          pos = dialog->frameGeometry().topLeft();
          // Centred across, with a third of the spare height above. On a free area of 800 by 600
          // at the origin, a dialog of 400 by 300 with its frame belongs at (200, 100).
          expectedPos = QPoint(free.x() + (free.width() - outer.width()) / 2,
                               free.y() + (free.height() - outer.height()) / 3);
          Choose(dialog, QString::fromStdString(window.folder().File("dialog")));  // no suffix typed
        })
        .ThenBox(nullptr, Qt::Key_Return);
    if (fromToolbar)
      QTest::mouseClick(window.button("ToolButton1"), Qt::LeftButton);
    else
      window.item("N2")->trigger();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'|')));
    QVERIFY(seenDialog);
    QCOMPARE(objectName, QStringLiteral("SaveDialog1"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filters, QStringList{QStringLiteral("Текстовые файлы (*.txt)")});
    QCOMPARE(suffix, QStringLiteral("txt"));
    // The other helpers depend on this option, because they find the name box as a child widget of
    // Qt's own dialog.
    QVERIFY(options & QFileDialog::DontUseNativeDialog);
    // Without this option Qt's dialog would ask its own question before taking the name of an
    // existing file.
    QVERIFY(options & QFileDialog::DontConfirmOverwrite);
    QCOMPARE(pos, expectedPos);
    // The typed name was "dialog"; the default suffix turns it into "dialog.txt", and no file may
    // appear under the bare name.
    QCOMPARE(ReadFile(window.folder().File("dialog.txt")), std::string("Мурлинд V1.0.\r\n"_cp));
    QVERIFY(!std::filesystem::exists(window.folder().path() / "dialog"));
  }

  void replacesAnExistingFileWithoutAsking() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    const std::string path = window.folder().File("old.txt");
    // These 34 bytes are longer than the 15 of the greeting, so a file overwritten without being
    // cut short would show the old tail in the comparison.
    WriteFile(path, "a much longer earlier transcript\r\n");
    const SaveSeen seen = Save(window, QString::fromStdString(path));  // any question fails the script
    QCOMPARE(seen.box.text, QStringLiteral("Диалог сохранен"));
    QCOMPARE(ReadFile(path), std::string("Мурлинд V1.0.\r\n"_cp));
  }

  // The program keeps no settings: Qt's dialog neither writes its own into
  // the user's configuration folder nor changes another program's there.
  void savingWritesNoSettings_data() {
    QTest::addColumn<QByteArray>("before");  // empty: no file at all
    QTest::newRow("empty folder") << QByteArray();
    // The content is of the kind Qt's file dialog stores itself, so a dialog that saved its state
    // would alter these lines.
    QTest::newRow("another Qt program's settings")
        << QByteArray("[FileDialog]\nlastVisited=file:///elsewhere\nviewMode=Detail\n");
  }

  void savingWritesNoSettings() {
    QFETCH(QByteArray, before);
    // The folder where Qt keeps per-user settings; its file dialog uses QtProject.conf there.
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QVERIFY(config.exists());
    const QString settings = config.filePath(QStringLiteral("QtProject.conf"));
    // Clears what an earlier row or test may have left, so that the folder starts as the row says.
    QFile::remove(settings);
    if (!before.isEmpty()) WriteFile(settings.toStdString(), before.toStdString());
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    // The save runs to its end before the folder is looked at, since Qt's dialog stores its
    // settings when it is destroyed.
    const SaveSeen seen = Save(window, QString::fromStdString(window.folder().File("saved.txt")));
    QCOMPARE(seen.box.text, QStringLiteral("Диалог сохранен"));
    // Hidden entries are listed too, so a leftover lock or temporary file would also be noticed.
    const QStringList left = config.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList{QStringLiteral("QtProject.conf")});
    // The name alone proves little: the file must hold the same bytes, not merely still exist.
    if (!before.isEmpty()) QCOMPARE(QByteArray::fromStdString(ReadFile(settings.toStdString())), before);
    QFile::remove(settings);
  }

  void theChosenPathIsOfferedAgain() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    QCOMPARE(OfferedThenCancel(window), QString());  // nothing chosen yet
    const QString first = QString::fromStdString(window.folder().File("first.txt"));
    QCOMPARE(Save(window, first).box.text, QStringLiteral("Диалог сохранен"));
    // The offer is the full path and not just the name, because it is read through selectedFiles.
    QCOMPARE(OfferedThenCancel(window), first);
    // A cancelled dialog changes nothing, whatever was typed into it.
    {
      // This step types a name before Escape, which OfferedThenCancel does not do, so it needs a
      // script of its own.
      ModalScript script;
      script.Then<QFileDialog>([](QFileDialog* dialog) {
        FileNameBox(dialog)->setText(QStringLiteral("typed-then-cancelled.txt"));
        PressKey(dialog, Qt::Key_Escape);
      });
      window.item("N2")->trigger();
      QVERIFY(script.Finished());
    }
    QCOMPARE(OfferedThenCancel(window), first);
    // A path whose write failed is offered again too.
    const QString failed = QString::fromStdString(window.folder().File("missing-folder/x.txt"));
    // The folder in this path does not exist, so the file cannot be made. The path is offered
    // again all the same: it is remembered once chosen, not once written.
    QCOMPARE(Save(window, failed).box.text, QStringLiteral("Cannot create file ") + failed + u'.');
    QCOMPARE(OfferedThenCancel(window), failed);
  }

  void failedSaveReportsAndKeepsTheOldFile_data() {
    // Selects the set-up branch in the test below; the row titles are only for the report.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // %1: the chosen path
    QTest::addRow("immutable folder, no such file yet") << "immutable folder" << "Cannot create file %1.";
    QTest::addRow("a file where a folder should be") << "file as folder" << "Cannot create file %1.";
    QTest::addRow("no folder at all") << "missing folder" << "Cannot create file %1.";
    QTest::addRow("writing stops part-way") << "size limit" << "Stream write error.";
    QTest::addRow("device refuses the bytes") << "full device" << "Stream write error.";
  }
  void failedSaveReportsAndKeepsTheOldFile() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    namespace fs = std::filesystem;
    const fs::path folder = window.folder().path();
    const std::string earlier = "earlier transcript\r\n";
    fs::path target;
    // Declared after the window and so destroyed before it: if a check returns early, the folder
    // is unlocked before the window's temporary folder goes.
    std::unique_ptr<Immutable> locked;
    std::function<void()> beforeChoosing, afterBox;
    std::unique_ptr<FileSizeLimit> limit;
    if (kind == u"immutable folder") {
      fs::create_directory(folder / "locked");
      WriteFile((folder / "locked" / "other.txt").string(), earlier);
      target = folder / "locked" / "new.txt";
      // The lock comes last, because an immutable folder takes no new entries and "other.txt" has
      // to be in it first.
      locked = std::make_unique<Immutable>((folder / "locked").string());
      if (!locked->on()) QSKIP("this file system refuses chattr +i");
    } else if (kind == u"file as folder") {
      WriteFile((folder / "plain.txt").string(), earlier);
      // A plain file is used as a folder in the path, so nothing can be created below it.
      target = folder / "plain.txt" / "x.txt";
    } else if (kind == u"missing folder") {
      target = folder / "nowhere" / "x.txt";
    } else if (kind == u"size limit") {
      target = folder / "old.txt";
      WriteFile(target.string(), earlier);
      // The transcript has 15 bytes, so a limit of 4 breaks off the write part-way. The limit
      // holds for every file the process writes, and is therefore set only when the dialog is
      // already open.
      beforeChoosing = [&] { limit = std::make_unique<FileSizeLimit>(4); };
      // Lifted as soon as the error box is up, so that nothing later in the test meets the limit.
      afterBox = [&] { limit.reset(); };
    } else {
      // /dev/full can be opened for writing but refuses the bytes as if the disk were full. The
      // link gives it a path in the test's own folder.
      target = folder / "full.txt";
      fs::create_symlink("/dev/full", target);
    }
    const QString path = QString::fromStdString(target.string());
    const SaveSeen seen = Save(window, path, false, beforeChoosing, afterBox);
    // Needed when the script failed before the box appeared and afterBox did not run; otherwise
    // the pointer is already empty.
    limit.reset();
    // Only the "Cannot create file" message has a place for the path. Calling arg on a text
    // without one would make Qt print a warning.
    QCOMPARE(seen.box.text, message.contains(u'%') ? message.arg(path) : message);
    QCOMPARE(seen.box.icon, QMessageBox::Critical);
    QCOMPARE(seen.box.caption, murlind::ui::ApplicationTitle());
    // The folder is unlocked before the checks on its contents.
    locked.reset();
    if (kind == u"immutable folder") {
      QVERIFY(!fs::exists(target));
      QCOMPARE(ReadFile((folder / "locked" / "other.txt").string()), earlier);
    }
    if (kind == u"immutable folder" || kind == u"size limit") {
      // The write stopped after at most 4 bytes, yet all 20 bytes of the earlier transcript must
      // still be there.
      if (kind == u"size limit") QCOMPARE(ReadFile(target.string()), earlier);
      // With the size limit the folder holds "old.txt" and the phrase file, which makes two; the
      // locked folder holds only "other.txt".
      QCOMPARE(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
               target.parent_path() == folder ? 2 : 1);  // no stray temporary file
    }
    if (kind == u"file as folder") QCOMPARE(ReadFile((folder / "plain.txt").string()), earlier);
    // The save must not have put an ordinary file in the place of the device behind the link.
    if (kind == u"full device") QVERIFY(fs::is_character_file("/dev/full"));
  }

  // Root meets an immutable folder; anyone else meets one without write
  // permission, which is what most users have. Either way the file itself is
  // writable and gets the transcript, written in place.
  void writableFileInAFolderThatTakesNoNewFile() {
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    namespace fs = std::filesystem;
    const fs::path folder = window.folder().path() / "locked";
    fs::create_directory(folder);
    const fs::path target = folder / "old.txt";
    WriteFile(target.string(), "a much longer earlier transcript\r\n");
    Exchange(window, QStringLiteral("кот"));
    {
      // The inner scope ends the lock before the results are read and before the temporary folder
      // is removed.
      Immutable locked(folder.string());
      if (!locked.on()) QSKIP("this file system refuses chattr +i");
      // An immutable folder allows no new, renamed or removed entries, but a file already in it
      // can still be written. Replacing the file through a temporary one is therefore impossible
      // here.
      QCOMPARE(Save(window, QString::fromStdString(target.string())).box.text, QStringLiteral("Диалог сохранен"));
    }
    QCOMPARE(ReadFile(target.string()), window.memo()->bytes());
    // Only "old.txt" may be there; a second entry would be a leftover of the save.
    QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }

  void writableFileInAFolderWithoutWritePermission_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("outcome");  // 0 written, 1 "Cannot create file"
    QTest::addRow("existing writable file is written") << true << 0;
    QTest::addRow("a new file still cannot be made") << false << 1;
  }
  void writableFileInAFolderWithoutWritePermission() {
    QFETCH(bool, fileExists);
    QFETCH(int, outcome);
    namespace fs = std::filesystem;
    TempFolder scratch("/dev/shm");
    const fs::path folder = scratch.path() / "shut";
    fs::create_directory(folder);
    const fs::path target = folder / "old.txt";
    if (fileExists) {
      WriteFile(target.string(), "a much longer earlier transcript\r\n");
      // Leaves reading and writing for everyone, mode 0666, so the unprivileged user may write the
      // file whoever made it.
      fs::permissions(target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    }
    constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Mode 0555: the folder can be listed and entered, but nobody gets write permission for new
    // entries. It is set after the file is in place.
    fs::permissions(folder, kReadAndEnter);
    const std::string bytes(std::string_view("Мурлинд V1.0.\r\n"_cp));
    const QString path = QString::fromStdString(target.string());
    // The result is a code, because the test macros cannot return from a function that gives a
    // value: 0 written, 1 the expected message, 2 another message, 3 a folder that is writable
    // after all.
    const int result = RunUnprivileged([&] {
      if (::access(folder.c_str(), W_OK) == 0) return 3;  // the folder must refuse this user
      try {
        murlind::ui::WriteTranscriptFile(path, bytes);
        return 0;
      } catch (const std::runtime_error& error) {
        // The message is compared without a closing full stop, because the stop seen in the other
        // tests is added by the error box, which is not involved here.
        return error.what() == "Cannot create file " + target.string() ? 1 : 2;
      }
    });
    // Gives the owner full rights again, so the folder can be read below and removed at the end.
    fs::permissions(folder, fs::perms::owner_all);
    QCOMPARE(result, outcome);
    if (fileExists) QCOMPARE(ReadFile(target.string()), bytes);
    // The failed attempt must leave the folder empty, and the successful one must leave just the
    // file itself.
    QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), fileExists ? 1 : 0);
  }

  // Qt's own dialog stays open without a word on a name longer than the
  // folder allows; a name short in characters but long in bytes passes it
  // and fails only when the file is made.
  void nameLongerThanTheSystemAllows_data() {
    QTest::addColumn<QString>("name");
    // 296 letters and the 4 of ".txt" make 300 characters and as many bytes, over the usual limit
    // of 255 bytes for one name.
    QTest::addRow("300 Latin letters") << QString(296, u'a') + QStringLiteral(".txt");
    // 148 letters of two bytes each and 4 for ".txt" make 300 bytes but only 152 characters, so a
    // check that counts characters against 255 lets it through.
    QTest::addRow("300 bytes of Cyrillic") << QString(148, u'ж') + QStringLiteral(".txt");
  }
  void nameLongerThanTheSystemAllows() {
    QFETCH(QString, name);
    // Guards the rows themselves: the Cyrillic one reaches 300 bytes only if file names are
    // encoded as UTF-8.
    QCOMPARE(QFile::encodeName(name).size(), 300);
    FormOnFile window(kFile);
    QVERIFY(window.Show());
    const QString path = QString::fromStdString(window.folder().path().string()) + u'/' + name;
    const SaveSeen seen = Save(window, path);
    QCOMPARE(seen.box.text, QStringLiteral("Cannot create file ") + path + u'.');
    QCOMPARE(seen.box.icon, QMessageBox::Critical);
    // The path stays on offer although no file could be made under it, as with any other failed
    // save.
    QCOMPARE(OfferedThenCancel(window), path);
    namespace fs = std::filesystem;
    // The one entry is the phrase file.
    QCOMPARE(std::distance(fs::directory_iterator(window.folder().path()), fs::directory_iterator()), 1);
  }
};

MURLIND_UI_TEST_MAIN(SaveTest)
#include "save_test.moc"
