// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace murlind::bench {

// The console report, plus a table of the ratios the goals are stated in,
// printed once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintSummary() const;

 private:
  double Millis(const std::string& name) const;  // negative when not run
  double Counter(const std::string& name, const std::string& counter) const;

  std::map<std::string, double> millis_;   // per iteration, by benchmark name
  std::map<std::string, double> medians_;  // the same, over repetitions
  std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace murlind::bench
