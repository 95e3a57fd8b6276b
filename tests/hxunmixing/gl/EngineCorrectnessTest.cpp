// The engine on generated sequences with a known mixing, loaded through the real sequence and
// dataset code: direct unmixing with the true spectra, MCR from clustered spectra, PCA and the
// simplex unmixing recover the generator's maps and spectra.

#include "UnmixingFixture.h"

#include "numerics/PCA.h"
#include "numerics/PerPixelUnmixing.h"
#include "windows/SpumVyreConsoleWnd.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QSignalSpy>

#include <algorithm>

using namespace hxunmixtest;

namespace {

// Most tests use these defaults with their numbers written out: 20 channels, 3 components and 64
// by 64 pixels. A changed default in SpectralSpec breaks their loops and size checks; a test that
// needs another shape sets it on its own copy.
hxacqgen::SpectralSpec spec3()
{
    hxacqgen::SpectralSpec oSpec;
    oSpec.strName = QStringLiteral("Spec3");
    return oSpec;
}

/// Runs the engine's thread for the current method and waits for it (bounded).
void runThread(CHXSSpumVyre* pEngine)
{
    // The tests read the results and error fields from their own thread, so the worker has to be
    // finished before any of them is looked at.
    pEngine->start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(*pEngine, QStringLiteral("Test: the worker"), 120000)) << "the engine run did not end";
}

} // namespace

TEST(EngineOnGeneratedSequence, BuildDatasetInfo_TwentyChannels_EmissionAxisTable)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    EXPECT_TRUE(oData.sequence()->isSpecUnmixSequence());
    EXPECT_EQ(oData.sequence()->getDatasetCount(), 20);
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    EXPECT_EQ(pEngine->m_eDataKind, 1);
    EXPECT_EQ(pEngine->m_eAxis, SD_AXIS_EMISSION);
    ASSERT_EQ(pEngine->getKeyPairList().size(), 20);
    // Twenty images from 500 to 880 lie 20 apart: (880 - 500) / 19 = 20.
    EXPECT_EQ(pEngine->getRowHeader().first(), QStringLiteral("500"));
    EXPECT_EQ(pEngine->getRowHeader().last(), QStringLiteral("880"));
    EXPECT_EQ(pEngine->getColumnHeader(), QList<QString>{QStringLiteral("465")});
    EXPECT_EQ(pEngine->m_lstProbes, (QStringList{"Dye560", "Dye680", "Dye800"}));
    EXPECT_EQ(pEngine->m_strSubjectType, QStringLiteral("Mouse"));
    EXPECT_EQ(pEngine->getSupportedMethods().size(), 4);
    // The matrix is turned against the headers: the single column value 465 gives its one row, and
    // the row values give its 20 columns.
    const VTNT::Matrix<int> oTable = pEngine->generateWavelengthMatrix();
    EXPECT_EQ(oTable.num_rows(), 1);
    EXPECT_EQ(oTable.num_cols(), 20);
}

TEST(EngineOnGeneratedSequence, LibraryWithGivenSpectra_RecoversEveryMapWithinQuantisation)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    // The spectra go in before setMethod, because its second argument, true, takes the batch path
    // and asks for the run inside the call. The spy below has to be attached before it for the
    // same reason.
    pEngine->setSpectrumList(oData.trueSpectra());
    QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
    pEngine->setMethod(SD_METHOD_LIBRARY, true);
    ASSERT_EQ(oReady.count(), 1) << "the batch path asks for the run at once";
    ASSERT_EQ(pEngine->m_lstSpectra.size(), 3);
    runThread(pEngine);
    ASSERT_EQ(pEngine->m_nError, 0) << pEngine->getErrorMsg().toStdString();
    EXPECT_TRUE(pEngine->m_bHasResults);
    // One row per component and one column per pixel. Without a mask the columns are the whole
    // image in row order, so column 130 is x = 2, y = 2.
    const VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
    ASSERT_EQ(C.num_rows(), 3);
    ASSERT_EQ(C.num_cols(), 64 * 64);
    for (int k = 0; k < 3; ++k) {
        // The empty list goes with an unmasked run. A masked run has to hand over m_vMaskPixels
        // here, as the Automatic test does, so that each column finds its pixel.
        const MapFit oFit = fitMap(C, k, oData.spec(), k, {});
        EXPECT_LT(oFit.dMaxError, 0.005) << "component " << k;
        // The error bound alone would let a slightly negative value through where the true map is
        // 0, so the sign is checked on its own. ASSERT stops at the first bad pixel instead of
        // reporting thousands.
        for (long p = 0; p < C.num_cols(); ++p)
            ASSERT_GE(C[k][p], 0.0) << "component " << k << " pixel " << p;
    }
    EXPECT_EQ(pEngine->getResultKeys().at(3).second, QStringLiteral("Library"));
    EXPECT_EQ(pEngine->m_lstImageControls.size(), 3);
}

