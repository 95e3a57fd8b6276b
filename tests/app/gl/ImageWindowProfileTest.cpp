// The line profile of an acquisition in its image window, as the user opens it (View > Line
// Profile) and turns it with the profile window's orientation box: the vertical line starts in
// the middle of the image, the axis names the unit in its own signs, and at the window's first size
// no axis text is cut.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/HXSAnalyseView1.h"
#include "graphs/HXSProfileWindow.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>

using namespace QtCharts;

namespace {

class ImageWindowProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 64, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }

    /// The position the profile window shows, as "Position: (n)" gives it; -1 when none.
    static int shownPosition()
    {
        for (QLabel* pLabel : getApp()->getProfileWnd()->findChildren<QLabel*>()) {
            const QString strText = pLabel->text();
            if (strText.startsWith(QLatin1String("Position: (")))
                return strText.mid(11, strText.size() - 12).toInt();
        }
        return -1;
    }

    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(ImageWindowProfile, OrientationChange_TheNewLineStartsInTheMiddle)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PROF0000000000001"));
    ASSERT_NE(pWindow, nullptr);
    getApp()->onLineProfileClick(true);
    QApplication::processEvents();
    EXPECT_EQ(shownPosition(), 32);
    // Horizontal first (the profile window's box starts there), then vertical, then back.
    for (const int nOrientation : {0, 1, 0, 1}) {
        SCOPED_TRACE(nOrientation);
        pWindow->setProfileOrientation(nOrientation);
        QApplication::processEvents();
        EXPECT_EQ(shownPosition(), 32) << "the line is not in the middle of the 64-pixel image";
    }
}

TEST_F(ImageWindowProfile, RadianceAxis_UnitInItsOwnSigns)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PROF0000000000002"));
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsBox(), QStringLiteral("Radiance (Photons)")));
    getApp()->onLineProfileClick(true);
    QApplication::processEvents();
    QString strX, strY;
    getApp()->getProfileWnd()->profileView()->getUnits(strX, strY);
    EXPECT_EQ(strY, QStringLiteral("Photons/s/cm\u00b2/sr"));
    EXPECT_EQ(strX, QStringLiteral("cms"));
}

namespace {

/// The texts the chart shows: its visible text items, a title's line breaks taken out (its
/// superscript reads as a plain digit), each with the rectangle it takes in the scene.
QList<QPair<QString, QRectF>> shownTexts(CHXSAnalyseView1* pView)
{
    QList<QPair<QString, QRectF>> lst;
    for (QGraphicsItem* pItem : pView->scene()->items()) {
        if (auto* pText = dynamic_cast<QGraphicsTextItem*>(pItem); pText && pText->isVisible())
            lst.append({pText->toPlainText().remove(QChar(QChar::LineSeparator)).remove(QLatin1Char('\n')),
                        pText->sceneBoundingRect()});
        else if (auto* pSimple = dynamic_cast<QGraphicsSimpleTextItem*>(pItem); pSimple && pSimple->isVisible())
            lst.append({pSimple->text(), pSimple->sceneBoundingRect()});
    }
    return lst;
}

/// No axis text is cut to an ellipsis, the y title reads whole (in one line or two, its squared
/// sign a superscript), the axes show at least four numbers, and at least three of them are the
/// y axis's (left of the plot).
void expectWholeAxisTexts(CHXSAnalyseView1* pView, const QString& strYTitle, const QString& strYTitleHtml)
{
    const QAbstractAxis* pYAxis = pView->chart()->axes(Qt::Vertical).value(0);
    ASSERT_NE(pYAxis, nullptr);
    EXPECT_EQ(QString(pYAxis->titleText()).remove(QLatin1String("<br>")), strYTitleHtml);
    const QList<QPair<QString, QRectF>> lstTexts = shownTexts(pView);
    QStringList lstShown;
    for (const auto& t : lstTexts)
        lstShown << t.first;
    const std::string strShown = lstShown.join(QStringLiteral(" | ")).toStdString();
    const double dPlotLeft = pView->chart()->plotArea().left();
    // The part of the scene the window shows: a text reaching past it is cut at the window's edge.
    const QRectF oShown = pView->mapToScene(pView->viewport()->rect()).boundingRect();
    int nNumbers = 0, nYNumbers = 0;
    for (const auto& t : lstTexts) {
        EXPECT_FALSE(t.first.contains(QLatin1String("...")) || t.first.contains(QChar(0x2026)))
            << "cut: \"" << t.first.toStdString() << "\" in " << strShown;
        EXPECT_TRUE(t.second.left() >= oShown.left() - 0.5 && t.second.right() <= oShown.right() + 0.5)
            << "past the window's edge: \"" << t.first.toStdString() << "\"";
        bool bNumber = false;
        t.first.toDouble(&bNumber);
        nNumbers += bNumber ? 1 : 0;
        nYNumbers += bNumber && t.second.right() <= dPlotLeft ? 1 : 0;
    }
    EXPECT_TRUE(lstShown.contains(strYTitle)) << strShown;
    EXPECT_GE(nNumbers, 4) << "too few numbers on the axes: " << strShown;
    EXPECT_GE(nYNumbers, 3) << "too few numbers on the y axis: " << strShown;
}

} // namespace

