// The transfer-function editor: control points edited with real mouse events, the gradient and
// its premultiplied colour table, the histogram curve and the tick layout, the histogram window's
// coordinates; the palette's colour tables, default transfer functions and unit ranges; an edit in
// the palette's editor reaching the volume node and its picture drawn under the X server; ".tfn"
// files saved and read back; the information table copied and exported.

#include "FrameBufferDrawing.h"
#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "palette/VolumeColorMap.h"
#include "rendering/CGLVolume.h"
#include "widgets/CHistogramViewer.h"
#include "widgets/CTransferFunction1DWidget.h"
#include "widgets/HoverPoints.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <qopengl.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace volumefixtures;

namespace {

constexpr int kW = 276;
constexpr int kH = 185;

void mouse(QWidget* pWidget, QEvent::Type eType, QPoint pos, Qt::MouseButton eButton = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(eButton);
    QMouseEvent event(eType, QPointF(pos), pWidget->mapToGlobal(pos), eButton == Qt::NoButton ? Qt::NoButton : eButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

void drag(QWidget* pWidget, QPoint from, QPoint to)
{
    mouse(pWidget, QEvent::MouseButtonPress, from);
    mouse(pWidget, QEvent::MouseMove, to);
    mouse(pWidget, QEvent::MouseButtonRelease, to);
}

/// An editor of the palette's size holding the given points; ends held on the edges.
struct Editor {
    explicit Editor(const QVector<QPointF>& points, const QVector<unsigned int>& colors,
                    const QVector<HoverPoints::LockType>& locks = {})
    {
        widget.setFixedSize(kW, kH);
        QVector<unsigned int> c = colors;
        points_()->setPoints(QPolygonF(points), c);
        QVector<HoverPoints::LockType> l = locks;
        if (l.isEmpty()) {
            l.fill(HoverPoints::NoLock, points.size());
            l.first() = HoverPoints::LockToLeft;
            l.last() = HoverPoints::LockToRight;
        }
        points_()->setLocks(l);
        points_()->setSortMode(HoverPoints::XSort);
        widget.pointsUpdated();
    }
    HoverPoints* points_() { return widget.hoverPoints(); }
    std::vector<unsigned char> table()
    {
        std::unique_ptr<unsigned char[]> p(widget.getRGBAColorTable());
        return std::vector<unsigned char>(p.get(), p.get() + 1024);
    }
    CTransferFunction1DWidget widget{CTransferFunction1DWidget::ColorOpacityShade, nullptr};
};

const QRgb kBlack = qRgba(0, 0, 0, 255), kWhite = qRgba(255, 255, 255, 255);

} // namespace

TEST(HoverPoints, LeftClick_InsertsBetweenNeighboursWithTheirMeanColourAndRightClickRemoves)
{
    Editor e({QPointF(0, kH), QPointF(kW, 0)}, {kBlack, kWhite});
    QSignalSpy changed(e.points_(), &HoverPoints::pointsChanged);
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(kW / 2, 100));
    mouse(&e.widget, QEvent::MouseButtonRelease, QPoint(kW / 2, 100));
    ASSERT_EQ(e.points_()->points().size(), 3);
    EXPECT_EQ(e.points_()->points()[1], QPointF(kW / 2, 100));
    const QRgb c = e.points_()->colors()[1];
    EXPECT_EQ(qRed(c), 127); // 127.5 truncated
    EXPECT_EQ(qGreen(c), 127);
    EXPECT_EQ(qBlue(c), 127);
    EXPECT_EQ(e.points_()->locks()[1], HoverPoints::NoLock);
    EXPECT_GE(changed.count(), 1);

    // A click within 3 pixels of an edge-held point adds nothing.
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(kW - 2, 40));
    EXPECT_EQ(e.points_()->points().size(), 3);

    // Right click on the free point removes it; on an end point removes nothing but announces.
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(kW / 2, 100), Qt::RightButton);
    EXPECT_EQ(e.points_()->points().size(), 2);
    const int nBefore = changed.count();
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(0, kH), Qt::RightButton);
    EXPECT_EQ(e.points_()->points().size(), 2);
    EXPECT_EQ(e.points_()->colors().size(), 2);
    EXPECT_EQ(changed.count(), nBefore + 1);
}

