#pragma once
/// \brief The two-dimensional ROIs of one dataset (`CROIManager`).
///
/// The dataset's constructor creates exactly one manager with itself as the dataset, and the
/// dataset deletes it. The manager owns its ROI objects (in creation order, which is also their
/// drawing order), the records read from a record file until they are turned into ROIs, and the
/// per-frame ROIs of the kinetic ROIs. An ROI taken out of the list or the kinetic table is freed
/// once the windows have been told (after the deletion signals, or at the next turn of the event
/// loop), and only when neither the list nor the table holds it any more.
///
/// The manager writes its ROIs into the "ROIs" and "Kinetic ROIs" sections of a record and builds
/// ROIs back from such records; numbers, names and links new ROIs; keeps related ROIs of a sequence
/// and the frames of a kinetic ROI in step; answers the windows' questions (name lists, selection,
/// properties) and tells them about changes through its signals, which are connected by textual
/// signature. The operations live in one source file per concern: records, creation, drawing
/// gestures and placement, changes and removal, properties and associations, master backgrounds,
/// copies and the clipboard, labels and masks, mouse and drawing.

#include "hxcore_export.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <list>
#include <string>

class CHXSDataset;
class CHXSImageView;
class CILImage;
class CPLClickInfo;
class CROIBase;
class CROILabel;
class HXSFutureBkgMessageBox;
class QOpenGLWidget;
class GLUquadric;
struct tagContourTraceInfo;

/// One ROI name and its index, the sort key of the name lists.
struct tagROINames {
    QString strName;
    long lIndex = 0;
};

/// Sorts \a pNames (ascending index) by exchanging entries i < j at once whenever j's index is
/// smaller; entries of equal index end in the order this exchange leaves them.
HXCORE_EXPORT void sortROINames(tagROINames* pNames, int nCount);

class HXCORE_EXPORT CROIManager : public QObject {
    Q_OBJECT

public:
    explicit CROIManager(CHXSDataset* pDataset);
    ~CROIManager() override;

    static const QString NONE_STRING;

    // ---- Dialog hooks ---------------------------------------------------------------------------
    /// Shows an information box (title, text); the default uses CHXSMessageBox without a parent.
    using InformationHook = std::function<void(const QString&, const QString&)>;
    /// Runs the filled background-conflict dialog modally and gives its result (0 rejected).
    using FutureBkgDialogHook = std::function<int(HXSFutureBkgMessageBox*)>;
    /// Replaces the hooks (tests answer the boxes); an empty hook restores the default.
    static void setInformationHook(InformationHook hook);
    static void setFutureBkgDialogHook(FutureBkgDialogHook hook);

    // ---- Owner, view and state ------------------------------------------------------------------
    CHXSDataset* getDataset() const { return m_pDataset; }
    void setParent(CHXSDataset* pDataset) { m_pDataset = pDataset; }
    CHXSDataset* getParent() const { return m_pDataset; }
    void setImageView(CHXSImageView* pView) { m_pImageView = pView; }
    CHXSImageView* getImageView() const { return m_pImageView; }
    double getCmPerPixel();
    void setApplyToSequence(bool bApply) { m_bApplyToSequence = bApply; }
    bool getApplyToSequence() const { return m_bApplyToSequence; }
    /// For a dataset of a sequence the apply-to-sequence flag; otherwise the flag only when
    /// \a bKinetic is set and the dataset is kinetic.
    bool isApplyToSequence(bool bKinetic);
    bool areROIsChanged() const { return m_bROIsChanged; }
    /// Sets the ROIs-changed flag; true also marks the dataset modified.
    void setROIsChanged(bool bChanged);
    /// Marks a pending change of the selected ROI, consumed by signalROIModifiedEvent.
    void setROIModified(bool bModified) { m_bROIModified = bModified; }
    bool isROIModified() const { return m_bROIModified; }
    void setRotation() { m_bRotation = true; }
    void setResize() { m_bRotation = false; }
    bool getRotation() const { return m_bRotation; }

