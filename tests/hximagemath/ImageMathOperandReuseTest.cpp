// The image math window keeps A, B and B's counts, brought to one binning, from one combination to
// the next while the clicks and their working luminescent images stay the same (a new operation
// or k): every result, operand and displayed range must be the one a window opened afresh computes,
// and a change of a working image's pixels (by a library operation, or written directly and
// refreshed) must be combined anew.

#include "window/CHXSImageMathWnd.h"

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "rules/HXImageMathRules.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILROIObject.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace hxtest;

namespace {

const QString kClickA = QStringLiteral("ABD20250101120000");
const QString kClickB = QStringLiteral("ABD20250101120500");

/// The bytes of an image with its type and size, empty without one.
std::string bytesOf(const CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return std::string();
    std::string out = std::to_string(pImage->getDataType()) + ":" + std::to_string(pImage->getWidth()) + "x"
                      + std::to_string(pImage->getHeight()) + ":";
    out.append(static_cast<const char*>(pImage->get_data()), pImage->getDataSize());
    return out;
}

/// What the window shows of one combination: the three images' pixels and their ranges.
struct Shown {
    std::string a, b, result;
    double aMin = 0, aMax = 0, bMin = 0, bMax = 0, rMin = 0, rMax = 0, rMean = 0;
    /// The rest of each image's cached statistics: mean and non-zero extremes of A, B and the result.
    double stats[3][3] = {};
    /// The display bytes of A, B and the result with the palettes the window gave them (empty
    /// for a reference made without a window).
    std::string display[3];
    bool cannotCombine = false;
};

/// The mean and non-zero extremes of A, B and the result into \a s.
void keepStats(Shown& s, std::initializer_list<const CILImage*> lstImages)
{
    int i = 0;
    for (const CILImage* p : lstImages) {
        if (p) {
            s.stats[i][0] = p->Mean();
            s.stats[i][1] = p->nonZeroMin();
            s.stats[i][2] = p->nonZeroMax();
        }
        ++i;
    }
}

class ImageMathOperandReuseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABD20250101_SEQ");
        ClickSpec a = makeClick(DatasetKind::LuminescentWithPhoto, kClickA, 64);
        ClickSpec b = makeClick(DatasetKind::LuminescentWithPhoto, kClickB, 64);
        a.lstImages[1].nBinning = 1;
        // B's luminescent image and read bias at binning 2: A is brought to B's binning.
        for (int i : {1, 2}) {
            b.lstImages[i].nWidth = b.lstImages[i].nHeight = 32;
            b.lstImages[i].nBinning = 2;
        }
        b.lstImages[1].nSpot = 2000;
        b.lstImages[1].nBase = 300;
        spec.lstClicks = {a, b};
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        ASSERT_EQ(m_oSequence.open(m_strFolder), HXS_NO_PROBLEM);
        ASSERT_EQ(m_oSequence.pSequence->getDatasets().size(), 2);
        m_oWindow = openWindow();
        ASSERT_NE(m_oWindow, nullptr);
    }
    void TearDown() override
    {
        m_oWindow.reset();
        for (CHXSDataset* pDataset : m_oSequence.pSequence ? m_oSequence.pSequence->getDatasets() : QList<CHXSDataset*>())
            pDataset->setModified(false);
        for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets()) {
            CHXSDataset::removeDataset(pDataset);
            delete pDataset;
        }
    }
    std::unique_ptr<CHXSImageMathWnd> openWindow()
    {
        auto pWindow = std::make_unique<CHXSImageMathWnd>(nullptr, "Image Math Window");
        if (!pWindow->initWindow(m_oSequence.pSequence->getSequenceID()))
            return nullptr;
        pWindow->show();
        return pWindow;
    }
    /// Sets the operation and k in \a window and combines.
    static void combine(CHXSImageMathWnd& window, int nOperation, const QString& strK)
    {
        const bool bBlocked = window.m_pOperationCB->blockSignals(true);
        window.m_pOperationCB->setCurrentIndex(nOperation);
        window.m_pOperationCB->blockSignals(bBlocked);
        window.m_pKLineEdit->setText(strK);
        window.onChangeValueK();
        window.calculateResultForChange();
    }
    static Shown shown(CHXSImageMathWnd& window)
    {
        Shown s;
        const QList<CILImage*>& images = window.images();
        s.a = bytesOf(images.value(0));
        s.b = bytesOf(images.value(1));
        s.result = bytesOf(images.value(2));
        if (CILImage* p = images.value(0)) {
            s.aMin = p->getMin();
            s.aMax = p->getMax();
        }
        if (CILImage* p = images.value(1)) {
            s.bMin = p->getMin();
            s.bMax = p->getMax();
        }
        if (CILImage* p = images.value(2)) {
            s.rMin = p->getMin();
            s.rMax = p->getMax();
            s.rMean = p->Mean();
        }
        keepStats(s, {images.value(0), images.value(1), images.value(2)});
        for (int i = 0; i < 3; ++i) {
            if (CILImage* p = images.value(i)) {
                const std::size_t nChannels = p->getGLFormat() == HX_GL_RGBA ? 4 : 3;
                if (const unsigned char* pBytes = p->getPixelsForGL(0))
                    s.display[i].assign(reinterpret_cast<const char*>(pBytes),
                                        static_cast<std::size_t>(p->getWidth() * p->getHeight()) * nChannels);
            }
        }
        s.cannotCombine = window.cannotCombine();
        return s;
    }
    /// The combination as a window opened now computes it.
    Shown fresh(int nOperation, const QString& strK)
    {
        auto pWindow = openWindow();
        EXPECT_NE(pWindow, nullptr);
        if (!pWindow)
            return Shown();
        combine(*pWindow, nOperation, strK);
        return shown(*pWindow);
    }
    static void expectSame(const Shown& got, const Shown& want)
    {
        EXPECT_FALSE(got.cannotCombine);
        EXPECT_EQ(got.cannotCombine, want.cannotCombine);
        EXPECT_FALSE(got.result.empty());
        EXPECT_TRUE(got.a == want.a);
        EXPECT_TRUE(got.b == want.b);
        EXPECT_TRUE(got.result == want.result);
        EXPECT_EQ(got.aMin, want.aMin);
        EXPECT_EQ(got.aMax, want.aMax);
        EXPECT_EQ(got.bMin, want.bMin);
        EXPECT_EQ(got.bMax, want.bMax);
        EXPECT_EQ(got.rMin, want.rMin);
        EXPECT_EQ(got.rMax, want.rMax);
        EXPECT_EQ(got.rMean, want.rMean);
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got.stats[i][k], want.stats[i][k]) << "image " << i << ", statistic " << k;
            // Against another window (a reference made without a window has no palettes).
            if (!want.display[i].empty()) {
                EXPECT_TRUE(got.display[i] == want.display[i]) << "display bytes of image " << i;
            }
        }
    }
    CILImage* working(const QString& strClick)
    {
        CHXSDataset* pDataset = m_oSequence.pSequence->getDataset(strClick);
        return pDataset ? pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
    }

    corrtest::LogCapture m_oLog; // also the program-data root of the result folders
    QTemporaryDir m_oDir;
    QString m_strFolder;
    OpenedSequence m_oSequence;
    std::unique_ptr<CHXSImageMathWnd> m_oWindow;
};

} // namespace

