#pragma once
/// \brief A multimodality palette shown at the tool palette's width, whose current sequence has a
/// real sequence window and a loaded 20 × 20 × 8 CT volume (plane z of value 100·z, 1 mm pixels,
/// 2 mm apart).

#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace volumefixtures {

struct LoadedPaletteFixture {
    QTemporaryDir data;
    QTemporaryDir seqFolder;
    std::unique_ptr<CHXSSequenceDataset> sequence = std::make_unique<CHXSSequenceDataset>();
    CHXSSequenceWindow* window = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    /// The sequence is named \a strSequence; with \a bSliceTab the palette shows its Slice tab.
    explicit LoadedPaletteFixture(const QString& strSequence, bool bSliceTab = false)
    {
        sequence->getSequenceInfo()->setSeqDatasetName(strSequence);
        sequence->getSequenceInfo()->setSequenceInfoPath(seqFolder.path() + QLatin1Char('/'));
        CHXSSequenceDataset::addDataset(sequence.get());
        window = new CHXSSequenceWindow(sequence.get(), nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(sequence.get(), window);
        const QStringList files = writeRampSeries(data.path(), 8);
        if (files.isEmpty())
            return;
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->resize(315, 700);
        palette->onSequenceAdded(sequence.get());
        palette->onSequenceChanged(sequence.get());
        ready = palette->onLoadVolumeData(files, -1, -1);
        if (bSliceTab)
            palette->VolumeVizTabWidget->setCurrentWidget(palette->m_pSliceTab);
        palette->show();
        ready = ready && QTest::qWaitForWindowExposed(palette.get(), 5000);
        QApplication::processEvents();
    }
    ~LoadedPaletteFixture()
    {
        palette.reset();
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(sequence.get());
        delete window;
        CHXSSequenceDataset::removeDataset(sequence.get());
        sequence.reset();
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence.get()); }
};

} // namespace volumefixtures
