// What a dataset answers about its acquisition from the records, and the images it derives and
// restores: the X-ray image as absorption and back, the lens-distortion correction undone, the
// built-in mirror reflectance and the download record.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace {

using hxtest::DatasetKind;

// A loaded click of a kind, with an optional analysed record written beside it.
struct LoadedClick {
    // The record files have to be on disk before the load, so the folder is written first, then
    // the analysed record, and loadDataset runs last. Fatal gtest assertions cannot be used in a
    // constructor, so the result is kept in status and each test asserts it before it touches the
    // dataset.
    LoadedClick(DatasetKind kind, const QString& strClickNumber, const QByteArray& analysed = QByteArray())
    {
        const hxtest::ClickSpec spec = hxtest::makeClick(kind, strClickNumber);
        folder = hxtest::writeClickFolder(dir.path(), spec);
        if (!analysed.isEmpty())
            hxtest::writeFile(folder + QStringLiteral("AnalyzedClickInfo.txt"), analysed);
        status = d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
    }
    // Looks the section up by name in the acquisition record. The record is dereferenced without a
    // check, so call this only after a successful load; the caller tests the returned section for
    // null.
    CPLSection* section(const QString& strName) { return (*d.getClickInfo())[strName]; }

    // Declared before the dataset on purpose: members are destroyed in reverse order, so the
    // dataset is gone before the temporary folder and its files are deleted.
    QTemporaryDir dir;
    QString folder;
    CHXSDataset d;
    ESTATUS status = HXS_NO_PROBLEM;
};

// The pixels of a 16-bit image as the fixture wrote them.
std::vector<uint16_t> pixelsOf(const CILImage& image)
{
    // The conversion works on a copy, so the image under test keeps its pixel type and values.
    CILImage copy(image);
    copy.ChangeType(HXS_DT_UINT16);
    const auto* p = static_cast<const uint16_t*>(copy.get_data());
    // The pixels are copied out because the buffer belongs to the local copy, which ends with this
    // function.
    return std::vector<uint16_t>(p, p + copy.getWidth() * copy.getHeight());
}

} // namespace

