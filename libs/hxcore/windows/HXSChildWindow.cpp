#include "hxcore/windows/HXSChildWindow.h"

#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/windows/HXSMainTBDlg.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/WindowSystemClosesRefused.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

#include <algorithm>

CHXSChildWindow* CHXSChildWindow::m_pActiveChildWnd = nullptr;
CHXSSequenceDataset* CHXSChildWindow::m_pSpunmixSeqDataset = nullptr;

CHXSChildWindow::CHXSChildWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
    CHXUtilityFns::setNoToAllClicked(false);
    setWindowIcon(CHXUtilityFns::appIcon());
    setMinimumSize(70, 70);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    windowRegistry().append(this);
}

CHXSChildWindow::~CHXSChildWindow()
{
    windowRegistry().removeAll(this);
    if (m_pActiveChildWnd == this)
        m_pActiveChildWnd = nullptr;
}

ESTATUS CHXSChildWindow::initInstance()
{
    if (!m_pMainToolBar)
        m_pMainToolBar = new CHXSMainTBDlg(this, Qt::Tool | Qt::FramelessWindowHint);
    if (m_p3DScene)
        m_p3DScene->createSliceDisplayLists();
    createSizeGrip();
    setStyleSheet(QStringLiteral("QSizeGrip {image: url(:/Resource/sizegrip_mac.xpm); width: 12px; height: 12px;}"));
    return HXS_NO_PROBLEM;
}

void CHXSChildWindow::createSizeGrip()
{
    if (m_pSizeGrip)
        return;
    m_pSizeGrip = new QSizeGrip(this);
    m_pSizeGrip->setGeometry(0, 0, 11, 11);
}

void CHXSChildWindow::initSignals()
{
    emit initChildWndSignals(this);
    connect(this, &CHXSChildWindow::shoot3DVizSaveSignal, this, &CHXSChildWindow::onClickSaveAsButton,
            Qt::UniqueConnection);
    emit signalAddWidgetToWorkSpace(m_pMainToolBar);
    emit signalCreateTPDialog(this);
    init3DSceneSignals();
}

void CHXSChildWindow::init3DSceneSignals()
{
    if (!m_p3DScene)
        return;
    C3DScene* pScene = m_p3DScene;
    connect(pScene, &C3DView::update3DToolButtons, this, &CHXSChildWindow::set3DToolButtonsStates,
            Qt::UniqueConnection);
    connect(pScene, &C3DScene::update3DPlaneSliders, this, &CHXSChildWindow::set3DPlaneSlidersStates,
            Qt::UniqueConnection);
    connect(pScene, &C3DScene::update3DPlaneSliders, pScene, qOverload<>(&C3DView::updateAxialSlicePosition),
            Qt::UniqueConnection);
    connect(pScene, &C3DScene::update3DVolumeMeasurements, this, &CHXSChildWindow::set3DVolumeMeasurementValues,
            Qt::UniqueConnection);
    connect(pScene, &C3DScene::update3DOrgansTabControls, this, &CHXSChildWindow::set3DOrgansTabControls,
            Qt::UniqueConnection);
    connect(pScene, &C3DScene::updateROIToolsTab3DSyncCheckbox, this,
            &CHXSChildWindow::onUpdateROIToolsTab3DSyncCheckbox, Qt::UniqueConnection);
    connect(this, &CHXSChildWindow::signalUpdateAxialSliceView, pScene, &C3DScene::updateAxialSliceView,
            Qt::UniqueConnection);
    if (C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::CORONAL_VIEW))
        connect(pSlice, &C3DSlice::updateCoronalDistance, this, &CHXSChildWindow::updateCoronalDistance,
                Qt::UniqueConnection);
    if (C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::SAGITTAL_VIEW))
        connect(pSlice, &C3DSlice::updateSagittalDistance, this, &CHXSChildWindow::updateSagittalDistance,
                Qt::UniqueConnection);
    if (C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::TRANSAXIAL_VIEW))
        connect(pSlice, &C3DSlice::updateTransaxialDistance, this, &CHXSChildWindow::updateTransaxialDistance,
                Qt::UniqueConnection);
}

bool CHXSChildWindow::pass3DViewKey(QKeyEvent* pEvent)
{
    if (!pEvent || !m_p3DScene || !m_p3DScene->isVisible())
        return false;
    const QWidget* pFocus = QApplication::focusWidget();
    if (pFocus && (pFocus == m_p3DScene || m_p3DScene->isAncestorOf(pFocus)))
        return false;
    m_p3DScene->keyPressEvent(pEvent);
    return true;
}

void CHXSChildWindow::onActivate()
{
    setActivated();
}

void CHXSChildWindow::setActivated()
{
    setMouseTracking(true);
    if (m_p3DScene)
        m_p3DScene->onActivate();
}

void CHXSChildWindow::onDeactivate()
{
    setMouseTracking(false);
    if (m_p3DScene)
        m_p3DScene->onDeactivate();
}

int CHXSChildWindow::mapTextToImageType(QString strText) const
{
    return HXSWindowRules::mapTextToImageType(strText);
}

int CHXSChildWindow::mapTextToUnitType(QString strText) const
{
    return HXSWindowRules::mapTextToUnitType(strText);
}

C3DScene* CHXSChildWindow::get3DScene()
{
    return m_p3DScene ? m_p3DScene : create3DScene();
}

