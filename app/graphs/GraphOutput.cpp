/*
 * Hands a graph's picture to the clipboard or the main menu's printing, and its messages to the
 * activity log, tolerating the absence of each of these.
 */
#include "graphs/GraphOutput.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>

namespace hxgraph {

void copyImageToClipboard(const QImage& image)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(image, QClipboard::Clipboard);
}

bool printGraphImage(const QImage& image)
{
    CHXSApplication* app = getApp();
    CHXSMainMenu* menu = app ? app->getMainMenu() : nullptr;
    if (!menu)
        return false;
    return menu->printImage(QPixmap::fromImage(image), HXS_PRINT_FIT_TO_PAGE);
}

void logGraphMessage(const QString& message, long type)
{
    if (CHXSLog* log = getLogObject()) {
        // The date and time passed here are fixed when this source is compiled; they do not tell
        // when the message occurred.
        log->log(message, QString(), 0, QStringLiteral(__DATE__ " " __TIME__), type, false);
        return;
    }
    postLogEntry(message, type, LogFallback::MessageHandler);
}

} // namespace hxgraph
