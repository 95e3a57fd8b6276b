// The data preview on generated sequences: the interface builds its thumbnails from a palette's
// selection, filters, masks and thresholds them and hands the reconstruction its parameters;
// the adjustment dialog moves and restores thresholds; the adjustment view paints masks.

#include "AnalysisTestSupport.h"
#include "SequenceFixture.h"

#include "HXAcquisitionGenerator.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxanalysis/preview/DataAdjustment.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QToolButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

using analysistest::LogEntries;

namespace {

/// A sequence of two luminescent acquisitions opened with its window.
class PreviewFixture : public ::testing::Test {
protected:
    // Writes both acquisitions under the log's temporary folder and opens them as one sequence.
    // The log member is built before this runs, so the program data folder already points into
    // that temporary folder. A failed ASSERT here makes the test framework skip the test body, so
    // the tests can use window and datasets without checking them again.
    void SetUp() override
    {
        hxacqgen::AcquisitionSpec oFirst, oSecond;
        oFirst.nSize = oSecond.nSize = 64;
        // The two click numbers must differ: the thresholds, maxima, stored images and filter
        // sizes that the tests look up are keyed by the value of previewClickNumber, and equal
        // numbers would fold two images into one entry.
        oFirst.strClickNumber = QStringLiteral("ABC20250303140509");
        oSecond.strClickNumber = QStringLiteral("ABC20250303140610");
        // Without the read-bias-only image the calibrated pictures keep their bias, so that every
        // pixel outside a drawn mask has a value that blanking would remove.
        oFirst.bBackground = oSecond.bBackground = false;
        m_strFolder = hxacqgen::writeSequence(m_oLog.folder(), QStringLiteral("Preview"), {oFirst, oSecond});
        ASSERT_FALSE(m_strFolder.isEmpty());
        ASSERT_EQ(m_oOpened.open(m_strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        ASSERT_EQ(sequence()->getDatasetCount(), 2);
    }
    // These accessors read m_oOpened at each call, so a test that closes the window and clears the
    // pointer gets null from window() afterwards.
    CHXSSequenceDataset* sequence() { return m_oOpened.pSequence; }
    CHXSSequenceWindow* window() { return m_oOpened.pWindow; }
    CHXSDataset* dataset(int i) { return sequence()->getDataset(i); }

    /// The palette's selection: both images by filter name, dynamic range 10.
    QMap<QString, ImageData> selection()
    {
        // QMap iterates in key order, so "A" comes before "B". The tests rely on this when they
        // take thumbnail 0 for dataset(0) and thumbnail 1 for dataset(1).
        QMap<QString, ImageData> oImages;
        oImages.insert(QStringLiteral("A"), ImageData(QString(), QStringLiteral("A"), 0, 0, 0, 0, dataset(0), 10.0f, 0, QString()));
        oImages.insert(QStringLiteral("B"), ImageData(QString(), QStringLiteral("B"), 0, 0, 0, 0, dataset(1), 10.0f, 0, QString()));
        return oImages;
    }

    /// An interface of the window filled with both images, as a palette opens it.
    std::unique_ptr<CHXSAnalysisUserInterface> openPreview()
    {
        // The window is also the Qt parent. The unique_ptr still deletes first, because it is a
        // local of the test body and the fixture's window lives until teardown; a QObject deleted
        // this way leaves its parent's child list, so it is not deleted twice.
        auto p = std::make_unique<CHXSAnalysisUserInterface>(window(), window(), nullptr, false, Qt::WindowFlags());
        p->m_strSequenceId = sequence()->getSequenceID();
        QMap<QString, ImageData> oImages = selection();
        // The selection has to be in place before the next call, which builds the thumbnails from
        // it. That call takes the window as its argument and does nothing for a window other than
        // the interface's own.
        p->setImageSelection(oImages, true);
        p->onWavelgSelectionChanged(window());
        return p;
    }

    // Members are destroyed in reverse order: the opened sequence goes first, and the log with its
    // temporary folder last. Declared the other way round, the folder would vanish under an open
    // sequence.
    LogEntries m_oLog;
    QString m_strFolder;
    hxtest::OpenedSequence m_oOpened;
};

/// Answers the next modal dialog with \a fn once it is up.
void answerModal(std::function<void(QWidget*)> fn)
{
    // A modal dialog blocks its caller in a nested event loop, so the answer has to be arranged
    // before the call that opens it. The timer fires inside that loop and looks every 20 ms until
    // a modal widget is up.
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn]() {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            // The timer stops before the answer runs, so an answer that spins the event loop
            // itself is not entered a second time. It goes by deleteLater because this code runs
            // inside the timer's own signal.
            pTimer->stop();
            pTimer->deleteLater();
            fn(pModal);
        }
    });
    pTimer->start();
}

/// A plain thumbnail of a \a nSize² float image with constant \a fValue.
CILImage* constantImage(long nSize, float fValue)
{
    // The image is created with new and has no owner yet; the caller must hold it or hand it on.
    // One value in all pixels makes any change by a mask or a resampling visible.
    std::vector<float> vec(size_t(nSize * nSize), fValue);
    auto* p = new CILImage;
    p->initWithData(HXS_DT_FLOAT, nSize, nSize, vec.data());
    return p;
}

// Works on a float copy, so 8-bit masks and float images are counted by the same loop and the
// image under test keeps its pixel type. Negative pixels count as well, since the test is for
// inequality with zero.
long countNonZero(const CILImage& oImage)
{
    CILImage oCopy(oImage);
    oCopy.ChangeType(HXS_DT_FLOAT);
    const auto* p = static_cast<const float*>(oCopy.get_data());
    long n = 0;
    for (long i = 0; i < oCopy.getWidth() * oCopy.getHeight(); ++i)
        n += p[i] != 0.0f;
    return n;
}

// Row comes before column. The element at index r * width + c of the vectors in these tests is
// read back as pixel(image, r, c), whatever the pixel type: an 8-bit 3 returns 3.0f.
float pixel(const CILImage& oImage, long nRow, long nColumn)
{
    double d = 0.0;
    oImage.getValue(nRow, nColumn, d);
    return float(d);
}

} // namespace

// ---- building the preview -------------------------------------------------------------------------

TEST(DataPreview, MedianKernelSize_ByImageWidth)
{
    // Widths 120, 240, 480 and 960 give 3, 5, 7 and 9. The widths 1024 and 64 fall outside that
    // row and get 5, the same as 240. The fixture's images are 64 wide, which is where the 5 in
    // the later tests comes from.
    const struct {
        long width;
        int size;
    } cases[] = {{120, 3}, {480, 7}, {960, 9}, {240, 5}, {1024, 5}, {64, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(CHXSAnalysisUserInterface::medianKernelSize(c.width), c.size) << c.width;
}

// Checks the state right after opening, which the other tests build on: what is shown, what is
// stored per click number, which thumbnail is selected and which tables the two views share.
TEST_F(PreviewFixture, OnWavelgSelectionChanged_TwoImages_ThumbnailsOverPhotographsWithRangesAndFilterSizes)
{
    auto p = openPreview();
    AnalysisImageView* pView = p->m_pImageView;
    ASSERT_EQ(pView->getImageCount(), 2);
    EXPECT_EQ(pView->objectName(), QStringLiteral("SelectedImages"));
    for (int i = 0; i < 2; ++i) {
        tagSThumbnailImage* pRecord = pView->getThumbnailImage(i);
        ASSERT_NE(pRecord, nullptr);
        // The record holds a pointer to the plain image type, so the cast tells whether the
        // thumbnail really is an overlay. The luminescent image is the foreground, the photograph
        // the background.
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
        ASSERT_NE(pOverlay, nullptr) << "thumbnail " << i << " is not laid over its photograph";
        EXPECT_NE(pOverlay->getBackgroundImage(), nullptr);
        ASSERT_NE(pOverlay->getForegroundImage(), nullptr);
        EXPECT_EQ(pOverlay->getForegroundImage()->getWidth(), 64);
    }
    // The palette knows the images by name, the preview's tables by click number, so the tests
    // translate before each lookup.
    const QString strFirst = previewClickNumber(dataset(0)), strSecond = previewClickNumber(dataset(1));
    EXPECT_EQ(p->storedImages().size(), 2);
    ASSERT_TRUE(pView->m_oSaveThreshold.contains(strFirst));
    ASSERT_TRUE(pView->m_oSaveMax.contains(strSecond));
    // The wanted dynamic range sets each threshold: maximum ÷ 10.
    for (const QString& s : {strFirst, strSecond}) {
        // The maximum has to be positive for the next check to mean anything: with a maximum of 0,
        // a threshold of 0 would pass with a tolerance of 0. With a maximum of 8000 the threshold
        // must be 800, give or take 8.
        EXPECT_GT(pView->m_oSaveMax.value(s), 0.0f);
        EXPECT_NEAR(pView->m_oSaveThreshold.value(s), pView->m_oSaveMax.value(s) / 10.0f, 1e-3f * pView->m_oSaveMax.value(s));
        EXPECT_FLOAT_EQ(p->imageDynamicRanges().value(s), 10.0f);
    }
    // The median check box starts on: each 64-pixel image gets the kernel 5.
    EXPECT_TRUE(p->m_pMedianFilterchkBox->isChecked());
    // The default of -1 tells a missing entry from a stored 0, which is a valid size and means
    // that the filter is off.
    EXPECT_EQ(p->reconParams().m_hashParams.value(strFirst, -1), 5);
    EXPECT_EQ(p->reconParams().m_hashParams.value(strSecond, -1), 5);
    // The first thumbnail is selected, so the adjustment can open.
    EXPECT_EQ(pView->getSelectedThumbnail(), QStringList{strFirst});
    // The adjustment view edits the thumbnail view's tables.
    ActiveImageview* pActive = p->activeView();
    ASSERT_NE(pActive, nullptr);
    // The addresses are compared, not the contents: both views work on one table, so a threshold
    // moved in the dialog is at once the thumbnail view's threshold. The backup is a separate
    // copy, equal to the table at this point, and so it survives changes to the table.
    EXPECT_EQ(pActive->m_pSaveThreshold, &pView->m_oSaveThreshold);
    EXPECT_EQ(pActive->m_oThresholdBackup, pView->m_oSaveThreshold);
}

// This form needs two images and its own window before it builds anything. One image with the
// right window gives 0 thumbnails, two images with a null window give 0, and two with the right
// window give 2, so the refused calls have not spoilt the interface for a later valid one.
TEST_F(PreviewFixture, OnWavelgSelectionChanged_OneImageOrAnotherWindow_LeavesThePreviewAlone)
{
    CHXSAnalysisUserInterface oInterface(window(), window());
    QMap<QString, ImageData> oOne;
    oOne.insert(QStringLiteral("A"), selection().value(QStringLiteral("A")));
    oInterface.setImageSelection(oOne, false);
    oInterface.onWavelgSelectionChanged(window());
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 0);
    QMap<QString, ImageData> oBoth = selection();
    oInterface.setImageSelection(oBoth, false);
    oInterface.onWavelgSelectionChanged(nullptr);
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 0);
    oInterface.onWavelgSelectionChanged(window());
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 2);
}