TEST_F(ImageMathOperandReuseTest, NewOperationsAndK_SameAsAWindowOpenedAfresh)
{
    ASSERT_EQ(m_oWindow->m_pListBoxA->currentItem()->text(), kClickA);
    ASSERT_EQ(m_oWindow->m_pListBoxB->currentItem()->text(), kClickB);
    // The operands of the first combination are the ones every later combination works on: A,
    // brought to B's binning, keeps the pixels (and so the change stamp) it was made with.
    combine(*m_oWindow, 0, QStringLiteral("1"));
    ASSERT_NE(m_oWindow->images().value(0), nullptr);
    EXPECT_EQ(m_oWindow->images().value(0)->getWidth(), 32);
    const uint64_t nPrepared = m_oWindow->images().value(0)->changeStamp();
    for (const QString& strK : {QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("1e3"), QStringLiteral("-0.5")}) {
        for (int nOperation = 0; nOperation <= 4; ++nOperation) {
            SCOPED_TRACE("operation " + std::to_string(nOperation) + ", k " + strK.toStdString());
            combine(*m_oWindow, nOperation, strK);
            const Shown got = shown(*m_oWindow);
            // Once more without any change: the same again.
            m_oWindow->calculateResultForChange();
            expectSame(shown(*m_oWindow), got);
            expectSame(got, fresh(nOperation, strK));
            ASSERT_NE(m_oWindow->images().value(0), nullptr);
            EXPECT_EQ(m_oWindow->images().value(0)->changeStamp(), nPrepared) << "A was made again";
        }
    }
}

