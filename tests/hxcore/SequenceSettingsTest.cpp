// Settings a sequence window hands on: the individual or common colour scale, the saved colours of
// the sequence record, thumbnails rebuilt from their dataset's current images, the settings given
// to one member, one member's unit change and the correction tool states; on generated sequences
// opened the way the loader opens them.

#include "SequenceFixture.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

// Clicks are numbered from the sequence ID, so "IND" gives IND01, IND02 and so on. Their spots
// cycle through 3000, 9000 and 6000, which gives the members different ranges and puts the highest
// value in the second one, neither the first nor the last. Graph controls are written only when
// the caller passes some.
SequenceSpec clicksOf(const QString& strID, DatasetKind eKind, int nCount, KeyList lstGraphControls = {})
{
    SequenceSpec spec;
    spec.strID = strID;
    const uint16_t spots[3] = {3000, 9000, 6000};
    for (int i = 0; i < nCount; ++i) {
        ClickSpec click = makeClick(eKind, strID + QStringLiteral("0%1").arg(i + 1));
        for (ClickImage& image : click.lstImages)
            if (image.eType == HXS_IMAGE_LUMINESCENT)
                image.nSpot = spots[i % 3];
        spec.lstClicks.append(click);
    }
    if (!lstGraphControls.isEmpty()) {
        spec.bGraphControls = true;
        spec.lstGraphControls = lstGraphControls;
    }
    return spec;
}

// The result is null when the thumbnail does not show an overlay, so callers check it before use.
// View and index must be valid, as the thumbnail is dereferenced without a check.
CHXSOverlayImage* overlayOf(CHXSSequenceView* pView, int nIndex)
{
    return dynamic_cast<CHXSOverlayImage*>(pView->getThumbnailImage(nIndex)->pImage);
}

// The raw buffer is read as 16-bit pixels, whatever display format the image carries, so this may
// be used only on images with 16-bit data and at least one pixel.
uint16_t firstPixel(const CILImage* pImage)
{
    return static_cast<const uint16_t*>(pImage->get_data())[0];
}

// Restores the active data window whatever the test does.
struct ActiveWindowScope {
    explicit ActiveWindowScope(CHXSChildWindow* pWindow) { CHXSChildWindow::setActiveChildWnd(pWindow); }
    // This also runs when an ASSERT leaves the test early. It sets no active window rather than
    // the one before, so two such scopes must not overlap.
    ~ActiveWindowScope() { CHXSChildWindow::setActiveChildWnd(nullptr); }
};

} // namespace

// ---- Individual or common scale -----------------------------------------------------------------

TEST(SequenceSettings, IndividualOption_HidesTheCommonScaleAndCommonBringsItBack)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("IND"), DatasetKind::LuminescentWithPhoto, 3))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    SLayoutControl* layout = opened.pSequence->getToolInfo()->getLayout();
    // Both spies are made before the first switch, so the two calls below should leave exactly two
    // signals in each.
    QSignalSpy adjustSpy(window, SIGNAL(updateAdjustTools(SImageAdjust*)));
    QSignalSpy layoutSpy(window, SIGNAL(updateLayoutTools(SLayoutControl*)));

    window->onClickIndividualOption(false);
    EXPECT_FALSE(adjust->bIndividualScale);
    EXPECT_TRUE(adjust->bManualScaleEnabled);
    EXPECT_TRUE(adjust->bMinEnabled && adjust->bMaxEnabled && adjust->bMinSliderEnabled && adjust->bMaxSliderEnabled);
    EXPECT_TRUE(layout->bColorBarEnabled);
    EXPECT_TRUE(window->getColorBar()->bVisible);
    EXPECT_TRUE(window->getMinMaxTag()->m_bVisible);
    double dMin = 0.0, dMax = 0.0;
    ASSERT_TRUE(window->getAggregateMinMax(dMin, dMax));
    EXPECT_GT(adjust->dScaleMax, adjust->dScaleMin);
    // The common range equals the aggregate over all members, and the range limits are expected to
    // follow it.
    EXPECT_DOUBLE_EQ(adjust->dScaleMin, dMin);
    EXPECT_DOUBLE_EQ(adjust->dScaleMax, dMax);
    EXPECT_DOUBLE_EQ(adjust->dDataMax, adjust->dScaleMax) << "the range limits follow the shown range";

    // Set by hand so that the next call has something to clear: a manual range makes no sense once
    // each member is scaled by itself.
    adjust->bManualScale = true;
    window->onClickIndividualOption(true);
    EXPECT_TRUE(adjust->bIndividualScale);
    EXPECT_FALSE(adjust->bManualScale);
    EXPECT_FALSE(adjust->bManualScaleEnabled);
    // After the switch exactly one of automatic and full scale is on, whichever it was before.
    EXPECT_EQ(adjust->bAutoScale, !adjust->bFullScale);
    EXPECT_FALSE(adjust->bMinEnabled || adjust->bMaxEnabled || adjust->bMinSliderEnabled || adjust->bMaxSliderEnabled);
    // With individual scales the sequence has no range of its own, so both ends are set to 0 and
    // the colour bar, units and range tags that would describe it are hidden.
    EXPECT_EQ(adjust->dScaleMin, 0.0);
    EXPECT_EQ(adjust->dScaleMax, 0.0);
    EXPECT_FALSE(layout->bColorBarEnabled);
    EXPECT_FALSE(layout->bScaleMinMaxEnabled);
    EXPECT_FALSE(window->getColorBar()->bVisible);
    EXPECT_FALSE(window->getUnitsTag()->m_bVisible);
    EXPECT_FALSE(window->getMinMaxTag()->m_bVisible);
    EXPECT_EQ(adjustSpy.count(), 2);
    EXPECT_EQ(layoutSpy.count(), 2);
}

