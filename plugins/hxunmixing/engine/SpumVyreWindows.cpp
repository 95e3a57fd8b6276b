// The engine's windows: creating and wiring the wizard, the console and the composite window,
// their finish handlers, and turning a finished solve into component and composite pictures.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "engine/SpumVyrePictures_p.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpUnmixWizardWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

/// Points the engine's progress pointer at \a pProgress for the life of the guard and restores
/// the previous value afterwards, on every path.
class ProgressScope {
public:
    // The previous value is saved in the initialiser list, before the body overwrites the slot.
    // The guard holds a reference to the slot, so the slot must outlive it.
    ProgressScope(CAutoProgressUpdate*& pSlot, CAutoProgressUpdate* pProgress) : m_pSlot(pSlot), m_pPrevious(pSlot)
    {
        m_pSlot = pProgress;
    }
    ~ProgressScope() { m_pSlot = m_pPrevious; }
    // A copy would restore the slot a second time, at another moment, so copying is ruled out.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    CAutoProgressUpdate*& m_pSlot;
    CAutoProgressUpdate* m_pPrevious;
};

} // namespace

// Creates the wizard on first use and returns the same window afterwards. The signals are
// connected only at creation; connecting them on each call would run the slots several times per
// click.
QWidget* CHXSSpumVyre::getUnmixWizardWnd()
{
    if (!m_pWizardWnd) {
        m_pWizardWnd = new SpUnmixWizardWnd(CHXSChildWindow::getActiveChildWnd(), nullptr);
        connect(m_pWizardWnd, SIGNAL(finished(int)), this, SLOT(onClickUnmixWizardFinished(int)));
        connect(m_pWizardWnd, SIGNAL(runPCA()), this, SLOT(onRunPCA()));
        m_pWizardWnd->setSequenceID(m_strSequenceID);
    }
    return m_pWizardWnd;
}

// Creates and wires the console on first use. Calling this just to look at the console brings one
// into being, so code that must cope without a console tests m_pConsoleWnd instead, as
// showsSamePictures does.
SpumVyreConsoleWnd* CHXSSpumVyre::getConsoleWnd()
{
    if (!m_pConsoleWnd) {
        m_pConsoleWnd = new SpumVyreConsoleWnd(CHXSChildWindow::getActiveChildWnd(), nullptr, false, Qt::WindowFlags());
        connect(m_pConsoleWnd, SIGNAL(individualScaleSignal(bool)), this, SLOT(onAutoScaleClicked(bool)));
        connect(m_pConsoleWnd->getMultiImageView(), SIGNAL(imageDoubleClickedSignal(int)), this,
                SLOT(onImageDoubleClicked(int)));
        connect(m_pConsoleWnd, SIGNAL(finished(int)), this, SLOT(onClickDrawingFinished(int)));
        connect(m_pConsoleWnd->m_pExportAsSequence, SIGNAL(clicked()), this, SLOT(onClickExportAsSequence()));
        // Connected along with the console, so preference changes reach the engine only once a
        // console has been created.
        if (CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler())
            connect(pSignals, SIGNAL(updatePreferenceSetting()), this, SLOT(onSignalUpdatePreference()));
        connect(m_pConsoleWnd->m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrintButtons()));
        connect(m_pConsoleWnd->m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(onClickCopyToClipboard()));
        m_pConsoleWnd->setSequenceID(m_strSequenceID);
    }
    return m_pConsoleWnd;
}

// Created on first use like the console. Its print and copy buttons share their slots with the
// console's; pictureOfToolbar tells them apart by the tool bar that holds the clicked button.
SpUnmixCompositeWnd* CHXSSpumVyre::getCompositeWnd()
{
    if (!m_pCompositeWnd) {
        m_pCompositeWnd = new SpUnmixCompositeWnd(CHXSChildWindow::getActiveChildWnd(), nullptr, false, Qt::WindowFlags());
        connect(m_pCompositeWnd, SIGNAL(finished(int)), this, SLOT(onClickCompositeFinished(int)));
        connect(m_pCompositeWnd, SIGNAL(updateImageCubeRGB()), this, SLOT(onUpdateImageCubeRGB()));
        connect(m_pCompositeWnd->getPrintButton(), SIGNAL(clicked()), this, SLOT(onClickPrintButtons()));
        connect(m_pCompositeWnd->m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(onClickCopyToClipboard()));
    }
    return m_pCompositeWnd;
}

// Copies what the run needs from the wizard into the engine, so that later steps read these
// members and not the window. All values are reset first: without a wizard there is no mask, no
// decay correction and a half-life of 0.
void CHXSSpumVyre::takeWizardState()
{
    m_bRunHasWizard = !m_pWizardWnd.isNull();
    m_pRunMask.reset();
    m_bRunDecayCorrection = false;
    m_dRunHalfLife = 0.0;
    if (!m_pWizardWnd)
        return;
    // The run gets an image of its own, independent of the wizard's. Without a mask m_pRunMask
    // stays null, which takeMaskPixels answers with false.
    if (CILImage* pMask = m_pWizardWnd->getMask())
        m_pRunMask = std::make_unique<CILImage>(*pMask);
    m_bRunDecayCorrection = m_pWizardWnd->m_bDecayCorrectionApplied;
    m_dRunHalfLife = m_pWizardWnd->m_dHalfLifeSeconds;
}

