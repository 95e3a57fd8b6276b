#pragma once
/// \brief The two-dimensional ROIs of one dataset (`CROIManager`).
///
/// The dataset's constructor creates exactly one manager with itself as the dataset, and the
/// dataset deletes it. The manager owns its ROI objects (in creation order, which is also their
/// drawing order), the records read from a record file until they are turned into ROIs, and the
/// per-frame copies of the kinetic ROIs. It writes its ROIs into the "ROIs" and "Kinetic ROIs"
/// sections of a record and builds ROIs back from such records. A QObject without parent; its
/// signals tell the windows about changes and are connected by textual signature.

#include "hxcore_export.h"
#include "hxcore/roi/ROIInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSImageView;
class CPLClickInfo;
class CROIBase;
class CROILabel;

class HXCORE_EXPORT CROIManager : public QObject {
    Q_OBJECT

public:
    explicit CROIManager(CHXSDataset* pDataset);
    ~CROIManager() override;

    CHXSDataset* getDataset() const { return m_pDataset; }
    void setImageView(CHXSImageView* pView) { m_pImageView = pView; }

    // ---- Records ------------------------------------------------------------------------------
    /// Writes every ROI into the record's "ROIs" (and, for a kinetic dataset, "Kinetic ROIs")
    /// section, replacing what they held.
    void saveROIData(CPLClickInfo* pRecord);
    /// Parses one entry (key = ROI name, value = "key=value;" fields) into a new record.
    void loadROIData(QString strKey, QString strValue);
    QList<tagROIInfo*>* getCreatedROIInfoList() { return &m_oCreatedROIInfoList; }
    void clearROIInfoList();
    static long getROIType(QString strKind, QString strShape);
    static void getROIShape(long lType, QString& strKind, QString& strShape);
    static void getGridRowCols(long lType, int& nColumns, int& nRows);
    void initROIInfo(tagROIInfo& sInfo);

    // ---- Creation -----------------------------------------------------------------------------
    /// A new, default-built ROI of the record's shape; null for an unknown shape.
    CROIBase* createROI(tagROIInfo* pInfo);
    /// Creates ROIs from records (coordinates converted in place).
    void createROIFromFile(QList<tagROIInfo*>* pList, bool bWholeSequence, bool bSizeInObjectUnits);
    void updateROIObjectProps(CROIBase* pROI, tagROIInfo* pInfo);
    bool chooseNextAvailableIndex(long lType, long& lIndex);
    bool chooseNextAvailableIndexInSequence(long lType, long& lIndex);
    bool isApplyToSequence(bool bKinetic);
    void setApplyToSequence(bool bApply) { m_bApplyToSequence = bApply; }
    void signalROICreateEvent();
    void selectLastCreatedROI();
    static void setMasterBackground(CROIBase* pROI, int eType);

    // ---- Modification, selection and lists ----------------------------------------------------
    void signalROIModifiedEvent(bool bInvalidateMeasurement, bool bReassociate);
    void setMeasurementInvalid(CROIBase* pROI);
    void deselectAllObjects();
    void selectROI(CROIBase* pROI, bool bAdd);
    int roiCount() const { return m_oROIObjectList.count(); }
    QList<CROIBase*> getROIObjectList() const { return m_oROIObjectList; }
    QMap<QString, QMap<int, CROIBase*>> getKineticROIObjectList() const { return m_oKineticROIObjectList; }
    void setKineticROIsFor(const QString& strName, const QMap<int, CROIBase*>& mapFrames);
    /// The first ROI of that exact name; \a pROI is left unchanged when there is none.
    void getROI(QString strName, CROIBase*& pROI);
    void getROIs(const QStringList& lstNames, QList<CROIBase*>& lstROIs);
    void getAllROINames(QStringList& lstNames);
    void getAllBkgROINames(QStringList& lstNames);
    void getAllMeasurementROINamesExceptGridROI(QStringList& lstNames);
    void getAllMirrorROINames(QStringList& lstNames);
    void clearROIObjectList();
    bool areROIsChanged() const { return m_bROIsChanged; }

    static const QString NONE_STRING;

signals:
    void signalShowROIPropertiesDialog();
    void signalUpdateROIPropertiesWnd(CROIBase* pROI, CHXSDataset* pDataset);
    void signalUpdateSubjectROIList(QStringList* pList);
    void signalUpdateBkgROIList(QStringList* pList);
    void signalInformROIMoved(QString strName);
    void signalInformROIResized(QString strName);
    void signalInformROIChanged();
    void signalOnDeleteROI(QStringList* pNames, const QString* pClickNumber);
    void signalUpdateUserROISaveButton();
    void signalSetEnableROISaveButton(bool bEnable);
    void signalScannedIdUsed(QString strID);

private:
    QString recordString(CROIBase* pROI);
    bool rebuildContour(CROIBase* pROI, tagROIInfo* pInfo);
    void updateROIToolPalette();

    QList<CROIBase*> m_oROIObjectList;
    QList<tagROIInfo*> m_oCreatedROIInfoList;
    QList<tagROIInfo*> m_oKineticROIInfoList;
    QMap<QString, QMap<int, CROIBase*>> m_oKineticROIObjectList;
    bool m_bViewZoomedOut = false;
    bool m_bROIsChanged = false;
    CHXSImageView* m_pImageView = nullptr;
    bool m_bROIModified = false;
    bool m_bDragEnabled = false;
    bool m_bRotation = false;
    bool m_bROIRotated = false;
    bool m_bMouseDown = false;
    bool m_bLabelMoving = false;
    bool m_bROITagsVisible = true;
    bool m_bApplyToSequence = false;
    double m_dLastX = 0.0;
    double m_dLastY = 0.0;
    long m_lHandleID = 0;
    CHXSDataset* m_pDataset = nullptr;
    CROIBase* m_pSelectedROI = nullptr;
    CROILabel* m_pSelectedLabel = nullptr;
    QStringList m_oCurrentSessionLabelList;
};
