// The unit chosen in a sequence window's units box: every member takes it, the thumbnails get the
// unit's common range (or none in individual scale), a manual scale turns back to automatic, and
// the record says whether the data are whole numbers; on a generated sequence opened the way the
// loader opens it.

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

SequenceSpec threeClicks()
{
    SequenceSpec spec;
    spec.strID = QStringLiteral("UNIT_SEQ");
    const uint16_t spots[3] = {3000, 9000, 6000};
    for (int i = 0; i < 3; ++i) {
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("UNS0%1").arg(i + 1));
        for (ClickImage& image : click.lstImages)
            if (image.eType == HXS_IMAGE_LUMINESCENT)
                image.nSpot = spots[i];
        spec.lstClicks.append(withCalibrationCoefficient(click));
    }
    return spec;
}

// The units box reaches the window through its textual connection; so does the test.
void chooseUnit(CHXSSequenceWindow* pWindow, int nIndex)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(pWindow, "onSelChangeUnitType", Qt::DirectConnection, Q_ARG(int, nIndex)));
}

struct NoActiveWindow {
    NoActiveWindow() { CHXSChildWindow::setActiveChildWnd(nullptr); }
    ~NoActiveWindow() { CHXSChildWindow::setActiveChildWnd(nullptr); }
};

} // namespace

TEST(SequenceUnits, UnitsBox_MembersTakeTheUnitAndThumbnailsTheCommonRange)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), threeClicks())), HXS_NO_PROBLEM);
    NoActiveWindow noActive;
    CHXSSequenceWindow* window = opened.pWindow;
    QComboBox* pUnits = window->getUnitsComboBox();
    ASSERT_NE(pUnits, nullptr);
    ASSERT_GE(pUnits->count(), 2);
    CHXSSequenceView* pView = window->getSequenceView();
    ASSERT_NE(pView, nullptr);
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();

    for (const int nIndex : {1, 0}) {
        SCOPED_TRACE(pUnits->itemText(nIndex).toStdString());
        adjust->bIndividualScale = false;
        adjust->bManualScale = true;
        adjust->bFullScale = true;
        adjust->bAutoScale = false;
        adjust->nAcqBinning = 2;
        QSignalSpy units(window, SIGNAL(signalUpdateMeasurmentsCombobox(QString)));
        chooseUnit(window, nIndex);
        EXPECT_EQ(int(opened.pSequence->getActiveUnit()), nIndex);
        for (CHXSDataset* pMember : opened.pSequence->getDatasets())
            EXPECT_EQ(int(pMember->getUnit()), nIndex) << pMember->getClickNumber().toStdString();
        EXPECT_EQ(pView->m_bIntegerRange, nIndex == 0);
        EXPECT_EQ(pView->m_bExponentRange, nIndex != 0);
        EXPECT_EQ(adjust->bFloatData, nIndex != 0);
        EXPECT_FALSE(adjust->bManualScale);
        EXPECT_FALSE(adjust->bFullScale);
        EXPECT_TRUE(adjust->bAutoScale);
        EXPECT_EQ(adjust->nAcqBinning, 2) << "only a member's own unit change resets the binning base";
        EXPECT_GT(adjust->dScaleMax, adjust->dScaleMin) << "common scale: the thumbnails' range";
        EXPECT_EQ(adjust->dDataMax, adjust->dScaleMax);
        EXPECT_EQ(adjust->dDataMin, adjust->dScaleMin);
        EXPECT_EQ(units.count(), 1);
    }

    // Individual scale: no common range.
    adjust->bIndividualScale = true;
    chooseUnit(window, 1);
    EXPECT_EQ(adjust->dScaleMin, 0.0);
    EXPECT_EQ(adjust->dScaleMax, 0.0);
    EXPECT_TRUE(adjust->bFloatData);

    // An index outside the box changes nothing.
    chooseUnit(window, pUnits->count());
    EXPECT_EQ(int(opened.pSequence->getActiveUnit()), 1);
}

// Members without the camera's calibration coefficient cannot be had in radiance: the whole
// sequence, its units box, its members and their records stay in counts, also when only one member
// lacks it, and the log names each member that stayed.
TEST(SequenceUnits, UnitsBox_MemberWithoutCalibrationCoefficient_SequenceStaysInCounts)
{
    const struct {
        const char* name;
        QList<bool> lstCalibrated;
    } cases[] = {{"no member calibrated", {false, false, false}}, {"one member without", {true, false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceSpec spec = threeClicks();
        for (int i = 0; i < spec.lstClicks.size(); ++i)
            if (!c.lstCalibrated.at(i))
                spec.lstClicks[i].lstCameraKeys.clear();
        QTemporaryDir dir;
        OpenedSequence opened;
        ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
        NoActiveWindow noActive;
        CHXSSequenceWindow* window = opened.pWindow;
        QComboBox* pUnits = window->getUnitsComboBox();
        ASSERT_NE(pUnits, nullptr);
        ASSERT_EQ(pUnits->itemText(1), QStringLiteral("Radiance (Photons)"));
        corrtest::LogCapture log;
        QSignalSpy units(window, SIGNAL(signalUpdateMeasurmentsCombobox(QString)));
        pUnits->setCurrentIndex(1);
        chooseUnit(window, 1);
        EXPECT_EQ(pUnits->currentText(), QStringLiteral("Counts"));
        EXPECT_EQ(opened.pSequence->getActiveUnit(), HXS_UNIT_COUNTS);
        EXPECT_FALSE(opened.pSequence->getImageAdjust()->bFloatData);
        for (CHXSDataset* pMember : opened.pSequence->getDatasets()) {
            EXPECT_EQ(pMember->getUnit(), HXS_UNIT_COUNTS) << pMember->getClickNumber().toStdString();
            EXPECT_EQ(HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, pMember), QStringLiteral("counts"));
        }
        for (int i = 0; i < spec.lstClicks.size(); ++i)
            EXPECT_EQ(log.count(QStringLiteral("The luminescent image of %1 has no intensity calibration coefficient; it "
                                               "stays in counts.")
                                    .arg(spec.lstClicks.at(i).strClickNumber),
                                3),
                      c.lstCalibrated.at(i) ? 0 : 1)
                << spec.lstClicks.at(i).strClickNumber.toStdString();
        ASSERT_GE(units.count(), 1);
        EXPECT_EQ(units.last().at(0).toString(), QStringLiteral("Counts"));
    }
}
