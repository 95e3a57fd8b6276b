// The real libhxanimation.so loaded as the program loads it: its identifier and interface, the
// slots the host connects by text, the dialog it makes once, and the rules by which it enables
// its command, hides its dialog and clears the bound sequence's key frames.

#include "ShownSequences.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QJsonObject>
#include <QListWidget>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace hxtest;

namespace {

QString pluginPath()
{
#ifdef HX_PROGRAM_PLUGIN_DIR
    return QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxanimation.so");
#else
    return QString();
#endif
}

class AnimationPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(pluginPath())) << pluginPath().toStdString();
        m_pLoader = std::make_unique<QPluginLoader>(pluginPath());
        m_pRoot = m_pLoader->instance();
        m_pPlugin = qobject_cast<CHXToolPluginBase*>(m_pRoot);
        ASSERT_NE(m_pPlugin, nullptr) << m_pLoader->errorString().toStdString();
        m_pPlugin->init();
        qRegisterMetaType<QAction*>("QAction*");
    }
    void TearDown() override
    {
        CHXSChildWindow::setActiveChildWnd(nullptr);
        // The root object lives for the whole run in the program; the dialog goes with the test.
        if (QDialog* pDialog = dialog())
            delete pDialog;
    }
    QDialog* dialog() const
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->objectName() == QLatin1String("3D Animation"))
                if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
                    return pDialog;
        return nullptr;
    }
    CHXSSequenceWindow* open(const QString& strID)
    {
        return openShownSequence(m_dir.path(), strID, m_lstOpened);
    }
    /// The last validity the plug-in reported for its action.
    static bool lastValidity(const QSignalSpy& spy)
    {
        return !spy.isEmpty() && spy.last().at(1).toBool();
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<OpenedSequence>> m_lstOpened;
    std::unique_ptr<QPluginLoader> m_pLoader;
    QObject* m_pRoot = nullptr;
    CHXToolPluginBase* m_pPlugin = nullptr;
};

} // namespace

TEST_F(AnimationPlugin, LoadedModule_IdentityInterfaceSlotsAndConnections)
{
    const QJsonObject meta = m_pLoader->metaData();
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.hx3danimation"));
    EXPECT_EQ(meta.value(QStringLiteral("className")).toString(), QStringLiteral("CHX3DAnimationPlugin"));
    EXPECT_TRUE(meta.value(QStringLiteral("MetaData")).toObject().isEmpty());
    EXPECT_EQ(m_pRoot->qt_metacast("com.Brennock.Helvix.CHXToolPluginBase/1.0"), static_cast<void*>(m_pPlugin));
    EXPECT_EQ(m_pPlugin->pluginMenu(), 0);
    EXPECT_EQ(m_pPlugin->PluginMenuItem(), QStringLiteral("3D Animation"));
    EXPECT_TRUE(m_pPlugin->MenuItemBefore().isEmpty());
    EXPECT_TRUE(m_pPlugin->pluginIcon().isNull());
    QAction* pAction = m_pPlugin->pluginAction();
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction, m_pPlugin->pluginAction());
    EXPECT_EQ(pAction->text(), QStringLiteral("3D Animation"));
    EXPECT_EQ(pAction->objectName(), QStringLiteral("3D Animation"));
    EXPECT_EQ(pAction->parent(), m_pRoot);

    EXPECT_EQ(hxtest::ownMethods(m_pRoot->metaObject(), QMetaMethod::Slot),
              QStringList({"onSignalDatasetChanged(CHXSDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
                           "onSignalDatasetRemoved(CHXSDataset*)", "onSignalSequenceAdded(CHXSSequenceDataset*)",
                           "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)",
                           "onSignalROIDeleted()", "onSignalupdateROIList()", "signalAddWidgetToWorkspace(QWidget*)",
                           "onSignalUpdatePluginPalette(QString)", "onSignalPlugin3DViewChanged(bool)"}));
    EXPECT_TRUE(hxtest::ownMethods(m_pRoot->metaObject(), QMetaMethod::Signal).isEmpty());

    // The host's textual connections to a tool plug-in all resolve on this one.
    for (const hxplugin::SPluginConnection& c : hxplugin::kToolPluginConnections) {
        if (c.eSender == hxplugin::EPluginEndpoint::Plugin) {
            const QByteArray signal = QMetaObject::normalizedSignature(c.pszSignal);
            EXPECT_GE(m_pRoot->metaObject()->indexOfSignal(signal), 0) << c.pszSignal;
        } else if (c.eReceiver == hxplugin::EPluginEndpoint::Plugin) {
            const QByteArray slot = QMetaObject::normalizedSignature(c.pszSlot);
            EXPECT_GE(m_pRoot->metaObject()->indexOfSlot(slot), 0) << c.pszSlot;
        }
    }

    // The 3D view notification reaches this class's own slot, not the base's empty one.
    const int nSlot = m_pRoot->metaObject()->indexOfSlot("onSignalPlugin3DViewChanged(bool)");
    EXPECT_GE(nSlot, m_pRoot->metaObject()->methodOffset());
}

