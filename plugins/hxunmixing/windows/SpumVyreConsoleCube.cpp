// The unmixing console's cube navigation, radionuclide controls and decay correction, spectrum
// library load and save, plot-data export and the saved spectra of a result.

#include "windows/SpumVyreConsoleWnd.h"

#include "engine/SpumVyreLog_p.h"
#include "files/SpumVyreDatabase.h"
#include "numerics/PerPixelUnmixing.h"
#include "records/SpumVyreSpectrumCtrl.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTime>

// ---- cube navigation ---------------------------------------------------------------------------

QString SpumVyreConsoleWnd::sliceLegend(const SSD_KeyPair& oKey, ESD_AXIS eAxis)
{
    // For the time axis the second half of the key is a count of seconds, turned into a clock
    // reading from midnight: 3725 shows as 01:02:05.
    if (eAxis == SD_AXIS_TIME)
        return QStringLiteral("Time(hh:mm:ss):%1, Interval: %2")
            .arg(QTime(0, 0, 0).addSecs(oKey.second.toInt()).toString(QStringLiteral("hh:mm:ss")), oKey.first);
    // Off the time axis the pair holds excitation first and emission second, so the arguments go
    // in reversed.
    return QStringLiteral("Emission:%1, Excitation: %2").arg(oKey.second, oKey.first);
}

// Shows one slice of the cube. nIndex counts from 1 like the slider and spin box, while the key
// pairs and slices count from 0, so index 3 shows entry 2. With bLegend false the label already in
// the view stays.
void SpumVyreConsoleWnd::showSlice(int nIndex, bool bLegend)
{
    if (!m_pImageCube)
        return;
    if (bLegend && nIndex >= 1 && nIndex <= m_keyPairList.size())
        m_pImageCubeView->setLabelList(
            {qMakePair(sliceLegend(m_keyPairList.at(nIndex - 1), m_eAxis), QColor(QStringLiteral("lime")))});
    // A size mismatch is logged as a warning and the view is still refreshed.
    if (!m_pImageCubeView->replaceImage(m_pImageCube->getSliceAsRGBImage(nIndex - 1)))
        hxunmix::logEntry(QStringLiteral("ImageCubeView: mismatch rgb image size"), hxunmix::LogWarning);
    m_pImageCubeView->refreshView();
}

void SpumVyreConsoleWnd::onImageIndexSliderChanged(int nIndex)
{
    {
        // With its signals blocked the spin box takes the value silently; otherwise its own change
        // handler would set the slider again and draw the slice a second time.
        const QSignalBlocker oBlock(m_ui.m_pImageIndexSpinBox);
        m_ui.m_pImageIndexSpinBox->setValue(nIndex);
    }
    // While the video box is checked the two controls stay in step but the view is left alone, so
    // the pseudo colour picture isn't replaced by a slice.
    if (!m_ui.m_pVideoCheckBox->isChecked())
        showSlice(nIndex, true);
}

void SpumVyreConsoleWnd::onImageIndexSpinBoxChanged(int nIndex)
{
    {
        // The mirror of the slider handler: the slider is blocked here for the same reason.
        const QSignalBlocker oBlock(m_ui.m_pImageIndexSlider);
        m_ui.m_pImageIndexSlider->setValue(nIndex);
    }
    if (!m_ui.m_pVideoCheckBox->isChecked())
        showSlice(nIndex, true);
}

// Switches between the pseudo colour picture of the whole cube and single slices. Index and
// brightness controls act on one slice, so they are disabled or hidden during the overview.
void SpumVyreConsoleWnd::onClickCubeOverviewCheckBox(bool bOn)
{
    m_ui.m_pImageIndexSpinBox->setEnabled(!bOn);
    m_ui.m_pImageIndexSlider->setEnabled(!bOn);
    m_ui.m_ImageScaleSlider->setVisible(!bOn);
    m_ui.label_BrigntnessScale->setVisible(!bOn);
    if (bOn) {
        m_pImageCubeView->setLabelList({qMakePair(QStringLiteral("Pseudo Color"), QColor(QStringLiteral("lime")))});
        m_pImageCubeView->replaceImage(m_imageCubeImage);
        m_pImageCubeView->refreshView();
    } else {
        // The slider was disabled in the meantime, so its value still names the slice to return
        // to.
        showSlice(m_ui.m_pImageIndexSlider->value(), true);
    }
}

