// SPDX-License-Identifier: GPL-3.0-or-later
// What the launcher hands over: a failure shown in the error box instead of
// the window, and the folder the first save dialog opens in.

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <string>

#include "tests/support/cp1251_literal.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_test_main.h"
#include "ui/application.h"
#include "ui/launch_handover.h"

using namespace murlind::testing;
using murlind::ui::kFirstSaveFolderVariable;
using murlind::ui::kLauncherFailureVariable;

namespace {

// Sets an environment variable for one test.
class Setting {
 public:
  Setting(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
  ~Setting() { qunsetenv(name_); }

 private:
  const char* name_;
};

// Opens the save dialog, notes the folder it shows, then saves as `name`
// there (or cancels when `name` is empty).
QString FolderShownThenSave(FormOnFile& window, const QString& name) {
  QString folder = QStringLiteral("<no dialog>");
  ModalScript script;
  script.Then<QFileDialog>([&](QFileDialog* dialog) {
    folder = dialog->directory().absolutePath();
    if (name.isEmpty()) {
      dialog->reject();
      return;
    }
    // Typed with the focus in the name box, as a user types, so that the
    // typed name wins over a file still selected in the list.
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!QTest::qWaitForWindowActive(dialog)) qWarning("the save dialog never became active");
    box->setFocus(Qt::OtherFocusReason);
    box->setText(name);
    QTest::keyClick(box, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
  if (!name.isEmpty()) script.ThenBox(nullptr, Qt::Key_Return);
  window.item("N2")->trigger();
  if (!script.Finished()) return QStringLiteral("script: ") + script.unexpected().join(u'|');
  return folder;
}

}  // namespace

class LaunchHandoverTest : public QObject {
  Q_OBJECT

 private slots:
  void failureIsShownInTheErrorBox() {
    const QString message = QStringLiteral("Cannot create folder /home/Ира/data/org.murlind.Murlind: Not a directory");
    Setting failure(kLauncherFailureVariable, message.toUtf8());
    SeenBox seen;
    ModalScript script;
    script.ThenBox(&seen, Qt::Key_Return);
    QVERIFY(murlind::ui::ReportLauncherFailure());
    QVERIFY(script.Finished());
    QCOMPARE(seen.caption, murlind::ui::ApplicationTitle());
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, message + u'.');
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
  }

  void noFailureNoBox() {
    qunsetenv(kLauncherFailureVariable);
    ModalScript script;
    QVERIFY(!murlind::ui::ReportLauncherFailure());
    QTest::qWait(20);
    QVERIFY(script.Finished());
  }

  // First of the save cases: Qt remembers the last folder shown for the
  // rest of the process.
  void startedByHandTheCurrentFolder() {
    qunsetenv(kFirstSaveFolderVariable);
    FormOnFile window;
    QVERIFY(window.Show());
    QCOMPARE(FolderShownThenSave(window, QString()), QDir::currentPath());
  }

  // Then the last chosen path as always; the phrase file stays where it was.
  void firstSaveOpensInTheHandedOverFolder() {
    TempFolder documents;
    const std::filesystem::path folder = documents.path() / "Документы";
    std::filesystem::create_directory(folder);
    const QString folderName = QDir(QString::fromStdString(folder.string())).absolutePath();
    Setting first(kFirstSaveFolderVariable, folder.string().c_str());
    FormOnFile window;
    QVERIFY(window.Show());

    QCOMPARE(FolderShownThenSave(window, QStringLiteral("беседа")), folderName);
    QVERIFY(std::filesystem::exists(folder / "беседа.txt"));
    TempFolder elsewhere;
    const QString other = QString::fromStdString(elsewhere.File("другая.txt"));
    QCOMPARE(FolderShownThenSave(window, other), folderName);
    QVERIFY(std::filesystem::exists(elsewhere.File("другая.txt")));
    QCOMPARE(FolderShownThenSave(window, QString()), QString::fromStdString(elsewhere.path().string()));

    window.Type(QStringLiteral("кот"));
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QCOMPARE(window.FileBytes(), std::string("кот\r\n"_cp));
  }

};

MURLIND_UI_TEST_MAIN(LaunchHandoverTest)
#include "launch_handover_test.moc"
