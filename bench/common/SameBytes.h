#pragma once
/// \brief The baseline of the result-file benchmarks: the same number of bytes written to a file
/// with QFile and read back whole, once per iteration.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace hxbench {

/// Writes \a nBytes bytes to \a strPath (replacing it) and reads them back, once per iteration.
inline void sameBytesWithQFile(benchmark::State& state, qint64 nBytes, const QString& strPath)
{
    const QByteArray bytes(int(nBytes), 'A');
    for (auto _ : state) {
        QFile out(strPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write");
            return;
        }
        out.close();
        QFile in(strPath);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            return;
        }
        benchmark::DoNotOptimize(in.readAll().size());
    }
    state.counters["MB"] = double(nBytes) / 1e6;
}

} // namespace hxbench
