// The rules of the data windows that need no window, from tables of cases: name and unit maps,
// slider scales, kinetic numbering, the peak filter, file-name fix-ups, the unit list, label
// texts, the "Kinetic Info" arithmetic and the recent-file entry.

#include "hxcore/windows/HXSWindowRules.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <ctime>

using namespace HXSWindowRules;

// Names are compared whole and without case: "Luminescent C" is unknown although it begins with a
// known name. Several names can share a type, as "fluorescent" and "Luminescent" both give 1.
// Unknown text gives -1, since 0 is a real type.
TEST(WindowRules, MapTextToImageType_NamesAndAliases_GiveTypes)
{
    const struct {
        const char* text;
        int type;
    } cases[] = {{"Photograph", 0},    {"photograph", 0}, {"TRANSMISSION", 9}, {"Transmission", 9},
                 {"fluorescent", 1},   {"Luminescent", 1}, {"fl reference", 9}, {"Photo Mask", 16},
                 {"Overlay", 13},      {"3D View", -1},    {"", -1},            {"Luminescent C", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(mapTextToImageType(QString::fromLatin1(c.text)), c.type) << c.text;
}

// Unit 3 answers to both "Efficiency" and "NTF Efficiency", the two labels unitBoxEntries can put
// on its fourth entry, so either one maps back. "Radiance" without "(Photons)" is not an alias and
// gives -1.
TEST(WindowRules, MapTextToUnitType_NamesAndAliases_GiveUnits)
{
    const struct {
        const char* text;
        int unit;
    } cases[] = {{"ntf efficiency", 3}, {"NTF Efficiency", 3}, {"efficiency", 3}, {"Radiance", -1},
                 {"radiance (photons)", 1}, {"Counts", 0}, {"Radiant Efficiency", 2}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(mapTextToUnitType(QString::fromLatin1(c.text)), c.unit) << c.text;
    // The 3D view has a map of its own: the image-type map answers -1 for it, and this one answers
    // -1 for image types.
    EXPECT_EQ(mapTextTo3DVizType(QStringLiteral("3d view")), 0);
    EXPECT_EQ(mapTextTo3DVizType(QStringLiteral("Overlay")), -1);
}

TEST(WindowRules, DisplayBoxEntries_FixedOrderWithSubstitutions)
{
    // Background wins over bias, and kinds 2, 3, 10 and 11 never show.
    const QList<SDisplayEntry> lst =
        displayBoxEntries({0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 17}, /*fluorescent*/ true, /*trans*/ true);
    QStringList texts;
    for (const SDisplayEntry& e : lst)
        texts << e.strText;
    // The fluorescent flag changes the label of type 1, which reads "Luminescent" in the call
    // below where the flag is off.
    EXPECT_EQ(texts, QStringList({"Overlay", "Photograph", "X-Ray", "Fluorescent", "Background", "Transmission"}));

    // The kinds are passed as 5, 1 and come back as 1, 5, so the order is the box's and not the
    // caller's. Without a background image in the list, the bias gets its entry.
    const QList<SDisplayEntry> bias = displayBoxEntries({5, 1}, false, false);
    // Stops here on a wrong count, since at() must not be called past the end of a list.
    ASSERT_EQ(bias.count(), 2);
    EXPECT_EQ(bias.at(0).strText, QStringLiteral("Luminescent"));
    EXPECT_EQ(bias.at(1).strText, QStringLiteral("Bias"));
    EXPECT_EQ(bias.at(1).nType, 5);
}

// A text matches an item when both are names of the same image type: "luminescent" finds
// "Fluorescent" at 2 through type 1, and "FL Reference" finds "Transmission" at 3 through type 9.
// The result is a position in the given list, or -1 when the list has no such item.
TEST(WindowRules, MapTextToIndex_FindsAliasesWithoutCase)
{
    const QStringList items = {"Overlay", "Photograph", "Fluorescent", "Transmission"};
    EXPECT_EQ(mapTextToIndex(items, QStringLiteral("luminescent")), 2);
    EXPECT_EQ(mapTextToIndex(items, QStringLiteral("FL Reference")), 3);
    EXPECT_EQ(mapTextToIndex(items, QStringLiteral("photograph")), 1);
    EXPECT_EQ(mapTextToIndex(items, QStringLiteral("X-Ray")), -1);
    EXPECT_EQ(mapTextToIndex({}, QStringLiteral("Overlay")), -1);
}

TEST(WindowRules, OfferedUnits_ByDatasetKind)
{
    struct Case {
        const char* name;
        SUnitListInput in;
        int units;
        bool noNDFactor;
        bool fallsBack;
    };
    // Each input below is a copy of an earlier one with a field or two changed, so the order of
    // these blocks matters and a change to transPower reaches nearly all the cases after it.
    SUnitListInput plain;
    SUnitListInput transPower;
    transPower.bFluorescent = true;
    transPower.bTransFluorescent = true;
    transPower.dIlluminationPower = 3.5;
    SUnitListInput transNoPower = transPower;
    // Zero power takes Radiant Efficiency away: the count falls from 3 to 2, leaving Counts and
    // Radiance.
    transNoPower.dIlluminationPower = 0.0;
    // A reference image together with a positive ND factor adds the fourth unit.
    SUnitListInput withRef = transPower;
    withRef.bFLReferencePresent = true;
    withRef.dNDFactor = 0.25;
    // With a reference but no usable ND factor the count drops to 2, not 3, even though the
    // illumination power is still 3.5. The efficiency unit selected here is then no longer on
    // offer, so the result also asks for a fallback.
    SUnitListInput noND = withRef;
    noND.dNDFactor = -1.0;
    noND.nCurrentUnit = 3;
    // Radiance is still among the two units left, so the missing factor is reported but the
    // selection can stay.
    SUnitListInput noNDRadiance = noND;
    noNDRadiance.nCurrentUnit = 1;
    // Image math results skip the ND factor check. In both math cases the count is the current
    // unit plus one: unit 3 gives 4 entries and unit 2 gives 3, which keeps the current unit in
    // the list.
    SUnitListInput noNDMath = noND;
    noNDMath.bImageMathResult = true;
    SUnitListInput mathUnit2;
    mathUnit2.bFluorescent = true;
    mathUnit2.bImageMathResult = true;
    mathUnit2.nCurrentUnit = 2;
    const Case cases[] = {{"luminescent", plain, 2, false, false},
                          {"trans-fluorescent with power", transPower, 3, false, false},
                          {"trans-fluorescent without power", transNoPower, 2, false, false},
                          {"reference and ND factor", withRef, 4, false, false},
                          {"no ND factor, efficiency", noND, 2, true, true},
                          {"no ND factor, radiance", noNDRadiance, 2, true, false},
                          {"no ND factor, image math", noNDMath, 4, false, false},
                          {"image math radiant efficiency", mathUnit2, 3, false, false}};
    for (const Case& c : cases) {
        const SUnitListResult r = offeredUnits(c.in);
        EXPECT_EQ(r.nUnits, c.units) << c.name;
        EXPECT_EQ(r.bNoNDFactor, c.noNDFactor) << c.name;
        EXPECT_EQ(r.bEfficiencyFallsBack, c.fallsBack) << c.name;
    }
    // The count from offeredUnits takes that many entries from the front, so a unit's number is
    // also its row. The flag picks the name of the fourth entry.
    EXPECT_EQ(unitBoxEntries(4, true),
              QStringList({"Counts", "Radiance (Photons)", "Radiant Efficiency", "NTF Efficiency"}));
    EXPECT_EQ(unitBoxEntries(4, false).last(), QStringLiteral("Efficiency"));
    EXPECT_EQ(unitBoxEntries(3, true), QStringList({"Counts", "Radiance (Photons)", "Radiant Efficiency"}));
}

TEST(WindowRules, OverlayMenus_BackgroundLeavesForegroundOut)
{
    // The last argument of foregroundMenuEntries is the entry now used as background. It is
    // matched without case, so "x-ray" removes "X-Ray", and one image cannot be chosen for both
    // layers.
    EXPECT_EQ(backgroundMenuEntries(true, true), QStringList({"Photograph", "X-Ray"}));
    EXPECT_EQ(foregroundMenuEntries(true, true, true, false, false, false, QStringLiteral("Photograph")),
              QStringList({"Luminescent", "X-Ray"}));
    EXPECT_EQ(foregroundMenuEntries(true, true, true, true, true, true, QStringLiteral("x-ray")),
              QStringList({"Fluorescent", "Photograph", "Transmission"}));
    // Without an X-ray image or a trans-illumination source only one entry is left.
    EXPECT_EQ(foregroundMenuEntries(true, true, false, true, false, false, QStringLiteral("Photograph")),
              QStringList({"Luminescent"}));
}

TEST(WindowRules, SliderScales_ThresholdFloorOpacityAndEmptyRanges)
{
    // Range 0..200: threshold 25 sits at slider 12; slider 50 is threshold 100; floor slider 10
    // is 20.
    EXPECT_EQ(sliderFromValue(25.0, 0.0, 200.0, Precision::Single), 12);
    EXPECT_DOUBLE_EQ(valueFromSlider(50, 0.0, 200.0, Precision::Single), 100.0);
    EXPECT_DOUBLE_EQ(valueFromSlider(10, 0.0, 200.0, Precision::Single), 20.0);
    EXPECT_EQ(sliderFromValue(20.0, 0.0, 200.0, Precision::Double), 10);
    // An empty range never divides.
    EXPECT_EQ(sliderFromValue(5.0, 7.0, 7.0, Precision::Single), 0);
    EXPECT_EQ(sliderFromValue(5.0, 7.0, 7.0, Precision::Double), 0);
    EXPECT_DOUBLE_EQ(valueFromSlider(40, 7.0, 7.0, Precision::Double), 7.0);
    // A maximum of 0 would be a division by zero as well; the answer is 0.
    EXPECT_EQ(percentOfMaximum(20.0, 0.0), 0);
    EXPECT_EQ(percentOfMaximum(20.0, 200.0), 10);
    // Opacities: 0 gives 0, 50 of 0..100 gives 0.5, an empty slider range gives 0.
    EXPECT_FLOAT_EQ(sliderFraction(0, 0, 100, true), 0.0f);
    EXPECT_FLOAT_EQ(sliderFraction(50, 0, 100, true), 0.5f);
    EXPECT_FLOAT_EQ(sliderFraction(30, 0, 100), 0.3f);
    EXPECT_FLOAT_EQ(sliderFraction(30, 100, 100), 0.0f);
}

// In overlay mode a time point covers two consecutive frames of the stream, counted from 1: point
// 3 is frames 5 and 6, so points 3 to 7 span 5 to 14. An odd stream ends halfway through its last
// point: point 10 of 19 frames would end at 20 and is cut to 19.
TEST(WindowRules, KineticSpan_PlainAndOverlayRules)
{
    EXPECT_EQ(kineticSpan(3, 7, false, 20), qMakePair(3, 7));
    // Overlay: 2l - 1 and 2u - c, c = 1 only when 2u passes the stream's end.
    EXPECT_EQ(kineticSpan(3, 7, true, 20), qMakePair(5, 14));
    EXPECT_EQ(kineticSpan(1, 10, true, 20), qMakePair(1, 20));
    EXPECT_EQ(kineticSpan(1, 10, true, 19), qMakePair(1, 19));
    // Gives the first frame of the pair, the same 2n - 1 as the lower end of the span.
    EXPECT_EQ(streamFrameOfTimePoint(3, true), 5);
    EXPECT_EQ(streamFrameOfTimePoint(3, false), 3);
}

TEST(WindowRules, KineticFrameTime_SavedStartShiftsTheAxis)
{
    // The saved start is added to the frame index before scaling by the period in milliseconds: (0
    // + 100) * 33 ms is 3.3 s.
    EXPECT_FLOAT_EQ(kineticFrameTime(0, 100, 33), 3.3f);
    EXPECT_FLOAT_EQ(kineticFrameTime(4, 0, 50), 0.2f);
    EXPECT_FLOAT_EQ(kineticTimePointTime(1, true, 0, 40), 0.0f);
    // Time points count from 1 but the time axis from 0. Overlay point 3 begins at stream frame 5,
    // index 4, so 4 * 40 ms is 0.16 s; the plain point 3 below is index 2, shifted by 10 to 12,
    // which gives 0.48 s.
    EXPECT_FLOAT_EQ(kineticTimePointTime(3, true, 0, 40), 0.16f);
    EXPECT_FLOAT_EQ(kineticTimePointTime(3, false, 10, 40), 0.48f);
}

// The expected lists match a median of three for inner elements and, at each end, the smaller of
// the element and its neighbour. The third row shows why the old values must be read: element 2 is
// the median of 9, 2, 8, which is 8. Had element 1 already been overwritten with 2, the median of
// 2, 2, 8 would give 2.
TEST(WindowRules, FilterKineticPeaks_ReadsTheUnfilteredList)
{
    const struct {
        QVector<float> in;
        QVector<float> out;
    } cases[] = {{{5, 9, 5, 5, 7}, {5, 5, 5, 5, 5}},
                 {{3, 1}, {1, 1}},
                 {{1, 9, 2, 8, 3}, {1, 2, 8, 3, 3}},
                 {{4}, {4}},
                 {{1, 2, 3}, {1, 2, 2}}};
    for (const auto& c : cases) {
        // The filter works in place and the table is const, so it gets a copy.
        QVector<float> v = c.in;
        EXPECT_TRUE(filterKineticPeaks(v));
        EXPECT_EQ(v, c.out);
    }
    // An empty list has nothing to filter and is reported by the false result; a single value
    // passes through unchanged with true.
    QVector<float> none;
    EXPECT_FALSE(filterKineticPeaks(none));
}

TEST(WindowRules, ProfileResume_OnlyInsideTheSpan)
{
    // Period 100 ms: times 0.0 .. 0.5 are frames 0 .. 5.
    EXPECT_EQ(kineticProfileResumeFrame(0.0f, 0.5f, 100, 2, 9), 3);
    EXPECT_EQ(kineticProfileResumeFrame(0.0f, 0.5f, 100, 6, 9), 0);
    EXPECT_EQ(kineticProfileResumeFrame(0.0f, 0.9f, 100, 2, 9), 0);
    EXPECT_EQ(kineticProfileResumeFrame(0.0f, 0.5f, 0, 2, 9), 0);
}

// The second argument is the length of the span. At 1 both extraction commands come down to the
// current image, while a movie stays a movie. The command text is matched without case, and one
// that creates no data gives None.
TEST(WindowRules, CreateDataMode_ShortSpanExtractsTheCurrentImage)
{
    EXPECT_EQ(createDataMode(QStringLiteral("Extract Kinetic Data"), 5), CreateDataMode::KineticData);
    EXPECT_EQ(createDataMode(QStringLiteral("extract kinetic data"), 1), CreateDataMode::CurrentImage);
    EXPECT_EQ(createDataMode(QStringLiteral("Extract Accumulated Image"), 1), CreateDataMode::CurrentImage);
    EXPECT_EQ(createDataMode(QStringLiteral("Save As a Movie"), 1), CreateDataMode::Movie);
    EXPECT_EQ(createDataMode(QStringLiteral("Print"), 5), CreateDataMode::None);
}

// Saved frame numbers refer to the original acquisition, so the section's old start is added in: 5
// + 10 = 15 for the start and 15 + 30 = 45 for the end. The total is the number of frames written,
// 32 with the extras, and not the span's 30.
TEST(WindowRules, KineticInfoValues_ExistingAndNewSection)
{
    // Frames 11..40 (start index 10, 30 frames) of data saved from frame 5 on, with two extras.
    SKineticInfoInput in;
    in.bSectionExists = true;
    in.bHasSavedStart = true;
    in.nSavedStart = 5;
    in.bHasSavedEnd = true;
    in.nSpanStart = 10;
    in.nSpanCount = 30;
    in.nFramesWritten = 32;
    QList<QPair<QString, QString>> expected = {
        {"Total Frames Saved", "32"}, {"Saved Start Frame", "15"}, {"Saved End Frame", "45"}};
    EXPECT_EQ(kineticInfoValues(in), expected);

    // A section without an end entry does not gain one. Dropping the last pair is enough because
    // the end comes last in the list, and the comparison covers order as well as content.
    in.bHasSavedEnd = false;
    expected.removeLast();
    EXPECT_EQ(kineticInfoValues(in), expected);

    // With no section yet, nothing is added to the span (10 and 40) and the acquisition entries
    // are written too. 100 frames of 33 ms are 3.3 s, stored as the whole number 3; both frequency
    // entries carry the 33 of the period.
    SKineticInfoInput fresh;
    fresh.nSpanStart = 10;
    fresh.nSpanCount = 30;
    fresh.nPeriodMs = 33;
    fresh.nSourceFrames = 100;
    fresh.nFramesWritten = 30;
    expected = {{"Total Frames Saved", "30"},    {"Saved Start Frame", "10"},     {"Saved End Frame", "40"},
                {"Total Acquired Time", "3"},    {"Total Frames Acquired", "100"}, {"Trigger Frequency", "33"},
                {"Frame Frequency", "33"}};
    EXPECT_EQ(kineticInfoValues(fresh), expected);
}

TEST(WindowRules, NewClickNumber_UserAndFourteenDigits)
{
    // Single-digit parts are chosen on purpose: each must be padded with a zero, or the number
    // would be shorter than fourteen digits and would no longer sort by time.
    const QDateTime t(QDate(2021, 2, 3), QTime(4, 5, 6));
    EXPECT_EQ(newClickNumber(QStringLiteral("ABC"), t), QStringLiteral("ABC20210203040506"));
}

// A known mesh extension is kept in any case, even when the filter names another format, as with
// scan.XMH under STL. An unknown one such as .txt counts as part of the name and the filter's
// extension follows it. A trailing dot is not doubled, and a filter without a pattern leaves just
// the dot.
TEST(WindowRules, MeshSaveNames_FilterExtensionAppended)
{
    const QString stl = QStringLiteral("STL (*.stl)");
    const struct {
        const char* answer;
        const char* filter;
        const char* name;
    } cases[] = {{"/d/scan", "STL (*.stl)", "/d/scan.stl"},
                 {"/d/scan.", "STL (*.stl)", "/d/scan.stl"},
                 {"/d/scan.txt", "STL (*.stl)", "/d/scan.txt.stl"},
                 {"/d/scan.XMH", "STL (*.stl)", "/d/scan.XMH"},
                 {"/d/scan", "VRML 1.0 (*.wrl)", "/d/scan.wrl"},
                 {"/d/scan", "Anything", "/d/scan."}};
    for (const auto& c : cases)
        EXPECT_EQ(fixMeshSaveName(QString::fromLatin1(c.answer), QString::fromLatin1(c.filter)),
                  QString::fromLatin1(c.name))
            << c.answer;
    // Double semicolons separate the entries of a Qt file dialog filter.
    EXPECT_EQ(meshSaveFilter(), QStringLiteral("Surface Mesh (*.xmh);;AutoCAD DXF (*.dxf);;VRML 1.0 (*.wrl);;Open Inventor "
                                               "(*.iv);;STL (*.stl)"));
}

TEST(WindowRules, MeshFormat_DecidedByTheFinalSuffixOnly)
{
    // The caller passes the list of extensions it accepts, so the same lookup serves saving and
    // loading. VRML is offered by the save filter but gives None against the load list, so a .wrl
    // file can be written and not read back.
    const QStringList save = meshSaveExtensions();
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/scan.XMH"), save), MeshFormat::Xmh);
    // A folder named like a mesh file no longer chooses the writer.
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/old.xmh/scan.stl"), save), MeshFormat::Stl);
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/old.xmh/scan.txt"), save), MeshFormat::None);
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/scan.wrl"), meshLoadExtensions()), MeshFormat::None);
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/scan.ply"), meshLoadExtensions()), MeshFormat::None);
    EXPECT_EQ(meshFormatOf(QStringLiteral("/d/scan.Iv"), meshLoadExtensions()), MeshFormat::Iv);
}

// Volume names follow the mesh rules, with .xsc as the single format. The check for a volume file
// likewise looks at the final suffix only, so a folder with .xsc in its name does not count.
TEST(WindowRules, VolumeAndMovieNames)
{
    const QString filter = volumeFilter();
    EXPECT_EQ(filter, QStringLiteral("Source Volume (*.xsc)"));
    EXPECT_EQ(fixVolumeSaveName(QStringLiteral("/d/brain"), filter), QStringLiteral("/d/brain.xsc"));
    EXPECT_EQ(fixVolumeSaveName(QStringLiteral("/d/brain."), filter), QStringLiteral("/d/brain.xsc"));
    EXPECT_EQ(fixVolumeSaveName(QStringLiteral("/d/brain.xsc"), filter), QStringLiteral("/d/brain.xsc"));
    EXPECT_EQ(fixVolumeSaveName(QStringLiteral("/d/brain.txt"), filter), QStringLiteral("/d/brain.txt.xsc"));
    EXPECT_TRUE(isVolumeFileName(QStringLiteral("/d/scan.XSC")));
    EXPECT_FALSE(isVolumeFileName(QStringLiteral("/d/a.xsc.d/scan.txt")));

    EXPECT_EQ(movieExtensionOfFilter(QStringLiteral("MPEG-4 Movie (*.mp4)")), QStringLiteral("mp4"));
    // A format that is not supported gives an empty extension, which the caller can tell from a
    // real one.
    EXPECT_EQ(movieExtensionOfFilter(QStringLiteral("AVI Movie (*.avi)")), QString());
    EXPECT_EQ(fixMovieName(QStringLiteral("/d/run"), QStringLiteral("mp4")), QStringLiteral("/d/run.mp4"));
    EXPECT_EQ(fixMovieName(QStringLiteral("/d/run."), QStringLiteral("mov")), QStringLiteral("/d/run.mov"));
    // Unlike mesh and volume names, a movie name that already has a suffix is left alone, even
    // when it differs from the chosen format.
    EXPECT_EQ(fixMovieName(QStringLiteral("/d/run.mpg"), QStringLiteral("mp4")), QStringLiteral("/d/run.mpg"));
    EXPECT_EQ(roundUpToEven(101), 102);
    EXPECT_EQ(roundUpToEven(100), 100);
}

TEST(WindowRules, FileNameLength_185AcceptedAnd186Refused)
{
    // Counted with the folder, the longest accepted path here is 188 characters and the first
    // refused one 189.
    EXPECT_FALSE(isFileNameTooLong(QStringLiteral("/d/") + QString(185, QLatin1Char('a'))));
    EXPECT_TRUE(isFileNameTooLong(QStringLiteral("/d/") + QString(186, QLatin1Char('a'))));
    // The path is broken in the middle to fit the message: six characters become three and three.
    // The "%1" inside it must come out as typed, which a further QString::arg() call on the
    // finished text would spoil by replacing it.
    EXPECT_EQ(tooLongFileNameText(QStringLiteral("abcd%1")),
              QStringLiteral("The path you entered, \n'abc\nd%1',\nis too long. Enter a shorter path"));
}

TEST(WindowRules, RecentFileEntry_ByDatasetKind)
{
    // The folder ends in a slash. A sequence (kind 1) is listed by the file one level up, in the
    // parent folder, the DICOM kind by a file named after the click number, and kind 3 gets no
    // entry at all. Kind 7 falls back to the folder itself.
    const QString folder = QStringLiteral("/data/seq/C1/");
    EXPECT_EQ(recentFileEntry(0, folder, QStringLiteral("C1")), QStringLiteral("/data/seq/C1/ClickInfo.txt"));
    EXPECT_EQ(recentFileEntry(1, folder, QStringLiteral("C1")), QStringLiteral("/data/seq/SequenceInfo.txt"));
    EXPECT_EQ(recentFileEntry(2, folder, QStringLiteral("C1")), QStringLiteral("/data/seq/C1/C1.dcm"));
    EXPECT_EQ(recentFileEntry(3, folder, QStringLiteral("C1")), QString());
    EXPECT_EQ(recentFileEntry(7, folder, QStringLiteral("C1")), folder);
}

namespace {

// Runs the test body in UTC and puts the former zone back.
struct UtcZone {
    // TZ belongs to the whole process, so the change would leak into later tests without the
    // destructor.
    UtcZone()
    {
        const char* p = std::getenv("TZ");
        // Kept apart from the text, so that a variable set to nothing and one not set at all are
        // each restored as they were.
        had = p != nullptr;
        if (had)
            old = p;
        setenv("TZ", "UTC", 1);
        // The C library reads TZ into its own state here; changing the variable alone need not
        // affect local time conversions.
        tzset();
    }
    ~UtcZone()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed again, or the library would go on using UTC after the variable is restored.
        tzset();
    }
    bool had = false;
    std::string old;
};

} // namespace

TEST(WindowRules, AcquisitionSeconds_AsctimeLayoutInLocalTime)
{
    // Must exist before the first conversion and live to the end of the test.
    UtcZone utc;
    // 3666083696 - 2082844800 = 1583238896, the Unix time of the expected date; the difference is
    // the number of seconds from the start of 1904 to the start of 1970. The value is also above
    // 2147483647, so a signed 32-bit integer could not hold it. The day is padded with a space,
    // not a zero.
    EXPECT_EQ(formatAcquisitionSeconds(QStringLiteral("3666083696")), QStringLiteral("Tue ,Mar  3, 2020 12:34:56"));
    // Zero is not shifted by that difference: it gives the start of 1970.
    EXPECT_EQ(formatAcquisitionSeconds(QStringLiteral("0")), QStringLiteral("Thu ,Jan  1, 1970 00:00:00"));
    EXPECT_EQ(formatAcquisitionSeconds(QString()), QStringLiteral("N/A"));
}

TEST(WindowRules, SplitLabelKeys_LastKeyWithoutSemicolonCounts)
{
    // The closing semicolon does not produce an empty third key, so this and the next line give
    // the same list.
    EXPECT_EQ(splitLabelKeys(QStringLiteral("Mouse;Dose;"), false), QStringList({"Mouse", "Dose"}));
    EXPECT_EQ(splitLabelKeys(QStringLiteral("Mouse;Dose"), false), QStringList({"Mouse", "Dose"}));
    // With the flag set, the empty key between two semicolons keeps its place, and later keys keep
    // their positions.
    EXPECT_EQ(splitLabelKeys(QStringLiteral("Mouse;;Dose"), true), QStringList({"Mouse", "", "Dose"}));
}
