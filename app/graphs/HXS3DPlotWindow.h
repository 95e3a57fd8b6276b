#pragma once
/// \brief The 3D plot window: the active image of the active image window as a surface (the whole
/// image, one ROI or all measurement ROIs) with its height scaled to a Z maximum, refreshed on
/// request, copied and printed.
///
/// The application owns one instance (get3DPlotWnd). A plot is built by a worker thread
/// (C3DPlotThread) while the window waits in a local event loop, so the status bar's Cancel still
/// reaches it; the surface is the node "3DMesh" of the window's own scene-graph manager, shown in
/// the window's own view. After a plot the window keeps only what decides whether the next plot can
/// reuse the mesh (dataset, image type, unit and size), never the dataset's images.

#include <QImage>
#include <QList>
#include <QString>
#include <QThread>
#include <QWidget>

class C3DPlot;
class C3DSGManager;
class CHXS3DPlotWindow;
class CHXSDataset;
class CILImage;
class CROIBase;

namespace Ui {
class m_p3DPlotWindow;
}

/// The worker of one plot: builds the window's mesh from the window's inputs.
class C3DPlotThread : public QThread {
    Q_OBJECT
public:
    explicit C3DPlotThread(CHXS3DPlotWindow* pOwner);
    /// Asks the mesh builder to stop (the mesh's terminate flag); GUI thread.
    void requestStop();
    int getStatus() const { return m_nStatus; }

protected:
    void run() override;

private:
    CHXS3DPlotWindow* m_pOwner;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStatus = 0;
};

class CHXS3DPlotWindow : public QWidget {
    Q_OBJECT
public:
    CHXS3DPlotWindow(QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~CHXS3DPlotWindow() override;

    int initInstance();
    void reparentWindow();
    void update3DPlotControls(bool bReset);
    void updateZMaxSB();
    void updateROIListCB();
    void setDefaults();
    QImage getPrintImage();
    void updateVisibilityStatus();

    // Read by the worker while it runs.
    C3DSGManager* get3DSGManager() const { return m_pManager; }
    CILImage* getCoreImage() const { return m_pCoreImage; }
    QString getROIName() const { return m_strROIName; }
    QList<CROIBase*> getROIList() const { return m_lstROIs; }
    double getZMaxValue() const { return m_dZMax; }
    double getResolution() const { return m_dStep; }
    bool isMeshReusing() const { return m_bMeshReuse; }

    C3DPlot* plotView() const { return m_pPlot; }
    QString plottedClickNumber() const { return m_strClickNumber; }

signals:
    void preClose();

public slots:
    void is3DPlotWndVisible(bool* bVisible);
    void update3DPlotData();
    void refresh3DPlotWnd();
    void close3DPlotThread(bool bAborted);
    void onROIMeasurementRefresh();
    void onChangeROIListCB(const QString& strName);
    void onValueChangeZMaxSB(double dValue);
    void onClickResetZMaxTB();
    void onClickRefresh();
    void onDatasetRemoved(CHXSDataset* pDataset);
    void onClickCopyButton();
    void onClickPrintButton();
    void onUpdateUserPreferences();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setControlsEnabled(bool bEnabled);
    void hideMesh();
    void stopView();
    void resetPlotState();
    void fillROIList(CHXSDataset* pDataset);
    void dropImages();
    void replaceROIs(QList<CROIBase*> lstROIs);
    /// Waits for the worker in a local event loop; true when the user aborted meanwhile.
    bool waitForWorker();

    Ui::m_p3DPlotWindow* m_pUi;
    C3DSGManager* m_pManager = nullptr;
    C3DPlot* m_pPlot = nullptr;
    CILImage* m_pCoreImage = nullptr;
    CILImage* m_pBackgroundImage = nullptr;
    C3DPlotThread* m_pThread = nullptr;
    QList<CROIBase*> m_lstROIs;
    bool m_bMeshReuse = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dZMax = 0.0;
    QString m_strROIName = QStringLiteral("Full Image");
    double m_dStep = 1.0;
    QString m_strClickNumber;
    int m_nActiveImageType = -1;
    int m_nDisplayUnit = 0;
    bool m_bBuilding = false;
};
