// The unmixing palette's results list: its context menu (copy, select all, export), the export as
// a text or comma-separated file, the console's or composite window's picture on the clipboard,
// and the picture the palette offers the host for printing.

#include "palette/CHXSSpumVyrePalette.h"

#include "engine/CHXSSpumVyre.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTreeWidgetItemIterator>

namespace {

QString cellText(const QString& strText)
{
    return strText.contains(QLatin1Char(',')) ? QLatin1Char('"') + strText + QLatin1Char('"') : strText;
}

// Puts the separator between cells and a line break after the last one, so the result can be
// appended as it is. With three columns and a tab that makes two tabs and one line break; with no
// columns the line is empty.
QString itemLine(QTreeWidgetItem* pItem, int nColumns, const QString& strSep)
{
    QString strLine;
    for (int c = 0; c < nColumns; ++c) {
        strLine += cellText(pItem->text(c));
        strLine += c + 1 < nColumns ? strSep : QStringLiteral("\n");
    }
    return strLine;
}

} // namespace

QString resultsExportSeparator(const QString& strPath)
{
    // QFileInfo takes the suffix after the last dot of the file name, so "run.txt.bak" counts as
    // "bak" and gets the empty separator, while "RUN.CSV" gets the comma.
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("txt"))
        return QStringLiteral(" ");
    if (strSuffix == QLatin1String("csv"))
        return QStringLiteral(",");
    return QString();
}

QString resultsExportFileName(QString strName, const QString& strFilter)
{
    // The suffix is empty both for "run" and for "run."; only the second has a dot to drop. With
    // the *.txt filter both become "run.txt", and "run.dat" becomes "run.dat.txt".
    const QString strSuffix = QFileInfo(strName).suffix().toLower();
    if (strSuffix.isEmpty() && strName.endsWith(QLatin1Char('.')))
        strName.chop(1);
    if (strSuffix == QLatin1String("txt") || strSuffix == QLatin1String("csv"))
        return strName;
    QString strExtension;
    if (strFilter.contains(QLatin1String("*.txt"), Qt::CaseInsensitive))
        strExtension = QStringLiteral("txt");
    else if (strFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive))
        strExtension = QStringLiteral("csv");
    return strExtension.isEmpty() ? strName : strName + QLatin1Char('.') + strExtension;
}

void CHXSSpumVyrePalette::onMouseClicked(QPoint)
{
    // popup() returns at once instead of waiting for a choice. The menu opens at the cursor's
    // screen position; the position passed to the slot is not used.
    m_pResultsMenu->popup(QCursor::pos());
}

void CHXSSpumVyrePalette::onMenuActivated()
{
    // The action is known only through sender() and then by its text, so this slot must be reached
    // from a QAction's signal, and the menu texts must match the literals compared below.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction || !isActiveWindow())
        return;
    const QString strAction = pAction->text();
    const int nColumns = m_pSPUnResultsLV->columnCount();
    QString strText;
    // The header line is built for every action but used only by Copy, which therefore puts the
    // column titles on the clipboard even when no row is selected.
    for (int c = 0; c < nColumns; ++c)
        strText += m_pSPUnResultsLV->headerItem()->text(c) + (c + 1 < nColumns ? QStringLiteral("\t") : QStringLiteral("\n"));
    for (QTreeWidgetItemIterator it(m_pSPUnResultsLV); *it; ++it) {
        if (strAction.compare(QLatin1String("Select All"), Qt::CaseInsensitive) == 0) {
            // The former selection mode is not restored, so the list goes on accepting several
            // selected rows.
            m_pSPUnResultsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
            (*it)->setSelected(true);
        } else if (strAction.compare(QLatin1String("Copy"), Qt::CaseInsensitive) == 0) {
            if ((*it)->isSelected())
                strText += itemLine(*it, nColumns, QStringLiteral("\t"));
        } else if (strAction.compare(QLatin1String("Export Results"), Qt::CaseInsensitive) == 0) {
            // The export writes the whole list itself; without the return the file dialog would
            // open again for each further row.
            exportSpUnmixResults();
            return;
        }
    }
    if (strAction.compare(QLatin1String("Copy"), Qt::CaseInsensitive) == 0)
        QApplication::clipboard()->setText(strText);
}

