// The 3D plot window: plot creation with its worker, region choice, Z maximum, default view,
// visibility rules, copy and print.

#include "graphs/HXS3DPlotWindow.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/GraphOutput.h"
#include "graphs/GraphRules.h"
#include "graphs/HXS3DPlotMesh.h"
#include "ui_HXS3DPlotWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/view3d/C3DPlot.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes the 3D plot of the active image on a worker thread and shows it in the window.
// update3DPlotData is the one way to a plot: it stores the images, step and ROI copies in members,
// starts the worker and waits in a local event loop for its end or for Cancel. The worker reads
// those members through the window's getters and passes them to build3DPlotMesh. Both threads
// reach the mesh as node "3DMesh" of m_pManager. The click number, image type and size kept from
// the last plot decide whether the next one reuses the mesh.
constexpr int kRefusingKinds = HXS_LONGPROCESS_SURFACE_PLOT | HXS_LONGPROCESS_KINETIC_PROFILE | HXS_LONGPROCESS_BATCH
                               | HXS_LONGPROCESS_KINETIC_ROI | HXS_LONGPROCESS_MOVIE_RECORDING;

// Looks the node up anew at each use and gives null without a manager, without the node or for a
// node of another type, so callers test the result.
C3DMesh* plotMesh(C3DSGManager* manager)
{
    return manager ? qobject_cast<C3DMesh*>(manager->getNode(QStringLiteral("3DMesh"))) : nullptr;
}

} // namespace

// ---- Worker ---------------------------------------------------------------------------------------

C3DPlotThread::C3DPlotThread(CHXS3DPlotWindow* pOwner)
    : m_pOwner(pOwner)
{
    hxtoolkit::publishWorkerEnd(*this);
    // A cancelled build leaves the terminate flag raised on the mesh, which outlives the worker.
    // It is lowered here, before the new thread starts, so that an old request does not carry
    // over.
    if (C3DMesh* mesh = plotMesh(pOwner ? pOwner->get3DSGManager() : nullptr))
        mesh->setTerminate(false);
}

// Only raises a flag and returns at once; the thread may run on for a while, so close3DPlotThread
// waits for its end before deleting it.
void C3DPlotThread::requestStop()
{
    if (C3DMesh* mesh = plotMesh(m_pOwner ? m_pOwner->get3DSGManager() : nullptr))
        mesh->setTerminate(true);
}

// Runs on the worker thread and reads the window's members without a lock. They have to be set
// before start(), and the images and ROI copies must outlive the run.
void C3DPlotThread::run()
{
    hxgraph::PlotMeshInput input;
    input.coreImage = m_pOwner->getCoreImage();
    input.roiName = m_pOwner->getROIName();
    input.rois = m_pOwner->getROIList();
    input.zMax = m_pOwner->getZMaxValue();
    input.step = m_pOwner->getResolution();
    input.reuse = m_pOwner->isMeshReusing();
    const hxgraph::PlotMeshResult result = hxgraph::build3DPlotMesh(input, m_pOwner->get3DSGManager());
    // These members are the only way the outcome gets back; the window reads the status after the
    // wait and before it deletes the worker.
    m_nWidth = result.width;
    m_nHeight = result.height;
    m_nStatus = result.status;
}

// ---- Window ---------------------------------------------------------------------------------------

