// Loading generated acquisition folders of every kind, the kinetic DICOM dataset, the same click
// twice, and bad folders.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "DatasetFixture.h"

#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// Loads a click folder; the dataset is registered while it lives, as the main program does.
struct LoadedDataset {
    // The members are initialised before this body runs, although they are declared below it. A
    // failed load is not registered, so its click number doesn't influence later loads; the caller
    // has to check eStatus before using the dataset.
    explicit LoadedDataset(const QString& strFolder, bool bNewClick = false)
    {
        eStatus = pDataset->loadDataset(strFolder + QStringLiteral("ClickInfo.txt"), nullptr, bNewClick, false);
        if (eStatus == HXS_NO_PROBLEM)
            CHXSDataset::addDataset(pDataset.get());
    }
    // Runs before pDataset is destroyed, so the registry is left while the pointer is still valid.
    // It is called after a failed load too, when the dataset was never added.
    ~LoadedDataset() { CHXSDataset::removeDataset(pDataset.get()); }
    std::unique_ptr<CHXSDataset> pDataset = std::make_unique<CHXSDataset>();
    ESTATUS eStatus = HXS_NO_PROBLEM;
};

} // namespace

// The kinds are not exclusive: a spectral dataset also reports itself as luminescent, while a
// fluorescent one does not. The X-ray click starts with its photograph, the others with the
// overlay.
TEST(DatasetLoad, EveryKind_ReportsKindUnitsAndInitialDisplay)
{
    struct Case {
        const char* name;
        hxtest::DatasetKind kind;
        bool bLuminescent;
        bool bFluorescent;
        bool bSpectral;
        bool bXray;
        int nActive;
    } cases[] = {
        {"luminescent with photograph", hxtest::DatasetKind::LuminescentWithPhoto, true, false, false, false, HXS_IMAGE_OVERLAY},
        {"fluorescent", hxtest::DatasetKind::Fluorescent, false, true, false, false, HXS_IMAGE_OVERLAY},
        {"spectral", hxtest::DatasetKind::Spectral, true, false, true, false, HXS_IMAGE_OVERLAY},
        {"X-ray", hxtest::DatasetKind::Xray, false, false, false, true, HXS_IMAGE_PHOTOGRAPHIC},
        // The records this program makes for new images write the subtype in lower case.
        {"fluorescent, subtype in lower case", hxtest::DatasetKind::Fluorescent, false, true, false, false,
         HXS_IMAGE_OVERLAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        hxtest::ClickSpec spec = hxtest::makeClick(c.kind, QStringLiteral("K1"));
        // The subtype is changed in the specification, before the folder is written, so the loader
        // meets the lower-case text in the file itself. The flags expected are those of the
        // ordinary fluorescent case.
        if (QByteArray(c.name).contains("lower case"))
            for (hxtest::ClickImage& image : spec.lstImages)
                for (auto& key : image.lstKeys)
                    if (key.first == QLatin1String("Image Subtype"))
                        key.second = QStringLiteral("fluorescent");
        const QString folder = hxtest::writeClickFolder(dir.path(), spec);
        LoadedDataset loaded(folder);
        ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
        CHXSDataset& d = *loaded.pDataset;
        EXPECT_EQ(d.getClickNumber(), QStringLiteral("K1"));
        EXPECT_EQ(d.getFolderPath(), folder);
        EXPECT_EQ(d.isLuminescentDataset(), c.bLuminescent);
        EXPECT_EQ(d.isFluorescentDataset(), c.bFluorescent);
        EXPECT_EQ(d.isSpecUnmixDataset(), c.bSpectral);
        EXPECT_EQ(d.isXrayDataset(), c.bXray);
        EXPECT_FALSE(d.IsKineticData());
        EXPECT_FALSE(d.isStructureOnlyDataset());
        EXPECT_EQ(d.getUnit(), HXS_UNIT_COUNTS);
        EXPECT_EQ(d.getActiveImage(), c.nActive);
        // A dataset without "Graph Controls" gets a new section and starts with "Rainbow"; a
        // fluorescent one with the default fluorescent table, which its new section names.
        const SDefaultColorbar bar = CHXPreference::getDefaultColorBar();
        EXPECT_EQ(d.getColorTable(), c.bFluorescent ? bar.m_nFluorTableType : HXS_CLUT_RAINBOW);
        EXPECT_TRUE(d.getClickInfo()->isSectionPresent(QStringLiteral("Graph Controls")));
        // The section added during the load doesn't count as a change by the user; otherwise
        // merely opening a dataset would mark it as modified.
        EXPECT_FALSE(d.isModified());
        // The analysed record names the click and holds copies of the image sections.
        CPLSection* pClick = (*d.getAnalyzedClickInfo())[QStringLiteral("ClickNumber")];
        ASSERT_NE(pClick, nullptr);
        EXPECT_EQ((*pClick)[QStringLiteral("ClickInfoType")], QStringLiteral("SingleClickAnalysis"));
        EXPECT_TRUE(d.getAnalyzedClickInfo()->isSectionPresent(QStringLiteral("photographic image")));
        // Fluorescent images are kept under the "luminescent image" section as well, so its
        // presence alone doesn't tell the two kinds apart.
        EXPECT_EQ(d.getAnalyzedClickInfo()->isSectionPresent(QStringLiteral("luminescent image")),
                  c.bLuminescent || c.bFluorescent);
        // A luminescent dataset has its working image, which is its own copy of the raw image.
        if (c.bLuminescent || c.bFluorescent) {
            ASSERT_NE(d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), nullptr);
            EXPECT_NE(d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), d.getCoreImage(HXS_IMAGE_LUMINESCENT));
        }
    }
}

