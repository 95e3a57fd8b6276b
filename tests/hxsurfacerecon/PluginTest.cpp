// The real plug-in module loaded as the program loads it: its metadata, interface, the
// meta-object tables of its root and palette, the textual connections and the tab rule.

#include "palette/CHXSMeshTPalette.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxtest/MessageCapture.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QSignalSpy>

namespace {

// The directory comes from a macro set at build time. Without the macro the path is empty, the
// loader has nothing to open, and the first test ends at its check of the root object.
QString modulePath()
{
#ifdef HX_PROGRAM_PLUGIN_DIR
    return QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxsurfacerecon.so");
#else
    return QString();
#endif
}

} // namespace

// The steps depend on their order: the metadata is read from the file, instance() loads the
// library and creates the root, init() runs before the palette is fetched, and only then are the
// tab and scene slots called.
TEST(SurfacePlugin, Module_MetadataInterfaceAndMethodTables)
{
    QPluginLoader oLoader(modulePath());
    // metaData() does not need the library's code to be loaded, so these values can be checked
    // even when instance() fails afterwards.
    const QJsonObject oMeta = oLoader.metaData();
    EXPECT_EQ(oMeta.value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.hxsurface"));
    EXPECT_EQ(oMeta.value(QStringLiteral("className")).toString(), QStringLiteral("CHXSMeshPalettePlugin"));
    QObject* pRoot = oLoader.instance();
    // Everything below dereferences the root, so the test stops here and prints the loader's
    // reason.
    ASSERT_TRUE(pRoot) << oLoader.errorString().toStdString();
    auto* pPlugin = qobject_cast<CHXToolPalettePluginBase*>(pRoot);
    ASSERT_TRUE(pPlugin);
    // qt_metacast compares the class name as text and returns the object's address as void*, hence
    // the cast on the other side.
    EXPECT_EQ(pRoot->qt_metacast("CHXSMeshPalettePlugin"), static_cast<void*>(pRoot));
    EXPECT_EQ(pPlugin->getPaletteName(), QStringLiteral("Surface Topography"));
    EXPECT_EQ(pPlugin->getPaletteLocation(), 7);
    // The lists are compared element by element, so adding, renaming or reordering a signal or
    // slot fails here. Textual connections look methods up by these signatures.
    EXPECT_EQ(hxtest::ownMethods(pRoot->metaObject()),
              (QStringList{"updateValidity(QWidget*,bool)", "onSignalDatasetChanged(CHXSDataset*)",
                           "onSignalSequenceChanged(CHXSSequenceDataset*)", "onSignalDatasetRemoved(CHXSDataset*)",
                           "onSignalSequenceAdded(CHXSSequenceDataset*)", "onSignalSequenceRemoved(CHXSSequenceDataset*)",
                           "onSignalUpdatePluginPalette(QString)", "onSignalUpdateValidity(QWidget*,bool)",
                           "onSignalAskToSaveResults()", "signal3DSceneChanged(QString)", "onSignal3DSceneChanged(QString)",
                           "onSignal3DViewChanged(bool)", "onLoadResultsSignal(QString,QString)",
                           "onSignalDisplay3DSource()", "onSequencePropertyChanged(CHXSSequenceDataset*)"}));

    // Both variables are declared outside the block because they are still needed after the
    // capture object has gone.
    QStringList lstConnectWarnings;
    QWidget* pPalette = nullptr;
    {
        // Connection warnings of Qt fail the test that causes them.
        hxtest::MessageCapture log;
        // A SIGNAL/SLOT connection is resolved at run time: a wrong signature still compiles and
        // only logs a warning, which is why the log is captured around these calls.
        pPlugin->init();
        pPalette = pPlugin->getPalette();
        // A repeated call must return the same widget, not build a second one.
        EXPECT_EQ(pPlugin->getPalette(), pPalette);
        lstConnectWarnings = log.connectWarnings();
    }
    EXPECT_TRUE(lstConnectWarnings.isEmpty()) << lstConnectWarnings.join('\n').toStdString();
    ASSERT_TRUE(pPalette);
    EXPECT_EQ(pPalette->maximumWidth(), 270);
    EXPECT_EQ(hxtest::ownMethods(pPalette->metaObject()),
              (QStringList{"signalDisplay3DSource()", "onClickCreateMesh()", "onClickVolumeDataIsoMesh()",
                           "onClickMeshSmoothing(int)", "onDatasetChanged(CHXSDataset*)",
                           "onSequenceChanged(CHXSSequenceDataset*)", "onClicksurfaceChxbox()",
                           "onSLAUnwrapSpinBoxvalueChanged(int)", "onClickRestoreMesh()", "onClickResultsSave()",
                           "onClickResultsDelete(bool)", "onClickResultsDelete()", "onClickResultsLoad()",
                           "onSequenceAdded(CHXSSequenceDataset*)", "onSequenceRemoved(CHXSSequenceDataset*)",
                           "showStructLightOpt(bool)", "updateSurfacePalette()", "advanced_mode_options(bool)",
                           "onChangeResultsName(QString)", "keyPressEvent(QKeyEvent*)", "renameSelectedResult()",
                           "onClickMeshDecimate()", "onClickMeshRefine()", "onAdvancdClicked()",
                           "setSequenceValidity(bool)", "askToSaveExistingResults()", "onThresholdBarChanged(int)",
                           "onThresholdSpinBoxChanged(int)", "onCTsurfaceObjectChanged(int)",
                           "on3DVolumeThresholdChanged(int)", "onThresholdSliderReleased()",
                           "onThresholdSliderPressed()", "leaveEvent(QEvent*)",
                           "onShowVolumeThresholdCheckboxClicked(bool)", "onSurfaceThresholdReset()",
                           "onNeed3DMeshForReconstruction()", "onRemoveInValid3DMesh(QString)",
                           "updatePaletteValidity()", "languageChange()"}));

    // The tab rule: only "Sequence View" and "3D View", in any case, show a valid palette.
    QSignalSpy oSpy(pRoot, SIGNAL(updatePluginValidity(QWidget*, bool)));
    EXPECT_STREQ(pPalette->metaObject()->className(), "CHXSMeshTPalette");
    // The slot is invoked by name, so no cast to the palette's class is needed. With the sequence
    // marked valid first, the false results below come from the tab name.
    ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, "setSequenceValidity", Q_ARG(bool, true)));
    const QList<QPair<QString, bool>> lstTabs = {{QStringLiteral("3d view"), true},
                                                 {QStringLiteral("SEQUENCE VIEW"), true},
                                                 {QStringLiteral("Unmixing"), false},
                                                 {QString(), false}};
    for (const auto& oTab : lstTabs) {
        pPlugin->onSignalUpdatePluginPalette(oTab.first);
        // takeLast() needs a non-empty list. Argument 0 of the signal is the widget and argument 1
        // the validity.
        ASSERT_FALSE(oSpy.isEmpty());
        EXPECT_EQ(oSpy.takeLast().at(1).toBool(), oTab.second) << oTab.first.toStdString();
    }
    // Scene changes of this palette, in any case, cause nothing.
    QSignalSpy oScene(pRoot, SIGNAL(shoot3DSceneChanged(QString)));
    pPlugin->onSignal3DSceneChanged(QStringLiteral("surface recon"));
    EXPECT_TRUE(oScene.isEmpty());
    // The loader's destructor does not unload the module, so its code is still there while the
    // root is destroyed.
    delete pRoot;
}

