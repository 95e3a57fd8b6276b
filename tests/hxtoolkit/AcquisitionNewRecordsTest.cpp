// New acquisition and sequence records: click numbers, standard sections, image sections, the
// camera copy and the graph-control defaults, written and read back; and the extraction of a kinetic
// frame into a single-click dataset in the temporary folder.

#include "AcquisitionTestSupport.h"

#include "hxtoolkit/acquisition/HXNewRecords.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLIASetupInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLPaths.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

using acquisitiontest::makeImage;
using acquisitiontest::makeSection;
using datalibrarytest::LogCapture;

namespace {

// The second fixture of the file builds on this one, so whatever is set up or restored here also
// holds for the kinetic tests.
class AcquisitionNewRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_root.status(), HXS_NO_PROBLEM);
        // The active user supplies the default calibration of the graph controls and the "ABC"
        // prefix expected on extracted click numbers.
        m_user = m_root.activate(QStringLiteral("ABC"));
        ASSERT_NE(m_user, nullptr);
        // The default colour bar is set through static calls and would outlast the test, so it is
        // kept here and put back in TearDown.
        m_savedColorbar = CHXPreference::getDefaultColorBar();
    }
    void TearDown() override { CHXPreference::setDefaultColorBar(m_savedColorbar); }

    // Only builds a path below the temporary root; nothing is created, which lets a test check
    // that a folder does not exist.
    QString folder(const QString& name) const { return QDir(m_root.path()).filePath(name); }

    /// The keys of \a section in order, each with its value.
    static QStringList pairs(CPLSection* section)
    {
        // Keeping the order of the keys lets one comparison cover missing, extra, changed and
        // reordered keys.
        QStringList keys;
        section->getKeyList(&keys);
        QStringList out;
        for (const QString& key : keys)
            out << key + "=" + (*section)[key];
        return out;
    }

    // Returns the name without its trailing comment. The section must exist, because a null
    // pointer is not caught here.
    static QString sectionName(CPLSection* section)
    {
        QString name;
        section->getSectionName(&name, false);
        return name;
    }

    hxtoolkittest::PreferenceRoot m_root;
    // Handed out by the preference root and not deleted by the fixture.
    CPLPreferenceUser* m_user = nullptr;
    SDefaultColorbar m_savedColorbar;
};

TEST_F(AcquisitionNewRecords, CreateNewClickInfo_PrefixAndTime_SavedAndReadBackWithStandardSections)
{
    // The margins of one second on both sides allow for the clock ticking between these readings
    // and the one taken inside the call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CPLClickInfo record;
    ASSERT_EQ(createNewClickInfo(&record, "ABC", false), HXS_NO_PROBLEM);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QString clickNumber;
    record.getClickNumber(&clickNumber);
    // Fatal, since the next line cuts off three characters and parses the rest as a time.
    ASSERT_TRUE(QRegularExpression("^ABC\\d{14}$").match(clickNumber).hasMatch()) << qPrintable(clickNumber);
    const QDateTime stamped = QDateTime::fromString(clickNumber.mid(3), "yyyyMMddHHmmss");
    // The stamp has no milliseconds, so the lower bound is cut to its whole second. With a bound
    // of 12:00:04.700 a stamp of 12:00:04 would otherwise count as too early.
    EXPECT_TRUE(stamped >= before.addMSecs(-before.time().msec()) && stamped <= after) << qPrintable(clickNumber);

    // Neither "new" nor the folder below it exists yet, so saving has to make the whole path.
    ASSERT_EQ(saveNewClickInfo(folder("new/" + clickNumber), &record), HXS_NO_PROBLEM);
    CPLClickInfo loaded;
    ASSERT_EQ(loaded.loadClickInfo(folder("new/" + clickNumber + "/ClickInfo.txt"), false), HXS_NO_PROBLEM);
    QString loadedNumber;
    loaded.getClickNumber(&loadedNumber);
    EXPECT_EQ(loadedNumber, clickNumber);
    // The sections are looked for in the record read back, not in the one in memory, so a standard
    // section that is not written to the file is noticed too.
    for (const QString& key : {PLConstants::CLICKNUMBER_KEY, PLConstants::USERLABELSET_SECTION_KEY,
                               PLConstants::USERINPUT_SECTION_KEY, PLConstants::ANALYSISUSERINPUT_SECTION_KEY})
        EXPECT_TRUE(loaded.isSectionPresent(key)) << qPrintable(key);
    QString type;
    EXPECT_EQ(loaded.getValue(PLConstants::CLICKNUMBER_KEY, PLConstants::CLICKINFOTYPE_KEY, &type), HXS_NO_PROBLEM);
    EXPECT_EQ(type, PLConstants::RAWDATA_VALUE);
    EXPECT_TRUE((*loaded[PLConstants::USERINPUT_SECTION_KEY]).isKeyPresent(PLConstants::USERID_KEY));
}