// The suffix depends on the registry: the second load finds C1 taken because the first dataset is
// still alive and registered, and becomes C1A.
TEST(DatasetLoad, SameClickTwice_SecondGetsSuffixAndOwnWorkingImages)
{
    QTemporaryDir dir;
    const QString folder =
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("C1")));
    LoadedDataset first(folder);
    ASSERT_EQ(first.eStatus, HXS_NO_PROBLEM);
    LoadedDataset second(folder);
    ASSERT_EQ(second.eStatus, HXS_NO_PROBLEM);
    EXPECT_EQ(first.pDataset->getClickNumber(), QStringLiteral("C1"));
    EXPECT_EQ(second.pDataset->getClickNumber(), QStringLiteral("C1A"));

    // Units and corrections of one dataset never reach the other's working image.
    CILImage* pFirst = first.pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    CILImage* pSecond = second.pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_NE(pFirst, pSecond);
    // Taken before the second image is scaled. Were the two working images one object, the maximum
    // read afterwards would be three times this value.
    const double dBefore = pFirst->Max();
    *pSecond *= 3.0;
    pSecond->RefreshImageStats();
    EXPECT_DOUBLE_EQ(pFirst->Max(), dBefore);

    // With the new-click-number choice even a click that is not loaded gets "A".
    QTemporaryDir other;
    const QString folder2 =
        hxtest::writeClickFolder(other.path(), hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("P7")));
    // The flag forces a suffix although no P7 is registered, so P7A here doesn't come from a
    // collision as C1A did.
    LoadedDataset forced(folder2, true);
    ASSERT_EQ(forced.eStatus, HXS_NO_PROBLEM);
    EXPECT_EQ(forced.pDataset->getClickNumber(), QStringLiteral("P7A"));
}