// The Library method with one library dye picked twice, over as many images as dyes: the system
// has no unique solution, and the run says so instead of unmixing with a pseudo-inverse.
TEST(EngineOnGeneratedSequence, LibraryWithOneDyeTwiceOnAsManyImages_NoSolution)
{
    // Two images and two dyes make a square system, the smallest one in which a repeated dye
    // leaves no unique solution.
    hxacqgen::SpectralSpec oSpec = spec3();
    oSpec.nChannels = 2;
    oSpec.nComponents = 2;
    oSpec.nSize = 32;
    OpenedSpectral oData(oSpec);
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    const QList<SpectrumPlotParams> lstTrue = oData.trueSpectra();
    ASSERT_EQ(lstTrue.size(), 2);
    struct Case {
        const char* what;
        QList<SpectrumPlotParams> spectra;
        int error;
    };
    // With both spectra equal to (a, b) the determinant is a * b - a * b = 0, and the run has to
    // end with error 6. The first case shows that the same data and engine do solve with two
    // different dyes, so the repeated dye is what causes the error.
    const Case cases[] = {{"two dyes", lstTrue, 0}, {"one dye twice", {lstTrue.at(0), lstTrue.at(0)}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pEngine->setSpectrumList(c.spectra);
        pEngine->setMethod(SD_METHOD_LIBRARY, true);
        ASSERT_EQ(pEngine->m_lstSpectra.size(), 2);
        runThread(pEngine);
        EXPECT_EQ(pEngine->m_nError, c.error) << pEngine->getErrorMsg().toStdString();
        if (c.error == 6)
            EXPECT_EQ(pEngine->getErrorMsg(), QStringLiteral("No solution! Please adjust the setup!"));
        else
            EXPECT_TRUE(pEngine->m_bHasResults);
    }
}

TEST(EngineOnGeneratedSequence, LibraryOnPoissonNoise_RmsErrorWithinTwoPercentAndNoNegatives)
{
    hxacqgen::SpectralSpec oSpec = spec3();
    oSpec.bNoise = true;
    // A fixed seed keeps the noise the same from run to run, so the bounds below do not pass or
    // fail by chance.
    oSpec.nSeed = 7;
    // Poisson noise is the square root of the count: 10000 at the peak has a noise of 100, a ratio
    // of 100.
    oSpec.dGain = 10000.0; // peak SNR 100
    OpenedSpectral oData(oSpec);
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setSpectrumList(oData.trueSpectra());
    pEngine->setMethod(SD_METHOD_LIBRARY, true);
    runThread(pEngine);
    ASSERT_EQ(pEngine->m_nError, 0);
    const VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
    for (int k = 0; k < 3; ++k) {
        // The RMS error is bounded here, not the largest one as in the noise-free test, since a
        // single noisy pixel may lie well outside 2 %.
        EXPECT_LT(fitMap(C, k, oSpec, k, {}).dRmsError, 0.02) << "component " << k;
        EXPECT_GE(*std::min_element(C[k], C[k] + C.num_cols()), 0.0);
    }
}

TEST(EngineOnGeneratedSequence, AutomaticWithWizardMask_RecoversSpectraAndMaps)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    // With false, setMethod does not take the batch path: the wizard collects the settings, and
    // the run is asked for when it finishes.
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    EXPECT_TRUE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));
    pWizard->setMask(oData.subjectMask());
    // Three unknown components without a background and without suggested constraints.
    pWizard->m_pTissueAFCB->setChecked(false);
    // Two clicks bring the list to three probes, because one entry is there already.
    pWizard->m_pAddProbeTB->click();
    pWizard->m_pAddProbeTB->click();
    pWizard->m_pUseConstraintsCB->setChecked(false);
    ASSERT_EQ(pWizard->getProbeInfo().size(), 3);
    QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
    // The wizard's settings reach the engine through this signal, so the mask, the probes and the
    // constraints box must be set before it, and the spy attached.
    emit pWizard->finished(1);
    ASSERT_EQ(oReady.count(), 1);
    ASSERT_EQ(pEngine->m_sMCRParams.m_lstConstraints.size(), 3) << "three probes, constraints off: three defaults";
    ASSERT_TRUE(pEngine->m_bUseMask);
    runThread(pEngine);
    ASSERT_EQ(pEngine->m_nError, 0) << pEngine->getErrorMsg().toStdString();
    // The diagnostics show that the solver really iterated and did not just hand back its starting
    // spectra.
    EXPECT_NE(oData.diagnostics().find("Iteration: 1"), std::string::npos);
    const VTNT::Matrix<double>& S = pEngine->m_sResults.oSpectra;
    const VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
    ASSERT_EQ(S.num_rows(), 3);
    ASSERT_EQ(S.num_cols(), 20);
    const QList<SpectrumPlotParams> lstTrue = oData.trueSpectra();
    // Best permutation: each resolved spectrum (scaled to its maximum) against each true one.
    std::vector<int> vOrder = {0, 1, 2};
    // The solver returns its components in no fixed order, so all 3! = 6 assignments are tried.
    // next_permutation visits all of them only because vOrder starts sorted.
    double dBest = 1e300;
    std::vector<int> vBest;
    do {
        // An assignment is as good as its worst channel over all three components; a mean could
        // hide one badly resolved spectrum.
        double dWorst = 0.0;
        for (int k = 0; k < 3; ++k) {
            const int t = vOrder[static_cast<std::size_t>(k)];
            // Scale is free in a factorisation: doubling a spectrum and halving its map leaves the
            // product unchanged. Dividing by the maximum removes that freedom, so a row with
            // values 2 and 4 at its peak is compared as 0.5 and 1.
            double dMax = *std::max_element(S[k], S[k] + 20);
            for (int j = 0; j < 20; ++j)
                dWorst = std::max(dWorst, std::fabs(S[k][j] / dMax - lstTrue.at(t).Points.at(j).second));
        }
        if (dWorst < dBest) {
            dBest = dWorst;
            vBest = vOrder;
        }
    } while (std::next_permutation(vOrder.begin(), vOrder.end()));
    EXPECT_LT(dBest, 0.02) << "spectra within 2 % of their peaks";
    for (int k = 0; k < 3; ++k) {
        // Row k of C belongs to the true component vBest[k], not k. The mask pixels tell which
        // image pixel each column stands for.
        const MapFit oFit = fitMap(C, k, oData.spec(), vBest[static_cast<std::size_t>(k)], pEngine->m_vMaskPixels);
        EXPECT_LT(oFit.dMaxError, 0.03) << "component " << k << " rms " << oFit.dRmsError << " scale " << oFit.dScale
                                        << " true " << vBest[static_cast<std::size_t>(k)] << " cols " << C.num_cols();
    }
    EXPECT_EQ(pEngine->m_lstSpectra.size(), 3);
    // Lack of fit of the resolved factors against the noise-free cube.
    const VTNT::Matrix<double>& D = pEngine->m_oImageCube.m_oData;
    // The product of the factors is compared with the cube directly. Neither the order nor the
    // scale matters here, as both cancel in the sum over k, so S and C are used as they were
    // returned.
    double dResidual = 0.0, dTotal = 0.0;
    for (long p = 0; p < D.num_rows(); ++p)
        for (int j = 0; j < 20; ++j) {
            // Row p of the cube and column p of C are the same masked pixel, so the two can share
            // an index without a lookup.
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
                v += C[k][p] * S[k][j];
            dResidual += (D[p][j] - v) * (D[p][j] - v);
            dTotal += D[p][j] * D[p][j];
        }
    // Lack of fit in percent: 0.5 allows a squared residual of 0.005 * 0.005 = 0.000025 of the
    // total squared signal.
    EXPECT_LT(std::sqrt(dResidual / dTotal) * 100.0, 0.5);
    // Either message counts as a proper end, since which stopping rule is met first depends on the
    // course of the iteration.
    EXPECT_TRUE(oData.diagnostics().find("Fit is good enough") != std::string::npos
                || oData.diagnostics().find("Convergence is achieved!!!") != std::string::npos);
}

