// Construction, views and the choice of the displayed image of the image window.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxcore/windows/KineticProfileDataThread.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILHistogram.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

// Builds the window around one dataset, takes it down again and switches what it displays.
// initInstance() makes the tool bar first, then the views, then fills the controls, while the 3D
// scene waits until create3DScene() is called and exists only for a dataset of a sequence. A
// choice of image ends in selChangedImageType(), which turns the Display box text into an image
// type or a 3D kind, switches the page through changeView(), sets the dataset's active image and
// unit and then emits the change. These steps share the dataset, the page flag m_bImageViewShown
// and the tool bar widgets, whose pointers are null until initInstance() has run.
QMap<CHXSDataset*, CHXSImageWindow*> CHXSImageWindow::m_oDatasetWindowMap;
QMap<CHXSDataset*, CHXSImageWindow*> CHXSImageWindow::m_oDatasetExpWindowMap;

namespace {

// Two stacked triangles in a 10 x 10 two-colour picture, the icons of the Info button.
QPixmap arrowPixmap(bool bUp)
{
    // Ten strings of ten characters, matching the fixed 10 x 10 loops below; a shorter row would
    // be read past its end.
    static const char* const kUp[] = {"..........", "..........", ".....#....", "....###...", "...#####..",
                                      ".....#....", "....###...", "...#####..", "..........", ".........."};
    static const char* const kDown[] = {"..........", "..........", "...#####..", "....###...", ".....#....",
                                        "...#####..", "....###...", ".....#....", "..........", ".........."};
    QImage image(10, 10, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels and the loop writes only the '#' ones, so the background
    // must be cleared first.
    image.fill(Qt::transparent);
    const char* const* rows = bUp ? kUp : kDown;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (rows[y][x] == '#')
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
    return QPixmap::fromImage(image);
}

} // namespace

// Only the dataset, the arrows and the preferred size are set here. The widgets come from
// initInstance(), which can report a failure through its status where a constructor cannot.
CHXSImageWindow::CHXSImageWindow(CHXSDataset* pDataset, QWidget* pParent, const char* pszName,
                                 Qt::WindowFlags flags)
    : CHXSChildWindow(pParent, pszName, flags)
    , m_oUpArrow(arrowPixmap(true))
    , m_oDownArrow(arrowPixmap(false))
{
    Q_ASSERT_X(pDataset != nullptr, "CHXSImageWindow", "pDataset != NULL");
    m_pDataset = pDataset;
    setFocusPolicy(Qt::StrongFocus);
    statusBar()->hide();
    int nWidth = 0;
    int nHeight = 0;
    CHXPreference::getWindowsPreferredSize(nWidth, nHeight, false);
    m_oPreferredSize = QSize(nWidth, nHeight);
}

CHXSImageWindow::~CHXSImageWindow()
{
    m_oKineticTimer.stop();
    if (m_pProfileThread) {
        // The thread reads this window's profile; it must be gone before the window.
        m_pProfileThread->requestStop();
        hxtoolkit::finishWorker(*m_pProfileThread, QStringLiteral("Kinetic profile"));
        delete m_pProfileThread;
        m_pProfileThread = nullptr;
    }
    detachHistogramCaption();
    // The ROI manager belongs to the dataset, which can live on after the window, so it must drop
    // its view pointer before the view is destroyed below.
    if (m_pDataset && m_pDataset->roiManager())
        m_pDataset->roiManager()->setImageView(nullptr);
    ImageWindowView::destroy(m_pImageView);
    m_pImageView = nullptr;
    // The scene is a child of the splitter and goes first: Qt then takes it out of its parent.
    // Deleting the splitter first would free the scene with it, and this delete would free it a
    // second time.
    delete m_p3DScene;
    m_p3DScene = nullptr;
    delete m_p3DSplitter;
    m_p3DSplitter = nullptr;
    delete m_pForegroundMenu;
    m_pForegroundMenu = nullptr;
    delete m_pBackgroundMenu;
    m_pBackgroundMenu = nullptr;
    // Never leave the maps pointing at a destroyed window.
    for (QMap<CHXSDataset*, CHXSImageWindow*>* pMap : {&m_oDatasetWindowMap, &m_oDatasetExpWindowMap}) {
        // The search goes by value, not by m_pDataset, because setDataset() can change the dataset
        // without touching the maps and a window may stand under more than one key. erase()
        // returns the next entry, so the iterator advances only in the other branch.
        for (auto it = pMap->begin(); it != pMap->end();) {
            if (it.value() == this)
                it = pMap->erase(it);
            else
                ++it;
        }
    }
}

// Clears the histogram's related-data pointer only while it still points at this window's caption,
// so a caption set by another window stays. It reads the stored histogram, which must therefore
// still exist at the call; a second call does nothing because the pointer is reset.
void CHXSImageWindow::detachHistogramCaption()
{
    // The dataset's histogram may outlive the window (a sequence's dataset does).
    if (m_pCaptionedHistogram && m_pCaptionedHistogram->getRelatedData() == m_pHistogramCaption.get())
        m_pCaptionedHistogram->setRelatedData(nullptr);
    m_pCaptionedHistogram = nullptr;
}

// On a tool bar failure no view is made and the base initialisation does not run. The ROI manager
// gets the image view only after createDisplayViews() has created it.
ESTATUS CHXSImageWindow::initInstance()
{
    const ESTATUS eStatus = createHelperToolBar();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    createDisplayViews();
    initUIControlStates();
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->setImageView(m_pImageView);
    if (m_pDataset->isFluorescentDataset() && m_pDataset->hasTransIlluminationSource() && m_pTransIllumCheckBox) {
        // A sequence member keeps the choice stored in its dataset; a dataset on its own starts
        // from the user's preference.
        const bool bShow = m_pDataset->isPartOfSequence() ? m_pDataset->isShowTransIllumSource()
                                                          : CHXPreference::getTransIllumOption();
        m_pTransIllumCheckBox->setChecked(bShow);
        // Called directly because setChecked() emits no toggle when the box already has that
        // state; the dataset and the view get the value either way.
        onCheckTransIlluminationDisplay();
    }
    CHXSChildWindow::initInstance();
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSImageWindow::createDisplayViews()
{
    m_pStackedWidget = new QStackedWidget(this);
    // A plain child at the window's top left, made after the tool bar: at the bottom of the
    // window's children it no longer lies over the tool bar's Units box and takes its clicks.
    m_pStackedWidget->lower();
    m_pImagePage = new QWidget(m_pStackedWidget);
    // Row 0 holds the details text beside the information editor, both hidden at first, row 1 the
    // image view, and row 2 the frame controls of a kinetic dataset.
    m_pGridLayout = new QGridLayout(m_pImagePage);
    m_pDetailsLayout = new QHBoxLayout();
    m_pDetailsLayout->setSpacing(0);

    createImageInfoEdit();
    m_pDetailsBrowser = new QTextBrowser(m_pImagePage);
    m_pDetailsBrowser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // 16777215 is Qt's upper limit for a widget's size: the width stays free and only the height
    // is capped, at 110 pixels.
    m_pDetailsBrowser->setMaximumSize(16777215, 110);
    m_pDetailsBrowser->setFrameShape(QFrame::NoFrame);
    m_pDetailsBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pDetailsBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pDetailsBrowser->setStyleSheet(
        QStringLiteral("QTextEdit{ border-bottom: 1px solid black;border-top: 0px;border-right: 0px;border-left: 0px;}"));

    m_pDetailsLayout->addWidget(m_pDetailsBrowser);
    if (QWidget* pEditor = imageInfoEditWidget())
        m_pDetailsLayout->addWidget(pEditor);
    m_pGridLayout->addLayout(m_pDetailsLayout, 0, 0, 1, 1);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* pEditor = imageInfoEditWidget())
        pEditor->hide();
    m_pDetailsBrowser->hide();
    m_pGridLayout->setVerticalSpacing(0);

    m_pImageView = ImageWindowView::create(m_pImagePage, m_pDataset);
    if (QWidget* pView = ImageWindowView::widget(m_pImageView))
        m_pGridLayout->addWidget(pView, 1, 0);
    if (m_pDataset->IsKineticData()) {
        auto* pKineticLayout = new QVBoxLayout();
        pKineticLayout->setContentsMargins(0, 0, 0, 0);
        pKineticLayout->setSpacing(1);
        createW9Controls(pKineticLayout);
        m_pGridLayout->addLayout(pKineticLayout, 2, 0);
    }
    m_pStackedWidget->addWidget(m_pImagePage);

    // The views move from the image page to the central widget; the stacked widget keeps the
    // empty image page and, once made, the 3D page.
    auto* pCentral = new QWidget();
    pCentral->setLayout(m_pGridLayout);
    setCentralWidget(pCentral);
    if (QWidget* pView = ImageWindowView::widget(m_pImageView))
        pView->setFocusPolicy(Qt::ClickFocus);
    return HXS_NO_PROBLEM;
}

// Can be called repeatedly: splitter and scene are each made once. Without a sequence there is no
// scene manager, volume or mesh to show, so the splitter is made but the result stays null.
C3DScene* CHXSImageWindow::create3DScene()
{
    if (!m_p3DSplitter) {
        m_p3DSplitter = new QSplitter(centralWidget());
        m_p3DSplitter->setOpaqueResize(true);
        if (m_pStackedWidget)
            m_pStackedWidget->addWidget(m_p3DSplitter);
    }
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    if (!m_p3DScene && pSequence) {
        m_p3DScene = new C3DScene(m_p3DSplitter, pSequence->get3DSGManager(), true, "3DView", nullptr);
        m_p3DSplitter->addWidget(m_p3DScene);
        m_p3DScene->addToScene(pSequence->get3DVolume());
        m_p3DScene->addToScene(pSequence->get3DMesh());
        m_p3DScene->setFocusPolicy(Qt::ClickFocus);
        m_p3DScene->createSliceDisplayLists();
        init3DSceneSignals();
    }
    return m_p3DScene;
}

void CHXSImageWindow::changeView(bool bImageView)
{
    // Set before the page switch because setCtrlVisibility() at the end reads it to enable the
    // units and the Info button.
    m_bImageViewShown = bImageView;
    QWidget* pTarget = nullptr;
    int nPagesNeeded = 1;
    if (bImageView) {
        pTarget = m_pImagePage;
    } else {
        if (!m_p3DScene)
            create3DScene();
        setMouseTracking(true);
        pTarget = m_p3DSplitter;
        nPagesNeeded = 2;
    }
    // The 3D page is the second one in the stack, so it needs a count of 2, the image page a count
    // of 1. With fewer pages the stack keeps its current page, but the controls are still updated.
    if (m_pStackedWidget && pTarget && m_pStackedWidget->count() >= nPagesNeeded)
        m_pStackedWidget->setCurrentWidget(pTarget);
    setCtrlVisibility();
}

// Type 17 shares the name of type 1, and types 0 to 16 use their own entry of g_strImages. So 17
// looks up g_strImages[1], while 18 or a negative type gives -1. Of the 3D kinds only 0 has a
// name.
int CHXSImageWindow::mapTypeToIndex(int nType, bool bImageType)
{
    QString strName;
    if (bImageType) {
        if (nType == 17)
            nType = 1;
        if (nType < 0 || nType > 16)
            return -1;
        strName = HXSGlobalConstants::g_strImages[nType];
    } else {
        if (nType != 0)
            return -1;
        strName = HXSGlobalConstants::g_str3DViz[0];
    }
    return mapTextToIndex(strName);
}

void CHXSImageWindow::changeView(int nType, bool bImageType)
{
    const int nIndex = mapTypeToIndex(nType, bImageType);
    // An unknown type falls back to the first entry of the Display box: changeView(1, false) maps
    // to -1 and so selects index 0.
    selChangedImageType(nIndex < 0 ? 0 : nIndex);
}

void CHXSImageWindow::selChangedImageType(int nImageIndex)
{
    CROIManager* pManager = m_pDataset->roiManager();
    if (pManager)
        pManager->setMeasurementInvalid(nullptr);
    const bool bPlugin = CHXUtilityFns::isPlugin();
    // An index outside the list leaves the box as it is. The text is read back from the box, so
    // with 5 entries an index of 7 applies the current choice again.
    if (m_pDisplayBox && nImageIndex >= 0 && nImageIndex < m_pDisplayBox->count())
        m_pDisplayBox->setCurrentIndex(nImageIndex);
    const QString strText = m_pDisplayBox ? m_pDisplayBox->currentText() : QString();
    const int nType = mapTextToImageType(strText);

    // The layer buttons appear only for an overlay with at least two foreground entries; with one
    // there is nothing to choose.
    const bool bOverlayButtons = nType == HXS_IMAGE_OVERLAY && m_pForegroundMenu && m_pForegroundMenu->actions().count() >= 2;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pOnLabel), static_cast<QWidget*>(m_pBackgroundButton),
                             static_cast<QWidget*>(m_pForegroundButton)})
        if (pWidget)
            pWidget->setVisible(bOverlayButtons);

    // -1 means the text names no 2D image. The page changes only if it names a 3D kind, and the
    // dataset keeps its active image in either case.
    if (nType == -1) {
        if (mapTextTo3DVizType(strText) != -1) {
            // A scene already on screen only needs new content; otherwise changeView() creates it
            // if necessary and brings its page up.
            if (m_p3DScene && m_p3DScene->isVisible())
                m_p3DScene->updateScene();
            else
                changeView(false);
        }
        if (!bPlugin)
            emit signalHideAllGraphWindows();
        setUnitBoxContents();
        emit activeImageOrUnitChanged(static_cast<EIMAGETYPE>(-1), m_pDataset->getUnit(), true);
        emit signalUpdateMeasurmentsCombobox(getUnitsType());
    } else {
        if (!m_bImageViewShown)
            changeView(true);
        // The luminescent entry is shown through the working luminescent image, so the tests below
        // compare with the working type only.
        const tag_eimagetype eNewType = nType == HXS_IMAGE_LUMINESCENT ? HXS_IMAGE_WORKING_LUMINESCENT
                                                                       : static_cast<tag_eimagetype>(nType);
        m_pDataset->setActiveImage(eNewType);
        checkForegroundBackgroundSelection();
        setUnitBoxContents();
        const bool bXrayForeground =
            m_pForegroundButton && m_pForegroundButton->text().toLower() == QLatin1String("x-ray");
        if ((eNewType == HXS_IMAGE_WORKING_LUMINESCENT || eNewType == HXS_IMAGE_OVERLAY) && !bXrayForeground) {
            // The result of image math has a fixed unit, taken from the dataset's own text. That
            // text replaces the current Units entry, and the box is disabled; a text that maps to
            // no unit leaves the dataset's unit unchanged.
            if (m_pDataset->isImageMathResultDataset()) {
                int nUnit = -1;
                QString strUnit = m_pDataset->getUnitFromGraphCtrlSec(&nUnit);
                if (strUnit == QLatin1String("Efficiency") && m_pDataset->isTransFluorescentDataset())
                    strUnit = QStringLiteral("NTF Efficiency");
                if (m_pUnitsBox)
                    m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), strUnit);
                const int nMapped = mapTextToUnitType(strUnit);
                if (nMapped >= 0)
                    m_pDataset->setUnit(static_cast<tag_edisplayunit>(nMapped));
                enableUnits(false);
            } else if (!(m_pDataset->IsKineticData() && m_pDataset->isAccumulationMode())) {
                SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
                if (pAdjust->bManualScale)
                    m_pDataset->doAutoLuminescentMinMax(false, true);
                pAdjust->nBinning = static_cast<int>(m_pDataset->getBinningForImage(eNewType));
                m_pDataset->reCalibrateLuminImage(false);
                // A unit the image cannot be had in (no calibration coefficient) leaves the
                // dataset in counts: the Units box shows the unit the picture is in.
                if (m_pUnitsBox && m_pUnitsBox->currentIndex() != int(m_pDataset->getUnit())
                    && int(m_pDataset->getUnit()) < m_pUnitsBox->count())
                    m_pUnitsBox->setCurrentIndex(int(m_pDataset->getUnit()));
            }
        }
        if (m_pDataset->IsKineticData()) {
            if (eNewType == HXS_IMAGE_PHOTOGRAPHIC || eNewType == HXS_IMAGE_OVERLAY
                || eNewType == HXS_IMAGE_WORKING_LUMINESCENT) {
                if (m_pKineticControls)
                    m_pKineticControls->show();
            } else {
                setDisableKineticControls(true, false);
            }
        }
        // The unit is read from the dataset only now, because the recalibration above may have put
        // it back to counts.
        emit activeImageOrUnitChanged(eNewType, m_pDataset->getUnit(), false);
        emit signalUpdateMeasurmentsCombobox(getUnitsType());
        if (!bPlugin) {
            refreshImageView();
            displayHistogram(nullptr, true);
            refreshLineProfile(true);
            refresh3DPlot(false);
        }
        ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    }
    if (!bPlugin) {
        if (m_bImageViewShown)
            m_pDataset->updateCorrectionStatusForActiveImage();
        // Blocked palette updates hold back inactive windows only; the active window still
        // refreshes its palettes.
        if (!getBlockToolpaletteUpdate() || getActiveChildWnd() == this)
            setToolPaletteStates(false);
    }
    showImageLable(false);
    emit clickMesurementWndRefreshButton();
}

