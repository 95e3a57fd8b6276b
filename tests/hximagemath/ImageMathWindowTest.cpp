// The image math window over a generated two-click sequence opened as the program opens one:
// the lists, the combination with the calibrated images, k typed, the result written as a new
// acquisition (records, images, working folder) and the load request with its answers.

#include "window/CHXSImageMathWnd.h"

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace hxtest;

namespace {

const QString kClickA = QStringLiteral("ABC20250101120000");
const QString kClickB = QStringLiteral("ABC20250101120500");

class ImageMathWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABC20250101_SEQ");
        ClickSpec a = makeClick(DatasetKind::LuminescentWithPhoto, kClickA, 32);
        ClickSpec b = makeClick(DatasetKind::LuminescentWithPhoto, kClickB, 32);
        b.lstImages[1].nSpot = 2000;
        b.lstImages[1].nBase = 300;
        spec.lstClicks = {a, b};
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        ASSERT_EQ(m_oSequence.open(m_strFolder), HXS_NO_PROBLEM);
        ASSERT_EQ(m_oSequence.pSequence->getDatasets().size(), 2);
        m_oWindow = std::make_unique<CHXSImageMathWnd>(nullptr, "Image Math Window");
        ASSERT_TRUE(m_oWindow->initWindow(m_oSequence.pSequence->getSequenceID()));
        m_oWindow->show();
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
    /// The luminescent image of a click calibrated as the window calibrates it.
    CILImage calibrated(const QString& strClick)
    {
        CILImage oImage;
        CHXSDataset* pDataset = m_oSequence.pSequence->getDataset(strClick);
        EXPECT_NE(pDataset, nullptr);
        if (pDataset) {
            EXPECT_EQ(pDataset->getCalibratedLuminImage(m_oSequence.pSequence->getActiveUnit(), &oImage,
                                                        QStringLiteral("Image Math")),
                      HXS_NO_PROBLEM);
        }
        oImage.ChangeType(HXS_DT_FLOAT);
        return oImage;
    }
    void typeK(const QString& strText)
    {
        m_oWindow->m_pKLineEdit->setText(strText);
        m_oWindow->onChangeValueK();
    }
    /// Connects the load request to an answer of \a eStatus; the requested paths are kept.
    void answerLoads(ESTATUS eStatus)
    {
        QObject::connect(m_oWindow.get(), &CHXSImageMathWnd::signalLoadImageMathReuslt,
                         [this, eStatus](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             m_lstRequests << strPath;
                             *pStatus = eStatus;
                         });
    }

    corrtest::LogCapture m_oLog; // also the program-data root of the result folders
    QTemporaryDir m_oDir;
    QString m_strFolder;
    OpenedSequence m_oSequence;
    std::unique_ptr<CHXSImageMathWnd> m_oWindow;
    QStringList m_lstRequests;
};

float pixel(const CILImage& oImage, long i)
{
    return static_cast<const float*>(oImage.get_data())[i];
}

} // namespace

TEST_F(ImageMathWindowTest, InitWindow_TwoClicks_ListedInOrderAndFirstPairCombined)
{
    ASSERT_EQ(m_oWindow->m_pListBoxA->count(), 2);
    EXPECT_EQ(m_oWindow->m_pListBoxA->item(0)->text(), kClickA);
    EXPECT_EQ(m_oWindow->m_pListBoxB->item(1)->text(), kClickB);
    EXPECT_EQ(m_oWindow->m_pListBoxA->currentRow(), 0);
    EXPECT_EQ(m_oWindow->m_pListBoxB->currentRow(), 1);
    EXPECT_EQ(m_oWindow->m_pOperationCB->currentIndex(), 1);
    EXPECT_EQ(m_oWindow->m_pPhotoFromCB->count(), 2);
    EXPECT_TRUE(m_oWindow->m_pDisplayBtn->isEnabled());
    EXPECT_FALSE(m_oWindow->cannotCombine());
    ASSERT_EQ(m_oWindow->images().size(), 3);
    EXPECT_NE(m_oWindow->images().at(2), nullptr);
}

