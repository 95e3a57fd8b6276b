/*
 * Keeps one replaceable opener for the process and uses the desktop services while it is empty;
 * the path must exist before either is asked.
 */
#include "platform/HXSDocumentOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace hxapp {

namespace {

DocumentOpener& currentOpener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

void setDocumentOpener(DocumentOpener opener)
{
    currentOpener() = std::move(opener);
}

bool openDocument(const QString& strPath)
{
    if (!QFileInfo(strPath).exists())
        return false;
    if (currentOpener())
        return currentOpener()(strPath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}

} // namespace hxapp
