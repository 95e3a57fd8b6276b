// The engine object: construction, the thread's run with PCA, MCR and direct unmixing, the
// result keys, the method choice and the status output.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "engine/SpumVyrePictures_p.h"
#include "numerics/MCR.h"
#include "numerics/PCA.h"
#include "numerics/PerPixelUnmixing.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"
#include "windows/SpUnmixWizardWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>

#include <iostream>
#include <new>

namespace {

// The order is fixed: generateResults() uses the method value as the index, so a new method needs
// its name at the matching place.
const char* const kMethodNames[4] = {"Library", "Guided", "Automatic", "Manual"};
const char* const kAxisNames[3] = {"Emission", "Excitation", "Time"};
// Indexed by m_eUnit. The same numbers select the conversion back to counts in
// generateSpumResultDataset(): 1 is radiance, 2 and 3 are the two efficiency units.
const char* const kUnitNames[4] = {"Counts", "Radiance", "Radiant Efficiency", "Efficiency"};

/// The engines' result folders that a loaded dataset still read when their engine went; removed
/// when the plug-in is unloaded or the program ends, whichever comes first (the application object
/// is never destroyed, so a routine run after it would not run, and the plug-in's code is gone by
/// then).
class FoldersLeftInUse
{
public:
    ~FoldersLeftInUse()
    {
        for (const QString& strFolder : qAsConst(m_lstFolders))
            QDir(strFolder).removeRecursively();
    }
    void add(const QString& strFolder)
    {
        // Each folder is kept once, even if it is handed in again.
        if (!m_lstFolders.contains(strFolder))
            m_lstFolders.append(strFolder);
    }

private:
    QStringList m_lstFolders;
};

// The list is built at the first call, so it does not exist as long as no folder had to be left
// behind.
FoldersLeftInUse& foldersLeftInUse()
{
    static FoldersLeftInUse oFolders;
    return oFolders;
}

/// Removes the result folder \a strFolder that an engine made for the datasets of its component
/// pictures, now or, while a loaded dataset still reads from inside it, when the plug-in is
/// unloaded or the program ends.
void releaseResultFolder(const QString& strFolder)
{
    // The test for an empty path matters: QDir takes an empty path as the current directory, and
    // removeRecursively() would then delete that.
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return;
    // Every loaded dataset, the members of sequences too (component pictures exported as a sequence).
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : qAsConst(lstDatasets)) {
        // One dataset inside the folder is enough to put off the removal of the whole folder,
        // including results in it that nobody reads any more. The test is for a path inside
        // strFolder, because each result lies in a subfolder of its own.
        if (pDataset && !pDataset->getFolderPath().isEmpty() && hxformats::isPathInside(pDataset->getFolderPath(), strFolder)) {
            foldersLeftInUse().add(strFolder);
            return;
        }
    }
    QDir(strFolder).removeRecursively();
}

} // namespace

// Takes the display settings of the sequence as the starting values for the pictures. If the
// identifier matches no loaded sequence, the members keep their initial values.
CHXSSpumVyre::CHXSSpumVyre(QString strSequenceID) : m_strSequenceID(std::move(strSequenceID))
{
    hxtoolkit::publishWorkerEnd(*this);
    if (CHXSSequenceDataset* pSequence = sequence()) {
        m_nColorTable = pSequence->getImageAdjust()->nColorTable;
        m_bReverse = pSequence->getImageAdjust()->bReverse;
        m_bLogScale = pSequence->getImageAdjust()->bLogScale;
        // isCherenkovIsotopeInData() needs a string to write the isotope to; only its yes or no is
        // kept.
        QString strIsotope;
        m_bCherenkovData = pSequence->isCherenkovIsotopeInData(strIsotope);
    }
}

