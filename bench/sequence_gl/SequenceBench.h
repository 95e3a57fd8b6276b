#pragma once
// What the sequence benchmarks share: the reporter that keeps each case's median (or single)
// time for the ratios printed after the run, and the movie cases of SequenceMovieBench.cpp.

#include "HxBench.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace sequencebench {

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times; ///< milliseconds
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* pszCase, const char* pszBaseline, double dTarget)
    {
        const double dCase = times[pszCase], dBase = times[pszBaseline];
        if (dCase > 0 && dBase > 0)
            std::printf("%s / %s: %.2f (%.2f ms / %.2f ms; target <= %.2f: %s)\n", pszCase, pszBaseline, dCase / dBase,
                        dCase, dBase, dTarget, dCase / dBase <= dTarget ? "met" : "NOT met");
    }
};

/// Registers the movie cases: 102 frames at 1920 x 1080 and 512 x 512, each with its baseline.
void registerMovieBenchmarks();
/// Prints the frames per second of the movie cases (target at least 25).
void printMovieFrameRates(Collector& reporter);

} // namespace sequencebench
