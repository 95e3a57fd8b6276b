// The unmixing console on a small cube of known spectra: rows and their counters, painting a
// region, the cursor spectrum, the button and modified states, wizard background, the common
// range controls, cube navigation and the radionuclide controls; and the Manual method of the
// engine through the console on a generated sequence.

#include "UnmixingFixture.h"

#include "files/SpumVyreDatabase.h"
#include "records/SpumVyreSpectrumCtrl.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpumVyreConsoleWnd.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"

#include "hxcore/views/HXSQImageView.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using namespace hxunmixtest;

namespace {

constexpr int kSide = 16;
constexpr int kSlices = 4;

/// Cube value of pixel p at slice s: distinct for every pixel and slice.
double cubeValue(int p, int s)
{
    // For example pixel (2, 3) of the 16 wide cube is p = 3 * 16 + 2 = 50, and at slice 2 it holds
    // 30 + 25 = 55. The values are multiples of 0.5 and at most 167.5, so they pass through the
    // cube's float data without rounding and can be compared exactly.
    return 10.0 * (s + 1) + 0.5 * p;
}

/// A 16 × 16 cube of four emission slices with known values, and its keys.
struct SmallCube {
    CImageCube oCube;
    QList<SSD_KeyPair> lstKeys;

    SmallCube()
    {
        // The cube is filled slice by slice, and a key is appended in the same turn, so key s
        // describes slice s: excitation 465 with emission 500, 520, 540 and 560.
        oCube.setCube(kSide, kSide, 1, kSlices, {});
        for (int s = 0; s < kSlices; ++s) {
            VTNT::Vector<float> v(kSide * kSide);
            for (int p = 0; p < kSide * kSide; ++p)
                v[p] = static_cast<float>(cubeValue(p, s));
            oCube.fillData(0, s, v);
            lstKeys.append(SSD_KeyPair(QStringLiteral("465"), QString::number(500 + 20 * s)));
        }
        oCube.m_oColorImage = QImage(kSide, kSide, QImage::Format_RGB32);
        oCube.m_oColorImage.fill(Qt::darkGray);
        // The raw matrix is made an element by element copy of m_oData, with a row per pixel and a
        // column per slice. It has to be made after the slices are filled, or it would not hold
        // their values.
        oCube.m_oRawData = VTNT::Matrix<double>(oCube.m_oData.num_rows(), oCube.m_oData.num_cols());
        for (int i = 0; i < oCube.m_oData.num_rows(); ++i)
            for (int j = 0; j < oCube.m_oData.num_cols(); ++j)
                oCube.m_oRawData[i][j] = oCube.m_oData[i][j];
    }
};

/// A console shown with the small cube.
struct ShownConsole {
    // The console is given the address of this cube. Members are destroyed in reverse order of
    // declaration, so with the cube declared first the console is gone before the cube it points
    // to.
    SmallCube oCube;
    SpumVyreConsoleWnd oConsole{nullptr, nullptr, false, Qt::WindowFlags()};

