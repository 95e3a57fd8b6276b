// The ROI Properties window in the running program: opened from the View menu on a real
// acquisition, following the ROI manager, and handing every edit to the data window, which
// changes the ROI; with the form's own connections and settings.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dialogs/HXSFutureBkgMessageBox.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using apptest::closeAllDataWindows;
using apptest::ensureProgramWindows;
using apptest::openGeneratedAcquisition;

namespace {

/// Adds ROIs to \a pDataset from record texts (name, record), as a saved acquisition holds them.
void addRois(CHXSDataset* pDataset, const QList<QPair<QString, QString>>& lstRecords)
{
    // Works in two stages: each record is first loaded into the manager, then one call builds the
    // ROIs from the manager's list of loaded records.
    CROIManager* pManager = pDataset->roiManager();
    for (const auto& record : lstRecords)
        pManager->loadROIData(record.first, record.second);
    pManager->createROIFromFile(pManager->getCreatedROIInfoList(), false, false);
    // Emptying the list keeps these records from being built a second time by a later call on the
    // same manager.
    pManager->clearROIInfoList();
}

// Keeps the order and any duplicates of the entries, so comparing the result with an expected list
// checks the position of each entry as well as its presence.
QStringList comboTexts(QComboBox* pCombo)
{
    QStringList lstTexts;
    for (int i = 0; i < pCombo->count(); ++i)
        lstTexts << pCombo->itemText(i);
    return lstTexts;
}

// The action is looked up anew on each call and the result can be null; tickCommand() asserts on
// it before use.
QAction* propertiesCommand()
{
    return CHXUtilityFns::getAction(QStringLiteral("ROI Properties"));
}

/// A window whose colour dialog answers with a chosen colour.
class ColourWindow : public CHXSROIPropertiesDlg {
public:
    // A default QColor is invalid, which is how a cancelled colour dialog answers, so an untouched
    // window behaves as if the user had cancelled.
    QColor answer;
    // Counts the questions, so a test can tell a cancelled dialog from a button that never asked.
    int asked = 0;

protected:
    // Answers at once in place of the modal dialog, which would otherwise wait for a user and stop
    // the test. The current colour passed in is ignored.
    QColor askLineColor(const QColor&) override
    {
        ++asked;
        return answer;
    }
};

// The tests share the program's one properties window, so its state lives on from one test to the
// next. Each test therefore opens its own acquisition under its own image number, and the fixture
// hides the window and closes the data windows afterwards.
class RoiPropertiesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureProgramWindows();
        // A fatal failure in SetUp keeps the test body from running, so no test tries to generate
        // an acquisition without a directory.
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so the window may be missing or still
        // visible here. It is hidden before the acquisitions it shows are closed.
        if (CHXSROIPropertiesDlg* pWindow = window())
            pWindow->hide();
        closeAllDataWindows();
    }

    static CHXSROIPropertiesDlg* window() { return getApp()->getRoiPropertiesWnd(); }

    // Returns null when the acquisition could not be opened, which callers assert on. The new
    // window is made the active one, because the properties window follows the active acquisition;
    // with two calls in a row the last one stays active.
    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = openGeneratedAcquisition(m_dir.path(), strClick, 64, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        // Lets pending events from opening and activating run before the test looks at the
        // windows.
        QApplication::processEvents();
        return pWindow;
    }

    /// Ticks "ROI Properties" in the View menu as the user does.
    static void tickCommand()
    {
        // Opening the menu emits this signal, and the command's enabled and checked states are
        // read after it. Triggering without it could meet a state from before the ROIs were added.
        emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
        QAction* pAction = propertiesCommand();
        // A fatal assertion leaves only this helper, not the calling test, so callers check for
        // themselves that the window is visible before they go on.
        ASSERT_NE(pAction, nullptr);
        ASSERT_TRUE(pAction->isEnabled());
        // The command is a toggle: triggering it while ticked would hide the window. This helper
        // therefore expects to start with the command unticked, which is the state after a test
        // has hidden the window through it.
        pAction->trigger();
        QApplication::processEvents();
    }

    // Deleted with the fixture object, which happens after TearDown has closed the windows on the
    // files inside it.
    QTemporaryDir m_dir;
};

} // namespace

