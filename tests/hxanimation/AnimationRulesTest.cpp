// The animation's rules from tables: key-frame names and time stamps, the preset spins, zooms
// and fades, the frames generated between key frames, the movie's frame repetition and the
// key-frame file written and read back in both layouts.

#include "rules/HXAnimationRules.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include <cmath>
#include <limits>

using namespace HXAnimationRules;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A unit quaternion holds the cosine of half its angle in w, so the result runs from 0 to 360
// degrees and a negative w reads as more than 180. The clamp keeps a w that rounding pushed just
// past 1 or -1 from turning acos into NaN.
double angleDegrees(const unitquaternion& q)
{
    return 2.0 * std::acos(std::clamp(q.w(), -1.0, 1.0)) * 180.0 / kPi;
}

// Fields that no argument sets keep the defaults of the attributes type, so a test that uses two
// such keys sees only the differences it makes itself.
SSpKeyFrameAttributes key(double dTime, int nMeshOpacity = 100)
{
    SSpKeyFrameAttributes k;
    k.m_dTimeStamp = dTime;
    k.m_bKeyFrame = true;
    k.m_s3DControls.m_nMeshOpacity = nMeshOpacity;
    return k;
}

// The document is static because the returned element is only a handle into its tree, which has to
// outlive the call. Another call replaces that tree, so finish with one result before asking for
// the next.
QDomElement firstKeyFrame(const QByteArray& text)
{
    static QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text));
    return doc.documentElement().firstChildElement(QStringLiteral("KeyFrame"));
}

} // namespace

