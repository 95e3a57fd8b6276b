// The 3D page of the ROI tools palette and the "3D ROI Properties" dialog on a real sequence
// window's 3D scene: the saved-set naming rule, the name combo, the page a 3D-scene sequence shows
// from its opening on, creating a box ROI, putting it under the transform tool, moving and
// resizing it by typed values, and deleting it.

#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "controls3d/HXS3DROITools.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "HXAcquisitionGenerator.h"

#include "AppTestSupport.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cmath>

// The rows pin how a proposed name gets its number: a number is taken whoever holds it, and the
// smallest one left is joined with the asking user's name. With 1 held by abc and 3 by xyz, abc is
// offered 2; with 1 and 2 held, klm, who has no set yet, is offered 3.
TEST(Roi3DToolsRules, NextSaveName_TakenNumbersOfEveryUser_GiveTheSmallestFree)
{
    // The odd rows show what counts as a number. "3D_ROI_x_abc" and "mine" hold none, so 1 stays
    // free. "set 3D_ROI_1" does take 1, although the pattern is not at the start of the name and
    // no user follows it, so u is offered 2. An empty list gives 1.
    const struct {
        QStringList names;
        const char* user;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("3D_ROI_1_abc"), QStringLiteral("3D_ROI_3_xyz")}, "abc", "3D_ROI_2_abc"},
        {{QStringLiteral("3D_ROI_1_abc"), QStringLiteral("3D_ROI_2_xyz")}, "klm", "3D_ROI_3_klm"},
        {{QStringLiteral("3D_ROI_901_q")}, "q", "3D_ROI_2_q"}, // 901 counts as 1
        {{QStringLiteral("3D_ROI_x_abc"), QStringLiteral("mine")}, "abc", "3D_ROI_1_abc"},
        {{QStringLiteral("set 3D_ROI_1")}, "u", "3D_ROI_2_u"},
        {{}, "u", "3D_ROI_1_u"},
    };
    for (const auto& c : cases) {
        QStringList names = c.names;
        EXPECT_EQ(CHXS3DROITools::getNextAvailable3DROISaveName(QString::fromLatin1(c.user), names),
                  QString::fromLatin1(c.expected));
    }
    QStringList all;
    // Numbers 1 to 899 are all taken here, and the answer falls back to 1. The returned name is
    // then already in the list, so a caller cannot rely on the proposal being unused.
    for (int i = 1; i < 900; ++i)
        all << QStringLiteral("3D_ROI_%1_a").arg(i);
    EXPECT_EQ(CHXS3DROITools::getNextAvailable3DROISaveName(QStringLiteral("a"), all), QStringLiteral("3D_ROI_1_a"));
}

namespace {

// The tests share the program's windows and preference manager, so each one begins and ends
// without data windows. The temporary folder is a member because it is then destroyed after
// TearDown, when the windows opened on its files have been closed.
class Roi3DToolsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override
    {
        // The active user lives in the shared preference manager and would otherwise still be
        // logged in when the next test starts. This runs after the locals of the test body are
        // destroyed, and also when an ASSERT has ended the body early.
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        apptest::closeAllDataWindows();
    }
    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(Roi3DToolsPage, SavedNames_ActiveUser_ProposeANewNameAndTellOverwrite)
{
    // Declared before the page, so it is destroyed after it: locals go in reverse order.
    apptest::ScopedSupportRoot oRoot;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("ABC"), QString());
    pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("ABC"))));
    ASSERT_NE(CHXPreference::getActiveUser(), nullptr);
    CHXS3DROITools oPage;
    // This page is created after the user was activated, so the handler is called directly to fill
    // the combo for ABC.
    oPage.onActiveUserChange();
    ASSERT_GE(oPage.m_pSaved3DROINamesCB->count(), 1);
    // The proposal stands last in the combo and carries "(new)". The user has saved nothing, so
    // its number is 1, and there is no set behind it that Delete could act on.
    EXPECT_EQ(oPage.m_pSaved3DROINamesCB->itemText(oPage.m_pSaved3DROINamesCB->count() - 1),
              QStringLiteral("3D_ROI_1_ABC(new)"));
    EXPECT_FALSE(oPage.m_pDelete3DROIPB->isEnabled());

    // A saved name typed again in other case offers to overwrite.
    oPage.m_pSaved3DROINamesCB->insertItem(0, QStringLiteral("Kidney set"));
    // No ROI is created in this test, so the flag is set by hand to stand for unsaved results.
    oPage.setResultModifiedFlag(true);
    // "Kidney set" was put into the combo only, with no file and no preference entry. The match is
    // therefore made against the combo's own items, and without regard to case.
    oPage.m_pSaved3DROINamesCB->setEditText(QStringLiteral("KIDNEY SET"));
    EXPECT_EQ(oPage.m_pSave3DROIPB->text(), QStringLiteral("Overwrite"));
    EXPECT_TRUE(oPage.m_pDelete3DROIPB->isEnabled());
    EXPECT_TRUE(oPage.m_pLoad3DROIPB->isEnabled());
    oPage.m_pSaved3DROINamesCB->setEditText(QStringLiteral("other"));
    EXPECT_EQ(oPage.m_pSave3DROIPB->text(), QStringLiteral("Save"));
    EXPECT_FALSE(oPage.m_pDelete3DROIPB->isEnabled());
    EXPECT_TRUE(oPage.m_pSave3DROIPB->isEnabled());
}