TEST(SequenceSettings, IndividualOption_PhotographsOnlyKeepTheirColours)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("PHO"), DatasetKind::PhotoOnly, 2))),
              HXS_NO_PROBLEM);
    ASSERT_TRUE(opened.pSequence->isPhotoOnlySequence());
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    // A copy by value, not a second pointer, so later changes to the live record cannot reach it.
    const SImageAdjust before = *adjust;
    // The switch goes on, off and on again, so both directions are tried. Only the individual flag
    // may follow; the colours, the range and the disabled colour bar stay the same for
    // photographs.
    for (bool individual : {true, false, true}) {
        opened.pWindow->onClickIndividualOption(individual);
        EXPECT_EQ(adjust->bIndividualScale, individual);
        EXPECT_EQ(adjust->nColorTable, before.nColorTable);
        EXPECT_EQ(adjust->bReverse, before.bReverse);
        EXPECT_EQ(adjust->dScaleMin, before.dScaleMin);
        EXPECT_EQ(adjust->dScaleMax, before.dScaleMax);
        EXPECT_FALSE(opened.pSequence->getToolInfo()->getLayout()->bColorBarEnabled);
        EXPECT_FALSE(opened.pSequence->getToolInfo()->getLayout()->bScaleMinMaxEnabled);
    }
}

// ---- Saved colours -------------------------------------------------------------------------------

TEST(SequenceSettings, UseSavedColors_ReadsTheRecordsColourTable)
{
    struct Case {
        const char* name;
        KeyList keys;  // the whole "Graph Controls" section
        int table;     // expected colour table (-1: unchanged)
        bool reversed;
    };
    // Names are looked up in the table of palettes: "bluehot" gives 3 and "Terrain" 6, while an
    // unknown name falls back to 1. An absent "Reversed" key reads as reversed. Without "Color
    // Table" the section is ignored as a whole, so its "Reversed" has no effect either.
    const Case cases[] = {
        {"named table, not reversed", {{"Color Table", "bluehot"}, {"Reversed", "0"}}, 3, false},
        {"unknown table", {{"Color Table", "NoSuchTable"}, {"Reversed", "1"}}, 1, true},
        {"no reversed key counts as reversed", {{"Color Table", "Terrain"}}, 6, true},
        {"no colour table changes nothing", {{"Reversed", "1"}}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        OpenedSequence opened;
        ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("SAVED"), DatasetKind::LuminescentWithPhoto, 2))),
                  HXS_NO_PROBLEM);
        // The record as saved on the acquisition machine.
        CPLSequenceInfo* record = opened.pSequence->getSequenceInfo();
        // The section from the opened record is dropped first, so the lookup can find only the
        // keys of this case.
        record->removeSection(PLConstants::GRAPHCONTROLS_SECTION_KEY);
        auto* section = new CPLSection(PLConstants::GRAPHCONTROLS_SECTION_KEY, PLConstants::GRAPHCONTROLS_SECTION_VALUE);
        for (const auto& key : c.keys)
            section->addKeyValue(key.first, key.second);
        ASSERT_EQ(record->addSection(section), HXS_NO_PROBLEM);
        // The session has moved on to other colours.
        SImageAdjust* adjust = opened.pSequence->getImageAdjust();
        // Table 9 is none of the expected results 3, 1 and 6, so an unchanged table can be told
        // from one that was read.
        adjust->nColorTable = 9;
        adjust->bReverse = false;

        // The check box is found by its Qt object name, so renaming that object in the window
        // makes the lookup return null.
        auto* box = opened.pWindow->findChild<QCheckBox*>(QStringLiteral("m_pUsePrevColorChkBox"));
        ASSERT_NE(box, nullptr);
        box->click();
        EXPECT_FALSE(opened.pSequence->getUseCurrentColor());
        EXPECT_EQ(adjust->nColorTable, c.table < 0 ? 9 : c.table);
        EXPECT_EQ(adjust->bReverse, c.table < 0 ? false : c.reversed);

        // Unticking only tells the sequence that the session's colours are in use.
        box->click();
        EXPECT_TRUE(opened.pSequence->getUseCurrentColor());
        // Unticking does not bring table 9 back: the colours taken from the record stay until
        // another table is chosen.
        EXPECT_EQ(adjust->nColorTable, c.table < 0 ? 9 : c.table);
    }
}