TEST_F(AcquisitionNewRecords, CreateNewClickInfo_UseAsGivenOrEmpty_ClickNumberRule)
{
    // With the last argument true the text is the whole click number and no time is appended. It
    // must arrive both in the record's number and in the name of its section.
    CPLClickInfo given;
    ASSERT_EQ(createNewClickInfo(&given, "XYZ20200101010101", true), HXS_NO_PROBLEM);
    QString number;
    given.getClickNumber(&number);
    EXPECT_EQ(number, "XYZ20200101010101");
    EXPECT_EQ(sectionName(given[PLConstants::CLICKNUMBER_KEY]), "XYZ20200101010101");

    // An empty prefix used as given is refused by the record: the previous click number stays.
    CPLClickInfo kept;
    kept.setClickNumber("OLD1");
    // The status reports no problem although the number was not changed, so a caller cannot learn
    // of an empty prefix from the return value.
    ASSERT_EQ(createNewClickInfo(&kept, QString(), true), HXS_NO_PROBLEM);
    kept.getClickNumber(&number);
    EXPECT_EQ(number, "OLD1");
}

// Every function must check its record before use and report by status, except the extraction,
// whose only sign of failure is an empty path.
TEST_F(AcquisitionNewRecords, NullRecords_EveryFunction_InvalidPointerAndNothingOnDisk)
{
    sIASetupInfo setup;
    CPLCameraInfo camera;
    EXPECT_EQ(createNewClickInfo(nullptr, "ABC", false), HXS_INVALID_POINTER);
    EXPECT_EQ(addTiffImageSection(nullptr, HXS_IMAGE_LUMINESCENT, "ABC", &setup, false), HXS_INVALID_POINTER);
    EXPECT_EQ(addCameraInfoSection(&camera, nullptr), HXS_INVALID_POINTER);
    EXPECT_EQ(addGraphControlSection(nullptr, HXS_IMAGE_LUMINESCENT), HXS_INVALID_POINTER);
    EXPECT_EQ(createNewSeqInfo(nullptr, {"A1"}), HXS_INVALID_POINTER);
    EXPECT_EQ(saveNewClickInfo(folder("never"), nullptr), HXS_INVALID_POINTER);
    // The null check has to come before the folder is made, or a failed save would leave an empty
    // folder behind.
    EXPECT_FALSE(QFileInfo::exists(folder("never")));
    EXPECT_TRUE(extractKineticClick(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1).isEmpty());

    // An empty folder would put the record at the top of the file system.
    CPLClickInfo record;
    EXPECT_EQ(saveNewClickInfo(QString(), &record), HXS_INVALID_ARGUMENT);
}

// The type alone decides both the section key and the file name, and the two need not resemble
// each other: "darkcharge image" names background.TIF.
TEST_F(AcquisitionNewRecords, AddTiffImageSection_Types_FileNamesAndUserId)
{
    struct Case {
        tag_eimagetype type;
        const char* section;
        const char* file;
    };
    // The fluorescent reference shares photograph.TIF with the photograph. A record that holds
    // both images needs another name for one of them, which the kinetic extraction below takes
    // care of.
    const Case cases[] = {
        {HXS_IMAGE_PHOTOGRAPHIC, "photographic image", "photograph.TIF"},
        {HXS_IMAGE_LUMINESCENT, "luminescent image", "luminescent.TIF"},
        {HXS_IMAGE_READBIAS, "readbias image", "readbias.TIF"},
        {HXS_IMAGE_READSIGMA, "readsigma image", "readsigma.TIF"},
        {HXS_IMAGE_DARKCHARGE, "darkcharge image", "background.TIF"},
        {HXS_IMAGE_READBIASONLY, "readbiasonly image", "readbiasonly.TIF"},
        {HXS_IMAGE_STRUCTURE, "structure image", "structure.TIF"},
        {HXS_IMAGE_FL_BACKGROUND, "fluorescent bkg image", "fluorescentbkg.TIF"},
        {HXS_IMAGE_FL_REFERENCE, "fluorescent reference image", "photograph.TIF"}, // no name of its own
        {HXS_IMAGE_XRAY, "x-ray image", "x-ray.TIF"},
        {HXS_IMAGE_BLEMISH, "Blemish Image", "Blemish.TIF"},
    };
    sIASetupInfo setup;
    for (const Case& c : cases) {
        // A new record for each type, so that the refusal tested at the end of the row can only
        // come from the section added in that row.
        CPLClickInfo record;
        ASSERT_EQ(createNewClickInfo(&record, "ABC", false), HXS_NO_PROBLEM);
        // "QRS" differs from the "ABC" of the click number, so the user ID found afterwards must
        // come from this argument.
        EXPECT_EQ(addTiffImageSection(&record, c.type, "QRS", &setup, false), HXS_NO_PROBLEM) << c.section;
        CPLSection* section = record[c.section];
        ASSERT_NE(section, nullptr) << c.section;
        EXPECT_EQ(sectionName(section), c.file) << c.section;
        EXPECT_EQ((*record[PLConstants::USERINPUT_SECTION_KEY])[PLConstants::USERID_KEY], "QRS") << c.section;
        // A second section of the same type is refused and the record keeps the first.
        EXPECT_EQ(addTiffImageSection(&record, c.type, "QRS", &setup, false), HXS_ALREADY_PRESENT) << c.section;
    }
}

