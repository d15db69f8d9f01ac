// SPDX-License-Identifier: GPL-3.0-or-later
// A megabyte pasted from the clipboard into the real main window's edit box
// and sent: how long the window is busy, step by step, and the process's peak
// memory. Runs offscreen.
//
// "Repainting what changed" delivers the window's pending update request,
// which paints only the widgets that asked for it, as the event loop would;
// "the whole window" draws every widget anew, as when it is uncovered. The
// reply engine is also timed alone, on a copy of the phrase file, so that the
// window's own share of the OK handler shows.
//
// Usage: reliability_paste_bench

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/corpus.h"
#include "bench/reliability/pasted_text.h"
#include "core/reply_engine.h"
#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/main_window.h"

namespace {

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class Step>
double Timed(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return MillisSince(start);
}

// Counts the paint events each named widget gets, to tell which ones a step
// repainted.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QObject* named = watched;
      while (named && named->objectName().isEmpty()) named = named->parent();
      if (named) ++painted_[named->objectName()];
    }
    return false;
  }
  // The widgets painted since the last call, by name.
  std::string Take() {
    std::string names;
    for (const auto& [name, count] : painted_) names += (names.empty() ? "" : ", ") + name.toStdString();
    painted_.clear();
    return names.empty() ? "nothing" : names;
  }

 private:
  std::map<QString, int> painted_;
};

void RepaintWhatChanged() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  murlind::ui::Application application(argc, argv);

  std::string folder = "/dev/shm/murlind-paste-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/fraz.fra";
  const std::string enginePath = folder + "/engine.fra";
  const auto corpus = murlind::bench::MakeCorpus(10'000, 7);
  std::ofstream(path, std::ios::binary) << corpus.file;
  std::ofstream(enginePath, std::ios::binary) << corpus.file;
  const std::string pasted = murlind::bench::PastedText(corpus, 1u << 20);

  int status = 0;
  {
    murlind::PhraseMemory memory(enginePath);
    memory.LoadPhrases();
    const double engineMs = Timed([&] {
      murlind::Respond(memory, pasted, [](std::string_view) {}, [](murlind::Count) {});
    });

    TForm1 form(path);
    form.show();
    QApplication::processEvents();
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    if (!edit || !ok) {
      status = 1;
    } else {
      PaintCounter painted;
      for (QWidget* widget : form.findChildren<QWidget*>()) widget->installEventFilter(&painted);
      const QString text = murlind::ui::FromCp1251(pasted);
      painted.Take();

      QGuiApplication::clipboard()->setText(text);
      const double pasteMs = Timed([&] { edit->paste(); });
      const double pasteRepaintMs = Timed(RepaintWhatChanged);
      const std::string pasteRepainted = painted.Take();
      const double handlerMs = Timed([&] { ok->click(); });
      const double okRepaintMs = Timed(RepaintWhatChanged);
      const std::string okRepainted = painted.Take();
      // A strip as narrow as the cursor, which is what each of its blinks repaints.
      const double blinkMs = Timed([&] { edit->repaint(QRect(edit->width() / 2, 0, 2, edit->height())); });
      const double wholeMs = Timed([&] { form.grab(); });

      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      std::printf("edit box holds %lld characters\n", static_cast<long long>(edit->text().size()));
      std::printf("paste 1 MB into the edit box: %.1f ms, then %.1f ms repainting what changed (%s)\n",
                  pasteMs, pasteRepaintMs, pasteRepainted.c_str());
      std::printf("press OK: %.1f ms in the handler (the reply engine alone: %.1f ms), "
                  "then %.1f ms repainting what changed (%s)\n",
                  handlerMs, engineMs, okRepaintMs, okRepainted.c_str());
      std::printf("repainting the edit box where its cursor blinks: %.1f ms; the whole window: %.1f ms\n",
                  blinkMs, wholeMs);
      std::printf("peak RSS: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
  }
  ::unlink(path.c_str());
  ::unlink(enginePath.c_str());
  ::rmdir(folder.c_str());
  return status;
}