// Checks what the form sets up by itself, with no acquisition opened: window flags, ranges of the
// boxes, the fixed size, the retranslated texts and the connections.
TEST_F(RoiPropertiesWindow, Construction_FormSettingsAndConnections)
{
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow, getApp()->getRoiPropertiesWnd()) << "one window for the program";
    EXPECT_EQ(pWindow->objectName(), QStringLiteral("Roi Properties Window"));
    EXPECT_TRUE(pWindow->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(pWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(pWindow->tabWidget2->currentWidget(), pWindow->SubjectPage);
    EXPECT_EQ(pWindow->m_pRoiLineSizeSpinBox->minimum(), 1);
    EXPECT_EQ(pWindow->m_pRoiLineSizeSpinBox->maximum(), 10);
    EXPECT_EQ(pWindow->positionXSpinBox->minimum(), -12000.0);
    // The width can never reach zero in this box: a smaller value is raised to 0.0001, which is
    // also what a cleared window shows.
    EXPECT_EQ(pWindow->m_pRoiWidthSpinBox->minimum(), 0.0001);
    EXPECT_EQ(pWindow->angleSpinBox->decimals(), 4);
    // With keyboard tracking off the box reports a value only when the entry is committed, not for
    // each digit. Typing 30 would otherwise move the ROI to 3 first.
    EXPECT_FALSE(pWindow->positionXSpinBox->keyboardTracking());
    EXPECT_TRUE(pWindow->m_plblSubRoiLabel->isReadOnly());
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->maxLength(), 50);
    // The box is editable only in form: its line edit is read-only and nothing typed is inserted,
    // so its entries come from the program alone.
    EXPECT_EQ(pWindow->m_pBkgROI->insertPolicy(), QComboBox::NoInsert);
    EXPECT_TRUE(pWindow->m_pBkgROI->lineEdit()->isReadOnly());
    EXPECT_EQ(pWindow->m_pLblXc->text(), QStringLiteral("Xc( pix)"));

    // Any resize comes back to the fixed size.
    pWindow->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(pWindow->size(), QSize(200, 565));

    // The form's texts come back with a language change, values and visibility stay.
    pWindow->m_pOptClickNumberOnly->setText(QStringLiteral("C1 only"));
    // Both texts are changed beforehand so that the effect of languageChange() can be seen: the
    // option returns to its placeholder, and the type label to the form's empty text.
    pWindow->m_pTypeLabel->setText(QStringLiteral("Manual"));
    pWindow->languageChange();
    EXPECT_EQ(pWindow->m_pOptClickNumberOnly->text(), QStringLiteral("<<ClickNumber>> only"));
    EXPECT_TRUE(pWindow->m_pTypeLabel->text().isEmpty());
    EXPECT_EQ(pWindow->windowTitle(), QStringLiteral("ROI Properties"));

    // Every textual connection of the form is accepted (the test main fails on a refused one).
    CHXSROIPropertiesDlg another(nullptr, nullptr);
    // Built directly, the form keeps its class name as object name; the program's own window
    // carries a different one, checked above.
    EXPECT_EQ(another.objectName(), QStringLiteral("CHXSROIPropertiesDlg"));
}

// Follows the command from disabled to ticked to unticked, with one acquisition and two ROIs that
// differ in shape and label, so that each text in the window tells which ROI it came from.
TEST_F(RoiPropertiesWindow, ViewCommand_OpensOnTheSelectedRoiAndUntickHides)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000001"));
    ASSERT_NE(pImage, nullptr);
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    EXPECT_FALSE(propertiesCommand()->isEnabled()) << "no ROI yet";

    addRois(pImage->getDataset(), {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=24;"
                                                                            "Width=10;Height=12;Label=Tumour;LineSize=3;")},
                                   {QStringLiteral("ROI 2"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=40;Yc=40;"
                                                                            "Width=8;Height=8;Label=Second;")}});
    // The selection is made before the window opens, so this checks that opening picks up an
    // existing selection and does not depend on a later notice.
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    tickCommand();

    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_TRUE(pWindow->isVisible());
    EXPECT_TRUE(pWindow->isEnabled());
    EXPECT_EQ(pWindow->pos(), QPoint(0, 70));
    EXPECT_EQ(comboTexts(pWindow->m_pROICombo), QStringList({"ROI 1", "ROI 2"}));
    EXPECT_EQ(pWindow->m_pROICombo->currentText(), QStringLiteral("ROI 1"));
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("Tumour"));
    EXPECT_EQ(pWindow->m_pShapeTextLabel->text(), QStringLiteral("Circle"));
    EXPECT_EQ(pWindow->m_pTypeLabel->text(), QStringLiteral("Manual"));
    EXPECT_EQ(pWindow->m_pLblWidth->text(), QStringLiteral("Width( pix)"));
    // The geometry as the ROI manager gives it in the dataset's unit.
    tagROIInfo shown;
    // The expected numbers come from the manager and not from the record texts, since the boxes
    // show the geometry in the dataset's unit, which need not be the unit of the record.
    pImage->getDataset()->roiManager()->getSelectedROIProps(&shown);
    EXPECT_NEAR(pWindow->positionXSpinBox->value(), shown.dXc, 1e-5);
    EXPECT_NEAR(pWindow->positionYSpinBox->value(), shown.dYc, 1e-5);
    EXPECT_NEAR(pWindow->m_pRoiWidthSpinBox->value(), shown.dWidth, 1e-5);
    EXPECT_NEAR(pWindow->m_pRoiHeightSpinBox->value(), shown.dHeight, 1e-5);
    EXPECT_EQ(pWindow->m_pRoiLineSizeSpinBox->value(), 3);
    EXPECT_FALSE(pWindow->m_pBkgFutureGroup->isVisible()) << "a measurement ROI has no future-background choice";
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    EXPECT_TRUE(propertiesCommand()->isChecked());

    // Choosing another ROI in the list selects it in the image; the window follows.
    pWindow->m_pROICombo->setCurrentIndex(1);
    emit pWindow->m_pROICombo->textActivated(QStringLiteral("ROI 2"));
    QApplication::processEvents();
    ASSERT_NE(pImage->getDataset()->roiManager()->getSelectedROI(), nullptr);
    EXPECT_EQ(pImage->getDataset()->roiManager()->getSelectedROI()->getROIName(), QStringLiteral("ROI 2"));
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("Second"));
    EXPECT_EQ(pWindow->m_pShapeTextLabel->text(), QStringLiteral("Square"));

    propertiesCommand()->trigger(); // unticks
    // No events are processed after the trigger, so hiding the window and unticking the command
    // both have to happen within that call.
    EXPECT_FALSE(pWindow->isVisible());
    EXPECT_FALSE(propertiesCommand()->isChecked());
}