TEST_F(AcquisitionNewRecords, AddCameraInfoSection_CopyOrMissing_StatusAndIndependentCopy)
{
    // The camera starts without sections. That gives the same status as a null camera, and the
    // record must not be left with an empty camera section.
    CPLCameraInfo camera;
    CPLClickInfo record;
    EXPECT_EQ(addCameraInfoSection(&camera, &record), HXS_INVALID_POINTER); // no camera section
    EXPECT_EQ(addCameraInfoSection(nullptr, &record), HXS_INVALID_POINTER);
    EXPECT_FALSE(record.isSectionPresent(PLConstants::CAMERAINFO_SECTION_KEY));

    camera.addSection(makeSection(PLConstants::CAMERAINFO_SECTION_KEY, "IVIS-7",
                                  {{"Camera System Info", "Kaltra Spectral"}, {"CCDmap", "0,5,9,-1"}}));
    ASSERT_EQ(addCameraInfoSection(&camera, &record), HXS_NO_PROBLEM);
    CPLSection* copy = record[PLConstants::CAMERAINFO_SECTION_KEY];
    ASSERT_NE(copy, nullptr);
    // A different address shows that the section was copied and not shared, which would leave two
    // records holding the same object.
    EXPECT_NE(copy, camera[PLConstants::CAMERAINFO_SECTION_KEY]);
    EXPECT_EQ(sectionName(copy), "IVIS-7");
    EXPECT_EQ(pairs(copy), (QStringList{"Camera System Info=Kaltra Spectral", "CCDmap=0,5,9,-1"}));
    // Changing the copy and then reading the source checks that the values are separate too, not
    // just the section objects.
    copy->setValue("CCDmap", QStringLiteral("changed"));
    EXPECT_EQ((*camera[PLConstants::CAMERAINFO_SECTION_KEY])["CCDmap"], "0,5,9,-1");

    // A record that has the section keeps its own.
    EXPECT_EQ(addCameraInfoSection(&camera, &record), HXS_NO_PROBLEM);
    // The text "changed" marks the record's own section: copying again would have brought back
    // "0,5,9,-1". The call still reports no problem, so that status does not prove that a copy was
    // made.
    EXPECT_EQ((*record[PLConstants::CAMERAINFO_SECTION_KEY])["CCDmap"], "changed");
}