// Reduces the mask to the cube's resolution and lists the indices of its positive pixels in
// ascending order: binned values 0, 0.5, 0, 1 give 1 and 3. The binning factor and image size must
// have been set before. On failure the mask state in the engine stays as it was; a mask without
// positive pixels succeeds with an empty list.
bool CHXSSpumVyre::takeMaskPixels(CILImage* pMask)
{
    if (!pMask || pMask->getWidth() < 1 || m_nBinning < 1)
        return false;
    CILImage oFloat(*pMask);
    oFloat.ChangeType(HXS_DT_FLOAT);
    CILImage oBinned;
    if (oFloat.changeBinning(m_nBinning, oBinned) != 0)
        return false;
    // The loop below reads the data as float, so the type is set again on the binned image.
    oBinned.ChangeType(HXS_DT_FLOAT);
    // The indices address pixels of the cube's images, so a mask of another size cannot be used.
    if (oBinned.getWidth() != m_nImageWidth || oBinned.getHeight() != m_nImageHeight)
        return false;
    const auto* p = static_cast<const float*>(oBinned.get_data());
    m_bUseMask = 1;
    m_vMaskPixels.clear();
    for (int i = 0; i < m_nImageWidth * m_nImageHeight; ++i)
        if (p[i] > 0.0f)
            m_vMaskPixels.push_back(i);
    return true;
}

// A non-zero result prepares a run: image list, binning and size, wizard state, mask and
// constraints, in that order because each later step reads what the earlier ones set. It then
// emits readyToRun. Zero hides the wizard and emits cancelRun. The early returns emit neither
// signal.
void CHXSSpumVyre::onClickUnmixWizardFinished(int nResult)
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    bool bStoppedEarly = false;
    if (nResult) {
        CAutoProgressUpdate oProgress{QString()};
        // Declared after oProgress and so destroyed before it: the engine's pointer is put back
        // while the progress object still exists.
        ProgressScope oScope(m_pProgress, &oProgress);
        // The images of a sequence that is being acquired may still change: no cube from them.
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
            setStatus(QStringLiteral("Unable to proceed analysis during acquistion."), hxunmix::LogStatus);
            return;
        }
        // After a failure here or in the binning step the wizard is shown again, so the user can
        // change the choices and retry.
        if (!createImageList()) {
            setStatus(QStringLiteral("Unable to createImageList."), hxunmix::LogStatus);
            if (m_pWizardWnd)
                m_pWizardWnd->show();
            return;
        }
        if (!setBinningAndSize(m_bRecomputeBinning)) {
            setStatus(QStringLiteral("Unable to setBinningAndSize."), hxunmix::LogStatus);
            if (m_pWizardWnd)
                m_pWizardWnd->show();
            CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Unable to set the binning factor and size for the image cube."),
                                    QString(), QString(), QString(), 0, -1);
            return;
        }
        if (m_pWizardWnd)
            m_pWizardWnd->hide();
        // Must come before takeMaskPixels, which is given the m_pRunMask set here.
        takeWizardState();
        if (createPseudoColorImage()) {
            getConsoleWnd()->setImageCube(m_lstSelected, m_eAxis, &m_oImageCube);
            getConsoleWnd()->setWizardMode(false);
        }
        if (pWindow) {
            // The "Unmixing" tab takes the place of "Auto Unmix"; one that is already there is
            // activated instead of being added twice.
            if (pWindow->isTabPresent(QStringLiteral("Auto Unmix")))
                pWindow->removeTabWidget(QStringLiteral("Auto Unmix"));
            if (pWindow->isTabPresent(QStringLiteral("Unmixing")))
                pWindow->setActiveTab(QStringLiteral("Unmixing"));
            else
                addTab(getConsoleWnd(), getConsoleWnd()->m_pToolbar, QStringLiteral("Unmixing"));
        }
        m_bCubeValid = false;
        // Without usable mask pixels the handler ends here, so readyToRun is not emitted.
        if (!takeMaskPixels(m_pRunMask.get())) {
            hxunmix::logEntry(QStringLiteral("SpumVyre: unable to get a valid photo mask!"), hxunmix::LogWarning);
            return;
        }
        // Filled before the constraints are chosen, because getSuggestedConstraints works on this
        // list. lstDefaults gets one record per probe alongside it.
        m_lstWizardProbes.clear();
        QList<SEditConstraintsParams> lstDefaults;
        if (m_pWizardWnd)
            for (const SProbeInfo& oProbe : m_pWizardWnd->getProbeInfo()) {
                m_lstWizardProbes.append(oProbe.strName.trimmed());
                lstDefaults.append(SEditConstraintsParams());
            }
        m_sMCRParams.m_lstConstraints.clear();
        // Data kind 3, a missing wizard or constraints switched off all give plain default
        // records.
        if (m_eDataKind == 3 || !m_pWizardWnd || !m_pWizardWnd->getUseConstraints()) {
            m_sMCRParams.m_lstConstraints = lstDefaults;
        } else {
            // The suggestions are accepted only with one record per probe; otherwise the
            // constraint list stays empty.
            const QList<SEditConstraintsParams> lstSuggested = getSuggestedConstraints();
            if (lstSuggested.size() == m_lstWizardProbes.size())
                m_sMCRParams.m_lstConstraints = lstSuggested;
        }
        // Cleared before the signal, because a directly connected receiver runs inside the emit
        // and would otherwise still see the old stop request.
        m_bStop = false;
        emit readyToRun();
        getConsoleWnd()->m_bAskToSaveOnCancel = true;
    } else {
        if (m_pWizardWnd)
            m_pWizardWnd->hide();
        if (pWindow && pWindow->isTabPresent(QStringLiteral("Auto Unmix")))
            pWindow->removeTabWidget(QStringLiteral("Auto Unmix"));
        emit cancelRun();
    }
    // Reached after a started run and after a cancel alike. The console is handed the address of
    // the cube's own colour image, so that image must stay in place while the console uses it.
    if (!bStoppedEarly && m_pWizardWnd && m_oImageCube.m_nSlices > 0) {
        VTNT::Matrix<double> oColors;
        getColorResponseMatrix(oColors);
        if (m_oImageCube.renderColorImage(oColors))
            getConsoleWnd()->setImageCubeImage(&m_oImageCube.m_oColorImage);
    }
}

