#pragma once
// What every benchmark program prints at its end, one line per pair (ours / reference):
//   ratio <ours> / <reference> = 1.23 (target at most 1.50)
//   MISSING <ours> / <reference>: <why>
// A pair that could not be measured (not run, failed, no time) is MISSING and makes the program
// exit non-zero, so that a renamed or broken benchmark cannot pass as a quiet success.
// Plain text on purpose: scripts read these lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mv::bench {

// MV_BENCH_SMALL=1 in the environment: a run at a small size, to show that every benchmark
// still builds, runs and measures (CI); its figures say nothing about speed.
inline bool Small() {
    const char* v = std::getenv("MV_BENCH_SMALL");
    return v && *v && std::strcmp(v, "0") != 0;
}
inline int Size(int full, int small) { return Small() ? small : full; }

// Prints the pair's line; false when it is MISSING. why, when not empty, says why the times
// could not be taken; a time that is not above zero counts as missing too.
inline bool PrintRatio(const std::string& ours, const std::string& reference, double oursTime,
                       double referenceTime, double target, const std::string& why = {}) {
    std::string reason = why;
    if (reason.empty() && !(std::isfinite(oursTime) && oursTime > 0))
        reason = ours + " has no time";
    if (reason.empty() && !(std::isfinite(referenceTime) && referenceTime > 0))
        reason = reference + " has no time";
    if (!reason.empty()) {
        std::printf("MISSING %s / %s: %s\n", ours.c_str(), reference.c_str(), reason.c_str());
        std::fflush(stdout);
        return false;
    }
    const double ratio = oursTime / referenceTime;
    std::printf("ratio %s / %s = %.2f (target at most %.2f)%s\n", ours.c_str(), reference.c_str(),
                ratio, target, ratio <= target ? "" : "  OVER");
    std::fflush(stdout);
    return true;
}

}  // namespace mv::bench
