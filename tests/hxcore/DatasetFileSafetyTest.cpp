// Datasets and their files: folders with accented and CJK names, DICOM-loaded datasets saved
// again and again, what a load writes beside its files, and saves that cannot finish.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace {

// The "Save Float-Corrected Image" setting for the time of a test, set explicitly whatever the
// settings in memory say.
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

void addUserContent(CHXSDataset& d, const QString& strText)
{
    d.getTags()->insert(QStringLiteral("Tag1"), QStringLiteral("startX=3;startY=4;"));
    d.getComments()->insert(QStringLiteral("Comment1"), QStringLiteral("startX=1;startY=2;Text=") + strText + ';');
    d.setModified(true);
}

// Sections of a record by key with their entries, for comparing records read back.
QMap<QString, QString> sectionsOf(CPLClickInfo* record)
{
    QMap<QString, QString> out;
    int count = 0;
    record->getSectionCount(&count);
    for (int i = 0; i < count; ++i) {
        CPLSection* section = (*record)[i];
        QString key, name;
        section->getSectionKey(&key);
        section->getSectionName(&name, true);
        QStringList keys, values;
        section->getKeyList(&keys);
        section->getRawValueList(&values);
        out.insert(key, name + "|" + keys.join(",") + "|" + values.join(","));
    }
    return out;
}

bool samePixels(CILImage* a, CILImage* b)
{
    return a && b && a->getWidth() == b->getWidth() && a->getHeight() == b->getHeight()
           && a->getDataType() == b->getDataType() && a->getDataSize() == b->getDataSize()
           && std::memcmp(a->get_data(), b->get_data(), a->getDataSize()) == 0;
}

const tag_eimagetype kAcquired[] = {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_READBIAS};

// A click exported as a dataset DICOM file into \a strExportFolder (ending in "/"); its path.
QString exportedClick(const QString& strRoot, const QString& strExportFolder, const QString& strClickNumber)
{
    const QString folder = hxtest::writeClickFolder(
        strRoot, hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, strClickNumber));
    CHXSDataset d;
    EXPECT_EQ(d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    QDir().mkpath(strExportFolder);
    EXPECT_EQ(d.exportDICOM(strExportFolder), HXS_NO_PROBLEM);
    return strExportFolder + strClickNumber + QStringLiteral(".dcm");
}

} // namespace

// A DICOM file is no click folder: with "Save Float-Corrected Image" on, loading one writes no
// float-corrected images and no analysed record beside it.
TEST(DatasetFileSafety, LoadDicom_FloatCorrectedSettingOn_WritesNothingBesideTheFile)
{
    QTemporaryDir dir;
    const QString dcm = exportedClick(dir.path(), dir.path() + QStringLiteral("/export/"), QStringLiteral("G1"));
    FloatCorrectedSetting setting(true);
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(dcm, nullptr, false, false), HXS_NO_PROBLEM);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/export")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("G1.dcm")});
}

