/*
 * Drives a luminescence reconstruction from the active sequence window to the 3D scene and logs
 * each stage. runOnActiveSequence restores a saved XML result when the sequence folder has one;
 * otherwise it opens the data preview, whose signal later starts runReconstruction. Both paths put
 * mesh and volume into the sequence through the analysis object, then log the source centre,
 * refresh the scene and show the photon density maps. The solver comes from a plug-in found when
 * the palette is built, and its widget is handed to the analysis object before that is started.
 * The plug-in class at the end makes the palette on first demand and passes the run request to it.
 */
#include "TestAnalysisPalettePlugin.h"

#include "hxanalysis/pdmap/CDLView.h"
#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include "hximage/CILImage.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>

namespace {

// Writes progress at level 1 under a common prefix; the problems logged directly in this code use
// level 2 for a rejected plug-in and 3 for a failed solver.
void note(const QString& strText)
{
    postLogEntry(QStringLiteral("Test Analysis: ") + strText, 1);
}

// The info path may name a folder or a file in it: "/data/A" as a folder gives "/data/A", and
// "/data/A/info.txt" gives "/data/A" too. A path that does not exist counts as a file, so its
// parent is returned.
QString sequenceFolder(CHXSSequenceDataset* pSequence)
{
    const QFileInfo oInfo(pSequence->getSequenceInfo()->getSequenceInfoPath());
    return oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath();
}

/// The photon density over each surface point seen from above: the luminescent counts above the
/// camera's read bias under the point in the first dataset's image.
std::vector<float> topViewDensities(CHXSSequenceDataset* pSequence, const C3DMesh& oMesh)
{
    // One value per vertex, in vertex order and zero at first, so a missing dataset or image still
    // gives a vector of the length the mesh needs.
    std::vector<float> vecDensity(oMesh.getNumOfVertices(), 0.0f);
    CHXSDataset* pDataset = pSequence->getDataset(0);
    CILImage* pImage = pDataset ? pDataset->getCoreImage(static_cast<tag_eimagetype>(1)) : nullptr;
    if (!pImage)
        return vecDensity;
    // The field of view has to be in the unit of the vertex coordinates, since they are divided by
    // it below. A value of zero or less ends the loop at once and leaves all densities at zero.
    const double dFov = 10.0 * pDataset->getFOVForImage(static_cast<tag_eimagetype>(1));
    const long nWidth = pImage->getWidth(), nHeight = pImage->getHeight();
    for (unsigned long i = 0; i < oMesh.getNumOfVertices() && dFov > 0.0; ++i) {
        // The mesh origin falls on the image centre: with a field of 100 and 200 columns, x = 0
        // gives (0 + 0.5) * 200 = column 100, and x = 25 gives column 150. Height z plays no part.
        const long nCol = long((oMesh.vertices()[i * 3] / dFov + 0.5) * nWidth);
        const long nRow = long((oMesh.vertices()[i * 3 + 1] / dFov + 0.5) * nHeight);
        double dValue = 0.0;
        // getValue takes the row first and reports success with 0; a point for which it fails
        // keeps density zero. The bias of 100 is taken off and the rest held at zero or above, so
        // 350 becomes 250 and 80 becomes 0.
        if (pImage->getValue(nRow, nCol, dValue) == 0)
            vecDensity[i] = float(std::max(0.0, dValue - 100.0));
    }
    return vecDensity;
}

} // namespace

// ---- Driver ---------------------------------------------------------------------------------------

void CHXSTestAnalysis::doReconstruction()
{
    // Cleared before anything can return early, so a missing solver or mesh, or a failed solve,
    // does not leave the flag of an earlier run standing.
    m_bResultsComputed = false;
    m_p3DReconGuard = m_p3DRecon;
    if (!m_p3DRecon || !m_p3DMesh)
        return;
    const ESTATUS eStatus = m_p3DRecon->reconstruct(m_vecMeasured, nullptr);
    if (eStatus != 0) {
        postLogEntry(QStringLiteral("Test Analysis: the solver failed with status %1").arg(int(eStatus)), 3);
        return;
    }
    // The two flags change together after a successful solve: clearing m_bResultsLoaded makes
    // loadPhotonDensityMapDataToSequence take the maps just measured instead of those read from a
    // file.
    m_bResultsComputed = true;
    m_bResultsLoaded = false;
}

