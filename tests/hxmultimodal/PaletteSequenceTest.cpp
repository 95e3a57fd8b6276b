// The palette with real sequences and their windows: a DICOM series loaded into a sequence's scene as
// the node "GLVolume" with its voxel copy, options kept per sequence, and a removed sequence that
// leaves no dangling current sequence and no temporary folder.

#include "RefusingCommitPalette.h"
#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace volumefixtures;

namespace {

/// \a slices axial slices "ct<k>.dcm" of 20 rows and 40 columns in \a folder, slice k holding
/// 100·k, made by \a manufacturer.
QStringList writeSeries(const QString& folder, int slices, const char* manufacturer = "Test Maker")
{
    if (!QDir().mkpath(folder))
        return {};
    QStringList files;
    for (int z = 0; z < slices; ++z) {
        CtSlice s;
        s.rows = 20;
        s.columns = 40;
        s.manufacturer = manufacturer;
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * z);
        s.position = position.constData();
        s.values.assign(size_t(s.rows * s.columns), 100 * z);
        files << folder + QString("/ct%1.dcm").arg(z);
        if (!writeCt(files.last(), s))
            return {};
    }
    return files;
}

QStringList writeSeries(const QTemporaryDir& dir, int slices)
{
    return writeSeries(dir.path(), slices);
}

/// The "CT Acquisition Parameters" section of a CT sequence whose CT data is \a strFile of its
/// "CT Data" folder.
void nameCTData(CHXSSequenceDataset& sequence, const QString& strFile)
{
    sequence.getSequenceInfo()->addSection(new CPLSection(QStringLiteral("CT Acquisition Parameters"), strFile));
}

QByteArray fileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PaletteSequence, OnLoadVolumeData_DicomSeries_NodeAndVoxelFileOfTheSequence)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 3);
    ASSERT_EQ(files.size(), 3);
    PaletteSequence sequence("ABC20250505_SEQ");
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    ASSERT_TRUE(palette.isPaletteValid());
    ASSERT_NE(palette.controls(), nullptr);
    EXPECT_FALSE(palette.controls()->m_bResultsModified);

    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
    ASSERT_NE(node, nullptr);
    // Axial slices stand upright, stacked along y.
    EXPECT_EQ(node->getWidth(), 40);
    EXPECT_EQ(node->getHeight(), 3);
    EXPECT_EQ(node->getDepth(), 20);
    EXPECT_TRUE(palette.controls()->m_bResultsModified);
    EXPECT_EQ(palette.controls()->m_oFileList, files);
    // The voxel copy holds exactly width × height × depth bytes, the same as the node.
    const QString voxels = CHXVolumeVizPalette::tempFolderFor("ABC20250505_SEQ") + "/VolumeData.dat";
    EXPECT_EQ(node->getRAWVoxelFile(), voxels);
    QFile file(voxels);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 40 * 3 * 20);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(node->getVolumeData()), bytes.size()), bytes);
    EXPECT_EQ(quint8(bytes[0]), 0);
    EXPECT_EQ(quint8(bytes[40 * 2]), 255);

    // A second load replaces the voxels in the same node.
    const QStringList two = files.mid(0, 2);
    ASSERT_TRUE(palette.onLoadVolumeData(two, -1, -1));
    EXPECT_EQ(CHXVolumeVizPalette::volumeNode(sequence.get()), node);
    EXPECT_EQ(node->getHeight(), 2);

    // A failed load keeps the volume and its file list.
    {
        BoxAnswerer answer(false);
        EXPECT_FALSE(palette.onLoadVolumeData({dir.filePath("missing.dcm")}, -1, -1));
    }
    EXPECT_EQ(node->getHeight(), 2);
    EXPECT_EQ(palette.controls()->m_oFileList, two);
}