CHXS3DPlotWindow::CHXS3DPlotWindow(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::Window)
    , m_pUi(new Ui::m_p3DPlotWindow)
{
    // Creates the child widgets that the connections below dereference, so it has to come first.
    m_pUi->setupUi(this);
    setObjectName(QString::fromUtf8(name ? name : ""));
    if (CHXSApplication* app = getApp()) {
        // These connections are matched by text at run time: renaming a slot or changing its
        // parameters still compiles, but the connection then fails with no more than a warning.
        connect(app, SIGNAL(roiMeasurementRefresh()), this, SLOT(onROIMeasurementRefresh()));
        connect(app, SIGNAL(datasetRemoved(CHXSDataset*)), this, SLOT(onDatasetRemoved(CHXSDataset*)));
    }
    connect(m_pUi->m_pRefreshPB, SIGNAL(clicked()), this, SLOT(onClickRefresh()));
    connect(m_pUi->m_pROIListCB, SIGNAL(currentTextChanged(QString)), this, SLOT(onChangeROIListCB(QString)));
    connect(m_pUi->m_pZMaxSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeZMaxSB(double)));
    connect(m_pUi->m_pResetZMaxTB, SIGNAL(clicked()), this, SLOT(onClickResetZMaxTB()));
    connect(m_pUi->m_pCopyButton, SIGNAL(clicked()), this, SLOT(onClickCopyButton()));
    connect(m_pUi->m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrintButton()));
    connect(CHXPreference::getSignalHandler(), SIGNAL(updatePreferenceSetting()), this,
            SLOT(onUpdateUserPreferences()));
}

CHXS3DPlotWindow::~CHXS3DPlotWindow()
{
    // The worker reads the ROI copies and the mesh held by the manager, so it must have ended
    // before either is deleted.
    close3DPlotThread(true);
    // The plot goes before the manager that it was constructed with. It is also a child widget,
    // and deleting it here takes it off its parent, so Qt does not delete it a second time.
    delete m_pPlot;
    delete m_pManager;
    qDeleteAll(m_lstROIs);
    delete m_pUi;
}

int CHXS3DPlotWindow::initInstance()
{
    // Keeps an existing plot and manager; both are created together, the manager first because the
    // plot takes it.
    if (!m_pPlot) {
        m_pManager = new C3DSGManager();
        m_pPlot = new C3DPlot(this, m_pManager, false, "3D Plot", nullptr);
    }
    if (!m_pPlot)
        return HXS_OUT_OF_MEMORY;
    auto* layout = new QVBoxLayout(m_pUi->m_p3DFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the plot to the layout also makes the frame its parent widget in place of this
    // window.
    layout->addWidget(m_pPlot);
    return 0;
}

void CHXS3DPlotWindow::reparentWindow()
{
    // Changing the window flags hides a widget in Qt, so it has to be shown again afterwards.
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    if (CHXSApplication* app = getApp())
        app->addWidgetToWorkSpace(this);
    // The parent is asked for after addWidgetToWorkSpace, so a parent set by that call is the one
    // measured.
    if (QWidget* parent = parentWidget()) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move(screen.center() - QPoint(parent->width() / 2, parent->height() / 2));
    }
}

void CHXS3DPlotWindow::is3DPlotWndVisible(bool* bVisible)
{
    // A null pointer is accepted and simply gets no answer.
    if (bVisible)
        *bVisible = isVisible();
}

// The Refresh button is left out on purpose of this group: it stays usable when a plot has failed,
// which is how the next one is started.
void CHXS3DPlotWindow::setControlsEnabled(bool bEnabled)
{
    m_pUi->m_pZMaxSB->setEnabled(bEnabled);
    m_pUi->m_pResetZMaxTB->setEnabled(bEnabled);
    m_pUi->m_pROIListCB->setEnabled(bEnabled);
}

void CHXS3DPlotWindow::hideMesh()
{
    if (C3DMesh* mesh = plotMesh(m_pManager))
        mesh->show(false);
}

// Does not hide the mesh; paths that must also remove the old relief from view call hideMesh as
// well.
void CHXS3DPlotWindow::stopView()
{
    if (!m_pPlot)
        return;
    m_pPlot->onDeactivate();
    m_pPlot->setDrawBGTexture(false);
    m_pPlot->update();
}

void CHXS3DPlotWindow::resetPlotState()
{
    if (m_pPlot) {
        m_pPlot->setBoundingBoxShown(false);
        stopView();
    }
    // With the click number and image type forgotten, the next update3DPlotData finds no match and
    // does not reuse the mesh.
    m_strClickNumber = QString();
    m_nDisplayUnit = 0;
    m_nActiveImageType = -1;
}

