// The palette base's data-preview interfaces on a generated sequence: one per identifier, ended
// by the interface's own signals (the sender deleted only after its signal returned), all deleted
// by destroy(), and the photo mask handed to the adjustment view at the luminescent image's size.

#include "AnalysisTestSupport.h"
#include "SequenceFixture.h"

#include "HXAcquisitionGenerator.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

using analysistest::LogEntries;

namespace {

/// A palette on the base that wires each interface as the tomography palettes do.
class WiringPalette : public CHXSBasePalette {
public:
    WiringPalette() : CHXSBasePalette(nullptr, "Wiring", false, Qt::WindowFlags()) {}
    // The base makes and keeps the interface; it is then fetched by its identifier, because the
    // base hands back no pointer here, and its two end signals are tied to the base's slots.
    bool generateUniversalInterface(CHXSSequenceWindow* pWindow, QString& strId) override
    {
        CHXSBasePalette::generateUniversalInterface(pWindow, strId);
        CHXSAnalysisUserInterface* p = getUniversalAnalysisInterface(strId);
        // SIGNAL and SLOT are compared as text at run time, so a renamed signal or a changed
        // parameter still compiles and only makes connect() fail. The result is kept for a test to
        // check.
        m_bConnected = connect(p, SIGNAL(_destroyMe(QString&)), this, SLOT(deleteUniversalAnalysisInterface(QString&)))
                       && connect(p, SIGNAL(_removeUniversalInterface(QString&)), this,
                                  SLOT(removeUniversalAnalysisInterface(QString&)));
        return true;
    }
    bool m_bConnected = false;
};

// Carries out pending deleteLater() calls. No event loop runs in a test and processEvents() alone
// may leave such deletions waiting, so they are sent explicitly.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Each test gets a freshly generated sequence, opened with its window, and a palette that has no
// interface yet.
class PaletteInterfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxacqgen::AcquisitionSpec oSpec;
        oSpec.nSize = 64;
        const QString strFolder = hxacqgen::writeSequence(m_oLog.folder(), QStringLiteral("Ifaces"), {oSpec});
        // A fatal failure in SetUp() makes gtest skip the test body, so no test works on a
        // sequence that was not opened.
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_EQ(m_oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        m_strId = sequence()->getSequenceID();
    }
    void TearDown() override
    {
        // The interfaces are children of the sequence window, so they are ended while that window
        // still exists.
        m_oPalette.destroy();
        runDeferredDeletes();
    }
    CHXSSequenceDataset* sequence() { return m_oOpened.pSequence; }
    CHXSSequenceWindow* window() { return m_oOpened.pWindow; }

    // Members are destroyed in reverse order: the palette goes before the opened sequence, and the
    // log, whose folder the sequence was written to, goes last.
    LogEntries m_oLog;
    hxtest::OpenedSequence m_oOpened;
    WiringPalette m_oPalette;
    QString m_strId;
};

} // namespace

TEST_F(PaletteInterfaces, GenerateTwice_OneInterfaceLeftAndLoadedMaskKept)
{
    ASSERT_TRUE(m_oPalette.generateUniversalInterface(window(), m_strId));
    EXPECT_TRUE(m_oPalette.m_bConnected);
    // A QPointer becomes null when its object is deleted, which is how these tests tell a deleted
    // interface from one that was merely forgotten.
    QPointer<CHXSAnalysisUserInterface> pFirst = m_oPalette.getUniversalAnalysisInterface(m_strId);
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(pFirst->m_strSequenceId, m_strId);
    EXPECT_EQ(pFirst->parent(), window());
    // The mask is stored under the identifier that both interfaces share, so an end of the first
    // one handled like a normal end would remove it.
    m_oPalette.m_oLoadedMasks.insert(m_strId, CILImage());

    ASSERT_TRUE(m_oPalette.generateUniversalInterface(window(), m_strId));
    QPointer<CHXSAnalysisUserInterface> pSecond = m_oPalette.getUniversalAnalysisInterface(m_strId);
    // Run before the checks, so that a deletion put off by the replacement has happened too.
    runDeferredDeletes();
    EXPECT_FALSE(pFirst) << "the replaced interface is deleted";
    ASSERT_TRUE(pSecond);
    EXPECT_EQ(m_oPalette.m_oUniversalInterfaces.size(), 1);
    EXPECT_TRUE(m_oPalette.m_oLoadedMasks.contains(m_strId)) << "the old interface's end does not take the mask";
}

TEST_F(PaletteInterfaces, EndSignals_ForgetOrDeleteAfterTheSignalReturned)
{
    // A named variable is needed because the slot takes a non-const reference, to which a
    // temporary cannot bind.
    QString strOther = QStringLiteral("no such sequence");
    m_oPalette.deleteUniversalAnalysisInterface(strOther); // nothing kept: nothing happens
    EXPECT_EQ(m_oPalette.getUniversalAnalysisInterface(strOther), nullptr);

    // Cancel: the interface asks to be deleted from its own signal.
    m_oPalette.generateUniversalInterface(window(), m_strId);
    QPointer<CHXSAnalysisUserInterface> p = m_oPalette.getUniversalAnalysisInterface(m_strId);
    m_oPalette.m_oLoadedMasks.insert(m_strId, CILImage());
    // The slot runs while the interface is still emitting. It may drop the entry and the mask at
    // once, but the object has to outlive the call, so its deletion waits for
    // runDeferredDeletes().
    p->onClickCancel();
    EXPECT_TRUE(p) << "not deleted inside its own signal";
    EXPECT_EQ(m_oPalette.getUniversalAnalysisInterface(m_strId), nullptr);
    EXPECT_FALSE(m_oPalette.m_oLoadedMasks.contains(m_strId));
    // A new interface opened before the old one is gone survives the old one's end.
    m_oPalette.generateUniversalInterface(window(), m_strId);
    // Old and new interface exist side by side under one identifier. When the old one is finally
    // deleted, the entry must still lead to the new one.
    QPointer<CHXSAnalysisUserInterface> pNew = m_oPalette.getUniversalAnalysisInterface(m_strId);
    runDeferredDeletes();
    EXPECT_FALSE(p);
    EXPECT_EQ(m_oPalette.getUniversalAnalysisInterface(m_strId), pNew.data());

    // Its own end only forgets it.
    m_oPalette.m_oLoadedMasks.insert(m_strId, CILImage());
    // This end removes the entry and the mask but leaves the object alive, so the test deletes it
    // itself.
    pNew->destroy();
    EXPECT_EQ(m_oPalette.getUniversalAnalysisInterface(m_strId), nullptr);
    EXPECT_FALSE(m_oPalette.m_oLoadedMasks.contains(m_strId));
    EXPECT_TRUE(pNew);
    delete pNew.data();
}