// Drives each kind of control the way its signal needs: typed keys for the centre, setValue for
// width and line size, an emitted returnPressed for the label and clicks for the lock.
TEST_F(RoiPropertiesWindow, Edits_ReachTheRoiOnceWithoutComingBack)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000002"));
    ASSERT_NE(pImage, nullptr);
    addRois(pImage->getDataset(), {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=20;Yc=20;"
                                                                            "Width=10;Height=10;Label=Old;")}});
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    tickCommand();
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_TRUE(pWindow->isVisible());
    CROIManager* pManager = pImage->getDataset()->roiManager();
    CROIBase* pRoi = pManager->getSelectedROI();
    ASSERT_NE(pRoi, nullptr);

    // Attached after the window has opened, so the notices sent while opening are not counted and
    // the spy starts at zero.
    QSignalSpy spy(pManager, SIGNAL(signalUpdateROIPropertiesWnd(CROIBase*, CHXSDataset*)));
    // Committing a new centre X (Return in the box) moves the ROI; the manager's notice comes
    // back and is shown with the box's signals blocked, so it is not sent again.
    pWindow->positionXSpinBox->setFocus();
    // Selecting the old text makes the typed digits replace it; otherwise they would be inserted
    // into the number already there.
    pWindow->positionXSpinBox->selectAll();
    QTest::keyClicks(pWindow->positionXSpinBox, QStringLiteral("30"));
    EXPECT_EQ(spy.count(), 0) << "typing alone sends nothing";
    QTest::keyClick(pWindow->positionXSpinBox, Qt::Key_Return);
    QApplication::processEvents();
    // One notice is the manager's answer to the one edit. If the window sent the shown value back,
    // a second notice would be counted.
    EXPECT_EQ(spy.count(), 1);
    tagROIInfo info;
    // Reading from the manager and from the box separately shows that both hold the new centre,
    // not just the box that was typed into.
    pManager->getSelectedROIProps(&info);
    EXPECT_NEAR(info.dXc, 30.0, 0.01);
    EXPECT_NEAR(pWindow->positionXSpinBox->value(), 30.0, 0.01);

    // Width, line size and the label reach the ROI as well.
    pWindow->m_pRoiWidthSpinBox->setValue(14.0);
    pWindow->m_pRoiLineSizeSpinBox->setValue(4);
    // The blanks at both ends are dropped on the way: "  New label " arrives as "New label".
    // setText does not emit returnPressed, so the signal is emitted by hand.
    pWindow->m_ptxtRoiLabel->setText(QStringLiteral("  New label "));
    emit pWindow->m_ptxtRoiLabel->returnPressed();
    QApplication::processEvents();
    pManager->getSelectedROIProps(&info);
    EXPECT_NEAR(info.dWidth, 14.0, 0.01);
    EXPECT_EQ(static_cast<int>(info.dLineSize), 4);
    EXPECT_EQ(info.strLabel, QStringLiteral("New label"));

    // A label of blanks is refused: the field shows the ROI's label again.
    pWindow->m_ptxtRoiLabel->setText(QStringLiteral("   "));
    emit pWindow->m_ptxtRoiLabel->returnPressed();
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("New label"));

    // Locking the position: the position boxes are off and the ROI is locked.
    pWindow->m_pLockPosChkBox->click();
    QApplication::processEvents();
    bool bPosition = false, bSize = false;
    pManager->getROILockStatus(bPosition, bSize);
    EXPECT_TRUE(bPosition);
    EXPECT_FALSE(pWindow->positionXSpinBox->isEnabled());
    // Turning counts as part of the position, so the angle box goes off with the centre boxes,
    // while the width box stays on because the size has a lock of its own.
    EXPECT_FALSE(pWindow->angleSpinBox->isEnabled());
    EXPECT_TRUE(pWindow->m_pRoiWidthSpinBox->isEnabled());
    // A second click releases the lock, and the box must be usable again without any events being
    // processed.
    pWindow->m_pLockPosChkBox->click();
    EXPECT_TRUE(pWindow->positionXSpinBox->isEnabled());
}

