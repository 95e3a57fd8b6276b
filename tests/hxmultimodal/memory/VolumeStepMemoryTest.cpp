// The multimodality palette's volume steps when memory runs out: each allocation of a volume's
// size that a step makes (the stored voxels, the work and its crop, the pasted result, the
// surface run's mask and its copy of the reloaded volume, the smoothing's block and the
// operations' own) fails in turn, on a palette whose sequence holds a loaded 20 × 20 × 8 volume.
// Every failure ends the step as a failed one: nothing escapes it, the input is given back, its
// long process is closed, closing is allowed and the cursor is restored, and a failure that left
// the volume shown before is logged. A failure never shows a result other than the one the step
// gives without it. This program's operator new is the one of hxtest/FailingAllocations.cpp.

#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/FailingAllocations.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace volumefixtures;

namespace {

/// A palette whose current sequence holds the 20 × 20 × 8 ramp volume, with the subject script
/// "keep" in its own program data.
struct MemoryFixture {
    QTemporaryDir programData;
    QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    QTemporaryDir seqFolder;
    std::unique_ptr<PaletteSequence> owned;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    MemoryFixture()
    {
        qputenv("XDG_DATA_HOME", programData.path().toLocal8Bit());
        QDir().mkpath(ScriptManagerKernel::scriptFolder());
        QFile script(ScriptManagerKernel::scriptFolder() + QStringLiteral("/keep.srt"));
        if (!script.open(QIODevice::WriteOnly) || script.write("threshold:>,50\ndilate:W3,disk\n") <= 0)
            return;
        script.close();
        owned = std::make_unique<PaletteSequence>(QStringLiteral("MEM20250101_SEQ"), seqFolder.path() + QLatin1Char('/'));
        const QStringList files = writeRampSeries(data.path(), 8);
        if (files.isEmpty())
            return;
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(owned->get());
        palette->onSequenceChanged(owned->get());
        ready = palette->onLoadVolumeData(files, -1, -1) && node() && palette->scriptManager();
    }
    ~MemoryFixture()
    {
        palette.reset();
        owned.reset();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(owned->get()); }
    CHXVolumeProcess* frame() const { return palette->volumeProcess(); }
    ScriptManagerGUI* manager() const { return palette->scriptManager(); }
    std::size_t voxelCount() const { return std::size_t(node()->getWidth()) * node()->getHeight() * node()->getDepth(); }
    std::vector<unsigned char> voxels() const
    {
        return std::vector<unsigned char>(node()->getVolumeData(), node()->getVolumeData() + voxelCount());
    }
};

/// Whether an error was logged: what a step that ended for want of memory (or of what it needed
/// from it) reports.
bool failureLogged(hxtest::PostedLogEntries& log)
{
    for (const auto& entry : log.entries())
        if (entry.first == 3)
            return true;
    return false;
}

/// The entries, one a line (for a failure text).
std::string entriesOf(hxtest::PostedLogEntries& log)
{
    QString strAll;
    for (const auto& entry : log.entries())
        strAll += QString::number(entry.first) + QStringLiteral(": ") + entry.second + QLatin1Char('\n');
    return strAll.toStdString();
}

} // namespace

TEST(VolumeStepMemory, EachAllocationOfAStepFailingInTurn_AFailedStepWithEverythingGivenBack)
{
    // The activity log first: its program data holds the fixture's script folder too.
    hxtest::PostedLogEntries log;
    MemoryFixture f;
    ASSERT_TRUE(f.ready);
    hxtest::AbortableProcess process;
    CHXVolumeProcess* frame = f.frame();
    ScriptManagerGUI* manager = f.manager();
    frame->onRefreshVolumeProcessingScripts(0);
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), QStringLiteral("keep"));
    frame->m_pSliceDownsampleCbx->setCurrentText(QStringLiteral("1"));
    auto* pDilate = qobject_cast<QPushButton*>(manager->operations().value(QStringLiteral("dilate"))->items()[0].data());
    ASSERT_NE(pDilate, nullptr);
    const std::size_t nVolume = f.voxelCount();

    const struct {
        const char* pszWhat;
        std::function<void()> prepare; // not under the failing allocation
        std::function<void()> start;
        bool bSurface;
    } roads[] = {
        {"Run of the Operations tab",
         [&] {
             manager->onClickReset();
             manager->setScript({QStringLiteral("threshold:>,50"), QStringLiteral("dilate:W3,disk")});
         },
         [&] { manager->onClickRun(); }, false},
        {"single dilation", [&] { manager->onClickReset(); }, [&] { pDilate->click(); }, false},
        {"surface generation of the Process tab", [&] { manager->onClickReset(); },
         [&] { frame->m_pVolumeProcessingScriptRunBtn->click(); }, true},
        {"Median of the Process tab",
         [&] {
             manager->onClickReset();
             frame->m_pSmoothingMethodCBX->setCurrentText(QStringLiteral("None"));
         },
         [&] { frame->m_pSmoothingMethodCBX->setCurrentText(QStringLiteral("Median")); }, false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.pszWhat);
        // The step as it goes without a failure, and how many allocations of the volume's size it
        // makes.
        road.prepare();
        const std::vector<unsigned char> before = f.voxels();
        long nAllocations = 0;
        {
            const hxtest::FailingAllocation none(nVolume, std::numeric_limits<long>::max());
            road.start();
            nAllocations = none.seen();
        }
        const std::vector<unsigned char> normal = f.voxels();
        ASSERT_NE(normal, before);
        ASSERT_GT(nAllocations, 0);

        for (long nth = 1; nth <= nAllocations; ++nth) {
            SCOPED_TRACE(nth);
            road.prepare();
            ASSERT_EQ(f.voxels(), before);
            log.clear();
            bool bFailed = false;
            {
                const hxtest::FailingAllocation failing(nVolume, nth);
                EXPECT_NO_THROW(road.start());
                bFailed = failing.failed();
            }
            EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
            EXPECT_FALSE(CHXProcess::isUserInputHeld());
            EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
            EXPECT_FALSE(process.bar()->inProgress());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(CHXUtilityFns::canClose());
            const std::vector<unsigned char> after = f.voxels();
            if (road.bSurface) {
                // A failed surface run never says the surface was made.
                if (log.contains(QStringLiteral("Volume Process: surface generation process done!"), 16)) {
                    EXPECT_EQ(after, normal);
                } else {
                    EXPECT_TRUE(failureLogged(log)) << entriesOf(log);
                }
            } else {
                EXPECT_TRUE(after == before || after == normal);
                if (bFailed && after == before) {
                    EXPECT_TRUE(failureLogged(log)) << entriesOf(log);
                }
            }
            // Whatever the state the failure left, cleaned up for the next one.
            hxtest::releaseHoldsLeftByAFailure();
            if (process.bar()->inProgress())
                CHXProcess::endLongProcess(HXS_LONGPROCESS_ANY);
        }
    }
}