    // ---- Kind tests and lists ---------------------------------------------------------------------
    bool isSubjectROI(CROIBase* pROI) const;
    bool isBkgROI(CROIBase* pROI) const;
    bool isContourROI(CROIBase* pROI) const;
    bool isGridROI(CROIBase* pROI) const;
    bool isMirrorROI(CROIBase* pROI) const;
    bool isCircleROI(CROIBase* pROI) const;
    bool isSquareROI(CROIBase* pROI) const;
    /// A non-null ROI whose code masked with 0xF0000000 is 0x10000000.
    bool isMeasurementROI(CROIBase* pROI) const;
    bool isContourROISelected() const;
    int roiCount() const { return m_oROIObjectList.count(); }
    int getSubjectROICount() const;
    QList<CROIBase*> getROIObjectList() const { return m_oROIObjectList; }
    QMap<QString, QMap<int, CROIBase*>> getKineticROIObjectList() const { return m_oKineticROIObjectList; }
    /// The first ROI of exactly that name; \a pROI is left unchanged when there is none.
    void getROI(QString strName, CROIBase*& pROI);
    /// Appends the first ROI of each name (names without an ROI are skipped).
    void getROIs(const QStringList& lstNames, QList<CROIBase*>& lstROIs);
    void getROIByLabelName(const QString& strLabel, CROIBase*& pROI);
    void getROIsByLabelName(const QStringList& lstLabels, QList<CROIBase*>& lstROIs);
    /// Appends the indexes of the ROIs of the kind of \a lType; true when the list is not empty.
    bool getExistingROIIndices(long lType, QList<long>* pIndices);
    // Name lists: each empties the list and fills it, sorted by index.
    void getAllROINames(QStringList* pNames);
    void getAllMeasurementROINames(QStringList* pNames);
    void getAllMeasurementROINamesExceptGridROI(QStringList* pNames);
    void getAllSubjectROINames(QStringList* pNames);
    void getAllBkgROINames(QStringList* pNames);
    /// The same for callers that hold the list itself.
    void getAllBkgROINames(QStringList& lstNames) { getAllBkgROINames(&lstNames); }
    void getAllKineticMeasurementROINames(QStringList* pNames);
    /// Appends the mirror ROI names, sorted by index; the list is not emptied first.
    void getAllMirrorROINames(QStringList* pNames);

    // ---- Selection --------------------------------------------------------------------------------
    /// Unless adding, deselects every ROI and label; then selects \a pROI and makes it current.
    void selectROI(CROIBase* pROI, bool bAdd);
    /// Selects the first ROI of that name (ignoring case), keeping the earlier selection.
    void selectObject(QString strName);
    void selectAllObjects();
    void deselectAllObjects();
    void deselectAllLabels();
    void getSelectedROIs(QList<CROIBase*>* pList);
    int getSelectedROICount() const;
    CROIBase* getSelectedROI() const { return m_pSelectedROI; }
    bool getROISelected() const { return m_pSelectedROI != nullptr; }
    bool isSubjectROISelected() const;
    bool isBkgROISelected() const;
    bool isMeasurementROISelected() const;
    bool isMirrorROISelected() const;
    CROIBase* findROIObject(long lName);
    CROILabel* findROILabel(long lName);
    QString getSelectedROILabelText() const;
    QString getSelectedROIsAssociatedSubID() const;

