// SPDX-License-Identifier: GPL-3.0-or-later
// The answer announcer: a notification that appears anew with each answer.
#include "ui/answer_announcer.h"

#include "ui/accessible_roles.h"

namespace murlind::ui {

AnswerAnnouncer::AnswerAnnouncer(QWidget* parent) : QWidget(parent) {
  InstallAccessibleRoles();
  setObjectName(QStringLiteral("Announcer"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Nothing to see: it takes no room on the window.
  setGeometry(0, 0, 0, 0);
  hide();
}

void AnswerAnnouncer::Announce(const QString& line) {
  // Orca speaks a notification when it starts showing, so it is hidden and
  // shown again; its name is what gets spoken.
  hide();
  setAccessibleName(line);
  show();
}

}  // namespace murlind::ui
