// The texts of the unmixed pictures' colour scale as the user sees them: the console shown as the
// sequence window's "Unmixing" tab at the size the program gives the window and narrower, the
// "Individual Scale" box clicked, the view drawn and read back. With the common scale the unit
// text and the "Color Scale" box stand whole inside the view, below the bar and apart from each
// other, in every unit; with the individual scale no colour-scale text is drawn anywhere. The
// spectrum plot beside the pictures shows its y axis in whole numbers at every window size.

#include "UnmixingFixture.h"

#include "windows/CHXSDistributionView.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "gl/GlTestSupport.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScreen>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <string>

using namespace QtCharts;
using namespace hxunmixtest;

namespace {

/// The size the program gives a sequence window on a fresh account: 60 % of the screen each way.
QSize programWindowSize()
{
    const QSize oScreen = QGuiApplication::primaryScreen()->size();
    return QSize(oScreen.width() * 60 / 100, oScreen.height() * 60 / 100);
}

/// The window sizes tried: the program's, narrower in steps down to where the view has no room
/// for a colour bar (the last step gives the view the 250 pixels a bar needs), and lower.
/// \a nFrame is how much wider the window is than the view.
QList<QSize> windowSizes(int nFrame)
{
    const QSize oDefault = programWindowSize();
    QList<QSize> lst{oDefault};
    for (int w = oDefault.width() - 40; w > 250 + nFrame; w -= 40)
        lst << QSize(w, oDefault.height());
    lst << QSize(250 + nFrame, oDefault.height()) << QSize(249 + nFrame, oDefault.height());
    lst << QSize(oDefault.width(), 480) << QSize(620, 480);
    return lst;
}

/// The rectangle of the view (window pixels, y from the top) spanned by an object-space rectangle.
QRect windowRect(CHXSMultiImageView* pView, double x, double y, double w, double h)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    pView->convertObjectToWindowCoords(x, y, x1, y1);
    pView->convertObjectToWindowCoords(x + w, y + h, x2, y2);
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

/// Where the unit texts are drawn (window pixels): each text's line from its ascent to its
/// descent, as wide as its advance, from the unit tag's left edge.
QList<QPair<QString, QRect>> unitTextRects(CHXSDistributionView* pView, const CHXSTextTag& oUnitTag)
{
    const QFontMetrics oMetrics(pView->getLabelFont());
    int x = 0, y = 0;
    pView->convertObjectToWindowCoords(oUnitTag.m_dX, oUnitTag.m_dY, x, y);
    const QStringList lstTexts = CHXSDistributionView::unitTexts(pView->m_eDisplayUnit, pView->m_bNTF);
    // The baselines in lines of the font below the tag's lower edge: the title, then the unit's
    // lines (radiance one, radiant efficiency the unit, its rule, the brackets and the divisor).
    QVector<double> vBaselines{0.5};
    if (pView->m_eDisplayUnit == 1)
        vBaselines << 1.5;
    else if (pView->m_eDisplayUnit == 2)
        vBaselines << 1.5 << 1.5 + (pView->m_bNTF ? 0.1 : 0.15) << 2.0 << 2.5;
    EXPECT_EQ(lstTexts.size(), vBaselines.size());
    QList<QPair<QString, QRect>> lst;
    for (int i = 0; i < lstTexts.size() && i < vBaselines.size(); ++i) {
        const int nBaseline = y + oUnitTag.m_nHeight + static_cast<int>(vBaselines.at(i) * oMetrics.height());
        lst.append({lstTexts.at(i), QRect(x, nBaseline - oMetrics.ascent(), oMetrics.horizontalAdvance(lstTexts.at(i)),
                                          oMetrics.ascent() + oMetrics.descent())});
    }
    return lst;
}

std::string describe(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ") to (" + std::to_string(r.right()) + ", "
           + std::to_string(r.bottom()) + ")";
}

/// Whether a pixel differs from the view's background (text, a frame, a picture, the bar).
bool inked(const QImage& oFrame, int x, int y, const QColor& oBackground)
{
    return hxgltest::colourDistance(oFrame.pixelColor(x, y), oBackground) > 40;
}

/// The console's view of \a oData after a Library unmixing, shown in the sequence window's
/// "Unmixing" tab at the size the program gives the window.
struct ShownConsole {
    void show(OpenedSpectral& oData)
    {
        runLibraryWithTrueSpectra(oData);
        if (::testing::Test::HasFatalFailure())
            return;
        pWindow = oData.window();
        pWindow->resize(programWindowSize());
        ASSERT_TRUE(hxgltest::showAndWait(*pWindow));
        ASSERT_TRUE(oData.engine()->updateUIWithUnmixingResults(true));
        pConsole = oData.engine()->getConsoleWnd();
        pView = pConsole->getMultiImageView();
        ASSERT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Unmixing"));
        for (QCheckBox* pBox : pWindow->findChildren<QCheckBox*>())
            if (pBox->text() == QLatin1String("Individual Scale"))
                pIndividual = pBox;
        ASSERT_NE(pIndividual, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isVisible() && pIndividual->isVisible(); }, 5000));
    }
    /// Clicks the "Individual Scale" box as the user does and waits until it shows \a bTicked.
    void clickIndividualScale(bool bTicked)
    {
        ASSERT_NE(pIndividual->isChecked(), bTicked);
        QTest::mouseClick(pIndividual, Qt::LeftButton, Qt::NoModifier,
                          QPoint(pIndividual->height() / 2, pIndividual->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pIndividual->isChecked() == bTicked; }, 5000));
    }
    /// The window resized to \a oSize and the view drawn at the size it got.
    QImage drawnAt(const QSize& oSize)
    {
        pWindow->resize(oSize);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pWindow->size() == oSize; }, 5000)) << "the window took its size";
        QApplication::processEvents();
        pView->update();
        QImage oFrame = pView->grabFramebuffer();
        EXPECT_EQ(QSize(pView->getWindowWidth(), pView->getWindowHeight()), pView->size()) << "laid out at its size";
        return oFrame;
    }

    CHXSSequenceWindow* pWindow = nullptr;
    SpumVyreConsoleWnd* pConsole = nullptr;
    CHXSDistributionView* pView = nullptr;
    QCheckBox* pIndividual = nullptr;
};