TEST_F(ImageMathOperandReuseTest, WorkingImageChanged_CombinedAnew)
{
    combine(*m_oWindow, 2, QStringLiteral("1"));
    const Shown before = shown(*m_oWindow);
    ASSERT_NE(m_oWindow->images().value(0), nullptr);
    const uint64_t nPrepared = m_oWindow->images().value(0)->changeStamp();
    CILImage* pA = working(kClickA);
    CILImage* pB = working(kClickB);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);

    // A library operation on B's working image.
    *pB *= 3.0;
    m_oWindow->calculateResultForChange();
    const Shown afterB = shown(*m_oWindow);
    EXPECT_NE(m_oWindow->images().value(0)->changeStamp(), nPrepared) << "A and B were kept";
    EXPECT_FALSE(afterB.b == before.b);
    EXPECT_FALSE(afterB.result == before.result);
    expectSame(afterB, fresh(2, QStringLiteral("1")));

    // Pixels of A written directly, then refreshed as the library asks.
    ASSERT_EQ(pA->getDataType(), HXS_DT_UINT16);
    static_cast<uint16_t*>(pA->get_data())[0] = 60000;
    pA->RefreshImageStats();
    combine(*m_oWindow, 2, QStringLiteral("1"));
    const Shown afterA = shown(*m_oWindow);
    EXPECT_FALSE(afterA.a == afterB.a);
    EXPECT_FALSE(afterA.result == afterB.result);
    expectSame(afterA, fresh(2, QStringLiteral("1")));
}

TEST_F(ImageMathOperandReuseTest, OtherPairChosen_CombinedFromTheNewPair)
{
    combine(*m_oWindow, 0, QStringLiteral("1"));
    const Shown pair = shown(*m_oWindow);
    // A against itself: the operands change although both clicks stay loaded and unchanged.
    m_oWindow->m_pListBoxB->setCurrentRow(0);
    m_oWindow->calculateResultForChange();
    const Shown same = shown(*m_oWindow);
    EXPECT_FALSE(same.cannotCombine);
    EXPECT_TRUE(same.a == same.b);
    EXPECT_FALSE(same.result == pair.result);
    // And back: the first pair's combination again.
    m_oWindow->m_pListBoxB->setCurrentRow(1);
    m_oWindow->calculateResultForChange();
    expectSame(shown(*m_oWindow), pair);
}