void CHXSImageWindow::setCtrlVisibility()
{
    // Stays false for an image math result, whose unit cannot be chosen. For other datasets both
    // the page flag and the Display text must say 2D, since the two can differ for a moment during
    // a switch.
    bool bUnits = false;
    if (!m_pDataset->isImageMathResultDataset())
        bUnits = m_bImageViewShown && getImageType().toLower() != HXSGlobalConstants::g_str3DViz[0].toLower();
    enableUnits(bUnits);
    if (m_pInfoButton)
        m_pInfoButton->setEnabled(m_bImageViewShown);
    if (m_pTransIllumCheckBox) {
        // isHidden() reports the box's own state even while the window is not yet on screen, where
        // isVisible() would be false for a shown box too.
        const bool bWasHidden = m_pTransIllumCheckBox->isHidden();
        if (m_pDataset->isFluorescentDataset() && m_pDataset->hasTransIlluminationSource()) {
            m_pTransIllumCheckBox->show();
            m_pTransIllumCheckBox->setChecked(m_pDataset->isShowTransIllumSource());
            onCheckTransIlluminationDisplay();
        } else {
            m_pTransIllumCheckBox->hide();
        }
        // The bar grew with the box: measured once it is laid out again.
        if (bWasHidden && !m_pTransIllumCheckBox->isHidden() && isVisible())
            QTimer::singleShot(0, this, &CHXSImageWindow::fitToolBar);
    }
    emit showPalettes(m_bImageViewShown, false);
}

