#pragma once
// Shared by the libFuzzer targets: each input is written to a file in a folder of the process,
// because the readers under test take paths; inputs that stand for several files are split.

#include <QByteArray>
#include <QFile>
#include <QList>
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

/// The input bytes.
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

/// Writes \a content to \a path (created or truncated).
inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

/// Writes the input bytes to \a name in the scratch folder and returns the path.
inline QString write(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = folder() + QLatin1Char('/') + name;
    writeFile(path, bytes(data, size));
    return path;
}

/// The marker between the files of an input that stands for several files; the seed writer
/// joins files with it.
inline QByteArray partMarker()
{
    return QByteArrayLiteral("\n--hx-fuzz-part--\n");
}

/// The files of a joined input, at most \a maxParts (the rest stays in the last one).
inline QList<QByteArray> parts(const QByteArray& input, int maxParts)
{
    QList<QByteArray> list;
    const QByteArray marker = partMarker();
    int from = 0;
    while (list.size() + 1 < maxParts) {
        const int at = input.indexOf(marker, from);
        if (at < 0)
            break;
        list.append(input.mid(from, at - from));
        from = at + marker.size();
    }
    list.append(input.mid(from));
    return list;
}

/// \a files joined as parts() splits them.
inline QByteArray joinParts(const QList<QByteArray>& files)
{
    QByteArray joined;
    for (int i = 0; i < files.size(); ++i) {
        if (i > 0)
            joined += partMarker();
        joined += files.at(i);
    }
    return joined;
}

} // namespace fuzzinput
