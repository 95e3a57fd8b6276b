// The "Graph Controls" section of sequence records: defaults added to a record without it, values
// read into the sequence's image-adjust record and unit, kind-specific overrides, and the values
// written back before a save, on records read from generated sequence folders.

#include "SequenceFixture.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace hxtest;

namespace {

// The one spelling of the section name for value() and for the direct lookup in the first test, so
// both read the same part of the record.
const QString kSection = QStringLiteral("Graph Controls");

// Reads the record held in memory, not the file, so a test sees what the last load or overwrite
// left there. The sequence must already have a record. An absent section gives a marker text, so a
// comparison fails with a readable message instead of following a null pointer.
QString value(CHXSSequenceDataset& seq, const char* pszKey)
{
    CPLSection* pSection = (*seq.getSequenceInfo())[kSection];
    return pSection ? (*pSection)[QString::fromLatin1(pszKey)] : QStringLiteral("<no section>");
}

/// A sequence folder of one click with the given graph controls (none: no section), loaded as
/// the loader does it.
class LoadedSequence {
public:
    // Writes the folder first and then loads it. A constructor cannot use the ASSERT macros, so
    // the load result is kept in m_eStatus and the test checks status() itself. With bWithSection
    // false the record is written without the section, whatever graphControls holds.
    explicit LoadedSequence(const KeyList& graphControls, bool bWithSection = true,
                            DatasetKind kind = DatasetKind::LuminescentWithPhoto)
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("GC_SEQ");
        spec.lstClicks = {makeClick(kind, QStringLiteral("GC01"))};
        spec.bGraphControls = bWithSection;
        spec.lstGraphControls = graphControls;
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        seq.setSequenceInfoLoaded(true);
        // The file name is appended without a separator, so the path from writeSequenceFolder()
        // has to end in a slash.
        m_eStatus = seq.loadSequenceDataset(m_strFolder + QStringLiteral("SequenceInfo.txt"), nullptr);
    }
    ESTATUS status() const { return m_eStatus; }
    QString folder() const { return m_strFolder; }
    CHXSSequenceDataset seq;

private:
    // Deletes the folder when the object goes, so a test that saves into folder() and reads it
    // again must keep the LoadedSequence alive until then.
    QTemporaryDir m_oDir;
    QString m_strFolder;
    ESTATUS m_eStatus = HXS_NO_PROBLEM;
};

} // namespace

TEST(SequenceGraphControls, MissingSection_DefaultsAddedAndRead)
{
    LoadedSequence loaded({}, false);
    ASSERT_EQ(loaded.status(), HXS_NO_PROBLEM);
    CHXSSequenceDataset& seq = loaded.seq;
    EXPECT_EQ(value(seq, "Brightness"), QStringLiteral("100"));
    EXPECT_EQ(value(seq, "Gamma"), QStringLiteral("1.5"));
    EXPECT_EQ(value(seq, "Color Range Mode"), QStringLiteral("autoEach"));
    EXPECT_EQ(value(seq, "Color Table Min"), QStringLiteral("0"));
    EXPECT_EQ(value(seq, "Color Table Max"), QStringLiteral("100"));
    EXPECT_EQ(value(seq, "Color Table"), QStringLiteral("Rainbow"));
    EXPECT_EQ(value(seq, "Reversed"), QStringLiteral("1"));
    EXPECT_EQ(value(seq, "ColorTableIsLog"), QStringLiteral("0"));
    EXPECT_EQ(value(seq, "Intensity Calibration"), QStringLiteral("counts"));
    // The added defaults do not include this key, so its absence is checked apart from the values
    // above.
    EXPECT_FALSE((*seq.getSequenceInfo())[kSection]->isKeyPresent(QStringLiteral("Empty Sequence")));

    // The same defaults after parsing: "autoEach" becomes bAutoScale together with
    // bIndividualScale, "Gamma" 1.5 becomes fContrast, "Rainbow" becomes table 1 and "counts"
    // becomes HXS_UNIT_COUNTS. The pointer leads into the sequence, so it is good only while
    // loaded lives.
    const SImageAdjust* adjust = seq.getImageAdjust();
    EXPECT_EQ(adjust->nBrightness, 100);
    EXPECT_FLOAT_EQ(adjust->fContrast, 1.5f);
    EXPECT_TRUE(adjust->bAutoScale);
    EXPECT_FALSE(adjust->bFullScale || adjust->bManualScale);
    EXPECT_TRUE(adjust->bIndividualScale);
    EXPECT_FALSE(adjust->bManualScaleEnabled);
    EXPECT_EQ(adjust->dScaleMin, 0.0);
    EXPECT_EQ(adjust->dScaleMax, 100.0);
    EXPECT_EQ(adjust->nColorTable, 1);
    EXPECT_TRUE(adjust->bReverse);
    EXPECT_EQ(seq.getActiveUnit(), HXS_UNIT_COUNTS);
    EXPECT_EQ(seq.getRangeMode(), 0);
}

