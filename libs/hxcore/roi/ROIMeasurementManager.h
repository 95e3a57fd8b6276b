#pragma once
/// \brief The process-wide store of ROI measurement results (`CRoiMeasurementManager`).
///
/// The dataset's measurement routines hand it one record per measured ROI or grid cell, one
/// record per click with the acquisition facts and one table row that ties a click number and an
/// ROI name to both by list position; still images and kinetic datasets have lists of their own.
/// The ROI measurements window reads the lists. Once added, every record belongs to the manager.
///
/// Positions held by rows stay valid: a record that is deleted leaves a null entry at its place
/// in its list, and readers skip null entries. Click numbers and ROI names are compared without
/// regard to case everywhere; still rows are found through an index of those keys. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/roi/ROIMeasurementInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class HXCORE_EXPORT CRoiMeasurementManager {
public:
    virtual ~CRoiMeasurementManager();

    static CRoiMeasurementManager* getRoiMeasurementManager();

    QList<CMeasurementInfoForDisplay*> getMeasurementInfoListForDisplay() const { return m_pMeasInfoForDisplayLst; }
    QList<CMeasurementInfoForDisplay*> getKineticMeasurementInfoListForDisplay() const
    {
        return m_pKineticMeasInfoForDisplayLst;
    }
    QList<CRoiMeasurementInfo*> getRoiMeasInfoList() const { return m_pRoiMeasInfoLst; }
    QList<CRoiMeasurementInfo*> getKineticRoiMeasInfoList() const { return m_pKineticRoiMeasInfoLst; }
    QList<CClickInfoRecForMeasurement*> getClickInfoList() const { return m_pClickInfoMeasLst; }

    void startMeasurement();
    void endMeasurement() {}
    void getStatusOfBkgAndSubRois(bool& bBkg, bool& bSub) const;
    void setStatusOfBkgRois(bool bStatus) { m_bBkgRoisMeasured = bStatus; }
    void setStatusOfSubRois(bool bStatus) { m_bSubRoisMeasured = bStatus; }

    /// Overwrites the row of the same click number and ROI name, or appends the row; a merged row
    /// is freed. 0.
    int addMeasurementRecord(CMeasurementInfoForDisplay* pRow, bool bUnused);
    /// Appends a kinetic row; 0.
    int addKineticMeasurementRecord(CMeasurementInfoForDisplay* pRow, bool bUnused);
    int addRoiMeasurementInfo(CRoiMeasurementInfo* pRecord, int* piAddedItemId);
    int addKineticRoiMeasurementInfo(CRoiMeasurementInfo* pRecord, int* piAddedItemId);
    int addClickInfoForMeasurement(CClickInfoRecForMeasurement* pRecord, int* piAddedItemId);
    /// Frees the record and leaves a null entry at its position; 31 when it is not in the list.
    int deleteRoiMeasurementInfo(CRoiMeasurementInfo* pRecord);
    /// Takes the click record out of the list without freeing it; 31 when it is not there.
    int deleteClickInfoForMeasurement(CClickInfoRecForMeasurement* pRecord);
    int checkAndDeleteClickInfoRecord(CClickInfoRecForMeasurement* pRecord);
    /// 27 while a live still row refers to the position, 13 outside the list; else takes the
    /// record out (not freed) and returns 0.
    int checkAndDeleteClickInfoRecord(int nPosition);
    CClickInfoRecForMeasurement* getClickRecordForClickNo(const QString& strClickNumber, bool bCreate, int* piIndex);
    CMeasurementInfoForDisplay* findMeasInfoForId(const QString& strClickNumber, const QString& strROIName) const;
    QList<CRoiMeasurementInfo*> getMeasermentInfoByClickNumber(const QString& strClickNumber) const;
    int deleteKineticMeasurementRecordForROIClick(QString strClickNumber, QString strROIName, int nFrame);
    int updateMeasInfoOnRoiDelete(QStringList* pNames, const QString* pClickNumber);
    int onDatasetClose(const QString& strClickNumber);
    /// Scientific notation with three decimals and a two-digit exponent; -0 gives 0.000e+00.
    static void formatExpDisplay(double dValue, QString& strText);

private:
    CRoiMeasurementManager() = default;
    static QString rowKey(const QString& strClickNumber, const QString& strROIName);
    void removeStillRowAt(int nIndex);

    QList<CMeasurementInfoForDisplay*> m_pMeasInfoForDisplayLst;
    QList<CMeasurementInfoForDisplay*> m_pKineticMeasInfoForDisplayLst;
    QList<CRoiMeasurementInfo*> m_pRoiMeasInfoLst;
    QList<CRoiMeasurementInfo*> m_pKineticRoiMeasInfoLst;
    QList<CClickInfoRecForMeasurement*> m_pClickInfoMeasLst;
    bool m_bBkgRoisMeasured = false;
    bool m_bSubRoisMeasured = false;
    QHash<QString, CMeasurementInfoForDisplay*> m_oRowIndex;
};
