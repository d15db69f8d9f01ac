// SPDX-License-Identifier: GPL-3.0-or-later
// Big texts pasted from the clipboard into the real main window's edit box:
// how long the paste, a key press and a repaint keep the window busy, how
// much processor time the window takes while the text just stays there, and
// the process's peak memory. Each size runs in a child process of its own,
// offscreen.
//
// "Repainting what changed" delivers the window's pending update request,
// which paints only the widgets that asked for it, as the event loop would.
// For the first size OK is pressed too, and the reply engine timed alone on
// a copy of the phrase file, so that the window's share of the handler shows.
//
// Usage: reliability_paste_bench [MEGABYTES...]   (default: 1 10 50)

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/reliability/each_size.h"
#include "bench/reliability/pasted_text.h"
#include "core/reply_engine.h"
#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class Step>
double Timed(Step step) {
  const auto start = Clock::now();
  step();
  return MillisSince(start);
}

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RepaintWhatChanged() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// A key pressed and released on `widget`, as the keyboard delivers it.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int RunOneSize(int argc, char** argv, const std::string& folder, std::size_t megabytes, bool pressOk) {
  murlind::ui::Application application(argc, argv);
  const std::string path = folder + "/fraz.fra";
  const std::string enginePath = folder + "/engine.fra";
  const auto corpus = murlind::bench::MakeCorpus(10'000, 7);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << corpus.file;
  std::ofstream(enginePath, std::ios::binary | std::ios::trunc) << corpus.file;
  const std::string pasted = murlind::bench::PastedText(corpus, megabytes << 20);

  TForm1 form(path);
  form.show();
  form.activateWindow();
  QApplication::processEvents();
  auto* edit = form.findChild<QWidget*>(QStringLiteral("Edit1"));
  auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  if (!edit || !ok) return 1;
  edit->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();

  QGuiApplication::clipboard()->setText(murlind::ui::FromCp1251(pasted));
  const double pasteMs = Timed([&] { Key(edit, Qt::Key_V, Qt::ControlModifier); });
  const double pasteRepaintMs = Timed(RepaintWhatChanged);

  // A letter typed at the end, where the paste left the cursor, then at the
  // start; each with the repaint it asks for.
  std::vector<double> atEnd, atStart;
  for (int i = 0; i < 5; ++i)
    atEnd.push_back(Timed([&] {
      Key(edit, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
      RepaintWhatChanged();
    }));
  Key(edit, Qt::Key_Home);
  RepaintWhatChanged();
  for (int i = 0; i < 5; ++i)
    atStart.push_back(Timed([&] {
      Key(edit, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
      RepaintWhatChanged();
    }));
  // A strip as narrow as the cursor, which is what each of its blinks repaints.
  const double blinkMs = Timed([&] { edit->repaint(QRect(2, 0, 2, edit->height())); });

  // The window left alone with the text in the box, its cursor blinking.
  constexpr int kIdleMs = 5000;
  const double idleStart = ProcessorSeconds();
  const auto idleClock = Clock::now();
  QTimer::singleShot(kIdleMs, &application, &QCoreApplication::quit);
  QApplication::exec();
  const double idleShare = (ProcessorSeconds() - idleStart) * 1000.0 / MillisSince(idleClock);

  std::printf("%zu MB: paste %.1f ms, then %.1f ms repainting; a key with its repaint: %.2f ms at the end, "
              "%.2f ms at the start (medians of 5); a cursor blink's repaint %.2f ms; idle for %d s: %.1f %% of a core\n",
              megabytes, pasteMs, pasteRepaintMs, Median(atEnd), Median(atStart), blinkMs, kIdleMs / 1000,
              idleShare * 100.0);
  if (pressOk) {
    murlind::PhraseMemory memory(enginePath);
    memory.LoadPhrases();
    const double engineMs = Timed([&] {
      murlind::Respond(memory, pasted, [](std::string_view) {}, [](murlind::Count) {});
    });
    const double handlerMs = Timed([&] { ok->click(); });
    const double okRepaintMs = Timed(RepaintWhatChanged);
    std::printf("%zu MB: press OK %.1f ms in the handler (the reply engine alone %.1f ms), then %.1f ms repainting\n",
                megabytes, handlerMs, engineMs, okRepaintMs);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu MB: peak RSS %.1f MB\n", megabytes, static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return murlind::bench::RunEachSizeInAChild(
      "paste", murlind::bench::SizesFromArguments(argc, argv, {1, 10, 50}),
      [argv](const std::string& folder, std::size_t megabytes, bool first) {
        int childArgc = 1;
        return RunOneSize(childArgc, argv, folder, megabytes, first);
      });
}