// Three ways of counting meet here: the span is set in frames of the file from 1,
// displayKineticFrame counts from 1 within the span, and currentKineticFrame counts from 0 within
// the span.
TEST(DatasetLoad, KineticDicomFile_FramesAndFrameDisplay)
{
    QTemporaryDir dir;
    const QString path = hxtest::writeKineticFile(dir.filePath(QStringLiteral("KIN1.dcm")), QStringLiteral("KIN1"), 16, 12, 4);
    CHXSDataset dataset;
    ASSERT_EQ(dataset.loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
    // The type is set by the caller after the load, and before the kinetic queries below.
    dataset.setDatasetType(HXS_DATASET_DICOM);
    EXPECT_TRUE(dataset.IsKineticData());
    EXPECT_FALSE(dataset.isKineticOverlayDataset());
    EXPECT_EQ(dataset.getTotalKineticFrames(false), 4);
    EXPECT_EQ(dataset.getTotalLuminKineticFrames(false), 4);
    EXPECT_EQ(dataset.currentKineticFrame(), 0);
    ASSERT_NE(dataset.getCoreImage(HXS_IMAGE_LUMINESCENT), nullptr);
    EXPECT_EQ(dataset.getCoreImage(HXS_IMAGE_LUMINESCENT)->getWidth(), 16);

    // Both ends belong to the span, so it holds 4 - 2 + 1 = 3 frames. The totals asked for with
    // false still count the 4 frames of the file.
    dataset.setKineticDurationSpan(2, 4);
    dataset.displayKineticFrame(2); // frame 3 of the file, 0-based index 2
    // The second frame of the span has index 1, although it is the third of the file.
    EXPECT_EQ(dataset.currentKineticFrame(), 1);
    EXPECT_EQ(dataset.currentLuminKineticFrame(), 1);
    unsigned short value = 0;
    dataset.getCoreImage(HXS_IMAGE_LUMINESCENT)->getValue(0, 0, value);
    // Frame n of the generated file holds 100 * n at the first pixel, so 300 proves that the
    // pixels came from frame 3 and not from frame 2.
    EXPECT_EQ(value, 300);
    EXPECT_EQ(dataset.getTotalKineticFrames(true), 3);
    EXPECT_FALSE(dataset.isEndOfKineticStream());
    dataset.displayKineticFrame(3);
    // The end is the end of the span: its third and last frame reaches it.
    EXPECT_TRUE(dataset.isEndOfKineticStream());
}

// Each case breaks a complete folder after it was written, then checks two things: the status
// tells what is wrong, and the failed load neither repairs, adds nor removes a file.
TEST(DatasetLoad, BadFolders_StatusAndFolderUnchanged)
{
    struct Case {
        const char* name;
        int nExpected; // -1: any failure
        void (*damage)(const QString& folder);
    } cases[] = {
        {"no record file", HXS_OPEN_FAILED,
         [](const QString& f) { QFile::remove(f + QStringLiteral("ClickInfo.txt")); }},
        {"record without sections", HXS_NO_CLICKINFO_SECTIONS,
         [](const QString& f) { hxtest::writeFile(f + QStringLiteral("ClickInfo.txt"), "just text\n"); }},
        {"missing images", HXS_DATASET_FILES_MISSING,
         [](const QString& f) {
             // Both images have to go for this status. With the photograph still there, a missing
             // luminescent file is tolerated, as the test of imperfect folders shows.
             QFile::remove(f + QStringLiteral("photograph.TIF"));
             QFile::remove(f + QStringLiteral("luminescent.TIF"));
         }},
        {"TIFF files that are not TIFF", HXS_DATASET_FILES_MISSING,
         [](const QString& f) {
             hxtest::writeFile(f + QStringLiteral("photograph.TIF"), QByteArray(300, 'x'));
             // The content starts like a little-endian TIFF but holds no image, so looking at the
             // first letters is not enough to accept it. The other file fails from its first byte.
             hxtest::writeFile(f + QStringLiteral("luminescent.TIF"), "II*\0garbage");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::Spectral, QStringLiteral("B1"));
        const QString folder = hxtest::writeClickFolder(dir.path(), spec);
        c.damage(folder);
        // The snapshot is taken after the damage, so the comparison shows just what the load did.
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(folder);
        CHXSDataset dataset;
        const ESTATUS eStatus = dataset.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        EXPECT_EQ(eStatus, c.nExpected);
        EXPECT_EQ(hxtest::folderSnapshot(folder), before);
    }
}

// Here the specification is changed before the folder is written, unlike the bad folders, which
// are damaged afterwards. The load succeeds in each case; what differs is whether a luminescent
// image is in the list.
TEST(DatasetLoad, ImperfectButUsableFolders_LoadAndLeaveFolderUnchanged)
{
    struct Case {
        const char* name;
        void (*change)(hxtest::ClickSpec& spec);
        bool bLuminescentLoaded;
    } cases[] = {
        {"luminescent image of another size than the photograph",
         [](hxtest::ClickSpec& s) { s.lstImages[1].nWidth = s.lstImages[1].nHeight = 16; }, true},
        {"luminescent file missing, photograph there",
         [](hxtest::ClickSpec& s) { s.lstImages[1].strFile = QStringLiteral("gone.TIF"); }, false},
        {"no camera section", [](hxtest::ClickSpec& s) { s.lstCameraKeys.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("U1"));
        c.change(spec);
        const QString folder = hxtest::writeClickFolder(dir.path(), spec);
        if (QString(c.name).startsWith(QLatin1String("luminescent file missing")))
            QFile::remove(folder + QStringLiteral("gone.TIF"));
        if (QString(c.name) == QLatin1String("no camera section")) {
            QByteArray text = hxtest::readFile(folder + QStringLiteral("ClickInfo.txt"));
            text.replace("*** Camera System Info:\t\r\nCamera Model:\tTest\n\n", "");
            hxtest::writeFile(folder + QStringLiteral("ClickInfo.txt"), text);
        }
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(folder);
        CHXSDataset dataset;
        EXPECT_EQ(dataset.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        // Success of the load doesn't promise a luminescent image, so callers have to ask the list
        // before they use it.
        EXPECT_EQ(dataset.getImageList()->isPresent(HXS_IMAGE_LUMINESCENT, true), c.bLuminescentLoaded);
        EXPECT_EQ(hxtest::folderSnapshot(folder), before);
    }
}

TEST(DatasetLoad, FloatCorrectedImagesNotWritable_LoadSucceedsAndRemovesOnlyItsOwnFiles)
{
    // A reference into the settings shared by the whole process: assigning to it changes the
    // behaviour of later loads in other tests too, so the old value is put back at the end.
    bool& bSetting = CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage;
    const bool bOld = bSetting;
    bSetting = true;
    struct Case {
        const char* name;
        bool bReadOnly;
    } cases[] = {{"read-only folder", true}, {"analysed record cannot be replaced", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("W1")));
        // A float-corrected photograph from an earlier session; the luminescent one is missing.
        hxtest::writeFile(folder + QStringLiteral("photographFloatCorrected.TIF"), "earlier");
        if (!c.bReadOnly) {
            // A folder with content stands where the record should be written, and a file can't
            // replace it. The click folder itself stays writable, so the failure comes from the
            // record and not from the image copies.
            QDir().mkpath(folder + QStringLiteral("AnalyzedClickInfo.txt/keep"));
        }
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(folder);
        CHXSDataset d;
        ESTATUS eStatus = HXS_NO_PROBLEM;
        {
            // The guard lives just for the load. It ends before the snapshot is taken and before
            // the temporary folder is deleted, and for the writable case the pointer stays null.
            std::unique_ptr<hxtest::ReadOnlyFolder> pReadOnly;
            if (c.bReadOnly)
                pReadOnly = std::make_unique<hxtest::ReadOnlyFolder>(folder);
            eStatus = d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        }
        EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
        // Equality covers both directions: the earlier photograph copy must still read "earlier",
        // and a luminescent copy made during this load must be gone again.
        EXPECT_EQ(hxtest::folderSnapshot(folder), before);
    }
    bSetting = bOld;
}

// The first opening writes the float-corrected copies of the images the acquisition has, with the
// analysed record and its new "Tags" and "Comments" sections; opening it again finds them and
// writes nothing, also when the acquisition has no luminescent image or no photograph and so never
// gets that copy.
TEST(DatasetLoad, FloatCorrectedCopiesWrittenOnce_OpenedAgainTheFolderStaysAsItIs)
{
    bool& bSetting = CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage;
    const bool bOld = bSetting;
    bSetting = true;
    // Built by hand to get an acquisition without a photograph. It has the same click number as
    // the other cases, which is harmless since each case has its own folder and its datasets are
    // unregistered before the next.
    hxtest::ClickSpec luminescentOnly;
    luminescentOnly.strClickNumber = QStringLiteral("R1");
    luminescentOnly.lstImages = {hxtest::luminescentImage(32, {{QStringLiteral("Filter"), QStringLiteral("Open")}})};
    const struct {
        const char* name;
        hxtest::ClickSpec spec;
        bool bPhotographCopy;
        bool bLuminescentCopy;
    } cases[] = {
        {"photograph only", hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("R1")), true, false},
        {"luminescent with photograph", hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("R1")),
         true, true},
        {"luminescent only", luminescentOnly, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(dir.path(), c.spec);
        {
            // The inner scope unregisters the first dataset before the folder is opened again.
            // Were it still registered, the next load would meet the click number R1 as taken and
            // name itself R1A.
            LoadedDataset first(folder);
            ASSERT_EQ(first.eStatus, HXS_NO_PROBLEM);
        }
        EXPECT_EQ(CILImage::isImage(folder + QStringLiteral("photographFloatCorrected.TIF")), c.bPhotographCopy);
        // isImage alone would also be false for a broken or empty file; the check for existence
        // makes sure that nothing at all was left for an image the acquisition lacks.
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("photographFloatCorrected.TIF")), c.bPhotographCopy);
        EXPECT_EQ(CILImage::isImage(folder + QStringLiteral("luminescentFloatCorrected.TIF")), c.bLuminescentCopy);
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("luminescentFloatCorrected.TIF")), c.bLuminescentCopy);
        const QByteArray analysed = hxtest::readFile(folder + QStringLiteral("AnalyzedClickInfo.txt"));
        EXPECT_TRUE(analysed.contains("*** Tags:\t \r\n")) << analysed.constData();
        EXPECT_TRUE(analysed.contains("*** Comments:\t \r\n")) << analysed.constData();
        // Taken after the first opening, so the copies and the new sections are part of the
        // expected state. Later openings must keep each byte of it.
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(folder);
        for (int nAgain = 1; nAgain <= 2; ++nAgain) {
            LoadedDataset again(folder);
            ASSERT_EQ(again.eStatus, HXS_NO_PROBLEM);
            // Compared while the dataset is still open, and for two openings in turn, so that a
            // change which appears only at the third opening is found as well.
            EXPECT_EQ(hxtest::folderSnapshot(folder), before) << "opening " << nAgain + 1 << " changed the folder";
        }
    }
    bSetting = bOld;
}

