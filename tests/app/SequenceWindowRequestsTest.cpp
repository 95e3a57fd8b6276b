// What the shell does for a sequence window: the movie settings dialog that its spin-movie export
// asks the workspace for, the default colour tables pushed to its sequence, and the palettes it
// shows again after "Apply to All".

#include "dialogs/CHXSMovieSettingsDlg.h"
#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

// Every test starts with no data windows open and with freshly loaded preferences. The default
// colour bar is reached through static calls and outlives a test, so SetUp keeps a copy and
// TearDown writes it back; a test may therefore change it freely.
class SequenceWindowRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        CHXPreference::loadPreferences();
        // Taken after the load, so the copy holds the loaded values, and before the assertion
        // below: a fatal failure in SetUp skips the test body but still runs TearDown, which
        // writes this copy back.
        m_oDefaults = CHXPreference::getDefaultColorBar();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        CHXPreference::setDefaultColorBar(m_oDefaults);
        apptest::closeAllDataWindows();
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }

    /// A built sequence of one generated acquisition, its window active.
    CHXSSequenceWindow* sequenceWindow()
    {
        return apptest::openGeneratedSequence(m_dir.path(), QStringLiteral("MSHA00000000000001"));
    }

    /// Asks the workspace for the movie settings as the window's export does, answering the
    /// dialog with \a answer; the dialog's size button that was checked when it came up.
    static QString askForMovieSettings(CHXSSequenceWindow* window, const std::function<void(CHXSMovieSettingsDlg*)>& answer)
    {
        // Stays empty when another box came up instead of the settings dialog, so a caller's
        // comparison with a size text fails in that case too.
        QString initial;
        // Has to be registered before the emit, because the dialog is shown and answered while the
        // signal is being delivered. The lambda refers to locals of this function and must not run
        // after it returns.
        apptest::whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<CHXSMovieSettingsDlg*>(modal);
            if (!dialog) {
                // A foreign box is closed rather than left open, as it would otherwise keep the
                // emit from returning.
                modal->close();
                return;
            }
            // Read before the answer runs, since the answers check other buttons.
            for (QRadioButton* button : {dialog->smallRadioButton(), dialog->mediumRadioButton(), dialog->fullRadioButton()})
                if (button->isChecked())
                    initial = button->text();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Movie Settings"));
            EXPECT_EQ(dialog->parentWidget(), window);
            answer(dialog);
        });
        // The outcome comes back in the window's own fields, m_bMovieSettingsAccepted and
        // m_iMovieSize, which the callers read right after this returns.
        emit window->signalCreateMovieSettingsDlg(window, window->getSequenceDataset());
        return initial;
    }

    // Holds the generated acquisition; as a member it is removed only after TearDown has closed
    // the windows.
    QTemporaryDir m_dir;
    SDefaultColorbar m_oDefaults;
};

} // namespace

