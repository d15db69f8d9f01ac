// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli's learn and export on a million lines, timed as the user runs
// them, beside reading the same file once and iconv converting it.
//
// Usage: cli_bench MURLIND_CLI [REPETITIONS] [FOLDER]
// The vocabulary is 1M generated phrases; the text to learn is 1M UTF-8
// lines of which about 4 in 5 are new. Files live in a fresh folder in
// FOLDER, /dev/shm by default (where the sync costs nothing).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "cli/text_lines.h"
#include "cli/utf8_cp1251.h"
#include "core/batch_learn.h"

namespace {

using Seconds = std::chrono::duration<double>;

// The cost of one run. Median hands back a whole run, so wall and cpu in a table row come from the
// same one.
struct Timing {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds of the child, 0 in-process
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program with its output to /dev/null and its input from `in`.
Timing RunProgram(const std::vector<std::string>& args, const std::string& in = "/dev/null") {
  // The clock starts before the fork, so the wall time takes in starting the program, as a user
  // would feel it.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int i = ::open(in.c_str(), O_RDONLY), o = ::open("/dev/null", O_WRONLY);
    ::dup2(i, 0);
    ::dup2(o, 1);
    // The pointers borrow from args, which the child has as its own copy after the fork; execvp
    // needs the closing null to find the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // wait4 fills in the usage of this child alone, so earlier runs don't add to its cpu time.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Timing t;
  t.wall = Seconds(std::chrono::steady_clock::now() - start).count();
  // Whole seconds and microseconds are summed apart: user 1 s 700000 us and system 0 s 500000 us
  // give 1 + 1.2 = 2.2 s.
  t.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A program that could not be started ends with 127 and lands here too. The whole benchmark
  // stops, so a failed run never enters a median.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::exit(1);
  }
  return t;
}

Timing InProcess(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return {Seconds(std::chrono::steady_clock::now() - start).count(), 0};
}

// Takes its own copy to sort, leaving the caller's runs in order. The list must not be empty; with
// an even number the slower middle run is taken, so of 4 runs it is the third fastest.
Timing Median(std::vector<Timing> runs) {
  std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MURLIND_CLI [REPETITIONS] [FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string cli = argv[1];
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string pattern = std::string(argc > 3 ? argv[3] : "/dev/shm") + "/murlind-cli-bench-XXXXXX";
  // mkdtemp puts the real folder name into pattern in place of the X's, so dir can only be set
  // after it.
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path dir = pattern;

  std::fprintf(stderr, "making the files...\n");
  const murlind::bench::Corpus vocabulary = murlind::bench::MakeCorpus(1'000'000, 20240601);
  // Another seed makes another lexicon, which is what keeps these lines from being known already.
  const murlind::bench::Corpus fresh = murlind::bench::MakeCorpus(1'000'000, 77);
  // Four lines in five from the fresh corpus, one from the vocabulary.
  std::string cp1251Lines;
  {
    std::size_t a = 0, b = 0;
    const std::string& v = vocabulary.file;
    const std::string& f = fresh.file;
    for (std::size_t line = 0; line < 1'000'000; ++line) {
      const bool known = line % 5 == 4;
      const std::string& src = known ? v : f;
      std::size_t& pos = known ? a : b;
      const std::size_t end = src.find("\r\n", pos);
      cp1251Lines.append(src, pos, end - pos).push_back('\n');
      // Steps over the CR LF of the source; the text to learn has a bare LF instead.
      pos = end + 2;
    }
  }
  std::string utf8Lines;
  murlind::cli::AppendUtf8(utf8Lines, cp1251Lines);
  const std::string vocabularyPath = (dir / "vocabulary.fra").string();
  const std::string phrasePath = (dir / "fraz.fra").string();
  const std::string textPath = (dir / "lines.txt").string();
  WriteFile(vocabularyPath, vocabulary.file);
  WriteFile(textPath, utf8Lines);

  std::vector<Timing> learn, readOnce, iconv, exportRuns, decode, decide;
  for (int r = 0; r < repetitions; ++r) {
    // Each learn starts from a new copy of the vocabulary, made outside the timing, so a run never
    // meets the phrases an earlier one added. Export reads the original, which no learn is given.
    std::filesystem::copy_file(vocabularyPath, phrasePath, std::filesystem::copy_options::overwrite_existing);
    learn.push_back(RunProgram({cli, "-f", phrasePath, "learn", textPath}));
    exportRuns.push_back(RunProgram({cli, "-f", vocabularyPath, "export"}));
    readOnce.push_back(RunProgram({"cat", textPath}));
    iconv.push_back(RunProgram({"iconv", "-f", "utf-8", "-t", "windows-1251", textPath}));

    // The two halves of a learn, in this process.
    std::string text = utf8Lines;
    std::vector<std::string_view> phrases;
    // SplitPhrases gets a writable pointer, so every repetition passes its own copy of the text,
    // made before the clock starts.
    decode.push_back(InProcess(
        [&] { murlind::cli::SplitPhrases(text.data(), text.size(), murlind::cli::Encoding::kUtf8, phrases); }));
    // The greeting goes in ahead of the vocabulary. The buffer is filled before the timing, which
    // then covers NewPhrases alone.
    murlind::GrowingArray<char> bytes;
    bytes.Append(murlind::kGreeting.data, murlind::kGreeting.size);
    bytes.Append(vocabulary.file.data(), vocabulary.file.size());
    murlind::BatchCounts counts;
    decide.push_back(InProcess([&] { murlind::NewPhrases(bytes, phrases, counts); }));
    // Every repetition decides on the same input, so the counts are printed once.
    if (r == 0)
      std::fprintf(stderr, "learned %llu, known %llu\n", static_cast<unsigned long long>(counts.learned),
                   static_cast<unsigned long long>(counts.known));
  }
  std::filesystem::remove_all(dir);

  const Timing l = Median(learn), c = Median(readOnce), i = Median(iconv), e = Median(exportRuns);
  std::printf("files in %s\n", argc > 3 ? argv[3] : "/dev/shm");
  std::printf("text to learn: %zu lines, %.1f MB UTF-8; vocabulary: %zu phrases, %.1f MB\n", std::size_t{1'000'000},
              static_cast<double>(utf8Lines.size()) / 1e6, vocabulary.phrases,
              static_cast<double>(vocabulary.file.size()) / 1e6);
  std::printf("median of %d runs, seconds (wall; cpu = user + system)\n\n", repetitions);
  std::printf("| what | wall | cpu | / read once | / iconv |\n|---|---:|---:|---:|---:|\n");
  // Both ratios compare wall times: a run of 0.600 s beside a cat of 0.020 s shows 30.0x. The
  // in-process rows show a cpu of 0.000 because it isn't measured there.
  auto row = [&](const char* what, const Timing& t) {
    std::printf("| %s | %.3f | %.3f | %.1fx | %.2fx |\n", what, t.wall, t.cpu, t.wall / c.wall, t.wall / i.wall);
  };
  row("murlind-cli learn (1M lines into 1M phrases)", l);
  row("cat (read the file once)", c);
  row("iconv -f utf-8 -t windows-1251", i);
  row("murlind-cli export (1M phrases)", e);
  row("  in-process: decode and split the lines", Median(decode));
  row("  in-process: index and decide (NewPhrases)", Median(decide));
  return 0;
}
