// The connections between the fluorescence palette and its data preview, made by their textual
// signatures as the preview's table gives them: every one of them is found.

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <memory>

// Makes each link of a table with Qt's text-based connect and checks that a valid connection comes
// back. SIGNAL and SLOT turn signatures into strings, so a renamed signal or a changed parameter
// type still compiles and shows only when connect runs. No signal is emitted: the test covers the
// lookup of the names, not what the slots do.
TEST(QTOMPreviewConnections, TextualTable_EverySignalAndSlotFound)
{
    ASSERT_TRUE(hxtest::installProgramData());
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    auto pPreview = std::make_unique<CHXSAnalysisUserQTOMInterface>(nullptr, nullptr, nullptr, false, Qt::WindowFlags());
    ActiveImageview* pActive = pPreview->activeView();
    ASSERT_NE(pActive, nullptr);
    ASSERT_NE(pPreview->m_pToolBox, nullptr);
    CHXSQTOMPalette* pP = pPalette.get();
    // A plain QObject pointer is enough, since connect looks the signature up in the meta-object
    // of the actual class.
    QObject* pI = pPreview.get();
    struct Link {
        QObject* sender;
        const char* signal;
        QObject* receiver;
        const char* slot;
    };
    // Spacing inside a signature does not matter: connect normalizes the text when it finds no
    // direct match, so "( )" matches "()". clicked() is found as the form of clicked(bool) that
    // leaves out the default argument.
    const Link links[] = {
        {pI, SIGNAL(_runReconstruction(DataPreviewToReconParams &)), pP, SLOT(runReconstruction(DataPreviewToReconParams &))},
        {pI, SIGNAL(_enableReconButtonOnPalette(bool)), pP, SLOT(enableReconstruction(bool))},
        {pP, SIGNAL(updateInterfaceImages(CHXSSequenceWindow *)), pI, SLOT(onWavelgSelectionChanged(CHXSSequenceWindow *))},
        {pActive, SIGNAL(_updateWaveLengthListView(QHash<int, ImageData *> &)), pP,
         SLOT(updateWaveSelectionListView(QHash<int, ImageData *> &))},
        {pP, SIGNAL(_SignalCancelDataViewtab ( )), pI, SLOT(onClickCancel())},
        {pP, SIGNAL(_SignalInterfaceLoadedMask(CILImage &)), pActive, SLOT(loadSaveMask(CILImage &))},
        {pI, SIGNAL(_removeUniversalInterface(QString &)), pP, SLOT(removeUniversalAnalysisInterface(QString &))},
        {pI, SIGNAL(_updatePaletteThreshod(QHash<QString, float> &)), pP, SLOT(updatePaletteImageThreshold(QHash<QString, float> &))},
        {pPreview->m_pToolBox->m_pCopyToClipboardButton, SIGNAL(clicked()), pP, SLOT(CopyToClipboard())},
        {pPreview->m_pToolBox->m_pExportGraphicsButton, SIGNAL(clicked()), pP, SLOT(onClickExportGraphics())},
        {pP, SIGNAL(_SignalUpdateDataPreview(int, ImageData &)), pI, SLOT(UpdateDataPreview(int, ImageData &))},
        {pI, SIGNAL(_destroyMe(QString &)), pP, SLOT(deleteUniversalAnalysisInterface(QString &))},
    };
    for (const Link& l : links) {
        const QMetaObject::Connection oLink = QObject::connect(l.sender, l.signal, l.receiver, l.slot);
        // A signature that is not found gives an invalid connection, which converts to false.
        // EXPECT lets the loop go on, so one run reports every broken link.
        EXPECT_TRUE(bool(oLink)) << l.signal << " -> " << l.slot;
        QObject::disconnect(oLink);
    }
}