QImage CHXSChildWindow::getPrintImage(bool bCut)
{
    Q_UNUSED(bCut)
    return grab().toImage();
}

QPixmap CHXSChildWindow::getPrintImagePixmap()
{
    QWidget* pCentral = centralWidget();
    if (!pCentral)
        return QPixmap();
    // Rendered from the widgets themselves (the OpenGL views hand over their frames), never read
    // from the screen: a palette or another window lying over this one stays out of the picture.
    return pCentral->grab();
}

void CHXSChildWindow::signalLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload)
{
    emit loadFile(strPath, bShow, pStatus, pDownload);
}

void CHXSChildWindow::signalExportGraphics()
{
    emit exportGraphics();
}

void CHXSChildWindow::setWorkSpace(QRect oRect)
{
    if (m_pActiveChildWnd != this || !isMaximized() || isClosing())
        return;
    m_oWorkSpaceRect = oRect;
    resize(oRect.width(), oRect.height());
}

void CHXSChildWindow::onUpdateROIToolsTab3DSyncCheckbox()
{
    emit updateROIToolsTab3DSyncCheckbox();
}

void CHXSChildWindow::updateAxialSliceView(axis eAxis, Coord3d oPoint)
{
    emit signalUpdateAxialSliceView(eAxis, oPoint);
}

void CHXSChildWindow::onSignal3DViewChanged(bool bClear)
{
    emit signal3DViewChanged(bClear);
}

bool CHXSChildWindow::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Close) {
        // The close asks about unsaved work and saves it, serving events meanwhile: the window
        // system's requests to close this window again then are refused, so that the window and its
        // native window stay until this close is taken, and stay when it is refused.
        const hxtoolkit::WindowSystemClosesRefused oAgain(this);
        if (pEvent->spontaneous())
            return closeFromWindowSystem(static_cast<QCloseEvent*>(pEvent));
        return QWidget::event(pEvent);
    }
    if (pEvent->type() == QEvent::WindowActivate && isActiveWindow())
        emit signalWindowActivationChange(this);
    // The plain widget handling: the window keeps no dock areas of its own.
    return QWidget::event(pEvent);
}

bool CHXSChildWindow::isFreeGateOpen()
{
    return CHXUtilityFns::canClose() && !isUsedByStep();
}

QString CHXSChildWindow::stepUsingWindow()
{
    return isUsedByStep() ? tr("a step of this window") : QString();
}

QString CHXSChildWindow::freeGateHolder()
{
    const QString strOwn = stepUsingWindow();
    if (!strOwn.isEmpty())
        return strOwn;
    if (CHXUtilityFns::canClose() && !CHXProcess::getDisableUserInteraction())
        return QString();
    const QString strNamed = hxtoolkit::workingStepName();
    if (!strNamed.isEmpty())
        return strNamed;
    // A step that named itself nowhere else shows its progress on the status bar.
    const QPointer<CHXSStatusProgressBar> pBar = CHXProcess::getStatusProgressBar();
    const QString strShown = pBar && pBar->inProgress() ? pBar->progressMessage().trimmed() : QString();
    return strShown.isEmpty() ? tr("another step") : tr("the step \"%1\"").arg(strShown);
}

bool CHXSChildWindow::closeFromWindowSystem(QCloseEvent* pEvent)
{
    const QPointer<CHXSChildWindow> pThis(this);
    QWidget::event(pEvent);
    if (!pThis || !pEvent->isAccepted())
        return true;
    // A close of the window system (the window manager's close button) that the window takes is
    // carried out here as the program's own closes are, hidden and deleted later, and the window
    // system is told it was not taken: the native window then lives as long as the window object.
    // Qt frees the native window of a window whose close it sees taken at once, while the object
    // lives on until it is deleted, and it forgets the window under the pointer only when that
    // native window goes; an entering of the pointer still queued behind the close (a save
    // question answered with the keyboard leaves one) would be taken for the freed window and
    // read by the next modal window.
    pEvent->ignore();
    hide();
    if (testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteLater();
    }
    return true;
}

void CHXSChildWindow::closeEvent(QCloseEvent* pEvent)
{
    emit signalRemoveDialogs();
    emit updateClickInfoEntries();
    if (getIsSequenceWindow()) {
        if (C3DScene* pScene = get3DScene())
            pScene->setClosing(true);
    }
    QWidget::closeEvent(pEvent);
}

void CHXSChildWindow::widenForToolStrip(int nMissing)
{
    if (nMissing <= 0)
        return;
    int nWidth = width() + nMissing;
    if (const QScreen* pScreen = screen()) {
        const int nFrame = frameGeometry().width() - width();
        nWidth = std::min(nWidth, pScreen->availableGeometry().width() - std::max(0, nFrame));
    }
    if (nWidth > width())
        resize(nWidth, height());
}

void CHXSChildWindow::resizeEvent(QResizeEvent* pEvent)
{
    if (m_pSizeGrip)
        m_pSizeGrip->move(width() - m_pSizeGrip->width(), height() - m_pSizeGrip->height());
    QMainWindow::resizeEvent(pEvent);
}

void CHXSChildWindow::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowStateChange && m_pSizeGrip)
        m_pSizeGrip->setVisible(!isMaximized());
    QMainWindow::changeEvent(pEvent);
}