// File > Logout with the log-in prompt closed without a choice leaves nobody logged in: the
// palette's page empties its name combo and none of Delete, Load and Save stays enabled beside it.
TEST_F(Roi3DToolsPage, LogoutWithoutANextUser_DeleteLoadAndSaveDisabled)
{
    apptest::ScopedSupportRoot oRoot;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("ABC"), QString());
    // The palette's own page is used instead of a fresh one, because the log-out has to reach it
    // through the application and not through a direct call.
    CHXS3DROITools* pPage = getApp()->getToolPalette()->getROIToolPalette()->roi3DTools();
    ASSERT_NE(pPage, nullptr);
    QAction* pLogout = CHXUtilityFns::getAction(QStringLiteral("Logout"));
    ASSERT_NE(pLogout, nullptr);

    // The two rounds start from different button states. With a saved name, Delete, Load and Save
    // are all on; with the proposed name only Save is on. The log-out has to switch off whichever
    // were on.
    const struct {
        const char* name; // chosen in the combo before the log-out; empty keeps the proposed one
        bool saved;
    } cases[] = {{"Kidney set", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("ABC"))));
        // The page hears of the log-in through this signal. In the second round the combo was left
        // empty by the log-out before, so the count check below also proves that it was filled
        // again.
        CHXPreference::getSignalHandler()->signalUserChanged();
        ASSERT_GE(pPage->m_pSaved3DROINamesCB->count(), 1);
        pPage->setResultModifiedFlag(true);
        if (c.saved) {
            pPage->m_pSaved3DROINamesCB->insertItem(0, QString::fromLatin1(c.name));
            pPage->m_pSaved3DROINamesCB->setCurrentIndex(0);
        } else {
            pPage->m_pSaved3DROINamesCB->setEditText(pPage->m_pSaved3DROINamesCB->currentText());
        }
        ASSERT_EQ(pPage->m_pDelete3DROIPB->isEnabled(), c.saved);
        ASSERT_EQ(pPage->m_pLoad3DROIPB->isEnabled(), c.saved);
        ASSERT_TRUE(pPage->m_pSave3DROIPB->isEnabled());

        // The prompt is registered just for this log-out and removed right after the trigger, so
        // that later tests do not inherit it.
        CHXSUserIDDialog::registerAsUserSelectionPrompt();
        bool bPrompted = false;
        // This has to be armed before the trigger: the prompt is modal, and the callback is what
        // closes it. The type is recorded in a flag and checked afterwards, so that some other
        // modal box is closed too but still fails the test.
        apptest::whenModalShown([&](QWidget* pModal) {
            bPrompted = qobject_cast<CHXSUserIDDialog*>(pModal) != nullptr;
            if (auto* pPrompt = qobject_cast<CHXSUserIDDialog*>(pModal))
                pPrompt->setSelectionMode(false);
            // The call goes through QDialog, where reject() is public and virtual, so the dialog's
            // own override, if it has one, still runs.
            static_cast<QDialog*>(pModal)->reject();
        });
        pLogout->trigger();
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        EXPECT_TRUE(bPrompted);
        ASSERT_EQ(CHXPreference::getActiveUser(), nullptr);
        // Even the proposed name goes, since there is no user to build one for.
        EXPECT_EQ(pPage->m_pSaved3DROINamesCB->count(), 0);
        EXPECT_FALSE(pPage->m_pDelete3DROIPB->isEnabled());
        EXPECT_FALSE(pPage->m_pLoad3DROIPB->isEnabled());
        EXPECT_FALSE(pPage->m_pSave3DROIPB->isEnabled());
    }
}

