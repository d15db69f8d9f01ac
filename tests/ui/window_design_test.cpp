// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as designed: places and sizes, fonts, title bar, glyphs,
// tooltips, menus and the names a screen reader hears.

#include <QAccessible>
#include <QFile>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>

#include "tests/ui/designed_place.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/pixels.h"
#include "tests/ui/window_test_main.h"
#include "ui/tool_bar.h"

using namespace murlind::testing;

// Compares one shown main window with fixed figures: geometry, flags, fonts, drawn pixels,
// tooltips, menus and accessible names. The slots share window_, which initTestCase shows once,
// and Qt Test runs them in the order they are declared. Controls are looked up by object name, so
// renaming one breaks its lookup. Slots that change the label's text, the focus, the tooltip or
// the open menu put things back before they end, and later slots count on that.
class WindowDesignTest : public QObject {
  Q_OBJECT

 private:
  FormOnFile window_{std::string_view("a\r\n")};

  // Works at any depth below ClientArea, since mapTo adds up the offsets of the parents between;
  // ClientArea must be an ancestor of the widget. Places measured this way do not depend on the
  // menu bar's height.
  QRect InClientArea(QWidget* widget) {
    QWidget* client = window_.Find("ClientArea");
    return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
  }

 private slots:
  // Qt Test runs this slot first and skips the others if it fails, so no later slot meets a window
  // that was not shown.
  void initTestCase() { QVERIFY(window_.Show()); }

