// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMimeData>
#include <QTextDocumentFragment>

namespace murlind::ui {

// What copying a piece of text puts on the clipboard: the formats Qt's own
// text boxes offer, each made from `fragment` only when a program asks for it.
class FragmentMimeData : public QMimeData {
 public:
  explicit FragmentMimeData(QTextDocumentFragment fragment);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QTextDocumentFragment fragment_;
};

}  // namespace murlind::ui
