// The palette's results: the tree, the two plot windows, the table export, the context menu of
// the tree, the ROI list and the keys that commit or cancel a rename.

#include "palette/CHXSSPIPalette.h"

#include "window/CHXSSpectralPlotsWindow.h"
#include "rules/HXSpectralRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

/// A row of the results tree; the ROI column sorts by ROI number.
class CHXSTreeWidgetItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Sorts by header text rather than column index, so the numeric ROI order holds wherever those
    // two columns stand. Columns with other headers fall back to Qt's own item comparison.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item outside a tree has no sort column or header, so it takes column 0 and an empty
        // header and ends up in Qt's comparison.
        const int nColumn = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString strHeader = treeWidget() ? treeWidget()->headerItem()->text(nColumn) : QString();
        if (strHeader != QLatin1String("ROI") && strHeader != QLatin1String("ROI Label"))
            return QTreeWidgetItem::operator<(other);
        return hxspectral::roiLessThan(text(nColumn), other.text(nColumn));
    }
};

// The format must consume exactly one double. With "%.4f", 1.5 becomes "1.5000". The output is
// bounded by the buffer, so anything past 63 characters is cut off.
QString printed(const char* pszFormat, double dValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pszFormat, dValue);
    return QString::fromLatin1(buffer);
}

// Does nothing when there is no log object, so callers can report without checking for one. The
// type is 1 from logInformation and 3 from logError.
void logEntry(const QString& strText, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

void logInformation(const QString& strText)
{
    logEntry(strText, 1);
}

void logError(const QString& strText)
{
    logEntry(strText, 3);
}

} // namespace

// Works in place: the caller's string is replaced by the result of the shared rule.
void CHXSSPIPalette::adjustExpValue(QString& strValue)
{
    strValue = hxspectral::adjustExpValue(strValue);
}

// Refreshes the saved results for the current sequence first, then rebuilds the tree with the
// analysis filter on, so rows outside the current ROI selection are left out.
void CHXSSPIPalette::updateSavedResultsForSelSeqId()
{
    if (m_pResultsTabControl)
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
    displaySpectralResults(true);
}

