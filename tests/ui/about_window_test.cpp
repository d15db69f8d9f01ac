// SPDX-License-Identifier: GPL-3.0-or-later
// The about window on its own: its design, its keys and its one-object life.

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "tests/ui/designed_place.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/pixels.h"
#include "tests/ui/window_test_main.h"
#include "ui/about.h"

using murlind::testing::ModalScript;
using murlind::testing::PixelAt;

namespace {

// Where a key press goes: the focused control, or the form when none has it.
QWidget* KeyTarget(TForm2& form) { return form.focusWidget() ? form.focusWidget() : &form; }

// The smallest rectangle holding every pixel that is not fully transparent.
QRect OpaqueBounds(const QImage& image) {
  // Starts as a null rectangle, which a union ignores, so the first visible pixel sets the bounds
  // and a fully transparent image returns width 0. Pixels at (2, 3) and (5, 4) alone would give a
  // rectangle at (2, 3), 4 wide and 2 high.
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).alpha() > 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The emblem drawn straight from its SVG at `ratio` device pixels per pixel.
QImage RenderedEmblem(QSize size, qreal ratio) {
  // The size is in device pixels: 100 by 100 at ratio 2 makes an image of 200 by 200.
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the emblem does not have to paint all of them.
  image.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/emblem.svg"));
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  painter.end();
  // Set only after painting. With the ratio set earlier the painter would scale by it as well, and
  // the target rectangle, already in device pixels, would reach beyond the image.
  image.setDevicePixelRatio(ratio);
  return image;
}

// A frame of `deviceSize` showing `picture` in its top-left corner on the
// window's background.
QImage OnBackground(const TForm2& form, QSize deviceSize, const QImage& picture) {
  QImage expected(deviceSize, QImage::Format_RGB32);
  // Has to be set before the painter starts. With the same ratio on both images the picture is
  // copied pixel for pixel instead of being resampled.
  expected.setDevicePixelRatio(picture.devicePixelRatio());
  expected.fill(form.palette().color(QPalette::Window));
  QPainter painter(&expected);
  painter.drawImage(QPoint(0, 0), picture);
  return expected;
}

// Showing is not enough for the tests that ask for the focus widget, which exists only in an
// active window. Returns false if the activation does not come in time.
bool ShowAndActivate(TForm2& form) {
  form.show();
  return QTest::qWaitForWindowActive(&form);
}

}  // namespace

// Each test builds its own TForm2, so no focus, position or palette change carries over from one
// to the next.
class AboutWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void window();
  void controls_data();
  void controls();
  void labelsFitTheirText();
  void onlyTheButtonTakesTheFocus();
  void keys_data();
  void keys();
  void buttonClickCloses();
  void windowSystemCloseRequestCloses();
  void escapeKeepsTheModalWindowOpen();
  void shownAgainStartsAfresh();
  void emblemAtNaturalSizeInTheCorner();
  void emblemRenderedForTheDevicePixels();
  void bevelIsAnEtchedTopLine();
  void doorGlyphWithGreyDisabledTwin();
};

void AboutWindowTest::window() {
  TForm2 form;
  QCOMPARE(form.objectName(), QStringLiteral("Form2"));
  QCOMPARE(form.windowTitle(), QStringLiteral("Автор."));
  // Building the form must not show it; that is left to show or exec.
  QVERIFY(form.isHidden());
  QCOMPARE(form.size(), QSize(536, 331));
  // Minimum and maximum equal to the size are what make the window impossible to resize.
  QCOMPARE(form.minimumSize(), QSize(536, 331));
  QCOMPARE(form.maximumSize(), QSize(536, 331));
  QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form.font().pixelSize(), 11);

  const Qt::WindowFlags flags = form.windowFlags();
  // The window type shares its bits with other types, so it is masked out and compared whole.
  // testFlag would not tell a dialog from every other type that contains the same bits.
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
  // Without this hint Qt may add the default title bar buttons, which the loop below rules out one
  // by one.
  QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
  QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowContextHelpButtonHint}) {
    QVERIFY2(!flags.testFlag(button), qPrintable(QString::number(button, 16)));
  }

  QVERIFY(ShowAndActivate(form));
  // Skipped under a scale factor, which leaves the screen fewer logical pixels, so the designed
  // place need not fit there. The position itself is compared in either case.
  if (qgetenv("QT_SCALE_FACTOR").isEmpty()) QVERIFY(murlind::testing::FitsAtDesignedPlace(form, QPoint(203, 124)));
  QCOMPARE(form.pos(), murlind::testing::DesignedPlace(form, QPoint(203, 124)));
  // Measured again because showing a window can still change its size.
  QCOMPARE(form.size(), QSize(536, 331));
}