TEST(SequenceSettings, ColourTableChoice_UnticksUseSavedColors)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("CLUT"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    auto* box = opened.pWindow->findChild<QCheckBox*>(QStringLiteral("m_pUsePrevColorChkBox"));
    ASSERT_NE(box, nullptr);
    // Ticked first, because only a ticked box can show that choosing a table unticks it.
    box->click();
    ASSERT_TRUE(box->isChecked());
    // Picks a table that is surely different from the current one: 4, or 5 when 4 is already in
    // use.
    const int table = opened.pSequence->getImageAdjust()->nColorTable == 4 ? 5 : 4;
    static_cast<CHXSChildWindow*>(opened.pWindow)->onSelChangeCLUTComboBox(table);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(opened.pSequence->getUseCurrentColor());
    EXPECT_EQ(opened.pSequence->getImageAdjust()->nColorTable, table);
}

// ---- Thumbnails rebuilt from the dataset --------------------------------------------------------

TEST(SequenceSettings, ThumbImage_TakesTheDatasetsCurrentPhotograph)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("THB"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    CHXSSequenceView* view = opened.pWindow->getSequenceView();
    CHXSDataset* member = opened.pSequence->getDataset(1);
    // The pointer is fetched once and used again after the update, so the thumbnail's overlay
    // object has to stay the same while its layers are exchanged.
    CHXSOverlayImage* overlay = overlayOf(view, 1);
    ASSERT_NE(overlay, nullptr);
    CILImage* oldForeground = overlay->getForegroundImage();

    // A correction changed the member's photograph.
    CILImage* photo = member->getImage(HXS_IMAGE_PHOTOGRAPHIC)->getImage();
    // Writing one pixel straight into the member's photograph stands for a correction. 4321 then
    // serves as a mark that can be looked for in the thumbnail.
    static_cast<uint16_t*>(photo->get_data())[0] = 4321;
    opened.pWindow->updateCurrentSettingsToThumbImage(member, true);

    CILImage* background = overlay->getBackgroundImage();
    ASSERT_NE(background, nullptr);
    EXPECT_NE(background, photo) << "the thumbnail holds its own copy";
    EXPECT_EQ(firstPixel(background), 4321);
    EXPECT_EQ(background->getGLFormat(), HX_GL_RGB);
    EXPECT_EQ(overlay->getBackgroundImageType(), HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_EQ(overlay->getForegroundImage(), oldForeground) << "a luminescent layer stays";
    EXPECT_TRUE(overlay->isGLRgbBuf());
    // The mark must appear only in the thumbnail at index 1, which belongs to the changed member.
    EXPECT_NE(firstPixel(overlayOf(view, 0)->getBackgroundImage()), 4321) << "other thumbnails are untouched";

    // A dataset without thumbnail changes nothing.
    CHXSDataset stranger;
    // Neither an unknown dataset nor a null one has a thumbnail to find, and both calls must
    // return without adding or removing any.
    opened.pWindow->updateCurrentSettingsToThumbImage(&stranger, false);
    opened.pWindow->updateCurrentSettingsToThumbImage(nullptr, false);
    EXPECT_EQ(view->getImageCount(), 2);
}

TEST(SequenceSettings, ThumbImage_XrayOverlayReplacesBothLayers)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("XRT"), DatasetKind::Xray, 1))),
              HXS_NO_PROBLEM);
    CHXSSequenceView* view = opened.pWindow->getSequenceView();
    CHXSOverlayImage* overlay = overlayOf(view, 0);
    ASSERT_NE(overlay, nullptr) << "the x-ray click's thumbnail has no overlay";
    // Checked before the update, because the rest has meaning only if the x-ray image is already
    // the front layer.
    ASSERT_EQ(overlay->getForegroundImageType(), HXS_IMAGE_XRAY) << "the x-ray click shows no x-ray overlay";
    CHXSDataset* member = opened.pSequence->getDataset(0);
    CILImage* xray = member->getImage(HXS_IMAGE_XRAY)->getImage();
    static_cast<uint16_t*>(xray->get_data())[0] = 1234;
    opened.pWindow->updateCurrentSettingsToThumbImage(member, true);
    CILImage* foreground = overlay->getForegroundImage();
    ASSERT_NE(foreground, nullptr);
    EXPECT_EQ(firstPixel(foreground), 1234);
    // The front layer is made as RGBA and so carries an alpha channel, while the layer behind it
    // is plain RGB. Unlike the luminescent layer in the test before, this front layer is renewed
    // from the member.
    EXPECT_EQ(foreground->getGLFormat(), HX_GL_RGBA);
    EXPECT_EQ(overlay->getForegroundImageType(), HXS_IMAGE_XRAY);
    EXPECT_EQ(overlay->getBackgroundImage()->getGLFormat(), HX_GL_RGB);
}