// Rebuilds the tree from the results manager. With bAnalyse set, a row stays if its ROI is the
// selected one or, when the selection is "all", if it is among the analysed ROIs. Without it,
// every result that has a record gets a row.
void CHXSSPIPalette::displaySpectralResults(bool bAnalyse)
{
    m_pSpectralResultsLV->clear();
    // The three buttons need at least one row to work on. They go off before the early return
    // below, so a sequence without results leaves them disabled.
    m_pExportBtn->setEnabled(false);
    m_pPlotLinearFitBtn->setEnabled(false);
    m_pPlotIntensityBtn->setEnabled(false);
    hxspectral::setResultColumnWidths(m_pSpectralResultsLV);
    m_pSpectralResultsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<_tagSROISpectralResults> lstResults;
    QList<_tagsROIProperties> lstProperties;
    if (m_oSpectralResultsManager.getSpectralResultsForSeqId(m_strSequenceId, &lstResults, &lstProperties) <= 0)
        return;
    const QString strChoice = m_plblROI->text();
    const bool bAll = m_strSelectedROI.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    bool bMatched = false;
    QTreeWidgetItem* pLast = nullptr;
    // Rows are filled cell by cell. With sorting on, the tree could move a row while its cells are
    // still being set, so sorting waits until all rows are complete.
    m_pSpectralResultsLV->setSortingEnabled(false);
    for (int i = 0; i < lstResults.size(); ++i) {
        const _tagSROISpectralResults& res = lstResults.at(i);
        if (bAnalyse) {
            const bool bKeep = bAll ? m_strAnalysedROIs.contains(res.m_strROI, Qt::CaseInsensitive)
                                    : res.m_strROI.compare(m_strSelectedROI, Qt::CaseInsensitive) == 0;
            if (!bKeep)
                continue;
        }
        // The result list gives depth and flux; the record gives the geometry, tissue and spectrum
        // cells. A result without a record gets no row.
        CSPIResultsManager::Record pRecord = m_oSpectralResultsManager.getSpecInfoItem(m_strSequenceId, res.m_strROI, nullptr, false);
        if (!pRecord)
            continue;
        // The properties are paired with the results by index. value() yields default properties
        // when that list is shorter, where at() would be out of range.
        const _tagsROIProperties& props = lstProperties.value(i);
        // Passing the tree to the constructor appends the row and hands its ownership to the tree,
        // which deletes it on the next clear().
        auto* pItem = new CHXSTreeWidgetItem(m_pSpectralResultsLV);
        pItem->setText(0, res.m_strROI);
        pItem->setText(1, hxspectral::depthText(res.m_dAverageDepth, res.m_dDepthStdDev));
        pItem->setText(2, hxspectral::fluxText(res.m_dTotalFlux, res.m_dFluxStdDev));
        // Two property sets feed the row: pixel count, area, centre and size come from the record,
        // while angle and shape come from the list fetched with the results.
        const _tagsROIProperties& p = pRecord->m_sROIProperties;
        pItem->setText(3, QString::number(p.m_nPixels));
        pItem->setText(4, printed("%.4f", p.m_dArea));
        pItem->setText(5, printed("%.4f", p.m_dXc));
        pItem->setText(6, printed("%.4f", p.m_dYc));
        pItem->setText(7, printed("%.4f", p.m_dWidth));
        pItem->setText(8, printed("%.4f", p.m_dHeight));
        pItem->setText(9, printed("%.4f", props.m_dAngle));
        pItem->setText(10, QString::fromLatin1(props.m_strShape.toLatin1()));
        pItem->setText(11, hxspectral::shortOpticalName(pRecord->m_sTissueProperties.m_strName, QStringLiteral("OptProp-")));
        pItem->setText(12, hxspectral::shortOpticalName(pRecord->m_sSourceSpectrum.m_strName, QStringLiteral("Spectrum-")));
        pItem->setText(13, printed("%.4f", pRecord->m_sTissueProperties.m_fIndexOfRefraction));
        if (props.m_strLabel.compare(strChoice, Qt::CaseInsensitive) == 0) {
            pItem->setSelected(true);
            bMatched = true;
        }
        if (!bMatched)
            pItem->setSelected(true);
        pLast = pItem;
    }
    // Switching sorting back on sorts the finished rows at once. Scrolling comes afterwards so
    // that it aims at the row's final place; the target is the row added last, not necessarily the
    // bottom one.
    m_pSpectralResultsLV->setSortingEnabled(true);
    if (pLast)
        m_pSpectralResultsLV->scrollToItem(pLast);
    if (m_pSpectralResultsLV->topLevelItemCount() > 0) {
        m_pExportBtn->setEnabled(true);
        m_pPlotLinearFitBtn->setEnabled(true);
        m_pPlotIntensityBtn->setEnabled(true);
    }
}

// Keeps one window per plot kind, made on first use. The member is a QPointer, so it turns null
// when its window is destroyed and the next call builds a new one.
CHXSSpectralPlotsWindow* CHXSSPIPalette::preparePlotWindow(bool bLinearFit)
{
    QPointer<CHXSSpectralPlotsWindow>& pWindow = bLinearFit ? m_pLinearFitPlotWnd : m_pIntensityPlotWnd;
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const QPoint oCentre = pScreen ? pScreen->geometry().center() : QPoint(640, 512);
    // An existing window is resized but not moved or initialised again.
    if (pWindow) {
        pWindow->resize(560, 280);
        return pWindow;
    }
    pWindow = new CHXSSpectralPlotsWindow(nullptr, bLinearFit ? "Plot of Linear Fit Results" : "Plot of Intensity Vs Lambda",
                                          Qt::WindowFlags());
    // The two kinds start 310 pixels apart vertically. On a 1920 by 1080 screen at the origin the
    // centre is (959, 539), so the linear fit goes to (559, 179) and the intensity plot to (559,
    // 489).
    const QPoint oPlace = oCentre - (bLinearFit ? QPoint(400, 360) : QPoint(400, 50));
    emit addToWorkspace(pWindow);
    pWindow->move(oPlace);
    pWindow->resize(560, 350);
    pWindow->setWindowIcon(qApp->windowIcon());
    pWindow->initInstance();
    return pWindow;
}

