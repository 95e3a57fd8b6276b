#pragma once
/// \brief The saved results of one kind in a sequence's "XML" folder (`CHXResultIndex`): the index
/// file that pairs each menu name with a stored file name, and the result files in a folder of
/// their own. Every palette that saves results with a sequence keeps them this way.
///
/// Each saved result is one file in the results folder ("<results>/<file>") and one section of the
/// index ("<TAG> 1", "<TAG> 2", …) with the entries "MenuName" (the name the user sees) and
/// "FileName" (the stored name "<results>/<file>"). Names are compared case-sensitively when a
/// result is saved and without regard to case when it is loaded, renamed or deleted; the index and
/// the results folder are found in any letter case.
///
/// Confinement: a stored name, which comes from a file, names a result only when it is
/// "<results>/<name>" with a name that is one safe path component (hxformats::isSafePathComponent)
/// and the full path, links resolved, lies inside both the results folder and the "XML" folder
/// (hxformats::isPathInside). Any other stored name ("../x.xml", an absolute name, a link out of the
/// folder, a name holding NUL or ":") names nothing: it is never read, written or deleted, and the
/// index keeps it as it is. An entry whose confined file, or whose whole results folder, is
/// missing can still be deleted. Files are written and removed in one step with that check
/// (hxformats::moveFileInside, hxformats::removeFileInside).
///
/// Menu names: the index reads a value trimmed and cut at its first '#', line by line, so saving
/// and renaming store a name trimmed and refuse one holding '#', CR, LF or a character outside
/// Latin-1, in which the index is written (nameRefusal).
///
/// Saving writes the new file first, then the index, and only then removes the file an overwritten
/// result named, so a failure at any step leaves the old file and the old index as they were. New
/// file names ("<stem>-yyyyMMdd-hhmmss.xml", with "-2", "-3", … when taken) never repeat a name of
/// the folder or the index. The index file is created atomically and only when it can be written.
/// One object serves one folder and one kind; each operation reads the index afresh.

#include "hxtoolkit_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class HXTOOLKIT_EXPORT CHXResultIndex {
public:
    /// The names of one kind of result.
    struct Kind {
        QString indexFile;     ///< the index in the "XML" folder, "BTOM.txt"
        QString sectionTag;    ///< the sections' key word, "BTOM"
        QString autoMenuTag;   ///< the automatic menu names' prefix, "BTOM_"
        QString resultsFolder; ///< the results folder in the "XML" folder, "BTOMResults"
        QString fileStem;      ///< the prefix of new file names, "BTOM"
        QString typeText;      ///< the kind as the messages name it, "BTOM"
        /// The error logged, with the old file's name, when an overwritten result's file stays.
        QString oldFileStaysText = QStringLiteral("Unable to remove currently existing XML file: ");
    };
    /// Why \a strName cannot be a menu name, naming the character ('#', CR, LF or one outside
    /// Latin-1); empty when it can.
    static QString nameRefusal(const QString& strName);
    /// The result name a palette's Name box holds: without the "(new)" mark of an unsaved
    /// result and trimmed, as the index reads a name back; empty for an automatic name.
    static QString typedName(const QString& strBoxText, bool bAutomatic);

    /// The kind of the tomography results "BTOM" and "QTOM" (and any other type word laid out alike).
    static Kind tomographyKind(const QString& strType);

    /// \a strXmlFolder: the sequence's "XML" folder.
    CHXResultIndex(QString strXmlFolder, Kind oKind);

    const Kind& kind() const { return m_oKind; }
    QString xmlFolder() const { return m_strXmlFolder; }
    /// The index file: the existing one in any letter case, else the plain name.
    QString indexPath() const;
    /// The results folder: the existing one in any letter case, else the plain name.
    QString resultsFolderPath() const;
    /// The index exists and can be read.
    bool indexReadable() const;
    /// The menu names of the index in file order; empty when there is none or it cannot be read.
    QStringList menuNames() const;
    /// The menu name as the index spells it that equals \a strName (with \a eCase); empty for none.
    QString menuName(const QString& strName, Qt::CaseSensitivity eCase) const;
    /// The file name stored for \a strName (found without regard to case), unchecked; empty for none.
    QString storedFileName(const QString& strName) const;
    /// The full path of a stored file name when it is confined (see above); empty otherwise.
    QString confinedPath(const QString& strStored) const;
    /// The full path of the result saved under \a strName (found without regard to case) when its
    /// stored name is confined and the file exists; empty, with the reason in \a strError and
    /// logged, otherwise.
    QString resultPath(const QString& strName, QString& strError) const;
    /// Makes the "XML" folder and an empty index when there is none, the index through a save
    /// file; true when the index exists afterwards.
    bool ensureIndex() const;

    /// What a save would do: the name it stores, whether it overwrites an entry, the file it
    /// replaces.
    struct SavePlan {
        QString name;
        bool overwrite = false;
        QString oldFile;
    };
    /// The name under which a save stores \a strRequested ("(new)" removed when it ends so); with
    /// \a bOnRequest an existing name gives the next automatic name. For an existing name otherwise
    /// \a askOverwrite decides: false ends the save (returns false, \a strError empty). A name that
    /// nameRefusal refuses ends it with the reason in \a strError.
    bool planSave(const QString& strRequested, bool bOnRequest, const std::function<bool(const QString&)>& askOverwrite,
                  SavePlan& oPlan, QString& strError) const;
    /// Carries out a planned save: \a writer writes the result at the path it is given (in a
    /// folder of this process's own) and says whether that worked; the file is then moved into the
    /// results folder in one step with its confinement (hxformats::moveFileInside), so a link
    /// swapped in meanwhile cannot take it elsewhere. \a strFile receives the stored file name
    /// ("<results>/…").
    bool commitSave(const SavePlan& oPlan, const std::function<bool(const QString&)>& writer, QString& strFile,
                    QString& strError, const QDateTime& oMoment = QDateTime::currentDateTime()) const;

    /// Removes the result file of \a strName (when present) and its entry. An entry whose stored
    /// name is not confined is refused: nothing is deleted and the index is unchanged.
    bool remove(const QString& strName, QString& strError) const;

    /// Gives the entry of \a strOld the name \a strNew (trimmed); a new spelling of its own name
    /// is allowed. A name that nameRefusal refuses fails with the reason in \a strError.
    enum RenameResult { Renamed, NameTaken, RenameFailed };
    RenameResult rename(const QString& strOld, const QString& strNew, QString& strError) const;

    /// "<stem>-yyyyMMdd-hhmmss.xml" at \a oMoment, made unique against the results folder and
    /// \a lstTaken (stored file names, compared without regard to case).
    QString newFileName(const QDateTime& oMoment, const QStringList& lstTaken) const;
    /// "<prefix>-yyyyMMdd-hhmmss" at \a oMoment.
    static QString timeStampedName(const QString& strPrefix, const QDateTime& oMoment);

private:
    QString m_strXmlFolder;
    Kind m_oKind;
};
