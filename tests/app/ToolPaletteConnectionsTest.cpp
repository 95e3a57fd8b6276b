// The data windows' connection tables against the tool palette and its palettes: every row that
// names the dock or one of its palettes finds its signal or slot there, so the workspace's and the
// application's textual connections reach them.

#include "toolpalette/HXSToolPalette.h"

#include "clickinfo/HXSClickPalette.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "workspace/HXSWindowConnections.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>


TEST(ToolPaletteConnections, WindowTables_RowsNamingThePalettes_ResolveOnTheRealObjects)
{
    apptest::ensureProgramWindows();
    CHXSToolPalette dock(QStringLiteral("Tool Palette"), nullptr);
    ASSERT_EQ(dock.initInstance(), 0);
    CHXSClickPalette clickInfo;
    auto objectOf = [&](int nRole) -> QObject* {
        switch (nRole) {
        case hxapp::kRoleToolPalette:
            return &dock;
        case hxapp::kRoleRoiToolsPalette:
            return dock.getROIToolPalette();
        case hxapp::kRoleImageAdjustPalette:
            return dock.getImageAdjustPalette();
        case hxapp::kRole3DControlsPalette:
            return dock.get3DControlsPalette();
        case hxapp::kRoleImageInfoPalette: // the image information browser
            return &clickInfo;
        default:
            return nullptr;
        }
    };
    int nRows = 0;
    for (const QList<hxapp::SConnectionRow>* pTable :
         {&hxapp::imageWindowConnections(), &hxapp::sequenceWindowConnections(), &hxapp::roiManagerConnections(),
          &hxapp::childWindowConnections()}) {
        for (const hxapp::SConnectionRow& row : *pTable) {
            if (QObject* pSender = objectOf(row.nSender)) {
                ++nRows;
                EXPECT_TRUE(hxapp::declaresMethod(pSender, row.pszSignal, false))
                    << pSender->metaObject()->className() << " lacks signal " << row.pszSignal;
            }
            if (QObject* pReceiver = objectOf(row.nReceiver)) {
                ++nRows;
                EXPECT_TRUE(hxapp::declaresMethod(pReceiver, row.pszSlot, true))
                    << pReceiver->metaObject()->className() << " lacks slot " << row.pszSlot;
            }
        }
    }
    EXPECT_GT(nRows, 0);
}