void SpumVyreConsoleWnd::onImageScaleSliderChanged(int nValue)
{
    if (m_ui.m_pVideoCheckBox->isChecked() || !m_pImageCube)
        return;
    // The slider runs against the scale: 1 gives 1.0, 6 gives 0.5 and 10 gives 0.1. The scale is
    // set before the slice is fetched again, so that the new picture can use it.
    m_pImageCube->m_dScale = (11 - nValue) / 10.0;
    showSlice(m_ui.m_pImageIndexSlider->value(), false);
}

// ---- sequence and radionuclide controls --------------------------------------------------------

void SpumVyreConsoleWnd::setSequenceID(const QString& strID)
{
    m_strSequenceID = strID;
    QString strIsotope;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strID))
        m_bCherenkovData = pSequence->isCherenkovIsotopeInData(strIsotope);
    m_ui.m_pCherenkovGroupBox->setVisible(m_bCherenkovData);
    // An isotope that isn't in the list gives index -1, which leaves the combo box without a
    // selection; the selection handler ignores that value.
    if (m_bCherenkovData)
        m_ui.m_pCherenkovIsotopeCombobox->setCurrentIndex(m_isotopeList.indexOf(strIsotope));
}

QString SpumVyreConsoleWnd::halfLifeText(double dMinutes)
{
    // Six significant digits without trailing zeros: 6586.2 seconds, passed in as 109.77 minutes,
    // reads "109.77".
    return QStringLiteral("%1").arg(dMinutes, 0, 'g', 6);
}

void SpumVyreConsoleWnd::onIsotopeComboboxSelectionChanged(int nIndex)
{
    if (nIndex == -1)
        return;
    const QString strText = m_ui.m_pCherenkovIsotopeCombobox->currentText();
    // The database gives the half-life in seconds, while the edit box shows minutes.
    const double dSeconds = CHXDatabase::getCherenkovRADHalflife(strText);
    // A named isotope fixes the half-life, so the box is filled and locked. "Undefined" unlocks it
    // and leaves the number already there as a starting point.
    if (strText != QLatin1String("Undefined")) {
        m_ui.m_pCherenkovHalfLifeEditBox->setEnabled(false);
        m_ui.m_pCherenkovHalfLifeEditBox->setText(halfLifeText(dSeconds / 60.0));
    } else {
        m_ui.m_pCherenkovHalfLifeEditBox->setEnabled(true);
    }
    m_strIsotope = strText;
}

void SpumVyreConsoleWnd::onHalfLifeEditBoxChanged(QString strText)
{
    // An emptied box, as happens in the middle of typing, keeps the last half-life.
    if (strText.isEmpty())
        return;
    // Minutes are typed and seconds are stored: 110 becomes 6600. Text that is not a number
    // converts to 0.
    m_dHalfLife = strText.toDouble() * 60.0;
    // Factors already applied belong to the previous half-life, so the correction is switched off
    // and has to be ticked again.
    m_ui.m_pApplyCherenkovDecayCorrectionCkb->setChecked(false);
}

// Restores stored settings in a fixed order: isotope, half-life, check box. The box comes last
// because a change of the half-life text clears it in onHalfLifeEditBoxChanged. The half-life
// passed in is used for "Undefined" alone; a named isotope keeps the value from the database.
void SpumVyreConsoleWnd::setCherenkovCorrectionStatus(const QString& strIsotope, double dHalfLifeSeconds, bool bApplied)
{
    m_ui.m_pCherenkovIsotopeCombobox->setCurrentIndex(m_isotopeList.indexOf(strIsotope));
    if (m_ui.m_pCherenkovIsotopeCombobox->currentText() == QLatin1String("Undefined"))
        m_ui.m_pCherenkovHalfLifeEditBox->setText(halfLifeText(dHalfLifeSeconds / 60.0));
    m_ui.m_pApplyCherenkovDecayCorrectionCkb->setChecked(bApplied);
}