// Two acquisitions are open at once, and both have an ROI named "ROI 1". The name alone cannot
// tell them apart, so the labels "Mine" and "Theirs" show whose ROI has reached the window.
TEST_F(RoiPropertiesWindow, Notices_OtherDatasetIgnoredNoRoisDisablesFirstRoiEnables)
{
    CHXSImageWindow* pOther = open(QStringLiteral("RPW00000000000003"));
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000004"));
    ASSERT_NE(pOther, nullptr);
    ASSERT_NE(pImage, nullptr);
    addRois(pImage->getDataset(), {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;"
                                                                            "Width=10;Height=10;Label=Mine;")}});
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    // The later checks rest on this acquisition being the active one, so it is activated again
    // whatever adding and selecting the ROI did to the windows.
    getApp()->getWorkSpace()->setActiveChildWindow(pImage);
    tickCommand();
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("Mine"));

    // ROIs drawn in the other acquisition do not reach the window while this one is active.
    addRois(pOther->getDataset(), {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=20;Yc=20;"
                                                                            "Width=10;Height=10;Label=Theirs;")},
                                   {QStringLiteral("ROI 2"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=30;Yc=30;"
                                                                            "Width=10;Height=10;Label=Theirs2;")}});
    CROIManager* pOtherManager = pOther->getDataset()->roiManager();
    pOtherManager->selectObject(QStringLiteral("ROI 1"));
    // Makes the other manager send its notice on purpose; without a notice the window would stay
    // unchanged for no telling reason.
    pOtherManager->showROIPropertiesDialog();
    QApplication::processEvents();
    EXPECT_EQ(comboTexts(pWindow->m_pROICombo), QStringList({"ROI 1"}));
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("Mine"));

    // Without ROIs the window is disabled and cleared; clearing sends nothing to the ROI.
    CROIManager* pManager = pImage->getDataset()->roiManager();
    // Set before the spy is attached, so this change is not counted. The width of 5 also differs
    // from the line size box's minimum of 1, so a cleared box that wrote its value to the ROI
    // would be noticed below.
    pManager->setLineWidth(5.0);
    QSignalSpy spy(pManager, SIGNAL(signalUpdateROIPropertiesWnd(CROIBase*, CHXSDataset*)));
    QStringList lstNone;
    // The empty list is handed straight to the window while the manager still has its ROI. That
    // leaves an ROI to read afterwards, which shows that clearing the fields did not reach it.
    pWindow->updateROIList(&lstNone);
    EXPECT_FALSE(pWindow->isEnabled());
    EXPECT_TRUE(pWindow->isROIPropWndDisable());
    EXPECT_TRUE(pWindow->m_ptxtRoiLabel->text().isEmpty());
    EXPECT_TRUE(pWindow->m_pShapeTextLabel->text().isEmpty());
    EXPECT_EQ(pWindow->positionXSpinBox->value(), 0.0);
    EXPECT_EQ(pWindow->m_pRoiWidthSpinBox->value(), 0.0001) << "the box keeps its minimum";
    EXPECT_FALSE(pWindow->m_pLockPosChkBox->isChecked());
    EXPECT_EQ(spy.count(), 0);
    tagROIInfo info;
    pManager->getSelectedROIProps(&info);
    EXPECT_EQ(info.dLineSize, 5.0);

    // The manager's notice with ROIs enables it again.
    pImage->getDataset()->roiManager()->showROIPropertiesDialog();
    QApplication::processEvents();
    EXPECT_TRUE(pWindow->isEnabled());
    EXPECT_EQ(pWindow->m_ptxtRoiLabel->text(), QStringLiteral("Mine"));
}

