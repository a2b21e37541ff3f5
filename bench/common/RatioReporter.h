#pragma once
// Console output plus, at the end, one line per named pair of benchmarks (ours / reference, see
// Ratio.h). A benchmark run with repetitions counts by its median. A pair is MISSING when either
// side was not run (renamed, other repetitions, filtered out), ended with SkipWithError in any
// run, or took no time; exitCode() is then non-zero, as it is when any benchmark failed.
//
//   RatioReporter reporter({...});
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   benchmark::Shutdown();
//   return reporter.exitCode();
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/Ratio.h"

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // pairs: {our benchmark name, reference benchmark name, target ratio}
    struct Pair {
        std::string ours, reference;
        double target;
    };
    // Colours only on a terminal: a log or a pipe gets plain text.
    explicit RatioReporter(std::vector<Pair> pairs)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark: single runs on a shared
        // machine vary by more than the targets allow.
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.error_occurred) {
                m_errors[name] = r.error_message;
                continue;
            }
            // In seconds, whatever unit each benchmark reports in.
            const double t =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") m_times[name] = t;
            } else if (r.repetitions <= 1) {
                m_times[name] = t;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // A coloured console line ends with a reset code after its newline: a line of its own
        // keeps it off the first ratio line.
        std::cout << std::endl;
        printPairs();
    }

    // Also when no benchmark ran at all (a filter matching none), which never reaches Finalize.
    int exitCode() {
        if (!m_printed) printPairs();
        return m_failures == 0 ? 0 : 1;
    }

private:
    void printPairs() {
        m_printed = true;
        std::fflush(stdout);
        std::set<std::string> paired;
        for (const Pair& p : m_pairs) {
            paired.insert(p.ours);
            paired.insert(p.reference);
            const std::string why = whyMissing(p.ours) + whyMissing(p.reference, p.ours);
            if (!mv::bench::PrintRatio(p.ours, p.reference, timeOf(p.ours), timeOf(p.reference),
                                       p.target, why))
                ++m_failures;
        }
        // A failed benchmark outside the pairs fails the program too.
        for (const auto& [name, message] : m_errors) {
            if (paired.count(name)) continue;
            std::printf("ERROR %s: %s\n", name.c_str(), message.c_str());
            ++m_failures;
        }
        std::fflush(stdout);
    }

    double timeOf(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }
    // Empty when the benchmark has a time; otherwise why not (after "; " when other is also
    // missing, so that both reasons show).
    std::string whyMissing(const std::string& name, const std::string& other = {}) const {
        std::string why;
        if (auto e = m_errors.find(name); e != m_errors.end())
            why = name + " failed: " + e->second;
        else if (!m_times.count(name))
            why = name + " was not run";
        if (!why.empty() && !other.empty() && !whyMissing(other).empty()) why = "; " + why;
        return why;
    }

    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_times;
    std::map<std::string, std::string> m_errors;
    int m_failures = 0;
    bool m_printed = false;
};