TEST_F(AcquisitionNewRecords, AddGraphControlSection_TypesAndSubtypes_DefaultsAndColourTables)
{
    SDefaultColorbar colorbar;
    // The two tables differ in both colour and direction, so a mix-up between the luminescent and
    // the fluorescent setting shows in each row that uses one of them.
    colorbar.m_nLuminTableType = 1; // Rainbow, reversed
    colorbar.m_bLuminTableReverse = true;
    colorbar.m_nFluorTableType = 2; // YellowHot, not reversed
    colorbar.m_bFluorTableReverse = false;
    CHXPreference::setDefaultColorBar(colorbar);
    // Any text other than "counts" serves here, because it has to be told apart from the
    // calibration of the photograph types.
    m_user->setDefaultCalibration("Radiance (Photons)");

    // These ten keys open the section for every type, in this order. The luminescent and overlay
    // types append seven more, which gives the 17 in the table.
    const QStringList photoKeys{"Overlay", "Reversed", "Color Table", "ColorTableIsLog", "Intensity Calibration",
                                "Calibration Value Per Count", "Brightness", "Gamma", "Alpha Blend", "Rotation"};
    struct Case {
        const char* what;
        tag_eimagetype type;
        const char* subtype; ///< "Image Subtype" of the luminescent section; null: no luminescent section
        const char* overlay;
        const char* table;
        const char* reversed;
        int keys;
    };
    // The table follows the subtype of the luminescent section, not the type alone: a photograph
    // turns from Grays to YellowHot in a fluorescent record, with the subtype matched regardless
    // of case. An overlay without that section has no subtype to go by and falls back to Grays.
    const Case cases[] = {
        {"plain photograph", HXS_IMAGE_PHOTOGRAPHIC, "Luminescent", "Photograph", "Grays", "0", 10},
        {"fluorescent photograph", HXS_IMAGE_PHOTOGRAPHIC, "fLUORESCENT", "Photograph", "YellowHot", "0", 10},
        {"plain x-ray", HXS_IMAGE_XRAY, nullptr, "X-Ray", "Grays", "0", 10},
        {"luminescent", HXS_IMAGE_LUMINESCENT, "Luminescent", "Luminescent", "Rainbow", "1", 17},
        {"fluorescent", HXS_IMAGE_LUMINESCENT, "Fluorescent", "Luminescent", "YellowHot", "0", 17},
        {"overlay without luminescent section", HXS_IMAGE_OVERLAY, nullptr, "Overlay", "Grays", "0", 17},
        {"overlay of a luminescent record", HXS_IMAGE_OVERLAY, "Luminescent", "Overlay", "Rainbow", "1", 17},
    };
    for (const Case& c : cases) {
        // The record gets only the luminescent section, and only if the row has a subtype, so
        // nothing else can influence the choice of table.
        CPLClickInfo record;
        if (c.subtype)
            record.addSection(makeSection("luminescent image", "luminescent.TIF", {{"Image Subtype", c.subtype}}));
        ASSERT_EQ(addGraphControlSection(&record, c.type), HXS_NO_PROBLEM) << c.what;
        CPLSection* graph = record[PLConstants::GRAPHCONTROLS_SECTION_KEY];
        ASSERT_NE(graph, nullptr) << c.what;
        QStringList keys;
        graph->getKeyList(&keys);
        // Fatal, so that the checks by position below work on a list of the expected length.
        ASSERT_EQ(keys.size(), c.keys) << c.what;
        EXPECT_EQ(keys.mid(0, 10), photoKeys) << c.what;
        EXPECT_EQ((*graph)["Overlay"], c.overlay) << c.what;
        EXPECT_EQ((*graph)["Color Table"], c.table) << c.what;
        EXPECT_EQ((*graph)["Reversed"], c.reversed) << c.what;
        EXPECT_EQ((*graph)["Gamma"], "1.5") << c.what;
        // The key count separates the two groups: types with 17 keys take the calibration of the
        // user, those with 10 stay at "counts".
        const bool luminescent = c.keys == 17;
        EXPECT_EQ((*graph)["Intensity Calibration"], luminescent ? "Radiance (Photons)" : "counts") << c.what;
        if (luminescent) {
            EXPECT_EQ(keys.last(), "Raw Color Table Max") << c.what;
            // The limits start as -1, the same placeholder that the kinetic extraction later
            // replaces with the range of the image.
            EXPECT_EQ((*graph)["Color Table Min"], "-1") << c.what;
        }
    }
}

