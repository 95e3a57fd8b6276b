/*
 * Builds click info records in memory, one image kind at a time, and compares the sections, keys
 * and values that come out with literal lists. Records are made in two ways: the four-argument
 * loadClickInfo fills a record from a file name, user, kind and binning, while addTiffImageSection
 * and its companions add single sections, the image ones from an sIASetupInfo. Results are read
 * back by looking a section up under its key, and keysOf, nameOf and sectionOrder turn them into
 * strings and lists that can be compared whole.
 */
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLIASetupInfo.h"
#include "hxformats/records/PLSection.h"

#include "ClickInfoSections.h"
#include "hxformats/util/PLUtility.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

namespace {

using recordtest::sectionOrder;

// Gives an empty list for a missing section, so a lookup that finds nothing shows up as a list
// mismatch and not as a null dereference.
QStringList keysOf(CPLSection* section)
{
    QStringList keys;
    if (section)
        section->getKeyList(&keys);
    return keys;
}

// Starts from an empty name for the same reason: a null section fails the comparison and the rest
// of the test still runs.
QString nameOf(CPLSection* section)
{
    QString name;
    if (section)
        section->getSectionName(&name, true);
    return name;
}

// The five keys expected at the start of an image section wherever its whole key list is compared.
// QStringList equality goes place by place, so their order here counts as much as their names.
const QStringList kCommon = {"Acquisition Date", "Acquisition Time", "Acquisition Seconds", "Pixel Width",
                             "Pixel Height"};

} // namespace

TEST(ClickInfoForImage, LoadClickInfo_ClickNumberFromUserAndNow)
{
    CPLClickInfo record;
    // Taken one second early, which gives the stamp made during the load some slack at the lower
    // bound.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(record.loadClickInfo(QStringLiteral("/data/photo.tif"), QStringLiteral("ABC"), HXS_IMAGE_PHOTOGRAPHIC,
                                   2),
              HXS_NO_PROBLEM);
    QString clickNumber;
    record.getClickNumber(&clickNumber);
    // Three user letters, then 4+2+2+2+2+2 = 14 digits from year to second. The match must hold
    // before going on, as mid(3) below relies on a prefix of three characters.
    ASSERT_TRUE(QRegularExpression("^ABC\\d{14}$").match(clickNumber).hasMatch()) << clickNumber.toStdString();
    const QDateTime stamp = QDateTime::fromString(clickNumber.mid(3), QStringLiteral("yyyyMMddHHmmss"));
    // The stamp holds whole seconds, so the bound drops its milliseconds. With the clock at
    // 10:00:05.700, before is 10:00:04.700 and the bound 10:00:04.000, which a stamp of 10:00:05
    // passes.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, QDateTime::currentDateTime());

    CPLClickInfo anonymous;
    // A null user adds no prefix. clickNumber still holds the first record's value here, so a
    // getter that wrote nothing would fail the pattern on its leading letters.
    anonymous.loadClickInfo(QStringLiteral("photo.tif"), QString(), HXS_IMAGE_PHOTOGRAPHIC, 1);
    anonymous.getClickNumber(&clickNumber);
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(clickNumber).hasMatch());
}

