// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fragment_mime_data.h"

#include <QBuffer>
#include <QTextDocumentWriter>

#include <utility>

namespace murlind::ui {
namespace {

// Offers a text fragment in several formats and converts it only when one is requested. The list
// from formats() also decides hasFormat(), and retrieveData() has a branch for each type on it, so
// a new format needs both. Markdown and ODF exist only where Qt is built with their writers; the
// same condition guards the constant, the list entry and the conversion.
const QString kPlain = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");
#if QT_CONFIG(textmarkdownwriter)
const QString kMarkdown = QStringLiteral("text/markdown");
#endif
#if QT_CONFIG(textodfwriter)
const QString kOdf = QStringLiteral("application/vnd.oasis.opendocument.text");
#endif

}  // namespace

FragmentMimeData::FragmentMimeData(QTextDocumentFragment fragment) : fragment_(std::move(fragment)) {}

QStringList FragmentMimeData::formats() const {
  QStringList formats{kPlain, kHtml};
#if QT_CONFIG(textmarkdownwriter)
  formats.append(kMarkdown);
#endif
#if QT_CONFIG(textodfwriter)
  formats.append(kOdf);
#endif
  return formats;
}

bool FragmentMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant FragmentMimeData::retrieveData(const QString& mimeType, QMetaType) const {
  if (mimeType == kPlain) return fragment_.toPlainText();
  if (mimeType == kHtml) return fragment_.toHtml().toUtf8();
#if QT_CONFIG(textmarkdownwriter)
  if (mimeType == kMarkdown) return fragment_.toMarkdown().toUtf8();
#endif
#if QT_CONFIG(textodfwriter)
  if (mimeType == kOdf) {
    QBuffer buffer;
    QTextDocumentWriter(&buffer, "ODF").write(fragment_);
    return buffer.data();
  }
#endif
  // A type not on the list gives an invalid QVariant.
  return {};
}

}  // namespace murlind::ui
