// SPDX-License-Identifier: GPL-3.0-or-later
// What the first learns into a very large vocabulary cost in peak memory
// (VmHWM): loading a big phrase file, then learning phrases into it.
//
// Usage: reliability_growth_bench [--dir FOLDER] [--megabytes N] [--line BYTES]
// The phrase file (N MiB, default 2048, of lines BYTES long, default 1000)
// is written into FOLDER (default /tmp) and removed afterwards. The measuring
// runs in a child process, so that its peak is its own.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/phrase_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
  }
  return -1;
}

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool WritePhraseFile(const std::string& path, std::size_t bytes, std::size_t lineBytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string line(lineBytes, 'x');
  for (std::size_t i = 0; i < line.size(); i += 6) line[i] = static_cast<char>('a' + i % 26);
  line += "\r\n";
  std::string chunk;
  while (chunk.size() < (8u << 20)) chunk += line;
  for (std::size_t written = 0; written < bytes; written += chunk.size()) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) {
      std::fclose(f);
      return false;
    }
  }
  // On disk before the measuring starts, so that the first learn's sync
  // does not write the whole file.
  const bool synced = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  return std::fclose(f) == 0 && synced;
}

void Row(const char* step, double ms) {
  std::printf("| %-28s | %10.0f | %10.0f | %10.1f |\n", step, StatusMiB("VmHWM"), StatusMiB("VmRSS"), ms);
  std::fflush(stdout);
}

int Measure(const std::string& path) {
  murlind::PhraseMemory memory(path);
  Row("start", 0);
  auto start = Clock::now();
  memory.LoadPhrases();
  Row("loaded", MillisSince(start));
  start = Clock::now();
  memory.LearnPhrase("first phrase", nullptr);
  Row("first learn", MillisSince(start));
  start = Clock::now();
  for (int i = 0; i < 1000; ++i) memory.LearnPhrase("phrase number " + std::to_string(i), nullptr);
  Row("1000 more learns", MillisSince(start));
  start = Clock::now();
  memory.LearnPhrase(std::string(64u << 20, 'y'), nullptr);
  Row("a 64 MiB phrase", MillisSince(start));
  std::printf("nodes %zu, phrase bytes %.0f MiB\n", memory.size(),
              static_cast<double>(memory.bytes().size()) / (1 << 20));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "/tmp";
  std::size_t megabytes = 2048;
  std::size_t lineBytes = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--line") == 0) lineBytes = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::string folder = dir + "/murlind-growth-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = folder + "/fraz.fra";
  int result = 1;
  if (WritePhraseFile(path, megabytes << 20, lineBytes)) {
    std::printf("phrase file of %zu MiB, lines of %zu bytes, in %s\n", megabytes, lineBytes, dir.c_str());
    std::printf("| %-28s | %10s | %10s | %10s |\n", "step", "VmHWM MiB", "VmRSS MiB", "ms");
    std::printf("|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str());
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(Measure(path));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (result != 0) std::printf("the measuring child failed\n");
  } else {
    std::perror("writing the phrase file");
  }
  ::unlink(path.c_str());
  ::rmdir(folder.c_str());
  return result;
}
