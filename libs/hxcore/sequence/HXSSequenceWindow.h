#pragma once
/// \brief The data window of one sequence (`CHXSSequenceWindow`).
///
/// The workspace creates one sequence window per loaded sequence and records the pair in the
/// class-wide map from sequence to window, which `getSequenceWindow` reads; the window removes its
/// pair when it is destroyed. The window owns its sequence and the sequence's datasets. It shows
/// the sequence by its name and lists the sequence's datasets; the image windows of its datasets
/// are opened from it. An image window of one of its datasets is only hidden when the user closes
/// it, until the sequence window itself closes.

#include "hxcore_export.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/common/HXSTypes.h"

#include <QMap>
#include <QString>

class CHXSDataset;
class CHXSSequenceDataset;
class QListWidget;

class HXCORE_EXPORT CHXSSequenceWindow : public CHXSChildWindow {
    Q_OBJECT

public:
    CHXSSequenceWindow(CHXSSequenceDataset* pSequence, QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSSequenceWindow() override;

    // ---- Registry -----------------------------------------------------------------------------
    /// The window registered for the sequence, or null (also for a null sequence).
    static CHXSSequenceWindow* getSequenceWindow(CHXSSequenceDataset* pSequence);
    static QMap<CHXSSequenceDataset*, CHXSSequenceWindow*>& getSequenceDatasetWndMap() { return m_oSeqDatasetWindowMap; }
    /// Open image windows of the datasets of all sequences; with \a bVisibleOnly those not hidden.
    static int getImageWindowCount(bool bVisibleOnly);
    /// Class-wide map from sequence to the window that shows it; the workspace fills it.
    static QMap<CHXSSequenceDataset*, CHXSSequenceWindow*> m_oSeqDatasetWindowMap;

    // ---- Window ---------------------------------------------------------------------------------
    bool getIsSequenceWindow() const override { return true; }
    CHXSSequenceDataset* getSequenceDataset() override { return m_pSequence; }
    QString getWindowCaption();
    void set3DSceneOnlySequence(bool bOnly) { m_b3DSceneOnly = bOnly; }
    bool is3DSceneOnlySequence() const { return m_b3DSceneOnly; }
    /// Text of the current tab; empty without tabs.
    QString getCurrentTabName() const { return QString(); }
    void removeTabWidget(const QString& strTabName);
    void show3DView() {}
    void updateForVexaDataset() {}
    void populateExportMenu() {}
    void updateSequenceView();
    void updateSequenceUnit() {}
    void setROIToolStates() {}
    void updateDatabase() { emit signalUpdateDatabase(); }
    void onCheckLensDistortionStatus() {}
    void updateCorrectionsFiltersToolsStates() {}
    void updateCurrentSettingsToAllImages(bool) {}
    void addThumbnailImage(CHXSDataset* pDataset);
    QString getUnitsType() const { return QString(); }
    bool checkUnitsTypes(const QString&) const { return false; }
    void changeSeqWindowUnit(tag_edisplayunit eUnit);
    /// Brings the image window of a dataset of the sequence forward: 0, 24 when the sequence has no
    /// dataset of that click number.
    ESTATUS displayChildWindow(const QString& strClickNumber, bool bFlag);
    /// The image windows of the sequence's datasets are hidden with the window.
    void onClickHideButton();

signals:
    void showPalettes(bool bShow, bool bAll);
    void updateToolPalette();
    void exportGraphics();
    void setActive(CHXSChildWindow* pWindow);
    void clickMesurementWndRefreshButton();
    void signalUpdateDatabase();
    void signalSeqWndDatasetChanged(CHXSSequenceDataset* pSequence);
    void signalSeqWndDatasetRemoved(CHXSSequenceDataset* pSequence);
    void hideImgWnd(CHXSDataset* pDataset);
    void signalOnCloseSeqWndDataset(CHXSSequenceDataset* pSequence);
    void signalCreateChildWindow(CHXSDataset* pDataset);
    void signalChangeUIControlsStatus(bool bEnable);
    void signalShowImgWindow(CHXSChildWindow* pWindow, bool bPlace);
    void updatePluginPalette(QString strTabName);
    void mouseClickedOn(QString strViewDescriptor);
    void mouseDblClickedOn();
    void removeWindow(CHXSChildWindow* pWindow);
    void updateActiveChildWnd();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CHXSSequenceDataset* m_pSequence = nullptr;
    QListWidget* m_pDatasetList = nullptr;
    bool m_b3DSceneOnly = false;
};
