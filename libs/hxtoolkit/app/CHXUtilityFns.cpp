/*
 * Keeps the settings and counters that the whole application shares in one static object, reached
 * through static functions. Closing is governed by a count of blocks: each holder adds one and
 * must give it back, and the shared preference signal object reports when the count leaves 0 or
 * returns to it. Commands record their blocks in a second list too, so that their holds can be
 * lifted for a while and then put back. Apart from the atomic memory limit, this state has no
 * lock, so calls that change it belong on one thread. Actions are registered under a normalized
 * form of their text and found again by the same form.
 */
#include "hxtoolkit/app/CHXUtilityFns.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/EventServing.h"

#include "hxformats/common/PLPlatform.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

struct UtilityState {
    // Includes the command holds: each entry appended to commandCloseBlocks also adds one here, so
    // the two must be changed together.
    int closeBlocks = 0;
    int quitBlocks = 0;
    // The holds among closeBlocks that commands took for the windows they replace themselves,
    // each by the depth of event turns it was taken at, in the order taken.
    QVector<int> commandCloseBlocks;
    // Guarded pointers: an action deleted by its menu reads back as null instead of dangling.
    QMap<QString, QPointer<QAction>> actions;
    bool roiMeasurementsBlocked = false;
    bool closeAllClicked = false;
    bool noToAllClicked = false;
    std::atomic<int> memoryLoadLimit {CHXUtilityFns::initSystemMemoryLoadLimit()};
    tag_adaptflbgmode adaptMode = HXS_ADAPTFLBG_MANUAL;
    bool spumBatchRunning = false;
    bool spumBatchNewFolder = false;
    int spumBatchCount = 0;
    int thresholdValue = 15;
    QString kValue = QStringLiteral("1.00");
    bool applicationActive = false;
    QList<QByteArray> chipIds;
};

UtilityState& state()
{
    // Built on the first call, so it is ready even for code that runs while other static objects
    // are still being made.
    static UtilityState s;
    return s;
}

/// Tells when closing became held back or allowed again, as the count of close blocks was
/// \a nBefore and is now.
void noteCloseBlocks(int nBefore)
{
    const bool bAllowedBefore = nBefore <= 0;
    const bool bAllowed = state().closeBlocks <= 0;
    // Only a change of the answer is reported: 0 to 1 emits false, 1 to 0 emits true, and 1 to 2
    // emits nothing.
    if (bAllowed != bAllowedBefore)
        emit CHXUtilityFns::getHXPrefenceSignal()->canCloseChanged(bAllowed);
}

} // namespace

CHXUtilityFns::CHXUtilityFns() = default;
CHXUtilityFns::~CHXUtilityFns() = default;

// Calls nest and must come in pairs: after two calls with false, one with true still leaves
// closing held back. A surplus release at 0 is ignored, so it cannot cancel a block taken later.
void CHXUtilityFns::setCanClose(bool canClose)
{
    int& count = state().closeBlocks;
    const int nBefore = count;
    if (!canClose)
        ++count;
    else if (count > 0)
        --count;
    else
        count = 0;
    noteCloseBlocks(nBefore);
    // Called on every release, also when other blocks remain, and only after the count is lowered
    // and the change is reported.
    if (canClose)
        hxtoolkit::stepMayHaveEnded();
}

bool CHXUtilityFns::canClose()
{
    return state().closeBlocks <= 0;
}

void CHXUtilityFns::setCommandCanClose(bool canClose)
{
    UtilityState& s = state();
    if (!canClose) {
        const int nBefore = s.closeBlocks++;
        // The depth of event turns marks which level of nested event serving took the hold;
        // releaseCommandCloseHolds compares it later.
        s.commandCloseBlocks.append(hxtoolkit::eventTurnDepth());
        noteCloseBlocks(nBefore);
    } else if (!s.commandCloseBlocks.isEmpty()) {
        // The entry goes first because setCanClose emits a signal and calls stepMayHaveEnded; code
        // run from there must not find a hold that is already given up. With no command hold left
        // the call does nothing, so it cannot take away a block of some other holder.
        s.commandCloseBlocks.removeLast();
        setCanClose(true);
    }
}

QVector<int> CHXUtilityFns::releaseCommandCloseHolds()
{
    // Only the holds of the commands that called here directly: a command whose turn of event
    // serving this runs in still works on what it holds.
    UtilityState& s = state();
    const int nDepth = hxtoolkit::eventTurnDepth();
    const int nBefore = s.closeBlocks;
    QVector<int> released;
    // Stops at the first hold from another depth. With holds 0, 1, 1, a count of 4 and a current
    // depth of 1, the two last are released: the count becomes 2, the hold of depth 0 stays, and
    // 1, 1 is returned. Taking from the end and prepending keeps the original order.
    while (!s.commandCloseBlocks.isEmpty() && s.commandCloseBlocks.last() == nDepth && s.closeBlocks > 0) {
        released.prepend(s.commandCloseBlocks.takeLast());
        --s.closeBlocks;
    }
    // One report for the whole loop, so listeners do not see the steps in between.
    noteCloseBlocks(nBefore);
    return released;
}