TEST(HoverPoints, Drags_EndPointsHeldStepPairsMoveWholeAndFreePointsReorder)
{
    // Points: left end, free, step pair (bottom 8, top 4), free, right end.
    Editor e({QPointF(0, kH), QPointF(60, 90), QPointF(120, kH), QPointF(121, 0), QPointF(200, 50), QPointF(kW, 20)},
             {kBlack, kBlack, kBlack, kWhite, kWhite, kWhite},
             {HoverPoints::LockToLeft, HoverPoints::NoLock, HoverPoints::LockToBottom, HoverPoints::LockToTop,
              HoverPoints::NoLock, HoverPoints::LockToRight});
    // The left end moves only along the left edge.
    drag(&e.widget, QPoint(0, kH), QPoint(30, 100));
    EXPECT_EQ(e.points_()->points()[0], QPointF(0, 100));
    // The step pair moves as a whole, one pixel apart, bottom on the bottom edge.
    drag(&e.widget, QPoint(120, kH), QPoint(130, 60));
    EXPECT_EQ(e.points_()->points()[2], QPointF(130, kH));
    EXPECT_EQ(e.points_()->points()[3], QPointF(131, 0));
    // It keeps more than 3 pixels from its neighbours.
    drag(&e.widget, QPoint(130, kH), QPoint(197, kH));
    EXPECT_EQ(e.points_()->points()[2].x(), 130);
    // A click just right of the pair adds nothing and makes its top point current: the drag moves
    // the pair.
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(133, 100));
    EXPECT_EQ(e.points_()->points().size(), 6);
    EXPECT_EQ(e.points_()->currentIndex(), 3);
    mouse(&e.widget, QEvent::MouseMove, QPoint(140, 100));
    mouse(&e.widget, QEvent::MouseButtonRelease, QPoint(140, 100));
    EXPECT_EQ(e.points_()->points()[2], QPointF(139, kH));
    EXPECT_EQ(e.points_()->points()[3], QPointF(140, 0));
    // A free point dragged past its free neighbour... here the first free point past the pair is
    // refused (the pair is held); past nothing held it reorders and keeps the drag.
    QSignalSpy committed(e.points_(), &HoverPoints::pointsCommitted);
    QSignalSpy changed(e.points_(), &HoverPoints::pointsChanged);
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(60, 90));
    mouse(&e.widget, QEvent::MouseButtonRelease, QPoint(60, 90));
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(changed.count(), 0); // a click without a move changes nothing
    // Right click on either step point removes both.
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(140, 0), Qt::RightButton);
    ASSERT_EQ(e.points_()->points().size(), 4);
    EXPECT_EQ(e.points_()->locks(), (QVector<HoverPoints::LockType>{HoverPoints::LockToLeft, HoverPoints::NoLock,
                                                                     HoverPoints::NoLock, HoverPoints::LockToRight}));
    // Two free points: dragging the first past the second swaps them; it stays current.
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(60, 90));
    mouse(&e.widget, QEvent::MouseMove, QPoint(230, 70));
    EXPECT_EQ(e.points_()->points()[2], QPointF(230, 70));
    EXPECT_EQ(e.points_()->currentIndex(), 2);
    EXPECT_EQ(e.points_()->colors()[2], kBlack);
    mouse(&e.widget, QEvent::MouseButtonRelease, QPoint(230, 70));
}

TEST(HoverPoints, DisabledHostOrEditor_ClicksAddNothing)
{
    Editor e({QPointF(0, kH), QPointF(kW, 0)}, {kBlack, kWhite});
    e.widget.setEnableEditing(false);
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(kW / 2, 100));
    EXPECT_EQ(e.points_()->points().size(), 2);
    e.widget.setEnableEditing(true);
    e.widget.setEnabled(false);
    mouse(&e.widget, QEvent::MouseButtonPress, QPoint(kW / 2, 100));
    EXPECT_EQ(e.points_()->points().size(), 2);
}

TEST(TransferFunctionWidget, ColorTable_BlackBottomLeftToWhiteTopRight_PremultipliedRamp)
{
    Editor e({QPointF(0, kH), QPointF(kW, 0)}, {kBlack, kWhite});
    const auto t = e.table();
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[3], 0);
    EXPECT_GE(t[4 * 255 + 3], 250);
    EXPECT_GE(t[4 * 255], 250);
    int nPrevious = -1;
    for (int i = 0; i < 256; ++i) {
        ASSERT_NEAR(t[size_t(4 * i)], t[size_t(4 * i + 3)], 1) << i; // white premultiplied
        ASSERT_EQ(t[size_t(4 * i)], t[size_t(4 * i + 1)]) << i;
        ASSERT_EQ(t[size_t(4 * i)], t[size_t(4 * i + 2)]) << i;
        ASSERT_GE(int(t[size_t(4 * i + 3)]), nPrevious) << i;
        nPrevious = t[size_t(4 * i + 3)];
    }
    EXPECT_EQ(qAlpha(e.widget.colorAt(0)), 0);
    EXPECT_EQ(e.widget.colorAt(kW + 10), 0u); // off the curve
}

TEST(TransferFunctionWidget, GlobalOpacityAndPointsBeyondTheEdge)
{
    Editor e({QPointF(0, 0), QPointF(kW, 0)}, {kWhite, kWhite});
    e.widget.setAlpha(128.0f);
    e.widget.pointsUpdated();
    auto t = e.table();
    EXPECT_EQ(t[4 * 128 + 3], 128);
    e.widget.setAlpha(300.0f);
    e.widget.setAlpha(-1.0f);
    EXPECT_EQ(e.widget.getAlpha(), 128.0f);
    // A point beyond the right end leaves the table as it was.
    QPolygonF far = e.points_()->points();
    far.last().setX(kW + 50);
    far.last().setY(kH);
    QVector<unsigned int> colors = e.points_()->colors();
    e.points_()->setPoints(far, colors); // clamped into the widget: the table follows
    e.widget.pointsUpdated();
    EXPECT_LT(e.table()[4 * 255 + 3], 5);
}