TEST(AnimationRules, NextKeyFrameNumber_RowsAndNumbers_LargestPlusOne)
{
    // Gaps are not filled: rows 1 and 3 give 4, so a new name cannot collide with a later row. A
    // single row without a readable number still gives 2, where an empty list gives 1, and blanks
    // around the number do no harm.
    const struct {
        QStringList rows;
        int expected;
    } cases[] = {
        {{}, 1},
        {{QStringLiteral("Key Frame 1"), QStringLiteral("Key Frame 3")}, 4},
        {{QStringLiteral("Key Frame 2")}, 3},
        {{QStringLiteral("Key Frame x")}, 2},
        {{QStringLiteral("Key Frame  7 ")}, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextKeyFrameNumber(c.rows), c.expected) << c.rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(keyFrameName(12), QStringLiteral("Key Frame 12"));
}

TEST(AnimationRules, SpreadTimeStamps_OneToFourRows_EvenOverTheScale)
{
    // A single row lands on the end of the scale, not on its start. It needs a case of its own,
    // because a spacing of scale / (rows - 1) would divide by zero.
    EXPECT_EQ(spreadTimeStamps(1, 100), QList<double>({100.0}));
    EXPECT_EQ(spreadTimeStamps(2, 100), QList<double>({0.0, 100.0}));
    EXPECT_EQ(spreadTimeStamps(3, 100), QList<double>({0.0, 50.0, 100.0}));
    const QList<double> four = spreadTimeStamps(4, 100);
    ASSERT_EQ(four.size(), 4);
    // The inner stamps are thirds with no exact binary form and are compared with a tolerance. The
    // last must be exactly 100, since the key-frame reader refuses stamps beyond the scale.
    EXPECT_DOUBLE_EQ(four[1], 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(four[2], 200.0 / 3.0);
    EXPECT_EQ(four[3], 100.0);
    EXPECT_TRUE(spreadTimeStamps(0, 100).isEmpty());
}

TEST(AnimationRules, SpinPreset_AxesDirectionsAndStartAngle_AnglesAsTabled)
{
    const unitquaternion identity;
    // With frame factor 1 each step is 90 degrees, falling for CCW and rising for CW. A current
    // rotation of 30 degrees starts the run at 360 - 30 = 330; four steps down reach -30, which is
    // tabled as 30. A current rotation of 60 degrees starts at 300 and climbs to 660.
    const struct {
        const char* text;
        unitquaternion current;
        QList<double> angles;
        Vec3f axis;
    } cases[] = {
        {"Spin CCW on X-Axis", identity, {360, 270, 180, 90, 0}, Vec3f(1, 0, 0)},
        {"Spin CW on X-Axis", identity, {360, 450, 540, 630, 720}, Vec3f(1, 0, 0)},
        {"Spin CCW on Y-Axis", identity, {360, 270, 180, 90, 0}, Vec3f(0, 1, 0)},
        {"Spin CW on Z-Axis", identity, {360, 450, 540, 630, 720}, Vec3f(0, 0, 1)},
        // 30 degrees about a positive axis: the run folds where it passes 360.
        {"Spin CCW on Current Axis", unitquaternion(30.0 * kPi / 180.0, Vec3f(1, 1, 1)), {330, 240, 150, 60, 30},
         Vec3f(1, 1, 1).normalized()},
        // A negative axis component spins about X from the current angle.
        {"Spin CW on Current Axis", unitquaternion(60.0 * kPi / 180.0, Vec3f(0, -1, 0)), {300, 390, 480, 570, 660},
         Vec3f(1, 0, 0)},
        // The identity has no axis: X.
        {"Spin CCW on Current Axis", identity, {360, 270, 180, 90, 0}, Vec3f(1, 0, 0)},
    };
    for (const auto& c : cases) {
        QList<double> angles;
        const QList<SPresetPose> poses = spinPreset(QLatin1String(c.text), 1, c.current, 100, &angles);
        ASSERT_EQ(poses.size(), 5) << c.text;
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(angles[i], c.angles[i], 1e-6) << c.text << " " << i;
            // The first pose stands one step in and not at 0, so the stamps are 25, 50, 75, 100
            // and 125.
            EXPECT_DOUBLE_EQ(poses[i].dTimeStamp, 25.0 * i + 25.0) << c.text;
            // Comparing components tells whole turns apart, which comparing orientations would
            // not: 360 degrees gives w = cos(180) = -1, while 0 and 720 degrees give w = 1. A pose
            // with the right orientation but the opposite sign fails here.
            const unitquaternion expected(c.angles[i] * kPi / 180.0, c.axis);
            EXPECT_NEAR(poses[i].oRotation.w(), expected.w(), 1e-9) << c.text << " " << i;
            EXPECT_NEAR(poses[i].oRotation.x(), expected.x(), 1e-9) << c.text << " " << i;
            EXPECT_NEAR(poses[i].oRotation.y(), expected.y(), 1e-9) << c.text << " " << i;
            EXPECT_NEAR(poses[i].oRotation.z(), expected.z(), 1e-9) << c.text << " " << i;
        }
    }
    // Frame factor 10: 41 key frames 9 degrees apart.
    QList<double> angles;
    // A full turn of 360 degrees in steps of 90 / 10 = 9 takes 40 steps, and the starting pose
    // makes 41.
    EXPECT_EQ(spinPreset(QStringLiteral("Spin CCW on Y-Axis"), 10, identity, 100, &angles).size(), 41);
    for (int i = 1; i < angles.size(); ++i)
        EXPECT_NEAR(angles[i - 1] - angles[i], 9.0, 1e-9);
    // A text that belongs to another kind of preset gives an empty list, so a caller can tell from
    // the result that no spin was meant.
    EXPECT_TRUE(spinPreset(QStringLiteral("Zoomin from Top-Left"), 1, identity, 100).isEmpty());
}

TEST(AnimationRules, ZoomAndFade_PresetTexts_OffsetsAndOpacities)
{
    // Offsets are half the window size with y pointing up. Half of the odd width 801 is expected
    // as 400 and not 400.5, so the halving is done in whole numbers.
    const struct {
        const char* text;
        double x, y;
    } zooms[] = {{"Zoomin from Top-Left", -400, 300},    {"Zoomin from Top-Center", 0, 300},
                 {"Zoomin from Top-Right", 400, 300},    {"Zoomin from Center-Left", -400, 0},
                 {"Zoomin from Center-Center", 0, 0},    {"Zoomin from Center-Right", 400, 0},
                 {"Zoomin from Bot-Left", -400, -300},   {"Zoomin from Bot-Center", 0, -300},
                 {"Zoomin from Bot-Right", 400, -300}};
    for (const auto& z : zooms) {
        // Both start at 1 so that an expected offset of 0, as for Center-Center, shows that the
        // function wrote it and did not just leave the variable alone.
        double x = 1, y = 1;
        ASSERT_TRUE(zoomOffset(QLatin1String(z.text), 801, 600, &x, &y)) << z.text;
        EXPECT_EQ(x, z.x) << z.text;
        EXPECT_EQ(y, z.y) << z.text;
    }
    // First and second are the opacities at the two ends of the fade. -1 stands for a group that
    // the preset leaves alone, which has to stay distinct from 0, a fully transparent group.
    const struct {
        const char* text;
        int meshFirst, organFirst, meshSecond, organSecond;
    } fades[] = {{"Fade In - Mesh", 0, -1, 100, -1},          {"Fade In - Organs", -1, 0, -1, 100},
                 {"Fade In - Mesh & Organs", 0, 0, 100, 100}, {"Fade Out - Mesh", 100, -1, 0, -1},
                 {"Fade Out - Organs", -1, 100, -1, 0},       {"Fade Out - Mesh & Organs", 100, 100, 0, 0}};
    for (const auto& f : fades) {
        SFadePlan plan;
        ASSERT_TRUE(fadePlan(QLatin1String(f.text), &plan)) << f.text;
        EXPECT_EQ(plan.nMeshFirst, f.meshFirst) << f.text;
        EXPECT_EQ(plan.nOrganFirst, f.organFirst) << f.text;
        EXPECT_EQ(plan.nMeshSecond, f.meshSecond) << f.text;
        EXPECT_EQ(plan.nOrganSecond, f.organSecond) << f.text;
    }
    // A text that names no fade is reported through the return value; the plan is not looked at
    // afterwards.
    SFadePlan plan;
    EXPECT_FALSE(fadePlan(QStringLiteral("Spin CW on X-Axis"), &plan));
}

TEST(AnimationRules, GenerateFrames_EvenKeyFrames_CountsMarksAndOrganMaps)
{
    // Two key frames: 51 frames, the first and the last marked.
    QList<SSpKeyFrameAttributes> two{key(0), key(100)};
    // The two ends disagree about the organ, so a map copied from the wrong key frame would show.
    two[0].m_oOrgansVisibility.insert(QStringLiteral("Liver"), false);
    two[1].m_oOrgansVisibility.insert(QStringLiteral("Liver"), true);
    // The second argument is the number of frames for the whole scale, the third the scale's
    // length, and the last two the range of the map image. Key frames 100 apart make 50 * 100 /
    // 100 = 50 steps, and the starting frame brings the list to 51.
    const QList<SSpKeyFrameAttributes> frames = generateFrames(two, 50, 100, 0, 100);
    ASSERT_EQ(frames.size(), 51);
    QList<int> marked;
    for (int i = 0; i < frames.size(); ++i)
        if (frames[i].m_bKeyFrame)
            marked << i;
    EXPECT_EQ(marked, QList<int>({0, 50}));
    EXPECT_FALSE(frames[0].m_oOrgansVisibility.value(QStringLiteral("Liver")));
    EXPECT_TRUE(frames[50].m_oOrgansVisibility.value(QStringLiteral("Liver")));
    // Organ visibility is not interpolated: a frame between key frames carries an empty map. Code
    // that walks the frames has to take an empty map as "no change" and not as "all hidden".
    EXPECT_TRUE(frames[25].m_oOrgansVisibility.isEmpty());

    // Three: 25 + 24 frames, marked first, 25th and 49th.
    const QList<SSpKeyFrameAttributes> three = generateFrames({key(0), key(50), key(100)}, 50, 100, 0, 100);
    ASSERT_EQ(three.size(), 49);
    marked.clear();
    // Positions are collected counting from one here, while the loop for two key frames above
    // counts from zero.
    for (int i = 0; i < three.size(); ++i)
        if (three[i].m_bKeyFrame)
            marked << i + 1;
    EXPECT_EQ(marked, QList<int>({1, 25, 49}));

    // A later pair closer than one frame adds nothing; as the first pair only its start.
    EXPECT_EQ(generateFrames({key(0), key(1), key(100)}, 50, 100, 0, 100).size(), 1 + 49);
    // At 50 frames over a scale of 100, a gap of one unit is half a frame, too little to produce
    // one.
    EXPECT_EQ(generateFrames({key(0), key(99), key(100)}, 50, 100, 0, 100).size(), 50);
    // A later key frame with an earlier time stamp adds nothing.
    EXPECT_TRUE(generateFrames({key(100), key(0)}, 50, 100, 0, 100).isEmpty());
}

TEST(AnimationRules, GenerateFrames_OpacityFadeAndSources_SinglePrecisionSeriesAndASourceOnly)
{
    // The two keys differ in opacity, in one source's ramp, in a switch and in the set of sources,
    // so that one run shows which of them are interpolated and which are taken from the first key.
    QList<SSpKeyFrameAttributes> keys{key(0, 0), key(100, 100)};
    keys[0].m_s3DControls.m_oSourceControls[QStringLiteral("Original")].nOpacityRamp = 0;
    keys[1].m_s3DControls.m_oSourceControls[QStringLiteral("Original")].nOpacityRamp = 100;
    keys[1].m_s3DControls.m_oSourceControls[QStringLiteral("SourceVoxels B")].bVolumeShown = true;
    keys[0].m_s3DControls.m_bMeshVisible = false;
    keys[1].m_s3DControls.m_bMeshVisible = true;
    const QList<SSpKeyFrameAttributes> frames = generateFrames(keys, 50, 100, 0, 100);
    ASSERT_EQ(frames.size(), 51);
    QList<int> series;
    for (const SSpKeyFrameAttributes& f : frames)
        series << f.m_s3DControls.m_nMeshOpacity;
    // The parameter adds up in single precision and the opacity is cut toward zero: the series
    // climbs by 1 or 2 and never reaches 100.
    const QList<int> expected{0,  1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,
                              34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 57, 59, 61, 63, 65,
                              67, 69, 71, 73, 75, 77, 79, 81, 83, 85, 87, 89, 91, 93, 95, 97, 99};
    // The exact list pins the arithmetic. Frame 1 stands at 0.02, which single precision holds
    // slightly too small, so 100 times it is cut to 1. Taking the parameter as i / 50 in double
    // precision would give 2 there and 100 at the last frame, and existing animations would
    // change.
    EXPECT_EQ(series, expected);
    for (const SSpKeyFrameAttributes& f : frames) {
        // Switches stay A's for the whole segment; a source only B has never appears.
        EXPECT_FALSE(f.m_s3DControls.m_bMeshVisible);
        EXPECT_EQ(f.m_s3DControls.m_oSourceControls.keys(), QStringList({QStringLiteral("Original")}));
    }
    // A source's opacity ramp runs through the same interpolation as the mesh opacity, so equal
    // end values must give equal numbers in each frame: 50 at frame 25.
    EXPECT_EQ(frames[25].m_s3DControls.m_oSourceControls.value(QStringLiteral("Original")).nOpacityRamp, series[25]);
    // The time stamp follows the summed single-precision parameter too, hence a tolerance far
    // wider than double precision would need.
    EXPECT_NEAR(frames[25].m_dTimeStamp, 50.0, 1e-4);
}

TEST(AnimationRules, GenerateFrames_RotationsAndMapRange_ShorterArcAndNoDivisionByAZeroSpan)
{
    // 300 degrees about Z is -60 degrees: the shorter arc passes through -30, not 150.
    QList<SSpKeyFrameAttributes> keys{key(0), key(100)};
    keys[1].m_oRotation = unitquaternion(300.0 * kPi / 180.0, Vec3f(0, 0, 1));
    const QList<SSpKeyFrameAttributes> frames = generateFrames(keys, 2, 100, 0, 100);
    ASSERT_EQ(frames.size(), 3);
    // angleDegrees gives 330 for the expected frame, because its w is negative, and |330 - 360| =
    // 30. The longer arc would stand at 150 degrees and give 210. The same orientation with a
    // positive w would read 30 and give 330, so the check also fixes the sign.
    EXPECT_NEAR(std::fabs(angleDegrees(frames[1].m_oRotation) - 360.0), 30.0, 1e-3);

    // A map image with equal minimum and maximum gives position 0, not a division by zero.
    keys[0].m_s3DControls.m_sPDMapData.m_fValue = 5.0f;
    keys[1].m_s3DControls.m_sPDMapData.m_fValue = 5.0f;
    // The range comes from the arguments, not from the key frames. With both ends at 5 the
    // position (5 - 5) / (5 - 5) has no value, so this case has to be decided before dividing.
    for (const SSpKeyFrameAttributes& f : generateFrames(keys, 4, 100, 5.0, 5.0))
        EXPECT_EQ(f.m_s3DControls.m_sPDMapData.m_nSliderValue, 0);
    keys[1].m_s3DControls.m_sPDMapData.m_fValue = 9.0f;
    QList<int> positions;
    // Four steps from 5 to 9 give the values 5, 6, 7, 8 and 9, and (value - 5) / 4 * 100 gives the
    // expected positions.
    for (const SSpKeyFrameAttributes& f : generateFrames(keys, 4, 100, 5.0, 9.0))
        positions << f.m_s3DControls.m_sPDMapData.m_nSliderValue;
    EXPECT_EQ(positions, QList<int>({0, 25, 50, 75, 100}));
}

TEST(AnimationRules, MovieRepeat_FramesAndDuration_MovieHoldsTwentyFiveFramesASecond)
{
    // The table has movies longer and shorter than the animation. With 1000 frames for a movie of
    // 250, most frames must be left out, so a repeat count of 0 is a valid answer.
    const struct {
        int frames, movie;
    } cases[] = {{50, 125}, {51, 125}, {49, 125}, {10, 25}, {1000, 250}};
    for (const auto& c : cases) {
        int total = 0;
        for (int i = 0; i < c.frames; ++i) {
            const int r = movieRepeat(i, c.frames, c.movie);
            EXPECT_GE(r, 0);
            total += r;
        }
        // Each count is the difference of two neighbouring rounded-down positions, so the sum
        // collapses to the last position and equals the movie length exactly. Rounding each count
        // by itself would drift: 50 frames at 2 each would give only 100 of the 125.
        EXPECT_EQ(total, c.movie) << c.frames;
    }
    // 50 frames at 2.5 movie frames each: frame i covers floor(2.5 i) .. floor(2.5 (i + 1)) - 1.
    EXPECT_EQ(movieRepeat(0, 50, 125), 2);
    // Frame 1 runs from floor(2.5) = 2 to floor(5) = 5 and so gets 3 movie frames, where frame 0
    // gets 2.
    EXPECT_EQ(movieRepeat(1, 50, 125), 3);
    // An index just past the last frame gets no movie frames, so a loop that runs one too far adds
    // nothing.
    EXPECT_EQ(movieRepeat(50, 50, 125), 0);
}

TEST(AnimationRules, KeyFrameFile_WrittenAndReadBack_EveryCarriedFieldAndTheFixedForms)
{
    SSpKeyFrameAttributes a = key(0, 40), b = key(100, 60);
    // These values have exact binary forms, which lets the translation be compared with == after
    // the trip through text.
    a.m_oTranslation = Vec3f(1.5, -2.25, -300);
    b.m_oRotation = unitquaternion(1.0, Vec3f(0, 1, 0));
    S3DToolsPDMapData& m = a.m_s3DControls.m_sPDMapData;
    m.m_fValue = 12.5f;
    m.m_fMax = 1000000.0f;
    m.m_nSpanUpper = 80;
    m.m_bShown = true;
    a.m_s3DControls.m_bMeshDrawWireFrame = true;
    a.m_s3DControls.m_bOrganShadeSmoothLIT = true;
    a.m_s3DControls.m_oMeshColor = QColor(10, 20, 30);
    a.m_sAddnAttributes.m_bVolumeShown = true;
    a.m_oOrgansVisibility.insert(QStringLiteral("Lung"), true);
    a.m_oOrgansVisibility.insert(QStringLiteral("Heart"), false);
    // The entry is filled completely before the next source is inserted; whether a reference into
    // the container survives an insertion depends on the container.
    tag_s3DSourceControls& original = a.m_s3DControls.m_oSourceControls[QStringLiteral("Original")];
    original.nOpacityRamp = 35;
    original.dThreshold = 0.125;
    original.bDrawSolid = true;
    // This switch is set while bDrawWireFrame stays false, so the read-back notices if the two
    // similar attributes are swapped.
    original.bDrawSolidWireFrame = true;
    original.oColor = QColor(200, 100, 50);
    tag_s3DSourceControls& second = a.m_s3DControls.m_oSourceControls[QStringLiteral("B")];
    second.bVolumeShown = true;
    second.nColorTable = 7;

    const QByteArray text =
        writeKeyFrameFile({a, b}, {QStringLiteral("Original"), QStringLiteral("B")});
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX42.KeyFrameAnimation.Data>"));
    const QDomElement e = firstKeyFrame(text);
    EXPECT_EQ(e.attribute(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_EQ(e.attribute(QStringLiteral("pd_map_spinbox")), QStringLiteral("12.5"));
    // A million is written in the short form with six significant digits; it still parses back to
    // exactly 1000000, as checked further down.
    EXPECT_EQ(e.attribute(QStringLiteral("pd_map_spinbox_max")), QStringLiteral("1e+06"));
    EXPECT_EQ(e.attribute(QStringLiteral("source_list_count")), QStringLiteral("2"));
    // Upper-case B sorts before Original.
    EXPECT_EQ(e.firstChildElement(QStringLiteral("source_0")).attribute(QStringLiteral("source_name")), QStringLiteral("B"));
    EXPECT_EQ(e.firstChildElement(QStringLiteral("source_1")).attribute(QStringLiteral("source_name")),
              QStringLiteral("Original"));
    // The identity rotation is written with x = 1.
    const QDomElement rotation = e.firstChildElement(QStringLiteral("RotationQuaternion"));
    // A plain normalising of x = 1 and w = 1, with y and z at 0, would give 0.707 for both, a
    // quarter turn about X. The reader has to bring the identity back, which the checks for w = 1
    // and x = 0 below hold it to.
    EXPECT_EQ(rotation.attribute(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(rotation.attribute(QStringLiteral("w")), QStringLiteral("1"));
    // A black mesh colour is written as the default grey.
    const QDomElement meshB = e.nextSiblingElement().firstChildElement(QStringLiteral("mesh_color"));
    EXPECT_EQ(meshB.attribute(QStringLiteral("red")), QStringLiteral("160"));
    EXPECT_EQ(meshB.attribute(QStringLiteral("blue")), QStringLiteral("164"));

    SSpKeyFrameAttributes start;
    start.m_s3DControls.m_nCameraTool = 3; // not carried: comes from the start record
    QList<SSpKeyFrameAttributes> back;
    ASSERT_TRUE(readKeyFrameFile(text, start, &back));
    ASSERT_EQ(back.size(), 2);
    const SSpKeyFrameAttributes& r = back[0];
    EXPECT_TRUE(r.m_bKeyFrame);
    EXPECT_EQ(r.m_dTimeStamp, 0.0);
    EXPECT_EQ(r.m_oTranslation, a.m_oTranslation);
    EXPECT_NEAR(r.m_oRotation.w(), 1.0, 1e-12);
    EXPECT_NEAR(r.m_oRotation.x(), 0.0, 1e-12);
    EXPECT_NEAR(back[1].m_oRotation.w(), b.m_oRotation.w(), 1e-12);
    EXPECT_NEAR(back[1].m_oRotation.y(), b.m_oRotation.y(), 1e-12);
    EXPECT_EQ(back[1].m_dTimeStamp, 100.0);
    // This colour does not survive the round trip: b never had one set, and the grey written in
    // its place is what comes back.
    EXPECT_EQ(back[1].m_s3DControls.m_oMeshColor, QColor(160, 160, 164));
    EXPECT_EQ(r.m_s3DControls.m_nMeshOpacity, 40);
    EXPECT_EQ(r.m_s3DControls.m_nCameraTool, 3);
    EXPECT_TRUE(r.m_s3DControls.m_bMeshDrawWireFrame);
    EXPECT_TRUE(r.m_s3DControls.m_bOrganShadeSmoothLIT);
    EXPECT_EQ(r.m_s3DControls.m_oMeshColor, QColor(10, 20, 30));
    EXPECT_TRUE(r.m_sAddnAttributes.m_bVolumeShown);
    EXPECT_EQ(r.m_s3DControls.m_sPDMapData.m_fValue, 12.5f);
    EXPECT_EQ(r.m_s3DControls.m_sPDMapData.m_fMax, 1000000.0f);
    EXPECT_EQ(r.m_s3DControls.m_sPDMapData.m_nSpanUpper, 80);
    EXPECT_TRUE(r.m_s3DControls.m_sPDMapData.m_bShown);
    EXPECT_EQ(r.m_oOrgansVisibility, a.m_oOrgansVisibility);
    const tag_s3DSourceControls o = r.m_s3DControls.m_oSourceControls.value(QStringLiteral("Original"));
    EXPECT_EQ(o.nOpacityRamp, 35);
    EXPECT_EQ(o.dThreshold, 0.125);
    EXPECT_TRUE(o.bDrawSolid);
    EXPECT_TRUE(o.bDrawSolidWireFrame);
    EXPECT_FALSE(o.bDrawWireFrame);
    EXPECT_EQ(o.oColor, QColor(200, 100, 50));
    EXPECT_TRUE(r.m_s3DControls.m_oSourceControls.value(QStringLiteral("B")).bVolumeShown);
    EXPECT_EQ(r.m_s3DControls.m_oSourceControls.value(QStringLiteral("B")).nColorTable, 7);
}

TEST(AnimationRules, KeyFrameFile_EarlierLayout_ScaledOpacitiesAndOriginalControls)
{
    // The document type is matched without regard to case. Frames are called Frame here and
    // KeyFrame in the time-stamp test below, and this layout accepts both.
    const QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE hx3d.keyframeanimation.DATA>\n<KeyFrameAnimation>\n"
                            " <Frame time_stamp=\"50\" mesh_visibility=\"1\" mesh_opacity=\"0.755\" organ_opacity=\"0.5\""
                            " volume_visibility=\"1\" sourcesurf_visibility=\"x\" sourcesurf_opacity=\"62.8\">\n"
                            "  <Q x=\"0\" y=\"0\" z=\"1\" w=\"0\"/>\n  <T x=\"1\" y=\"2\" z=\"3\"/>\n"
                            "  <Organs><Organ name=\"Liver\" visibility=\"7\"/><Organ name=\"Kidney\"/></Organs>\n"
                            " </Frame>\n</KeyFrameAnimation>\n";
    // What this layout does not carry, here the mesh colour and the controls of a source other
    // than Original, has to come through from the start record.
    SSpKeyFrameAttributes start;
    start.m_s3DControls.m_oMeshColor = QColor(1, 2, 3);
    start.m_s3DControls.m_oSourceControls[QStringLiteral("Other")].nColorTable = 4;
    QList<SSpKeyFrameAttributes> back;
    ASSERT_TRUE(readKeyFrameFile(text, start, &back));
    ASSERT_EQ(back.size(), 1);
    const SSpKeyFrameAttributes& r = back[0];
    EXPECT_EQ(r.m_dTimeStamp, 50.0);
    // Mesh and organ opacities are fractions in this layout: 0.755 * 100 = 75.5 is cut to 75, not
    // rounded to 76.
    EXPECT_EQ(r.m_s3DControls.m_nMeshOpacity, 75);
    EXPECT_EQ(r.m_s3DControls.m_nOrganOpacity, 50);
    EXPECT_EQ(r.m_s3DControls.m_oMeshColor, QColor(1, 2, 3));
    const tag_s3DSourceControls o = r.m_s3DControls.m_oSourceControls.value(QStringLiteral("Original"));
    // The surface opacity is already in percent and is only cut, from 62.8 to 62. Scaling it like
    // the other two would give 6280.
    EXPECT_EQ(o.nSurfaceOpacity, 62);
    // A visibility that is no number counts as hidden, while a nonzero number such as Liver's 7
    // counts as shown.
    EXPECT_FALSE(o.bSurfaceShown);
    EXPECT_TRUE(o.bVolumeShown);
    EXPECT_EQ(r.m_s3DControls.m_oSourceControls.value(QStringLiteral("Other")).nColorTable, 4);
    EXPECT_NEAR(r.m_oRotation.w(), 0.0, 1e-12);
    EXPECT_NEAR(r.m_oRotation.z(), 1.0, 1e-12);
    EXPECT_EQ(r.m_oTranslation, Vec3f(1, 2, 3));
    EXPECT_TRUE(r.m_oOrgansVisibility.value(QStringLiteral("Liver")));
    // value() also returns false for an organ that is not in the map, so the entry's presence is
    // checked first: an organ without a visibility attribute is recorded as hidden, not dropped.
    ASSERT_TRUE(r.m_oOrgansVisibility.contains(QStringLiteral("Kidney")));
    EXPECT_FALSE(r.m_oOrgansVisibility.value(QStringLiteral("Kidney")));
}

// Only the earlier layout's document type is told apart: a file of any other document type, or
// of none, is read in the current layout, whatever its root is called.
TEST(AnimationRules, KeyFrameFile_OtherOrNoDocumentType_ReadAsCurrentLayout)
{
    // Only the first frame has a translation child; the second shows that a frame without any
    // children is still read.
    const QByteArray frames =
        "<KeyFrame time_stamp=\"1\"><TranslationVector x=\"1\" y=\"2\" z=\"3\"/></KeyFrame>"
        "<KeyFrame time_stamp=\"2.5\"/>";
    const struct {
        const char* what;
        QByteArray head;
        QByteArray root;
    } cases[] = {
        {"another document type", "<!DOCTYPE HX4.0.WellPlateQuantification.data>", "KeyFrameAnimation"},
        {"no document type", "", "KeyFrameAnimation"},
        {"current type, other root", "<!DOCTYPE HX42.KeyFrameAnimation.Data>", "Frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray text = c.head + "<" + c.root + ">" + frames + "</" + c.root + ">";
        QList<SSpKeyFrameAttributes> keys;
        QString why;
        ASSERT_TRUE(readKeyFrameFile(text, SSpKeyFrameAttributes(), &keys, &why)) << why.toStdString();
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0].m_dTimeStamp, 1.0);
        EXPECT_EQ(keys[0].m_oTranslation, Vec3f(1, 2, 3)) << "the current layout's children are read";
        EXPECT_EQ(keys[1].m_dTimeStamp, 2.5);
        EXPECT_TRUE(keys[0].m_bKeyFrame);
    }
}

TEST(AnimationRules, KeyFrameFile_BrokenOrForeign_RefusedAndNothingRead)
{
    const QByteArray good = writeKeyFrameFile({key(0), key(100)}, {});
    QByteArray beyond = good;
    // The written file has no sources, so a count of 40 claims children that do not exist. The
    // search text has to match the writer's output exactly; if that output changes, the
    // replacement does nothing and this case reads as a good file.
    beyond.replace("source_list_count=\"0\"", "source_list_count=\"40\"");
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"not XML", "this is not a key-frame file"},
        {"truncated", good.left(good.size() / 2)},
        {"no key frame", "<!DOCTYPE HX42.KeyFrameAnimation.Data><KeyFrameAnimation/>"},
        {"count beyond the children", beyond},
    };
    for (const auto& c : cases) {
        // The list starts with a recognisable entry, so a refusal that had cleared the list or
        // appended part of a file would show.
        QList<SSpKeyFrameAttributes> keys{key(7)};
        QString why;
        EXPECT_FALSE(readKeyFrameFile(c.text, SSpKeyFrameAttributes(), &keys, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        ASSERT_EQ(keys.size(), 1) << c.what;
        EXPECT_EQ(keys[0].m_dTimeStamp, 7.0) << c.what;
    }
}

// A time stamp is a position on the time scale, 0 to its maximum. A key-frame file whose stamp is
// not finite or lies outside the scale is refused in either layout, with nothing read, so that no
// frame count derived from it can overflow; the scale's ends and a stamp that is no number (read
// as 0) are taken.
TEST(AnimationRules, KeyFrameFile_TimeStampOffTheScale_Refused)
{
    // The last column matters only for accepted rows. -0.001 and 100.5 lie just outside the scale,
    // while 1e400 is too large even for double precision.
    const struct {
        const char* stamp;
        bool ok;
        double read;
    } rows[] = {
        {"nan", false, 0},   {"inf", false, 0},    {"-inf", false, 0},  {"1e400", false, 0}, {"-1", false, 0},
        {"-0.001", false, 0}, {"100.5", false, 0}, {"4.4e114", false, 0}, {"100", true, 100}, {"0", true, 0},
        {"37.25", true, 37.25}, {"abc", true, 0},
    };
    const struct {
        const char* what;
        QByteArray doctype;
    } layouts[] = {{"current", "HX42.KeyFrameAnimation.Data"}, {"earlier", "HX3D.KeyFrameAnimation.Data"}};
    for (const auto& layout : layouts) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(layout.what) + " " + row.stamp);
            // A good frame precedes the one under test, so a reader that stored frames as it went
            // would leave the first one behind. One bad stamp refuses the whole file.
            const QByteArray text = "<!DOCTYPE " + layout.doctype + "><KeyFrameAnimation><KeyFrame time_stamp=\"0\"/>"
                                    + "<KeyFrame time_stamp=\"" + row.stamp + "\"/></KeyFrameAnimation>";
            QList<SSpKeyFrameAttributes> keys{key(7)};
            QString why;
            ASSERT_EQ(readKeyFrameFile(text, SSpKeyFrameAttributes(), &keys, &why), row.ok) << why.toStdString();
            if (row.ok) {
                ASSERT_EQ(keys.size(), 2);
                EXPECT_EQ(keys[1].m_dTimeStamp, row.read);
            } else {
                // Checking the reason keeps a refusal for some other cause, such as malformed
                // text, from passing as the one meant here.
                EXPECT_TRUE(why.contains(QStringLiteral("time stamp"))) << why.toStdString();
                ASSERT_EQ(keys.size(), 1);
                EXPECT_EQ(keys[0].m_dTimeStamp, 7.0);
            }
        }
    }
}

// The fuzzer's input with a key frame at 8.9e114 percent, whose frame count from the first key
// frame lies past every int: refused, nothing read.
TEST(AnimationRules, KeyFrameFile_FuzzInputStampPastEveryInt_Refused)
{
    // The macro has to expand to a string literal, since it is joined with the path at compile
    // time.
    QFile input(QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/keyframes/time-stamp-past-every-int.xkf"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    QList<SSpKeyFrameAttributes> keys{key(7)};
    QString why;
    EXPECT_FALSE(readKeyFrameFile(input.readAll(), SSpKeyFrameAttributes(), &keys, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("time stamp"))) << why.toStdString();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].m_dTimeStamp, 7.0);
}