// One acquisition holds a measurement, a background and a subject ROI. Selecting them in turn
// shows which controls each kind gets and that the controls hidden for one kind come back for the
// next.
TEST_F(RoiPropertiesWindow, RecordKinds_ShowTheirOwnControls)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000005"));
    ASSERT_NE(pImage, nullptr);
    // Only ROI 1 stores a FracPeak, which makes its type automatic: 0.379 is 37.9 percent and
    // shows as "Auto [37%]". The two records without it read "Manual".
    addRois(pImage->getDataset(),
            {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;Width=10;Height=10;"
                                                      "FracPeak=0.379;")},
             {QStringLiteral("BKG 1"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=40;Yc=40;Width=6;Height=6;")},
             {QStringLiteral("SUB 1"), QStringLiteral("ROI Type=Subject;Shape=Square;Xc=32;Yc=32;Width=60;Height=60;"
                                                      "Subject ID=Mouse7;")}});
    CROIManager* pManager = pImage->getDataset()->roiManager();
    ASSERT_EQ(pManager->roiCount(), 3);
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    tickCommand();
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_TRUE(pWindow->isVisible());

    struct Case {
        const char* name;
        QString type;
        // The expected state of each control for one kind of ROI: the future-background group, the
        // background lists, the subject lists, the angle box, and whether the subject ID can be
        // edited.
        bool futureGroup, bkgLists, subjectLists, angle, idEditable;
    };
    // A background ROI takes no background itself and a subject ROI takes no subject, so each
    // lacks its own list. Only the subject ROI has an editable ID, and it has no angle.
    const Case cases[] = {
        {"ROI 1", QStringLiteral("Auto [37%]"), false, true, true, true, false},
        {"BKG 1", QStringLiteral("Manual"), true, false, true, true, false},
        {"SUB 1", QStringLiteral("Manual"), false, true, false, false, true},
    };
    // The order matters: the background lists are shown, hidden and shown again over the three
    // rows, so a control that was hidden and never restored fails on the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pImage->selectROIObject(QString::fromLatin1(c.name));
        QApplication::processEvents();
        EXPECT_EQ(pWindow->m_pROICombo->currentText(), QString::fromLatin1(c.name));
        EXPECT_EQ(pWindow->m_pTypeLabel->text(), c.type);
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // when a parent is not shown, such as a tab page that is not the current one.
        EXPECT_EQ(pWindow->m_pBkgFutureGroup->isHidden() == false, c.futureGroup);
        EXPECT_EQ(pWindow->m_pBkgROIClickNo->isHidden() == false, c.bkgLists);
        EXPECT_EQ(pWindow->m_pSubROIClickNo->isHidden() == false, c.subjectLists);
        EXPECT_EQ(pWindow->angleSpinBox->isHidden() == false, c.angle);
        EXPECT_EQ(pWindow->m_plblSubRoiID->isEnabled(), c.idEditable);
    }
    // A background ROI outside a sequence: the check box without the scope choice.
    pImage->selectROIObject(QStringLiteral("BKG 1"));
    QApplication::processEvents();
    EXPECT_EQ(pWindow->m_pChkUseAsBkgForFutureROIs->text(), QStringLiteral("Use as BKG for future ROIs"));
    EXPECT_FALSE(pWindow->m_pGroupBKGSeq->isHidden() == false);
    // The placeholder in the option's text has been replaced by the image number of the
    // acquisition.
    EXPECT_EQ(pWindow->m_pOptClickNumberOnly->text(), QStringLiteral("RPW00000000000005 only"));
    // Using it for future ROIs makes it this acquisition's master background.
    pWindow->m_pChkUseAsBkgForFutureROIs->click();
    QApplication::processEvents();
    QString strClick, strName;
    // The return value tells whether the acquisition has a master background; the image number and
    // ROI name come back through the two arguments.
    EXPECT_TRUE(pManager->getClickMasterBackground(strClick, strName));
    EXPECT_EQ(strName, QStringLiteral("BKG 1"));
    // Clicking the scope already chosen hands nothing on.
    ASSERT_TRUE(pWindow->isClickNumberOnly());
    // setChecked() does not emit clicked(), so the box now disagrees with the model on purpose. If
    // the next call handed its state on, the master background would be lost; the last check shows
    // that it is still there.
    pWindow->m_pChkUseAsBkgForFutureROIs->setChecked(false);
    pWindow->onOptClickNumberOnlyClicked();
    EXPECT_FALSE(pWindow->m_pChkUseAsBkgForFutureROIs->isChecked());
    EXPECT_TRUE(pManager->getClickMasterBackground(strClick, strName));
}

// Follows one measurement ROI through two choices of subject image, a loaded one and an unknown
// one, and compares the boxes with what the ROI itself holds after each.
TEST_F(RoiPropertiesWindow, Associations_ImageNumbersAndSubjectChoice)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000006"));
    ASSERT_NE(pImage, nullptr);
    addRois(pImage->getDataset(),
            {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;Width=10;Height=10;")},
             {QStringLiteral("SUB 1"), QStringLiteral("ROI Type=Subject;Shape=Square;Xc=32;Yc=32;Width=60;Height=60;"
                                                      "Subject ID=Mouse7;")}});
    CHXSROIPropertiesDlg* pWindow = window();
    // Called by hand to fill the image number lists from the loaded acquisitions. "_none_" takes
    // the first place, ahead of the numbers.
    pWindow->onAddDeleteDataset();
    EXPECT_TRUE(comboTexts(pWindow->m_pSubROIClickNo).contains(QStringLiteral("RPW00000000000006")));
    EXPECT_EQ(pWindow->m_pSubROIClickNo->itemText(0), QStringLiteral("_none_"));
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    tickCommand();

    // Choosing this acquisition as subject image associates its first subject ROI.
    emit pWindow->m_pSubROIClickNo->textActivated(QStringLiteral("RPW00000000000006"));
    QApplication::processEvents();
    // The list offers "_none_" first, yet the subject ROI is the one chosen, and the ID beside it
    // comes from that ROI's record.
    EXPECT_EQ(comboTexts(pWindow->m_pSubROI), QStringList({"_none_", "SUB 1"}));
    EXPECT_EQ(pWindow->m_pSubROI->currentText(), QStringLiteral("SUB 1"));
    EXPECT_EQ(pWindow->m_plblSubRoiID->text(), QStringLiteral("Mouse7"));
    tagROIInfo info;
    // The association has to be in the ROI too, not just in the boxes.
    pImage->getDataset()->roiManager()->getSelectedROIProps(&info);
    EXPECT_EQ(info.strSubjectROI, QStringLiteral("SUB 1"));

    // An image number that names no loaded acquisition: no subject, fields emptied.
    emit pWindow->m_pSubROIClickNo->textActivated(QStringLiteral("NOTLOADED"));
    QApplication::processEvents();
    EXPECT_EQ(comboTexts(pWindow->m_pSubROI), QStringList({"_none_"}));
    EXPECT_TRUE(pWindow->m_plblSubRoiID->text().isEmpty());
    pImage->getDataset()->roiManager()->getSelectedROIProps(&info);
    // The comparison ignores case, so only the word itself has to match.
    EXPECT_EQ(info.strSubjectROI.compare(QStringLiteral("_none_"), Qt::CaseInsensitive), 0) << info.strSubjectROI.toStdString();
}