// Applies the decay correction to the cube or takes it back, then recomputes the spectra of the
// painted regions. When a check fails, the method returns before the cube data or the status flags
// change.
void SpumVyreConsoleWnd::onToggleApplyCherenkovDecayCorrection(bool bApply)
{
    // Unticking a cube that carries no correction has nothing to undo, which spares the
    // recomputation below.
    if ((!bApply && m_bCubeUncorrected) || !m_pImageCube)
        return;
    VTNT::Matrix<double>& oData = m_pImageCube->m_oData;
    if (bApply) {
        bool bNumber = false;
        // The half-life is read from the box at this moment, in minutes, and not from m_dHalfLife,
        // which is in seconds.
        double dMinutes = m_ui.m_pCherenkovHalfLifeEditBox->text().toDouble(&bNumber);
        if (!bNumber)
            dMinutes = 0.0;
        if (!bNumber || dMinutes <= 0.0) {
            {
                // The tick is taken back with signals blocked, so this slot is not entered again
                // for the unticking.
                const QSignalBlocker oBlock(m_ui.m_pApplyCherenkovDecayCorrectionCkb);
                m_ui.m_pApplyCherenkovDecayCorrectionCkb->setChecked(false);
            }
            hxunmix::logEntry(QStringLiteral("Invalid half life time of Isotope %1 Half Life (m) %2 SequenceID %3.")
                                  .arg(m_ui.m_pCherenkovIsotopeCombobox->currentText())
                                  .arg(dMinutes, 0, 'g', 6)
                                  .arg(m_strSequenceID),
                              hxunmix::LogError);
            return;
        }
        // The short circuit keeps the factor calculation from being called without a data set. It
        // takes the half-life in seconds, hence the factor 60.
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
        const bool bFactors = pSequence
                              && pSequence->calculateDecayCorrectFactor_CherenkovData(m_clickNames, dMinutes * 60.0,
                                                                                      m_decayFactors);
        // One factor per slice of the cube: anything else would scale the wrong slices.
        if (!bFactors || m_decayFactors.size() != m_pImageCube->m_nSlices) {
            {
                const QSignalBlocker oBlock(m_ui.m_pApplyCherenkovDecayCorrectionCkb);
                m_ui.m_pApplyCherenkovDecayCorrectionCkb->setChecked(false);
            }
            hxunmix::logEntry(
                QStringLiteral("Fail to obtain Decay Factor of Isotope %1 : Half Life (m) %2 SequenceID %3 Image Count %4.")
                    .arg(m_ui.m_pCherenkovIsotopeCombobox->currentText())
                    .arg(dMinutes, 0, 'g', 6)
                    .arg(m_strSequenceID)
                    .arg(m_clickNames.size()),
                hxunmix::LogError);
            return;
        }
    }
    m_bDecayCorrectionApplied = bApply;
    // oData refers to the cube's own m_oData, and m_oRawData goes in beside it, so that ticking
    // and unticking can start from the raw values instead of piling factor on factor.
    m_pImageCube->applyDecayCorrectionToCubeData(oData, m_pImageCube->m_oRawData, m_decayFactors, bApply);
    m_bCubeUncorrected = !bApply;
    m_pImageCubeView->refreshView();
    // This has to follow the change of the cube data, since the spectra are averaged anew from it.
    updateAllSpectrumDataAndView();
}

// ---- spectrum library --------------------------------------------------------------------------

QString SpumVyreConsoleWnd::libraryFileName(const QDateTime& oWhen)
{
    // The name is built from month, day, two-digit year, hour and minute, so two saves within one
    // minute are offered the same name.
    return QStringLiteral("SpUxLib") + oWhen.toString(QStringLiteral("MMddyyhhmm")) + QStringLiteral(".csv");
}