CHXSSpumVyre::~CHXSSpumVyre()
{
    // The run reads the engine: it ends before the engine goes.
    if (isRunning()) {
        // The stop request comes first so that the numeric loops can leave early; waiting without
        // it would last until the run has finished by itself.
        requestStop();
        hxtoolkit::finishWorker(*this, QStringLiteral("Spectral unmixing"));
    }
    // The windows go before the pictures, so no window is left that could still draw a deleted
    // image. Deleting a null pointer does nothing, so windows that were never made need no test.
    delete m_pWizardWnd.data();
    delete m_pCompositeWnd.data();
    delete m_pConsoleWnd.data();
    cleanupImageList();
    delete m_pLibraryWnd.data();
    // The folder was made without automatic removal, so it has to be released here explicitly.
    if (m_pResultDir && m_pResultDir->isValid())
        releaseResultFolder(m_pResultDir->path());
}

// The sequence is looked up by its identifier at each call and no pointer to it is kept. The
// result can be null, so callers have to test it each time.
CHXSSequenceDataset* CHXSSpumVyre::sequence() const
{
    return CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
}

// Null when the sequence is not found or has no window; setMethod() does nothing at all in that
// case.
CHXSSequenceWindow* CHXSSpumVyre::sequenceWindow() const
{
    CHXSSequenceDataset* pSequence = sequence();
    return pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
}

// Only raises a flag. unmixingMCR() and unmixingDirect() hand its address to the numeric code, so
// the run ends when that code looks at it, not at once. setMethod() and onRunPCA() lower it again.
void CHXSSpumVyre::requestStop()
{
    m_bStop = true;
}

void CHXSSpumVyre::cleanupImageList()
{
    // m_pShownPictures is released before the images are deleted. qDeleteAll() leaves the dead
    // pointers in the list, so the clear() after it is needed as well.
    m_pShownPictures.reset();
    qDeleteAll(m_lstImages);
    m_lstImages.clear();
}

// Shows a message in the progress display and writes it to the log. Without a progress object the
// text goes to neither, so messages that must reach the log in any case use hxunmix::logEntry()
// directly.
void CHXSSpumVyre::setStatus(const QString& strText, LOGLEVEL eLevel)
{
    if (!m_pProgress)
        return;
    const QString strMessage = QStringLiteral("SpumVyre: ") + strText;
    m_pProgress->setStatusMessage(strMessage);
    hxunmix::logEntry(strMessage, eLevel);
}

// Does the work of one start of the thread. A requested PCA takes the whole run and ends it
// without touching the unmixing results; otherwise the chosen method computes spectra and
// concentrations, and the result keys are made from them.
void CHXSSpumVyre::run()
{
    if (m_bRunPCA) {
        runPCA();
        return;
    }
    if (m_eMethod == SD_METHOD_AUTOMATIC) {
        unmixingMCR();
    } else if (m_eMethod == SD_METHOD_LIBRARY || m_eMethod == SD_METHOD_GUIDED || m_eMethod == SD_METHOD_MANUAL) {
        unmixingDirect();
        // Gives each spectrum a default display range. The list is indexed by component, so its
        // length has to follow the number of spectra; unmixingMCR() does the same for its own
        // components.
        m_lstImageControls.clear();
        for (int i = 0; i < m_lstSpectra.size(); ++i)
            m_lstImageControls.append(SImageMinMaxControl());
    }
    generateResults(true);
    m_bHasResults = true;
}

// Decomposes the selected images so that the number of components can be judged from the latent
// values in m_vPCALatent. Image list, binning, mask and cube are prepared in this order, since the
// cube is built from the other three.
void CHXSSpumVyre::runPCA()
{
    m_nError = 0;
    // The request counts for one run only. It is cleared before the first early return, so the
    // next start goes on to unmixing even if this PCA fails.
    m_bRunPCA = false;
    if (!createImageList()) {
        setStatus(QStringLiteral("Unable to createImageList."), hxunmix::LogStatus);
        return;
    }
    if (!setBinningAndSize(m_bRecomputeBinning)) {
        setStatus(QStringLiteral("Unable to setBinningAndSize."), hxunmix::LogStatus);
        return;
    }
    // The rows of the cube are the pixels of the mask, so a cube built for an earlier mask must
    // not be used again.
    m_bCubeValid = false;
    if (!takeMaskPixels(m_pRunMask.get())) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: unable to get a valid photo mask!"), hxunmix::LogWarning);
        return;
    }
    // A mask of fewer pixels than there are images cannot be decomposed: the mask is refused.
    if (!buildImageCube() || m_oImageCube.m_oData.num_rows() == 0 || m_oImageCube.m_oData.num_cols() == 0
        || m_oImageCube.m_oData.num_rows() < m_oImageCube.m_oData.num_cols()) {
        m_nError = 5;
        return;
    }
    // isRunning() is false when the method is called directly instead of through the thread; the
    // step is then done without a status message.
    if (isRunning())
        setStatus(QStringLiteral("Perform PCA on the selected data..."), hxunmix::LogStatus);
    PCA oPCA;
    // A failed initialisation is reported as code 7, which errorText() words as a lack of memory.
    if (!oPCA.Initialize(m_oImageCube.m_oData, 1))
        m_nError = 7;
    else
        m_vPCALatent = oPCA.GetLatent();
}