TEST(ClickInfoForImage, LoadClickInfo_PhotographRecord)
{
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(QStringLiteral("/data/photo.tif"), QStringLiteral("ABC"), HXS_IMAGE_PHOTOGRAPHIC,
                                   4),
              HXS_NO_PROBLEM);
    // The image section follows three general ones; the luminescent test counts on this when it
    // skips three entries.
    EXPECT_EQ(sectionOrder(record),
              QStringList({"ClickNumber", "User Input", "User Label Name Set", "photographic image"}));
    CPLSection* photo = record["photographic image"];
    EXPECT_EQ(nameOf(photo), "photo.tif");
    EXPECT_EQ(keysOf(photo), kCommon + QStringList({"Binning Factor"}));
    EXPECT_EQ((*photo)[QStringLiteral("Binning Factor")], "4");
    EXPECT_EQ((*photo)[QStringLiteral("Pixel Width")], "1");
    EXPECT_EQ((*record["User Input"])[QStringLiteral("Display Type")], "photographic");
    CPLSection* click = record["ClickNumber"];
    EXPECT_EQ(keysOf(click), QStringList({"ClickInfoType", "Helvix Version", "Acquired From File"}));
    // Only the start of the version text is compared, up to the opening bracket, so what follows
    // it may change freely.
    EXPECT_TRUE((*click)[QStringLiteral("Helvix Version")].startsWith("4.8.4 ("));
    EXPECT_EQ(record["User Label Name Set"]->count(), 16);

    // The date, time and 1904 stamp describe the same second as the click number.
    QString clickNumber;
    record.getClickNumber(&clickNumber);
    // Uses the time held in the click number and not a fresh clock reading, so the checks stay
    // exact when a second passes between the load and this line.
    const QDateTime stamp = QDateTime::fromString(clickNumber.mid(3), QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_EQ((*photo)[QStringLiteral("Acquisition Time")], stamp.toString(QStringLiteral("HH:mm:ss")));
    // The expected text comes from getTimefrom1904 itself. The line therefore shows which second
    // was used, not that the conversion is right.
    EXPECT_EQ((*photo)[QStringLiteral("Acquisition Seconds")], getTimefrom1904(double(stamp.toSecsSinceEpoch())));
}

TEST(ClickInfoForImage, LoadClickInfo_LuminescentAddsCorrectedSection)
{
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(QStringLiteral("lum.tif"), QStringLiteral("U"), HXS_IMAGE_LUMINESCENT, 8),
              HXS_NO_PROBLEM);
    const QStringList order = sectionOrder(record);
    // Stops on a wrong count, since mid(3) must then leave exactly the two image sections.
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order.mid(3), QStringList({"luminescent image", "saved luminescent corrected image"}));
    CPLSection* raw = record["luminescent image"];
    CPLSection* corrected = record["saved luminescent corrected image"];
    EXPECT_EQ(nameOf(raw), "lum.tif");
    // The input name goes to the raw section; the corrected one carries a name that does not come
    // from the input.
    EXPECT_EQ(nameOf(corrected), "luminescentFloatCorrected.TIF");
    // The three correction flags tell the two sections apart: 0 on the raw image, 1 on the
    // corrected one.
    for (const char* key : {"Cosmic", "Background Corrected", "Flat Field Corrected"}) {
        EXPECT_EQ((*raw)[QString::fromLatin1(key)], "0") << key;
        EXPECT_EQ((*corrected)[QString::fromLatin1(key)], "1") << key;
    }
    EXPECT_EQ((*raw)[QStringLiteral("Binning Factor")], "8");
    EXPECT_EQ((*raw)[QStringLiteral("Image Units")], "counts");
}

TEST(ClickInfoForImage, LoadClickInfo_BinningRoutesByKind)
{
    CPLClickInfo structure;
    ASSERT_EQ(structure.loadClickInfo("s.tif", "U", HXS_IMAGE_STRUCTURE, 4), HXS_NO_PROBLEM);
    // Binning 4 is passed in, but a structure record reports 1, where the photograph and
    // luminescent tests get their argument back.
    EXPECT_EQ((*structure["structure image"])[QStringLiteral("Binning Factor")], "1");

    CPLClickInfo xray;
    // This form of loadClickInfo refuses X-ray, although addTiffImageSection takes the kind. The
    // click number section is already in place by then, so a refused record is not empty and
    // callers must go by the status.
    EXPECT_EQ(xray.loadClickInfo("x.tif", "U", HXS_IMAGE_XRAY, 4), HXS_NOT_PHOTO_OR_LUMINESCENT);
    EXPECT_EQ(sectionOrder(xray), QStringList({"ClickNumber"}));
}

