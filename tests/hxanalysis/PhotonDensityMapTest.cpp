// The photon density map window on a generated dome-shaped surface: palettes and error maps of a
// load, the painted grid read back from the GL frame buffer, one map with its profiles, the
// thumb wheel, the log scale, and the profile and image exports written and read back.

#include "SequenceFixture.h"
#include "hxtest/EnforcedFileModes.h"
#include "hxtest/FileSizeLimit.h"

#include "hxanalysis/pdmap/CDLView.h"
#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxspinbox/QtThumbWheel.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

/// A dome z = 5 exp(-(x² + y²) / 50) over a 21 × 21 grid from -10 to 10, its triangles facing +z.
std::unique_ptr<C3DMesh> makeDome()
{
    // 21 points from -10 to 10 are 1 apart, and the vertex in row r and column c has index r * 21
    // + c. The top of the dome, at (0, 0), is vertex 220 with z = 5.
    const int n = 21;
    std::vector<float> vecVertices;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = -10.0f + c;
            const float y = -10.0f + r;
            vecVertices.insert(vecVertices.end(), {x, y, 5.0f * std::exp(-(x * x + y * y) / 50.0f)});
        }
    std::vector<unsigned int> vecTriangles;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // a and b are neighbours in a row, d lies above a in the next row. The first cell
            // gives the triangles 0, 1, 22 and 0, 22, 21; both run counter-clockwise seen from +z,
            // which makes them face that way.
            const unsigned int a = unsigned(r * n + c);
            const unsigned int b = a + 1;
            const unsigned int d = a + unsigned(n);
            vecTriangles.insert(vecTriangles.end(), {a, b, d + 1, a, d + 1, d});
        }
    auto pMesh = std::make_unique<C3DMesh>(QStringLiteral("3DMesh"));
    // Both counts are of whole vertices and triangles, not of array elements, hence the divisions
    // by 3: 441 vertices and 800 triangles.
    pMesh->loadData(vecVertices.data(), vecVertices.size() / 3, vecTriangles.data(), vecTriangles.size() / 3,
                    DiffColor{0.6f, 0.6f, 0.6f});
    return pMesh;
}

using Maps = std::vector<std::vector<float> >;

/// Map w: a bright spot at a vertex of its own; simulated = 1.1 × measured.
void makeMaps(const C3DMesh& oMesh, int nMaps, Maps& measured, Maps& simulated)
{
    const unsigned long nVertices = oMesh.getNumOfVertices();
    measured.assign(size_t(nMaps), std::vector<float>(nVertices));
    simulated.assign(size_t(nMaps), std::vector<float>(nVertices));
    for (int w = 0; w < nMaps; ++w) {
        // The spots lie at (-3, 2), (0, 1) and (3, 0) for maps 0, 1 and 2. These are grid points,
        // so the peak of 10 + 100 = 110 is reached exactly at a vertex.
        const double cx = -3.0 + 3.0 * w;
        const double cy = 2.0 - w;
        for (unsigned long k = 0; k < nVertices; ++k) {
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            oMesh.getVertex(k, x, y, z);
            const float f = float(10.0 + 100.0 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 8.0));
            measured[size_t(w)][k] = f;
            // The constant factor makes the error 10 percent at every vertex, and lets the profile
            // test compare the two curves point by point.
            simulated[size_t(w)][k] = 1.1f * f;
        }
    }
}

/// Pixels of the cell (GL coordinates, origin at the bottom) that are neither black nor grey.
int colouredPixels(const QImage& oFrame, const CDLView::SCell& oCell, int nWidth, int nHeight)
{
    int nCount = 0;
    for (int y = oCell.y; y < oCell.y + nHeight; ++y)
        for (int x = oCell.x; x < oCell.x + nWidth; ++x) {
            // GL counts rows from the bottom and QImage from the top, so the row is mirrored
            // before the pixel is read.
            const int iy = oFrame.height() - 1 - y;
            // A cell may reach beyond the grabbed frame; the part outside is not counted.
            if (x < 0 || iy < 0 || x >= oFrame.width() || iy >= oFrame.height())
                continue;
            const QColor c = oFrame.pixelColor(x, iy);
            // Equal red, green and blue means black, white or grey, so background and plain text
            // do not count as a painted map.
            if (!(c.red() == c.green() && c.green() == c.blue()))
                ++nCount;
        }
    return nCount;
}

// Cuts a cell out of the frame. A cell at y = 600 and 200 high in a frame of 900 rows starts at
// image row 900 - 600 - 200 = 100.
QImage cellImage(const QImage& oFrame, const CDLView::SCell& oCell, int nWidth, int nHeight)
{
    return oFrame.copy(oCell.x, oFrame.height() - oCell.y - nHeight, nWidth, nHeight);
}

