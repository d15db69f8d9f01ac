// SPDX-License-Identifier: GPL-3.0-or-later
// Draws murlind-cli's progress bar on its terminal (standard error) as told,
// one command a line from the FIFO named by its argument:
//   stage NAME | update PART LINES TOTAL | clear
// It prints "ready" first, a line the bar must never draw over.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/progress_bar.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::cerr << "ready\n" << std::flush;
  murlind::cli::ProgressBar bar(2);
  std::ifstream commands(argv[1]);
  for (std::string line; std::getline(commands, line);) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "stage") {
      std::string name;
      words >> name;
      bar.Stage(name);
    } else if (verb == "update") {
      double part = 0;
      std::uint64_t lines = 0, total = 0;
      words >> part >> lines >> total;
      bar.Update(part, lines, total);
    } else if (verb == "clear") {
      bar.Clear();
    } else if (verb == "quit") {
      break;
    }
  }
  return 0;
}