TEST_F(AcquisitionNewRecords, AddGraphControlSection_OtherTypeOrOddPreference_StatusOrDefaultTable)
{
    CPLClickInfo record;
    EXPECT_EQ(addGraphControlSection(&record, HXS_IMAGE_READBIAS), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(addGraphControlSection(&record, HXS_IMAGE_FL_REFERENCE), HXS_UNKNOWN_ERROR);
    // Starts at -1 so that a call that leaves the variable alone cannot pass for a count of 0. A
    // refused type must not leave a half-filled section behind.
    int count = -1;
    record.getSectionCount(&count);
    EXPECT_EQ(count, 0);

    // A colour-table number outside the list (from a hand-edited preference) gives the default table.
    SDefaultColorbar colorbar;
    // The number is used to pick from a list, so one beyond its end must be caught before the
    // lookup.
    colorbar.m_nLuminTableType = 42;
    CHXPreference::setDefaultColorBar(colorbar);
    // The same record can be used again because the refused calls above added nothing to it.
    ASSERT_EQ(addGraphControlSection(&record, HXS_IMAGE_LUMINESCENT), HXS_NO_PROBLEM);
    EXPECT_EQ((*record[PLConstants::GRAPHCONTROLS_SECTION_KEY])["Color Table"], "Rainbow");

    // Without an active user the calibration stays "counts".
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
    // A separate record, since the first one already has its graph controls. The overlay is a type
    // that takes the calibration of the user, so "counts" here is due to the missing user.
    CPLClickInfo other;
    ASSERT_EQ(addGraphControlSection(&other, HXS_IMAGE_OVERLAY), HXS_NO_PROBLEM);
    EXPECT_EQ((*other[PLConstants::GRAPHCONTROLS_SECTION_KEY])["Intensity Calibration"], "counts");
}

TEST_F(AcquisitionNewRecords, CreateNewSeqInfo_ClickNumbers_SavedAndReadBack)
{
    CPLSequenceInfo sequence;
    // A number already in the sequence must be replaced by the given list and not stay in front of
    // it.
    sequence.addClickNumber("OLD20200101000000");
    const QStringList clicks{"ABC20240305090702", "ABC20240305091500", "ABC20240305092011"};
    ASSERT_EQ(createNewSeqInfo(&sequence, clicks), HXS_NO_PROBLEM);
    EXPECT_EQ(sequence.getClickNumberList(), clicks);
    EXPECT_TRUE(sequence.isSectionPresent(PLConstants::SEQUENCEINFO_KEY));
    EXPECT_TRUE(sequence.isSectionPresent(PLConstants::USERLABELSET_SECTION_KEY));

    const QString path = folder("SEQ1/SequenceInfo.txt");
    // The folder is made first so that the save has a place to write to.
    QDir().mkpath(folder("SEQ1"));
    ASSERT_EQ(sequence.saveFile(path), HXS_NO_PROBLEM);
    CPLSequenceInfo loaded;
    ASSERT_EQ(loaded.loadFile(path), HXS_NO_PROBLEM);
    // The order is part of the check, because the lists are compared element by element.
    EXPECT_EQ(loaded.getClickNumberList(), clicks);
    EXPECT_TRUE(loaded.isSectionPresent(PLConstants::SEQUENCEINFO_KEY));
    EXPECT_TRUE(loaded.isSectionPresent(PLConstants::SEQUENCEINFO_USERINPUT_KEY));
}

// ---------------------------------------------------------------------------------------------
// Kinetic extraction

class AcquisitionKineticClick : public AcquisitionNewRecords {
protected:
    /// The record of a kinetic acquisition with every section the extraction looks at.
    static void fillKineticRecord(CPLClickInfo& record)
    {
        // The prefix "SRC" differs from the active user "ABC", so the old number, kept as the
        // origin of the frame, and the new one cannot be confused.
        record.setClickNumber("SRC20240101120000");
        record.addSection(makeSection("ClickNumber", "SRC20240101120000", {{"ClickInfoType", "Kinetic"}}));
        record.addSection(makeSection("Kinetic Info", "", {{"Total Frames", "40"}}));
        record.addSection(makeSection("photographic image", "photograph.TIF", {{"Exposure Time", "0.2 sec"}}));
        record.addSection(makeSection("luminescent image", "luminescent.TIF",
                                      {{"Luminescent Exposure (Seconds)", "2"}, {"Binning Factor", "4"}}));
        record.addSection(makeSection("darkcharge image", "background.TIF", {{"Binning Factor", "4"}}));
        record.addSection(makeSection("readbiasonly image", "readbiasonly.TIF", {}));
        record.addSection(makeSection("fluorescent bkg image", "fluorescentbkg.TIF", {}));
        record.addSection(makeSection("fluorescent reference image", "flreference.TIF", {}));
        // All four limits are -1 here, so any other value found later was written by the
        // extraction.
        record.addSection(makeSection("Graph Controls", "",
                                      {{"Color Table Min", "-1"}, {"Color Table Max", "-1"},
                                       {"Raw Color Table Min", "-1"}, {"Raw Color Table Max", "-1"}}));
    }
    // This folder lies under the company folder and has a fixed name, so successive extractions
    // meet the files of earlier ones there.
    static QString temporaryFolder() { return hxformats::companyFolder() + "/W9TempFolder"; }
    // Lists plain files in name order and leaves out folders, so a leftover subfolder has to be
    // checked by itself. A folder that does not exist gives an empty list.
    static QStringList filesIn(const QString& path) { return QDir(path).entryList(QDir::Files, QDir::Name); }
};

TEST_F(AcquisitionKineticClick, Extract_FrameCounts_SectionsKeysAndFiles)
{
    struct Case {
        int frames;
        bool readBiasOnlyGiven;
        QStringList sections; ///< image sections left, in list order
        QStringList files;
        const char* operation;
        const char* exposure;
    };
    // A single frame keeps the background and read-bias sections, but read-bias-only stays only if
    // its image was given. The dark-charge section stays without a file, as no image is passed for
    // it. Accumulated frames keep just the photograph and the luminescent image even though the
    // others are given, and the exposure grows to 10 x 2 = 20.
    const Case cases[] = {
        {1, false,
         {"photographic image", "luminescent image", "darkcharge image", "fluorescent bkg image"},
         {"ClickInfo.txt", "fluorescentbkg.TIF", "luminescent.TIF", "photograph.TIF"}, "SingleClick", "2"},
        {1, true,
         {"photographic image", "luminescent image", "darkcharge image", "readbiasonly image", "fluorescent bkg image"},
         {"ClickInfo.txt", "fluorescentbkg.TIF", "luminescent.TIF", "photograph.TIF", "readbiasonly.TIF"},
         "SingleClick", "2"},
        {10, true, {"photographic image", "luminescent image"},
         {"ClickInfo.txt", "luminescent.TIF", "photograph.TIF"}, "Accumulated", "20"},
    };
    // Asking for the sections in this fixed order makes the result comparable with the table,
    // whatever their order in the file.
    const QStringList imageSections{"photographic image", "luminescent image", "readbias image", "readsigma image",
                                    "darkcharge image", "readbiasonly image", "reference image", "structure image",
                                    "fluorescent bkg image", "fluorescent reference image", "x-ray image"};
    // Twelve pixels counting up from 100 give a data range of 100 to 111.
    CILImage luminescent = makeImage(4, 3, 100);
    // The display limits lie inside the data range and hold fractions, so the colour-table limits,
    // taken from the palette, can be told from the raw ones, taken from the pixels.
    luminescent.getPalette()->SetImageMinMax(105.5, 110.25);
    CILImage photograph = makeImage(4, 3, 7);
    CILImage readBiasOnly = makeImage(4, 3, 500);
    CILImage background = makeImage(4, 3, 600);

    for (const Case& c : cases) {
        CPLClickInfo record;
        fillKineticRecord(record);
        // No reference image is passed, which is why the fluorescent reference section of the
        // source is missing from every expected list.
        const QString path = extractKineticClick(&record, &luminescent, &photograph,
                                                 c.readBiasOnlyGiven ? &readBiasOnly : nullptr, nullptr, &background,
                                                 c.frames);
        ASSERT_EQ(path, temporaryFolder() + "/ClickInfo.txt") << c.frames;
        // The rows share one folder, so this also checks the clean-up: readbiasonly.TIF of the
        // second row must be gone after the third.
        EXPECT_EQ(filesIn(temporaryFolder()), c.files) << c.frames;

        CPLClickInfo loaded;
        ASSERT_EQ(loaded.loadClickInfo(path, false), HXS_NO_PROBLEM);
        QStringList left;
        for (const QString& key : imageSections) {
            if (loaded.isSectionPresent(key))
                left << key;
        }
        EXPECT_EQ(left, c.sections) << c.frames;
        EXPECT_FALSE(loaded.isSectionPresent("Kinetic Info"));
        QString clickNumber;
        loaded.getClickNumber(&clickNumber);
        // The prefix comes from the active user, not from the "SRC" of the source record.
        EXPECT_TRUE(QRegularExpression("^ABC\\d{14}$").match(clickNumber).hasMatch()) << qPrintable(clickNumber);
        EXPECT_EQ(sectionName(loaded["ClickNumber"]), clickNumber);
        EXPECT_EQ((*loaded["ClickNumber"])["ClickInfoType"], "RawData");

        CPLSection* lumin = loaded["luminescent image"];
        EXPECT_EQ((*lumin)["Kinetic Operation"], c.operation) << c.frames;
        EXPECT_EQ((*lumin)["Kinetic ClickNumber"], "SRC20240101120000");
        EXPECT_EQ((*lumin)["Luminescent Exposure (Seconds)"], c.exposure) << c.frames;
        // A missing key reads as empty text, which is what a single frame is expected to give; ten
        // frames give "10".
        EXPECT_EQ((*lumin)["Total Frames Accumulated"], c.frames > 1 ? QString::number(c.frames) : QString());

        CPLSection* graph = loaded["Graph Controls"];
        EXPECT_DOUBLE_EQ((*graph)["Color Table Min"].toDouble(), 105.5);
        EXPECT_DOUBLE_EQ((*graph)["Color Table Max"].toDouble(), 110.25);
        EXPECT_DOUBLE_EQ((*graph)["Raw Color Table Min"].toDouble(), 100.0);
        EXPECT_DOUBLE_EQ((*graph)["Raw Color Table Max"].toDouble(), 111.0);

        // The written images load back as they were given.
        CILImage back;
        // Fatal, since the checks below read from the loaded image.
        ASSERT_TRUE(back.LoadFromTIFFFile((temporaryFolder() + "/luminescent.TIF")));
        EXPECT_EQ(back.getWidth(), 4);
        EXPECT_EQ(back.Min(), 100.0);
        EXPECT_EQ(back.Max(), 111.0);
    }
}

TEST_F(AcquisitionKineticClick, Extract_Twice_EarlierFilesRemoved)
{
    CILImage luminescent = makeImage(2, 2, 1);
    CILImage readBiasOnly = makeImage(2, 2, 9);
    CPLClickInfo first;
    fillKineticRecord(first);
    // The photograph section of the source has no image here, and the extraction still succeeds:
    // only images that were given are written.
    ASSERT_FALSE(extractKineticClick(&first, &luminescent, nullptr, &readBiasOnly, nullptr, nullptr, 1).isEmpty());
    // A file in a subfolder, so that a clean-up that removes only the plain files of the folder
    // would leave it behind.
    hxtest::writeFile(temporaryFolder() + "/stray/left.txt", "x");
    EXPECT_EQ(filesIn(temporaryFolder()), (QStringList{"ClickInfo.txt", "luminescent.TIF", "readbiasonly.TIF"}));

    CPLClickInfo second;
    fillKineticRecord(second);
    // Neither a read-bias-only image nor a single frame this time, so a readbiasonly.TIF found
    // afterwards could only be left over from the first call.
    ASSERT_FALSE(extractKineticClick(&second, &luminescent, nullptr, nullptr, nullptr, nullptr, 5).isEmpty());
    EXPECT_EQ(filesIn(temporaryFolder()), (QStringList{"ClickInfo.txt", "luminescent.TIF"}));
    EXPECT_FALSE(QFileInfo::exists(temporaryFolder() + "/stray"));
}

// A kinetic record need not name its images (they are frames of its DICOM file): each unnamed
// section whose image is written is named as a new record names that image (a comment after the
// name kept), the fluorescent reference by a name of its own beside the photograph, and the new
// record names the files written, so that they load back.
TEST_F(AcquisitionKineticClick, Extract_UnnamedSections_NamedByTheirImageTypeAndWritten)
{
    // Each image starts at a value of its own, so the smallest pixel of a file tells which image
    // was written into it.
    CILImage luminescent = makeImage(4, 3, 100);
    CILImage photograph = makeImage(4, 3, 7);
    CILImage readBiasOnly = makeImage(4, 3, 500);
    CILImage background = makeImage(4, 3, 600);
    CILImage reference = makeImage(4, 3, 900);
    // An empty name, one of blanks and one that is only a comment all count as unnamed. The
    // reference must not get the photograph.TIF that addTiffImageSection would give it, or one
    // image would overwrite the other.
    const struct {
        const char* section;
        const char* name; ///< the section's name in the kinetic record
        const char* file;
        const char* written; ///< the section's name in the new record
        double first;        ///< the first pixel of the image given for it
    } sections[] = {
        {"photographic image", "", "photograph.TIF", "photograph.TIF", 7},
        {"luminescent image", "", "luminescent.TIF", "luminescent.TIF", 100},
        {"readbiasonly image", "  ", "readbiasonly.TIF", "readbiasonly.TIF", 500},
        {"fluorescent bkg image", "# from the stream", "fluorescentbkg.TIF", "fluorescentbkg.TIF # from the stream",
         600},
        {"fluorescent reference image", "", "fluorescentreference.tif", "fluorescentreference.tif", 900},
    };
    CPLClickInfo record;
    fillKineticRecord(record);
    for (const auto& s : sections)
        record[s.section]->setSectionName(s.name);
    // Started before the call, so that the messages logged during the extraction can be printed if
    // it fails.
    LogCapture log;
    const QString path =
        extractKineticClick(&record, &luminescent, &photograph, &readBiasOnly, &reference, &background, 1);
    ASSERT_EQ(path, temporaryFolder() + "/ClickInfo.txt") << log.messages().join('\n').toStdString();
    EXPECT_EQ(filesIn(temporaryFolder()),
              (QStringList{"ClickInfo.txt", "fluorescentbkg.TIF", "fluorescentreference.tif", "luminescent.TIF",
                           "photograph.TIF", "readbiasonly.TIF"}));

    CPLClickInfo loaded;
    ASSERT_EQ(loaded.loadClickInfo(path, false), HXS_NO_PROBLEM);
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        ASSERT_TRUE(loaded.isSectionPresent(s.section));
        QString raw, name;
        // The section name is read both ways: true gives the whole text with its comment, false
        // gives the part that serves as file name.
        loaded[s.section]->getSectionName(&raw, true);
        loaded[s.section]->getSectionName(&name, false);
        EXPECT_EQ(raw, s.written);
        EXPECT_EQ(name, s.file);
        // The file named holds the image given for its section.
        CILImage back;
        ASSERT_TRUE(back.LoadFromTIFFFile(temporaryFolder() + "/" + name));
        // The pixels count upward from the first one, so the minimum is the starting value of the
        // image given for this section.
        EXPECT_EQ(back.Min(), s.first);
    }
}

