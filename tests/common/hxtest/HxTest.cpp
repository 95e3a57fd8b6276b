/*
 * Writes and reads whole files as raw bytes and supplies folder names outside ASCII.
 */
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hxtest {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList nonAsciiFolderNames()
{
    // The literal is split after \xa9 because the hex escape would otherwise take in the "e" that
    // follows.
    return {QString::fromUtf8("Donn\xc3\xa9""es"), QString::fromUtf8("\xe5\xae\x9e\xe9\xaa\x8c")};
}

} // namespace hxtest