// A member's image window sends the sequence-wide range as its image minimum and maximum only
// when asked for it and only while the sequence shows a common scale.
TEST(SequenceSettings, MemberAdjustTools_AggregateRangeOnlyOnRequestAndOnACommonScale)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("AGG"), DatasetKind::LuminescentWithPhoto, 3))),
              HXS_NO_PROBLEM);
    CHXSDataset* member = opened.pSequence->getDataset(0);
    CHXSImageWindow window(member, nullptr, "ImageWindow", Qt::Window);
    // The link to the sequence gives the member's window access to the common range and to the
    // individual flag that decides about its use.
    window.setParentSeqDataset(opened.pSequence);
    const CILImage* image = member->getActiveImageDetails()->getImage();
    ASSERT_NE(image, nullptr);
    double dAggregateMin = 0.0, dAggregateMax = 0.0;
    ASSERT_TRUE(opened.pWindow->getAggregateMinMax(dAggregateMin, dAggregateMax));
    // If the member's range were equal to the range of the sequence, every case below would pass
    // whichever one was used. The different spots from clicksOf are there to prevent that.
    ASSERT_FALSE(dAggregateMin == image->Min() && dAggregateMax == image->Max()) << "the fixture cannot tell the ranges apart";
    SImageAdjust* own = member->getToolInfo()->getImageAdjust();
    QSignalSpy sent(&window, SIGNAL(updateAdjustTools(SImageAdjust*)));

    struct Case {
        bool bIndividual;
        bool bAggregate;
        bool bSequenceRange;
    } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    // Only the second case, a common scale with the aggregate asked for, may yield the sequence's
    // range; the other three must fall back to the member's own image.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bIndividual ? "individual" : "common") + (c.bAggregate ? ", aggregate" : ""));
        opened.pSequence->getImageAdjust()->bIndividualScale = c.bIndividual;
        // Cleared for each case, so the count of 1 belongs to this call alone.
        sent.clear();
        window.setToolPaletteStates(c.bAggregate);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_DOUBLE_EQ(own->dDataMin, c.bSequenceRange ? dAggregateMin : image->Min());
        EXPECT_DOUBLE_EQ(own->dDataMax, c.bSequenceRange ? dAggregateMax : image->Max());
    }
}

// ---- Settings given to one member ------------------------------------------------------------------