// An image whose name is no file name is not written, and the new dataset, which would lack it, is
// not made: no record, the failure logged.
TEST_F(AcquisitionKineticClick, Extract_SectionNameNotAFileName_NothingOutsideTheFolderAndNoDataset)
{
    CILImage luminescent = makeImage(2, 2, 1);
    CILImage photograph = makeImage(2, 2, 3);
    // The three names climb out of the folder, point into a subfolder and name the parent folder
    // itself. A name with a path in it is refused whole, not shortened to its last part.
    for (const char* name : {"../escaped.TIF", "sub/photo.TIF", ".."}) {
        CPLClickInfo record;
        fillKineticRecord(record);
        record["photographic image"]->setSectionName(name);
        // A new capture for each name keeps the messages of one round from satisfying the checks
        // of the next.
        LogCapture log;
        const QString path = extractKineticClick(&record, &luminescent, &photograph, nullptr, nullptr, nullptr, 1);
        EXPECT_TRUE(path.isEmpty()) << name;
        EXPECT_FALSE(filesIn(temporaryFolder()).contains(QStringLiteral("ClickInfo.txt"))) << name;
        EXPECT_EQ(log.typeOf("Unable to write the new dataset into the temporary folder - process aborted."), 3) << name;
        // From the temporary folder "../escaped.TIF" leads one level up into the company folder,
        // so that is where a file written by mistake would appear.
        EXPECT_FALSE(QFileInfo::exists(hxformats::companyFolder() + "/escaped.TIF")) << name;
        // Two messages are expected: one names the refused image, the other reports that the
        // dataset was given up because of it.
        EXPECT_EQ(log.typeOf(QString("The image name '%1' of the new dataset is not a file name; the image is not "
                                     "written.")
                                 .arg(name)),
                  2)
            << name;
    }
}

