// The Help menu: the user manuals found in the program-data folder, each entry opening the file it
// stands for, the failure box for a file that went away, and the About box freed when it closes.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "platform/HXSDocumentOpener.h"

#include "AppTestSupport.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

void touch(const QString& strPath)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write("%PDF-1.4\n");
}

/// The user manuals folder of a fresh support root, filled with \a names (a name ending in "/"
/// becomes a folder).
QString manualsFolder(const QStringList& names)
{
    const QString folder = getHXPath(HX_PROGRAMDATA_PATH, true) + QStringLiteral("Help/User Manuals");
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& name : names) {
        if (name.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + name);
        else
            touch(folder + QLatin1Char('/') + name);
    }
    return folder;
}

QMenu* populate(QMenu* help)
{
    EXPECT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "populateUserGuideMenu", Q_ARG(QMenu*, help)));
    for (QAction* a : help->actions()) {
        if (a->menu())
            return a->menu();
    }
    return nullptr;
}

} // namespace

TEST(HelpMenu, UserManuals_Files_SortedWithoutCaseEachOpeningItsOwnFile)
{
    apptest::ensureProgramWindows();
    apptest::ScopedSupportRoot root;
    const QString folder = manualsFolder({"b.pdf", "A.pdf", "Old.pdf/", ".x.pdf", "Guide.PDF", "notes.txt"});
    QMenu help;
    QMenu* manuals = populate(&help);
    ASSERT_NE(manuals, nullptr);
    QStringList shown;
    for (QAction* a : manuals->actions())
        shown << a->text();
    EXPECT_EQ(shown, QStringList({"A", "b", "Guide.PDF"})) << "folders and hidden files are no manuals";

    QStringList opened;
    hxapp::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    for (QAction* a : manuals->actions())
        emit manuals->triggered(a);
    hxapp::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList({folder + "/A.pdf", folder + "/b.pdf", folder + "/Guide.PDF"}))
        << "the entry opens its file, not its text plus \".pdf\"";
}

TEST(HelpMenu, UserManual_RemovedAfterTheMenuWasMade_FailureBoxAndNothingOpened)
{
    apptest::ensureProgramWindows();
    apptest::ScopedSupportRoot root;
    const QString folder = manualsFolder({"Manual.pdf"});
    QMenu help;
    QMenu* manuals = populate(&help);
    ASSERT_NE(manuals, nullptr);
    ASSERT_EQ(manuals->actions().size(), 1);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Manual.pdf")));

    int calls = 0;
    hxapp::setDocumentOpener([&calls](const QString&) {
        ++calls;
        return true;
    });
    QString text;
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    emit manuals->triggered(manuals->actions().first());
    hxapp::setDocumentOpener({});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(text, QStringLiteral("Unexpected error displaying the User Manuals."));
}

TEST(HelpMenu, UserManuals_NoFolder_NoSubmenu)
{
    apptest::ensureProgramWindows();
    apptest::ScopedSupportRoot root;
    QMenu help;
    EXPECT_EQ(populate(&help), nullptr);
}

// The reagents page has no address until one is set: the command says so, naming the setting
// and the file it is kept in, rather than doing nothing without a word.
TEST(HelpMenu, KaltraReagents_NoAddressSet_WarningNamesTheSettingAndItsFile)
{
    apptest::ensureProgramWindows();
    apptest::ScopedSupportRoot root;
    QAction* pReagents = CHXUtilityFns::getAction(QStringLiteral("Kaltra Reagents"));
    ASSERT_NE(pReagents, nullptr);
    apptest::LogCapture log;
    pReagents->trigger();
    const QStringList warnings = log.messages(QStringLiteral("Warning"));
    ASSERT_EQ(warnings.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("\"Help/Reagents Page\""))) << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(hxformats::programDataFolder() + QLatin1Char('/') + hxformats::settingsStoreFileName()))
        << warnings.first().toStdString();
}

TEST(HelpMenu, About_Closed_DialogFreed)
{
    apptest::ensureProgramWindows();
    QPointer<QWidget> shown;
    // The About box is a frameless splash-type window: found among the top-level widgets, and
    // answered on the tick after it was first seen, once its own event loop runs.
    QTimer finder;
    int ticks = 0;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        if (shown) {
            finder.stop();
            if (auto* ok = shown->findChild<QAbstractButton*>(QStringLiteral("okButton")))
                ok->click();
            else
                shown->close();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("AboutDialogSplash") && w->isVisible())
                shown = w;
        }
        if (++ticks > 500) {
            finder.stop();
            ADD_FAILURE() << "the About box did not come up";
        }
    });
    finder.start(10);
    QMetaObject::invokeMethod(getApp()->getMainMenu(), "about");
    EXPECT_FALSE(finder.isActive());
    EXPECT_TRUE(apptest::waitFor([&] { return shown.isNull(); }, 2000)) << "a closed About box is freed";
}
