// The luminescence palette's calibration list: the luminescent entries of "WPQuant.hxz", the
// chosen entry's calibration stored with the sequence, and its table window.

#include "CHXSSLABTOMPalette.h"

#include "rules/LumPaletteRules.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/WPQuantEntries.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

constexpr int kAcquisition = 4096;

bool isStatusEntry(const QString& strName)
{
    for (const char* psz : {"Database folder not available", "Database not found", "Result not found", "None"})
        if (strName.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool CHXSSLABTOMPalette::initWPQuantResultControls()
{
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return false;
    m_pWPQuantResultCB->blockSignals(true);
    m_pWPQuantResultCB->clear();
    m_strWPQuantText.clear();
    QString strArchive = m_strWPQuantArchive;
    if (strArchive.isEmpty()) {
        const QString strFolder = getHXPath(HX_DATABASE_PATH, true);
        if (strFolder.isEmpty() || !QDir(strFolder).exists()) {
            m_pWPQuantResultCB->addItems({QStringLiteral("Database folder not available"), QStringLiteral("None")});
            m_pWPQuantResultPB->setEnabled(false);
            m_pWPQuantResultCB->blockSignals(false);
            return true;
        }
        strArchive = strFolder + QStringLiteral("WPQuant.hxz");
    }
    QStringList lstEntries;
    CHXSDatabaseFileReader oReader;
    if (!QFileInfo(strArchive).isFile() || !oReader.openFile(strArchive)) {
        m_pWPQuantResultCB->addItems({QStringLiteral("Database not found"), QStringLiteral("None")});
        m_pWPQuantResultPB->setEnabled(false);
        m_pWPQuantResultCB->blockSignals(false);
        return true;
    }
    oReader.getFileNameList(lstEntries);
    oReader.closeFile();
    QStringList lstNames;
    for (const QString& strEntry : lstEntries)
        if (strEntry.startsWith(QLatin1String("BL-")) && strEntry.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            lstNames << strEntry.mid(3, strEntry.size() - 7);
    std::sort(lstNames.begin(), lstNames.end(), CSpecialSort());
    m_pWPQuantResultCB->addItem(QStringLiteral("None"));
    m_pWPQuantResultCB->addItems(lstNames);
    if (lstNames.isEmpty()) {
        m_pWPQuantResultCB->insertItem(0, QStringLiteral("Result not found"));
        m_pWPQuantResultCB->setCurrentIndex(0);
    }
    m_pWPQuantResultPB->setEnabled(false);
    m_pWPQuantResultCB->blockSignals(false);
    return true;
}

void CHXSSLABTOMPalette::onDatabaseChanged()
{
    initWPQuantResultControls();
}

void CHXSSLABTOMPalette::onChangeWPQuantResultCB(QString strName)
{
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return;
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    const auto hideWindow = [this]() {
        m_pWPQuantResultPB->setEnabled(false);
        if (m_pWPQuantResultWnd)
            m_pWPQuantResultWnd->hide();
    };
    strName = strName.trimmed();
    if (strName.isEmpty()) {
        m_pWPQuantResultCB->setEnabled(false);
        hideWindow();
        return;
    }
    CWPQuantData oData;
    if (isStatusEntry(strName)) {
        oData.WellPlateName = strName;
        hideWindow();
    } else {
        m_strWPQuantText.clear();
        QString strArchive = m_strWPQuantArchive;
        if (strArchive.isEmpty())
            strArchive = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("WPQuant.hxz");
        CHXSDatabaseFileReader oReader;
        if (oReader.openFile(strArchive)) {
            oReader.readFileBuffer(QStringLiteral("BL-") + strName + QStringLiteral(".txt"), m_strWPQuantText);
            oReader.closeFile();
        }
        if (m_strWPQuantText.isEmpty()) {
            hideWindow();
            oData.WellPlateName = strName;
        } else {
            m_pWPQuantResultPB->setEnabled(true);
            const LumPalette::Calibration oCalibration = LumPalette::parseLuminescentCalibration(strName, m_strWPQuantText);
            oData.WellPlateName = oCalibration.fields.value(0);
            oData.SequenceName = oCalibration.fields.value(1);
            oData.MeasureType = oCalibration.fields.value(2);
            oData.ExWavelength = oCalibration.fields.value(3);
            oData.EmWavelength = oCalibration.fields.value(4);
            oData.ExtinctionCoeff = oCalibration.fields.value(5);
            oData.QuantificationFactor = oCalibration.fields.value(6);
            if (oCalibration.status == LumPalette::Calibration::Valid)
                postLogEntry(QStringLiteral("Valid calibration value is found in Well Plate Quant database for conversion to calibrated units."), 16);
            else if (oCalibration.status == LumPalette::Calibration::Invalid)
                postLogEntry(QStringLiteral("Invalid calibration value for the selected Luminescent Calibration Result."), 2);
            else
                postLogEntry(QStringLiteral("No Open Filter image is available for the selected Luminescent Calibration Result."), 2);
        }
    }
    pSequence->m_oWPQuantData = oData;
    // The sources are shown in the unit of the calibration now chosen; choosing none brings
    // them back to photons per second.
    setDisplay(true);
    const QList<QTreeWidgetItem*> lstRows =
        m_pBTOMResultsLV->findItems(QStringLiteral("Quantification Selection:"), Qt::MatchExactly, 0);
    if (!lstRows.isEmpty())
        lstRows.first()->setText(1, oData.WellPlateName);
    pWindow->setCurrentQuantification(m_pWPQuantResultCB->currentText());
}

void CHXSSLABTOMPalette::onClickQuantResultPB()
{
    if (m_strWPQuantText.isEmpty())
        return;
    if (!m_pWPQuantResultWnd) {
        m_pWPQuantResultWnd = new CHXSWPQuantResultWindow(nullptr, "", Qt::Window | Qt::WindowCloseButtonHint);
        m_pWPQuantResultWnd->setObjectName(QStringLiteral("Quantification Result Window"));
        emit addToWorkspace(m_pWPQuantResultWnd);
    }
    m_pWPQuantResultWnd->showEntry(m_strWPQuantText);
    m_pWPQuantResultWnd->showNormal();
    m_pWPQuantResultWnd->setParentID(m_strSequenceId);
}