// An empty return means there is nothing to plot, and plotTarget stops on it. An empty tree is
// silent, a missing selection warns the user, and a row without a label is logged.
QString CHXSSPIPalette::selectedResultLabel()
{
    if (m_pSpectralResultsLV->topLevelItemCount() == 0)
        return QString();
    QTreeWidgetItem* pSelected = nullptr;
    // Walks the rows in their displayed order and stops at the first selected one. With several
    // rows selected, the topmost is plotted.
    for (QTreeWidgetItemIterator it(m_pSpectralResultsLV); *it && !pSelected; ++it)
        if ((*it)->isSelected())
            pSelected = *it;
    if (!pSelected) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Please select an ROI to continue."),
                                QStringLiteral("&OK"));
        return QString();
    }
    // Column 0 holds the ROI name that displaySpectralResults wrote, which is also the key
    // plotTarget uses to look up the record.
    const QString strLabel = pSelected->data(0, Qt::DisplayRole).toString();
    if (strLabel.isEmpty())
        logInformation(QStringLiteral("No ROI label found."));
    return strLabel;
}

// Shared first half of both plot commands. A non-null record guarantees that pWindow is non-null
// and strLabel is filled, so callers need to test the record alone. On a null return pWindow may
// still be set.
CSPIResultsManager::Record CHXSSPIPalette::plotTarget(bool bLinearFit, CHXSSpectralPlotsWindow*& pWindow,
                                                      QString& strLabel)
{
    // The window is prepared before the selection is checked, so a click without a selected row
    // can create it but does not show it from here.
    pWindow = preparePlotWindow(bLinearFit);
    strLabel = selectedResultLabel();
    if (strLabel.isEmpty())
        return nullptr;
    // A plot window already on screen (or minimised) comes to the front for the new ROI.
    if (pWindow && (pWindow->isVisible() || pWindow->isMinimized())) {
        pWindow->showNormal();
        pWindow->move(0, 70);
        pWindow->setWindowState(pWindow->windowState() | Qt::WindowActive);
    }
    if (!pWindow)
        return nullptr;
    return m_oSpectralResultsManager.getSpecInfoItem(m_strSequenceId, strLabel, nullptr, false);
}

// Draws two series over the attenuations: the measured points with error bars in both directions,
// and the fitted values as a line.
void CHXSSPIPalette::onClickPlotLinearFit()
{
    CHXSSpectralPlotsWindow* pWindow = nullptr;
    QString strLabel;
    CSPIResultsManager::Record pRecord = plotTarget(true, pWindow, strLabel);
    if (!pRecord)
        return;
    pWindow->showNormal();
    pWindow->move(0, 70);
    CHXSGLXYPlot1* pPlot = pWindow->plotView();
    if (!pPlot)
        return;
    // The record's fit count, not the vector sizes, sets the length of all the series.
    const int n = pRecord->m_nFitValues;
    QVector<double> y, sy;
    for (int k = 0; k < n; ++k) {
        // value() gives 0.0 past the end of a vector, so short data is padded rather than read out
        // of range.
        y.append(pRecord->m_vecFitIntensities.value(k));
        sy.append(pRecord->m_vecVerticalErrors.value(k));
    }
    // These are copies: QVector detaches on resize, so the record keeps its own lengths. After the
    // resizing, all five arrays hold n values, which the raw pointers passed with n below depend
    // on.
    QVector<double> x = pRecord->m_vecAttenuations, sx = pRecord->m_vecHorizontalErrors, fit = pRecord->m_vecFittedValues;
    x.resize(n);
    sx.resize(n);
    fit.resize(n);
    pPlot->setTitle(QStringLiteral("Linear Fit Plot for ") + strLabel);
    pPlot->setXAxisTitle(QStringLiteral("mueff [cm<sup>-1</sup>]"));
    pPlot->setYAxisTitle(QStringLiteral("Log (Norm. Flux / K)"));
    pPlot->clear();
    // With no fit values the plot is still cleared and titled, so the previous ROI's curve does
    // not remain.
    if (n > 0) {
        DISPLAY_SETTINGS points;
        points.m_oLineColor = QColor(Qt::red);
        points.m_nDisplayMode = 0;
        pPlot->addDataLine(QStringLiteral("Linear Fit"), x.constData(), y.constData(), static_cast<quint64>(n));
        pPlot->setDisplaySettings(QStringLiteral("Linear Fit"), points);
        // The error bars are attached by series name, so the name must equal the one given to
        // addDataLine above.
        pPlot->addXErrorData(QStringLiteral("Linear Fit"), sx.constData(), static_cast<quint64>(n));
        pPlot->addYErrorData(QStringLiteral("Linear Fit"), sy.constData(), static_cast<quint64>(n));
        DISPLAY_SETTINGS line;
        line.m_oLineColor = QColor(Qt::blue);
        line.m_nDisplayMode = 1;
        pPlot->addDataLine(QStringLiteral("Linear Fit Line"), x.constData(), fit.constData(), static_cast<quint64>(n));
        pPlot->setDisplaySettings(QStringLiteral("Linear Fit Line"), line);
    }
    // Attenuation runs from high to low, left to right. The intensity plot sets the same option to
    // false for its wavelengths.
    pPlot->setReverseXAxis(true);
    pPlot->setLegendHidden(true);
    pPlot->plotData();
}