/// A shown window loaded with three wavelengths of the dome.
struct LoadedWindow {
    LoadedWindow()
    {
        pMesh = makeDome();
        makeMaps(*pMesh, 3, measured, simulated);
        // The palettes hand over a mesh that shows a photon density already.
        pMesh->setPhotonDensityMapping(measured[0].data(), nullptr);
        window.resize(1100, 900);
        window.show();
        // EXPECT and not ASSERT, because the fatal form returns from the function and gtest does
        // not allow that in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.loadWavelengths(pMesh.get(), &measured, &simulated,
                               {QStringLiteral("560nm"), QStringLiteral("620nm"), QStringLiteral("680nm")});
        QApplication::processEvents();
    }
    // Chooses an entry as a user would. setCurrentIndex() does not send activated(), which Qt
    // keeps for choices made by the user, so the signal is sent by hand.
    void choose(int nIndex)
    {
        window.selector()->setCurrentIndex(nIndex);
        emit window.selector()->activated(nIndex);
        QApplication::processEvents();
    }
    QImage frame() { return window.view()->grabFramebuffer(); }

    // The window is given pointers to the mesh and the maps. They are declared before it and are
    // therefore destroyed after it.
    std::unique_ptr<C3DMesh> pMesh;
    Maps measured;
    Maps simulated;
    CDLWindow window;
};

} // namespace

TEST(PhotonDensityMaps, SetPhotonMaps_Table_PalettesAndErrorMaps)
{
    const auto pMesh = makeDome();
    const size_t V = pMesh->getNumOfVertices();
    struct Case {
        const char* what;
        std::vector<std::pair<float, float> > firstValues; // measured, simulated of vertices 0, 1, ...
        // Only the first vertices get values of their own; the rest hold 10 in both maps and so
        // add an error of 0.
        double low, high, errorSpan;
        float error0;
    };
    // Measured and simulated share one range, expected to run from half the smaller minimum to the
    // larger maximum: 2 and 4 give 1, 50 and 60 give 60. The error is 100 * (simulated - measured)
    // / measured, so 10 against 7 is -30 and 10 against 11 is +10, and the larger size, 30, sets
    // the span. A measured value of 0 cannot be divided by and counts as error 0.
    const Case aCases[] = {
        {"minima 2 and 4, maxima 50 and 60", {{2.f, 4.f}, {50.f, 60.f}}, 1.0, 60.0, 100.0, 100.f},
        {"errors from -30 to +10", {{10.f, 7.f}, {10.f, 11.f}}, 3.5, 11.0, 30.0, -30.f},
        {"zero measured value", {{0.f, 5.f}, {20.f, 20.f}}, 0.0, 20.0, 0.0, 0.f},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        Maps measured(1, std::vector<float>(V, 10.f));
        Maps simulated(1, std::vector<float>(V, 10.f));
        for (size_t k = 0; k < c.firstValues.size(); ++k) {
            measured[0][k] = c.firstValues[k].first;
            simulated[0][k] = c.firstValues[k].second;
        }
        CDLView oView;
        oView.setPhotonMaps(pMesh.get(), measured, simulated, nullptr, 0, 0, true);
        ASSERT_TRUE(oView.m_bReady);
        EXPECT_EQ(oView.m_nKinds, 3);
        EXPECT_EQ(oView.m_lstKindNames,
                  QStringList({QStringLiteral("Measured"), QStringLiteral("Simulated"), QStringLiteral("% Error")}));
        // Both kinds must have the same limits, or equal colours would stand for different values
        // in the two rows.
        for (int kind : {0, 1}) {
            EXPECT_DOUBLE_EQ(oView.kindPalette(kind)->GetImageMin(), c.low);
            EXPECT_DOUBLE_EQ(oView.kindPalette(kind)->GetImageMax(), c.high);
            EXPECT_TRUE(oView.kindPalette(kind)->hasColorForBelowMin());
        }
        // The error range is symmetric, so that no error falls in the middle of the colour table
        // whichever sign prevails.
        EXPECT_NEAR(oView.kindPalette(2)->GetImageMin(), -c.errorSpan, 1e-4);
        EXPECT_NEAR(oView.kindPalette(2)->GetImageMax(), c.errorSpan, 1e-4);
        EXPECT_FALSE(oView.kindPalette(2)->hasColorForBelowMin());
        EXPECT_EQ(oView.kindPalette(2)->colorTableType(), HXS_CT_RAINBOW);
        EXPECT_EQ(oView.kindPalette(2)->reversed(), 1);
        // Values are indexed by map first and by vertex second.
        EXPECT_NEAR((*oView.kindValues(2))[0][0], c.error0, 1e-4);
    }
}

TEST(PhotonDensityMaps, SetPhotonMaps_BadInput_NotReady)
{
    const auto pMesh = makeDome();
    Maps measured;
    Maps simulated;
    makeMaps(*pMesh, 2, measured, simulated);
    // One simulated map against two measured ones; the sets have to be equally long.
    Maps shorter(1, measured[0]);
    Maps empty;
    // The same view takes every bad input in turn, and the valid call at the end shows that a
    // refused load does not keep a later one from working.
    CDLView oView;
    oView.setPhotonMaps(nullptr, measured, simulated, nullptr, 0, 1, true);
    EXPECT_FALSE(oView.m_bReady);
    EXPECT_EQ(oView.m_oMesh.getNumOfVertices(), 0u);
    oView.setPhotonMaps(pMesh.get(), measured, shorter, nullptr, 0, 1, true);
    EXPECT_FALSE(oView.m_bReady);
    oView.setPhotonMaps(pMesh.get(), empty, empty, nullptr, 0, 1, true);
    EXPECT_FALSE(oView.m_bReady);
    // The first map lies after the last, so the range is empty although both indices exist.
    oView.setPhotonMaps(pMesh.get(), measured, simulated, nullptr, 1, 0, true);
    EXPECT_FALSE(oView.m_bReady);
    // A map shorter than the mesh reads 0 for the missing vertices instead of reading past it.
    measured[1].resize(10);
    oView.setPhotonMaps(pMesh.get(), measured, simulated, nullptr, 0, 1, true);
    ASSERT_TRUE(oView.m_bReady);
    // Vertex 20 lies past the 10 values kept. It reads as 0 in the measured map, and its error is
    // then 0 by the rule for a measured value of 0.
    EXPECT_EQ((*oView.kindValues(0))[1][20], 0.f);
    EXPECT_EQ((*oView.kindValues(2))[1][20], 0.f);
}