    ShownConsole()
    {
        // The height of 600 is well above 300, the height below which the console hides its
        // spectrum list.
        oConsole.resize(900, 600);
        oConsole.show();
        // The ID is in place before any spectrum is painted; painted spectra carry it as their
        // Origin.
        oConsole.setSequenceID(QStringLiteral("SEQ-A"));
        oConsole.setImageCube(oCube.lstKeys, SD_AXIS_EMISSION, &oCube.oCube);
    }
    CHXSPaintQImageView* view() { return oConsole.getImageCubeView(); }
    const Ui_SpumVyreConsoleWnd& ui() const { return oConsole.form(); }
    /// Paints the pixels (x, y) with the current channel as one left stroke.
    void stroke(const QList<QPair<int, int>>& lstPixels)
    {
        // drawMask only marks pixels; the spectrum is computed when the signal reports the end of
        // the stroke. Its argument tells the strokes apart: 1 for the left button, 2 for the right
        // one.
        for (const auto& oPixel : lstPixels)
            view()->drawMask(oPixel.first, oPixel.second, 1);
        emit view()->signalDrawComplete(1);
    }
};

/// A point of \a oView that shows image pixel (\a nColumn, \a nRow); (-1, -1) when none does.
QPoint widgetPointOfPixel(const CHXSPaintQImageView& oView, int nColumn, int nRow)
{
    // Each widget point is asked which pixel it shows, so the search needs no knowledge of zoom,
    // margins or orientation. The first hit in reading order is returned, which is the top left
    // point of the pixel's area.
    for (int y = 0; y < oView.height(); ++y)
        for (int x = 0; x < oView.width(); ++x) {
            int c = -1, r = -1;
            if (oView.getImagePixel(x, y, c, r) && c == nColumn && r == nRow)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

SpectrumPlotParams spectrum(const QString& strName, const QList<SSD_KeyPair>& lstKeys, const QVector<double>& vValues)
{
    SpectrumPlotParams o;
    o.Ctrl.strName = strName;
    o.Ctrl.strColor = QStringLiteral("cyan");
    // There is one point per key. QVector::value gives 0 beyond the end, so a value list that is
    // too short is filled up with zeros.
    for (int i = 0; i < lstKeys.size(); ++i)
        o.Points.append(qMakePair(lstKeys.at(i), vValues.value(i)));
    return o;
}

} // namespace

TEST(UnmixingConsole, LeftStrokeAveragesThePaintedPixels_RightClickZerosEverySpectrum)
{
    ShownConsole o;
    o.oConsole.onAddSpectrum();
    o.oConsole.onAddSpectrum();
    ASSERT_EQ(o.oConsole.getRows().size(), 2);
    // The newest row draws: its channel is current and painting is on.
    EXPECT_TRUE(o.view()->m_bPaintEnabled);
    EXPECT_EQ(o.view()->m_nCurrentChannel, 2);
    o.stroke({{2, 3}, {3, 3}, {5, 7}});
    QList<SpectrumPlotParams> lstAll = o.oConsole.getAllSpectra();
    ASSERT_FALSE(lstAll.at(0).hasValidSpectrum()) << "the first row was not painted";
    const VTNT::Vector<double> v = lstAll.at(1).getSpectrumData();
    ASSERT_EQ(v.size(), kSlices);
    // The expected value is the plain mean of the three painted pixels, each at index y * kSide +
    // x. At slice 0 these are pixels 50, 51 and 117 with 35, 35.5 and 68.5, which gives 139 / 3.
    for (int s = 0; s < kSlices; ++s)
        EXPECT_DOUBLE_EQ(v[s], (cubeValue(3 * kSide + 2, s) + cubeValue(3 * kSide + 3, s) + cubeValue(7 * kSide + 5, s)) / 3.0);
    EXPECT_EQ(lstAll.at(1).Origin, QStringLiteral("SEQ-A"));
    EXPECT_TRUE(o.oConsole.getRows().at(1)->m_pNameEdit->isEnabled()) << "a row with data can be named";
    EXPECT_TRUE(o.oConsole.getSpectrumPlot()->getNamesOfPlots().contains(QStringLiteral("UMX2")));

    // Checking the first row's tool moves the drawing there and unchecks the second.
    o.oConsole.getRows().at(0)->m_pDrawTool->setChecked(true);
    EXPECT_FALSE(o.oConsole.getRows().at(1)->m_pDrawTool->isChecked());
    EXPECT_EQ(o.view()->m_nCurrentChannel, 1);
    o.stroke({{0, 0}});
    // Only pixel 0 is painted in channel 1, so the mean is the pixel itself: 30 at slice 2. The
    // pixels painted before in channel 2 do not enter into it.
    EXPECT_DOUBLE_EQ(o.oConsole.getAllSpectra().at(0).getSpectrumData()[2], cubeValue(0, 2));

    // A right click clears every channel, so every spectrum becomes zeros.
    o.view()->resetMask();
    emit o.view()->signalDrawComplete(2);
    for (const SpectrumPlotParams& oSpectrum : o.oConsole.getAllSpectra()) {
        // An emptied row keeps a point for each slice with the value 0. That differs from a row
        // that was never painted, which has no valid spectrum at all.
        ASSERT_EQ(oSpectrum.Points.size(), kSlices);
        for (const auto& oPoint : oSpectrum.Points)
            EXPECT_EQ(oPoint.second, 0.0);
    }
}

TEST(UnmixingConsole, RowsAddedOneByOne_NamesColoursChannelsAndTheAddLimit)
{
    ShownConsole o;
    // Each row gets its own pixel while it is the newest one, because a new row takes over the
    // drawing.
    for (int i = 0; i < 3; ++i) {
        o.oConsole.onAddSpectrum();
        o.stroke({{i, i}});
    }
    struct Row {
        const char* pszName;
        const char* pszColor;
        int nChannel;
        int nIndex;
    };
    // The ASSERT inside leaves only this lambda, not the test. Name, colour, channel and position
    // are compared together, as a removal must change the position and leave the other three
    // alone.
    auto expectRows = [&](const std::vector<Row>& vRows) {
        QList<SpectrumPlotParams> lst = o.oConsole.getAllSpectra();
        ASSERT_EQ(lst.size(), static_cast<int>(vRows.size()));
        for (std::size_t i = 0; i < vRows.size(); ++i) {
            const SSD_SpectrumCtrl& c = lst[static_cast<int>(i)].Ctrl;
            EXPECT_EQ(c.strName, QLatin1String(vRows[i].pszName)) << "row " << i;
            EXPECT_EQ(c.strColor, QLatin1String(vRows[i].pszColor)) << "row " << i;
            EXPECT_EQ(c.nChannel, vRows[i].nChannel) << "row " << i;
            EXPECT_EQ(c.nIndex, vRows[i].nIndex) << "row " << i;
        }
    };
    expectRows({{"UMX1", "lime", 1, 1}, {"UMX2", "red", 2, 2}, {"UMX3", "blue", 3, 3}});

    // Only UMX2 selected: it goes, the others are numbered 1 and 2.
    o.oConsole.getRows().at(0)->m_pSelectButton->setChecked(false);
    o.oConsole.getRows().at(2)->m_pSelectButton->setChecked(false);
    EXPECT_TRUE(o.ui().m_pRemoveSpectrum->isEnabled());
    o.ui().m_pRemoveSpectrum->click();
    // UMX3 moves up to position 2 but keeps channel 3, the channel its pixels were painted in.
    // Renumbering the channel would connect the row to another row's mask.
    expectRows({{"UMX1", "lime", 1, 1}, {"UMX3", "blue", 3, 2}});
    EXPECT_EQ(o.oConsole.getRows().at(1)->m_pIndexLabel->text(), QStringLiteral("2"));
    o.oConsole.onAddSpectrum();
    // The next row takes number 4, although only two rows are left: names, colours and channels
    // come from a running counter, so a removed number is not used again.
    expectRows({{"UMX1", "lime", 1, 1}, {"UMX3", "blue", 3, 2}, {"UMX4", "magenta", 4, 3}});

    // Nine rows plus the removed one: the tenth disables Add.
    while (o.oConsole.getRows().size() < 9)
        o.oConsole.onAddSpectrum();
    // At nine rows ten have already been created, and Add is still enabled. The limit therefore
    // counts the rows present and not the running counter.
    EXPECT_TRUE(o.ui().m_pAddSpectrum->isEnabled());
    o.oConsole.onAddSpectrum();
    EXPECT_EQ(o.oConsole.getRows().size(), 10);
    EXPECT_FALSE(o.ui().m_pAddSpectrum->isEnabled());
    // A new cube empties the rows and the counters.
    o.oConsole.setImageCube(o.oCube.lstKeys, SD_AXIS_EMISSION, &o.oCube.oCube);
    EXPECT_TRUE(o.oConsole.getRows().isEmpty());
    o.oConsole.onAddSpectrum();
    expectRows({{"UMX1", "lime", 1, 1}});
}

TEST(UnmixingConsole, ProbesWizardAndListsGiveTheirRows)
{
    ShownConsole o;
    // The blanks around the names have to be trimmed, and a TissueAF row is put before the probes,
    // so two probes make three rows.
    QStringList lstProbes{QStringLiteral(" DyeA"), QStringLiteral("DyeB ")};
    o.oConsole.setProbeInfo(lstProbes);
    QStringList lstNames;
    for (const SpectrumPlotParams& s : o.oConsole.getAllSpectra())
        lstNames << s.Ctrl.strName;
    EXPECT_EQ(lstNames, (QStringList{"TissueAF", "DyeA", "DyeB"}));
    EXPECT_EQ(o.oConsole.getProbesCount(), 3);
    o.oConsole.onAddSpectrum();
    // Rows named by a probe do not use up the UMX numbers, so the first unnamed row is UMX1
    // although three rows come before it.
    EXPECT_EQ(o.oConsole.getAllSpectra().last().Ctrl.strName, QStringLiteral("UMX1"));

    // setSpectrumList counts channels 1, 2, 3; appendSpectrumList numbers by position from 0.
    QList<SpectrumPlotParams> lstThree{spectrum("a", o.oCube.lstKeys, {1, 2, 3, 4}), spectrum("b", o.oCube.lstKeys, {4, 3, 2, 1}),
                                       spectrum("c", o.oCube.lstKeys, {1, 1, 1, 1})};
    // The rows are emptied first, because a list given to a filled console can update its rows or
    // add to them, and the numbering could not be checked.
    o.oConsole.cleanup();
    o.oConsole.setSpectrumList(lstThree);
    QList<SpectrumPlotParams> lst = o.oConsole.getAllSpectra();
    ASSERT_EQ(lst.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lst[i].Ctrl.nChannel, i + 1);
        EXPECT_EQ(lst[i].Ctrl.nIndex, i + 1);
    }
    QList<SpectrumPlotParams> lstTwo = lstThree.mid(0, 2);
    o.oConsole.cleanup();
    o.oConsole.appendSpectrumList(lstTwo);
    lst = o.oConsole.getAllSpectra();
    ASSERT_EQ(lst.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // After appendSpectrumList the channel, the position and the creation number of a row all
        // equal its place in the list, starting at 0.
        EXPECT_EQ(lst[i].Ctrl.nChannel, i);
        EXPECT_EQ(lst[i].Ctrl.nIndex, i);
        EXPECT_EQ(lst[i].Ctrl.nCreation, i);
    }
    // A following list updates the appended rows instead of adding rows.
    QList<SpectrumPlotParams> lstUpdate{spectrum("x", o.oCube.lstKeys, {9, 9, 9, 9}), spectrum("y", o.oCube.lstKeys, {8, 8, 8, 8})};
    // Both lists have two entries, so x and y replace the contents of the appended rows one for
    // one, and the count stays 2.
    o.oConsole.setSpectrumList(lstUpdate);
    lst = o.oConsole.getAllSpectra();
    ASSERT_EQ(lst.size(), 2);
    EXPECT_EQ(lst[0].Ctrl.strName, QStringLiteral("x"));
    EXPECT_EQ(lst[1].getSpectrumData()[0], 8.0);

    // Wizard mode: "Next"/"Cancel", no unmixed tab, a TissueAF row starts as the background.
    o.oConsole.setWizardMode(true);
    EXPECT_EQ(o.ui().m_pUnmixBtn->text(), QStringLiteral("Next"));
    EXPECT_EQ(o.ui().m_pCloseBtn->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(o.ui().m_pSelectLabel->text(), QStringLiteral("Background"));
    EXPECT_EQ(o.ui().m_pImageTabWidget->count(), 1);
    // In wizard mode the select button of a row marks it as background instead of choosing it for
    // unmixing, so bSelected has another meaning here than in manual mode.
    o.oConsole.onAddSpectrum(QStringLiteral("tissueaf"));
    o.oConsole.onAddSpectrum(QStringLiteral("Dye"));
    EXPECT_TRUE(o.oConsole.getAllSpectra().at(0).Ctrl.bSelected);
    EXPECT_FALSE(o.oConsole.getAllSpectra().at(1).Ctrl.bSelected);
    // Leaving the wizard mode has to bring back both the tab it took away and the text of the
    // button.
    o.oConsole.setWizardMode(false);
    EXPECT_EQ(o.ui().m_pImageTabWidget->count(), 2);
    EXPECT_EQ(o.ui().m_pUnmixBtn->text(), QStringLiteral("Unmix"));
}

TEST(UnmixingConsole, WizardSpectra_BackgroundSubtracted_NumberedFromOne)
{
    ShownConsole o;
    // b is the background; the label a has nothing where b peaks, so a + 2b fits back to a.
    const QVector<double> b{4, 2, 0, 0};
    const QVector<double> a{0, 0, 5, 3};
    QVector<double> mixed(4);
    for (int i = 0; i < 4; ++i)
        mixed[i] = a[i] + 2 * b[i];
    QList<SpectrumPlotParams> lst{spectrum("TissueAF", o.oCube.lstKeys, b), spectrum("Label", o.oCube.lstKeys, mixed)};
    // An unselected row counts as a label in wizard mode, so the subtraction is applied to this
    // spectrum and not to the background.
    lst[1].Ctrl.bSelected = false;
    o.oConsole.setWizardMode(true);
    o.oConsole.setSpectrumList(lst);
    EXPECT_TRUE(o.ui().m_pUnmixBtn->isEnabled()) << "two spectra with data suffice in wizard mode";
    const QList<SpectrumPlotParams> lstOut = o.oConsole.getSpectrumList();
    ASSERT_EQ(lstOut.size(), 2);
    for (int k = 0; k < 2; ++k) {
        // The returned list is ready for unmixing: each entry is selected, background included,
        // with positions counted from 1 and channels from 0.
        EXPECT_TRUE(lstOut[k].Ctrl.bSelected);
        EXPECT_EQ(lstOut[k].Ctrl.nIndex, k + 1);
        EXPECT_EQ(lstOut[k].Ctrl.nChannel, k);
    }
    const VTNT::Vector<double> vLabel = lstOut[1].getSpectrumData();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(vLabel[i], a[i], 1e-9) << i;
        // The background itself is handed on unchanged, so it can be compared exactly, while the
        // fitted label needs a tolerance.
        EXPECT_EQ(lstOut[0].getSpectrumData()[i], b[i]);
    }
}

TEST(UnmixingConsole, ButtonsAndModifiedState)
{
    ShownConsole o;
    QSignalSpy oAsk(&o.oConsole, &SpumVyreConsoleWnd::askToSaveExistingResult);
    QList<SpectrumPlotParams> lstOne{spectrum("a", o.oCube.lstKeys, {1, 2, 3, 4})};
    o.oConsole.setSpectrumList(lstOne);
    EXPECT_FALSE(o.ui().m_pUnmixBtn->isEnabled()) << "one spectrum";
    // After setSpectrumList a second list adds its row to the first one, which gives the two
    // spectra that unmixing needs at least.
    QList<SpectrumPlotParams> lstMore{spectrum("b", o.oCube.lstKeys, {4, 3, 2, 1})};
    o.oConsole.setSpectrumList(lstMore);
    EXPECT_TRUE(o.ui().m_pUnmixBtn->isEnabled());
    // Unselecting one leaves one to unmix.
    o.oConsole.getRows().at(0)->m_pSelectButton->setChecked(false);
    EXPECT_FALSE(o.ui().m_pUnmixBtn->isEnabled());
    o.oConsole.getRows().at(0)->m_pSelectButton->setChecked(true);
    const int nBefore = oAsk.count();
    // Turning the modified state off also stores the current spectra as the saved list, which is
    // read back below. The repeated call must change nothing.
    o.oConsole.setModified(false);
    o.oConsole.setModified(false);
    EXPECT_FALSE(o.ui().m_pUnmixBtn->isEnabled()) << "nothing changed since the last result";
    EXPECT_EQ(o.oConsole.getSavedSpectrumList().size(), 2);
    o.oConsole.setModified(true);
    o.oConsole.setModified(true);
    EXPECT_EQ(oAsk.count(), nBefore + 1) << "only the turn to modified asks";
    // A renamed row differs from the saved list and marks the console modified.
    o.oConsole.setModified(false);
    o.oConsole.getRows().at(1)->m_pNameEdit->setText(QStringLiteral("renamed"));
    // Setting the name does not mark the console by itself here; updateSpectrumPlot is the step
    // that compares the rows with the saved list.
    o.oConsole.updateSpectrumPlot();
    EXPECT_TRUE(o.oConsole.isModified());

    QSignalSpy oFinished(&o.oConsole, &QDialog::finished);
    o.ui().m_pUnmixBtn->click();
    // Unmix reports itself through the dialog's finished signal with the result 1, but the window
    // stays open for the results. Close sends the same signal with 0, so a receiver must look at
    // the value.
    ASSERT_EQ(oFinished.count(), 1);
    EXPECT_EQ(oFinished.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(o.oConsole.isVisible()) << "Unmix leaves the console open";
    // With this flag set, Close first asks whether to save the existing result, even though the
    // console is already marked as modified.
    o.oConsole.m_bAskToSaveOnCancel = true;
    const int nAsked = oAsk.count();
    o.ui().m_pCloseBtn->click();
    EXPECT_EQ(oAsk.count(), nAsked + 1);
    EXPECT_EQ(oFinished.at(1).at(0).toInt(), 0);
}

TEST(UnmixingConsole, CommonRange_SliderAndSpinBoxesAgree_TabsShowTheirControls)
{
    ShownConsole o;
    SpumVyreConsoleWnd& c = o.oConsole;
    QSignalSpy oScale(&c, &SpumVyreConsoleWnd::individualScaleSignal);
    c.m_pDataSpanSlider->setSpan(20, 70);
    double dLow = 0, dHigh = 0;
    c.getDataRange(dLow, dHigh);
    EXPECT_DOUBLE_EQ(dLow, 0.2);
    EXPECT_DOUBLE_EQ(dHigh, 0.7);
    // Each spin box limits the other: the lower one cannot go above 70, nor the upper one below
    // 20, so the two ends of the range cannot cross.
    EXPECT_DOUBLE_EQ(c.m_pMinSpinBox->maximum(), 70.0);
    EXPECT_DOUBLE_EQ(c.m_pMaxSpinBox->minimum(), 20.0);
    c.m_pMinSpinBox->setValue(33.5);
    // The slider holds whole positions, so 33.5 shows as 33.
    EXPECT_EQ(c.m_pDataSpanSlider->lowerValue(), 33);
    EXPECT_GE(oScale.count(), 3);

    c.focusImageCubeTab(false);
    // The range controls belong to a scale common to all pictures. They are hidden while each
    // picture has its own scale, and on the cube tab, where neither they nor the check box apply.
    EXPECT_FALSE(c.m_pMinSpinBox->isVisibleTo(c.m_pToolbar)) << "Individual Scale is checked";
    EXPECT_TRUE(c.m_pIndividualScaleCkB->isVisibleTo(c.m_pToolbar));
    c.m_pIndividualScaleCkB->setChecked(false);
    EXPECT_TRUE(c.m_pDataSpanSlider->isVisibleTo(c.m_pToolbar));
    // The last signal has to carry the new state of the check box, since its first argument tells
    // the receiver which kind of scaling to use.
    EXPECT_FALSE(oScale.last().at(0).toBool());
    c.focusImageCubeTab(true);
    EXPECT_FALSE(c.m_pDataSpanSlider->isVisibleTo(c.m_pToolbar));
    EXPECT_FALSE(c.m_pIndividualScaleCkB->isVisibleTo(c.m_pToolbar));
}

TEST(UnmixingConsole, CubeNavigation_LegendsBrightnessAndHeightRule)
{
    struct LegendCase {
        SSD_KeyPair oKey;
        ESD_AXIS eAxis;
        const char* pszLegend;
    };
    // On the time axis the second key is in seconds: 3725 = 3600 + 2 * 60 + 5, shown as 01:02:05.
    // On the emission axis the second key is the emission and the first one the excitation.
    const LegendCase aCases[] = {
        {SSD_KeyPair(QStringLiteral("5"), QStringLiteral("3725")), SD_AXIS_TIME, "Time(hh:mm:ss):01:02:05, Interval: 5"},
        {SSD_KeyPair(QStringLiteral("675"), QStringLiteral("720")), SD_AXIS_EMISSION, "Emission:720, Excitation: 675"},
    };
    for (const LegendCase& oCase : aCases)
        EXPECT_EQ(SpumVyreConsoleWnd::sliceLegend(oCase.oKey, oCase.eAxis), QLatin1String(oCase.pszLegend));

    ShownConsole o;
    // The console starts with the video running, which moves through the slices itself, so the
    // slider stays locked until the video is switched off.
    EXPECT_TRUE(o.ui().m_pVideoCheckBox->isChecked());
    EXPECT_FALSE(o.ui().m_pImageIndexSlider->isEnabled());
    o.ui().m_pVideoCheckBox->setChecked(false);
    EXPECT_TRUE(o.ui().m_pImageIndexSlider->isEnabled());
    o.ui().m_pImageIndexSlider->setValue(3);
    EXPECT_EQ(o.ui().m_pImageIndexSpinBox->value(), 3);
    o.ui().m_ImageScaleSlider->setValue(10);
    // The brightness slider counts in hundredths and writes to the cube it was given: 10 becomes a
    // scale of 0.1.
    EXPECT_DOUBLE_EQ(o.oCube.oCube.m_dScale, 0.1);
    // The slice shown is the grey picture of slice 3 at that brightness.
    EXPECT_EQ(*o.view()->getImage(), o.oCube.oCube.getSliceAsRGBImage(2).convertToFormat(o.view()->getImage()->format()).mirrored())
        << "the view keeps its picture bottom-up";

    // 299 and 300 are the two sides of the limit. The pending events are processed after each
    // resize so that the layout has reacted before the list is checked.
    o.oConsole.resize(900, 299);
    QApplication::processEvents();
    EXPECT_FALSE(o.ui().m_pGBSpectrumList->isVisible());
    o.oConsole.resize(900, 300);
    QApplication::processEvents();
    EXPECT_TRUE(o.ui().m_pGBSpectrumList->isVisible());
    EXPECT_TRUE(o.ui().m_pNormalizedCkb->isVisible());
}

TEST(UnmixingConsole, CursorSpectrum_HarmlessWithoutCube_FollowsThePointer)
{
    // No cube is set here, so moving the pointer, ending a stroke and updating the spectra all
    // have to return without reading slices, and none of them may add a curve.
    SpumVyreConsoleWnd oBare(nullptr, nullptr, false, Qt::WindowFlags());
    oBare.updateCursorSpectrum(3, 3);
    emit oBare.getImageCubeView()->signalDrawComplete(1);
    oBare.updateAllSpectrumDataAndView();
    EXPECT_TRUE(oBare.getSpectrumPlot()->getNamesOfPlots().isEmpty());

    ShownConsole o;
    o.ui().m_pNormalizedCkb->setChecked(true);
    o.oConsole.updateCursorSpectrum(4, 1);
    ASSERT_TRUE(o.oConsole.getSpectrumPlot()->getNamesOfPlots().contains(QStringLiteral("Cursor")));
    // (-1, -1) stands for a pointer outside the image and takes the cursor curve away again.
    o.oConsole.updateCursorSpectrum(-1, -1);
    EXPECT_FALSE(o.oConsole.getSpectrumPlot()->getNamesOfPlots().contains(QStringLiteral("Cursor")));
}

TEST(UnmixingConsole, ImportWhileAnotherRowDraws_DrawingStops_TheSpectrumGoesToTheImportingRow)
{
    QTemporaryDir oRoot;
    ASSERT_TRUE(oRoot.isValid());
    // The library folder is moved into a temporary directory, so the import sees just the library
    // written here. The guard is declared after oRoot and therefore runs before the directory is
    // deleted.
    hxformats::setApplicationSupportRoot(oRoot.path() + QStringLiteral("/support"));
    const auto restoreRoot = qScopeGuard([] { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); });
    // The keys are the same as those of the console's cube, so each of the four imported values
    // has a slice to go to.
    const QList<SSD_KeyPair> lstKeys = SmallCube().lstKeys;
    QList<SpectrumPlotParams> lstLibrary{spectrum(QStringLiteral("Imported"), lstKeys, {1.0, 2.0, 3.0, 4.0})};
    ASSERT_TRUE(QDir().mkpath(SpumVyreDatabase::libraryFolder()));
    ASSERT_TRUE(SpumVyreDatabase().addDatabase(SpumVyreDatabase::libraryFolder() + QStringLiteral("Imports.csv"), lstLibrary,
                                               QStringLiteral("one spectrum")));
    // Both ways out of the library window are run, each with a new console. The drawing has to
    // stop in either case, and only an accepted import may fill the row.
    for (const bool bAccept : {false, true}) {
        SCOPED_TRACE(bAccept ? "accepted" : "cancelled");
        ShownConsole o;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o.oConsole));
        o.oConsole.onAddSpectrum();
        o.oConsole.onAddSpectrum();
        const QList<SpumVyreSpectrumCtrl*> lstRows = o.oConsole.getRows();
        ASSERT_EQ(lstRows.size(), 2);
        ASSERT_TRUE(o.view()->m_bPaintEnabled) << "the second row draws";
        // The library window of the import is answered once it is up.
        auto* pTimer = new QTimer;
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, bAccept] {
            auto* pWindow = qobject_cast<SpUnmixSpectrumLibraryWnd*>(QApplication::activeModalWidget());
            if (!pWindow)
                return;
            pTimer->stop();
            pTimer->deleteLater();
            const QList<QListWidgetItem*> lstItems = pWindow->m_pSpumLibraryList->findItems(QStringLiteral("Imports"), Qt::MatchExactly);
            // When the library entry is not found the window is cancelled as well. The event loop
            // then ends and the checks below fail, instead of the run waiting without end.
            if (!bAccept || lstItems.isEmpty()) {
                pWindow->onClickCancel();
                return;
            }
            pWindow->m_pSpumLibraryList->setCurrentItem(lstItems.first());
            pWindow->onUpdateCurrentLibrary();
            pWindow->setChosenSpectra({QStringLiteral("Imported")});
            pWindow->m_pNextBtn->click();
        });
        pTimer->start(0);
        QAction* pImport = nullptr;
        // The action is looked up by its text in the pen menu of the first row, the row that is
        // not drawing.
        for (QAction* pAction : lstRows.at(0)->m_pPenMenu->actions())
            if (pAction->text() == QLatin1String("Import"))
                pImport = pAction;
        ASSERT_NE(pImport, nullptr);
        pImport->trigger();
        EXPECT_FALSE(o.view()->m_bPaintEnabled);
        EXPECT_FALSE(lstRows.at(1)->m_pDrawTool->isChecked());
        EXPECT_EQ(lstRows.at(0)->m_pDrawTool->isChecked(), !bAccept) << "a cancelled import keeps its button checked";
        // A press and release of the left button over the cube paints nothing now.
        const QPoint oAt = widgetPointOfPixel(*o.view(), 5, 5);
        ASSERT_GE(oAt.x(), 0);
        // Real mouse events go to the view instead of drawMask, because the question is whether
        // the view itself still accepts painting.
        QTest::mousePress(o.view(), Qt::LeftButton, Qt::NoModifier, oAt);
        QTest::mouseRelease(o.view(), Qt::LeftButton, Qt::NoModifier, oAt);
        const QList<SpectrumPlotParams> lstAll = o.oConsole.getAllSpectra();
        EXPECT_FALSE(lstAll.at(1).hasValidSpectrum()) << "the row that drew before the import is not painted";
        ASSERT_EQ(lstAll.at(0).hasValidSpectrum(), bAccept);
        if (bAccept) {
            const VTNT::Vector<double> v = lstAll.at(0).getSpectrumData();
            ASSERT_EQ(v.size(), kSlices);
            for (int k = 0; k < kSlices; ++k)
                EXPECT_DOUBLE_EQ(v[k], k + 1.0);
        }
    }
}

