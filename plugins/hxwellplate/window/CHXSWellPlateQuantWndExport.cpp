// The well-plate window's results table: copy, select all and export as TXT or CSV.

#include "window/CHXSWellPlateQuantWnd.h"

#include "window/WellPlateSupport_p.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

using namespace hxwellplate;

namespace {

QString tableBlock(QTableWidget* t, int nTop, int nLeft, int nBottom, int nRight, const QString& strSep)
{
    QString text;
    for (int c = nLeft; c <= nRight; ++c) {
        QTableWidgetItem* pHeader = t->horizontalHeaderItem(c);
        text += (pHeader ? pHeader->text().simplified() : QString()) + strSep;
    }
    text += QLatin1Char('\n');
    for (int r = nTop; r <= nBottom; ++r) {
        for (int c = nLeft; c <= nRight; ++c) {
            QTableWidgetItem* pItem = t->item(r, c);
            text += (pItem ? pItem->text() : QString()) + strSep;
        }
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    return text;
}

} // namespace

void CHXSWellPlateQuantWnd::onMenuCopyClicked()
{
    QTableWidget* t = m_oForm.m_pResultTW;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange& r = ranges.first();
    QApplication::clipboard()->setText(
        tableBlock(t, r.topRow(), r.leftColumn(), r.bottomRow(), r.rightColumn(), QStringLiteral("\t")));
}

void CHXSWellPlateQuantWnd::onMenuSelectAllClicked()
{
    QTableWidget* t = m_oForm.m_pResultTW;
    if (t->rowCount() < 1 || t->columnCount() < 1)
        return;
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, t->rowCount() - 1, t->columnCount() - 1), true);
}

void CHXSWellPlateQuantWnd::onMenuExportResultsClicked()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strFile, strFilter;
    {
        CloseBlock block;
        strFile = CHXSFileDialog::getSaveFileNameRaw(nullptr, tr("Export Quantification Results values As.."),
                                                     pSettings ? pSettings->getRecentFilePath() : QString(),
                                                     tr("Quantification Results File (*.txt);;Csv(*.csv)"), &strFilter);
    }
    if (strFile.isEmpty())
        return;
    const QString strFolder = strFile.left(strFile.lastIndexOf(QLatin1Char('/')));
    const QFileInfo folderInfo(strFolder);
    if (folderInfo.exists() && !folderInfo.isWritable()) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_NO_WRITE_PERMISSION, QString());
        return;
    }
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);
    const int nDot = strFile.lastIndexOf(QLatin1Char('.'));
    const int nSlash = strFile.lastIndexOf(QLatin1Char('/'));
    QString strSuffix = nDot > nSlash ? strFile.mid(nDot + 1).toLower() : QString();
    if (strSuffix != QLatin1String("txt") && strSuffix != QLatin1String("csv")) {
        QString strExtension;
        if (strFilter.contains(QStringLiteral("*.txt"), Qt::CaseInsensitive))
            strExtension = QStringLiteral("txt");
        else if (strFilter.contains(QStringLiteral("*.csv"), Qt::CaseInsensitive))
            strExtension = QStringLiteral("csv");
        if (strSuffix.isEmpty() && !strExtension.isEmpty()) {
            strFile += QStringLiteral(".") + strExtension;
            strSuffix = strExtension;
        }
    }
    if (strSuffix == QLatin1String("txt"))
        writeWPQuantResultsToFile(QStringLiteral(" "), strFile);
    else if (strSuffix == QLatin1String("csv"))
        writeWPQuantResultsToFile(QStringLiteral(","), strFile);
}

void CHXSWellPlateQuantWnd::writeWPQuantResultsToFile(QString strSep, QString strFilePath)
{
    QTableWidget* t = m_oForm.m_pResultTW;
    if (t->rowCount() < 1 || t->columnCount() < 1)
        return;
    const QByteArray bytes = tableBlock(t, 0, 0, t->rowCount() - 1, t->columnCount() - 1, strSep).toUtf8();
    QSaveFile file(strFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                             tr("Writing failed! Check for write permissions or disk space."));
    }
}