TEST(DatasetQueries, AcquisitionState_Table_ReadFromTheClickInfo)
{
    LoadedClick click(DatasetKind::LuminescentWithPhoto, QStringLiteral("Q1"));
    ASSERT_EQ(click.status, HXS_NO_PROBLEM);
    CHXSDataset& d = click.d;
    CPLSection* lumin = click.section(QStringLiteral("luminescent image"));
    CPLSection* camera = click.section(QStringLiteral("Camera System Info"));
    CPLSection* clickNumber = click.section(QStringLiteral("ClickNumber"));
    ASSERT_TRUE(lumin && camera && clickNumber);

    // Nothing written yet: every query answers no.
    EXPECT_FALSE(d.isCarreloEnabled());
    EXPECT_FALSE(d.isMouseTrayEnabled());
    EXPECT_FALSE(d.isSideViewMirrorEnabled());
    EXPECT_FALSE(d.isKaltraCTDataset());
    EXPECT_FALSE(d.isNorvelHTData());
    EXPECT_EQ(d.getLuminProbeCount(), 0);
    EXPECT_TRUE(d.getLuminProbes().isEmpty());

    // The rows run from top to bottom on the same three sections, and what a row writes stays for
    // the rows after it. The emission filter row relies on the "Kaltra Brio" written just before
    // it, and the lower-case row still has filter driver 3, so its false comes from the name
    // alone. Moving or removing a row can change the result of later ones.
    const struct {
        const char* name;
        CPLSection* section;
        const char* key;
        const char* value;
        bool (CHXSDataset::*query)();
        bool expected;
    } cases[] = {
        {"carrier in any case", lumin, "Carrelo Enabled", "yES", &CHXSDataset::isCarreloEnabled, true},
        {"carrier off", lumin, "Carrelo Enabled", "No", &CHXSDataset::isCarreloEnabled, false},
        {"mouse tray", lumin, "Mouse Tray Enabled", "YES", &CHXSDataset::isMouseTrayEnabled, true},
        {"side mirror", camera, "Side View Mirror Enabled", "Yes", &CHXSDataset::isSideViewMirrorEnabled, true},
        {"rotation stage 0 is CT", camera, "Rotation Stage Motor Driver Number", "0", &CHXSDataset::isKaltraCTDataset,
         true},
        {"rotation stage -1 is not", camera, "Rotation Stage Motor Driver Number", "-1",
         &CHXSDataset::isKaltraCTDataset, false},
        {"Brio without a filter driver", camera, "System Configuration", "Kaltra Brio", &CHXSDataset::isNorvelHTData,
         false},
        {"Brio with the emission filter driver", camera, "EM Filter2 Motor Driver Number", "3",
         &CHXSDataset::isNorvelHTData, true},
        {"the name in lower case", camera, "System Configuration", "kaltra brio", &CHXSDataset::isNorvelHTData, false},
        {"version 4.3.0", clickNumber, "Helvix Version", "4.3.0", &CHXSDataset::isHX4_3ForwardData, true},
        {"version 4.2.9", clickNumber, "Helvix Version", "4.2.9", &CHXSDataset::isHX4_3ForwardData, false},
        {"version 5 without a minor part", clickNumber, "Helvix Version", "5", &CHXSDataset::isHX4_3ForwardData,
         false},
        {"version 10.0", clickNumber, "Helvix Version", "10.0", &CHXSDataset::isHX4_3ForwardData, true},
    };
    // The version rows pin a comparison by number: as text, "10.0" would sort before "4.3", yet it
    // has to count as later. A bare "5" is answered with false although 5 is greater than 4,
    // because the minor part is missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.section->addKeyValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value)), HXS_NO_PROBLEM);
        // The inner parentheses are required, since a call binds tighter than the member-pointer
        // operator.
        EXPECT_EQ((d.*c.query)(), c.expected);
    }

    // Probes: the count as an integer (a text that is not one counts 0), the names split at every
    // comma with the empty ones kept.
    lumin->addKeyValue(QStringLiteral("Probe Count"), QStringLiteral("2"));
    EXPECT_EQ(d.getLuminProbeCount(), 2);
    lumin->addKeyValue(QStringLiteral("Probe Count"), QStringLiteral("two"));
    EXPECT_EQ(d.getLuminProbeCount(), 0);
    lumin->addKeyValue(QStringLiteral("Probe"), QStringLiteral("GFP,,DsRed"));
    // Two commas give three entries. A null QString compares equal to an empty one, so the middle
    // entry matches in either form.
    EXPECT_EQ(d.getLuminProbes(), (QStringList{QStringLiteral("GFP"), QString(), QStringLiteral("DsRed")}));
}