TEST(PhotonDensityMaps, SetRotation_Table_RemainderOf360)
{
    // The remainder keeps the sign of the angle: -370 becomes -10 and not 350, and full turns
    // become 0.
    const struct {
        double in, out;
    } aCases[] = {{370.0, 10.0}, {-370.0, -10.0}, {90.0, 90.0}, {720.0, 0.0}};
    CDLView oView;
    for (const auto& c : aCases) {
        oView.setRotation(c.in, c.in, c.in);
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        oView.getRotation(x, y, z);
        EXPECT_DOUBLE_EQ(x, c.out) << c.in;
        EXPECT_DOUBLE_EQ(y, c.out) << c.in;
        EXPECT_DOUBLE_EQ(z, c.out) << c.in;
    }
}

TEST(PhotonDensityMaps, LoadWavelengths_AllMaps_ThreeByThreeGridPainted)
{
    LoadedWindow w;
    QComboBox* pSelector = w.window.selector();
    // Three wavelengths and, after them, the entry for all of them at index 3.
    ASSERT_EQ(pSelector->count(), 4);
    EXPECT_EQ(pSelector->currentText(), QStringLiteral("All Waves"));
    EXPECT_EQ(w.window.selectorCaption()->text(), QStringLiteral("Wavelength:"));
    EXPECT_FALSE(w.window.horizontalPlot()->isVisible());
    EXPECT_FALSE(w.window.exportDataButton()->isVisible());
    CDLView* pView = w.window.view();
    EXPECT_FALSE(pView->m_bSideBySide);
    EXPECT_EQ(pView->m_lstMapNames.size(), 3);

    const QImage oFrame = w.frame();
    const QList<CDLView::SCell> lstCells = pView->cells();
    // Three kinds times three maps. The list goes through the kinds of one map before the next map
    // begins, so cells 0 and 3 are the same kind in two neighbouring columns.
    ASSERT_EQ(lstCells.size(), 9);
    for (const CDLView::SCell& oCell : lstCells)
        EXPECT_GT(colouredPixels(oFrame, oCell, pView->m_nCellWidth, pView->m_nCellHeight), 200)
            << "kind " << oCell.nKind << " map " << oCell.nMap;
    // Rows are kinds, columns maps: the three map cells of one row sit side by side.
    EXPECT_EQ(lstCells.at(0).y, lstCells.at(3).y);
    EXPECT_LT(lstCells.at(0).x, lstCells.at(3).x);
    // In GL coordinates a larger y is higher up, so kind 0 is drawn above kind 1.
    EXPECT_GT(lstCells.at(0).y, lstCells.at(1).y);
    // The colour bars on the left of each row are painted too.
    EXPECT_GT(colouredPixels(oFrame, CDLView::SCell{5, lstCells.at(0).y, 0, 0}, 30, pView->m_nCellHeight), 100);
}

TEST(PhotonDensityMaps, ChooseOneMap_SideBySideWithProfilesThroughBrightestVertex)
{
    LoadedWindow w;
    w.choose(1);
    CDLView* pView = w.window.view();
    EXPECT_TRUE(pView->m_bSideBySide);
    EXPECT_TRUE(pView->m_bLineProfileOn);
    EXPECT_EQ(pView->m_nFirstMap, 1);
    // One chosen map leaves its three kinds, now next to each other.
    EXPECT_EQ(pView->cells().size(), 3);
    EXPECT_TRUE(w.window.horizontalPlot()->isVisible());
    EXPECT_TRUE(w.window.exportDataButton()->isVisible());

    // Map 1's spot is at (0, 1): the lines cross there.
    EXPECT_NEAR(pView->m_fVertLinePos, 0.5, 1e-6);
    EXPECT_NEAR(pView->m_fHorzLinePos, 11.0 / 20.0, 1e-6);
    // The horizontal line is labelled with its y and the vertical line with its x, in mesh units
    // and not as fractions.
    EXPECT_EQ(w.window.horizontalValueLabel()->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.window.verticalValueLabel()->text(), QStringLiteral("0.0"));

    for (CHXSGLXYPlot1* pPlot : {w.window.horizontalPlot(), w.window.verticalPlot()}) {
        QStringList lstLines = pPlot->getNamesOfPlots();
        // Sorted because the order in which a plot names its curves does not matter here.
        lstLines.sort();
        EXPECT_EQ(lstLines, QStringList({QStringLiteral("Measured"), QStringLiteral("Simulated")}));
    }
    // The last profile (vertical) holds the simulated values 1.1 times the measured ones, peaking
    // at the spot.
    ASSERT_GT(w.window.profileCount(), 5u);
    double dPeak = 0.0;
    for (unsigned long k = 0; k < w.window.profileCount(); ++k) {
        // The tolerance grows with the value, since the maps are stored as floats and 1.1 is not
        // exact in binary.
        EXPECT_NEAR(w.window.simulatedProfile()[k], 1.1 * w.window.measuredProfile()[k],
                    1e-4 * w.window.measuredProfile()[k]);
        dPeak = std::max(dPeak, w.window.measuredProfile()[k]);
    }
    // The line passes through the spot, whose top is 110; the margin allows for profile points
    // that do not hit the vertex exactly.
    EXPECT_NEAR(dPeak, 110.0, 0.5);

    const QImage oFrame = w.frame();
    for (const CDLView::SCell& oCell : pView->cells())
        EXPECT_GT(colouredPixels(oFrame, oCell, pView->m_nCellWidth, pView->m_nCellHeight), 200) << oCell.nKind;

    // Back to all maps: plots hidden and cleared.
    w.choose(3);
    EXPECT_FALSE(w.window.horizontalPlot()->isVisible());
    EXPECT_TRUE(w.window.horizontalPlot()->getNamesOfPlots().isEmpty());
    EXPECT_EQ(pView->cells().size(), 9);
}