// Of two points in one pixel column only the last gives a colour stop when the next one lies
// exactly on the column; a next point part-way into the column leaves the first its stop too.
TEST(TransferFunctionWidget, PointsSharingAColumn_OnlyAPointOnTheWholeColumnReplacesItsNeighbour)
{
    const QRgb kRed = qRgba(255, 0, 0, 255), kGreen = qRgba(0, 255, 0, 255);
    // Table entry 93 samples column 100 of the 276 columns.
    const struct {
        const char* what;
        double dSecondX;
        bool bRedShown;
    } cases[] = {{"next point at 100.5", 100.5, true}, {"next point at 100", 100.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Editor e({QPointF(0, 0), QPointF(100, 0), QPointF(c.dSecondX, 0), QPointF(kW, 0)},
                 {kBlack, kRed, kGreen, kWhite});
        const auto t = e.table();
        if (c.bRedShown)
            EXPECT_GT(t[4 * 93], 80) << "red " << int(t[4 * 93]) << " green " << int(t[4 * 93 + 1]);
        else
            EXPECT_LT(t[4 * 93], 20) << "red " << int(t[4 * 93]) << " green " << int(t[4 * 93 + 1]);
        EXPECT_GT(t[4 * 93 + 1], 80);
    }
}

TEST(TransferFunctionWidget, Histogram_BinsScaledToTheWidgetAndYAxisStretch)
{
    Editor e({QPointF(0, kH), QPointF(kW, 0)}, {kBlack, kWhite});
    double values[255];
    for (int i = 0; i < 255; ++i)
        values[i] = i == 100 ? 1000.0 : (i == 7 ? 0.0 : 10.0);
    e.widget.setHistogram(values, 255);
    const QVector<QPointF> h = e.widget.getHistogram();
    ASSERT_EQ(h.size(), 255);
    EXPECT_FLOAT_EQ(float(h[100].x()), 100.0f * float(kW) / 255.0f);
    EXPECT_NEAR(h[100].y(), -0.5, 1e-4);
    EXPECT_NEAR(h[7].y(), kH - 0.5, 1e-4);
    // All equal: shown empty.
    std::fill(values, values + 255, 3.0);
    e.widget.setHistogram(values, 255);
    EXPECT_TRUE(e.widget.getHistogram().isEmpty());
    e.widget.setHistogram(static_cast<const double*>(nullptr), 255);
    EXPECT_TRUE(e.widget.getHistogram().isEmpty());
    // The painted red area reaches higher with a y-axis maximum of 0.5.
    values[0] = 0.0;
    values[1] = 1.0;
    std::fill(values + 2, values + 255, 0.25);
    e.widget.setHistogram(values, 255);
    const auto redRows = [&](double yMax) {
        e.widget.onYAxisMaxValueChanged(yMax);
        e.widget.setEnableEditing(false); // the curve off, only the histogram
        const QImage image = e.widget.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixelColor(150, y) == QColor(255, 0, 0) ? 1 : 0;
        return n;
    };
    const int nFull = redRows(1.0), nHalf = redRows(0.5);
    EXPECT_NEAR(nFull, kH * 0.25, 2);
    EXPECT_NEAR(nHalf, 2 * nFull, 3);
}

TEST(TransferFunctionWidget, Resize_PointsAndHistogramKeepTheirShape)
{
    Editor e({QPointF(0, kH), QPointF(100, 40), QPointF(kW, 0)}, {kBlack, kBlack, kWhite});
    e.widget.setMinimumSize(0, 0);
    e.widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    double values[255];
    for (int i = 0; i < 255; ++i)
        values[i] = i;
    e.widget.setHistogram(values, 255);
    const QPointF bin = e.widget.getHistogram()[200];
    e.widget.resize(kW, kH);
    e.widget.show();
    QApplication::processEvents();
    e.widget.resize(2 * kW, 2 * kH);
    QApplication::processEvents();
    ASSERT_EQ(e.widget.size(), QSize(2 * kW, 2 * kH));
    EXPECT_EQ(e.points_()->points()[1], QPointF(200, 80));
    EXPECT_EQ(e.points_()->locks()[0], HoverPoints::LockToLeft);
    EXPECT_NEAR(e.widget.getHistogram()[200].x(), 2 * bin.x(), 1e-6);
    EXPECT_NEAR(e.widget.getHistogram()[200].y(), 2 * bin.y(), 1e-6);
}

TEST(TransferFunctionWidget, TickLayout_FiniteTicksInsideTheRange)
{
    STickLayout t;
    ASSERT_TRUE(tickLayout(0, 100, 20, t));
    EXPECT_GT(t.dFirst, 0.0); // never the range start: the spacing is measured from it
    EXPECT_GT(t.nTicks, 1);
    EXPECT_LE(t.dFirst + (t.nTicks - 1) * t.dStep, 100.0 + 1e-9);
    EXPECT_NEAR(t.dFraction, t.dFirst / 100.0, 1e-12);
    EXPECT_GE(int(t.dStep / t.dMinorStep), 1);
    EXPECT_FALSE(tickLayout(5, 5, 20, t));
    ASSERT_TRUE(tickLayout(0, 1, 10, t));
    EXPECT_TRUE(std::isfinite(t.dFraction));
    // Painted with tick marks on: labels and grid appear without faults.
    Editor e({QPointF(0, kH), QPointF(kW, 0)}, {kBlack, kWhite});
    e.widget.setShowTickMarks(true);
    e.widget.setTickRange(0, 100);
    const QImage image = e.widget.grab().toImage();
    int nDark = 0;
    for (int x = 0; x < kW; ++x)
        nDark += qGray(image.pixel(x, kH - 5)) < 40 ? 1 : 0;
    EXPECT_GT(nDark, 5);
}

TEST(VolumeColorMap, ColorMapForIndexAndPivots)
{
    const int expected[] = {0, 8, 9, 10, 11, 12, 13, 14, 23, 25, 24, 1, 26};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(int(volumecolormap::colorMapForIndex(i)), expected[i]) << i;
    EXPECT_EQ(int(volumecolormap::colorMapForIndex(13)), 8);
    EXPECT_EQ(int(volumecolormap::colorMapForIndex(-1)), 8);

    std::vector<IL_PALRGB> grays(256);
    for (int i = 0; i < 256; ++i)
        grays[size_t(i)] = IL_PALRGB{static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                     static_cast<unsigned char>(i), 255};
    EXPECT_EQ(volumecolormap::pivotColorIndices(grays.data(), 256), (QVector<int>{0, 255}));
    const auto stops = volumecolormap::pivotStops(grays.data(), 256, false);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].first, 0.0);
    EXPECT_EQ(stops[0].second.alpha(), 0);
    EXPECT_DOUBLE_EQ(stops[1].first, double(255.0f / 256.0f));
    EXPECT_EQ(stops[1].second, QColor(255, 255, 255, 255));
    const auto reversed = volumecolormap::pivotStops(grays.data(), 256, true);
    ASSERT_EQ(reversed.size(), 2);
    EXPECT_EQ(reversed[0].first, 0.0);
    EXPECT_EQ(reversed[0].second, QColor(255, 255, 255, 0));
    EXPECT_EQ(reversed[1].second, QColor(0, 0, 0, 255));

    // Red rising, a run of identical orange, then blue rising: one pivot in the middle of the run
    // (100 + 139) / 2, none at its ends.
    std::vector<IL_PALRGB> table(256);
    for (int i = 0; i < 256; ++i) {
        if (i < 100)
            table[size_t(i)] = IL_PALRGB{static_cast<unsigned char>(i * 255 / 99), 0, 0, 255};
        else if (i < 140)
            table[size_t(i)] = IL_PALRGB{255, 128, 0, 255};
        else
            table[size_t(i)] = IL_PALRGB{0, 0, static_cast<unsigned char>(60 + i - 140), 255};
    }
    EXPECT_EQ(volumecolormap::pivotColorIndices(table.data(), 256), (QVector<int>{0, 119, 255}));
}

