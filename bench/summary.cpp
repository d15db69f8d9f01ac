// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/summary.h"

#include <unistd.h>

#include <cstdio>

namespace murlind::bench {

// Colours only on a terminal, so that a saved report stays plain text.
SummaryReporter::SummaryReporter() : ConsoleReporter(::isatty(1) ? OO_ColorTabular : OO_Tabular) {}

// PrintSummary looks the numbers up later under the same strings, so the benchmarks have to be
// registered with the exact names it builds.
void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // A failed run leaves no entry, so lookups give -1 unless another run stored that name.
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Mean, deviation and the like share the benchmark's name and would overwrite its single-run
    // time.
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    const std::string name = run.run_name.function_name;
    // The multiplier is units per second: 2500 us / 1e6 is 0.0025 s, stored as 2.5 ms.
    const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // With repetitions the median stands for the benchmark; otherwise its one run.
    (median ? medians_ : millis_)[name] = seconds * 1e3;
    // Later runs replace earlier values. The library reports aggregates after the repetitions, so
    // the median's counters are the ones that stay.
    for (const auto& [key, counter] : run.counters) counters_[name][key] = counter.value;
  }
  // The base class gets the whole vector, including the runs skipped above, so the console report
  // stays complete.
  ConsoleReporter::ReportRuns(runs);
}

// A median wins over the last single repetition. No time is negative, so callers can test the sign
// of the result before dividing.
double SummaryReporter::Millis(const std::string& name) const {
  if (auto it = medians_.find(name); it != medians_.end()) return it->second;
  auto it = millis_.find(name);
  return it == millis_.end() ? -1 : it->second;
}

// Uses find at both levels because operator[] would insert entries and cannot be called on a const
// map.
double SummaryReporter::Counter(const std::string& name, const std::string& counter) const {
  auto it = counters_.find(name);
  if (it == counters_.end()) return -1;
  auto c = it->second.find(counter);
  return c == it->second.end() ? -1 : c->second;
}

void SummaryReporter::PrintSummary() const {
  std::printf("\nSummary (ms per operation; ratios side by side from this run)\n");
  std::printf("%-6s %-8s %10s %10s %8s %9s %11s\n", "size", "input", "exchange", "reference", "ref/exch", "floor",
              "exch/floor");
  for (const char* size : {"10k", "100k", "1M"}) {
    for (const char* input : {"typical", "worst", "nowhere"}) {
      const std::string tail = std::string(size) + "/" + input;
      const double exch = Millis("Exchange/" + tail), ref = Millis("Reference/" + tail),
                   floor = Millis("Floor/" + tail);
      // A filtered run may lack whole rows. If just the reference or floor is absent, its column
      // shows -1.000 and its ratio 0.0.
      if (exch < 0) continue;
      std::printf("%-6s %-8s %10.3f %10.3f %7.1fx %9.3f %10.2fx\n", size, input, exch, ref, ref > 0 ? ref / exch : 0.0,
                  floor, floor > 0 ? exch / floor : 0.0);
    }
  }
  std::printf("\n%-6s %10s %12s %10s %14s %12s %14s %12s\n", "size", "load", "read+memchr", "load/read",
              "+signatures", "peak MB", "held B/phrase", "learn us");
  for (const char* size : {"10k", "100k", "1M"}) {
    const std::string s = size;
    const double load = Millis("Load/" + s), read = Millis("ReadLineEnds/" + s), learn = Millis("Learn/" + s);
    const double ready = Millis("LoadAndSignatures/" + s);
    if (load < 0) continue;
    std::printf("%-6s %10.3f %12.3f %9.2fx %14.3f %12.1f %14.1f %12.1f\n", size, load, read, read > 0 ? load / read : 0.0,
                ready, Counter("Load/" + s, "peak_MB"), Counter("Load/" + s, "over_text_B/phrase"), learn * 1e3);
  }

  std::printf("\nGoals at 1M phrases:\n");
  // The flag picks the label and nothing else; a MISS does not change what the program returns.
  auto line = [](const char* what, bool met, double value, const char* unit) {
    std::printf("  [%s] %-52s %.2f%s\n", met ? "met " : "MISS", what, value, unit);
  };
  const double t = Millis("Exchange/1M/typical"), tr = Millis("Reference/1M/typical");
  const double w = Millis("Exchange/1M/worst"), wr = Millis("Reference/1M/worst");
  const double z = Millis("Exchange/1M/nowhere"), zf = Millis("Floor/1M/nowhere");
  const double l = Millis("Load/1M"), lf = Millis("ReadLineEnds/1M");
  // Both times must be positive, or the goal is left out instead of counted as missed. With tr =
  // 240 and t = 15, both lines are met: 16x and 15 ms.
  if (t > 0 && tr > 0) {
    line("typical input: reference / exchange >= 12", tr / t >= 12, tr / t, "x");
    line("typical input: exchange < 16 ms", t < 16, t, " ms");
  }
  if (w > 0 && wr > 0) {
    line("worst input: reference / exchange >= 4", wr / w >= 4, wr / w, "x");
    line("worst input: exchange < 50 ms", w < 50, w, " ms");
  }
  if (z > 0 && zf > 0) line("absent words: exchange / memchr per word <= 3", z / zf <= 3, z / zf, "x");
  if (l > 0 && lf > 0) line("load / (read + memchr line ends) <= 2", l / lf <= 2, l / lf, "x");
  const double ls = Millis("LoadAndSignatures/1M");
  if (ls > 0 && lf > 0)
    std::printf("  [info] load until the signatures are built, on this core: %.2fx read + memchr\n", ls / lf);
  const double over = Counter("Load/1M", "over_text_B/phrase");
  // Zero is a valid result here, so the test is >= 0, unlike the times used as divisors.
  if (over >= 0) line("memory after load, beyond the phrase bytes <= 64 B/phrase", over <= 64, over, " B");
  const double l10 = Millis("Learn/10k"), l1m = Millis("Learn/1M");
  // The limit is a factor of 2: 0.003 ms at 10k and 0.005 ms at 1M give 1.67x, which is met.
  if (l10 > 0 && l1m > 0) line("learn at 1M / learn at 10k (flat when O(phrase))", l1m / l10 < 2, l1m / l10, "x");
}

}  // namespace murlind::bench