TEST(PaletteSequence, Options_MIPAndLightingDisableEachOtherPerSequence)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 2);
    PaletteSequence first("FIRST");
    PaletteSequence second("SECOND");
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceChanged(first.get());
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(first.get());
    ASSERT_NE(node, nullptr);

    // A sequence starts lit, fully opaque, with a logarithmic histogram.
    EXPECT_TRUE(palette.m_pLightingCheckBox->isChecked());
    EXPECT_TRUE(node->m_bLighting);
    EXPECT_EQ(palette.m_pOpacitySlider->value(), 100);
    EXPECT_TRUE(palette.m_pLogarithmicHistogramCheckBox->isChecked());

    // Lighting switched on disables MIP; MIP switched on unchecks and disables lighting and its
    // "Advanced" parameters; MIP off enables lighting again without checking it.
    palette.m_pLightingCheckBox->setChecked(false);
    palette.m_pLightingCheckBox->setChecked(true);
    EXPECT_FALSE(palette.m_pMIPCheckBox->isEnabled());
    EXPECT_TRUE(palette.m_pRenderEffectsDlgButton->isEnabled());
    palette.m_pLightingCheckBox->setChecked(false);
    EXPECT_TRUE(palette.m_pMIPCheckBox->isEnabled());
    palette.m_pLightingCheckBox->setChecked(true);
    palette.m_pMIPCheckBox->setEnabled(true); // as a restored result may leave it
    palette.m_pMIPCheckBox->setChecked(true);
    EXPECT_TRUE(node->getMIP());
    EXPECT_FALSE(node->m_bLighting);
    EXPECT_FALSE(palette.m_pLightingCheckBox->isChecked());
    EXPECT_FALSE(palette.m_pLightingCheckBox->isEnabled());
    EXPECT_FALSE(palette.m_pRenderEffectsDlgButton->isEnabled());
    EXPECT_FALSE(palette.controls()->m_bLightingEnabled);
    palette.m_pMIPCheckBox->setChecked(false);
    EXPECT_TRUE(palette.m_pLightingCheckBox->isEnabled());
    EXPECT_FALSE(palette.m_pLightingCheckBox->isChecked());
    palette.m_pMIPCheckBox->setChecked(true);
    dragSliderTo(palette.m_pOpacitySlider, 60);
    EXPECT_EQ(node->getVolumeColorTable()[4 * 255 + 3], 153);

    // Another sequence has its own options; coming back restores the first one's, with the
    // lighting box still disabled by MIP.
    // A sequence without a volume shows its own options, the volume controls disabled.
    palette.onSequenceChanged(second.get());
    EXPECT_FALSE(palette.m_pMIPCheckBox->isChecked());
    EXPECT_TRUE(palette.m_pLightingCheckBox->isChecked());
    EXPECT_FALSE(palette.m_pVolumeButtonGroup->isEnabled());
    EXPECT_FALSE(palette.m_pOpacitySlider->isEnabled());
    palette.onSequenceChanged(first.get());
    EXPECT_TRUE(palette.m_pMIPCheckBox->isChecked());
    EXPECT_FALSE(palette.m_pLightingCheckBox->isEnabled());
    EXPECT_EQ(palette.m_pOpacitySlider->value(), 60);
}

TEST(PaletteSequence, SequenceRemovedOrDeleted_NoDanglingCurrentSequenceAndNoTemporaryFolder)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 2);
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    PaletteSequence sequence("GONE");
    palette.onSequenceChanged(sequence.get());
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    const QString folder = CHXVolumeVizPalette::tempFolderFor("GONE");
    ASSERT_TRUE(QFileInfo(folder).isDir());
    palette.onSequenceRemoved(sequence.get());
    EXPECT_FALSE(palette.isPaletteValid());
    EXPECT_FALSE(QFileInfo(folder).exists());
    EXPECT_FALSE(palette.onLoadVolumeData(files, -1, -1));

    // A sequence deleted without notice is no longer current either.
    PaletteSequence other("OTHER");
    palette.onSequenceChanged(other.get());
    other.reset();
    EXPECT_FALSE(palette.isPaletteValid());
    EXPECT_EQ(palette.controls(), nullptr);

    // An id that cannot be a folder loads nothing and removes nothing.
    const QString outside = CHXVolumeVizPalette::tempRoot() + "/../keep.txt";
    ASSERT_TRUE(QDir().mkpath(CHXVolumeVizPalette::tempRoot()));
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    PaletteSequence unsafe("..");
    palette.onSequenceChanged(unsafe.get());
    EXPECT_FALSE(palette.onLoadVolumeData(files, -1, -1));
    palette.onSequenceRemoved(unsafe.get());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// The host announces a sequence as added again once its window is open and current (a sequence
