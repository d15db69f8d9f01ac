// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary at 1M, 10M and 30M phrases: start-up, load, indexes, memory
// and murlind-cli's learn, each beside its floor measured in the same run.
//
// Usage: scale_bench [--folder DIR] [--sizes 1,10,30] [--runs N] [--ui UI_STARTUP_BENCH] [--cli MURLIND_CLI]
//                    [--cli-before OTHER_MURLIND_CLI] [--only learn]
//
// The phrase files (the synthetic corpus of bench/corpus.cpp, the smaller
// ones the first lines of the largest) and the text to learn are made once
// in DIR (/var/tmp/murlind-scale by default) and kept for later runs. Each
// figure is the median of N runs (3 by default), each in a fresh process:
//   - read + CR: read() the file into a fresh buffer sized from fstat and
//     find every CR with memchr, the least a load can do; the same on
//     threads: each of up to eight threads pread()s and scans its share;
//     cat: the file copied to /dev/null by cat(1);
//   - exec -> first frame: `ui_startup_bench --first-frame`, which starts as
//     the program does, from before its fork to its first painted frame;
//   - load: PhraseMemory::LoadPhrases; indexes: from the load's start until
//     its signatures and token index are built; memory: the resident bytes
//     the memory holds then beyond its phrase bytes, per phrase;
//   - learn: `murlind-cli learn` of 10M UTF-8 lines (4 in 5 new) into a
//     copy of the 10M vocabulary beside `iconv -f utf-8 -t cp1251` of the same
//     text, both to /dev/null, with the peak resident size wait4() reports
//     (the figure /usr/bin/time -v prints); with --cli-before, a second
//     murlind-cli (an older build) in turn with the first in every run, each
//     followed by its own iconv; --only learn measures the learn alone.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.h"
#include "bench/heap_meter.h"
#include "core/phrase_memory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long long MonotonicNanos() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// What a child process printed and cost.
struct Run {
  std::string out;
  double wallMs = 0;
  double userS = 0, systemS = 0;
  double peakMb = 0;  // ru_maxrss
  long long startNs = 0;
};

// Runs `args` with stdin from /dev/null, stdout captured (or to /dev/null
// when `discard`); exits the bench when the child fails.
Run RunChild(const std::vector<std::string>& args, bool discard = false) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::abort();
  Run run;
  run.startNs = MonotonicNanos();
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = discard ? ::open("/dev/null", O_WRONLY) : pipeFds[1];
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::close(pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.wallMs = MillisSince(t0);
  run.userS = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
  run.systemS = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return run;
}

// The numbers a child printed, in order.
std::vector<double> Numbers(const std::string& out) {
  std::vector<double> numbers;
  const char* p = out.c_str();
  char* end = nullptr;
  for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
    numbers.push_back(v);
    p = end;
  }
  return numbers;
}

// The file opened and a fresh, untouched buffer of its size, as a load
// starts; fd < 0 when the file cannot be opened.
struct FreshBuffer {
  int fd = -1;
  std::size_t size = 0;
  char* buf = nullptr;
};

FreshBuffer OpenForFloor(const char* path) {
  FreshBuffer file;
  file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return {};
  file.size = static_cast<std::size_t>(st.st_size);
  file.buf = static_cast<char*>(std::malloc(file.size + 1));
  return file;
}

// The child: read + CR, the load's floor. Prints ms and the CRs found.
int ReadFloor(const char* path) {
  const auto t0 = Clock::now();
  const FreshBuffer file = OpenForFloor(path);
  if (file.fd < 0) return 1;
  const int fd = file.fd;
  const std::size_t size = file.size;
  char* buf = file.buf;
  std::size_t got = 0;
  for (ssize_t n; got < size && (n = ::read(fd, buf + got, size - got)) > 0;) got += static_cast<std::size_t>(n);
  ::close(fd);
  std::size_t crs = 0;
  for (const char *p = buf, *end = buf + got; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p)
    ++crs;
  std::printf("%.3f %zu\n", MillisSince(t0), crs);
  std::free(buf);
  return 0;
}

