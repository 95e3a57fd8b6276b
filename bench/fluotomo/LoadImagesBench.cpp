// Loading the images of a fluorescence reconstruction (`CQTOMAnalysis::loadImages`) from a
// generated sequence of 9 transillumination acquisitions of 512 × 512 pixels, with a median filter
// of 3 on every image, the subject mask of the photographs and a drawn mask (BM_LoadImages),
// against calibrating the same images alone, as often as the loading calibrates them (the unit
// image and the radiance for the low-signal cut; BM_CalibrateImages). The palette is set up once
// by a run with the ART solver (no measurement weights).

#include "SequenceWindowBench.h"

#include "HXFluoTomoGenerator.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxformats/common/PLPlatform.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/HXProgramData.h"

#include <benchmark/benchmark.h>

#include "FluoBench.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

/// The run's folder (the generated sequence and the support root). The run itself stays alive
/// to the end of the program, as its windows and palette do; the folder is removed at exit.
QTemporaryDir& runFolder()
{
    static QTemporaryDir dir;
    return dir;
}

struct LoadedRun {
    hxbench::SequenceWindow sequence;
    std::unique_ptr<CHXSQTOMPalette> palette;
    DataPreviewToReconParams params;
    QString tissue, spectrum;
    bool ready = false;
};

LoadedRun& loadedRun()
{
    static LoadedRun* p = [] {
        fluobench::ensureGuiApplication();
        const QString strRoot = runFolder().path();
        auto* r = new LoadedRun;
        // The palette reads its tissue and spectrum tables from the program's data library: the
        // build's defaults go into a support root of the run's own, as the program's first start
        // puts them into the user's.
        hxformats::setApplicationSupportRoot(strRoot + QStringLiteral("/support"));
        if (!hxtoolkit::installProgramData(QCoreApplication::applicationDirPath())) {
            std::fprintf(stderr, "the program data of the build (share/Helvix) is missing\n");
            return r;
        }
        hxacqgen::FluorescenceTomographySpec oSpec;
        oSpec.nSize = 512;
        const QString strFolder = hxacqgen::writeFluorescenceTomography(strRoot, QStringLiteral("QTOMBENCH"), oSpec);
        if (strFolder.isEmpty() || !r->sequence.open(strFolder)) {
            std::fprintf(stderr, "the generated sequence did not open\n");
            return r;
        }
        // Member windows as the program makes them when the sequence asks for them.
        CHXSSequenceWindow* pWindow = r->sequence.pWindow;
        QObject::connect(pWindow, &CHXSSequenceWindow::signalCreateChildWindow, pWindow, [](CHXSDataset* pDataset) {
            auto* pMember = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
            pMember->initInstance();
            CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pMember);
        });
        QObject::connect(pWindow, &CHXSSequenceWindow::signalShowImgWindow, pWindow,
                         [](CHXSChildWindow* pMember, bool) { pMember->show(); });
        C3DMesh oSurface(QStringLiteral("3DMesh"));
        if (!oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()))
            return r;
        r->sequence.pSequence->update3DMesh(oSurface);
        r->palette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        CHXSQTOMPalette& pal = *r->palette;
        pal.onSequenceAdded(r->sequence.pSequence);
        pal.onSequenceChanged(r->sequence.pSequence);
        const int nArt = pal.m_QTOMmethod->findText(QStringLiteral("ART"));
        if (nArt >= 0)
            pal.m_QTOMmethod->setCurrentIndex(nArt);
        pal.m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        // One run sets the palette's analysis up as a reconstruction does (its solver, images,
        // tissue and spectrum); its outcome does not matter here.
        DataPreviewToReconParams oNone;
        pal.runReconstructionNow(oNone);
        if (!pal.currentSolver())
            return r;
        // The preview's hand-over: median 3 for every image, and a drawn mask (the photograph's
        // non-zero pixels).
        for (CHXSDataset* pDataset : r->sequence.pSequence->getDatasets()) {
            r->params.m_hashParams.insert(pDataset->getClickNumber(), 3);
            if (!r->params.m_hashImages.contains(0))
                if (CILImage* pPhoto = pDataset->getCoreImage(static_cast<tag_eimagetype>(0)))
                    r->params.m_hashImages.insert(0, *pPhoto);
        }
        r->tissue = pal.m_pTissuePropsCB->currentText();
        r->spectrum = pal.m_pSourceModelCB->currentText() + QStringLiteral("Em");
        ReconstructionBase* pSolver = pal.currentSolver();
        auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(pSolver->m_pReconInfo);
        pal.m_oQTOMAnalysis.setParamsFromDatapreview(&r->params);
        r->ready = pInput && pal.m_oQTOMAnalysis.loadImages(*pInput, pSolver->m_oSelectedSeqInfo, pal.m_oRunMatrices,
                                                             r->tissue, r->spectrum);
        return r;
    }();
    return *p;
}

void BM_LoadImages(benchmark::State& state)
{
    LoadedRun& r = loadedRun();
    if (!r.ready) {
        state.SkipWithError("the images of the generated sequence did not load");
        return;
    }
    CHXSQTOMPalette& pal = *r.palette;
    ReconstructionBase* pSolver = pal.currentSolver();
    auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(pSolver->m_pReconInfo);
    for (auto _ : state) {
        pal.m_oQTOMAnalysis.setParamsFromDatapreview(&r.params);
        if (!pal.m_oQTOMAnalysis.loadImages(*pInput, pSolver->m_oSelectedSeqInfo, pal.m_oRunMatrices, r.tissue,
                                            r.spectrum)) {
            state.SkipWithError("the images were not loaded");
            break;
        }
    }
    state.counters["images"] = double(pInput->m_vecImages.size());
}

void BM_CalibrateImages(benchmark::State& state)
{
    LoadedRun& r = loadedRun();
    if (!r.ready) {
        state.SkipWithError("the images of the generated sequence did not load");
        return;
    }
    const QList<CHXSDataset*> lstDatasets = r.sequence.pSequence->getDatasets();
    for (auto _ : state) {
        for (CHXSDataset* pDataset : lstDatasets) {
            CILImage oNtf, oRadiance;
            benchmark::DoNotOptimize(pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(3), &oNtf, QStringLiteral("QTOM")));
            benchmark::DoNotOptimize(
                pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(1), &oRadiance, QStringLiteral("QTOM")));
        }
    }
    state.counters["images"] = double(lstDatasets.size());
}

} // namespace

BENCHMARK(BM_CalibrateImages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadImages)->Unit(benchmark::kMillisecond)->UseRealTime();
