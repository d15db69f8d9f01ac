// SPDX-License-Identifier: GPL-3.0-or-later
// Under a dark desktop palette the about window keeps the light background
// its colours were chosen for, while the main window follows the desktop.

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "tests/ui/form_fixture.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"

namespace {

// QPalette derives the other roles from this one button colour, the window colour being the same;
// Base and Text are then set by hand.
QPalette DarkPalette() {
  QPalette dark(QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::Text, Qt::white);
  return dark;
}

// Relative luminance and contrast ratio as the WCAG define them.
double Luminance(const QColor& colour) {
  // Undoes the sRGB gamma, which is linear near black. For 0x35, c = 0.208 gives ((0.208 + 0.055)
  // / 1.055)^2.4, about 0.036; a grey has that same luminance, because the weights below add up to
  // 1.
  auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}
// The order of the colours does not matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour the window actually draws at (x, y).
QColor Drawn(QWidget* widget, int x, int y) {
  const QImage image = widget->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  // The grab is in device pixels, so the point is scaled: at 200 %, (2, 2) reads pixel (4, 4).
  return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

}  // namespace

class DarkPaletteTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Fusion paints from the palette, so the drawn pixels can be predicted; both are set before
    // the tests build their windows.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
  }

  // Red, the palest of the designed colours, reaches 3.5 : 1 on it.
  void aboutLabelsStandOut_data() {
    QTest::addColumn<QString>("label");
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"}) QTest::newRow(name) << name;
  }
  void aboutLabelsStandOut() {
    QFETCH(QString, label);
    TForm2 about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* text = about.findChild<QLabel*>(label);
    QVERIFY(text);
    const QColor background = Drawn(&about, 2, 2);
    QVERIFY2(Luminance(background) > 0.7, qPrintable(background.name()));
    // The text colour comes from the palette, as the edges of drawn glyphs are blended; the
    // background is the pixel drawn near the corner.
    const double ratio = Contrast(text->palette().color(QPalette::WindowText), background);
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
  }

  void aboutButtonReads() {
    TForm2 about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* button = about.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QVERIFY(Contrast(button->palette().color(QPalette::ButtonText),
                     button->palette().color(QPalette::Button)) >= 4.5);
    // The palette alone does not prove what is painted, so a pixel near the right edge is read
    // too.
    QVERIFY(Luminance(Drawn(button, button->width() - 8, button->height() / 2)) > 0.5);
  }

  void mainWindowFollowsThePalette() {
    murlind::testing::FormOnFile window;
    QVERIFY(window.Show());
    QCOMPARE(window.form().palette().color(QPalette::Window), DarkPalette().color(QPalette::Window));
    QCOMPARE(window.memo()->palette().color(QPalette::Base), DarkPalette().color(QPalette::Base));
    // The window's 0x35 grey has a luminance of about 0.036, well under the limit.
    QVERIFY(Luminance(Drawn(&window.form(), 2, window.form().height() - 2)) < 0.1);
  }
};

MURLIND_UI_TEST_MAIN(DarkPaletteTest)
#include "dark_palette_test.moc"