// An ROI made from a record that stores "_none_" for its subject and background, shown in the
// window when it opens and again after an ROI with both associations: both boxes read "_none_"
// beside the acquisition's subject and background ROIs, and showing it changes nothing in the
// ROI or the acquisition.
TEST_F(RoiPropertiesWindow, StoredNoneAssociations_BoxesReadNoneAndNothingChanges)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000010"));
    ASSERT_NE(pImage, nullptr);
    CHXSDataset* pDataset = pImage->getDataset();
    // Taken from the dataset, so the boxes are compared with the number the acquisition really
    // carries.
    const QString strClick = pDataset->getClickNumber();
    // ROI 1 stores "_none_" for both associations and ROI 2 names SUB 1 and BKG 1. Having both in
    // one acquisition lets the test fill the boxes through ROI 2 and then see whether ROI 1
    // empties them again.
    addRois(pDataset,
            {{QStringLiteral("SUB 1"), QStringLiteral("ROI Type=Subject;Shape=Square;Xc=32;Yc=32;Width=60;Height=60;"
                                                      "Subject ID=Mouse7;Subject ROI=_none_;Bkg ROI=_none_;Label=Mouse;")},
             {QStringLiteral("BKG 1"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=56;Yc=56;Width=6;Height=6;"
                                                      "Subject ROI=_none_;Bkg ROI=_none_;")},
             {QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;Width=10;Height=10;"
                                                      "Subject ROI=_none_;Bkg ROI=_none_;")},
             {QStringLiteral("ROI 2"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=40;Yc=40;Width=10;Height=10;"
                                                      "Subject ROI=SUB 1;Subject ID=Mouse7;Subject Label=Mouse;"
                                                      "Bkg ROI=BKG 1;")}});
    CROIManager* pManager = pDataset->roiManager();
    CROIBase* pRoi = nullptr;
    // The ROI comes back through the second argument, which starts as null so that a name not
    // found is caught by the assertion.
    pManager->getROI(QStringLiteral("ROI 1"), pRoi);
    ASSERT_NE(pRoi, nullptr);
    // The ROI holds an empty name where its record says "_none_"; that word is only what the boxes
    // show for it. Writing it back as a name would break the same checks in expectNone.
    ASSERT_TRUE(pRoi->getSubjectROI()->getROI().isEmpty());
    ASSERT_TRUE(pRoi->getBackgroundROI()->getROI().isEmpty());
    CHXSROIPropertiesDlg* pWindow = window();
    pWindow->onAddDeleteDataset();
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    // Adding the ROIs is a change of its own. With the flag cleared here, a flag found set later
    // comes from selecting or showing an ROI.
    pDataset->setModified(false);

    // Run twice, on opening and after ROI 2. It uses only non-fatal checks, so one run reports
    // each mismatch, and the trace set by the caller tells which run it was.
    auto expectNone = [&]() {
        EXPECT_EQ(pWindow->m_pROICombo->currentText(), QStringLiteral("ROI 1"));
        // The name alone of a record is an ROI of the acquisition's own image.
        EXPECT_EQ(pWindow->m_pSubROIClickNo->currentText(), strClick);
        EXPECT_EQ(comboTexts(pWindow->m_pSubROI), QStringList({"_none_", "SUB 1"}));
        EXPECT_EQ(pWindow->m_pSubROI->currentText(), QStringLiteral("_none_"));
        EXPECT_TRUE(pWindow->m_plblSubRoiID->text().isEmpty());
        EXPECT_EQ(pWindow->m_pBkgROIClickNo->currentText(), strClick);
        EXPECT_EQ(comboTexts(pWindow->m_pBkgROI), QStringList({"_none_", "BKG 1"}));
        EXPECT_EQ(pWindow->m_pBkgROI->currentText(), QStringLiteral("_none_"));
        EXPECT_TRUE(pRoi->getSubjectROI()->getROI().isEmpty());
        EXPECT_TRUE(pRoi->getBackgroundROI()->getROI().isEmpty());
        EXPECT_FALSE(pDataset->isModified());
    };
    {
        // The enclosing braces end this trace before the second round, so failures there do not
        // carry the wrong text.
        SCOPED_TRACE("opened on the ROI");
        tickCommand();
        ASSERT_TRUE(pWindow->isVisible());
        expectNone();
    }

    // The ROI with both associations shows them; choosing the first ROI again shows "_none_".
    for (const QString& strRoi : {QStringLiteral("ROI 2"), QStringLiteral("ROI 1")}) {
        // ROI 2 comes first to put real names into the boxes; text left over from it would then
        // show up when ROI 1 is chosen again. As setting the index is silent, the user's signal is
        // emitted after it.
        pWindow->m_pROICombo->setCurrentIndex(pWindow->m_pROICombo->findText(strRoi));
        emit pWindow->m_pROICombo->textActivated(strRoi);
        QApplication::processEvents();
        ASSERT_NE(pManager->getSelectedROI(), nullptr);
        // Confirms that the choice reached the manager, so the checks on the boxes are about the
        // intended ROI.
        ASSERT_EQ(pManager->getSelectedROI()->getROIName(), strRoi);
        // Only ROI 2 is checked inside the loop; the state after ROI 1 is checked by expectNone
        // below, including that the visit to ROI 2 left the acquisition unmodified.
        if (strRoi == QStringLiteral("ROI 2")) {
            EXPECT_EQ(pWindow->m_pSubROI->currentText(), QStringLiteral("SUB 1"));
            EXPECT_EQ(pWindow->m_plblSubRoiID->text(), QStringLiteral("Mouse7"));
            EXPECT_EQ(pWindow->m_pBkgROI->currentText(), QStringLiteral("BKG 1"));
        }
    }
    SCOPED_TRACE("shown again after ROI 2");
    expectNone();
}