TEST(UnmixingConsole, RadionuclideControls_HalfLifeTextsAndInvalidCorrection)
{
    // The name is built from month, day, year in two digits, hour and minute: 03 05 26 14 07.
    EXPECT_EQ(SpumVyreConsoleWnd::libraryFileName(QDateTime(QDate(2026, 3, 5), QTime(14, 7))),
              QStringLiteral("SpUxLib0305261407.csv"));
    struct HalfLife {
        double dMinutes;
        const char* pszText;
    };
    // The text has six significant digits: 6586.2 s are 109.77 minutes, while 9999999.9 minutes
    // round up to 1e+07.
    for (const HalfLife& o : {HalfLife{6586.2 / 60.0, "109.77"}, HalfLife{599999994.0 / 60.0, "1e+07"}})
        EXPECT_EQ(SpumVyreConsoleWnd::halfLifeText(o.dMinutes), QLatin1String(o.pszText));

    ShownConsole o;
    o.oConsole.setCherenkovCorrectionStatus(QStringLiteral("Undefined"), 599999994.0, false);
    EXPECT_EQ(o.ui().m_pCherenkovHalfLifeEditBox->text(), QStringLiteral("1e+07"));
    // The half-life is read back from the text in the box and not from the number passed in: 1e+07
    // minutes are 600000000 s, although 599999994 s were set.
    EXPECT_DOUBLE_EQ(o.oConsole.getHalfLifeSeconds(), 600000000.0);
    EXPECT_EQ(o.oConsole.getUserSelectedIsotope(), QStringLiteral("Undefined"));

    // Without a half-life the correction refuses: the box unchecks, the cube keeps its data.
    for (const char* pszText : {"", "0"}) {
        o.ui().m_pCherenkovHalfLifeEditBox->setText(QLatin1String(pszText));
        o.ui().m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
        EXPECT_FALSE(o.ui().m_pApplyCherenkovDecayCorrectionCkb->isChecked()) << pszText;
        EXPECT_FALSE(o.oConsole.isDecayCorrectionApplied());
        EXPECT_EQ(o.oCube.oCube.m_oData[5][2], cubeValue(5, 2));
    }
    // Factors that cannot be had (no sequence of that ID) leave the cube as it was.
    o.ui().m_pCherenkovHalfLifeEditBox->setText(QStringLiteral("109.7"));
    o.ui().m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    EXPECT_FALSE(o.ui().m_pApplyCherenkovDecayCorrectionCkb->isChecked());
    EXPECT_EQ(o.oCube.oCube.m_oData[5][2], cubeValue(5, 2));
}