// UpdateDataPreview works as a switch: a name that is not shown yet is added, and the same call
// again takes it out. No flag tells the two apart, so a caller that repeats a call undoes it.
TEST_F(PreviewFixture, UpdateDataPreview_AddThenRemove_EverythingOfTheImageGoes)
{
    CHXSAnalysisUserInterface oInterface(window(), window());
    QString strName = QStringLiteral("A");
    ImageData oRecord = selection().value(strName);
    const QString strClick = previewClickNumber(dataset(0));
    oInterface.UpdateDataPreview(strName, oRecord);
    // A single image is accepted on this path, although onWavelgSelectionChanged of the same form
    // leaves the preview empty for one.
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 1);
    EXPECT_TRUE(oInterface.storedImages().contains(strClick));
    EXPECT_TRUE(oInterface.imageSelection().contains(strName));
    EXPECT_EQ(oInterface.medianFilterSizes().value(strClick, -1), 5);
    EXPECT_FLOAT_EQ(oInterface.imageDynamicRanges().value(strClick), 10.0f);

    oInterface.UpdateDataPreview(strName, oRecord);
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 0);
    // The image has entries under two keys, its click number and its palette name, and removal has
    // to clear both. An entry left behind would show up as a stale filter size or range when the
    // image is added again.
    EXPECT_FALSE(oInterface.storedImages().contains(strClick));
    EXPECT_FALSE(oInterface.imageSelection().contains(strName));
    EXPECT_FALSE(oInterface.medianFilterSizes().contains(strClick));
    EXPECT_FALSE(oInterface.imageDynamicRanges().contains(strClick));
}

// Follows the filter through on, off, on and on again, and compares with images calibrated
// directly from the dataset, so the expected values do not come from the code under test.
TEST_F(PreviewFixture, ApplyMedianFilter_OffRestoresUnfilteredAndOnAgainFiltersOnce)
{
    auto p = openPreview();
    const QString strClick = previewClickNumber(dataset(0));
    CILImage oCalibrated;
    ASSERT_EQ(dataset(0)->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oCalibrated, QStringLiteral("3D Analysis")), 0);
    CILImage oFiltered(oCalibrated);
    oFiltered.medianFilter(5);
    // Looks the foreground image up at each call, so a check never uses a pointer from before a
    // filter switch that may have replaced the image.
    auto shown = [&]() { return dynamic_cast<CHXSOverlayImage*>(p->m_pImageView->getThumbnailImage(0)->pImage)->getForegroundImage(); };
    // Filtered with 5 at the start; the stored copy follows the shown image.
    EXPECT_FLOAT_EQ(pixel(*shown(), 32, 32), pixel(oFiltered, 32, 32));
    EXPECT_FLOAT_EQ(pixel(*p->storedImages().value(strClick), 32, 32), pixel(oFiltered, 32, 32));

    // The check box drives the filter through its signal. Off is recorded as size 0 rather than as
    // a missing entry. A median cannot be undone from its result, so the unfiltered pixels checked
    // next have to come from an unfiltered source.
    p->m_pMedianFilterchkBox->setChecked(false);
    EXPECT_EQ(p->reconParams().m_hashParams.value(strClick, -1), 0);
    EXPECT_FALSE(p->m_pImageView->m_bMedianFilter);
    for (long r : {10L, 32L, 40L})
        EXPECT_FLOAT_EQ(pixel(*shown(), r, r), pixel(oCalibrated, r, r));

    // Called directly instead of through the check box, because a check box sends no signal when
    // it is set to the state it already has, and the repeated switch-on below needs exactly that
    // case.
    p->applyMedianFilter(true);
    EXPECT_EQ(p->reconParams().m_hashParams.value(strClick, -1), 5);
    // Already filtered: a second switch-on leaves the image and gives it no parameter.
    p->applyMedianFilter(true);
    EXPECT_FALSE(p->reconParams().m_hashParams.contains(strClick));
    // A median run over its own result generally changes the pixels further, so equality with the
    // image filtered once shows that the repeated call did not filter again.
    EXPECT_FLOAT_EQ(pixel(*shown(), 32, 32), pixel(oFiltered, 32, 32));
}

// ---- start and cancel -----------------------------------------------------------------------------

TEST_F(PreviewFixture, OnClickStart_ParametersWithFilterSizesAndTheDrawnMaskOnlyWhileThereIsOne)
{
    auto p = openPreview();
    QList<DataPreviewToReconParams> lstRuns;
    // The signal passes its parameters by reference. Appending stores a copy for each run, so the
    // four runs can be compared after later ones have changed the interface's own parameters.
    QObject::connect(p.get(), &CHXSAnalysisUserInterface::_runReconstruction,
                     [&](DataPreviewToReconParams& o) { lstRuns.append(o); });
    p->m_RunButton->click();
    ASSERT_EQ(lstRuns.size(), 1);
    EXPECT_EQ(lstRuns[0].m_hashParams.size(), 2);
    // The drawn mask travels in the image table under key 0. The key is absent when nothing is
    // drawn, so a receiver tests for the key instead of looking at the pixels.
    EXPECT_FALSE(lstRuns[0].m_hashImages.contains(0));

    // A mask drawn at the images' size goes in as it is, in its own pixel type.
    ActiveImageview* pActive = p->activeView();
    pActive->m_pFreeDrawImage = new CILImage;
    std::vector<unsigned char> vecMask(64 * 64, 0);
    // Marks one pixel: row 10, column 10 of a 64-wide mask is index 650. The value 3 must arrive
    // unchanged, which shows that a mask of matching size is neither resampled nor reduced to 0
    // and 1.
    vecMask[10 * 64 + 10] = 3;
    pActive->m_pFreeDrawImage->initWithData(HXS_DT_UINT8, 64, 64, vecMask.data());
    p->m_RunButton->click();
    ASSERT_EQ(lstRuns.size(), 2);
    ASSERT_TRUE(lstRuns[1].m_hashImages.contains(0));
    EXPECT_EQ(lstRuns[1].m_hashImages[0].getWidth(), 64);
    EXPECT_EQ(lstRuns[1].m_hashImages[0].getDataType(), HXS_DT_UINT8);
    EXPECT_FLOAT_EQ(pixel(lstRuns[1].m_hashImages[0], 10, 10), 3.0f);

    // A mask of another size is brought to the images' size as 8 bits.
    vecMask.assign(32 * 32, 1);
    // 32 by 32 is half the images' side, so the mask handed on has to be scaled up to 64 by 64 and
    // still be 8 bits per pixel.
    pActive->m_pFreeDrawImage->initWithData(HXS_DT_UINT8, 32, 32, vecMask.data());
    p->m_RunButton->click();
    ASSERT_EQ(lstRuns.size(), 3);
    EXPECT_EQ(lstRuns[2].m_hashImages[0].getWidth(), 64);
    EXPECT_EQ(lstRuns[2].m_hashImages[0].getHeight(), 64);
    EXPECT_EQ(lstRuns[2].m_hashImages[0].getDataType(), HXS_DT_UINT8);

    // Reset to nothing drawn: the next run gets no mask, not the earlier one.
    pActive->resetFreeDrawImge();
    p->m_RunButton->click();
    ASSERT_EQ(lstRuns.size(), 4);
    EXPECT_FALSE(lstRuns[3].m_hashImages.contains(0));
}

