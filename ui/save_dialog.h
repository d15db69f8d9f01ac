// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog `SaveDialog1`.
#pragma once

#include <QFileDialog>

namespace murlind::ui {

// `SaveDialog1`: Qt's own save dialog for text files, with no overwrite
// question, opening centred horizontally on the screen and one third of the
// free height from its top. A name the folder cannot hold is taken like any
// other, so that trying to create it reports why.
class SaveDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit SaveDialog(QWidget* parent = nullptr);

  // Offers the last chosen path again; before any, the first folder the
  // launcher handed over, if it did.
  void Offer(const QString& lastPath);

 public slots:
  void accept() override;
  // Made to fit the screen and placed, before it is shown.
  void setVisible(bool visible) override;
};

}  // namespace murlind::ui
