// The 3D plot window in the running program: a generated acquisition plotted as a surface on the
// worker, the mesh reused when only the Z maximum changed, the refusals and their messages, Cancel
// during the wait, the dataset removed under a shown plot, and the view's caption texts.

#include "graphs/HXS3DPlotWindow.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/GraphRules.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWindowConnections.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/view3d/C3DPlot.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

class PlotWindow3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        // Long processes report through the status progress bar, as in the program.
        if (!CHXProcess::getStatusProgressBar()) {
            m_pBar = std::make_unique<CHXSStatusProgressBar>();
            CHXProcess::setProgressBar(m_pBar.get());
        }
        m_pWindow = getApp()->get3DPlotWnd();
        ASSERT_NE(m_pWindow, nullptr);
    }
    void TearDown() override
    {
        if (m_pWindow)
            m_pWindow->hide();
        apptest::closeAllDataWindows();
        if (m_pBar) {
            CHXProcess::setProgressBar(nullptr);
            m_pBar.reset();
        }
    }
    CHXSDataset* load(const QString& clickNumber)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = clickNumber;
        spec.nSize = 64;
        const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        EXPECT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
                  HXS_NO_PROBLEM);
        CHXSDataset* dataset = CHXSDataset::getDataset(clickNumber);
        CHXSImageWindow* window = dataset ? CHXSImageWindow::getImageWindow(dataset) : nullptr;
        EXPECT_NE(window, nullptr);
        if (window)
            getApp()->getWorkSpace()->setActiveChildWindow(window);
        return dataset;
    }
    C3DMesh* mesh() const
    {
        return qobject_cast<C3DMesh*>(m_pWindow->get3DSGManager()->getNode(QStringLiteral("3DMesh")));
    }
    template <class T>
    T* child(const char* name) const
    {
        T* widget = m_pWindow->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QDoubleSpinBox* zMax() const { return child<QDoubleSpinBox>("m_pZMaxSB"); }
    QComboBox* regions() const { return child<QComboBox>("m_pROIListCB"); }
    QLabel* title() const { return child<QLabel>("m_pTitleLabel"); }
    bool controlsEnabled() const
    {
        return zMax()->isEnabled() && child<QToolButton>("m_pResetZMaxTB")->isEnabled() && regions()->isEnabled();
    }

    QTemporaryDir m_oDir;
    std::unique_ptr<CHXSStatusProgressBar> m_pBar;
    CHXS3DPlotWindow* m_pWindow = nullptr;
};

TEST_F(PlotWindow3D, PaletteButton_PlotsTheImageThenReusesTheMeshWhenOnlyZMaxChanged)
{
    CHXSDataset* dataset = load(QStringLiteral("PLOT3D000000000001"));
    ASSERT_NE(dataset, nullptr);
    getApp()->on3DPlotClick(true);
    EXPECT_TRUE(m_pWindow->isVisible());
    EXPECT_EQ(m_pWindow->pos(), QPoint(0, 70));
    EXPECT_EQ(title()->text(), QStringLiteral("For Image : PLOT3D000000000001"));
    EXPECT_TRUE(controlsEnabled());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());

    // The surface: the node is shown, valid and in the view's scene with the box on.
    C3DMesh* surface = mesh();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isDisplayed());
    EXPECT_TRUE(surface->isValid());
    C3DPlot* view = m_pWindow->plotView();
    EXPECT_EQ(view->sceneObjects(), QList<C3DObject*>{surface});
    EXPECT_TRUE(view->isBoundingBoxShown());
    EXPECT_EQ(view->getViewDirection(), C3DView::kResetDirection);
    EXPECT_EQ(view->cameraResetCount(), 1);
    // The Z maximum starts at the smaller image side; the region at the whole image.
    EXPECT_EQ(zMax()->value(), 64.0);
    EXPECT_EQ(regions()->itemText(0), QStringLiteral("Full Image"));
    EXPECT_EQ(regions()->itemText(regions()->count() - 1),
              QStringLiteral("All ROIs"));
    EXPECT_EQ(m_pWindow->getROIName(), QStringLiteral("Full Image"));
    EXPECT_GT(m_pWindow->getResolution(), 0.0);
    // Nothing of the dataset's images is kept past the plot.
    EXPECT_EQ(m_pWindow->getCoreImage(), nullptr);

    // Only the Z maximum changed: the mesh is reused and the camera kept.
    Coord3d lowBefore, highBefore;
    surface->getBBox(lowBefore, highBefore);
    zMax()->setValue(16);
    child<QPushButton>("m_pRefreshPB")->click();
    EXPECT_TRUE(m_pWindow->isMeshReusing());
    EXPECT_EQ(view->cameraResetCount(), 1);
    EXPECT_EQ(zMax()->value(), 16.0);
    Coord3d lowAfter, highAfter;
    surface->getBBox(lowAfter, highAfter);
    EXPECT_EQ(highAfter.x, highBefore.x);
    EXPECT_EQ(highAfter.y, highBefore.y);
    EXPECT_LT(highAfter.z, highBefore.z);

    // Copy puts the shown view's picture on the clipboard.
    QApplication::clipboard()->clear();
    child<QToolButton>("m_pCopyButton")->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), view->size());

    getApp()->on3DPlotClick(false);
    EXPECT_FALSE(m_pWindow->isVisible());
    // Hidden, the window has no picture to give.
    EXPECT_TRUE(m_pWindow->getPrintImage().isNull());
}