TEST(SequenceGraphControls, StoredValues_Table)
{
    // One stored key and the settings it must lead to. The failure messages use keys.first(), so a
    // row needs at least one key.
    struct Case {
        KeyList keys;
        int colorTable;
        tag_edisplayunit unit;
        bool floatData;
        int brightness;
    };
    // Names are matched without regard to case: "bluehot" gives table 3, which is written back as
    // "BlueHot". Unknown names fall back, "Magenta" to table 1 and "lux" to counts. A brightness
    // that is not a number becomes 0 and not the default 100, while 250 comes through unchanged.
    // The two calibrated units also switch bFloatData on.
    const Case cases[] = {
        // A saved range mode is not restored: every sequence opens automatic and individual.
        {{{QStringLiteral("Color Range Mode"), QStringLiteral("fullAll")}}, 1, HXS_UNIT_COUNTS, false, 100},
        {{{QStringLiteral("Color Table"), QStringLiteral("bluehot")}}, 3, HXS_UNIT_COUNTS, false, 100},
        {{{QStringLiteral("Color Table"), QStringLiteral("Magenta")}}, 1, HXS_UNIT_COUNTS, false, 100},
        {{{QStringLiteral("Intensity Calibration"), QStringLiteral("Photons")}}, 1, HXS_UNIT_RADIANCE, true, 100},
        {{{QStringLiteral("Intensity Calibration"), QStringLiteral("Radiant Efficiency")}}, 1, HXS_UNIT_RADIANT_EFFICIENCY, true, 100},
        {{{QStringLiteral("Intensity Calibration"), QStringLiteral("lux")}}, 1, HXS_UNIT_COUNTS, false, 100},
        {{{QStringLiteral("Brightness"), QStringLiteral("bright")}}, 1, HXS_UNIT_COUNTS, false, 0},
        {{{QStringLiteral("Brightness"), QStringLiteral("250")}}, 1, HXS_UNIT_COUNTS, false, 250},
    };
    for (const Case& c : cases) {
        LoadedSequence loaded(c.keys);
        ASSERT_EQ(loaded.status(), HXS_NO_PROBLEM);
        const SImageAdjust* adjust = loaded.seq.getImageAdjust();
        // The record itself is changed too: after the load it says "autoEach" even in the row that
        // stored "fullAll".
        EXPECT_EQ(value(loaded.seq, "Color Range Mode"), QStringLiteral("autoEach"));
        EXPECT_TRUE(adjust->bAutoScale);
        EXPECT_TRUE(adjust->bIndividualScale);
        EXPECT_EQ(adjust->nColorTable, c.colorTable) << c.keys.first().second.toStdString();
        EXPECT_EQ(loaded.seq.getActiveUnit(), c.unit) << c.keys.first().second.toStdString();
        EXPECT_EQ(adjust->bFloatData, c.floatData);
        EXPECT_EQ(adjust->nBrightness, c.brightness);
    }
}