// Plots the intensities against wavelength, scaled so that the highest becomes 1. Intensities 2, 8
// and 4 are drawn as 0.25, 1 and 0.5.
void CHXSSPIPalette::onClickPlotIntensity()
{
    CHXSSpectralPlotsWindow* pWindow = nullptr;
    QString strLabel;
    CSPIResultsManager::Record pRecord = plotTarget(false, pWindow, strLabel);
    if (!pRecord)
        return;
    // Pairs run as far as the shorter vector, so neither is read past its end.
    const int n = std::min(pRecord->m_vecPlotIntensities.size(), pRecord->m_vecPlotWavelengths.size());
    // Starting from 0.0 means that empty, all-zero or all-negative data leaves the maximum at 0,
    // which turns off the division below.
    double dMax = 0.0;
    for (int k = 0; k < n; ++k)
        dMax = std::max(dMax, pRecord->m_vecPlotIntensities[k]);
    // Without a positive maximum the intensities are shown as they are.
    QVector<double> normalised;
    for (int k = 0; k < n; ++k)
        normalised.append(dMax > 0.0 ? pRecord->m_vecPlotIntensities[k] / dMax : pRecord->m_vecPlotIntensities[k]);
    CHXSGLXYPlot1* pPlot = pWindow->plotView();
    if (pPlot) {
        pPlot->setTitle(QStringLiteral("Intensity vs Lambda Plot for ") + strLabel);
        pPlot->setXAxisTitle(QStringLiteral("Wavelength [nm]"));
        pPlot->setYAxisTitle(QStringLiteral("Normalized Flux [a.u]"));
        pPlot->clear();
        DISPLAY_SETTINGS points;
        points.m_oLineColor = QColor(Qt::red);
        points.m_nDisplayMode = 0;
        points.m_sPointProperties.m_nPointShape = 0;
        points.m_sPointProperties.m_nPointSize = 11;
        pPlot->addDataLine(QStringLiteral("Source Spectrum"), pRecord->m_vecPlotWavelengths.constData(), normalised.constData(),
                           static_cast<quint64>(n));
        pPlot->setDisplaySettings(QStringLiteral("Source Spectrum"), points);
    }
    // The window is shown even when it has no plot view; the missing view is then logged.
    pWindow->showNormal();
    pWindow->move(0, 70);
    if (!pPlot) {
        logError(QStringLiteral("Unable to get the view pointer for updating the Plots"));
        return;
    }
    pPlot->setReverseXAxis(false);
    pPlot->setLegendHidden(true);
    // A child widget counts as visible only once its window is shown, so this test has to follow
    // showNormal() above. Tested earlier on a hidden window, it would skip the drawing.
    if (pPlot->isVisible())
        pPlot->plotData();
}

// Finds the plot window by object name, ignoring case, and puts its print image on the clipboard.
// The intensity window is tried first; a name that fits neither leaves the clipboard unchanged.
void CHXSSPIPalette::copySpectralPlot(QString strName)
{
    CHXSSpectralPlotsWindow* pWindow = nullptr;
    if (m_pIntensityPlotWnd && m_pIntensityPlotWnd->objectName().compare(strName, Qt::CaseInsensitive) == 0)
        pWindow = m_pIntensityPlotWnd;
    else if (m_pLinearFitPlotWnd && m_pLinearFitPlotWnd->objectName().compare(strName, Qt::CaseInsensitive) == 0)
        pWindow = m_pLinearFitPlotWnd;
    if (pWindow)
        QApplication::clipboard()->setImage(pWindow->getPrintImage());
}

