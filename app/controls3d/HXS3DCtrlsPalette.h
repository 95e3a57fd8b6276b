#pragma once
/// \brief The "3D Optical Tools" palette (`CHXS3DCtrlsPalette`) of the tool palette: how the
/// active sequence window's 3D scene draws its subject surface, sources, voxels and organs, the
/// photon density maps on the surface, the voxel threshold and colour scale, the organ atlases
/// and their fit, the measured sources and their export.
///
/// The palette keeps no scene state of its own: the active data window sends its 3D controls
/// record (through the tool palette) and the refresh operations show it with the signals of the
/// controls blocked; every user action goes to the active data window, which changes its scene
/// and its record and sends the record back.
///
/// The work is split by concern: construction and wiring (HXS3DCtrlsPalette.cpp), refresh
/// (…Refresh.cpp), display handlers (…Display.cpp), organ atlases (…Organs.cpp), photon density
/// maps and the volume measurement (…Maps.cpp), sources and voxels (…Sources.cpp) and the
/// measured-sources table (…MeasuredSources.cpp).

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/HXSTypes.h"

#include "ui_CHXS3DCtrlsPalette.h"

#include <QColorDialog>
#include <QDialog>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <GL/gl.h>

#include <functional>

class C3DSGManager;
class CHXSPalettePixmapView;
class CHXSSequenceDataset;
class CHXSSortingTable;
class QAction;
class QMenu;
class QMutex;
class QTableWidgetItem;

class CHXS3DCtrlsPalette : public QDialog, public Ui::CHXS3DCtrlsPalette {
    Q_OBJECT

public:
    CHXS3DCtrlsPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXS3DCtrlsPalette() override;

    /// The data window whose organ table and measurement the palette shows (may be null).
    CHXSSequenceWindow* getSequenceWindow() const { return m_pSequenceWindow; }
    /// The organ database whose organs are in the scene (null when none).
    QString selectedOrganDatabase() const { return m_strOrganDB; }
    /// The last volume measurement shown.
    const S3DVolMeasurement& volumeMeasurement() const { return m_sVolMeasurement; }
    CHXSPalettePixmapView* colorBarView() const { return m_pColorBarView; }
    CHXSPalettePixmapView* pdColorBarView() const { return m_pPDColorBarView; }
    /// The colour picker of the two colour buttons (parented to the main window).
    QColorDialog* colorDialog() const { return m_pColorDialog.data(); }

