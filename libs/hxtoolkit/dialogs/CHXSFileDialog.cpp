/*
 * Asks the user for files to open or save and returns a status code, with the chosen path in the
 * caller's string. Each request starts in a folder remembered in the settings and stores the new
 * folder once its checks allow it. Saving does more: it proposes a name, then completes the
 * extension from the chosen filter through getSelectedFilter and completeExtension. Callers must
 * go by the status, since the path can be filled in even when the request fails.
 */
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

int CHXSFileDialog::getOpenFileName(QWidget* parent, const QString& caption, QString& fileName,
                                    const QStringList& filters, bool setUpFile)
{
    CHXSSettings* settings = CHXPreference::getSettings();
    const QString filterText = filters.join(QStringLiteral(";;"));
    const QString start = setUpFile ? settings->getSetUpFilePath() : settings->getOpenPath();
    fileName = getOpenFileNameRaw(parent, caption, start, filterText);
    // An empty name means the user cancelled; the remembered folder stays unchanged.
    if (fileName.isEmpty())
        return HXS_INVALID_ARGUMENT;
    if (!QFileInfo(fileName).isReadable()) {
        CHXSErrorHandler::errorMessage(parent, HXS_NO_READ_PERMISSION, QString());
        return HXS_NO_READ_PERMISSION;
    }
    // Set-up files have a remembered folder of their own, so opening one does not move the start
    // folder for other files.
    if (setUpFile)
        settings->setSetUpFilePath(getFolderPath(fileName));
    else
        settings->setOpenPath(getFolderPath(fileName));
    return HXS_NO_PROBLEM;
}

// Without storedPath the dialog gets no start folder and the remembered one is left alone. With
// it, the first chosen file decides the folder to remember.
int CHXSFileDialog::getOpenFileNames(QWidget* parent, const QString& caption, QStringList& fileNames,
                                     const QStringList& filters, bool storedPath)
{
    CHXSSettings* settings = CHXPreference::getSettings();
    QString filterText;
    for (const QString& filter : filters)
        filterText += filter + QStringLiteral(";;");
    fileNames = getOpenFileNamesRaw(parent, caption, storedPath ? settings->getOpenPath() : QString(), filterText);
    if (fileNames.isEmpty())
        return HXS_INVALID_ARGUMENT;
    if (storedPath)
        settings->setOpenPath(getFolderPath(fileNames.first()));
    return HXS_NO_PROBLEM;
}

// On entry fileName may hold a proposal, which is used only if it ends with one of the extensions.
// "/old/scan.png" with "png" offers "scan.png" in the remembered folder; the proposal's own folder
// is dropped.
int CHXSFileDialog::getSaveFileName(QWidget* parent, const QString& caption, QString& fileName,
                                    const QStringList& filters, const QStringList& extensions)
{
    CHXSSettings* settings = CHXPreference::getSettings();
    // A remembered folder that is gone would be offered as the file name (see existingStartFolder).
    const QString folder = existingStartFolder(settings->getRecentFilePath());
    QString start = folder;
    const QString proposedName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& extension : extensions) {
        if (!extension.isEmpty() && fileName.endsWith(extension) && !proposedName.isEmpty()) {
            start = folder + QLatin1Char('/') + proposedName;
            break;
        }
    }
    const QString filterText = filters.join(QStringLiteral(";;"));
    QString selectedFilter;
    // The dialog does not ask about overwriting, and neither does this method. The name may still
    // gain an extension below, so the final path is known only after the return.
    QString answer = getSaveFileNameRaw(parent, caption, start, filterText, &selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
    fileName = answer;
    if (answer.isEmpty())
        return HXS_INVALID_ARGUMENT;
    if (!QFileInfo(getFolderPath(answer)).isWritable()) {
        CHXSErrorHandler::errorMessage(parent, HXS_NO_WRITE_PERMISSION, QString());
        return HXS_NO_WRITE_PERMISSION;
    }
    // Stored before the length check, so a name refused as too long still moves the start folder.
    settings->setRecentFilePath(answer.left(answer.lastIndexOf(QLatin1Char('/'))));

    answer = completeExtension(answer, extensions, getSelectedFilter(filters, extensions, selectedFilter));
    fileName = answer;

    const QString namePart = answer.mid(answer.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the name with its completed extension is measured, not the folder.
    if (namePart.size() > kMaxFileNameLength) {
        const int half = namePart.size() / 2;
        const QString text = QStringLiteral("The path you entered, \n'") + namePart.left(half) + QLatin1Char('\n')
                             + namePart.mid(half) + QStringLiteral("',\nis too long. Enter a shorter path");
        CHXSMessageBox::information(parent, CHXUtilityFns::getAppName(), text, QMessageBox::Ok | QMessageBox::Default);
        return HXS_INVALID_ARGUMENT;
    }
    return HXS_NO_PROBLEM;
}

// Climbs to the nearest folder that still exists: "/data/study/day1" gives "/data" when "study" is
// gone. An empty or relative path ends at the home folder.
QString CHXSFileDialog::existingStartFolder(const QString& remembered)
{
    // Removes a trailing slash, which would otherwise make the first step up return the same
    // folder.
    QString folder = QDir::cleanPath(remembered);
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // A root is its own parent; without this test a missing root would loop forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    return QFileInfo(folder).isDir() && QFileInfo(folder).isAbsolute() ? folder : QDir::homePath();
}

// An existing folder is returned as itself without its trailing slash; for other paths the last
// part is cut, so "/data/scan.png" gives "/data".
QString CHXSFileDialog::getFolderPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (QFileInfo(trimmed).isDir())
        return trimmed;
    return trimmed.left(trimmed.lastIndexOf(QLatin1Char('/')));
}

// With "png" chosen and known, "scan" and "scan." both become "scan.png", "scan.v2" becomes
// "scan.v2.png", and "scan.PNG" stays. Another known extension is kept even if it differs from the
// chosen filter's.
QString CHXSFileDialog::completeExtension(QString fileName, const QStringList& knownExtensions, const QString& extension)
{
    // Looking at the name alone keeps a dot in a folder name from counting as an extension.
    const QString namePart = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = namePart.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : namePart.mid(dot + 1).toLower();
    if (suffix.isEmpty() && fileName.endsWith(QLatin1Char('.')))
        fileName.chop(1);
    if (!isKnownExtension(knownExtensions, suffix) && !extension.isEmpty())
        fileName += QLatin1Char('.') + extension;
    return fileName;
}

bool CHXSFileDialog::isKnownExtension(const QStringList& extensions, const QString& suffix)
{
    for (const QString& extension : extensions) {
        if (extension.toLower() == suffix.toLower())
            return true;
    }
    return false;
}

// Filters and extensions are matched by position. An empty selectedFilter matches the first
// filter, and a filter without a matching extension gives an empty result, so completeExtension
// appends nothing.
QString CHXSFileDialog::getSelectedFilter(const QStringList& filters, const QStringList& extensions,
                                          const QString& selectedFilter)
{
    for (int i = 0; i < filters.size(); ++i) {
        if (filters.at(i).contains(selectedFilter))
            return i < extensions.size() ? extensions.at(i) : QString();
    }
    return QString();
}