// Covers the lifetime rule of Cancel: a receiver of _destroyMe may delete the interface at once,
// so that signal has to be the last thing the handler does with the object.
TEST_F(PreviewFixture, OnClickCancel_TabClosedAndThePaletteMayDeleteTheInterfaceInsideTheSignal)
{
    // Held by a plain pointer, because the slot below deletes it while the test is still running;
    // a unique_ptr would delete it a second time.
    auto* p = new CHXSAnalysisUserInterface(window(), window(), nullptr, false, Qt::WindowFlags());
    // This identifier is the text that both string signals are expected to carry.
    p->m_strSequenceId = QStringLiteral("Preview");
    window()->addTabWidget(p, p->m_pToolBox, nullptr, QIcon(), QStringLiteral("Data Preview"), -1, true);
    ASSERT_TRUE(window()->isTabPresent(QStringLiteral("Data Preview")));
    QStringList lstDestroyed, lstRemoved;
    QList<bool> lstEnabled;
    QObject::connect(p, &CHXSAnalysisUserInterface::_enableReconButtonOnPalette, [&](bool b) { lstEnabled.append(b); });
    QObject::connect(p, &CHXSAnalysisUserInterface::_removeUniversalInterface, [&](QString& s) { lstRemoved.append(s); });
    // The palette deletes the interface from within the signal it sent.
    QObject::connect(p, &CHXSAnalysisUserInterface::_destroyMe, [&, p](QString& s) {
        // The string is copied before the delete, since the reference may lead into the interface
        // that is about to go.
        lstDestroyed.append(s);
        delete p;
    });
    p->m_CancelButton->click();
    EXPECT_FALSE(window()->isTabPresent(QStringLiteral("Data Preview")));
    // Each signal arrived once. As the interface no longer exists after _destroyMe, the button
    // signal and the removal signal must have been sent before it.
    EXPECT_EQ(lstEnabled, QList<bool>{true});
    EXPECT_EQ(lstDestroyed, QStringList{QStringLiteral("Preview")});
    EXPECT_EQ(lstRemoved, QStringList{QStringLiteral("Preview")});
}

// Escape closes a QDialog by default, and here it would take the preview away by accident.
// sendEvent delivers the key directly, so the visibility can be checked on the next line without
// running the event loop.
TEST_F(PreviewFixture, Event_EscapeNeitherClosesThePreviewNorItsToolBox)
{
    auto p = openPreview();
    p->show();
    p->m_pToolBox->show();
    QKeyEvent oEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p.get(), &oEscape);
    QApplication::sendEvent(p->m_pToolBox, &oEscape);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->m_pToolBox->isVisible());
}

// ---- adjustment -----------------------------------------------------------------------------------

TEST_F(PreviewFixture, OnClickAdjustment_SliderMovesThresholdsCancelRestoresOkKeepsAndWritesRanges)
{
    // Runs the dialog three times: Cancel after changes, OK after a change, and Cancel after that
    // OK. The expected numbers follow from the maximum of 8000 and a slider that counts tenths of
    // a percent.
    auto p = openPreview();
    AnalysisImageView* pView = p->m_pImageView;
    const QString strClick = previewClickNumber(dataset(0));
    // Replaces the measured maximum by a round one, so the thresholds come out as exact numbers.
    // The current threshold is left as it was and is what the first Cancel has to bring back.
    pView->m_oSaveMax[strClick] = 8000.0f;
    const float fBefore = pView->m_oSaveThreshold.value(strClick);
    QList<float> lstShown;
    answerModal([&](QWidget* pModal) {
        auto* pDialog = qobject_cast<DataAdjustment*>(pModal);
        ASSERT_NE(pDialog, nullptr);
        // One image: the drawing tools and the counts line show.
        EXPECT_FALSE(pDialog->m_pDrawToolBox->isHidden());
        EXPECT_FALSE(pDialog->m_labelMinCounts->isHidden());
        // The controls are found by object name, so these names are part of what the dialog must
        // keep.
        auto* pSlider = pDialog->findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"));
        auto* pSpin = pDialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pThresholdDSpinBox"));
        // Slider 250 means 25.0 percent: the threshold becomes 8000 × 0.25 = 2000 and the spin box
        // shows 25.
        pSlider->setValue(250);
        lstShown.append(pView->m_oSaveThreshold.value(strClick));
        lstShown.append(float(pSpin->value()));
        // Now the other direction: 12.5 percent gives a threshold of 1000 and moves the slider to
        // 125. Slider and spin box update each other, and the results show that they settle
        // without one rounding the other away.
        pSpin->setValue(12.5);
        lstShown.append(pView->m_oSaveThreshold.value(strClick));
        lstShown.append(float(pSlider->value()));
        pDialog->findChild<QPushButton*>(QStringLiteral("m_pCancelbutton"))->click();
    });
    // Returns after the answer above has pressed Cancel, so the collected values are complete from
    // here on. Their number is checked before they are indexed.
    p->onClickAdjustment();
    ASSERT_EQ(lstShown.size(), 4);
    EXPECT_FLOAT_EQ(lstShown[0], 2000.0f);
    EXPECT_FLOAT_EQ(lstShown[1], 25.0f);
    EXPECT_FLOAT_EQ(lstShown[2], 1000.0f);
    EXPECT_FLOAT_EQ(lstShown[3], 125.0f);
    EXPECT_FLOAT_EQ(pView->m_oSaveThreshold.value(strClick), fBefore) << "Cancel restores the threshold";

    QList<float> lstRanges;
    // The range is read inside the slot, because the table holds pointers to records that need not
    // outlive the signal.
    QObject::connect(p->activeView(), &ActiveImageview::_updateWaveLengthListView, [&](QHash<int, ImageData*>& o) {
        for (ImageData* pRecord : o)
            lstRanges.append(pRecord->m_fDynamicRange);
    });
    answerModal([&](QWidget* pModal) {
        pModal->findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"))->setValue(250);
        pModal->findChild<QPushButton*>(QStringLiteral("m_pOKbutton"))->click();
    });
    p->onClickAdjustment();
    EXPECT_FLOAT_EQ(pView->m_oSaveThreshold.value(strClick), 2000.0f);
    ASSERT_EQ(lstRanges.size(), 1);
    // The dynamic range is the maximum divided by the threshold, 8000 / 2000 = 4. There is one
    // record because just the first thumbnail is selected, and the interface's own selection takes
    // the same value under the palette name "A".
    EXPECT_FLOAT_EQ(lstRanges[0], 4.0f);
    EXPECT_FLOAT_EQ(p->imageSelection().value(QStringLiteral("A")).m_fDynamicRange, 4.0f);
    // A later Cancel returns to the state of the last OK.
    answerModal([&](QWidget* pModal) {
        // Slider 500 sets the threshold to 4000 for a moment. Cancel then goes back to 2000, not
        // to the value from before the first dialog, so OK must have renewed the backup.
        pModal->findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"))->setValue(500);
        pModal->findChild<QPushButton*>(QStringLiteral("m_pCancelbutton"))->click();
    });
    p->onClickAdjustment();
    EXPECT_FLOAT_EQ(pView->m_oSaveThreshold.value(strClick), 2000.0f);
}

// The dialog works on the selected thumbnails, so with none selected the call returns without
// opening anything and the adjustment view stays empty.
TEST_F(PreviewFixture, OnClickAdjustment_NothingSelected_DialogNotOpened)
{
    auto p = openPreview();
    p->m_pImageView->deselectThumbnails();
    bool bOpened = false;
    // Should a dialog open after all, it is closed at once, so the test fails on the flag instead
    // of waiting for a user.
    answerModal([&](QWidget* pModal) {
        bOpened = true;
        pModal->close();
    });
    p->onClickAdjustment();
    QApplication::processEvents();
    EXPECT_FALSE(bOpened);
    EXPECT_EQ(p->activeView()->getImageCount(), 0);
}

TEST_F(PreviewFixture, ResetImageThreshold_DefaultRangesAndTheUsedRangesToThePalette)
{
    auto p = openPreview();
    AnalysisImageView* pView = p->m_pImageView;
    const QString strClick = previewClickNumber(dataset(0));
    const float fDefault = pView->m_oSaveThreshold.value(strClick);
    // Moves the threshold away from what the opening computed, so that the reset has something to
    // change.
    pView->m_oSaveThreshold[strClick] = 1.0f;
    QList<int> lstSizes;
    QObject::connect(p.get(), &CHXSAnalysisUserInterface::_updatePaletteThreshod,
                     [&](QHash<QString, float>& o) { lstSizes.append(o.size()); });
    // Emits the button's pressed signal directly. The reset hangs on that signal, not on clicked.
    p->m_pResetThresholdBtn->pressed();
    EXPECT_NE(pView->m_oSaveThreshold.value(strClick), 1.0f);
    EXPECT_GT(pView->m_oSaveThreshold.value(strClick), 0.0f);
    // One signal with two entries: the palette is told the ranges of both images in a single
    // table.
    EXPECT_EQ(lstSizes, QList<int>{2});
    Q_UNUSED(fDefault);
}