TEST(DatasetQueries, XrayAbsorption_ConvertedAndBack_BackupPixelsAndRecordedState)
{
    // The projected-image flag keeps the load from altering the pixels, which lets the test
    // compare the loaded image directly with what the fixture generates.
    const QByteArray analysed = hxtest::sectionText(QStringLiteral("x-ray image"), QStringLiteral("xray.TIF"),
                                                    {{QStringLiteral("2D XRay Projected Image"), QStringLiteral("Yes")}});
    LoadedClick click(DatasetKind::Xray, QStringLiteral("X1"), analysed);
    ASSERT_EQ(click.status, HXS_NO_PROBLEM);
    CHXSDataset& d = click.d;
    CILImage* xray = d.getCoreImage(HXS_IMAGE_XRAY);
    ASSERT_NE(xray, nullptr);
    // The reference is generated again instead of being read from the loaded image, so a change
    // made during loading would show in the next check.
    const std::vector<uint16_t> acquired = pixelsOf(hxtest::makeImage(32, 32, 3000, 0));
    ASSERT_EQ(pixelsOf(*xray), acquired) << "a projected image is left as read";
    CPLSection* section = (*d.getAnalyzedClickInfo())[QStringLiteral("x-ray image")];
    ASSERT_NE(section, nullptr);
    // Loading alone must not record a conversion state; the key appears only once a conversion has
    // been asked for.
    EXPECT_FALSE(section->isKeyPresent(QStringLiteral("X-ray absorption conversion")));
    // Cleared here so that the modified flag checked below can only come from the conversion.
    d.setModified(false);

    d.convertXrayToAbsorption(true);
    EXPECT_TRUE(d.isXrayConverted());
    EXPECT_EQ((*section)[QStringLiteral("X-ray absorption conversion")], QStringLiteral("1"));
    EXPECT_TRUE(d.isModified());
    // The conversion changes the pixels inside the existing image, so a pointer fetched earlier
    // stays valid. The rest of this test depends on that, as it goes on using the same pointer.
    EXPECT_EQ(d.getCoreImage(HXS_IMAGE_XRAY), xray) << "the record keeps its image object";
    EXPECT_NE(pixelsOf(*xray), acquired);

    // Converting twice is converting once: every conversion starts from the backup.
    CILImage once(*xray);
    d.convertXrayToAbsorption(true);
    // Equal sizes are asserted first because memcmp reads that many bytes from both buffers.
    ASSERT_EQ(xray->getDataSize(), once.getDataSize());
    // Raw bytes are compared here, not the output of pixelsOf: its conversion to 16 bits could
    // hide small differences between the two results.
    EXPECT_EQ(std::memcmp(xray->get_data(), once.get_data(), once.getDataSize()), 0);

    d.setModified(false);
    d.convertXrayToAbsorption(false);
    EXPECT_FALSE(d.isXrayConverted());
    // Going back writes "0" and keeps the key, so a record that was converted and restored differs
    // from one that was never converted.
    EXPECT_EQ((*section)[QStringLiteral("X-ray absorption conversion")], QStringLiteral("0"));
    EXPECT_TRUE(d.isModified());
    // pixelsOf converts to 16 bits first, so this proves equal values and says nothing about the
    // pixel type after the way back.
    EXPECT_EQ(pixelsOf(*xray), acquired) << "back to the pixels as acquired";
}

// The X-ray reference height is written when its value changes: a stored text that holds the
// same number changes nothing and leaves the dataset unmodified.
TEST(DatasetQueries, XrayReferenceHeight_WrittenOnlyWhenTheValueChanges)
{
    // The stored text is "512.0" so that a comparison of texts and one of numbers can give
    // different answers: a height of 512 may well be formatted without the ".0".
    const QByteArray analysed = hxtest::sectionText(QStringLiteral("x-ray image"), QStringLiteral("xray.TIF"),
                                                    {{QStringLiteral("X-ray Reference Height"), QStringLiteral("512.0")}});
    LoadedClick click(DatasetKind::Xray, QStringLiteral("X2"), analysed);
    ASSERT_EQ(click.status, HXS_NO_PROBLEM);
    CHXSDataset& d = click.d;
    CPLSection* section = (*d.getAnalyzedClickInfo())[QStringLiteral("x-ray image")];
    ASSERT_NE(section, nullptr);
    // The rows build on each other. The first meets the loaded 512.0 and leaves it alone, the
    // second replaces it with 12.5, and the third asks for 12.5 again and must find nothing to do.
    const struct {
        float fHeight;
        const char* stored; ///< the text held afterwards
        bool modified;
    } cases[] = {
        {512.0f, "512.0", false},
        {12.5f, "12.5", true},
        {12.5f, "12.5", false},
    };
    for (const auto& c : cases) {
        // Reset for every row; otherwise the flag set by the second row would still be up when the
        // third expects false.
        d.setModified(false);
        d.updateXrayResizingFactor(c.fHeight);
        EXPECT_EQ((*section)[QStringLiteral("X-ray Reference Height")], QString::fromLatin1(c.stored)) << c.fHeight;
        EXPECT_EQ(d.isModified(), c.modified) << c.fHeight;
    }
}