TEST(VolumeColorMap, UnitRangesAndLabels)
{
    const float rmin = 0.0f, rmax = 0.05f, air = 0.0f, water = 0.025f;
    auto r = volumecolormap::unitRanges(0, 255, &rmin, &rmax, &air, &water);
    EXPECT_TRUE(r.bAbsorption);
    EXPECT_FLOAT_EQ(r.fAbsorptionMax, 0.05f);
    EXPECT_TRUE(r.bHounsfield);
    EXPECT_NEAR(r.fHounsfieldMin, -1000.0f, 0.01f);
    EXPECT_NEAR(r.fHounsfieldMax, 1000.0f, 0.01f);
    EXPECT_EQ(volumecolormap::rangeLabel(r.fHounsfieldMin), "-1.00e3");
    EXPECT_EQ(volumecolormap::rangeLabel(r.fHounsfieldMax), "1.00e3");
    EXPECT_EQ(volumecolormap::rangeLabel(0.0f), "0.00");
    EXPECT_EQ(volumecolormap::rangeLabel(65535.0f), "6.55e4");
    // No reconstruction range: counts only; max not above min: the counts shifted.
    r = volumecolormap::unitRanges(0, 255, nullptr, nullptr, &air, &water);
    EXPECT_FALSE(r.bAbsorption);
    EXPECT_FALSE(r.bHounsfield);
    const float lo = 10.0f, hi = 5.0f;
    r = volumecolormap::unitRanges(0, 255, &lo, &hi, nullptr, nullptr);
    EXPECT_FLOAT_EQ(r.fAbsorptionMin, 10.0f);
    EXPECT_FLOAT_EQ(r.fAbsorptionMax, 265.0f);
    EXPECT_FALSE(r.bHounsfield);
    // An all-zero volume and equal calibration values stay finite.
    r = volumecolormap::unitRanges(0, 0, &rmin, &rmax, &air, &air);
    EXPECT_TRUE(std::isfinite(r.fAbsorptionMax));
    EXPECT_FALSE(r.bHounsfield);
}

TEST(VolumeColorMap, VolumeHistogram_BinsOverTheVoxelRange)
{
    std::vector<unsigned char> v = {10, 10, 20, 30, 30, 30, 200};
    double bins[255];
    volumecolormap::volumeHistogram(v.data(), v.size(), bins);
    EXPECT_EQ(bins[0], 2);
    EXPECT_EQ(bins[(20 - 10) * 255 / 190], 1);
    EXPECT_EQ(bins[(30 - 10) * 255 / 190], 3);
    EXPECT_EQ(bins[254], 1);
    double total = 0;
    for (double b : bins)
        total += b;
    EXPECT_EQ(total, 7);
    v.assign(9, 77);
    volumecolormap::volumeHistogram(v.data(), v.size(), bins);
    EXPECT_EQ(bins[0], 9);
    volumecolormap::volumeHistogram(nullptr, 0, bins);
    EXPECT_EQ(bins[0], 0);
}