// Uses the second thumbnail, which is not selected, so the mask has to reach images beyond the
// selection.
TEST_F(PreviewFixture, UpdateSelectedImages_MaskBlanksUnmarkedPixelsAndNoMaskRestores)
{
    auto p = openPreview();
    // With the filter off, the shown and the stored image hold the same plain calibrated pixels,
    // so differences come from the mask alone.
    p->m_pMedianFilterchkBox->setChecked(false);
    auto shown = [&]() { return dynamic_cast<CHXSOverlayImage*>(p->m_pImageView->getThumbnailImage(1)->pImage)->getForegroundImage(); };
    // Copies the stored image before masking, so the comparison stays valid whatever the mask does
    // to the interface's own images.
    const CILImage oStored(*p->storedImages().value(previewClickNumber(dataset(1))));
    CILImage oMask;
    std::vector<unsigned char> vecMask(64 * 64, 0);
    for (int r = 20; r < 40; ++r)
        for (int c = 20; c < 40; ++c)
            vecMask[size_t(r * 64 + c)] = 2;
    oMask.initWithData(HXS_DT_UINT8, 64, 64, vecMask.data());
    // The marked pixels carry 2, yet pixel (30, 30) keeps its value instead of doubling: the mask
    // decides between keep and blank and is not a factor. Pixel (5, 5) lies outside the square and
    // becomes 0.
    p->updateSelectedImages(&oMask);
    EXPECT_FLOAT_EQ(pixel(*shown(), 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(pixel(*shown(), 30, 30), pixel(oStored, 30, 30));
    // A null mask brings the blanked pixels back from the stored copy. Masking must therefore
    // leave the stored copy alone, or there would be nothing to restore from.
    p->updateSelectedImages(nullptr);
    EXPECT_FLOAT_EQ(pixel(*shown(), 5, 5), pixel(oStored, 5, 5));
}

// The mask belongs on the shown image alone. If it also went into the stored copy, removing the
// mask later could not bring the pixels back.
TEST_F(PreviewFixture, OnWavelgSelectionChanged_DrawnMaskBlanksTheRebuiltThumbnailsNotTheStoredCopies)
{
    auto p = openPreview();
    ActiveImageview* pActive = p->activeView();
    pActive->m_pFreeDrawImage = new CILImage;
    std::vector<unsigned char> vecMask(32 * 32, 0);
    // The square covers 8 to 23 in the 32-wide mask, which is 16 to 47 at 64. Pixel (4, 4) is well
    // outside it and (32, 32) well inside, both away from the edges where resampling mixes values.
    for (int r = 8; r < 24; ++r)
        for (int c = 8; c < 24; ++c)
            vecMask[size_t(r * 32 + c)] = 5;
    // Drawn at half the images' size: brought to 64² on the way.
    pActive->m_pFreeDrawImage->initWithData(HXS_DT_UINT8, 32, 32, vecMask.data());
    // Filter on and off are tried separately, since the mask has to be applied after the median
    // step as well as without it.
    for (bool bMedian : {false, true}) {
        p->m_pMedianFilterchkBox->setChecked(bMedian);
        p->onWavelgSelectionChanged(window());
        ASSERT_EQ(p->m_pImageView->getImageCount(), 2);
        // Fetched again after the rebuild, as the thumbnails and stored images from the previous
        // round may be gone.
        const CILImage* pShown =
            dynamic_cast<CHXSOverlayImage*>(p->m_pImageView->getThumbnailImage(0)->pImage)->getForegroundImage();
        const CILImage* pStored = p->storedImages().value(previewClickNumber(dataset(0)));
        EXPECT_FLOAT_EQ(pixel(*pShown, 4, 4), 0.0f) << bMedian;
        EXPECT_NE(pixel(*pStored, 4, 4), 0.0f) << bMedian;
        // The pen value is 5, but the pixel inside the square equals the stored one and is not
        // five times as large.
        EXPECT_FLOAT_EQ(pixel(*pShown, 32, 32), pixel(*pStored, 32, 32)) << bMedian;
    }
}

TEST(DataPreview, ApplyMask_OtherSizesBroughtToTheImageInEitherDirection)
{
    // The cases are a smaller mask, a larger one, one that is narrower and taller at once, and one
    // that is equal in width but not in height. The last shows that a match in width is not taken
    // for a match in size.
    const struct {
        long maskWidth, maskHeight;
    } cases[] = {{32, 32}, {128, 128}, {32, 128}, {64, 16}};
    for (const auto& c : cases) {
        std::unique_ptr<CILImage> pImage(constantImage(64, 5.0f));
        std::vector<float> vecMask(size_t(c.maskWidth * c.maskHeight), 1.0f);
        CILImage oMask;
        oMask.initWithData(HXS_DT_FLOAT, c.maskWidth, c.maskHeight, vecMask.data());
        EXPECT_TRUE(CHXSAnalysisUserInterface::applyMask(*pImage, oMask)) << c.maskWidth << "x" << c.maskHeight;
        EXPECT_EQ(pImage->getWidth(), 64);
        // A mask of ones must change nothing. The last row and column are read because a
        // resampling that stops short of the border would leave zeros there.
        EXPECT_FLOAT_EQ(pixel(*pImage, 63, 63), 5.0f);
    }
}

// ---- the adjustment view --------------------------------------------------------------------------

TEST(ActiveImageview, OnLayoutChange_SingleImageSquareCentred)
{
    ActiveImageview oView;
    // The image side is the shorter side of the view less 4: 304 - 4 = 300. Centred in 404 by 304
    // this leaves (404 - 300) / 2 = 52 at the left and (304 - 300) / 2 = 2 at the top.
    oView.resize(404, 304);
    ImageData oRecord;
    oView.addCurrentImageSet(&oRecord, 0, true);
    ASSERT_TRUE(oView.m_bSingleImage);
    oView.onLayoutChange();
    EXPECT_FLOAT_EQ(oView.m_fImageSide, 300.0f);
    EXPECT_FLOAT_EQ(oView.m_oImageRect[0], 52.0f);
    EXPECT_FLOAT_EQ(oView.m_oImageRect[1], 2.0f);
    EXPECT_FLOAT_EQ(oView.m_oImageRect[2], 300.0f);
    ImageData oSecond;
    // With a second record the view leaves its single-image state, the state in which the
    // rectangle above was computed.
    oView.addCurrentImageSet(&oSecond, 1, false);
    EXPECT_FALSE(oView.m_bSingleImage);
}

TEST(ActiveImageview, PenSize_ScalesWithTheMask)
{
    ActiveImageview oView;
    oView.addImage(constantImage(480, 1.0f), true, QString(), 0);
    // The mask takes its size from the image that was added, so an image has to be there first. It
    // is 8 bits per pixel, and the pen starts at the middle size, 10 for a width of 480.
    ASSERT_TRUE(oView.generateFreeDrawImage());
    ASSERT_NE(oView.m_pFreeDrawImage, nullptr);
    EXPECT_EQ(oView.m_pFreeDrawImage->getWidth(), 480);
    EXPECT_EQ(oView.m_pFreeDrawImage->getDataType(), HXS_DT_UINT8);
    EXPECT_EQ(oView.m_nPenSize, 10);
    // Indexes 0 to 2 give 6, 10 and 14. Index 3 has no size and gives 0; as it comes right after
    // index 2, the 0 cannot be a value left over from the step before.
    const int sizes[][2] = {{0, 6}, {1, 10}, {2, 14}, {3, 0}};
    for (const auto& s : sizes) {
        oView.onSetPenSize(s[0]);
        EXPECT_EQ(oView.m_nPenSize, s[1]) << "index " << s[0];
    }
}

TEST(ActiveImageview, PaintBrushAt_DiscSquareEraseBorderAndPhotoMask)
{
    ActiveImageview oView;
    oView.addImage(constantImage(40, 1.0f), true, QString(), 0);
    ASSERT_TRUE(oView.generateFreeDrawImage());
    // Sets a radius of 2 directly, so that the marked pixels can be counted by hand.
    oView.m_nPenSize = 2;
    // The pen value written into the mask is the colour index plus one, here 3. This keeps 0 free
    // to mean an unmarked pixel, also for the first colour.
    oView.onSetPenColor(2);
    EXPECT_EQ(oView.m_nPenColor, 3);
    oView.paintBrushAt(20, 20);
    // The disc takes the offsets with dx² + dy² ≤ 4: 5 pixels in the middle row, 3 in each of the
    // rows beside it and 1 in each outermost row, 13 in all. Offset (0, 2) has distance² 4 and is
    // in; offset (2, 2) has 8 and is out.
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 13);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 20, 22), 3.0f);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 22, 22), 0.0f);
    // Erasing clears the disc again.
    oView.onSetCursorType(2);
    oView.paintBrushAt(20, 20);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 0);
    // Cursor type 1 draws again after erasing, and shape 1 is the square: a radius of 2 gives 5 ×
    // 5 = 25 pixels.
    oView.onSetCursorType(1);
    oView.onSetDrawShape(1);
    oView.paintBrushAt(20, 20);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 25);
    // Row 0 and column 0 are never marked by the brush.
    oView.resetFreeDrawImge();
    // The square would reach from -2 to 2 in both directions. Negative positions fall outside the
    // image and 0 is left out, so rows 1 and 2 by columns 1 and 2 remain, 4 pixels.
    oView.paintBrushAt(0, 0);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 4);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 0, 0), 0.0f);
    // With a photo mask only the subject is marked.
    oView.resetFreeDrawImge();
    std::vector<unsigned char> vecPhoto(40 * 40, 0);
    // The subject fills columns 0 to 19. A square around column 20 spans 18 to 22, of which 18 and
    // 19 are subject: 2 columns by 5 rows make 10 marked pixels.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 20; ++c)
            vecPhoto[size_t(r * 40 + c)] = 1;
    CILImage oPhoto;
    oPhoto.initWithData(HXS_DT_UINT8, 40, 40, vecPhoto.data());
    oView.setPhotoMask(&oPhoto);
    oView.paintBrushAt(20, 20);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 10);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 20, 19), 3.0f);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 20, 20), 0.0f);
    // Mode none paints nothing.
    oView.resetFreeDrawImge();
    oView.onSetCursorType(0);
    // The brush at (10, 10) lies wholly inside the subject columns, so the empty mask comes from
    // the mode and not from the photo mask, which is still set.
    oView.paintBrushAt(10, 10);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 0);
}