void SpumVyreConsoleWnd::onClickSaveSpectrumLibrary()
{
    if (m_spectrumList.isEmpty())
        return;
    // The folder is created before the dialog opens in it; mkpath also succeeds when the folder
    // exists. The file name is joined on without a separator, so libraryFolder() has to end in
    // one.
    const QString strFolder = SpumVyreDatabase::libraryFolder();
    if (strFolder.isEmpty() || !QDir().mkpath(strFolder)) {
        QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), tr("Failed to create the SPUM database folder"),
                             QMessageBox::Ok);
        return;
    }
    const QString strPath = CHXSFileDialog::getSaveFileNameRaw(
        this, tr("Save spectrum library"), strFolder + libraryFileName(QDateTime::currentDateTime()),
        QStringLiteral("*.csv"), nullptr);
    if (strPath.isEmpty())
        return;
    // getAllSpectra gives copies with the names and colours now in the rows, detached from the row
    // widgets.
    QList<SpectrumPlotParams> lstSpectra = getAllSpectra();
    SpumVyreDatabase oDatabase;
    oDatabase.addDatabase(strPath, lstSpectra, m_ui.m_pNotationLE->text());
}

void SpumVyreConsoleWnd::onClickLoadSpectrumLibrary()
{
    SpUnmixSpectrumLibraryWnd oLibrary(nullptr);
    oLibrary.setModal(true);
    oLibrary.setWavelengths(m_keyPairList, m_eAxis);
    oLibrary.setAppendMode(true);
    if (oLibrary.exec() != QDialog::Accepted)
        return;
    QList<SpectrumPlotParams> lstChosen = oLibrary.getSpectrumList();
    // In wizard mode a selected row is the background, so loaded spectra come in unselected and
    // cannot take over that role.
    if (m_bWizardMode)
        for (SpectrumPlotParams& oSpectrum : lstChosen)
            oSpectrum.Ctrl.bSelected = false;
    // The append box is looked up by its object name. If it is not found, the load replaces the
    // rows, so a renamed box would silently end appending.
    if (oLibrary.findChild<QCheckBox*>(QStringLiteral("m_pAppendChk"))
        && oLibrary.findChild<QCheckBox*>(QStringLiteral("m_pAppendChk"))->isChecked()) {
        appendSpectrumList(lstChosen);
    } else {
        // The old rows have to go first, because setSpectrumList by itself adds to or refills what
        // is there.
        cleanup();
        setSpectrumList(lstChosen);
    }
}

// ---- plot-data export --------------------------------------------------------------------------

