// The program's tool palette and image information window with real image windows: what File >
// Open shows, what the palettes change in the window and its dataset, the View menu entries, and
// the palette's life when the last window closes.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "clickinfo/HXSClickPalette.h"
#include "mainmenu/HXSMainMenu.h"
#include "palettes/HXSAdjustPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

class PaletteWiring : public apptest::ProgramWindowsTest {
protected:
    /// Opens a generated acquisition through File > Open's dispatch and makes its window active.
    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 32, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        return pWindow;
    }

    static CHXSToolPalette* palette() { return getApp()->getToolPalette(); }
    static QAction* action(const char* pszName) { return CHXUtilityFns::getAction(QString::fromLatin1(pszName)); }
};

} // namespace

TEST_F(PaletteWiring, Open_Acquisition_ToolPaletteShownTopRightWithItsPages)
{
    ASSERT_NE(open(QStringLiteral("PALW00000000000001")), nullptr);
    CHXSToolPalette* pPalette = palette();
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(getApp()->getToolPalette(), pPalette) << "made once";
    ASSERT_TRUE(apptest::waitFor([pPalette] { return pPalette->isVisible(); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(pPalette->frameGeometry().right(), screen.right() - 20);
    EXPECT_LT(pPalette->frameGeometry().top(), screen.height() / 4);

    QStringList titles;
    for (CHXSPalette* pPage : pPalette->getScrollView()->getChildList()) {
        if (pPage && !pPage->isHidden())
            titles << pPage->windowTitle();
    }
    EXPECT_GE(titles.size(), 3) << titles.join(QLatin1Char(',')).toStdString();

    // Escape does not close the palette.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(pPalette, &escape);
    QCoreApplication::sendEvent(pPalette->getScrollView(), &escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pPalette->isVisible());
}

TEST_F(PaletteWiring, CloseLastWindow_PaletteAndImageInformationHidden)
{
    ASSERT_NE(open(QStringLiteral("PALW00000000000002")), nullptr);
    ASSERT_TRUE(apptest::waitFor([] { return palette()->isVisible(); }));
    getApp()->getClickInfoBrowser()->show();
    apptest::closeAllDataWindows();
    EXPECT_FALSE(palette()->isVisible());
    EXPECT_FALSE(getApp()->getClickInfoBrowser()->isVisible());
}

TEST_F(PaletteWiring, ColorTableOnThePalette_ReachesTheActiveWindowsDataset)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000003"));
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    CHXSAdjustPalette* pAdjust = palette()->getImageAdjustPalette();
    ASSERT_NE(pAdjust, nullptr);
    QComboBox* pTables = pAdjust->colorTableComboBox();
    ASSERT_NE(pTables, nullptr);
    ASSERT_GT(pTables->count(), 1);
    const int nBefore = pDataset->getToolInfo()->getImageAdjust()->nColorTable;
    const QImage before = pWindow->grab().toImage();

    const int nOther = pTables->currentIndex() == 0 ? 1 : 0;
    pTables->setCurrentIndex(nOther);
    emit pTables->activated(nOther);
    QCoreApplication::processEvents();

    EXPECT_NE(pDataset->getToolInfo()->getImageAdjust()->nColorTable, nBefore);
    EXPECT_EQ(static_cast<int>(pDataset->getColorTable()), pDataset->getToolInfo()->getImageAdjust()->nColorTable);
    const QImage after = pWindow->grab().toImage();
    EXPECT_NE(before, after) << "the picture follows the colour table";
}

TEST_F(PaletteWiring, CircleMenuThree_ThreeRoisInTheActiveWindow)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000004"));
    ASSERT_NE(pWindow, nullptr);
    CHXSROIToolsMain* pRoiTools = palette()->getROIToolPalette();
    ASSERT_NE(pRoiTools, nullptr);
    QAction* pThree = nullptr;
    for (QAction* pAction : pRoiTools->circleMenu()->actions()) {
        if (pAction->text() == QLatin1String("3"))
            pThree = pAction;
    }
    ASSERT_NE(pThree, nullptr);
    const int nBefore = pWindow->getDataset()->roiManager()->roiCount();
    pThree->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(pWindow->getDataset()->roiManager()->roiCount(), nBefore + 3);
}

TEST_F(PaletteWiring, ViewMenu_ImageInformation_EnabledShownAtTopLeftWithTheRecords)
{
    const QString click = QStringLiteral("PALW00000000000005");
    ASSERT_NE(open(click), nullptr);
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    QAction* pItem = action("Image Information");
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isEnabled());
    EXPECT_TRUE(action("Tool Palette")->isEnabled());
    EXPECT_TRUE(pItem->isCheckable());

    pItem->setChecked(false);
    pItem->trigger(); // ticks it and runs the command
    CHXSClickPalette* pClickInfo = getApp()->getClickInfoBrowser();
    ASSERT_NE(pClickInfo, nullptr);
    EXPECT_TRUE(pClickInfo->isVisible());
    EXPECT_EQ(pClickInfo->pos(), QPoint(0, 70));
    QStringList listed;
    for (int i = 0; i < pClickInfo->clickCombo()->count(); ++i)
        listed << pClickInfo->clickCombo()->itemText(i);
    EXPECT_TRUE(listed.contains(click)) << listed.join(QLatin1Char(',')).toStdString();

    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    EXPECT_TRUE(pItem->isChecked());
    pItem->trigger(); // unticks it
    EXPECT_FALSE(pClickInfo->isVisible());
}