// The profile window at the size it first opens with and after the user made it larger: no axis
// text, neither a title nor a number, is cut to an ellipsis, in counts and in radiance, whose
// values need an exponent and whose unit is longer than the plot is high. A resize fits the axis
// to the new height without drawing a new chart.
TEST_F(ImageWindowProfile, FirstSize_NoAxisTextCut)
{
    const struct {
        const char* pszClick;
        const char* pszUnit;
        const char* pszYTitle;
        const char* pszYTitleHtml;
    } kCases[] = {
        {"PROF0000000000003", "Counts", "Counts", "Counts"},
        {"PROF0000000000004", "Radiance (Photons)", "Photons/s/cm2/sr", "Photons/s/cm<sup>2</sup>/sr"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszUnit);
        CHXSImageWindow* pWindow = open(QLatin1String(c.pszClick));
        ASSERT_NE(pWindow, nullptr);
        if (pWindow->getUnitsBox()->currentText() != QLatin1String(c.pszUnit)) {
            ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsBox(), QLatin1String(c.pszUnit)));
        }
        getApp()->onLineProfileClick(true);
        CHXSProfileWindow* pProfile = getApp()->getProfileWnd();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pProfile, 5000));
        // The window is first as small as it may be.
        pProfile->resize(pProfile->minimumSize());
        QApplication::processEvents();
        CHXSAnalyseView1* pView = pProfile->profileView();
        pView->refreshView();
        QApplication::processEvents();
        {
            SCOPED_TRACE("first size");
            expectWholeAxisTexts(pView, QLatin1String(c.pszYTitle), QLatin1String(c.pszYTitleHtml));
        }
        QAbstractAxis* pYAxis = pView->chart()->axes(Qt::Vertical).value(0);
        ASSERT_NE(pYAxis, nullptr);
        pProfile->resize(900, 300);
        ASSERT_TRUE(apptest::waitFor([&] { return pProfile->size() == QSize(900, 300); }));
        QApplication::processEvents();
        ASSERT_EQ(pView->chart()->axes(Qt::Vertical).value(0), pYAxis) << "a resize draws no new chart";
        {
            SCOPED_TRACE("900 x 300");
            expectWholeAxisTexts(pView, QLatin1String(c.pszYTitle), QLatin1String(c.pszYTitleHtml));
        }
        // Drawn at the larger size, then made as small as it may be again.
        pView->refreshView();
        QApplication::processEvents();
        {
            SCOPED_TRACE("drawn at 900 x 300");
            expectWholeAxisTexts(pView, QLatin1String(c.pszYTitle), QLatin1String(c.pszYTitleHtml));
        }
        pYAxis = pView->chart()->axes(Qt::Vertical).value(0);
        pProfile->resize(pProfile->minimumSize());
        ASSERT_TRUE(apptest::waitFor([&] { return pProfile->size() == pProfile->minimumSize(); }));
        QApplication::processEvents();
        ASSERT_EQ(pView->chart()->axes(Qt::Vertical).value(0), pYAxis) << "a resize draws no new chart";
        {
            SCOPED_TRACE("back to the first size");
            expectWholeAxisTexts(pView, QLatin1String(c.pszYTitle), QLatin1String(c.pszYTitleHtml));
        }
        getApp()->onLineProfileClick(false);
        apptest::closeAllDataWindows();
    }
}