TEST(ClickInfoForImage, AddTiffImageSection_PlacesCalibrationImagesAfterBiasOnly)
{
    sIASetupInfo setup;
    CPLClickInfo record;
    record.addTiffClickNumberSection(true, true, "1.0");
    record.addTiffUserSection(HXS_IMAGE_LUMINESCENT, "U");
    ASSERT_EQ(record.addTiffImageSection("bias.tif", HXS_IMAGE_READBIASONLY, &setup, false), HXS_NO_PROBLEM);
    ASSERT_EQ(record.addTiffImageSection("lum.tif", HXS_IMAGE_LUMINESCENT, &setup, true), HXS_NO_PROBLEM);
    // Added last but expected ahead of the luminescent section: the read bias image goes right
    // behind the bias-only one, whatever was appended in between.
    ASSERT_EQ(record.addTiffImageSection("rb.tif", HXS_IMAGE_READBIAS, &setup, false), HXS_NO_PROBLEM);
    EXPECT_EQ(sectionOrder(record), QStringList({"ClickNumber", "User Input", "readbiasonly image", "readbias image",
                                                 "luminescent image"}));
    // A second section of a kind already present is refused. Comparing the written form before and
    // after shows that the refusal left the record as it was.
    const QByteArray before = record.getClickInfoData();
    EXPECT_EQ(record.addTiffImageSection("again.tif", HXS_IMAGE_LUMINESCENT, &setup, false), HXS_ALREADY_PRESENT);
    EXPECT_EQ(record.getClickInfoData(), before);
    EXPECT_EQ(record.addTiffImageSection("r.tif", HXS_IMAGE_REFERENCE, &setup, false),
              HXS_NOT_PHOTO_OR_LUMINESCENT);

    CPLClickInfo bare;
    ASSERT_EQ(bare.addTiffImageSection("dark.tif", HXS_IMAGE_DARKCHARGE, &setup, false), HXS_NO_PROBLEM);
    // With no bias-only section to follow, the later calibration image goes to the front, so the
    // dark charge is added first and ends up second.
    ASSERT_EQ(bare.addTiffImageSection("sigma.tif", HXS_IMAGE_READSIGMA, &setup, false), HXS_NO_PROBLEM);
    EXPECT_EQ(sectionOrder(bare), QStringList({"readsigma image", "darkcharge image"}));
    // With the last argument false this kind keeps just the common keys; the fixed-list test below
    // has kinds that get a longer list even so.
    EXPECT_EQ(keysOf(bare["darkcharge image"]), kCommon);

    CPLSection* click = record["ClickNumber"];
    EXPECT_EQ(keysOf(click), QStringList({"ClickInfoType", "Helvix Version", "Modified Since Saved", "Sequence ID"}));
    EXPECT_EQ((*click)[QStringLiteral("Modified Since Saved")], "0");
}

TEST(ClickInfoForImage, AddImageSection_UpdatesUserAndUsesFileName)
{
    sIASetupInfo setup;
    CPLClickInfo record;
    // The user section exists beforehand with another ID, so the check on NEW shows
    // addImageSection overwriting a value that is already there.
    record.addTiffUserSection(HXS_IMAGE_PHOTOGRAPHIC, "OLD");
    ASSERT_EQ(record.addImageSection("/a/b/img.tif", "NEW", HXS_IMAGE_PHOTOGRAPHIC, &setup, false), HXS_NO_PROBLEM);
    EXPECT_EQ((*record["User Input"])[QStringLiteral("User ID")], "NEW");
    EXPECT_EQ(nameOf(record["photographic image"]), "img.tif");
    EXPECT_EQ(record.addImageSection("x.tif", "NEW", HXS_IMAGE_XRAY, nullptr, false), HXS_INVALID_POINTER);
}