TEST(UnmixingConsole, RadionuclideHalfLife_UnderACommaLocaleTheBoxTakesThePointOnly)
{
    const QLocale oBefore;
    // The locale is changed before the console is built, so whatever the box takes from the
    // default locale when it is created is German. The guard puts the former locale back even when
    // an ASSERT ends the test early.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto oRestore = qScopeGuard([&] { QLocale::setDefault(oBefore); });
    ShownConsole o;
    o.oConsole.setCherenkovCorrectionStatus(QStringLiteral("Undefined"), 60.0, false);
    QLineEdit* pBox = o.ui().m_pCherenkovHalfLifeEditBox;
    ASSERT_TRUE(pBox->isEnabled());
    pBox->clear();
    // The text is typed key by key because a validator checks typed input, while setText goes
    // around it.
    QTest::keyClicks(pBox, QStringLiteral("109,7"));
    EXPECT_NE(pBox->text(), QStringLiteral("109,7")) << "a comma would be read as no half-life";
    pBox->clear();
    QTest::keyClicks(pBox, QStringLiteral("109.7"));
    EXPECT_EQ(pBox->text(), QStringLiteral("109.7"));
    EXPECT_NEAR(o.oConsole.getHalfLifeSeconds(), 109.7 * 60.0, 1e-9);
}

