#pragma once
/// \brief The baseline of the result-file benchmarks: the same number of bytes written to a file
/// with QFile and read back whole, once per iteration; and the folder both sides write into.
///
/// A result file and its baseline are written into one folder in memory (/dev/shm where the
/// machine has it): on a disk shared with other work the time of writing back and of the save
/// file's flush varies by a factor of ten from run to run and says nothing about the coding.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hxbench {

/// A temporary folder in memory where the machine offers one (/dev/shm), otherwise in the
/// system's temporary folder; removed with the object.
inline std::unique_ptr<QTemporaryDir> makeMemoryFolder()
{
    const QFileInfo oShm(QStringLiteral("/dev/shm"));
    const QString strBase = oShm.isDir() && oShm.isWritable() ? oShm.filePath() : QDir::tempPath();
    return std::make_unique<QTemporaryDir>(strBase + QStringLiteral("/hxbench-XXXXXX"));
}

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
