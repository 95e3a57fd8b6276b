/*
 * Connects the host program to a single layout manager and its window. createObject makes the
 * manager and hands its window to the workspace; after that show() follows the menu item's check
 * mark, and the slots pass dataset, sequence and clipboard requests on. Until the manager exists
 * these notices are dropped. init() only clears the pointer and deletes nothing, so it belongs
 * before createObject.
 */
#include "plugin/CHXImageLayoutPlugin.h"

#include "window/CHXSLayoutManager.h"
#include "window/CHXSLayoutWindow.h"

#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

namespace {
// Names the menu item, finds its action in show() and serves as the window's object name, so the
// three always agree.
const QString kItem = QStringLiteral("Image Layout Window");
} // namespace

CHXImageLayoutPlugin::CHXImageLayoutPlugin()
    : CHXMenuToolPlugin(3, kItem, QString(), QString(), Checkable | EnabledWhenMade)
{
    // The tool is always there to be asked; the program never hides it.
    m_bVisible = true;
}

CHXImageLayoutPlugin::~CHXImageLayoutPlugin()
{
    // The QPointer turns null if the manager was destroyed elsewhere, and deleting null does
    // nothing.
    delete m_pLayoutManager.data();
}

CHXSLayoutManager* CHXImageLayoutPlugin::getLayoutManager() const
{
    return m_pLayoutManager.data();
}

void CHXImageLayoutPlugin::init()
{
    m_pLayoutManager = nullptr;
}

void CHXImageLayoutPlugin::show()
{
    if (CHXProcess::getDisableUserInteraction() || !m_pLayoutManager)
        return;
    QAction* pAction = CHXUtilityFns::getAction(kItem);
    if (!pAction)
        return;
    // The check mark decides: a checked item shows the window, an unchecked one hides it.
    m_pLayoutManager->showWindow(pAction->isChecked());
}

bool CHXImageLayoutPlugin::createObject()
{
    // A repeated call keeps the existing manager and still reports success.
    if (m_pLayoutManager)
        return true;
    m_pLayoutManager = new CHXSLayoutManager(nullptr);
    CHXSLayoutWindow* pWindow = m_pLayoutManager->getLayoutWindow();
    if (pWindow) {
        connect(pWindow, SIGNAL(copyToClipBoard(QString)), this, SLOT(onSignalCopyContentToClipBoard(QString)));
        // The name is set before the window is handed over, and onSignalCopyToClipboard later
        // recognises the window by it.
        pWindow->setObjectName(kItem);
        signalAddWidgetToWorkspace(pWindow);
    }
    return true;
}

bool CHXImageLayoutPlugin::defaultVisibilityForPluggin()
{
    return true;
}

void CHXImageLayoutPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXImageLayoutPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (CHXSLayoutWindow* pWindow = m_pLayoutManager ? m_pLayoutManager->getLayoutWindow() : nullptr)
        pWindow->onDatasetStatusChanged(pDataset);
}

void CHXImageLayoutPlugin::onSignalDatasetRemoved(CHXSDataset* pDataset)
{
    // A removal takes the same path as a change.
    onSignalDatasetChanged(pDataset);
}

void CHXImageLayoutPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (CHXSLayoutWindow* pWindow = m_pLayoutManager ? m_pLayoutManager->getLayoutWindow() : nullptr)
        pWindow->onSequenceStatusChanged(pSequence);
}

void CHXImageLayoutPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    onSignalSequenceChanged(pSequence);
}

void CHXImageLayoutPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    onSignalSequenceChanged(pSequence);
}

void CHXImageLayoutPlugin::onSignalCopyContentToClipBoard(QString strText)
{
    emit shootCopyToClipBoard(strText);
}

void CHXImageLayoutPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    CHXSLayoutWindow* pWindow = m_pLayoutManager ? m_pLayoutManager->getLayoutWindow() : nullptr;
    // The request names its window, and case doesn't matter; requests for other windows are
    // ignored.
    if (!pWindow || pWindow->objectName().toLower() != strObjectName.toLower())
        return;
    const QImage oImage = m_pLayoutManager->createHighResolutionImage(1.0);
    // A null image leaves the clipboard's present content alone.
    if (!oImage.isNull())
        QApplication::clipboard()->setImage(oImage);
}