// The pointers are borrowed from the dataset, so they are cleared and not deleted. m_nWidth and
// m_nHeight stay, as updateZMaxSB and the reuse test need them later.
void CHXS3DPlotWindow::dropImages()
{
    m_pCoreImage = nullptr;
    m_pBackgroundImage = nullptr;
}

// Takes ownership of the new copies and deletes the old ones, so it must not run while a worker
// still reads the list.
void CHXS3DPlotWindow::replaceROIs(QList<CROIBase*> lstROIs)
{
    qDeleteAll(m_lstROIs);
    m_lstROIs = lstROIs;
}

void CHXS3DPlotWindow::update3DPlotControls(bool bReset)
{
    // Passing false does nothing at all.
    if (!bReset)
        return;
    updateZMaxSB();
    updateROIListCB();
    // The controls stay disabled until a plot succeeds and update3DPlotData enables them again.
    setControlsEnabled(false);
    if (m_pPlot)
        m_pPlot->onDeactivate();
}

void CHXS3DPlotWindow::updateZMaxSB()
{
    int n = 1;
    // The image comes first because, for a new image, this runs before update3DPlotData stores the
    // new size. Between plots the image pointer is null, and the stored size lets the reset button
    // work. A 1024 x 512 image gives the range 1 to 512 with 512 selected.
    if (m_pCoreImage)
        n = int(std::min(m_pCoreImage->getWidth(), m_pCoreImage->getHeight()));
    else if (m_nWidth > 0 && m_nHeight > 0)
        n = std::min(m_nWidth, m_nHeight);
    n = std::max(n, 1);
    m_pUi->m_pZMaxSB->setRange(1, n);
    m_pUi->m_pZMaxSB->setValue(n);
    // setValue emits valueChanged only when the value really changes, so the member is also set
    // directly.
    m_dZMax = n;
}

void CHXS3DPlotWindow::fillROIList(CHXSDataset* pDataset)
{
    QStringList names;
    if (CROIManager* manager = pDataset->roiManager()) {
        // Kinetic names keep the order in which the manager lists them; the others are sorted.
        if (pDataset->IsKineticData()) {
            manager->getAllKineticMeasurementROINames(&names);
        } else {
            manager->getAllMeasurementROINames(&names);
            names.sort();
        }
    }
    // Added after sorting, so they stay first and last. build3DPlotMesh compares the region name
    // with these exact strings, so a change or translation here has to be made there too.
    names.prepend(QStringLiteral("Full Image"));
    names.append(QStringLiteral("All ROIs"));
    // Clearing and refilling emits currentTextChanged, which ends with the first entry selected;
    // m_strROIName therefore returns to "Full Image" at each refill.
    m_pUi->m_pROIListCB->clear();
    m_pUi->m_pROIListCB->addItems(names);
}

void CHXS3DPlotWindow::updateROIListCB()
{
    CHXSApplication* app = getApp();
    CHXSChildWindow* child = app ? app->getActiveChildWindow() : nullptr;
    // Without a suitable active window the old entries stay in the list.
    if (!child || child->getIsSequenceWindow() || !child->getDataset())
        return;
    fillROIList(child->getDataset());
}

void CHXS3DPlotWindow::onROIMeasurementRefresh()
{
    if (!isVisible() && !isMinimized())
        return;
    // Goes by the dataset that was plotted and not by the active window, unlike refresh3DPlotWnd.
    // A null click number means that there is no plot and so no list to renew.
    if (CHXSDataset* dataset = m_strClickNumber.isNull() ? nullptr : CHXSDataset::getDataset(m_strClickNumber))
        fillROIList(dataset);
}

void CHXS3DPlotWindow::refresh3DPlotWnd()
{
    if (isVisible())
        updateROIListCB();
}

void CHXS3DPlotWindow::onChangeROIListCB(const QString& strName)
{
    // The choice is only stored; it reaches the plot when the next worker run reads it, as does
    // the Z maximum below.
    m_strROIName = strName;
}

void CHXS3DPlotWindow::onValueChangeZMaxSB(double dValue)
{
    m_dZMax = dValue;
}

