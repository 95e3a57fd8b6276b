#include "toolpalette/HXSToolPalette.h"

#include "application/HXSApplication.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSCorrectionPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "palettes/HXSPaletteApp.h"
#include "platform/HXSWindowManagerState.h"
#include "roitools/HXSROIToolsMain.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

constexpr int kDockWidth = 315;

/// The available geometry (without task bars) of the primary screen.
QRect availableScreen()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

/// The whole desktop: every screen together, as one virtual desktop.
QRect wholeDesktop()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->virtualGeometry() : QRect(0, 0, 1280, 1024);
}
constexpr int kStatusOk = 0;
constexpr int kStatusNoMemory = HXS_OUT_OF_MEMORY;

const char* const kUnmixingTabs[] = {"spectra",     "unmixed images", "composite", "pca variance",
                                     "pca biplot",  "unmixing",       "auto unmix"};

bool isUnmixingTab(const QString& strLowerTab)
{
    for (const char* pszTab : kUnmixingTabs) {
        if (strLowerTab == QLatin1String(pszTab))
            return true;
    }
    return false;
}

} // namespace

SPaletteFacts SPaletteFacts::of(CHXSChildWindow* pWindow)
{
    SPaletteFacts oFacts;
    if (!pWindow)
        return oFacts;
    oFacts.bWindow = true;
    CHXSSequenceDataset* pSequence = pWindow->getIsSequenceWindow() ? pWindow->getSequenceDataset() : nullptr;
    if (pSequence) {
        oFacts.bSequenceWindow = true;
        oFacts.strTab = pWindow->getCurrentTabName();
        const QString strLower = oFacts.strTab.toLower();
        if (pSequence->isSpecUnmixSequence()) {
            oFacts.bUnmixingTab = isUnmixingTab(strLower);
            oFacts.bColorizeTab = strLower == QLatin1String("colorize view");
        }
        oFacts.bDataPreviewTab = strLower == QLatin1String("data preview");
        oFacts.bFluorescent = pSequence->isFluorescentSequence();
        oFacts.bPhotoReused = pSequence->isPhotoReusedSequence();
        oFacts.b3DSceneOnly = pSequence->is3DSceneOnlySequence();
        oFacts.bStructureOnlySequence = pSequence->isStructureOnlySequence();
        oFacts.bLoadedAsGroup = pSequence->isLoadedAsAGroup();
        oFacts.bCTOrCurrentSpectral = pSequence->isCTSequence(false) ||
                                      (pSequence->isKaltraOrvexSequence() && pSequence->isHX4_3ForwardData());
    } else if (!pWindow->getIsSequenceWindow()) {
        if (CHXSDataset* pDataset = pWindow->getDataset()) {
            oFacts.bDatasetWindow = true;
            oFacts.bStructureOnlyDataset = pDataset->isStructureOnlyDataset();
            oFacts.bPartOfSequence = pDataset->isPartOfSequence();
            oFacts.bAccumulatedKinetic = pDataset->IsKineticData() && pWindow->isAccumCheckBoxChecked();
        }
    }
    return oFacts;
}

CHXSToolPalette::CHXSToolPalette(QString strTitle, QWidget* pParent) : QDockWidget(strTitle, pParent) {}

CHXSToolPalette::~CHXSToolPalette() = default;

int CHXSToolPalette::initInstance()
{
    int nStatus = initScrollView();
    if (nStatus != kStatusOk)
        return nStatus;
    nStatus = createPaletteDialogs();
    if (nStatus != kStatusOk)
        return nStatus;
    setMinimumWidth(kDockWidth);
    setMaximumWidth(kDockWidth);
    adjustToolPalettePosition(-1, -1);
    return kStatusOk;
}

int CHXSToolPalette::exitInstance()
{
    return kStatusOk;
}

int CHXSToolPalette::initScrollView()
{
    m_pScrollView = new CHXSScrollView(this);
    return m_pScrollView->initInstance();
}

