// A script of the multimodality palette's Operations tab, run on a CT sequence's freshly loaded
// volume in the program with its own multimodality plug-in, and the Abort at the right end of the
// main window's bar row, clicked through the window system while a median smoothing works: the
// click reaches the Abort, which says "Aborting...", and the volume shown before the Run stays
// with the script's list as it was loaded. Escape pressed during the run stops nothing: the run
// gives the whole script's result. The same Abort clicked while a single erosion, which does not
// look for it, works to its end leaves the volume shown before and the list as it was.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"

#include "AppTestSupport.h"
#include "HXCTSeriesGenerator.h"
#include "ProgramWithPluginsTest.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace {

class VolumeScriptAbort : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        loadProgramPlugins({QStringLiteral("libhxmultimodal.so")});
        // The program's own status progress bar, at the right end of the main window's bar row.
        m_pPrevious = CHXProcess::getStatusProgressBar();
        ASSERT_TRUE(getApp()->initStatusProgressBar());
        m_pBar = CHXProcess::getStatusProgressBar();
        m_pMain = getApp()->getMacToolBarFrame();
        ASSERT_NE(m_pMain, nullptr);
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, 10000));
    }
    void TearDown() override
    {
        CHXSFileDialog::setFileNameInFolderAnswer(nullptr);
        CHXProcess::setProcessEndingState(-1);
        CHXProcess::setProgressBar(m_pPrevious.data());
        delete m_pBar.data();
        // Loading a volume may ask how to render it on a slow GPU (answered Yes: the quality
        // stays); any other box is a fault of the step that brought it.
        for (const QString& strText : m_oBoxes.texts())
            EXPECT_TRUE(strText.startsWith(QLatin1String("Current rendering speed"))) << strText.toStdString();
        apptest::ProgramWithPluginsTest::TearDown();
    }

    /// A press and a release of the window system's pointer on the bar's Abort, through the main
    /// window, as a user clicks it.
    void clickAbort()
    {
        auto* pCancel = m_pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel"));
        ASSERT_NE(pCancel, nullptr);
        ASSERT_TRUE(pCancel->isVisible() && pCancel->isEnabled());
        const QPoint oAt = pCancel->mapTo(m_pMain, pCancel->rect().center());
        ASSERT_EQ(m_pMain->childAt(oAt), pCancel);
        QTest::mouseMove(m_pMain->windowHandle(), oAt);
        QTest::mouseClick(m_pMain->windowHandle(), Qt::LeftButton, Qt::NoModifier, oAt);
    }

    hxtest::ModalBoxCloser m_oBoxes{QMessageBox::Yes, true};
    QPointer<CHXSStatusProgressBar> m_pPrevious;
    QPointer<CHXSStatusProgressBar> m_pBar;
    QWidget* m_pMain = nullptr;
};

std::vector<unsigned char> voxelsOf(C3DVolumeData* pNode)
{
    const size_t n = size_t(pNode->getWidth()) * size_t(pNode->getHeight()) * size_t(pNode->getDepth());
    return std::vector<unsigned char>(pNode->getVolumeData(), pNode->getVolumeData() + n);
}

} // namespace

