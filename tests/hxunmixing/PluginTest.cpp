// The real libhxunmixing.so loaded as the program loads it: its identifier and interface, the
// palette it makes, the signals and slots of its classes that the host and the engines connect by
// text, and the rules by which it shows or hides its palette.

#include "plugin/CHXSSpumVyrePalettePlugin.h"
#include "palette/CHXSSpumVyrePalette.h"
#include "windows/SpUnmixWizardPage.h"
#include "windows/SpUnmixWizardWnd.h"

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace {

// The folder is fixed when the test is built. Without the macro the path is empty, and the tests
// that first ask whether the file exists stop there.
QString pluginPath()
{
#ifdef HX_PROGRAM_PLUGIN_DIR
    return QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxunmixing.so");
#else
    return QString();
#endif
}

/// The loaded module's root object; deleted (with its palette) at the end of the test, as the
/// program releases its plug-in widgets while the application still exists.
struct LoadedPlugin {
    std::unique_ptr<QPluginLoader> pLoader;
    // Owned by this struct. pPalettePlugin points to the same object through its interface and is
    // therefore not deleted as well.
    QObject* pRoot = nullptr;
    CHXToolPalettePluginBase* pPalettePlugin = nullptr;
    LoadedPlugin() = default;
    // Lets loadPlugin() return the struct by value. Both raw pointers are set to null in the
    // source, so only the new owner deletes the object; deleting null in the source does nothing.
    LoadedPlugin(LoadedPlugin&& o) noexcept
        : pLoader(std::move(o.pLoader)), pRoot(std::exchange(o.pRoot, nullptr)),
          pPalettePlugin(std::exchange(o.pPalettePlugin, nullptr))
    {
    }
    // The body runs before the members are destroyed, so the loader still exists while the plug-in
    // object and its palette go.
    ~LoadedPlugin() { delete pRoot; }
};

// Reports no error itself. If loading fails, instance() returns null and so does the cast, which
// is why the tests check the pointer and print the loader's error text.
LoadedPlugin loadPlugin()
{
    LoadedPlugin o;
    o.pLoader = std::make_unique<QPluginLoader>(pluginPath());
    o.pRoot = o.pLoader->instance();
    o.pPalettePlugin = qobject_cast<CHXToolPalettePluginBase*>(o.pRoot);
    return o;
}

} // namespace