// The operation and photograph lists take the keyboard focus by the Tab key only, not by a click.
TEST_F(ImageMathWindowTest, Form_ListsTakeTabFocusOnly)
{
    for (QComboBox* pList : {m_oWindow->m_pOperationCB, m_oWindow->m_pPhotoFromCB}) {
        SCOPED_TRACE(pList->objectName().toStdString());
        EXPECT_EQ(pList->focusPolicy(), Qt::TabFocus);
    }
}

TEST_F(ImageMathWindowTest, Combine_TypedKAndOperations_ResultOfTheCalibratedImages)
{
    typeK(QStringLiteral("0.5"));
    EXPECT_EQ(m_oWindow->m_pKLineEdit->text(), QStringLiteral("5.00e-1"));
    EXPECT_FLOAT_EQ(m_oWindow->kValue(), 0.5f);
    const CILImage a = calibrated(kClickA);
    const CILImage b = calibrated(kClickB);
    const CILImage& result = m_oWindow->resultImage();
    ASSERT_EQ(result.getWidth(), a.getWidth());
    const long nCount = a.getWidth() * a.getHeight();
    for (long i = 0; i < nCount; ++i)
        ASSERT_NEAR(pixel(result, i), pixel(a, i) - 0.5f * pixel(b, i), 1e-3f * std::abs(pixel(a, i)) + 1e-3f) << i;
    // A + B * k, picked from the list.
    m_oWindow->m_pOperationCB->setCurrentIndex(0);
    m_oWindow->onChangeMathOperation(0);
    for (long i = 0; i < nCount; i += 37)
        ASSERT_NEAR(pixel(m_oWindow->resultImage(), i), pixel(a, i) + 0.5f * pixel(b, i), 1e-3f * std::abs(pixel(a, i)) + 1e-3f);
    // The same click in both lists with k 1: all zero.
    m_oWindow->m_pOperationCB->setCurrentIndex(1);
    typeK(QStringLiteral("1"));
    m_oWindow->m_pListBoxB->setCurrentRow(0);
    EXPECT_EQ(m_oWindow->resultImage().getMin(), 0.0f);
    EXPECT_EQ(m_oWindow->resultImage().getMax(), 0.0f);
}

