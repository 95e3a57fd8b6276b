// The NNLS library and the sparse layer link no deliverable: their dynamic sections list only
// the numerical layers, OpenBLAS and the C/C++ runtime (and the sanitizer runtimes of a
// sanitizer build).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

namespace {

// Runs readelf on a library in the lib folder next to the test program's own directory and returns
// the bracketed names of its NEEDED entries. A failed run gives an empty list, the same as a
// library without such entries, so callers must check for empty first: checks for unwanted names
// would pass on it.
QStringList neededOf(const QString& library)
{
    const QString path = QDir(QCoreApplication::applicationDirPath() + "/../lib").filePath(library);
    QProcess readelf;
    readelf.start("readelf", {"-d", path});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    QStringList needed;
    for (const QString& line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split('\n')) {
        if (!line.contains("(NEEDED)"))
            continue;
        // With "[" at 10 and "]" at 20, mid(11, 9) yields the nine characters of libm.so.6.
        const int open = line.indexOf('[');
        const int close = line.indexOf(']', open);
        needed << line.mid(open + 1, close - open - 1);
    }
    return needed;
}

// The libhx prefix marks a deliverable, except for libhxreconmath; libtsnnls.so lacks the prefix
// and so passes too.
bool isDeliverable(const QString& name)
{
    return name.startsWith("libhx") && !name.startsWith("libhxreconmath");
}

} // namespace

TEST(LinkLines, NnlsAndSparseLayer_NeedNoDeliverableAndNoQt)
{
    const QStringList nnls = neededOf("libhxnnls.so");
    ASSERT_FALSE(nnls.isEmpty()) << "readelf could not read libhxnnls.so";
    EXPECT_TRUE(nnls.filter("libhxreconmath").size() == 1);
    EXPECT_TRUE(nnls.filter("libtsnnls").size() == 1);
    const QStringList sparse = neededOf("libtsnnls.so");
    ASSERT_FALSE(sparse.isEmpty());
    for (const QStringList& list : {nnls, sparse}) {
        for (const QString& name : list) {
            EXPECT_FALSE(isDeliverable(name)) << name.toStdString();
            EXPECT_FALSE(name.startsWith("libQt")) << name.toStdString();
        }
    }
    // Substring matches are summed, so a BLAS or a LAPACK entry alone is enough.
    EXPECT_TRUE(sparse.filter("blas").size() + sparse.filter("lapack").size() >= 1);
}