// load sends "added" after the window's activation): the sequence starts afresh, its record a
// default one, so the volume controls stay off until a volume is loaded into it, whatever its
// scene still holds. A sequence that announces a change of its content becomes the current one
// without the palette leaving its tab; the current one's own announcement changes nothing.
TEST(PaletteSequence, AddedAgainAndContentChanged_RecordAndCurrentSequenceFollowTheNotices)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 2);
    PaletteSequence first("NOTICE_A");
    PaletteSequence second("NOTICE_B");
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(first.get());
    palette.onSequenceAdded(second.get());
    palette.onSequenceChanged(first.get());
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    ASSERT_TRUE(palette.m_pCroptoolButton->isEnabled());
    ASSERT_TRUE(palette.m_pSliceViewerGBox->isEnabled());

    palette.onSequenceAdded(first.get());
    EXPECT_TRUE(palette.getCurrentSeqID().isEmpty());
    palette.onSequenceChanged(first.get());
    EXPECT_EQ(palette.getCurrentSeqID(), "NOTICE_A");
    ASSERT_NE(CHXVolumeVizPalette::volumeNode(first.get()), nullptr);
    EXPECT_FALSE(palette.controls()->m_bVolumeLoaded);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{palette.m_pCroptoolButton, palette.m_pCropResetBtn,
                                                            palette.m_pTransformToolBtn, palette.m_pVolumeInfoDialogButton,
                                                            palette.m_pSliceViewerGBox, palette.m_pSliceOpacitySlider,
                                                            palette.m_pVolumeButtonGroup})
        EXPECT_FALSE(pWidget->isEnabled()) << pWidget->objectName().toStdString();

    // Content announcements.
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    palette.VolumeVizTabWidget->setCurrentWidget(palette.m_pSliceTab);
    second.get()->signalUpdateSequenceInPalettes();
    EXPECT_EQ(palette.getCurrentSeqID(), "NOTICE_B");
    EXPECT_EQ(palette.currentSequence(), second.get());
    EXPECT_EQ(palette.VolumeVizTabWidget->currentWidget(), palette.m_pSliceTab);
    EXPECT_FALSE(palette.m_pCroptoolButton->isEnabled());
    second.get()->signalUpdateSequenceInPalettes();
    EXPECT_EQ(palette.getCurrentSeqID(), "NOTICE_B");
    EXPECT_EQ(palette.VolumeVizTabWidget->currentWidget(), palette.m_pSliceTab);
}

// The unit box offers what the current sequence's CT record allows; without a sequence it offers
// the counts alone.
TEST(PaletteSequence, UnitBox_CTUnitsWhileTheSequenceIsOpenCountsAloneAfterItCloses)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 2);
    PaletteSequence sequence("UNITS_SEQ", QString(), [](CHXSSequenceDataset& s) {
        auto* pSection = new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("CT.dcm"));
        pSection->addKeyValue(QStringLiteral("Reconstructed Volume Min"), QStringLiteral("-0.5"));
        pSection->addKeyValue(QStringLiteral("Reconstructed Volume Max"), QStringLiteral("2.5"));
        pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Air"), QStringLiteral("-0.5"));
        pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Water"), QStringLiteral("0.5"));
        s.getSequenceInfo()->addSection(pSection);
    });
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
    EXPECT_EQ(palette.getMinMaxUnitCBItems(), (QStringList{"Counts", "Absorption", "Hounsfield"}));
    EXPECT_EQ(palette.m_pMinMaxUnitCB->currentText(), "Hounsfield");

    palette.onSequenceRemoved(sequence.get());
    EXPECT_EQ(palette.getMinMaxUnitCBItems(), QStringList{"Counts"});
    EXPECT_EQ(palette.m_pMinMaxUnitCB->currentText(), "Counts");
}