// One row for each control. The values are streamed in the order of the columns, so a new column
// needs a value at the same place in every row.
void AboutWindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QPoint>("topLeft");
  QTest::addColumn<QSize>("size");  // empty: sized to the text
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("family");
  QTest::addColumn<int>("pixelSize");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<QColor>("colour");  // invalid: the window-text colour

  const QString times = QStringLiteral("Times New Roman");
  const QString sans = QStringLiteral("MS Sans Serif");
  // Label4 has no colour of its own, so its row expects whatever the application's palette gives.
  const QColor windowText = QApplication::palette().color(QPalette::WindowText);
  QTest::newRow("Label1 name and version")
      << "Label1" << QPoint(88, 8) << QSize() << QStringLiteral("Мурлинд V3.0.") << times << 64
      << false << true << QColor(0x80, 0x00, 0x00);
  QTest::newRow("Label2 heading")
      << "Label2" << QPoint(24, 112) << QSize() << QStringLiteral("Автор:") << sans << 19 << true
      << false << QColor(0x00, 0x80, 0x00);
  QTest::newRow("Label3 makers")
      << "Label3" << QPoint(24, 152) << QSize() << QStringLiteral("Разработчики Мурлинда")
      << times << 19 << true << false << QColor(0xff, 0x00, 0x00);
  QTest::newRow("Label4 e-mail")
      << "Label4" << QPoint(24, 192) << QSize()
      << QStringLiteral("E-mail: ") + QString::fromUtf8(MURLIND_ABOUT_EMAIL) << times << 19
      << true << false << windowText;
  QTest::newRow("Label5 home page")
      << "Label5" << QPoint(24, 232) << QSize()
      << QStringLiteral("Home Page: ") + QString::fromUtf8(MURLIND_ABOUT_HOMEPAGE) << times
      << 19 << false << false << QColor(0x00, 0x00, 0x80);
  // The invalid colour at the end turns the colour check off for the button.
  QTest::newRow("BitBtn1 close button")
      << "BitBtn1" << QPoint(16, 272) << QSize(505, 41) << QStringLiteral("&Close") << sans
      << 11 << false << false << QColor();
  // The empty family turns the font checks off, so the size 0 in this row is never compared.
  QTest::newRow("Bevel1 line") << "Bevel1" << QPoint(24, 96) << QSize(497, 17) << QString()
                               << QString() << 0 << false << false << QColor();
  // The frame is 105 pixels square while the emblem tests draw the picture at 100, which leaves a
  // bare strip of 5 pixels on the right and at the bottom.
  QTest::newRow("Image1 emblem") << "Image1" << QPoint(416, 112) << QSize(105, 105) << QString()
                                 << QString() << 0 << false << false << QColor();
}

void AboutWindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QPoint, topLeft);
  QFETCH(QSize, size);
  QFETCH(QString, text);
  QFETCH(QString, family);
  QFETCH(int, pixelSize);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(QColor, colour);

  TForm2 form;
  auto* control = form.findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->parentWidget(), &form);
  QCOMPARE(control->pos(), topLeft);
  // QSize() is -1 by -1 and counts as empty, so the labels skip this; labelsFitTheirText checks
  // their sizes against the text.
  if (!size.isEmpty()) QCOMPARE(control->size(), size);

  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), text);
    // With automatic detection, text that looks like markup would be interpreted instead of shown
    // as written.
    QCOMPARE(label->textFormat(), Qt::PlainText);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QCOMPARE(button->text(), text);
  } else {
    // A row that expects text from a control that is neither label nor button fails here instead
    // of passing unchecked.
    QVERIFY(text.isEmpty());
  }
  if (!family.isEmpty()) {
    QCOMPARE(control->font().family(), family);
    QCOMPARE(control->font().pixelSize(), pixelSize);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().italic(), italic);
  }
  if (colour.isValid()) {
    // A palette keeps its groups apart, so both are checked: a colour set for the active group
    // alone would change when the window loses the activation.
    QCOMPARE(control->palette().color(QPalette::Active, QPalette::WindowText), colour);
    QCOMPARE(control->palette().color(QPalette::Inactive, QPalette::WindowText), colour);
  }
}