TEST(EngineOnGeneratedSequence, PcaRun_ThreeComponentsExplainTheData)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd())->setMask(oData.subjectMask());
    QSignalSpy oPca(pEngine, &CHXSSpumVyre::pcaRun);
    // The wizard's signal makes the engine prepare a PCA run and announce it through pcaRun; the
    // worker itself is started further down.
    emit static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd())->runPCA();
    ASSERT_EQ(oPca.count(), 1);
    // The result keys are made and copied before the run, to have something to compare with
    // afterwards.
    pEngine->generateResults(true);
    const auto lstKeys = pEngine->getResultKeys();
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 0);
    // The run takes back its own PCA flag; left set, it would turn the next start into another
    // PCA.
    EXPECT_FALSE(pEngine->m_bRunPCA);
    EXPECT_EQ(pEngine->getResultKeys(), lstKeys) << "a PCA run keeps the result keys";
    // One latent value per image, not per dye.
    ASSERT_EQ(pEngine->m_vPCALatent.dim(), 20);
    PCA oPCA;
    // A second decomposition, made here from the cube the run left behind, counts the components.
    // The images are mixtures of three spectra, so three are enough for 99 % of the variance.
    ASSERT_TRUE(oPCA.Initialize(pEngine->m_oImageCube.m_oData, 1));
    EXPECT_EQ(oPCA.var2ncomp(0.99), 3);
}