// The float-corrected copy that was there before is set aside under a name of its own while the
// load writes both copies: a file of the folder that happens to carry a fixed side name is neither
// in the way nor touched.
TEST(DatasetFileSafety, LoadWritingFloatCopies_FileWithTheOldSideName_WrittenAndKept)
{
    FloatCorrectedSetting setting(true);
    QTemporaryDir dir;
    const QString folder = hxtest::writeClickFolder(
        dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("H1")));
    hxtest::writeFile(folder + QStringLiteral("photographFloatCorrected.TIF"), "earlier");
    hxtest::writeFile(folder + QStringLiteral("photographFloatCorrected.TIF.earlier"), "the user's file");
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    EXPECT_TRUE(CILImage::isImage(folder + QStringLiteral("luminescentFloatCorrected.TIF")));
    EXPECT_TRUE(CILImage::isImage(folder + QStringLiteral("photographFloatCorrected.TIF")));
    EXPECT_EQ(hxtest::readFile(folder + QStringLiteral("photographFloatCorrected.TIF.earlier")), "the user's file");
    const QStringList expected = {QStringLiteral("AnalyzedClickInfo.txt"),        QStringLiteral("ClickInfo.txt"),
                                  QStringLiteral("luminescent.TIF"),              QStringLiteral("luminescentFloatCorrected.TIF"),
                                  QStringLiteral("photograph.TIF"),               QStringLiteral("photographFloatCorrected.TIF"),
                                  QStringLiteral("photographFloatCorrected.TIF.earlier"), QStringLiteral("readbias.TIF")};
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// Folders with accented and CJK names: load (with the float-corrected copies written), save,
// save as, DICOM export and the export loaded back.
TEST(DatasetFileSafety, NonAsciiFolders_LoadSaveSaveAsAndDicomRoundTrip)
{
    FloatCorrectedSetting setting(true);
    for (const QString& name : hxtest::nonAsciiFolderNames()) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/') + name;
        const QString folder = hxtest::writeClickFolder(
            root, hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("N1")));
        CHXSDataset d;
        ASSERT_EQ(d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        EXPECT_TRUE(CILImage::isImage(folder + QStringLiteral("luminescentFloatCorrected.TIF")));
        EXPECT_TRUE(CILImage::isImage(folder + QStringLiteral("photographFloatCorrected.TIF")));
        addUserContent(d, QStringLiteral("text"));
        ASSERT_EQ(d.saveDataset(), HXS_NO_PROBLEM);

        CHXSDataset reloaded;
        ASSERT_EQ(reloaded.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, true, false), HXS_NO_PROBLEM);
        EXPECT_EQ(*reloaded.getComments(), *d.getComments());

        const QString copy = root + QStringLiteral("/") + name + QStringLiteral("-copy/");
        QDir().mkpath(copy);
        ASSERT_EQ(d.saveDatasetAs(copy), HXS_NO_PROBLEM);
        CHXSDataset fromCopy;
        ASSERT_EQ(fromCopy.loadDataset(copy + QStringLiteral("ClickInfo.txt"), nullptr, true, false), HXS_NO_PROBLEM);
        for (tag_eimagetype eType : kAcquired)
            EXPECT_TRUE(samePixels(fromCopy.getCoreImage(eType), d.getCoreImage(eType))) << eType;

        const QString exportFolder = root + QStringLiteral("/") + name + QStringLiteral("-dicom/");
        QDir().mkpath(exportFolder);
        ASSERT_EQ(d.exportDICOM(exportFolder), HXS_NO_PROBLEM);
        CHXSDataset fromDicom;
        ASSERT_EQ(fromDicom.loadDataset(exportFolder + d.getClickNumber() + QStringLiteral(".dcm"), nullptr, true, false),
                  HXS_NO_PROBLEM);
        fromDicom.setDatasetType(HXS_DATASET_DICOM);
        for (tag_eimagetype eType : kAcquired)
            EXPECT_TRUE(samePixels(fromDicom.getCoreImage(eType), d.getCoreImage(eType))) << eType;
        EXPECT_EQ(*fromDicom.getComments(), *d.getComments());
    }
}