    // ---- Drawing, picking, mouse and keys ---------------------------------------------------------
    // Positions are window pixels with y from the bottom. The image-view forms read the geometry
    // from the manager's view; the thumbnail forms receive the thumbnail's quadric, image
    // rectangle (x, y, width, height), zoom coordinates (left, top, right, bottom) and widget.
    /// Draws the ROIs (bit 0x1000000 of \a lFlags: the selection handles; bit 0x10000000: the
    /// labels) under their picking names in the current OpenGL context.
    void drawROIObjects(QVector<double> vecScale, QVector<double> vecZoom, GLUquadric* pQuadric, HXSCORD sImageRect,
                        HXSCORD sZoom, QOpenGLWidget* pWidget, long lFlags, unsigned int nRenderMode);
    /// The four corner points of a selected ROI, 7 pixels wide (names 1000000 to 1000003 when
    /// picking).
    void drawSelectionHandle(CROIBase* pROI, unsigned int nRenderMode);
    /// Picks at (x, y): the last name hit (a label over an ROI, a handle over its ROI); false when
    /// nothing was hit.
    bool processSelection(int x, int y, long& lName);
    bool processSelection(int x, int y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                          QOpenGLWidget* pWidget, long& lName);
    /// A press: picks and selects a handle, a label or an ROI (added to the selection with
    /// \a bAdd); a press of kind 1 selects without starting a drag. True when something was hit.
    bool roiLeftMouseDown(double x, double y, int nPressKind, bool bAdd);
    bool roiLeftMouseDown(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                          QOpenGLWidget* pWidget, int nPressKind, bool bAdd);
    /// Drags the handle, label or selected ROIs; without a drag only the cursor follows the
    /// pointer. \a nRedraw is set when the view should redraw.
    bool roiLeftMouseMove(double x, double y, int& nRedraw);
    bool roiLeftMouseMove(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                          QOpenGLWidget* pWidget, int& nRedraw);
    /// Ends a drag with one modification event; a release after a press on nothing clears the
    /// selection. True when the press hit nothing.
    bool roiLeftMouseUp(double x, double y, int nUnused);
    bool roiLeftMouseUp(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                        QOpenGLWidget* pWidget, int nUnused);
    /// Selects what lies under the pointer without a drag; true when an ROI or handle was hit.
    bool roiRightMouseDown(double x, double y, int nUnused);
    bool roiRightMouseDown(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                           QOpenGLWidget* pWidget, int nUnused);
    bool roiRightMouseUp(double x, double y, int nUnused);
    /// Opens the properties of the selected ROI; always true.
    bool roiLeftDoubleClick(double x, double y);
    /// Moves the selected ROIs by an arrow key ("Left", "Right", "Up", any other name down): 2
    /// units, 1 with Shift. False at the first position-locked ROI.
    bool roiKeyPress(QString strKey);
    void showROIPropertiesDialog();
    void moveROILabels(double dX, double dY);
    /// Rotates the selected ROI by the angle the pointer turned about its centre (window
    /// positions); stops at plus or minus 180 degrees. False when nothing turns or at the limit.
    bool rotateROIObject(double dLastX, double dLastY, double dX, double dY);
    /// Moves the dragged corner of the selected ROI by (dX, dY), the opposite corner staying.
    void resizeROIObject(double dX, double dY);
    /// Moves every selected ROI that is not position-locked and passes it to the sequence.
    void moveROIObject(double dX, double dY);
    /// Moves the selected ROIs of this dataset only.
    void moveROISelectedObjects(double dX, double dY);
    void moveSeqViewROIRelatedObjects(double dX, double dY);
    /// The cursor of the view for what lies under the pointer (a name 0 leaves it).
    void changeMouseCursor(long lName, bool bPositionLocked, bool bSizeLocked);
    /// Ends a label drag: the label's direction and length follow where it was dropped.
    void updateROILabelLength();

    // ---- Records ------------------------------------------------------------------------------------
    /// Writes every ROI into the record's "ROIs" (and, for a kinetic dataset, "Kinetic ROIs")
    /// section, replacing what they held. Saving changes no ROI.
    void saveROIData(CPLClickInfo* pRecord);
    /// Parses one entry (key = ROI name, value = "key=value;" fields) into a new record; a record
    /// that cannot give an ROI (unknown shape, a bad chain code) is skipped and logged; an unknown
    /// kind text gives an ROI of no kind.
    void loadROIData(QString strKey, QString strValue);
    QList<tagROIInfo*>* getCreatedROIInfoList() { return &m_oCreatedROIInfoList; }
    void clearROIInfoList();
    static long getROIType(QString strKind, QString strShape);
    static void getROIShape(long lType, QString& strKind, QString& strShape);
    static void getGridRowCols(long lType, int& nColumns, int& nRows);
    void initROIInfo(tagROIInfo& sInfo);
    /// A new ROI object built from the record (converted from record pixels on a copy); the caller
    /// owns it; null for a record that gives no ROI.
    CROIBase* createROIFromInfo(tagROIInfo* pInfo);