// Saving a set of 3D ROIs: a set whose file cannot be written is told to the user and not listed
// (no entry without its file), and the results stay unsaved; a preference file that cannot be read
// is told as such, not blamed on the name. A set that is saved lists, loads back into the scene
// and leaves the results saved.
TEST_F(Roi3DToolsPage, SaveSet_FailuresToldAndNotListed_ASavedSetLoadsBack)
{
    apptest::ScopedSupportRoot oRoot;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("ABC"), QString());
    pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("ABC"))));
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    ASSERT_NE(pUser, nullptr);
    // The saved sets are listed in the user's preference file, as any user who saved a preference has it.
    ASSERT_EQ(pUser->saveData(), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("ROI3DSETS"));
    ASSERT_NE(pWindow, nullptr);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    CHXS3DROITools oPage;
    oPage.onActiveUserChange();
    // The page is handed no window. The box lands in the scene of the sequence just opened, which
    // is why the 3D view is awaited before the click.
    oPage.m_p3DROITB->click();
    QStringList lstBoxes;
    pManager->get3DROINames(&lstBoxes);
    ASSERT_EQ(lstBoxes.size(), 1);
    ASSERT_TRUE(oPage.resultModifiedFlag());
    // Both failures below show this same text, so the box alone cannot tell them apart. The cause
    // is checked in the captured log.
    const QString strError = QStringLiteral("Error while saving 3D ROIs for the user. See log for details");
    auto listed = [&] {
        QStringList lst;
        for (int i = 0; i < oPage.m_pSaved3DROINamesCB->count(); ++i)
            lst << oPage.m_pSaved3DROINamesCB->itemText(i);
        return lst;
    };

    // The set's file cannot be written: a folder stands in its place.
    QString strFolder;
    pUser->getRoiFolderForUser(QStringLiteral("ABC"), &strFolder);
    const QString strBlocked = strFolder + QStringLiteral("/Blocked.txt");
    // The set "Blocked" would be written to Blocked.txt. A folder of that name makes opening the
    // file for writing fail without any change to access rights.
    ASSERT_TRUE(QDir().mkpath(strBlocked));
    {
        apptest::LogCapture oLog;
        // The closer must exist before the click, as the click brings up a modal box. The exact
        // list comparison also demands that the failure is told once and not twice.
        hxtest::ModalBoxCloser oBoxes;
        oPage.m_pSaved3DROINamesCB->setEditText(QStringLiteral("Blocked"));
        oPage.m_pSave3DROIPB->click();
        EXPECT_EQ(oBoxes.texts(), QStringList({strError}));
        EXPECT_TRUE(oLog.messages(QStringLiteral("Error"))
                        .contains(QStringLiteral("Unable to save the 3D ROIs of the set Blocked to %1.")
                                      .arg(QDir::toNativeSeparators(strBlocked))))
            << oLog.messages().join(QLatin1Char('\n')).toStdString();
    }
    // The user's preference list and the combo are checked separately, because a failed save must
    // leave the name in neither. The modified flag stays set, so the boxes still count as unsaved.
    EXPECT_FALSE(pUser->get3DROIMenuNames().contains(QStringLiteral("Blocked")));
    EXPECT_FALSE(listed().contains(QStringLiteral("Blocked")));
    EXPECT_TRUE(oPage.resultModifiedFlag());
    ASSERT_TRUE(QDir(strBlocked).removeRecursively());

    // The preference file cannot be read: that is the cause told, not the name.
    const QString strPreferences = pUser->getUserFilePath();
    const QString strAside = strPreferences + QStringLiteral(".aside");
    // The real file is moved aside, not deleted, because the successful save further down needs it
    // back. The folder put in its place makes the read fail.
    ASSERT_TRUE(QFile::rename(strPreferences, strAside));
    ASSERT_TRUE(QDir().mkpath(strPreferences));
    {
        apptest::LogCapture oLog;
        hxtest::ModalBoxCloser oBoxes;
        // The same name is saved successfully in the last block, which shows that the name was
        // never the obstacle.
        oPage.m_pSaved3DROINamesCB->setEditText(QStringLiteral("Kidney"));
        oPage.m_pSave3DROIPB->click();
        EXPECT_EQ(oBoxes.texts(), QStringList({strError}));
        EXPECT_TRUE(oLog.messages(QStringLiteral("Error"))
                        .contains(QStringLiteral("Unable to read the preferences of ABC from %1.")
                                      .arg(QDir::toNativeSeparators(strPreferences))))
            << oLog.messages().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(oPage.resultModifiedFlag());
    ASSERT_TRUE(QDir(strPreferences).removeRecursively());
    // QFile::rename does not replace an existing target, so the folder has to be gone before the
    // file can return.
    ASSERT_TRUE(QFile::rename(strAside, strPreferences));

    // Saved: listed, the results saved, and the set loads back into the scene.
    {
        hxtest::ModalBoxCloser oBoxes;
        oPage.m_pSaved3DROINamesCB->setEditText(QStringLiteral("Kidney"));
        oPage.m_pSave3DROIPB->click();
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(pUser->get3DROIMenuNames().contains(QStringLiteral("Kidney")));
    EXPECT_TRUE(listed().contains(QStringLiteral("Kidney")));
    EXPECT_FALSE(oPage.resultModifiedFlag());
    QString strFile;
    pUser->get3DROIFileName(QStringLiteral("Kidney"), &strFile);
    EXPECT_TRUE(QFileInfo(strFile).isFile()) << strFile.toStdString();
    // The scene is emptied first, so the one box found after Load can only have come from the
    // saved set.
    pManager->deleteAll3DROIs();
    lstBoxes.clear();
    pManager->get3DROINames(&lstBoxes);
    ASSERT_TRUE(lstBoxes.isEmpty());
    oPage.m_pSaved3DROINamesCB->setCurrentIndex(oPage.m_pSaved3DROINamesCB->findText(QStringLiteral("Kidney")));
    ASSERT_TRUE(oPage.m_pLoad3DROIPB->isEnabled());
    oPage.m_pLoad3DROIPB->click();
    pManager->get3DROINames(&lstBoxes);
    EXPECT_EQ(lstBoxes.size(), 1);
}

TEST_F(Roi3DToolsPage, CreateTransformEditDelete_OnTheSequencesScene_MoveTheBoxByTypedValues)
{
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("ROI3D"));
    ASSERT_NE(pWindow, nullptr);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    CHXS3DROITools oPage;

    oPage.m_p3DROITB->click();
    QStringList oNames;
    pManager->get3DROINames(&oNames);
    ASSERT_EQ(oNames.size(), 1);
    EXPECT_TRUE(oPage.resultModifiedFlag());

    // A click cannot check the transform button; the menu puts the ROI under the tool.
    oPage.m_p3DROITransformTB->click();
    EXPECT_FALSE(oPage.m_p3DROITransformTB->isChecked());
    // No menu pops up in the test, so the handler that fills it is called directly. The scene
    // holds one ROI, hence one action.
    oPage.on3DROITransformMenuAboutToShow();
    ASSERT_EQ(oPage.transformMenu()->actions().size(), 1);
    oPage.onSelect3DROITransformMenu(oPage.transformMenu()->actions().first());
    EXPECT_TRUE(oPage.m_p3DROITransformTB->isChecked());
    C3DROI* pRoi = pManager->getTransformed3DROI();
    ASSERT_NE(pRoi, nullptr);

    // The properties dialog shows the box and moves it by typed values.
    CHXS3DROIPropertiesDlg* pDialog = getApp()->get3DROIPropertiesDlg();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog, getApp()->get3DROIPropertiesDlg());
    pManager->show3DROIPropertiesDialog();
    ASSERT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(pDialog->isEnabled());
    EXPECT_EQ(pDialog->m_pROINameLB->text(), oNames.first());
    const double dX = pDialog->m_pXcSB->value();
    pDialog->m_pXcSB->setValue(dX + 5.0);
    // The value is read back after this update, so it is not merely the text just typed. Had the
    // move been lost, the box would show about dX again, 5 away and far outside the 0.01
    // tolerance.
    pDialog->onUpdate3DROIPropertiesDlg();
    EXPECT_NEAR(pDialog->m_pXcSB->value(), dX + 5.0, 0.01);
    // Read before the width changes, to prove that resizing along one axis leaves another alone.
    const double dDepth = pDialog->m_pDepthSB->value();
    pDialog->m_pWidthSB->setValue(12.0);
    pDialog->onUpdate3DROIPropertiesDlg();
    EXPECT_NEAR(pDialog->m_pWidthSB->value(), 12.0, 0.01);
    EXPECT_NEAR(pDialog->m_pDepthSB->value(), dDepth, 0.01);
    // QDialog answers the Escape key with reject(), so this call stands in for the key press. The
    // Done button is what hides the dialog.
    static_cast<QDialog*>(pDialog)->reject();
    EXPECT_TRUE(pDialog->isVisible()) << "Escape leaves the dialog open";
    pDialog->m_pDonePB->click();
    EXPECT_FALSE(pDialog->isVisible());

    // Deleting the last ROI clears the modified state.
    oPage.on3DROIDeleteMenuAboutToShow();
    QAction* pRoiAction = nullptr;
    // The action is looked up by its text and not by position, so other entries in the menu do no
    // harm. The name still comes from oNames, which is why that list is cleared only after the
    // deletion.
    for (QAction* pAction : oPage.deleteMenu()->actions())
        if (pAction->text() == oNames.first())
            pRoiAction = pAction;
    ASSERT_NE(pRoiAction, nullptr);
    oPage.onSelect3DROIDeleteMenu(pRoiAction);
    oNames.clear();
    pManager->get3DROINames(&oNames);
    EXPECT_TRUE(oNames.isEmpty());
    EXPECT_FALSE(oPage.resultModifiedFlag());
    // The deleted ROI was the one under the transform tool, so the button must let go of it as
    // well.
    EXPECT_FALSE(oPage.m_p3DROITransformTB->isChecked());
}

