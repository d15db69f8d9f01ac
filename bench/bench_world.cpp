// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/bench_world.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace murlind::bench {
namespace {

// Gives the benchmarks loaded phrase memories to time, one for each vocabulary size and shared by
// all who ask for that size. OfSize builds a world on the first request and keeps it until exit.
// Building runs in a fixed order: generate the corpus, write it to the scratch folder, load it,
// wait for the indexes.
constexpr std::uint64_t kSeed = 20240601;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::exists("/dev/shm") ? "/dev/shm/murlind-bench-XXXXXX"
                                                              : "/tmp/murlind-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    // A static copy, as a capture-less exit handler can't reach the local; made before atexit, it
    // is destroyed only after the handler has run.
    static std::string removeAtExit = pattern;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    return pattern;
  }();
  return folder;
}

BenchWorld& BenchWorld::OfSize(std::size_t phrases) {
  static std::map<std::size_t, std::unique_ptr<BenchWorld>> worlds;
  auto& world = worlds[phrases];
  if (!world) world.reset(new BenchWorld(phrases));
  return *world;
}

BenchWorld::BenchWorld(std::size_t phrases)
    : corpus_(MakeCorpus(phrases, kSeed)),
      path_(ScratchFolder() + "/fraz-" + std::to_string(phrases) + ".fra"),
      memory_(path_) {
  // The memory already holds the path, but the file must be written before LoadPhrases reads it.
  WriteFile(path_, corpus_.file);
  memory_.LoadPhrases();
  memory_.WaitForIndexes();  // the exchanges are timed as they run once the load is done
}

reference::List& BenchWorld::list() {
  if (!list_) list_ = std::make_unique<reference::List>(reference::List::FromMemory(memory_));
  return *list_;
}

}  // namespace murlind::bench