TEST(ActiveImageview, FillRegionAt_FourConnectedAboveTheThreshold)
{
    // A bright square 10..19 in a dark 40² image, and one bright pixel touching it diagonally.
    std::vector<float> vec(40 * 40, 1.0f);
    for (int r = 10; r < 20; ++r)
        for (int c = 10; c < 20; ++c)
            vec[size_t(r * 40 + c)] = 100.0f;
    // This pixel meets the square only at the corner between (19, 19) and (20, 20). A fill that
    // also stepped diagonally would count 101 pixels instead of 100.
    vec[size_t(20 * 40 + 20)] = 100.0f;
    auto* pImage = new CILImage;
    pImage->initWithData(HXS_DT_FLOAT, 40, 40, vec.data());
    ActiveImageview oView;
    oView.addImage(pImage, true, QString(), 0);
    ASSERT_TRUE(oView.generateFreeDrawImage());
    // The threshold of 50 separates the bright pixels at 100 from the dark ones at 1. The entry
    // uses the same name under which the image was added.
    QHash<QString, float> oThreshold{{QString(), 50.0f}};
    oView.m_pSaveThreshold = &oThreshold;
    // Starts inside the square and spreads over direct neighbours at or above the threshold,
    // marking them with the view's current pen value, here 1.
    oView.fillRegionAt(15, 15);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 100);
    EXPECT_FLOAT_EQ(pixel(*oView.m_pFreeDrawImage, 10, 10), 1.0f);
    oView.resetFreeDrawImge();
    oView.fillRegionAt(5, 5);
    EXPECT_EQ(countNonZero(*oView.m_pFreeDrawImage), 0) << "a start below the threshold marks nothing";
}

TEST(ActiveImageview, OnSetMaskOpacityAndCursorType_OutOfRangeIgnored)
{
    ActiveImageview oView;
    // Both ends of 0 to 1 are accepted. The values 1.5 and -0.1 leave the 1.0 set before them in
    // place and are not cut to the nearest end, or -0.1 would have given 0.
    const float values[][2] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.1f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& v : values) {
        oView.onSetMaskOpacity(v[0]);
        EXPECT_FLOAT_EQ(oView.m_fMaskOpacity, v[1]) << v[0];
    }
    oView.onSetCursorType(2);
    EXPECT_EQ(oView.m_eDrawMode, ActiveImageview::ERASE);
    // There is no mode 7, so the erase mode set just before stays.
    oView.onSetCursorType(7);
    EXPECT_EQ(oView.m_eDrawMode, ActiveImageview::ERASE);
    oView.onSetCursorType(0);
    EXPECT_EQ(oView.m_eDrawMode, ActiveImageview::NONE);
}

// ---- the dialog and the tool box ------------------------------------------------------------------

TEST(DataAdjustment, KeyPress_CtrlTogglesTheShapeOtherKeysSendDisc)
{
    DataAdjustment oDialog(nullptr, nullptr, nullptr);
    QList<int> lstShapes;
    QObject::connect(&oDialog, &DataAdjustment::_SignalChangeViewDrawShape, [&](int n) { lstShapes.append(n); });
    // The keys give 1, 0, 0, 1, 0. Control switches between square and disc; A sends disc even
    // though disc is already set, and the next Control then starts from disc again. The final
    // Escape leaves the view on disc.
    for (Qt::Key k : {Qt::Key_Control, Qt::Key_Control, Qt::Key_A, Qt::Key_Control, Qt::Key_Escape}) {
        QKeyEvent oKey(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&oDialog, &oKey);
    }
    EXPECT_EQ(lstShapes, (QList<int>{1, 0, 0, 1, 0}));
    EXPECT_EQ(oDialog.getActiveView()->m_nDrawShape, 0);
}