// A box added on the sequence's scene is measured at once while the measurements window is open,
// and not while it is hidden.
TEST_F(Roi3DToolsPage, NewBox_MeasuredAtOnceOnlyWhileTheMeasurementsWindowIsOpen)
{
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("ROI3DMEAS"));
    ASSERT_NE(pWindow, nullptr);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    C3DVolume* pSource = pSequence->get3DVolume();
    ASSERT_NE(pSource, nullptr);
    // One voxel is enough: the test asks which boxes receive records, not what values they hold.
    pSource->setVoxels({{0.0f, 0.0f, 0.0f, 1, 2.0f}}, 1.0f);
    pSource->setAnalysisType(1);
    pSequence->getToolInfo()->get3DControls()->m_strCurrentSource = QStringLiteral("Original");
    const QString strID = pSequence->getSequenceID();
    C3DROIMeasurementManager* pRecords = C3DROIMeasurementManager::get3DROIMeasurementManager();
    // The record manager is shared and outlives the test. Deleting in a destructor removes this
    // sequence's records even when an ASSERT returns early.
    struct Cleanup {
        C3DROIMeasurementManager* p;
        QString id;
        ~Cleanup() { p->deleteAll3DROIMeasurementRecords(id); }
    } oCleanup{pRecords, strID};
    auto boxesMeasured = [&] {
        QStringList lstNames;
        // The list can hold records of other sequences, so it is filtered by this sequence's ID.
        for (C3DROIMeasurementRecord* pRecord : pRecords->get3DROIMeasurementRecordList())
            if (pRecord->sInfo.strSequenceID == strID)
                lstNames << pRecord->sInfo.strROIName;
        return lstNames;
    };
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_NE(pMeasurements, nullptr);
    CHXS3DROITools oPage;

    // The measurements window belongs to the application, so its state is set explicitly and not
    // assumed.
    pMeasurements->hide();
    oPage.m_p3DROITB->click();
    EXPECT_TRUE(boxesMeasured().isEmpty()) << "nobody looks at the measurements";

    pMeasurements->show();
    ASSERT_GT(pMeasurements->m_p3DROIDataTypesCB->count(), 1);
    pMeasurements->m_p3DROIDataTypesCB->setCurrentIndex(1); // the source voxels' table
    oPage.m_p3DROITB->click();
    QStringList lstBoxes;
    pWindow->get3DSGManager()->get3DROINames(&lstBoxes);
    ASSERT_EQ(lstBoxes.size(), 2);
    // Two names are expected although only the second box was added with the window open: the one
    // created while it was hidden is measured by now too. Duplicates are dropped because a box may
    // have several records, and both lists are sorted because order does not matter here.
    QStringList lstMeasured = boxesMeasured();
    lstMeasured.removeDuplicates();
    lstMeasured.sort();
    lstBoxes.sort();
    EXPECT_EQ(lstMeasured, lstBoxes);
    EXPECT_GE(pMeasurements->m_pTabWidget->indexOf(pMeasurements->m_p3DROIMeasTab), 0) << "the 3D table is listed";
    EXPECT_EQ(pMeasurements->m_p3DROIMeasTW->rowCount(), 2);
    pMeasurements->hide();
}

