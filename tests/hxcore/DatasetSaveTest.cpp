// Saving a dataset in its folder, saving it as a new folder, failures in read-only folders, the
// neutral correction keys of a rewritten "ClickInfo.txt", and the DICOM export read back.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

QString clickInfo(const QString& folder)
{
    return folder + QStringLiteral("ClickInfo.txt");
}

// The "Save Float-Corrected Image" setting for the time of a test.
class FloatCorrectedSetting {
public:
    explicit FloatCorrectedSetting(bool bOn)
        : m_bOld(CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage)
    {
        CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage = bOn;
    }
    ~FloatCorrectedSetting() { CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage = m_bOld; }

private:
    bool m_bOld;
};

// Gives a loaded dataset a tag, a comment and one rectangle ROI; marks it modified.
void addUserContent(CHXSDataset& d)
{
    d.getTags()->insert(QStringLiteral("Tag1"), QStringLiteral("startX=3;startY=4;"));
    d.getComments()->insert(QStringLiteral("Comment1"), QStringLiteral("startX=1;startY=2;Text=hello;"));
    d.roiManager()->loadROIData(QStringLiteral("ROI 1"),
                                QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=40;Yc=50;Width=20;Height=10;"
                                               "cm per pixel=0.1;Label=ROI 1;ROIColor=16711680;"));
    d.roiManager()->createROIFromFile(d.roiManager()->getCreatedROIInfoList(), false, false);
    d.roiManager()->clearROIInfoList();
    d.setModified(true);
}

// Every section of \a expected is in \a actual with the same entries in the same order.
void expectSectionsContained(CPLClickInfo& expected, CPLClickInfo& actual, const QString& strSkipped = QString())
{
    int nSections = 0;
    expected.getSectionCount(&nSections);
    ASSERT_GT(nSections, 0);
    for (int i = 0; i < nSections; ++i) {
        CPLSection* pExpected = expected[i];
        QString strKey;
        pExpected->getSectionKey(&strKey);
        if (strKey == strSkipped)
            continue;
        CPLSection* pActual = actual[strKey];
        ASSERT_NE(pActual, nullptr) << strKey.toStdString();
        QStringList keysE, keysA, valuesE, valuesA;
        pExpected->getKeyList(&keysE);
        pActual->getKeyList(&keysA);
        pExpected->getValueList(&valuesE);
        pActual->getValueList(&valuesA);
        EXPECT_EQ(keysA, keysE) << strKey.toStdString();
        EXPECT_EQ(valuesA, valuesE) << strKey.toStdString();
    }
}

bool samePixels(CILImage* a, CILImage* b)
{
    return a && b && a->getWidth() == b->getWidth() && a->getHeight() == b->getHeight()
           && a->getDataType() == b->getDataType() && a->getDataSize() == b->getDataSize()
           && std::memcmp(a->get_data(), b->get_data(), a->getDataSize()) == 0;
}

} // namespace