namespace {

/// Types \a strText into \a pBox key by key, as the user does, after selecting what it shows.
/// Before the last key nothing may reach the window: the record keeps \a dRecordBefore and the
/// box keeps what was typed so far.
void typeLimit(QDoubleSpinBoxEx* pBox, const QString& strText, const double* pRecord, double dRecordBefore,
               QWidget* pOpenedBefore)
{
    // Focus moves (Tab, leaving the box) only inside the active window. The window opened just
    // before gets the X server's focus a little later: wait until it has it, then make the
    // palette active on the server too, so no late focus change takes the box's focus (and
    // commits its text) in the middle of the typing.
    QWidget* pWindow = pBox->window();
    EXPECT_TRUE(QTest::qWaitForWindowActive(pOpenedBefore, 5000)) << "the window opened before never got the focus";
    pWindow->activateWindow();
    QApplication::setActiveWindow(pWindow);
    static_cast<void>(QTest::qWaitForWindowActive(pWindow, 5000));
    pBox->setFocus();
    pBox->selectAll();
    QString strTyped;
    for (const QChar c : strText) {
        QTest::keyClick(pBox, c.toLatin1());
        QCoreApplication::processEvents();
        strTyped += c;
        EXPECT_EQ(pBox->text(), strTyped) << "the box is not rewritten while the user types";
        EXPECT_EQ(*pRecord, dRecordBefore) << "a partial number reached the window after '"
                                           << strTyped.toStdString() << "'";
    }
}

} // namespace

// A limit typed in the adjust palette is committed once, by Return or by leaving the box, and the
// window's record gets exactly the number typed. Sent on every keystroke, the window's answer to
// "4" and "43" rewrote the box, and an integer limit came back through the slider's coarse
// position: "434" ended as 427.
TEST_F(PaletteWiring, LimitTypedOnTheAdjustPalette_CommittedOnceAsTyped)
{
    struct Case {
        const char* pszName;
        bool bCalibrated; // a calibrated unit: float limits
        bool bMaximum;
        bool bReturn;     // commit by Return, else by leaving the box
    };
    const Case cases[] = {{"counts, maximum, Return", false, true, true},
                          {"counts, minimum, focus out", false, false, false},
                          {"counts, maximum, focus out", false, true, false},
                          {"calibrated, maximum, Return", true, true, true},
                          {"calibrated, minimum, Return", true, false, true}};
    int nClick = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHXSImageWindow* pWindow = open(QStringLiteral("PALW000000000000%1").arg(nClick++));
        ASSERT_NE(pWindow, nullptr);
        if (c.bCalibrated) {
            QComboBox* pUnits = pWindow->getUnitsBox();
            ASSERT_GT(pUnits->count(), 1);
            pUnits->setCurrentIndex(1);
            emit pUnits->activated(1);
            QCoreApplication::processEvents();
        }
        SImageAdjust* pAdjust = pWindow->getDataset()->getToolInfo()->getImageAdjust();
        ASSERT_EQ(pAdjust->bFloatData, c.bCalibrated);
        CHXSAdjustPalette* pAdjustPalette = palette()->getImageAdjustPalette();
        if (pAdjustPalette->manualRadioButton()->isEnabled())
            pAdjustPalette->manualRadioButton()->click();
        QCoreApplication::processEvents();
        QDoubleSpinBoxEx* pBox = c.bMaximum ? pAdjustPalette->maxSpinBox() : pAdjustPalette->minSpinBox();
        ASSERT_TRUE(pBox->isEnabled());

        // A number between the limits that the slider's 100 positions cannot hit exactly.
        const double dLow = pAdjust->dScaleMin;
        const double dHigh = pAdjust->dScaleMax;
        double dTarget = c.bMaximum ? dLow + (dHigh - dLow) * 0.0513 : dLow + (dHigh - dLow) * 0.4187;
        QString strTarget;
        if (c.bCalibrated) {
            strTarget = QString::number(dTarget, 'g', 4);
            dTarget = strTarget.toDouble();
        } else {
            dTarget = std::floor(dTarget);
            strTarget = QString::number(static_cast<int>(dTarget));
        }
        ASSERT_GT(dTarget, dLow);
        ASSERT_LT(dTarget, dHigh);
        const double* pRecord = c.bMaximum ? &pAdjust->dScaleMax : &pAdjust->dScaleMin;
        const QImage before = pWindow->grab().toImage();

        typeLimit(pBox, strTarget, pRecord, *pRecord, pWindow);
        if (c.bReturn)
            QTest::keyClick(pBox, Qt::Key_Return);
        else
            QTest::keyClick(pBox, Qt::Key_Tab);
        QCoreApplication::processEvents();

        EXPECT_NEAR(*pRecord, dTarget, std::fabs(dTarget) * 1e-6) << "the record holds the number typed";
        EXPECT_NEAR(pBox->value(), dTarget, std::fabs(dTarget) * 1e-6) << "the box shows the number typed";
        const double dOther = c.bMaximum ? dLow : dHigh;
        EXPECT_NEAR(c.bMaximum ? pAdjust->dScaleMin : pAdjust->dScaleMax, dOther, std::fabs(dOther) * 1e-6)
            << "the other limit stays";
        EXPECT_TRUE(pAdjust->bManualScale);
        EXPECT_NE(pWindow->grab().toImage(), before) << "the picture follows the new limit";
        apptest::closeAllDataWindows();
    }
}