void CHXSImageWindow::enableUnits(bool bEnable)
{
    if (!m_pUnitsBox)
        return;
    // Accumulation overrules a request to enable: enableUnits(true) with the accumulation box
    // checked still disables the Units box.
    const bool bAccumulating = m_pDataset->IsKineticData() && m_pAccumCheckBox && m_pAccumCheckBox->isChecked();
    m_pUnitsBox->setEnabled(bEnable && !bAccumulating);
}

void CHXSImageWindow::onCheckTransIlluminationDisplay()
{
    // Before the view exists the dataset's flag is left alone, so an early call cannot overwrite
    // the stored choice.
    if (!m_pImageView)
        return;
    m_pDataset->setShowTransIllumSource(m_pTransIllumCheckBox ? m_pTransIllumCheckBox->isChecked() : false);
    ImageWindowView::refresh(m_pImageView);
}

CHXSImageWindow* CHXSImageWindow::getImageWindow(CHXSDataset* pDataset)
{
    if (!pDataset)
        return nullptr;
    return m_oDatasetWindowMap.value(pDataset, nullptr);
}

CHXSImageWindow* CHXSImageWindow::getExpImageWindow(CHXSDataset* pDataset)
{
    if (!pDataset)
        return nullptr;
    return m_oDatasetExpWindowMap.value(pDataset, nullptr);
}