TEST(DatasetSave, SaveThenReload_EqualRecordsRoisAndImages)
{
    FloatCorrectedSetting setting(false); // set here, whatever the settings in memory say
    QTemporaryDir dir;
    const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("S1")));
    const QByteArray recordBefore = hxtest::readFile(clickInfo(folder));
    const QByteArray lumBefore = hxtest::readFile(folder + QStringLiteral("luminescent.TIF"));

    CHXSDataset first;
    ASSERT_EQ(first.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    addUserContent(first);
    ASSERT_EQ(first.saveDataset(), HXS_NO_PROBLEM);
    EXPECT_FALSE(first.isModified());
    // The instrument's record and images stay as acquired; the user's work is in the analysed record.
    EXPECT_EQ(hxtest::readFile(clickInfo(folder)), recordBefore);
    EXPECT_EQ(hxtest::readFile(folder + QStringLiteral("luminescent.TIF")), lumBefore);
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("AnalyzedClickInfo.txt")));

    CHXSDataset second;
    ASSERT_EQ(second.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    EXPECT_EQ(second.getClickNumber(), first.getClickNumber());
    EXPECT_EQ(*second.getTags(), *first.getTags());
    EXPECT_EQ(*second.getComments(), *first.getComments());
    // Every section written into the analysed record comes back with the same entries; the
    // acquisition record is the instrument's file, read and corrected the same way both times
    // (its graph controls reach a file only when the record is rewritten).
    CPLClickInfo written;
    ASSERT_EQ(written.loadClickInfo(folder + QStringLiteral("AnalyzedClickInfo.txt"), false), HXS_NO_PROBLEM);
    expectSectionsContained(written, *second.getAnalyzedClickInfo());
    expectSectionsContained(written, *first.getAnalyzedClickInfo());
    expectSectionsContained(*first.getClickInfo(), *second.getClickInfo(), QStringLiteral("Graph Controls"));
    ASSERT_EQ(second.roiManager()->roiCount(), 1);
    CROIBase* pBefore = first.roiManager()->getROIObjectList().first();
    CROIBase* pAfter = second.roiManager()->getROIObjectList().first();
    EXPECT_EQ(pAfter->getROIName(), pBefore->getROIName());
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    pBefore->getCenterPos(x0, y0);
    pAfter->getCenterPos(x1, y1);
    pBefore->getSize(w0, h0);
    pAfter->getSize(w1, h1);
    EXPECT_NEAR(x1, x0, 1e-9);
    EXPECT_NEAR(y1, y0, 1e-9);
    EXPECT_NEAR(w1, w0, 1e-9);
    EXPECT_NEAR(h1, h0, 1e-9);
    for (tag_eimagetype eType : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_READBIAS})
        EXPECT_TRUE(samePixels(first.getCoreImage(eType), second.getCoreImage(eType))) << eType;
}

// The display settings the user saved come back when the acquisition is opened again: colour
// table, reversed and logarithmic colour scale; the colour-scale limits are stored with them.
// Both a first save (no analysed graph controls yet) and a save over an analysed record that
// already holds older graph controls are tried.
TEST(DatasetSave, SaveThenReopen_GraphControlsComeBack)
{
    FloatCorrectedSetting setting(false);
    for (bool bOlderAnalysed : {false, true}) {
        SCOPED_TRACE(bOlderAnalysed ? "older analysed graph controls" : "first save");
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("SG1")));
        if (bOlderAnalysed) {
            QFile analysed(folder + QStringLiteral("AnalyzedClickInfo.txt"));
            ASSERT_TRUE(analysed.open(QIODevice::WriteOnly));
            analysed.write("*** ClickNumber:\tSG1\r\nClickInfoType:\tSingleClickAnalysis\r\n\r\n"
                           "*** Graph Controls:\t\r\nColor Table:\tRainbow\r\nReversed:\t0\r\n"
                           "ColorTableIsLog:\t0\r\n\r\n");
        }
        CHXSDataset first;
        ASSERT_EQ(first.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
        first.setColorTable(HXS_CLUT_BLUEHOT);
        SImageAdjust* pAdjust = first.getToolInfo()->getImageAdjust();
        pAdjust->bLogScale = true;
        pAdjust->bReverse = true;
        first.setModified(true);
        ASSERT_EQ(first.saveDataset(), HXS_NO_PROBLEM);

        CPLClickInfo written;
        ASSERT_EQ(written.loadClickInfo(folder + QStringLiteral("AnalyzedClickInfo.txt"), false), HXS_NO_PROBLEM);
        CPLSection* pGraph = written[QStringLiteral("Graph Controls")];
        ASSERT_NE(pGraph, nullptr) << "the analysed record carries the graph controls";
        EXPECT_EQ((*pGraph)[QStringLiteral("Color Table")], QStringLiteral("BlueHot"));
        EXPECT_TRUE(pGraph->isKeyPresent(QStringLiteral("Color Table Min")));
        EXPECT_TRUE(pGraph->isKeyPresent(QStringLiteral("Color Table Max")));

        CHXSDataset second;
        ASSERT_EQ(second.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
        EXPECT_EQ(second.getColorTable(), HXS_CLUT_BLUEHOT);
        EXPECT_TRUE(second.getToolInfo()->getImageAdjust()->bLogScale);
        EXPECT_TRUE(second.getToolInfo()->getImageAdjust()->bReverse);
    }
}