// Export Graphics writes the console's picture; a file that cannot be written is reported with the
// writer's own cause, not as a missing write permission.
TEST(UnmixingConsole, ExportGraphics_WrittenOrRefusedWithItsOwnCause)
{
    ShownConsole o;
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    QString strAnswer = oDir.filePath(QStringLiteral("console.png"));
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strAnswer; });
    // The guard takes the answer back on each way out of the test, failed ASSERTs included. It is
    // declared after strAnswer, so the lambda is removed before the string it refers to is
    // destroyed.
    const auto oReset = qScopeGuard([] { CHXSFileDialog::setSaveFileAnswer(nullptr); });
    {
        // This closer lives in its own block, so the one made below gathers just the box of the
        // failing export.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        o.oConsole.onClickExportGraphics();
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
    }
    EXPECT_FALSE(QImage(strAnswer).isNull());
    // A folder where the picture file should be: the folder is writable, the file cannot be made.
    strAnswer = oDir.filePath(QStringLiteral("taken.png"));
    // A directory already has the name of the picture file, so opening it for writing fails
    // although the folder around it is writable. A message about missing permission would be wrong
    // in this case.
    ASSERT_TRUE(QDir().mkpath(strAnswer));
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    o.oConsole.onClickExportGraphics();
    ASSERT_EQ(oBoxes.texts().size(), 1);
    EXPECT_FALSE(oBoxes.texts().first().contains(QStringLiteral("Write permission"), Qt::CaseInsensitive))
        << oBoxes.texts().first().toStdString();
    EXPECT_TRUE(oBoxes.texts().first().contains(QStringLiteral("Could not write file"))) << oBoxes.texts().first().toStdString();
}