// One float-corrected copy there from before and the other missing, in a writable folder: a
// read-only copy (mode 0444, which counts also for root) is not replaced, nothing is written, the
// load succeeds and logs the write-permission error; a writable copy is written again and keeps
// its mode, the new one gets 0644.
TEST(DatasetLoad, FloatCorrectedCopyThereBefore_ReadOnlyLeftWritableRewrittenWithItsMode)
{
    bool& bSetting = CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage;
    const bool bOld = bSetting;
    bSetting = true;
    const QString strError = QStringLiteral("luminescentFloatCorrected/photographFloatCorrected image is not created, "
                                            "since the click folder does not have write permission!");
    // Either copy can be the earlier one, and each is tried with three modes, giving six rounds.
    // The answer must not depend on which of the two files is already there.
    for (const char* earlier : {"photographFloatCorrected.TIF", "luminescentFloatCorrected.TIF"}) {
        for (const int nMode : {0444, 0600, 0664}) {
            SCOPED_TRACE(std::string(earlier) + " " + std::to_string(nMode));
            QTemporaryDir dir;
            const QString folder = hxtest::writeClickFolder(
                dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("F2")));
            const QString file = folder + QLatin1String(earlier);
            // The text is no image, so isImage on this file later tells a rewritten copy from one
            // that was left alone.
            hxtest::writeFile(file, "earlier");
            ASSERT_TRUE(hxtest::setFileMode(file, nMode));
            const QMap<QString, QByteArray> before = hxtest::folderSnapshot(folder);
            // Set up before the load, so that messages posted during it are caught.
            hxtest::PostedLogEntries log;
            LoadedDataset loaded(folder);
            EXPECT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
            // Holds for the read-only and the writable modes alike: rewriting a copy of 0600 must
            // not open it to other users, as a new file with 0644 would be.
            EXPECT_EQ(hxtest::fileMode(file), nMode);
            if (nMode == 0444) {
                // One read-only copy stops the whole step: the missing second copy is not written
                // either, nor is the analysed record, so the folder never ends up with half of the
                // set.
                EXPECT_EQ(hxtest::folderSnapshot(folder), before);
                EXPECT_TRUE(log.contains(strError, 3));
                continue;
            }
            EXPECT_FALSE(log.contains(strError, 3));
            EXPECT_TRUE(CILImage::isImage(file));
            const QString other = folder + (QLatin1String(earlier) == QLatin1String("photographFloatCorrected.TIF")
                                                ? QStringLiteral("luminescentFloatCorrected.TIF")
                                                : QStringLiteral("photographFloatCorrected.TIF"));
            EXPECT_TRUE(CILImage::isImage(other));
            EXPECT_EQ(hxtest::fileMode(other), 0644);
            EXPECT_EQ(hxtest::fileMode(folder + QStringLiteral("AnalyzedClickInfo.txt")), 0644);
            // Hidden files are listed too, since a temporary file with a leading dot would
            // otherwise go unnoticed. The filter for files keeps the folder entries "." and ".."
            // out of the list.
            for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
            }
        }
    }
    bSetting = bOld;
}