// The image labels of an acquisition survive the road open, save, open again, save: the analysed
// record written either holds no label set (the acquisition record's is shown) or the one the user
// edited, never an empty one in front of the acquisition's labels.
TEST(DatasetSave, SaveReopenSave_ImageLabelsKept)
{
    FloatCorrectedSetting setting(false);
    const QList<QPair<QString, QString>> acquired = {{QStringLiteral("User"), QStringLiteral("ABC")},
                                                     {QStringLiteral("Experiment"), QStringLiteral("Week 1")},
                                                     {QStringLiteral("Comment1"), QStringLiteral("Luminescent")}};
    // The labels the reader shows ("key=value"): the analysed record's set when it has one, else
    // the acquisition's.
    const auto shownLabels = [](CHXSDataset& d) {
        CPLSection* pLabels = (*d.getAnalyzedClickInfo())[QStringLiteral("User Label Name Set")];
        if (!pLabels)
            pLabels = (*d.getClickInfo())[QStringLiteral("User Label Name Set")];
        QStringList lstShown;
        QStringList lstKeys;
        if (pLabels)
            pLabels->getKeyList(&lstKeys);
        for (const QString& strKey : qAsConst(lstKeys))
            lstShown.append(strKey + QLatin1Char('=') + (*pLabels)[strKey]);
        return lstShown;
    };
    const auto asText = [](const QList<QPair<QString, QString>>& lstPairs) {
        QStringList lstText;
        for (const auto& p : lstPairs)
            lstText.append(p.first + QLatin1Char('=') + p.second);
        return lstText;
    };
    const struct {
        const char* what;
        bool bEdited; ///< the user changed "Experiment" before the first save
    } kCases[] = {{"labels never edited", false}, {"labels edited before the first save", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("UL1")));
        QFile record(clickInfo(folder));
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write(hxtest::sectionText(QStringLiteral("User Label Name Set"), QStringLiteral("Helvix Universal"), acquired));
        record.close();
        QList<QPair<QString, QString>> expected = acquired;
        for (int nRound = 0; nRound < 3; ++nRound) {
            SCOPED_TRACE(nRound);
            CHXSDataset d;
            ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
            EXPECT_EQ(shownLabels(d), asText(expected));
            if (c.bEdited && nRound == 0) {
                // What the label dialog writes: the acquisition's set copied, then the new value.
                ASSERT_EQ(d.copyToAnalysedClickInfo(QStringLiteral("User Label Name Set"), false), HXS_NO_PROBLEM);
                (*d.getAnalyzedClickInfo())[QStringLiteral("User Label Name Set")]->addKeyValue(QStringLiteral("Experiment"),
                                                                                                  QStringLiteral("Week 2"));
                expected[1].second = QStringLiteral("Week 2");
            }
            d.setModified(true);
            ASSERT_EQ(d.saveDataset(), HXS_NO_PROBLEM);
        }
        CPLClickInfo written;
        ASSERT_EQ(written.loadClickInfo(folder + QStringLiteral("AnalyzedClickInfo.txt"), false), HXS_NO_PROBLEM);
        EXPECT_EQ(written.isSectionPresent(QStringLiteral("User Label Name Set")), c.bEdited);

        // Exported as DICOM and opened from there, the acquisition shows the same labels.
        CHXSDataset saved;
        ASSERT_EQ(saved.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
        QTemporaryDir exportDir;
        ASSERT_EQ(saved.exportDICOM(exportDir.path() + QStringLiteral("/")), HXS_NO_PROBLEM);
        CHXSDataset fromDicom;
        ASSERT_EQ(fromDicom.loadDataset(exportDir.path() + QStringLiteral("/UL1.dcm"), nullptr, false, false), HXS_NO_PROBLEM);
        EXPECT_EQ(shownLabels(fromDicom), asText(expected));
    }
}