TEST(UnmixingPlugin, ToolPalette_AnalyzeRowsInsideTheStackWithTheirWholeTexts)
{
    // The palette in the tool palette's stack of fixed width, under the desktop fonts of 9 and 10
    // points: the Type list and Start Unmixing lie inside the stack's visible width and show
    // their texts whole.
    ASSERT_TRUE(QFileInfo::exists(pluginPath())) << pluginPath().toStdString();
    // Kept to set the application's font back after both sizes have run.
    const QFont oDesktopFont = QApplication::font();
    for (const int nPoints : {9, 10}) {
        SCOPED_TRACE(nPoints);
        QFont oFont = oDesktopFont;
        oFont.setPointSize(nPoints);
        // Set before the plug-in is loaded, so that the palette is built and laid out with this
        // font from the start.
        QApplication::setFont(oFont);
        {
            // The inner block ends the plug-in with its palette before the next font is set, so
            // each size gets a new palette. The stack is declared later and is therefore destroyed
            // first.
            LoadedPlugin o = loadPlugin();
            ASSERT_NE(o.pPalettePlugin, nullptr) << o.pLoader->errorString().toStdString();
            QWidget* pPalette = o.pPalettePlugin->getPalette();
            ASSERT_NE(pPalette, nullptr);
            CHXSScrollView oStack(nullptr);
            // The stack is made ready in steps: its own set-up, the toggle buttons, then the
            // palette. Each step must report success before the next is tried.
            ASSERT_EQ(oStack.initInstance(), HXS_NO_PROBLEM);
            ASSERT_EQ(oStack.createToggleButtons(), HXS_NO_PROBLEM);
            ASSERT_EQ(oStack.addPalette(pPalette, o.pPalettePlugin->getPaletteName()), HXS_NO_PROBLEM);
            // Only the height is chosen here. The width stays what the stack gave itself, since
            // that is what the palette has to fit.
            oStack.resize(oStack.width(), 900);
            oStack.show();
            oStack.expandPalette(pPalette);
            // Showing and expanding post layout events, and handling them can post more. Several
            // rounds let the geometry settle before it is measured.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // The viewport is the part that shows content, so the space taken by a visible scroll
            // bar does not count.
            const int nVisible = oStack.viewport()->width();
            auto* pStart = pPalette->findChild<QPushButton*>(QStringLiteral("m_pUnmixSpectraButton"));
            auto* pType = pPalette->findChild<QComboBox*>(QStringLiteral("m_pSpectrumAxisCMB"));
            auto* pMethods = pPalette->findChild<QComboBox*>(QStringLiteral("m_pUnmixingMethodsCMB"));
            auto* pTabs = pPalette->findChild<QTabWidget*>(QStringLiteral("tabWidget1"));
            ASSERT_TRUE(pStart && pType && pMethods && pTabs);
            // The casts give the list one element type; the compiler cannot deduce it from four
            // different pointer types.
            for (QWidget* pWidget : {static_cast<QWidget*>(pStart), static_cast<QWidget*>(pType), static_cast<QWidget*>(pMethods),
                                     static_cast<QWidget*>(pTabs)}) {
                // The point lies one pixel beyond the widget's last column, so a value equal to
                // the visible width still fits: a widget at x = 10 that is 200 wide gives 210 and
                // fits a viewport of 210.
                const int nRight = pWidget->mapTo(oStack.viewport(), QPoint(pWidget->width(), 0)).x();
                EXPECT_LE(nRight, nVisible) << pWidget->objectName().toStdString();
            }
            // The style is asked how much of the button is left for its content after frame and
            // margins. That room, not the button's full width, must hold the text.
            QStyleOptionButton oButton;
            oButton.initFrom(pStart);
            oButton.text = pStart->text();
            EXPECT_GE(pStart->style()->subElementRect(QStyle::SE_PushButtonContents, &oButton, pStart).width(),
                      QFontMetrics(pStart->font()).horizontalAdvance(pStart->text()));
            // Every entry is measured, not just the current one, because the user may choose any
            // of them.
            for (int i = 0; i < pType->count(); ++i) {
                QStyleOptionComboBox oCombo;
                oCombo.initFrom(pType);
                oCombo.currentText = pType->itemText(i);
                oCombo.subControls = QStyle::SC_All;
                // The room counted is two pixels narrower than the edit field, so a field of 102
                // pixels is accepted for texts of up to 100.
                const int nRoom = pType->style()->subControlRect(QStyle::CC_ComboBox, &oCombo, QStyle::SC_ComboBoxEditField, pType).width() - 2;
                EXPECT_GE(nRoom, QFontMetrics(pType->font()).horizontalAdvance(pType->itemText(i))) << pType->itemText(i).toStdString();
            }
            // The palette has to leave the stack before both are destroyed. A widget deletes its
            // children, so a palette still inside would go with the stack and be deleted again by
            // its plug-in.
            oStack.removePalette(pPalette);
            pPalette->setParent(nullptr);
        }
    }
    QApplication::setFont(oDesktopFont);
}

