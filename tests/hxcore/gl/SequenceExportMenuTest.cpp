// The export button of a sequence window on a shown window: without subject ROIs, or in the
// film-strip layout, a click on it starts the graphics export; once a dataset has a subject ROI
// the button carries a menu of "Complete Images" and the subject ROI names, rebuilt whenever an
// ROI is drawn or deleted, and a click on its face does nothing.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

using namespace hxtest;

namespace {

constexpr long kSubjectRect = 0x01000002L;
constexpr long kMeasurementCircle = 0x10000001L;

QStringList actionTexts(QMenu* pMenu)
{
    QStringList lst;
    if (pMenu)
        for (QAction* pAction : pMenu->actions())
            lst << pAction->text();
    return lst;
}

QAction* actionNamed(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

class SequenceExportMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("EXPMENU");
        for (int i = 1; i <= 2; ++i)
            spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("EXPMENU0%1").arg(i)));
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*m_pWindow));
        m_pButton = m_pWindow->findChild<QToolButton*>(QStringLiteral("m_pExportButton"));
        ASSERT_NE(m_pButton, nullptr);
        m_pWindow->populateExportMenu();
    }
    void TearDown() override
    {
        if (m_opened.pSequence)
            for (CHXSDataset* pDataset : m_opened.pSequence->getDatasets())
                if (pDataset)
                    pDataset->setModified(false);
    }
    CROIManager* manager(int i) const { return m_opened.pSequence->getDataset(i)->roiManager(); }
    void chooseLayout(const char* pszText)
    {
        QAction* pAction = actionNamed(m_pWindow->getLayoutMenu(), QString::fromLatin1(pszText));
        ASSERT_NE(pAction, nullptr) << pszText;
        pAction->trigger();
    }
    // Whether the button is in its plain state: no menu, a click starts the graphics export.
    void expectPlainButton(QSignalSpy& exports, const char* pszWhen)
    {
        EXPECT_EQ(m_pButton->menu(), nullptr) << pszWhen;
        EXPECT_EQ(m_pButton->popupMode(), QToolButton::DelayedPopup) << pszWhen;
        const int nBefore = exports.count();
        m_pButton->click();
        EXPECT_EQ(exports.count(), nBefore + 1) << pszWhen;
    }

    hxviewtest::ViewPreferences m_prefs;
    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    QToolButton* m_pButton = nullptr;
};

} // namespace

TEST_F(SequenceExportMenu, SubjectRois_MenuRebuiltOnDrawAndDelete_FilmStripKeepsThePlainButton)
{
    QSignalSpy exports(m_pWindow, SIGNAL(exportGraphics()));
    expectPlainButton(exports, "no ROI");

    // A measurement ROI changes nothing; a subject ROI drawn on the second dataset alone brings
    // the menu.
    manager(1)->setApplyToSequence(false);
    manager(1)->createFreeHandCircleRectROI(kMeasurementCircle, 20, 100, 60, 140);
    expectPlainButton(exports, "measurement ROI only");
    manager(1)->createFreeHandCircleRectROI(kSubjectRect, 100, 100, 200, 200);
    QStringList lstSubjects;
    manager(1)->getAllSubjectROINames(&lstSubjects);
    ASSERT_EQ(lstSubjects.size(), 1);
    ASSERT_EQ(m_pButton->menu(), m_pWindow->getExportMenu());
    EXPECT_EQ(actionTexts(m_pButton->menu()), (QStringList{QStringLiteral("Complete Images"), lstSubjects.first()}));
    EXPECT_EQ(m_pButton->popupMode(), QToolButton::MenuButtonPopup);
    m_pButton->click();
    EXPECT_EQ(exports.count(), 2) << "the face of a button with a menu starts nothing";
    actionNamed(m_pButton->menu(), QStringLiteral("Complete Images"))->trigger();
    EXPECT_EQ(exports.count(), 3);

    // The same name in two datasets is listed once.
    manager(0)->setApplyToSequence(false);
    manager(0)->createFreeHandCircleRectROI(kSubjectRect, 100, 100, 200, 200);
    EXPECT_EQ(actionTexts(m_pButton->menu()), (QStringList{QStringLiteral("Complete Images"), lstSubjects.first()}));

    chooseLayout("Film Strip");
    expectPlainButton(exports, "film strip");
    chooseLayout("Default");
    EXPECT_EQ(m_pButton->menu(), m_pWindow->getExportMenu());
    m_pButton->click();
    EXPECT_EQ(exports.count(), 4) << "one connection of the face after the layout changes";

    // Deleting the subject ROIs of every dataset takes the menu away again.
    m_pWindow->removeAllSpecificROIs(kSubjectRect & 0x0F000000L);
    manager(0)->getAllSubjectROINames(&lstSubjects);
    ASSERT_TRUE(lstSubjects.isEmpty());
    expectPlainButton(exports, "subject ROIs deleted");
}