// Acts only while the application's close-all flag is set; otherwise the plot windows stay as they
// are.
void CHXSSPIPalette::hideSpectralPlots()
{
    if (CHXUtilityFns::getCloseAllClicked())
        hidePlotWindows();
}

// Writes all rows in their displayed order, whatever is selected. QSaveFile collects the output in
// a temporary file and replaces the target at commit, so a failed export leaves an existing file
// intact.
void CHXSSPIPalette::writeSpectralResultsToFileFunction(QString strSeparator, QString strFileName)
{
    QSaveFile oFile(strFileName);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                 QStringLiteral("Writing failed! Check for write permissions or disk space."), QMessageBox::Ok);
        return;
    }
    QTextStream oStream(&oFile);
    QTreeWidgetItem* pHeader = m_pSpectralResultsLV->headerItem();
    const int nColumns = m_pSpectralResultsLV->columnCount();
    // Header names are always quoted, while cells follow the quoting rule of exportCell. The
    // separator goes between columns and the last column ends the line, so three columns take two
    // separators.
    for (int c = 0; c < nColumns; ++c)
        oStream << '"' << pHeader->text(c) << '"' << (c + 1 < nColumns ? strSeparator : QStringLiteral("\n"));
    for (int i = 0; i < m_pSpectralResultsLV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pSpectralResultsLV->topLevelItem(i);
        for (int c = 0; c < nColumns; ++c)
            oStream << hxspectral::exportCell(pItem->text(c)) << (c + 1 < nColumns ? strSeparator : QStringLiteral("\n"));
    }
    // The text stream has its own buffer. It must be emptied into the file before the commit, or
    // the last rows would be missing.
    oStream.flush();
    // commit() also fails if an earlier write failed, so this one check covers the whole output,
    // including a disk that filled up midway.
    if (!oFile.commit())
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                 QStringLiteral("Writing failed! Check for write permissions or disk space."), QMessageBox::Ok);
}

// Asks for a file until the export is done, the user cancels, or the place is not writable. Only a
// name that is too long brings the dialog back.
void CHXSSPIPalette::exportSpectralResults()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strFilters = QStringLiteral("Spectral Results File (*.txt);;CSv(*.csv)");
    for (;;) {
        // Closing is blocked just while the dialog is open. It is allowed again right after, ahead
        // of every return, so no path leaves the block in place.
        CHXUtilityFns::setCanClose(false);
        QString strChosenFilter;
        QString strFile = CHXSFileDialog::getSaveFileNameRaw(nullptr, QStringLiteral("Save Spectral Results"),
                                                             pSettings ? pSettings->getRecentFilePath() : QString(),
                                                             strFilters, &strChosenFilter);
        CHXUtilityFns::setCanClose(true);
        if (strFile.isEmpty())
            return;
        const QFileInfo oInfo(strFile);
        // The folder must be writable in any case; the file itself is tested only if it already
        // exists.
        if (!QFileInfo(oInfo.absolutePath()).isWritable() || (oInfo.exists() && !oInfo.isWritable())) {
            CHXSErrorHandler::errorMessage(nullptr, HXS_NO_WRITE_PERMISSION, QString());
            return;
        }
        // The folder is remembered before the length check, so after a name that is too long the
        // dialog reopens in the same folder.
        if (pSettings)
            pSettings->setRecentFilePath(oInfo.absolutePath());
        strFile = hxspectral::exportFileName(strFile, strChosenFilter);
        if (hxspectral::exportNameFits(strFile)) {
            // The extension picks the separator: a space for .txt, a comma for .csv. Since .txt is
            // tested first, it wins when both occur.
            if (strFile.contains(QLatin1String(".txt"), Qt::CaseInsensitive))
                writeSpectralResultsToFileFunction(QStringLiteral(" "), strFile);
            else if (strFile.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
                writeSpectralResultsToFileFunction(QStringLiteral(","), strFile);
            return;
        }
        // The long name is broken in two halves so the message box stays narrow. A name of 201
        // characters is shown as 100 and then 101.
        const QString strName = QFileInfo(strFile).fileName();
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                     QStringLiteral("The path you entered, \n'") + strName.left(strName.size() / 2)
                                         + QLatin1Char('\n') + strName.mid(strName.size() / 2)
                                         + QStringLiteral("',\nis too long. Enter a shorter path"), QMessageBox::Ok);
    }
}