// The child: the same on one thread per core (up to eight, as a load
// uses), each reading its share into the fresh buffer with pread and
// counting its CRs: the floor of a load that reads on several threads.
int ReadFloorOnThreads(const char* path) {
  const auto t0 = Clock::now();
  const FreshBuffer file = OpenForFloor(path);
  if (file.fd < 0) return 1;
  const int fd = file.fd;
  const std::size_t size = file.size;
  char* buf = file.buf;
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::size_t> crs(n);
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < n; ++k) {
    threads.emplace_back([&, k] {
      const std::size_t from = size * k / n, to = size * (k + 1) / n;
      for (std::size_t got = from; got < to;) {
        const ssize_t r = ::pread(fd, buf + got, to - got, static_cast<off_t>(got));
        if (r <= 0) std::abort();
        got += static_cast<std::size_t>(r);
      }
      for (const char *p = buf + from, *end = buf + to; (p = static_cast<const char*>(std::memchr(p, '\r', end - p)));
           ++p)
        ++crs[k];
    });
  }
  for (std::thread& t : threads) t.join();
  ::close(fd);
  std::size_t all = 0;
  for (std::size_t c : crs) all += c;
  std::printf("%.3f %zu\n", MillisSince(t0), all);
  std::free(buf);
  return 0;
}

// The child: the load, its indexes and what the memory holds. Prints load
// ms, ms until the indexes, resident bytes held, phrases, phrase bytes.
int Load(const char* path) {
  murlind::PhraseMemory memory{std::string(path)};
  const std::size_t before = murlind::bench::ResidentBytes();
  const auto t0 = Clock::now();
  memory.LoadPhrases();
  const double loadMs = MillisSince(t0);
  memory.WaitForIndexes();
  const double indexMs = MillisSince(t0);
  if (!memory.signatures()) return 1;
  const std::size_t held = murlind::bench::ResidentBytes() - before;
  std::printf("%.3f %.3f %zu %zu %zu %d\n", loadMs, indexMs, held, memory.size(), memory.bytes().size(),
              memory.tokens() ? 1 : 0);
  return 0;
}

void WriteFile(const fs::path& path, const char* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// The offset just past the line end of the `lines`-th line.
std::size_t PrefixOfLines(const std::string& file, std::size_t lines) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < lines && pos < file.size(); ++i) pos = file.find("\r\n", pos) + 2;
  return pos;
}

fs::path PhraseFile(const fs::path& dir, int millions) { return dir / ("fraz-" + std::to_string(millions) + "M.fra"); }

// Makes the files the runs need that are not there yet.
void MakeFiles(const fs::path& dir, const std::vector<int>& sizes) {
  fs::create_directories(dir);
  const int largest = *std::max_element(sizes.begin(), sizes.end());
  bool missing = false;
  for (int m : sizes) missing = missing || !fs::exists(PhraseFile(dir, m));
  const bool learn = std::find(sizes.begin(), sizes.end(), 10) != sizes.end();
  const fs::path text = dir / "learn-10M.txt";
  if (!missing && (!learn || fs::exists(text))) return;
  std::fprintf(stderr, "making the phrase files in %s...\n", dir.c_str());
  const murlind::bench::Corpus corpus =
      murlind::bench::MakeCorpus(static_cast<std::size_t>(learn ? std::max(largest, 10) : largest) * 1'000'000, 20240601);
  for (int m : sizes) {
    const std::size_t bytes = PrefixOfLines(corpus.file, static_cast<std::size_t>(m) * 1'000'000);
    WriteFile(PhraseFile(dir, m), corpus.file.data(), bytes);
  }
  if (!learn || fs::exists(text)) return;
  // Four lines in five new, the fifth one of the vocabulary's, as in cli_bench.
  std::fprintf(stderr, "making the text to learn...\n");
  const murlind::bench::Corpus fresh = murlind::bench::MakeCorpus(8'000'000, 77);
  std::string lines;
  lines.reserve(fresh.file.size() * 5 / 4);
  std::size_t a = 0, b = 0;
  for (std::size_t line = 0; line < 10'000'000; ++line) {
    const bool known = line % 5 == 4;
    const std::string& src = known ? corpus.file : fresh.file;
    std::size_t& pos = known ? a : b;
    const std::size_t end = src.find("\r\n", pos);
    lines.append(src, pos, end - pos).push_back('\n');
    pos = end + 2;
  }
  const fs::path cp1251 = dir / "learn-10M.cp1251";
  WriteFile(cp1251, lines.data(), lines.size());
  const std::string convert = "iconv -f cp1251 -t utf-8 '" + cp1251.string() + "' > '" + text.string() + "'";
  if (std::system(convert.c_str()) != 0) std::exit(1);
  fs::remove(cp1251);
}