void AboutWindowTest::labelsFitTheirText() {
  TForm2 form;
  const QList<QLabel*> labels = form.findChildren<QLabel*>();
  // Also keeps the loop from passing on an empty list.
  QCOMPARE(labels.size(), 5);
  for (QLabel* label : labels) {
    QVERIFY2(label->size() == label->sizeHint(), qPrintable(label->objectName()));
    // The whole label has to lie inside the 536 by 331 client area, since the window cannot be
    // enlarged to show the rest.
    QVERIFY2(QRect(QPoint(), form.size()).contains(label->geometry()),
             qPrintable(label->objectName()));
    const QFontMetrics metrics(label->font());
    // Measured with the label's own font, as a check that does not depend on the size hint.
    QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()),
             qPrintable(label->objectName()));
  }
}

void AboutWindowTest::onlyTheButtonTakesTheFocus() {
  TForm2 form;
  auto* button = form.findChild<QPushButton*>("BitBtn1");
  QVERIFY(button);
  // StrongFocus accepts the focus both by Tab and by click.
  QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (child == button) continue;
    QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
  }

  QVERIFY(ShowAndActivate(form));
  QCOMPARE(QApplication::focusWidget(), button);
  // Tab and the arrows move the focus on where there is another control to take it. Here they have
  // to leave it on the button, and must not close the window either.
  for (auto key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Left, Qt::Key_Down}) {
    QTest::keyClick(button, key);
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(form.isVisible());
  }
  // A click on a label or the picture does not take the focus either.
  QTest::mouseClick(form.findChild<QWidget*>("Label1"), Qt::LeftButton);
  QTest::mouseClick(form.findChild<QWidget*>("Image1"), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), button);
}

// The key is stored as int and cast back to Qt::Key when it is sent. The rows that do not close
// the window matter as much: they keep the bare letter C from widening to Ctrl+C or to other
// letters.
void AboutWindowTest::keys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("closes");

  QTest::newRow("C alone") << int(Qt::Key_C) << Qt::KeyboardModifiers() << true;
  QTest::newRow("Shift+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
  QTest::newRow("Alt+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
  QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
  // Qt reports the keypad's Enter as a key of its own, with the keypad modifier set, so Return
  // does not cover it.
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
  QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
  QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                          << false;
  QTest::newRow("another letter") << int(Qt::Key_X) << Qt::KeyboardModifiers() << false;
  QTest::newRow("Alt+X") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void AboutWindowTest::keys() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, closes);

  TForm2 form;
  QVERIFY(ShowAndActivate(form));
  // Both signals are watched because a hidden window alone would not show whether it was accepted
  // or rejected.
  QSignalSpy accepted(&form, &QDialog::accepted);
  QSignalSpy rejected(&form, &QDialog::rejected);
  // Sent to the focused control, as a real key press would be, so the form sees only what that
  // control lets through.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
  if (closes) {
    // An accelerator presses the button visibly first, so it closes a moment later.
    QTRY_VERIFY(form.isHidden());
    // Exactly one: a key handled both by the button and by the form would accept twice.
    QCOMPARE(accepted.count(), 1);
  } else {
    // Waits the full 300 ms when nothing happens. An immediate check would miss an accelerator,
    // which closes the window only after a delay.
    QVERIFY(!accepted.wait(300));
    QVERIFY(form.isVisible());
    QCOMPARE(QApplication::activeWindow(), &form);
  }
  QCOMPARE(rejected.count(), 0);
}

