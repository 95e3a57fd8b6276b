#pragma once
/// \brief The fixture of tests that write files into a temporary folder of their own by name and
/// read them back.

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hxtest {

class FolderTest : public ::testing::Test {
protected:
    /// The path of \a name in the folder.
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    /// Writes \a bytes as \a name in the folder (missing folders made); returns its path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    QTemporaryDir m_dir;
};

} // namespace hxtest