    // ---- Creation ---------------------------------------------------------------------------------
    /// A new, default-built ROI of the record's shape; null for an unknown shape.
    CROIBase* createROI(tagROIInfo* pInfo);
    /// Adds a copy of another manager's ROI under its name and index; no signal.
    bool createROI(CROIBase* pROI);
    /// A copy of the ROI's shape class whose label belongs to the copy; the caller owns it.
    static CROIBase* copyObject(CROIBase* pROI);
    /// Creates ROIs from records (converted from record pixels on copies).
    void createROIFromFile(QList<tagROIInfo*>* pList, bool bWholeSequence, bool bSizeInObjectUnits);
    void updateROIObjectProps(CROIBase* pROI, tagROIInfo* pInfo);
    bool chooseNextAvailableIndex(long lType, long& lIndex);
    bool chooseNextAvailableIndexInSequence(long lType, long& lIndex);
    void doAssociationWithMasterBkgROI(QList<CROIBase*>* pList);
    void doSubjectROIAssociation(QList<CROIBase*>* pList);
    void createROIsInSequence(QList<CROIBase*> lstROIs);
    void signalROICreateEvent();
    void selectLastCreatedROI();

    // ---- Creation by drawing, placement and automatic ROIs ----------------------------------------
    void createFreeHandCircleRectROI(long lType, double dX1, double dY1, double dX2, double dY2);
    void createFreeHandContourROI(long lType, QList<Coord2d> lstPoints);
    static void findContourCenter(const QList<Coord2d>& lstPoints, double* pdX, double* pdY);
    void createMultipleROI(long lType, int nCount, QVector<double> vecRatio, HXSCORD sZoom, double dToolZoom,
                           HXSCORD sImageRect);
    bool offsetROIXcYcForExistingROIs(double& dXc, double& dYc, double& dWidth, double& dHeight);
    bool createAutoROI(tagROIInfo* pInfo, tagContourTraceInfo* pTrace);
    /// The overlap tolerance and step of the placement, shared by every manager.
    static double incFactor1();
    static double incFactor2();
    static void resetPlacementFactors();

    // ---- Changes, removal and order ------------------------------------------------------------
    void updateROIsInSequence();
    void updateROIInSequence(CROIBase* pROI);
    void signalROIModifiedEvent(bool bInvalidateMeasurement, bool bReassociate);
    /// Marks the ROI (null: every ROI) dirty and empties its measured text.
    void setMeasurementInvalid(CROIBase* pROI);
    /// Marks every ROI whose code holds all bits of \a lType dirty and empties its measured text.
    void setMeasurementInvalid(long lType);
    void removeROIObject();
    void removeROIObject(QString* pstrName, bool bSelected);
    void removeROI(CROIBase* pROI);
    bool removeSubROIAssociation(CROIBase* pROI);
    void resetSubAssociation(CROIBase* pROI);
    void resetBkgAssociation(CROIBase* pROI);
    /// With \a bWhole the ROI and all its frames go; otherwise only the frame shown, whose place
    /// the ROI keeps with a zero-size placeholder.
    void deleteROIFromKineticDataset(CROIBase* pROI, bool bWhole);
    void deleteROIsInSequence(QStringList lstNames);
    /// Takes one ROI out of the dataset: out of every frame of kinetic data (the view redrawn),
    /// otherwise out of the list and the same-named ROIs of the sequence's other members.
    void takeOutROI(CROIBase* pROI);
    void signalROIDeleteEvent();
    CROIBase* replaceROIObject(CROIBase* pOld, CROIBase* pNew);
    void removeAllROIObjects();
    void clearAllLists();
    void clearROIObjectList();
    /// Replaces the frame table of a kinetic ROI; an empty table removes the name. The manager
    /// owns the per-frame ROIs.
    void setKineticROIsFor(const QString& strName, const QMap<int, CROIBase*>& mapFrames);
    void refreshImageView(CHXSDataset* pDataset = nullptr);
    bool isSortedROIs();
    void sortROIObjectsFromLeftToRight();

    // ---- Properties of the selected ROI -------------------------------------------------------
    void getSelectedROIProps(tagROIInfo* pInfo);
    void updateSelectedROIProps(CROIBase* pROI, tagROIInfo* pInfo);
    void getROILockStatus(bool& bPosition, bool& bSize);
    void setLabelText(QString strText);
    void setLockPosition(bool bLock);
    void setLockSize(bool bLock);
    void setRotationAngle(double dAngle);
    void setCenterXPosition(double dX);
    void setCenterYPosition(double dY);
    void setROIWidth(double dWidth);
    void setROIHeight(double dHeight);
    void setLineWidth(double dWidth);
    void setLineColor(QColor oColor);

