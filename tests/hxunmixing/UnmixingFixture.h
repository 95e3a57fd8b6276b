#pragma once
// Generated spectral sequences opened the way the program opens them, an engine over them, and
// helpers that compare unmixed maps and spectra with the generator's truth.

#include "SequenceFixture.h"
#include "hxtest/ProgramData.h"
#include "hxtest/TestMain.h"

#include "HXSpectralGenerator.h"

#include "engine/CHXSSpumVyre.h"
#include "windows/SpUnmixWizardWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <sstream>
#include <vector>

namespace hxunmixtest {

/// A generated spectral sequence, opened with its window, and its engine; the support root points
/// into the fixture's folder for its lifetime.
class OpenedSpectral {
public:
    explicit OpenedSpectral(const hxacqgen::SpectralSpec& oSpec) : m_oSpec(oSpec)
    {
        hxformats::setApplicationSupportRoot(m_oRoot.path() + QStringLiteral("/support"));
        hxtest::installProgramData();
        m_strFolder = hxacqgen::writeSpectralSequence(m_oRoot.path(), m_oSpec);
        if (m_strFolder.isEmpty())
            return;
        m_eStatus = m_oOpened.open(m_strFolder + QLatin1Char('/'));
    }
    ~OpenedSpectral()
    {
        m_pEngine.reset();
        m_oOpened.close();
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }
    bool ok() const { return !m_strFolder.isEmpty() && m_eStatus == HXS_NO_PROBLEM && m_oOpened.pSequence; }
    CHXSSequenceDataset* sequence() const { return m_oOpened.pSequence; }
    CHXSSequenceWindow* window() const { return m_oOpened.pWindow; }
    const hxacqgen::SpectralSpec& spec() const { return m_oSpec; }
    QString folder() const { return m_strFolder; }
    QString root() const { return m_oRoot.path(); }

    /// The engine for the sequence (made once), with its diagnostics kept in diagnostics().
    CHXSSpumVyre* engine()
    {
        if (!m_pEngine) {
            m_pEngine = std::make_unique<CHXSSpumVyre>(sequence()->getSequenceID());
            m_pEngine->setDiagnosticStream(&m_oDiagnostics);
        }
        return m_pEngine.get();
    }
    std::string diagnostics() const { return m_oDiagnostics.str(); }

    /// The true spectra as library spectra over the engine's selected keys.
    QList<SpectrumPlotParams> trueSpectra() const
    {
        QList<SpectrumPlotParams> lst;
        const QStringList lstNames = hxacqgen::spectralComponentNames(m_oSpec);
        for (int k = 0; k < lstNames.size(); ++k) {
            SpectrumPlotParams oSpectrum;
            oSpectrum.Ctrl.strName = lstNames.at(k);
            oSpectrum.Ctrl.nIndex = k;
            for (const SSD_KeyPair& oKey : m_pEngine->getSelectedList()) {
                const int nBand = hxacqgen::spectralExcitations(m_oSpec).indexOf(oKey.first);
                oSpectrum.Points.append(
                    qMakePair(oKey, hxacqgen::spectralValue(m_oSpec, k, oKey.second.toDouble(), std::max(0, nBand))));
            }
            lst.append(oSpectrum);
        }
        return lst;
    }

    /// A mask over the subject at the photograph's resolution.
    CILImage subjectMask() const
    {
        CILImage oMask;
        oMask.InitWithType(HXS_DT_UINT8, m_oSpec.nSize, m_oSpec.nSize);
        auto* p = static_cast<uint8_t*>(oMask.get_data());
        for (int y = 0; y < m_oSpec.nSize; ++y)
            for (int x = 0; x < m_oSpec.nSize; ++x)
                p[y * m_oSpec.nSize + x] = hxacqgen::spectralSubject(m_oSpec, x, y) ? 1 : 0;
        oMask.RefreshImageStats();
        return oMask;
    }

private:
    QTemporaryDir m_oRoot;
    hxacqgen::SpectralSpec m_oSpec;
    QString m_strFolder;
    ESTATUS m_eStatus = HXS_FILE_NOT_FOUND;
    hxtest::OpenedSequence m_oOpened;
    std::unique_ptr<CHXSSpumVyre> m_pEngine;
    std::ostringstream m_oDiagnostics;
};

/// The largest absolute value of the generator's map k over the pixels of the cube.
inline double truthPeak(const hxacqgen::SpectralSpec& oSpec, int k)
{
    double d = 0.0;
    for (int y = 0; y < oSpec.nSize; ++y)
        for (int x = 0; x < oSpec.nSize; ++x)
            d = std::max(d, hxacqgen::spectralAbundance(oSpec, k, x, y));
    return d;
}

/// Least-squares scale s minimising Σ (s·map − truth)² over the cube pixels, and the largest
/// remaining error |s·map − truth| relative to the truth's peak. Pixel p of row \a nRow of \a C is
/// pixel vPixels[p] of the image (all pixels when vPixels is empty).
struct MapFit {
    double dScale = 0.0;
    double dMaxError = 1.0;
    double dRmsError = 1.0;
};

inline MapFit fitMap(const VTNT::Matrix<double>& C, int nRow, const hxacqgen::SpectralSpec& oSpec, int k,
                     const std::vector<int>& vPixels)
{
    const long P = C.num_cols();
    double sxy = 0.0, sxx = 0.0;
    auto truthAt = [&](long p) {
        const long q = vPixels.empty() ? p : vPixels[static_cast<std::size_t>(p)];
        return hxacqgen::spectralAbundance(oSpec, k, static_cast<int>(q % oSpec.nSize), static_cast<int>(q / oSpec.nSize));
    };
    for (long p = 0; p < P; ++p) {
        sxy += C[nRow][p] * truthAt(p);
        sxx += C[nRow][p] * C[nRow][p];
    }
    MapFit oFit;
    oFit.dScale = sxx > 0.0 ? sxy / sxx : 0.0;
    const double dPeak = truthPeak(oSpec, k);
    double dMax = 0.0, dSum = 0.0;
    for (long p = 0; p < P; ++p) {
        const double e = std::fabs(oFit.dScale * C[nRow][p] - truthAt(p));
        dMax = std::max(dMax, e);
        dSum += e * e;
    }
    oFit.dMaxError = dMax / dPeak;
    oFit.dRmsError = std::sqrt(dSum / std::max<long>(1, P)) / dPeak;
    return oFit;
}

/// A finished Library unmixing of \a oData with the generator's true spectra (the run waited for,
/// bounded); the pictures are left to the caller.
inline void runLibraryWithTrueSpectra(OpenedSpectral& oData)
{
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setSpectrumList(oData.trueSpectra());
    pEngine->setMethod(SD_METHOD_LIBRARY, true);
    pEngine->start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(*pEngine, QStringLiteral("Test: the worker"), 120000));
    ASSERT_EQ(pEngine->m_nError, 0);
}

} // namespace hxunmixtest
