// Camera setting choices read from a camera description: f-numbers, fields of view, filters,
// EM gains and binnings.

#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <memory>

using hxtoolkittest::PreferenceRoot;

namespace {

/// A camera description whose camera section holds \a lines ("key:\tvalue").
std::unique_ptr<CPLCameraInfo> camera(const QTemporaryDir& dir, const QStringList& lines)
{
    // Each call writes the same path inside dir, so a second call replaces the first file. Tests
    // still use descriptions loaded earlier, which relies on loadCameraInfo having read what it
    // needs by the time it returns.
    const QString path = dir.path() + QStringLiteral("/CameraInfo.txt");
    QString text = QStringLiteral("*** Camera System Info:\t\r\n");
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    hxtest::writeFile(path, text.toLatin1() + "\n");
    auto info = std::make_unique<CPLCameraInfo>();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(info->loadCameraInfo(path));
    return info;
}

// Writes the two keys that make a shelf position count as a field of view, its FOV and its steps:
// "AB" gives four lines.
QStringList fovKeys(const QString& letters)
{
    QStringList lines;
    for (const QChar letter : letters) {
        lines << QStringLiteral("Shelf Position %1 FOV:\t10").arg(letter);
        lines << QStringLiteral("Shelf Position %1 steps:\t100").arg(letter);
    }
    return lines;
}

} // namespace

TEST(CameraChoicesTest, NullDescription_EveryList_Empty)
{
    // A null description is accepted input: the list functions answer with an empty list and
    // filterFOV with false, so a caller needs no check of its own.
    EXPECT_TRUE(obtainFstopChoices(nullptr, false).isEmpty());
    EXPECT_TRUE(obtainFOVChoices(nullptr).isEmpty());
    EXPECT_TRUE(obtainEMGainChoices(nullptr).isEmpty());
    EXPECT_TRUE(obtainEmissionFilterChoices(nullptr).isEmpty());
    EXPECT_TRUE(obtainExcitationFilterChoices(nullptr).isEmpty());
    EXPECT_FALSE(filterFOV(QStringLiteral("A"), nullptr));
}

