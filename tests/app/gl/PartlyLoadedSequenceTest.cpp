// A luminescence tomography sequence opened while one of its click folders is missing, with the
// program's luminescence palette loaded from its plug-in file: the window keeps the clicks before
// the missing one, the sequence counts as not completely loaded, and the palette refuses to load
// results into it.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "HXTomographyGenerator.h"
#include "ProgramWithPluginsTest.h"

#include "hxtest/ProgramData.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class PartlyLoadedSequence : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        loadProgramPlugins({QStringLiteral("libhxlumpalette.so")});
    }
};

} // namespace

TEST_F(PartlyLoadedSequence, MissingClickFolder_NotCompletelyLoadedAndResultsLoadRefused)
{
    QWidget* pPalette = paletteNamed(QStringLiteral("BTOM 3D Reconstruction"));
    ASSERT_NE(pPalette, nullptr);
    // A luminescence tomography sequence, its structured-light click first; the folder of its last
    // filter's click is gone, so the clicks before it load.
    ASSERT_TRUE(hxtest::installProgramData());
    hxacqgen::TomographySpec oSpec;
    oSpec.bStructuredLightFirst = true;
    const QString strFolder = hxacqgen::writeTomographySequence(m_oDir.path(), QStringLiteral("Partly_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    const QStringList lstClicks = QDir(strFolder).entryList({oSpec.strClickPrefix + QLatin1Char('*')}, QDir::Dirs, QDir::Name);
    ASSERT_EQ(lstClicks.size(), oSpec.lstFilters.size() + 1);
    ASSERT_TRUE(QFile::remove(strFolder + QLatin1Char('/') + lstClicks.last() + QStringLiteral("/ClickInfo.txt")));

    const QList<CHXSSequenceDataset*> lstBefore = CHXSSequenceDataset::loadedSequences();
    EXPECT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), false, nullptr),
              HXS_FILE_NOT_FOUND);
    CHXSSequenceDataset* pSequence = nullptr;
    for (CHXSSequenceDataset* pLoaded : CHXSSequenceDataset::loadedSequences())
        if (!lstBefore.contains(pLoaded))
            pSequence = pLoaded;
    ASSERT_NE(pSequence, nullptr);
    ASSERT_EQ(pSequence->getDatasetCount(), lstClicks.size() - 1);
    EXPECT_FALSE(pSequence->getSequenceLoadSuccess()) << "a sequence without one of its clicks is not completely loaded";

    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);

    // Another, complete sequence is opened; then the user comes back to the window of the partly
    // loaded one, and the palette takes its sequence.
    hxacqgen::AcquisitionSpec oOther;
    oOther.strClickNumber = QStringLiteral("WHOLE01");
    oOther.nSize = 16;
    const QString strOther = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("WHOLE"), {oOther});
    ASSERT_FALSE(strOther.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strOther + QStringLiteral("/SequenceInfo.txt"), false, nullptr), HXS_NO_PROBLEM);
    auto* pLabel = pPalette->findChild<QLabel*>(QStringLiteral("m_pSequenceLabel"));
    ASSERT_NE(pLabel, nullptr);
    getApp()->getWorkSpace()->showWindow(pWindow, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    pWindow->raise();
    QApplication::setActiveWindow(pWindow);
    ASSERT_TRUE(apptest::waitFor([pWindow] { return getApp()->getActiveChildWindow() == pWindow; }, 5000));
    ASSERT_TRUE(apptest::waitFor([pLabel, pSequence] { return pLabel->text().contains(pSequence->getSequenceID()); }, 5000))
        << pLabel->text().toStdString();

    // Loading a result into it is refused before any file is looked at (a load that went on
    // would end in a failure box, which is answered here), and the log says why.
    apptest::LogCapture log;
    QStringList lstBoxes;
    QTimer oAnswer;
    oAnswer.setInterval(10);
    QObject::connect(&oAnswer, &QTimer::timeout, [&lstBoxes] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            lstBoxes << pBox->text();
            pBox->reject();
        }
    });
    oAnswer.start();
    ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, "onClickResultsLoad", Qt::DirectConnection));
    QCoreApplication::processEvents();
    oAnswer.stop();
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    EXPECT_EQ(log.messages(QStringLiteral("Error"))
                  .filter(QStringLiteral("Unable to load the reconstruction results into a partially loaded sequence."))
                  .size(),
              1)
        << log.messages().join('\n').toStdString();
}