TEST(DatasetSave, FloatCorrectedSave_WritesNeutralKeysAndKeepsRealOnesInMemory)
{
    FloatCorrectedSetting setting(true);
    QTemporaryDir dir;
    const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("F1")));
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    // The load wrote the float-corrected copies once.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("luminescentFloatCorrected.TIF")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("photographFloatCorrected.TIF")));

    CPLSection* pLumin = (*d.getClickInfo())[QStringLiteral("luminescent image")];
    ASSERT_NE(pLumin, nullptr);
    pLumin->addKeyValue(QStringLiteral("Cosmic Corrected"), QStringLiteral("1"));
    pLumin->addKeyValue(QStringLiteral("Intensity Calibration"), QStringLiteral("Radiance (Photons)"));
    ASSERT_EQ(d.saveDataset(), HXS_NO_PROBLEM);

    CPLClickInfo saved;
    ASSERT_EQ(saved.loadClickInfo(clickInfo(folder), false), HXS_NO_PROBLEM);
    EXPECT_EQ((*saved[QStringLiteral("luminescent image")])[QStringLiteral("Cosmic Corrected")], QStringLiteral("0"));
    EXPECT_EQ((*saved[QStringLiteral("luminescent image")])[QStringLiteral("Intensity Calibration")], QStringLiteral("counts"));
    EXPECT_EQ((*pLumin)[QStringLiteral("Cosmic Corrected")], QStringLiteral("1"));
    EXPECT_EQ((*pLumin)[QStringLiteral("Intensity Calibration")], QStringLiteral("Radiance (Photons)"));
    CPLSection* pSaved = (*d.getAnalyzedClickInfo())[QStringLiteral("saved luminescent corrected image")];
    ASSERT_NE(pSaved, nullptr);
    QString strName;
    pSaved->getSectionName(&strName, false);
    EXPECT_EQ(strName, QStringLiteral("luminescentFloatCorrected.TIF"));
}

TEST(DatasetSave, SaveAs_RenamesImagesCopiesSideFilesWithoutOverwriting)
{
    FloatCorrectedSetting setting(false); // set here, whatever the settings in memory say
    QTemporaryDir dir;
    hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("A1"));
    spec.lstImages[0].strFile = QStringLiteral("photo_0001.tif");
    spec.lstImages[1].strFile = QStringLiteral("lum_0001.tif");
    const QString folder = hxtest::writeClickFolder(dir.path(), spec);
    hxtest::writeFile(folder + QStringLiteral("CustomProbe.csv"), "old");
    QDir().mkpath(folder + QStringLiteral("XML/sub"));
    hxtest::writeFile(folder + QStringLiteral("XML/sub/result.xml"), "<r/>");
    const QMap<QString, QByteArray> oldFolder = hxtest::folderSnapshot(folder);

    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    addUserContent(d);
    QTemporaryDir target;
    const QString newFolder = target.path() + QStringLiteral("/A1/");
    QDir().mkpath(newFolder);
    hxtest::writeFile(newFolder + QStringLiteral("CustomProbe.csv"), "keep");
    ASSERT_EQ(d.saveDatasetAs(newFolder), HXS_NO_PROBLEM);

    EXPECT_EQ(d.getFolderPath(), newFolder);
    EXPECT_FALSE(d.isModified());
    EXPECT_EQ(hxtest::folderSnapshot(folder), oldFolder);
    EXPECT_EQ(hxtest::readFile(newFolder + QStringLiteral("CustomProbe.csv")), QByteArray("keep"));
    EXPECT_EQ(hxtest::readFile(newFolder + QStringLiteral("XML/sub/result.xml")), QByteArray("<r/>"));
    CPLClickInfo saved;
    ASSERT_EQ(saved.loadClickInfo(clickInfo(newFolder), false), HXS_NO_PROBLEM);
    QString strLum, strPhoto;
    saved[QStringLiteral("luminescent image")]->getSectionName(&strLum, false);
    saved[QStringLiteral("photographic image")]->getSectionName(&strPhoto, false);
    EXPECT_EQ(strLum, QStringLiteral("luminescent.TIF"));
    EXPECT_EQ(strPhoto, QStringLiteral("photograph.TIF"));

    // The copy loads with the same pixels and the ROIs.
    CHXSDataset copy;
    ASSERT_EQ(copy.loadDataset(clickInfo(newFolder), nullptr, false, false), HXS_NO_PROBLEM);
    EXPECT_TRUE(samePixels(copy.getCoreImage(HXS_IMAGE_LUMINESCENT), d.getCoreImage(HXS_IMAGE_LUMINESCENT)));
    EXPECT_TRUE(samePixels(copy.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC), d.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)));
    EXPECT_EQ(copy.roiManager()->roiCount(), 1);

    // A later plain save writes into the new folder.
    d.getTags()->insert(QStringLiteral("Tag2"), QStringLiteral("startX=5;startY=6;"));
    ASSERT_EQ(d.saveDataset(), HXS_NO_PROBLEM);
    EXPECT_TRUE(hxtest::readFile(newFolder + QStringLiteral("AnalyzedClickInfo.txt")).contains("Tag2"));
    EXPECT_EQ(hxtest::folderSnapshot(folder), oldFolder);
}