TEST(DataAdjustment, Controls_OpacityRadianceRowsAndOkWithoutDrawing)
{
    DataAdjustment oDialog(nullptr, nullptr, nullptr);
    ActiveImageview* pView = oDialog.getActiveView();
    QList<float> lstOpacity;
    QObject::connect(&oDialog, &DataAdjustment::_SignalChangeMaskOpacity, [&](float f) { lstOpacity.append(f); });
    // The slider already stands at 50, and a QSlider sends nothing when its value does not change,
    // so the list stays empty here. The next value, 99, is the single change and maps to an
    // opacity of 1.0.
    oDialog.findChild<QSlider*>(QStringLiteral("m_pOpacitySlider"))->setValue(50);
    oDialog.findChild<QSlider*>(QStringLiteral("m_pOpacitySlider"))->setValue(99);
    ASSERT_EQ(lstOpacity.size(), 1) << "the slider starts at 50";
    EXPECT_FLOAT_EQ(lstOpacity[0], 1.0f);
    EXPECT_FLOAT_EQ(pView->m_fMaskOpacity, 1.0f);
    // isVisible is false for children of a window that is not shown, so the row checks below need
    // the dialog on screen.
    oDialog.show();
    // The radiance row and the threshold row take turns: showing one hides the other, and
    // switching back restores the first state.
    oDialog.showRadianceImgThresholdAdjust(true);
    EXPECT_TRUE(oDialog.findChild<QSlider*>(QStringLiteral("m_pRadianceImageMaskSlider"))->isVisible());
    EXPECT_FALSE(oDialog.findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"))->isVisible());
    oDialog.showRadianceImgThresholdAdjust(false);
    EXPECT_FALSE(oDialog.findChild<QSlider*>(QStringLiteral("m_pRadianceImageMaskSlider"))->isVisible());
    EXPECT_TRUE(oDialog.findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"))->isVisible());
    // Pen colour and size lists reach the view; the erase choice disables the colours.
    oDialog.updateDefaultPenColor(3);
    EXPECT_EQ(pView->m_nPenColor, 4);
    // Setting the property by name checks the radio button without its class being needed here.
    // setUpDrawMode then reads the buttons and passes the mode to the view.
    oDialog.findChild<QWidget*>(QStringLiteral("m_pEraselRadiobtn"))->setProperty("checked", true);
    oDialog.setUpDrawMode();
    EXPECT_EQ(pView->m_eDrawMode, ActiveImageview::ERASE);
    EXPECT_FALSE(oDialog.findChild<QWidget*>(QStringLiteral("m_pPaintColorCombox"))->isEnabled());
    oDialog.setMinCountsNumber(42);
    EXPECT_EQ(oDialog.m_labelMinCounts->text(), QStringLiteral("Min counts: 42"));
    // Filled with a non-null marker that is compared but never dereferenced. Without it, a signal
    // that never came could not be told from one that delivered null.
    QList<CILImage*> lstMasks{reinterpret_cast<CILImage*>(1)};
    // The signal is overloaded, so the variant with the image pointer has to be picked explicitly.
    QObject::connect(&oDialog, QOverload<CILImage*>::of(&DataAdjustment::_SignalAcceptAdjustment),
                     [&](CILImage* p) { lstMasks = {p}; });
    // Nothing was drawn, so OK reports a null mask instead of an empty image.
    oDialog.onClickOK();
    EXPECT_EQ(lstMasks, QList<CILImage*>{nullptr});
}

TEST(DataAdjustment, GetImagePositiveMinMax_PositivePixelsOnly)
{
    const struct {
        // Without a positive pixel the minimum stays at the largest double and the maximum at 0. A
        // minimum above the maximum is thus the mark of an empty result, and callers must allow
        // for it. In the last row -9 is passed over and 0.5 is the minimum.
        std::vector<float> pixels;
        double min, max;
    } cases[] = {{{0, -1, 0, -5}, std::numeric_limits<double>::max(), 0.0},
                 {{0, 3, 0, -2}, 3.0, 3.0},
                 {{2, 7, 0.5, -9}, 0.5, 7.0}};
    for (const auto& c : cases) {
        CILImage oImage;
        oImage.initWithData(HXS_DT_FLOAT, 2, 2, c.pixels.data());
        double dMin = 0, dMax = 0;
        DataAdjustment::getImagePositiveMinMax(oImage, dMin, dMax);
        EXPECT_DOUBLE_EQ(dMin, c.min);
        EXPECT_DOUBLE_EQ(dMax, c.max);
    }
}

TEST(AnalysisInterfaceToolBox, ExportFormatOf_AfterTheFileNamesFirstDot)
{
    const struct {
        // The search starts at the file name, so "a.b.png" yields "b.png", and the dot in the
        // folder "dir.d" does not count. A name without a dot returns the whole path unchanged.
        const char* name;
        const char* format;
    } cases[] = {{"/tmp/out/map.png", "png"}, {"/tmp/out/a.b.png", "b.png"}, {"/tmp/dir.d/name", "/tmp/dir.d/name"}};
    for (const auto& c : cases)
        EXPECT_EQ(AnalysisInterfaceToolBox::exportFormatOf(QString::fromLatin1(c.name)), QString::fromLatin1(c.format));
}

// ---- the thumbnail view ---------------------------------------------------------------------------

TEST_F(PreviewFixture, OnMouseClickImage_ToggleAddAndSelectAllState)
{
    // The walk begins with the first thumbnail selected, as openPreview leaves it. The last values
    // of the two signals show what the check box and the adjustment button were told after each
    // click.
    auto p = openPreview();
    AnalysisImageView* pView = p->m_pImageView;
    QList<bool> lstAll, lstEnabled;
    QObject::connect(pView, &AnalysisImageView::_SignalsetSelectAllChecked, [&](bool b) { lstAll.append(b); });
    QObject::connect(pView, &AnalysisImageView::_SignalsetEnableAjustmentButton, [&](bool b) { lstEnabled.append(b); });
    // Clicking the selected first thumbnail deselects it, also without Control.
    pView->onMouseClickImage(0);
    EXPECT_TRUE(pView->getSelectedThumbnail().isEmpty());
    EXPECT_EQ(lstEnabled.last(), false);
    // Sends the press of Control without a release, so the view goes on adding to the selection in
    // the clicks that follow.
    QKeyEvent oCtrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(pView, &oCtrl);
    pView->onMouseClickImage(0);
    // One of two thumbnails is selected, so "select all" is off. The click on the second completes
    // the selection and turns it on, together with the check box.
    EXPECT_EQ(lstAll.last(), false);
    pView->onMouseClickImage(1);
    EXPECT_EQ(pView->getSelectedThumbnail().size(), 2);
    EXPECT_EQ(lstAll.last(), true);
    EXPECT_EQ(lstEnabled.last(), true);
    EXPECT_TRUE(p->m_pSelectAllchkBox->isChecked());
    // There is no thumbnail 5; the click must neither change the selection nor the last state
    // sent.
    pView->onMouseClickImage(5);
    EXPECT_EQ(lstAll.last(), true);
    // Select all from the check box, then none.
    p->m_pSelectAllchkBox->setChecked(false);
    EXPECT_TRUE(pView->getSelectedThumbnail().isEmpty());
    p->m_pSelectAllchkBox->setChecked(true);
    EXPECT_EQ(pView->getSelectedThumbnail().size(), 2);
}

// The computation fills the tables only where an image has no stored values, so a threshold the
// user has set is not overwritten when the range is asked for again.
TEST_F(PreviewFixture, DoAutoLuminescentMinMax_StoredValuesKeptUntilCleared)
{
    auto p = openPreview();
    AnalysisImageView* pView = p->m_pImageView;
    const QString strClick = previewClickNumber(dataset(0));
    const float fMax = pView->m_oSaveMax.value(strClick), fThreshold = pView->m_oSaveThreshold.value(strClick);
    // The pair carries the click number and the wanted dynamic range, here 2 in place of the 10
    // used at opening. While stored values exist the 2 has no effect; after clearing, the
    // threshold is half the maximum.
    QPair<QString, float> oImage(strClick, 2.0f);
    EXPECT_EQ(pView->doAutoLuminescentMinMax(oImage, RECON_LUMINESCENCE), 0);
    EXPECT_FLOAT_EQ(pView->m_oSaveThreshold.value(strClick), fThreshold);
    pView->clearSaveMinMaxThreshold();
    EXPECT_TRUE(pView->m_oSaveThreshold.isEmpty());
    EXPECT_EQ(pView->doAutoLuminescentMinMax(oImage, RECON_LUMINESCENCE), 0);
    EXPECT_NEAR(pView->m_oSaveThreshold.value(strClick), pView->m_oSaveMax.value(strClick) / 2.0f, 1e-3f * fMax);
    // A range of 0 or below is no range: the computed one applies, never a division by zero.
    pView->clearSaveMinMaxThreshold();
    QPair<QString, float> oNone(strClick, 0.0f);
    pView->doAutoLuminescentMinMax(oNone, RECON_LUMINESCENCE);
    // Dividing by a range of 0 would give infinity, which isfinite catches. The following check
    // also rules out a threshold of 0.
    EXPECT_TRUE(std::isfinite(pView->m_oSaveThreshold.value(strClick)));
    EXPECT_GT(pView->m_oSaveThreshold.value(strClick), 0.0f);
    // Without a sequence window: 34 and nothing changes.
    AnalysisImageView oLone;
    EXPECT_EQ(oLone.doAutoLuminescentMinMax(oImage, RECON_LUMINESCENCE), 34);
}

TEST(AnalysisImageView, ToolTipTextFor_FiltersAndSpotPositionsOfTheAcquisition)
{
    LogEntries oLog;
    hxacqgen::AcquisitionSpec oPlain;
    oPlain.nSize = 32;
    // Copies the plain settings before changing them, so the two acquisitions differ just in click
    // number and fluorescence. The separate click number keeps them apart in the shared folder.
    hxacqgen::AcquisitionSpec oTrans = oPlain;
    oTrans.strClickNumber = QStringLiteral("ABC20250303140700");
    oTrans.bFluorescent = true;
    oTrans.bTransFluorescent = true;
    const struct {
        const hxacqgen::AcquisitionSpec* spec;
        // A luminescent acquisition names its emission filter alone. A fluorescent one puts the
        // excitation filter first, and transillumination adds the spot position on a second line.
        const char* text;
    } cases[] = {{&oPlain, "EM:Open"}, {&oTrans, "EX:DsRed, EM:GFP\nFL Pos: 1.5, 2.5"}};
    AnalysisImageView oView;
    for (const auto& c : cases) {
        const QString strFolder = hxacqgen::writeAcquisition(oLog.folder(), *c.spec);
        ASSERT_FALSE(strFolder.isEmpty());
        std::unique_ptr<CHXSDataset> pDataset = hxtest::loadClick(strFolder + QLatin1Char('/'));
        ASSERT_TRUE(pDataset);
        EXPECT_EQ(oView.toolTipTextFor(pDataset.get()), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(oView.toolTipTextFor(nullptr).isEmpty());
}

// ---- the fluorescence form ------------------------------------------------------------------------

TEST_F(PreviewFixture, QTOMInterface_OneImageIsEnoughWithARadianceSlot)
{
    // This form keys its selection by an integer slot instead of a name, and one image is enough
    // to build it, where the base form waits for two.
    CHXSAnalysisUserQTOMInterface oInterface(window(), window());
    oInterface.m_eReconType = RECON_FLUORESCENCE;
    QMap<int, ImageData> oImages;
    oImages.insert(0, selection().value(QStringLiteral("A")));
    oInterface.setImageSelection(oImages, true);
    oInterface.onWavelgSelectionChanged(window());
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 1);
    const QString strClick = previewClickNumber(dataset(0));
    // Each fluorescent image gets an entry in the radiance table. Only its presence is checked,
    // since the entry may hold a null pointer until the image is filled in.
    EXPECT_TRUE(oInterface.radianceImages().contains(strClick));
    // The thumbnail view points at the interface's own table, so what the view fills in is at once
    // available to the interface. The table must outlive the view's use of it.
    EXPECT_EQ(oInterface.m_pImageView->m_pRadianceImages, &oInterface.radianceImages());
    ImageData oSecond = selection().value(QStringLiteral("B"));
    // The same switch as in the base form, by slot: the first call adds image 1, the second
    // removes it together with its radiance entry.
    oInterface.UpdateDataPreview(1, oSecond);
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 2);
    oInterface.UpdateDataPreview(1, oSecond);
    EXPECT_EQ(oInterface.m_pImageView->getImageCount(), 1);
    EXPECT_FALSE(oInterface.radianceImages().contains(previewClickNumber(dataset(1))));
}

// A preview that its window's tab let go of (it then has no parent) outlives the window when the
// window closes; a palette that hands it an image afterwards must not reach the closed window.
TEST_F(PreviewFixture, QTOMInterface_WindowClosedFirst_ImagesHandedOnLaterReachNoWindow)
{
    // Created without a parent, so deleting the window does not delete the interface with it.
    auto pInterface = std::make_unique<CHXSAnalysisUserQTOMInterface>(window(), nullptr);
    pInterface->m_eReconType = RECON_FLUORESCENCE;
    QMap<int, ImageData> oImages;
    oImages.insert(0, selection().value(QStringLiteral("A")));
    pInterface->setImageSelection(oImages, true);
    pInterface->onWavelgSelectionChanged(window());
    ASSERT_EQ(pInterface->m_pImageView->getImageCount(), 1);
    ASSERT_EQ(pInterface->m_pImageView->sequenceDataset(), sequence());

    // The fixture's pointer is cleared right after the delete, so neither the later calls nor the
    // teardown use the dead window. The sequence lives on, and selection() below still reads its
    // datasets.
    delete m_oOpened.pWindow;
    m_oOpened.pWindow = nullptr;
    // The view reports no sequence once the window is gone, which gives later code something to
    // test before it reaches for the window.
    EXPECT_EQ(pInterface->m_pImageView->sequenceDataset(), nullptr);
    ImageData oSecond = selection().value(QStringLiteral("B"));
    pInterface->UpdateDataPreview(1, oSecond);
    pInterface->UpdateDataPreview(1, oSecond);
    EXPECT_EQ(pInterface->m_pImageView->getImageCount(), 1);
    // Destroyed here, while the window is already gone, so the destructor too is exercised without
    // a window.
    pInterface.reset();
}

TEST(DataPreviewEfficiency, QTOMInterface_EfficiencyThumbnailsFillTheirRadianceSlots)
{
    // Uses its own log and sequence because the fixture's acquisitions are luminescent. The order
    // of the locals matters as in the fixture: interface first, then sequence, then log and folder
    // are destroyed.
    LogEntries oLog;
    hxacqgen::AcquisitionSpec oSpec;
    oSpec.nSize = 32;
    oSpec.bFluorescent = true;
    const QString strFolder = hxacqgen::writeSequence(oLog.folder(), QStringLiteral("Fluo"), {oSpec});
    ASSERT_FALSE(strFolder.isEmpty());
    hxtest::OpenedSequence oOpened;
    ASSERT_EQ(oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = oOpened.pSequence->getDataset(0);
    ASSERT_NE(pDataset, nullptr);
    CILImage oEfficiency;
    // Confirms that this dataset can be calibrated in efficiency, so a missing thumbnail further
    // down cannot be blamed on the data.
    ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oEfficiency, QStringLiteral("3D Analysis")), 0);

    CHXSAnalysisUserQTOMInterface oInterface(oOpened.pWindow, oOpened.pWindow);
    oInterface.m_eReconType = RECON_FLUORESCENCE;
    // The unit is set before the thumbnails are built, since it decides what they show; the
    // adjustment view takes it over as well.
    oInterface.setImageMeasurementType(HXS_UNIT_EFFICIENCY);
    EXPECT_EQ(oInterface.activeView()->m_eDisplayUnit, HXS_UNIT_EFFICIENCY);
    QMap<int, ImageData> oImages;
    oImages.insert(0, ImageData(QStringLiteral("DsRed"), QStringLiteral("GFP"), 0, 0, 0, 0, pDataset, 10.0f, 0, QString()));
    oInterface.setImageSelection(oImages, true);
    oInterface.onWavelgSelectionChanged(oOpened.pWindow);
    ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 1);
    const QString strClick = previewClickNumber(pDataset);
    CILImage* pRadiance = oInterface.radianceImages().value(strClick, nullptr);
    ASSERT_NE(pRadiance, nullptr) << "the thumbnail view fills the empty slot in efficiency";
    CILImage oExpected;
    ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oExpected, QStringLiteral("3D Analysis")), 0);
    // The slot holds the radiance image without the median filter, although the thumbnail's filter
    // size is 5.
    EXPECT_FLOAT_EQ(pixel(*pRadiance, 16, 16), pixel(oExpected, 16, 16));
    // The threshold table keeps radiance values; the dataset's own filter size is 0 again.
    EXPECT_GT(oInterface.m_pImageView->m_oSaveMax.value(strClick), 0.0f);
    // The filter size lives in the parameters passed to the reconstruction, 5 here. The dataset is
    // left at 0, so other users of the same dataset do not get filtered images.
    EXPECT_EQ(pDataset->getNTFMedianFilterSize(), 0);
    EXPECT_EQ(oInterface.reconParams().m_hashParams.value(strClick, -1), 5);
}