// "Extract 2D" comes on with the volume of a CT sequence, also when the sequence's window holds
// only a 3D scene; a 3D scene of no CT sequence leaves it off. Shown again from the record when
// the sequence becomes current once more.
TEST(PaletteSequence, Extract2DButton_OnWithTheVolumeOfEveryCTSequence)
{
    QTemporaryDir dir;
    const QStringList files = writeSeries(dir, 2);
    const struct {
        const char* pszName;
        bool bCT;
        bool bSceneOnly;
        bool bEnabled;
    } cases[] = {
        {"CT_ACQ_SEQ", true, false, true},
        {"CT_SCENE_3DS", true, true, true},
        {"PLAIN_SCENE_3DS", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        PaletteSequence sequence(QString::fromLatin1(c.pszName), QString(),
                                 [&c](CHXSSequenceDataset& s) { s.set3DSceneOnlySequence(c.bSceneOnly); });
        if (!c.bCT)
            sequence.get()->getSequenceInfo()->removeSection(QStringLiteral("CT Acquisition Parameters"));
        ASSERT_EQ(sequence.get()->isCTSequence(false), c.bCT);
        PaletteSequence other("OTHER_SEQ");
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.onSequenceAdded(sequence.get());
        palette.onSequenceAdded(other.get());
        palette.onSequenceChanged(sequence.get());
        ASSERT_TRUE(palette.isPaletteValid());
        EXPECT_FALSE(palette.m_pExtract2DImageFromVolume->isEnabled()) << "no volume yet";
        ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
        EXPECT_EQ(palette.m_pExtract2DImageFromVolume->isEnabled(), c.bEnabled);
        palette.onSequenceChanged(other.get());
        EXPECT_FALSE(palette.m_pExtract2DImageFromVolume->isEnabled()) << "the other sequence has no volume";
        palette.onSequenceChanged(sequence.get());
        EXPECT_EQ(palette.m_pExtract2DImageFromVolume->isEnabled(), c.bEnabled) << "shown again";
    }
}

// A voxel file that cannot be put in place refuses the load: the node, the sequence's record and
// the file keep the volume shown before (none for a first load), and the processing steps read
// back from the file what the node shows. The sequence keeps the files of the volume shown, so it
// still counts as showing its own CT data, and the palette keeps the volume's maker and files.
// The next load that can write its file goes through.
TEST(PaletteSequence, OnLoadVolumeData_VoxelFileCannotBePutInPlace_NodeRecordAndFileKeepTheVolumeBefore)
{
    QTemporaryDir seqFolder;
    // The sequence's own CT data, a series of a maker whose CT the palette knows.
    const QStringList three = writeSeries(seqFolder.filePath("CT Data"), 3, "Brennock");
    ASSERT_EQ(three.size(), 3);
    const QStringList two = three.mid(0, 2);
    PaletteSequence sequence("COMMIT_SEQ", seqFolder.path() + '/',
                             [](CHXSSequenceDataset& s) { nameCTData(s, QStringLiteral("ct0.dcm")); });
    RefusingCommitPalette palette;
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    const QString folder = CHXVolumeVizPalette::tempFolderFor("COMMIT_SEQ");
    const QString voxels = folder + "/VolumeData.dat";

    // A first load: nothing was shown, nothing is.
    palette.bRefuse = true;
    EXPECT_FALSE(palette.onLoadVolumeData(three, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
    if (node) {
        EXPECT_EQ(node->getVolumeData(), nullptr);
    }
    ASSERT_NE(palette.controls(), nullptr);
    EXPECT_FALSE(palette.controls()->m_bVolumeLoaded);
    EXPECT_TRUE(palette.controls()->m_oFileList.isEmpty());
    EXPECT_TRUE(sequence.get()->getLoadedVolumetricData().isEmpty());
    EXPECT_TRUE(palette.volumeFileList().isEmpty());
    EXPECT_FALSE(sequence.get()->isCTSequence(true));
    EXPECT_FALSE(QFileInfo::exists(voxels));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    palette.bRefuse = false;
    ASSERT_TRUE(palette.onLoadVolumeData(three, -1, -1));
    node = CHXVolumeVizPalette::volumeNode(sequence.get());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getHeight(), 3);
    ASSERT_EQ(sequence.get()->getLoadedVolumetricData(), three);
    ASSERT_TRUE(sequence.get()->isCTSequence(true));
    ASSERT_EQ(palette.volumeManufacturer(), 2);
    ASSERT_EQ(palette.volumeFileList(), three);
    const QByteArray shown = fileBytes(voxels);
    ASSERT_EQ(shown.size(), 40 * 3 * 20);
    const QMap<QString, QString> info = palette.controls()->m_oVolumeInfo;
    ASSERT_FALSE(info.isEmpty());
    // What is shown counts as saved: the next load asks nothing about it.
    palette.setResultsModifiedForSequence(false);

    // A later load: the volume before stays, in the node, the record and the file.
    palette.bRefuse = true;
    EXPECT_FALSE(palette.onLoadVolumeData(two, -1, -1));
    EXPECT_EQ(CHXVolumeVizPalette::volumeNode(sequence.get()), node);
    EXPECT_EQ(node->getWidth(), 40);
    ASSERT_EQ(node->getHeight(), 3);
    EXPECT_EQ(node->getDepth(), 20);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(node->getVolumeData()), shown.size()), shown);
    int w = 0, h = 0, d = 0;
    node->getRAWDimensions(w, h, d);
    EXPECT_EQ(QVector<int>({w, h, d}), QVector<int>({40, 3, 20}));
    EXPECT_EQ(node->getRAWVoxelFile(), voxels);
    EXPECT_EQ(fileBytes(voxels), shown);
    QByteArray readBack(shown.size(), '\0');
    EXPECT_TRUE(node->getRAWVoxelData(reinterpret_cast<unsigned char*>(readBack.data()), readBack.size()));
    EXPECT_EQ(readBack, shown);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"VolumeData.dat"});
    EXPECT_TRUE(palette.controls()->m_bVolumeLoaded);
    EXPECT_EQ(palette.controls()->m_oFileList, three);
    EXPECT_EQ(palette.controls()->m_oVolumeInfo, info);
    EXPECT_EQ(sequence.get()->getLoadedVolumetricData(), three);
    EXPECT_TRUE(sequence.get()->isCTSequence(true)) << "the volume shown is no longer the sequence's CT data";
    EXPECT_EQ(palette.volumeManufacturer(), 2);
    EXPECT_EQ(palette.volumeFileList(), three);

    palette.bRefuse = false;
    ASSERT_TRUE(palette.onLoadVolumeData(two, -1, -1));
    EXPECT_EQ(node->getHeight(), 2);
    EXPECT_EQ(fileBytes(voxels).size(), 40 * 2 * 20);
    EXPECT_EQ(palette.controls()->m_oFileList, two);
    EXPECT_EQ(sequence.get()->getLoadedVolumetricData(), two);
    EXPECT_EQ(palette.volumeFileList(), two);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"VolumeData.dat"}) << "no copy is left over";
}

