#pragma once
// Console output plus, at the end, the ratio of each named pair of benchmarks (ours / reference);
// a benchmark run with repetitions counts by its median.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // pairs: {our benchmark name, reference benchmark name, target ratio}
    struct Pair {
        std::string ours, reference;
        double target;
    };
    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark: single runs on a shared
        // machine vary by more than the targets allow.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    m_times[r.run_name.str()] = r.GetAdjustedRealTime();
            } else if (r.repetitions <= 1) {
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : m_pairs) {
            auto a = m_times.find(p.ours), b = m_times.find(p.reference);
            if (a == m_times.end() || b == m_times.end() || b->second <= 0) continue;
            const double ratio = a->second / b->second;
            std::printf("ratio %s / %s = %.2f (target at most %.2f)%s\n", p.ours.c_str(),
                        p.reference.c_str(), ratio, p.target, ratio <= p.target ? "" : "  OVER");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_times;
};
