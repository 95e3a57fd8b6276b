/*
 * Keeps one tab per loaded volume and opens volumes from the file dialog or from dropped files.
 * Both ways end in loadDICOM2Viewer, which loads a viewer first and then lets addDicomToViewer
 * either add it as a tab or discard it for one already open. Two maps follow the tabs,
 * m_oViewerMap by title and m_oViewerFiles by viewer, and they must change together with them. Tab
 * changes, hiding and closing reach the viewers as signals that stop playback.
 */
#include "viewer/CDicomViewerWindow.h"

#include "viewer/CDicomView.h"
#include "viewer/CDicomViewer.h"
#include "rules/HXDicomViewRules.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void logError(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), 3, false);
}

// Both showWindow and closeEvent look the action up by this text, so it must match the name under
// which the action can be found.
const QString kActionName = QStringLiteral("Volume Data Viewer...");

} // namespace

CDicomViewerWindow::CDicomViewerWindow(QWidget* pParent, Qt::WindowFlags flags) : QWidget(pParent, flags)
{
    // Registers the plugin's resources before the icons below are looked up.
    Q_INIT_RESOURCE(hxdicomview);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("Layout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    m_pToolBar = new QToolBar(tr("Dicom ToolBar"), this);
    m_pToolBar->setFloatable(false);
    m_pOpenAction = new QAction(QIcon(QStringLiteral(":/Images/fileopen_enabled.xpm")), QStringLiteral("OpenAction"), this);
    m_pToolBar->addAction(m_pOpenAction);
    pLayout->addWidget(m_pToolBar, 1);

    m_pDicomTabWidget = new QTabWidget(this);
    m_pDicomTabWidget->setObjectName(QStringLiteral("m_pDicomTabWidget"));
    m_pDicomTabWidget->setMinimumSize(450, 250);
    m_pDicomTabWidget->setMaximumSize(32767, 32767);
    m_pDicomTabWidget->setTabShape(QTabWidget::Rounded);
    m_pDicomTabWidget->setContentsMargins(0, 0, 0, 0);
    m_pDicomTabWidget->setUsesScrollButtons(true);
    m_pDicomTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    pLayout->addWidget(m_pDicomTabWidget, 1);

    // One button in the corner serves all tabs: it closes the current one.
    m_pCloseButton = new QToolButton(m_pDicomTabWidget);
    m_pCloseButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pCloseButton->setAutoRaise(true);
    m_pCloseButton->setIcon(QIcon(QStringLiteral(":/Images/tabClose.xpm")));
    m_pCloseButton->setIconSize(QSize(15, 15));
    m_pDicomTabWidget->setCornerWidget(m_pCloseButton, Qt::TopRightCorner);

    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);

    connect(m_pOpenAction, SIGNAL(triggered()), this, SLOT(loadDICOMFile()));
    connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(removeDicomFromViewer()));
}

CDicomViewerWindow::~CDicomViewerWindow() = default;

void CDicomViewerWindow::loadDICOMFile()
{
    // Static, so the folder is remembered between calls for as long as the program runs.
    static QString strLastLoadedFilePath;
    QString strFilter;
    for (const QString& strEntry : {tr("DICOM Volume(*.dcm *.dc3)"), tr("TIFF Volume(*.tif *tiff)")})
        strFilter += strEntry + QStringLiteral(";;");
    // Removes the last ";;", which would otherwise end the filter list with an empty entry.
    strFilter.chop(2);
    QStringList names =
        CHXSFileDialog::getOpenFileNamesRaw(this, tr("Open compatible Volume data"), strLastLoadedFilePath, strFilter);
    if (names.isEmpty())
        return;
    std::sort(names.begin(), names.end());
    // The folder is cut off at the last '/', so native separators are converted first:
    // "/data/scan/a.dcm" leaves "/data/scan".
    for (QString& strName : names)
        strName = QDir::fromNativeSeparators(strName);
    strLastLoadedFilePath = names.first().left(names.first().lastIndexOf(QLatin1Char('/')));
    if (!QFileInfo(names.first()).isReadable()) {
        CHXSErrorHandler::errorMessage(this, tag_estatus(65), QString());
        return;
    }
    loadDICOM2Viewer(names);
}