void CHXS3DPlotWindow::onClickResetZMaxTB()
{
    updateZMaxSB();
}

void CHXS3DPlotWindow::onClickRefresh()
{
    update3DPlotData();
}

void CHXS3DPlotWindow::onUpdateUserPreferences()
{
    if (m_pPlot)
        m_pPlot->update();
}

void CHXS3DPlotWindow::setDefaults()
{
    // With the plot hidden or not yet created, no setting is changed.
    if (!m_pPlot || !m_pPlot->isVisible())
        return;
    m_pPlot->setDisplayHelp(false);
    m_pPlot->setDrawingMode(DRAW_SOLID, QStringLiteral("3DMesh"));
    m_pPlot->setShadingMode(SHADE_SMOOTH, QStringLiteral("3DMesh"));
    m_pPlot->setDrawAxis(true);
    m_pPlot->setGridShown(false);
    m_pPlot->setBoundingBoxShown(true);
    m_pPlot->setViewMode(C3DView::kResetDirection);
    m_pPlot->setFocus();
    m_pPlot->update();
}

QImage CHXS3DPlotWindow::getPrintImage()
{
    // Returns a null image when there is no visible plot, and the copy and print slots pass that
    // on unchanged.
    return m_pPlot && m_pPlot->isVisible() ? m_pPlot->getImage() : QImage();
}

void CHXS3DPlotWindow::onClickCopyButton()
{
    hxgraph::copyImageToClipboard(getPrintImage());
}

void CHXS3DPlotWindow::onClickPrintButton()
{
    hxgraph::printGraphImage(getPrintImage());
}

void CHXS3DPlotWindow::onDatasetRemoved(CHXSDataset* pDataset)
{
    // The removal of another dataset does not concern this window.
    if (!pDataset || m_strClickNumber.isNull() || pDataset->getClickNumber() != m_strClickNumber)
        return;
    m_strClickNumber = QString();
    // The dataset's images and its ROIs go with it: nothing of them is kept.
    dropImages();
    // preClose is emitted before hide, so its receivers still find the window as it was.
    // closeEvent and this slot send it only for a window that is on screen or minimized.
    if (isVisible() || isMinimized())
        emit preClose();
    hide();
}

void CHXS3DPlotWindow::updateVisibilityStatus()
{
    if (m_strClickNumber.isNull())
        hide();
    // A click number whose dataset can no longer be found leaves the visibility as it is.
    CHXSDataset* dataset = m_strClickNumber.isNull() ? nullptr : CHXSDataset::getDataset(m_strClickNumber);
    if (!dataset)
        return;
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(dataset);
    // An image window that is gone only hides the plot; one that is merely hidden also makes the
    // plot emit preClose.
    if (!window) {
        hide();
    } else if (window->isHidden()) {
        hide();
        emit preClose();
    }
}

void CHXS3DPlotWindow::closeEvent(QCloseEvent* event)
{
    if (isVisible() || isMinimized())
        emit preClose();
    QWidget::closeEvent(event);
}

void CHXS3DPlotWindow::resizeEvent(QResizeEvent* event)
{
    // An open list would otherwise stay where the box was before the resize.
    m_pUi->m_pROIListCB->hidePopup();
    QWidget::resizeEvent(event);
}

void CHXS3DPlotWindow::changeEvent(QEvent* event)
{
    // The plot is tested because window state changes can arrive before initInstance has created
    // it.
    if (event->type() == QEvent::WindowStateChange && m_pPlot)
        m_pPlot->update();
    QWidget::changeEvent(event);
}

