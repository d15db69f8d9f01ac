// SPDX-License-Identifier: GPL-3.0-or-later
// The answer announcer: a notification that appears anew with each answer.
#include "ui/answer_announcer.h"

#include "ui/accessible_roles.h"

namespace murlind::ui {
namespace {

// Orca itself passes over inserted text longer than this; a phrase of
// megabytes would only fill the accessibility bus. The transcript has it all.
constexpr qsizetype kLongestAnnouncement = 1000;

// Lines come from Windows-1251 text, so no cut splits a surrogate pair.
QString Shortened(const QString& line) {
  return line.size() <= kLongestAnnouncement ? line : line.left(kLongestAnnouncement) + u'…';
}

}  // namespace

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
  setAccessibleName(Shortened(line));
  show();
}

}  // namespace murlind::ui