// Uses its own window with a prepared answer instead of the program's window. Its edits still go
// to the ROI selected in the active acquisition, which is why the ROI is selected first.
TEST_F(RoiPropertiesWindow, LineColour_ChosenColourReachesRoiCancelChangesNothing)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000007"));
    ASSERT_NE(pImage, nullptr);
    addRois(pImage->getDataset(), {{QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;"
                                                                            "Width=10;Height=10;")}});
    pImage->selectROIObject(QStringLiteral("ROI 1"));
    CROIManager* pManager = pImage->getDataset()->roiManager();
    tagROIInfo before;
    // The ROI's own colour is kept to compare with, so the test does not depend on which colour a
    // new ROI gets.
    pManager->getSelectedROIProps(&before);

    ColourWindow colours;
    colours.answer = QColor(); // cancelled
    colours.m_pLineClrBtn->click();
    // Shows that the button did ask, so the unchanged colour below is the result of the cancelled
    // answer and not of a dead button.
    EXPECT_EQ(colours.asked, 1);
    tagROIInfo info;
    pManager->getSelectedROIProps(&info);
    EXPECT_EQ(info.oColor, before.oColor);

    colours.answer = QColor(0, 255, 0);
    colours.m_pLineClrBtn->click();
    // The swatch shows the colour through its background role, so that entry of its palette is
    // read, and then the ROI is checked separately.
    EXPECT_EQ(colours.m_pLineClrDisp->palette().color(colours.m_pLineClrDisp->backgroundRole()), QColor(0, 255, 0));
    pManager->getSelectedROIProps(&info);
    EXPECT_EQ(info.oColor, QColor(0, 255, 0));
}