void CHXS3DPlotWindow::close3DPlotThread(bool bAborted)
{
    // Makes a second call harmless: the pointer is set to null at the end.
    if (!m_pThread)
        return;
    // A worker that still runs is asked to stop even when bAborted is false, as it cannot be
    // deleted while running.
    if (bAborted || m_pThread->isRunning()) {
        m_pThread->requestStop();
        if (m_pThread->isRunning()) {
            QEventLoop loop;
            connect(m_pThread, &QThread::finished, &loop, &QEventLoop::quit);
            // The state is tested again after connecting, because a worker that ended just before
            // the connection would never quit the loop. Once connected, the signal from the worker
            // thread is queued, so an end before exec() is still delivered.
            if (m_pThread->isRunning())
                loop.exec();
        }
        hxtoolkit::finishWorker(*m_pThread, QStringLiteral("3D surface plot"));
    }
    hxtoolkit::acceptIfEnded(*m_pThread);
    delete m_pThread;
    // The null pointer makes the next update3DPlotData create a new worker, whose constructor
    // lowers the terminate flag.
    m_pThread = nullptr;
}

// Returns whether Cancel was seen and does not stop the worker itself; on true the caller has to
// call close3DPlotThread(true).
bool CHXS3DPlotWindow::waitForWorker()
{
    QEventLoop loop;
    bool bAborted = false;
    QTimer poll;
    poll.setInterval(50);
    // Cancel is polled every 50 ms, so it is noticed while the worker is still busy. The loop is
    // the context object, which ends the connection together with the loop and its captured
    // locals.
    connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (CHXProcess::isProcessAbortedCheckFor3DPlotWindow()) {
            bAborted = true;
            loop.quit();
        }
    });
    connect(m_pThread, &QThread::finished, &loop, &QEventLoop::quit);
    poll.start();
    // Entering the loop for a worker that had ended before the connection was made would wait
    // without end.
    if (m_pThread->isRunning())
        loop.exec();
    poll.stop();
    hxtoolkit::acceptIfEnded(*m_pThread);
    // A Cancel delivered while the worker ended still counts.
    return bAborted || CHXProcess::isProcessAbortedCheckFor3DPlotWindow();
}

