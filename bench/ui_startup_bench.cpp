// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window with a large vocabulary: how long from making the
// window to its first answer, and whether the transcript's appends stay
// cheap after many exchanges. Runs on Qt's offscreen platform.
//
// `ui_startup_bench --first-frame FILE` instead starts as the program does,
// on the phrase file FILE, and prints the monotonic clock (CLOCK_MONOTONIC,
// nanoseconds) once the window's first frame is painted, then the count it
// loaded; the scale bench takes the time from its exec to there.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "ui/application.h"
#include "ui/edit_box.h"
#include "ui/main_window.h"
#include "ui/transcript.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::string TempFolder() {
  std::string pattern = "/dev/shm/murlind-ui-bench-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Window {
  std::unique_ptr<TForm1> form;
  murlind::ui::EditBox* edit = nullptr;
  QPushButton* ok = nullptr;
  murlind::ui::Transcript* memo = nullptr;
};

Window Open(const std::string& phraseFile) {
  Window w;
  w.form = std::make_unique<TForm1>(phraseFile);
  w.form->show();
  if (!QTest::qWaitForWindowExposed(w.form.get())) std::abort();
  w.edit = w.form->findChild<murlind::ui::EditBox*>(QStringLiteral("Edit1"));
  w.ok = w.form->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  w.memo = w.form->findChild<murlind::ui::Transcript*>(QStringLiteral("Memo1"));
  if (!w.edit || !w.ok || !w.memo) std::abort();
  return w;
}

// Types the input, presses OK and lets the window repaint; returns once the
// answer line is in the transcript.
void Exchange(Window& w, const QString& input) {
  const std::size_t before = w.memo->bytes().size();
  w.edit->setText(input);
  w.ok->click();
  QApplication::processEvents();
  if (w.memo->bytes().size() == before) std::abort();
}

// Sees the window's first paint event; the frame is painted and flushed
// once the events queued behind it have run.
class FirstFrame : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, this, [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        QApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

// As the program's main: the application object, the window on `phraseFile`
// shown (its show event loads the memory), the event loop up to the first frame.
int FirstFrameOnly(int argc, char** argv, const char* phraseFile) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  murlind::ui::Application application(argc, argv);
  TForm1 form(phraseFile);
  FirstFrame frame;
  form.installEventFilter(&frame);
  form.show();
  const int status = application.exec();
  // The label tells that the load came before the frame.
  const auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
  std::printf("%s\n", label ? label->text().toUtf8().constData() : "no label");
  return status;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--first-frame") {
    int appArgc = 1;
    return FirstFrameOnly(appArgc, argv, argv[2]);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto appStart = Clock::now();
  QApplication app(argc, argv);
  const double appMillis = MillisSince(appStart);
  const std::string folder = TempFolder();
  const std::string big = folder + "/fraz-1M.fra";
  const murlind::bench::Corpus corpus = murlind::bench::MakeCorpus(1'000'000, 20240601);
  WriteFile(big, corpus.file);

  // Start-up: the window made, shown with its phrases loaded, and the first
  // exchange answered; the file is in the page cache after the first round.
  std::vector<double> shown, answered;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = Clock::now();
    Window w = Open(big);
    shown.push_back(MillisSince(t0));
    Exchange(w, QStringLiteral("кот спит"));
    answered.push_back(MillisSince(t0));
  }
  std::printf("Start-up with 1M phrases (median of %zu, ms): application object %.1f (once), window shown and "
              "loaded %.1f, first answer %.1f\n",
              shown.size(), appMillis, Median(shown), Median(answered));

  // Appends: a small vocabulary, and one known input again and again, so
  // that every exchange does the same work but the transcript keeps growing.
  const std::string small = folder + "/fraz-small.fra";
  std::string smallFile;
  for (int i = 0; i < 1000; ++i) smallFile += "phrase " + std::to_string(i) + "\r\n";
  WriteFile(small, smallFile);
  Window w = Open(small);
  const QString known = QStringLiteral("phrase 500");
  auto batch = [&](int exchanges) {
    const auto t0 = Clock::now();
    for (int i = 0; i < exchanges; ++i) Exchange(w, known);
    return MillisSince(t0) * 1000 / exchanges;
  };
  constexpr int kBatch = 2000, kTotal = 100'000;
  const double first = batch(kBatch);
  batch(kTotal - 2 * kBatch);
  const double last = batch(kBatch);
  std::printf("Exchanges in the window (us each): first %d %.1f, after %d %.1f (x%.2f); transcript %.1f MB\n", kBatch,
              first, kTotal - kBatch, last, last / first, static_cast<double>(w.memo->bytes().size()) / 1e6);

  std::system(("rm -rf " + folder).c_str());
  return 0;
}