// The position passed in is ignored; the menu opens at the cursor's current screen position.
// popup() returns at once, and the choice arrives in onMenuActivated.
void CHXSSPIPalette::onMouseClicked(QPoint)
{
    m_pResultsContextMenu->popup(QCursor::pos());
}

// One slot serves the three menu commands and tells them apart by the action's text in lower case,
// so rewording a menu entry means changing the string here too. Other texts are ignored.
void CHXSSPIPalette::onMenuActivated()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!isActiveWindow() || !pAction)
        return;
    const QString strText = pAction->text().toLower();
    const bool bCopy = strText == QLatin1String("copy");
    const bool bSelectAll = strText == QLatin1String("select all");
    const bool bExport = strText == QLatin1String("export results");
    if (!bCopy && !bSelectAll && !bExport)
        return;
    const int nColumns = m_pSpectralResultsLV->columnCount();
    // Copied rows come after a plain header line; cells are tab-separated, and a cell holding a
    // comma is quoted as in the exported files.
    QString strCopied;
    QTreeWidgetItem* pHeader = m_pSpectralResultsLV->headerItem();
    for (int c = 0; c < nColumns; ++c)
        strCopied += pHeader->text(c) + (c + 1 < nColumns ? QStringLiteral("\t") : QStringLiteral("\n"));
    // The loop serves all three commands: select all marks each row, copy gathers the selected
    // ones, and export leaves after one call.
    for (int i = 0; i < m_pSpectralResultsLV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pSpectralResultsLV->topLevelItem(i);
        if (bSelectAll) {
            m_pSpectralResultsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
            pItem->setSelected(true);
        } else if (bCopy) {
            if (!pItem->isSelected())
                continue;
            for (int c = 0; c < nColumns; ++c)
                strCopied += hxspectral::exportCell(pItem->text(c)) + (c + 1 < nColumns ? QStringLiteral("\t") : QStringLiteral("\n"));
        } else {
            // The export writes the whole table itself, so it runs once and the loop ends. Being
            // inside the loop, it needs at least one row: an empty tree opens no file dialog.
            exportSpectralResults();
            break;
        }
    }
    // The header line was added before the rows, so copying with no row selected puts the header
    // alone on the clipboard.
    if (bCopy)
        QApplication::clipboard()->setText(strCopied);
}

namespace {

/// The ROI names an image offers for an analysis: every ROI but subject and mirror ROIs.
QStringList analysableROINames(CHXSDataset* pDataset)
{
    // A missing dataset or ROI manager gives an empty list, which the menu code treats the same as
    // an image without usable ROIs.
    QStringList lstNames;
    if (!pDataset || !pDataset->roiManager())
        return lstNames;
    CROIManager* pManager = pDataset->roiManager();
    pManager->getAllROINames(&lstNames);
    QStringList lstKept;
    for (const QString& strName : lstNames) {
        // Reset to null for each name, so a lookup that sets nothing drops the name instead of
        // reusing the previous ROI.
        CROIBase* pROI = nullptr;
        pManager->getROI(strName, pROI);
        if (pROI && !pManager->isSubjectROI(pROI) && !pManager->isMirrorROI(pROI))
            lstKept.append(strName);
    }
    return lstKept;
}

} // namespace

// Rebuilds the menu from the active window. A sequence window gets one submenu per image, a single
// image gets its names directly, and without an active window the menu stays empty.
void CHXSSPIPalette::onShowROIListPopupMenu()
{
    m_pROIListMenu->clear();
    m_pROIListMenu->updateGeometry();
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    bool bAny = false;
    // Puts "All" ahead of the names and reports whether anything was added. An empty list adds
    // nothing, so "All" does not appear on its own.
    auto addNames = [&](QMenu* pMenu, const QStringList& lstNames) {
        if (lstNames.isEmpty())
            return false;
        pMenu->addAction(QStringLiteral("All"), this, SLOT(onSelectROIListPopupMenu()));
        for (const QString& strName : lstNames)
            pMenu->addAction(strName, this, SLOT(onSelectROIListPopupMenu()));
        return true;
    };
    if (pWindow->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
        for (const QString& strClick : pSequence ? pSequence->getClickNumbers() : QStringList()) {
            // The click number becomes the submenu's title, and onSelectROIListPopupMenu reads it
            // back from there to name the image set.
            auto* pSub = new QMenu(strClick, m_pROIListMenu);
            if (addNames(pSub, analysableROINames(pSequence->getDataset(strClick)))) {
                m_pROIListMenu->addMenu(pSub);
                bAny = true;
            } else {
                // The submenu is already a child of the list menu, so an unused one is deleted
                // here rather than kept until the parent goes.
                delete pSub;
            }
        }
    } else {
        bAny = addNames(m_pROIListMenu, analysableROINames(pWindow->getDataset()));
    }
    // This entry is connected to no slot, so choosing it changes nothing.
    if (!bAny)
        m_pROIListMenu->addAction(QStringLiteral("_none_"));
}

