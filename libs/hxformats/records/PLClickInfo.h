#pragma once
/// \brief The acquisition record ("ClickInfo.txt") and the general sectioned-record class.
///
/// A record is an ordered collection of sections (CPLSection), the free-text header lines that
/// stand before the first section, and the click number, the acquisition's identifier. Sections
/// are found by their key without regard to letter case and are written in the case in which
/// they were added, in the order of adding. The record owns every section it holds: removing,
/// clearing and destroying free them; a section it declines to take stays the caller's.
///
/// Files are written as Latin-1 and read back with the same encoding, so that text with accents
/// survives a load and save. Saving replaces a file only once the new content is complete.
///
/// The camera description, the background summary and the settings-file wrapper derive from this
/// class; its virtual operations are their override points. Besides the record itself the class
/// offers look-ups that read one value from record text without building a record, the cutting
/// of sections off a text, and the building of a record for an image file that has none.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class CPLSection;
struct sIASetupInfo;

class HXFORMATS_EXPORT CPLClickInfo {
public:
    CPLClickInfo();
    virtual ~CPLClickInfo();

    CPLClickInfo(const CPLClickInfo&) = delete;
    CPLClickInfo& operator=(const CPLClickInfo&) = delete;

    /// Turns the text of one section (head line included) into a section of the record; on return
    /// the text holds only the entry lines.
    virtual ESTATUS loadSectionData(QString& strSectionText, QString strSectionKey);
    /// Takes a section: 16 for null, 33 for an empty key, 0 without taking it when its key is held.
    virtual ESTATUS addSection(CPLSection* pSection);
    virtual ESTATUS removeSection(QString strSectionKey);
    /// Cuts a normalised record text into sections and loads them.
    virtual ESTATUS loadTextBuffer(QString const& strText);
    virtual void clearData();

    /// Reads a record file; \a bAppendUserSections appends the default user sections.
    ESTATUS loadClickInfo(QString strPath, bool bAppendUserSections);
    /// Reads record text handed over as bytes (as carried in a DICOM file); -1 means up to NUL.
    /// The default user sections are appended.
    ESTATUS loadClickInfoDcm(char* pBuffer, int nLength);
    /// The same; \a bAppendUserSections tells whether the default user sections are appended, as
    /// for loadClickInfo.
    ESTATUS loadClickInfoDcm(char* pBuffer, int nLength, bool bAppendUserSections);
    ESTATUS loadAnalyzedClickInfo(QString strPath);
    void loadClickNumber(QString strSectionText);
    void loadClickNumber(QString strFirst, QString strSecond);

    bool isSectionPresent(QString strSectionKey);
    CPLSection* operator[](QString strSectionKey);
    CPLSection* operator[](int nIndex);
    ESTATUS getSectionCount(int* pnCount);
    int getFileSectionCount();

    ESTATUS getValue(QString strSectionKey, QString strKey, QString* pstrValue);
    ESTATUS setValue(QString strSectionKey, QString strKey, QString strValue);
    ESTATUS getValue(QString strSectionKey, QString strKey, int* pValue);
    ESTATUS getValue(QString strSectionKey, QString strKey, long* pValue);
    ESTATUS getValue(QString strSectionKey, QString strKey, short* pValue);
    ESTATUS getValue(QString strSectionKey, QString strKey, float* pValue);
    ESTATUS getValue(QString strSectionKey, QString strKey, double* pValue);
    ESTATUS setValue(QString strSectionKey, QString strKey, int value);
    ESTATUS setValue(QString strSectionKey, QString strKey, long value);
    ESTATUS setValue(QString strSectionKey, QString strKey, short value);
    ESTATUS setValue(QString strSectionKey, QString strKey, float value);
    ESTATUS setValue(QString strSectionKey, QString strKey, double value);

    ESTATUS getClickNumber(QString* pstrClickNumber);
    ESTATUS setClickNumber(QString strClickNumber);

    /// Adds the default label set and the "User Input" section when missing; \a bAddUserFields
    /// puts "User ID" and "Display Type" first into a new "User Input" section.
    ESTATUS appendUserSpecificSections(bool bAddUserFields);
    ESTATUS appendAnalysisUserInputSection();

    /// The record as written: header lines, sections, then "\n\n", in Latin-1.
    QByteArray getClickInfoData();
    /// Writes the record. A path ending in ".dcm" is appended to; any other file is replaced.
    ESTATUS saveClickInfo(QString strPath);

    // Look-ups without building a record.
    ESTATUS obtainValueFromClickInfoFile(QString strPath, QString strKey, QString* pstrValue);
    ESTATUS obtainValueFromClickInfoFile(char* pBuffer, QString strKey, QString* pstrValue);
    /// Cuts the first section off \a strText; \a nLength is its length in characters (0 on failure).
    static ESTATUS copySectionBuffer(QString const& strText, QString& strSection, int& nLength,
                                     QString* pstrSectionKey);
    /// Turns one section text into a new section that the caller owns.
    static ESTATUS parseSectionFromBuffer(QString& strSectionText, QString& strSectionKey,
                                          CPLSection** ppSection, bool bUnused);

    // Records for image files that come without one.
    ESTATUS loadClickInfo(QString strImagePath, QString strUserID, tag_eimagetype eImageType, int nBinning);
    ESTATUS addTiffClickNumberSection(bool bCreatedInApplication, bool bSequenceID, QString strVersion);
    ESTATUS addTiffUserSection(tag_eimagetype eImageType, QString strUserID);
    ESTATUS addImageSection(QString strImagePath, QString strUserID, tag_eimagetype eImageType,
                            sIASetupInfo* pSetup, bool bFullParameters);
    ESTATUS addTiffImageSection(QString strFileName, tag_eimagetype eImageType, sIASetupInfo* pSetup,
                                bool bFullParameters);

protected:
    /// Empties a record before a load, so that nothing of an earlier content stays reachable.
    void prepareForLoad();
    /// Reads a record file as Latin-1, trimmed, with LF line ends, into \a strText and readies the
    /// record for loading it. The read status (11 when the file cannot be opened); on failure the
    /// record is unchanged.
    ESTATUS readRecordText(const QString& strPath, QString& strText);
    /// Collects the lines before the first section head line as header lines.
    void collectHeaderLines(const QString& strText);
    /// Loads a whole record file's text: its header lines, then its sections, which then count as
    /// the file's own.
    ESTATUS loadFileText(const QString& strText);
    /// True when the record holds exactly this section object.
    bool holdsSection(CPLSection* pSection) const;

    QString m_strClickNumber;
    QMap<QString, CPLSection*> m_mapSections;
    QStringList m_lstSectionOrder;
    int m_nSectionCount = 0;
    int m_nFileSectionCount = 0;
    QStringList m_lstHeaderLines;
};