TEST(UnmixingConsole, SavedSpectra_WrittenAndReadBack)
{
    ShownConsole o;
    QList<SpectrumPlotParams> lst{spectrum("a", o.oCube.lstKeys, {1, 2, 3, 4}), spectrum("b", o.oCube.lstKeys, {4, 3, 2, 1})};
    o.oConsole.setSpectrumList(lst);
    // This call stores the two spectra as the saved list, which is what toXML writes. The rename
    // that follows changes the row but not the saved list.
    o.oConsole.setModified(false);
    o.oConsole.getRows().at(0)->m_pNameEdit->setText(QStringLiteral("edited later"));
    QDomDocument oDoc;
    QDomElement oList = o.oConsole.toXML(oDoc, QStringLiteral("SpectrumList"));
    ASSERT_EQ(oList.childNodes().size(), 2);
    // The rows are removed first, so the names found afterwards can only come from the XML.
    o.oConsole.cleanup();
    ASSERT_TRUE(o.oConsole.fromXML(oList));
    QStringList lstNames;
    for (const SpectrumPlotParams& s : o.oConsole.getAllSpectra())
        lstNames << s.Ctrl.strName;
    EXPECT_EQ(lstNames, (QStringList{"a", "b"})) << "the saved list, not the later edit";
    QDomElement oBad = oDoc.createElement(QStringLiteral("SpectrumList"));
    oBad.appendChild(oDoc.createElement(QStringLiteral("NotAComponent")));
    // An element that is not a component makes the reading fail, and the two rows read before have
    // to stay.
    EXPECT_FALSE(o.oConsole.fromXML(oBad));
    EXPECT_EQ(o.oConsole.getAllSpectra().size(), 2);
}