TEST(DatasetSave, ReadOnlyFolder_FailureReportedOriginalsByteIdentical)
{
    struct Case {
        const char* name;
        bool bFloatCorrected;
        bool bSaveAs;
    } cases[] = {
        {"plain save", false, false},
        {"save rewriting the record and images", true, false},
        {"save as into a read-only folder", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatCorrectedSetting setting(c.bFloatCorrected);
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("R1")));
        CHXSDataset d;
        ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
        addUserContent(d);
        QTemporaryDir target;
        const QString saveFolder = c.bSaveAs ? target.path() + QStringLiteral("/") : folder;
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(saveFolder);
        ESTATUS eStatus = HXS_NO_PROBLEM;
        {
            hxtest::ReadOnlyFolder readOnly(saveFolder);
            ASSERT_TRUE(readOnly.isEffective());
            eStatus = c.bSaveAs ? d.saveDatasetAs(saveFolder) : d.saveDataset();
        }
        EXPECT_NE(eStatus, HXS_NO_PROBLEM);
        EXPECT_TRUE(d.isModified());
        EXPECT_EQ(d.getFolderPath(), folder);
        EXPECT_EQ(hxtest::folderSnapshot(saveFolder), before);
    }
}

// The files a save writes over in a writable click folder: a read-only one (mode 0444, which
// counts also for root) ends the save with the failed write and stays byte for byte with its
// mode, and the dataset keeps its unsaved changes; a writable one is rewritten and keeps its mode.
// The adaptive background, the mirror photo mask, and an acquired image that the corrected-image
// case writes again.
TEST(DatasetSave, FilesWrittenOver_ReadOnlyRefusedWritableKeepTheirMode)
{
    const struct Case {
        const char* name;
        const char* file;
        bool bFloatCorrected;
    } cases[] = {
        {"adaptive background", "FluorescentAdptBkg.TIF", false},
        {"mirror photo mask", "MirrorROIPhotoMask.TIF", false},
        {"acquired image of the corrected-image case", "luminescent.TIF", true},
    };
    for (const Case& c : cases) {
        for (const int nMode : {0444, 0600, 0664}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(nMode));
            FloatCorrectedSetting setting(c.bFloatCorrected);
            QTemporaryDir dir;
            const QString folder = hxtest::writeClickFolder(
                dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("M1")));
            CHXSDataset d;
            ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
            addUserContent(d);
            d.setModified(true);
            const CILImage side = hxtest::makeImage(32, 32, 5, 0);
            if (qstrcmp(c.file, "FluorescentAdptBkg.TIF") == 0)
                d.setAdaptiveFLBkgImage(const_cast<CILImage*>(&side));
            else if (qstrcmp(c.file, "MirrorROIPhotoMask.TIF") == 0)
                d.setSharedMirrorROIPhotoMask(std::make_shared<CILImage>(side));
            const QString file = folder + QLatin1String(c.file);
            if (!QFile::exists(file))
                hxtest::writeFile(file, "the earlier file");
            ASSERT_TRUE(hxtest::setFileMode(file, nMode));
            const QByteArray before = hxtest::readFile(file);
            const ESTATUS eStatus = d.saveDataset();
            EXPECT_EQ(hxtest::fileMode(file), nMode);
            if (nMode == 0444) {
                EXPECT_EQ(eStatus, HXS_WRITE_FAILED);
                EXPECT_EQ(hxtest::readFile(file), before);
                EXPECT_TRUE(d.isModified());
            } else {
                EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
                EXPECT_TRUE(CILImage::isImage(file));
                EXPECT_FALSE(d.isModified());
            }
            for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
            }
        }
    }
}