TEST(PhotonDensityMaps, ThumbWheel_OneMap_ProfilesAcrossTurnedMesh)
{
    LoadedWindow w;
    w.choose(0);
    // Copied out, because the window offers only a pointer to its current profile and the wheel is
    // about to make a new one.
    std::vector<double> vecBefore(w.window.measuredProfile(), w.window.measuredProfile() + w.window.profileCount());
    w.window.thumbWheel()->setValue(30);
    QApplication::processEvents();
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    w.window.view()->getRotation(x, y, z);
    // The wheel's value is the angle about the y axis in degrees.
    EXPECT_DOUBLE_EQ(y, 30.0);
    std::vector<double> vecAfter(w.window.measuredProfile(), w.window.measuredProfile() + w.window.profileCount());
    EXPECT_NE(vecBefore, vecAfter);
    w.window.thumbWheel()->setValue(0);
    QApplication::processEvents();
    std::vector<double> vecAgain(w.window.measuredProfile(), w.window.measuredProfile() + w.window.profileCount());
    // Exact equality is intended: turning back to 0 has to give the very same numbers, so no
    // rounding may build up from one turn to the next.
    EXPECT_EQ(vecBefore, vecAgain);
}

TEST(PhotonDensityMaps, LogScale_ChangesMeasuredAndSimulatedNotError)
{
    LoadedWindow w;
    CDLView* pView = w.window.view();
    const QImage oLinear = w.frame();
    w.window.logScaleBox()->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(pView->kindPalette(0)->logScale(), 1);
    // Errors can be zero or negative, where a logarithm has no value, so their palette stays
    // linear.
    EXPECT_EQ(pView->kindPalette(2)->logScale(), 0);
    const QImage oLog = w.frame();
    for (const CDLView::SCell& oCell : pView->cells()) {
        const bool bSame = cellImage(oLinear, oCell, pView->m_nCellWidth, pView->m_nCellHeight)
                           == cellImage(oLog, oCell, pView->m_nCellWidth, pView->m_nCellHeight);
        // Works both ways: an error cell must not change by a single pixel, and a measured or
        // simulated cell must change.
        EXPECT_EQ(bSame, oCell.nKind == CDLView::KIND_ERROR) << "kind " << oCell.nKind << " map " << oCell.nMap;
    }
}