TEST(SequenceSettings, MemberSettings_FollowTheSequenceRecord)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("MEM"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    adjust->nBrightness = 140;
    adjust->fContrast = 2.5f;
    // The opacity is turned into a blend fraction by its place between the limits: (40 - 0) / (80
    // - 0) = 0.5.
    adjust->nOpacity = 40;
    adjust->nOpacityMin = 0;
    adjust->nOpacityMax = 80;
    adjust->bIndividualScale = false;
    adjust->dScaleMin = 50.0;
    adjust->dScaleMax = 5000.0;
    CHXSDataset* member = opened.pSequence->getDataset(0);
    SImageAdjust* own = member->getToolInfo()->getImageAdjust();

    // Without a window: brightness, gamma, opacity and the manual mark of the common scale.
    opened.pWindow->updateCurrentSettingsTo(member);
    EXPECT_EQ(own->nBrightness, 140);
    EXPECT_FLOAT_EQ(own->fContrast, 2.5f);
    EXPECT_EQ(own->nOpacity, 40);
    EXPECT_FLOAT_EQ(member->getBlendFraction(), 0.5f);
    // With a common scale the member is marked manual, since its range is then given from outside
    // instead of being measured on its own image.
    EXPECT_TRUE(own->bManualScale);

    // Individual scale: the member measures its own range.
    adjust->bIndividualScale = true;
    adjust->bAutoScale = true;
    adjust->bFullScale = false;
    // The same member is used again, so the manual mark from the common scale has to be withdrawn,
    // not just left unset.
    opened.pWindow->updateCurrentSettingsTo(member);
    EXPECT_FALSE(own->bManualScale);
    EXPECT_TRUE(own->bAutoScale);
    EXPECT_FALSE(own->bFullScale);
}

// ---- One member's unit --------------------------------------------------------------------------------

TEST(SequenceSettings, MemberUnitChange_BinningBaseFourAndPaletteToldWhenInactive)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("UNI"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    // No data window is active, yet the palette signal is still expected once below.
    ActiveWindowScope active(nullptr);
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    adjust->bIndividualScale = false;
    // Manual on and automatic off is the opposite of what the unit change must leave behind, in
    // the sequence's record as well as in the member's.
    adjust->bManualScale = true;
    adjust->bAutoScale = false;
    QSignalSpy adjustSpy(opened.pWindow, SIGNAL(updateAdjustTools(SImageAdjust*)));
    CHXSDataset* member = opened.pSequence->getDataset(1);

    opened.pWindow->changeDatasetUnit(HXS_UNIT_COUNTS, member);
    EXPECT_EQ(adjust->nAcqBinning, 4);
    EXPECT_EQ(adjustSpy.count(), 1);
    EXPECT_EQ(opened.pSequence->getActiveUnit(), HXS_UNIT_COUNTS);
    EXPECT_FALSE(adjust->bManualScale);
    EXPECT_TRUE(adjust->bAutoScale);
    EXPECT_FALSE(member->getToolInfo()->getImageAdjust()->bManualScale);
    EXPECT_GT(adjust->dScaleMax, adjust->dScaleMin) << "common mode: the thumbnails' range";

    adjust->bIndividualScale = true;
    opened.pWindow->changeDatasetUnit(HXS_UNIT_COUNTS, member);
    // With individual scales the same call leaves the sequence without a range; in common mode
    // just before, it took one from the thumbnails.
    EXPECT_EQ(adjust->dScaleMin, 0.0);
    EXPECT_EQ(adjust->dScaleMax, 0.0);

    // Units outside 0 to 3 change nothing.
    adjustSpy.clear();
    // The cast makes a value beyond the accepted range 0 to 3. It has to be refused before any
    // signal is sent.
    opened.pWindow->changeDatasetUnit(tag_edisplayunit(7), member);
    EXPECT_EQ(adjustSpy.count(), 0);
}