void CHXSSpumVyrePalette::exportSpUnmixResults()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Only a file name that is too long leads to another round; every other outcome returns.
    for (;;) {
        QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
        if (strStart.isEmpty())
            strStart = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QString strFilter;
        CHXUtilityFns::setCanClose(false);
        QString strName = CHXSFileDialog::getSaveFileNameRaw(
            nullptr, tr("Save SpUnmix Results"), strStart, tr("SpUnmix Results File (*.txt);;CSv(*.csv)"), &strFilter);
        // Set back before the first return, so that cancelling the dialog cannot leave the flag at
        // false.
        CHXUtilityFns::setCanClose(true);
        if (strName.isEmpty())
            return;
        const QString strFolder = strName.left(strName.lastIndexOf(QLatin1Char('/')));
        if (!QFileInfo(strFolder).isWritable()) {
            CHXSErrorHandler::errorMessage(nullptr, static_cast<tag_estatus>(64), QString());
            return;
        }
        if (pSettings) {
            pSettings->setRecentFilePath(strFolder);
            if (pSettings->getCustomizeInfo()->m_bSaveDiskPaths)
                pSettings->setExportPath(strFolder);
        }
        // The extension has to be in place before the length is checked and the separator chosen,
        // as both work on the final name. A name of 182 characters without a suffix grows to 186
        // with ".txt" and is refused; one of 181 passes.
        strName = resultsExportFileName(strName, strFilter);
        const QString strFile = QFileInfo(strName).fileName();
        if (strFile.size() >= 186) {
            // The long name is shown on two lines: 187 characters are split into 93 and 94.
            const int nHalf = strFile.size() / 2;
            const int nAnswer = CHXSMessageBox::information(
                nullptr, CHXUtilityFns::getAppName(),
                QStringLiteral("The path you entered, \n'") + strFile.left(nHalf) + QLatin1Char('\n') + strFile.mid(nHalf)
                    + QStringLiteral("',\nis too long. Enter a shorter path"),
                QMessageBox::Ok | QMessageBox::Default, QMessageBox::NoButton, QMessageBox::NoButton);
            if (nAnswer == QMessageBox::Ok)
                continue;
            return;
        }
        // The separator follows the file's own suffix, not a ".txt" elsewhere in the path.
        const QString strSep = resultsExportSeparator(strName);
        // An empty separator skips the writing and the error message alike.
        if (!strSep.isEmpty() && !writeSpUnmixResultsToFile(strSep, strName))
            CHXSErrorHandler::errorMessage(nullptr, static_cast<tag_estatus>(64), QString());
        return;
    }
}

bool CHXSSpumVyrePalette::writeSpUnmixResultsToFile(QString strSep, QString strFilePath)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was. All rows are written, selected or not; titles are
    // always quoted, cells only when they hold a comma.
    QSaveFile oFile(strFilePath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream oStream(&oFile);
    const int nColumns = m_pSPUnResultsLV->columnCount();
    for (int c = 0; c < nColumns; ++c)
        oStream << '"' << m_pSPUnResultsLV->headerItem()->text(c) << '"' << (c + 1 < nColumns ? strSep : QStringLiteral("\n"));
    for (QTreeWidgetItemIterator it(m_pSPUnResultsLV); *it; ++it)
        oStream << itemLine(*it, nColumns, strSep);
    // The stream buffers its text, so it is flushed before its status is read and the file
    // committed. On a bad status commit() is not reached and the temporary file is discarded.
    oStream.flush();
    return oStream.status() == QTextStream::Ok && oFile.commit();
}

void CHXSSpumVyrePalette::CopyToClipboard(QString strTabName)
{
    if (!m_pSpumVyre)
        return;
    QImage oImage;
    if (strTabName.compare(QLatin1String("Unmixing"), Qt::CaseInsensitive) == 0)
        oImage = m_pSpumVyre->getConsoleWnd()->getPrintImage();
    if (strTabName.compare(QLatin1String("Composite"), Qt::CaseInsensitive) == 0)
        oImage = m_pSpumVyre->getCompositeWnd()->getPrintImage();
    // Any other tab name leaves the image null, and the clipboard keeps its content.
    if (!oImage.isNull())
        QApplication::clipboard()->setImage(oImage);
}

QPixmap CHXSSpumVyrePalette::getPrintPreviewPixmap()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return QPixmap();
    QImage oImage;
    if (!pWindow->getIsSequenceWindow()) {
        oImage = pWindow->getPrintImage(false);
    } else {
        // The cast is unchecked and relies on getIsSequenceWindow() having returned true.
        const QString strTab = static_cast<CHXSSequenceWindow*>(pWindow)->getCurrentTabName();
        if (m_pSpumVyre) {
            // The window's own picture is the default; the console or composite picture replaces
            // it on those two tabs. Without an engine only the two view tabs below give a picture,
            // and other tabs yield a null pixmap.
            oImage = pWindow->getPrintImage(false);
            if (strTab.compare(QLatin1String("Unmixing"), Qt::CaseInsensitive) == 0)
                oImage = m_pSpumVyre->getConsoleWnd()->getPrintImage();
            else if (strTab.compare(QLatin1String("Composite"), Qt::CaseInsensitive) == 0)
                oImage = m_pSpumVyre->getCompositeWnd()->getPrintImage();
        } else if (strTab.compare(QLatin1String("Sequence View"), Qt::CaseInsensitive) == 0
                   || strTab.compare(QLatin1String("3D View"), Qt::CaseInsensitive) == 0) {
            oImage = pWindow->getPrintImage(false);
        }
    }
    return oImage.isNull() ? QPixmap() : QPixmap::fromImage(oImage);
}

void CHXSSpumVyrePalette::onClickPrintButtons()
{
    // The console and composite print buttons go to the engine, which tells them apart.
}