/// The common scale drawn in \a oFrame: the unit text and the colour-scale box whole inside the
/// view, below the bar and apart from each other, and no drawing cut at the view's edges.
void expectWholeColourScaleTexts(const ShownConsole& o, const QImage& oFrame, const QColor& oBackground)
{
    CHXSDistributionView* pView = o.pView;
    const CHXSTextTag& oUnit = *o.pConsole->getUnitTag();
    const CHXSTextTag& oBox = *o.pConsole->getMinMaxTag();
    ASSERT_TRUE(oUnit.m_bVisible && oBox.m_bVisible) << "the common scale's texts are shown with the bar";
    const QRect oInside = QRect(QPoint(0, 0), pView->size()).adjusted(1, 1, -1, -1);
    const SColorbar& oBar = *o.pConsole->getColorbar();
    // Object units per window pixel; the bar's strip is 15 pixels wide.
    const double sx = pView->getObjectExtent().x2 / pView->width(), sy = pView->getObjectExtent().y2 / pView->height();
    const QRect oBarRect = windowRect(pView, oBar.x, oBar.y, 15.0 * sx, oBar.height);
    const QRect oBoxRect = windowRect(pView, oBox.m_dX, oBox.m_dY, sx * (oBox.m_nWidth + 1), sy * (oBox.m_nHeight + 1));
    EXPECT_TRUE(oInside.contains(oBoxRect)) << "the Color Scale box " << describe(oBoxRect) << " in "
                                            << describe(oInside);
    EXPECT_EQ(oBox.m_lstLines.value(0), QStringLiteral("Color Scale"));
    const QList<QPair<QString, QRect>> lstUnit = unitTextRects(pView, oUnit);
    ASSERT_FALSE(lstUnit.isEmpty());
    for (const auto& oText : lstUnit) {
        const std::string strText = oText.first.toStdString();
        EXPECT_TRUE(oInside.contains(oText.second)) << "\"" << strText << "\" " << describe(oText.second);
        EXPECT_LT(oText.second.bottom(), oBoxRect.top()) << "\"" << strText << "\" runs into the Color Scale box";
        EXPECT_GT(oText.second.top(), oBarRect.bottom() - 2) << "\"" << strText << "\" runs into the bar";
    }
    // The unit's title read back from the frame: ink from its left edge to the last letter's
    // place (a title cut at the view's edge has none there).
    const QRect oTitle = lstUnit.first().second;
    int nRightmost = -1;
    for (int y = std::max(0, oTitle.top()); y <= std::min(oFrame.height() - 1, oTitle.bottom()); ++y)
        for (int x = std::max(0, oTitle.left()); x < oFrame.width() && x <= oTitle.right() + 2; ++x)
            if (inked(oFrame, x, y, oBackground))
                nRightmost = std::max(nRightmost, x);
    EXPECT_GE(nRightmost, oTitle.right() - 3) << "the title \"" << lstUnit.first().first.toStdString()
                                               << "\" is not drawn to its end";
    // Nothing drawn touches the view's right edge or its top and bottom rows right of the grid.
    const tag_hxscord oGrid = pView->getGridArea();
    const QRect oGridRect = windowRect(pView, oGrid.x1, oGrid.y1, oGrid.x2, oGrid.y2);
    QList<int> lstRows, lstColumns;
    for (int y = 0; y < oFrame.height(); ++y)
        if (inked(oFrame, oFrame.width() - 1, y, oBackground))
            lstRows << y;
    for (int x = oGridRect.right() + 2; x < oFrame.width(); ++x)
        if (inked(oFrame, x, 0, oBackground) || inked(oFrame, x, oFrame.height() - 1, oBackground))
            lstColumns << x;
    EXPECT_TRUE(lstRows.isEmpty()) << "cut at the right edge in " << lstRows.size() << " rows from row "
                                   << lstRows.value(0);
    EXPECT_TRUE(lstColumns.isEmpty()) << "cut at the top or bottom edge in " << lstColumns.size()
                                      << " columns from column " << lstColumns.value(0);
}

