/*
 * Holds the state behind one menu entry of a tool plug-in: its menu code, texts, flags, lazily
 * made action and tool window. The virtual-style getters hand these to whoever builds the menu,
 * while the signal helpers emit the plug-in's signals on behalf of its tools. The remaining
 * methods are checks a tool runs before it starts: they find the sequence behind a window and tell
 * the user why the tool can't run on it. sequenceForTwoImageTool chains these checks for the
 * active window.
 */
#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/PluginWindowAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QMessageBox>

#include <utility>

namespace {
/// Menu code of an item that is a menu of its own: it has no action of the plug-in.
constexpr int kOwnMenu = 5;
} // namespace

// An empty strAction falls back to the member m_strItem, because the parameter strItem has already
// been moved from. This relies on m_strItem being declared before m_strAction in the class.
CHXMenuToolPlugin::CHXMenuToolPlugin(int nMenu, QString strItem, QString strBefore, QString strAction, unsigned nFlags)
    : m_nMenu(nMenu)
    , m_strItem(std::move(strItem))
    , m_strBefore(std::move(strBefore))
    , m_strAction(strAction.isEmpty() ? m_strItem : std::move(strAction))
    , m_nFlags(nFlags)
{
}

CHXMenuToolPlugin::~CHXMenuToolPlugin()
{
    delete m_pToolWindow.data();
}

void CHXMenuToolPlugin::init()
{
    m_pToolWindow = nullptr;
    m_bVisible = false;
}

void CHXMenuToolPlugin::show()
{
    if (!m_pToolWindow)
        return;
    // Leaves a minimized or maximized state first, so that the move acts on a window of normal
    // size.
    m_pToolWindow->showNormal();
    m_pToolWindow->move(0, 70);
}

int CHXMenuToolPlugin::pluginMenu()
{
    return m_nMenu;
}

QAction* CHXMenuToolPlugin::pluginAction()
{
    // The action is made on the first request and kept, so later calls return the same object and
    // the flags are applied once.
    if (!m_pAction && pluginMenu() != kOwnMenu) {
        m_pAction = new QAction(m_strAction, this);
        m_pAction->setObjectName(m_strAction);
        if (m_nFlags & Checkable) {
            m_pAction->setCheckable(true);
            m_pAction->setChecked(false);
        }
        if (m_nFlags & EnabledWhenMade)
            signalUpdateToolPluginValidity(m_pAction, true, false);
    }
    return m_pAction;
}

QIcon CHXMenuToolPlugin::pluginIcon()
{
    return QIcon();
}

QString CHXMenuToolPlugin::PluginMenuItem()
{
    return m_strItem;
}

QString CHXMenuToolPlugin::MenuItemBefore()
{
    return m_strBefore;
}

bool CHXMenuToolPlugin::isVisible()
{
    return m_bVisible;
}

void CHXMenuToolPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXMenuToolPlugin::signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText)
{
    // NoSequenceText overrides the argument: true goes out as false when the flag is set, and
    // false stays false.
    emit updateToolPluginValidity(pAction, bEnabled, bSequenceText && !(m_nFlags & NoSequenceText));
}

CHXSSequenceDataset* CHXMenuToolPlugin::sequenceOf(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return nullptr;
    if (hxplugin::isSequenceWindow(pWindow))
        return hxplugin::sequenceOfWindow(pWindow);
    CHXSDataset* pDataset = hxplugin::datasetOfWindow(pWindow);
    return pDataset ? pDataset->getSequenceDataset() : nullptr;
}

bool CHXMenuToolPlugin::refuseWhileLoading(CHXSSequenceDataset* pSequence, const QString& strTool)
{
    // A null sequence counts as not refused, so the caller has to deal with null itself.
    if (!pSequence || !CHXPreference::isSequenceLoading(pSequence))
        return false;
    CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                QStringLiteral("This sequence dataset is being loaded and therefore not ready for '")
                                    + strTool + QStringLiteral("'. Please try again when the dataset is fully loaded."),
                                QMessageBox::Ok | QMessageBox::Default);
    return true;
}

bool CHXMenuToolPlugin::refuseSingleImage(CHXSSequenceDataset* pSequence, const QString& strTool,
                                          QWidget* pWarningParent)
{
    if (!pSequence)
        return false;
    // Counts the entries that hold an image, not the click numbers: three clicks with one non-null
    // entry give 1 and are refused, with two they pass.
    int nLoaded = 0;
    const int nClicks = pSequence->getClickNumbers().size();
    for (int i = 0; i < nClicks; ++i)
        if ((*pSequence)[static_cast<unsigned int>(i)])
            ++nLoaded;
    if (nLoaded > 1)
        return false;
    CHXSMessageBox::warning(pWarningParent, CHXUtilityFns::getAppName(),
                            pSequence->getSequenceID() + QStringLiteral(" contains only one image.\n")
                                + QStringLiteral("Need at least two image sets to use ") + strTool
                                + QStringLiteral(".\n"),
                            QStringLiteral("&OK"));
    return true;
}

CHXSSequenceDataset* CHXMenuToolPlugin::sequenceForTwoImageTool(const QString& strTool, bool& bAnswer,
                                                                QWidget* pWarningParent)
{
    // A null result has several causes; bAnswer becomes true just for an active window without a
    // sequence. With no active window, or after a refusal, it stays false.
    bAnswer = false;
    CHXSChildWindow* pActive = hxplugin::activeWindow();
    if (!pActive)
        return nullptr;
    CHXSSequenceDataset* pSequence = sequenceOf(pActive);
    if (!pSequence) {
        bAnswer = true;
        return nullptr;
    }
    // The loading test comes first, since a sequence still being filled could look like a single
    // image. The short circuit also keeps it to one message box.
    if (refuseWhileLoading(pSequence, strTool) || refuseSingleImage(pSequence, strTool, pWarningParent))
        return nullptr;
    return pSequence;
}