TEST_F(PlotWindow3D, Picture_ReliefAndColourBarDrawn_CopyGivesTheSameFrame)
{
    // A plain black background, so that everything else in the frame was drawn by the plot.
    const S3DViewSettings saved = CHXPreference::getDefault3DViewSettings();
    S3DViewSettings black = saved;
    black.m_bBkgColorType = true;
    black.m_oBkgSolidColor = QColor(0, 0, 0);
    CHXPreference::setDefault3DViewSettings(black);
    CHXSDataset* dataset = load(QStringLiteral("PLOT3D000000000006"));
    ASSERT_NE(dataset, nullptr);
    getApp()->on3DPlotClick(true);
    ASSERT_EQ(m_pWindow->plottedClickNumber(), dataset->getClickNumber());
    C3DPlot* view = m_pWindow->plotView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow, 5000));
    const QImage picture = m_pWindow->getPrintImage();
    ASSERT_EQ(picture.size(), view->size());
    auto coloured = [&picture](const QRect& rect) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += picture.pixelColor(x, y) != QColor(0, 0, 0) ? 1 : 0;
        return n;
    };
    const int w = picture.width(), h = picture.height();
    // The relief fills much of the middle; the colour bar stands in the right-hand strip.
    EXPECT_GT(coloured(QRect(w / 4, h / 4, w / 4, h / 2)), w * h / 32);
    EXPECT_GT(coloured(QRect(w - 95, h / 4, 20, h / 4)), h / 8);
    // Copy puts that frame on the clipboard.
    QApplication::clipboard()->clear();
    child<QToolButton>("m_pCopyButton")->click();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
    CHXPreference::setDefault3DViewSettings(saved);
}

TEST_F(PlotWindow3D, Refusals_MessagesAndNoPlot)
{
    CHXSDataset* dataset = load(QStringLiteral("PLOT3D000000000002"));
    ASSERT_NE(dataset, nullptr);
    m_pWindow->show();

    {
        // A kinetic profile being computed refuses the plot.
        apptest::LogCapture log;
        ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_KINETIC_PROFILE, true, QStringLiteral("busy")));
        m_pWindow->update3DPlotData();
        CHXProcess::endLongProcess(HXS_LONGPROCESS_KINETIC_PROFILE);
        EXPECT_TRUE(log.messages(QStringLiteral("Warning"))
                        .contains(QStringLiteral("Unable to proceed with 3D Plot generation, please try again later.")));
        EXPECT_FALSE(controlsEnabled());
        EXPECT_TRUE(m_pWindow->plottedClickNumber().isNull());
    }
    {
        // A record without its camera section: the message, although a default CCD size exists.
        apptest::LogCapture log;
        dataset->getClickInfo()->removeSection(QStringLiteral("Camera System Info"));
        m_pWindow->update3DPlotData();
        EXPECT_TRUE(log.messages(QStringLiteral("Warning"))
                        .contains(QStringLiteral("Unable to read 'Camera CCD Type' from camera information section.")));
        EXPECT_TRUE(m_pWindow->plottedClickNumber().isNull());
        EXPECT_FALSE(controlsEnabled());
    }
}

TEST_F(PlotWindow3D, CancelDuringTheWait_AbortsAndResetsThePlotState)
{
    CHXSDataset* dataset = load(QStringLiteral("PLOT3D000000000003"));
    ASSERT_NE(dataset, nullptr);
    m_pWindow->show();
    // The user presses Cancel on the status bar as soon as events flow during the wait.
    QTimer::singleShot(0, []() { CHXProcess::abortProcess(); });
    m_pWindow->update3DPlotData();
    EXPECT_EQ(title()->text(), QStringLiteral("For Image : "));
    EXPECT_TRUE(m_pWindow->plottedClickNumber().isNull());
    EXPECT_FALSE(controlsEnabled());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SURFACE_PLOT));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    // The next request plots again, with a new mesh.
    m_pWindow->update3DPlotData();
    EXPECT_FALSE(m_pWindow->isMeshReusing());
    EXPECT_EQ(m_pWindow->plottedClickNumber(), dataset->getClickNumber());
    EXPECT_TRUE(controlsEnabled());
}