namespace {

/// One pair of the table below: A's and B's luminescent size and binning, the unit shown, and
/// whether the working images are turned into float pixels before the first combination.
struct PairCase {
    const char* pszName;
    int nWidthA, nHeightA, nBinningA;
    int nWidthB, nHeightB, nBinningB;
    tag_edisplayunit eUnit;
    bool bFloatWorking;
};

/// The operands and the result made the plain way: the calibrated copies of the working images
/// brought to one binning in place, as floats, and one combination of them.
struct Reference {
    CILImage a, b, counts, result;
};

bool makeReference(CHXSSequenceDataset* pSequence, const QString& strA, const QString& strB, int nOperation, float fK,
                   Reference& r)
{
    CHXSDataset* pA = pSequence->getDataset(strA);
    CHXSDataset* pB = pSequence->getDataset(strB);
    if (!pA || !pB)
        return false;
    const tag_edisplayunit eUnit = pSequence->getActiveUnit();
    pA->getCalibratedLuminImage(eUnit, &r.a, QStringLiteral("Image Math"));
    pB->getCalibratedLuminImage(eUnit, &r.b, QStringLiteral("Image Math"));
    pB->getCalibratedLuminImage(HXS_UNIT_COUNTS, &r.counts, QStringLiteral("Image Math"));
    if (!hximagemath::matchBinning(r.a, r.b, &r.counts, eUnit))
        return false;
    // The statistics as a pass over the finished pixels computes them (a reduction by blocks
    // fills them while it writes the pixels).
    for (CILImage* pImage : {&r.a, &r.b, &r.counts})
        pImage->RefreshImageStats();
    r.a.ChangeType(HXS_DT_FLOAT);
    r.b.ChangeType(HXS_DT_FLOAT);
    r.counts.ChangeType(HXS_DT_FLOAT);
    double dLevel = 10.0;
    CILImage oMask;
    const CILImage* pMask = nullptr;
    if (nOperation == hximagemath::OpMaskedDivide) {
        QString strLevel;
        pB->getClickInfo()->getValue(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT],
                                     QStringLiteral("Fluorescence level string"), &strLevel);
        dLevel = hximagemath::fluorescenceLevelFactor(strLevel);
        if (CILImage* pPhoto = pB->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
            CILImage oCopy(*pPhoto);
            const float fOtsu = CSLComposite::AutomaticThresholdOtsu(&oCopy);
            if (hximagemath::photographMask(*pPhoto, fOtsu, r.a.getWidth(), r.a.getHeight(), oMask))
                pMask = &oMask;
        }
    }
    return hximagemath::combine(r.a, r.b, r.counts, nOperation, fK, dLevel, pMask, r.result);
}

/// The reference as the window shows it.
Shown shownOf(Reference& r)
{
    Shown s;
    s.a = bytesOf(&r.a);
    s.b = bytesOf(&r.b);
    s.result = bytesOf(&r.result);
    s.aMin = r.a.getMin();
    s.aMax = r.a.getMax();
    s.bMin = r.b.getMin();
    s.bMax = r.b.getMax();
    s.rMin = r.result.getMin();
    s.rMax = r.result.getMax();
    s.rMean = r.result.Mean();
    keepStats(s, {&r.a, &r.b, &r.result});
    return s;
}

} // namespace