namespace {

/// Paints, row by row from row 1, the plateau pixels where only component k is present, as one
/// left stroke per row.
void paintPureRegions(SpumVyreConsoleWnd* pConsole, const hxacqgen::SpectralSpec& oSpec)
{
    // The ASSERTs in this helper return only from the helper, so the caller has to ask
    // HasFatalFailure() before it goes on.
    const int nSide = pConsole->getImageCubeImage().width();
    ASSERT_EQ(nSide, oSpec.nSize);
    for (int k = 0; k < 3; ++k) {
        // Row 0 is TissueAF and stays unpainted, so component k belongs to row k + 1. Checking its
        // draw button makes its channel the current one before any pixel is marked.
        pConsole->getRows().at(k + 1)->m_pDrawTool->setChecked(true);
        for (int y = 0; y < nSide; ++y)
            for (int x = 0; x < nSide; ++x) {
                // A pixel is pure when its own component exceeds 0.6 and the two others are below
                // 1e-6. The first limit leaves out the weak edge of a region, the second any
                // overlap, which would mix another dye into the spectrum.
                bool bPure = hxacqgen::spectralAbundance(oSpec, k, x, y) > 0.6;
                for (int j = 0; j < 3; ++j)
                    bPure = bPure && (j == k || hxacqgen::spectralAbundance(oSpec, j, x, y) < 1e-6);
                if (bPure)
                    pConsole->getImageCubeView()->drawMask(x, y, 1);
            }
        // The signal is sent once after the whole image has been searched, so the spectrum is the
        // mean over all pure pixels of the component.
        emit pConsole->getImageCubeView()->signalDrawComplete(1);
        ASSERT_TRUE(pConsole->getAllSpectra().at(k + 1).hasValidSpectrum()) << "component " << k << " has no pure pixel";
    }
}

} // namespace

TEST(UnmixingConsole, PlotDataExport_CsvWrittenLastFolderKeptUnwritableReported)
{
    ShownConsole o;
    QList<SpectrumPlotParams> lst = {spectrum(QStringLiteral("AF"), o.oCube.lstKeys, {1, 2, 3, 4})};
    o.oConsole.setSpectrumList(lst);
    QTemporaryDir oDir;
    ASSERT_TRUE(QDir(oDir.path()).mkpath(QStringLiteral("plots")));
    // The answer has no extension and its folder exists, so the export has to add the extension
    // itself.
    QString strAnswer = oDir.path() + QStringLiteral("/plots/curves");
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strAnswer; });
    o.oConsole.onClickExportData();
    // The ".csv" the filter asks for is added; the file holds the curve with its x and y values.
    QFile oFile(oDir.path() + QStringLiteral("/plots/curves.csv"));
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QString strText = QString::fromLatin1(oFile.readAll());
    // The block starts with the name of the curve. The x values are the emission wavelengths of
    // the keys, 500 and 520, and the y values are the spectrum's.
    EXPECT_TRUE(strText.startsWith(QLatin1String(": AF\nX Values,Y Values\n500,1\n520,2"))) << strText.toStdString();
    EXPECT_EQ(CHXPreference::getSettings()->getLastDataFolder(), oDir.path() + QStringLiteral("/plots"));
    EXPECT_TRUE(o.ui().m_pExportDataBtn->isEnabled());

    // A folder that cannot be written: the error box, and the button comes back.
    strAnswer = oDir.path() + QStringLiteral("/missing/curves.csv");
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    o.oConsole.onClickExportData();
    ASSERT_EQ(oBoxes.texts().size(), 1);
    EXPECT_EQ(oBoxes.texts().first(), QStringLiteral("Writing failed! Check for write permissions or disk space."));
    EXPECT_TRUE(o.ui().m_pExportDataBtn->isEnabled());
    CHXSFileDialog::setSaveFileAnswer(nullptr);
}

