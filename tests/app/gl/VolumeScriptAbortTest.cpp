// A script of the multimodality palette's Operations tab, run on a CT sequence's freshly loaded
// volume in the program with its own multimodality plug-in, and the Abort at the right end of the
// main window's bar row, clicked through the window system while a median smoothing works: the
// click reaches the Abort, which says "Aborting...", and the volume shown before the Run stays
// with the script's list as it was loaded. Escape pressed during the run stops nothing: the run
// gives the whole script's result. The same Abort clicked while a single erosion, which does not
// look for it, works to its end leaves the volume shown before and the list as it was.

#include "VolumeOperationsProgram.h"

#include <QFile>

#include <vector>

namespace {

class VolumeScriptAbort : public apptest::VolumeOperationsProgram {};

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

// The Abort clicked while a dilation, which does not look for it, works: the Abort gives the
// input back at once, but the run still waits for the dilation. Another long process of the
// program that starts and ends meanwhile (it clears the bar's Abort) does not undo the Abort, and
// the user's clicks on the Process tab's title and on its Median, while the dilation works, start
// nothing: the run ends at that line, with the volume shown before, the loaded script listed and
// kept. The same clicks once the run has ended show the tab and smooth the volume.
TEST_F(VolumeScriptAbort, AbortDuringAnOperationThatDoesNotLookForIt_KeptAndNothingStartsBeforeTheRunEnds)
{
    const QString strScript = m_oDir.filePath(QStringLiteral("dilate.srt"));
    const QStringList lstScript{"threshold:>,250", "dilate:W7,disk", "dilate:W7,disk", "dilate:W7,disk"};
    {
        QFile oFile(strScript);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write((lstScript.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    }
    CHXSFileDialog::setFileNameInFolderAnswer([strScript](const QString&, bool) { return strScript; });
    CHXSSequenceDataset* pSequence = openCT(QStringLiteral("CTDilate"), 100, 60);
    ASSERT_NE(pSequence, nullptr);
    const std::vector<unsigned char> before = voxelsOf(pSequence);
    clickTab(QStringLiteral("Operations"));
    ASSERT_EQ(m_pTabs->currentWidget()->findChild<QWidget*>(QStringLiteral("processTab")), m_pOperations);
    tabButton("Load")->click();
    ASSERT_EQ(listed(), lstScript);
    auto* pMethod = processControl<QComboBox>("m_pSmoothingMethodCBX");
    ASSERT_NE(pMethod, nullptr);
    ASSERT_EQ(pMethod->currentText(), QStringLiteral("None"));

    bool bHeld = false, bOtherProcess = false;
    // First the Abort, once the bar names the first dilation; in a later turn of the same
    // dilation, the other long process and the user's clicks.
    apptest::WhileWorking oAbort(
        [this] { return m_pBar->inProgress() && m_pBar->progressMessage() == QStringLiteral("Volume Operations: dilate:W7,disk"); },
        [this] { clickAbort(); });
    apptest::WhileWorking oAfter(
        [this, &oAbort] { return oAbort.done() && m_pBar->progressMessage() == QStringLiteral("Aborting..."); },
        [&] {
            bHeld = CHXProcess::isUserInputHeld();
            bOtherProcess = CHXProcess::startLongProcess(0, HXS_LONGPROCESS_BATCH, true, QStringLiteral("Aborting..."));
            CHXProcess::endLongProcess(HXS_LONGPROCESS_BATCH);
            clickTab(QStringLiteral("Process"));
            // Where the click got through, the Median is asked for as after the run (below).
            if (m_pTabs->currentWidget() == m_pProcess) {
                pMethod->setFocus();
                QTest::keyClick(pMethod->window()->windowHandle(), Qt::Key_Down);
                QTest::keyClick(pMethod->window()->windowHandle(), Qt::Key_Down);
            }
        },
        2);
    tabButton("Run")->click();
    ASSERT_TRUE(oAbort.done()) << "the run never named its dilation";
    ASSERT_TRUE(oAfter.done()) << "the Abort was not taken";
    EXPECT_TRUE(bHeld);
    EXPECT_TRUE(bOtherProcess);
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_FALSE(CHXProcess::isUserInputHeld());
    EXPECT_FALSE(m_pBar->inProgress());
    EXPECT_EQ(voxelsOf(pSequence), before);
    EXPECT_EQ(listed(), lstScript);
    EXPECT_NE(m_pTabs->currentWidget(), m_pProcess);
    EXPECT_EQ(pMethod->currentText(), QStringLiteral("None"));
    // A second Run without an Abort gives the whole script: the Abort was the run's alone.
    tabButton("Run")->click();
    const std::vector<unsigned char> dilated = voxelsOf(pSequence);
    EXPECT_NE(dilated, before);
    EXPECT_EQ(listed(), lstScript);

    // Once the run has ended, the same clicks reach the tab and its Median.
    clickTab(QStringLiteral("Process"));
    ASSERT_TRUE(apptest::waitFor([this] { return m_pTabs->currentWidget() == m_pProcess; }));
    pMethod->setFocus();
    QTest::keyClick(pMethod->window()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(pMethod->window()->windowHandle(), Qt::Key_Down);
    ASSERT_TRUE(apptest::waitFor([pMethod] { return pMethod->currentText() == QStringLiteral("Median"); }));
    EXPECT_NE(voxelsOf(pSequence), dilated);
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
}