// Pairs whose operands are read straight from the working images: odd and uneven sizes, every
// mix of binnings 1, 2, 4 and 8 in either direction, 16-bit and float working images, counts
// (block sums, B's counts are B) and radiance (block means, B's counts calibrated apart). Every
// operation, then a change of A's working image, must give the bytes, ranges and statistics of
// the plain way.
TEST_F(ImageMathOperandReuseTest, PairsFromWorkingImages_SameAsCopiesBroughtToOneBinning)
{
    const std::vector<PairCase> cases = {
        {"odd size, B binned 2", 66, 42, 1, 33, 21, 2, HXS_UNIT_COUNTS, false},
        {"A binned 8, B at 1", 9, 5, 8, 72, 40, 1, HXS_UNIT_COUNTS, false},
        {"B binned 4, A at 1", 64, 48, 1, 16, 12, 4, HXS_UNIT_COUNTS, false},
        {"A at 2, B binned 8", 40, 24, 2, 10, 6, 8, HXS_UNIT_COUNTS, false},
        {"one binning", 30, 22, 2, 30, 22, 2, HXS_UNIT_COUNTS, false},
        {"float pixels, B binned 4", 40, 24, 2, 20, 12, 4, HXS_UNIT_COUNTS, true},
        {"float pixels, A binned 4", 10, 6, 4, 40, 24, 1, HXS_UNIT_COUNTS, true},
        {"radiance, B binned 2", 66, 42, 1, 33, 21, 2, HXS_UNIT_RADIANCE, false},
        {"radiance, A binned 2", 32, 16, 4, 64, 32, 2, HXS_UNIT_RADIANCE, false},
        // Large enough for A's statistics to be reduced in the rebin's bands (rows of 601 pixels:
        // statistics blocks across band edges).
        {"601 x 600 after A binned 2", 1202, 1200, 1, 601, 600, 2, HXS_UNIT_COUNTS, false},
        {"radiance, 601 x 600 after A binned 2", 1202, 1200, 1, 601, 600, 2, HXS_UNIT_RADIANCE, false},
    };
    char cUser = 'A';
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strUser = QStringLiteral("AC") + QChar(cUser++);
        const QString strA = strUser + QStringLiteral("20250101120000");
        const QString strB = strUser + QStringLiteral("20250101120500");
        SequenceSpec spec;
        spec.strID = strUser + QStringLiteral("20250101_SEQ");
        ClickSpec a = makeClick(DatasetKind::LuminescentWithPhoto, strA, 48);
        ClickSpec b = makeClick(DatasetKind::LuminescentWithPhoto, strB, 48);
        for (int i : {1, 2}) {
            a.lstImages[i].nWidth = c.nWidthA;
            a.lstImages[i].nHeight = c.nHeightA;
            a.lstImages[i].nBinning = c.nBinningA;
            b.lstImages[i].nWidth = c.nWidthB;
            b.lstImages[i].nHeight = c.nHeightB;
            b.lstImages[i].nBinning = c.nBinningB;
        }
        // What the calibration into radiance reads: the exposure, f-number and the camera's coefficient.
        QString strCoefficient;
        HX_getIntensityCalibrationKeyFromFNumAndFOV(QStringLiteral("1"), 12.5, strCoefficient);
        for (ClickSpec* pClick : {&a, &b}) {
            pClick->lstCameraKeys.append({strCoefficient, QStringLiteral("250000")});
            pClick->lstImages[1].lstKeys.append({QStringLiteral("f Number"), QStringLiteral("1")});
            pClick->lstImages[1].lstKeys.append({QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("3")});
        }
        a.lstImages[1].nSpot = 900;
        b.lstImages[1].nSpot = 2000;
        b.lstImages[1].nBase = 300;
        spec.lstClicks = {a, b};
        OpenedSequence oSequence;
        ASSERT_EQ(oSequence.open(writeSequenceFolder(m_oDir.path(), spec)), HXS_NO_PROBLEM);
        CHXSSequenceDataset* pSequence = oSequence.pSequence;
        ASSERT_NE(pSequence, nullptr);
        CILImage* pWorking[2] = {nullptr, nullptr};
        for (int n = 0; n < 2; ++n) {
            CHXSDataset* pDataset = pSequence->getDataset(n == 0 ? strA : strB);
            ASSERT_NE(pDataset, nullptr);
            const QByteArray unit = PLConstants::strIntensityCalibrationValues[c.eUnit].toLatin1();
            if (c.eUnit != HXS_UNIT_COUNTS) {
                ASSERT_EQ(doImageIntensityCalibration(pDataset, unit.constData()), HXS_NO_PROBLEM);
            }
            pWorking[n] = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            ASSERT_NE(pWorking[n], nullptr);
            if (c.bFloatWorking) {
                ASSERT_TRUE(pWorking[n]->ChangeType(HXS_DT_FLOAT));
            }
            // The pair this test is about: working images already in the unit shown.
            ASSERT_TRUE(HX_isLuminImageInUnit(pDataset, unit.constData()));
            EXPECT_EQ(pWorking[n]->getDataType(), c.bFloatWorking || c.eUnit != HXS_UNIT_COUNTS ? HXS_DT_FLOAT : HXS_DT_UINT16);
        }
        pSequence->setActiveUnit(c.eUnit);
        auto pWindow = std::make_unique<CHXSImageMathWnd>(nullptr, "Image Math Window");
        ASSERT_TRUE(pWindow->initWindow(pSequence->getSequenceID()));
        pWindow->show();
        const auto findRow = [&](QListWidget* pList, const QString& strClick) {
            for (int i = 0; i < pList->count(); ++i) {
                if (pList->item(i)->text() == strClick)
                    return i;
            }
            return -1;
        };
        ASSERT_GE(findRow(pWindow->m_pListBoxA, strA), 0);
        ASSERT_GE(findRow(pWindow->m_pListBoxB, strB), 0);
        pWindow->m_pListBoxA->setCurrentRow(findRow(pWindow->m_pListBoxA, strA));
        pWindow->m_pListBoxB->setCurrentRow(findRow(pWindow->m_pListBoxB, strB));
        for (int nStep = 0; nStep < 2; ++nStep) {
            if (nStep == 1) {
                // A's working image changed by a library operation: made anew from the new pixels.
                *pWorking[0] *= 3.0;
            }
            for (int nOperation = 0; nOperation <= 4; ++nOperation) {
                SCOPED_TRACE("step " + std::to_string(nStep) + ", operation " + std::to_string(nOperation));
                combine(*pWindow, nOperation, QStringLiteral("2.5"));
                Reference r;
                ASSERT_TRUE(makeReference(pSequence, strA, strB, nOperation, pWindow->kValue(), r));
                const Shown got = shown(*pWindow);
                expectSame(got, shownOf(r));
                ASSERT_NE(pWindow->images().value(0), nullptr);
                EXPECT_EQ(pWindow->images().value(0)->binningFactor(), r.a.binningFactor());
                EXPECT_EQ(pWindow->images().value(1)->binningFactor(), r.b.binningFactor());
            }
        }
        pWindow.reset();
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            pDataset->setModified(false);
    }
}