TEST(HistogramViewer, ReferenceCoordinatesLogScaleAndUnits)
{
    CHistogramViewer viewer(nullptr, "Histogram Viewer", Qt::WindowFlags());
    viewer.transferFunctionWidget()->setFixedSize(600, 400);
    viewer.setReferenceDimension(150, 100);
    viewer.setTransferFunction(QPolygonF(QVector<QPointF>{QPointF(0, 100), QPointF(75, 50), QPointF(150, 0)}),
                               {kBlack, kBlack, kWhite},
                               {HoverPoints::LockToLeft, HoverPoints::NoLock, HoverPoints::LockToRight});
    EXPECT_EQ(viewer.transferFunctionWidget()->hoverPoints()->points()[1], QPointF(300, 200));
    QSignalSpy sent(&viewer, &CHistogramViewer::updateTransferFunction);
    drag(viewer.transferFunctionWidget(), QPoint(300, 200), QPoint(300, 100));
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.first().at(0).value<QPolygonF>()[1], QPointF(75, 25));

    double values[255] = {};
    values[0] = 0;
    values[1] = -5;
    values[2] = 1000;
    viewer.setHistogram({}, values, 255);
    QSignalSpy logState(&viewer, &CHistogramViewer::updateLogHistogramStatus);
    viewer.setLogHistogramCB(Qt::Checked);
    ASSERT_EQ(logState.count(), 1);
    const QVector<QPointF> h = viewer.transferFunctionWidget()->getHistogram();
    ASSERT_EQ(h.size(), 255);
    EXPECT_NEAR(h[2].y(), -0.5, 1e-4); // log10(1000) = 3, the largest
    EXPECT_NEAR(h[1].y(), 400 - 0.5, 1e-4);

    QSignalSpy unit(&viewer, &CHistogramViewer::updateMinMaxUnitCB);
    viewer.setTFMinMaxValues(STFMinMaxValues{0, 65535, 0, 1, -1000, 1000});
    viewer.setTFMinMaxUnit({"Counts", "Absorption"}, "Counts");
    EXPECT_EQ(viewer.m_pMinIntensityLabel->text(), "0.00");
    EXPECT_EQ(viewer.m_pMaxIntensityLabel->text(), "6.55e4");
    ASSERT_EQ(unit.count(), 1);
    viewer.setTFMinMaxUnit({"Counts", "Absorption"}, "Hounsfield");
    EXPECT_EQ(unit.last().at(0).toString(), QString());
    EXPECT_EQ(viewer.m_pMaxIntensityLabel->text(), "0.00");
    EXPECT_DOUBLE_EQ(viewer.m_pYAxisMaxDoubleSpinBox->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(viewer.m_pYAxisMaxDoubleSpinBox->maximum(), 1.0);
}

// ---- the palette ------------------------------------------------------------------------------------

namespace {

/// A palette with a loaded 20 × 20 × 8 CT volume whose values rise with the slice, and a GL
/// context current for drawing the node.
struct PaletteFixture {
    gltest::FrameBufferDrawing gl;
    QTemporaryDir data;
    QTemporaryDir seqFolder;
    std::unique_ptr<PaletteSequence> owned;
    CHXSSequenceDataset* sequence = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    QStringList files;
    bool ready = false;

    PaletteFixture()
    {
        gl.begin(64);
        if (!gl.fbo)
            return;
        owned = std::make_unique<PaletteSequence>(QStringLiteral("TFN20250101_SEQ"), seqFolder.path() + QLatin1Char('/'));
        sequence = owned->get();
        files = writeRampSeries(data.path(), 8);
        if (files.isEmpty())
            return;
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence);
        palette->onSequenceChanged(sequence);
        ready = palette->onLoadVolumeData(files, -1, -1);
        // The tests start from the colour table's own ramp, without the air step of the load's
        // auto-fit.
        if (ready)
            palette->m_pClearToolButton->click();
    }
    ~PaletteFixture()
    {
        gl.context.makeCurrent(&gl.surface);
        palette.reset();
        owned.reset(); // the node goes with a context current
        gl.end();
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence); }
    CTransferFunction1DWidget* editor() const { return palette->transferFunctionWidget(); }
    /// The node drawn looking down −z over a window twice its box.
    QImage draw()
    {
        Coord3d lo, hi;
        node()->getBBox(lo, hi);
        const double r = 1.5 * std::max({std::abs(lo.x), std::abs(hi.x), std::abs(lo.y), std::abs(hi.y), 1.0});
        gl.lookDownZ(r, 100);
        glDepthFunc(GL_LEQUAL);
        node()->render(GLenum(GL_RENDER));
        return gl.frame();
    }
    static long brightness(const QImage& image)
    {
        long n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y));
        return n;
    }
};

std::vector<unsigned char> nodeTable(CGLVolume* pNode)
{
    return std::vector<unsigned char>(pNode->getVolumeColorTable(), pNode->getVolumeColorTable() + 1024);
}

} // namespace