void SpumVyreConsoleWnd::onClickExportData()
{
    const QString strFilter = QStringLiteral("Plot Data (*.csv)");
    // The dialog comes back after a name that is too long or after the answer Keep. The other ways
    // out, cancelling included, enable the button again before returning.
    for (;;) {
        m_ui.m_pExportDataBtn->setEnabled(false);
        QString strSelected;
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const QString strStart = pSettings && !pSettings->getLastDataFolder().isEmpty() ? pSettings->getLastDataFolder()
                                                                                       : QDir::homePath();
        // The dialog's own overwrite question is off because the name can still gain a suffix
        // below; askOverwrite checks the final path instead.
        QString strPath = CHXSFileDialog::getSaveFileNameRaw(nullptr, tr("Save Plot Data"), strStart, strFilter,
                                                             &strSelected, QFileDialog::DontConfirmOverwrite);
        if (strPath.isEmpty()) {
            m_ui.m_pExportDataBtn->setEnabled(true);
            return;
        }
        // The folder is offered again next time, and kept as the export path when the user's
        // settings keep paths.
        if (pSettings) {
            const QString strFolder = strPath.left(strPath.lastIndexOf(QLatin1Char('/')));
            pSettings->setLastDataFolder(strFolder);
            if (pSettings->getCustomizeInfo()->m_bSaveDiskPaths)
                pSettings->setExportPath(strFolder);
        }
        QString strSuffix = QFileInfo(strPath).suffix().toLower();
        // A name with a bare dot at the end loses it first: "plot." becomes "plot.csv", not
        // "plot..csv".
        if (strSuffix.isEmpty() && strPath.endsWith(QLatin1Char('.')))
            strPath.chop(1);
        // The suffix is compared in lower case, so "plot.CSV" stays as it is, while "plot.txt"
        // under the CSV filter becomes "plot.txt.csv". An empty filter answer counts as CSV.
        if (strSuffix != QLatin1String("csv")) {
            const bool bCsvFilter = strSelected.isEmpty() || strSelected.contains(QLatin1String("*.csv"), Qt::CaseInsensitive);
            if (bCsvFilter)
                strPath += QStringLiteral(".csv");
        }
        // The length is checked after the suffix was added, and for the file name alone, without
        // its folder.
        const QString strFileName = QFileInfo(strPath).fileName();
        if (strFileName.size() > CHXSFileDialog::kMaxFileNameLength) {
            const int nHalf = strFileName.size() / 2;
            QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                     tr("The path you entered, \n'") + strFileName.left(nHalf) + QStringLiteral("\n")
                                         + strFileName.mid(nHalf) + tr("',\nis too long. Enter a shorter path"),
                                     QMessageBox::Ok, QMessageBox::Ok);
            continue;
        }
        if (QFileInfo::exists(strPath)) {
            // Cancel gives up the export, Keep reopens the dialog for another name, and the
            // remaining answer goes on to overwrite.
            const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFileName);
            if (eAnswer == hxdialogs::EOverwriteAnswer::Cancel) {
                m_ui.m_pExportDataBtn->setEnabled(true);
                return;
            }
            if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
                continue;
        }
        CHXUtilityFns::setCursor(Qt::WaitCursor);
        // The format follows the file's own suffix, not a ".csv" elsewhere in the path.
        if (QFileInfo(strPath).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
            hxunmix::logEntry(QStringLiteral("Unable to save spectral plot data in the selected format."),
                              hxunmix::LogError);
        } else if (!m_pSpectrumPlot->saveData(QFile::encodeName(strPath).constData(), false, ',')) {
            QMessageBox::critical(this, CHXUtilityFns::getAppName(),
                                  tr("Writing failed! Check for write permissions or disk space."), QMessageBox::Ok);
        }
        CHXUtilityFns::restoreCursor();
        m_ui.m_pExportDataBtn->setEnabled(true);
        return;
    }
}

// ---- saved spectra and note --------------------------------------------------------------------

QDomElement SpumVyreConsoleWnd::toXML(QDomDocument& oDoc, QString strName) const
{
    // A null name alone falls back to "SpectrumList"; an empty string that is not null is used as
    // given.
    QDomElement oList = oDoc.createElement(strName.isNull() ? QStringLiteral("SpectrumList") : strName);
    // The saved list is written, not the rows on screen, so edits made since the last save are not
    // in the element.
    for (const SpectrumPlotParams& oSpectrum : m_savedSpectrumList)
        oList.appendChild(oSpectrum.toXML(oDoc));
    return oList;
}

bool SpumVyreConsoleWnd::fromXML(QDomElement& oElement)
{
    // The spectra are first collected in a local list, so that one unreadable entry returns false
    // with the present rows untouched.
    QList<SpectrumPlotParams> lstRead;
    for (QDomNode oNode = oElement.firstChild(); !oNode.isNull(); oNode = oNode.nextSibling()) {
        SpectrumPlotParams oSpectrum;
        if (!oSpectrum.fromXML(oNode.toElement()))
            return false;
        lstRead.append(oSpectrum);
    }
    cleanup();
    setSpectrumList(lstRead);
    // An element without children also succeeds and leaves the console with an empty list.
    return true;
}

QString SpumVyreConsoleWnd::getNote() const
{
    // The note lives in the line edit itself; the same text goes into a saved spectrum library.
    return m_ui.m_pNotationLE->text();
}

void SpumVyreConsoleWnd::setNote(const QString& strNote)
{
    m_ui.m_pNotationLE->setText(strNote);
}