int CHXSToolPalette::createPaletteDialogs()
{
    if (!m_pScrollView)
        return kStatusNoMemory;
    QWidget* pContent = m_pScrollView->getScrollAreaWidget();
    m_pCorrectionPalette = new CHXSCorrectionPalette(pContent);
    m_pImageInfoPalette = new CHXSImageInfoPalette(pContent);
    m_pImageAdjustPalette = new CHXSAdjustPalette(pContent);
    m_p3DControlsPalette = new CHXS3DCtrlsPalette(pContent);
    m_pROIToolsPalette = new CHXSROIToolsMain(pContent);
    if (!m_pCorrectionPalette || !m_pImageInfoPalette || !m_pImageAdjustPalette || !m_p3DControlsPalette ||
        !m_pROIToolsPalette)
        return kStatusNoMemory;

    // Positions 1 to 4; the 3D palette waits at position 9 until the plug-in palettes are in.
    addPalette(m_pImageAdjustPalette, tr("Image Adjust"));
    addPalette(m_pROIToolsPalette, tr("ROI Tools"));
    addPalette(m_pCorrectionPalette, tr("Corrections"));
    addPalette(m_pImageInfoPalette, tr("Image Information"));
    insertPalette(m_p3DControlsPalette, tr("3D Optical Tools"), 9);

    setWidget(m_pScrollView);
    m_pScrollView->createToggleButtons();

    connect(m_pScrollView, &CHXSScrollView::adjustToolPaletteSize, this, &CHXSToolPalette::adjustToolPaletteSize);
    connect(m_p3DControlsPalette, &CHXS3DCtrlsPalette::update3DTools, this, &CHXSToolPalette::update3DTools);
    connect(this, &QDockWidget::topLevelChanged, this, &CHXSToolPalette::onFeaturesChanged);
    return kStatusOk;
}

int CHXSToolPalette::addPalette(QWidget* pWidget, QString strTitle)
{
    return m_pScrollView ? m_pScrollView->addPalette(pWidget, strTitle) : kStatusNoMemory;
}

int CHXSToolPalette::insertPalette(QWidget* pWidget, QString strTitle, int nPosition)
{
    return m_pScrollView ? m_pScrollView->insertPalette(pWidget, strTitle, nPosition) : kStatusNoMemory;
}

void CHXSToolPalette::expandPalette(QWidget* pWidget)
{
    if (m_pScrollView)
        m_pScrollView->expandPalette(pWidget);
}

bool CHXSToolPalette::isUpdateAllowed() const
{
    return m_pScrollView && m_pScrollView->isUpdateAllowed();
}

bool CHXSToolPalette::is3DUpdateAllowed() const
{
    if (!m_p3DControlsPalette || !isUpdateAllowed())
        return false;
    const auto* pSender = qobject_cast<const CHXSChildWindow*>(sender());
    return !pSender || pSender == CHXSChildWindow::getActiveChildWnd();
}

void CHXSToolPalette::topLevelChanged(bool)
{
    adjustToolPaletteSize();
}

// ---- Choosing the palettes -------------------------------------------------------------------

void CHXSToolPalette::showBuiltIn(QWidget* pPalette, bool bShow)
{
    if (!m_pScrollView || !pPalette)
        return;
    if (bShow)
        m_pScrollView->showPalette(pPalette);
    else
        m_pScrollView->hidePalette(pPalette);
}

void CHXSToolPalette::announcePalette(const QString& strName)
{
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->signalUpdatePluginPlatte(strName);
}

void CHXSToolPalette::showPalettes(bool b2DView, bool bIsSeqView)
{
    if (!isUpdateAllowed())
        return;
    applyPaletteChoice(SPaletteFacts::of(hxpalettes::activeDataWindow()), b2DView, bIsSeqView);
}