TEST(PhotonDensityMaps, ProfileLinePress_InsideCell_LinesCrossAtPoint)
{
    LoadedWindow w;
    w.choose(1);
    CDLView* pView = w.window.view();
    // The picture is not used; the call makes the view paint its new side-by-side layout before a
    // cell of it is examined.
    w.frame();
    const CDLView::SCell oCell = pView->cells().at(0);
    // The window point of the lines' crossing in the first cell, from the cell's projection.
    Coord3d oMin;
    Coord3d oMax;
    pView->getBBox(oMin, oMax);
    // setupView() works on the GL state, so the view's context has to be current around it. It is
    // called for the first cell to have that cell's viewport recorded.
    pView->makeCurrent();
    pView->setupView(oCell.x, oCell.y, pView->m_nCellWidth, pView->m_nCellHeight);
    const int* anViewport = Singleton::getInstance()->getGlViewPortData();
    pView->doneCurrent();
    // Turns a mesh position into a widget point: the fraction of the bounding box is scaled to the
    // viewport, then y is mirrored because Qt counts from the top. With a viewport starting at y =
    // 600 and 200 high, a fraction of 0.25 gives 650, which in a view 900 high is widget row 250.
    auto toWindow = [&](double wx, double wy) {
        const double px = anViewport[0] + (wx - oMin.x) / (oMax.x - oMin.x) * anViewport[2];
        const double py = anViewport[1] + (wy - oMin.y) / (oMax.y - oMin.y) * anViewport[3];
        return QPoint(int(std::lround(px)), int(std::lround(pView->height() - py)));
    };
    const double dCrossX = oMin.x + pView->m_fVertLinePos * (oMax.x - oMin.x);
    int nSignals = 0;
    QObject::connect(pView, &CDLView::updateProfileData, [&nSignals](bool) { ++nSignals; });

    // Pressing on the vertical line away from the crossing moves both lines to the point.
    const double dTargetY = oMin.y + 0.25 * (oMax.y - oMin.y);
    // The target is at a quarter of the height, well away from the crossing at 11/20, so only the
    // vertical line is within reach of the press.
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, toWindow(dCrossX, dTargetY));
    // 2 marks the vertical line, 1 the horizontal one and 0 none; releasing the button returns to
    // 0.
    EXPECT_EQ(pView->m_nSelectedLine, 2);
    // A point is rounded to whole pixels, so the position can only be met approximately.
    EXPECT_NEAR(pView->m_fHorzLinePos, 0.25, 0.05);
    // A single press moves two lines and announces the profiles twice.
    EXPECT_EQ(nSignals, 2);
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, toWindow(dCrossX, dTargetY));
    EXPECT_EQ(pView->m_nSelectedLine, 0);

    // At the crossing the horizontal line wins.
    const double dNewCrossY = oMin.y + pView->m_fHorzLinePos * (oMax.y - oMin.y);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, toWindow(dCrossX, dNewCrossY));
    EXPECT_EQ(pView->m_nSelectedLine, 1);
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, toWindow(dCrossX, dNewCrossY));
    EXPECT_NEAR(oMin.y + pView->m_fHorzLinePos * (oMax.y - oMin.y), dNewCrossY, 0.05 * (oMax.y - oMin.y));
    EXPECT_NEAR(oMin.x + pView->m_fVertLinePos * (oMax.x - oMin.x), dCrossX, 0.05 * (oMax.x - oMin.x));
}

namespace {

/// Answers the save dialogs with the given names in turn (then with nothing) under \a strFilter.
struct SaveAnswers {
    SaveAnswers(QStringList lstNames, QString strFilter) : m_lstNames(std::move(lstNames))
    {
        // The handler is global to the file dialog and keeps a pointer to this object, so the
        // object must stay where it was made for as long as the handler is set.
        CHXSFileDialog::setSaveFileAnswer([this, strFilter](const QString&, const QString& filter, QString* pSelected) {
            // One entry is added for each dialog, so the length of this list tells how often a
            // name was asked for.
            m_lstFilters << filter;
            // A caller that does not ask for the chosen filter passes null.
            if (pSelected)
                *pSelected = strFilter;
            // An empty name is what a cancelled dialog returns. Once the names are used up, it
            // ends an export that would otherwise go on asking.
            return m_lstNames.isEmpty() ? QString() : m_lstNames.takeFirst();
        });
    }
    // Without this, a later save dialog would call into a destroyed object.
    ~SaveAnswers() { CHXSFileDialog::setSaveFileAnswer(nullptr); }
    QStringList m_lstNames;
    QStringList m_lstFilters;
};

} // namespace

TEST(PhotonDensityMaps, ExportGraphics_Table_NameCompletedAndImageWritten)
{
    LoadedWindow w;
    QTemporaryDir oDir;
    // An extension that is not known, such as dat, is kept as part of the name and the filter's is
    // added. A known one wins over the filter, so view.bmp stays as it is under the JPEG filter. A
    // final dot is completed, not doubled. The last name has 181 + 4 = 185 characters and is still
    // accepted.
    const struct {
        QString typed;
        const char* filter;
        QString written;
    } aCases[] = {
        {QStringLiteral("map.dat"), "PNG Image (*.png)", QStringLiteral("map.dat.png")},
        {QStringLiteral("view.bmp"), "JPEG Image (*.jpg)", QStringLiteral("view.bmp")},
        {QStringLiteral("shot."), "Bitmap Image (*.bmp)", QStringLiteral("shot.bmp")},
        {QString(181, QLatin1Char('a')) + QStringLiteral(".png"), "PNG Image (*.png)",
         QString(181, QLatin1Char('a')) + QStringLiteral(".png")},
    };
    const QImage oPicture = w.window.getPrintImage();
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        SaveAnswers oAnswers({oDir.filePath(c.typed)}, QLatin1String(c.filter));
        w.window.onExportGraphics();
        EXPECT_EQ(w.window.lastExportStatus(), HXS_NO_PROBLEM);
        const QImage oRead(oDir.filePath(c.written));
        // The file is read back through Qt, so a missing or damaged image fails here and not only
        // an error status.
        ASSERT_FALSE(oRead.isNull());
        EXPECT_EQ(oRead.size(), oPicture.size());
    }
    // In the all-maps state the picture is the selector row above the view.
    EXPECT_EQ(oPicture.width(), w.window.view()->grabFramebuffer().width());
    // The plots are hidden in this state and add nothing to the height.
    EXPECT_EQ(oPicture.height(), w.window.selector()->grab().height() + w.window.view()->grabFramebuffer().height());
}