// A wizard mask of fewer pixels than there are selected images (9 against 20) cannot be
// decomposed: the PCA run and the Automatic run refuse the mask, and no memory is blamed.
TEST(EngineOnGeneratedSequence, MaskOfFewerPixelsThanImages_PcaAndAutomaticRefuseTheMask)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    const CILImage oSubject = oData.subjectMask();
    CILImage oSmall;
    oSmall.InitWithType(HXS_DT_UINT8, oSubject.getWidth(), oSubject.getHeight());
    auto* p = static_cast<uint8_t*>(oSmall.get_data());
    const long w = oSubject.getWidth(), h = oSubject.getHeight();
    // All pixels start outside the mask; the loop below then sets the first nine subject pixels in
    // row order.
    std::fill(p, p + w * h, uint8_t(0));
    int nSet = 0;
    const auto* pSubject = static_cast<const uint8_t*>(oSubject.get_data());
    for (long i = 0; i < w * h && nSet < 9; ++i)
        if (pSubject[i] != 0) {
            p[i] = 1;
            ++nSet;
        }
    ASSERT_EQ(nSet, 9);
    // The pixels were written through the raw pointer, so the statistics are refreshed before the
    // wizard gets the image.
    oSmall.RefreshImageStats();
    pWizard->setMask(oSmall);
    for (const char* pszRun : {"PCA", "Automatic"}) {
        SCOPED_TRACE(pszRun);
        if (QLatin1String(pszRun) == QLatin1String("PCA")) {
            emit pWizard->runPCA();
        } else {
            pWizard->m_pTissueAFCB->setChecked(false);
            // One click gives two probes. A single component would be refused with error 6, as the
            // last test shows, and would hide the error 5 that is expected for the mask.
            pWizard->m_pAddProbeTB->click();
            QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
            emit pWizard->finished(1);
            ASSERT_EQ(oReady.count(), 1);
            ASSERT_TRUE(pEngine->m_bUseMask);
        }
        runThread(pEngine);
        ASSERT_EQ(pEngine->m_oImageCube.m_oData.num_cols(), 20);
        // Fewer rows than columns is the condition that makes the mask unusable: the cube has a
        // row per mask pixel and a column per image.
        EXPECT_LT(pEngine->m_oImageCube.m_oData.num_rows(), 20);
        EXPECT_EQ(pEngine->m_nError, 5);
        EXPECT_EQ(pEngine->getErrorMsg(), QStringLiteral("Invalid data mask or matrix!"));
    }
}