TEST_F(PlotWindow3D, DatasetRemovedUnderAShownPlot_HidesAndForgetsIt)
{
    CHXSDataset* dataset = load(QStringLiteral("PLOT3D000000000004"));
    ASSERT_NE(dataset, nullptr);
    getApp()->on3DPlotClick(true);
    ASSERT_EQ(m_pWindow->plottedClickNumber(), dataset->getClickNumber());
    QSignalSpy closes(m_pWindow, SIGNAL(preClose()));
    apptest::closeAllDataWindows();
    EXPECT_FALSE(m_pWindow->isVisible());
    EXPECT_TRUE(m_pWindow->plottedClickNumber().isNull());
    EXPECT_EQ(closes.count(), 1);
    // A new acquisition of another size is plotted from scratch.
    load(QStringLiteral("PLOT3D000000000005"));
    m_pWindow->show();
    m_pWindow->update3DPlotData();
    EXPECT_FALSE(m_pWindow->isMeshReusing());
    EXPECT_TRUE(controlsEnabled());
}

TEST_F(PlotWindow3D, GetterAndRows_MadeOnceInTheWorkspaceSlotsDeclared)
{
    EXPECT_EQ(getApp()->get3DPlotWnd(), m_pWindow);
    EXPECT_EQ(m_pWindow->objectName(), QStringLiteral("3D Plot Window"));
    EXPECT_EQ(m_pWindow->windowTitle(), QStringLiteral("3D Plot Window"));
    EXPECT_TRUE(getApp()->getWorkSpace()->getTBDlgList()->contains(m_pWindow));
    int checked = 0;
    for (const hxapp::SConnectionRow& row : hxapp::imageWindowConnections()) {
        if (row.nReceiver != hxapp::kRole3DPlotWindow)
            continue;
        const QByteArray slot = QMetaObject::normalizedSignature(row.pszSlot);
        EXPECT_GE(m_pWindow->metaObject()->indexOfSlot(slot.constData()), 0) << row.pszSlot;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    // Without an active data window the palette button does nothing.
    getApp()->on3DPlotClick(true);
    EXPECT_FALSE(m_pWindow->isVisible());
}

TEST(Plot3DView, CaptionTexts_ByUnitImageKindAndRange)
{
    C3DSGManager manager;
    C3DPlot plot(nullptr, &manager, false, "3D Plot", nullptr);
    EXPECT_EQ(plot.objectName(), QStringLiteral("C3DPlot"));
    EXPECT_TRUE(plot.isDrawAxis());
    EXPECT_FALSE(plot.isBoundingBoxShown());
    struct Case {
        int type, foreground, unit;
        bool xray, trans;
        const char* text;
    } units[] = {
        {13, 12, 0, true, false, "Absorption"}, {13, 12, 0, false, false, "Counts"}, {12, -1, 0, true, false, "Absorption"},
        {1, -1, 1, false, false, "Radiance"},   {1, -1, 2, false, false, "Radiant Efficiency"},
        {1, -1, 3, false, true, "NTF Efficiency"}, {1, -1, 3, false, false, "Efficiency"},
    };
    for (const Case& c : units) {
        plot.setImageType(tag_eimagetype(c.type));
        plot.setForegroundImageType(tag_eimagetype(c.foreground));
        plot.setDisplayUnit(static_cast<tag_edisplayunit>(c.unit));
        plot.setIsXRayConverted(c.xray);
        plot.setIsTransFluorescent(c.trans);
        EXPECT_EQ(plot.unitText(), QString::fromLatin1(c.text)) << c.type << " " << c.unit;
    }
    plot.setImageType(HXS_IMAGE_LUMINESCENT);
    plot.setDisplayUnit(HXS_UNIT_COUNTS);
    EXPECT_EQ(plot.scaleText("Min", -100000.0), QStringLiteral("Min = -100000"));
    EXPECT_EQ(plot.scaleText("Max", 100000.7), QStringLiteral("Max = 100000"));
    EXPECT_EQ(plot.scaleText("Max", 100001.0), QStringLiteral("Max = 1.00e5"));
    plot.setDisplayUnit(HXS_UNIT_RADIANCE);
    EXPECT_EQ(plot.scaleText("Max", 2.5e-7), QStringLiteral("Max = 2.50e-7"));
    plot.setImageType(HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_EQ(plot.scaleText("Max", 1.0e6), QStringLiteral("Max = 1000000"));

    // The same object is in the scene once.
    C3DMesh* surface = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("3DMesh")));
    ASSERT_NE(surface, nullptr);
    plot.addToScene(surface, true);
    plot.addToScene(surface, false);
    plot.addToScene(nullptr, false);
    EXPECT_EQ(plot.sceneObjects().size(), 1);
    // A background picture needs data and a size.
    unsigned char rgb[2 * 3 * 3] = {};
    plot.addBackgroundTexture(nullptr, 2, 3);
    EXPECT_TRUE(plot.backgroundSize().isEmpty());
    plot.addBackgroundTexture(rgb, 2, 3);
    EXPECT_EQ(plot.backgroundSize(), QSize(2, 3));
}

} // namespace