    void updateOrganDatabaseListNow(bool bWithSequence) { updateOrganDatabaseList(bWithSequence); }
    void updateColorMapLabel(S3DControls* pControls);
    void updateSyncButtons(bool bEnable);
    void restoreOrganDatabaseList(int nIndex);
    void lockCurrentData(bool bLock);
    ESTATUS fitMouseAtlas(int nFull);
    ESTATUS fit3DMouseAtlas(C3DSGManager* pManager, int nFull);
    void processVoxels(int nBinning, int nSmoothing);
    /// Writes the measured-sources table (header, every row, voxel count) with the separator.
    bool writeMeasuredSourcesToFile(QString strSeparator, QString strFileName);
    /// The text of the measured-sources table for the separator; only selected rows when asked.
    QString measuredSourcesText(const QString& strSeparator, bool bSelectedOnly) const;

signals:
    void updateLoadingStatus(CHXSSortingTable* pTable, QString strDatabase);
    void update3DTools(S3DControls* pControls);

public slots:
    virtual bool setStatus(S3DControls* pControls);
    virtual void update3DVolumeStatus(S3DControls* pControls);
    virtual void update3DMeshStatus(S3DControls* pControls);
    virtual void update3DVolumeThresholdGroupBox(S3DControls* pControls);
    virtual void update3DVolumeColorTableGroupBox(S3DControls* pControls);
    virtual bool removeOrganFolders();
    virtual bool extractAllFiles(QString strArchive, QString strTargetFolder);
    virtual void update3DPDMapStatus(S3DControls* pControls);
    virtual bool getPDMapClrBarData(SPDMapPaletteData* pData);
    virtual void onSurfaceOpacitySliderChanged(int nValue);
    virtual void onChangeIntensitySliderValue(int nValue);
    virtual void onSelChangeColorTableCombo(int nIndex);
    virtual void onClickReverseCheckBox();
    virtual void onClickLogrithmicScaleCheckBox();
    virtual void onReleaseIntensitySpinBox(double dValue);
    virtual void onChangeColorBarMinSliderValue(int nValue);
    virtual void onReleaseColorBarMinSpinBox(double dValue);
    virtual void onReleasePaletteMaxSpinBox(double dValue);
    virtual void onReleasePaletteMinSpinBox(double dValue);
    virtual void onToggleThresholdCheckBox(bool bOn);
    virtual void onSelChangeVoxelTypeCombo(int nIndex);
    virtual void onSelectDrawSurfaceVertices();
    virtual void onSelectDrawSurfaceWireFrame();
    virtual void onSelectDrawSurfaceSolid();
    virtual void onSelectDrawSurfaceSolidWireFrame();
    virtual void onSelectDrawSourceVertices();
    virtual void onSelectDrawSourceWireFrame();
    virtual void onSelectDrawSourceSolid();
    virtual void onSelectDrawSourceSolidWireFrame();
    virtual void onSelectDrawOrganVertices();
    virtual void onSelectDrawOrganWireFrame();
    virtual void onSelectDrawOrganSolid();
    virtual void onSelectDrawOrganSolidWireFrame();
    virtual void onSelectShadeSurfaceBox();
    virtual void onSelectShadeSurfaceSmoothSolid();
    virtual void onSelectShadeSurfaceLIT();
    virtual void onSelectShadeSurfaceSmoothLIT();
    virtual void onSelectShadeSourceBox();
    virtual void onSelectShadeSourceSmoothSolid();
    virtual void onSelectShadeSourceLIT();
    virtual void onSelectShadeSourceSmoothLIT();
    virtual void onSelectShadeOrganBox();
    virtual void onSelectShadeOrganSmoothSolid();
    virtual void onSelectShadeOrganLIT();
    virtual void onSelectShadeOrganSmoothLIT();
    virtual void update3DToolButtonsStatus(S3DControls* pControls);
    virtual void onVolumeMIPButtonToggled(bool bOn);
    virtual void onVolumeButtonGroupToggled(bool bOn);
    virtual void onSourceSurfaceButtonToggled(bool bOn);
    virtual void onMeshButtonGroupToggled(bool bOn);
    virtual void onIntensitySliderMoved(int nValue);
    virtual void updateOrganDatabaseList(bool bWithSequence);
    virtual ESTATUS onClickLoadToScene();
    virtual void onSelectOrganDatabase(int nIndex);
    virtual void onSelectOrganDatabase(QString& strName, QMutex& oMutex);
    virtual void onClickSelectAll();
    virtual void onSelectOrganMesh(QTableWidgetItem* pItem);
    virtual void onTransformToolButtonClicked();
    virtual void onClickDeselectAll();
    virtual void onOrgansButtonGroupToggled(bool bOn);
    virtual void onResetTransfButtonClicked();
    virtual void onPhotonDensityMapSelectionChanged(int nIndex);
    virtual void onClickPhotonDensityMap();
    virtual void onChangePDMapMaxSlider(int nValue);
    virtual void onChangePDMapMaxSB(double dValue);
    virtual void onChangePDMapClrBar(int nIndex);
    virtual void onClickPDMapClrBarReverse();
    virtual void onClickPDMapClrBarLogScale();
    virtual void updatePDColorMapLabel();
    virtual void onPhDensityGroupToggled(bool bOn);
    virtual void onChangeOrganOpacitySlider(int nValue);
    virtual void onReleaseOrganOpacitySB();
    virtual void onTogglePDMapsThreshold(bool bOn);
    virtual void onClickOrganFitBtn(int nFull);
    virtual void onClickRigidRegistration();
    virtual void onClickFullRegistration();
    virtual void sourceColorspanSliderChanged(int nLower, int nUpper);
    virtual void surfacePDColorspanSliderChanged(int nLower, int nUpper);
    virtual void onSourceOpacitySliderChanged(int nValue);
    virtual void onSourceSurfaceOpacitySliderChanged(int nValue);
    virtual void updateColorTable();
    virtual void onVoxelSizeChanged(int nIndex);
    virtual void onVoxelSizeChanged(const QString& strText);
    virtual void onSmoothingValueChanged(int nIndex);
    virtual void onSmoothingValueChanged(const QString& strText);
    virtual void onCurrentSourceChanged(const QString& strName);
    virtual void onDeleteSourceButtonClicked();
    virtual void onResetSmoothing();
    virtual void onResetVoxelBinning();
    virtual void onResetPaletteBtnClicked();
    virtual void onSurfaceColorSettingClicked();
    virtual void updateSurfaceColorButton();
    virtual void onSignalUpdate3DToolsPalette(SSpKeyFrameAttributes oFrame, bool bEnd);