// Does nothing; the palette writes the result file itself in reconstruct.
void CHXSTestAnalysis::saveAnalysisResults(QWidget*, QString) {}

void CHXSTestAnalysis::getResultsOutput(QStringList& lstNames, QStringList& lstValues)
{
    lstNames = m_strResultNames;
    lstValues = m_strResultValues;
}

void CHXSTestAnalysis::getSelectedClickNumbers(QStringList& lstClickNumbers)
{
    lstClickNumbers = m_strClickNumbers;
}

void CHXSTestAnalysis::saveOptimizedFitparameters(QWidget*, QString) {}

void CHXSTestAnalysis::exportPhotonDensityMaps2CSV(QWidget*, QString) {}

// Puts the first density map on the window's mesh, from the loaded record or the current run
// according to m_bResultsLoaded. Only a missing window or mesh gives false; a map that does not
// fit is skipped and the call still succeeds.
bool CHXSTestAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool, int)
{
    C3DMesh* pMesh = pWindow ? pWindow->get3DMesh() : nullptr;
    if (!pMesh)
        return false;
    const std::vector<std::vector<float>>& maps = m_bResultsLoaded ? m_oMeasuredMaps : m_vecMeasured;
    // The mapping is passed as a bare pointer without a length, so the map must have exactly one
    // value per vertex.
    if (!maps.empty() && maps.front().size() == pMesh->getNumOfVertices())
        pMesh->setPhotonDensityMapping(maps.front().data(), nullptr);
    return true;
}

// ---- Palette --------------------------------------------------------------------------------------

