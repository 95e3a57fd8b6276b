// The image window's correction handlers on a member of an open sequence: every correction change
// rebuilds the member's thumbnail in the sequence window and has its ROIs measured again, binning
// and smoothing also tell the sequence's palettes, and the X-ray conversion reaches every member
// that shows the same X-ray image; on generated sequences opened the way the loader opens them.

#include "SequenceFixture.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <memory>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

SequenceSpec membersOf(const QString& strID, DatasetKind eKind, int nCount)
{
    SequenceSpec spec;
    spec.strID = strID;
    for (int i = 0; i < nCount; ++i)
        spec.lstClicks.append(makeClick(eKind, strID + QStringLiteral("0%1").arg(i + 1)));
    return spec;
}

CHXSOverlayImage* thumbnailOverlay(CHXSSequenceWindow* pWindow, CHXSDataset* pDataset)
{
    tagSThumbnailImage* pRecord = pWindow->getSequenceView()->getThumbnailImage(pDataset);
    return pRecord ? dynamic_cast<CHXSOverlayImage*>(pRecord->pImage) : nullptr;
}

// A member's image window over a generated sequence opened the way the loader opens it.
class ImageWindowCorrections : public ::testing::Test {
protected:
    /// Opens \a spec and a window on the member at \a nIndex; null when the sequence did not open.
    CHXSImageWindow* openMemberWindow(const SequenceSpec& spec, int nIndex)
    {
        if (m_opened.open(writeSequenceFolder(m_dir.path(), spec)) != HXS_NO_PROBLEM)
            return nullptr;
        CHXSDataset* pMember = m_opened.pSequence->getDataset(nIndex);
        if (!pMember)
            return nullptr;
        m_pWindow = std::make_unique<CHXSImageWindow>(pMember, nullptr, "ImageWindow", Qt::Window);
        m_pWindow->setParentSeqDataset(m_opened.pSequence);
        return m_pWindow.get();
    }

    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    std::unique_ptr<CHXSImageWindow> m_pWindow;
};

/// A correction, binning or smoothing change of the image window, as its controls make it.
struct CorrectionChange {
    const char* name;
    std::function<void()> change;
};

/// Every correction, binning and smoothing change of \a window, each correction turned on and off.
std::vector<CorrectionChange> everyCorrectionChange(CHXSImageWindow& window)
{
    return {
        {"dark background on", [&window] { window.onCheckDarkCurrentSubstraction(true); }},
        {"dark background off", [&window] { window.onCheckDarkCurrentSubstraction(false); }},
        {"flat field", [&window] { window.onCheckFlatFieldCorrection(true); }},
        {"cosmic", [&window] { window.onCheckCosmicCorrection(true); }},
        {"lens distortion", [&window] { window.onCheckLensDistortionCorrection(false); }},
        {"adaptive fluorescent background", [&window] { window.onCheckAdaptiveFluorescentBackgroundSubtraction(false); }},
        {"fluorescent background on", [&window] { window.onCheckFLBkgSub(true); }},
        {"fluorescent background off", [&window] { window.onCheckFLBkgSub(false); }},
        {"rotation on", [&window] { window.onCheckImgRotation(true); }},
        {"rotation off", [&window] { window.onCheckImgRotation(false); }},
        {"normalisation threshold", [&window] { window.onNormalizationThresholdChanged(40); }},
        {"blemish off", [&window] { window.onCheckBlemishCorrection(false); }},
        {"blemish on", [&window] { window.onCheckBlemishCorrection(true); }},
        {"non-uniformity", [&window] { window.onCheckFluoNonUniformity(true); }},
        {"binning", [&window] { window.onBinningValueChanged(2); }},
        {"smoothing", [&window] { window.onSmoothingValueChanged(3); }},
    };
}

} // namespace

// Each correction handler rebuilds the thumbnail from the member's corrected images: the
// thumbnail's photograph layer is a new copy afterwards, equal to the member's photograph.
TEST_F(ImageWindowCorrections, EveryCorrectionChange_RebuildsTheSequenceThumbnail)
{
    CHXSImageWindow* pWindow = openMemberWindow(membersOf(QStringLiteral("COR"), DatasetKind::LuminescentWithPhoto, 2), 1);
    ASSERT_NE(pWindow, nullptr);
    CHXSImageWindow& window = *pWindow;
    OpenedSequence& opened = m_opened;
    CHXSDataset* member = window.getDataset();
    CHXSOverlayImage* overlay = thumbnailOverlay(opened.pWindow, member);
    ASSERT_NE(overlay, nullptr);
    CHXSOverlayImage* otherOverlay = thumbnailOverlay(opened.pWindow, opened.pSequence->getDataset(0));
    ASSERT_NE(otherOverlay, nullptr);

    const std::vector<CorrectionChange> cases = everyCorrectionChange(window);
    for (const CorrectionChange& c : cases) {
        SCOPED_TRACE(c.name);
        const CILImage* before = overlay->getBackgroundImage();
        const CILImage* otherBefore = otherOverlay->getBackgroundImage();
        c.change();
        const CILImage* after = overlay->getBackgroundImage();
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before) << "the thumbnail was not rebuilt";
        const CILImage* photo = member->getImage(HXS_IMAGE_PHOTOGRAPHIC)->getImage();
        ASSERT_EQ(after->getDataSize(), photo->getDataSize());
        EXPECT_EQ(static_cast<const uint16_t*>(after->get_data())[0], static_cast<const uint16_t*>(photo->get_data())[0]);
        EXPECT_EQ(otherOverlay->getBackgroundImage(), otherBefore) << "another member's thumbnail changed";
    }
}