// A non-zero result takes the spectra as edited in the console and asks for another run. Zero
// closes the "Unmixing" tab, drops the results and emits cancelRun.
void CHXSSpumVyre::onClickDrawingFinished(int nResult)
{
    SpumVyreConsoleWnd* pConsole = getConsoleWnd();
    if (nResult) {
        m_lstSpectra = pConsole->getSpectrumList();
        // Checked before any signal is sent: one empty name stops the handler, and the console
        // stays open for the user to fill it in.
        for (const SpectrumPlotParams& oSpectrum : qAsConst(m_lstSpectra)) {
            if (oSpectrum.Ctrl.strName.isEmpty()) {
                QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                     QStringLiteral("Please enter a name for each unmixing component"), QMessageBox::Ok);
                return;
            }
        }
        // The first confirmation ends wizard mode; the spectra just read are then handed back to
        // the console.
        if (pConsole->isWizardMode()) {
            pConsole->setWizardMode(false);
            pConsole->setSpectrumList(m_lstSpectra);
        }
    } else {
        if (CHXSSequenceWindow* pWindow = sequenceWindow())
            if (pWindow->isTabPresent(QStringLiteral("Unmixing")))
                pWindow->removeTabWidget(QStringLiteral("Unmixing"));
        // Clearing this also keeps the method unchanged below, so cancelling does not switch it to
        // manual.
        m_bHasResults = false;
    }
    // Once a result exists, running again from the console counts as manual unmixing.
    if (m_bHasResults)
        m_eMethod = SD_METHOD_MANUAL;
    if (nResult) {
        m_bStop = false;
        emit readyToRun();
    } else {
        emit cancelRun();
    }
}

// Only the tab goes; the window itself is kept and getCompositeWnd returns it again. The result
// code makes no difference.
void CHXSSpumVyre::onClickCompositeFinished(int)
{
    if (CHXSSequenceWindow* pWindow = sequenceWindow())
        if (pWindow->isTabPresent(QStringLiteral("Composite")))
            pWindow->removeTabWidget(QStringLiteral("Composite"));
}

// Only the automatic method passes its spectra on to the console here; for the others the console
// keeps what it shows.
void CHXSSpumVyre::updateUIWithUnmixingSpectra()
{
    if (m_eMethod == SD_METHOD_AUTOMATIC)
        getConsoleWnd()->setSpectrumList(m_lstSpectra);
}

// The scale choice is one of the inputs that showsSamePictures compares: a new choice rebuilds the
// pictures, the same one clicked again keeps them. Passing false leaves the console's modified
// mark alone, as a display choice does not save anything.
void CHXSSpumVyre::onAutoScaleClicked(bool bIndividual)
{
    m_bIndividualScale = bIndividual;
    updateUIWithUnmixingResults(false);
    getConsoleWnd()->getMultiImageView()->update();
}

namespace {

// Whether two images draw the same display pixels: the same pixels, palette, gamma and format.
bool sameDisplayedImage(const CILImage& a, const CILImage& b)
{
    // The cheap properties are compared first, so the pixels are read only when everything else
    // agrees. The equal data size also makes the memcmp length valid for both images.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDataType() != b.getDataType()
        || a.getGamma() != b.getGamma() || a.getGLFormat() != b.getGLFormat() || a.getDataSize() != b.getDataSize()
        || !CHXSMultiImageView::palettesDrawAlike(*const_cast<CILImage&>(a).getPalette(), *const_cast<CILImage&>(b).getPalette()))
        return false;
    // Images without data are alike only if neither has a buffer.
    if (a.getDataSize() == 0)
        return a.get_data() == nullptr && b.get_data() == nullptr;
    return a.get_data() && b.get_data() && std::memcmp(a.get_data(), b.get_data(), a.getDataSize()) == 0;
}

// Compares bit patterns, not values. A NaN with the same bits counts as equal, so a result
// containing NaNs can still keep its pictures, while 0.0 and -0.0 count as different.
bool sameMatrix(const VTNT::Matrix<double>& a, const VTNT::Matrix<double>& b)
{
    if (a.num_rows() != b.num_rows() || a.num_cols() != b.num_cols())
        return false;
    // Compared row by row through the row pointers, so this does not rely on the rows lying next
    // to each other.
    for (VTNT::Subscript i = 0; i < a.num_rows(); ++i)
        if (std::memcmp(a[i], b[i], sizeof(double) * static_cast<std::size_t>(a.num_cols())) != 0)
            return false;
    return true;
}

// The image whose palette a picture's blend reads (the overlay's foreground).
CILImage* pictureForeground(CILImage* pImage)
{
    // The static_cast is valid only after isOverlay has confirmed the type. Null, plain images and
    // overlays without a foreground give null, which showsSamePictures takes as a reason to
    // rebuild.
    auto* pOverlay = pImage && pImage->isOverlay() ? static_cast<CHXSOverlayImage*>(pImage) : nullptr;
    return pOverlay ? pOverlay->getForegroundImage() : nullptr;
}

