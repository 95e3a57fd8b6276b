#include "plugin/CHXLongitudinalStudyBrowserPlugin.h"

#include "window/CLongitudinalStudyBrowserWnd.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QAction>
#include <QFileInfo>

namespace {
const QString kItem = QStringLiteral("Longitudinal Study");

QString folderOf(CHXSSequenceDataset* pSequence)
{
    const QString strPath = pSequence->getSequenceInfoPath();
    const QFileInfo oInfo(strPath);
    return oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath();
}
} // namespace

CHXLongitudinalStudyBrowserPlugin::CHXLongitudinalStudyBrowserPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Image Overlay"))
{
}

CHXLongitudinalStudyBrowserPlugin::~CHXLongitudinalStudyBrowserPlugin()
{
    delete m_pWindow.data();
}

CLongitudinalStudyBrowserWnd* CHXLongitudinalStudyBrowserPlugin::window() const
{
    return m_pWindow.data();
}

void CHXLongitudinalStudyBrowserPlugin::init()
{
    m_pWindow = nullptr;
    m_bVisible = false;
}

void CHXLongitudinalStudyBrowserPlugin::show()
{
    if (!m_pWindow)
        return;
    m_pWindow->onInitialUpdate();
    m_pWindow->showNormal();
    m_pWindow->move(0, 70);
    m_pWindow->activateWindow();
}

bool CHXLongitudinalStudyBrowserPlugin::createObject()
{
    if (m_pWindow) {
        show();
        m_pWindow->updateUIControls();
        return true;
    }
    m_pWindow = new CLongitudinalStudyBrowserWnd();
    if (!m_pWindow)
        return false;
    signalAddWidgetToWorkspace(m_pWindow);
    m_pWindow->move(0, 70);
    m_pWindow->resize(m_pWindow->frameGeometry().width() + 15, m_pWindow->frameGeometry().height() + 40);
    for (const QString& strID : m_oBTOMSequenceIDs)
        m_pWindow->addSequence(strID, m_oSequenceFolders.value(strID), QStringLiteral("BTOM"));
    for (const QString& strID : m_oQTOMSequenceIDs)
        m_pWindow->addSequence(strID, m_oSequenceFolders.value(strID), QStringLiteral("QTOM"));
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
    if (pSequence->isLuminescentSequence())
        return 0;
    if (pSequence->isFluorescentSequence() && pSequence->isTransIlluminationSequence()
        && !pSequence->isTransIllumOverviewResultSequence())
        return 1;
    return -1;
}

void CHXLongitudinalStudyBrowserPlugin::updateValidity()
{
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
    const int nKind = tomographyKindOf(pSequence);
    if (m_pWindow) {
        if (nKind >= 0)
            m_pWindow->addSequence(pSequence->getSequenceID(), folderOf(pSequence),
                                   nKind == 0 ? QStringLiteral("BTOM") : QStringLiteral("QTOM"));
    } else if (nKind >= 0) {
        QStringList& lstIDs = nKind == 0 ? m_oBTOMSequenceIDs : m_oQTOMSequenceIDs;
        const QString strID = pSequence->getSequenceID();
        if (!lstIDs.contains(strID)) {
            lstIDs.append(strID);
            m_oSequenceFolders.insert(strID, folderOf(pSequence));
        }
    }
    updateValidity();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    // Once the window lists a sequence it stays listed: its results are read from its folder.
    if (m_pWindow || !pSequence)
        return;
    const QString strID = pSequence->getSequenceID();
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

void CHXLongitudinalStudyBrowserPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    if (m_pWindow && m_pWindow->objectName().toLower() == strObjectName.toLower())
        m_pWindow->copyToClipboard();
}

void CHXLongitudinalStudyBrowserPlugin::onSignalToolsMenuLongiStudyUpdate()
{
    if (!m_pWindow)
        return;
    m_pWindow->clearViews();
    m_pWindow->hide();
    m_pWindow->clearSequenceLists();
}
