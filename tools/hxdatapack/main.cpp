// hxdatapack: packs files into a data-library container, lists a container's entries and unpacks a
// container into a folder.
//
//   hxdatapack pack CONTAINER INPUT...     INPUT is a file or a folder (its files, by name)
//   hxdatapack list CONTAINER
//   hxdatapack unpack CONTAINER FOLDER
//
// Packing refuses inputs it cannot read and entry names that are not plain single file names or
// that repeat, and reads the finished container back to check every entry. Exit status: 0 done,
// 1 wrong arguments, 2 the work failed.

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The stream is built on the first call and shared by usage() and fail(). QTextStream buffers, so
// each of them flushes before it returns.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns exit status 1, so main() can hand the result straight back.
int usage()
{
    err() << "usage: hxdatapack pack CONTAINER INPUT...\n"
             "       hxdatapack list CONTAINER\n"
             "       hxdatapack unpack CONTAINER FOLDER\n";
    err().flush();
    return 1;
}

// Returns exit status 2, which lets every caller leave with "return fail(...)" once the message is
// out.
int fail(const QString& message)
{
    err() << "hxdatapack: " << message << '\n';
    err().flush();
    return 2;
}

// False means the file could not be opened or a read failed part way; bytes may then hold only the
// start of the file. An empty file is a success with empty bytes.
bool readAll(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // QFile::readAll() has no failure result of its own, so a read error shows only in the file's
    // error state.
    return file.error() == QFileDevice::NoError;
}

// Works in three passes: collect the paths, check them all, then write the container and compare
// it with the inputs.
int pack(const QString& container, const QStringList& inputs)
{
    QStringList files;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            // Takes the folder's own files and does not descend into subfolders. Sorting by name
            // keeps the entry order independent of the file system.
            const QFileInfoList entries = QDir(input).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo& entry : entries)
                files.append(entry.filePath());
        } else {
            files.append(input);
        }
    }

    // All inputs are checked before the writer opens the container, so a refused input leaves an
    // existing container as it was.
    QSet<QString> names;
    for (const QString& path : qAsConst(files)) {
        const QString name = QFileInfo(path).fileName();
        QByteArray bytes;
        if (!readAll(path, bytes))
            return fail(QStringLiteral("cannot read %1").arg(path));
        if (!hxformats::isSafePathComponent(name))
            return fail(QStringLiteral("not a plain file name: %1").arg(name));
        // An entry is known by its last path component alone, so a/x.txt and b/x.txt collide. The
        // comparison is case-sensitive: x.txt and X.txt are two names.
        if (names.contains(name))
            return fail(QStringLiteral("two inputs are named %1").arg(name));
        names.insert(name);
    }

    {
        // The enclosing block destroys the writer before the reader below opens the same
        // container.
        CHXSDatabaseFileWriter writer;
        for (const QString& path : qAsConst(files))
            writer.addFile(path);
        if (!writer.openFile(container))
            return fail(QStringLiteral("cannot create %1").arg(container));
        // The result is kept so that closeFile() runs even when writing failed; it stands first in
        // the condition for the same reason.
        const bool written = writer.writeCompressedBuffers();
        if (!writer.closeFile() || !written)
            return fail(QStringLiteral("writing %1 failed").arg(container));
    }

    // Read everything back: an entry that does not come back byte for byte fails the build.
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(container))
        return fail(QStringLiteral("cannot read back %1").arg(container));
    QStringList stored;
    reader.getFileNameList(stored);
    // Equal counts rule out extra entries, which the loop over the inputs below would not notice.
    if (stored.size() != files.size())
        return fail(QStringLiteral("%1 holds %2 entries instead of %3").arg(container).arg(stored.size()).arg(files.size()));
    for (const QString& path : qAsConst(files)) {
        QByteArray bytes;
        readAll(path, bytes);
        QString text;
        // The reader hands content back as text; toLatin1() turns each character into one byte,
        // the same conversion unpack() uses.
        if (!reader.readFileBuffer(QFileInfo(path).fileName(), text) || text.toLatin1() != bytes)
            return fail(QStringLiteral("%1 does not read back from %2").arg(path, container));
    }
    return 0;
}

int list(const QString& container)
{
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(container))
        return fail(QStringLiteral("cannot open %1").arg(container));
    QStringList names;
    reader.getFileNameList(names);
    QTextStream out(stdout);
    for (const QString& name : qAsConst(names))
        out << name << '\n';
    return 0;
}

// Entries are checked and written one at a time, so those written before a refused or unreadable
// entry stay in the folder.
int unpack(const QString& container, const QString& folder)
{
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(container))
        return fail(QStringLiteral("cannot open %1").arg(container));
    if (!hxformats::makeFolder(folder))
        return fail(QStringLiteral("cannot make %1").arg(folder));
    QStringList names;
    reader.getFileNameList(names);
    for (const QString& name : qAsConst(names)) {
        const QString path = QDir(folder).filePath(name);
        // The name comes from the container, so it is checked before anything is written: as a
        // plain component, and as a path that stays inside the folder.
        if (!hxformats::isSafePathComponent(name) || !hxformats::isPathInside(path, folder))
            return fail(QStringLiteral("refused entry name %1").arg(name));
        QString text;
        if (!reader.readFileBuffer(name, text))
            return fail(QStringLiteral("cannot read entry %1").arg(name));
        QSaveFile out(path);
        const QByteArray bytes = text.toLatin1();
        // The order matters: commit() puts the file in place only after the open and the full
        // write succeeded. Otherwise the QSaveFile is dropped and a file already at path is kept.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return fail(QStringLiteral("cannot write %1").arg(path));
        // Runs after commit(), since only then does path name the finished file.
        hxformats::applyStandardPermissions(path);
    }
    return 0;
}

} // namespace

// The argument counts include the command word: pack needs at least three (pack, container, one
// input), list two and unpack three. Anything else ends in usage().
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == QLatin1String("pack"))
        return pack(args[1], args.mid(2));
    if (args.size() == 2 && args[0] == QLatin1String("list"))
        return list(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("unpack"))
        return unpack(args[1], args[2]);
    return usage();
}
