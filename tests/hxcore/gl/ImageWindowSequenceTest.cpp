// An image window over a dataset of a sequence: what it spreads to the other members. The X-ray
// absorption conversion reaches only the members showing the same X-ray image, and the mirror
// ROIs' photograph mask is one mask held by every member and freed once, with the last of them.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include "../SequenceFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Datasets loaded from generated clicks and attached to one sequence; the members outlive their
// windows, as a sequence's datasets do.
class SequenceMembers {
public:
    ~SequenceMembers()
    {
        // The sequence lets go of its members before they are deleted.
        m_pSequence.reset();
    }
    CHXSDataset* add(const hxtest::ClickSpec& spec)
    {
        m_lstDatasets.push_back(hxtest::loadClick(hxtest::writeClickFolder(m_oDir.path(), spec)));
        CHXSDataset* pDataset = m_lstDatasets.back().get();
        EXPECT_NE(pDataset, nullptr) << spec.strClickNumber.toStdString();
        if (pDataset) {
            pDataset->setBelongsToSequence(m_pSequence.get());
            m_pSequence->addDataset(pDataset);
        }
        return pDataset;
    }
    /// Deletes member \a n, as closing the sequence does one member after another.
    void destroy(size_t n)
    {
        m_pSequence->removeDataset(m_lstDatasets[n].get());
        m_lstDatasets[n]->setBelongsToSequence(nullptr);
        m_lstDatasets[n].reset();
    }

private:
    QTemporaryDir m_oDir;
    std::unique_ptr<CHXSSequenceDataset> m_pSequence = std::make_unique<CHXSSequenceDataset>();
    std::vector<std::unique_ptr<CHXSDataset>> m_lstDatasets;
};

// The window of a sequence member: closing it only hides it, so the test deletes it.
struct MemberWindow {
    explicit MemberWindow(CHXSDataset* pDataset)
        : pWindow(new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window))
    {
        EXPECT_EQ(pWindow->initInstance(), HXS_NO_PROBLEM);
        CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pWindow.get());
        pWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow.get()));
    }
    ~MemberWindow() { CHXSImageWindow::m_oDatasetWindowMap.remove(pWindow->getDataset()); }
    std::unique_ptr<CHXSImageWindow> pWindow;
};

hxtest::ClickSpec xrayClick(const QString& strClick, const QString& strReuse = QString())
{
    hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::Xray, strClick);
    if (!strReuse.isEmpty())
        for (hxtest::ClickImage& image : spec.lstImages)
            if (image.eType == HXS_IMAGE_XRAY)
                image.lstKeys.append({QStringLiteral("Reuse Image from ClickNumber"), strReuse});
    return spec;
}

QString conversionKey(CHXSDataset* pDataset)
{
    QString strValue;
    if (CPLSection* pSection = (*pDataset->getAnalyzedClickInfo())[QStringLiteral("x-ray image")])
        pSection->getValue(QStringLiteral("X-ray absorption conversion"), &strValue);
    return strValue;
}

// Pixels of the view's frame drawn in the crop rectangle's pure green.
int cropGreenPixels(CHXSImageView* pView)
{
    const QImage frame = pView->grabFramebuffer();
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            n += (c.green() > 200 && c.red() < 40 && c.blue() < 40) ? 1 : 0;
        }
    return n;
}

QAction* viewMenuAction(CHXSImageView* pView, const QString& strText)
{
    for (QAction* pAction : pView->getViewMenu()->actions())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

} // namespace

TEST(ImageWindowSequence, ApplyCropToSequence_EveryOpenMemberWindowShowsTheCropThenClearsIt)
{
    SequenceMembers members;
    CHXSDataset* pFirst = members.add(hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("CA")));
    CHXSDataset* pSecond = members.add(hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("CB")));
    ASSERT_TRUE(pFirst && pSecond);
    MemberWindow first(pFirst);
    MemberWindow second(pSecond);
    CHXSImageView* pFirstView = first.pWindow->getImageView();
    CHXSImageView* pSecondView = second.pWindow->getImageView();
    ASSERT_TRUE(pFirstView && pSecondView);
    ASSERT_EQ(cropGreenPixels(pSecondView), 0) << "no crop drawn before";

    // The crop drawn in the first window, applied to the sequence from its view menu.
    pFirst->setCropRect(0.2f, 0.2f, 0.7f, 0.8f);
    pFirst->getToolInfo()->getLayout()->bCrop = true;
    QAction* pApply = viewMenuAction(pFirstView, QStringLiteral("Apply Crop to Sequence"));
    ASSERT_NE(pApply, nullptr);
    pApply->trigger();

    EXPECT_TRUE(pSecond->getToolInfo()->getLayout()->bCrop);
    EXPECT_TRUE(pSecondView->isCropShown());
    EXPECT_GT(cropGreenPixels(pSecondView), 0) << "the other member's window draws the crop";

    QAction* pClear = viewMenuAction(pFirstView, QStringLiteral("Clear Crop from Sequence"));
    ASSERT_NE(pClear, nullptr);
    pClear->trigger();
    EXPECT_FALSE(pSecondView->isCropShown());
    EXPECT_EQ(cropGreenPixels(pSecondView), 0);
    // A member with a window keeps its flag; its view has let go of the crop.
    EXPECT_TRUE(pSecond->getToolInfo()->getLayout()->bCrop);
}

