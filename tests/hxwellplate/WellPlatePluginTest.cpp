// The real libhxwellplate.so loaded as the program loads it: its identity and interface, its menu
// item, the slots the host connects by text, and the validity it announces for the data.

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The folder comes from a definition set by the build. Without it the path is empty, and the first
// assertion of the test fails before a loader is made.
QString pluginPath()
{
#ifdef HX_PROGRAM_PLUGIN_DIR
    return QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxwellplate.so");
#else
    return QString();
#endif
}

} // namespace

TEST(WellPlatePlugin, Module_MetaDataInterfaceAndSlots)
{
    ASSERT_FALSE(pluginPath().isEmpty());
    QPluginLoader loader(pluginPath());
    // Qt reads this data from the library file without creating the plug-in object, so the
    // identity is checked before any plug-in code is asked for an instance.
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.hxwellplatequant"));
    EXPECT_EQ(meta.value(QStringLiteral("className")).toString(), QStringLiteral("CHXWellPlateQuantPlugin"));
    // An empty object means that the plug-in was declared without a JSON description of its own.
    EXPECT_TRUE(meta.value(QStringLiteral("MetaData")).toObject().isEmpty());
    QObject* pRoot = loader.instance();
    ASSERT_NE(pRoot, nullptr) << loader.errorString().toStdString();
    // The loader keeps one root object, so a second call must give the same pointer and not a new
    // plug-in.
    EXPECT_EQ(loader.instance(), pRoot);
    // The cast goes by Qt's meta-object and shows that the root object really derives from the
    // interface the host works with.
    auto* pPlugin = qobject_cast<CHXToolPluginBase*>(pRoot);
    ASSERT_NE(pPlugin, nullptr);

    EXPECT_EQ(pPlugin->pluginMenu(), 0);
    EXPECT_EQ(pPlugin->PluginMenuItem(), QStringLiteral("Well Plate Quantification"));
    EXPECT_EQ(pPlugin->MenuItemBefore(), QStringLiteral("Image Overlay"));
    EXPECT_TRUE(pPlugin->pluginIcon().isNull());
    QAction* pAction = pPlugin->pluginAction();
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->objectName(), QStringLiteral("Well Plate Quantification"));
    EXPECT_EQ(pAction->text(), QStringLiteral("Well Plate Quantification"));
    // A repeated call must hand back the same action, since a new one each time would leave the
    // host with an action that is not the one in its menu.
    EXPECT_EQ(pPlugin->pluginAction(), pAction);
    EXPECT_FALSE(pPlugin->isVisible());

    // The comparison covers the exact signatures and their order. Connections made by text are
    // checked only at run time, so a renamed slot or a changed argument type would still compile.
    EXPECT_EQ(hxtest::ownSlots(pRoot->metaObject()),
              QStringList({"onSignalDatasetChanged(CHXSDataset*)", "onSignalDatasetRemoved(CHXSDataset*)",
                           "onSignalSequenceAdded(CHXSSequenceDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
                           "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)",
                           "onSignalROIDeleted()", "onSignalupdateROIList()", "signalAddWidgetToWorkspace(QWidget*)",
                           "signalDatabaseChanged()", "onSignalCopyToClipboard(QString)"}));

    // Every textual connection the host makes to the plug-in is accepted.
    QObject host;
    // A textual connect returns a handle that tests false when either signature is not found,
    // which is what these two checks rely on.
    EXPECT_TRUE(QObject::connect(pRoot, SIGNAL(databaseChanged()), &host, SLOT(deleteLater())));
    EXPECT_TRUE(QObject::connect(pRoot, SIGNAL(addWidgetToWorkspace(QWidget*)), pRoot, SLOT(signalAddWidgetToWorkspace(QWidget*))));
    // The signal was tied to the plug-in's own slot only to prove that the texts match. The link
    // is cut at once so that it plays no part in the later steps.
    QObject::disconnect(pRoot, SIGNAL(addWidgetToWorkspace(QWidget*)), pRoot, SLOT(signalAddWidgetToWorkspace(QWidget*)));

    // The relay of the archive's change signal.
    QSignalSpy changed(pRoot, SIGNAL(databaseChanged()));
    // The slot is called by name, as a textual connection would reach it, and must emit the signal
    // exactly once.
    QMetaObject::invokeMethod(pRoot, "signalDatabaseChanged");
    EXPECT_EQ(changed.count(), 1);
    QObject::disconnect(pRoot, SIGNAL(databaseChanged()), &host, SLOT(deleteLater()));

    // Validity: a luminescent image that is not kinetic is valid, a sequence without light data
    // is not, and nothing opens without an active data window.
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("PLG20250303140509");
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    CHXSDataset dataset;
    ASSERT_EQ(dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    // The spy stores the signal's arguments as variants, so the pointer type in the first position
    // must be known to the meta-type system before the spy is made.
    qRegisterMetaType<QAction*>("QAction*");
    QSignalSpy validity(pRoot, SIGNAL(updateToolPluginValidity(QAction*, bool, bool)));
    pPlugin->onSignalDatasetChanged(&dataset);
    // One announcement is expected for each call. The argument at index 0 is the action and the
    // flags are at 1 and 2, both true for this image.
    ASSERT_EQ(validity.count(), 1);
    EXPECT_EQ(validity.at(0).at(1).toBool(), true);
    EXPECT_EQ(validity.at(0).at(2).toBool(), true);
    CHXSSequenceDataset empty;
    pPlugin->onSignalSequenceChanged(&empty);
    // A null sequence is accepted and still announced, which brings the count to 3. Its record is
    // at index 2, after the one for the empty sequence at index 1.
    pPlugin->onSignalSequenceChanged(nullptr);
    ASSERT_EQ(validity.count(), 3);
    EXPECT_EQ(validity.at(1).at(1).toBool(), false);
    EXPECT_EQ(validity.at(2).at(2).toBool(), false);
    EXPECT_FALSE(pPlugin->createObject());
    // No window was opened, so this request has nothing to copy. There is no result to check; the
    // call only has to return.
    pPlugin->onSignalCopyToClipboard(QStringLiteral("WELL PLATE QUANTIFICATION WINDOW"));
    // Unloading destroys the root object, so pRoot, pPlugin and pAction must not be used after
    // this line.
    EXPECT_TRUE(loader.unload());
}