TEST_F(AcquisitionKineticClick, Extract_ImageCannotBeWritten_NoRecordAndErrorLogged)
{
    CILImage noPixels; // an image without pixels cannot be written
    CPLClickInfo record;
    fillKineticRecord(record);
    LogCapture log;
    // The luminescent image is the only one given, so the failure must come from writing it.
    EXPECT_TRUE(extractKineticClick(&record, &noPixels, nullptr, nullptr, nullptr, nullptr, 1).isEmpty());
    EXPECT_EQ(log.typeOf("Unable to write the new dataset into the temporary folder - process aborted."), 3);
    // The record must not be left in the folder once an image has failed, or it would name a file
    // that is not there.
    EXPECT_FALSE(QFileInfo::exists(temporaryFolder() + "/ClickInfo.txt"));
}

TEST_F(AcquisitionKineticClick, Extract_TemporaryFolderCannotBeMade_ErrorBoxLogAndNothingWritten)
{
    // A file where the temporary folder should be: the folder can be neither made nor found.
    const QString blocker = temporaryFolder();
    // A plain file under the folder's name makes creating the folder fail without depending on
    // access rights.
    hxtest::writeFile(blocker, "not a folder");
    LogCapture log;
    // Taken after the blocker was written, so the blocker is part of the list, and an equal list
    // afterwards means that nothing was added or removed.
    const QStringList before = QDir(hxformats::companyFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    CILImage luminescent = makeImage(2, 2, 1);
    CPLClickInfo record;
    fillKineticRecord(record);
    QString boxText;
    // Has to be set up before the extraction, because a modal box holds up the call until it is
    // closed. The handler stores the text and presses OK, which lets the call return.
    hxtoolkittest::whenModalShown([&boxText](QWidget* w) {
        // A window of another kind is left alone and the text stays empty, so the comparison below
        // would fail.
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxText = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    EXPECT_TRUE(extractKineticClick(&record, &luminescent, nullptr, nullptr, nullptr, nullptr, 1).isEmpty());
    EXPECT_EQ(boxText, "Unable to create a temporary folder for new dataset - process aborted!");
    // The logged text ends in a full stop and the text of the box in an exclamation mark, so the
    // two are checked separately.
    EXPECT_EQ(log.typeOf("Unable to create a temporary folder for new dataset - process aborted."), 16);
    // The clean-up before an extraction must not delete or replace a file that merely has the
    // folder's name.
    EXPECT_EQ(hxtest::readFile(blocker), QByteArray("not a folder"));
    EXPECT_EQ(QDir(hxformats::companyFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The record already carries its new click number; its sections are untouched.
    QString clickNumber;
    // The number is changed before the folder is made, so a caller whose extraction failed holds a
    // record that no longer carries its source number.
    record.getClickNumber(&clickNumber);
    EXPECT_TRUE(clickNumber.startsWith("ABC"));
    EXPECT_TRUE(record.isSectionPresent("Kinetic Info"));
}

} // namespace