struct Figure {
  std::vector<double> values;
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  std::string Text(int decimals = 0) const {
    if (values.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f (%.*f–%.*f)", decimals, Median(), decimals, *lo, decimals, *hi);
    return buf;
  }
};

struct SizeFigures {
  int millions = 0;
  Figure cat, readCr, readCrThreads, frame, emptyFrame, load, indexes, perPhrase, loadPeak;
  std::size_t phrases = 0, phraseBytes = 0;
  bool tokens = false;
};

SizeFigures Measure(const fs::path& dir, int millions, int runs, const std::string& self, const std::string& ui) {
  SizeFigures f;
  f.millions = millions;
  const std::string file = PhraseFile(dir, millions).string();
  const std::string empty = (dir / "empty.fra").string();
  WriteFile(empty, "", 0);
  RunChild({"cat", file}, true);  // in the page cache from here on
  for (int r = 0; r < runs; ++r) {
    f.cat.values.push_back(RunChild({"cat", file}, true).wallMs);
    f.readCr.values.push_back(Numbers(RunChild({self, "--read-floor", file}).out).at(0));
    f.readCrThreads.values.push_back(Numbers(RunChild({self, "--read-floor-threads", file}).out).at(0));
    const Run load = RunChild({self, "--load", file});
    const std::vector<double> n = Numbers(load.out);
    f.load.values.push_back(n.at(0));
    f.indexes.values.push_back(n.at(1));
    f.phrases = static_cast<std::size_t>(n.at(3));
    f.phraseBytes = static_cast<std::size_t>(n.at(4));
    f.tokens = n.at(5) != 0;
    f.perPhrase.values.push_back((n.at(2) - n.at(4)) / n.at(3));
    f.loadPeak.values.push_back(load.peakMb);
    if (!ui.empty()) {
      const Run frame = RunChild({ui, "--first-frame", file});
      f.frame.values.push_back(static_cast<double>(static_cast<long long>(Numbers(frame.out).at(0)) - frame.startNs) /
                               1e6);
      const Run bare = RunChild({ui, "--first-frame", empty});
      f.emptyFrame.values.push_back(static_cast<double>(static_cast<long long>(Numbers(bare.out).at(0)) - bare.startNs) /
                                    1e6);
    }
  }
  return f;
}

void PrintSizes(const std::vector<SizeFigures>& all) {
  std::printf("\n| at | phrases | file MB | cat ms | read + CR ms | read + CR on threads ms | "
              "exec → first frame ms | / read + CR | empty file: exec → frame ms | load ms | until the indexes ms | "
              "B per phrase beyond the text | load's peak MB |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const SizeFigures& f : all) {
    char ratio[32] = "-";
    if (!f.frame.values.empty()) std::snprintf(ratio, sizeof ratio, "%.2f×", f.frame.Median() / f.readCr.Median());
    std::printf("| %dM | %zu | %.0f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", f.millions, f.phrases,
                static_cast<double>(f.phraseBytes + 2 * f.phrases) / 1e6, f.cat.Text().c_str(),
                f.readCr.Text().c_str(), f.readCrThreads.Text().c_str(), f.frame.Text().c_str(), ratio, f.emptyFrame.Text().c_str(),
                f.load.Text().c_str(), f.indexes.Text().c_str(), f.perPhrase.Text(1).c_str(),
                f.loadPeak.Text().c_str());
  }
}

// What one program's runs of the learn (or of iconv) gave.
struct LearnFigures {
  std::string what;
  Figure wall, user, system, peak, iconvWall;
};

// Each run learns into a fresh copy of the 10M vocabulary with every cli in
// turn, each followed by iconv of the same text, so that a busy machine
// weighs on each program alike and every learn has its iconv beside it.
void MeasureLearn(const fs::path& dir, int runs, const std::vector<std::pair<std::string, std::string>>& clis) {
  const std::string text = (dir / "learn-10M.txt").string();
  const std::string copy = (dir / "fraz-learn.fra").string();
  std::vector<LearnFigures> learns(clis.size());
  LearnFigures iconv{"iconv -f utf-8 -t cp1251", {}, {}, {}, {}, {}};
  Figure catWall;
  RunChild({"cat", text}, true);
  for (int r = 0; r < runs; ++r) {
    for (std::size_t c = 0; c < clis.size(); ++c) {
      fs::copy_file(PhraseFile(dir, 10), copy, fs::copy_options::overwrite_existing);
      const Run learn = RunChild({clis[c].second, "-f", copy, "learn", text}, true);
      const Run converted = RunChild({"iconv", "-f", "utf-8", "-t", "cp1251", text}, true);
      LearnFigures& f = learns[c];
      f.what = clis[c].first;
      f.wall.values.push_back(learn.wallMs / 1000);
      f.user.values.push_back(learn.userS);
      f.system.values.push_back(learn.systemS);
      f.peak.values.push_back(learn.peakMb);
      f.iconvWall.values.push_back(learn.wallMs / converted.wallMs);  // this run's ratio
      iconv.wall.values.push_back(converted.wallMs / 1000);
      iconv.user.values.push_back(converted.userS);
      iconv.system.values.push_back(converted.systemS);
      iconv.peak.values.push_back(converted.peakMb);
    }
    catWall.values.push_back(RunChild({"cat", text}, true).wallMs / 1000);
  }
  fs::remove(copy);
  std::printf("\nlearn: %.0f MB of UTF-8 text, 10M lines, into the 10M vocabulary\n\n",
              static_cast<double>(fs::file_size(text)) / 1e6);
  std::printf("| what | wall s | user s | system s | peak MB | wall / iconv of its run |\n|---|---:|---:|---:|---:|---:|\n");
  for (const LearnFigures& f : learns)
    std::printf("| %s | %s | %s | %s | %s | %s× |\n", f.what.c_str(), f.wall.Text(2).c_str(), f.user.Text(2).c_str(),
                f.system.Text(2).c_str(), f.peak.Text().c_str(), f.iconvWall.Text(2).c_str());
  std::printf("| %s | %s | %s | %s | %s | 1.00× |\n", iconv.what.c_str(), iconv.wall.Text(2).c_str(),
              iconv.user.Text(2).c_str(), iconv.system.Text(2).c_str(), iconv.peak.Text().c_str());
  std::printf("| cat | %s | | | | |\n", catWall.Text(2).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-floor") == 0) return ReadFloor(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--read-floor-threads") == 0) return ReadFloorOnThreads(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return Load(argv[2]);
  fs::path dir = "/var/tmp/murlind-scale";
  std::vector<int> sizes{1, 10, 30};
  int runs = 3;
  std::string ui, cli, cliBefore;
  bool onlyLearn = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--folder") dir = value;
    else if (flag == "--runs") runs = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--ui") ui = value;
    else if (flag == "--cli") cli = value;
    else if (flag == "--cli-before") cliBefore = value;
    else if (flag == "--only" && value == "learn") onlyLearn = true;
    else if (flag == "--sizes") {
      sizes.clear();
      for (std::size_t from = 0; from < value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        sizes.push_back(std::atoi(value.substr(from, comma - from).c_str()));
        from = comma + 1;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  if (sizes.empty() || *std::min_element(sizes.begin(), sizes.end()) <= 0) return 2;
  if (onlyLearn) sizes = {10};
  MakeFiles(dir, sizes);
  std::vector<std::pair<std::string, std::string>> clis;
  if (!cli.empty()) clis.emplace_back("murlind-cli learn", cli);
  if (!cliBefore.empty()) clis.emplace_back("murlind-cli learn, before", cliBefore);
  if (onlyLearn) {
    if (clis.empty()) return 2;
    MeasureLearn(dir, runs, clis);
    return 0;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::vector<SizeFigures> all;
  for (int m : sizes) {
    std::fprintf(stderr, "%dM...\n", m);
    all.push_back(Measure(dir, m, runs, self, ui));
  }
  PrintSizes(all);
  if (!clis.empty() && std::find(sizes.begin(), sizes.end(), 10) != sizes.end()) MeasureLearn(dir, runs, clis);
  return 0;
}