TEST_F(ImageMathWindowTest, Display_AnsweredLoad_ResultFolderWithRecordsAndImages)
{
    answerLoads(HXS_NO_PROBLEM);
    typeK(QStringLiteral("0.5"));
    m_oWindow->onClickDisplayResultForMeasuring();
    const QString click = QStringLiteral("ABC_M20250101120000");
    EXPECT_EQ(m_oWindow->resultClickNumber(), click);
    const QString folder = hxformats::companyFolder() + QLatin1Char('/') + click + QLatin1Char('/');
    ASSERT_EQ(m_lstRequests, QStringList{folder + QStringLiteral("ClickInfo.txt")});
    for (const char* name : {"ClickInfo.txt", "AnalyzedClickInfo.txt", "luminescent.tif", "luminescentA.TIF",
                             "luminescentB.TIF", "photograph.tif"})
        EXPECT_TRUE(QFile::exists(folder + QLatin1String(name))) << name;
    EXPECT_FALSE(m_oLog.contains(QStringLiteral("Loading Failed"), 3));

    // The result image as written.
    CILImage written;
    ASSERT_TRUE(written.LoadFromTIFFFile(folder + QStringLiteral("luminescent.tif")));
    written.ChangeType(HXS_DT_FLOAT);
    ASSERT_EQ(written.getWidth(), m_oWindow->resultImage().getWidth());
    for (long i = 0; i < written.getWidth() * written.getHeight(); i += 11)
        ASSERT_FLOAT_EQ(pixel(written, i), pixel(m_oWindow->resultImage(), i)) << i;

    // The acquisition record: sections in order, the operation's keys, A's values.
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(folder + QStringLiteral("ClickInfo.txt"), false), HXS_NO_PROBLEM);
    QStringList sections;
    int nCount = 0;
    record.getSectionCount(&nCount);
    for (int i = 0; i < nCount; ++i) {
        QString key;
        record[i]->getSectionKey(&key);
        sections << key;
    }
    EXPECT_EQ(sections, (QStringList{QStringLiteral("ClickNumber"), QStringLiteral("User Input"),
                                     QStringLiteral("Analysis User Input"), QStringLiteral("luminescent image"),
                                     QStringLiteral("User Label Name Set"), QStringLiteral("photographic image"),
                                     QStringLiteral("Camera System Info"), QStringLiteral("Graph Controls")}));
    QString value;
    record.getClickNumber(&value);
    EXPECT_EQ(value, click);
    const QList<QPair<const char*, const char*>> keys = {{"Image Math Operation", "A - B * k"},
                                                         {"Image Math k", "5.00e-1"},
                                                         {"Binning Factor", "4"},
                                                         {"Saturated", "0"},
                                                         {"Filter", "Open"}};
    for (const auto& key : keys) {
        ASSERT_EQ(record.getValue(QStringLiteral("luminescent image"), QLatin1String(key.first), &value), HXS_NO_PROBLEM)
            << key.first;
        EXPECT_EQ(value, QLatin1String(key.second)) << key.first;
    }
    record.getValue(QStringLiteral("luminescent image"), QStringLiteral("Image Math A ClickNumber"), &value);
    EXPECT_EQ(value, kClickA);
    record.getValue(QStringLiteral("luminescent image"), QStringLiteral("Image Math B ClickNumber"), &value);
    EXPECT_EQ(value, kClickB);
    record.getValue(QStringLiteral("luminescent image"), QStringLiteral("Image Math Photo ClickNumber"), &value);
    EXPECT_EQ(value, kClickA);
    record.getValue(QStringLiteral("Graph Controls"), QStringLiteral("Intensity Calibration"), &value);
    EXPECT_EQ(value, QStringLiteral("counts"));

    // The analysed record: its sections in order, the operands' sections named by their files.
    CPLClickInfo analysed;
    ASSERT_EQ(analysed.loadClickInfo(folder + QStringLiteral("AnalyzedClickInfo.txt"), false), HXS_NO_PROBLEM);
    sections.clear();
    analysed.getSectionCount(&nCount);
    for (int i = 0; i < nCount; ++i) {
        QString key;
        analysed[i]->getSectionKey(&key);
        sections << key;
    }
    EXPECT_EQ(sections, (QStringList{QStringLiteral("ClickNumber"), QStringLiteral("User Input"),
                                     QStringLiteral("Analysis User Input"), QStringLiteral("photographic image"),
                                     QStringLiteral("User Label Name Set"), QStringLiteral("luminescent image"),
                                     QStringLiteral("luminescent A image"), QStringLiteral("luminescent B image"),
                                     QStringLiteral("Graph Controls"), QStringLiteral("ROIs")}));
    QString name;
    analysed[QStringLiteral("luminescent B image")]->getSectionName(&name, false);
    EXPECT_EQ(name, QStringLiteral("luminescentB.TIF"));
    EXPECT_EQ(analysed[QStringLiteral("ROIs")]->count(), 0);

    // A second press makes the next result once the first one is loaded; here nothing loaded it,
    // so the same working folder is refilled.
    m_oWindow->onClickDisplayResultForMeasuring();
    EXPECT_EQ(m_oWindow->resultClickNumber(), click);
    EXPECT_EQ(m_lstRequests.size(), 2);
}

TEST_F(ImageMathWindowTest, Display_NoReceiverOrLocked_NotReportedAsLoaded)
{
    // No one answers the request: the preset failure is logged, not taken as loaded.
    m_oWindow->onClickDisplayResultForMeasuring();
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("Loading Failed"), 3));

    // A working folder whose old files cannot be removed: nothing is written or requested.
    answerLoads(HXS_NO_PROBLEM);
    m_oLog.clear();
    const QString folder = hxformats::companyFolder() + QStringLiteral("/ABC_M20250101120000");
    {
        ReadOnlyFolder readOnly(folder);
        m_oWindow->onClickDisplayResultForMeasuring();
    }
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("ClickInfo creation failed"), 3));
    EXPECT_TRUE(m_lstRequests.isEmpty());
}

