// The file writer of the tests' sequence generator for the benchmarks: the test library that
// defines it is not part of a benchmark build.

#include "hxtest/HxTest.h"

#include <QFile>

void hxtest::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
