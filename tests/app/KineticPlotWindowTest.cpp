// The kinetic plot window in the running program: a kinetic acquisition's maximum-versus-time
// profile taken from its image window, the infusion shading from its record, the shown frame and
// edit span, a click on the plot selecting a frame, switching between acquisitions, clearing on
// dataset removal, and the palette button's show and hide.

#include "graphs/HXSKineticPlotWindow.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWindowConnections.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "../hxcore/DatasetFixture.h"
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QClipboard>
#include <QFile>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

/// Frames of the generated kinetic files; their period is the luminescent exposure, 1 s.
constexpr int kFrames = 6;
constexpr double kPeriodSeconds = 1.0;

void addKeys(CPLClickInfo* record, const QString& section, const QList<QPair<QString, QString>>& keys)
{
    CPLSection* target = (*record)[section];
    if (!target) {
        target = new CPLSection(section, QString());
        record->addSection(target);
    }
    for (const auto& key : keys)
        target->addKeyValue(key.first, key.second);
}

class KineticPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        m_pWindow = getApp()->getKineticPlotWnd();
        ASSERT_NE(m_pWindow, nullptr);
    }
    void TearDown() override
    {
        if (m_pWindow)
            m_pWindow->hide();
        apptest::closeAllDataWindows();
    }

    /// Opens a kinetic acquisition in an image window, waits for its profile and makes it active.
    CHXSImageWindow* open(const QString& clickNumber)
    {
        const QString path = hxtest::writeKineticFile(m_oDir.filePath(clickNumber + QStringLiteral(".dcm")),
                                                      clickNumber, 24, 18, kFrames);
        auto* dataset = new CHXSDataset;
        EXPECT_EQ(dataset->loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
        dataset->setDatasetType(HXS_DATASET_DICOM);
        CHXSDataset::addDataset(dataset);
        EXPECT_EQ(getApp()->getWorkSpace()->createChildWindow(dataset), HXS_NO_PROBLEM);
        CHXSImageWindow* window = CHXSImageWindow::getImageWindow(dataset);
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        // The image window computes its profile when it opens; a computation cut short by
        // another one is resumed by asking again, as its kinetic controls do.
        window->getDataset()->getToolInfo()->getCorrection()->bCosmic = false;
        EXPECT_TRUE(apptest::waitFor(
            [window]() {
                if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) || CHXProcess::isProcessEnding())
                    return false;
                if (window->getKineticLinePlot().size() == kFrames)
                    return true;
                window->getKineticPlotData(nullptr, nullptr, true, false);
                return false;
            },
            15000));
        activate(window);
        return window;
    }
    void activate(CHXSImageWindow* window)
    {
        getApp()->getWorkSpace()->setActiveChildWindow(window);
        ASSERT_EQ(getApp()->getActiveChildWindow(), window);
    }
    /// The plotted lines as the plot's text export writes them.
    QByteArray plotText()
    {
        const QString path = m_oDir.filePath(QStringLiteral("plot.txt"));
        QFile::remove(path);
        EXPECT_TRUE(m_pWindow->plot()->saveData(QFile::encodeName(path).constData()));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_oDir;
    CHXSKineticPlotWindow* m_pWindow = nullptr;
};

TEST_F(KineticPlot, PaletteButton_ShowsMaximumVsTimeWithTheInfusionShaded)
{
    CHXSImageWindow* window = open(QStringLiteral("KA"));
    ASSERT_NE(window, nullptr);
    CPLClickInfo* record = window->getDataset()->getClickInfo();
    addKeys(record, QStringLiteral("Kinetic Info"), {{QStringLiteral("Total Acquired Time"), QStringLiteral("120")}});
    addKeys(record, QStringLiteral("Infusion Info"),
            {{QStringLiteral("Start Time"), QStringLiteral("30.9")}, {QStringLiteral("End Time"), QStringLiteral("150")}});

    getApp()->onKineticPlotClick(true);
    EXPECT_TRUE(m_pWindow->isVisible());
    EXPECT_EQ(m_pWindow->pos(), QPoint(0, 70));
    // Input and closing are allowed again, and the buttons work.
    EXPECT_TRUE(m_pWindow->m_pRefreshButton->isEnabled());
    EXPECT_TRUE(m_pWindow->m_pPrintButton->isEnabled());
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());

    CHXSXYPlot* plot = m_pWindow->plot();
    ASSERT_EQ(plot->getNamesOfPlots(), QStringList{QStringLiteral("KA")});
    // Frame f of the file holds 100 (f + 1) plus at most 6: its maximum is 100 (f + 1) + 6.
    QByteArray expected("KA, \nX Values, Y Values, \n");
    for (int f = 0; f < kFrames; ++f)
        expected += QString::asprintf("%g, %g, \n", double(float(f * kPeriodSeconds)), 100.0 * (f + 1) + 6).toLatin1();
    expected += "\n";
    EXPECT_EQ(QString::fromLatin1(plotText()), QString::fromLatin1(expected));
    // An end beyond the total acquired time shades to the total; the start is cut to whole seconds.
    EXPECT_TRUE(plot->isShadedRectangleVisible());
    EXPECT_EQ(plot->shadedFrom(), 30);
    EXPECT_EQ(plot->shadedTo(), 120);

    // Copy puts the plot's picture on the clipboard.
    QApplication::clipboard()->clear();
    m_pWindow->m_pCopyButton->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), plot->size());

    getApp()->onKineticPlotClick(false);
    EXPECT_FALSE(m_pWindow->isVisible());
}