// The range of all concentrations as std::min and std::max give it going through them in order
// from the first one on (NaNs passed over unless the first is one). The pass keeps four running
// extremes, each starting from the first value: an extreme that is not zero is the same value
// either way; one that is zero is the first zero met in order (an equal value does not replace
// it), whose sign the order decides.
void concentrationRange(const VTNT::Matrix<double>& C, double& dMin, double& dMax)
{
    // An empty matrix starts from 0 and so ends with the range 0 to 0.
    const double dFirst = C.num_rows() > 0 && C.num_cols() > 0 ? C[0][0] : 0.0;
    if (std::isnan(dFirst)) {
        dMin = dMax = dFirst;  // nothing compares below or above it
        return;
    }
    // Each of the four lanes starts from the first value, so rows shorter than four columns leave
    // no lane undefined.
    double lo[4] = {dFirst, dFirst, dFirst, dFirst};
    double hi[4] = {dFirst, dFirst, dFirst, dFirst};
    const VTNT::Subscript n = C.num_cols();
    for (VTNT::Subscript i = 0; i < C.num_rows(); ++i) {
        const double* pRow = C[i];
        VTNT::Subscript j = 0;
        for (; j + 4 <= n; j += 4)
            for (int k = 0; k < 4; ++k) {
                const double x = pRow[j + k];
                // Written so that a NaN in x fails the comparison and the old extreme stays; with
                // the operands swapped the NaN would be taken over.
                lo[k] = x < lo[k] ? x : lo[k];
                hi[k] = hi[k] < x ? x : hi[k];
            }
        // The columns left over go to lane 0: of 10 columns, 0 to 7 go through the four lanes and
        // 8 and 9 through this loop.
        for (; j < n; ++j) {
            lo[0] = pRow[j] < lo[0] ? pRow[j] : lo[0];
            hi[0] = hi[0] < pRow[j] ? pRow[j] : hi[0];
        }
    }
    dMin = lo[0];
    dMax = hi[0];
    for (int k = 1; k < 4; ++k) {
        dMin = std::min(dMin, lo[k]);
        dMax = std::max(dMax, hi[k]);
    }
    // Only a zero has two representations, so for all other extremes the merged result is final
    // and the second pass is skipped.
    if (dMin != 0.0 && dMax != 0.0)
        return;
    // The comparison matches both signs of zero and returns the stored one: for 3, -0.0, 0.0 the
    // minimum becomes -0.0. The fallback 0.0 serves the empty matrix.
    auto firstZero = [&] {
        for (VTNT::Subscript i = 0; i < C.num_rows(); ++i)
            for (VTNT::Subscript j = 0; j < n; ++j)
                if (C[i][j] == 0.0)
                    return C[i][j];
        return 0.0;
    };
    const double dZero = firstZero();
    if (dMin == 0.0)
        dMin = dZero;
    if (dMax == 0.0)
        dMax = dZero;
}

} // namespace

// Decides whether the shown pictures can stay. oNow carries the settings; photograph, mask pixels
// and concentrations are not filled in yet and are compared from the engine's own members. The
// checks run from cheap to costly, with the full pixel and matrix comparisons last.
bool CHXSSpumVyre::showsSamePictures(const SShownPictures& oNow) const
{
    const SShownPictures* pWas = m_pShownPictures.get();
    if (!pWas || !pWas->pPhoto || !m_pPhotoImage || !m_pConsoleWnd)
        return false;
    if (pWas->nWidth != oNow.nWidth || pWas->nHeight != oNow.nHeight || pWas->nSets != oNow.nSets
        || pWas->bUseMask != oNow.bUseMask || pWas->lstNames != oNow.lstNames || pWas->lstColours != oNow.lstColours
        || pWas->dLow != oNow.dLow || pWas->dHigh != oNow.dHigh || pWas->nColorTable != oNow.nColorTable
        || pWas->bIndividualScale != oNow.bIndividualScale || pWas->bReverse != oNow.bReverse
        || pWas->bLogScale != oNow.bLogScale || pWas->nOverlayLevel != oNow.nOverlayLevel
        || pWas->lstRanges.size() != oNow.lstRanges.size())
        return false;
    // The equal list sizes checked above make the index valid for both lists.
    for (int i = 0; i < oNow.lstRanges.size(); ++i) {
        const SImageMinMaxControl& a = pWas->lstRanges.at(i);
        const SImageMinMaxControl& b = oNow.lstRanges.at(i);
        if (a.MinRatio != b.MinRatio || a.MaxRatio != b.MaxRatio || a.dThird != b.dThird)
            return false;
    }
    // The view still holds exactly the pictures made, and nothing has given them other palettes.
    CHXSMultiImageView* pView = m_pConsoleWnd->getMultiImageView();
    // The count must match before the records are compared by index.
    if (!pView || pView->getImageCount() != pWas->lstShown.size())
        return false;
    // A picture counts as unchanged only if the record still points at the very image made for it
    // and the foreground's palette still draws alike; after a palette change the existing blend
    // would show old colours.
    for (int i = 0; i < pWas->lstShown.size(); ++i) {
        tagSThumbnailImage* pRecord = pView->getThumbnailImage(i);
        CILImage* pForeground = pRecord ? pictureForeground(pRecord->pImage) : nullptr;
        if (!pRecord || pRecord->pImage != pWas->lstShown.at(i) || !pForeground
            || !CHXSMultiImageView::palettesDrawAlike(*pForeground->getPalette(), pWas->lstPalettes.at(i)))
            return false;
    }
    // The composite window reads the mask pixels even without the mask in use.
    if (pWas->vMask != m_vMaskPixels)
        return false;
    return sameDisplayedImage(*pWas->pPhoto, *m_pPhotoImage) && sameMatrix(pWas->oConcentrations, m_sResults.oConcentrations);
}

