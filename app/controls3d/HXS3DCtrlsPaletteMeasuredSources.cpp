// The measured-sources table of the 3D controls palette: copy, select all and export as text or
// comma-separated file.

#include "controls3d/HXS3DCtrlsPalette.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTreeWidgetItemIterator>

// Builds one header line, one line for each row in the iterator's order, and a closing line with
// the voxel count. Every cell is followed by the separator, the last one included: columns A and B
// with a comma give "A,B,".
QString CHXS3DCtrlsPalette::measuredSourcesText(const QString& strSeparator, bool bSelectedOnly) const
{
    QString strText;
    const int nColumns = m_pMeasuredSourcesTW->columnCount();
    QTreeWidgetItem* pHeader = m_pMeasuredSourcesTW->headerItem();
    // simplified() turns tabs and line breaks inside a cell into single spaces, so that a cell
    // cannot start a new line or, in the tab-separated copy, a new column.
    for (int c = 0; c < nColumns; ++c)
        strText += pHeader->text(c).simplified() + strSeparator;
    strText += QLatin1Char('\n');
    // The iterator also goes down into child items, so a selected child is written even when its
    // parent is not selected.
    for (QTreeWidgetItemIterator it(m_pMeasuredSourcesTW); *it; ++it) {
        if (bSelectedOnly && !(*it)->isSelected())
            continue;
        for (int c = 0; c < nColumns; ++c)
            strText += (*it)->text(c).simplified() + strSeparator;
        strText += QLatin1Char('\n');
    }
    strText += QStringLiteral("# of voxels measured %1 ").arg(m_sVolMeasurement.nVoxels) + QLatin1Char('\n');
    return strText;
}

void CHXS3DCtrlsPalette::onMenuCopyClicked()
{
    // Without this test an empty selection would replace the clipboard's content with the header
    // and the count line alone.
    if (m_pMeasuredSourcesTW->selectedItems().isEmpty())
        return;
    QApplication::clipboard()->setText(measuredSourcesText(QStringLiteral("\t"), true), QClipboard::Clipboard);
}

void CHXS3DCtrlsPalette::onMenuSelectAllClicked()
{
    m_pMeasuredSourcesTW->selectAll();
}

void CHXS3DCtrlsPalette::onMenuExportResultsClicked()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strFilter;
    CHXUtilityFns::setCanClose(false);
    QString strFile = QFileDialog::getSaveFileName(nullptr, tr("Export Measured Sources values As.."),
                                                   pSettings ? pSettings->getRecentFilePath() : QString(),
                                                   QStringLiteral("Measured Sources (*.txt);;Csv(*.csv)"), &strFilter,
                                                   QFileDialog::DontUseNativeDialog);
    // Set back directly after the dialog and before the test for a cancelled one, so that no
    // return below leaves closing held off.
    CHXUtilityFns::setCanClose(true);
    if (strFile.isEmpty())
        return;
    const QString strFolder = strFile.left(strFile.lastIndexOf(QLatin1Char('/')));
    const QFileInfo oFolder(strFolder);
    // A folder that does not exist passes this test; the failure then shows when the file is
    // opened for writing.
    if (oFolder.exists() && !oFolder.isWritable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return;
    }
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);
    QString strSuffix = QFileInfo(strFile).suffix().toLower();
    if (strSuffix != QLatin1String("txt") && strSuffix != QLatin1String("csv")) {
        const QString strExtension = strFilter.contains(QLatin1String("*.txt"), Qt::CaseInsensitive)   ? QStringLiteral("txt")
                                     : strFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive) ? QStringLiteral("csv")
                                                                                                       : QString();
        // Only a name without a suffix gets one from the chosen filter: "run" with the Csv filter
        // becomes "run.csv", while "run.txt" stays a text file whatever the filter.
        if (strSuffix.isEmpty() && !strExtension.isEmpty()) {
            strFile += QLatin1Char('.') + strExtension;
            strSuffix = strExtension;
        }
    }
    bool bWritten = true;
    if (strSuffix == QLatin1String("txt"))
        bWritten = writeMeasuredSourcesToFile(QStringLiteral(" "), strFile);
    else if (strSuffix == QLatin1String("csv"))
        bWritten = writeMeasuredSourcesToFile(QStringLiteral(","), strFile);
    if (!bWritten)
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
}

bool CHXS3DCtrlsPalette::writeMeasuredSourcesToFile(QString strSeparator, QString strFileName)
{
    // A table without columns counts as success, and no file is created.
    if (m_pMeasuredSourcesTW->columnCount() == 0)
        return true;
    // Written whole through a temporary file: a failed write leaves no partial file behind.
    QSaveFile oFile(strFileName);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray oText = measuredSourcesText(strSeparator, false).toUtf8();
    // commit() is reached only after every byte was taken. It is the step that puts the file under
    // its final name; without it the target keeps its former content.
    return oFile.write(oText) == oText.size() && oFile.commit();
}