void CHXSToolPalette::applyPaletteChoice(const SPaletteFacts& f, bool b2DView, bool bIsSeqView)
{
    if (!isUpdateAllowed())
        return;
    if (f.bUnmixingTab) {
        m_pScrollView->hideAll(-1);
        announcePalette(QStringLiteral("Unmixed Images"));
        adjustToolPaletteSize();
        return;
    }
    if (f.bColorizeTab) {
        m_pScrollView->hideAll(-1);
        adjustToolPaletteSize();
        return;
    }
    if (bIsSeqView) {
        const bool bCorrections = !f.b3DSceneOnly && !f.bDataPreviewTab && !f.bLoadedAsGroup &&
                                  ((f.bFluorescent && f.bPhotoReused) || f.bCTOrCurrentSpectral);
        showBuiltIn(m_pCorrectionPalette, bCorrections);
        showBuiltIn(m_pROIToolsPalette, !f.bStructureOnlySequence);
    }
    if (f.bDatasetWindow) {
        if (f.bPartOfSequence) {
            showBuiltIn(m_pROIToolsPalette, !f.bStructureOnlyDataset);
        } else if (f.bAccumulatedKinetic) {
            showBuiltIn(m_pImageInfoPalette, false);
            showBuiltIn(m_pROIToolsPalette, false);
        } else {
            showBuiltIn(m_pImageInfoPalette, true);
            showBuiltIn(m_pROIToolsPalette, !f.bStructureOnlyDataset);
        }
    }
    auto hideForDataPreview = [&]() {
        showBuiltIn(m_pImageAdjustPalette, false);
        showBuiltIn(m_pROIToolsPalette, false);
        announcePalette(f.strTab);
    };
    if (f.bWindow && f.bDataPreviewTab)
        hideForDataPreview();

    CHXSPalette* pAdjust = m_pScrollView->paletteOf(m_pImageAdjustPalette);
    if (b2DView == m_b2DView && bIsSeqView == m_bSeqView && pAdjust && pAdjust->isVisible()) {
        adjustToolPaletteSize();
        return;
    }
    m_b2DView = b2DView;
    m_bSeqView = bIsSeqView;
    if (!b2DView) {
        showBuiltIn(m_pCorrectionPalette, false);
        showBuiltIn(m_pImageInfoPalette, false);
        showBuiltIn(m_pImageAdjustPalette, false);
        showBuiltIn(m_pROIToolsPalette, true);
        showBuiltIn(m_p3DControlsPalette, true);
        if (f.bDataPreviewTab)
            hideForDataPreview();
    } else if (!bIsSeqView) {
        const bool bAccumulated = f.bDatasetWindow && f.bAccumulatedKinetic;
        showBuiltIn(m_pCorrectionPalette, true);
        showBuiltIn(m_pImageAdjustPalette, true);
        if (bAccumulated) {
            showBuiltIn(m_pImageInfoPalette, false);
            showBuiltIn(m_pROIToolsPalette, false);
        } else {
            showBuiltIn(m_pImageInfoPalette, true);
            showBuiltIn(m_pROIToolsPalette, !f.bStructureOnlyDataset);
        }
        showBuiltIn(m_p3DControlsPalette, false);
    } else {
        showBuiltIn(m_pImageInfoPalette, false);
        showBuiltIn(m_pImageAdjustPalette, true);
        showBuiltIn(m_pROIToolsPalette, !f.bStructureOnlySequence);
        showBuiltIn(m_p3DControlsPalette, false);
        if (f.bDataPreviewTab)
            hideForDataPreview();
    }
    adjustToolPaletteSize();
}

// ---- Relays ------------------------------------------------------------------------------------

void CHXSToolPalette::updateLayoutTools(SLayoutControl* pLayout)
{
    if (pLayout && m_pImageAdjustPalette && isUpdateAllowed())
        m_pImageAdjustPalette->updateLayoutTools(pLayout);
}

void CHXSToolPalette::updateCorrectionTools(SCorrections* pCorrections)
{
    if (pCorrections && m_pCorrectionPalette && isUpdateAllowed())
        m_pCorrectionPalette->setStatus(pCorrections);
}

void CHXSToolPalette::updateInformationTools(SImageInfo* pInfo)
{
    if (pInfo && m_pImageInfoPalette && isUpdateAllowed())
        m_pImageInfoPalette->setStatus(pInfo);
}

void CHXSToolPalette::updateAdjustTools(SImageAdjust* pAdjust)
{
    if (pAdjust && m_pImageAdjustPalette && isUpdateAllowed())
        m_pImageAdjustPalette->setStatus(pAdjust, true);
}

void CHXSToolPalette::update3DTools(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->setStatus(pControls);
}

void CHXSToolPalette::updateROITools(SRoiToolsControl* pControl)
{
    if (!pControl || !m_pROIToolsPalette)
        return;
    m_pROIToolsPalette->updateUserROISaveButton();
    m_pROIToolsPalette->setStatus(pControl);
}

