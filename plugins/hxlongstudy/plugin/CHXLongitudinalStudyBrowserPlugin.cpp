/*
 * Routes the program's sequence events to the browser window, or holds them back until there is
 * one. onSignalSequenceAdded classifies a sequence with tomographyKindOf; without a window its
 * identifier goes into one of two lists and its folder into a map both lists share, and
 * createObject later replays these into the new window. With a window the event bypasses the lists
 * and the map. window() is the test that picks the path, and createObject sets m_pToolWindow
 * before it adds the collected sequences.
 */
#include "plugin/CHXLongitudinalStudyBrowserPlugin.h"

#include "window/CLongitudinalStudyBrowserWnd.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QAction>
#include <QFileInfo>

namespace {
const QString kItem = QStringLiteral("Longitudinal Study");

QString folderOf(CHXSSequenceDataset* pSequence)
{
    // The info path may name a folder or a file: a file /data/SEQ1/info.txt gives /data/SEQ1.
    // isDir looks at the disk, so a path that does not exist counts as a file and gives its
    // parent. \a pSequence must not be null.
    const QString strPath = pSequence->getSequenceInfoPath();
    const QFileInfo oInfo(strPath);
    return oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath();
}
} // namespace

CHXLongitudinalStudyBrowserPlugin::CHXLongitudinalStudyBrowserPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Image Overlay"))
{
}

CHXLongitudinalStudyBrowserPlugin::~CHXLongitudinalStudyBrowserPlugin() = default;

CLongitudinalStudyBrowserWnd* CHXLongitudinalStudyBrowserPlugin::window() const
{
    return toolWindow<CLongitudinalStudyBrowserWnd>();
}

void CHXLongitudinalStudyBrowserPlugin::show()
{
    CLongitudinalStudyBrowserWnd* pWindow = window();
    if (!pWindow)
        return;
    // onInitialUpdate runs before the base class shows the window, and activation comes last
    // because Qt activates only a visible window.
    pWindow->onInitialUpdate();
    CHXMenuToolPlugin::show();
    pWindow->activateWindow();
}

bool CHXLongitudinalStudyBrowserPlugin::createObject()
{
    // An existing window is shown again instead of a second one being built; the collected lists
    // are not replayed on this path.
    if (window()) {
        show();
        window()->updateUIControls();
        return true;
    }
    auto* pWindow = new CLongitudinalStudyBrowserWnd();
    m_pToolWindow = pWindow;
    if (!m_pToolWindow)
        return false;
    signalAddWidgetToWorkspace(pWindow);
    pWindow->move(0, 70);
    pWindow->resize(pWindow->frameGeometry().width() + 15, pWindow->frameGeometry().height() + 40);
    // The replay reads the lists without emptying them. Both kinds look their folder up in the
    // same map, by identifier.
    for (const QString& strID : m_oBTOMSequenceIDs)
        pWindow->addSequence(strID, m_oSequenceFolders.value(strID), QStringLiteral("BTOM"));
    for (const QString& strID : m_oQTOMSequenceIDs)
        pWindow->addSequence(strID, m_oSequenceFolders.value(strID), QStringLiteral("QTOM"));
    return true;
}

bool CHXLongitudinalStudyBrowserPlugin::defaultVisibilityForPluggin()
{
    return true;
}

int CHXLongitudinalStudyBrowserPlugin::tomographyKindOf(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return -1;
    const bool b3D = pSequence->isSLASequence() || pSequence->isCTSequence(false);
    if (!b3D)
        return -1;
    // Luminescence is tested first, so a sequence that answers yes to both kinds counts as 0.
    if (pSequence->isLuminescentSequence())
        return 0;
    if (pSequence->isFluorescentSequence() && pSequence->isTransIlluminationSequence()
        && !pSequence->isTransIllumOverviewResultSequence())
        return 1;
    return -1;
}

void CHXLongitudinalStudyBrowserPlugin::updateValidity()
{
    // The arguments are the same for every event: the state of the sequences does not enter here.
    signalUpdateToolPluginValidity(pluginAction(), true, false);
}

void CHXLongitudinalStudyBrowserPlugin::onSignalDatasetChanged(CHXSDataset*)
{
    updateValidity();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalSequenceChanged(CHXSSequenceDataset*)
{
    updateValidity();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // The browser lists whole sequences: a single dataset going away changes nothing here.
}

void CHXLongitudinalStudyBrowserPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    // A null sequence also yields -1, so the nKind tests below guard each use of \a pSequence.
    const int nKind = tomographyKindOf(pSequence);
    if (window()) {
        if (nKind >= 0)
            window()->addSequence(pSequence->getSequenceID(), folderOf(pSequence),
                                   nKind == 0 ? QStringLiteral("BTOM") : QStringLiteral("QTOM"));
    } else if (nKind >= 0) {
        QStringList& lstIDs = nKind == 0 ? m_oBTOMSequenceIDs : m_oQTOMSequenceIDs;
        const QString strID = pSequence->getSequenceID();
        // A sequence announced twice for one kind is kept once, with the folder of its first
        // announcement.
        if (!lstIDs.contains(strID)) {
            lstIDs.append(strID);
            m_oSequenceFolders.insert(strID, folderOf(pSequence));
        }
    }
    updateValidity();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    // With the window open it keeps the sequence listed until it closes, then drops it.
    if (CLongitudinalStudyBrowserWnd* pWindow = window()) {
        pWindow->onSequenceRemoved(pSequence);
        return;
    }
    const QString strID = pSequence->getSequenceID();
    // An identifier held under both kinds loses only its BTOM entry here; the check at the end
    // then keeps the shared folder for the QTOM entry.
    if (m_oBTOMSequenceIDs.contains(strID))
        m_oBTOMSequenceIDs.removeOne(strID);
    else if (m_oQTOMSequenceIDs.contains(strID))
        m_oQTOMSequenceIDs.removeOne(strID);
    else
        return;
    if (!m_oBTOMSequenceIDs.contains(strID) && !m_oQTOMSequenceIDs.contains(strID))
        m_oSequenceFolders.remove(strID);
}

void CHXLongitudinalStudyBrowserPlugin::onSignalROIModified(QString)
{
    // Tomography results are volumes, not ROIs: a moved ROI changes nothing here.
}

void CHXLongitudinalStudyBrowserPlugin::onSignalROIDeleted()
{
    // Tomography results are volumes, not ROIs: a deleted ROI changes nothing here.
}

void CHXLongitudinalStudyBrowserPlugin::onSignalupdateROIList()
{
    // Tomography results are volumes, not ROIs: the browser shows no ROI list.
}

void CHXLongitudinalStudyBrowserPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    CHXMenuToolPlugin::signalAddWidgetToWorkspace(pWidget);
}

void CHXLongitudinalStudyBrowserPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    CLongitudinalStudyBrowserWnd* pWindow = window();
    // The window copies only while it is shown.
    if (pWindow && pWindow->objectName().toLower() == strObjectName.toLower())
        pWindow->onClickCopyToClipboard();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalToolsMenuLongiStudyUpdate()
{
    CLongitudinalStudyBrowserWnd* pWindow = window();
    if (!pWindow)
        return;
    // The window is hidden, not deleted, so later sequences can still go straight to it.
    pWindow->clearViews();
    pWindow->hide();
    pWindow->clearSequenceLists();
}
