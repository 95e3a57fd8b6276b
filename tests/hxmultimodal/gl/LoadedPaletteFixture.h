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
    std::unique_ptr<PaletteSequence> owned;
    std::unique_ptr<CHXSSequenceDataset>& sequence;
    CHXSSequenceWindow*& window;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    /// The sequence is named \a strSequence; with \a bSliceTab the palette shows its Slice tab.
    explicit LoadedPaletteFixture(const QString& strSequence, bool bSliceTab = false)
        : owned(std::make_unique<PaletteSequence>(strSequence, seqFolder.path() + QLatin1Char('/'))),
          sequence(owned->sequence), window(owned->window)
    {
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
        owned.reset();
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence.get()); }
};

} // namespace volumefixtures