TEST(PhotonDensityMaps, ExportGraphics_NameTooLong_MessageThenAskedAgain)
{
    LoadedWindow w;
    QTemporaryDir oDir;
    // 182 + 4 = 186 characters, one more than the longest name accepted in the table above.
    const QString strLong = QString(182, QLatin1Char('b')) + QStringLiteral(".png");
    SaveAnswers oAnswers({oDir.filePath(strLong), oDir.filePath(QStringLiteral("short.png"))},
                         QStringLiteral("PNG Image (*.png)"));
    hxtest::ModalBoxCloser oCloser(QMessageBox::Ok);
    w.window.onExportGraphics();
    ASSERT_EQ(oCloser.texts().size(), 1);
    EXPECT_TRUE(oCloser.texts().at(0).contains(QStringLiteral("is too long. Enter a shorter path")));
    // The first name is refused and the second is taken from a new dialog, all within one call of
    // the export.
    EXPECT_EQ(oAnswers.m_lstFilters.size(), 2);
    EXPECT_FALSE(QFile::exists(oDir.filePath(strLong)));
    EXPECT_TRUE(QFile::exists(oDir.filePath(QStringLiteral("short.png"))));
}

TEST(PhotonDensityMaps, ExportGraphics_ExistingFile_NoAsksAgainYesReplaces)
{
    LoadedWindow w;
    QTemporaryDir oDir;
    const QString strName = oDir.filePath(QStringLiteral("old.png"));
    {
        QFile oFile(strName);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        // Three letters that no image reader accepts, so a null QImage below means that the old
        // content is still there.
        oFile.write("old");
    }
    {
        SaveAnswers oAnswers({strName}, QStringLiteral("PNG Image (*.png)"));
        hxtest::ModalBoxCloser oCloser(QMessageBox::No);
        w.window.onExportGraphics();
        // Answering No brings the dialog back; the second time it gets no name, which ends the
        // export.
        EXPECT_EQ(oAnswers.m_lstFilters.size(), 2);
        EXPECT_TRUE(QImage(strName).isNull());
    }
    {
        SaveAnswers oAnswers({strName}, QStringLiteral("PNG Image (*.png)"));
        hxtest::ModalBoxCloser oCloser(QMessageBox::Yes);
        w.window.onExportGraphics();
        EXPECT_FALSE(QImage(strName).isNull());
    }
}

TEST(PhotonDensityMaps, ExportGraphics_Failures_StatusShownNothingWritten)
{
    LoadedWindow w;
    QTemporaryDir oDir;
    {
        // A folder that does not exist: Qt's image writer fails the save and the window says so.
        SaveAnswers oAnswers({oDir.filePath(QStringLiteral("missing/map.png"))}, QStringLiteral("PNG Image (*.png)"));
        hxtest::ModalBoxCloser oCloser;
        w.window.onExportGraphics();
        // The status is kept besides the message shown, and each failure must bring exactly one
        // message.
        EXPECT_EQ(w.window.lastExportStatus(), HXS_WRITE_FAILED);
        EXPECT_EQ(oCloser.texts().size(), 1);
    }
    // A metafile name keeps its extension: the image writer makes no metafile and says so.
    for (const char* name : {"map.emf", "map.wmf"}) {
        // Both extensions count as known, so the png of the filter is not added. The export has to
        // fail instead of writing another format under a changed name.
        SaveAnswers oAnswers({oDir.filePath(QLatin1String(name))}, QStringLiteral("PNG Image (*.png)"));
        hxtest::ModalBoxCloser oCloser;
        w.window.onExportGraphics();
        EXPECT_EQ(w.window.lastExportStatus(), HXS_INVALID_ARGUMENT) << name;
        EXPECT_EQ(oCloser.texts().size(), 1) << name;
        EXPECT_FALSE(QFile::exists(oDir.filePath(QLatin1String(name)))) << name;
        EXPECT_FALSE(QFile::exists(oDir.filePath(QLatin1String(name) + QStringLiteral(".png")))) << name;
    }
    {
        // A PNG signature and header chunk alone take 33 bytes, so no complete image fits in 16.
        hxtest::FileSizeLimit oLimit(16);
        if (!oLimit.active())
            GTEST_SKIP() << "the file-size limit cannot be set";
        SaveAnswers oAnswers({oDir.filePath(QStringLiteral("full.png"))}, QStringLiteral("PNG Image (*.png)"));
        hxtest::ModalBoxCloser oCloser;
        w.window.onExportGraphics();
        EXPECT_NE(w.window.lastExportStatus(), HXS_NO_PROBLEM);
        EXPECT_EQ(oCloser.texts().size(), 1);
    }
    // Checked after the limit has been lifted with the end of the block: a save that broke off
    // must leave no partial file behind.
    EXPECT_FALSE(QFile::exists(oDir.filePath(QStringLiteral("full.png"))));
}