void CHXSSPIPalette::onSelectROIListPopupMenu()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pAction || !pWindow)
        return;
    m_pAnalyzeROIBtn->setEnabled(true);
    QString strImageSet;
    if (pWindow->getIsSequenceWindow()) {
        // The action was created by its menu's addAction, so its parent is that menu. In a
        // sequence the menu is the image's submenu, and its title is the click number.
        if (auto* pMenu = qobject_cast<QMenu*>(pAction->parent()))
            strImageSet = pMenu->title();
    } else if (CHXSDataset* pDataset = pWindow->getDataset()) {
        strImageSet = pDataset->getClickNumber();
    }
    // Removes the ampersands that mark keyboard shortcuts in menu texts. displaySpectralResults
    // later compares this label with the ROI labels, so a leftover mark would prevent a match.
    m_plblROI->setText(pAction->text().remove(QLatin1Char('&')));
    m_pImageLabel->setText(QStringLiteral("Imageset : ") + strImageSet);
}

// Return commits a typed name and Escape restores the old one. Keys are not passed on to the base
// class from here.
void CHXSSPIPalette::keyPressEvent(QKeyEvent* pEvent)
{
    // Only the main Return key commits a rename; the keypad's Enter is left alone. Refreshing the
    // list edits the combo box's text again, so the pending rename is cleared last. A rename is
    // pending only while the box shows the text the user typed: a refill of the box (a save, a
    // load, an analysis) or a name chosen from the list ends it.
    if (m_bRenamePending && !(m_pResultsTabControl && m_pResultsTabControl->showsTypedName()))
        m_bRenamePending = false;
    if (pEvent->key() == Qt::Key_Return) {
        if (!m_bRenamePending)
            return;
        const QString strNew = m_pSPIResultsCB->currentText().trimmed();
        // The old name is read through the index stored when typing began, because the box's
        // current text is already the new name.
        const QString strOld = m_pSPIResultsCB->itemText(m_iRenameIndex);
        if (strNew.isEmpty()) {
            // A blank name renames nothing: the list of saved results comes back.
            updateSavedResultsForSelSeqId();
        } else if (strNew.toLower() != strOld.toLower() && !renameSelectedResult()) {
            setStatusHint(QStringLiteral("Unable to rename Spectral imaging results..."));
            m_pSPIResultsCB->setEditText(strOld);
        }
        m_bRenamePending = false;
    } else if (pEvent->key() == Qt::Key_Escape) {
        // Restoring the text edits the box again, so the pending flag is cleared after it. The
        // index test skips the restore when typing began with no item current.
        if (m_bRenamePending && m_iRenameIndex >= 0)
            m_pSPIResultsCB->setEditText(m_pSPIResultsCB->itemText(m_iRenameIndex));
        m_bRenamePending = false;
    }
}

// Passes the menu name on as a signal. It shares its name with the slot onMenuActivated() above,
// and the string argument selects the signal.
void CHXSSPIPalette::onChangeMenuName(QString strMenu)
{
    emit onMenuActivated(strMenu);
}

void CHXSSPIPalette::onChangeResultsName(QString)
{
    // Only the user's typing edits a name: the palette's refills and placeholders of the box
    // leave Return without a rename.
    if (!CHXSResultsTabControl::isTypedName(m_pSPIResultsCB))
        return;
    // Stores which entry is being edited, so keyPressEvent can still find the old name after the
    // text has changed.
    m_iRenameIndex = m_pSPIResultsCB->currentIndex();
    m_bRenamePending = true;
}

void CHXSSPIPalette::on()
{
    // Kept in the palette's slot table for textual connections; it stands for no action.
}