// Finds spectra and concentrations together by iteration, starting from the guesses and
// constraints of the wizard. Data, component count, parameters and constraints are set on the MCR
// object in this order before Run(). A step that fails sets m_nError and returns, and since the
// results are assigned only at the end, those of the previous run are then still in place.
void CHXSSpumVyre::unmixingMCR()
{
    m_nError = 0;
    if (!buildImageCube()) {
        m_nError = 5;
        return;
    }
    MCR oMCR;
    // MCR gets the address of the flag, not its value, so a stop request made during Run() can
    // still reach it.
    oMCR.pStop = &m_bStop;
    if (isRunning())
        setStatus(QStringLiteral("Initializing MCR with data..."), hxunmix::LogStatus);
    // Rows are pixels and columns are images. A mask of 10 pixels with 12 images is refused with
    // code 5.
    if (m_oImageCube.m_oData.num_rows() == 0 || m_oImageCube.m_oData.num_cols() == 0
        || m_oImageCube.m_oData.num_rows() < m_oImageCube.m_oData.num_cols()) {
        m_nError = 5;
        return;
    }
    if (!oMCR.Initialize(m_oImageCube.m_oData)) {
        m_nError = 7;
        return;
    }
    if (isRunning())
        setStatus(QStringLiteral("Setting MCR parameters..."), hxunmix::LogStatus);
    // The number of components is the number of constraint rows, whatever the field held before;
    // the loop below relies on this when it reads row i.
    m_sMCRParams.m_nComponents = m_sMCRParams.m_lstConstraints.size();
    if (oMCR.SetNumberComponents(m_sMCRParams.m_nComponents) != 0) {
        // Error code 2 of the MCR object means too many components and keeps its own message;
        // other refusals are shown as no solution.
        m_nError = oMCR.errorCode == 2 ? 2 : 6;
        return;
    }
    oMCR.normalization = m_sMCRParams.m_nNormalization;
    oMCR.maxIterations = m_sMCRParams.m_nMaxIterations;
    oMCR.SetWeightingMode(m_sMCRParams.m_nWeightingMode);
    oMCR.SetNonnegConstraint(MCR_CONC, m_sMCRParams.m_nNonNegMode);
    oMCR.SetNonnegConstraint(MCR_SPEC, m_sMCRParams.m_nNonNegMode);
    // The tolerance is entered in percent and passed on as a factor: 5 becomes 1.05.
    oMCR.SetUnimodalityTolerance(1.0 + m_sMCRParams.m_dUnimodTol / 100.0);
    oMCR.denoisePCA = m_sMCRParams.m_nDenoisePCA;
    if (oMCR.SetWavelengthTable(generateWavelengthMatrix()) != 0) {
        m_nError = 1;
        return;
    }
    oMCR.forceAF = m_sMCRParams.m_bForceAF;
    oMCR.autoSorting = m_sMCRParams.m_bAutoSorting;
    // The position in this list is the mode number passed to MCR, so the order must not change:
    // "Horizontal" is 2. Neither "N/A" at 0 nor an unknown text at -1 sets a constraint.
    static const QStringList lstUnimodality = {QStringLiteral("N/A"), QStringLiteral("Vertical"),
                                               QStringLiteral("Horizontal"), QStringLiteral("Average")};
    for (int i = 0; i < m_sMCRParams.m_nComponents; ++i) {
        const SEditConstraintsParams& c = m_sMCRParams.m_lstConstraints.at(i);
        bool bOk = true;
        // An empty vector means that the component has no initial guess, and none is set for it.
        const VTNT::Vector<double> vGuess = getInitialGuess(c.SpectrumType, c.InitGuess);
        if (vGuess.dim() > 0) {
            double dNorm = 0.0;
            for (VTNT::Subscript j = 0; j < vGuess.dim(); ++j)
                dNorm += vGuess[j] * vGuess[j];
            // The sum of squares is 0 for a guess of nothing but zeros, which has no shape to
            // start from.
            if (dNorm == 0.0) {
                m_nError = 3;
                return;
            }
            bOk = oMCR.SetSpectralInitialGuess(i, vGuess);
        }
        const int u = lstUnimodality.indexOf(c.Unimodality);
        if (u > 0 && bOk)
            bOk = oMCR.SetSpectralUnimodality(i, u);
        // The limits are stored as axis labels and turned into positions on the axis here. A text
        // that is no label leaves that side of the band open. The first argument of SetBandPass()
        // is 0 for the high-pass and 1 for the low-pass side.
        const int h = m_lstAxisLabels.indexOf(c.HighPass);
        if (h >= 0 && bOk)
            bOk = oMCR.SetBandPass(0, i, h, 0);
        const int l = m_lstAxisLabels.indexOf(c.LowPass);
        if (l >= 0 && bOk)
            bOk = oMCR.SetBandPass(1, i, l, 0);
        if (c.Locked && bOk)
            bOk = oMCR.SetLockConstraints(i, true);
        // After the first refused setting the remaining ones of this component are skipped, and
        // the run ends with code 4.
        if (!bOk) {
            m_nError = 4;
            return;
        }
    }
    if (isRunning())
        setStatus(QStringLiteral("Running MCR..."), hxunmix::LogStatus);
    m_lstImageControls.clear();
    for (int i = 0; i < m_sMCRParams.m_nComponents; ++i)
        m_lstImageControls.append(SImageMinMaxControl());
    // Results 1 and 3 end the run without new spectra or concentrations. Result 2, the iteration
    // limit, only gives a warning, and what has been reached so far is kept. The diagnostic text
    // goes to std::cout unless another stream was set.
    const int nResult = oMCR.Run(m_pDiagnostics ? *m_pDiagnostics : std::cout);
    if (nResult == 3) {
        m_nError = 6;
        return;
    }
    if (nResult == 1) {
        setStatus(QStringLiteral("Divergence, stop!"), hxunmix::LogError);
        m_nError = 6;
        return;
    }
    if (nResult == 2)
        setStatus(QStringLiteral("Maximum iteration number is reached!"), hxunmix::LogWarning);
    if (isRunning())
        setStatus(QStringLiteral("Updating the Concentration Results..."), hxunmix::LogStatus);
    // The parameters are stored with the results, so that these stay described correctly when the
    // wizard settings change later.
    m_sResults.sMCRParams = m_sMCRParams;
    // MCR keeps one row per pixel. The rest of the engine reads oConcentrations[component][pixel],
    // hence the transposition.
    m_sResults.oConcentrations = oMCR.conc.Transpose();
    if (isRunning())
        setStatus(QStringLiteral("Updating the Spectrum Unmixing results..."), hxunmix::LogStatus);
    m_sResults.oSpectra = oMCR.spec;
    updateSolutionSpectrum();
}