// Shows the current result: collects the inputs, keeps the shown pictures if nothing has changed
// or builds new ones, then sets up the composite window again. It returns false when there is no
// result or sequence, and when the first dataset, the photograph, the spectra or matching sizes
// are missing. By then the old pictures may already have been removed, as clearing comes before
// most of these checks.
bool CHXSSpumVyre::updateUIWithUnmixingResults(bool bMarkUnmodified)
{
    const VTNT::Matrix<double>& C = m_sResults.oConcentrations;
    const int N = C.num_rows();
    CHXSSequenceDataset* pSequence = sequence();
    if (N == 0 || !pSequence)
        return false;
    // Two or more spots give one image set each, anything less a single set. The sets lie one
    // after another in the columns: with 3 spots and 100 x 80 unmasked pixels P is 8000, the
    // matrix needs 24000 columns and set 2 begins at column 16000. With a mask of 500 pixels P is
    // 500.
    const int V = m_lstTransSpots.size() >= 2 ? m_lstTransSpots.size() : 1;
    const long P = m_bUseMask ? static_cast<long>(m_vMaskPixels.size()) : static_cast<long>(m_nImageWidth) * m_nImageHeight;
    SpumVyreConsoleWnd* pConsole = getConsoleWnd();
    CHXSDataset* pFirst = m_vClickList.isEmpty() ? nullptr : pSequence->getDataset(m_vClickList.at(0));

    double dCmin = 0.0;
    double dCmax = 0.0;
    concentrationRange(C, dCmin, dCmax);
    // The console's limits are fractions of this span: with concentrations from 2 to 12, R is 10
    // and the fractions 0.1 and 0.9 mean 3 and 11.
    const double R = dCmax - dCmin;
    double dLo = 0.0;
    double dHi = 1.0;
    pConsole->getDataRange(dLo, dHi);
    const int nColorTable = pSequence->getImageAdjust()->nColorTable;

    // The inputs of the pictures; the same inputs as the shown pictures' keep those.
    auto pNow = std::make_unique<SShownPictures>();
    pNow->bUseMask = m_bUseMask;
    pNow->nWidth = m_nImageWidth;
    pNow->nHeight = m_nImageHeight;
    pNow->nSets = V;
    for (int i = 0; i < N; ++i) {
        // QList::value gives a default record past the end, so a spectrum list shorter than the
        // result does not fail here.
        const SpectrumPlotParams oSpectrum = m_lstSpectra.value(i);
        pNow->lstNames << oSpectrum.Ctrl.strName;
        pNow->lstColours << oSpectrum.Ctrl.strColor;
    }
    pNow->lstRanges = m_lstImageControls;
    pNow->dLow = dLo;
    pNow->dHigh = dHi;
    pNow->nColorTable = nColorTable;
    pNow->bIndividualScale = m_bIndividualScale;
    pNow->bReverse = m_bReverse;
    pNow->bLogScale = m_bLogScale;
    pNow->nOverlayLevel = m_nOverlayLevel;
    // The composite window's layers: per component its range, colour and name.
    QList<SCompositeImageControl> lstControls;
    // Bounded by the range list too, which may be shorter than the number of components.
    for (int i = 0; i < N && i < m_lstImageControls.size(); ++i) {
        const SImageMinMaxControl& sRange = m_lstImageControls.at(i);
        SCompositeImageControl sControl;
        sControl.MinRatio = sRange.MinRatio;
        sControl.MaxRatio = sRange.MaxRatio;
        sControl.dThird = sRange.dThird;
        // A colour text that Qt does not know gives an invalid QColor, whose channels are 0, so
        // such a layer is drawn black.
        sControl.oColor = QColor(pNow->lstColours.at(i));
        sControl.strName = pNow->lstNames.at(i);
        lstControls.append(sControl);
    }
    const bool bKeepPictures = pFirst && !m_lstSpectra.isEmpty() && showsSamePictures(*pNow);
    // The view's records point at the engine's images, so the view is emptied before the image
    // list is cleaned up.
    if (!bKeepPictures) {
        pConsole->clearMultiImageView();
        cleanupImageList();
    }
    if (!pFirst) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to locate the required dataset. It looks like the first image "
                                         "has been retired. Please close and restart. "),
                          hxunmix::LogError);
        return false;
    }
    CHXSMultiImageView* pView = pConsole->getMultiImageView();
    // Kept pictures still get the colour bar set again, because the unit is not among the compared
    // inputs and may have changed.
    if (bKeepPictures) {
        m_nColorTable = nColorTable;
        pConsole->setColorPalette(static_cast<tag_edisplayunit>(m_eUnit), m_eDataKind == 2,
                                  static_cast<HXS_COLORTABLE_TYPES>(m_nColorTable), dLo * R + dCmin, dHi * R + dCmin,
                                  m_bReverse, m_bLogScale);
        pView->setHideColorBar(m_bIndividualScale);
        pConsole->showImageLabels();
    } else {
        // Result pictures need one concentration column per pixel of every image set, and mask
        // entries inside the image: a damaged or edited result must not make them read elsewhere.
        const long nPixels = static_cast<long>(m_nImageWidth) * m_nImageHeight;
        // This check is what allows the row offset v * P in makeImages: each set must find its P
        // columns in each row.
        if (C.num_cols() != V * P || nPixels <= 0)
            return false;
        if (m_bUseMask)
            for (int p : m_vMaskPixels)
                if (p < 0 || p >= nPixels)
                    return false;
        if (!m_pPhotoImage)
            return false;
        // One copy of the photograph serves as background for all sets. It is put into m_lstImages
        // at once, as the overlays below are, so an early return still leaves it in the engine's
        // list.
        auto* pBackground = new CILImage(*m_pPhotoImage);
        m_lstImages.append(pBackground);
        pBackground->setGLFormat(HX_GL_RGB);
        pBackground->getPalette()->setAlphaMode(0, 0.0);
        if (m_lstSpectra.isEmpty()) {
            hxunmix::logEntry(QStringLiteral("Invalid xml file used.."), hxunmix::LogInformation);
            return false;
        }
        m_nColorTable = nColorTable;
        pConsole->setColorPalette(static_cast<tag_edisplayunit>(m_eUnit), m_eDataKind == 2,
                                  static_cast<HXS_COLORTABLE_TYPES>(m_nColorTable), dLo * R + dCmin, dHi * R + dCmin,
                                  m_bReverse, m_bLogScale);
        pView->setHideColorBar(m_bIndividualScale);
        pConsole->showImageLabels();
        // Attaching a background marks its display pixels as changed, so the blends run after every
        // overlay of the image set has its sources: the shared photograph is then drawn once per set
        // instead of once per overlay. Each blend reads only its own sources, which are ready by then.
        QList<QPair<CHXSOverlayImage*, float>> lstBlends;
        QList<QPair<CHXSOverlayImage*, QString>> lstPictures;
        // Each composite layer's colour: the component's own, a darker green for tissue
        // autofluorescence drawn in lime.
        std::vector<QColor> vLayerColours;
        // Gets one entry per component whenever the ranges cover them all; the size check in the
        // set loop returns before the bands could read a missing entry.
        for (int i = 0; i < N && i < lstControls.size(); ++i) {
            QColor oDraw = lstControls.at(i).oColor;
            // Both conditions must hold: the same component in another colour, or another
            // component in lime, keeps its own colour.
            if (pNow->lstNames.at(i).contains(QLatin1String("TissueAF")) && pNow->lstColours.at(i) == QLatin1String("lime"))
                oDraw = QColor(0, 76, 0, 255);
            vLayerColours.push_back(oDraw);
        }
        for (int v = 0; v < V; ++v) {
            // Both lists describe only the current set; left-over entries would be blended and
            // added again.
            lstBlends.clear();
            lstPictures.clear();
            auto* pComposite = new CHXSOverlayImage();
            m_lstImages.append(pComposite);
            pComposite->setBackground(pBackground);
            // The composite is a chain: the first layer lies on the photograph, each further one
            // on the blend before it.
            CILImage* pAccumulated = pBackground;
            // makeImages reads one range per component from the bands, so a shorter list must end
            // the work before they start.
            if (m_lstImageControls.size() < N) {
                hxunmix::logEntry(QStringLiteral("Invalid xml file used.."), hxunmix::LogInformation);
                return false;
            }
            // The pixels of every component and its composite layer, one component per band on the
            // image library's workers: the concentrations scattered into the component, its
            // statistics (which set its display range), and the layer clipped from it. Each band
            // touches only its own two images, and each image gets the values and statistics it
            // gets on one thread.
            std::vector<std::unique_ptr<CILImage>> vComponents(static_cast<std::size_t>(N));
            std::vector<std::unique_ptr<CILImage>> vLayers(static_cast<std::size_t>(N));
            // Runs on several threads without a lock: it reads shared settings and writes only to
            // slot b of the two vectors. New code in here must keep to that and must not touch
            // m_lstImages or the windows.
            auto makeImages = [&](std::size_t b) {
                const int i = static_cast<int>(b);
                auto pComponent = std::make_unique<CILImage>();
                pComponent->InitWithType(HXS_DT_DOUBLE, m_nImageWidth, m_nImageHeight);
                auto* pValues = static_cast<double*>(pComponent->get_data());
                const double* pRow = C[i] + static_cast<long>(v) * P;
                if (m_bUseMask) {
                    // Column k belongs to the k-th mask pixel: with mask pixels 1 and 3, the
                    // values 5 and 7 land in pixels 1 and 3. Pixels outside the mask keep what
                    // InitWithType gave them.
                    for (long k = 0; k < P; ++k)
                        pValues[m_vMaskPixels[static_cast<std::size_t>(k)]] = pRow[k];
                } else {
                    std::copy(pRow, pRow + P, pValues);
                }
                // The pixels were written through the raw pointer, so Min and Max are valid only
                // after this refresh.
                pComponent->RefreshImageStats();
                const double dMin = pComponent->Min();
                const double r = pComponent->Max() - dMin;
                const SImageMinMaxControl& sRange = m_lstImageControls.at(i);
                // On the individual scale the limits come from this component: values 0 to 50 with
                // ratios 0.1 and 0.9 give 5 to 45. On the common scale all components share the
                // console's limits, so that their colours can be compared.
                const double lo = m_bIndividualScale ? sRange.MinRatio * r + dMin : dLo * R + dCmin;
                const double hi = m_bIndividualScale ? sRange.MaxRatio * r + dMin : dHi * R + dCmin;
                pComponent->setColorTable(static_cast<HXS_COLORTABLE_TYPES>(m_nColorTable), lo, hi);
                pComponent->getPalette()->setReversed(m_bReverse);
                pComponent->getPalette()->setLogScale(m_bLogScale);
                pComponent->setGLFormat(HX_GL_RGBA);

                // The composite layer: the component in its own colour, clipped to its own range. Its
                // pixels are written from the component's in one pass instead of copied first.
                auto pLayer = std::make_unique<CILImage>(*pComponent, CILImage::UninitialisedPixels{});
                // The layer uses the component's own range even on the common scale, so a weak
                // component still shows in the composite.
                const double loI = sRange.MinRatio * r + dMin;
                const double hiI = sRange.MaxRatio * r + dMin;
                auto* pLayerValues = static_cast<double*>(pLayer->get_data());
                // Clips to the range and moves its lower end to 0. With the range 5 to 45, the
                // values 3, 20 and 60 become 0, 15 and 40.
                for (long p = 0; p < nPixels; ++p)
                    pLayerValues[p] = std::min(std::max(pValues[p], loI), hiI) - loI;
                pLayer->RefreshImageStats();
                const QColor& oDraw = vLayerColours.at(static_cast<std::size_t>(i));
                // A ramp from black to the layer's colour: entry 0 is black, entry 255 the full
                // colour, and a green of 76 gives 76 * 128 / 255 = 38 at entry 128.
                SColorTable sTable{};
                sTable.nColors = 256;
                for (int c = 0; c < 256; ++c) {
                    sTable.rgb[c][0] = static_cast<unsigned char>(oDraw.red() * c / 255);
                    sTable.rgb[c][1] = static_cast<unsigned char>(oDraw.green() * c / 255);
                    sTable.rgb[c][2] = static_cast<unsigned char>(oDraw.blue() * c / 255);
                }
                pLayer->setCustomColorTable(sTable);
                // The layer is constructed from a component whose palette may be reversed or
                // logarithmic; both are switched off so that higher values stay brighter.
                pLayer->getPalette()->setReversed(0);
                pLayer->getPalette()->setLogScale(0);
                pLayer->setGLFormat(HX_GL_RGBA);
                // Handed over only when both images are complete. If an allocation fails earlier,
                // the local pointers free what was made.
                vComponents[b] = std::move(pComponent);
                vLayers[b] = std::move(pLayer);
            };
            // Atomic because several bands may run out of memory at the same time.
            std::atomic<bool> bOutOfMemory{false};
            ILRuntime::runBands(static_cast<std::size_t>(N), [&](std::size_t b) {
                try {
                    makeImages(b);
                } catch (const std::bad_alloc&) {
                    bOutOfMemory = true;  // a band must not throw: the pictures are given up below
                }
            });
            // Returning frees the finished images, as they still belong to the two vectors and not
            // to m_lstImages.
            if (bOutOfMemory)
                return false;
            // Back on the calling thread: the finished images are released into m_lstImages one
            // after another and linked into overlays.
            for (int i = 0; i < N; ++i) {
                CILImage* pComponent = vComponents[static_cast<std::size_t>(i)].release();
                m_lstImages.append(pComponent);

                auto* pPicture = new CHXSOverlayImage();
                m_lstImages.append(pPicture);
                pPicture->setBackground(pBackground);
                pPicture->setForeground(pComponent);
                // The overlay level is a percentage: 80 gives the blend factor 0.8.
                lstBlends.append(qMakePair(pPicture, static_cast<float>(m_nOverlayLevel / 100.0)));

                CILImage* pLayer = vLayers[static_cast<std::size_t>(i)].release();
                m_lstImages.append(pLayer);
                auto* pBlend = new CHXSOverlayImage();
                m_lstImages.append(pBlend);
                pBlend->setBackground(pAccumulated);
                pBlend->setForeground(pLayer);
                // The factors run 1, 1/2, 1/3 and so on, the sequence that gives each layer the
                // same share in a linear mix.
                lstBlends.append(qMakePair(pBlend, 1.0f / static_cast<float>(i + 1)));
                pAccumulated = pBlend;

                const QString& strSpectrum = pNow->lstNames.at(i);
                // Several sets get a three-digit number: set 0 takes the last three digits of 1001
                // and ends in "_001", set 11 ends in "_012".
                const QString strName = V == 1 ? strSpectrum : strSpectrum + QLatin1Char('_') + QString::number(1001 + v).right(3);
                lstPictures.append(qMakePair(pPicture, strName));
            }
            // The photograph is laid over the finished chain once more, faintly: at overlay level
            // 100 the factor is 101 * 0.15 / 100 = 0.1515.
            auto* pPhotoLayer = new CILImage(*pBackground);
            m_lstImages.append(pPhotoLayer);
            pPhotoLayer->ChangeType(HXS_DT_DOUBLE);
            pPhotoLayer->setGLFormat(HX_GL_RGBA);
            // Replaces the background set when the composite was created, as the end of the chain
            // is known only now.
            pComposite->setBackground(pAccumulated);
            pComposite->setForeground(pPhotoLayer);
            lstBlends.append(qMakePair(pComposite, static_cast<float>((m_nOverlayLevel + 1) * 0.15 / 100.0)));
            // The components come first and the composite last, so a set takes up N + 1
            // neighbouring records; the loop below relies on this.
            for (const auto& oPicture : lstPictures)
                pConsole->addImageToMultiImageView(oPicture.first, oPicture.second);
            pConsole->addImageToMultiImageView(pComposite, V == 1 ? QStringLiteral("Composite")
                                                                  : QStringLiteral("Composite_") + QString::number(1001 + v).right(3));
            // The view's colour table and reversal go onto the set's pictures before they are blended:
            // set after the blend, they would change the pictures' foregrounds and every picture would
            // be blended a second time when the view is drawn.
            for (int nRecord = pView->getImageCount() - N - 1; nRecord < pView->getImageCount(); ++nRecord) {
                pView->setColorTable(pView->getThumbnailImage(nRecord), m_nColorTable);
                pView->setReversed(pView->getThumbnailImage(nRecord), m_bReverse);
            }
            // The list order matters: each layer's blend reads the one before it, and the
            // composite, appended last, reads the end of the chain.
            for (const auto& oBlend : lstBlends)
                oBlend.first->blend(oBlend.second, 0);
        }
        // What the pictures were made from, for the next showing of the same result.
        // A copy of its own (a matrix assigned shares its storage), one component's row per band.
        VTNT::Matrix<double> oCopy(N, C.num_cols(), VTNT::noFill);
        ILRuntime::runBands(static_cast<std::size_t>(N), [&](std::size_t b) {
            const int i = static_cast<int>(b);
            std::copy(C[i], C[i] + C.num_cols(), oCopy[i]);
        });
        pNow->oConcentrations = oCopy;
        pNow->vMask = m_vMaskPixels;
        pNow->pPhoto = std::make_unique<CILImage>(*m_pPhotoImage);
        // Recorded after the blends, so the palettes are those the pictures were drawn with. Each
        // record must hold an overlay with a foreground here, as the result is dereferenced
        // directly.
        for (int i = 0; i < pView->getImageCount(); ++i) {
            CILImage* pShown = pView->getThumbnailImage(i)->pImage;
            pNow->lstShown << pShown;
            pNow->lstPalettes << *pictureForeground(pShown)->getPalette();
        }
        // Stored only once all sets are complete, so a build that was given up does not pass for
        // the shown state. pNow is empty from here on.
        m_pShownPictures = std::move(pNow);
    }
    // The composite window starts again from the result, kept pictures or not; the data are those
    // of its previous setup when the pictures are kept, and for every set after the first.
    for (int v = 0; v < V; ++v) {
        getCompositeWnd()->SetupImageList(m_pPhotoImage, m_sResults.oConcentrations, m_eUnit, m_vMaskPixels, m_nImageWidth,
                                          m_nImageHeight, lstControls, V, bKeepPictures || v > 0);
        if (pFirst->getCoreImage(HXS_IMAGE_XRAY))
            getCompositeWnd()->AddXray(pFirst->getCoreImage(HXS_IMAGE_XRAY));
    }
    // The tab may have been closed since the last showing; an open one is left as it is.
    if (CHXSSequenceWindow* pWindow = sequenceWindow())
        if (!pWindow->isTabPresent(QStringLiteral("Unmixing")))
            addTab(pConsole, pConsole->m_pToolbar, QStringLiteral("Unmixing"));
    pView->setColorTable(m_nColorTable);
    pView->setReversed(m_bReverse);
    pConsole->setColorBarAndMinMaxTagPositons();
    pView->update();
    pConsole->focusImageCubeTab(false);
    // Only a caller that asks for it clears the modified mark; the scale and preference handlers
    // pass false, so unsaved changes stay marked.
    if (bMarkUnmodified)
        pConsole->setModified(false);
    return true;
}