TEST_F(PaletteInterfaces, Destroy_DeletesEveryInterface)
{
    QString strSecond = QStringLiteral("second");
    m_oPalette.generateUniversalInterface(window(), m_strId);
    m_oPalette.generateUniversalInterface(window(), strSecond);
    QPointer<CHXSAnalysisUserInterface> pA = m_oPalette.getUniversalAnalysisInterface(m_strId);
    QPointer<CHXSAnalysisUserInterface> pB = m_oPalette.getUniversalAnalysisInterface(strSecond);
    m_oPalette.destroy();
    // Checked without runDeferredDeletes(): destroy() deletes at once and puts nothing off.
    EXPECT_FALSE(pA);
    EXPECT_FALSE(pB);
    EXPECT_TRUE(m_oPalette.m_oUniversalInterfaces.isEmpty());

    // An interface deleted with its window leaves no dangling entry for destroy().
    m_oPalette.generateUniversalInterface(window(), m_strId);
    // Deleting the interface directly has the same effect on the palette as its window doing so.
    // The lookup must then give null, and destroy() must not delete it a second time.
    delete m_oPalette.getUniversalAnalysisInterface(m_strId);
    EXPECT_EQ(m_oPalette.getUniversalAnalysisInterface(m_strId), nullptr);
    m_oPalette.destroy();
}

TEST_F(PaletteInterfaces, FilterByPhotoMask_Table_MaskResizedToLuminescentImage)
{
    CHXSDataset* pDataset = sequence()->getDataset(0);
    ASSERT_TRUE(pDataset);
    ASSERT_TRUE(pDataset->getPhotoMask()) << "the generated acquisition has a photograph";
    CHXSImageDetails* pLuminescent = pDataset->getImage(static_cast<tag_eimagetype>(1));
    ASSERT_TRUE(pLuminescent && pLuminescent->getImage());
    // The interface has to exist before the mask is filtered, since its data adjustment owns the
    // view that receives the mask.
    m_oPalette.generateUniversalInterface(window(), m_strId);
    ActiveImageview* pView = m_oPalette.getUniversalAnalysisInterface(m_strId)->m_pDataAdjustment->getActiveView();
    ASSERT_TRUE(pView);
    // The mask takes the luminescent size only when both sides differ in the same direction. In
    // the second case the width would shrink from 512 to 256 while the height would grow from 256
    // to 512, so the mask stays 512 by 256.
    const struct {
        long maskW, maskH, lumW, lumH, outW, outH;
    } aCases[] = {
        {512, 512, 128, 128, 128, 128}, // smaller in both: down-sampled
        {512, 256, 256, 512, 512, 256}, // smaller in one only: kept
        {32, 32, 64, 64, 64, 64},       // larger in both: up-sampled
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.maskW);
        std::vector<unsigned char> vecMask(size_t(c.maskW * c.maskH), 1);
        // Mask and luminescent image are refilled in place with the sizes of the case, so one
        // dataset and one interface serve the whole table.
        ASSERT_TRUE(pDataset->getPhotoMask()->initWithData(HXS_DT_UINT8, c.maskW, c.maskH, vecMask.data()));
        std::vector<float> vecLum(size_t(c.lumW * c.lumH), 5.0f);
        ASSERT_TRUE(pLuminescent->getImage()->initWithData(HXS_DT_FLOAT, c.lumW, c.lumH, vecLum.data()));
        m_oPalette.filterLuminentImageByPhotoMask(sequence());
        ASSERT_TRUE(pView->m_pPhotoMask);
        EXPECT_EQ(pView->m_pPhotoMask->getWidth(), c.outW);
        EXPECT_EQ(pView->m_pPhotoMask->getHeight(), c.outH);
        EXPECT_EQ(pDataset->getPhotoMask()->getWidth(), c.maskW) << "the dataset's own mask is left alone";
    }
}

TEST_F(PaletteInterfaces, FilterByPhotoMask_NoInterfaceOrNoSequence_WarnsAndChangesNothing)
{
    // A null sequence has to be accepted quietly; there is nothing to take a mask from.
    m_oPalette.filterLuminentImageByPhotoMask(nullptr);
    // The palette shows another sequence: the mask goes to nobody, with a warning, not a crash.
    m_oPalette.m_strSequenceId = QStringLiteral("another");
    m_oPalette.filterLuminentImageByPhotoMask(sequence());
    // The warning names the sequence that was passed in, not the one the palette shows.
    EXPECT_EQ(m_oLog.count(QStringLiteral("DataPreview: no data preview of sequence %1 to give the photo mask to.").arg(m_strId), 2), 1);
}
