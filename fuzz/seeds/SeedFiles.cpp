/*
 * Reads whole files into memory, and joins several byte arrays into one seed at the path target()
 * makes.
 */
#include "SeedFiles.h"

#include "common_input.h"

#include <QFile>

namespace seeds {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeJoined(const char* fuzzer, const char* name, const QList<QByteArray>& files)
{
    fuzzinput::writeFile(target(fuzzer, name), fuzzinput::joinParts(files));
}

} // namespace seeds