void CHXSToolPalette::updateDistance(SImageAdjust* pAdjust)
{
    if (pAdjust && m_pImageAdjustPalette)
        m_pImageAdjustPalette->updateDistance(pAdjust);
}

void CHXSToolPalette::updatePosition(SImageAdjust* pAdjust)
{
    if (pAdjust && m_pImageAdjustPalette && isUpdateAllowed())
        m_pImageAdjustPalette->updateImageInfoText(pAdjust);
}

void CHXSToolPalette::updateCoronalDistance(S3DControls*)
{
    // No palette page shows the slice distances; the record stays with the window.
}

void CHXSToolPalette::updateSagittalDistance(S3DControls*)
{
    // No palette page shows the slice distances; the record stays with the window.
}

void CHXSToolPalette::updateTransaxialDistance(S3DControls*)
{
    // No palette page shows the slice distances; the record stays with the window.
}

void CHXSToolPalette::update3DMeasureTools(S3DControls*)
{
    // No palette page shows the 3D measurement state, so the record is not passed on.
}

void CHXSToolPalette::update3DVolumeTools(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DVolumeStatus(pControls);
}

void CHXSToolPalette::update3DMeshTools(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DMeshStatus(pControls);
}

void CHXSToolPalette::update3DVolumeThresholdGroupBox(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DVolumeThresholdGroupBox(pControls);
}

void CHXSToolPalette::update3DVolumeColorTableGroupBox(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DVolumeColorTableGroupBox(pControls);
}

void CHXSToolPalette::update3DToolButtonsStates(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DToolButtonsStatus(pControls);
}