TEST_F(ImageMathWindowTest, Combine_DifferentFieldOfView_RefusedWithTheMessages)
{
    CHXSDataset* b = m_oSequence.pSequence->getDataset(kClickB);
    ASSERT_NE(b, nullptr);
    b->getClickInfo()->setValue(QStringLiteral("luminescent image"), QStringLiteral("Field of View"), QStringLiteral("6.5"));
    m_oWindow->calculateResultForChange();
    EXPECT_TRUE(m_oWindow->cannotCombine());
    EXPECT_EQ(m_oWindow->messages(), (QStringList{QStringLiteral("Can't combine images"), QStringLiteral("having different FOV.")}));
    EXPECT_FALSE(m_oWindow->m_pDisplayBtn->isEnabled());
    EXPECT_EQ(m_oWindow->images().at(2), nullptr);
    EXPECT_NE(m_oWindow->images().at(0), nullptr) << "A and B are still shown";
}

// A chosen click that is no longer part of the sequence (the list still shows it) leaves the
// result cell empty and says why there: "Need two images." is shown centred in the result cell,
// in place of the reasons of a pair refused before. The road is a row chosen in a list, an
// operation chosen, or the display button, after a pair that combined or one that was refused.
TEST_F(ImageMathWindowTest, ClickNotInTheSequence_NeedTwoImagesShownInTheResultCell)
{
    const QString strGone = QStringLiteral("ABC20250101129999");
    enum class Road { ListRow, Operation, Display };
    const struct {
        const char* what;
        Road road;
        bool refusedBefore;
    } cases[] = {
        {"row chosen after a combined pair", Road::ListRow, false},
        {"row chosen after a refused pair", Road::ListRow, true},
        {"operation chosen", Road::Operation, false},
        {"operation chosen after a refused pair", Road::Operation, true},
        {"display pressed", Road::Display, false},
    };
    CHXSDataset* a = m_oSequence.pSequence->getDataset(kClickA);
    CHXSDataset* b = m_oSequence.pSequence->getDataset(kClickB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const QString strSameField = QString::number(a->getFOVForImage(HXS_IMAGE_LUMINESCENT), 'g', 17);
    QListWidget* pListA = m_oWindow->m_pListBoxA;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A pair from the sequence first, combined or refused for its fields of view.
        b->getClickInfo()->setValue(QStringLiteral("luminescent image"), QStringLiteral("Field of View"),
                                    c.refusedBefore ? QStringLiteral("6.5") : strSameField);
        {
            const QSignalBlocker block(pListA);
            for (QListWidgetItem* pItem : pListA->findItems(strGone, Qt::MatchExactly))
                delete pItem;
            pListA->setCurrentRow(0);
        }
        m_oWindow->onSelectClickNumberFromList();
        ASSERT_EQ(m_oWindow->cannotCombine(), c.refusedBefore);
        if (c.road == Road::Display) {
            ASSERT_TRUE(m_oWindow->m_pDisplayBtn->isEnabled());
        }

        pListA->addItem(strGone);
        if (c.road == Road::ListRow) {
            pListA->setCurrentRow(pListA->count() - 1);
        } else {
            const QSignalBlocker block(pListA);
            pListA->setCurrentRow(pListA->count() - 1);
        }
        if (c.road == Road::Operation) {
            m_oWindow->onChangeMathOperation(m_oWindow->m_pOperationCB->currentIndex());
        }
        if (c.road == Road::Display) {
            m_oWindow->m_pDisplayBtn->click();
        }

        EXPECT_FALSE(m_oWindow->m_pDisplayBtn->isEnabled());
        EXPECT_EQ(m_oWindow->images(), (QList<CILImage*>{nullptr, nullptr, nullptr}));
        EXPECT_TRUE(m_oLog.contains(QStringLiteral("One or more dataset(s) is/are invalid..."), 3));
        CHXSTextTag* pTag = m_oWindow->resultTextTag();
        ASSERT_NE(pTag, nullptr);
        EXPECT_TRUE(pTag->m_bVisible);
        EXPECT_EQ(pTag->m_lstLines, QStringList{QStringLiteral("Need two images.")});
        // Centred in the result cell, the third of the view's cells.
        CHXSImageMathView* pView = m_oWindow->imageView();
        ASSERT_NE(pView, nullptr);
        double dW = 0.0, dH = 0.0;
        pView->convertWindowToObjectSize(pTag->m_nWidth, pTag->m_nHeight, dW, dH);
        const int h = pView->thumbnailHeight();
        const int m = static_cast<int>(0.1 * h);
        EXPECT_NEAR(pTag->m_dY + dH / 2.0, pView->imageOriginY() + 2 * h + 5 * m + h / 2.0, 1.0);
        EXPECT_GT(pTag->m_nWidth, 0);
        m_oLog.clear();
    }
    b->getClickInfo()->setValue(QStringLiteral("luminescent image"), QStringLiteral("Field of View"), strSameField);
}