TEST(PaletteTransferFunction, LoadedVolume_DefaultRampHistogramAndOpacity)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    CTransferFunction1DWidget* pEditor = f.editor();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->getWidth(), kW);
    EXPECT_EQ(pEditor->getHeight(), kH);
    // "Grays": a ramp from transparent black to opaque white, ends held on the edges.
    const QPolygonF points = pEditor->hoverPoints()->points();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0], QPointF(0, kH));
    EXPECT_EQ(pEditor->hoverPoints()->locks(),
              (QVector<HoverPoints::LockType>{HoverPoints::LockToLeft, HoverPoints::LockToRight}));
    EXPECT_EQ(f.palette->controls()->transferPoints().points, points);
    // A volume loads fully opaque; opacity 40 of 100 is global opacity 102.
    EXPECT_FLOAT_EQ(pEditor->getAlpha(), 255.0f);
    EXPECT_EQ(f.palette->m_pOpacitySlider->value(), 100);
    dragSliderTo(f.palette->m_pOpacitySlider, 40);
    EXPECT_FLOAT_EQ(pEditor->getAlpha(), 102.0f);
    auto table = nodeTable(f.node());
    EXPECT_EQ(table[3], 0);
    EXPECT_NEAR(table[4 * 255 + 3], 101, 2);
    // The histogram: eight slices of equal size, eight filled bins.
    int nFilled = 0;
    for (double b : f.palette->controls()->m_dHistogram)
        nFilled += b > 0 ? 1 : 0;
    EXPECT_EQ(nFilled, 8);
    EXPECT_EQ(pEditor->getHistogram().size(), 255);
    EXPECT_EQ(f.palette->m_pMinMaxUnitCB->currentText(), "Counts");
    EXPECT_EQ(f.palette->m_pMinIntensityLabel->text(), volumecolormap::rangeLabel(f.palette->countsMin()));
    EXPECT_EQ(f.palette->m_pMaxIntensityLabel->text(), volumecolormap::rangeLabel(f.palette->countsMax()));
    EXPECT_GT(f.palette->countsMax(), f.palette->countsMin());
    // The record's flags: a log display does not recompute, the bins stay.
    const QVector<double> bins = f.palette->controls()->m_dHistogram;
    EXPECT_TRUE(f.palette->m_pLogarithmicHistogramCheckBox->isChecked());
    f.palette->m_pLogarithmicHistogramCheckBox->setChecked(false);
    EXPECT_EQ(f.palette->controls()->m_dHistogram, bins);
    EXPECT_FALSE(f.palette->controls()->m_bLogHistogram);
}

TEST(PaletteTransferFunction, DraggingTheEditorsEndPoint_ChangesTheNodesTableAndPicture)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    // Unlit: the picture shows the transfer function's colours alone.
    f.palette->m_pLightingCheckBox->setChecked(false);
    dragSliderTo(f.palette->m_pOpacitySlider, 100);
    f.palette->setResultsModifiedForSequence(false);
    const QImage before = f.draw();
    const long nBefore = PaletteFixture::brightness(before);
    ASSERT_GT(nBefore, 0) << "the volume draws nothing";
    const auto tableBefore = nodeTable(f.node());

    // The opaque end point pulled down to a quarter of the height.
    const QPointF end = f.editor()->hoverPoints()->points().last();
    drag(f.editor(), end.toPoint(), QPoint(kW, kH * 3 / 4));
    EXPECT_EQ(f.editor()->hoverPoints()->points().last(), QPointF(kW, kH * 3 / 4));
    const auto tableAfter = nodeTable(f.node());
    EXPECT_LT(tableAfter[4 * 255 + 3], tableBefore[4 * 255 + 3] / 2);
    EXPECT_EQ(f.palette->controls()->transferPoints().points.last(), QPointF(kW, kH * 3 / 4));
    EXPECT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());
    EXPECT_TRUE(f.palette->controls()->m_bResultsModified);
    const long nAfter = PaletteFixture::brightness(f.draw());
    EXPECT_LT(nAfter, nBefore * 3 / 4) << "the picture did not follow the edit";

    // A point added in the middle, opaque and red: the picture turns red.
    f.palette->m_pColorTableCombo->setCurrentIndex(1); // "Red": the points take red colours
    const auto red = nodeTable(f.node());
    for (int i = 1; i < 256; ++i) {
        ASSERT_EQ(red[size_t(4 * i + 1)], 0) << i;
        ASSERT_EQ(red[size_t(4 * i + 2)], 0) << i;
    }
    EXPECT_EQ(f.palette->controls()->m_nVolumeColorTable, 1);
    EXPECT_EQ(f.editor()->hoverPoints()->points().last(), QPointF(kW, kH * 3 / 4)); // recoloured, not moved
    const QImage redPicture = f.draw();
    EXPECT_GT(qRed(redPicture.pixel(32, 32)), 0);
    EXPECT_EQ(qGreen(redPicture.pixel(32, 32)), 0);

    // Clear: back to the table's default.
    f.palette->m_pClearToolButton->click();
    EXPECT_EQ(f.editor()->hoverPoints()->points().last().y(), 0.0);
}

