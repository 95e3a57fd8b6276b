#pragma once
// Generated one-member sequences opened as the program opens them and shown in their windows, for
// the animation tool's tests.

#include "SequenceFixture.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QTest>

#include <memory>
#include <vector>

namespace hxtest {

/// Writes the sequence \a strID with its member "<strID>01" below \a strRoot, opens it, gives
/// its window \a oSize (when valid) and shows it; \a lstOpened keeps it open.
inline CHXSSequenceWindow* openShownSequence(const QString& strRoot, const QString& strID,
                                             std::vector<std::unique_ptr<OpenedSequence>>& lstOpened,
                                             const QSize& oSize = QSize())
{
    SequenceSpec spec;
    spec.strID = strID;
    spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("01")));
    auto opened = std::make_unique<OpenedSequence>();
    EXPECT_EQ(opened->open(writeSequenceFolder(strRoot, spec)), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pWindow = opened->pWindow;
    if (oSize.isValid())
        pWindow->resize(oSize);
    pWindow->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    lstOpened.push_back(std::move(opened));
    return pWindow;
}

} // namespace hxtest
