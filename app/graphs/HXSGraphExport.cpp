// The export dialog flow shared by the histogram and line-profile windows.

#include "graphs/HXSGraphExport.h"

#include "graphs/GraphRules.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace hxgraph {

namespace {

/// Enables the export button again when the export ends, whichever way it ends.
class ButtonGuard {
public:
    // Disables the button at once. A null button is accepted, since both uses test the pointer
    // first.
    explicit ButtonGuard(QWidget* button) : m_button(button)
    {
        if (m_button)
            m_button->setEnabled(false);
    }
    ~ButtonGuard()
    {
        if (m_button)
            m_button->setEnabled(true);
    }
    // A copy would enable the button again at its own end, while the export still runs.
    ButtonGuard(const ButtonGuard&) = delete;
    ButtonGuard& operator=(const ButtonGuard&) = delete;

private:
    // QPointer turns null when the button is destroyed while a dialog is open, so the destructor
    // then leaves it alone.
    QPointer<QWidget> m_button;
};

/// Forbids closing the application while the file dialog is open.
class CloseGuard {
public:
    CloseGuard() { CHXUtilityFns::setCanClose(false); }
    // Sets the flag to true rather than to its earlier value, so these guards are not meant to be
    // nested.
    ~CloseGuard() { CHXUtilityFns::setCanClose(true); }
    CloseGuard(const CloseGuard&) = delete;
    CloseGuard& operator=(const CloseGuard&) = delete;
};

} // namespace

QString runGraphExport(const GraphExportRequest& request)
{
    ButtonGuard button(request.button);
    CHXSSettings* settings = CHXPreference::getSettings();
    QString selectedFilter;
    QString typed;
    {
        // The inner scope ends this guard as soon as the file dialog returns; the message boxes
        // below run with closing allowed again.
        CloseGuard closing;
        // The dialog's own overwrite question is off because the name can still change in
        // exportFileName; the question is asked further down about the final path.
        typed = QFileDialog::getSaveFileName(request.window, request.caption,
                                             settings ? settings->getRecentFilePath() : QString(), request.filters,
                                             &selectedFilter, QFileDialog::DontConfirmOverwrite);
    }
    // An empty name means the dialog was cancelled, which ends the export without a message.
    if (typed.isEmpty())
        return QString();

    const QString folder = exportFolder(typed);
    const QFileInfo existing(typed);
    // An empty folder stands for the current directory, so "." is tested in its place.
    const bool folderWritable = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).isWritable();
    if (!folderWritable || (request.refuseUnwritableFile && existing.exists() && !existing.isWritable())) {
        CHXSErrorHandler::errorMessage(request.window, HXS_NO_WRITE_PERMISSION, QString());
        return QString();
    }
    // Remembered after the permission check, so a refused folder does not replace the last usable
    // one.
    if (settings)
        settings->setRecentFilePath(folder);

    const QString path = exportFileName(typed, selectedFilter);
    const QString title = CHXUtilityFns::getAppName();
    if (isExportFileNameTooLong(path)) {
        CHXSMessageBox::information(request.window, title,
                                    QStringLiteral("The path you entered,\n '") + path
                                        + QStringLiteral("',\n is too long. Enter a shorter path"),
                                    QMessageBox::Ok | QMessageBox::Default);
        // With a directly connected signal the new dialog runs to its end inside this call, as an
        // export of its own; this run then returns an empty string.
        if (request.reopen)
            request.reopen();
        return QString();
    }
    if (QFileInfo::exists(path)) {
        const hxdialogs::EOverwriteAnswer answer = hxdialogs::askOverwrite(request.window, path, title);
        if (answer == hxdialogs::EOverwriteAnswer::Keep) {
            if (request.reopen)
                request.reopen();
            return QString();
        }
        // An answer other than Keep and Overwrite gives up without offering the dialog again.
        if (answer != hxdialogs::EOverwriteAnswer::Overwrite)
            return QString();
    }
    const QString separator = exportSeparator(path);
    // A request without a writer is reported like a failed write.
    if (!request.writer || !request.writer(separator, path)) {
        const QString text = QStringLiteral("Writing failed! Check for write permissions or disk space.");
        if (request.warningWithOkText)
            CHXSMessageBox::warning(request.window, title, text, QStringLiteral("&Ok"));
        else
            CHXSMessageBox::error(request.window, title, text, QMessageBox::Ok);
        return QString();
    }
    return path;
}

} // namespace hxgraph