// Works in four stages: refuse or choose the dataset, collect images, step and ROI copies, run the
// worker, then show or discard the result. Before the worker stage an early return needs no
// unwinding beyond the images; after m_bBuilding is set, control must reach the last lines.
void CHXS3DPlotWindow::update3DPlotData()
{
    // One plot at a time, and none while the kinetic work that shares the images runs.
    if (m_bBuilding || CHXProcess::isProcessInProgress(kRefusingKinds)) {
        hxgraph::logGraphMessage(QStringLiteral("Unable to proceed with 3D Plot generation, please try again later."), 2);
        hideMesh();
        stopView();
        setControlsEnabled(false);
        return;
    }
    // The plot is of the active image window's dataset; a sequence window has none.
    const bool bInteractionWasDisabled = CHXProcess::getDisableUserInteraction();
    CHXSApplication* app = getApp();
    CHXSChildWindow* child = app ? app->getActiveChildWindow() : nullptr;
    // Returns without touching the window, so an earlier plot stays on view.
    if (!child || child->getIsSequenceWindow() || !child->getDataset())
        return;
    CHXSDataset* dataset = child->getDataset();

    // The core image and, for an overlay, the background picture.
    dropImages();
    // Stays -1 for images that are not overlays and is handed to the plot as the foreground type.
    int nForeground = -1;
    const int t = dataset->getActiveImage();
    if (t == HXS_IMAGE_LUMINESCENT || t == 17) {
        m_pCoreImage = dataset->getCoreImage(tag_eimagetype(17));
    } else if (t == HXS_IMAGE_OVERLAY) {
        CHXSImageDetails* overlay = dataset->getImage(tag_eimagetype(13));
        auto* image = overlay ? dynamic_cast<CHXSOverlayImage*>(overlay->getImage()) : nullptr;
        // The cast gives null for a missing image or one of another class; the core image then
        // stays null and the test further down ends the attempt.
        if (image) {
            nForeground = image->getForegroundImageType();
            const int g = image->getBackgroundImageType();
            m_pCoreImage = dataset->getCoreImage(tag_eimagetype(nForeground == HXS_IMAGE_LUMINESCENT ? 17 : nForeground));
            // Without a core image for the foreground type, the foreground image itself is
            // plotted.
            if (!m_pCoreImage) {
                CHXSImageDetails* details = dataset->getImage(tag_eimagetype(nForeground));
                m_pCoreImage = details ? details->getImage() : nullptr;
            }
            CHXSImageDetails* background = dataset->getImage(tag_eimagetype(g));
            m_pBackgroundImage = background ? background->getImage() : nullptr;
        }
    } else if (t == HXS_IMAGE_SATURATION_MAP) {
        m_pCoreImage = dataset->getCoreImage(tag_eimagetype(18));
    } else {
        m_pCoreImage = dataset->getCoreImage(tag_eimagetype(t));
    }
    if (!m_pCoreImage) {
        hxgraph::logGraphMessage(QStringLiteral("The core image is not available"), 3);
        hideMesh();
        return;
    }
    // The step from the field of view, the binning and the CCD.
    CPLClickInfo* record = dataset->getClickInfo();
    // The section is tested before its values are read, and a dataset without a click record takes
    // the same way out.
    CPLSection* camera = record ? (*record)[QStringLiteral("Camera System Info")] : nullptr;
    if (!camera) {
        hxgraph::logGraphMessage(QStringLiteral("Unable to read 'Camera CCD Type' from camera information section."), 2);
        hideMesh();
        stopView();
        setControlsEnabled(false);
        // The images were already fetched above, so this exit has to let go of them.
        dropImages();
        return;
    }
    QString strType, strSystem, strInfo;
    record->getValue(QStringLiteral("Camera System Info"), QStringLiteral("Camera CCD Type"), &strType);
    record->getValue(QStringLiteral("Camera System Info"), QStringLiteral("System Configuration"), &strSystem);
    record->getValue(QStringLiteral("Camera System Info"), QStringLiteral("Camera System Info"), &strInfo);
    const double dCCD = std::trunc(getCCDPixels(strType, strSystem, strInfo));
    // plotStep falls back to 1 when the CCD size or field of view gives no usable step, so the
    // plot goes on.
    m_dStep = hxgraph::plotStep(dataset->getFOVForImage(tag_eimagetype(t)),
                                dataset->getBinningForImage(tag_eimagetype(t)), dCCD);

    // Reuse the mesh only for the same image of the same size.
    const int nWidth = int(m_pCoreImage->getWidth());
    const int nHeight = int(m_pCoreImage->getHeight());
    // Compares with the values of the previous plot, so it has to come before they are overwritten
    // below.
    m_bMeshReuse = dataset->getClickNumber() == m_strClickNumber && t == m_nActiveImageType && nWidth == m_nWidth
                   && nHeight == m_nHeight;
    // A new image resets the Z maximum and region to their defaults. On reuse the user's choices
    // stay, which is how Refresh applies a changed region or height to the same image.
    if (!m_bMeshReuse)
        update3DPlotControls(true);
    m_nDisplayUnit = dataset->getUnit();
    m_nActiveImageType = t;
    m_strClickNumber = dataset->getClickNumber();
    m_nWidth = nWidth;
    m_nHeight = nHeight;

    // Fresh ROI copies in image pixels, owned by the window.
    QList<CROIBase*> rois;
    if (CROIManager* manager = dataset->roiManager()) {
        if (dataset->IsKineticData())
            manager->getCurrentFrameROIObjectListCopyInImageCoords(&rois);
        else
            manager->getROIObjectListCopyInImageCoords(&rois);
    }
    // Called even with an empty list, which frees the copies of the previous plot.
    replaceROIs(rois);

    // The mesh is built on the worker thread while the user waits with the wait cursor and the
    // long process's Cancel.
    m_bBuilding = true;
    // From here on events are handled while the worker runs, so a second click on Refresh can
    // arrive; m_bBuilding, set just before, turns it away at the top.
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    CHXProcess::disableUserInteraction(true);
    CHXUtilityFns::setCanClose(false);
    if (m_pPlot)
        m_pPlot->onDeactivate();
    hxgraph::logGraphMessage(QStringLiteral("Creating 3D Plot"), 41001);
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_SURFACE_PLOT, true, QStringLiteral("Aborting..."));
    // Both outcomes below close the thread, so each plot normally starts with a new worker.
    if (!m_pThread)
        m_pThread = new C3DPlotThread(this);
    m_pThread->start(QThread::InheritPriority);

    // Wait, with events flowing so that Cancel arrives.
    const bool bAborted = waitForWorker();
    if (bAborted) {
        // Cancelled: the partial plot goes and the window forgets the image.
        close3DPlotThread(true);
        if (m_pPlot) {
            m_pPlot->setBoundingBoxShown(false);
            m_pPlot->setDrawBGTexture(false);
            m_pPlot->update();
        }
        // A cancelled build may leave a partial mesh; forgetting the image keeps the next plot
        // from reusing it.
        m_strClickNumber = QString();
        m_nDisplayUnit = 0;
        m_nActiveImageType = -1;
        m_pUi->m_pTitleLabel->setText(QStringLiteral("For Image : "));
        setControlsEnabled(false);
        CHXProcess::endLongProcess(QStringLiteral("3D Plot creation aborted by the user"), 0,
                                   HXS_LONGPROCESS_SURFACE_PLOT);
    } else {
        // Built: the mesh with its image, unit and background enters the plot.
        const int nStatus = m_pThread->getStatus();
        // The status was copied from the worker first, because close3DPlotThread deletes it in
        // both branches.
        if (nStatus == 1) {
            C3DMesh* mesh = plotMesh(m_pManager);
            if (mesh && m_pPlot) {
                m_pPlot->addToScene(mesh, !m_bMeshReuse);
                m_pPlot->setImageType(tag_eimagetype(t));
                m_pPlot->setForegroundImageType(tag_eimagetype(nForeground));
                m_pPlot->setDisplayUnit(tag_edisplayunit(m_nDisplayUnit));
                m_pPlot->setIsTransFluorescent(dataset->isTransFluorescentDataset());
                m_pPlot->setIsXRayConverted(dataset->isXrayConverted());
                m_pPlot->setBoundingBoxShown(true);
                m_pPlot->stopAnimation();
                // Only an overlay has a background image. Its pixels have to be taken here, before
                // dropImages clears the pointer.
                unsigned char* pixels = m_pBackgroundImage ? m_pBackgroundImage->getPixelsForGL(1) : nullptr;
                if (pixels) {
                    m_pPlot->addBackgroundTexture(pixels, int(m_pBackgroundImage->getWidth()),
                                                  int(m_pBackgroundImage->getHeight()));
                    m_pPlot->setDrawBGTexture(true);
                } else {
                    // Turns off the background that an earlier overlay plot may have left switched
                    // on.
                    m_pPlot->setDrawBGTexture(false);
                }
                m_pPlot->update();
            }
            m_pUi->m_pTitleLabel->setText(QStringLiteral("For Image : ") + m_strClickNumber);
            setControlsEnabled(true);
            close3DPlotThread(false);
            CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_PLOT);
            hxgraph::logGraphMessage(QStringLiteral("Finished creating 3D Plot"), 16);
        } else {
            // Any status other than 1 ends here. Forgetting the image rules out reuse next time,
            // and only lack of memory is reported to the user.
            resetPlotState();
            m_pUi->m_pTitleLabel->setText(QStringLiteral("For Image : "));
            setControlsEnabled(false);
            close3DPlotThread(false);
            CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_PLOT);
            if (nStatus == HXS_OUT_OF_MEMORY)
                hxgraph::logGraphMessage(QStringLiteral("Very low memory encountered - unable to finish 3D Plot"), 2);
        }
    }
    // The dataset's images are not kept past the plot: only their size is.
    dropImages();
    // Undoes the steps taken before the start. Each outcome of the build comes through here; a
    // return added above would leave the wait cursor on and m_bBuilding set, and each later plot
    // would be refused.
    CHXUtilityFns::restoreCursor();
    CHXUtilityFns::setCanClose(true);
    // Restores the state found at the start instead of enabling interaction, so a block set by
    // someone else stays in force.
    CHXProcess::disableUserInteraction(bInteractionWasDisabled);
    m_bBuilding = false;
}