TEST(DatasetSave, DicomExport_LoadsBackWithRecordsPixelsAndRois)
{
    FloatCorrectedSetting setting(false); // set here, whatever the settings in memory say
    QTemporaryDir dir;
    const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("D1")));
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    addUserContent(d);
    const QByteArray analysedBefore = d.getAnalyzedClickInfo()->getClickInfoData();
    QTemporaryDir exportDir;
    ASSERT_EQ(d.exportDICOM(exportDir.path() + QStringLiteral("/")), HXS_NO_PROBLEM);
    // The dataset's own analysed record does not take the exported ROI sections.
    EXPECT_EQ(d.getAnalyzedClickInfo()->getClickInfoData(), analysedBefore);
    const QString dcm = exportDir.path() + QStringLiteral("/D1.dcm");
    ASSERT_TRUE(QFile::exists(dcm));
    EXPECT_EQ(QDir(exportDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("D1.dcm")});

    // Loaded from its folder, the dataset is not the loaded one of the DICOM file.
    CHXSDataset::addDataset(&d);
    bool bSequence = true;
    EXPECT_FALSE(CHXSDataset::isLoadedClickInfo(dcm, bSequence, nullptr));
    EXPECT_FALSE(bSequence);
    EXPECT_TRUE(CHXSDataset::isLoadedClickInfo(folder, bSequence, nullptr));
    CHXSDataset::removeDataset(&d);

    CHXSDataset back;
    ASSERT_EQ(back.loadDataset(dcm, nullptr, false, false), HXS_NO_PROBLEM);
    back.setDatasetType(HXS_DATASET_DICOM);
    EXPECT_EQ(back.getClickNumber(), QStringLiteral("D1"));
    EXPECT_EQ(back.getFolderPath(), exportDir.path() + QStringLiteral("/"));
    for (tag_eimagetype eType : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_READBIAS})
        EXPECT_TRUE(samePixels(back.getCoreImage(eType), d.getCoreImage(eType))) << eType;
    EXPECT_EQ(back.roiManager()->roiCount(), 1);
    EXPECT_TRUE(back.getClickInfo()->isSectionPresent(QStringLiteral("Camera System Info")));
}

TEST(DatasetSave, DicomExport_UnsafeClickNumberRefusedNothingWritten)
{
    FloatCorrectedSetting setting(false); // set here, whatever the settings in memory say
    QTemporaryDir dir;
    const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("E1")));
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(clickInfo(folder), nullptr, false, false), HXS_NO_PROBLEM);
    d.setClickNumber(QStringLiteral("../E1"));
    QTemporaryDir exportDir;
    EXPECT_EQ(d.exportDICOM(exportDir.path() + QStringLiteral("/")), HXS_INVALID_CHARACTERS);
    EXPECT_TRUE(QDir(exportDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QStringList{QStringLiteral("*.dcm")}).isEmpty());
}