// ---- the point-source form ------------------------------------------------------------------------

TEST_F(PreviewFixture, PTSInterface_TransmissionThumbnailsWithTheDefaultRangeOf20)
{
    CHXSAnalysisUserPTSInterface oInterface(window(), window());
    // The point-source form replaces both views by its own types. The casts check this through the
    // base pointers, which the rest of the form works with.
    ASSERT_NE(dynamic_cast<AnalysisImageViewPSF*>(oInterface.m_pImageView), nullptr);
    ASSERT_NE(dynamic_cast<ActiveImageviewPSF*>(oInterface.activeView()), nullptr);
    QMap<int, ImageData> oImages;
    // The range of 0 in these records stands for no wish, so the form falls back to its default of
    // 20.
    for (int i = 0; i < 2; ++i)
        oImages.insert(i, ImageData(QString(), QString(), 0, 0, 0, 0, dataset(i), 0.0f, 0, QString()));
    oInterface.setImageSelection(oImages, true);
    // Switched off before the build, so the stored maximum can be compared with an unfiltered
    // transmission image; a median would normally lower the peak.
    oInterface.m_pMedianFilterchkBox->setChecked(false);
    oInterface.onWavelgSelectionChanged(window());
    ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 2);
    const QString strClick = previewClickNumber(dataset(0));
    CILImage oTransmission;
    ASSERT_EQ(CHXSAnalysisUserPTSInterface::getTransmissionImage(dataset(0), &oTransmission), 0);
    AnalysisImageView* pView = oInterface.m_pImageView;
    EXPECT_FLOAT_EQ(pView->m_oSaveMax.value(strClick), float(oTransmission.nonZeroMax()));
    // Maximum divided by 20: a peak of 1000 would give a threshold of 50.
    EXPECT_FLOAT_EQ(pView->m_oSaveThreshold.value(strClick), float(oTransmission.nonZeroMax()) / 20.0f);
    EXPECT_EQ(CHXSAnalysisUserPTSInterface::getTransmissionImage(nullptr, &oTransmission), 40);
    // Filter on: the kernel follows the image height, 5 for 64 rows.
    oInterface.m_pMedianFilterchkBox->setChecked(true);
    EXPECT_EQ(oInterface.reconParams().m_hashParams.value(strClick, -1), 5);
}

TEST_F(PreviewFixture, PTSInterface_OneImageAdded_FiltersItsTransmissionImage)
{
    CHXSAnalysisUserPTSInterface oInterface(window(), window());
    QMap<int, ImageData> oImages;
    oImages.insert(0, ImageData(QString(), QString(), 0, 0, 0, 0, dataset(0), 0.0f, 0, QString()));
    oInterface.setImageSelection(oImages, true);
    // The filter has to be on for the path tested here, in which an added image is filtered as it
    // comes in.
    ASSERT_TRUE(oInterface.m_pMedianFilterchkBox->isChecked());
    oInterface.onWavelgSelectionChanged(window());
    ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 1);

    // The second image added alone, with the palette showing efficiency: its median step is the
    // transmission image's (whatever the unit), filtered with the kernel of its height, and its
    // stored copy is that filtered image.
    oInterface.setImageMeasurementType(HXS_UNIT_EFFICIENCY);
    ImageData oSecond(QString(), QString(), 0, 0, 0, 0, dataset(1), 0.0f, 0, QString());
    oInterface.UpdateDataPreview(1, oSecond);
    ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 2);
    const QString strClick = previewClickNumber(dataset(1));
    EXPECT_EQ(oInterface.medianFilterSizes().value(strClick, -1), 5);
    EXPECT_EQ(oInterface.reconParams().m_hashParams.value(strClick, -1), 5);
    // The expected image is built outside the interface: transmission from the dataset, then one
    // median pass with kernel 5.
    CILImage oExpected;
    ASSERT_EQ(CHXSAnalysisUserPTSInterface::getTransmissionImage(dataset(1), &oExpected), 0);
    oExpected.medianFilter(5);
    const CILImage* pStored = oInterface.storedImages().value(strClick, nullptr);
    ASSERT_NE(pStored, nullptr);
    ASSERT_EQ(pStored->getWidth(), oExpected.getWidth());
    // The sampled grid includes rows and columns 0 and 63, where the filter window reaches over
    // the image border and its edge handling shows.
    for (long r : {0L, 10L, 31L, 63L})
        for (long c : {0L, 17L, 32L, 63L})
            EXPECT_FLOAT_EQ(pixel(*pStored, r, c), pixel(oExpected, r, c)) << r << ", " << c;
    // The first image's filter was not run a second time.
    EXPECT_EQ(oInterface.medianFilterSizes().value(previewClickNumber(dataset(0)), -1), 5);
}