  void controlsSitWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addRow("Edit1") << "Edit1" << QRect(7, 259, 466, 21);
    QTest::addRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 552, 26);
    QTest::addRow("Memo1") << "Memo1" << QRect(0, 26, 552, 223);
    QTest::addRow("BitBtn1") << "BitBtn1" << QRect(488, 256, 57, 25);
    // The tools stand edge to edge: 23 + 23 + 23 = 69 for the divider, + 12 = 81 for ToolButton5,
    // + 23 = 104 for the gap, + 8 = 112, where the label starts. Changing one width moves all that
    // follow. Their top of 2 leaves room for the two etched lines.
    QTest::addRow("ToolButton1") << "ToolButton1" << QRect(0, 2, 23, 22);
    QTest::addRow("ToolButton2") << "ToolButton2" << QRect(23, 2, 23, 22);
    QTest::addRow("ToolButton3") << "ToolButton3" << QRect(46, 2, 23, 22);
    QTest::addRow("ToolButton4 divider") << "ToolButton4" << QRect(69, 2, 12, 22);
    QTest::addRow("ToolButton5") << "ToolButton5" << QRect(81, 2, 23, 22);
    QTest::addRow("ToolButton6 gap") << "ToolButton6" << QRect(104, 2, 8, 22);
  }
  void controlsSitWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget* widget = window_.Find(name.toLatin1().constData());
    QVERIFY(widget);
    QCOMPARE(InClientArea(widget), geometry);
  }

  void labelStartsAtItsPlaceAndWidensWithItsText() {
    QLabel* label = window_.label();
    auto* bar = window_.Find<murlind::ui::ToolBar>("ToolBar1");
    const QString loaded = label->text();
    const QRect designed(112, 2, 122, 22);
    bar->SetVocabulary(QStringLiteral("Словарный запас:"));
    QCOMPARE(InClientArea(label), designed);
    // Too long for 122 pixels, so the width must follow the size hint while the top left corner
    // stays put.
    bar->SetVocabulary(QStringLiteral("Словарный запас: 1234567890123456789 фраз."));
    QVERIFY(label->width() > designed.width());
    QCOMPARE(label->width(), label->sizeHint().width());
    QCOMPARE(InClientArea(label).topLeft(), designed.topLeft());
    bar->SetVocabulary(QStringLiteral("1"));  // never narrower than designed
    QCOMPARE(InClientArea(label), designed);
    // vocabularyLabelIsReadWithItsNumber, further down, expects the text that was loaded with the
    // window.
    bar->SetVocabulary(loaded);
  }

  void clientAreaLiesBelowTheMenuBarInAFixedWindow() {
    TForm1& form = window_.form();
    auto* menu = window_.Find<QMenuBar>("MainMenu1");
    QWidget* client = window_.Find("ClientArea");
    // The menu bar's height is taken from its size hint, as it depends on font and style; only the
    // 292 pixels below it are a fixed figure.
    QCOMPARE(menu->geometry(), QRect(0, 0, 552, menu->sizeHint().height()));
    QCOMPARE(client->geometry(), QRect(0, menu->height(), 552, 292));
    QCOMPARE(form.minimumSize(), QSize(552, menu->height() + 292));
    QCOMPARE(form.maximumSize(), form.minimumSize());
    // With a scale factor set, the screen may hold fewer of the program's pixels and the designed
    // place may not fit, so only an unscaled run insists that it does.
    if (qgetenv("QT_SCALE_FACTOR").isEmpty()) QVERIFY(murlind::testing::FitsAtDesignedPlace(form, QPoint(211, 115)));
    QCOMPARE(form.pos(), murlind::testing::DesignedPlace(form, QPoint(211, 115)));
  }

  void titleBarHasCloseAndMinimiseOnly() {
    const Qt::WindowFlags flags = window_.form().windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window_.form().windowTitle(), QStringLiteral("Мурлинд"));
    QCOMPARE(window_.form().objectName(), QStringLiteral("Form1"));
  }

  void picturesAreBuiltIn() {
    for (const char* name : {"murlind", "save", "clear", "erase", "about", "ok", "door", "emblem"}) {
      const QString path = QStringLiteral(":/%1.svg").arg(QLatin1String(name));
      QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    const QImage icon = window_.form().windowIcon().pixmap(32, 32).toImage();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);  // drawn on a transparent ground
    QVERIFY(!window_.ok()->icon().isNull());
    QCOMPARE(window_.ok()->iconSize(), QSize(16, 16));
    QCOMPARE(window_.ok()->text(), QStringLiteral("&OK"));
    for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton5"}) {
      QToolButton* button = window_.button(name);
      QVERIFY2(!button->icon().pixmap(16, 16).isNull(), name);
      QCOMPARE(button->iconSize(), QSize(16, 16));
      QVERIFY2(!button->autoRaise(), name);  // always drawn raised
    }
  }

  void fontsAreTheDesignsOrTheirLookAlikes() {
    // QFont gives the family that was asked for, QFontInfo the one the system found. Both are
    // checked, because the widgets keep the design's names even where a look-alike is drawn.
    const QFont windowFont = window_.form().font();
    QCOMPARE(windowFont.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(windowFont.pixelSize(), 10);
    QCOMPARE(window_.edit()->font(), windowFont);
    QCOMPARE(window_.ok()->font(), windowFont);
    for (QWidget* serif : {static_cast<QWidget*>(window_.memo()), static_cast<QWidget*>(window_.label())}) {
      QCOMPARE(serif->font().family(), QStringLiteral("Times New Roman"));
      QCOMPARE(serif->font().pixelSize(), 16);
      QCOMPARE(QFontInfo(serif->font()).family(), QStringLiteral("Liberation Serif"));
    }
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QVERIFY2(sans.contains(QFontInfo(windowFont).family()), qPrintable(QFontInfo(windowFont).family()));
  }

  void onlyTheFirstTwoButtonsHaveTooltips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::addRow("save") << "ToolButton1" << "Сохранить диалог";
    QTest::addRow("clear") << "ToolButton2" << "Очистить окно диалога";
    QTest::addRow("erase") << "ToolButton3" << "";
    QTest::addRow("about") << "ToolButton5" << "";
  }
  void onlyTheFirstTwoButtonsHaveTooltips() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QToolTip::hideText();
    // A tip left from an earlier row may take a moment to vanish, and would fail a row that
    // expects none.
    QTRY_VERIFY(!QToolTip::isVisible());
    QToolButton* button = window_.button(name.toLatin1().constData());
    const QPoint inside(5, 5);
    // Sending the event straight to the button avoids the mouse and the hover delay. Qt passes an
    // ignored tooltip event on to the parent widgets, so the acceptance check covers them too.
    QHelpEvent hover(QEvent::ToolTip, inside, button->mapToGlobal(inside));
    QCoreApplication::sendEvent(button, &hover);
    QCOMPARE(hover.isAccepted(), !tip.isEmpty());  // nobody up the chain shows one either
    QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
    if (!tip.isEmpty()) QCOMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
  }

  // Both lines run the whole length, at any scale.
  void etchedLinesAreDrawn() {
    QWidget* bar = window_.Find("ToolBar1");
    const QImage image = bar->grab().toImage();
    const QPalette& palette = bar->palette();
    const QRgb dark = palette.color(QPalette::Dark).rgb(), light = palette.color(QPalette::Light).rgb();
    const QRgb ground = palette.color(QPalette::Window).rgb();
    // The bar is 552 wide, so 0, 1, 550 and 551 are its two ends; 300 lies to the right of the
    // label's designed end at 234.
    for (int x : {0, 1, 300, 550, 551}) {
      QCOMPARE(PixelAt(image, x, 0).rgb(), dark);
      QCOMPARE(PixelAt(image, x, 1).rgb(), light);
    }
    QCOMPARE(PixelAt(image, 300, 2).rgb(), ground);
    const QImage divider = window_.Find("ToolButton4")->grab().toImage();
    // The divider is 12 wide and 22 high: its line takes the two middle columns, 5 and 6, from row
    // 0 to row 21, with plain ground on either side.
    for (int y : {0, 1, 11, 20, 21}) {
      QCOMPARE(PixelAt(divider, 5, y).rgb(), dark);
      QCOMPARE(PixelAt(divider, 6, y).rgb(), light);
      QCOMPARE(PixelAt(divider, 4, y).rgb(), ground);
      QCOMPARE(PixelAt(divider, 7, y).rgb(), ground);
    }
  }

  void menusHoldEveryItemInOrder() {
    auto* file = window_.Find<QMenu>("N1");
    auto* help = window_.Find<QMenu>("N5");
    QVERIFY(file && help);
    QCOMPARE(file->title(), QStringLiteral("&Файл"));
    QCOMPARE(help->title(), QStringLiteral("&?"));
    const QList<QAction*> top = window_.Find<QMenuBar>("MainMenu1")->actions();
    QCOMPARE(top, (QList<QAction*>{file->menuAction(), help->menuAction()}));
    QStringList items;
    for (QAction* item : file->actions())
      items << item->objectName() + u'=' + (item->isSeparator() ? QStringLiteral("-") : item->text());
    // N6 and N7 begin with the same word, so their mnemonics sit on different letters, О and ч;
    // with a shared one, a single key press could not choose between them.
    QCOMPARE(items, (QStringList{QStringLiteral("N2=&Сохранить диалог"),
                                 QStringLiteral("N6=&Очистить окно диалога"),
                                 QStringLiteral("N7=О&чистить файл с фразами"), QStringLiteral("N3=-"),
                                 QStringLiteral("N4=&Выход")}));
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions().first()->objectName(), QStringLiteral("Help1"));
    QCOMPARE(help->actions().first()->text(), QStringLiteral("&Help"));
  }

  // The default button's look must not hide where the keyboard focus is.
  void okButtonShowsTheFocus() {
    auto* edit = window_.Find("Edit1");
    auto* ok = window_.Find<QPushButton>("BitBtn1");
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    const QImage unfocused = ok->grab().toImage();
    ok->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    const QImage focused = ok->grab().toImage();
    // Focus goes back before the check, because a failed QVERIFY returns at once and would leave
    // the button focused for the slots that follow.
    edit->setFocus(Qt::TabFocusReason);
    QVERIFY(focused != unfocused);
  }

  // "?" is typed with Shift on most layouts; F10 opens the menu bar.
  void keysOpenTheMenus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+Shift+?") << int(Qt::Key_Question) << int(Qt::AltModifier | Qt::ShiftModifier)
                                 << QStringLiteral("N5");
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << QStringLiteral("N1");
  }

  void keysOpenTheMenus() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    auto* bar = window_.Find<QMenuBar>("MainMenu1");
    // An action still active from the row before would let the check after the key press pass
    // without the key doing anything.
    QVERIFY(!bar->activeAction());
    QTest::keyClick(window_.Find("Edit1"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(bar->activeAction());
    QCOMPARE(bar->activeAction()->menu()->objectName(), menu);
    QTRY_VERIFY(bar->activeAction()->menu()->isVisible());
    // The next row needs the menu closed, no active action on the bar and the form active again,
    // since it sends its key to the same window.
    bar->activeAction()->menu()->close();
    bar->setActiveAction(nullptr);
    window_.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window_.form()));
  }

  void vocabularyLabelIsReadWithItsNumber() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window_.label());
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Словарный запас: 2 фраз."));
  }

  void menuItemsAreReadByTheirCaptions() {
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window_.Find<QMenu>("N1"));
    QVERIFY(menu);
    QStringList spoken;
    // The separator is read as an empty name in fourth place, and the mnemonic's ampersand is
    // gone: О&чистить is read as Очистить.
    for (int i = 0; i < menu->childCount(); ++i) spoken << menu->child(i)->text(QAccessible::Name);
    QCOMPARE(spoken, (QStringList{QStringLiteral("Сохранить диалог"), QStringLiteral("Очистить окно диалога"),
                                  QStringLiteral("Очистить файл с фразами"), QString(), QStringLiteral("Выход")}));
  }
};

MURLIND_UI_TEST_MAIN(WindowDesignTest)
#include "window_design_test.moc"