    // ---- Subject and background associations --------------------------------------------------
    void setSubROI(QString& strName);
    void getSubjectROIDetails(QString strName, QString& strID, QString& strLabel);
    void setSubROIID(QString& strID);
    void setSubClickNumber(QString& strValue);
    void setAssociatedSubROIID(QString& strValue);
    void setAssociatedSubLabel(QString& strValue);
    void setBkgClickNumber(QString& strValue);
    void setBkgROI(QString& strName);
    void setBkgAssociation(CROIBase* pROI, QString strClick, QString strName);
    void setSubAssociation(CROIBase* pROI, QString strClick, QString strName, QString strID, QString strLabel);
    bool checkObjectPointsContainment(CROIBase* pOuter, CROIBase* pInner);
    void updateSubROIAssociation(CROIBase* pSubject, CROIBase* pROI, bool bInside);
    void updateROIToolPalette();
    void updateROIPropertiesWnd();
    void updateROISaveButtonState();

    // ---- Master backgrounds ------------------------------------------------------------------------
    /// Type 1 colour (0.78, 0.78, 0.3), type 2 (1, 1, 0), any other value type 0 and (1, 0, 0).
    static void setMasterBackground(CROIBase* pROI, int eType);
    static void resetMasterBackground(CROIBase* pROI);
    bool getClickMasterBackground(QString& strClick, QString& strName);
    bool getSequenceMasterBackground(QString& strClick, QString& strName);
    void resetMasterBkgInCurrentClick(bool bAll);
    void resetMasterBkgInSequence(bool bClickMasters, bool bSequenceMasters);
    void onUseThisBkgForFutureROIs(bool& bUse, bool& bThisWindowOnly);
    /// The background level (mean of the master background's record) a new automatic ROI at the
    /// image pixel (x column, y row) would get; 0 without one.
    double getROIBkgForNewROIAtXY(CHXSDataset* pDataset, double dX, double dY, QString& strClick, QString& strName);
    static bool checkForPointInRect(double dX, double dY, const double* pdCorners);

    // ---- Copies, clipboard and sequences -------------------------------------------------------
    CROIBase* copyROIObject();
    void copyAllROIObjects();
    static void clearROIClipboardList();
    static void addROIToClipboard(CROIBase* pROI);
    static QList<CROIBase*> getROIClipboardList();
    static bool getROIClipboardStatus();
    static int getCopiedROIListCount();
    CROIBase* createROICopy();
    void pasteROIObject(bool bOffset);
    CROIBase* pasteObject(CROIBase* pSource, bool bOffset);
    void duplicateROIObject();
    ESTATUS copyROIsToDataset(CHXSDataset* pSource, QStringList lstNames);
    void copyROIToSequence();
    void copyAllROIsToSequence();
    void pasteROIsToSequence();
    void duplicateROIsInSequence();
    void removeAllSpecificROIs(long lType);
    void removeAllSpecificROIsInSequence(long lType);
    void addLabelToCurrentSessionList(QString strLabel);
    void clearSessionLists();
    void removeCurrentSessionROIs();
    bool isOnlyCurrentsessionRoiCreated(QString strName) const;
    QStringList getCrtSessionAutoROILabelList() const { return m_oCurrentSessionLabelList; }

    // ---- Copies in image pixels ----------------------------------------------------------------
    void convertObjectToImageCoords(CROIBase*& pROI);
    void getROIObjectListCopyInImageCoords(QList<CROIBase*>* pList);
    void getCurrentFrameROIObjectListCopyInImageCoords(QList<CROIBase*>* pList);
    void getKineticROIObjectCopyInImageCoords(QList<CROIBase*>* pList, int nFrame, QString strName);
    void getKineticROIObjectListCopyInImageCoords(QMap<int, CROIBase*>* pMap, QString strName);