CHXSTestAnalysisPalette::CHXSTestAnalysisPalette()
    : CHXSBasePalette(nullptr, "Test Analysis", false, Qt::WindowFlags())
{
    // This type is passed to both saveVolumeData and readVolumeData, so a file is read back under
    // the type it was written with.
    m_strAnalysisType = QStringLiteral("BTOM");
    setObjectName(QStringLiteral("Test Analysis"));
    // The folder is found from the executable, not the working directory: a program in
    // "/opt/x/bin" looks in "/opt/x/plugins/Analysismethods".
    loadSolvers(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins/Analysismethods")));
}

CHXSTestAnalysisPalette::~CHXSTestAnalysisPalette() = default;

void CHXSTestAnalysisPalette::loadSolvers(const QString& strFolder)
{
    const QDir oFolder(strFolder);
    // Sorting by name makes the choice of solver repeatable, because the first one accepted is
    // kept: "libhxbtomart.so" comes before "libhxbtomnnls.so".
    for (const QString& strFile : oFolder.entryList(QDir::Files, QDir::Name)) {
        // The file name is a cheap filter applied before any library is loaded: "libhxbtomart.so"
        // passes, "libhxqtomart.so" does not. The palette name the plug-in itself reports is
        // checked after loading.
        const QString strLower = strFile.toLower();
        if (!strLower.contains(QStringLiteral(".so")) || !strLower.contains(QStringLiteral("btom")))
            continue;
        auto pLoader = std::make_unique<QPluginLoader>(oFolder.filePath(strFile));
        auto* pSolver = qobject_cast<AnalysisAlgorithmPluginBase*>(pLoader->instance());
        if (!pSolver) {
            postLogEntry(QStringLiteral("Test Analysis: not a solver plug-in: ") + strFile, 2);
            continue;
        }
        if (!pSolver->defaultVisibilityForPluggin()
            || pSolver->getPaletteModuleName().toLower() != QStringLiteral("btom_palette"))
            continue;
        note(QStringLiteral("solver %1 from %2").arg(pSolver->getMethodName(), strFile));
        // Later matches are logged and their loaders kept, but they do not replace the first
        // solver.
        if (!m_pSolver)
            m_pSolver = pSolver;
        m_vecLoaders.push_back(std::move(pLoader));
    }
}

void CHXSTestAnalysisPalette::runOnActiveSequence()
{
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    if (!pSequence) {
        setStatusHint(QStringLiteral("Test Analysis: no sequence window is active."));
        return;
    }
    m_strSequenceId = pSequence->getSequenceID();
    m_pSequenceDataset = pSequence;
    const QString strFolder = sequenceFolder(pSequence) + QStringLiteral("/XML");
    const QString strFile = strFolder + QStringLiteral("/BTOM_1.xml");
    // A saved result takes precedence over a new run. Without one, this call ends with the preview
    // open, and the work goes on in runReconstruction when the preview sends its signal.
    if (!QFileInfo::exists(strFile)) {
        openPreview(pSequence, pWindow);
        return;
    }
    // The lock covers just the restore and is released whatever its outcome, before the scene and
    // the map window are updated.
    lockAnalysisData(true);
    const bool bDone = restore(pSequence, pWindow, strFile);
    lockAnalysisData(false);
    if (bDone) {
        logOriginal(pSequence);
        update3DScene();
        showPhotonDensityMaps(pSequence->get3DMesh());
    }
}

void CHXSTestAnalysisPalette::showPhotonDensityMaps(C3DMesh* pMesh)
{
    // Measured and simulated maps are shown in pairs, so both lists must have the same length and
    // not be empty.
    if (!pMesh || m_vecShownMeasured.empty() || m_vecShownMeasured.size() != m_vecShownSimulated.size())
        return;
    delete m_pMapWindow;
    m_pMapWindow = new CDLWindow(nullptr, "Photon Maps", Qt::Dialog);
    m_pMapWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_pMapWindow->setWindowIcon(QApplication::windowIcon());
    QStringList lstNames;
    for (size_t i = 0; i < m_vecShownMeasured.size(); ++i)
        lstNames << QStringLiteral("Image %1").arg(i + 1);
    // The maps are passed by address from members, not locals, so they are still there after this
    // method returns while the window stays open. A new run assigns to the same members.
    m_pMapWindow->loadWavelengths(pMesh, &m_vecShownMeasured, &m_vecShownSimulated, lstNames);
    m_pMapWindow->show();
    // The cells of the grid that the view painted, read back from its frame buffer once the
    // window is on the screen (a bounded wait).
    QElapsedTimer oClock;
    // The frame buffer is worth reading only once the window is exposed. Events must run for that
    // to happen, so the loop processes them, without user input, and gives up after five seconds.
    oClock.start();
    while (m_pMapWindow && !(m_pMapWindow->windowHandle() && m_pMapWindow->windowHandle()->isExposed())
           && oClock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    if (!m_pMapWindow)
        return;
    CDLView* pView = m_pMapWindow->view();
    const QImage oFrame = pView->grabFramebuffer();
    int nPainted = 0;
    const QList<CDLView::SCell> lstCells = pView->cells();
    for (const CDLView::SCell& oCell : lstCells) {
        int nColoured = 0;
        // Every second pixel in both directions is sampled, about a quarter of the cell.
        for (int y = oCell.y; y < oCell.y + pView->m_nCellHeight; y += 2)
            for (int x = oCell.x; x < oCell.x + pView->m_nCellWidth; x += 2) {
                // Cell coordinates count from the bottom and image rows from the top: in a frame
                // 400 high, y = 0 is row 399. Samples outside the frame are skipped.
                const int iy = oFrame.height() - 1 - y;
                if (x < 0 || iy < 0 || x >= oFrame.width() || iy >= oFrame.height())
                    continue;
                const QColor c = oFrame.pixelColor(x, iy);
                // A pixel counts as coloured unless its red, green and blue are equal, so black,
                // white and grey background adds nothing.
                nColoured += !(c.red() == c.green() && c.green() == c.blue());
            }
        // More than 20 coloured samples are needed, so a few stray coloured pixels do not make a
        // cell count as painted.
        nPainted += nColoured > 20;
    }
    note(QStringLiteral("photon density maps: %1 of %2 map cells painted, kinds %3")
             .arg(nPainted)
             .arg(lstCells.size())
             .arg(pView->m_lstKindNames.join(QStringLiteral(", "))));
}

void CHXSTestAnalysisPalette::openPreview(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow)
{
    // One preview exists at a time; an earlier one is deleted before its replacement is made.
    if (m_pPreview)
        delete m_pPreview;
    auto* pPreview = new CHXSAnalysisUserInterface(pWindow, pWindow, nullptr, false, Qt::WindowFlags());
    m_pPreview = pPreview;
    m_pPreviewWindow = pWindow;
    pPreview->m_strSequenceId = pSequence->getSequenceID();
    pPreview->m_eReconType = RECON_LUMINESCENCE;
    // The parameters travel as a non-const reference, which suits the direct call Qt makes when
    // sender and receiver live in the same thread.
    connect(pPreview, SIGNAL(_runReconstruction(DataPreviewToReconParams&)), this,
            SLOT(runReconstruction(DataPreviewToReconParams&)));
    connect(pPreview, SIGNAL(_enableReconButtonOnPalette(bool)), this, SLOT(enableReconstruction(bool)));
    connect(pPreview, SIGNAL(_destroyMe(QString&)), this, SLOT(deleteUniversalAnalysisInterface(QString&)));
    connect(pPreview, SIGNAL(_removeUniversalInterface(QString&)), this, SLOT(removeUniversalAnalysisInterface(QString&)));
    // This connection must stand before updateInterfaceImages is emitted below, or the new preview
    // would miss that first update.
    connect(this, SIGNAL(updateInterfaceImages(CHXSSequenceWindow*)), pPreview,
            SLOT(onWavelgSelectionChanged(CHXSSequenceWindow*)));
    pWindow->addTabWidget(pPreview, pPreview->m_pToolBox, nullptr, QIcon(), QStringLiteral("Data Preview"), -1, true);
    QMap<QString, ImageData> oImages;
    // Numbers are given only to datasets with a luminescent image, so they have no gaps: if the
    // second of three has none, the keys are "Image 1" and "Image 2".
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        if (pDataset && pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT))
            oImages.insert(QStringLiteral("Image %1").arg(oImages.size() + 1),
                           ImageData(QString(), QString(), 0, 0, 0, 0, pDataset, 10.0f, 0, QString()));
    pPreview->setImageSelection(oImages, true);
    emit updateInterfaceImages(pWindow);
    int nOverPhotographs = 0;
    for (int i = 0; i < pPreview->m_pImageView->getImageCount(); ++i)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pPreview->m_pImageView->getThumbnailImage(i)->pImage))
            nOverPhotographs += pOverlay->getBackgroundImage() && pOverlay->getForegroundImage() ? 1 : 0;
    // Pending layout and show events are handled first, so that the button's position and
    // visibility below are those on the screen.
    QCoreApplication::processEvents();
    const QPoint oCentre = pPreview->m_RunButton->mapToGlobal(pPreview->m_RunButton->rect().center());
    note(QStringLiteral("Data Preview shows %1 thumbnails, %2 over their photographs")
             .arg(pPreview->m_pImageView->getImageCount())
             .arg(nOverPhotographs));
    note(QStringLiteral("Reconstruct button %1 at %2 %3")
             .arg(pPreview->m_RunButton->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
             .arg(oCentre.x())
             .arg(oCentre.y()));
}

