// A megabyte pasted into the real main window's edit box and sent: how long
// the window is busy, from pressing OK until the transcript has been laid out
// and painted, and the process's peak memory. Runs offscreen.
//
// Usage: reliability_paste_bench

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/corpus.h"
#include "bench/reliability/pasted_text.h"
#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/main_window.h"

namespace {

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  murlind::ui::Application application(argc, argv);

  std::string folder = "/dev/shm/murlind-paste-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/fraz.fra";
  const auto corpus = murlind::bench::MakeCorpus(10'000, 7);
  std::ofstream(path, std::ios::binary) << corpus.file;

  int status = 0;
  {
    TForm1 form(path);
    form.show();
    QApplication::processEvents();
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    if (!edit || !ok) {
      status = 1;
    } else {
      const QString text = murlind::ui::FromCp1251(murlind::bench::PastedText(corpus, 1u << 20));
      auto start = std::chrono::steady_clock::now();
      edit->setText(text);
      form.grab();
      const double pasteMs = MillisSince(start);
      start = std::chrono::steady_clock::now();
      ok->click();
      const double handlerMs = MillisSince(start);
      start = std::chrono::steady_clock::now();
      form.grab();  // lays out and paints the transcript with the new lines
      const double paintMs = MillisSince(start);
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      std::printf("edit box holds %lld characters\n", static_cast<long long>(edit->text().size()));
      std::printf("paste 1 MB into the edit box: %.1f ms\n", pasteMs);
      std::printf("exchange with it: %.1f ms in the OK handler, then %.1f ms to paint\n", handlerMs, paintMs);
      std::printf("peak RSS: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
  }
  ::unlink(path.c_str());
  ::rmdir(folder.c_str());
  return status;
}