TEST_F(VolumeScriptAbort, AbortClickedDuringAMedianSmoothingOfRun_VolumeShownBeforeStays)
{
    QWidget* pPalette = paletteNamed(QStringLiteral("3D Multi-Modality Tools"));
    ASSERT_NE(pPalette, nullptr);
    auto* pOperations = pPalette->findChild<QWidget*>(QStringLiteral("processTab"));
    ASSERT_NE(pOperations, nullptr);
    auto* pLoad = pOperations->findChild<QPushButton*>(QStringLiteral("Load"));
    auto* pRun = pOperations->findChild<QPushButton*>(QStringLiteral("Run"));
    auto* pList = pOperations->findChild<QListWidget*>();
    ASSERT_TRUE(pLoad && pRun && pList);
    const QString strScript = m_oDir.filePath(QStringLiteral("median.srt"));
    {
        QFile oFile(strScript);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write("smoothing:W7,median\nsmoothing:W7,median\nthreshold:>,150\ninvert:\n");
    }
    CHXSFileDialog::setFileNameInFolderAnswer([strScript](const QString&, bool) { return strScript; });

    // The erode row of the operation grid: its button, then its element size at W7.
    QPushButton* pErode = nullptr;
    for (QPushButton* pButton : pOperations->findChildren<QPushButton*>())
        if (pButton->text().remove(QLatin1Char('&')) == QLatin1String("erode"))
            pErode = pButton;
    ASSERT_NE(pErode, nullptr);
    auto* pGrid = qobject_cast<QGridLayout*>(pOperations->layout()->itemAt(0)->layout());
    ASSERT_NE(pGrid, nullptr);
    int nRow = -1, nColumn = -1, nRows = 0, nColumns = 0;
    pGrid->getItemPosition(pGrid->indexOf(pErode), &nRow, &nColumn, &nRows, &nColumns);
    QLayoutItem* pSizeItem = pGrid->itemAtPosition(nRow, 1);
    auto* pErodeSize = pSizeItem ? qobject_cast<QComboBox*>(pSizeItem->widget()) : nullptr;
    ASSERT_NE(pErodeSize, nullptr);
    pErodeSize->setCurrentText(QStringLiteral("W7"));
    ASSERT_EQ(pErodeSize->currentText(), QStringLiteral("W7"));
    const QStringList lstScript{"smoothing:W7,median", "smoothing:W7,median", "threshold:>,150", "invert:"};
    const auto listed = [pList] {
        QStringList lstItems;
        for (int i = 0; i < pList->count(); ++i)
            lstItems << pList->item(i)->text();
        return lstItems;
    };
    const struct {
        const char* pszWhat;
        bool bAbort;  // else Escape, pressed in the main window and the palette's
        bool bSingle; // the erode button instead of the loaded script's Run
    } rows[] = {{"Abort clicked", true, false}, {"Escape pressed", false, false}, {"Abort clicked, single erosion", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = 100;
        oSpec.nSlices = 60;
        const QString strFolder = hxacqgen::writeCTSequence(m_oDir.path(), QStringLiteral("CTAbort") + (row.bSingle ? 'S' : row.bAbort ? 'A' : 'E'), oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = openRecord(strFolder);
        ASSERT_NE(pSequence, nullptr);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        ASSERT_NE(pWindow, nullptr);
        activate(pWindow);
        ASSERT_EQ(multimodalSequence(), pSequence->getSequenceID());
        auto* pNode = dynamic_cast<C3DVolumeData*>(pSequence->get3DSGManager()->getNode(QStringLiteral("GLVolume")));
        ASSERT_TRUE(pNode && pNode->isValid()) << "the CT volume was not loaded";
        const std::vector<unsigned char> before = voxelsOf(pNode);

        if (!row.bSingle) {
            pLoad->click();
            ASSERT_EQ(listed(), lstScript);
        }
        const QStringList lstBefore = listed();
        // Once the bar names the median smoothing, the smoothing works: the Abort (or Escape)
        // comes then, while the run serves its events. A single operation is named before the run
        // asks for an Abort, once, and starts it: it works in the turns after that.
        const QString strWorking = row.bSingle ? QStringLiteral("Volume Operations: single script run...")
                                               : QStringLiteral("Volume Operations: smoothing:W7,median");
        int nTurns = 0;
        bool bDone = false;
        QString strAfter;
        QTimer oWatch;
        oWatch.setInterval(1);
        QObject::connect(&oWatch, &QTimer::timeout, [&] {
            if (bDone || !m_pBar->inProgress() || m_pBar->progressMessage() != strWorking
                || ++nTurns < (row.bSingle ? 2 : 1))
                return;
            bDone = true;
            if (row.bAbort) {
                clickAbort();
            } else {
                QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Escape);
                if (QWindow* pPaletteWindow = pPalette->window()->windowHandle())
                    QTest::keyClick(pPaletteWindow, Qt::Key_Escape);
            }
            strAfter = m_pBar->progressMessage();
        });
        oWatch.start();
        (row.bSingle ? pErode : pRun)->click();
        oWatch.stop();
        ASSERT_TRUE(bDone) << "the run never named its operation";
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        pNode = dynamic_cast<C3DVolumeData*>(pSequence->get3DSGManager()->getNode(QStringLiteral("GLVolume")));
        ASSERT_NE(pNode, nullptr);
        if (row.bAbort) {
            EXPECT_EQ(strAfter, QStringLiteral("Aborting..."));
            EXPECT_EQ(voxelsOf(pNode), before);
            EXPECT_EQ(listed(), lstBefore);
        } else {
            EXPECT_EQ(strAfter, QStringLiteral("Volume Operations: smoothing:W7,median"));
            // The whole script: the thresholded and inverted volume, 0 outside the cropping box.
            const std::vector<unsigned char> after = voxelsOf(pNode);
            EXPECT_NE(after, before);
            int nOther = 0, nKept = 0;
            for (unsigned char c : after) {
                nOther += c != 0 && c != 254 && c != 255;
                nKept += c == 254;
            }
            EXPECT_EQ(nOther, 0);
            EXPECT_GT(nKept, 0);
            EXPECT_EQ(listed(), lstScript);
        }
        apptest::closeAllDataWindows();
    }
}