TEST(SequenceGraphControls, Overwrite_WritesSettingsBackAndReloads)
{
    LoadedSequence loaded({{QStringLiteral("Intensity Calibration"), QStringLiteral("Photons")}});
    CHXSSequenceDataset& seq = loaded.seq;
    ASSERT_EQ(seq.getActiveUnit(), HXS_UNIT_RADIANCE);
    SImageAdjust* adjust = seq.getImageAdjust();
    // The scale flags are separate booleans, so automatic has to be switched off when manual is
    // switched on.
    adjust->bAutoScale = false;
    adjust->bManualScale = true;
    adjust->bIndividualScale = true;
    adjust->dScaleMin = 12.25;
    adjust->dScaleMax = 4000.5;
    adjust->nColorTable = 3;
    adjust->bReverse = false;
    adjust->bLogScale = true;
    adjust->nBrightness = 80;
    // Changes the record in memory; the file stays as it was until saveFile() below.
    ASSERT_EQ(seq.overwriteGraphControlsSection(), HXS_NO_PROBLEM);
    // Manual scaling decides the text alone: bIndividualScale is still true, yet the mode is
    // "manualAll" and not an "Each" form.
    EXPECT_EQ(value(seq, "Color Range Mode"), QStringLiteral("manualAll"));
    // The text is made from the active unit and not kept from the record, so the "Photons" that
    // was read comes back in lower case.
    EXPECT_EQ(value(seq, "Intensity Calibration"), QStringLiteral("photons"));
    // Limits are written with six decimals, so 12.25 becomes "12.250000" and reads back as exactly
    // 12.25 below.
    EXPECT_EQ(value(seq, "Color Table Min"), QStringLiteral("12.250000"));
    EXPECT_EQ(value(seq, "Color Table Max"), QStringLiteral("4000.500000"));
    EXPECT_EQ(value(seq, "Color Table"), QStringLiteral("BlueHot"));
    EXPECT_EQ(value(seq, "Reversed"), QStringLiteral("0"));
    EXPECT_EQ(value(seq, "ColorTableIsLog"), QStringLiteral("1"));
    EXPECT_EQ(value(seq, "Brightness"), QStringLiteral("80"));

    // Saved and read again: the settings come back (the range mode opens automatic again).
    const QString path = loaded.folder() + QStringLiteral("SequenceInfo.txt");
    ASSERT_EQ(seq.getSequenceInfo()->saveFile(path), HXS_NO_PROBLEM);
    // A fresh object, so the values checked on it can come only from the saved file and not from
    // settings left in seq.
    CHXSSequenceDataset again;
    again.setSequenceInfoLoaded(true);
    ASSERT_EQ(again.loadSequenceDataset(path, nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(again.getActiveUnit(), HXS_UNIT_RADIANCE);
    EXPECT_EQ(again.getImageAdjust()->nColorTable, 3);
    EXPECT_DOUBLE_EQ(again.getImageAdjust()->dScaleMin, 12.25);
    EXPECT_TRUE(again.getImageAdjust()->bLogScale);
    EXPECT_TRUE(again.getImageAdjust()->bAutoScale);

    seq.setActiveUnit(HXS_UNIT_COUNTS);
    // Setting the unit is followed by another overwrite, which carries it into the record.
    seq.overwriteGraphControlsSection();
    EXPECT_EQ(value(seq, "Intensity Calibration"), QStringLiteral("counts"));

    CHXSSequenceDataset empty;
    // A sequence that never loaded a record is refused with HXS_OUT_OF_MEMORY, so callers must
    // look at the status.
    EXPECT_EQ(empty.overwriteGraphControlsSection(), HXS_OUT_OF_MEMORY);
}

TEST(SequenceGraphControls, KindOverrides_NewFluorescentAndPhotographOnly)
{
    QTemporaryDir dir;
    // The colour bar preference is shared by the whole program, so it is kept here and put back at
    // the end of the test.
    const SDefaultColorbar saved = CHXPreference::getDefaultColorBar();
    SDefaultColorbar colorbar = saved;
    // Table 4 differs from the usual default of 1, so the fluorescent row passes only if the
    // preference was used.
    colorbar.m_nFluorTableType = 4;
    colorbar.m_bFluorTableReverse = true;
    CHXPreference::setDefaultColorBar(colorbar);

    struct Case {
        DatasetKind kind;
        int colorTable;
        bool reverse;
        double max;
        bool opacity;
    };
    // The photograph and X-ray rows expect table 0, not reversed, which shows that the fluorescent
    // preference does not reach them. The photograph alone also gets a maximum of 0 and no
    // opacity.
    const Case cases[] = {
        {DatasetKind::Fluorescent, 4, true, 100.0, true},
        {DatasetKind::PhotoOnly, 0, false, 0.0, false},
        {DatasetKind::Xray, 0, false, 100.0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each pass its own folder, "NEW01" to "NEW03", in the shared directory.
        const QString folder = writeClickFolder(dir.path(), makeClick(c.kind, QStringLiteral("NEW0%1").arg(++n)));
        std::unique_ptr<CHXSDataset> dataset = loadClick(folder);
        ASSERT_NE(dataset, nullptr);
        CHXSSequenceDataset seq; // a sequence made in the program: no record read
        seq.addDataset(dataset.get());
        // Must follow addDataset(): the rows differ only in the kind of the added dataset, and
        // that is what selects the overrides.
        ASSERT_EQ(seq.loadDefaultsFromGraphControlSection(), HXS_NO_PROBLEM);
        const SImageAdjust* adjust = seq.getImageAdjust();
        EXPECT_EQ(adjust->nColorTable, c.colorTable) << n;
        EXPECT_EQ(adjust->bReverse, c.reverse) << n;
        EXPECT_EQ(adjust->dScaleMax, c.max) << n;
        EXPECT_EQ(adjust->bOpacityEnabled, c.opacity) << n;
        EXPECT_TRUE(adjust->bAutoScale);
        // The unique_ptr still owns the dataset, so the sequence gives up its pointer before both
        // go out of scope.
        seq.removeDataset(dataset.get());
    }
    CHXPreference::setDefaultColorBar(saved);
}
