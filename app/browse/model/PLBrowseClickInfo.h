#pragma once
/// \brief A browse entry for one acquisition: a click folder's record or a DICOM file that embeds
/// one.
///
/// The entry does not parse the record into sections: it searches the raw text for the values the
/// browse list shows (click number, user ID, the label values of its label set, the twelve imaging
/// columns) and, from the analysed record, the saturation mark. It files itself under its label
/// set in the registry of the manager it was made for. Record texts are Latin-1, as written; a
/// record file above 32 MiB is not read.

#include "browse/model/PLBrowseText.h"
#include "hxformats/records/PLBrowseInfo.h"

#include <QStringList>

class CPLBrowseManager;

class CPLBrowseClickInfo : public CPLBrowseInfo {
public:
    static constexpr int kImageColumns = 12;
    static constexpr qint64 kMaxRecordBytes = 32 * 1024 * 1024;

    explicit CPLBrowseClickInfo(QString strPath, CPLBrowseManager* pManager = nullptr);
    ~CPLBrowseClickInfo() override;

    /// Reads the entry. With \a pnLabelSetIndex the label-set index is returned and the entry is
    /// not filed; without it the entry files itself with its manager (0 filed, 48 refused).
    ESTATUS loadBrowseClickInfo(QString strSequenceID, unsigned* pnLabelSetIndex);
    /// Reads the label section of a record text: 0, or 49 when the text has none.
    ESTATUS loadLabelSection(QString* pstrText, unsigned* pnLabelSetIndex);
    /// Appends the entry's row (lined up with the manager's header rows); 0.
    long getDisplayData(QStringList* plstRow, bool bAllLabelSets);

    QString getDatasetPath() override { return m_strDatasetPath; }
    QString getDatasetName() override { return m_strClickNumber; }
    bool isSaturated() const { return m_bSaturated; }
    /// Whether the entry's file is a DICOM file, as reading it found; \a pbKnown is false (and
    /// the answer false) while the entry has not been read.
    bool isDicomFile(bool* pbKnown) const
    {
        *pbKnown = m_nDicomFile >= 0;
        return m_nDicomFile > 0;
    }
    QString getUserID() const { return m_strUserID; }
    QString getSequenceID() const { return m_strSequenceID; }
    QStringList getLabelValues() const { return m_oLabelValues; }
    QString getImageValue(int nColumn) const;
    void setBrowseManager(CPLBrowseManager* pManager) { m_pManager = pManager; }
    /// The file names of the record's folder as the walk listed them, so that the analysed
    /// record is found without listing the folder again.
    void setFolderFiles(const QStringList& lstFiles)
    {
        m_lstFolderFiles = lstFiles;
        m_bFolderListed = true;
    }

private:
    ESTATUS readTexts(QString* pstrText, QString* pstrAnalysed, bool* pbHasAnalysed);
    void readValues(const browsetext::FoldedText& oText);
    ESTATUS loadLabelSection(const browsetext::FoldedText& oText, unsigned* pnLabelSetIndex);
    void readSaturation(const QString& strAnalysed);

    QString m_strClickNumber;
    QString m_strDatasetPath;
    QString m_strSequenceID;
    QString m_strUserID;
    QStringList m_oLabelValues;
    QString m_strBrowseImageValues[kImageColumns];
    bool m_bSaturated = false;
    /// 1: read from a DICOM file, 0: from a record text, -1: not read yet.
    int m_nDicomFile = -1;
    QStringList m_lstFolderFiles;
    bool m_bFolderListed = false;
    CPLBrowseManager* m_pManager;
};

/// Reads a whole record file's bytes; false when it does not open, is not a regular file or is
/// larger than \a nMaxBytes.
bool readBrowseRecordBytes(const QString& strPath, QByteArray* pBytes, qint64 nMaxBytes);
/// Reads a whole record file as Latin-1 text; false when it does not open, is not a regular file
/// or is larger than \a nMaxBytes.
bool readBrowseRecordText(const QString& strPath, QString* pstrText, qint64 nMaxBytes);