TEST(CameraChoicesTest, Fstops_Flag_SortedAndFiltered)
{
    hxtoolkittest::TemporaryRoot root;
    QTemporaryDir dir;
    // The choice is taken from the key name, not from its value, and the keys are given out of
    // order. The result is sorted by number, since as text "16" would come before "2".
    auto info = camera(dir, {QStringLiteral("Lens fstop 16 steps:\t1"), QStringLiteral("Lens fstop 2 steps:\t1"),
                             QStringLiteral("Lens fstop 1.2 steps:\t1"), QStringLiteral("Lens fstop 1 steps:\t1"),
                             QStringLiteral("Lens fstop 2.8 steps:\t1"), QStringLiteral("Lens fstop 0.95 steps:\t1")});
    // The flag swaps the widest aperture offered: 1 without it, 1.2 with it. The larger ones
    // appear either way, and 0.95 in neither list.
    EXPECT_EQ(obtainFstopChoices(info.get(), false),
              (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2.8"), QStringLiteral("16")}));
    EXPECT_EQ(obtainFstopChoices(info.get(), true),
              (QStringList {QStringLiteral("1.2"), QStringLiteral("2"), QStringLiteral("2.8"), QStringLiteral("16")}));
}

TEST(CameraChoicesTest, FieldsOfView_LensAndSystem_Table)
{
    hxtoolkittest::TemporaryRoot root;
    QTemporaryDir dir;
    // Position E is the one that varies. A lens that is available and attached leaves E alone;
    // available but not attached, it gives A to D. Without the lens, system kind 0 gives A to D
    // and kind 1 adds E.
    const struct {
        bool lensAvailable;
        bool attached;
        int systemKind;
        const char* expected;
    } cases[] = {{true, true, 0, "E"}, {true, false, 0, "ABCD"}, {false, false, 0, "ABCD"}, {false, false, 1, "ABCDE"}};
    for (const auto& c : cases) {
        QStringList lines = fovKeys(QStringLiteral("ABCDE"));
        if (c.lensAvailable)
            lines << QStringLiteral("WQV-24:\tyes");
        auto info = camera(dir, lines);
        // Availability comes from the WQV-24 key in the file, while attachment and system kind are
        // state set on the loaded object, so both have to be set before the choices are asked for.
        info->setWQV24Attached(c.attached);
        info->m_iSystemType = c.systemKind;
        // Joining the list into one string checks the letters and their order in a single
        // comparison.
        EXPECT_EQ(obtainFOVChoices(info.get()).join(QString()), QString::fromLatin1(c.expected))
            << c.lensAvailable << c.attached << c.systemKind;
    }
    // A shelf position with a field of view but no steps key is left out.
    auto noSteps = camera(dir, {QStringLiteral("Shelf Position A FOV:\t10")});
    EXPECT_TRUE(obtainFOVChoices(noSteps.get()).isEmpty());
}

TEST(CameraChoicesTest, EmissionFilters_Wheels_LimitAndNmRemoved)
{
    hxtoolkittest::TemporaryRoot root;
    QTemporaryDir dir;
    QStringList lines;
    // Fourteen labels, from "520 nm" to "780 nm", are two more than a single filter wheel may
    // offer.
    for (int i = 1; i <= 14; ++i)
        lines << QStringLiteral("EM Filter Position %1 label:\t%2 nm").arg(i).arg(500 + 20 * i);
    auto single = camera(dir, lines);
    const QStringList twelve = obtainEmissionFilterChoices(single.get());
    ASSERT_EQ(twelve.size(), 12);
    // Removing "nm" leaves the blank before it, so the choice is "520 " with a trailing space.
    // Code that compares these texts has to allow for it.
    EXPECT_EQ(twelve.first(), QStringLiteral("520 "));
    // The driver number of a second wheel lifts the limit of twelve, and the same fourteen labels
    // then come through.
    lines << QStringLiteral("EM Filter2 Motor Driver Number:\t2");
    auto dual = camera(dir, lines);
    EXPECT_EQ(obtainEmissionFilterChoices(dual.get()).size(), 14);

    // Keys without the EM prefix are accepted for emission filters when the description has no EM
    // labels.
    auto older = camera(dir, {QStringLiteral("Filter Position 1 label:\tGFP"), QStringLiteral("Filter Position 2 label:\tDsRed")});
    EXPECT_EQ(obtainEmissionFilterChoices(older.get()), (QStringList {QStringLiteral("GFP"), QStringLiteral("DsRed")}));

    // Excitation labels are returned unchanged: "465 nm" keeps its unit, unlike an emission label.
    auto excitation = camera(dir, {QStringLiteral("EX Filter Position 1 label:\t465 nm"), QStringLiteral("EX Filter Position 2 label:\tBlock")});
    EXPECT_EQ(obtainExcitationFilterChoices(excitation.get()),
              (QStringList {QStringLiteral("465 nm"), QStringLiteral("Block")}));
    // The unprefixed keys count for emission but not for excitation.
    EXPECT_TRUE(obtainExcitationFilterChoices(older.get()).isEmpty());
}

TEST(CameraChoicesTest, DisplayList_EMGain_KeyTextsRemoved)
{
    hxtoolkittest::TemporaryRoot root;
    QTemporaryDir dir;
    // What remains after "EM Gain" and "Value" are taken out, whatever their case, is the choice,
    // with its own case kept and the blanks around it gone. The offset key ends in Value too but
    // is no gain.
    auto info = camera(dir, {QStringLiteral("EM Gain 10 Value:\t1"), QStringLiteral("em gain High VALUE:\t2"),
                             QStringLiteral("EM Offset Value:\t3")});
    EXPECT_EQ(obtainEMGainChoices(info.get()), (QStringList {QStringLiteral("10"), QStringLiteral("High")}));
}

TEST(CameraChoicesTest, Binning_UserChoiceAndCamera_ListsAppended)
{
    PreferenceRoot root;
    // The binning choice lives in the settings of the active user, so a user has to be active
    // before the choices are asked for.
    CPLPreferenceUser* user = root.activate(QStringLiteral("CAM"));
    QTemporaryDir dir;
    auto roper = camera(dir, {QStringLiteral("Camera System Info:\tRoper Scientific")});

    // The entry already in the first list must survive: the function appends to the three lists
    // and does not clear them.
    QStringList first {QStringLiteral("keep")}, second, third;
    const QStringList named = obtainBinningChoices(roper.get(), first, second, third);
    EXPECT_EQ(named, (QStringList {QStringLiteral("Large"), QStringLiteral("Medium"), QStringLiteral("Small")}));
    EXPECT_EQ(first, (QStringList {QStringLiteral("keep"), QStringLiteral("Medium"), QStringLiteral("Small")}));
    EXPECT_EQ(third.size(), 3);
    CPLSection* settings = nullptr;
    user->getCustomSettingsSection(QStringLiteral("Camera Settings"), &settings);
    ASSERT_NE(settings, nullptr);
    QString choice;
    settings->getValue(QStringLiteral("Binning Choice"), &choice);
    // Choice 0 is the setting that gives named binnings.
    EXPECT_EQ(choice, QStringLiteral("0"));

    // The section pointer leads to the user's own settings, so the change is seen by the next
    // call, which then gives numbers instead of names.
    settings->addKeyValue(QStringLiteral("Binning Choice"), QStringLiteral("1"));
    // New lists are needed because the earlier ones still hold the names.
    QStringList f, s, t;
    EXPECT_EQ(obtainBinningChoices(roper.get(), f, s, t),
              (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")}));
    EXPECT_EQ(f, s);
    EXPECT_EQ(t, (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));

    // Choice 1 is still in force here, so the difference from the four numbers above comes from
    // the camera's name.
    auto other = camera(dir, {QStringLiteral("Camera System Info:\tAndor iKon")});
    QStringList f2, s2, t2;
    EXPECT_EQ(obtainBinningChoices(other.get(), f2, s2, t2).size(), 5);
}
