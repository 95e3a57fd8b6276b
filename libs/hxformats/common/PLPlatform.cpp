/*
 * Locates the application's data and settings folders and does the file work that depends on POSIX
 * modes, links and descriptors. The folder functions build on applicationSupportRoot(), whose
 * run-time override is the shared state here and is guarded by a mutex. Moving and removing inside
 * a folder walk down through open directory descriptors, so a link put in place beneath that
 * folder cannot redirect them. isPathInside() instead compares resolved path text, which describes
 * the file system only at the moment of the call.
 */
#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Constructed on the first call, so code that runs during static initialisation can use it
    // too.
    static RootState state;
    return state;
}

// With /data a link to /mnt/d and nothing below it, /data/a/b walks up to /data with the tail [a,
// b] and gives /mnt/d/a/b.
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
            // The tail collected so far is kept: those names now hang below the place the link
            // points to.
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

/// Closes a file descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps one that has since
    // been reused.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

/// The folder \a relative (its components, possibly none) opened beneath the open folder \a base,
/// or -1. Each component is opened with O_NOFOLLOW: a link on the way is never followed, wherever
/// it points.
int openFolderBeneath(int base, const QStringList& relative)
{
    // Works on a duplicate, so the loop can close each level alike while the caller keeps its
    // base. With no components the duplicate itself is the result, and the caller must close it.
    int current = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    for (const QString& part : relative) {
        // A negative descriptor here means the previous component could not be opened; a failure
        // at the last one is returned by the final line.
        if (current < 0 || !isSafePathComponent(part)) {
            if (current >= 0)
                ::close(current);
            return -1;
        }
        const int next = ::openat(current, QFile::encodeName(part).constData(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        current = next;
    }
    return current;
}

/// The folder that holds \a relativePath's last name, opened beneath \a folder, and that name.
int openParentBeneath(const QString& folder, const QString& relativePath, QByteArray& name)
{
    // Every component one safe name: no empty part (a leading, doubled or trailing '/'), "." or "..".
    QStringList parts = relativePath.split(QLatin1Char('/'));
    if (folder.isEmpty() || !isSafePathComponent(parts.last()))
        return -1;
    name = QFile::encodeName(parts.takeLast());
    // O_PATH gives a handle that serves only as a starting point for lookups, so the folder need
    // not be readable. Links in the folder's own path are followed; the ban starts beneath it.
    const Descriptor base(::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_PATH | O_CLOEXEC));
    return base.valid() ? openFolderBeneath(base.get(), parts) : -1;
}

} // namespace

void setApplicationSupportRoot(const QString& root)
{
    RootState& s = rootState();
    QMutexLocker lock(&s.mutex);
    // An empty root clears the override, and the lookup falls back to the defaults again.
    s.root = root.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absolutePath());
}

QString applicationSupportRoot()
{
    {
        // The block ends the lock before the fallbacks, which touch no shared state.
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
    // Made here first so that new levels get the modes that makeFolder() sets.
    makeFolder(programDataFolder());
    return std::make_unique<QSettings>(programDataFolder() + QLatin1Char('/') + settingsStoreFileName(),
                                       QSettings::IniFormat);
}

QString findFixedName(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    QDir dir(folder);
    // The fileName() comparison turns away a name that holds a path: "sub/a.ini" yields "a.ini",
    // and no single entry in the scan below can equal it either.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).fileName() == name)
        return dir.filePath(name);
    // Sorted, so that which of two entries differing only in case is chosen does not depend on
    // directory order.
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
    // Without a match the result is the path under the exact name given, ready for creating the
    // entry.
    const QString found = findFixedName(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

bool isSafePathComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Backslash and colon are refused although Linux allows them in names. A null character
        // would cut the name short once it is passed on as a C string.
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
    // The added separator keeps /data/ab from counting as inside /data/a; the root folder already
    // ends in one. A folder counts as inside itself.
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

// Copies and then renames, so source and folder may lie on different file systems, and a failed
// copy leaves an existing target untouched.
bool moveFileInside(const QString& source, const QString& folder, const QString& relativePath)
{
    QByteArray name;
    const Descriptor target(openParentBeneath(folder, relativePath, name));
    QFile in(source);
    if (!target.valid() || !in.open(QIODevice::ReadOnly))
        return false;
    // A fresh entry of the opened folder (O_EXCL with O_NOFOLLOW: never an existing file or link).
    QByteArray temporary;
    Descriptor out;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporary = "." + name + ".part" + QByteArray::number(static_cast<qint64>(::getpid())) + "-"
                    + QByteArray::number(attempt);
        out.reset(::openat(target.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // Only a name already taken is worth another attempt. errno still comes from openat, since
        // reset() had no earlier descriptor to close.
        if (!out.valid() && errno != EEXIST)
            return false;
    }
    if (!out.valid())
        return false;
    // The mode given to openat is reduced by the umask, for example to 0600 under 077; this sets
    // 0644 regardless.
    bool written = ::fchmod(out.get(), 0644) == 0;
    while (written) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk means either the end of the file or a read error, and only error() tells
        // them apart.
        if (chunk.isEmpty()) {
            written = in.error() == QFileDevice::NoError;
            break;
        }
        for (qsizetype done = 0; written && done < chunk.size();) {
            const ssize_t n = ::write(out.get(), chunk.constData() + done, static_cast<size_t>(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write may take part of the chunk, and the loop goes on from there. Zero counts as
            // failure, as it would otherwise repeat forever.
            written = n > 0;
            done += n > 0 ? n : 0;
        }
    }
    // The data reaches the disk before the rename, so that a crash does not leave the final name
    // on incomplete contents.
    written = written && ::fsync(out.get()) == 0;
    if (!written || ::renameat(target.get(), temporary.constData(), target.get(), name.constData()) != 0) {
        ::unlinkat(target.get(), temporary.constData(), 0);
        return false;
    }
    in.close();
    // The new file is already in place, so the result stays true even if the source cannot be
    // removed.
    QFile::remove(source);
    return true;
}

bool removeFileInside(const QString& folder, const QString& relativePath)
{
    QByteArray name;
    const Descriptor parent(openParentBeneath(folder, relativePath, name));
    if (!parent.valid())
        return false;
    // A file already gone counts as removed, but a missing parent folder gives false above. If the
    // name is a link, the link itself goes and its target stays.
    return ::unlinkat(parent.get(), name.constData(), 0) == 0 || errno == ENOENT;
}

// Gives folders 0755, files 0644 and private files 0600; privateFile makes no difference for a
// folder.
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

bool isReadOnlyFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // Both tests are needed: access() succeeds for root even without a write bit, while the bit
    // alone misses another owner's file or a read-only mount.
    return (info.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0;
}

bool takeTargetMode(const QString& written, const QString& target)
{
    struct stat info {};
    // The mask drops the file type bits: 0100640 becomes 0640.
    if (::stat(QFile::encodeName(target).constData(), &info) == 0)
        return ::chmod(QFile::encodeName(written).constData(), info.st_mode & 07777) == 0;
    return applyStandardPermissions(written);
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
        // A failed mkdir is accepted when the folder exists by now, as when another process made
        // it in between.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
        // Only folders found missing are given a mode; existing ancestors keep theirs.
        applyStandardPermissions(folder);
    }
    return QFileInfo(clean).isDir();
}

bool commitSaveFile(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    // Flushing first brings out errors of buffered writes, such as a full disk, while the write
    // can still be cancelled.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        // Ends the cancelled write without touching the target.
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace hxformats