TEST(EngineOnGeneratedSequence, SimplexUnmixingOfFloatCube_RecoversTheMixing)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    // Float data: the truth itself, without 16-bit quantisation, over a few subject pixels.
    const QList<SpectrumPlotParams> lstTrue = oData.trueSpectra();
    VTNT::Matrix<double> R(3, 20);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 20; ++j)
            R[k][j] = lstTrue.at(k).Points.at(j).second;
    std::vector<int> vPixels;
    // A step of 37 gives 111 candidates out of 4096. Being odd, it shares no factor with the width
    // of 64, so the samples spread over the columns instead of repeating a few.
    for (int p = 0; p < 64 * 64; p += 37)
        if (hxacqgen::spectralSubject(oData.spec(), p % 64, p / 64))
            vPixels.push_back(p);
    // Each element adds up abundance times spectrum over the components, so the matrix has to
    // start at zero. Abundances 1, 0, 0.5 with spectral values 0.4, 0.9, 0.2 give 0.4 + 0 + 0.1 =
    // 0.5.
    VTNT::Matrix<double> D(static_cast<long>(vPixels.size()), 20);
    for (std::size_t i = 0; i < vPixels.size(); ++i)
        for (int j = 0; j < 20; ++j)
            for (int k = 0; k < 3; ++k)
                D[static_cast<long>(i)][j] += hxacqgen::spectralAbundance(oData.spec(), k, vPixels[i] % 64, vPixels[i] / 64) * R[k][j];
    // The result here has a row per pixel and a column per component, the other way round from the
    // engine's oConcentrations.
    VTNT::Matrix<double> C;
    ASSERT_EQ(SimplexUnmixing(D, R, C), 0);
    for (std::size_t i = 0; i < vPixels.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(C[static_cast<long>(i)][k], hxacqgen::spectralAbundance(oData.spec(), k, vPixels[i] % 64, vPixels[i] / 64), 1e-6);
}

TEST(EngineOnGeneratedSequence, RunOutcomes_ManualWithoutSpectraMcrWithOneComponentWrongLength)
{
    hxacqgen::SpectralSpec oSpec = spec3();
    oSpec.nChannels = 3;
    oSpec.nComponents = 2;
    oSpec.nSize = 32;
    OpenedSpectral oData(oSpec);
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_MANUAL, false);
    EXPECT_TRUE(oData.window()->isTabPresent(QStringLiteral("Unmixing")));
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 3);
    // A run that ends with an error still leaves results with their keys, so m_bHasResults alone
    // does not mean success; m_nError has to be read too.
    EXPECT_TRUE(pEngine->m_bHasResults);
    EXPECT_EQ(pEngine->getResultKeys().at(3).second, QStringLiteral("Manual"));

    // A spectrum scaled by its own largest value: 0.2, 0.5, 0.25 enter as 0.4, 1, 0.5.
    SpectrumPlotParams oSpectrum;
    oSpectrum.Ctrl.strName = QStringLiteral("A");
    const double values[3] = {0.2, 0.5, 0.25};
    // The loop below takes its wavelengths from this list, so that the spectrum has one point for
    // each selected image.
    ASSERT_EQ(pEngine->getSelectedList().size(), 3);
    for (int j = 0; j < 3; ++j)
        oSpectrum.Points.append(qMakePair(pEngine->getSelectedList().at(j), values[j]));
    // The list is set directly on the engine, without setSpectrumList or another setMethod, so the
    // next run works with exactly this spectrum.
    pEngine->m_lstSpectra = {oSpectrum};
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 0);
    EXPECT_NEAR(pEngine->m_sResults.oSpectra[0][0], 0.4, 1e-12);
    EXPECT_NEAR(pEngine->m_sResults.oSpectra[0][1], 1.0, 1e-12);
    EXPECT_NEAR(pEngine->m_sResults.oSpectra[0][2], 0.5, 1e-12);
    // Two points are left for three images, which is refused with the same error as having no
    // spectrum.
    oSpectrum.Points.removeLast();
    pEngine->m_lstSpectra = {oSpectrum};
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 3) << "a spectrum of another length";

    // Setting the field directly switches the method without going through the wizard. The number
    // of constraints is then the number of components the solver is asked for.
    pEngine->m_eMethod = SD_METHOD_AUTOMATIC;
    pEngine->m_sMCRParams.m_lstConstraints = {SEditConstraintsParams()};
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 6) << "one component is refused by the solver";
    // Three channels can carry at most three independent spectra, so a fourth component has no
    // solution. With the single component above, this tests both ends of the allowed range.
    pEngine->m_sMCRParams.m_lstConstraints = {SEditConstraintsParams(), SEditConstraintsParams(), SEditConstraintsParams(),
                                              SEditConstraintsParams()};
    runThread(pEngine);
    EXPECT_EQ(pEngine->m_nError, 6) << "four components over three channels: more than the columns";
    EXPECT_EQ(pEngine->getErrorMsg(), QStringLiteral("No solution! Please adjust the setup!"));
}