TEST_F(PreviewFixture, PTSInterface_DrawnMask_MadeOneOrZeroBeforeItIsResampledOntoTheShownImageOnly)
{
    CHXSAnalysisUserPTSInterface oInterface(window(), window());
    QMap<int, ImageData> oImages;
    oImages.insert(0, ImageData(QString(), QString(), 0, 0, 0, 0, dataset(0), 0.0f, 0, QString()));
    oInterface.setImageSelection(oImages, true);
    oInterface.onWavelgSelectionChanged(window());
    // A square drawn at half the images' size with pen value 5.
    ActiveImageview* pActive = oInterface.activeView();
    pActive->m_pFreeDrawImage = new CILImage;
    std::vector<unsigned char> vecMask(32 * 32, 0);
    // Marks 8 to 23 of 32, which becomes about 16 to 47 of 64. The value 5 is the point of the
    // test: resampled as it is, the mask would carry factors up to 5 into the image.
    for (int r = 8; r < 24; ++r)
        for (int c = 8; c < 24; ++c)
            vecMask[size_t(r * 32 + c)] = 5;
    pActive->m_pFreeDrawImage->initWithData(HXS_DT_UINT8, 32, 32, vecMask.data());

    for (bool bMedian : {true, false}) {
        SCOPED_TRACE(bMedian ? "median filter on" : "median filter off");
        // Set before the image is added, so the round's filter setting applies while the second
        // thumbnail is built.
        oInterface.m_pMedianFilterchkBox->setChecked(bMedian);
        ImageData oSecond(QString(), QString(), 0, 0, 0, 0, dataset(1), 0.0f, 0, QString());
        oInterface.UpdateDataPreview(1, oSecond);
        ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 2);
        const CILImage* pShown =
            dynamic_cast<CHXSOverlayImage*>(oInterface.m_pImageView->getThumbnailImage(1)->pImage)->getForegroundImage();
        const CILImage* pStored = oInterface.storedImages().value(previewClickNumber(dataset(1)), nullptr);
        ASSERT_NE(pStored, nullptr);
        // The stored copy is unmasked; the shown image is the stored one times the mask, which is
        // 1 inside the square, 0 far outside and fractional along the square's resampled edges.
        long nInside = 0, nOutside = 0, nEdge = 0;
        for (long r = 0; r < 64; ++r) {
            for (long c = 0; c < 64; ++c) {
                const float fStored = pixel(*pStored, r, c);
                // Written as a negated comparison so that a NaN is skipped too. Skipped pixels are
                // in no counter, so the total below also demands that the stored image is positive
                // throughout.
                if (!(fStored > 0.0f))
                    continue;
                // Dividing the shown pixel by the stored one gives back the mask's factor at that
                // place, independent of the image itself.
                const float fRatio = pixel(*pShown, r, c) / fStored;
                if (std::fabs(fRatio - 1.0f) < 1e-4f)
                    ++nInside;
                else if (std::fabs(fRatio) < 1e-4f)
                    ++nOutside;
                else if (fRatio > 0.0f && fRatio < 1.0f)
                    ++nEdge;
            }
        }
        // Pixel (2, 2) lies far outside the square; its stored value would be 0 if the mask had
        // reached the stored copy.
        EXPECT_NE(pixel(*pStored, 2, 2), 0.0f);
        EXPECT_GT(nInside, 0);
        EXPECT_GT(nOutside, 0);
        // Pixels strictly between 0 and 1 show that the mask was resampled after it had been made
        // 0 or 1. Rounding after the resampling would leave none.
        EXPECT_GT(nEdge, 0);
        EXPECT_EQ(nInside + nOutside + nEdge, 64 * 64) << "a masked pixel outside 0 ... 1";
        // Takes the second image out again, so the next round adds it anew under the other filter
        // setting instead of removing it.
        oInterface.UpdateDataPreview(1, oSecond);
        ASSERT_EQ(oInterface.m_pImageView->getImageCount(), 1);
    }
}

TEST(ActiveImageviewPSF, GetAggregateMinMax_SmallestMinimumLargestMaximum)
{
    ActiveImageviewPSF oView;
    // Starts both at -1, so the zeros expected from an empty view must have been written by the
    // call.
    float fMin = -1, fMax = -1;
    EXPECT_EQ(oView.getAggregateMinMax(&fMin, &fMax, RECON_FLUORESCENCE), 0);
    EXPECT_FLOAT_EQ(fMin, 0.0f);
    EXPECT_FLOAT_EQ(fMax, 0.0f);
    // Zeros are not counted as minima: the images give 2 to 10 and 1 to 7, so the smallest minimum
    // is 1 and the largest maximum 10, taken from different images.
    for (const std::vector<float>& v : {std::vector<float>{0, 2, 10, 0}, std::vector<float>{1, 0, 7, 0}}) {
        auto* p = new CILImage;
        p->initWithData(HXS_DT_FLOAT, 2, 2, v.data());
        oView.addImage(p, true, QString(), 0);
        // The type is set on the image just added, which is the last one; hence the count less
        // one.
        oView.setImageType(oView.getImageCount() - 1, HXS_IMAGE_LUMINESCENT);
    }
    EXPECT_EQ(oView.getAggregateMinMax(&fMin, &fMax, RECON_FLUORESCENCE), 0);
    EXPECT_FLOAT_EQ(fMin, 1.0f);
    EXPECT_FLOAT_EQ(fMax, 10.0f);
    // An entry without an image is an error with code 40, unlike a view without entries, which
    // returns 0 and the range 0 to 0.
    oView.addImage(nullptr, false, QString(), 0);
    EXPECT_EQ(oView.getAggregateMinMax(&fMin, &fMax, RECON_FLUORESCENCE), 40);
}

// ---- connections by signature ---------------------------------------------------------------------

namespace {
/// Receives what a tomography palette receives from a data preview.
class PaletteSlots : public QObject {
    Q_OBJECT
public slots:
    // The slots are empty because the test asks just whether they can be connected. String-based
    // connections compare the parameter types as written, so the references and type names here
    // must match the preview's signals.
    void runReconstruction(DataPreviewToReconParams&) {}
    void enableReconstruction(bool) {}
    void removeUniversalAnalysisInterface(QString&) {}
    void deleteUniversalAnalysisInterface(QString&) {}
    void updatePaletteImageThreshold(QHash<QString, float>&) {}
    void updateWaveSelectionListView(QHash<int, ImageData*>&) {}
    void CopyToClipboard() {}
    void onClickExportGraphics() {}
signals:
    // These signals stand for the palette's side. The two data preview signals differ in their
    // first parameter and so pick the two overloads of UpdateDataPreview.
    void updateInterfaceImages(CHXSSequenceWindow*);
    void _SignalCancelDataViewtab();
    void _SignalInterfaceLoadedMask(CILImage&);
    void _SignalUpdateDataPreview(QString&, ImageData&);
    void _SignalUpdateDataPreviewIndexed(int, ImageData&);
};
} // namespace

TEST_F(PreviewFixture, Connections_EveryPaletteRowConnectsBySignature)
{
    // The fluorescence form is used because it accepts images both by name and by slot, so both
    // overloads can be connected on one object.
    CHXSAnalysisUserQTOMInterface oInterface(window(), window());
    PaletteSlots oPalette;
    ActiveImageview* pActive = oInterface.activeView();
    const struct {
        const QObject* sender;
        const char* signal;
        const QObject* receiver;
        const char* slot;
    } rows[] = {
        {&oInterface, SIGNAL(_runReconstruction(DataPreviewToReconParams &)), &oPalette, SLOT(runReconstruction(DataPreviewToReconParams &))},
        {&oInterface, SIGNAL(_enableReconButtonOnPalette(bool)), &oPalette, SLOT(enableReconstruction(bool))},
        {&oPalette, SIGNAL(updateInterfaceImages(CHXSSequenceWindow *)), &oInterface, SLOT(onWavelgSelectionChanged(CHXSSequenceWindow *))},
        {pActive, SIGNAL(_updateWaveLengthListView(QHash<int,ImageData*> &)), &oPalette, SLOT(updateWaveSelectionListView(QHash<int,ImageData*> &))},
        {&oPalette, SIGNAL(_SignalCancelDataViewtab()), &oInterface, SLOT(onClickCancel())},
        {&oPalette, SIGNAL(_SignalInterfaceLoadedMask(CILImage &)), pActive, SLOT(loadSaveMask(CILImage &))},
        {&oInterface, SIGNAL(_removeUniversalInterface(QString &)), &oPalette, SLOT(removeUniversalAnalysisInterface(QString &))},
        {&oInterface, SIGNAL(_updatePaletteThreshod(QHash<QString,float> &)), &oPalette, SLOT(updatePaletteImageThreshold(QHash<QString,float> &))},
        {oInterface.m_pToolBox->m_pCopyToClipboardButton, SIGNAL(clicked()), &oPalette, SLOT(CopyToClipboard())},
        {oInterface.m_pToolBox->m_pExportGraphicsButton, SIGNAL(clicked()), &oPalette, SLOT(onClickExportGraphics())},
        {&oPalette, SIGNAL(_SignalUpdateDataPreview(QString &, ImageData &)), &oInterface, SLOT(UpdateDataPreview(QString &, ImageData &))},
        {&oPalette, SIGNAL(_SignalUpdateDataPreviewIndexed(int, ImageData &)), &oInterface, SLOT(UpdateDataPreview(int, ImageData &))},
        {&oInterface, SIGNAL(_destroyMe(QString &)), &oPalette, SLOT(deleteUniversalAnalysisInterface(QString &))},
        {&oInterface, SIGNAL(_updateDefaultPenColor(int)), oInterface.m_pDataAdjustment, SLOT(updateDefaultPenColor(int))},
    };
    // A string connection that does not match still compiles and fails at run time with no more
    // than a warning. Testing the returned connection turns a renamed signal or a changed
    // parameter into a failed row that names both ends.
    for (const auto& r : rows)
        EXPECT_TRUE(QObject::connect(r.sender, r.signal, r.receiver, r.slot)) << r.signal << " -> " << r.slot;
    // The tool box's own slots are there to be invoked by name.
    for (const char* pszSlot : {"onClickPrint()", "onClickExportGraphics()", "onClickCopyToClipboard()"})
        EXPECT_GE(oInterface.m_pToolBox->metaObject()->indexOfSlot(pszSlot), 0) << pszSlot;
}

#include "DataPreviewTest.moc"