TEST_F(Roi3DToolsPage, SceneOnlySequence_ShowsThe3DPageFromItsOpeningAndOnEveryActivation)
{
    // The program has started: windows that become active set the palettes.
    const bool bWasLoaded = CHXUtilityFns::isAppLoaded();
    CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(true);
    // The loading status is global, so a destructor puts the earlier value back on every way out,
    // a failed ASSERT included.
    struct Restore {
        bool b;
        ~Restore() { CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(b); }
    } oRestore{bWasLoaded};
    CHXSImageWindow* pImage = apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("PAGE01"), 32, true);
    ASSERT_NE(pImage, nullptr);
    CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
    pWorkSpace->setActiveChildWindow(pImage);
    CHXSROIToolsMain* pTools = getApp()->getToolPalette()->getROIToolPalette();
    ASSERT_NE(pTools, nullptr);
    // Page 0 goes with the image window and page 1 holds the 3D ROI tools. Starting from 0 makes
    // the later change to 1 meaningful.
    EXPECT_EQ(pTools->pageStack()->currentIndex(), 0);

    // A 3D-scene sequence opens with its only tab, "3D View": no tab change follows.
    const QString strFolder = hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("ABC20250707_SEQ"));
    ASSERT_FALSE(strFolder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* pScene = nullptr;
    // loadFile returns just a status, so the new window is found through the loaded sequences.
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence->is3DSceneOnlySequence())
            pScene = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pScene, nullptr);
    ASSERT_EQ(pScene->getTabWidget()->count(), 1);
    ASSERT_EQ(pScene->getCurrentTabName(), QStringLiteral("3D View"));
    // Lets events queued during the opening be delivered before the active window and the page are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(CHXSChildWindow::getActiveChildWnd(), pScene);
    EXPECT_EQ(pTools->pageStack()->currentIndex(), 1) << "the 3D ROI tools as soon as the window is open";

    // Back and forth between the two windows.
    pWorkSpace->setActiveChildWindow(pImage);
    EXPECT_EQ(pTools->pageStack()->currentIndex(), 0);
    pWorkSpace->setActiveChildWindow(pScene);
    EXPECT_EQ(pTools->pageStack()->currentIndex(), 1);
}