// A load refused when its voxel file cannot be put in place, and whose copy of the volume shown
// cannot be renamed back either: the copy stays where it was set aside and the node reads the
// volume shown from it, not from whatever stands in the voxel file's place. The next load that
// can write its file goes through and leaves no copy behind.
TEST(PaletteSequence, OnLoadVolumeData_ShownVoxelFileCannotBePutBack_TheNodeReadsItFromTheCopyKept)
{
    QTemporaryDir dir;
    const QStringList three = writeSeries(dir, 3);
    ASSERT_EQ(three.size(), 3);
    PaletteSequence sequence("PUTBACK_SEQ");
    RefusingCommitPalette palette;
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    const QString folder = CHXVolumeVizPalette::tempFolderFor("PUTBACK_SEQ");
    const QString voxels = folder + "/VolumeData.dat";
    ASSERT_TRUE(palette.onLoadVolumeData(three, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
    ASSERT_NE(node, nullptr);
    const QByteArray shown = fileBytes(voxels);
    ASSERT_EQ(shown.size(), 40 * 3 * 20);
    palette.setResultsModifiedForSequence(false);

    palette.bRefuse = true;
    palette.bBlockPutBack = true;
    {
        MessageCapture log;
        EXPECT_FALSE(palette.onLoadVolumeData(three.mid(0, 2), -1, -1));
        EXPECT_FALSE(log.startingWith("Unable to put the voxel file " + voxels + " back in place").isNull()) << log.all().toStdString();
    }
    ASSERT_EQ(node->getHeight(), 3);
    EXPECT_EQ(palette.controls()->m_oFileList, three);
    EXPECT_EQ(sequence.get()->getLoadedVolumetricData(), three);
    const QString kept = node->getRAWVoxelFile();
    EXPECT_NE(kept, voxels);
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(voxels).absolutePath());
    EXPECT_EQ(fileBytes(kept), shown) << "the copy of the volume shown is gone";
    QByteArray readBack(shown.size(), '\0');
    EXPECT_TRUE(node->getRAWVoxelData(reinterpret_cast<unsigned char*>(readBack.data()), readBack.size()));
    EXPECT_EQ(readBack, shown);

    // Once the way is free, the next load puts its file in place and the copy goes.
    palette.bRefuse = false;
    palette.bBlockPutBack = false;
    ASSERT_TRUE(QDir(voxels).removeRecursively());
    ASSERT_TRUE(palette.onLoadVolumeData(three.mid(0, 2), -1, -1));
    EXPECT_EQ(node->getHeight(), 2);
    EXPECT_EQ(node->getRAWVoxelFile(), voxels);
    EXPECT_EQ(fileBytes(voxels).size(), 40 * 2 * 20);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"VolumeData.dat"}) << "no copy is left over";
}