void CHXSTestAnalysisPalette::runReconstruction(DataPreviewToReconParams& oParams)
{
    // The window remembered by openPreview is used, not the active one, which may have changed
    // while the preview was open.
    CHXSSequenceWindow* pWindow = m_pPreviewWindow;
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    note(QStringLiteral("Data Preview: Reconstruct with %1 filter sizes").arg(oParams.m_hashParams.size()));
    m_oAnalysis.setParamsFromDatapreview(&oParams);
    if (m_pPreview)
        m_pPreview->closeDataPreviewTab();
    const QString strFolder = sequenceFolder(pSequence) + QStringLiteral("/XML");
    lockAnalysisData(true);
    // mkpath also succeeds when the folder is already there; if it fails, the solver is not
    // started, as its result could not be saved.
    const bool bDone = QDir().mkpath(strFolder) && reconstruct(pSequence, pWindow, strFolder + QStringLiteral("/BTOM_1.xml"));
    lockAnalysisData(false);
    if (bDone) {
        logOriginal(pSequence);
        update3DScene();
        showPhotonDensityMaps(pSequence->get3DMesh());
    }
}

void CHXSTestAnalysisPalette::enableReconstruction(bool bEnable)
{
    note(QStringLiteral("reconstruction %1").arg(bEnable ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

void CHXSTestAnalysisPalette::deleteUniversalAnalysisInterface(QString&)
{
    // The interface sent the signal: it goes once the signal has returned.
    if (m_pPreview)
        m_pPreview->deleteLater();
}

void CHXSTestAnalysisPalette::removeUniversalAnalysisInterface(QString&)
{
    // Only forgets the interface, so the next openPreview does not try to delete it.
    m_pPreview = nullptr;
}

// Runs the solver on the sequence, applies the result and saves it as XML. Any failed step returns
// false, and the caller then skips the log, the scene and the maps. A failure while writing comes
// after the result has already been applied to the sequence.
bool CHXSTestAnalysisPalette::reconstruct(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                                          const QString& strFile)
{
    ReconstructionBase* pWidget = m_pSolver ? m_pSolver->getAnalysisPointer() : nullptr;
    if (!pWidget) {
        note(QStringLiteral("no solver plug-in"));
        return false;
    }
    C3DMesh* pMesh = pSequence->get3DMesh();
    // A mesh that already has vertices is used as it is; the surface file is read only for an
    // empty one.
    if (pMesh && pMesh->getNumOfVertices() == 0) {
        const QString strSurface = sequenceFolder(pSequence) + QStringLiteral("/surface.stl");
        if (!pMesh->loadFromSTL(QFile::encodeName(strSurface).constData())) {
            note(QStringLiteral("no surface ") + strSurface);
            return false;
        }
    }
    if (!m_oAnalysis.loadData(pMesh, &m_mapMatrices, QStringLiteral("Muscle"), QStringLiteral("Firefly")))
        return false;
    m_oAnalysis.setSequenceDataset(pSequence);
    m_oAnalysis.setup3DreconPointer(pWidget);
    // The solver widget outlives a single run, so its mesh is reset before the surface is
    // converted into it.
    pWidget->m_oIAMesh = IA3D::mesh();
    VolumeSurfaceConversion::convert(*pMesh, pWidget->m_oIAMesh);
    // One map with one density per vertex. It has to be set before start, as doReconstruction
    // hands m_vecMeasured to the solver.
    m_oAnalysis.m_vecMeasured = {topViewDensities(pSequence, *pMesh)};

    m_oAnalysis.start();
    // Waits in steps of 20 ms and handles events in between, so windows keep repainting during the
    // solve. User input is held back, so no click can start a second run meanwhile.
    while (!m_oAnalysis.wait(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    hxtoolkit::acceptWorkerEnd(m_oAnalysis);
    if (!m_oAnalysis.applyAnalysisResults(pSequence, pWindow, false, 0)) {
        note(QStringLiteral("the result was not applied"));
        return false;
    }
    // Copies are kept for the map window, so it does not depend on the analysis object or the
    // solver widget.
    m_vecShownMeasured = m_oAnalysis.m_vecMeasured;
    m_vecShownSimulated = pWidget->m_vSimulatedPhotonDensity;

    SGABTOMAnalysis oRecord;
    // Mesh and volume are copied after the result was applied, so the file holds what the sequence
    // now shows. The image count of 1 matches the single measured map.
    oRecord.m_oMesh = *pMesh;
    oRecord.m_oVolume = *pSequence->get3DVolume();
    oRecord.m_nImageCount = 1;
    oRecord.m_oMeasuredMaps = m_oAnalysis.m_vecMeasured;
    oRecord.m_oSimulatedMaps = m_vecShownSimulated;
    CPLResultXMLWrapper oWriter;
    if (!oWriter.createXMLFile(strFile, QStringLiteral("1.0")))
        return false;
    saveVersionInformation(oWriter);
    saveMesh(oWriter, &oRecord);
    oWriter.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    saveVolumeData(oWriter, &oRecord, m_strAnalysisType);
    // The inner tag is closed before the enclosing analysis tag, so the elements nest properly.
    oWriter.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    if (!oWriter.close())
        return false;
    note(QStringLiteral("saved ") + strFile);
    return true;
}

bool CHXSTestAnalysisPalette::restore(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, const QString& strFile)
{
    CPLResultXMLWrapper oReader;
    SGABTOMAnalysis oRecord;
    // Everything is read into a local record, mesh before volume as reconstruct writes them; a
    // failed read leaves the sequence's mesh and volume as they were.
    if (!oReader.loadXMLFile(strFile) || !readMesh(oReader, &oRecord)
        || !readVolumeData(oReader, &oRecord, m_strAnalysisType)) {
        note(QStringLiteral("could not read ") + strFile);
        return false;
    }
    C3DMesh* pMesh = pSequence->get3DMesh();
    *pMesh = oRecord.m_oMesh;
    // Assignment fills the sequence's own mesh object, so pointers to it stay valid. The names are
    // set afterwards, so that they hold whatever the record brought along.
    pMesh->setName(QStringLiteral("3DMesh"));
    *pSequence->get3DVolume() = oRecord.m_oVolume;
    pSequence->get3DVolume()->setName(QStringLiteral("3DVolume"));
    m_oAnalysis.loadAnalysisResults(&oRecord, pMesh);
    if (!m_oAnalysis.applyAnalysisResults(pSequence, pWindow, false, 0))
        return false;
    m_vecShownMeasured = m_oAnalysis.m_oMeasuredMaps;
    m_vecShownSimulated = m_oAnalysis.m_oSimulatedMaps;
    note(QStringLiteral("loaded ") + strFile);
    return true;
}

// Logs the intensity-weighted centre of the voxels. Two voxels at x = 0 and x = 4 with intensities
// 1 and 3 give (0 + 12) / 4 = 3.00.
void CHXSTestAnalysisPalette::logOriginal(CHXSSequenceDataset* pSequence)
{
    const C3DVolume* pVolume = pSequence->get3DVolume();
    double adCentre[3] = {0.0, 0.0, 0.0}, dTotal = 0.0;
    for (const C3DVolume::Voxel& v : pVolume->voxels()) {
        adCentre[0] += double(v.intensity) * v.x;
        adCentre[1] += double(v.intensity) * v.y;
        adCentre[2] += double(v.intensity) * v.z;
        dTotal += double(v.intensity);
    }
    // With no voxels or a total of zero the centre is reported as 0, avoiding a division by zero.
    for (double& d : adCentre)
        d = dTotal > 0.0 ? d / dTotal : 0.0;
    note(QStringLiteral("%1 %2 voxels of size %3, centre %4 %5 %6")
             .arg(pSequence->getToolInfo()->get3DControls()->m_strCurrentSource)
             .arg(pVolume->voxels().size())
             .arg(double(pVolume->getVoxelSize()))
             .arg(adCentre[0], 0, 'f', 2)
             .arg(adCentre[1], 0, 'f', 2)
             .arg(adCentre[2], 0, 'f', 2));
}

// ---- Plug-in --------------------------------------------------------------------------------------

CHXSTestAnalysisPalettePlugin::CHXSTestAnalysisPalettePlugin() = default;

CHXSTestAnalysisPalettePlugin::~CHXSTestAnalysisPalettePlugin()
{
    // The tool palette deletes the palette with its stack; one never inserted goes here.
    if (m_pPalette && !m_pPalette->parent())
        delete m_pPalette;
}

void CHXSTestAnalysisPalettePlugin::init()
{
    // Building the palette here also runs its search for solvers, which its constructor does.
    getPalette();
}

// Each call returns the same widget. It is made without a parent, which is how the destructor
// recognises one that was never inserted.
QWidget* CHXSTestAnalysisPalettePlugin::getPalette()
{
    if (!m_pPalette)
        m_pPalette = new CHXSTestAnalysisPalette;
    return m_pPalette;
}

void CHXSTestAnalysisPalettePlugin::executePlugin()
{
    if (auto* pPalette = qobject_cast<CHXSTestAnalysisPalette*>(getPalette()))
        pPalette->runOnActiveSequence();
}

QAction* CHXSTestAnalysisPalettePlugin::pluginAction()
{
    if (!m_pAction) {
        // The plug-in object is the action's parent and deletes it; later calls return the same
        // action.
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}
