// How long datasets and their images live: a destroyed dataset leaves every list that knew it, a
// replaced cache entry frees its image with its last user, and an image reused from another click
// is each dataset's own.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSImageListManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

/// An image that reports its destruction.
class WatchedImage : public CILImage {
public:
    explicit WatchedImage(bool* pDestroyed) : m_pDestroyed(pDestroyed)
    {
        InitWithType(HXS_DT_UINT16, 4, 4);
    }
    ~WatchedImage() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

} // namespace

TEST(DatasetLifetime, DestroyedDataset_LeavesRegistryWindowMapAndSequence)
{
    CHXSSequenceDataset sequence;
    auto* pDataset = new CHXSDataset;
    pDataset->setClickNumber(QStringLiteral("L1"));
    CHXSDataset::addDataset(pDataset);
    CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, nullptr);
    sequence.addDataset(pDataset);
    pDataset->setBelongsToSequence(&sequence);
    delete pDataset;
    EXPECT_FALSE(CHXSDataset::loadedDatasets().contains(pDataset));
    EXPECT_FALSE(CHXSImageWindow::m_oDatasetWindowMap.contains(pDataset));
    EXPECT_FALSE(sequence.getDatasets().contains(pDataset));
    EXPECT_EQ(CHXSDataset::getDataset(QStringLiteral("L1")), nullptr);

    // A sequence that goes first leaves its members without a way back to it.
    auto pSequence = std::make_unique<CHXSSequenceDataset>();
    auto pMember = std::make_unique<CHXSDataset>();
    pSequence->addDataset(pMember.get());
    pMember->setBelongsToSequence(pSequence.get());
    pSequence.reset();
    EXPECT_FALSE(pMember->isPartOfSequence());
    pMember.reset(); // the sanitizers watch that the sequence is not reached
}

// An entry replaced under its key while records still use its image keeps the image for them; the
// last release frees it.
TEST(DatasetLifetime, CacheEntryReplaced_OldImageFreedWithItsLastUser)
{
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    const QString key = QStringLiteral("LifetimeReplace");
    bool firstDestroyed = false, secondDestroyed = false;
    auto* first = new WatchedImage(&firstDestroyed);
    auto* second = new WatchedImage(&secondDestroyed);
    ASSERT_EQ(cache->addImageToImageListManager(QString(), key, HXS_IMAGE_PHOTOGRAPHIC, first, false), HXS_NO_PROBLEM);
    ASSERT_EQ(cache->addImageToImageListManager(QString(), key, HXS_IMAGE_PHOTOGRAPHIC, first, false), HXS_NO_PROBLEM);
    ASSERT_EQ(cache->addImageToImageListManager(QString(), key, HXS_IMAGE_PHOTOGRAPHIC, second, true), HXS_NO_PROBLEM);
    EXPECT_EQ(cache->getImageFromClickNumber(key, HXS_IMAGE_PHOTOGRAPHIC), second);
    cache->deleteImageFromImageListManager(first, HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_FALSE(firstDestroyed); // one user is left
    cache->deleteImageFromImageListManager(first, HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    cache->deleteImageFromImageListManager(second, HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_TRUE(secondDestroyed);
    EXPECT_FALSE(cache->isPresentInImageListManager(HXS_IMAGE_PHOTOGRAPHIC, key));
}

// A click that reuses the photograph of another click ("Reuse Image from ClickNumber") holds its
// own copy of the image as read from the file: what one dataset does to its photograph (rotation,
// corrections) never shows in the other.
TEST(DatasetLifetime, ReusedPhotograph_IsEachDatasetsOwnUnalteredCopy)
{
    QTemporaryDir dir;
    hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("RA")));
    hxtest::ClickSpec reusing = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("RB"));
    reusing.lstImages[0].lstKeys.append({QStringLiteral("Reuse Image from ClickNumber"), QStringLiteral("RA")});
    reusing.lstImages[0].nBase = 7; // the file of its own folder, which is not read
    const QString folderB = hxtest::writeClickFolder(dir.path(), reusing);

    CHXSDataset a;
    ASSERT_EQ(a.loadDataset(dir.path() + QStringLiteral("/RA/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    CILImage* photoA = a.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(photoA, nullptr);
    const std::vector<double> asRead = {photoA->Min(), photoA->Max()};
    photoA->setConstData(1.0); // what a correction or rotation in place would do

    CHXSDataset b;
    ASSERT_EQ(b.loadDataset(folderB + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    CILImage* photoB = b.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(photoB, nullptr);
    EXPECT_NE(photoB, photoA);
    EXPECT_EQ((std::vector<double>{photoB->Min(), photoB->Max()}), asRead); // the other click's file, unaltered
    photoB->setConstData(2.0);
    EXPECT_EQ(photoA->Max(), 1.0);
}