TEST(ImageWindowSequence, XrayConversion_SpreadsOnlyToMembersShowingTheSameXrayImage)
{
    SequenceMembers members;
    CHXSDataset* pShown = members.add(xrayClick(QStringLiteral("XA")));
    CHXSDataset* pReusing = members.add(xrayClick(QStringLiteral("XB"), QStringLiteral("xa")));
    CHXSDataset* pOther = members.add(xrayClick(QStringLiteral("XC")));
    ASSERT_TRUE(pShown && pReusing && pOther);
    for (CHXSDataset* pDataset : {pShown, pReusing, pOther})
        pDataset->setModified(false);
    MemberWindow window(pShown);

    window.pWindow->onCheckXrayAbsorption(true);
    for (CHXSDataset* pDataset : {pShown, pReusing}) {
        SCOPED_TRACE(pDataset->getClickNumber().toStdString());
        EXPECT_TRUE(pDataset->isXrayConverted());
        EXPECT_TRUE(pDataset->isModified());
        EXPECT_EQ(conversionKey(pDataset), QStringLiteral("1"));
    }
    EXPECT_FALSE(pOther->isXrayConverted());
    EXPECT_FALSE(pOther->isModified());
    EXPECT_TRUE(conversionKey(pOther).isEmpty());

    window.pWindow->onCheckXrayAbsorption(false);
    EXPECT_FALSE(pReusing->isXrayConverted());
    EXPECT_EQ(conversionKey(pReusing), QStringLiteral("0"));
    EXPECT_FALSE(pOther->isModified());
}

TEST(ImageWindowSequence, MirrorPhotoMask_OneMaskHeldByEveryMemberAndFreedWithTheLast)
{
    SequenceMembers members;
    std::vector<CHXSDataset*> lstMembers;
    for (const char* pClick : {"FA", "FB", "FC"})
        lstMembers.push_back(members.add(hxtest::makeClick(hxtest::DatasetKind::Fluorescent, QString::fromLatin1(pClick))));
    for (CHXSDataset* pDataset : lstMembers)
        ASSERT_NE(pDataset, nullptr);
    std::weak_ptr<CILImage> pWatch;
    {
        MemberWindow window(lstMembers[0]);
        ASSERT_NE(lstMembers[0]->roiManager(), nullptr);
        lstMembers[0]->roiManager()->setApplyToSequence(true);
        // The mask the photograph-mask dialog would build.
        auto pMask = std::make_shared<CILImage>();
        pMask->InitWithType(HXS_DT_UINT8, 32, 32);
        lstMembers[0]->setSharedMirrorROIPhotoMask(pMask);
        pWatch = pMask;
        pMask.reset();

        window.pWindow->onMirrorROIPhotoMaskToggled(true);
        for (CHXSDataset* pDataset : lstMembers) {
            SCOPED_TRACE(pDataset->getClickNumber().toStdString());
            EXPECT_EQ(pDataset->getSharedMirrorROIPhotoMask().get(), pWatch.lock().get());
            EXPECT_TRUE(pDataset->getToolInfo()->getRoiToolsControl()->bPhotoMask);
            EXPECT_TRUE(pDataset->isModified());
        }
        EXPECT_EQ(pWatch.use_count(), 3);
    }
    // The window is gone; the members still hold the mask, until the last of them goes.
    members.destroy(0);
    members.destroy(2);
    EXPECT_FALSE(pWatch.expired());
    members.destroy(1);
    EXPECT_TRUE(pWatch.expired());
}

TEST(ImageWindowSequence, MirrorPhotoMask_TurnedOffLetsEveryMemberGoOfIt)
{
    SequenceMembers members;
    CHXSDataset* pFirst = members.add(hxtest::makeClick(hxtest::DatasetKind::Fluorescent, QStringLiteral("FD")));
    CHXSDataset* pSecond = members.add(hxtest::makeClick(hxtest::DatasetKind::Fluorescent, QStringLiteral("FE")));
    ASSERT_TRUE(pFirst && pSecond);
    MemberWindow window(pFirst);
    pFirst->roiManager()->setApplyToSequence(true);
    auto pMask = std::make_shared<CILImage>();
    pMask->InitWithType(HXS_DT_UINT8, 32, 32);
    std::weak_ptr<CILImage> pWatch = pMask;
    pFirst->setSharedMirrorROIPhotoMask(std::move(pMask));
    window.pWindow->onMirrorROIPhotoMaskToggled(true);
    ASSERT_EQ(pWatch.use_count(), 2);
    window.pWindow->onMirrorROIPhotoMaskToggled(false);
    EXPECT_TRUE(pWatch.expired());
    EXPECT_EQ(pSecond->getSharedMirrorROIPhotoMask(), nullptr);
    EXPECT_FALSE(pSecond->getToolInfo()->getRoiToolsControl()->bPhotoMask);
}