// The photograph mask of "A/B if Counts(B)>k" is kept while B's photograph stays as it was, and cut
// anew after its pixels change (written directly and refreshed, or by a library operation) and
// after a statistics mask is put on it, which moves the extremes the threshold is taken between.
TEST_F(ImageMathOperandReuseTest, PhotographChanged_MaskCutAnew)
{
    CHXSDataset* pB = m_oSequence.pSequence->getDataset(kClickB);
    ASSERT_NE(pB, nullptr);
    CILImage* pPhoto = pB->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(pPhoto, nullptr);
    ASSERT_EQ(pPhoto->getDataType(), HXS_DT_UINT16);
    const long nWidth = pPhoto->getWidth();
    const long nHeight = pPhoto->getHeight();
    const auto expectAsReference = [&](const char* pszStep) {
        SCOPED_TRACE(pszStep);
        combine(*m_oWindow, hximagemath::OpMaskedDivide, QStringLiteral("1"));
        Reference r;
        ASSERT_TRUE(makeReference(m_oSequence.pSequence, kClickA, kClickB, hximagemath::OpMaskedDivide,
                                  m_oWindow->kValue(), r));
        expectSame(shown(*m_oWindow), shownOf(r));
    };
    expectAsReference("first");
    const Shown first = shown(*m_oWindow);
    expectAsReference("unchanged");

    // A bright block over the top left quarter, written directly and refreshed.
    auto* pPixels = static_cast<uint16_t*>(pPhoto->get_data());
    for (long y = 0; y < nHeight / 2; ++y) {
        for (long x = 0; x < nWidth / 2; ++x)
            pPixels[y * nWidth + x] = 40000;
    }
    pPhoto->RefreshImageStats();
    expectAsReference("pixels written");
    const Shown written = shown(*m_oWindow);
    EXPECT_FALSE(written.result == first.result) << "the mask was not cut again";

    // Statistics over the bottom right quarter only: other extremes, another threshold.
    auto* pMask = new CILROIObject;
    ASSERT_TRUE(pMask->initMask(1, nWidth, nHeight, 0));
    pMask->AddMaskRect(nWidth / 2, nHeight / 2, nWidth - 1, nHeight - 1, 1);
    pPhoto->setStatsMask(pMask);
    expectAsReference("statistics mask");
    EXPECT_FALSE(shown(*m_oWindow).result == written.result) << "the mask was not cut again";

    // A library operation.
    pPhoto->setStatsMask(nullptr);
    *pPhoto *= 0.5;
    expectAsReference("halved");
}