// Takes the list returned by releaseCommandCloseHolds and restores each hold with its old depth,
// not the current one, so a later release still assigns it to the right command. An empty list
// changes nothing and emits nothing.
void CHXUtilityFns::retakeCommandCloseHolds(const QVector<int>& holds)
{
    UtilityState& s = state();
    const int nBefore = s.closeBlocks;
    for (int nDepth : holds) {
        ++s.closeBlocks;
        s.commandCloseBlocks.append(nDepth);
    }
    noteCloseBlocks(nBefore);
}

// Counted like the close blocks, with surplus releases ignored, but no signal tells of a change.
void CHXUtilityFns::setCanQuit(bool canQuit)
{
    int& count = state().quitBlocks;
    if (!canQuit)
        ++count;
    else if (count > 0)
        --count;
}

bool CHXUtilityFns::canQuit()
{
    // A close block also prevents quitting, while a quit block leaves canClose untouched.
    return canClose() && state().quitBlocks <= 0;
}

void CHXUtilityFns::setCursor(const QCursor& cursor)
{
    // Qt stacks override cursors, so each call needs its own restoreCursor; otherwise the cursor
    // stays on for the whole application.
    QApplication::setOverrideCursor(cursor);
}

void CHXUtilityFns::restoreCursor()
{
    QApplication::restoreOverrideCursor();
}

QCursor* CHXUtilityFns::getCurrentCursor()
{
    // Null while no override cursor is set.
    return QApplication::overrideCursor();
}

QCursor CHXUtilityFns::getHXSCursor(tagECURSOR_TYPE type)
{
    struct CursorImage {
        const char* resource;
        int hotX;
        int hotY;
    };
    // The order must follow the values of tagECURSOR_TYPE, which index this table directly. A hot
    // spot of -1, -1 lets Qt use the centre of the picture.
    static const CursorImage images[] = {
        {":/Resource/FistOpen.xpm", -1, -1},
        {":/Resource/FistClosed.xpm", -1, -1},
        {":/Resource/ZoomIn.xpm", -1, -1},
        {":/Resource/ZoomOut.xpm", -1, -1},
        {":/Resource/roiRotate.xpm", 10, 10},
        {":/Resource/roiRotateLocked.xpm", 10, 10},
        {":/Resource/roiMove.xpm", 10, 10},
        {":/Resource/roiMoveLocked.xpm", 10, 10},
        {":/Resource/roiResizeLeft.xpm", 7, 7},
        {":/Resource/roiResizeLeftLocked.xpm", 7, 7},
        {":/Resource/roiResizeRight.xpm", 7, 7},
        {":/Resource/roiResizeRightLocked.xpm", 7, 7},
    };
    const int index = static_cast<int>(type);
    // The bound is the last index of the table and has to grow with it.
    if (index < 0 || index > 11)
        return QCursor(Qt::ArrowCursor);
    const QPixmap pixmap(QString::fromLatin1(images[index].resource));
    // The images belong to the application's resources; without them the arrow stands in.
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, images[index].hotX, images[index].hotY);
}

QString CHXUtilityFns::getAppName()
{
    return QStringLiteral("Helvix") + QChar(0x2122) + QStringLiteral(" 4.8.4");
}

QIcon CHXUtilityFns::appIcon()
{
    // Reading the icon file decodes every size it holds, and every window asks for the icon: it is
    // read once, the first time the pictures are there. The copy is never destroyed, so none of
    // its pictures outlives the application at exit.
    static QIcon* s_pIcon = nullptr;
    if (!s_pIcon) {
        const QIcon oIcon(QStringLiteral(":/Resource/HXSApp.ico"));
        // An empty icon is not kept, so the next call tries again once the resources are
        // available.
        if (oIcon.isNull())
            return oIcon;
        s_pIcon = new QIcon(oIcon);
    }
    return *s_pIcon;
}

QString CHXUtilityFns::normalizeActionName(const QString& name)
{
    // "&Save As..." becomes "save as", so shortcut marks, dots and case do not matter when an
    // action is looked up.
    QString key = name.trimmed();
    key.remove(QLatin1Char('&'));
    key.remove(QLatin1Char('.'));
    return key.toLower();
}

// The group is ignored, so equal texts in different groups collide. The key is formed from the
// text at this moment; renaming the action later does not move it. The registry does not own the
// action.
bool CHXUtilityFns::addAction(const QString& /*group*/, QAction* action)
{
    if (!action)
        return false;
    const QString key = normalizeActionName(action->text());
    auto& actions = state().actions;
    auto it = actions.find(key);
    // The first action registered under a text stays, as long as it exists.
    if (it != actions.end() && !it.value().isNull())
        return false;
    // Also replaces an entry whose action has been deleted, which frees the text for a new one.
    actions.insert(key, QPointer<QAction>(action));
    return true;
}

