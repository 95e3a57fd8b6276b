#pragma once
/// \brief The baseline of the sequence benchmarks: the acquisitions of a sequence loaded one after
/// the other as plain datasets, all kept until the end of the iteration (as a sequence keeps them).

#include "hxcore/dataset/HXSDataset.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace hxbench {

/// Times loading every record of \a records (paths of "ClickInfo.txt" files) into a dataset of its
/// own per iteration; freeing the datasets is not timed. A record that does not load ends the
/// benchmark with an error.
inline void loadClicksKept(benchmark::State& state, const QStringList& records)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CHXSDataset>> kept;
        for (const QString& record : records) {
            kept.push_back(std::make_unique<CHXSDataset>());
            if (kept.back()->loadDataset(record, nullptr, false, false) != HXS_NO_PROBLEM) {
                state.SkipWithError("click not loaded");
                return;
            }
        }
        benchmark::DoNotOptimize(kept.size());
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
}

} // namespace hxbench