TEST(PhotonDensityMaps, SelectedFilterAndKnownExtension_Table)
{
    // The extension is taken from the pattern in parentheses and not from the words before it, and
    // lower case in the description makes no difference. Without a pattern the result is empty.
    const struct {
        const char* filter;
        const char* ext;
    } aFilters[] = {{"Bitmap Image (*.bmp)", "bmp"},
                    {"jpeg image (*.jpg)", "jpg"},
                    {"PNG Image (*.png)", "png"},
                    {"Windows Metafile Format (*.wmf)", "wmf"},
                    {"Enhanced Metafile Format (*.emf)", "emf"},
                    {"Postscript Enhanced Metafile (*.eps)", "eps"},
                    {"Tagged Image File Format (*.tif)", "tif"},
                    {"PNG Image", nullptr}};
    for (const auto& c : aFilters)
        EXPECT_EQ(CDLWindow::getSelectedFilter(QLatin1String(c.filter)), c.ext ? QLatin1String(c.ext) : QString())
            << c.filter;
    // Upper and lower case are treated alike.
    for (const char* ext : {"bmp", "JPG", "png", "eps", "emf", "WMF", "tif", "tiff"})
        EXPECT_TRUE(CDLWindow::isKnownExtension(QLatin1String(ext))) << ext;
    // Only the short form jpg is known; jpeg is not, and neither is an empty extension.
    for (const char* ext : {"dat", "jpeg", ""})
        EXPECT_FALSE(CDLWindow::isKnownExtension(QLatin1String(ext))) << ext;
}