/// The individual scale drawn in \a oFrame: no colour-scale text is shown, and nothing at all is
/// drawn outside the grid of pictures.
void expectNoColourScaleTexts(const ShownConsole& o, const QImage& oFrame, const QColor& oBackground)
{
    EXPECT_FALSE(o.pView->isColorBarShown());
    EXPECT_FALSE(o.pConsole->getUnitTag()->m_bVisible);
    EXPECT_FALSE(o.pConsole->getMinMaxTag()->m_bVisible);
    const tag_hxscord oGrid = o.pView->getGridArea();
    const QRect oGridRect = windowRect(o.pView, oGrid.x1, oGrid.y1, oGrid.x2, oGrid.y2).adjusted(-1, -1, 2, 2);
    int nOutside = 0;
    QPoint oFirst(-1, -1);
    for (int y = 0; y < oFrame.height(); ++y)
        for (int x = 0; x < oFrame.width(); ++x)
            if (!oGridRect.contains(x, y) && inked(oFrame, x, y, oBackground)) {
                if (nOutside++ == 0)
                    oFirst = QPoint(x, y);
            }
    EXPECT_EQ(nOutside, 0) << "drawn outside the pictures " << describe(oGridRect) << ", first at (" << oFirst.x()
                           << ", " << oFirst.y() << ")";
}

} // namespace

// In radiant efficiency (the sequence's unit, in the plain and the NTF form), radiance, counts and
// efficiency, at the program's window size and narrower: with the common scale the unit text and
// the Color Scale box are whole (the radiant-efficiency unit and the box are wider than the 120
// pixels of the base view's colour-bar band), the unit's lines above the box; the view too narrow
// for a bar shows neither. With the individual scale nothing of the colour scale is drawn (no box
// over the pictures' top).
TEST(UnmixingColourScale, CommonScaleTextsWholeAtEverySize_IndividualScaleDrawsNone)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    ShownConsole o;
    o.show(oData);
    if (HasFatalFailure())
        return;
    hxgltest::GrabKeeper oKeeper;
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    const QColor oBackground = oSettings.m_o2DViewBkgColor;
    ASSERT_EQ(oData.engine()->m_eUnit, 2) << "the generated sequence is in radiant efficiency";

    o.clickIndividualScale(false);
    if (HasFatalFailure())
        return;
    struct Unit {
        const char* what;
        int eUnit;
        int eDataKind;  ///< 2 gives the NTF forms
    };
    const Unit aUnits[] = {{"radiant efficiency", 2, 0}, {"radiant efficiency, NTF", 2, 2}, {"radiance", 1, 0},
                           {"counts", 0, 0}, {"efficiency", 3, 0}};
    const int nDataKind = oData.engine()->m_eDataKind;
    const int nFrame = o.pWindow->width() - o.pView->width();
    for (const Unit& u : aUnits) {
        oData.engine()->m_eUnit = u.eUnit;
        oData.engine()->m_eDataKind = u.eDataKind;
        ASSERT_TRUE(oData.engine()->updateUIWithUnmixingResults(false));
        ASSERT_EQ(o.pView->m_eDisplayUnit, u.eUnit);
        for (const QSize& oSize : windowSizes(nFrame)) {
            const std::string strWhere = std::string(u.what) + ", window " + std::to_string(oSize.width()) + " x "
                                         + std::to_string(oSize.height());
            SCOPED_TRACE(strWhere);
            const QImage oFrame = o.drawnAt(oSize);
            oKeeper.keep(QString::fromStdString("common " + strWhere), oFrame);
            if (o.pView->isColorBarShown()) {
                expectWholeColourScaleTexts(o, oFrame, oBackground);
            } else {
                EXPECT_LT(std::min(o.pView->width(), o.pView->height()), 250) << "a bar where the view has room";
                expectNoColourScaleTexts(o, oFrame, oBackground);
            }
        }
    }
    oData.engine()->m_eUnit = 2;
    oData.engine()->m_eDataKind = nDataKind;

    o.clickIndividualScale(true);
    if (HasFatalFailure())
        return;
    for (const QSize& oSize : windowSizes(nFrame)) {
        const std::string strWhere = "window " + std::to_string(oSize.width()) + " x " + std::to_string(oSize.height());
        SCOPED_TRACE("individual scale, " + strWhere);
        const QImage oFrame = o.drawnAt(oSize);
        oKeeper.keep(QString::fromStdString("individual " + strWhere), oFrame);
        expectNoColourScaleTexts(o, oFrame, oBackground);
    }
    // Back to the common scale: the texts come back whole.
    o.clickIndividualScale(false);
    const QImage oFrame = o.drawnAt(programWindowSize());
    oKeeper.keep(QStringLiteral("common again"), oFrame);
    ASSERT_TRUE(o.pView->isColorBarShown());
    expectWholeColourScaleTexts(o, oFrame, oBackground);
}

