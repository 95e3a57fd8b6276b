#pragma once
/// \brief The index entries that must never lead a result palette out of a sequence's "XML"
/// folder, and the files they aim at, for the load and delete tests of every palette.
///
/// `HostileResultEntries` writes, around an "XML" folder and its results folder: a file in the
/// sequence folder (outside "XML"), a file in "XML" beside the results folder, a symbolic link
/// in the results folder to the outside file, and a file of the results folder whose name holds a
/// colon. Each entry of `table()` is one stored file name that names none of them as a result:
/// loading it must fail and read nothing, deleting it must delete nothing, and the index is
/// unchanged by both (an entry whose file is merely missing may be deleted: it names nothing).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace hxtest {

class HostileResultEntries {
public:
    struct Entry {
        const char* what;
        QString stored;       ///< the "FileName" value of the index entry
        bool missingFile;     ///< names, as read, a confined file that does not exist
    };

    /// Prepares the targets for the "XML" folder \a strXml and its results folder \a strResults.
    HostileResultEntries(const QString& strXml, const QString& strResults)
        : m_strXml(strXml)
        , m_strResults(strResults)
    {
        QDir().mkpath(m_strXml + QLatin1Char('/') + m_strResults);
        m_strOutside = QFileInfo(m_strXml).absolutePath() + QStringLiteral("/outside.xml");
        write(m_strOutside, kBody);
        write(m_strXml + QStringLiteral("/x.xml"), kBody);
        write(m_strXml + QLatin1Char('/') + m_strResults + QStringLiteral("/c:x.xml"), kBody);
        QFile::link(m_strOutside, m_strXml + QLatin1Char('/') + m_strResults + QStringLiteral("/link.xml"));
    }

    QList<Entry> table() const
    {
        const QString r = m_strResults + QLatin1Char('/');
        return {
            {"a step up out of the results folder", r + QStringLiteral("../x.xml"), false},
            {"two steps up, out of the XML folder", r + QStringLiteral("../../outside.xml"), false},
            {"\"../x.xml\" alone", QStringLiteral("../x.xml"), false},
            {"an absolute name", m_strOutside, false},
            {"a link out of the folder", r + QStringLiteral("link.xml"), false},
            // The index is text: it is read up to the NUL, a name of no file.
            {"a name with NUL", r + QStringLiteral("x") + QChar(0) + QStringLiteral(".xml"), true},
            {"a name with \":\"", r + QStringLiteral("c:x.xml"), false},
            {"a missing file", r + QStringLiteral("gone.xml"), true},
        };
    }

    /// An index of one section of kind \a strTag, menu name \a strMenu, stored name \a strStored,
    /// in the layout every palette writes.
    static QByteArray indexText(const QString& strTag, const QString& strMenu, const QString& strStored)
    {
        return "*** " + strTag.toLatin1() + " 1:\t\nMenuName:\t" + strMenu.toLatin1() + "\nFileName:\t"
               + strStored.toLatin1() + "\n\n";
    }

    /// True when every target is still there with its contents.
    bool targetsIntact() const
    {
        return read(m_strOutside) == kBody && read(m_strXml + QStringLiteral("/x.xml")) == kBody
               && read(m_strXml + QLatin1Char('/') + m_strResults + QStringLiteral("/c:x.xml")) == kBody
               && QFileInfo(m_strXml + QLatin1Char('/') + m_strResults + QStringLiteral("/link.xml")).isSymLink();
    }

    QString outsideFile() const { return m_strOutside; }

    static QByteArray read(const QString& strPath)
    {
        QFile oFile(strPath);
        return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
    }
    static void write(const QString& strPath, const QByteArray& oBytes)
    {
        QFile oFile(strPath);
        if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            oFile.write(oBytes);
    }

private:
    static constexpr const char* kBody = "<?xml version=\"1.0\"?><outside/>";

    QString m_strXml;
    QString m_strResults;
    QString m_strOutside;
};

} // namespace hxtest