// Sets up a conflict between two background ROIs, lets the user's request be cancelled, and checks
// that neither the ROIs nor the window keep any trace of the request.
TEST_F(RoiPropertiesWindow, FutureBackground_RefusedChangeShowsWhatTheRoiHolds)
{
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000008"));
    ASSERT_NE(pImage, nullptr);
    CHXSDataset* pDataset = pImage->getDataset();
    addRois(pDataset, {{QStringLiteral("BKG 1"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=20;Yc=20;Width=6;Height=6;")},
                       {QStringLiteral("BKG 2"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=40;Yc=40;Width=6;Height=6;")}});
    // The acquisition belongs to a sequence; BKG 2 gives the future backgrounds of its image.
    CHXSSequenceDataset sequence;
    sequence.addDataset(pDataset);
    pDataset->setBelongsToSequence(&sequence);
    // Declared after the sequence and therefore destroyed before it, also when an assertion ends
    // the test early. The dataset is still alive then, because its window is closed only in
    // TearDown.
    struct Detach {
        CHXSSequenceDataset& s;
        CHXSDataset* d;
        ~Detach()
        {
            d->setBelongsToSequence(nullptr);
            s.removeDataset(d);
            // The hook belongs to the class, not to one manager, and captures local variables of
            // this test by reference. Left in place it would be called by later tests with those
            // variables gone.
            CROIManager::setFutureBkgDialogHook({});
        }
    } detach{sequence, pDataset};
    CROIManager* pManager = pDataset->roiManager();
    CROIBase* pOther = nullptr;
    pManager->getROI(QStringLiteral("BKG 2"), pOther);
    ASSERT_NE(pOther, nullptr);
    // Gives BKG 2 the role for this image before the window opens, which is what makes the later
    // request for BKG 1 a conflict.
    CROIManager::setMasterBackground(pOther, CROIBase::MASTER_BKG_CLICK);

    pImage->selectROIObject(QStringLiteral("BKG 1"));
    tickCommand();
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_TRUE(pWindow->isVisible());
    // Within a sequence the text ends in "in" and leads on to the scope buttons, which are shown
    // here and hidden for an acquisition outside a sequence.
    EXPECT_EQ(pWindow->m_pChkUseAsBkgForFutureROIs->text(), QStringLiteral("Use as BKG for future ROIs in"));
    EXPECT_FALSE(pWindow->m_pGroupBKGSeq->isHidden());
    EXPECT_FALSE(pWindow->m_pChkUseAsBkgForFutureROIs->isChecked());

    // The user asks for BKG 1 in the entire sequence, then cancels the conflict question.
    int asked = 0;
    QWidget* pAskedOver = nullptr;
    // Stands in for running the dialog: it records that the question came and over which widget,
    // and returns the result code a cancelled dialog gives.
    CROIManager::setFutureBkgDialogHook([&asked, &pAskedOver](HXSFutureBkgMessageBox* pBox) {
        ++asked;
        pAskedOver = pBox->parentWidget();
        return int(QDialog::Rejected);
    });
    // Clicking the scope button is already the request, although the check box is not ticked. The
    // click also moves the radio button to the entire sequence, so the window has something to
    // undo after the refusal.
    pWindow->m_pOptEntireSeq->click();
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pAskedOver, pManager->getImageView()) << "the question is asked over the ROIs' image";
    CROIBase* pBkg = pManager->getSelectedROI();
    ASSERT_NE(pBkg, nullptr);
    // Both flags of BKG 1 must stay unset and BKG 2 must keep its own; a request applied halfway
    // would change one of them.
    EXPECT_FALSE(pBkg->isClickMasterBkg() || pBkg->isSequenceMasterBkg()) << "nothing changed in the model";
    EXPECT_TRUE(pOther->isClickMasterBkg());
    // The window shows the model again: not used, and the scope buttons agree with the flags.
    EXPECT_FALSE(pWindow->m_pChkUseAsBkgForFutureROIs->isChecked());
    // Each button is compared with the window's own flag, as the two could drift apart when the
    // button is set back without the flag, or the flag without the button.
    EXPECT_EQ(pWindow->m_pOptClickNumberOnly->isChecked(), pWindow->isClickNumberOnly());
    EXPECT_EQ(pWindow->m_pOptEntireSeq->isChecked(), pWindow->isEntireSequence());
    EXPECT_TRUE(pWindow->isClickNumberOnly()) << "the scope the ROI holds";
}

// An edit in the window moves or resizes the ROI, and its row in the measurements follows at
// once, as after a drag with the mouse, without Refresh.
TEST_F(RoiPropertiesWindow, Edits_TheMeasurementRowFollowsAtOnce)
{
    // A logged-in user, whose measurement lists the measurements take their columns from.
    apptest::ScopedActiveUser user(QStringLiteral("RPM"));
    CHXSImageWindow* pImage = open(QStringLiteral("RPW00000000000009"));
    ASSERT_NE(pImage, nullptr);
    CROIManager* pManager = pImage->getDataset()->roiManager();
    pManager->createFreeHandCircleRectROI(0x10000001L, 150, 150, 210, 210);
    QApplication::processEvents();
    ASSERT_EQ(pManager->roiCount(), 1);
    // The manager named this ROI itself, so the name is read back and later serves as the key for
    // its measurement row.
    const QString strRoi = pManager->getROIObjectList().last()->getROIName();
    pImage->selectROIObject(strRoi);
    // The only measurement the test asks for. New values found in the row after an edit must
    // therefore come from the edit itself.
    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    tickCommand();
    CHXSROIPropertiesDlg* pWindow = window();
    ASSERT_TRUE(pWindow->isVisible());
    const QString strClick = pImage->getDataset()->getClickNumber();
    // Finds the row by image number and ROI name, then uses the index in it to fetch the record.
    // It gives null when there is no row or the index is out of range, and it searches anew on
    // each call, so no record pointer is kept across an edit.
    const auto record = [&]() -> CRoiMeasurementInfo* {
        CRoiMeasurementManager* pRecords = CRoiMeasurementManager::getRoiMeasurementManager();
        CMeasurementInfoForDisplay* pRow = pRecords->findMeasInfoForId(strClick, strRoi);
        return pRow ? pRecords->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr) : nullptr;
    };
    ASSERT_NE(record(), nullptr);
    // The numbers are copied out, so they stay as the starting point even if the record is
    // replaced later.
    const double dXc = record()->m_dXc;
    const double dWidth = record()->m_dWidth;

    // Each new value is a whole number well away from the old one. A centre of 12.3 rounds to 12
    // and becomes 17; rounding moves a value by at most 0.5, so the change is at least 4.5 for the
    // centre and 3.5 for the width, far above the tolerance of 0.01.
    const struct {
        const char* name;
        QDoubleSpinBox* pBox;
        double dValue;
        // Picks the field of the record that belongs to the edited box, so one loop can serve both
        // edits.
        std::function<double(const CRoiMeasurementInfo*)> shown;
    } edits[] = {
        {"centre x", pWindow->positionXSpinBox, std::round(dXc) + 5.0, [](const CRoiMeasurementInfo* p) { return p->m_dXc; }},
        {"width", pWindow->m_pRoiWidthSpinBox, std::round(dWidth) + 4.0,
         [](const CRoiMeasurementInfo* p) { return p->m_dWidth; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.pBox->setFocus();
        e.pBox->selectAll();
        // A whole number turns into plain digits, with no decimal separator that a box in another
        // language might refuse.
        QTest::keyClicks(e.pBox, QString::number(e.dValue));
        QTest::keyClick(e.pBox, Qt::Key_Return);
        QApplication::processEvents();
        // The row must still be found after the edit; without this check a missing row would crash
        // the next line instead of failing the test.
        ASSERT_NE(record(), nullptr);
        EXPECT_NEAR(e.shown(record()), e.dValue, 0.01) << "the row still shows the ROI as it was";
    }
}