// The console's spectrum plot after a Library unmixing with the true spectra, the window at the
// size the program gives it on a 1600 x 1200 screen, on the test's screen, lower and narrower, and
// made large by the user: every y tick label reads whole (the chart cuts labels that crowd each
// other to an ellipsis), and the y axis shows at least two numbers, its lowest and highest among
// them.
TEST(UnmixingSpectrumPlot, YTickLabelsWholeAtEveryWindowSize)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    ShownConsole o;
    o.show(oData);
    if (HasFatalFailure())
        return;
    CHXSGLXYPlot1* pPlot = o.pConsole->getSpectrumPlot();
    ASSERT_NE(pPlot, nullptr);
    ASSERT_FALSE(pPlot->getNamesOfPlots().isEmpty()) << "the unmixed spectra are plotted";
    for (const QSize& oSize : {QSize(960, 720), programWindowSize(), QSize(760, 520), QSize(640, 480), QSize(1590, 1060)}) {
        SCOPED_TRACE("window " + std::to_string(oSize.width()) + " x " + std::to_string(oSize.height()));
        o.pWindow->resize(oSize);
        ASSERT_TRUE(QTest::qWaitFor([&] { return o.pWindow->size() == oSize; }, 5000)) << "the window took its size";
        ASSERT_TRUE(QTest::qWaitFor([&] { return pPlot->isVisible() && pPlot->chart()->size() == QSizeF(pPlot->size()); }, 5000))
            << "the chart took the plot's size";
        QApplication::processEvents();
        pPlot->grab();
        QChart* pChart = pPlot->chart();
        const QList<QAbstractAxis*> lstAxes = pChart->axes(Qt::Vertical);
        ASSERT_EQ(lstAxes.size(), 1);
        const auto* pYAxis = qobject_cast<QValueAxis*>(lstAxes.first());
        ASSERT_NE(pYAxis, nullptr);
        // The y labels as drawn: the chart's text items left of the plot area.
        const QRectF oPlotArea = pChart->plotArea();
        QStringList lstShown, lstY;
        for (QGraphicsItem* pItem : pPlot->scene()->items()) {
            const auto* pText = qgraphicsitem_cast<QGraphicsTextItem*>(pItem);
            if (!pText || !pText->isVisible() || pText->toPlainText().isEmpty())
                continue;
            lstShown << pText->toPlainText();
            if (pText->sceneBoundingRect().right() <= oPlotArea.left() + 1.0)
                lstY << pText->toPlainText();
        }
        const std::string strShown = lstShown.join(QStringLiteral(" | ")).toStdString();
        SCOPED_TRACE("shown: " + strShown + "; plot " + std::to_string(pPlot->width()) + " x "
                     + std::to_string(pPlot->height()) + ", plot area " + std::to_string(int(oPlotArea.height()))
                     + " high");
        for (const QString& strText : qAsConst(lstShown))
            EXPECT_FALSE(strText.contains(QLatin1String("...")) || strText.contains(QChar(0x2026)))
                << "cut: \"" << strText.toStdString() << "\"";
        int nNumbers = 0;
        for (const QString& strText : qAsConst(lstY)) {
            bool bNumber = false;
            strText.toDouble(&bNumber);
            nNumbers += bNumber ? 1 : 0;
        }
        EXPECT_GE(nNumbers, 2) << "too few numbers on the y axis";
        const QString strMin = QString::asprintf("%.2f", pYAxis->min());
        const QString strMax = QString::asprintf("%.2f", pYAxis->max());
        EXPECT_TRUE(lstY.contains(strMin) && lstY.contains(strMax))
            << "the axis's ends " << strMin.toStdString() << " and " << strMax.toStdString() << " not both shown";
    }
}
