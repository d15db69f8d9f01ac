// SPDX-License-Identifier: GPL-3.0-or-later
// Windows on a small screen: a 1024 x 600 screen at 150 % (683 x 400 of the
// program's pixels) holds neither the main window nor the about window at
// its designed place, so each is moved inside, frame and all; the place
// itself when it fits; the save dialog made small enough; message boxes wide
// enough for their caption.

#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_script.h"
#include "ui/about.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/save_dialog.h"
#include "ui/screen_placement.h"

using namespace murlind::testing;

namespace {

// The offscreen screen's free area, in the program's pixels.
QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString Outside(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  if (FreeArea().contains(frame)) return {};
  return QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
      .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
      .arg(FreeArea().width()).arg(FreeArea().height());
}

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCOMPARE(FreeArea().size(), QSize(683, 400));
    QVERIFY(QGuiApplication::primaryScreen()->devicePixelRatio() == 1.5);
  }

  void insideArea_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("free");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1024, 768);
    const QRect belowPanel(0, 30, 1024, 738);
    QTest::newRow("fits: kept") << QPoint(211, 115) << QSize(560, 340) << screen << QPoint(211, 115);
    QTest::newRow("fits exactly at the corner") << QPoint(464, 428) << QSize(560, 340) << screen << QPoint(464, 428);
    QTest::newRow("one past the right edge") << QPoint(465, 115) << QSize(560, 340) << screen << QPoint(464, 115);
    QTest::newRow("past the bottom") << QPoint(211, 500) << QSize(560, 340) << screen << QPoint(211, 428);
    QTest::newRow("above the panel") << QPoint(211, 10) << QSize(560, 340) << belowPanel << QPoint(211, 30);
    QTest::newRow("left of the screen") << QPoint(-50, 115) << QSize(560, 340) << screen << QPoint(0, 115);
    QTest::newRow("wider than the screen: its left edge")
        << QPoint(211, 115) << QSize(1100, 340) << screen << QPoint(0, 115);
    QTest::newRow("larger both ways: the free area's corner")
        << QPoint(211, 115) << QSize(1100, 800) << belowPanel << QPoint(0, 30);
    QTest::newRow("second screen to the right")
        << QPoint(1300, 700) << QSize(560, 340) << QRect(1024, 0, 800, 600) << QPoint(1264, 260);
  }

  void insideArea() {
    QFETCH(QPoint, wanted);
    QFETCH(QSize, outer);
    QFETCH(QRect, free);
    QFETCH(QPoint, placed);
    QCOMPARE(murlind::ui::InsideArea(wanted, outer, free), placed);
  }

  void mainWindowIsMovedInside() {
    FormOnFile window;
    QVERIFY(window.Show());
    QVERIFY2(Outside(window.form()).isEmpty(), qPrintable(Outside(window.form())));
    // Moved only as far as needed: against the right and bottom edges.
    QCOMPARE(window.form().frameGeometry().right(), FreeArea().right());
    QCOMPARE(window.form().frameGeometry().bottom(), FreeArea().bottom());
    QVERIFY(window.edit()->isVisible());
  }

  void aboutWindowIsMovedInside() {
    TForm2 about;
    QString outside = QStringLiteral("never shown");
    ModalScript script;
    script.ThenActive<TForm2>([&](TForm2* form) {
      outside = Outside(*form);
      form->accept();
    });
    about.exec();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
  }

  // A window small enough keeps its designed place.
  void designedPlaceKeptWhenItFits() {
    QWidget small;
    small.setFixedSize(200, 100);
    murlind::ui::PlaceAsDesigned(&small, QPoint(211, 115));
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QVERIFY(small.frameGeometry() != small.geometry());  // framed, so the frame is what is placed
    QCOMPARE(small.frameGeometry().topLeft(), QPoint(211, 115));
  }

  // Qt's save dialog would open taller than the screen, its buttons below it.
  void saveDialogIsShrunkInside() {
    murlind::ui::SaveDialog dialog;
    QString outside = QStringLiteral("never shown");
    ModalScript script;
    script.ThenActive<QFileDialog>([&](QFileDialog* shown) {
      outside = Outside(*shown);
      shown->reject();
    });
    dialog.exec();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
  }

  void messageBoxesFitAndShowTheirCaption_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("question, caption Warning") << 0;
    QTest::newRow("confirmation, the program's title") << 1;
    QTest::newRow("error box, the program's title") << 2;
  }

  void messageBoxesFitAndShowTheirCaption() {
    QFETCH(int, which);
    QString outside = QStringLiteral("never shown");
    int width = 0;
    QString caption;
    ModalScript script;
    script.ThenActive<QMessageBox>([&](QMessageBox* box) {
      outside = Outside(*box);
      width = box->width();
      caption = box->windowTitle();
      PressKey(box, Qt::Key_Escape);
    });
    if (which == 0) murlind::ui::AskYesNo(QStringLiteral("Вы действительно хотите выйти?"));
    if (which == 1) murlind::ui::ShowConfirmation(QStringLiteral("Диалог сохранен"));
    if (which == 2) murlind::ui::ShowErrorBox(QStringLiteral("File not found"));
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    // Room for the caption in bold and at least an icon and three buttons
    // as wide as the title bar is tall.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int needed = metrics.horizontalAdvance(caption) + 4 * (metrics.height() + 4);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px for «%2», %3 needed").arg(width).arg(caption).arg(needed)));
  }
};

// A 1024 x 600 screen with window frames, at 150 %; and a private
// configuration folder, as for the other window tests.
int main(int argc, char** argv) {
  QTemporaryDir folder;
  const QString screens = folder.filePath(QStringLiteral("screens.json"));
  QFile json(screens);
  if (!json.open(QIODevice::WriteOnly)) return 1;
  json.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
                "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  json.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "1.5");
  qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
  murlind::ui::Application application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  WindowFitTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_fit_test.moc"
