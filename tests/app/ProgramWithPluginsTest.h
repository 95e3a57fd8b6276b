#pragma once
// The fixture of tests that drive the program's own windows with some of the program's own
// plug-ins: the program counts as started (a window that becomes active tells the plug-ins and
// sets the palettes), and the plug-in files, copied from the program's plug-in folder into a
// folder of their own, load as the program loads its plug-ins. Both go back at the end.

#include "ProgramWindowsTest.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QPluginLoader>
#include <QStringList>
#include <QTemporaryDir>

namespace apptest {

class ProgramWithPluginsTest : public ProgramWindowsTest {
protected:
    void SetUp() override
    {
        ProgramWindowsTest::SetUp();
        m_bWasLoaded = CHXUtilityFns::isAppLoaded();
        CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(true);
    }
    void TearDown() override
    {
        ProgramWindowsTest::TearDown();
        CHXSMainMenu::setPluginFolder(QString());
        CHXUtilityFns::getHXPrefenceSignal()->setAppLoadingStatus(m_bWasLoaded);
    }

    /// Loads the program's plug-in files \a lstFiles (their names in its plug-in folder), in the
    /// program's order, from a folder that holds only them.
    void loadProgramPlugins(const QStringList& lstFiles)
    {
        for (const QString& strFile : lstFiles)
            ASSERT_TRUE(QFile::copy(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/") + strFile, m_oPlugins.filePath(strFile)))
                << strFile.toStdString();
        CHXSMainMenu::setPluginFolder(m_oPlugins.path());
        getApp()->getMainMenu()->loadPlugins();
    }

    /// The palette of the loaded plug-in named \a strName.
    static QWidget* paletteNamed(const QString& strName)
    {
        for (QPluginLoader* pLoader : getApp()->getMainMenu()->getPluginLoaders())
            if (auto* pPlugin = qobject_cast<CHXToolPalettePluginBase*>(pLoader->instance()))
                if (pPlugin->getPaletteName() == strName)
                    return pPlugin->getPalette();
        return nullptr;
    }

    /// The sequence the multimodality palette works on; empty without its plug-in.
    static QString multimodalSequence()
    {
        QString strID;
        if (QWidget* pPalette = paletteNamed(QStringLiteral("3D Multi-Modality Tools")))
            QMetaObject::invokeMethod(pPalette, "getCurrentSeqID", Q_RETURN_ARG(QString, strID));
        return strID;
    }

    /// Opens the sequence record of \a strFolder as File > Open does; the sequence it added, null
    /// when it opened none.
    static CHXSSequenceDataset* openRecord(const QString& strFolder)
    {
        const QList<CHXSSequenceDataset*> lstBefore = CHXSSequenceDataset::loadedSequences();
        if (strFolder.isEmpty()
            || getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), true, nullptr)
                   != HXS_NO_PROBLEM)
            return nullptr;
        for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
            if (!lstBefore.contains(pSequence))
                return pSequence;
        return nullptr;
    }

    /// Activates \a pWindow as the window manager does when the user clicks its title bar.
    static void activate(CHXSSequenceWindow* pWindow)
    {
        pWindow->raise();
        // The window system gives the window the input focus, as it does for the window manager.
        // Focus changes asked for before (a window shown, a box closed) reach the program first,
        // in their order: the window is active once its own has come and the program took it.
        pWindow->activateWindow();
        QApplication::setActiveWindow(pWindow);
        EXPECT_TRUE(apptest::waitFor(
            [pWindow] {
                return QGuiApplication::focusWindow() == pWindow->windowHandle()
                    && getApp()->getActiveChildWindow() == pWindow;
            },
            60000))
            << "the window " << pWindow->windowTitle().toStdString() << " never became the active window";
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_oPlugins;

private:
    bool m_bWasLoaded = false;
};

} // namespace apptest
