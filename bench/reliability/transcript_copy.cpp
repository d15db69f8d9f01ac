// SPDX-License-Identifier: GPL-3.0-or-later
// One very long line of words in the real window's transcript: how long
// appending it, reading it back, selecting it all or by a triple click,
// copying it and saving the transcript keep the window busy. Each size runs
// in a child process of its own, offscreen unless QT_QPA_PLATFORM says
// otherwise: under X11 selecting all, by the mouse or from the keyboard
// also fills the primary selection, which copies as Ctrl+C does.
//
// Usage: reliability_copy_bench [MEGABYTES...]   (default: 1 10)

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/reliability/each_size.h"
#include "bench/reliability/pasted_text.h"
#include "core/cp1251_text.h"
#include "ui/application.h"
#include "ui/cp1251.h"
#include "ui/main_window.h"
#include "ui/transcript.h"
#include "ui/transcript_file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr murlind::Cp1251Text kYou{"Вы:"};
constexpr murlind::Cp1251Text kAnswer{"Мурлинд:кот спит"};

template <class Step>
double Timed(Step step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RepaintWhatChanged() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// Whether the clipboard holds `line` whole, as plain text and in its HTML.
bool ClipboardHolds(const QString& line) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->text().contains(line) && data->hasHtml();
}

int RunOneSize(int argc, char** argv, const std::string& folder, std::size_t megabytes) {
  murlind::ui::Application application(argc, argv);
  const std::string path = folder + "/fraz.fra";
  const auto corpus = murlind::bench::MakeCorpus(10'000, 7);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << corpus.file;
  const std::string line = std::string(kYou.view()) + murlind::bench::PastedText(corpus, megabytes << 20);
  const QString shownLine = murlind::ui::FromCp1251(line);

  TForm1 form(path);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  auto* memo = form.findChild<murlind::ui::Transcript*>(QStringLiteral("Memo1"));
  if (!memo) return 1;
  memo->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();

  const double appendMs = Timed([&] {
    memo->AppendLine(line);
    memo->AppendLine(kAnswer.view());
    RepaintWhatChanged();
  });
  QString shown;
  const double shownTextMs = Timed([&] { shown = memo->ShownText(); });
  if (!shown.contains(shownLine)) return 1;

  const double selectAllMs = Timed([&] {
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    RepaintWhatChanged();
  });
  const double copyAllMs = Timed([&] { QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier); });
  // What a program pasting it reads, text and HTML.
  bool holdsLine = false;
  const double readCopyMs = Timed([&] { holdsLine = ClipboardHolds(shownLine); });
  if (!holdsLine) return 1;

  // A triple click on a piece of the line halfway down it.
  const int blocks = memo->document()->blockCount();
  memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(blocks / 2)));
  memo->ensureCursorVisible();
  RepaintWhatChanged();
  const QPoint point = memo->cursorRect().center() + QPoint(3, 0);
  QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, point);
  RepaintWhatChanged();
  const double thirdClickMs = Timed([&] {
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, point);
    RepaintWhatChanged();
  });
  const double copyLineMs = Timed([&] { QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier); });
  if (QGuiApplication::clipboard()->text() != shownLine + u'\n') return 1;
  // The selection made a line shorter from the keyboard.
  const double shiftUpMs = Timed([&] {
    QTest::keyClick(memo, Qt::Key_Up, Qt::ShiftModifier);
    RepaintWhatChanged();
  });

  const double saveMs = Timed([&] { murlind::ui::WriteTranscriptFile(QString::fromStdString(folder + "/saved.txt"), memo->bytes()); });

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu MB line in %d blocks: append %.1f ms, ShownText %.1f ms, select all %.1f ms, copy all %.1f ms, reading the copy %.1f ms, "
              "third click %.1f ms, copy the line %.1f ms, Shift+Up %.1f ms, save %.1f ms; peak RSS %.0f MB\n",
              megabytes, blocks, appendMs, shownTextMs, selectAllMs, copyAllMs, readCopyMs, thirdClickMs, copyLineMs, shiftUpMs,
              saveMs,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::fflush(stdout);
  ::unlink((folder + "/saved.txt").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return murlind::bench::RunEachSizeInAChild(
      "copy", murlind::bench::SizesFromArguments(argc, argv, {1, 10}),
      [argv](const std::string& folder, std::size_t megabytes, bool) {
        int childArgc = 1;
        return RunOneSize(childArgc, argv, folder, megabytes);
      });
}