TEST(ClickInfoForImage, FluorescentGridKeys_NormalisationAndPositions)
{
    // The minimal count depends on both binnings: 8 over 4 gives 400, while a raw binning that is
    // larger (4 against 8) or zero gives 0. The zero row also shows that the call copes with a raw
    // binning that could not serve as a divisor.
    struct Case {
        int lumBinning;
        int rawBinning;
        const char* minimalCounts;
    } cases[] = {{8, 4, "400"}, {4, 8, "0"}, {8, 0, "0"}};
    for (const Case& c : cases) {
        sIASetupInfo setup;
        setup.m_bFluorescent = true;
        setup.m_iSystemMode = 1;
        setup.m_bFLGrid = true;
        setup.m_iLumBinning = c.lumBinning;
        setup.m_iRawBinning = c.rawBinning;
        setup.m_iFLGridX = 3;
        setup.m_iFLGridY = 4;
        setup.m_fFLXSpot = 0.25f;
        // With a single position in the list, the section shows the X and Y pair instead: the text
        // expected below is 3, 4 and not 9, 9.
        setup.m_oFLGridPositions = {QPoint(9, 9)};
        CPLClickInfo record;
        ASSERT_EQ(record.addTiffImageSection("ref.tif", HXS_IMAGE_FL_REFERENCE, &setup, true), HXS_NO_PROBLEM);
        CPLSection* s = record["fluorescent reference image"];
        EXPECT_EQ((*s)[QStringLiteral("Minimal Counts For Normalization")], QString::fromLatin1(c.minimalCounts));
        EXPECT_EQ((*s)[QStringLiteral("Raw Binning")], QString::number(c.rawBinning));
        EXPECT_EQ((*s)[QStringLiteral("FL Grid Position")], "3, 4");
        // Printed with four decimals. 0.25 is exact in a float, so no rounding enters the text.
        EXPECT_EQ((*s)[QStringLiteral("FL x-spot")], "0.2500");
        EXPECT_EQ((*s)[QStringLiteral("Image Subtype")], "fluorescent");
    }
    sIASetupInfo several;
    several.m_bFluorescent = true;
    several.m_iSystemMode = 1;
    several.m_bFLGrid = true;
    // Two positions switch the source: the list entries are joined, each closed by a semicolon,
    // and the spots come from the ready-made string.
    several.m_oFLGridPositions = {QPoint(1, 2), QPoint(3, 4)};
    several.m_strFLXSpots = QStringLiteral("0.1;0.2;");
    CPLClickInfo record;
    ASSERT_EQ(record.addTiffImageSection("lum.tif", HXS_IMAGE_LUMINESCENT, &several, true), HXS_NO_PROBLEM);
    CPLSection* s = record["luminescent image"];
    QString raw;
    s->getRawValue(QStringLiteral("FL Grid Position"), &raw);
    EXPECT_EQ(raw, "1, 2;3, 4;");
    EXPECT_EQ((*s)[QStringLiteral("FL x-spot")], "0.1;0.2;");
    EXPECT_FALSE(s->isKeyPresent(QStringLiteral("Minimal Counts For Normalization")));
    // Unlike loadClickInfo, adding the luminescent section by itself brings no corrected section
    // along.
    EXPECT_FALSE(record.isSectionPresent("saved luminescent corrected image"));
}