// Every correction, binning and smoothing change alters the pixels under the ROIs, so none leaves
// a measurement standing: after each the measured ROI is marked for measuring again and shows no
// value, and the next Measure measures it anew instead of keeping the value of the image before.
TEST_F(ImageWindowCorrections, EveryCorrectionChange_MeasurementsMadeAgain)
{
    CHXSImageWindow* pWindow = openMemberWindow(membersOf(QStringLiteral("MEA"), DatasetKind::LuminescentWithPhoto, 1), 0);
    ASSERT_NE(pWindow, nullptr);
    CHXSImageWindow& window = *pWindow;
    CHXSDataset* member = window.getDataset();
    CROIManager* pRois = member->roiManager();
    ASSERT_NE(pRois, nullptr);
    pRois->createFreeHandCircleRectROI(0x10000002L, 100, 100, 260, 260);
    ASSERT_EQ(pRois->roiCount(), 1);
    CROIBase* pRoi = pRois->getROIObjectList().first();

    const std::vector<CorrectionChange> cases = everyCorrectionChange(window);
    for (const CorrectionChange& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(member->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
        ASSERT_FALSE(pRoi->isROIDirty());
        ASSERT_FALSE(pRoi->getMeasuredString().isEmpty()) << "Measure gave the ROI no value";
        c.change();
        EXPECT_TRUE(pRoi->isROIDirty()) << "the ROI keeps the measurement of the image before";
        EXPECT_TRUE(pRoi->getMeasuredString().isEmpty()) << "the ROI still shows the value of the image before";
    }
    CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(member->getClickNumber());
}

TEST_F(ImageWindowCorrections, BinningAndSmoothing_TellTheSequencesPalettesOnlyOnAChange)
{
    CHXSImageWindow* pWindow = openMemberWindow(membersOf(QStringLiteral("BIN"), DatasetKind::LuminescentWithPhoto, 1), 0);
    ASSERT_NE(pWindow, nullptr);
    CHXSImageWindow& window = *pWindow;
    CHXSDataset* member = window.getDataset();
    QSignalSpy palettes(m_opened.pSequence, SIGNAL(updateOnChangeSequence()));
    const int nBinning = member->getToolInfo()->getImageAdjust()->nBinning;
    const int nSmoothing = member->getToolInfo()->getImageAdjust()->nSmoothing;

    window.onBinningValueChanged(nBinning);
    window.onSmoothingValueChanged(nSmoothing);
    EXPECT_EQ(palettes.count(), 0) << "an unchanged value did something";

    window.onBinningValueChanged(nBinning + 1);
    EXPECT_EQ(palettes.count(), 1);
    window.onSmoothingValueChanged(nSmoothing + 2);
    EXPECT_EQ(palettes.count(), 2);
}

// Converting the X-ray image of one member converts every loaded member that shows the same
// X-ray image (its "Reuse Image from ClickNumber", ignoring case, or its own click) and rebuilds
// their thumbnails' X-ray layers; a member reusing another click is untouched.
TEST_F(ImageWindowCorrections, XrayAbsorption_ReachesEveryMemberOfTheSameXrayImage)
{
    QTemporaryDir dir;
    SequenceSpec spec = membersOf(QStringLiteral("XRS"), DatasetKind::Xray, 4);
    // XRS01 is the X-ray image; XRS02 and XRS03 reuse it; XRS04 reuses XRS02's own.
    const QString reuse[4] = {QString(), QStringLiteral("XRS01"), QStringLiteral("xrs01"), QStringLiteral("XRS02")};
    for (int i = 1; i < 4; ++i)
        for (ClickImage& image : spec.lstClicks[i].lstImages)
            if (image.eType == HXS_IMAGE_XRAY)
                image.lstKeys.append({QStringLiteral("Reuse Image from ClickNumber"), reuse[i]});
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);

    QList<CHXSDataset*> members;
    QList<const CILImage*> before;
    for (int i = 0; i < 4; ++i) {
        CHXSDataset* member = opened.pSequence->getDataset(i);
        ASSERT_NE(member, nullptr);
        member->copyToAnalysedClickInfo(PLConstants::XRAY_IMAGE_SECTION, false);
        ASSERT_TRUE(member->getAnalyzedClickInfo()->isSectionPresent(PLConstants::XRAY_IMAGE_SECTION));
        member->setModified(false);
        CHXSOverlayImage* overlay = thumbnailOverlay(opened.pWindow, member);
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(overlay->getForegroundImageType(), HXS_IMAGE_XRAY);
        members.append(member);
        before.append(overlay->getForegroundImage());
    }

    CHXSImageWindow window(members[2], nullptr, "ImageWindow", Qt::Window);
    window.setParentSeqDataset(opened.pSequence);
    window.onCheckXrayAbsorption(true);

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(members[i]->getClickNumber().toStdString());
        const bool bSameImage = i < 3;
        CPLSection* analysed = (*members[i]->getAnalyzedClickInfo())[PLConstants::XRAY_IMAGE_SECTION];
        ASSERT_NE(analysed, nullptr);
        QString strValue;
        analysed->getValue(QStringLiteral("X-ray absorption conversion"), &strValue);
        EXPECT_EQ(strValue, bSameImage ? QStringLiteral("1") : QString());
        EXPECT_EQ(members[i]->isModified(), bSameImage);
        EXPECT_EQ(members[i]->isXrayConverted(), bSameImage);
        const CILImage* after = thumbnailOverlay(opened.pWindow, members[i])->getForegroundImage();
        if (bSameImage)
            EXPECT_NE(after, before[i]) << "the thumbnail's X-ray layer was not rebuilt";
        else
            EXPECT_EQ(after, before[i]);
    }
}
