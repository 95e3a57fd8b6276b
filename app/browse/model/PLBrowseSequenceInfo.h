#pragma once
/// \brief A browse entry for one sequence folder: its record and one acquisition entry per member.
///
/// Members are sub-folders named by their click numbers (or DICOM files "<click>.dcm" beside the
/// record). In batch mode the first member decides, by its filters, whether the sequence is
/// listed. The entry owns its members and the record's sections.

#include "hxformats/records/PLBrowseInfo.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QList>
#include <QStringList>

class CPLBrowseClickInfo;
class CPLBrowseManager;
class CPLSection;

class CPLBrowseSequenceInfo : public CPLBrowseInfo, public CPLSequenceInfo {
public:
    explicit CPLBrowseSequenceInfo(QString strUnused = QString(), CPLBrowseManager* pManager = nullptr);
    ~CPLBrowseSequenceInfo() override;

    /// Reads the record at \a strPath and its members and files the entry.
    ESTATUS loadBrowseData(QString strPath);
    /// Replaces the list's content with the entry's row; 0, 19 (null list) or 49 (no label section).
    ESTATUS getDisplayData(QStringList* plstRow, int nNameColumn, bool bAllLabelSets);
    CPLBrowseClickInfo* operator[](int nIndex);
    CPLSection* operator[](QString strSectionName);
    int getMemberCount() const { return m_oClickList.size(); }

    QString getDatasetPath() override;
    QString getDatasetName() override;

    void setExcitationAndEmissionFilters(QList<QString> lstExcitation, QList<QString> lstEmission);
    void setSpumBatchStatus(bool bStatus) { m_bSpumBatchStatus = bStatus; }
    bool is3DSceneSequence() const { return m_b3DSceneSequence; }
    bool isFilterMatched() const { return m_bFilterMatched; }

private:
    bool passesFilterTest(const QString& strMemberPath);

    QList<CPLBrowseClickInfo*> m_oClickList;
    bool m_b3DSceneSequence = false;
    QList<QString> m_oExcitationFilters;
    QList<QString> m_oEmissionFilters;
    bool m_bFilterMatched = false;
    bool m_bSpumBatchStatus = false;
    CPLBrowseManager* m_pManager;
};

/// The batch filter rule for one member's filters: the pairs tested are min(nEx, nEm) when
/// emission filters are given (each pair must match both), else every excitation filter alone;
/// all comparisons ignore case.
bool browseFiltersMatch(const QString& strExcitation, const QString& strEmission,
                        const QList<QString>& lstExcitation, const QList<QString>& lstEmission);
