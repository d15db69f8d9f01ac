// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG picture to a PNG at a multiple of its own size, or to a Windows icon of several sizes.
//
// murlind-svg-render PICTURE.svg OUT.png SCALE   (SCALE 1 gives the picture's own size)
// murlind-svg-render PICTURE.svg OUT.ico         (16 to 256 pixels, each stored as PNG)
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QImage Render(QSvgRenderer& svg, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  painter.end();
  return image;
}

QByteArray PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

template <class T>
void Put(QByteArray& out, T value) {
  const T little = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// ICONDIR, then one ICONDIRENTRY per size, then the PNG images they point at.
QByteArray IconOf(QSvgRenderer& svg) {
  const std::vector<int> sizes{16, 24, 32, 48, 64, 256};
  std::vector<QByteArray> images;
  for (int size : sizes) images.push_back(PngOf(Render(svg, QSize(size, size))));
  QByteArray out;
  Put<quint16>(out, 0);
  Put<quint16>(out, 1);  // an icon, not a cursor
  Put<quint16>(out, static_cast<quint16>(sizes.size()));
  quint32 offset = static_cast<quint32>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    out.append(static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]));  // 0 means 256
    out.append(static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]));
    out.append('\0');  // no palette
    out.append('\0');
    Put<quint16>(out, 1);   // colour planes
    Put<quint16>(out, 32);  // bits per pixel
    Put<quint32>(out, static_cast<quint32>(images[i].size()));
    Put<quint32>(out, offset);
    offset += static_cast<quint32>(images[i].size());
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

// A build machine often has no XDG_RUNTIME_DIR, which Qt says at every start.
void QuietAboutRuntimeFolder(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (!message.contains(QLatin1String("XDG_RUNTIME_DIR"))) std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) std::abort();
}

int Fail(const char* what, const QString& name) {
  std::fprintf(stderr, "murlind-svg-render: %s: %s\n", what, qPrintable(name));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietAboutRuntimeFolder);
  QGuiApplication application(argc, argv);
  const QStringList args = application.arguments();
  const bool icon = args.size() == 3 && args[2].endsWith(QLatin1String(".ico"));
  if (!icon && args.size() != 4) {
    std::fprintf(stderr, "usage: murlind-svg-render PICTURE.svg OUT.png SCALE | PICTURE.svg OUT.ico\n");
    return 2;
  }
  QSvgRenderer svg(args[1]);
  if (!svg.isValid()) return Fail("not a picture", args[1]);
  const QByteArray bytes = icon ? IconOf(svg) : PngOf(Render(svg, svg.defaultSize() * args[3].toInt()));
  QFile out(args[2]);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
    return Fail("cannot write", args[2]);
  return 0;
}