TEST(DatasetQueries, RestoreLensDistortion_PhotographBackToTheBackupPixels)
{
    LoadedClick click(DatasetKind::LuminescentWithPhoto, QStringLiteral("L1"));
    ASSERT_EQ(click.status, HXS_NO_PROBLEM);
    CHXSDataset& d = click.d;
    CILImage* photo = d.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(photo, nullptr);
    // Taken before the photograph is altered; pixelsOf returns its own vector, so the later
    // changes do not reach it.
    const std::vector<uint16_t> acquired = pixelsOf(*photo);
    // A photograph straightened by the correction: other pixels and state 1.
    ASSERT_TRUE(photo->ChangeType(HXS_DT_FLOAT));
    *photo += 7.0;
    // The correction itself is not run. Type, pixel values and state are set by hand to what the
    // restore has to undo: float data, every pixel 7 higher, state 1.
    photo->setLensDistortionCorrected(1);

    EXPECT_EQ(d.restoreLensDistortionCorrection(), 0);
    EXPECT_EQ(photo->getLensDistortionCorrected(), 0);
    // Checked separately because pixelsOf would convert a float image without complaint, and a
    // type left at float would go unnoticed.
    EXPECT_EQ(photo->getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(pixelsOf(*photo), acquired);
    // The statistics are computed afresh from the restored pixels, so the minimum compared next is
    // that of the current data and not one left from the raised values.
    photo->RefreshImageStats();
    EXPECT_DOUBLE_EQ(photo->Min(), *std::min_element(acquired.begin(), acquired.end()));
}

TEST(DatasetQueries, MirrorReflectanceAndDownloadRecord)
{
    CHXSDataset d;
    // The table is there in a dataset that has loaded nothing, so it does not depend on any
    // record.
    const SMirrorInfo& mirror = d.getMirrorInfo();
    // value() returns a default for a missing key and inserts nothing, so a lost entry fails here
    // and the lookups do not disturb the count checked below.
    EXPECT_FLOAT_EQ(mirror.mapReflectance.value(QStringLiteral("560")), 0.97723f);
    EXPECT_FLOAT_EQ(mirror.mapReflectance.value(QStringLiteral("Open")), 0.9352f);
    EXPECT_FLOAT_EQ(mirror.mapReflectance.value(QStringLiteral("ICG")), 0.8546f);
    EXPECT_FALSE(mirror.mapReflectance.contains(QStringLiteral("570")));
    EXPECT_FALSE(mirror.mapReflectance.contains(QStringLiteral("gfp"))) << "keys are compared exactly";
    EXPECT_EQ(mirror.mapReflectance.size(), 23);
    EXPECT_FLOAT_EQ(mirror.fSolidAngleFactor, 0.9f);

    // Null means that no download has been recorded; callers have to test for it.
    EXPECT_EQ(d.getDownloadInfo(), nullptr);
    downloaded_save_data first{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), 7};
    d.setTessalyDownloadInfo(&first);
    downloaded_save_data* kept = d.getDownloadInfo();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &first) << "the dataset keeps its own copy";
    downloaded_save_data second{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), 9};
    d.setTessalyDownloadInfo(&second);
    // The pointer obtained after the first call must stay valid after the second and show the new
    // content: the first field goes from "a" to "1" and the number from 7 to 9.
    EXPECT_EQ(d.getDownloadInfo(), kept) << "one record, filled again";
    EXPECT_EQ(kept->strField1, QStringLiteral("1"));
    EXPECT_EQ(kept->strField6, QStringLiteral("6"));
    EXPECT_EQ(kept->nValue, 9u);
}