TEST(UnmixingConsoleOnGeneratedSequence, ManualAndGuided_PaintedPureRegionsUnmixIntoTheirMaps)
{
    for (const ESD_METHOD eMethod : {SD_METHOD_MANUAL, SD_METHOD_GUIDED}) {
        SCOPED_TRACE(eMethod == SD_METHOD_MANUAL ? "Manual" : "Guided");
        // The data are opened anew for each method, so the Guided run does not start from the rows
        // or results of the Manual one.
        OpenedSpectral oData{hxacqgen::SpectralSpec()};
        ASSERT_TRUE(oData.ok());
        CHXSSpumVyre* pEngine = oData.engine();
        ASSERT_TRUE(pEngine->buildDatasetInfo());
        // The spy is connected before the method is set and the button clicked, so no readyToRun
        // signal is missed.
        QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
        pEngine->setMethod(eMethod, false);
        ASSERT_TRUE(oData.window()->isTabPresent(QStringLiteral("Unmixing")));
        SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
        EXPECT_EQ(pConsole->isWizardMode(), eMethod == SD_METHOD_GUIDED);
        EXPECT_EQ(pConsole->form().m_pUnmixBtn->text(), eMethod == SD_METHOD_GUIDED ? QStringLiteral("Next") : QStringLiteral("Unmix"));
        QStringList lstNames;
        for (const SpectrumPlotParams& s : pConsole->getAllSpectra())
            lstNames << s.Ctrl.strName;
        // The rows come from the probes of the sequence with TissueAF first. paintPureRegions
        // relies on this order when it takes row k + 1 for component k.
        ASSERT_EQ(lstNames, (QStringList{"TissueAF", "Dye560", "Dye680", "Dye800"}));
        paintPureRegions(pConsole, oData.spec());
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pConsole->form().m_pUnmixBtn->isEnabled());
        // The click hands the painted spectra to the engine, which answers with readyToRun but
        // does not start; the worker is started explicitly below.
        pConsole->form().m_pUnmixBtn->click();
        ASSERT_EQ(oReady.count(), 1);
        ASSERT_EQ(pEngine->m_lstSpectra.size(), 3) << "TissueAF holds no data and is not unmixed";
        EXPECT_FALSE(pConsole->isWizardMode()) << "Next leaves the wizard mode";
        pEngine->start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(*pEngine, QStringLiteral("Test: the worker"), 120000));
        ASSERT_EQ(pEngine->m_nError, 0) << pEngine->getErrorMsg().toStdString();
        const VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
        // Without TissueAF the rows of the result line up with the components again: row k is the
        // map of component k, and it is compared with the generated map of the same number.
        ASSERT_EQ(C.num_rows(), 3);
        for (int k = 0; k < 3; ++k) {
            const MapFit oFit = fitMap(C, k, oData.spec(), k, {});
            EXPECT_LT(oFit.dRmsError, 0.02) << "component " << k;
        }
        // The window is updated after the worker has finished without an error. This fills the
        // unmixed tab, adds the composite after the three maps and brings the tab to the front.
        ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(true));
        EXPECT_EQ(pConsole->getMultiImageNames(), (QStringList{"Dye560", "Dye680", "Dye800", "Composite"}));
        EXPECT_EQ(pConsole->currentTab(), 1);
        EXPECT_TRUE(pConsole->m_pExportAsSequence->isEnabled());
        // The picture of the unmixed tab is drawn and read back from the view's frame buffer.
        EXPECT_FALSE(pConsole->getMultiImageView()->grabFramebuffer().isNull());
    }
}

TEST(UnmixingConsoleOnGeneratedSequence, GuidedMethod_WizardModeConsoleWithProbeRows)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_GUIDED, false);
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    EXPECT_TRUE(pConsole->isWizardMode());
    // One row for TissueAF and one for each of the three dyes of the generated sequence.
    ASSERT_EQ(pConsole->getRows().size(), 4);
    EXPECT_TRUE(pConsole->getAllSpectra().at(0).Ctrl.bSelected) << "TissueAF is the background";
}

TEST(UnmixingConsoleOnGeneratedSequence, LibraryFileSpectra_TakenIntoTheRowsAndHandedToTheEngine)
{
    QTemporaryDir oTruth;
    hxacqgen::SpectralSpec oSpec;
    // The folder is set before the sequence is opened, because the library with the true spectra
    // is written there while the sequence is generated.
    oSpec.strTruthFolder = oTruth.path();
    OpenedSpectral oData{oSpec};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    QString strLibrary;
    for (const QString& strFile : QDir(oTruth.path()).entryList({QStringLiteral("*-truth.csv")}, QDir::Files))
        strLibrary = oTruth.filePath(strFile);
    ASSERT_FALSE(strLibrary.isEmpty());
    QList<SpectrumPlotParams> lstRead;
    QString strNote;
    ASSERT_TRUE(SpumVyreDatabase().readFile(strLibrary, lstRead, strNote));
    ASSERT_EQ(lstRead.size(), 3);
    pEngine->setMethod(SD_METHOD_MANUAL, false);
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    QList<SSD_KeyPair> lstKeys = pEngine->getSelectedList();
    ASSERT_EQ(pConsole->getCubeKeys().size(), lstKeys.size());
    // setMethod has already made rows for the probes. They are removed so that the three spectra
    // of the file become the only rows.
    pConsole->cleanup();
    pConsole->setSpectrumList(lstRead);
    const QList<SpectrumPlotParams> lstOut = pConsole->getSpectrumList();
    // A spectrum can be used only where its keys match those of the cube, so the message prints
    // the first key of each side to make a mismatch visible.
    ASSERT_EQ(lstOut.size(), 3) << "keys " << lstKeys.first().toQString().toStdString() << " library "
                                << lstRead.first().Points.first().first.toQString().toStdString();
}