TEST_F(KineticPlot, MissingEndTime_HidesTheShading)
{
    CHXSImageWindow* window = open(QStringLiteral("KB"));
    ASSERT_NE(window, nullptr);
    addKeys(window->getDataset()->getClickInfo(), QStringLiteral("Infusion Info"),
            {{QStringLiteral("Start Time"), QStringLiteral("30")}});
    m_pWindow->plot()->setVisibleShadedRectangle(true);
    getApp()->onKineticPlotClick(true);
    EXPECT_FALSE(m_pWindow->plot()->isShadedRectangleVisible());
    EXPECT_EQ(m_pWindow->plot()->getNumberOfPlots(), 1);
}

TEST_F(KineticPlot, ClickOnThePlot_SelectsTheFrameAndMovesTheReferenceLine)
{
    CHXSImageWindow* window = open(QStringLiteral("KC"));
    ASSERT_NE(window, nullptr);
    getApp()->onKineticPlotClick(true);
    CHXSXYPlot* plot = m_pWindow->plot();
    ASSERT_EQ(plot->getNumberOfPlots(), 1);
    m_pWindow->resize(800, 300);
    QApplication::processEvents();
    plot->repaint();
    // The image window shows frame 1: the reference line stands at 0 s and can be moved.
    m_pWindow->refreshView();
    EXPECT_EQ(plot->referenceLinePosX(), 0.0);

    // A press at the pixel of t = 3.2 s picks f = 3.2, so frame 4 (index 3) is shown.
    int px = 0, py = 0;
    plot->convertObjectToWindowCoords(3.2, 300.0, px, py);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(px, py), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(px, py), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &release);
    EXPECT_EQ(window->getDataset()->currentKineticFrame(), 3);

    m_pWindow->refreshView();
    // The line stands at frame 4's time, as a fraction of the x axis.
    EXPECT_NEAR(plot->axisXMin() + plot->referenceLinePosX() * (plot->axisXMax() - plot->axisXMin()),
                3 * kPeriodSeconds, 1e-9);
    EXPECT_TRUE(plot->markersX().isEmpty());
}

TEST_F(KineticPlot, SwitchingAcquisitions_ReplacesTheLineAndDatasetRemovalClears)
{
    CHXSImageWindow* a = open(QStringLiteral("KD"));
    CHXSImageWindow* b = open(QStringLiteral("KE"));
    ASSERT_TRUE(a && b);
    getApp()->onKineticPlotClick(true);
    EXPECT_EQ(m_pWindow->plot()->getNamesOfPlots(), QStringList{QStringLiteral("KE")});
    for (CHXSImageWindow* w : {a, b, a}) {
        activate(w);
        m_pWindow->updateKineticData();
        EXPECT_EQ(m_pWindow->plot()->getNamesOfPlots(), QStringList{w->getDataset()->getClickNumber()});
        EXPECT_EQ(m_pWindow->shownClickNumber(), w->getDataset()->getClickNumber());
    }

    // Any removal announced by the application clears the active acquisition's stored profile.
    emit getApp()->datasetRemoved(b->getDataset());
    EXPECT_EQ(m_pWindow->plot()->getNumberOfPlots(), 0);
    EXPECT_TRUE(m_pWindow->shownClickNumber().isNull());
    EXPECT_TRUE(a->getKineticLinePlot().isEmpty());
    EXPECT_FALSE(b->getKineticLinePlot().isEmpty());

    // "Regenerate Profile" computes the whole profile again.
    QAction* regenerate = m_pWindow->m_pRefreshButton->menu()->actions().at(1);
    ASSERT_EQ(regenerate->text(), QStringLiteral("Regenerate Profile"));
    EXPECT_TRUE(apptest::waitFor([]() { return !CHXProcess::isProcessEnding(); }, 15000));
    regenerate->trigger();
    EXPECT_TRUE(apptest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }, 15000));
    EXPECT_FALSE(a->getKineticLinePlot().isEmpty());
    m_pWindow->updateKineticData();
    EXPECT_EQ(m_pWindow->plot()->getNamesOfPlots(), QStringList{QStringLiteral("KD")});
}

TEST_F(KineticPlot, GetterAndRows_MadeOnceNotInTheWorkspaceSlotsDeclared)
{
    EXPECT_EQ(getApp()->getKineticPlotWnd(), m_pWindow);
    EXPECT_EQ(m_pWindow->objectName(), QStringLiteral("KineticPlotWindow"));
    EXPECT_EQ(m_pWindow->windowTitle(), QStringLiteral("Kinetic Plot Window"));
    EXPECT_FALSE(getApp()->getWorkSpace()->getTBDlgList()->contains(m_pWindow));
    int checked = 0;
    for (const hxapp::SConnectionRow& row : hxapp::imageWindowConnections()) {
        if (row.nReceiver != hxapp::kRoleKineticPlotWindow)
            continue;
        const QByteArray slot = QMetaObject::normalizedSignature(row.pszSlot);
        EXPECT_GE(m_pWindow->metaObject()->indexOfSlot(slot.constData()), 0) << row.pszSlot;
        ++checked;
    }
    EXPECT_EQ(checked, 1);
    bool visible = true;
    m_pWindow->hide();
    QMetaObject::invokeMethod(m_pWindow, "isKineticPlotWndVisible", Qt::DirectConnection, Q_ARG(bool*, &visible));
    EXPECT_FALSE(visible);
    // Closing the shown window tells the application.
    m_pWindow->show();
    EXPECT_TRUE(m_pWindow->close());
    EXPECT_FALSE(m_pWindow->isVisible());
    // A window deleted elsewhere is not handed out again: the getter makes a new one.
    delete m_pWindow;
    m_pWindow = getApp()->getKineticPlotWnd();
    ASSERT_NE(m_pWindow, nullptr);
    EXPECT_EQ(m_pWindow->objectName(), QStringLiteral("KineticPlotWindow"));
    EXPECT_EQ(getApp()->getKineticPlotWnd(), m_pWindow);
}

} // namespace