TEST_F(PaletteWiring, OpenSequence_PaletteFollowsTheSequenceWindowAndImageInformationNamesIt)
{
    QList<hxacqgen::AcquisitionSpec> specs;
    for (int i = 1; i <= 2; ++i) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("PALSEQ%1").arg(i, 2, 10, QLatin1Char('0'));
        spec.nSize = 16;
        specs << spec;
    }
    const QString folder = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("PALSEQ"), specs);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/SequenceInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    ASSERT_EQ(CHXSSequenceDataset::loadedSequences().size(), 1);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(CHXSSequenceDataset::loadedSequences().first());
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_TRUE(apptest::waitFor([] { return palette()->isVisible(); }));

    QComboBox* pSequences = getApp()->getClickInfoBrowser()->sequenceCombo();
    QStringList listed;
    for (int i = 0; i < pSequences->count(); ++i)
        listed << pSequences->itemText(i);
    EXPECT_TRUE(listed.contains(QStringLiteral("PALSEQ"))) << listed.join(QLatin1Char(',')).toStdString();
}


namespace {

/// Runs an action once, at the first event of a kind that a watched object gets.
class OnFirstEvent : public QObject {
public:
    OnFirstEvent(QEvent::Type eType, std::function<void()> action) : m_eType(eType), m_action(std::move(action)) {}
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == m_eType && m_action) {
            auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return QObject::eventFilter(pObject, pEvent);
    }
    bool ran() const { return !m_action; }

private:
    QEvent::Type m_eType;
    std::function<void()> m_action;
};

} // namespace

// Records that a window sends while the palette stack expands all its pages are dropped by the
// gated relays (the adjust record among them), while the ROI tools record and the distance pass;
// the next record after the expansion is shown again.
TEST_F(PaletteWiring, RecordsSentDuringExpandAll_GatedDroppedRoiToolsAndDistancePass)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000030"));
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(apptest::waitFor([] { return palette()->isVisible(); }));
    CHXSDataset* pDataset = pWindow->getDataset();
    SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
    SRoiToolsControl* pRoiRecord = pDataset->getToolInfo()->getRoiToolsControl();
    CHXSAdjustPalette* pAdjustPalette = palette()->getImageAdjustPalette();
    CHXSROIToolsMain* pRoiTools = palette()->getROIToolPalette();
    CHXSScrollView* pStack = palette()->getScrollView();
    pStack->collapseAll();
    QCoreApplication::processEvents();

    // While the stack expands, the window changes its colour table, the photo mask and the
    // measured distance, and sends its records.
    const int nShownTable = pAdjustPalette->colorTableComboBox()->currentIndex();
    const int nOtherTable = nShownTable == 2 ? 3 : 2;
    const bool bMask = !pRoiTools->photoMaskCheckBox()->isChecked();
    bool bGated = false;
    OnFirstEvent resend(QEvent::Resize, [&] {
        bGated = !pStack->isUpdateAllowed();
        pDataset->setColorTable(static_cast<tag_ecolortable>(nOtherTable));
        pAdjust->nColorTable = nOtherTable;
        pRoiRecord->bPhotoMask = bMask;
        pWindow->setToolPaletteStates(false);
        pAdjust->fDistance = 12.5f;
        emit pWindow->updateDistance(pAdjust);
    });
    pAdjustPalette->installEventFilter(&resend);
    pStack->expandAll();
    pAdjustPalette->removeEventFilter(&resend);
    ASSERT_TRUE(resend.ran()) << "the adjust page resized during the expansion";
    ASSERT_TRUE(bGated) << "the records arrived while the stack was expanding";

    EXPECT_EQ(pAdjustPalette->colorTableComboBox()->currentIndex(), nShownTable) << "the adjust record dropped";
    EXPECT_EQ(pRoiTools->photoMaskCheckBox()->isChecked(), bMask) << "the ROI tools record passed";
    EXPECT_TRUE(pAdjustPalette->label("m_pDistValueLabel")->text().contains(QStringLiteral("12.50")))
        << pAdjustPalette->label("m_pDistValueLabel")->text().toStdString();

    pWindow->setToolPaletteStates(false);
    EXPECT_EQ(pAdjustPalette->colorTableComboBox()->currentIndex(), nOtherTable) << "shown after the expansion";
}