// Solves for the concentrations only; the spectra are given by m_lstSpectra and stay fixed. They
// are checked and scaled first, and a single unusable spectrum ends the run with code 3. The
// result has the same layout as that of unmixingMCR().
void CHXSSpumVyre::unmixingDirect()
{
    m_nError = 0;
    if (!buildImageCube() || m_oImageCube.m_oData.num_rows() == 0 || m_oImageCube.m_oData.num_cols() == 0) {
        m_nError = 5;
        return;
    }
    const int n = m_lstSpectra.size();
    if (n == 0) {
        m_nError = 3;
        return;
    }
    const int m = m_lstSelected.size();
    m_sResults.oSpectra.Reset(n, m);
    for (int k = 0; k < n; ++k) {
        const SpectrumPlotParams& oSpectrum = m_lstSpectra.at(k);
        // Each spectrum needs exactly one point per selected image, because point j is matched
        // with image j by position alone.
        if (oSpectrum.Points.size() != m) {
            m_nError = 3;
            return;
        }
        double dMax = oSpectrum.Points.at(0).second;
        for (const auto& oPoint : oSpectrum.Points)
            dMax = std::max(dMax, oPoint.second);
        // A spectrum without a positive value has no scale: it cannot take part.
        if (!(dMax > 0.0)) {
            m_nError = 3;
            return;
        }
        // Scales the spectrum to a maximum of 1, so that the concentrations of different
        // components can be compared: 2, 8, 4 becomes 0.25, 1, 0.5.
        for (int j = 0; j < m; ++j)
            m_sResults.oSpectra[k][j] = oSpectrum.Points.at(j).second / dMax;
    }
    VTNT::Matrix<double> oResult;
    // An exception that left run() would end the program, so whatever the solver throws is turned
    // into error code 6.
    try {
        DirectUnmixing(m_oImageCube.m_oData, m_sResults.oSpectra, oResult, &m_bStop);
    } catch (...) {
        m_nError = 6;
        return;
    }
    // The solver returns one row per pixel; the results are kept with one row per component.
    m_sResults.oConcentrations = hxunmix::transposed(oResult);
}

