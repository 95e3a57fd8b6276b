// The palette's result display: the rows of the Results tab with the total yield in the units of
// the chosen quantification, the source in the 3D view in those units, the display emptied, and
// the question whether an unsaved result is to be saved first.

#include "CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString kQuantificationRow = QStringLiteral("Quantification Selection:");
const QString kYieldRow = QStringLiteral("Total fluorescence yield (N mm^2)");
/// Molecules in a picomole.
constexpr double kMoleculesPerPicomole = 6.022e11;

/// The unit the source is shown in for the quantification's measure type \a strType.
QString sourceUnit(const QString& strType)
{
    if (strType == QLatin1String("Dye molecules"))
        return QStringLiteral("pmol");
    if (strType == QLatin1String("Cells"))
        return QStringLiteral("cells");
    return QStringLiteral("pmol M-\u00B9 cm-\u00B9");
}

QString exponentText(double dValue)
{
    return QStringLiteral("%1").arg(dValue, 0, 'e', 2);
}

} // namespace

void CHXSQTOMPalette::updateResultsView(QStringList& lstNames, QStringList& lstValues)
{
    m_pQTOMResultsLV->clear();
    QString strQuantification;
    int nFound = -1;
    if (!lstNames.isEmpty() && lstNames.size() == lstValues.size()) {
        for (int i = 0; i < lstNames.size(); ++i) {
            auto* pItem = new QTreeWidgetItem(m_pQTOMResultsLV);
            pItem->setText(0, lstNames.at(i));
            pItem->setText(1, lstValues.at(i));
            if (lstNames.at(i) != kQuantificationRow || lstValues.at(i).isEmpty())
                continue;
            strQuantification = lstValues.at(i);
            nFound = m_pWPQuantResultCB->findData(strQuantification, Qt::DisplayRole, Qt::MatchContains);
            if (nFound < 0)
                postLogEntry(QStringLiteral("Calibration value not found in Well Plate Quant database for conversion to calibrated units. Calibrated units can only be obtained by loading, for this saved result."),
                             2);
        }
        m_pQTOMResultsLV->scrollToTop();
    }

    // The total yield in the units of the quantification the result names.
    const QList<QTreeWidgetItem*> lstSpectrum = m_pQTOMResultsLV->findItems(QStringLiteral("Source Spectrum"), Qt::MatchExactly, 0);
    const QList<QTreeWidgetItem*> lstYield = m_pQTOMResultsLV->findItems(kYieldRow, Qt::MatchExactly, 0);
    if (!lstSpectrum.isEmpty() && !lstYield.isEmpty()) {
        const QString strSpectrum = lstSpectrum.first()->text(1);
        QTreeWidgetItem* pYield = lstYield.first();
        const double dYield = double(pYield->text(1).toFloat());
        const auto show = [pYield](const QString& strName, double dValue) {
            pYield->setText(0, strName);
            pYield->setText(1, exponentText(dValue));
        };
        CHXSSequenceDataset* pSequence = currentSequence();
        bool bFactor = false;
        const double dFactor = pSequence ? double(pSequence->m_oWPQuantData.QuantificationFactor.toFloat(&bFactor)) : 0.0;
        if (!strSpectrum.contains(QLatin1String("Well Plate"))) {
            if (strSpectrum.contains(QLatin1String("Unknown")))
                show(QStringLiteral("Total fluorescence yield (pmol-[M-\u00B9cm-\u00B9 10\u00B3])"), dYield * 10000.0);
            else
                show(QStringLiteral("Total fluorescence yield (\u00B5 mol M-\u00B9cm-\u00B9)"), dYield * 10.0);
        } else if (bFactor) {
            if (pSequence->m_oWPQuantData.MeasureType == QLatin1String("Cells"))
                show(QStringLiteral("Total fluorescence yield (cells)"), dYield / dFactor);
            else
                show(QStringLiteral("Total fluorescence yield (pmol)"), dYield / (dFactor * kMoleculesPerPicomole));
        } else {
            show(QStringLiteral("Total fluorescence yield (\u00B5 mol M-\u00B9cm-\u00B9)"), dYield * 10.0);
        }
    }

    const QString strTrimmed = strQuantification.trimmed();
    if (nFound < 0 && !strTrimmed.isEmpty() && strTrimmed != QLatin1String("None") && strTrimmed != QLatin1String("Result not found")) {
        const auto tell = [this] {
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                        QStringLiteral("Well Plate Quantification not found in database"), QMessageBox::Ok);
        };
        // Shown again because its sequence was made current, perhaps while a step works (a volume
        // run, a load): the box would stop that step, which did not ask it, and waits for its
        // end. The palette's own run and load tell it at once.
        if (m_bShowingFollowedResult)
            hxtoolkit::runAfterSteps(this, QStringLiteral("fluorescence palette: quantification not found"), tell);
        else
            tell();
    }
    if (auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd()))
        if (pWindow->getIsSequenceWindow())
            pWindow->setCurrentQuantification(strTrimmed.isEmpty() || strTrimmed == QLatin1String("Result not found")
                                                  ? QStringLiteral("None")
                                                  : strQuantification);
}

