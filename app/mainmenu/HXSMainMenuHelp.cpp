// The main menu bar: the About box, the user manuals, the user guide and the technical notes.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "platform/HXSDocumentOpener.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

namespace {

// Callers append folder names such as "Help/User Manuals" without adding a separator, so the path
// must already end in one.
QString programDataPrefix()
{
    return getHXPath(HX_PROGRAMDATA_PATH, true);
}

QString userManualFolder()
{
    return programDataPrefix() + QStringLiteral("Help/User Manuals");
}

/// Opens a help document, reporting each step on the debug output; the failure box for any
/// failure.
void openHelpDocument(const QString& strPath)
{
    // The encoded bytes are kept in a variable because constData() points into them and both debug
    // lines below use that pointer.
    const QByteArray oPath = QFile::encodeName(strPath);
    const bool bExists = QFile::exists(strPath);
    qDebug("Opening Help file -[%s], status=%d", oPath.constData(), bExists ? 0 : -43);
    // A missing file stops here, so the opener is never asked for a path that does not exist.
    // Either failure shows the user the same box; the status in the debug output tells them apart.
    if (!bExists) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    QObject::tr("Unexpected error displaying the User Manuals."), QString());
        return;
    }
    const bool bOpened = hxapp::openDocument(strPath);
    qDebug("Launching Help file -[%s], status=%d", oPath.constData(), bOpened ? 0 : -10810);
    if (!bOpened)
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    QObject::tr("Unexpected error displaying the User Manuals."), QString());
}

} // namespace

void CHXSMainMenu::about()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    // One dialog per request, freed when it closes.
    auto* pDialog = new QDialog(this, Qt::SplashScreen | Qt::FramelessWindowHint);
    // With this attribute exec() deletes the dialog before it returns, so pDialog must not be
    // touched after the last line. The labels and the button are its children and go with it.
    pDialog->setAttribute(Qt::WA_DeleteOnClose, true);
    pDialog->setObjectName(QStringLiteral("AboutDialogSplash"));
    pDialog->setWindowTitle(CHXUtilityFns::getAppName());
    auto* pGrid = new QGridLayout(pDialog);
    auto* pPicture = new QLabel(pDialog);
    pPicture->setObjectName(QStringLiteral("pixmapLabel1"));
    pPicture->setPixmap(QPixmap(QStringLiteral(":/Resource/about.png")));
    pGrid->addWidget(pPicture, 0, 0);
    auto* pRow = new QHBoxLayout;
    auto* pVersion = new QLabel(pDialog);
    pVersion->setObjectName(QStringLiteral("textLabel1"));
    pVersion->setText(CHXPreference::getVerString() + QLatin1Char('\n')
                      + tr("This software uses libraries from the FFmpeg project under the LGPLv2.1"));
    // The stretch factors 80 and 0 give all spare width to the version text, while the button
    // keeps its natural size at the right.
    pRow->addWidget(pVersion, 80, Qt::AlignHCenter);
    auto* pOK = new QToolButton(pDialog);
    pOK->setObjectName(QStringLiteral("okButton"));
    pOK->setText(QStringLiteral("  OK  "));
    pRow->addWidget(pOK, 0, Qt::AlignRight);
    // The row was created without a parent; adding it to the grid hands over its ownership.
    pGrid->addLayout(pRow, 1, 0);
    // The window has no frame and so no close button, which makes this button the visible way out.
    connect(pOK, &QToolButton::clicked, pDialog, &QDialog::accept);
    pDialog->exec();
}

void CHXSMainMenu::populateUserGuideMenu(QMenu* pUserGuideMenu)
{
    // The list is emptied before the checks, so an early return leaves no entries from a former
    // call.
    m_lstUserManuals.clear();
    QDir oFolder(userManualFolder());
    if (!pUserGuideMenu || !oFolder.exists())
        return;
    const QStringList lstFiles = oFolder.entryList({QStringLiteral("*.pdf")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase);
    // Returning here avoids an empty submenu when the folder holds no manuals.
    if (lstFiles.isEmpty())
        return;
    QMenu* pManuals = addMenu(tr("User Manuals"), pUserGuideMenu);
    for (const QString& strFile : lstFiles) {
        QString strShown = strFile;
        // Only the label loses the ending: "Setup.pdf" is shown as "Setup", while the stored path
        // keeps the full file name.
        strShown.remove(QStringLiteral(".pdf"), Qt::CaseSensitive);
        QAction* pAction = pManuals->addAction(QIcon(QStringLiteral(":/Resource/pdf_icon.xpm")), strShown);
        // The item keeps the file it stands for; its text is only what the user sees.
        pAction->setData(oFolder.absoluteFilePath(strFile));
        // The list holds label and path pairs in menu order. Opening a manual does not use it; the
        // path comes from the action's data.
        m_lstUserManuals.append(qMakePair(strShown, oFolder.absoluteFilePath(strFile)));
    }
    // One connection on the submenu serves all its entries, and the slot tells them apart by the
    // action it receives.
    connect(pManuals, SIGNAL(triggered(QAction*)), this, SLOT(onSelectUserGuideOption(QAction*)));
}

void CHXSMainMenu::onSelectUserGuideOption(QAction* pAction)
{
    if (!pAction)
        return;
    // An action without data yields an empty path, which fails the existence test and ends in the
    // failure box.
    openHelpDocument(pAction->data().toString());
}

void CHXSMainMenu::showUserGuide()
{
    // The single guide lies under "help/", found whatever the case of the folder name.
    const QString strHelp = hxformats::findFixedName(hxformats::programDataFolder(), QStringLiteral("help"));
    // If the lookup finds no folder, the plain lower-case name is used, so openHelpDocument()
    // still gets a full path to report as missing.
    const QString strFolder = strHelp.isEmpty() ? programDataPrefix() + QStringLiteral("help") : strHelp;
    openHelpDocument(strFolder + QStringLiteral("/Helvix-UserGuide.pdf"));
}

void CHXSMainMenu::openTechNotesFolder()
{
    const QString strFolder = programDataPrefix() + QStringLiteral("Help/Tech Notes/");
    // A missing folder is only logged, whereas a missing manual brings up a message box. The path
    // goes through fromLocalFile() so that spaces, as in "Tech Notes", form a valid URL.
    if (QDir(strFolder).exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(strFolder));
        return;
    }
    postLogEntry(tr("The folder '%1' does not exist.").arg(strFolder), 3);
}
