#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#ifndef HELVIX_SUPPORT_ROOT_DEFAULT
#define HELVIX_SUPPORT_ROOT_DEFAULT ""
#endif

namespace hxformats {

namespace {

struct RootState {
    QMutex mutex;
    QString root;
};

RootState& rootState()
{
    static RootState state;
    return state;
}

QString resolvedFolder(const QString& path)
{
    // Canonical form of the deepest existing ancestor, with the missing tail appended, so that a
    // path that does not exist yet can still be compared with its folder.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList tail;
    int links = 0;
    while (!info.exists()) {
        if (info.isSymLink()) {
            // A dangling link: whatever is made through it is made where it points, so that place
            // is compared. A chain of links that never ends names nothing.
            if (++links > 40)
                return QString();
            info = QFileInfo(QDir::cleanPath(info.symLinkTarget()));
            continue;
        }
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        tail.prepend(info.fileName());
        info = QFileInfo(parent);
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString& part : qAsConst(tail))
        base += QLatin1Char('/') + part;
    return QDir::cleanPath(base);
}

} // namespace

void setApplicationSupportRoot(const QString& root)
{
    RootState& s = rootState();
    QMutexLocker lock(&s.mutex);
    s.root = root.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absolutePath());
}

QString applicationSupportRoot()
{
    {
        RootState& s = rootState();
        QMutexLocker lock(&s.mutex);
        if (!s.root.isEmpty())
            return s.root;
    }
    const QString configured = QString::fromUtf8(HELVIX_SUPPORT_ROOT_DEFAULT);
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty())
        location = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(location);
}

QString companyFolder()
{
    return applicationSupportRoot() + QStringLiteral("/Morvane");
}

QString programDataFolder()
{
    return companyFolder() + QStringLiteral("/Helvix");
}

QString settingsStoreFileName()
{
    return QStringLiteral("com.morvane.Helvix.ini");
}

std::unique_ptr<QSettings> createSettingsStore()
{
    makeFolder(programDataFolder());
    return std::make_unique<QSettings>(programDataFolder() + QLatin1Char('/') + settingsStoreFileName(),
                                       QSettings::IniFormat);
}

QString findFixedName(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    QDir dir(folder);
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).fileName() == name)
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
                                                  | QDir::System,
                                              QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString fixedNamePath(const QString& folder, const QString& name)
{
    const QString found = findFixedName(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

bool isSafePathComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    }
    return true;
}

bool isPathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = resolvedFolder(path);
    const QString f = resolvedFolder(folder);
    if (p.isEmpty() || f.isEmpty())
        return false;
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

bool applyStandardPermissions(const QString& path, bool privateFile)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (info.isDir()) {
        perms |= QFile::ExeOwner | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                 | QFile::ExeOther;
    } else if (!privateFile) {
        perms |= QFile::ReadGroup | QFile::ReadOther;
    }
    return QFile::setPermissions(path, perms);
}

bool makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString current = clean;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& folder : qAsConst(missing)) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
        applyStandardPermissions(folder);
    }
    return QFileInfo(clean).isDir();
}

bool commitSaveFile(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        // Ends the cancelled write without touching the target.
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace hxformats