    void update3DPDMapStatus(const S3DToolsPDMapData* pData);
    void update3DVolumeMeasurementStatus(S3DVolMeasurement* pMeasurement);
    void update3DOrgansTabControls(S3DControls* pControls);
    void onSequenceRemoved(CHXSSequenceDataset* pSequence);
    void onClickSyncSlicePlanesToCOMButton();
    void onClickExportMeasuredVoxels();
    void onCenterOfMassChanged();
    void updatePixmap(QString strOrgan, GLfloat* pColor);
    void onUpdateOrganVisibilityMap();
    void onTransformObjectChanged(QString strObject);
    void onResetColorScaleToAggregatedMaxmin();
    void onResetColorScaleToLocalMaxmin();
    void onApplyColorScaleToAllOtherSequence();

protected slots:
    virtual void languageChange();
    void updateColorMapLabel();
    void onMenuCopyClicked();
    void onMenuSelectAllClicked();
    void onMenuExportResultsClicked();

protected:
    bool event(QEvent* pEvent) override;

private:
    void init();
    void createActions();
    QMenu* buildStyleMenu(QToolButton* pButton, const char* const* pszIcons, const char* const* pszSlots);
    /// Runs a drawing or shading operation of the active window on an object and shows its icon.
    void applyStyle(void (CHXSChildWindow::*pOperation)(bool, QString), const QString& strObject,
                    const char* pszIcon, QToolButton* pButton);
    void setPaletteColorBar(CHXSPalettePixmapView* pView, int nType, bool bReversed);
    /// Appends a checkable row per organ entry of an atlas, checked as \a isChecked says.
    void addOrganRows(const QStringList& oEntries, const std::function<bool(const QString&)>& isChecked);
    bool showOrganListState(bool bListed, const QStringList& oNames);
    /// Select All / Deselect All: every row checked or unchecked, and shown or hidden in the scene
    /// when the listed organs are those in it.
    void setAllOrgansShown(QToolButton* pOwnButton, bool bShow);

    CHXSSequenceWindow* m_pSequenceWindow = nullptr;
    QMap<QString, QString> m_oOrganDBPathMap;
    QMap<QString, QPixmap> m_oOrganPixmapMap;
    CHXSPalettePixmapView* m_pColorBarView = nullptr;
    CHXSPalettePixmapView* m_pPDColorBarView = nullptr;
    QMenu* m_pShadeSurfaceMenu = nullptr;
    QMenu* m_pShadeSourceMenu = nullptr;
    QMenu* m_pShadeOrganMenu = nullptr;
    QMenu* m_pDrawSurfaceMenu = nullptr;
    QMenu* m_pDrawSourceMenu = nullptr;
    QMenu* m_pDrawOrganMenu = nullptr;
    QStringList m_oOrganDBNames;
    QString m_strOrganDB;
    bool m_bOrgansLoaded = false;
    bool m_bOrganDBFromRecord = false;
    S3DVolMeasurement m_sVolMeasurement;
    QColor m_oSurfaceColor;
    /// Held by pointer: it is a child of the main window, which may delete it first.
    QPointer<QColorDialog> m_pColorDialog;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pSelectAllAction = nullptr;
    QAction* m_pExportResultsAction = nullptr;
    QString m_strFitOrganDB;
    QStringList m_oFitCheckedOrgans;
};
