// The image window's subject-ROI buttons: scanned chip identifiers label the subject ROIs only
// when there are enough of them, and the automatic subject ROIs fall back to "Auto All" when the
// tray's fiducial marks are not in the photograph.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using windowtest::ModalScript;
using windowtest::OpenWindow;

namespace {

// Opens image windows over generated luminescent clicks and checks how the subject-ROI buttons
// react to drawn ROIs, an identifier import and a request for automatic ROIs. Each case loads its
// own dataset from its own temporary folder. The import path runs from the process-wide identifier
// list through the window's click handler to the ROIs that the dataset's manager holds. Handlers
// that raise a message box need their answer queued in a ModalScript before the click.
constexpr long kSubjectRect = 0x01000002L;

// The scanned identifiers are process-wide: each test leaves none behind.
struct ScannedIDs {
    // Numbering starts at 1001: a count of 5 gives CHIP1001 to CHIP1005, and 0 gives an empty
    // list. The import test computes its expected labels from the same start, so change both
    // together.
    explicit ScannedIDs(int nCount)
    {
        QList<QByteArray> lst;
        for (int i = 1; i <= nCount; ++i)
            lst << QByteArray("CHIP") + QByteArray::number(1000 + i);
        CHXUtilityFns::setScannedChipIDs(lst);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~ScannedIDs() { CHXUtilityFns::setScannedChipIDs({}); }
};

// Presses the button with \a strText of the next message box (the warnings have one "OK" button
// of their own, not a standard one).
ModalScript::Step pressText(const QString& strText)
{
    // The text is captured by value because the step runs after pressText has returned. A fatal
    // assertion in here ends the step, not the test that queued it.
    return [strText](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        ASSERT_NE(pBox, nullptr);
        for (QAbstractButton* pButton : pBox->buttons()) {
            // Button texts may carry a mnemonic mark, so "&OK" has to match "OK". The mark is
            // removed from a copy; the button keeps its text.
            if (pButton->text().remove(QLatin1Char('&')) == strText) {
                pButton->click();
                return;
            }
        }
        // The box is closed before the failure is reported, because FAIL returns at once and an
        // open modal box would keep the handler from returning.
        pBox->reject();
        FAIL() << "no button " << strText.toStdString();
    };
}

// Keeps the manager's list order, which the import test relies on to pair subjects with
// identifiers.
QList<CROIBase*> subjectROIs(CROIManager* pManager)
{
    QList<CROIBase*> lst;
    for (CROIBase* pROI : pManager->getROIObjectList())
        if (pROI && pManager->isSubjectROI(pROI))
            lst << pROI;
    return lst;
}

} // namespace

// An ellipse or rectangle drawn by hand refreshes the window's subject buttons at once: with a
// subject ROI the automatic subject ROIs are off and the identifiers can be imported.
TEST(ImageWindowScannedIDs, RoiDrawnByHand_SubjectButtonsFollowAtOnce)
{
    struct Case {
        const char* name;
        long lType;
        bool bSubject;
    } cases[] = {
        {"subject rectangle", kSubjectRect, true},
        {"subject ellipse", 0x01000001L, true},
        {"measurement rectangle", 0x10000002L, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window, so the folder is removed after the window is destroyed.
        QTemporaryDir dir;
        CHXSDataset* pDataset = windowtest::loadDataset(
            hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("HB"), 64)));
        ASSERT_NE(pDataset, nullptr);
        OpenWindow window(pDataset);
        QToolButton* pAuto = window->getAutoSubjectROIButton();
        QToolButton* pImport = window->getImportIDsButton();
        ASSERT_NE(pAuto, nullptr);
        ASSERT_NE(pImport, nullptr);
        // The starting state is set by hand here. Nothing refreshes the buttons after the ROI is
        // created, so the later expectations hold only if the creation itself does it.
        window->updateButtonStatus();
        window->updateAutoSubjectROIButtonStatus();
        ASSERT_TRUE(pAuto->isEnabled());
        ASSERT_FALSE(pImport->isEnabled());

        pDataset->roiManager()->createFreeHandCircleRectROI(c.lType, 10, 10, 30, 24);
        ASSERT_EQ(pDataset->roiManager()->roiCount(), 1);
        // A subject ROI swaps the two states; the measurement rectangle must leave both as they
        // were, automatic on and import off.
        EXPECT_EQ(pAuto->isEnabled(), !c.bSubject);
        EXPECT_EQ(pImport->isEnabled(), c.bSubject);
    }
}

