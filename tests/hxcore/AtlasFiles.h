#pragma once
// Organ atlas containers written for the scene-graph and 3D view tests (offscreen and GL suites).

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

namespace hxtest {

/// Writes an ".atlas" container of the given entries (name, bytes) into \a dir.
inline QString writeAtlas(const QTemporaryDir& dir, const QString& strName, const QList<QPair<QString, QByteArray>>& entries)
{
    const QString strFolder = dir.filePath(strName + QStringLiteral("_src"));
    QDir().mkpath(strFolder);
    CHXSDatabaseFileWriter oWriter;
    for (const auto& entry : entries) {
        QFile oFile(strFolder + QLatin1Char('/') + entry.first);
        EXPECT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write(entry.second);
        oFile.close();
        oWriter.addFile(oFile.fileName());
    }
    const QString strPath = dir.filePath(strName + QStringLiteral(".atlas"));
    EXPECT_TRUE(oWriter.openFile(strPath));
    EXPECT_TRUE(oWriter.writeCompressedBuffers());
    EXPECT_TRUE(oWriter.closeFile());
    return strPath;
}

} // namespace hxtest