// Rebuilds the list of names and values that describes the results. With bNewRun false the current
// method, format version and program version do not apply, and the keys say MCR, 1.0 and Unknown
// instead.
void CHXSSpumVyre::generateResults(bool bNewRun)
{
    m_lstResultKeys.clear();
    m_lstResultKeys.append({QStringLiteral("DataMask"), m_bUseMask ? QStringLiteral("Yes") : QStringLiteral("No")});
    m_lstResultKeys.append({QStringLiteral("SelectedImages"), QString::number(m_lstSelected.size())});
    // The index is clamped so that a value outside the table still gives a name. An unknown method
    // below is treated differently and gives an empty text.
    m_lstResultKeys.append({QStringLiteral("SpectrumType"), QString::fromLatin1(kAxisNames[std::clamp<int>(m_eAxis, 0, 2)])});
    QString strMethod = QStringLiteral("MCR");
    if (bNewRun)
        strMethod = (m_eMethod >= 0 && m_eMethod <= 3) ? QString::fromLatin1(kMethodNames[m_eMethod]) : QString();
    m_lstResultKeys.append({QStringLiteral("Method"), strMethod});
    m_lstResultKeys.append({QStringLiteral("AnalysisBinning"), QString::number(m_nBinning)});
    m_lstResultKeys.append({QStringLiteral("ImageWidth"), QString::number(m_nImageWidth)});
    m_lstResultKeys.append({QStringLiteral("ImageHeight"), QString::number(m_nImageHeight)});
    QString strUnit = QString::fromLatin1(kUnitNames[std::clamp(m_eUnit, 0, 3)]);
    if (strUnit == QLatin1String("Efficiency") && (m_eDataKind == 2 || m_eVyreDataKind == 2))
        strUnit = QStringLiteral("NTF Efficiency");
    m_lstResultKeys.append({QStringLiteral("DataUnit"), strUnit});
    m_lstResultKeys.append({QStringLiteral("SPUM_Ver"), bNewRun ? QStringLiteral("2.0") : QStringLiteral("1.0")});
    m_lstResultKeys.append({QStringLiteral("Helvix"), bNewRun ? CHXPreference::getAppVersion() : QStringLiteral("Unknown")});
}