void AboutWindowTest::buttonClickCloses() {
  TForm2 form;
  QVERIFY(ShowAndActivate(form));
  QTest::mouseClick(form.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
  // No waiting here: a real click, unlike an accelerator, closes the window before mouseClick
  // returns.
  QVERIFY(form.isHidden());
}

void AboutWindowTest::windowSystemCloseRequestCloses() {
  TForm2 form;
  bool closedWhileModal = false;
  ModalScript script;
  // Has to be queued before exec, which does not return until the window is closed.
  script.ThenActive<TForm2>([&](TForm2* shown) {
    closedWhileModal = shown == &form && QApplication::activeModalWidget() == &form;
    // What Alt+F4 or a window manager's close gives the window.
    QCloseEvent request;
    // sendEvent delivers at once, so the event can live on the stack. It goes to the native
    // window, not to the widget, to take the path of a request from outside.
    QCoreApplication::sendEvent(form.windowHandle(), &request);
  });
  form.exec();
  QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  QVERIFY(closedWhileModal);
  QVERIFY(form.isHidden());
}

void AboutWindowTest::escapeKeepsTheModalWindowOpen() {
  TForm2 form;
  bool openAfterEscape = false;
  bool stillModal = false;
  ModalScript script;
  script.ThenActive<TForm2>([&](TForm2*) {
    // The target is looked up again for each press, so a focus change caused by the first Escape
    // would not send the second one astray.
    QTest::keyClick(KeyTarget(form), Qt::Key_Escape);
    QTest::keyClick(KeyTarget(form), Qt::Key_Escape);
    openAfterEscape = form.isVisible();
    stillModal = QApplication::activeModalWidget() == &form;
    // Ends exec; as Escape must not close the window, the test would otherwise hang here.
    QTest::keyClick(KeyTarget(form), Qt::Key_C);
  });
  // Accepted shows that C closed the window. Had Escape done it, QDialog would have returned
  // Rejected.
  QCOMPARE(form.exec(), int(QDialog::Accepted));
  QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  QVERIFY(openAfterEscape);
  QVERIFY(stillModal);
  QVERIFY(form.isHidden());
}

void AboutWindowTest::shownAgainStartsAfresh() {
  TForm2 form;
  auto* button = form.findChild<QPushButton*>("BitBtn1");
  QList<QWidget*> focusAtShow;
  QList<QWidget*> modalAtShow;
  // The same form runs twice. The first round takes the focus off the button before closing, so
  // the second shows whether a new exec puts it back.
  for (const bool loseFocus : {true, false}) {
    ModalScript script;
    script.ThenActive<TForm2>([&](TForm2*) {
      focusAtShow << QApplication::focusWidget();
      modalAtShow << QApplication::activeModalWidget();
      if (loseFocus) button->clearFocus();
      QTest::mouseClick(button, Qt::LeftButton);
    });
    form.exec();
    QVERIFY2(script.Finished(), qPrintable(script.unexpected().join(u'\n')));
  }
  QCOMPARE(focusAtShow, (QList<QWidget*>{button, button}));
  QCOMPARE(modalAtShow, (QList<QWidget*>{&form, &form}));
  // The designed place has to hold after the second showing too.
  QCOMPARE(form.pos(), murlind::testing::DesignedPlace(form, QPoint(203, 124)));
}

void AboutWindowTest::emblemAtNaturalSizeInTheCorner() {
  TForm2 form;
  QVERIFY(ShowAndActivate(form));
  QWidget* image = form.findChild<QWidget*>("Image1");
  QVERIFY(image);
  const qreal ratio = image->devicePixelRatioF();
  const QImage picture = RenderedEmblem(QSize(100, 100), ratio);

  // The frame shows exactly that picture on the window's background, at the
  // top-left corner; the rest of the frame is bare.
  const QImage shot = form.grab(image->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(shot.devicePixelRatio(), ratio);
  // Both images are RGB32 with the same ratio, so the comparison covers every pixel, the bare
  // strip included.
  QCOMPARE(shot, OnBackground(form, shot.size(), picture));
  // Guards the comparison above: an emblem that failed to render would be transparent, and two
  // bare backgrounds would match.
  QVERIFY(OpaqueBounds(picture).width() > picture.width() / 2);
}

void AboutWindowTest::emblemRenderedForTheDevicePixels() {
  TForm2 form;
  QVERIFY(ShowAndActivate(form));
  QWidget* image = form.findChild<QWidget*>("Image1");
  const qreal ratio = image->devicePixelRatioF();
  const QImage shot = form.grab(image->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  // The grab is in device pixels: at ratio 2 the frame has to give 210 by 210.
  QCOMPARE(shot.size(), QSize(105, 105) * ratio);
  // At ratio 1 the enlarged picture and the fine one are the same, so the checks below could not
  // tell them apart. The size has been checked by then.
  if (ratio == 1) QSKIP("needs a scaled screen: the 200 % run");
  // Not the 100 % picture blown up, which would look coarse.
  const QImage coarse = RenderedEmblem(QSize(100, 100), 1.0);
  // The fast transformation repeats pixels without smoothing: at ratio 2 each one becomes a block
  // of 2 by 2.
  const QImage blownUp = coarse.scaled(coarse.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QVERIFY(shot != OnBackground(form, shot.size(), blownUp));
  // And filling the frame's corner at the finer scale.
  const QRect fine = OpaqueBounds(RenderedEmblem(QSize(100, 100), ratio));
  const QRect bounds = OpaqueBounds(coarse);
  // right() and bottom() are the last pixel inside, so scaling them is off by up to a pixel's
  // width, and antialiasing shifts the edge a little more. With a coarse edge at 90 and ratio 2,
  // anything from 177 to 183 passes.
  QVERIFY(std::abs(fine.right() - bounds.right() * ratio) <= ratio + 1);
  QVERIFY(std::abs(fine.bottom() - bounds.bottom() * ratio) <= ratio + 1);
}

void AboutWindowTest::bevelIsAnEtchedTopLine() {
  TForm2 form;
  auto* bevel = form.findChild<QWidget*>("Bevel1");
  QVERIFY(bevel);
  // Two strong colours that stand out from the background, so each row shows which palette role
  // painted it.
  const QColor shadow(0xc0, 0x10, 0x10), highlight(0x10, 0x10, 0xc0);
  QPalette palette = bevel->palette();
  palette.setColor(QPalette::Dark, shadow);
  palette.setColor(QPalette::Light, highlight);
  bevel->setPalette(palette);

  const QImage shot = bevel->grab().toImage();
  // Both ends and the middle of the 497 pixel line, whose last column is 496, so a line that stops
  // short or has side edges fails.
  for (int x : {0, 1, 248, 495, 496}) {
    QCOMPARE(PixelAt(shot, x, 0), shadow);
    QCOMPARE(PixelAt(shot, x, 1), highlight);
    // Samples from the rest of the 17 rows, the last included: a full frame would paint its lower
    // edge in row 16.
    for (int y : {2, 8, 16}) {
      QVERIFY(PixelAt(shot, x, y) != shadow);
      QVERIFY(PixelAt(shot, x, y) != highlight);
    }
  }
}

void AboutWindowTest::doorGlyphWithGreyDisabledTwin() {
  TForm2 form;
  auto* button = form.findChild<QPushButton*>("BitBtn1");
  QVERIFY(button);
  QCOMPARE(button->iconSize(), QSize(16, 16));
  const QIcon icon = button->icon();
  QVERIFY(!icon.isNull());
  // The ratio is fixed at 1.0 so that the pixmap stays 16 by 16 on a scaled screen too.
  const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
  const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
  QCOMPARE(normal.size(), QSize(16, 16));
  QCOMPARE(disabled.size(), QSize(16, 16));

  int colourful = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QColor n = normal.pixelColor(x, y), d = disabled.pixelColor(x, y);
      // Counts only solid pixels with a clear colour: pure red has saturation 255 and counts, a
      // grey has 0 and does not.
      if (n.alpha() == 255 && n.hsvSaturation() > 64) ++colourful;
      // Transparent pixels are skipped, as their colour is never seen. A slight tint is allowed:
      // (128, 128, 120) has a saturation of about 16 and passes.
      if (d.alpha() > 0) QVERIFY2(d.hsvSaturation() < 32, qPrintable(d.name()));
    }
  }
  // More than 16 of the 256 pixels, so that a normal glyph that is itself grey or blank does not
  // pass.
  QVERIFY(colourful > 16);
}

MURLIND_UI_TEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