// ---- result services ---------------------------------------------------------------------------

namespace {

// The picture of the window whose tool bar holds the clicked button: the console's for
// "ConsoleToolbar", the composite window's for "SpUnmixCompositeWndToolbar"; false for another
// tool bar or a window that does not exist.
bool pictureOfToolbar(QObject* pSender, SpumVyreConsoleWnd* pConsole, SpUnmixCompositeWnd* pComposite, QImage& oImage)
{
    // Null when the slot was called directly instead of by a signal, or when the sender is not a
    // widget.
    auto* pButton = qobject_cast<QWidget*>(pSender);
    if (!pButton || !pButton->parentWidget())
        return false;
    const QString strParent = pButton->parentWidget()->objectName();
    if (strParent == QLatin1String("ConsoleToolbar") && pConsole)
        oImage = pConsole->getPrintImage();
    else if (strParent == QLatin1String("SpUnmixCompositeWndToolbar") && pComposite)
        oImage = pComposite->getPrintImage();
    else
        return false;
    return true;
}

} // namespace

// Serves both windows. The members are passed as they are, not through the getters, so a click
// does not create the other window.
void CHXSSpumVyre::onClickPrintButtons()
{
    QImage oImage;
    if (pictureOfToolbar(sender(), m_pConsoleWnd, m_pCompositeWnd, oImage))
        emit printPixmap(QPixmap::fromImage(oImage));
}

