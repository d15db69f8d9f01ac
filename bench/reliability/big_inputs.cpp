// SPDX-License-Identifier: GPL-3.0-or-later
// Big and odd inputs: how long loading and one exchange take and how much
// memory the process peaks at. Each case runs in its own child process, so
// that its peak resident size (ru_maxrss) is its own.
//
// Usage: reliability_bench [--dir FOLDER] [--timeout SECONDS] [--only TEXT]
// The phrase files go to FOLDER (default /dev/shm, where syncing is free; a
// folder on a real disk shows what fdatasync costs).

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/reliability/pasted_text.h"
#include "core/phrase_memory.h"
#include "core/reply_engine.h"

namespace murlind::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a case measured; -1 where it does not apply.
struct Figures {
  double loadMs = -1;
  double exchangeMs = -1;
  double extraMs = -1;  // a second figure of the case, named in its row
};

struct Case {
  const char* name;
  const char* extraName;
  std::function<std::string()> file;   // the phrase file, made before the child starts
  std::function<Figures(const std::string& path)> run;
};

const Cp1251Text kCatSleeps{"кот спит"};

Figures LoadThenExchange(const std::string& path, std::string_view input) {
  Figures f;
  PhraseMemory memory(path);
  auto start = Clock::now();
  memory.LoadPhrases();
  f.loadMs = MillisSince(start);
  start = Clock::now();
  Respond(memory, input, [](std::string_view) {}, nullptr);
  f.exchangeMs = MillisSince(start);
  return f;
}

// About `bytes` bytes of words of 2-10 lowercase Cyrillic letters drawn at
// random, so that nearly all of them are distinct.
std::string DistinctWords(std::size_t bytes) {
  std::string text;
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  while (text.size() < bytes) {
    if (!text.empty()) text += ' ';
    for (std::size_t n = 2 + next() % 9; n > 0; --n) text += static_cast<char>(0xE0 + next() % 32);
  }
  return text;
}

std::vector<Case> Cases(const std::string& only) {
  static const Corpus corpus = MakeCorpus(10'000, 7);
  std::vector<Case> cases;
  cases.push_back({"50 MB single line", "", [] {
                     std::string line(50u << 20, 'x');
                     for (std::size_t i = 0; i < line.size(); i += 7) line[i] = static_cast<char>('a' + i % 26);
                     return line;
                   },
                   [](const std::string& path) { return LoadThenExchange(path, kCatSleeps.view()); }});
  cases.push_back({"1,000,000 empty lines", "", [] {
                     std::string file;
                     for (int i = 0; i < 1'000'000; ++i) file += "\r\n";
                     return file;
                   },
                   [](const std::string& path) { return LoadThenExchange(path, kCatSleeps.view()); }});
  cases.push_back({"1 MB input, one word, 10k phrases", "", [] { return corpus.file; },
                   [](const std::string& path) { return LoadThenExchange(path, std::string(1u << 20, '\xEE')); }});
  cases.push_back({"1 MB pasted text, 10k phrases", "", [] { return corpus.file; },
                   [](const std::string& path) { return LoadThenExchange(path, PastedText(corpus, 1u << 20)); }});
  cases.push_back({"1 MB pasted text, 50 MB line", "", [] {
                     // The big line first and a short one after it, so that the
                     // big one is scored (the newest phrase never is).
                     return PastedText(corpus, 50u << 20) + "\r\nx\r\n";
                   },
                   [](const std::string& path) { return LoadThenExchange(path, PastedText(corpus, 1u << 20)); }});
  cases.push_back({"1 MB distinct words, 300 MB line", "", [] { return PastedText(corpus, 300u << 20) + "\r\nx\r\n"; },
                   [](const std::string& path) { return LoadThenExchange(path, DistinctWords(1u << 20)); }});
  cases.push_back({"200 learns of a short phrase", "max ms", [] { return std::string(); },
                   [](const std::string& path) {
                     PhraseMemory memory(path);
                     memory.LoadPhrases();
                     std::vector<double> ms;
                     for (int i = 0; i < 200; ++i) {
                       const auto start = Clock::now();
                       memory.LearnPhrase("phrase " + std::to_string(i), nullptr);
                       ms.push_back(MillisSince(start));
                     }
                     std::sort(ms.begin(), ms.end());
                     Figures f;
                     f.exchangeMs = ms[ms.size() / 2];  // the median learn
                     f.extraMs = ms.back();
                     return f;
                   }});
  if (!only.empty()) std::erase_if(cases, [&](const Case& c) { return std::string(c.name).find(only) == std::string::npos; });
  return cases;
}

void Cell(double ms) {
  if (ms < 0)
    std::printf(" %12s |", "-");
  else
    std::printf(" %12.1f |", ms);
}

}  // namespace
}  // namespace murlind::bench

int main(int argc, char** argv) {
  using namespace murlind::bench;
  std::string dir = "/dev/shm";
  int timeoutSeconds = 120;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--timeout") == 0) timeoutSeconds = std::atoi(argv[i + 1]);
  }
  std::string folder = dir + "/murlind-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = folder + "/fraz.fra";

  std::printf("phrase files in %s\n", dir.c_str());
  std::printf("| %-34s | %12s | %12s | %12s | %12s |\n", "case", "load ms", "exchange ms", "other", "peak RSS MB");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(14, '-').c_str(), std::string(14, '-').c_str());
  int failures = 0;
  for (const auto& c : Cases(only)) {
    WriteFile(path, c.file());
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(static_cast<unsigned>(timeoutSeconds));
      const Figures f = c.run(path);
      ssize_t n = ::write(fds[1], &f, sizeof f);
      ::_exit(n == sizeof f ? 0 : 1);
    }
    ::close(fds[1]);
    Figures f;
    const bool got = ::read(fds[0], &f, sizeof f) == sizeof f;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    std::printf("| %-34s |", c.name);
    if (!got) {
      ++failures;
      std::printf(" %s |\n", WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
                                 ? ("did not finish in " + std::to_string(timeoutSeconds) + " s").c_str()
                                 : "failed");
      continue;
    }
    Cell(f.loadMs);
    Cell(f.exchangeMs);
    if (f.extraMs >= 0)
      std::printf(" %7.1f %-4s |", f.extraMs, c.extraName);
    else
      Cell(-1);
    std::printf(" %12.1f |\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  ::unlink(path.c_str());
  ::rmdir(folder.c_str());
  return failures == 0 ? 0 : 1;
}