TEST(PhotonDensityMaps, ProfileExport_Table_SeparatorsAndNames)
{
    LoadedWindow w;
    // Profiles exist only while a single map is shown, so one is chosen before the export.
    w.choose(1);
    QTemporaryDir oDir;
    // The separator follows the extension of the written name, not the filter: other.txt gets
    // spaces even under the csv filter, while a name without an extension takes the filter's csv
    // and with it commas.
    const struct {
        const char* typed;
        const char* filter;
        const char* written;
        const char* header;
    } aCases[] = {
        {"profile", "Line Profile File (*.csv)", "profile.csv", "X Values,Y Values"},
        {"other.txt", "Line Profile File (*.csv)", "other.txt", "X Values Y Values"},
        {"dot.", "Text (*.txt)", "dot.txt", "X Values Y Values"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.typed);
        SaveAnswers oAnswers({oDir.filePath(QLatin1String(c.typed))}, QLatin1String(c.filter));
        w.window.onProfileExportButtonClicked();
        EXPECT_EQ(w.window.lastExportStatus(), HXS_NO_PROBLEM);
        // The button has to be usable again after an export.
        EXPECT_TRUE(w.window.exportDataButton()->isEnabled());
        QFile oFile(oDir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        const QString strText = QString::fromLatin1(oFile.readAll());
        // Two directions with two curves each make four blocks, and each block has its own header.
        EXPECT_EQ(strText.count(QLatin1String(c.header)), 4);
        EXPECT_TRUE(strText.contains(QStringLiteral("Horizontal Profile: Measured")));
        EXPECT_TRUE(strText.contains(QStringLiteral("Vertical Profile: Simulated")));
        EXPECT_LT(strText.indexOf(QStringLiteral("Horizontal Profile")), strText.indexOf(QStringLiteral("Vertical Profile")));
    }
}

TEST(PhotonDensityMaps, ProfileExport_WriteFails_ErrorAndOldFileKept)
{
    LoadedWindow w;
    w.choose(1);
    QTemporaryDir oDir;
    const QString strName = oDir.filePath(QStringLiteral("kept.csv"));
    {
        QFile oFile(strName);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write("old");
    }
    // Set only after the old file has been written. 64 bytes are too few for four blocks of
    // profile data, so the write breaks off part of the way.
    hxtest::FileSizeLimit oLimit(64);
    if (!oLimit.active())
        GTEST_SKIP() << "the file-size limit cannot be set";
    SaveAnswers oAnswers({strName}, QStringLiteral("Line Profile File (*.csv)"));
    // Yes answers the question about replacing the file, so the export goes on to the write that
    // fails.
    hxtest::ModalBoxCloser oCloser(QMessageBox::Yes);
    w.window.onProfileExportButtonClicked();
    EXPECT_EQ(w.window.lastExportStatus(), HXS_WRITE_FAILED);
    // The first box is that question and the second reports the failure; the check is fatal
    // because the next line reads entry 1.
    ASSERT_EQ(oCloser.texts().size(), 2);
    EXPECT_EQ(oCloser.texts().at(1), QStringLiteral("Writing failed! Check for write permissions or disk space."));
    QFile oFile(strName);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    // The old content has to survive a replacement that was agreed to but could not be completed.
    EXPECT_EQ(oFile.readAll(), QByteArray("old"));
}

TEST(PhotonDensityMaps, ProfileExport_NewFileThatCannotBeWritten_WritingFailedSaid)
{
    LoadedWindow w;
    w.choose(1);
    QTemporaryDir oDir;
    // A folder that does not exist, and one that takes no new file.
    const QString strLocked = oDir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(strLocked));
    // Reading and entering stay allowed; without the write permission no new file can be made in
    // the folder.
    ASSERT_TRUE(QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        // The mode holds also when the test runs as root.
        hxtest::EnforcedFileModes oModes;
        // Makes sure that the mode is really in force, as the second name would otherwise be
        // written without trouble.
        ASSERT_FALSE(QFileInfo(strLocked).isWritable());
        for (const QString& strName :
             {oDir.filePath(QStringLiteral("missing/profile.csv")), strLocked + QStringLiteral("/profile.csv")}) {
            SCOPED_TRACE(strName.toStdString());
            SaveAnswers oAnswers({strName}, QStringLiteral("Line Profile File (*.csv)"));
            hxtest::ModalBoxCloser oCloser;
            w.window.onProfileExportButtonClicked();
            EXPECT_NE(w.window.lastExportStatus(), HXS_NO_PROBLEM);
            // The whole list is compared: there is no question about replacing, since neither file
            // exists, and the failure is reported once.
            EXPECT_EQ(oCloser.texts(), QStringList{QStringLiteral("Writing failed! Check for write permissions or disk space.")});
            EXPECT_FALSE(QFile::exists(strName));
            EXPECT_TRUE(w.window.exportDataButton()->isEnabled());
        }
    }
    // Write permission is given back so that the temporary folder can be cleared away with all it
    // holds.
    QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(PhotonDensityMaps, LoadSources_CrossHairsScaledByMeshAndMissingNameGivesNone)
{
    const auto pMesh = makeDome();
    Maps measured;
    Maps simulated;
    makeMaps(*pMesh, 2, measured, simulated);
    CDLWindow oWindow;
    // The points are fractions of the mesh's size, 20 in both directions. Spot B has an x but no
    // entry among the y values.
    oWindow.setTransIllumXPts({{QStringLiteral("Spot A"), {0.25f, -0.1f}}, {QStringLiteral("Spot B"), {0.5f}}});
    oWindow.setTransIllumYPts({{QStringLiteral("Spot A"), {0.5f, 0.2f}}});
    oWindow.loadSources(pMesh.get(), &measured, &simulated, {QStringLiteral("Spot A"), QStringLiteral("Spot B")},
                        HXS_UNIT_EFFICIENCY);
    // Index 2 follows the two sources; for sources the last entry and the caption are worded
    // differently than for wavelengths.
    EXPECT_EQ(oWindow.selector()->itemText(2), QStringLiteral("All Images"));
    EXPECT_EQ(oWindow.selectorCaption()->text(), QStringLiteral("Image sources:"));
    EXPECT_EQ(oWindow.view()->m_eDisplayUnit, HXS_UNIT_EFFICIENCY);
    oWindow.updateTranIllumCrossHairPos(pMesh.get(), 0);
    // x is scaled by 20, so 0.25 becomes 5 and -0.1 becomes -2. y also changes its sign: 0.5
    // becomes -10 and 0.2 becomes -4.
    EXPECT_EQ(oWindow.view()->m_lstCrossHairX, QList<float>({5.0f, -2.0f}));
    EXPECT_EQ(oWindow.view()->m_lstCrossHairY, QList<float>({-10.0f, -4.0f}));
    oWindow.updateTranIllumCrossHairPos(pMesh.get(), 1);
    // A name that is missing from one of the two tables clears both lists, so the cross hairs of
    // the source shown before do not stay.
    EXPECT_TRUE(oWindow.view()->m_lstCrossHairX.isEmpty());
    EXPECT_TRUE(oWindow.view()->m_lstCrossHairY.isEmpty());

    // Unequal sets: nothing is shown.
    Maps fewer(1, measured[0]);
    CDLWindow oOther;
    oOther.loadSources(pMesh.get(), &fewer, &simulated, {QStringLiteral("Spot A")});
    // Not even the selector is filled when the sets differ in length, so there is nothing to
    // choose that has no map.
    EXPECT_EQ(oOther.selector()->count(), 0);
    EXPECT_FALSE(oOther.view()->m_bReady);
}

TEST(PhotonDensityMaps, ProfilePlots_Table_YAxisLabelByDisplayUnit)
{
    const auto pMesh = makeDome();
    Maps measured;
    Maps simulated;
    makeMaps(*pMesh, 2, measured, simulated);
    pMesh->setPhotonDensityMapping(measured[0].data(), nullptr);
    // The last unit has no axis text of its own, so the title set beforehand must still be there.
    const struct {
        EDISPLAYUNIT unit;
        QString label;
    } aCases[] = {{HXS_UNIT_RADIANCE, QString::fromUtf8("Photon density (photons/mm\u00b3)")},
                  {HXS_UNIT_EFFICIENCY, QStringLiteral("NTF Efficiency")},
                  {HXS_UNIT_RADIANT_EFFICIENCY, QStringLiteral("left as it was")}};
    for (const auto& c : aCases) {
        // A new window for each unit, so that no title is carried over from the case before.
        CDLWindow oWindow;
        oWindow.horizontalPlot()->setYAxisTitle(QStringLiteral("left as it was"));
        oWindow.loadSources(pMesh.get(), &measured, &simulated, {QStringLiteral("A"), QStringLiteral("B")}, c.unit);
        oWindow.selector()->setCurrentIndex(1);
        // Sent by hand because setCurrentIndex() alone does not count as a user's choice; choosing
        // a single source is what fills and labels the plots.
        emit oWindow.selector()->activated(1);
        EXPECT_EQ(oWindow.horizontalPlot()->yAxisTitle(), c.label) << int(c.unit);
        EXPECT_EQ(oWindow.horizontalPlot()->xAxisTitle(), QStringLiteral("Position (mm)"));
        // The window is never shown here, yet the profiles must be worked out all the same.
        EXPECT_GT(oWindow.profileCount(), 0u);
    }
}