// The sequence window and a member's image window give a member the same display settings from
// the sequence's record, in common and in individual scale.
TEST(SequenceSettings, MemberSettings_BothCallersGiveTheSameSettings)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("MBC"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    CHXSDataset* member = opened.pSequence->getDataset(0);
    // This window shows the second member but is asked to set up the first one, so the settings
    // must come from the sequence's record and not from the window's own dataset.
    CHXSImageWindow other(opened.pSequence->getDataset(1), nullptr, "ImageWindow", Qt::Window);
    other.setParentSeqDataset(opened.pSequence);
    // Wrapping both calls in the same type lets one loop run the same preparation and the same
    // checks on each of them.
    struct Caller {
        const char* name;
        std::function<void()> apply;
    } callers[] = {{"sequence window", [&] { opened.pWindow->updateCurrentSettingsTo(member); }},
                   {"image window", [&] { other.updateCurrentSettingsTo(member); }}};
    for (bool bIndividual : {false, true}) {
        for (const Caller& caller : callers) {
            SCOPED_TRACE(std::string(caller.name) + (bIndividual ? ", individual scale" : ", common scale"));
            SImageAdjust* adjust = opened.pSequence->getImageAdjust();
            adjust->nBrightness = 130;
            adjust->fContrast = 2.0f;
            // 20 out of the range 0 to 80 gives the blend fraction 20 / 80 = 0.25 expected below.
            adjust->nOpacity = 20;
            adjust->nOpacityMin = 0;
            adjust->nOpacityMax = 80;
            adjust->bIndividualScale = bIndividual;
            adjust->bAutoScale = true;
            adjust->bFullScale = false;
            SImageAdjust* own = member->getToolInfo()->getImageAdjust();
            // Brightness, contrast, opacity and blend fraction are reset before each call to
            // values the checks reject. Without this the second caller could pass on what the
            // first one had written.
            own->nBrightness = 0;
            own->fContrast = 0.0f;
            own->nOpacity = 0;
            own->bManualScale = !bIndividual;
            own->bAutoScale = false;
            member->setBlendFraction(0.0f);
            caller.apply();
            EXPECT_EQ(own->nBrightness, 130);
            EXPECT_FLOAT_EQ(own->fContrast, 2.0f);
            EXPECT_EQ(own->nOpacity, 20);
            EXPECT_FLOAT_EQ(member->getBlendFraction(), 0.25f);
            EXPECT_EQ(own->bManualScale, !bIndividual);
            // Automatic scale is checked only here, because with a common scale the member takes
            // its range from the sequence.
            if (bIndividual) {
                EXPECT_TRUE(own->bAutoScale);
            }
        }
    }
}

// A member's own unit change invalidates its ROI measurements when the unit really changes, as a
// change of the whole sequence does; choosing the unit it already has keeps them.
TEST(SequenceSettings, MemberUnitChange_OtherUnit_MeasurementsInvalid)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("UNM"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    ActiveWindowScope active(nullptr);
    CHXSDataset* member = opened.pSequence->getDataset(1);
    ASSERT_NE(member, nullptr);
    CROIManager* pRois = member->roiManager();
    pRois->createFreeHandCircleRectROI(0x10000002L, 100, 100, 160, 160);
    ASSERT_EQ(pRois->roiCount(), 1);
    CROIBase* pRoi = pRois->getROIObjectList().first();
    // The unit is set before the dirty mark is cleared. This way only changeDatasetUnit can set
    // the mark again, and the first call really meets a member that already shows counts.
    member->setUnit(HXS_UNIT_COUNTS);
    pRoi->setROIDirty(false);

    opened.pWindow->changeDatasetUnit(HXS_UNIT_COUNTS, member);
    EXPECT_FALSE(pRoi->isROIDirty()) << "the same unit keeps the measurement";
    // Now the unit differs from the current one, so the stored measurement no longer fits and must
    // be marked for a new calculation.
    opened.pWindow->changeDatasetUnit(HXS_UNIT_RADIANCE, member);
    EXPECT_TRUE(pRoi->isROIDirty());
}

// ---- Tool states ---------------------------------------------------------------------------------------

TEST(SequenceSettings, CorrectionToolStates_PaletteDisabledUnlessTheSequenceHasCorrections)
{
    // sceneOnly is set on the opened sequence after loading, so that case uses ordinary
    // luminescent clicks and differs from the first one in nothing but the flag.
    struct Case {
        const char* name;
        DatasetKind kind;
        bool sceneOnly;
        bool disabled;
    };
    const Case cases[] = {
        {"luminescent", DatasetKind::LuminescentWithPhoto, false, true},
        {"fluorescent without reused photograph", DatasetKind::Fluorescent, false, true},
        {"3D scene only", DatasetKind::LuminescentWithPhoto, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        OpenedSequence opened;
        ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("TLS"), c.kind, 2))), HXS_NO_PROBLEM);
        opened.pSequence->set3DSceneOnlySequence(c.sceneOnly);
        // The spies come after loading and after the flag is set, so they count only the signals
        // of the one call under test.
        QSignalSpy correctionsSpy(opened.pWindow, SIGNAL(updateCorrectionTools(SCorrections*)));
        QSignalSpy adjustSpy(opened.pWindow, SIGNAL(updateAdjustTools(SImageAdjust*)));
        opened.pWindow->updateCorrectionsFiltersToolsStates();
        SCorrections* corrections = opened.pSequence->getToolInfo()->getCorrection();
        EXPECT_EQ(corrections->bPaletteDisabled, c.disabled);
        EXPECT_FALSE(corrections->bBackgroundShown || corrections->bFlatFieldShown || corrections->bCosmicShown);
        EXPECT_FALSE(corrections->bLensDistortionShown);
        // This flag follows the kind of sequence and not the palette: for the fluorescent case it
        // is expected on even though the palette as a whole is disabled.
        EXPECT_EQ(corrections->bAdaptiveFLBkgAvailable, opened.pSequence->isFluorescentSequence());
        EXPECT_TRUE(opened.pSequence->getImageAdjust()->bBinningEnabled);
        EXPECT_EQ(correctionsSpy.count(), 1);
        EXPECT_EQ(adjustSpy.count(), 1);
    }
}

