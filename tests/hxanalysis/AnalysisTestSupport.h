#pragma once
// Shared pieces of the analysis tests: a running activity log whose posted entries are kept, and
// result files written and read back in a temporary folder.

#include "hxformats/common/PLPlatform.h"
#include "hxtest/PostedLogEntries.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace analysistest {

/// A program-data folder of its own with a running log; posted entries are collected.
using LogEntries = hxtest::PostedLogEntries;

inline QByteArray readAll(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

inline bool writeAll(const QString& strPath, const QByteArray& oText)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(oText) == oText.size();
}

} // namespace analysistest