// The masked division keeps the photograph's mask from one recompute to the next only while the
// photograph holds the same pixels: a photograph changed in place (its left half made dark) gives
// a mask, and so a result, cut from the new pixels.
TEST_F(ImageMathWindowTest, MaskedDivide_PhotographChangedInPlace_MaskCutFromTheNewPixels)
{
    m_oWindow->m_pOperationCB->setCurrentIndex(4);
    m_oWindow->onChangeMathOperation(4);
    ASSERT_FALSE(m_oWindow->cannotCombine());
    CHXSDataset* pB = m_oSequence.pSequence->getDataset(kClickB);
    ASSERT_NE(pB, nullptr);
    CILImage* pPhoto = pB->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(pPhoto, nullptr);
    const CILImage before = m_oWindow->resultImage();
    const long w = before.getWidth(), h = before.getHeight();
    ASSERT_GT(w, 8);
    // The left part of the result the dark half covers, away from the mask's opened edge.
    const long nLeft = w / 2 - 3;
    const auto leftNonZero = [&](const CILImage& oImage) {
        long n = 0;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < nLeft; ++x)
                n += pixel(oImage, y * w + x) != 0.0f ? 1 : 0;
        return n;
    };
    ASSERT_GT(leftNonZero(before), 0) << "the photograph must let some of the left half through";
    // The same pixels again: the same result, bit for bit.
    m_oWindow->calculateResultForChange();
    ASSERT_EQ(m_oWindow->resultImage().getDataSize(), before.getDataSize());
    EXPECT_EQ(std::memcmp(m_oWindow->resultImage().get_data(), before.get_data(), before.getDataSize()), 0);

    for (long y = 0; y < pPhoto->getHeight(); ++y)
        for (long x = 0; x < pPhoto->getWidth() / 2; ++x)
            ASSERT_EQ(pPhoto->setValue(y, x, 0.0), 0);
    pPhoto->RefreshImageStats();
    m_oWindow->calculateResultForChange();
    ASSERT_EQ(m_oWindow->resultImage().getWidth(), w);
    EXPECT_EQ(leftNonZero(m_oWindow->resultImage()), 0);
}

// At the size the window opens with, every click number of lists A and B is shown whole: the
// members of one sequence differ in their last characters only.
TEST_F(ImageMathWindowTest, OpenedWindow_ListsShowWholeClickNumbers)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_oWindow.get(), 5000));
    QApplication::processEvents();
    for (QListWidget* pList : {m_oWindow->m_pListBoxA, m_oWindow->m_pListBoxB}) {
        SCOPED_TRACE(pList->objectName().toStdString());
        ASSERT_GT(pList->count(), 0);
        for (int nRow = 0; nRow < pList->count(); ++nRow) {
            const QString strText = pList->item(nRow)->text();
            // The text as the style lays it out in the row, its margins included.
            const int nNeeded = pList->fontMetrics().horizontalAdvance(strText)
                                + 2 * (pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pList) + 1);
            EXPECT_GE(pList->viewport()->width(), nNeeded) << strText.toStdString();
        }
    }
}
