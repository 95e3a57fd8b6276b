#pragma once
// A generated spectral sequence loaded with its window as the program loads it, with an engine
// over it, for the unmixing benchmarks that need the sequence window under an X server.

#include "HXSpectralGenerator.h"
#include "SequenceWindowBench.h"

#include "engine/CHXSSpumVyre.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace hxunmixbench {

/// A generated spectral sequence of size \a nSize, loaded with its window, the optical data
/// library of the build installed into the support root, and an engine with its dataset
/// information built (null when anything failed).
struct LoadedSequence : hxbench::SequenceWindow {
    QTemporaryDir oRoot;
    hxacqgen::SpectralSpec oSpec;
    std::unique_ptr<CHXSSpumVyre> pEngine;

    explicit LoadedSequence(int nSize)
    {
        hxformats::setApplicationSupportRoot(oRoot.path() + QStringLiteral("/support"));
#ifdef HX_BENCH_DATABASE_DIR
        const QString strTarget = hxformats::companyFolder() + QStringLiteral("/database/");
        QDir().mkpath(strTarget);
        const QDir oSource(QStringLiteral(HX_BENCH_DATABASE_DIR));
        for (const QString& strFile : oSource.entryList({QStringLiteral("*.hxz")}, QDir::Files))
            QFile::copy(oSource.filePath(strFile), strTarget + strFile);
#endif
        oSpec.nSize = nSize;
        const QString strFolder = hxacqgen::writeSpectralSequence(oRoot.path(), oSpec);
        if (strFolder.isEmpty())
            return;
        if (!open(strFolder))
            return;
        pEngine = std::make_unique<CHXSSpumVyre>(pSequence->getSequenceID());
        if (!pEngine->buildDatasetInfo())
            pEngine.reset();
    }
    ~LoadedSequence()
    {
        pEngine.reset();
        close();
        hxformats::setApplicationSupportRoot(QString());
    }
    LoadedSequence(const LoadedSequence&) = delete;
    LoadedSequence& operator=(const LoadedSequence&) = delete;

    /// The generator's true spectra as library spectra over the selected keys of \a pOver.
    QList<SpectrumPlotParams> trueSpectra(CHXSSpumVyre* pOver) const
    {
        QList<SpectrumPlotParams> lst;
        const QStringList lstNames = hxacqgen::spectralComponentNames(oSpec);
        for (int k = 0; k < lstNames.size(); ++k) {
            SpectrumPlotParams oSpectrum;
            oSpectrum.Ctrl.strName = lstNames.at(k);
            oSpectrum.Ctrl.nIndex = k;
            for (const SSD_KeyPair& oKey : pOver->getSelectedList()) {
                const int nBand = hxacqgen::spectralExcitations(oSpec).indexOf(oKey.first);
                oSpectrum.Points.append(
                    qMakePair(oKey, hxacqgen::spectralValue(oSpec, k, oKey.second.toDouble(), std::max(0, nBand))));
            }
            lst.append(oSpectrum);
        }
        return lst;
    }
};

/// Closes the sequences the cube benchmarks keep open. The generated sequences of every size share
/// their sequence and dataset names, so an engine made while one of them is still open could find
/// the other size's datasets.
void releaseCubeFixtures();
/// Registers the benchmarks of the result display, the palette's run bracket and the result
/// file round trip.
void registerResultBenchmarks();
/// Prints their ratios to their baselines from the times kept by name (milliseconds).
void printResultRatios(const std::map<std::string, double>& timesMs);
/// Releases the sequences those benchmarks keep (before the application goes).
void releaseResultFixtures();

} // namespace hxunmixbench
