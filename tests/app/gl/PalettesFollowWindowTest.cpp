// The 3D palettes of the real plug-ins follow the data window the user makes active again, also
// a window that holds no acquisitions (a CT sequence, a 3D-scene sequence) and so shows only its
// "3D View": otherwise an edit made in a palette lands on the sequence behind.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "HXStructuredLightGenerator.h"
#include "ProgramWithPluginsTest.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class PalettesFollowWindow : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        // The two 3D palettes come from the program's own plug-in files.
        loadProgramPlugins({QStringLiteral("libhxmultimodal.so"), QStringLiteral("libhxsurfacerecon.so")});
        // Loading a volume may ask how to render it on a slow GPU: the quality stays.
        m_oAnswer.setInterval(20);
        QObject::connect(&m_oAnswer, &QTimer::timeout, [] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox && pBox->windowTitle().startsWith(QLatin1String("Choose 3D Rendering Mode")))
                if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
                    pYes->click();
        });
        m_oAnswer.start();
    }
    void TearDown() override
    {
        m_oAnswer.stop();
        apptest::ProgramWithPluginsTest::TearDown();
    }
    /// The page of the surface palette: 0 for a CT sequence, 1 for a structured-light one.
    static int surfacePage()
    {
        QWidget* pPalette = paletteNamed(QStringLiteral("Surface Topography"));
        auto* pPages = pPalette ? pPalette->findChild<QStackedWidget*>(QStringLiteral("m_pSystemStackedWidget")) : nullptr;
        return pPages ? pPages->currentIndex() : -1;
    }
    /// Opens the sequence record of \a strFolder as File > Open does; its window.
    static CHXSSequenceWindow* open(const QString& strFolder)
    {
        return CHXSSequenceWindow::getSequenceWindow(openRecord(strFolder));
    }

    QTimer m_oAnswer;
};

} // namespace

TEST_F(PalettesFollowWindow, ReactivatedCTAndSceneWindows_BothPalettesTakeTheirSequence)
{
    ASSERT_NE(paletteNamed(QStringLiteral("3D Multi-Modality Tools")), nullptr);
    ASSERT_NE(paletteNamed(QStringLiteral("Surface Topography")), nullptr);
    hxacqgen::CTSeriesSpec ct;
    ct.nSize = 32;
    ct.nSlices = 16;
    CHXSSequenceWindow* pCT = open(hxacqgen::writeCTSequence(m_oDir.path(), QStringLiteral("CTPhantom"), ct));
    ASSERT_NE(pCT, nullptr);
    hxacqgen::StructuredLightSpec dome;
    dome.nSize = 64;
    CHXSSequenceWindow* pDome = open(hxacqgen::writeStructuredLightSequence(m_oDir.path(), QStringLiteral("Dome"), dome));
    ASSERT_NE(pDome, nullptr);
    CHXSSequenceWindow* pScene = open(hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("Scene1")));
    ASSERT_NE(pScene, nullptr);
    for (CHXSSequenceWindow* pWindow : {pCT, pDome, pScene}) {
        getApp()->getWorkSpace()->showWindow(pWindow, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    }
    const QString strCT = pCT->getSequenceDataset()->getSequenceID();
    const QString strDome = pDome->getSequenceDataset()->getSequenceID();
    const QString strScene = pScene->getSequenceDataset()->getSequenceID();

    // Back and forth between the structured-light sequence and each window without acquisitions.
    // The palettes follow the window once the program has taken it as the active one.
    const auto follows = [](const QString& strSequence, int nSurfacePage) {
        const bool bFollowed = apptest::waitFor(
            [&] { return multimodalSequence() == strSequence && (nSurfacePage < 0 || surfacePage() == nSurfacePage); },
            60000);
        EXPECT_TRUE(bFollowed) << "expected " << strSequence.toStdString() << ", surface page " << nSurfacePage
                               << "; the multimodality palette works on " << multimodalSequence().toStdString()
                               << ", the surface palette shows page " << surfacePage();
    };
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        activate(pDome);
        follows(strDome, 1);
        activate(pCT);
        follows(strCT, 0);
        activate(pDome);
        follows(strDome, -1);
        activate(pScene);
        follows(strScene, -1);
    }
}