TEST(ClickInfoForImage, KindsWithFixedKeyLists_IgnoreTheFullFlag)
{
    sIASetupInfo setup;
    setup.m_dFieldOfView = 12.5;
    // Seven digits, one more than the six significant ones kept, so the text below turns to
    // exponent form: 1234567 becomes 1.23457e+06.
    setup.m_dXrayTubeVoltage = 1234567;
    setup.m_iXrayImagingMode = 2;
    setup.m_dLumExposure = 1.5;
    CPLClickInfo record;
    ASSERT_EQ(record.addTiffImageSection("bkg.tif", HXS_IMAGE_FL_BACKGROUND, &setup, false), HXS_NO_PROBLEM);
    ASSERT_EQ(record.addTiffImageSection("x.tif", HXS_IMAGE_XRAY, &setup, false), HXS_NO_PROBLEM);
    EXPECT_EQ(keysOf(record["fluorescent bkg image"]),
              kCommon + QStringList({"Binning Factor", "f Number", "Field of View", "Read Bias Level",
                                     "Fluorescence level", "Fluorescence level string", "Demand Temperature",
                                     "Measured Temperature", "Data Multiplier", "Background Exposure (Seconds)"}));
    // The value set as m_dLumExposure is what appears as the background exposure.
    EXPECT_EQ((*record["fluorescent bkg image"])[QStringLiteral("Background Exposure (Seconds)")], "1.5");
    CPLSection* xray = record["x-ray image"];
    EXPECT_EQ(keysOf(xray), kCommon + QStringList({"Binning Factor", "f Number", "Field of View", "Read Bias Level",
                                                   "X-ray tube voltage", "X-ray tube plate current",
                                                   "X-ray tube filter", "Exposure Time Sec", "Imaging Mode"}));
    EXPECT_EQ((*xray)[QStringLiteral("Field of View")], "12.5");
    EXPECT_EQ((*xray)[QStringLiteral("X-ray tube voltage")], "1.23457e+06");
    EXPECT_EQ((*xray)[QStringLiteral("Imaging Mode")], "High Resolution");
}

TEST(ClickInfoForImage, BlemishSection_HasFixedStamp)
{
    sIASetupInfo setup;
    setup.m_iBlemishBinning = 2;
    CPLClickInfo record;
    ASSERT_EQ(record.addTiffImageSection("Blemish.tif", HXS_IMAGE_BLEMISH, &setup, true), HXS_NO_PROBLEM);
    CPLSection* s = record["Blemish Image"];
    QStringList keys = keysOf(s);
    EXPECT_EQ(keys.mid(0, 3), QStringList({"Acquisition Date", "Acquisition Time", "Acquisition Seconds"}));
    // Date, time and seconds are constants for this kind, so plain text can be compared on
    // whatever day the test runs. The seconds are the short text 23, not a 1904 stamp as in a
    // loaded photograph.
    EXPECT_EQ((*s)[QStringLiteral("Acquisition Date")], "13/12/2022");
    EXPECT_EQ((*s)[QStringLiteral("Acquisition Time")], "12:40");
    EXPECT_EQ((*s)[QStringLiteral("Acquisition Seconds")], "23");
    EXPECT_EQ((*s)[QStringLiteral("Binning Factor")], "2");
}

TEST(ClickInfoForImage, StructureAndPhotographFullKeys)
{
    sIASetupInfo setup;
    setup.m_iSystemMode = 2;
    setup.m_fStageDistance = 1.5f;
    setup.m_dImagingAngle = 90;
    setup.m_bSideViewMirror = true;
    CPLClickInfo record;
    ASSERT_EQ(record.addTiffImageSection("s.tif", HXS_IMAGE_STRUCTURE, &setup, true), HXS_NO_PROBLEM);
    ASSERT_EQ(record.addTiffImageSection("p.tif", HXS_IMAGE_PHOTOGRAPHIC, &setup, true), HXS_NO_PROBLEM);
    CPLSection* s = record["structure image"];
    EXPECT_EQ(keysOf(s), kCommon + QStringList({"Imaging Angle", "Binning Factor", "Image Units", "f Number",
                                                "Field of View", "Filter Position", "Emission filter",
                                                "Exposure Time Sec", "Object radius", "Subject size",
                                                "MV stage distance", "Structured Light Little L",
                                                "Structure frequency", "Error Wave"}));
    // Half the stage distance: 1.5 / 2 = 0.75.
    EXPECT_EQ((*s)[QStringLiteral("Object radius")], "0.75");
    EXPECT_EQ((*s)[QStringLiteral("Imaging Angle")], "90");
    EXPECT_EQ((*record["photographic image"])[QStringLiteral("Side View Mirror Enabled")], "Yes");
    // Both sections come from one setup with the mirror on, yet only the photograph records it.
    EXPECT_FALSE(s->isKeyPresent(QStringLiteral("Side View Mirror Enabled")));
}
