#pragma once
// Shared by the libFuzzer targets: each input is written to a file in a folder of the process,
// because the readers under test take paths.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzzinput {

/// The process's scratch folder (lives until the process ends).
inline QString folder()
{
    static QTemporaryDir* dir = new QTemporaryDir();
    return dir->path();
}

/// Writes the input bytes to \a name in the scratch folder and returns the path.
inline QString write(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace fuzzinput
