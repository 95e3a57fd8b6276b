#pragma once
// Helpers of the program tests over a sequence window: open a generated sequence the way File >
// Open does and make its shown window the active one, and leave no unsaved work behind for the
// closing of the data windows.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QTest>

namespace apptest {

/// Opens the sequence record \a strRecord through File > Open's dispatch as the only loaded
/// sequence, shows its window and makes it the active one; null (and a test failure) otherwise.
inline CHXSSequenceWindow* openSequenceWindow(const QString& strRecord)
{
    EXPECT_EQ(getApp()->getMainMenu()->loadFile(strRecord, false, nullptr), HXS_NO_PROBLEM) << strRecord.toStdString();
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    EXPECT_EQ(lstSequences.size(), 1);
    CHXSSequenceWindow* pWindow =
        lstSequences.size() == 1 ? CHXSSequenceWindow::getSequenceWindow(lstSequences.first()) : nullptr;
    EXPECT_NE(pWindow, nullptr);
    if (!pWindow)
        return nullptr;
    pWindow->showNormal();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    return pWindow;
}

/// Marks every loaded sequence and its datasets unmodified, so that closing asks nothing.
inline void discardSequenceChanges()
{
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
        pSequence->setModified(false);
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            if (pDataset)
                pDataset->setModified(false);
    }
}

} // namespace apptest