// Tells which methods can be offered for the kind of data at hand. An unknown kind gives an empty
// list, so nothing is offered.
QList<ESD_METHOD> CHXSSpumVyre::getSupportedMethods() const
{
    const QList<ESD_METHOD> lstAll = {SD_METHOD_LIBRARY, SD_METHOD_GUIDED, SD_METHOD_AUTOMATIC, SD_METHOD_MANUAL};
    switch (m_eDataKind) {
    case 0:
    case 1:
        return lstAll;
    case 2:
        // With two or more transillumination spots this kind of data can only be unmixed
        // automatically; with fewer, all four methods are open.
        return m_lstTransSpots.size() >= 2 ? QList<ESD_METHOD>{SD_METHOD_AUTOMATIC} : lstAll;
    case 3:
        return {SD_METHOD_AUTOMATIC, SD_METHOD_MANUAL};
    default:
        return {};
    }
}

void CHXSSpumVyre::addTab(QWidget* pWidget, QWidget* pToolbar, const QString& strName)
{
    if (CHXSSequenceWindow* pWindow = sequenceWindow())
        pWindow->addTabWidget(pWidget, pToolbar, nullptr, QIcon(), strName, -1, true);
}

// Switches to another method: drops the data, results, pictures and tabs of the previous one and
// opens the window of the new one. It does not compute anything itself. The library method emits
// readyToRun() as soon as the spectra are known, while the others leave the start to the user in
// the wizard or the console.
void CHXSSpumVyre::setMethod(ESD_METHOD eMethod, bool bUseGivenSpectra)
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    if (!pWindow)
        return;
    pWindow->show();
    // A flag still raised from an earlier stop would end the next run at once.
    m_bStop = false;
    m_eMethod = eMethod;
    m_bCubeValid = false;
    m_bUseMask = 0;
    m_vMaskPixels.clear();
    m_oImageCube.freeCube();
    m_vClickList.clear();
    m_lstWizardProbes.clear();
    m_lstSpectra.clear();
    // Empty matrices also switch off the pictures: onImageDoubleClicked() and
    // onClickExportAsSequence() return at once when there are no concentration rows.
    m_sResults.oConcentrations = VTNT::Matrix<double>();
    m_sResults.oSpectra = VTNT::Matrix<double>();
    m_bRecomputeBinning = true;
    // The console drops its view before cleanupImageList() deletes the images, so it cannot draw a
    // deleted one.
    getConsoleWnd()->clearMultiImageView();
    cleanupImageList();
    for (const QString& strTab : {QStringLiteral("Composite"), QStringLiteral("Unmixing"), QStringLiteral("Auto Unmix")})
        if (pWindow->isTabPresent(strTab))
            pWindow->removeTabWidget(strTab);

    if (eMethod == SD_METHOD_AUTOMATIC) {
        if (pWindow->isTabPresent(QStringLiteral("Auto Unmix"))) {
            pWindow->setActiveTab(QStringLiteral("Auto Unmix"));
        } else {
            auto* pWizard = static_cast<SpUnmixWizardWnd*>(getUnmixWizardWnd());
            // The wizard is given the data it displays before its tab is added; its image view is
            // refreshed only at the end, when everything is set.
            pWizard->m_nDataPointCount = m_lstSelected.size();
            pWizard->setImagingMode(m_eDataKind);
            pWizard->setSubjectType(m_strSubjectType);
            pWizard->setProbeInfo(m_lstProbes);
            pWizard->setPhotograph(m_pPhotoImage);
            addTab(pWizard, pWizard->m_pToolbar, QStringLiteral("Auto Unmix"));
            pWindow->setActiveTab(QStringLiteral("Auto Unmix"));
            pWizard->refreshImageView();
        }
    } else if (eMethod == SD_METHOD_LIBRARY) {
        if (createPseudoColorImage()) {
            SpumVyreConsoleWnd* pConsole = getConsoleWnd();
            // The console receives the address of the engine's own cube, so what the engine does
            // to the cube concerns the console too.
            pConsole->setImageCube(m_lstSelected, m_eAxis, &m_oImageCube);
            pConsole->setWizardMode(false);
            if (bUseGivenSpectra) {
                pConsole->setSpectrumList(m_lstGivenSpectra);
                // The spectra are read back from the console instead of being taken from the
                // input, so the run uses the list exactly as the console holds it.
                m_lstSpectra = pConsole->getSpectrumList();
                emit readyToRun();
            } else {
                SpUnmixSpectrumLibraryWnd oLibrary(nullptr);
                m_pLibraryWnd = &oLibrary;
                oLibrary.setWavelengths(m_lstSelected, m_eAxis);
                // exec() waits here until the dialog is closed. Leaving it without a choice emits
                // cancelRun(), so the caller learns that no run will follow.
                if (oLibrary.exec()) {
                    QList<SpectrumPlotParams> lstChosen = oLibrary.getSpectrumList();
                    pConsole->setSpectrumList(lstChosen);
                    m_lstSpectra = pConsole->getSpectrumList();
                    emit readyToRun();
                } else {
                    emit cancelRun();
                }
            }
        }
    } else if (eMethod == SD_METHOD_GUIDED || eMethod == SD_METHOD_MANUAL) {
        if (createPseudoColorImage()) {
            SpumVyreConsoleWnd* pConsole = getConsoleWnd();
            pConsole->setImageCube(m_lstSelected, m_eAxis, &m_oImageCube);
            // Guided and manual unmixing share this console; the wizard mode is what sets them
            // apart.
            pConsole->setWizardMode(eMethod == SD_METHOD_GUIDED);
            // Manual unmixing of data kind 3 gets no probe information; the guided method always
            // does.
            if (eMethod == SD_METHOD_GUIDED || m_eDataKind != 3)
                pConsole->setProbeInfo(m_lstProbes);
            if (eMethod == SD_METHOD_GUIDED)
                m_bHasResults = false;
            if (pWindow->isTabPresent(QStringLiteral("Unmixing")))
                pWindow->setActiveTab(QStringLiteral("Unmixing"));
            else
                addTab(pConsole, pConsole->m_pToolbar, QStringLiteral("Unmixing"));
            pConsole->activateWindow();
        } else {
            hxunmix::logEntry(QStringLiteral("SpumVyre: unable to create pseudo color image."), hxunmix::LogError);
            emit cancelRun();
        }
    }
    if (pWindow->isMinimized())
        pWindow->showNormal();
}