TEST(SequenceSettings, ShowToolPalettes_OnlyForTheActiveWindow)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("PAL"), DatasetKind::LuminescentWithPhoto, 1))),
              HXS_NO_PROBLEM);
    QSignalSpy spy(opened.pWindow, SIGNAL(showPalettes(bool, bool)));
    {
        // The inner scope ends before the next one begins. With no active window the call must
        // send nothing, so that a window in the background does not change the palettes on screen.
        ActiveWindowScope active(nullptr);
        opened.pWindow->showToolPalettes();
        EXPECT_EQ(spy.count(), 0);
    }
    ActiveWindowScope active(opened.pWindow);
    opened.pWindow->showToolPalettes();
    // Stops the test if nothing was sent, because the lines below read the arguments of the first
    // signal.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool()) << "the Sequence View tab shows the image palettes";
    EXPECT_TRUE(spy.at(0).at(1).toBool());
}

// ---- Corrections for the whole sequence ------------------------------------------------------------

TEST(SequenceSettings, AdaptiveBackground_WithoutImageOrSectionSwitchesItselfOff)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("ADP"), DatasetKind::Fluorescent, 2))),
              HXS_NO_PROBLEM);
    QSignalSpy palettes(opened.pWindow, SIGNAL(showPalettes(bool, bool)));
    // The correction is asked for but no member has a background image to subtract. The flag must
    // then end up off in the sequence and in each member, so that the tool does not show a
    // correction that was not applied.
    opened.pWindow->onCheckAdaptiveFluorescentBackgroundSubtraction(true);
    EXPECT_FALSE(opened.pSequence->getToolInfo()->getCorrection()->bAdaptiveFLBkg);
    for (CHXSDataset* member : opened.pSequence->getDatasets()) {
        EXPECT_FALSE(member->getToolInfo()->getCorrection()->bAdaptiveFLBkg);
        EXPECT_EQ(member->getAdaptiveFLBkgImage(), nullptr);
    }
    EXPECT_EQ(palettes.count(), 1);
}

TEST(SequenceSettings, AdaptiveBackground_EveryMemberGetsItsOwnCopyOfTheFirstImage)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("ADC"), DatasetKind::Fluorescent, 2))),
              HXS_NO_PROBLEM);
    CHXSDataset* first = opened.pSequence->getDataset(0);
    CILImage background = makeImage(32, 32, 7, 0);
    // Only the first member is given an image; the second one can get its image only through the
    // call that follows.
    first->setAdaptiveFLBkgImage(&background);
    opened.pWindow->onCheckAdaptiveFluorescentBackgroundSubtraction(true);
    ASSERT_NE(first->getAdaptiveFLBkgImage(), nullptr) << "the corrections dropped the first member's background image";
    EXPECT_TRUE(opened.pSequence->getToolInfo()->getCorrection()->bAdaptiveFLBkg);
    CHXSDataset* second = opened.pSequence->getDataset(1);
    ASSERT_NE(second->getAdaptiveFLBkgImage(), nullptr);
    EXPECT_NE(second->getAdaptiveFLBkgImage(), first->getAdaptiveFLBkgImage()) << "no image is shared";
    // Equal content at different addresses is what a real copy looks like. With one shared image,
    // two members would each try to free the same memory.
    EXPECT_EQ(firstPixel(second->getAdaptiveFLBkgImage()), firstPixel(first->getAdaptiveFLBkgImage()));

    // Off: every member lets go of it (each frees its own copy once).
    opened.pWindow->onCheckAdaptiveFluorescentBackgroundSubtraction(false);
    for (CHXSDataset* member : opened.pSequence->getDatasets()) {
        EXPECT_EQ(member->getAdaptiveFLBkgImage(), nullptr);
        EXPECT_FALSE(member->getToolInfo()->getCorrection()->bAdaptiveFLBkg);
    }
}

