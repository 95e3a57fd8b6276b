#pragma once
/// \brief The SHA-256 digest of every file of a folder, to tell which files a step changed.
///
/// Header only, on QtCore alone.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>

namespace hxtest {

/// SHA-256 of every file below \a strFolder (hidden ones too), by its path below it.
inline QMap<QString, QByteArray> folderDigests(const QString& strFolder)
{
    QMap<QString, QByteArray> digests;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        QFile file(strPath);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        digests.insert(QDir(strFolder).relativeFilePath(strPath),
                       file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray("unreadable"));
    }
    return digests;
}

/// The files that differ between two digests of a folder ("changed: ", "new: " or "gone: " and
/// the path), one a line.
inline std::string changedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList names;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            names << (before.contains(it.key()) ? QStringLiteral("changed: ") : QStringLiteral("new: ")) + it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            names << QStringLiteral("gone: ") + it.key();
    return names.join(QLatin1Char('\n')).toStdString();
}

} // namespace hxtest