TEST(UnmixingPlugin, LoadedModule_IdentifierInterfaceNameLocationAndOnePalette)
{
    // Checked apart from loading, so that a library that is absent is reported with its path and
    // not as a failed load.
    ASSERT_TRUE(QFileInfo::exists(pluginPath())) << pluginPath().toStdString();
    LoadedPlugin o = loadPlugin();
    ASSERT_NE(o.pRoot, nullptr) << o.pLoader->errorString().toStdString();
    // Identifier and class name come from the data stored in the library, which Qt can read
    // without creating the object.
    EXPECT_EQ(o.pLoader->metaData().value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.hxspum"));
    EXPECT_EQ(o.pLoader->metaData().value(QStringLiteral("className")).toString(), QStringLiteral("CHXSSpumVyrePalettePlugin"));
    ASSERT_NE(o.pPalettePlugin, nullptr);
    // qobject_cast finds an interface by this text. If it differed between host and plug-in by
    // even one character, the cast would give null and the host would not accept the plug-in.
    EXPECT_EQ(o.pRoot->qt_metacast("com.Brennock.Helvix.CHXToolPalettePluginBase/1.0"), static_cast<void*>(o.pPalettePlugin));
    EXPECT_EQ(o.pPalettePlugin->getPaletteName(), QStringLiteral("Spectral Unmixing and Vyre"));
    EXPECT_EQ(o.pPalettePlugin->getPaletteLocation(), 6);
    EXPECT_FALSE(o.pPalettePlugin->hasMenuBasedAction());
    EXPECT_EQ(o.pPalettePlugin->pluginMenu(), -1);

    QWidget* pPalette = o.pPalettePlugin->getPalette();
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(o.pPalettePlugin->getPalette(), pPalette) << "a second call makes no second palette";
    // The class is looked up by its name as text, which includes the namespace; a null answer
    // would mean that the palette is of another class.
    EXPECT_NE(pPalette->qt_metacast("Ui::CHXSSpumVyrePalette"), nullptr);
    EXPECT_EQ(pPalette->windowTitle(), QStringLiteral("Spectral Unmixing Toolbox"));
    auto* pTabs = pPalette->findChild<QTabWidget*>(QStringLiteral("tabWidget1"));
    ASSERT_NE(pTabs, nullptr);
    // The palette must open on this tab, before any sequence is set.
    EXPECT_EQ(pTabs->tabText(pTabs->currentIndex()), QStringLiteral("Analyze"));

    // The palette's requests reach the host as the interface's signals: a print request is
    // printed as given (flag true), a file load loses its download record.
    QSignalSpy oPrint(o.pRoot, SIGNAL(printPixmap(QPixmap, bool)));
    QStringList lstLoaded;
    // Starts as the address of an unrelated object that is never read through. Being non-null, it
    // lets the later check for null prove that the signal arrived and carried null.
    downloaded_save_data* pRelayed = reinterpret_cast<downloaded_save_data*>(&lstLoaded);
    QObject::connect(o.pPalettePlugin, &CHXToolPalettePluginBase::signalLoadFile,
                     [&](QString strPath, bool, ESTATUS*, downloaded_save_data* pDownload) {
                         lstLoaded << strPath;
                         pRelayed = pDownload;
                     });
    QPixmap oPixmap(4, 4);
    // The palette's signal is raised by name. It has only the pixmap as argument; the plug-in adds
    // the flag when it passes the request on, which is the second argument checked below.
    QMetaObject::invokeMethod(pPalette, "printPixmap", Q_ARG(QPixmap, oPixmap));
    ASSERT_EQ(oPrint.count(), 1);
    EXPECT_TRUE(oPrint.at(0).at(1).toBool());
    ESTATUS eStatus = HXS_NO_PROBLEM;
    downloaded_save_data oDownload;
    // Called in the same thread, the slot runs before invokeMethod returns, so the list and the
    // pointer can be checked at once. A real download record goes in, to show that the plug-in is
    // what drops it.
    QMetaObject::invokeMethod(pPalette, "onSignalLoadFile", Q_ARG(QString, QStringLiteral("/x/ClickInfo.txt")),
                              Q_ARG(bool, true), Q_ARG(ESTATUS*, &eStatus), Q_ARG(downloaded_save_data*, &oDownload));
    EXPECT_EQ(lstLoaded, QStringList{QStringLiteral("/x/ClickInfo.txt")});
    EXPECT_EQ(pRelayed, nullptr) << "the download record is never passed on";

    // The host's connection to the batch browser finds the plug-in's own two-list signal.
    QObject oHost;
    // Connecting by text is checked only at run time, so the result is tested. The signal is not
    // raised here: deleteLater() serves merely as a slot that each QObject has, and a slot may
    // take fewer arguments than the signal.
    EXPECT_TRUE(QObject::connect(o.pRoot, SIGNAL(signalLoadBrowseWindow(QList<QString>, QList<QString>)), &oHost,
                                 SLOT(deleteLater())));
    // methodOffset() is the index of the first method a class declares itself. Equality shows that
    // the signal belongs to the plug-in's class and is not one inherited from its base.
    EXPECT_EQ(o.pRoot->metaObject()->indexOfSignal("signalLoadBrowseWindow(QList<QString>,QList<QString>)"),
              o.pRoot->metaObject()->methodOffset());
}

TEST(UnmixingPlugin, MetaObjects_SignalsAndSlotsInDeclarationOrder)
{
    LoadedPlugin o = loadPlugin();
    ASSERT_NE(o.pPalettePlugin, nullptr) << o.pLoader->errorString().toStdString();
    struct Expected {
        // What is expected of one class: its direct base, and the signals and slots it declares
        // itself, without those it inherits.
        const QMetaObject* pMeta;
        const char* pszBase;
        QStringList lstSignals;
        QStringList lstSlots;
    };
    QWidget* pPalette = o.pPalettePlugin->getPalette();
    // Texts are in Qt's normalised form, without spaces after commas and without const references,
    // as connections by text compare them. Entries such as onSignalLoadFile stand twice, with and
    // without the last argument, and both forms must remain available. The plug-in and palette are
    // asked through their loaded objects, the two wizard classes through their static
    // meta-objects, so no window has to be made.
    const QList<Expected> lstCases = {
        {o.pRoot->metaObject(), "CHXToolPalettePluginBase",
         {"signalLoadBrowseWindow(QList<QString>,QList<QString>)"},
         {"onSignalDatasetChanged(CHXSDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
          "onSignalDatasetRemoved(CHXSDataset*)", "onSignalSequenceAdded(CHXSSequenceDataset*)",
          "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)", "onSignalROIDeleted()",
          "onSignalupdateROIList()", "onSignalUpdatePluginPalette(QString)", "onSignalUpdateValidity(QWidget*,bool)",
          "onSignalAskToSaveResults()", "onSignalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
          "onSignalLoadFile(QString,bool,ESTATUS*)", "signalChangeSeqWndUnit(QString,EDISPLAYUNIT)",
          "signalCreateSequence(QStringList,bool)", "onSignalBinningChanged(bool)",
          "onSignalUpdateSPUMTools(SSpecUnmixControls*)", "onSignalPrintPixmap(QPixmap)", "onSignalCopyToClipboard(QString)",
          "onSignalGetPrintPixmap(bool)", "onAdvancedOptionChanged(bool)", "onRestoreWindows(bool)", "onLoadUnmixDlg()",
          "onSequencePropertyChanged(CHXSSequenceDataset*)", "onSignalLoadBrowseWindow()", "onStartUnmixing()",
          "onSignalDisableSpumBatchProcessing()"}},
        {pPalette->metaObject(), "QWidget",
         {"updateValidity(QWidget*,bool)", "changeSequenceWindowUnit(QString,EDISPLAYUNIT)",
          "createSpumVyreSequence(QStringList,bool)", "loadSpumResult(QString,bool,ESTATUS*,downloaded_save_data*)",
          "loadSpumResult(QString,bool,ESTATUS*)", "askToSaveExistingResult()", "printPixmap(QPixmap)", "restoreWindows(bool)",
          "signalLoadBrowseWindow(QList<QString>,QList<QString>)"},
         {"saveROIsFromClosingResultDataset(CHXSDataset*)", "setInitialTab()", "onChangeWLSelection()",
          "onDatasetChanged(CHXSDataset*)", "onSequenceChanged(CHXSSequenceDataset*)",
          "onCloseSequenceDataset(CHXSSequenceDataset*)", "onClickUnmixSpectra()", "onClickLoadResults()",
          "onClickDeleteResults()", "onClickSaveResults()", "onTabChange(int)", "onClickHHeader(int)", "onClickVHeader(int)",
          "onChangeResultsName(QString)", "keyPressEvent(QKeyEvent*)", "setBinningChanged(bool)", "setSequenceValidity(bool)",
          "getSequenceValidity()", "updateProperties(CHXSSequenceDataset*)", "onClickPrintButtons()", "onMenuActivated()",
          "onMouseClicked(QPoint)", "exportSpUnmixResults()", "writeSpUnmixResultsToFile(QString,QString)",
          "CopyToClipboard(QString)", "getPrintPreviewPixmap()", "advanced_mode_options(bool)", "askToSaveExistingResults()",
          "initializeUI()", "updateUI()", "onRunUnmixing()", "onCancelUnmixing()", "onRunPCA()", "onAxisTypeChanged(int)",
          "languageChange()", "onSignalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
          "onSignalLoadFile(QString,bool,ESTATUS*)", "onSignalcreateSpumVyreSequence(QStringList,bool)",
          "onSignalprintPixmap(QPixmap)"}},
        {&SpUnmixWizardWnd::staticMetaObject, "QWizard", {"runPCA()"},
         {"languageChange()", "onToggleMaskOption(bool)", "onThresholdSliderChanged(int)", "updateMaskImage(int)",
          "onDrawRectMask()", "onUpdateNumber()", "onAddProbe(QString)", "onAddProbe()", "onRemoveProbe()",
          "onProbeSelectionChanged()", "onClickPCA()", "onToggleApplyCherenkovDecayCorrection(bool)",
          "onIsotopeComboboxSelectionChanged(int)", "onHalfLifeEditBoxChanged(QString)"}},
        {&SpUnmixWizardPage::staticMetaObject, "QWizardPage", {}, {}},
    };
    for (const Expected& c : lstCases) {
        SCOPED_TRACE(c.pMeta->className());
        EXPECT_STREQ(c.pMeta->superClass()->className(), c.pszBase);
        // Whole lists are compared, so a method that is added, dropped, renamed or moved fails the
        // test. Whoever changes a declaration in these classes has to change the list here in the
        // same order.
        EXPECT_EQ(hxtest::ownMethods(c.pMeta, QMetaMethod::Signal), c.lstSignals);
        EXPECT_EQ(hxtest::ownMethods(c.pMeta, QMetaMethod::Slot), c.lstSlots);
    }
}

TEST(UnmixingPlugin, TabRules_FiveNamesAfterASequenceChange_SixByName)
{
    struct Case {
        const char* pszName;
        bool bFive;
        bool bSix;
    };
    // The second argument of isUnmixingPaletteTab chooses between the shorter and the longer set
    // of names. Case does not matter, and only "Unmixed Images" differs between the two: refused
    // with false, accepted with true. An empty name belongs to neither.
    const Case aCases[] = {{"Sequence View", true, true}, {"3d view", true, true}, {"AUTO UNMIX", true, true},
                           {"Composite", true, true},     {"unmixing", true, true}, {"UNMIXED IMAGES", false, true},
                           {"Spectra", false, false},     {"", false, false}};
    for (const Case& c : aCases) {
        EXPECT_EQ(isUnmixingPaletteTab(QString::fromLatin1(c.pszName), false), c.bFive) << c.pszName;
        EXPECT_EQ(isUnmixingPaletteTab(QString::fromLatin1(c.pszName), true), c.bSix) << c.pszName;
    }

    // Without a sequence the palette is never valid, whatever the name.
    LoadedPlugin o = loadPlugin();
    ASSERT_NE(o.pPalettePlugin, nullptr);
    QWidget* pPalette = o.pPalettePlugin->getPalette();
    QSignalSpy oValidity(o.pRoot, SIGNAL(updatePluginValidity(QWidget*, bool)));
    // This name is accepted by the longer set, so the answer false can only come from the lack of
    // a sequence.
    o.pPalettePlugin->onSignalUpdatePluginPalette(QStringLiteral("Unmixed Images"));
    o.pPalettePlugin->onSignalSequenceChanged(nullptr);
    // Each of the two calls reports exactly once, even when the answer is false, so that the host
    // learns to hide the palette.
    ASSERT_EQ(oValidity.count(), 2);
    for (const QList<QVariant>& lstArgs : oValidity) {
        // The signal carries the palette itself, which tells the host whose validity has changed.
        EXPECT_EQ(lstArgs.at(0).value<QWidget*>(), pPalette);
        EXPECT_FALSE(lstArgs.at(1).toBool());
    }
}