bool CHXSImageWindow::is3DViewVisible()
{
    // Also false for a scene that exists but lies on the hidden page or in a hidden window.
    return m_p3DScene && m_p3DScene->isVisible();
}

QString CHXSImageWindow::getWindowCaption()
{
    QString strClickNumber;
    m_pDataset->getClickInfo()->getClickNumber(&strClickNumber);
    return strClickNumber;
}

QString CHXSImageWindow::getDatasetPath()
{
    return m_pDataset->getFolderPath();
}

CHXSToolInfo* CHXSImageWindow::getToolInfo()
{
    return m_pDataset->getToolInfo();
}

C3DSGManager* CHXSImageWindow::get3DSGManager()
{
    // A closing window has let go of its dataset while the palettes' signals can still reach it.
    if (!m_pDataset)
        return nullptr;
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    return pSequence ? pSequence->get3DSGManager() : nullptr;
}

C3DMesh* CHXSImageWindow::get3DMesh()
{
    if (!m_pDataset)
        return nullptr;
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    return pSequence ? pSequence->get3DMesh() : nullptr;
}

C3DVolume* CHXSImageWindow::get3DVolume()
{
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    return pSequence ? pSequence->get3DVolume() : nullptr;
}

ESTATUS CHXSImageWindow::setDataset(CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    // The caption hangs on the old dataset's histogram, so it is taken off before the pointer
    // changes. The class-wide maps, the ROI manager and the image view are not updated here; a
    // null dataset is refused before anything changes.
    detachHistogramCaption();
    m_pDataset = pDataset;
    return HXS_NO_PROBLEM;
}