void CHXSQTOMPalette::setDisplay(bool bRefresh)
{
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    const CWPQuantData& oQuant = pSequence->m_oWPQuantData;
    const bool bDye = oQuant.MeasureType == QLatin1String("Dye molecules");
    const bool bCells = oQuant.MeasureType == QLatin1String("Cells");
    C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    if (pScene) {
        // A colour scale shared by the shown 3D sequences is left as it is.
        if (CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences())
            return;
        pScene->setDisplayPhotonUnit(sourceUnit(oQuant.MeasureType));
    }
    if (CHXSToolInfo* pInfo = pWindow->getToolInfo()) {
        S3DControls* p3D = pInfo->get3DControls();
        QString& strUnit = p3D->get3DVolumeMeasurement()->strPowerUnit;
        if (bDye || bCells)
            strUnit = sourceUnit(oQuant.MeasureType);
        else if (!p3D->m_strCurrentSource.contains(QLatin1String("SourceVoxels")))
            strUnit = QLatin1Char(' ') + sourceUnit(oQuant.MeasureType);
        else if (pScene)
            pScene->setDisplayPhotonUnit(strUnit);
    }
    // The shown values come from the reconstructed ones kept with the window, so that choosing
    // another quantification never compounds.
    C3DVolume* pVolume = pWindow->get3DVolume();
    C3DVolume* pReconstructed = pWindow->getInterpolatedVoxels();
    if (pVolume && pReconstructed && pVolume->isValid() && pReconstructed->isValid()) {
        bool bFactor = false;
        const double dFactor = double(oQuant.QuantificationFactor.toFloat(&bFactor));
        double dDenominator = 1e-7;
        if (bDye)
            dDenominator = bFactor ? dFactor * kMoleculesPerPicomole : 0.0;
        else if (bCells)
            dDenominator = bFactor ? dFactor : 0.0;
        if (dDenominator > 0.0) {
            const size_t nCount = std::min(pVolume->voxels().size(), pReconstructed->voxels().size());
            std::vector<C3DVolume::Voxel> vecShown(nCount);
            float fMin = std::numeric_limits<float>::max(), fMax = std::numeric_limits<float>::lowest();
            for (size_t i = 0; i < nCount; ++i) {
                const C3DVolume::Voxel& oAt = pVolume->voxels()[i];
                C3DVolume::Voxel& oShown = vecShown[i];
                oShown.x = oAt.x;
                oShown.y = oAt.y;
                oShown.z = oAt.z;
                oShown.id = C3DSGNode::getObjectCount();
                oShown.intensity = float(double(pReconstructed->voxels()[i].intensity) / dDenominator);
                fMin = std::min(fMin, oShown.intensity);
                fMax = std::max(fMax, oShown.intensity);
            }
            pVolume->loadVoxelData(pVolume->getVoxelSize(), static_cast<unsigned long>(nCount), vecShown.data(), fMin, fMax);
        }
    }
    if (bRefresh && pScene && pWindow->getCurrentTabName() == QLatin1String("3D View"))
        pWindow->update3DView();
}