TEST(SequenceSettings, LensDistortion_AppliesToEveryMemberAndMarksTheSequence)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("LNS"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    EXPECT_FALSE(opened.pWindow->onCheckLensDistortionStatus());
    // On first, then off, so the status has to follow the switch both ways and is not merely set
    // once.
    for (bool on : {true, false}) {
        opened.pWindow->onCheckLensDistortionCorrection(on);
        EXPECT_EQ(opened.pWindow->onCheckLensDistortionStatus(), on);
        EXPECT_TRUE(opened.pSequence->isModified());
        for (CHXSDataset* member : opened.pSequence->getDatasets()) {
            EXPECT_EQ(member->getToolInfo()->getCorrection()->bLensDistortion, on);
            // Expected off in both rounds, unlike bLensDistortion, which follows the switch.
            EXPECT_FALSE(member->getToolInfo()->getCorrection()->bLensDistortionEnabled);
            EXPECT_TRUE(member->isModified());
        }
    }
}

TEST(SequenceSettings, MultiViewData_AnyImageSectionWithAnAngle)
{
    struct Case {
        const char* name;
        tag_eimagetype section; // image whose section carries the key
        const char* key;
        const char* angle;
        bool expected;
    };
    // An angle of 0 counts as a position, while -1 stands for none, so a test for a nonzero value
    // would get both wrong. The key may stand in any image's section and under either of two
    // names.
    const Case cases[] = {
        {"angle in the photograph", HXS_IMAGE_PHOTOGRAPHIC, "QRT-2 Angle", "90", true},
        {"angle only in the luminescent image", HXS_IMAGE_LUMINESCENT, "QRT-2 Angle", "0", true},
        {"older key", HXS_IMAGE_LUMINESCENT, "Vexa Angle", "180", true},
        {"angle of -1", HXS_IMAGE_PHOTOGRAPHIC, "QRT-2 Angle", "-1", false},
        {"no angle", HXS_IMAGE_PHOTOGRAPHIC, "Some Key", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Built anew for each case, because the keys are appended and would otherwise pile up from
        // one case to the next.
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("V01"));
        // Only the section chosen by the case receives the key. With the angle in the luminescent
        // image alone, looking at the photograph first and stopping there would miss it.
        for (ClickImage& image : click.lstImages)
            if (image.eType == c.section)
                image.lstKeys.append({QLatin1String(c.key), QLatin1String(c.angle)});
        std::unique_ptr<CHXSDataset> dataset = loadClick(writeClickFolder(dir.path(), click));
        ASSERT_NE(dataset, nullptr);
        EXPECT_EQ(CHXSSequenceWindow::isVexaDataset(dataset.get()), c.expected);
    }
    // A null dataset is answered with false and not dereferenced.
    EXPECT_FALSE(CHXSSequenceWindow::isVexaDataset(nullptr));
}

// Binning chosen for the whole sequence: each thumbnail shows its member's binned image.
TEST(SequenceSettings, SequenceBinning_ThumbnailsShowTheBinnedMembers)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), clicksOf(QStringLiteral("BNS"), DatasetKind::LuminescentWithPhoto, 2))),
              HXS_NO_PROBLEM);
    CHXSSequenceView* view = opened.pWindow->getSequenceView();
    // The width is kept as a number, not through the image pointer, because binning may replace
    // the member's core image.
    const long nWidth = opened.pSequence->getDataset(0)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->getWidth();
    const int nBinning = opened.pSequence->getDataset(0)->getToolInfo()->getImageAdjust()->nBinning;
    // Twice the current binning joins twice as many pixels along each side, so the expected width
    // is half of nWidth.
    opened.pWindow->onBinningValueChanged(2 * nBinning);
    for (int i = 0; i < 2; ++i) {
        // Fetched again after the change, so that the thumbnail is compared with the image the
        // member holds now.
        CILImage* core = opened.pSequence->getDataset(i)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(core, nullptr);
        ASSERT_EQ(core->getWidth(), nWidth / 2) << "the member is binned";
        CILImage* shown = overlayOf(view, i)->getForegroundImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getWidth(), core->getWidth()) << i;
        // Equal width alone would not show that the pixels are the binned ones; the equal maximum
        // ties the thumbnail's content to the member's image as well.
        EXPECT_DOUBLE_EQ(shown->Max(), core->Max()) << i;
    }
}
