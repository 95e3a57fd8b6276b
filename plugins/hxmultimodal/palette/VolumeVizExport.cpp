// The palette's volume-information table taken out of the palette: copied to the clipboard from
// its context menu, or exported to a text or CSV file.

#include "palette/CHXVolumeVizPalette.h"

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
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTreeWidgetItemIterator>

namespace {

/// A cell as a delimited file holds it: quoted, with inner quotes doubled, when it holds the
/// separator, a comma, a quote or a line break.
QString fileCell(const QString& strText, const QString& strSep)
{
    // A comma forces quotes whatever the separator is, so tab-separated text gets them too. The
    // cell 5" tube, left becomes "5"" tube, left". With a space as separator, any cell of two
    // words is quoted, or it would split into two columns.
    if (strText.contains(QLatin1Char(',')) || strText.contains(QLatin1Char('"')) || strText.contains(QLatin1Char('\n'))
        || strText.contains(QLatin1Char('\r')) || (!strSep.isEmpty() && strText.contains(strSep)))
        return QLatin1Char('"') + QString(strText).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return strText;
}

} // namespace

// Needs the tree widget to exist, and must run before makeConnections, which finds the three
// actions by the object names given here.
void CHXVolumeVizPalette::initResultsMenu()
{
    m_pResultsMenu = new QMenu(this);
    // The first text is the label shown; the second is the object name and has to match the sender
    // name in the connection table.
    const std::pair<QString, const char*> actions[] = {{tr("Copy"), "m_pResultsCopyAction"},
                                                       {tr("Select All"), "m_pResultsSelectAllAction"},
                                                       {tr("Export Results"), "m_pResultsExportAction"}};
    for (const auto& [strText, pszName] : actions) {
        // The first separator has nothing above it; QMenu by default does not show a leading one.
        m_pResultsMenu->addSeparator();
        m_pResultsMenu->addAction(strText)->setObjectName(QLatin1String(pszName));
    }
    // Without this policy the tree does not emit customContextMenuRequested, and onMouseClicked
    // would not be called.
    m_pMultiModalityLV->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The signal's position is relative to the widget while popup wants screen coordinates, so the
// cursor's position is used instead. popup returns at once; the choice arrives later in
// onMenuActivated.
void CHXVolumeVizPalette::onMouseClicked(const QPoint&)
{
    m_pResultsMenu->popup(QCursor::pos());
}

// Builds tab-separated text, the header line first. With bSelectedOnly set and nothing selected,
// the header line is the whole result.
QString CHXVolumeVizPalette::informationTableText(bool bSelectedOnly) const
{
    QString text;
    QTreeWidgetItem* pHeader = m_pMultiModalityLV->headerItem();
    const int nColumns = m_pMultiModalityLV->columnCount();
    // The last column ends the line instead of adding a separator: three columns give two tabs and
    // one line break.
    for (int c = 0; c < nColumns; ++c)
        text += pHeader->text(c) + (c + 1 < nColumns ? QStringLiteral("\t") : QStringLiteral("\n"));
    // The iterator visits each parent before its children, so nested entries are included as rows
    // of their own.
    for (QTreeWidgetItemIterator it(m_pMultiModalityLV); *it; ++it) {
        if (bSelectedOnly && !(*it)->isSelected())
            continue;
        for (int c = 0; c < nColumns; ++c)
            text += fileCell((*it)->text(c), QStringLiteral("\t")) + (c + 1 < nColumns ? QStringLiteral("\t") : QStringLiteral("\n"));
    }
    return text;
}

// Serves all three actions and tells them apart by their text, so a label changed in
// initResultsMenu must be changed here too.
void CHXVolumeVizPalette::onMenuActivated()
{
    // The menu acts only for the palette the user works in.
    auto* pAction = qobject_cast<QAction*>(sender());
    // sender() is null when the slot is called directly and not through a signal.
    if (!pAction || !isActiveWindow())
        return;
    const QString strText = pAction->text();
    if (strText.compare(QLatin1String("Select All"), Qt::CaseInsensitive) == 0) {
        // In single selection each setSelected(true) would drop the item selected before it. The
        // tree stays in this mode afterwards.
        m_pMultiModalityLV->setSelectionMode(QAbstractItemView::MultiSelection);
        for (QTreeWidgetItemIterator it(m_pMultiModalityLV); *it; ++it)
            (*it)->setSelected(true);
    } else if (strText.compare(QLatin1String("Copy"), Qt::CaseInsensitive) == 0) {
        QApplication::clipboard()->setText(informationTableText(true), QClipboard::Clipboard);
    } else if (strText.compare(QLatin1String("Export Results"), Qt::CaseInsensitive) == 0) {
        // An empty table opens no file dialog.
        if (m_pMultiModalityLV->topLevelItemCount() > 0)
            exportMultiModalityResults(false);
    }
}

// Settles the final path and the separator together. A known extension typed by the user wins over
// the filter: "scan.csv" stays as it is and gets a comma even under the text filter. "scan" under
// "*.txt" becomes "scan.txt" with a space, and "scan.v2" under "*.csv" becomes "scan.v2.csv".
QPair<QString, QString> CHXVolumeVizPalette::exportTarget(const QString& strName, const QString& strFilter, bool bCSVformat)
{
    QString strPath = strName;
    const QString s = QFileInfo(strPath).suffix().toLower();
    // A trailing dot is dropped first, so that "scan." becomes "scan.txt" and not "scan..txt".
    if (s.isEmpty() && strPath.endsWith(QLatin1Char('.')))
        strPath.chop(1);
    // In CSV mode ".txt" is not a known extension: "scan.txt" turns into "scan.txt.csv".
    const bool bKnown = s == QLatin1String("csv") || (!bCSVformat && s == QLatin1String("txt"));
    if (!bKnown) {
        QString e;
        if (bCSVformat)
            e = strFilter.contains(QLatin1String("*.csv")) ? QStringLiteral("csv") : QString();
        else if (strFilter.contains(QLatin1String("*.txt")))
            e = QStringLiteral("txt");
        else if (strFilter.contains(QLatin1String("*.csv")))
            e = QStringLiteral("csv");
        if (!e.isEmpty() && !(s == e))
            strPath += QLatin1Char('.') + e;
    }
    QString strSep;
    // The test for ".csv" comes first, so "scan.txt.csv" is separated by commas. If neither test
    // holds, the separator stays empty, which tells the caller to write nothing.
    if (strPath.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
        strSep = QStringLiteral(",");
    else if (!bCSVformat && strPath.contains(QLatin1String(".txt"), Qt::CaseInsensitive))
        strSep = QStringLiteral(" ");
    return qMakePair(strPath, strSep);
}

void CHXVolumeVizPalette::exportMultiModalityResults(bool bCSVformat)
{
    // Only a file name that is too long starts another round; every other outcome returns.
    for (;;) {
        // The folder of the last export of this session, else the desktop.
        CHXSSettings* pSettings = CHXPreference::getSettings();
        QString strStart = pSettings ? pSettings->getLastDataFolder() : QString();
        // The remembered folder may have been removed since.
        if (strStart.isEmpty() || !QFileInfo(strStart).isDir())
            strStart = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // exportTarget looks for "*.txt" and "*.csv" inside these texts, and the default filter is
        // cut at ";;", so both patterns and the separator must stay.
        const QString strFilters =
            bCSVformat ? QStringLiteral(" Results File CSv(*.csv)") : QStringLiteral(" Results File (*.txt);;CSv(*.csv)");
        QString strChosenFilter;
        CHXUtilityFns::setCanClose(false);
        const QString strName = CHXSFileDialog::getSaveFileNameRaw(nullptr, tr("Save results"), strStart, strFilters,
                                                                   &strChosenFilter, QFileDialog::Options());
        // Set back before the first return, so a cancelled dialog does not leave the flag lowered.
        CHXUtilityFns::setCanClose(true);
        if (strName.isEmpty())
            return;
        const QString strFolder = strName.left(strName.lastIndexOf(QLatin1Char('/')));
        const QFileInfo oFolder(strFolder), oFile(strName);
        if (!oFolder.isDir() || !oFolder.isWritable() || (oFile.exists() && !oFile.isWritable())) {
            CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
            return;
        }
        // The next export starts here; with "Save Disk-Paths" the folder is also kept for later
        // sessions.
        if (pSettings)
            pSettings->setLastDataFolder(strFolder);
        CHXPreference::setExportPath(strFolder);
        // The extension and separator follow the filter the user chose (the first one when the
        // dialog names none).
        if (strChosenFilter.isEmpty())
            strChosenFilter = strFilters.section(QLatin1String(";;"), 0, 0);
        const auto [strPath, strSep] = exportTarget(strName, strChosenFilter, bCSVformat);
        const QString strBase = QFileInfo(strPath).fileName();
        // Measures the file name without its folder, after the extension was added: 182 characters
        // plus ".txt" reach 186 and are refused. The message shows the name in two halves, here 93
        // characters each.
        if (strBase.size() >= 186) {
            const int nHalf = strBase.size() / 2;
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                        QStringLiteral("The path you entered, \n'") + strBase.left(nHalf) + QStringLiteral("\n")
                                            + strBase.mid(nHalf) + QStringLiteral("',\nis too long. Enter a shorter path"),
                                        QString());
            // The folder was stored above, so with settings at hand the dialog opens again where
            // the user just was.
            continue; // asked again
        }
        if (strSep.isEmpty())
            return;
        if (!writeMultiModalityResultsToFileFunction(strSep, strPath))
            CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return;
    }
}

// QSaveFile collects the data beside the target and replaces it only on commit, so each return of
// false leaves an existing file as it was.
bool CHXVolumeVizPalette::writeMultiModalityResultsToFileFunction(QString strSep, QString strFilePath)
{
    QSaveFile oFile(strFilePath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    QTreeWidgetItem* pHeader = m_pMultiModalityLV->headerItem();
    const int nColumns = m_pMultiModalityLV->columnCount();
    // Titles are quoted in every case, unlike the cells below, which fileCell quotes only when
    // needed.
    for (int c = 0; c < nColumns; ++c)
        text += QLatin1Char('"') + QString(pHeader->text(c)).replace(QLatin1String("\""), QLatin1String("\"\""))
                + QLatin1Char('"') + (c + 1 < nColumns ? strSep : QStringLiteral("\n"));
    // Writes all rows, whatever is selected.
    for (QTreeWidgetItemIterator it(m_pMultiModalityLV); *it; ++it)
        for (int c = 0; c < nColumns; ++c)
            text += fileCell((*it)->text(c), strSep) + (c + 1 < nColumns ? strSep : QStringLiteral("\n"));
    QTextStream out(&oFile);
    // Must be set before the text goes in, or the stream would encode it with the system's codec.
    out.setCodec("UTF-8");
    out << text;
    // The stream buffers; flushing brings the text into the file before commit closes it and lets
    // status() report a failed write. After such a failure commit is not reached.
    out.flush();
    return out.status() == QTextStream::Ok && oFile.commit();
}