TEST(PaletteTransferFunction, UnitCombo_OffersTheUnitsTheSequenceRecordSupports)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    EXPECT_EQ(f.palette->getMinMaxUnitCBItems(), QStringList{"Counts"});
    // The CT section of the sequence's record gets the reconstruction range and the calibration.
    CPLSection* pSection = (*f.sequence->getSequenceInfo())[PLConstants::CT_ACQUISITION_SECTION_KEY];
    ASSERT_NE(pSection, nullptr);
    pSection->addKeyValue(QStringLiteral("Reconstructed Volume Min"), QStringLiteral("0"));
    pSection->addKeyValue(QStringLiteral("Reconstructed Volume Max"), QStringLiteral("0.05"));
    pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Air"), QStringLiteral("0"));
    pSection->addKeyValue(QStringLiteral("Hounsfield Calibration Water"), QStringLiteral("0.025"));
    f.palette->controls()->m_dDataMin = 0;
    f.palette->controls()->m_dDataMax = 255;
    f.palette->updateTFMinMaxValues();
    EXPECT_EQ(f.palette->getMinMaxUnitCBItems(), (QStringList{"Counts", "Absorption", "Hounsfield"}));
    EXPECT_EQ(f.palette->m_pMinMaxUnitCB->currentText(), "Hounsfield");
    EXPECT_EQ(f.palette->m_pMinIntensityLabel->text(), "-1.00e3");
    EXPECT_EQ(f.palette->m_pMaxIntensityLabel->text(), "1.00e3");
    f.palette->onSignalUpdateMinMaxUnitCB(QStringLiteral("Furlongs"));
    EXPECT_EQ(f.palette->m_pMinIntensityLabel->text(), "0.00");
    EXPECT_EQ(f.palette->controls()->m_strUnit, QString());
    f.palette->onSignalUpdateMinMaxUnitCB(QStringLiteral("Counts"));
    EXPECT_EQ(f.palette->m_pMaxIntensityLabel->text(), "2.55e2");
}

TEST(PaletteTransferFunction, HistogramWindow_EditsComeBackToThePaletteAndTheNode)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    f.palette->m_pHistogramWindowTB->click();
    CHistogramViewer* pViewer = f.palette->histogramViewer();
    ASSERT_NE(pViewer, nullptr);
    EXPECT_TRUE(pViewer->isVisible());
    EXPECT_EQ(pViewer->referencePoints(), f.editor()->hoverPoints()->points());
    const auto before = nodeTable(f.node());
    // The window's own editor: its right end pulled to the bottom.
    CTransferFunction1DWidget* pBig = pViewer->transferFunctionWidget();
    const QPointF end = pBig->hoverPoints()->points().last();
    drag(pBig, end.toPoint(), QPoint(int(end.x()), pBig->height()));
    EXPECT_NEAR(f.editor()->hoverPoints()->points().last().y(), kH, 1.0);
    EXPECT_LT(nodeTable(f.node())[4 * 255 + 3], before[4 * 255 + 3]);
    pViewer->m_pYAxisMaxDoubleSpinBox->setValue(0.5);
    EXPECT_FLOAT_EQ(f.palette->controls()->m_fHistogramYAxisMax, 0.5f);
    EXPECT_DOUBLE_EQ(f.editor()->yAxisMax(), 0.5);
    pViewer->m_pLogHistogramCB->setChecked(true);
    EXPECT_TRUE(f.palette->m_pLogarithmicHistogramCheckBox->isChecked());
    pViewer->m_pDonePB->click();
    EXPECT_FALSE(pViewer->isVisible());
}

TEST(PaletteTransferFunction, TfnFile_SavedThenOpenedRestoresPointsColoursAndLocks)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    // A shaped transfer function: a point added in the middle.
    mouse(f.editor(), QEvent::MouseButtonPress, QPoint(kW / 2, 50));
    mouse(f.editor(), QEvent::MouseButtonRelease, QPoint(kW / 2, 50));
    const volumetf::TransferPoints shaped = f.palette->controls()->transferPoints();
    ASSERT_EQ(shaped.points.size(), 3);
    const auto shapedTable = nodeTable(f.node());
    const QString path = f.data.filePath(QStringLiteral("shape.tfn"));
    ASSERT_TRUE(f.palette->saveTransferPoints(path));
    const QString text = QString::fromUtf8([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    EXPECT_TRUE(text.contains(QLatin1String("HX.MultiModality.TransferPoints.count")));
    EXPECT_FALSE(text.contains(QLatin1String("HX.MultiModality.Data.Path"))); // the block only

    f.palette->m_pClearToolButton->click();
    ASSERT_EQ(f.palette->controls()->transferPoints().points.size(), 2);
    f.palette->setResultsModifiedForSequence(false);
    // Open through the button, the chooser answered with the file.
    CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return path; });
    f.palette->m_pTransferPointOpenBtn->click();
    CHXSFileDialog::setFileNameInFolderAnswer(nullptr);
    const volumetf::TransferPoints loaded = f.palette->controls()->transferPoints();
    ASSERT_EQ(loaded.points.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(loaded.points[i].x(), shaped.points[i].x(), 1.0) << i;
    EXPECT_EQ(loaded.colors, shaped.colors);
    EXPECT_EQ(loaded.locks, shaped.locks);
    EXPECT_EQ(f.editor()->hoverPoints()->points().size(), 3);
    const auto loadedTable = nodeTable(f.node());
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(int(loadedTable[i]), int(shapedTable[i]), 3) << i;
    EXPECT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());

    // Broken files change nothing: not XML, counts that disagree.
    const QString broken = f.data.filePath(QStringLiteral("broken.tfn"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QString(text).replace(QLatin1String("TransferPoint.colors=\"3\""), QLatin1String("TransferPoint.colors=\"2\"")).toUtf8());
    out.close();
    EXPECT_FALSE(f.palette->loadTransferPointsFile(broken));
    EXPECT_FALSE(f.palette->loadTransferPointsFile(f.files.first()));
    EXPECT_FALSE(f.palette->loadTransferPointsFile(f.data.filePath(QStringLiteral("missing.tfn"))));
    EXPECT_EQ(f.palette->controls()->transferPoints(), loaded);
    // A file that cannot be created answers false.
    EXPECT_FALSE(f.palette->saveTransferPoints(f.data.filePath(QStringLiteral("no/such/folder/x.tfn"))));
}