// A DICOM-loaded dataset saved into its file, reloaded, saved and reloaded again: the records and
// pixels are the same each time and the file keeps its size (the analysed record is read up to its
// own end, so no byte of the file's structure turns into record text).
TEST(DatasetFileSafety, DicomLoadedDataset_SavedTwice_RecordsPixelsAndSizeStable)
{
    QTemporaryDir dir;
    const QString dcm = exportedClick(dir.path(), dir.path() + QStringLiteral("/export/"), QStringLiteral("T1"));
    CHXSDataset first;
    ASSERT_EQ(first.loadDataset(dcm, nullptr, true, false), HXS_NO_PROBLEM);
    first.setDatasetType(HXS_DATASET_DICOM);
    addUserContent(first, QStringLiteral("twice"));
    ASSERT_EQ(first.saveDataset(), HXS_NO_PROBLEM);
    const qint64 size = QFileInfo(dcm).size();

    CHXSDataset second;
    ASSERT_EQ(second.loadDataset(dcm, nullptr, true, false), HXS_NO_PROBLEM);
    second.setDatasetType(HXS_DATASET_DICOM);
    EXPECT_EQ(*second.getComments(), *first.getComments());
    second.setModified(true);
    ASSERT_EQ(second.saveDataset(), HXS_NO_PROBLEM);
    EXPECT_EQ(QFileInfo(dcm).size(), size);

    CHXSDataset third;
    ASSERT_EQ(third.loadDataset(dcm, nullptr, true, false), HXS_NO_PROBLEM);
    third.setDatasetType(HXS_DATASET_DICOM);
    EXPECT_EQ(sectionsOf(third.getAnalyzedClickInfo()), sectionsOf(second.getAnalyzedClickInfo()));
    EXPECT_EQ(sectionsOf(third.getClickInfo()), sectionsOf(second.getClickInfo()));
    for (tag_eimagetype eType : kAcquired)
        EXPECT_TRUE(samePixels(third.getCoreImage(eType), first.getCoreImage(eType))) << eType;
    CDicomImporter importer(dcm);
    ASSERT_TRUE(importer.isDicom(true));
    std::vector<char> analysed(static_cast<size_t>(importer.getAnalyzeInfoSize()));
    ASSERT_EQ(importer.getAnalyzeInfo(analysed.data()), HXS_NO_PROBLEM);
    EXPECT_EQ(QByteArray(analysed.data(), int(analysed.size())), third.getAnalyzedClickInfo()->getClickInfoData());
}

// Saving a DICOM-loaded dataset rewrites the records in its file: when the rewrite cannot finish
// (a full disk here) the save fails and the file stays byte for byte as it was.
TEST(DatasetFileSafety, DicomLoadedDataset_SaveOnAFullDisk_FailsAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString dcm = exportedClick(dir.path(), dir.path() + QStringLiteral("/export/"), QStringLiteral("V1"));
    CHXSDataset d;
    ASSERT_EQ(d.loadDataset(dcm, nullptr, true, false), HXS_NO_PROBLEM);
    d.setDatasetType(HXS_DATASET_DICOM);
    addUserContent(d, QString(400, QLatin1Char('x')));
    const QByteArray before = hxtest::readFile(dcm);
    ESTATUS eStatus = HXS_NO_PROBLEM;
    {
        hxtest::FileSizeLimit full(static_cast<rlim_t>(before.size() - 16));
        eStatus = d.saveDataset();
    }
    EXPECT_NE(eStatus, HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(dcm), before);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/export")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("V1.dcm")});
}

// A dataset whose folder lacks some images, exported as DICOM and read back: every image comes back
// with its own pixels from the frame the file holds for it, and a missing one stays missing.
TEST(DatasetFileSafety, DicomExportWithMissingImages_Table_EachImageReadBackFromItsFrame)
{
    const struct {
        const char* name;
        QStringList missing;
    } cases[] = {
        {"nothing missing", {}},
        {"photograph missing", {QStringLiteral("photograph.TIF")}},
        {"read-bias image missing", {QStringLiteral("readbias.TIF")}},
        {"luminescent image missing", {QStringLiteral("luminescent.TIF")}},
        {"photograph and read-bias image missing", {QStringLiteral("photograph.TIF"), QStringLiteral("readbias.TIF")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString click = QStringLiteral("MISS%1").arg(++n);
        const QString folder = hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, click));
        for (const QString& file : c.missing)
            ASSERT_TRUE(QFile::remove(folder + file));
        CHXSDataset source;
        ASSERT_EQ(source.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        const QString exportFolder = dir.path() + QStringLiteral("/export/");
        QDir().mkpath(exportFolder);
        ASSERT_EQ(source.exportDICOM(exportFolder), HXS_NO_PROBLEM);

        CHXSDataset back;
        ASSERT_EQ(back.loadDataset(exportFolder + click + QStringLiteral(".dcm"), nullptr, true, false), HXS_NO_PROBLEM);
        for (tag_eimagetype eType : kAcquired) {
            const bool present = source.getImageList()->isPresent(eType, true);
            EXPECT_EQ(back.getImageList()->isPresent(eType, true), present) << eType;
            if (present) {
                EXPECT_TRUE(samePixels(back.getCoreImage(eType), source.getCoreImage(eType))) << eType;
            }
        }
    }
}
