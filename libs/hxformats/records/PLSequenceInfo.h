#pragma once
/// \brief The sequence record ("SequenceInfo.txt"): an ordered set of acquisitions in one folder.
///
/// Each member acquisition lies in a sub-folder named after its click number. The record reads the
/// file into an ordered collection of sections and takes the sequence's name, click numbers, user
/// and empty-sequence mark from four well-known sections; every other section is kept and written
/// back unchanged. Unlike the acquisition record, section keys are compared exactly, letter case
/// included. The record owns its sections; a section it declines stays the caller's.
///
/// Click numbers come from the file, so a member's path is only handed out when the click number
/// is a single path component (getDatasetPath() gives an empty text otherwise).

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CPLSection;

class HXFORMATS_EXPORT CPLSequenceInfo {
public:
    CPLSequenceInfo();
    virtual ~CPLSequenceInfo();

    CPLSequenceInfo(const CPLSequenceInfo&) = delete;
    CPLSequenceInfo& operator=(const CPLSequenceInfo&) = delete;

    ESTATUS loadFile(QString strPath);
    /// Builds one section from its text (head line included), adds it and takes the record's
    /// fields from it. The text is changed in place (LF line ends, head line removed).
    ESTATUS loadSectionData(QString& strSectionText, QString strSectionKey);
    /// Writes the record; the old file is replaced only once the new one is complete.
    ESTATUS saveFile(QString strPath);

    ESTATUS addSection(CPLSection* pSection);
    ESTATUS removeSection(QString strSectionKey);
    bool isSectionPresent(QString strSectionKey);
    CPLSection* operator[](QString strSectionKey);
    CPLSection* operator[](int nIndex);
    int getFileSectionCount();

    int getNumDatasets() const;
    QStringList getClickNumberList() const;
    /// The folder, the click number at \a nIndex and "/ClickInfo.txt"; empty for a position
    /// outside the list or a click number that is not a single path component.
    QString getDatasetPath(int nIndex) const;
    QString getDatasetName() const;
    /// The "User ID" of the record's "User Input" section.
    QString getUserID() const;
    void setSeqDatasetName(QString strName);
    QString getSequenceInfoPath() const;
    void setSequenceInfoPath(QString strFolder);

    void addClickNumber(QString strClickNumber);
    bool removeClickNumber(QString strClickNumber);
    void clearSequenceList();

    ESTATUS addSequenceNumberSection(QString strVersion);
    ESTATUS addSeqUserSection(tag_eimagetype eImageType, QString strUserID);
    ESTATUS appendUserSpecificSections(bool bStopBeforeLastLabel);
    void addRestoreResult(QString strName, QString strValue);

private:
    void clearSections();
    bool holdsSection(CPLSection* pSection) const;
    ESTATUS addDefaultLabelSet();
    void renumberClickNumbers();

    QStringList m_lstClickNumbers;
    QString m_strSequenceInfoPath;
    QString m_strDatasetName;
    QString m_strUserID;
    int m_nNumDatasets = 0;
    bool m_bEmptySequence = false;
    QMap<QString, CPLSection*> m_mapSections;
    QStringList m_lstSectionOrder;
    int m_nSectionCount = 0;
    int m_nFileSectionCount = 0;
};