void CHXSSpumVyre::onClickCopyToClipboard()
{
    QImage oImage;
    // A null image is not copied, so the clipboard keeps its previous content.
    if (pictureOfToolbar(sender(), m_pConsoleWnd, m_pCompositeWnd, oImage) && !oImage.isNull())
        QApplication::clipboard()->setImage(oImage);
}

// Acts only while the "Unmixing" tab is open. The reversal is read from the sequence before the
// update, because it is one of the compared inputs; the colour table is read by
// updateUIWithUnmixingResults itself. If neither these nor the other inputs differ, the pictures
// are kept.
void CHXSSpumVyre::onSignalUpdatePreference()
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    if (!pWindow || !pWindow->isTabPresent(QStringLiteral("Unmixing")))
        return;
    if (CHXSSequenceDataset* pSequence = sequence())
        m_bReverse = pSequence->getImageAdjust()->bReverse;
    updateUIWithUnmixingResults(false);
    if (m_pConsoleWnd) {
        // The component pictures' labels take the text size the preferences now give.
        m_pConsoleWnd->getMultiImageView()->updateFontSize();
        m_pConsoleWnd->getMultiImageView()->update();
    }
}

// Passes the isotope, half-life and decay setting from the wizard to the console; it applies only
// to automatic unmixing of Cherenkov data while a wizard exists.
void CHXSSpumVyre::updateConsoleWndCherenkovUIStatus()
{
    if (m_eMethod != SD_METHOD_AUTOMATIC || !m_bCherenkovData || !m_pWizardWnd)
        return;
    getConsoleWnd()->setCherenkovCorrectionStatus(m_pWizardWnd->getUserSelectedIsotope(), m_pWizardWnd->m_dHalfLifeSeconds,
                                                  m_pWizardWnd->m_bDecayCorrectionApplied);
}

// The opposite direction: the values now in the console become the engine's own.
void CHXSSpumVyre::recordCherenkovSettingForSucessfulSpum()
{
    SpumVyreConsoleWnd* pConsole = getConsoleWnd();
    m_bDecayCorrectionApplied = pConsole->isDecayCorrectionApplied();
    m_dHalfLife = pConsole->getHalfLifeSeconds();
    m_strIsotopeName = pConsole->getUserSelectedIsotope();
}

// Replaces the ROIs of one component. Components are matched by number, so "1" and "01" are the
// same; a text that is not a number counts as 0.
void CHXSSpumVyre::setROIsFromClosedDataset(QString strComponent, QStringList lstKeys, QStringList lstValues)
{
    SSpecResultROIData sRecord;
    sRecord.lstNames = lstKeys;
    sRecord.lstRecords = lstValues;
    sRecord.strComponent = strComponent;
    const int nComponent = strComponent.toInt();
    // Goes backwards so that removing an entry does not shift those still to be checked. The new
    // record always ends up last.
    for (int i = m_lstROIData.size() - 1; i >= 0; --i)
        if (m_lstROIData.at(i).strComponent.toInt() == nComponent)
            m_lstROIData.removeAt(i);
    m_lstROIData.append(sRecord);
}