void CHXSToolPalette::update3DVolumeMeasurementStates(S3DVolMeasurement* pMeasurement)
{
    if (pMeasurement && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DVolumeMeasurementStatus(pMeasurement);
}

void CHXSToolPalette::update3DOrgansTabControls(S3DControls* pControls)
{
    if (pControls && is3DUpdateAllowed())
        m_p3DControlsPalette->update3DOrgansTabControls(pControls);
}

// ---- Other slots -------------------------------------------------------------------------------

void CHXSToolPalette::onAdvancedOptionChanged(bool bAdvanced)
{
    showPalettes(m_b2DView, m_bSeqView);
    if (m_pROIToolsPalette)
        m_pROIToolsPalette->advanced_mode_options(bAdvanced);
}

void CHXSToolPalette::on3DROITransformationChanged(bool bChanged)
{
    if (m_pROIToolsPalette)
        m_pROIToolsPalette->on3DROITransformationChanged(bChanged);
}

void CHXSToolPalette::onTransformObjectChanged(QString strObject)
{
    if (m_pROIToolsPalette)
        m_pROIToolsPalette->onTransformObjectChanged(strObject);
    if (m_p3DControlsPalette)
        m_p3DControlsPalette->onTransformObjectChanged(strObject);
}

void CHXSToolPalette::onFeaturesChanged(bool)
{
    // The tool palette is always a floating window: docking it is undone at once.
    setFloating(true);
    show();
}

void CHXSToolPalette::saveIndividualCheckBoxState()
{
    if (m_pImageAdjustPalette)
        m_bIndividualChecked = m_pImageAdjustPalette->individualCheckBox()->isChecked();
}

void CHXSToolPalette::setImageAdjustIndividualCheckBox()
{
    if (!m_pImageAdjustPalette)
        return;
    QCheckBox* pBox = m_pImageAdjustPalette->individualCheckBox();
    if (pBox->isChecked() != m_bIndividualChecked)
        pBox->setChecked(m_bIndividualChecked);
}

// ---- Showing, size and place ---------------------------------------------------------------

namespace {

/// The window flags the dock should have: a floating dock is a tool window.
Qt::WindowFlags wantedFlags(const QDockWidget* pDock)
{
    const Qt::WindowFlags flags = pDock->windowFlags();
    return pDock->isFloating() ? (flags | Qt::Tool) : (flags & ~Qt::WindowFlags(Qt::Tool));
}

} // namespace

void CHXSToolPalette::show()
{
    // Changing the flags of a shown window hides it, so they are settled before showing.
    const Qt::WindowFlags flags = wantedFlags(this);
    if (flags != windowFlags())
        setWindowFlags(flags);
    QWidget::show();
    if (m_bFirstShow && m_pScrollView && m_pScrollView->getScrollAreaWidgetLayout()) {
        m_pScrollView->getScrollAreaWidgetLayout()->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        m_pScrollView->adjustPaletteSizes();
    }
    adjustToolPaletteSize();
    m_bFirstShow = false;
}

void CHXSToolPalette::adjustToolPaletteSize()
{
    if (!m_pScrollView)
        return;
    // A window manager may maximise the dock although its size is fixed (fluxbox does). While it
    // keeps it so, the size is the window manager's: resized now, the dock would be drawn at its
    // own size in a window as large as the screen, and, no longer maximised in Qt's eyes, its
    // window would be taken for a normal one that the window manager keeps moving. It is sized
    // again once it is normal (changeEvent).
    if (isMaximized() || isFullScreen())
        return;
    // Given back its normal state, the dock may not have its normal size back yet: a window
    // manager may give it back one direction after the other, announcing the state in between
    // (fluxbox, asked by a pager to take both off). Resized meanwhile, the dock would ask for the
    // place the program knows of then, the one of a step on the way, and the window manager,
    // carrying the request out after its own steps, would put it there (at the screen's left
    // edge). So it is sized once the window manager keeps it large in neither direction and the
    // window system's reports of its place and size have all been read; the reports of the steps
    // that are still to come resize it and bring it here again.
    if (m_bSizeAfterLarge) {
        if (isVisible() && (largeOnWindowServer(this) || !placedAsOnWindowServer(this)))
            return;
        m_bSizeAfterLarge = false;
    }
    const int nMaxHeight = availableScreen().height() - 115;
    int nTotal = 33;
    int nScrollAllowance = 50;
    int nVisible = 0;
    for (CHXSPalette* pPalette : m_pScrollView->getChildList()) {
        if (!pPalette || !pPalette->isVisibleTo(this))
            continue;
        ++nVisible;
        if (pPalette->isExpanded())
            nTotal += pPalette->height() - 23;
    }
    if (nTotal == 33)
        nScrollAllowance = 0;
    nTotal += 24 * nVisible;
    const int nHeight = nTotal > nMaxHeight ? nMaxHeight : nTotal;
    resize(kDockWidth, nHeight);
    m_pScrollView->verticalScrollBar()->setMinimumHeight(nHeight - nScrollAllowance);
    setMinimumHeight(nHeight);
    setMaximumHeight(nHeight);
}

void CHXSToolPalette::adjustToolPalettePosition(int nLeft, int nTop)
{
    if (nLeft == -1 || nTop == -1) {
        const QRect oAvailable = availableScreen();
        nTop = oAvailable.top() + 50;
        nLeft = oAvailable.right() - width();
    }
    move(nLeft, nTop);
}

void CHXSToolPalette::changeEvent(QEvent* pEvent)
{
    QDockWidget::changeEvent(pEvent);
    if (pEvent->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates eLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((static_cast<QWindowStateChangeEvent*>(pEvent)->oldState() & eLarge) && !(windowState() & eLarge)) {
        m_bSizeAfterLarge = true;
        adjustToolPaletteSize();
    }
}

void CHXSToolPalette::resizeEvent(QResizeEvent* pEvent)
{
    QDockWidget::resizeEvent(pEvent);
}

void CHXSToolPalette::showEvent(QShowEvent* pEvent)
{
    if (pEvent->spontaneous())
        return;
    const QRect oDesktop = wholeDesktop();
    move(oDesktop.width() - width() - 5, oDesktop.height() / 10);
    if (wantedFlags(this) != windowFlags()) {
        // Shown without the dock's own show(): the flags are put right once the show is over,
        // because changing them now would hide the window in the middle of showing it.
        QTimer::singleShot(0, this, [this]() {
            const Qt::WindowFlags flags = wantedFlags(this);
            if (flags != windowFlags()) {
                setWindowFlags(flags);
                QWidget::show();
            }
        });
    }
    adjustToolPaletteSize();
    QDockWidget::showEvent(pEvent);
}

void CHXSToolPalette::hideEvent(QHideEvent* pEvent)
{
    // Off the screen its size is the program's again.
    m_bSizeAfterLarge = false;
    if (QWidget* pParent = parentWidget())
        pParent->hide();
    QDockWidget::hideEvent(pEvent);
}