// Runs the import against six subject ROIs, with counts on both sides of the limit: 5 is one
// short, 6 just suffices and 8 leaves two over.
TEST(ImageWindowScannedIDs, Import_LabelsTheSubjectROIsOnlyWithEnoughIdentifiers)
{
    struct Case {
        const char* name;
        int nIDs;
        // Null also selects the successful branch, where no message box may appear.
        const char* pWarning; ///< the warning shown, or null
    } cases[] = {
        {"none scanned", 0, "There is no scanned ID available. Please scan IDs using reader."},
        {"fewer than the subjects", 5,
         "The number of scanned IDs available is fewer than the number of subject ROIs. No IDs will be imported."},
        {"as many as the subjects", 6, nullptr},
        {"more than the subjects", 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CHXSDataset* pDataset = windowtest::loadDataset(
            hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("SC"), 64)));
        ASSERT_NE(pDataset, nullptr);
        OpenWindow window(pDataset);
        CROIManager* pManager = pDataset->roiManager();
        ASSERT_NE(pManager, nullptr);
        // The rectangles run from 2 to 8, 12 to 18 and so on up to 52 to 58, so no two overlap.
        for (int i = 0; i < 6; ++i)
            pManager->createFreeHandCircleRectROI(kSubjectRect, 2 + 10 * i, 4, 8 + 10 * i, 20);
        ASSERT_EQ(pManager->getSubjectROICount(), 6);
        // Cleared after the ROIs are made, so that a modified dataset later on can be put down to
        // the import.
        pDataset->setModified(false);
        window->updateButtonStatus();
        QToolButton* pImport = window->getImportIDsButton();
        ASSERT_NE(pImport, nullptr);
        const bool bEnabledBefore = pImport->isEnabled();

        ScannedIDs ids(c.nIDs);
        ModalScript script;
        if (c.pWarning)
            script.then(pressText(QStringLiteral("OK")));
        window->onClickImportScannedChipIDButton();
        // A leftover step would mean that the expected warning never appeared.
        EXPECT_EQ(script.unused(), 0);
        const QList<CROIBase*> lstSubjects = subjectROIs(pManager);
        // Fatal, because the loops below index the list and would prove nothing on an empty one.
        ASSERT_EQ(lstSubjects.size(), 6);
        if (c.pWarning) {
            EXPECT_EQ(script.messages(), QStringList({QString::fromLatin1(c.pWarning)}));
            for (CROIBase* pROI : lstSubjects)
                EXPECT_TRUE(pROI->getSubjectROI()->getScannedChipSubjectID().isEmpty());
            EXPECT_FALSE(pDataset->isModified());
            EXPECT_EQ(pImport->isEnabled(), bEnabledBefore);
        } else {
            EXPECT_TRUE(script.messages().isEmpty());
            // The identifiers go to the subjects in the order they were scanned.
            for (int i = 0; i < lstSubjects.size(); ++i) {
                EXPECT_TRUE(lstSubjects[i]->getSubjectROI()->isAlreadyAssignedScannedID());
                // With 8 scanned, the subjects get CHIP1001 to CHIP1006, and the last two
                // identifiers go unused.
                EXPECT_EQ(lstSubjects[i]->getSubjectROI()->getScannedChipSubjectID(), QStringLiteral("CHIP%1").arg(1001 + i));
            }
            EXPECT_TRUE(pDataset->isModified());
            EXPECT_FALSE(pImport->isEnabled());
        }
    }
}

TEST(ImageWindowScannedIDs, AutoSubjectROIs_NoTrayInThePhotograph_WarnsAndAsksForAutoAll)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadDataset(
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("SA"), 64)));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    // The spies must be connected before the click, since they record only later emissions.
    QSignalSpy spyAutoAll(window.window(), &CHXSImageWindow::signalDrawAutoSubectROIs);
    QSignalSpy spyFiducials(window.window(), &CHXSImageWindow::signalCreateSubjectROIsFromFiducials);
    ModalScript script;
    script.then(pressText(QStringLiteral("OK")));
    window->onClickAutoSubjectROIsButton();
    EXPECT_EQ(script.unused(), 0);
    EXPECT_EQ(script.messages(),
              QStringList({QStringLiteral("The Kestrune fiducials could not be found in the photograph. Subject ROIs "
                                          "will be created using the \"Auto All\" option.")}));
    // One request for "Auto All" and none for the fiducials: the fallback replaces the normal
    // route instead of adding to it.
    EXPECT_EQ(spyAutoAll.count(), 1);
    EXPECT_EQ(spyFiducials.count(), 0);
}