    // ---- Labels, chip IDs, colours and masks ---------------------------------------------------
    void labelSubjectROIsWithImportedScannedChipIDs(std::list<std::string>& lstIDs);
    bool getROITagsVisible();
    void setROITagsVisible(bool bVisible);
    bool getSelectedROITagsVisible() const;
    void setSelectedROITagsVisible(bool bVisible);
    void setRelatedROITagsVisible(bool bVisible);
    bool roiKeyPressOnSeqView(QString strKey, HXSCORD sUnused, HXSCORD sBounds);
    void updateROILineColor();
    /// Shortens (dx, dy) so that the ROI's corner box stays in the visible area of the view; a
    /// contour that would cross is not moved in that direction. False for a null ROI.
    bool constrainROIMove(CROIBase* pROI, double* pdX, double* pdY);
    /// The same against the corners a (left, top) and b (right, bottom) given as (x1, y1, x2, y2).
    bool constrainROIMove(CROIBase* pROI, double* pdX, double* pdY, HXSCORD sUnused, HXSCORD sBounds);
    /// Multiplies \a pImage by the mask of the named ROI ("All ROIs": every measurement ROI); an
    /// image for which nothing can be drawn stays as it is.
    void createROIMaskedImage(QString strName, CILImage* pImage);
    /// Sets to 1 every pixel of \a pMask (\a nWidth x \a nHeight, rows of nWidth) inside the ROI
    /// given in image pixels; other pixels keep their value. Instantiated for the five pixel types.
    template <typename T>
    static void setROIMaskImage_Core_tmpl(CROIBase* pROI, T* pMask, int nWidth, int nHeight);

public slots:
    void loadKineticROIData();
    void onZoomFactorChanged() {}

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

private slots:
    void flushRemovedROIs();

private:
    friend class CROIManagerTestAccess;

    // Records and names.
    /// The record of \a pROI; its label is that of \a pLabelOwner when given (the ROI on show of a
    /// kinetic ROI, whose label the user edits, for each of its frames).
    QString recordString(CROIBase* pROI, CROIBase* pLabelOwner = nullptr);
    CROIBase* buildROIFromRecord(tagROIInfo& sInfo, bool bSizeInObjectUnits, bool bKeepRecordIndex);
    bool rebuildContour(CROIBase* pROI, const tagROIInfo& sInfo);
    /// Name, index and object id of a new ROI of \a lType with index \a lIndex.
    void nameROI(CROIBase* pROI, long lType, long lIndex);
    /// True when another ROI of the list has \a strName ignoring case.
    bool isNameTaken(const QString& strName, const CROIBase* pExcept) const;
    void finishNewROI(CROIBase* pROI, tagROIInfo* pInfo, bool bKeepThreshold);
    int currentFrameKey() const;
    void emitDeletion();
    // Ownership of ROIs taken out of the list or the kinetic table.
    void releaseROI(CROIBase* pROI);
    bool isHeld(CROIBase* pROI) const;
    void moveOffExisting(CROIBase* pROI);
    static void informUser(const QString& strText);

    // Mouse handling shared by the image view and the thumbnails.
    struct ViewGeometry {
        QVector<double> vecScale{1.0, 1.0};
        QVector<double> vecZoom{1.0, 1.0};
        GLUquadric* pQuadric = nullptr;
        HXSCORD sImageRect;
        HXSCORD sZoom;
        QOpenGLWidget* pWidget = nullptr;
        bool bThumbnail = false;
    };
    ViewGeometry imageViewGeometry() const;
    static ViewGeometry thumbnailGeometry(GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                          QOpenGLWidget* pWidget);
    bool pickAt(int x, int y, const ViewGeometry& g, long& lName);
    bool pressAt(double x, double y, const ViewGeometry& g, int nPressKind, bool bAdd);
    bool dragTo(double x, double y, const ViewGeometry& g, int& nRedraw);
    bool releaseAt(double x, double y, const ViewGeometry& g);
    bool rightPressAt(double x, double y, const ViewGeometry& g);
    void hoverCursor(long lName, const ViewGeometry& g);
    void setViewCursor(long lName, bool bPositionLocked, bool bSizeLocked, QOpenGLWidget* pWidget);
    /// 0 when the ROI does not turn, 1 when it turned, 2 when it stopped at plus or minus 180.
    int rotateBy(const ViewGeometry& g, double dLastX, double dLastY, double dX, double dY);
    void resizeBy(const ViewGeometry& g, double dX, double dY);
    void finishLabelDrag(const ViewGeometry& g);
    void clearSelectionState();

    QList<CROIBase*> m_oROIObjectList;
    QList<tagROIInfo*> m_oCreatedROIInfoList;
    QList<tagROIInfo*> m_oKineticROIInfoList;
    QMap<QString, QMap<int, CROIBase*>> m_oKineticROIObjectList;
    QSet<CROIBase*> m_setRemovedROIs;
    bool m_bFlushQueued = false;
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

    static QList<CROIBase*> m_oCopiedROIList;
};