TEST_F(AnimationPlugin, CreateTwice_OneDialogShownAtTheTopLeftFixedInSize)
{
    QSignalSpy workspace(m_pRoot, SIGNAL(addWidgetToWorkspace(QWidget*)));
    // Every textual connection the dialog makes resolves.
    ASSERT_TRUE(m_pPlugin->createObject());
    QDialog* pDialog = dialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(workspace.size(), 1);
    EXPECT_EQ(pDialog->size(), QSize(270, 450));
    EXPECT_FALSE(pDialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_TRUE(m_pPlugin->createObject());
    EXPECT_EQ(dialog(), pDialog);
    EXPECT_EQ(workspace.size(), 1);
    m_pPlugin->show();
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->pos(), QPoint(0, 70));
    EXPECT_FALSE(m_pPlugin->isVisible());
}

TEST_F(AnimationPlugin, TabsAndNotifications_EnableTheCommandHideAndClear)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("PLUGA"));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    QSignalSpy validity(m_pRoot, SIGNAL(updateToolPluginValidity(QAction*, bool, bool)));
    ASSERT_TRUE(m_pPlugin->createObject());
    m_pPlugin->show();
    QDialog* pDialog = dialog();
    ASSERT_NE(pDialog, nullptr);

    // A sequence added: its window's tab changes reach the plug-in.
    m_pPlugin->onSignalSequenceAdded(pWindow->getSequenceDataset());
    emit pWindow->updatePluginPalette(QStringLiteral("3d VIEW"));
    EXPECT_TRUE(lastValidity(validity));
    EXPECT_FALSE(validity.last().at(2).toBool());
    emit pWindow->updatePluginPalette(QStringLiteral("Sequence View"));
    EXPECT_FALSE(lastValidity(validity));
    EXPECT_FALSE(pDialog->isVisible());

    // On its "3D View" the sequence enables the command and binds the dialog.
    pWindow->show3DView();
    QApplication::processEvents();
    m_pPlugin->onSignalSequenceChanged(pWindow->getSequenceDataset());
    EXPECT_TRUE(lastValidity(validity));
    m_pPlugin->show();
    auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("m_pKeyFrameListBox"));
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(pDialog, "onClickAddKeyFrameButton"));
    ASSERT_TRUE(QMetaObject::invokeMethod(pDialog, "onClickAddKeyFrameButton"));
    EXPECT_EQ(pList->count(), 2);

    // A 3D view change that the dialog did not cause clears the bound sequence's key frames.
    QMetaObject::invokeMethod(m_pRoot, "onSignalPlugin3DViewChanged", Q_ARG(bool, false));
    EXPECT_EQ(pList->count(), 0);

    // A dataset change disables the command and hides the dialog, which keeps its window.
    ASSERT_TRUE(QMetaObject::invokeMethod(pDialog, "onClickAddKeyFrameButton"));
    m_pPlugin->onSignalDatasetChanged(nullptr);
    EXPECT_FALSE(lastValidity(validity));
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(pList->count(), 1);

    // Removing the bound sequence lets the window go, deletes the key frames, and from then on
    // the plug-in reports itself visible.
    m_pPlugin->show();
    m_pPlugin->onSignalSequenceRemoved(pWindow->getSequenceDataset());
    EXPECT_EQ(pList->count(), 0);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_TRUE(m_pPlugin->isVisible());
}