TEST(PaletteInformationTable, CopyAndExport_HeaderRowsAndQuoting)
{
    PaletteFixture f;
    ASSERT_TRUE(f.ready);
    QTreeWidget* pTable = f.palette->m_pMultiModalityLV;
    pTable->clear();
    auto* pItem = new QTreeWidgetItem(pTable, {QStringLiteral("Spacing"), QStringLiteral("1,5")});
    new QTreeWidgetItem(pTable, {QStringLiteral("Say \"hi\""), QStringLiteral("plain")});
    const QString header = pTable->headerItem()->text(0) + "\t" + pTable->headerItem()->text(1) + "\n";
    const auto trigger = [&](const QString& text) {
        for (QAction* pAction : f.palette->resultsMenu()->actions())
            if (pAction->text() == text)
                pAction->trigger();
    };
    // The menu does nothing while another window is the active one.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    pItem->setSelected(true);
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    pItem->setSelected(false);
    QApplication::setActiveWindow(f.palette.get());
    ASSERT_TRUE(f.palette->isActiveWindow());
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), header); // nothing selected: the header only
    pItem->setSelected(true);
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), header + "Spacing\t\"1,5\"\n");

    struct Case {
        const char* name;
        const char* filter;
        bool csv;
        const char* path;
        const char* sep;
    } cases[] = {
        {"result", " Results File (*.txt)", false, "result.txt", " "},
        {"result", "CSv(*.csv)", false, "result.csv", ","},
        {"result.", " Results File (*.txt)", false, "result.txt", " "},
        {"data.dat", " Results File (*.txt)", false, "data.dat.txt", " "},
        {"table.CSV", " Results File (*.txt)", false, "table.CSV", ","},
        {"result", " Results File CSv(*.csv)", true, "result.csv", ","},
        {"notes.txt", " Results File CSv(*.csv)", true, "notes.txt.csv", ","},
    };
    for (const Case& c : cases) {
        const auto target = CHXVolumeVizPalette::exportTarget(c.name, c.filter, c.csv);
        EXPECT_EQ(target.first, QString(c.path)) << c.name << " " << c.filter;
        EXPECT_EQ(target.second, QString(c.sep)) << c.name << " " << c.filter;
    }

    // Export through the menu, the save dialog answered with a name and the filter chosen: the
    // text filter gives a space-separated ".txt", the CSV filter a comma-separated ".csv", cells
    // quoted by the rules. The folder is kept for the next export.
    struct Export {
        const char* filter;
        const char* suffix;
        const char* sep;
    } exports[] = {{" Results File (*.txt)", ".txt", " "}, {"CSv(*.csv)", ".csv", ","}};
    QDir().mkpath(f.data.filePath(QStringLiteral("out")));
    const QString name = f.data.filePath(QStringLiteral("out/info"));
    for (const Export& e : exports) {
        SCOPED_TRACE(e.filter);
        QString offered;
        CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString& filters, QString* chosen) {
            offered = filters;
            if (chosen)
                *chosen = QString::fromLatin1(e.filter);
            return name;
        });
        trigger(QStringLiteral("Export Results"));
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        EXPECT_EQ(offered, " Results File (*.txt);;CSv(*.csv)");
        QFile written(name + QLatin1String(e.suffix));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the export wrote no file";
        const QString content = QString::fromUtf8(written.readAll());
        const QString sep = QString::fromLatin1(e.sep);
        EXPECT_EQ(content, "\"" + pTable->headerItem()->text(0) + "\"" + sep + "\"" + pTable->headerItem()->text(1)
                               + "\"\nSpacing" + sep + "\"1,5\"\n\"Say \"\"hi\"\"\"" + sep + "plain\n");
    }
    ASSERT_NE(CHXPreference::getSettings(), nullptr);
    EXPECT_EQ(CHXPreference::getSettings()->getLastDataFolder(), f.data.filePath(QStringLiteral("out")));
    ASSERT_TRUE(f.palette->writeMultiModalityResultsToFileFunction(",", f.data.filePath("t.csv")));
    EXPECT_FALSE(f.palette->writeMultiModalityResultsToFileFunction(",", f.data.filePath("none/t.csv")));
}