QAction* CHXUtilityFns::getAction(const QString& name)
{
    const auto& actions = state().actions;
    auto it = actions.constFind(normalizeActionName(name));
    if (it == actions.constEnd())
        return nullptr;
    return it.value().data();
}

bool CHXUtilityFns::isAcquisitionMachine()
{
    std::unique_ptr<QSettings> store = hxformats::createSettingsStore();
    if (!store)
        return false;
    store->beginGroup(QStringLiteral("Current_Version"));
    const QVariant value = store->value(QStringLiteral("InstalledVersion"));
    store->endGroup();
    // The comparison respects case, and a missing value or settings store counts as no acquisition
    // machine.
    return value.isValid() && value.toString() == QLatin1String("Acquisition");
}

void CHXUtilityFns::blockROIMeasurements(bool block)
{
    state().roiMeasurementsBlocked = block;
}

bool CHXUtilityFns::isROIMeasurementsBlocked()
{
    return state().roiMeasurementsBlocked;
}

// Nothing here resets this flag or the "no to all" one, so an answer stays in force until a caller
// clears it.
void CHXUtilityFns::setCloseAllClicked(bool clicked)
{
    state().closeAllClicked = clicked;
}

bool CHXUtilityFns::getCloseAllClicked()
{
    return state().closeAllClicked;
}

void CHXUtilityFns::setNoToAllClicked(bool clicked)
{
    state().noToAllClicked = clicked;
}

bool CHXUtilityFns::getNoToAllClicked()
{
    return state().noToAllClicked;
}

void CHXUtilityFns::setMemoryLoadLimit(int percent)
{
    state().memoryLoadLimit = percent;
}

int CHXUtilityFns::getMemoryLoadLimit()
{
    return state().memoryLoadLimit;
}

bool CHXUtilityFns::isMemoryLoadLimit()
{
    return getSystemMemoryLoad() > getMemoryLoadLimit();
}

int CHXUtilityFns::initSystemMemoryLoadLimit()
{
    return 75;
}

int CHXUtilityFns::getSystemMemoryLoad()
{
    return 0;
}

qulonglong CHXUtilityFns::getSystemAvailableMemory()
{
    return 0;
}

int CHXUtilityFns::getMultiCoreSupported()
{
    return 0;
}

void CHXUtilityFns::setAdaptFLBgModeForSpumBatch(tag_adaptflbgmode mode)
{
    state().adaptMode = mode;
}

tag_adaptflbgmode CHXUtilityFns::getAdaptFLBgModeForSpumBatch()
{
    return state().adaptMode;
}

void CHXUtilityFns::setSpumBatchStatus(bool running)
{
    state().spumBatchRunning = running;
}

bool CHXUtilityFns::getSpumBatchStatus()
{
    return state().spumBatchRunning;
}

void CHXUtilityFns::setSpumBatchNewFolderStatus(bool newFolder)
{
    state().spumBatchNewFolder = newFolder;
}

bool CHXUtilityFns::getSpumBatchNewFolderStatus()
{
    return state().spumBatchNewFolder;
}

void CHXUtilityFns::setSpumBatchProcessingCount(int count)
{
    state().spumBatchCount = count;
}

int CHXUtilityFns::getSpumBatchProcessingCount()
{
    return state().spumBatchCount;
}

void CHXUtilityFns::setThresholdValue(int value)
{
    state().thresholdValue = value;
}

int CHXUtilityFns::getThresholdValue()
{
    return state().thresholdValue;
}

void CHXUtilityFns::setkValue(const QString& value)
{
    state().kValue = value;
}

QString CHXUtilityFns::getkValue()
{
    return state().kValue;
}

// Holds just what callers report; Qt's own application state is not consulted.
void CHXUtilityFns::setApplicationActive(bool active)
{
    state().applicationActive = active;
}

bool CHXUtilityFns::isApplicationActive()
{
    return state().applicationActive;
}

// Replaces the whole list. The getter returns a copy by value, so changes to it do not reach the
// stored identifiers.
void CHXUtilityFns::setScannedChipIDs(const QList<QByteArray>& ids)
{
    state().chipIds = ids;
}

QList<QByteArray> CHXUtilityFns::getScannedChipIDs()
{
    return state().chipIds;
}

// Each call returns the same object, so connections made through it receive what noteCloseBlocks
// emits. It is static: callers must not delete it.
CHXPreferenceSignal* CHXUtilityFns::getHXPrefenceSignal()
{
    static CHXPreferenceSignal signalObject;
    return &signalObject;
}

bool CHXUtilityFns::isPlugin()
{
    // The plug-in and loaded flags live in the signal object, not in UtilityState, and are set
    // through its slots.
    return getHXPrefenceSignal()->isPluginStatus();
}

bool CHXUtilityFns::isAppLoaded()
{
    return getHXPrefenceSignal()->isAppLoaded();
}
