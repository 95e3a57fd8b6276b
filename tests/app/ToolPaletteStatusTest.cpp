// Status values between palette plug-ins and the application: a CT sequence's reconstructed
// sources hide the subject surface (value 5) and the surface comes back (value 6); a double click
// in a CT sequence sends value 4.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QSignalSpy>

namespace {

// Places a checkable "Display Subject Surface" group box in the application's 3D controls palette;
// its check mark is where the tests read whether the surface is shown or hidden.
class ToolPaletteStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        CHXS3DCtrlsPalette* controls = getApp()->getToolPalette()->get3DControlsPalette();
        ASSERT_NE(controls, nullptr);
        m_box = new QGroupBox(QStringLiteral("Display Subject Surface"), controls);
        m_box->setCheckable(true);
        m_box->setChecked(true);
    }
    void TearDown() override
    {
        // The palette is the box's parent and lives on after the test, so the box is deleted here;
        // otherwise the next SetUp would add a second one with the same title. Deleting a child
        // also detaches it from its parent.
        delete m_box;
        apptest::closeAllDataWindows();
    }

    /// A registered sequence with a window, CT or not, made the active data window.
    CHXSSequenceWindow* activeSequence(const QString& name, bool ct)
    {
        auto* sequence = new CHXSSequenceDataset();
        sequence->getSequenceInfo()->setSeqDatasetName(name);
        // The presence of this section, even without content, is all that sets a CT sequence apart
        // here. It is added before the window is created.
        if (ct)
            sequence->getSequenceInfo()->addSection(new CPLSection(PLConstants::CT_ACQUISITION_SECTION_KEY, QString()));
        CHXSSequenceDataset::addDataset(sequence);
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns a pointer.
        EXPECT_EQ(getApp()->getWorkSpace()->createChildWindow(sequence), HXS_NO_PROBLEM);
        CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(sequence);
        CHXSChildWindow::setActiveChildWnd(window);
        return window;
    }

    // Turns the recorded enum arguments into plain numbers, in order of emission, so that one
    // comparison covers both the values and how many were sent.
    static QList<int> sent(const QSignalSpy& spy)
    {
        QList<int> values;
        for (const QList<QVariant>& call : spy)
            values << static_cast<int>(call.at(0).value<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>());
        return values;
    }

    // Null until SetUp has found the palette; if that fails, the delete in TearDown does nothing.
    QGroupBox* m_box = nullptr;
};

} // namespace

TEST_F(ToolPaletteStatus, Value5_OnlyACTSequenceWithSourcesHidesTheSurfaceAndPassesItOn)
{
    // Each negative case lacks one condition: STATCT2 is CT but its object has another name,
    // STATPLAIN has the source object but is not CT.
    const struct {
        const char* name;
        bool ct;
        const char* object;
        bool hidden;
    } cases[] = {
        {"STATCT1", true, "BTOM-3DSource", true},
        {"STATCT2", true, "Volume", false},
        {"STATPLAIN", false, "BTOM-3DSource", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, since the hiding case leaves the box unchecked.
        m_box->setChecked(true);
        CHXSSequenceWindow* window = activeSequence(QString::fromLatin1(c.name), c.ct);
        ASSERT_NE(window, nullptr);
        window->get3DSGManager()->addChild(window->get3DSGManager()->getRootNode(), new C3DVolume(QString::fromLatin1(c.object)));
        // Created after the window and the volume, so that only signals sent in answer to the
        // status call are counted.
        QSignalSpy spy(getApp(), &CHXSApplication::toolPalettePluginStatusModified);
        getApp()->onToolPalettePluginStatusModified(static_cast<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>(5));
        EXPECT_EQ(!m_box->isChecked(), c.hidden);
        EXPECT_EQ(sent(spy), c.hidden ? QList<int>{5} : QList<int>{});
        apptest::closeAllDataWindows();
    }

    // The loop has closed its last window, so value 6 is tried with no sequence open: the box must
    // be checked again and nothing passed on.
    m_box->setChecked(false);
    QSignalSpy spy(getApp(), &CHXSApplication::toolPalettePluginStatusModified);
    getApp()->onToolPalettePluginStatusModified(static_cast<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>(6));
    EXPECT_TRUE(m_box->isChecked());
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(ToolPaletteStatus, DoubleClick_SendsValue4OnlyForACTSequence)
{
    for (bool ct : {true, false}) {
        activeSequence(ct ? QStringLiteral("DBLCT") : QStringLiteral("DBLPLAIN"), ct);
        QSignalSpy spy(getApp(), &CHXSApplication::toolPalettePluginStatusModified);
        // The handler takes no argument, so the outcome depends on the sequence window made active
        // just before.
        getApp()->onSignalMouseDblClickedOn();
        EXPECT_EQ(sent(spy), ct ? QList<int>{4} : QList<int>{}) << ct;
        apptest::closeAllDataWindows();
    }
}