// The fuzzer's input with a photon-density threshold of 2.2e92, which single precision cannot
// hold: it reads as 0, as a number that is not finite does, and the frames between the key frames
// keep the threshold at the start of the image's range.
TEST(AnimationRules, KeyFrameFile_FuzzInputThresholdPastSinglePrecision_ReadAsZero)
{
    QFile input(QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/keyframes/pd-map-threshold-past-single-precision.xkf"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    QList<SSpKeyFrameAttributes> keys;
    QString why;
    ASSERT_TRUE(readKeyFrameFile(input.readAll(), SSpKeyFrameAttributes(), &keys, &why)) << why.toStdString();
    ASSERT_EQ(keys.size(), 5);
    EXPECT_EQ(keys[0].m_s3DControls.m_sPDMapData.m_fValue, 0.0f);
    const QList<SSpKeyFrameAttributes> frames = generateFrames(keys, 50, kTimeScaleMax, 0.0, 100.0);
    // Without this, an empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(frames.isEmpty());
    for (const SSpKeyFrameAttributes& f : frames) {
        EXPECT_EQ(f.m_s3DControls.m_sPDMapData.m_nSliderValue, 0);
        EXPECT_EQ(f.m_s3DControls.m_sPDMapData.m_fValue, 0.0f);
    }

    // In either layout a short number beyond single precision reads as 0, one within it as itself.
    const struct {
        const char* text;
        float read;
    } rows[] = {{"3.4e38", 3.4e38f}, {"-3.4e38", -3.4e38f}, {"3.5e38", 0.0f}, {"-1e300", 0.0f}, {"12.5", 12.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QByteArray text = QByteArray("<KeyFrameAnimation><KeyFrame time_stamp=\"0\" pd_map_spinbox=\"") + row.text
                                + "\" pd_map_spinbox_max=\"" + row.text + "\"/></KeyFrameAnimation>";
        ASSERT_TRUE(readKeyFrameFile(text, SSpKeyFrameAttributes(), &keys));
        // The list still holds the key frames of the previous read, and the new frame is found at
        // index 0: a successful read replaces the contents and does not append.
        EXPECT_EQ(keys[0].m_s3DControls.m_sPDMapData.m_fValue, row.read);
        EXPECT_EQ(keys[0].m_s3DControls.m_sPDMapData.m_fMax, row.read);
    }
}

// Frames between key frames whose values a file may hold but no dialog makes: colour spans at the
// ends of the int range, which single precision rounds past them, and a photon-density threshold
// far beyond the image's range. Each frame's values stay at the nearest end of the int range,
// with their sign, where a plain conversion is undefined.
TEST(AnimationRules, GenerateFrames_ValuesPastTheIntRange_StopAtTheNearestEnd)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    SSpKeyFrameAttributes a = key(0), b = key(100);
    // Both key frames get the same values, so interpolation has nothing to change and a frame that
    // differs shows a conversion gone wrong.
    for (SSpKeyFrameAttributes* k : {&a, &b}) {
        S3DToolsPDMapData& m = k->m_s3DControls.m_sPDMapData;
        // 2147483647 rounds to 2147483648 in single precision, one past the largest int, so even
        // an unchanged value needs a limit on its way back. The smallest int is a power of two and
        // is held exactly.
        m.m_nSpanLower = kMax;
        m.m_nSpanUpper = kMin;
        m.m_fValue = 3e38f;
        m.m_fMin = 0.0f;
        m.m_fMax = 1.0f;
    }
    // The image range is only 0.001 wide, so 3e38 / 0.001 = 3e41 exceeds even single precision
    // before it is scaled to a position.
    const QList<SSpKeyFrameAttributes> frames = generateFrames({a, b}, 10, kTimeScaleMax, 0.0, 1e-3);
    ASSERT_GE(frames.size(), 10);
    for (const SSpKeyFrameAttributes& f : frames) {
        const S3DToolsPDMapData& m = f.m_s3DControls.m_sPDMapData;
        EXPECT_EQ(m.m_nSpanLower, kMax);
        EXPECT_EQ(m.m_nSpanUpper, kMin);
        EXPECT_EQ(m.m_nSliderValue, kMax);
        EXPECT_TRUE(std::isfinite(m.m_fValue));
        // The threshold itself is not held to the image range. Working it back from the limited
        // position would give about 2147483647 / 100 * 0.001 = 21475, far below this bound.
        EXPECT_GT(m.m_fValue, 1e7f);
    }
}
