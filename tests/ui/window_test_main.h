// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// main() for the window tests: the program's own application object, and a
// private configuration folder so that Qt's file dialog keeps its memory of
// folders away from the user's and from other tests running at the same time.

#include <QTemporaryDir>
#include <QTest>

#include "ui/application.h"

#define MURLIND_UI_TEST_MAIN(TestClass)                              \
  int main(int argc, char** argv) {                                  \
    QTemporaryDir config;                                            \
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());         \
    qputenv("XDG_RUNTIME_DIR", config.path().toLocal8Bit());         \
    murlind::ui::Application application(argc, argv);               \
    application.setQuitOnLastWindowClosed(false);                    \
    TestClass test;                                                  \
    return QTest::qExec(&test, argc, argv);                          \
  }