TEST(SurfacePalette, ThresholdBarAndUnwrapSize_SetWithoutSignals)
{
    CHXSMeshTPalette oPalette;
    EXPECT_FALSE(oPalette.m_bSequenceValid);
    EXPECT_EQ(oPalette.m_pSurfaceTypeCB->currentText(), QStringLiteral("Round"));
    EXPECT_EQ(oPalette.m_pNumDecimateNodes->value(), 2000);
    QSignalSpy oBar(oPalette.m_pVolumeThresholdBar, SIGNAL(valueChanged(int)));
    oPalette.m_pVolumeThresholdSpinBox->setValue(40);
    // Drops whatever the bar emitted while the spin box was set to 40, so that the spy counts only
    // what follows.
    oBar.clear();
    oPalette.setVolumeThresholdBar(oPalette.m_pVolumeThresholdBar->value());
    EXPECT_TRUE(oBar.isEmpty());
    EXPECT_EQ(oPalette.m_pVolumeThresholdSpinBox->value(), 40);
    // A slider normally emits valueChanged when its value changes, so a real change to 77 with an
    // empty spy shows that the setter keeps the bar silent while the spin box still follows.
    oPalette.setVolumeThresholdBar(77);
    EXPECT_TRUE(oBar.isEmpty());
    EXPECT_EQ(oPalette.m_pVolumeThresholdBar->value(), 77);
    EXPECT_EQ(oPalette.m_pVolumeThresholdSpinBox->value(), 77);

    oPalette.m_pSLAUnwrapSpinBox->setValue(4);
    // The box does not keep every number: a request for 4 reads back as 3.
    EXPECT_EQ(oPalette.m_pSLAUnwrapSpinBox->value(), 3);
    oPalette.m_pSLAUnwrapSpinBox->setValue(1);
    SSLAParamsTabData oParams;
    oPalette.m_pObjTypeCombox->setCurrentText(QStringLiteral("Fur Mouse"));
    ASSERT_TRUE(oPalette.getSLMeshParams(oParams));
    // The parameter is not the raw box value: after 1 is requested, 9 is expected.
    EXPECT_EQ(oParams.nPathAveragingSize, 9);
    EXPECT_EQ(oParams.nSubjectType, 1);
    EXPECT_TRUE(oParams.bDorsal);
    EXPECT_EQ(oParams.nSurfaceType, 1);
}
