// Application state: closing guard, cursors, named actions, installation kind and shared values.

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/EventServing.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

namespace {

// The holds on closing outlive a test, so one left behind would change the next test's result.
// Each test that counts holds starts by releasing until closing is allowed. The bound of 100
// rounds keeps a count that does not fall from hanging the run.
void drainCloseBlocks()
{
    for (int i = 0; i < 100 && !CHXUtilityFns::canClose(); ++i)
        CHXUtilityFns::setCanClose(true);
}

} // namespace

TEST(UtilityFnsTest, SetCanClose_Sequences_CountNeverBelowZero)
{
    drainCloseBlocks();
    CHXUtilityFns::setCanClose(true);
    EXPECT_TRUE(CHXUtilityFns::canClose());
    CHXUtilityFns::setCanClose(false);
    EXPECT_FALSE(CHXUtilityFns::canClose()); // the extra true before did not bank a release
    CHXUtilityFns::setCanClose(true);
    EXPECT_TRUE(CHXUtilityFns::canClose());

    // Three holds need three releases: after two of them one hold is left and closing is still
    // blocked, and the third brings the count to none.
    for (int i = 0; i < 3; ++i)
        CHXUtilityFns::setCanClose(false);
    CHXUtilityFns::setCanClose(true);
    CHXUtilityFns::setCanClose(true);
    EXPECT_FALSE(CHXUtilityFns::canClose());
    CHXUtilityFns::setCanClose(true);
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

// A command's hold is let go only around the command's own close of the window it replaces: the
// holds of the commands that called it directly go, a step's hold stays, and so does the hold of a
// command from whose turn of event serving the close was made (the command still works on what it
// holds). Afterwards every hold is as it was.
TEST(UtilityFnsTest, CommandHoldsReleased_OnlyTheDirectCallersCommandHolds)
{
    drainCloseBlocks();
    const struct {
        const char* pszCase;
        bool bStepHoldOutside;
        bool bCommandInTurnOfAnother;
        bool bSecondCommand;
        bool bOpenWhileReleased;
    } cases[] = {
        {"one command", false, false, false, true},
        {"the browser's Load and the load it asks for", false, false, true, true},
        {"a command inside a step's hold", true, false, false, false},
        {"a command called from the turn of another command", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        if (c.bStepHoldOutside)
            CHXUtilityFns::setCanClose(false);
        // Both start as false, so a command that was never run, for example because its timer was
        // not served, fails the check of bHeldAfter even in the rows that expect bOpen to be
        // false.
        bool bOpen = false;
        bool bHeldAfter = false;
        // The command works on the locals of this round by reference, so it has to run before the
        // round ends. The direct call and the served timer both do that.
        const auto command = [&] {
            CHXUtilityFns::setCommandCanClose(false);
            if (c.bSecondCommand)
                CHXUtilityFns::setCommandCanClose(false);
            {
                // The release lasts as long as this object lives. The inner braces end it before
                // bHeldAfter is read, so that reading sees the holds taken again.
                const hxtoolkit::CommandHoldsReleased oOwn;
                bOpen = CHXUtilityFns::canClose();
            }
            bHeldAfter = !CHXUtilityFns::canClose();
            if (c.bSecondCommand)
                CHXUtilityFns::setCommandCanClose(true);
            CHXUtilityFns::setCommandCanClose(true);
        };
        if (c.bCommandInTurnOfAnother) {
            // The outer hold is taken first and the zero timer then fires inside processEvents(),
            // so the inner command runs from a turn of event serving and is not called directly.
            // Its release lifts its own hold only, two holds become one, and bOpen stays false.
            CHXUtilityFns::setCommandCanClose(false);
            QTimer::singleShot(0, command);
            hxtoolkit::processEvents();
            CHXUtilityFns::setCommandCanClose(true);
        } else {
            command();
        }
        EXPECT_EQ(bOpen, c.bOpenWhileReleased);
        EXPECT_TRUE(bHeldAfter) << "the command's hold did not come back";
        // The step's hold must outlast the command: closing is still blocked once the command has
        // given back its own holds, and one plain release then ends it.
        if (c.bStepHoldOutside) {
            EXPECT_FALSE(CHXUtilityFns::canClose());
            CHXUtilityFns::setCanClose(true);
        }
        EXPECT_TRUE(CHXUtilityFns::canClose()) << "a hold stayed";
    }
}

// The signal object tells each time closing becomes held back or allowed again, by every road that
// changes the holds (a block, a command's hold, a command's holds let go around its own close and
// taken again), and stays quiet while the holds only grow or shrink above none.
TEST(UtilityFnsTest, CanCloseChanged_EveryRoadOfTheHolds_EachChangeToldOnce)
{
    drainCloseBlocks();
    // The spy is made after the draining, so signals sent by leftover holds do not get into the
    // count.
    QSignalSpy spy(CHXUtilityFns::getHXPrefenceSignal(), &CHXPreferenceSignal::canCloseChanged);
    CHXUtilityFns::setCanClose(false);
    CHXUtilityFns::setCanClose(false);
    CHXUtilityFns::setCanClose(true);
    // The count went 1, 2, 1 so far, and only the step from none to one is told.
    EXPECT_EQ(spy.count(), 1) << "a second block or a release above none was told";
    CHXUtilityFns::setCanClose(true);
    CHXUtilityFns::setCanClose(true); // nothing to release
    CHXUtilityFns::setCommandCanClose(false);
    {
        const hxtoolkit::CommandHoldsReleased oOwn;
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }
    CHXUtilityFns::setCommandCanClose(true);
    QList<bool> lstTold;
    for (const QList<QVariant>& args : qAsConst(spy))
        lstTold << args.first().toBool();
    // In order: the first block, its last release, the command's hold, the release object made and
    // destroyed, and the end of the command's hold. The release that found nothing to release adds
    // no entry.
    EXPECT_EQ(lstTold, QList<bool>({false, true, false, true, false, true}));
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

// Cursors stack: the arrow covers the wait cursor, one restore uncovers it again, and the second
// leaves none, which reads as null. Every set needs its own restore, or the cursor would stay for
// later tests.
TEST(UtilityFnsTest, SetCursor_Nested_RestoresPrevious)
{
    EXPECT_EQ(CHXUtilityFns::getCurrentCursor(), nullptr);
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
    ASSERT_NE(CHXUtilityFns::getCurrentCursor(), nullptr);
    EXPECT_EQ(CHXUtilityFns::getCurrentCursor()->shape(), Qt::ArrowCursor);
    CHXUtilityFns::restoreCursor();
    EXPECT_EQ(CHXUtilityFns::getCurrentCursor()->shape(), Qt::WaitCursor);
    CHXUtilityFns::restoreCursor();
    EXPECT_EQ(CHXUtilityFns::getCurrentCursor(), nullptr);
}

TEST(UtilityFnsTest, GetHXSCursor_OutsideTableOrMissingImage_Arrow)
{
    // Neither number may lead to a read outside the table. The negative one matters on its own,
    // since a check of the upper bound alone would let it through.
    EXPECT_EQ(CHXUtilityFns::getHXSCursor(static_cast<tagECURSOR_TYPE>(12)).shape(), Qt::ArrowCursor);
    EXPECT_EQ(CHXUtilityFns::getHXSCursor(static_cast<tagECURSOR_TYPE>(-1)).shape(), Qt::ArrowCursor);
}

TEST(UtilityFnsTest, GetAppName_Always_ProductTradeMarkVersion)
{
    // The trade mark sign takes three bytes in UTF-8, so fromUtf8 is needed; read as Latin-1 it
    // would turn into three characters. The version is part of the exact text and has to be
    // changed here along with the program's.
    EXPECT_EQ(CHXUtilityFns::getAppName(), QString::fromUtf8("Helvix\u2122 4.8.4"));
}

// The key comes from the action's text with the ampersand, case, outer blanks and trailing dots
// ignored, so all the spellings used here lead to one entry. A second action with the same key is
// turned down and the first stays.
TEST(UtilityFnsTest, AddAction_TwoSpellings_FirstRegisteredWins)
{
    QAction first(QStringLiteral("&Copy"));
    QAction second(QStringLiteral("Copy"));
    EXPECT_TRUE(CHXUtilityFns::addAction(QString(), &first));
    EXPECT_FALSE(CHXUtilityFns::addAction(QString(), &second));
    EXPECT_FALSE(CHXUtilityFns::addAction(QString(), nullptr));
    for (const QString& name : {QStringLiteral("copy"), QStringLiteral("  COPY  "), QStringLiteral("&Copy...")})
        EXPECT_EQ(CHXUtilityFns::getAction(name), &first) << qPrintable(name);
    EXPECT_EQ(CHXUtilityFns::getAction(QStringLiteral("Paste")), nullptr);
}

TEST(UtilityFnsTest, AddAction_TrailingDots_KeyKeepsInnerBlank)
{
    // The dots go but the blank before them stays in the key, as when outer blanks are trimmed
    // before the dots are cut. Trimming afterwards would make this the same key as "Export".
    QAction exportAction(QStringLiteral("Export ..."));
    ASSERT_TRUE(CHXUtilityFns::addAction(QString(), &exportAction));
    EXPECT_EQ(CHXUtilityFns::getAction(QStringLiteral("Export ...")), &exportAction);
    EXPECT_EQ(CHXUtilityFns::getAction(QStringLiteral("Export")), nullptr);
}

TEST(UtilityFnsTest, GetAction_DeletedAction_NullAndReplaceable)
{
    auto* gone = new QAction(QStringLiteral("Transient Item"));
    ASSERT_TRUE(CHXUtilityFns::addAction(QString(), gone));
    // The action is deleted without being unregistered. The lookup must then give null and not a
    // dangling pointer, and the key must be free again, where a living action would block it.
    delete gone;
    EXPECT_EQ(CHXUtilityFns::getAction(QStringLiteral("transient item")), nullptr);
    QAction next(QStringLiteral("Transient Item"));
    EXPECT_TRUE(CHXUtilityFns::addAction(QString(), &next));
    EXPECT_EQ(CHXUtilityFns::getAction(QStringLiteral("transient item")), &next);
}

TEST(UtilityFnsTest, IsAcquisitionMachine_StoredValues_ExactMatchOnly)
{
    hxtoolkittest::TemporaryRoot root;
    EXPECT_FALSE(CHXUtilityFns::isAcquisitionMachine());
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"Acquisition", true}, {"acquisition", false}, {"Analysis", false}};
    for (const auto& c : cases) {
        {
            auto store = hxformats::createSettingsStore();
            store->setValue(QStringLiteral("Current_Version/InstalledVersion"), QString::fromLatin1(c.value));
            // The value is written out and the store destroyed before the question is asked. The
            // answer has to follow each new value: the true of the first row must turn to false in
            // the second, so it cannot be kept from an earlier call.
            store->sync();
        }
        EXPECT_EQ(CHXUtilityFns::isAcquisitionMachine(), c.expected) << c.value;
    }
}

TEST(UtilityFnsTest, SharedValues_Initial_Defaults)
{
    // These values are shared by the process, so the defaults are seen only while nothing run
    // earlier has changed them.
    EXPECT_EQ(CHXUtilityFns::getkValue(), QStringLiteral("1.00"));
    EXPECT_EQ(CHXUtilityFns::getThresholdValue(), 15);
    EXPECT_EQ(CHXUtilityFns::getAdaptFLBgModeForSpumBatch(), HXS_ADAPTFLBG_MANUAL);
    EXPECT_EQ(CHXUtilityFns::getMemoryLoadLimit(), 75);
    EXPECT_FALSE(CHXUtilityFns::isMemoryLoadLimit());
    // A memory load cannot be below zero, so a limit of -1 counts as reached on any machine,
    // however much memory is in use.
    CHXUtilityFns::setMemoryLoadLimit(-1);
    EXPECT_TRUE(CHXUtilityFns::isMemoryLoadLimit());
    // Puts the shared limit back, so that later tests do not run with -1.
    CHXUtilityFns::setMemoryLoadLimit(CHXUtilityFns::initSystemMemoryLoadLimit());
}

TEST(UtilityFnsTest, PreferenceSignal_FlagSlots_ReadBack)
{
    CHXPreferenceSignal* flags = CHXUtilityFns::getHXPrefenceSignal();
    ASSERT_NE(flags, nullptr);
    EXPECT_FALSE(CHXUtilityFns::isPlugin());
    // invokeMethod looks the method up by name at run time, so true also proves that it is a slot
    // or invokable. The plain calls below would compile for an ordinary method as well.
    EXPECT_TRUE(QMetaObject::invokeMethod(flags, "setPluginStatus", Q_ARG(bool, true)));
    EXPECT_TRUE(QMetaObject::invokeMethod(flags, "setAppLoadingStatus", Q_ARG(bool, true)));
    EXPECT_TRUE(CHXUtilityFns::isPlugin());
    EXPECT_TRUE(CHXUtilityFns::isAppLoaded());
    // The flags live in the shared signal object; left at true, they would fail the first check of
    // isPlugin() on a repeated run.
    flags->setPluginStatus(false);
    flags->setAppLoadingStatus(false);
}

TEST(UtilityFnsTest, PreferenceSignal_TextualConnections_AllConnect)
{
    CHXPreferenceSignal source;
    QTimer receiver; // start() is a harmless slot with no arguments
    // Connections by text are matched at run time: a renamed signal or a changed argument list
    // still compiles and only makes connect() fail. A slot may take fewer arguments than the
    // signal, so start() fits all of these.
    const char* const signalTexts[] = {
        SIGNAL(activeUserChanged()),       SIGNAL(userChanged()),
        SIGNAL(signal3DSceneUpdate()),     SIGNAL(signalGLViewUpdate()),
        SIGNAL(colorTableChoices(bool)),   SIGNAL(ROILineColorChoices()),
        SIGNAL(preferenceChanged()),       SIGNAL(loadPreference()),
        SIGNAL(update3DVolumeColorTable()), SIGNAL(signalUpdateActiveWindow()),
        SIGNAL(updatePreferenceSetting()), SIGNAL(printImage(QPixmap, bool)),
        SIGNAL(updateDefaultAutoSavePath()),
    };
    for (const char* text : signalTexts)
        EXPECT_TRUE(QObject::connect(&source, text, &receiver, SLOT(start()))) << text;

    CHXPreferenceSignal target;
    EXPECT_TRUE(QObject::connect(&source, SIGNAL(colorTableChoices(bool)), &target, SLOT(onAppClosing(bool))));
    EXPECT_TRUE(QObject::connect(&source, SIGNAL(colorTableChoices(bool)), &target, SLOT(setPluginStatus(bool))));
    // The blanks inside the brackets are meant: Qt normalises the signature, so this spelling must
    // connect like the one without them.
    EXPECT_TRUE(QObject::connect(&source, SIGNAL(colorTableChoices(bool)), &target, SLOT(setAppLoadingStatus( bool ))));

    QSignalSpy spy(&source, SIGNAL(activeUserChanged()));
    source.signalUserChanged();
    EXPECT_EQ(spy.count(), 1);
}
