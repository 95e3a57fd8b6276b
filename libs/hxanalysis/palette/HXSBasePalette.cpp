#include "hxanalysis/palette/HXSBasePalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/AfterSteps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

QSemaphore g_askSaveResultsSem(5);

CHXSBasePalette::CHXSBasePalette(QWidget* pParent, const char* /*pszName*/, bool /*bModal*/, Qt::WindowFlags oFlags)
    : QDialog(pParent, oFlags)
{
}

CHXSBasePalette::~CHXSBasePalette() = default;

bool CHXSBasePalette::followsOnceTheStepsEnd(bool bAsks, std::function<void()> fFollow)
{
    // One key per palette: each follows the active sequence on its own.
    const QString strKey = QStringLiteral("analysis palette follows the active sequence: %1")
                               .arg(quintptr(this), 0, 16);
    if (!bAsks || !fFollow || !hxtoolkit::stepWorks()) {
        hxtoolkit::dropAfterSteps(strKey);
        return false;
    }
    hxtoolkit::runAfterSteps(this, strKey, std::move(fFollow));
    return true;
}

void CHXSBasePalette::loadOrganToScene(QString& /*strOrganSet*/)
{
    // Only a palette with a 3D scene loads organs; it overrides this.
}

void CHXSBasePalette::cleanupStatusHint()
{
    m_strStatusHint.clear();
}

void CHXSBasePalette::setStatusHint(const QString& strHint)
{
    if (strHint.isEmpty()) {
        cleanupStatusHint();
        return;
    }
    m_strStatusHint = strHint;
    postLogEntry(strHint, 16);
}

void CHXSBasePalette::lockAnalysisData(bool bLock)
{
    m_bAnalysisLocked = bLock;
    CHXUtilityFns::setCanClose(!bLock);
    if (bLock)
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    else
        CHXUtilityFns::restoreCursor();
}

QString CHXSBasePalette::getNewFileName(QString strPrefix)
{
    return getNewFileName(strPrefix, QDateTime::currentDateTime());
}

QString CHXSBasePalette::getNewFileName(const QString& strPrefix, const QDateTime& oMoment)
{
    const QDate d = oMoment.date();
    const QTime t = oMoment.time();
    return QString::asprintf("%s-%02d%02d%02d-%02d%02d%02d", strPrefix.toUtf8().constData(), d.year(), d.month(),
                             d.day(), t.hour(), t.minute(), t.second());
}

void CHXSBasePalette::update3DScene()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return;
    // get3DScene creates the window's scene when it has none yet.
    if (C3DScene* pScene = pWindow->get3DScene())
        pScene->update();
}

bool CHXSBasePalette::saveResultsForSequence(QString /*strSequenceId*/, QString /*strPath*/)
{
    return true;
}

bool CHXSBasePalette::loadAnalysis(SGABTOMAnalysis* /*pRecord*/)
{
    return false;
}

bool CHXSBasePalette::getAnalysis(SGABTOMAnalysis* /*pRecord*/)
{
    return false;
}

QStringList CHXSBasePalette::notSuggestedImagesFromDatasets(QString& /*strSequenceId*/)
{
    return QStringList();
}

void CHXSBasePalette::updateWavelengths()
{
    // The base offers no wavelengths; the tomography palettes override this.
}

void CHXSBasePalette::updateImageSets()
{
    // The base offers no image sets; the palettes that choose images override this.
}

void CHXSBasePalette::init()
{
    // The derived palettes build their state here, from their constructors.
}

void CHXSBasePalette::onClickRun()
{
    // The base has no analysis to run; each palette's start button reaches its own override.
}

void CHXSBasePalette::onClickGetConfigTab()
{
    // The base has no configuration tab; palettes that have one override this.
}

void CHXSBasePalette::onDatasetChanged(CHXSDataset* /*pDataset*/)
{
    // The base shows no dataset; palettes that follow datasets override this.
}

void CHXSBasePalette::onSequenceChanged(CHXSSequenceDataset* /*pSequenceDataset*/)
{
    // The base shows no sequence; palettes that follow sequences override this.
}

void CHXSBasePalette::onDatasetRemoved(CHXSDataset* /*pDataset*/)
{
    // The base keeps no dataset pointer to forget.
}

void CHXSBasePalette::onSequenceAdded(CHXSSequenceDataset* /*pSeqDataset*/)
{
    // The base keeps no list of sequences; palettes that list them override this.
}

void CHXSBasePalette::onSequenceRemoved(CHXSSequenceDataset* /*pSeqDataset*/)
{
    // The base keeps no sequence pointer; its preview interfaces go through removeUniversalAnalysisInterface.
}

void CHXSBasePalette::onClickResultsSave()
{
    // The base holds no results; each palette's Save button reaches its own override.
}

void CHXSBasePalette::onClickResultsLoad()
{
    // The base holds no results; each palette's Load button reaches its own override.
}

void CHXSBasePalette::onClickResultsDelete()
{
    // The base holds no results; each palette's Delete button reaches its own override.
}

bool CHXSBasePalette::lockAskSavingResults(int n)
{
    // The GUI thread never waits for a permit: a holder may need the event loop to let go.
    if (QThread::currentThread() == qApp->thread())
        return g_askSaveResultsSem.tryAcquire(n);
    g_askSaveResultsSem.acquire(n);
    return true;
}

void CHXSBasePalette::unlockAskSavingResults(int n)
{
    g_askSaveResultsSem.release(n);
}