void CHXSQTOMPalette::clearQTOM_AnalysisResults()
{
    m_pQTOMResultsLV->clear();
    m_pBTOMResultsLbl->setText(QStringLiteral("QTOM Result:"));
    m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pExportResultsBtn->setEnabled(false);
    m_pShownRecord.reset();
    m_nResultState = 0;
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    refillSavedResults();
}

bool CHXSQTOMPalette::askToSaveExistingResults()
{
    // A sequence that asks before its window closes or its images change has its own result
    // offered; the result shown for another sequence stays as it is.
    if (auto* pAsking = qobject_cast<CHXSSequenceDataset*>(sender()))
        if (pAsking->getSequenceID().compare(m_strSequenceId, Qt::CaseInsensitive) != 0)
            return true;
    return askToSaveExistingResults(false);
}

void CHXSQTOMPalette::askToSaveQTOM_Results(bool bAllowCancel, bool* pbResult)
{
    const bool bResult = askToSaveExistingResults(bAllowCancel);
    if (pbResult)
        *pbResult = bResult;
}

bool CHXSQTOMPalette::holdsUnansweredResult() const
{
    // After No to All to another window's question nothing more is asked and the result stays.
    return m_pQTOMResultsLV->topLevelItemCount() != 0 && m_pShownRecord && m_pResultsTabControl
        && m_pResultsTabControl->getResultModifiedFlag() && !CHXUtilityFns::getNoToAllClicked();
}

bool CHXSQTOMPalette::askToSaveExistingResults(bool bAllowCancel)
{
    if (!holdsUnansweredResult())
        return true;
    const bool bCloseAll = CHXUtilityFns::getCloseAllClicked();
    // The window that Close All or File > Exit is closing is painted before its question; the
    // user's input (File > Exit, the program's close, which would end the program and unload this
    // palette under its own question) is not taken in the middle of the closing.
    if (bCloseAll)
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    const int nThird = bAllowCancel ? int(QMessageBox::Cancel) : bCloseAll ? int(QMessageBox::NoToAll) : 0;
    m_bAcceptSequenceChange = false;
    const int nAnswer = CHXSMessageBox::warning(
        this, CHXUtilityFns::getAppName(),
        QStringLiteral("Save the ") + m_strAnalysisType + QStringLiteral(" results for sequence [%1]?").arg(m_strSequenceId),
        QMessageBox::Yes, QMessageBox::No | QMessageBox::Default, nThird);
    const bool bNo = nAnswer == QMessageBox::No || (nAnswer == QMessageBox::NoToAll && nThird == QMessageBox::NoToAll)
        || (nAnswer != QMessageBox::Yes && !bAllowCancel);
    // Cancel, a closed box and a failed save keep the result, still unsaved: the caller stops
    // and nothing is lost.
    if (nAnswer == QMessageBox::Yes) {
        m_bSavingOnRequest = true;
        const bool bSaved = saveResultsAs(m_pSavedResultsCB->currentText(), true);
        m_bSavingOnRequest = false;
        if (!bSaved) {
            m_bAcceptSequenceChange = true;
            return false;
        }
    } else if (!bNo) {
        m_bAcceptSequenceChange = true;
        CHXSMessageBox::setCancelClicked(true);
        return false;
    }
    if (nAnswer == QMessageBox::NoToAll)
        CHXUtilityFns::setNoToAllClicked(true);
    clearQTOM_AnalysisResults();
    m_bAcceptSequenceChange = true;
    return true;
}