// Turns the codes that the run methods store in m_nError into text for the user. Code 0 and
// unknown codes give an empty string, which therefore means that there is nothing to report.
QString CHXSSpumVyre::errorText(int nCode)
{
    switch (nCode) {
    case 1: return QStringLiteral("Wavelength table has a data mismatch!");
    case 2: return QStringLiteral("Too many components to resolve!");
    case 3: return QStringLiteral("Incorrect initial guess settings!");
    case 4: return QStringLiteral("Incorrect constraint settings!");
    case 5: return QStringLiteral("Invalid data mask or matrix!");
    case 6: return QStringLiteral("No solution! Please adjust the setup!");
    case 7: return QStringLiteral("No enough memory! Please reduce the binning or the size of the mask!");
    default: return QString();
    }
}

// Describes the latest run, since each of the three run methods sets m_nError to 0 when it begins.
QString CHXSSpumVyre::getErrorMsg() const
{
    return errorText(m_nError);
}

// Without a loaded sequence the answer is spectral unmixing.
QString CHXSSpumVyre::getUnmixingTypeStr() const
{
    CHXSSequenceDataset* pSequence = sequence();
    return pSequence && pSequence->isVyreSequence() ? QStringLiteral("Temporal Unmixing")
                                                    : QStringLiteral("Spectral Unmixing");
}

// The path is used in batch mode by onImageDoubleClicked(), which puts it directly in front of the
// folder name.
void CHXSSpumVyre::setPathForSpumSave(QString strPath, bool bFlag)
{
    m_strSpumSavePath = strPath;
    m_bSpumSaveFlag = bFlag;
}

// Prepares a PCA run and asks for it by signal. The wizard state and both flags must be set before
// the signal, because run() reads m_bRunPCA as soon as the thread starts.
void CHXSSpumVyre::onRunPCA()
{
    takeWizardState();
    m_bStop = false;
    m_bRunPCA = true;
    emit pcaRun();
}
