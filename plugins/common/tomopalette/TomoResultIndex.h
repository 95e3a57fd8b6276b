#pragma once
/// \brief The saved results of one tomography kind in a sequence's "XML" folder
/// (`CTomoResultIndex`).
///
/// Each saved result is one result file in "<TYPE>Results" and one section of the index
/// "<TYPE>.txt" ("<TYPE> 1", "<TYPE> 2", …) with the entries "MenuName" (the name the user sees)
/// and "FileName" ("<TYPE>Results/<file>"). Names are compared case-sensitively when a result is
/// saved and without regard to case when it is loaded, renamed or deleted.
///
/// Saving writes the new file first, then the index, and only then removes the file an overwritten
/// result named, so a failure at any step leaves the old file and the old index as they were. New
/// file names ("<TYPE>-yyyyMMdd-hhmmss.xml", with "-2", "-3", … when taken) never repeat a name of
/// the folder or the index. File names read back must be "<TYPE>Results/<one plain name>".

#include <functional>

#include <QString>
#include <QStringList>
#include <QDateTime>

class CTomoResultIndex {
public:
    /// \a strXmlFolder: the sequence's "XML" folder; \a strType: "QTOM", "BTOM".
    CTomoResultIndex(QString strXmlFolder, QString strType);

    QString indexPath() const;
    QString resultsFolderName() const { return m_strType + QStringLiteral("Results"); }
    /// The menu names of the index in file order; empty when it cannot be read.
    QStringList menuNames() const;

    /// What a save would do: the name it stores, whether it overwrites an entry, the file it
    /// replaces.
    struct SavePlan {
        QString name;
        bool overwrite = false;
        QString oldFile;
    };
    /// The name under which a save stores \a strRequested ("(new)" removed when it ends so); with
    /// \a bOnRequest an existing name gives the next automatic name. For an existing name otherwise
    /// \a askOverwrite decides: false ends the save (returns false, \a strError empty).
    bool planSave(const QString& strRequested, bool bOnRequest, const std::function<bool(const QString&)>& askOverwrite,
                  SavePlan& oPlan, QString& strError) const;
    /// Carries out a planned save: \a writer writes the result at the full path it is given and
    /// says whether that worked. \a strFile receives the stored file name ("<TYPE>Results/…").
    bool commitSave(const SavePlan& oPlan, const std::function<bool(const QString&)>& writer, QString& strFile,
                    QString& strError, const QDateTime& oMoment = QDateTime::currentDateTime()) const;

    /// The full path of the result saved under \a strName; empty, with the reason, when there is
    /// none or its stored name leaves "<TYPE>Results".
    QString resultPath(const QString& strName, QString& strError) const;

    /// Removes the result file (when present) and the entry of \a strName.
    bool remove(const QString& strName, QString& strError) const;

    enum RenameResult { Renamed, NameTaken, RenameFailed };
    RenameResult rename(const QString& strOld, const QString& strNew, QString& strError) const;

    /// "<TYPE>-yyyyMMdd-hhmmss.xml" at \a oMoment, made unique against the results folder and
    /// \a lstTaken (stored file names, compared without regard to case).
    QString newFileName(const QDateTime& oMoment, const QStringList& lstTaken) const;

private:
    QString m_strXmlFolder;
    QString m_strType;
};