int CDicomViewerWindow::loadDICOM2Viewer(const QStringList& files)
{
    if (CHXUtilityFns::isMemoryLoadLimit()) {
        logError(tr("Very low memory encountered -Please close some dicom images to continue "));
        return 6;
    }
    // CDicomViewer does not pass its parent on, so nothing owns the viewer until addTab takes it.
    // Until then it has to be deleted by hand, as on a failed load.
    auto* pViewer = new CDicomViewer(this);
    if (pViewer->initWithData(files) != 0) {
        delete pViewer;
        return 0;
    }
    // Each viewer listens to the tab widget and to the window, so a change of tab stops playback
    // in all of them. Qt drops the connections when a viewer is deleted.
    connect(m_pDicomTabWidget, SIGNAL(currentChanged(int)), pViewer, SLOT(currentDicomViewerChanged(int)));
    connect(this, SIGNAL(dicomViewerChanged(int)), pViewer, SLOT(currentDicomViewerChanged(int)));
    addDicomToViewer(files, pViewer);
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    return 0;
}

// Takes over pViewer: it either becomes a tab or is deleted here, so the caller must not use it
// afterwards.
void CDicomViewerWindow::addDicomToViewer(const QStringList& files, CDicomViewer* pViewer)
{
    // The comparison uses canonical, sorted paths, so the same files chosen in another order or
    // through a link are found again.
    const QStringList key = hxdicomview::volumeKey(files);
    for (auto it = m_oViewerFiles.constBegin(); it != m_oViewerFiles.constEnd(); ++it) {
        if (it.value() != key)
            continue;
        if (files.size() >= 2)
            logError(tr("Loading aborted. Multiple DICOMs from this dataset are already loaded."));
        // On a match the tab already open is brought forward and the newly loaded viewer is
        // dropped.
        CDicomViewer* pExisting = it.key();
        delete pViewer;
        m_pDicomTabWidget->setCurrentWidget(pExisting);
        return;
    }
    // The title is the key of m_oViewerMap, and closing a tab finds its entry by the tab text. A
    // second volume titled "scan" therefore becomes "scan (2)".
    const QString strTitle = hxdicomview::uniqueTitle(hxdicomview::tabTitle(files), m_oViewerMap.keys());
    pViewer->setViewerName(strTitle);
    const int nIndex = m_pDicomTabWidget->addTab(pViewer, strTitle);
    m_pDicomTabWidget->setCurrentIndex(nIndex);
    m_oViewerMap.insert(strTitle, pViewer);
    m_oViewerFiles.insert(pViewer, key);
    // A drag offers the files as they were requested, including those the viewer may have left out
    // of its own list.
    pViewer->getDicomImageView()->setDicomUrl(files);
}

void CDicomViewerWindow::removeDicomFromViewer(bool)
{
    const int nIndex = m_pDicomTabWidget->currentIndex();
    if (nIndex < 0)
        return;
    const QString strTitle = m_pDicomTabWidget->tabText(nIndex);
    auto* pViewer = qobject_cast<CDicomViewer*>(m_pDicomTabWidget->widget(nIndex));
    // The entries go before the viewer does, so neither map is left with a pointer to a deleted
    // object. Deleting the page also takes its tab out of the tab widget.
    m_oViewerMap.remove(strTitle);
    m_oViewerFiles.remove(pViewer);
    delete pViewer;
}

// Matches the close button's clicked() signal, which is connected without its argument.
void CDicomViewerWindow::removeDicomFromViewer()
{
    removeDicomFromViewer(true);
}

int CDicomViewerWindow::showWindow(bool bShow)
{
    QAction* pAction = CHXUtilityFns::getAction(kActionName);
    if (bShow) {
        showNormal();
        move(0, 70);
        if (pAction)
            pAction->setChecked(true);
    } else {
        hide();
        // Keeps the check mark of the action in line with the window; the action may not exist.
        if (pAction)
            pAction->setChecked(false);
        // The tabs stay loaded while the window is hidden, so their playback is stopped here.
        emit dicomViewerChanged(-1);
    }
    return 0;
}

void CDicomViewerWindow::closeEvent(QCloseEvent* pEvent)
{
    if (QAction* pAction = CHXUtilityFns::getAction(kActionName))
        pAction->setChecked(false);
    // Closing by the window frame does not pass through showWindow, so the action and playback are
    // dealt with here as well.
    emit dicomViewerChanged(-1);
    QWidget::closeEvent(pEvent);
}

void CDicomViewerWindow::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Any URLs are welcome at this point; the file endings are checked only on the drop.
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CDicomViewerWindow::dropEvent(QDropEvent* pEvent)
{
    // A drag that began inside the program (a view dragged out of a tab) is not opened again.
    if (!pEvent->mimeData()->hasUrls() || pEvent->source()) {
        pEvent->ignore();
        return;
    }
    const QStringList names = hxdicomview::droppedNames(pEvent->mimeData()->urls());
    if (names.isEmpty()) {
        pEvent->ignore();
        return;
    }
    loadDICOM2Viewer(names);
    // Reports a copy to the source of the drag, which might otherwise remove its files after a
    // move.
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}