// The steps build on each other: full size writes 2, an untouched dialog writes 1, and that 1 is
// the value the refusals must leave alone.
TEST_F(SequenceWindowRequests, MovieSettings_OkWritesTheSizeOtherwiseNothingIsAccepted)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);

    // Full size, confirmed.
    EXPECT_EQ(askForMovieSettings(window,
                                  [](CHXSMovieSettingsDlg* d) {
                                      d->fullRadioButton()->setChecked(true);
                                      d->okButton()->click();
                                  }),
              QStringLiteral("512 x 512"));
    EXPECT_TRUE(window->m_bMovieSettingsAccepted);
    EXPECT_EQ(window->m_iMovieSize, 2);

    // The next opening starts at 512 x 512 again; OK at once writes 1.
    EXPECT_EQ(askForMovieSettings(window, [](CHXSMovieSettingsDlg* d) { d->okButton()->click(); }),
              QStringLiteral("512 x 512"));
    EXPECT_TRUE(window->m_bMovieSettingsAccepted);
    EXPECT_EQ(window->m_iMovieSize, 1);

    // Cancel, Escape and the close box: the flag is false and the size stays.
    const std::function<void(CHXSMovieSettingsDlg*)> refusals[] = {
        [](CHXSMovieSettingsDlg* d) {
            // Each refusal first picks a size other than the preselected one, so a choice written
            // in spite of the refusal would have something to show.
            d->smallRadioButton()->setChecked(true);
            d->cancelButton()->click();
        },
        [](CHXSMovieSettingsDlg* d) {
            d->smallRadioButton()->setChecked(true);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers to the dialog at once, without needing keyboard focus, and does
            // not take ownership, so the event can live on the stack.
            QApplication::sendEvent(d, &escape);
        },
        [](CHXSMovieSettingsDlg* d) {
            d->smallRadioButton()->setChecked(true);
            d->close();
        },
    };
    // The first round starts from the true left by the last OK and so shows the flag being
    // cleared; the later rounds show that it stays false.
    for (const auto& refuse : refusals) {
        askForMovieSettings(window, refuse);
        EXPECT_FALSE(window->m_bMovieSettingsAccepted);
        EXPECT_EQ(window->m_iMovieSize, 1);
    }
}

TEST_F(SequenceWindowRequests, DefaultColourTables_ReachTheSequenceAndItsVolume)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    // Only the luminescent and the volume fields of the defaults are changed below, so the
    // sequence has to be of the luminescent kind for the expectations to apply.
    ASSERT_TRUE(sequence->isLuminescentSequence());
    S3DControls* controls = sequence->getToolInfo()->get3DControls();

    SDefaultColorbar defaults = m_oDefaults;
    // Picks a table that differs from the current one: a current 3 gives 4, a current 0 gives 3.
    // With the reverse flag negated as well, the expectations cannot hold before the update.
    defaults.m_nLuminTableType = sequence->getImageAdjust()->nColorTable == 3 ? 4 : 3;
    defaults.m_bLuminTableReverse = !sequence->getImageAdjust()->bReverse;
    defaults.m_nVolumeTableType = 5;
    defaults.m_bVolumeTableReverse = true;
    CHXPreference::setDefaultColorBar(defaults);
    // Storing the defaults comes first; this call then carries them to the sequence that is
    // already open.
    menu()->updateApplicationColorBarSettings();

    EXPECT_EQ(sequence->getImageAdjust()->nColorTable, defaults.m_nLuminTableType);
    EXPECT_EQ(sequence->getImageAdjust()->bReverse, defaults.m_bLuminTableReverse);
    // Looked up after the update, under the source name the controls hold as current at that
    // point.
    const S3DSourceControls& source = controls->m_oSourceControls[controls->m_strCurrentSource];
    EXPECT_EQ(source.nColorTable, 5);
    EXPECT_TRUE(source.bReversed);
    EXPECT_TRUE(sequence->getUseCurrentColor());
    if (auto* usePrevious = window->findChild<QCheckBox*>(QStringLiteral("m_pUsePrevColorChkBox"))) {
        EXPECT_FALSE(usePrevious->isChecked());
    }
}

TEST_F(SequenceWindowRequests, ApplyToAll_ShowsTheActiveSequenceWindowsPalettesAgain)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    // The textual signature is matched at run time, so a changed signal still compiles and is
    // caught by the isValid check.
    QSignalSpy palettes(window, SIGNAL(showPalettes(bool, bool)));
    ASSERT_TRUE(palettes.isValid());
    // Called by name; the result is false if no invokable method takes a single int. The direct
    // connection runs it before the call returns, so the spy can be read at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(menu(), "setMeasurmentsForChildren", Qt::DirectConnection, Q_ARG(int, 2)));
    // Must stay fatal: last() below may not be called on an empty list.
    ASSERT_GE(palettes.count(), 1);
    EXPECT_TRUE(palettes.last().at(1).toBool());
}
