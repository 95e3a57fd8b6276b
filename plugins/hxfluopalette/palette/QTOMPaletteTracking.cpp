// The palette follows the current sequence: its candidate images in the image list, which of
// them are suggested, the image unit, and the reconstruction parameters.

#include "CHXSQTOMPalette.h"

#include "analysis/QTOMAnalysisRules.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "tomopalette/CHXSWPQuantResultWindow.h"

#include "hximage/CILImage.h"

#include "hxanalysis/preview/AnalysisInterface.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

/// The small shaded picture of the image list's rows.
QIcon imageRowIcon()
{
    // The static is painted on the first call and then shared by the rows, so refilling the list
    // costs no painting. QPixmap and QPainter need a running GUI application, so the first call
    // has to come from the GUI thread.
    static const QIcon oIcon = [] {
        QPixmap oPicture(16, 16);
        oPicture.fill(Qt::transparent);
        QPainter oPainter(&oPicture);
        QLinearGradient oShade(0.0, 2.0, 0.0, 14.0);
        oShade.setColorAt(0.0, QColor(235, 235, 235));
        oShade.setColorAt(1.0, QColor(120, 120, 120));
        oPainter.setPen(QColor(90, 90, 90));
        oPainter.setBrush(oShade);
        oPainter.drawRoundedRect(QRectF(2.5, 2.5, 11.0, 11.0), 2.0, 2.0);
        return QIcon(oPicture);
    }();
    return oIcon;
}

} // namespace

// A dataset that belongs to a sequence is handed to onSequenceChanged. One without a sequence ends
// the following: the open result is offered for saving and the palette has no valid data. Null
// changes nothing.
void CHXSQTOMPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (!pDataset)
        return;
    if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset()) {
        onSequenceChanged(pSequence);
        return;
    }
    // Leaving the sequence asks whether to save the result shown: while a step works, once it
    // has ended.
    const QPointer<CHXSDataset> pLater(pDataset);
    // The lambda starts the whole function over, so the dataset is looked up and tested again when
    // it runs. It holds a QPointer because the dataset may be destroyed while a step still works;
    // the call then does nothing.
    if (followsOnceTheStepsEnd(holdsUnansweredResult(), [this, pLater] {
            if (pLater)
                onDatasetChanged(pLater);
        }))
        return;
    // The question comes first, while m_strSequenceId still names the sequence the result belongs
    // to. Clearing the identifier afterwards makes the next sequence compare as another one in
    // onSequenceChanged, so choosing the same sequence again rebuilds the palette.
    askToSaveExistingResults(false);
    m_bValidData = false;
    m_strSequenceId.clear();
}

// Moves the palette to another sequence. m_strSequenceId keeps naming the previous one until
// updateProperties overwrites it, so whatever concerns the previous sequence, such as saving its
// result and cancelling its preview, has to happen before that call.
void CHXSQTOMPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_bAcceptSequenceChange)
        return;
    // A change that arrives while the analysis is locked is dropped here, not put off; the waiting
    // further down covers just the unanswered result.
    if (!pSequence || isAnalysisLocked())
        return;
    // Identifiers are compared without regard to case. For the sequence already followed, the rest
    // comes down to renewing the pointer and the result state, with no question asked and no list
    // rebuilt.
    const bool bOther = m_strSequenceId.compare(pSequence->getSequenceID(), Qt::CaseInsensitive) != 0;
    // Following another sequence asks whether to save the result shown: while a step works, once
    // it has ended.
    const QPointer<CHXSSequenceDataset> pLater(pSequence);
    if (followsOnceTheStepsEnd(bOther && holdsUnansweredResult(), [this, pLater] {
            if (pLater)
                onSequenceChanged(pLater);
        }))
        return;
    m_pSequenceDataset = pSequence;
    // updateImageSets, reached through updateProperties, empties the results view only when this
    // state is 0, so it has to be reset before that call or the previous sequence's result would
    // stay in the view.
    m_nResultState = 0;
    if (!bOther)
        return;
    askToSaveExistingResults(false);
    // The sequence shown until now keeps no data preview: its Start would run the new sequence.
    if (CHXSAnalysisUserInterface* pPrevious = getUniversalAnalysisInterface(m_strSequenceId))
        pPrevious->onClickCancel();
    updateProperties(pSequence);
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        followDataPreviewTab(pWindow);
        enableReconstruction(true);
        // Runs after updateProperties, which may have emptied the results view and has set
        // m_strSequenceId to the new sequence. If the window's volume already has a result loaded,
        // its names and values go back into the view.
        C3DVolume* pVolume = pWindow->get3DVolume();
        if (pVolume && pVolume->getResultLoadedStatus()) {
            QStringList lstNames, lstValues;
            m_oQTOMAnalysis.getDisplayedResultData(m_strSequenceId, lstNames, lstValues);
            if (!lstNames.isEmpty() && !lstValues.isEmpty()) {
                // The flag is true just while updateResultsView runs and gets its former value
                // back when the block is left, by an exception too.
                const QScopedValueRollback<bool> oFollowed(m_bShowingFollowedResult, true);
                updateResultsView(lstNames, lstValues);
            }
        }
    }
    // A sequence without the property counts as using saturated images. setChecked emits toggled
    // only if the state really changes; onToggleUseSaturationImagesCheckbox then stores the value
    // on this sequence and sets the rows' check marks anew, over the automatic choice made by
    // updateProperties.
    m_pUseSaturationImagesCheckbox->setChecked(pSequence->property("qtomUseSaturatedImages").isValid()
                                                   ? pSequence->property("qtomUseSaturatedImages").toBool()
                                                   : true);
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    // Just the first dataset is asked for a reference image. With one, the unit can be chosen
    // unless the start button's text contains "Reconstruct"; without one, the box stays as
    // updateImageSets left it.
    if (!lstDatasets.isEmpty() && lstDatasets.first() && lstDatasets.first()->isFLRefImagePresent())
        m_pImageTypecbBox->setEnabled(!m_pQTOMStartBtn->text().contains(QLatin1String("Reconstruct")));
}

// Unique connections let the same sequence be announced more than once without its signals
// reaching the palette twice.
void CHXSQTOMPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_oQTOMAnalysis.setSequenceDataset(pSequence);
    connect(pSequence, &CHXSSequenceDataset::updateOnChangeSequence, this, &CHXSQTOMPalette::updateWaveFilterAutoSelection,
            Qt::UniqueConnection);
    // Before its window closes or its images are edited, the sequence asks its analyses to save.
    connect(pSequence, &CHXSSequenceDataset::saveExistingAnalysisResult, this,
            QOverload<>::of(&CHXSQTOMPalette::askToSaveExistingResults), Qt::UniqueConnection);
    QTOMTabWidget->setCurrentIndex(0);
}

// Works in two stages. The removed sequence's filter flag and data preview go in either case; the
// lists, buttons, table and identifier are reset only if it is the sequence the palette follows. A
// null sequence resets just the pointer, the results label and the status hint.
void CHXSQTOMPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    m_pSequenceDataset = nullptr;
    m_pBTOMResultsLbl->setText(m_strAnalysisType + QStringLiteral(" Results: "));
    if (pSequence) {
        QString strRemoved = pSequence->getSequenceID();
        m_oMedianFilterFlags.remove(strRemoved);
        // The sequence's data preview shows its images, which go with it; a sequence opened again
        // under the same identifier gets a preview of its own.
        if (CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(strRemoved)) {
            // The preview is disconnected while it still exists; after the next line there is
            // nothing left to disconnect.
            setConnectionToDataPreview(pInterface, false);
            deleteUniversalAnalysisInterface(strRemoved);
        }
        if (strRemoved.compare(m_strSequenceId, Qt::CaseInsensitive) == 0) {
            m_oQTOMAnalysis.setSequenceDataset(nullptr);
            askToSaveExistingResults(false);
            m_pBTOMResultsLbl->setText(m_strAnalysisType + QStringLiteral(" Results: "));
            m_nResultState = 0;
            m_pShownRecord.reset();
            if (m_pResultsTabControl) {
                m_pResultsTabControl->setResultModifiedFlag(false);
                m_pResultsTabControl->setStatusOfButtons(false, false, false);
            }
            m_pSavedResultsCB->clear();
            m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
            m_pQTOMResultsLV->clear();
            m_pQTOMStartBtn->setEnabled(false);
            m_pPhotonDensityMapsBtn->setEnabled(false);
            m_pExportResultsBtn->setEnabled(false);
            // m_strSequenceId is the key of the cached list, so the entry has to be removed before
            // the identifier is cleared. Left behind, the entry would answer for a sequence opened
            // again under the same identifier.
            m_oImageNameLists.remove(m_strSequenceId);
            m_strSequenceId.clear();
            m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>None</i>&gt;"));
            // The table points at the sequence's datasets, which go with it.
            m_oQTOMAnalysis.m_imageDataMap.clear();
            m_oQTOMAnalysis.reset();
            m_pSeqWavelengthsLV->clear();
            m_bValidData = false;
            disconnect(pSequence, &CHXSSequenceDataset::updateOnChangeSequence, this,
                       &CHXSQTOMPalette::updateWaveFilterAutoSelection);
            // The window is hidden only if it belongs to the removed sequence. The zero timer
            // leaves that to the event loop, after this handler has returned, and the QPointer
            // covers a window destroyed in between.
            if (m_pQuantResultWindow && m_pQuantResultWindow->getParentID().compare(strRemoved, Qt::CaseInsensitive) == 0)
                QTimer::singleShot(0, m_pQuantResultWindow, [w = QPointer<QWidget>(m_pQuantResultWindow)]() {
                    if (w)
                        w->hide();
                });
        }
    }
    cleanupStatusHint();
}

// ---- The image list --------------------------------------------------------------------------

void CHXSQTOMPalette::updateWaveFilterAutoSelection()
{
    // The analysis thread reads the table and the datasets while a run lasts.
    if (isAnalysisLocked())
        return;
    if (m_strSequenceId.isEmpty())
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence || pSequence->isSLASequence() || pSequence->isCTSequence(false)) {
        m_nResultState = 0;
        updateImageSets();
        // The unit is read after updateImageSets because that call may have switched the box, for
        // instance to its first entry when a reference image is lacking. The automatic choice also
        // needs the new rows to be in place.
        autoImageSelection(m_pImageTypecbBox->currentText());
        return;
    }
    m_bValidData = false;
    if (CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId))
        pInterface->onClickCancel();
}

// Rebuilds the image list from the analysis table. Without a sequence under m_strSequenceId it
// returns before touching anything.
void CHXSQTOMPalette::updateImageSets()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    // Check marks are kept by row number, not by image name. With rows 0 and 2 checked, the first
    // and third rows filled below are checked again, whichever images they show.
    QList<int> lstChecked;
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i)
        if (m_pSeqWavelengthsLV->topLevelItem(i)->checkState(0) == Qt::Checked)
            lstChecked << i;
    // The list and the result shown with it are rebuilt: an unsaved result is offered first.
    askToSaveExistingResults(false);
    m_pSeqWavelengthsLV->clear();
    // Signals are blocked so that setting the unit does not run onImageUnitChange, which would
    // cancel the preview and choose among rows that have just been cleared. Index 1 is the
    // efficiency unit, see setQTOMParams.
    m_pImageTypecbBox->blockSignals(true);
    m_pImageTypecbBox->setEnabled(true);
    m_pImageTypecbBox->setCurrentIndex(1);
    m_pImageTypecbBox->blockSignals(false);

    const bool bUsable = (pSequence->isSLASequence() || pSequence->isCTSequence(false)) && pSequence->isFluorescentSequence()
        && pSequence->isTransIlluminationSequence() && !pSequence->isTransIllumOverviewResultSequence();
    // loadSequence is not called for an unusable sequence, and a failed load ends in the same
    // branch: the label reports invalid data, the start button is switched off and the list stays
    // empty.
    if (!bUsable || !m_oQTOMAnalysis.loadSequence(pSequence)) {
        m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>Invalid data to do this analysis</i>&gt;"));
        updateStartButtonStatus(false);
        m_bValidData = false;
    } else {
        // The list keeps its sort order while it is filled.
        m_pSeqWavelengthsLV->setSortingEnabled(false);
        bool bNoReference = false;
        int nRow = 0;
        for (auto it = m_oQTOMAnalysis.m_imageDataMap.cbegin(); it != m_oQTOMAnalysis.m_imageDataMap.cend(); ++it) {
            const ImageData& d = it.value();
            // Entries whose excitation and emission are the same, or that have no dataset, get no
            // row and do not advance nRow. With three entries of which the second is skipped, the
            // rows are 0 and 1. onToggleUseSaturationImagesCheckbox counts with the same test, so
            // the two must change together.
            if (d.m_strExcitation.compare(d.m_strEmission, Qt::CaseInsensitive) == 0 || !d.m_pDataset)
                continue;
            // Efficiency needs a reference image for every listed dataset. The first one found
            // without it sets the unit to index 0 and locks the box for the whole list; the flag
            // saves repeating this for later rows.
            if (!bNoReference && !d.m_pDataset->getCoreImage(static_cast<tag_eimagetype>(9))) {
                bNoReference = true;
                m_pImageTypecbBox->blockSignals(true);
                m_pImageTypecbBox->setEnabled(false);
                m_pImageTypecbBox->setCurrentIndex(0);
                m_pImageTypecbBox->blockSignals(false);
            }
            auto* pItem = new QTreeWidgetItem(m_pSeqWavelengthsLV);
            // This text is also the way back to the table: autoImageSelection and
            // notSuggestedImagesFromDatasets read it as a number and use that as the key.
            pItem->setText(0, QTOMRules::imageSourceName(it.key()));
            pItem->setFlags((pItem->flags() & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable);
            pItem->setIcon(0, imageRowIcon());
            pItem->setText(1, d.m_strExcitation);
            pItem->setText(2, d.m_strEmission);
            // A peak of 30000 with a range of 60 shows 30000 / 60 as "5.00e+02" in column 3 and
            // 100 / 60 as "1.7", after the padding, in column 4. A range of zero is written as
            // zeros, so nothing is divided by it.
            const double dRange = d.m_fDynamicRange;
            pItem->setText(3, dRange != 0.0 ? QString::asprintf("%.2e", double(d.m_fPeak) / dRange) : QStringLiteral("0.00e+00"));
            pItem->setText(4, dRange != 0.0 ? QString::asprintf("   %.1f", 100.0 / dRange) : QStringLiteral("   0.0"));
            pItem->setCheckState(0, lstChecked.contains(nRow) ? Qt::Checked : Qt::Unchecked);
            ++nRow;
        }
        m_pSeqWavelengthsLV->setSortingEnabled(true);
        m_pSeqWavelengthsLV->sortByColumn(0, Qt::AscendingOrder);
        m_pSeqWavelengthsLV->blockSignals(true);
        m_pSeqWavelengthsLV->selectAll();
        m_pSeqWavelengthsLV->blockSignals(false);
        updateStartButtonStatus(true);
        // Separate from the start button, which is already enabled at this point: the sequence may
        // still be judged invalid here, and updateProperties withdraws the validity when the list
        // has one row or none.
        m_bValidData = pSequence->isValidDistinctTransilluminationCounts();
    }
    m_pSeqWavelengthsLV->setRootIsDecorated(true);
    // With another result state the shown result outlives the rebuild of the list, so a caller
    // that wants it gone sets the state to 0 first.
    if (m_nResultState == 0) {
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(false);
        m_pQTOMResultsLV->clear();
        m_pPhotonDensityMapsBtn->setEnabled(false);
        m_pExportResultsBtn->setEnabled(false);
    }
    refillSavedResults();
}

// Lists the row names too dim to be suggested, in the present unit. The answer is cached per
// sequence until onImageUnitChange or the removal of the sequence drops it. For a sequence that is
// neither SLA nor CT the empty answer is not cached.
QStringList CHXSQTOMPalette::notSuggestedImagesFromDatasets(QString& strSequenceId)
{
    if (m_oImageNameLists.contains(strSequenceId))
        return m_oImageNameLists.value(strSequenceId);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceId);
    if (pSequence && !pSequence->isSLASequence() && !pSequence->isCTSequence(false))
        return QStringList();
    QStringList lstNot;
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
        const QString strText = m_pSeqWavelengthsLV->topLevelItem(i)->text(0);
        bool bOk = false;
        const int nKey = strText.toInt(&bOk, 10);
        // A key that is not in the table yields a default ImageData, and a name that is no number
        // yields key 0, so both the parse flag and the dataset are tested before use.
        const ImageData d = m_oQTOMAnalysis.m_imageDataMap.value(nKey);
        if (!bOk || !d.m_pDataset) {
            lstNot << strText;
            continue;
        }
        CILImage oCounts;
        // The limit counts only if the image could be had, which a return of 0 tells: a maximum of
        // 499.9 leaves the image out, 500 keeps it. After a failed call the reference test below
        // still decides.
        if (d.m_pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(0), &oCounts, QStringLiteral("QTOM")) == 0
            && oCounts.getMax() < 500.0f) {
            lstNot << strText;
            continue;
        }
        // Efficiency divides by the reference: a dim reference is left out also when the counts
        // are bright (or could not be had).
        if (m_pImageTypecbBox->currentIndex() == 1)
            if (CILImage* pReference = d.m_pDataset->getCoreImage(static_cast<tag_eimagetype>(9)))
                if (int(pReference->Max()) <= 499)
                    lstNot << strText;
    }
    m_oImageNameLists.insert(strSequenceId, lstNot);
    return lstNot;
}

// Hands autoSelectImages two tests on a row's name: whether it is a plain number, and whether its
// image is unsuitable, that is, without a dataset or saturated.
void CHXSQTOMPalette::autoImageSelection(const QString& strUnit)
{
    const auto dataset = [this](const QString& strName) {
        return m_oQTOMAnalysis.m_imageDataMap.value(strName.toInt()).m_pDataset;
    };
    autoSelectImages(
        m_pSeqWavelengthsLV,
        [](const QString& strName) {
            bool bOk = false;
            strName.toInt(&bOk, 10);
            return bOk;
        },
        [&](const QString& strName) {
            // Saturation of the luminescent image counts in every unit. Saturation of the
            // transmission image counts only if the unit's name contains "NTF", since the other
            // unit does not divide by the reference.
            const CHXSDataset* pDataset = dataset(strName);
            return !pDataset || pDataset->isLuminescentImageSaturated()
                || (strUnit.contains(QLatin1String("NTF")) && pDataset->isTransmissionImageSaturated());
        });
}

void CHXSQTOMPalette::onImageUnitChange(const QString& strUnit)
{
    // The analysis thread reads the table and the datasets while a run lasts.
    if (isAnalysisLocked())
        return;
    if (CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId))
        pInterface->onClickCancel();
    // The cached list depends on the unit, because dim references are left out only for
    // efficiency. It is dropped here so that the next request works it out for the new unit.
    m_oImageNameLists.remove(m_strSequenceId);
    autoImageSelection(strUnit);
}

void CHXSQTOMPalette::onToggleUseSaturationImagesCheckbox(bool bChecked)
{
    // The analysis thread reads the table and the datasets while a run lasts.
    if (isAnalysisLocked())
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    // Kept as a property of the sequence itself, so onSequenceChanged can restore the choice when
    // the palette comes back to it.
    pSequence->setProperty("qtomUseSaturatedImages", bChecked);
    // nRow pairs the table's entries with the list's rows by counting, so it relies on the rows
    // standing in the table's order and on the skip test being the one updateImageSets uses.
    int nRow = 0;
    for (const ImageData& d : m_oQTOMAnalysis.m_imageDataMap) {
        if (d.m_strExcitation.compare(d.m_strEmission, Qt::CaseInsensitive) == 0 || !d.m_pDataset)
            continue;
        if (QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(nRow)) {
            const bool bSaturated = d.m_pDataset->isTransmissionImageSaturated() || d.m_pDataset->isLuminescentImageSaturated();
            // Checking the box ticks each listed row; unchecking it leaves out rows with a
            // saturated image of either kind, whatever the unit, and ticks the others. Marks the
            // user set by hand are overwritten.
            pItem->setCheckState(0, bChecked || !bSaturated ? Qt::Checked : Qt::Unchecked);
        }
        ++nRow;
    }
}

// ---- Parameters ------------------------------------------------------------------------------

void CHXSQTOMPalette::initOptProps()
{
    // Has to come first: the shared setup fills the controls, and the lines below replace its
    // tissue entries and add to its source list.
    initOptPropsControls(m_pOptHandler, m_pPropertiesPlot, m_pPlotDisplayFrame, m_pTissuePropsCB, m_pSourceModelCB,
                         m_pRefractiveIndexTxt, m_pPlotCB, QTOM, m_lstTissueProps);
    // The fluorescence reconstruction offers the two tissue choices the optics reader knows.
    m_pTissuePropsCB->blockSignals(true);
    m_pTissuePropsCB->clear();
    m_pTissuePropsCB->addItems({QStringLiteral("Mouse Tissue"), QStringLiteral("DHK-2/DQW-2")});
    m_pTissuePropsCB->blockSignals(false);
    // An unknown fluorophore weighs every band alike; the list offers it when the library lacks
    // it. Without the library (no emission spectrum at all) no source is made up: the list shows
    // "<< Database not found >>" first and the source label says N/A.
    const QString strNotFound = QStringLiteral("<< Database not found >>");
    if (CHXDatabase::getLIBEmissionSourceList().isEmpty()) {
        m_pSourceModelCB->blockSignals(true);
        if (m_pSourceModelCB->findText(strNotFound) < 0)
            m_pSourceModelCB->insertItem(0, strNotFound);
        m_pSourceModelCB->setCurrentIndex(m_pSourceModelCB->findText(strNotFound));
        m_pSourceModelCB->blockSignals(false);
    } else {
        if (m_pSourceModelCB->findText(QStringLiteral("Unknown")) < 0)
            m_pSourceModelCB->insertItem(0, QStringLiteral("Unknown"));
        m_pSourceModelCB->setCurrentIndex(m_pSourceModelCB->findText(QStringLiteral("Unknown")));
    }
    // Filled before textChanged is connected, so the default does not pass through validateInputs.
    // Text already in the field is kept.
    if (m_pRefractiveIndexTxt->text().isEmpty())
        m_pRefractiveIndexTxt->setText(QStringLiteral("1.4"));
    connect(m_pTissuePropsCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CHXSQTOMPalette::onSelChangeOptProps,
            Qt::UniqueConnection);
    connect(m_pRefractiveIndexTxt, &QLineEdit::textChanged, this, &CHXSQTOMPalette::onIndexOfRefractionTextChange,
            Qt::UniqueConnection);
    // The box reports an index but onImageUnitChange wants the entry's text, hence the lambda.
    // Qt::UniqueConnection does not work with lambdas, so this line relies on initOptProps running
    // once per palette.
    connect(m_pImageTypecbBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int nIndex) { onImageUnitChange(m_pImageTypecbBox->itemText(nIndex)); });
    connect(m_pUseSaturationImagesCheckbox, &QCheckBox::toggled, this, &CHXSQTOMPalette::onToggleUseSaturationImagesCheckbox,
            Qt::UniqueConnection);
    // The tissue list was refilled with its signals blocked, so the labels are brought up to date
    // by hand.
    onSelChangeOptProps();
}

void CHXSQTOMPalette::onSelChangeOptProps()
{
    const QString strSource = m_pSourceModelCB->currentText();
    const QString strTissue = m_pTissuePropsCB->currentText();
    m_plblSourceType->setText(strSource.isEmpty() || strSource.contains(QLatin1String("Database not found"), Qt::CaseInsensitive)
                                  ? QStringLiteral("Source: N/A")
                                  : QStringLiteral("Source: <i>%1</i>").arg(strSource));
    m_plblTissueType->setText(strTissue.isEmpty() || strTissue.contains(QLatin1String("Database not found"), Qt::CaseInsensitive)
                                  ? QStringLiteral("Tissue: N/A")
                                  : QStringLiteral("Tissue: <i>%1</i>").arg(strTissue));
}

void CHXSQTOMPalette::onIndexOfRefractionTextChange(const QString& /*strText*/)
{
    // textChanged comes with every edit, so the check runs while the user is still typing:
    // emptying the field reads as 0 and puts 1.4 back at once.
    validateInputs();
}

// Fills in fixed defaults; no stored preference is read. Data type 1 is the radiance unit in
// setQTOMParams. A null pointer is accepted, and the answer is true either way.
bool CHXSQTOMPalette::getParamsFromUserPreferences(ParamsTabData* pParams)
{
    if (pParams) {
        pParams->m_fIndexOfRefraction = 1.4f;
        pParams->m_bMedianFilter = true;
        pParams->m_nDataType = 1;
    }
    return true;
}

bool CHXSQTOMPalette::validateInputs()
{
    const float x = m_pRefractiveIndexTxt->text().toFloat();
    // Accepts 1.0 to 2.0, with a small tolerance at the upper end for rounding. Text that is no
    // number reads as 0 and fails, and NaN fails because its comparisons are false.
    const bool bValid = (x - 1.0f) >= 0.0f && (x - 2.0f) <= 0.00001f;
    if (!bValid) {
        postLogEntry(QStringLiteral("Internal medium index of refraction value is wrong, using default."), 2);
        ParamsTabData oDefaults;
        getParamsFromUserPreferences(&oDefaults);
        m_pRefractiveIndexTxt->blockSignals(true);
        m_pRefractiveIndexTxt->setText(QStringLiteral("%1").arg(double(oDefaults.m_fIndexOfRefraction), 0, 'g'));
        m_pRefractiveIndexTxt->blockSignals(false);
    }
    // The result tells about the text as it was found. After a bad entry the field already holds
    // 1.4, yet the answer is false, so getQTOMParams fails once and succeeds when called again.
    return bValid;
}

bool CHXSQTOMPalette::getQTOMParams(ParamsTabData& oParams)
{
    if (!validateInputs())
        return false;
    // The reverse of setQTOMParams: index 0 gives type 1, radiance, and other indexes give type 3,
    // efficiency. The median filter flag is not written, so the caller's value stands, and after a
    // failed check oParams is untouched.
    oParams.m_nDataType = m_pImageTypecbBox->currentIndex() == 0 ? 1 : 3;
    oParams.m_fIndexOfRefraction = m_pRefractiveIndexTxt->text().toFloat();
    return true;
}

// Brings the unit box, the solver's image type and the map button's texts into line with the data
// type; a value other than 3 counts as radiance. The box's signals are not blocked, so a real
// change of index also runs onImageUnitChange. The solver may be null.
void CHXSQTOMPalette::setQTOMParams(ParamsTabData& oParams)
{
    ReconstructionBase* pSolver = m_oQTOMAnalysis.m_p3DRecon;
    if (oParams.m_nDataType == 3) {
        m_pImageTypecbBox->setCurrentIndex(1);
        if (pSolver)
            pSolver->setMappingImageType(HXS_UNIT_EFFICIENCY);
        m_pPhotonDensityMapsBtn->setText(tr("NTF Efficiency Maps"));
        m_pPhotonDensityMapsBtn->setToolTip(tr("Show NTF Efficiency Map."));
    } else {
        m_pImageTypecbBox->setCurrentIndex(0);
        if (pSolver)
            pSolver->setMappingImageType(HXS_UNIT_RADIANCE);
        m_pPhotonDensityMapsBtn->setText(tr("Photon Density Maps"));
        m_pPhotonDensityMapsBtn->setToolTip(tr("Show Photon Density Map."));
    }
    m_pRefractiveIndexTxt->blockSignals(true);
    m_pRefractiveIndexTxt->setText(QString::number(double(oParams.m_fIndexOfRefraction), 'g', 6));
    m_pRefractiveIndexTxt->blockSignals(false);
}

// Three cases: without a preference store the fixed parameters are set; without a section for the
// optical properties the handler gets mouse tissue and index 1.4; otherwise the stored values are
// used. Without an optics handler nothing happens.
void CHXSQTOMPalette::updateUserPreferences()
{
    if (!m_pOptHandler)
        return;
    CPLSettingsFileWrapper* pPreferences = CHXPreference::getPreferences();
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pPreferences) {
        ParamsTabData oDefaults;
        getParamsFromUserPreferences(&oDefaults);
        setQTOMParams(oDefaults);
    } else {
        pPreferences->setSectionNameTag(PLConstants::USER_PREFERENCE_SETTINGS_OPT_PROPS_SECTIONS);
        CPLSection* pSection = nullptr;
        if (!pUser || pUser->getCustomSettingsSection(PLConstants::USER_PREFERENCE_SETTINGS_OPT_PROPS_SECTIONS, &pSection) != HXS_NO_PROBLEM
            || !pSection) {
            SOpticalPropsTabData oData;
            oData.m_strTissueName = QStringLiteral("Mouse Tissue");
            oData.m_strSourceName = QStringLiteral("Unknown");
            oData.m_strPlotName = PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY;
            m_pOptHandler->setOptPropsData(&oData);
            m_pOptHandler->setIndexOfRefraction(1.4f);
        } else {
            QString strTissue, strSpectrum;
            // Both keys must be present, or the handler keeps what it had. The stored spectrum
            // does not become the source, which is set to "Unknown" below.
            if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY, &strTissue) == HXS_NO_PROBLEM
                && pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY, &strSpectrum) == HXS_NO_PROBLEM) {
                QString strPlot;
                if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_OPT_PLOT_SECTIONS, &strPlot) != HXS_NO_PROBLEM)
                    strPlot.clear();
                // A spectrum named as the plot shows the tissue's curves.
                if (strPlot.compare(PLConstants::USER_PREFERENCE_SETTINGS_BIOLUMIN_SPECTRUM_KEY, Qt::CaseInsensitive) == 0
                    || strPlot.compare(PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY, Qt::CaseInsensitive) == 0)
                    strPlot = PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY;
                updateComboWidget(m_pPlotCB, strPlot);
                SOpticalPropsTabData oData;
                oData.m_strTissueName = strTissue;
                oData.m_strSourceName = QStringLiteral("Unknown");
                oData.m_strPlotName = strPlot;
                m_pOptHandler->setOptPropsData(&oData);
                // The index follows the stored tissue through the database, unlike the fixed 1.4
                // used when no section exists.
                m_pOptHandler->setIndexOfRefraction(CHXDatabase::getIndexOfRefraction(strTissue));
            }
        }
    }
    // Comes after the preferences, so the sequence's own values are applied on top of them. The
    // closing check then covers whichever index is left in the field.
    if (CHXSSequenceDataset* pSequence = currentSequence())
        m_pOptHandler->updateWithClickInfoValues(pSequence);
    validateInputs();
}

void CHXSQTOMPalette::onRestoreDefaults()
{
    updateUserPreferences();
}

void CHXSQTOMPalette::onActiveUserChange()
{
    updateUserPreferences();
}

void CHXSQTOMPalette::advanced_mode_options(bool bAdvanced)
{
    m_pPlotCB->setEnabled(bAdvanced);
    // The plot returns to its first entry in both modes. updateProperties therefore calls this
    // before updateUserPreferences, which may choose the stored plot afterwards.
    m_pPlotCB->setCurrentIndex(0);
    if (bAdvanced) {
        const QString strSource = m_pSourceModelCB->currentText();
        m_plblSourceType->setText(strSource.contains(QLatin1String("Database not found"), Qt::CaseInsensitive)
                                      ? QStringLiteral("Source: N/A")
                                      : QStringLiteral("Source: <i>%1</i>").arg(strSource));
        return;
    }
    // Without the advanced option the fluorophore is not chosen: every band weighs alike.
    const int nUnknown = m_pSourceModelCB->findText(QStringLiteral("Unknown"), Qt::MatchExactly);
    if (nUnknown < 0)
        return;
    m_pSourceModelCB->setCurrentIndex(nUnknown);
    m_plblSourceType->setText(QStringLiteral("Source: <i>%1</i>").arg(m_pSourceModelCB->itemText(nUnknown)));
}

bool CHXSQTOMPalette::getOpticalProps(SOpticalPropsTabData* pData)
{
    if (!pData)
        return false;
    pData->m_nTissueIndex = m_pTissuePropsCB->currentIndex();
    pData->m_nSourceIndex = m_pSourceModelCB->currentIndex();
    pData->m_nPlotIndex = m_pPlotCB->currentIndex();
    pData->m_strTissueName = m_pTissuePropsCB->currentText();
    // The source name carries the suffix "Em", so "Unknown" is passed on as "UnknownEm"; the
    // tissue and plot names go out as shown in their lists.
    pData->m_strSourceName = m_pSourceModelCB->currentText() + QStringLiteral("Em");
    pData->m_strPlotName = m_pPlotCB->currentText();
    return true;
}

void CHXSQTOMPalette::updateProperties(CHXSSequenceDataset* pSequence)
{
    if (pSequence && pSequence->getSequenceID().compare(m_strSequenceId, Qt::CaseInsensitive) != 0) {
        m_oQTOMAnalysis.m_imageDataMap.clear();
        m_oQTOMAnalysis.setSequenceDataset(pSequence);
        // Set before the calls below, because updateWaveFilterAutoSelection and updateImageSets
        // find their sequence through this identifier.
        m_strSequenceId = pSequence->getSequenceID();
        m_pSequenceLabel->setText(QStringLiteral("Sequence: <i>%1</i>").arg(m_strSequenceId));
        // The user's advanced option is read again for every new sequence.
        CPLSection* pGeneral = nullptr;
        CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
        // Without a user or this section the former setting stays. With the section, anything but
        // "Yes", in either case of letters, and also a missing entry, switches the advanced option
        // off.
        if (pUser && pUser->getCustomSettingsSection(QStringLiteral("General User Setting"), &pGeneral) == HXS_NO_PROBLEM && pGeneral) {
            QString strValue;
            m_bAdvancedOption = pGeneral->getValue(QStringLiteral("Advanced Option"), &strValue) == HXS_NO_PROBLEM
                && strValue.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        }
        m_pBTOMResultsLbl->setText(QStringLiteral("QTOM Result:"));
        onSelChangeOptProps();
        advanced_mode_options(m_bAdvancedOption);
        updateUserPreferences();
        updateWaveFilterAutoSelection();
    }
    // Outside the block above, so it holds for an unchanged sequence too. One image or none is not
    // enough for an analysis, whatever updateImageSets decided.
    if (m_pSeqWavelengthsLV->topLevelItemCount() <= 1)
        m_bValidData = false;
}

// ---- Dynamic range edits and multi-view rows -------------------------------------------------

void CHXSQTOMPalette::setDynamicRangeEditable(QTreeWidgetItem* pItem, int nColumn)
{
    // Passes a parent row's check mark on to those children that bear its name, in multi-view
    // sequences. Only column 0 holds the mark. A child without children of its own ends at the
    // childCount test, should its change lead back here.
    if (!pItem || nColumn != 0)
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence || !pSequence->isMultiViewSequence() || pItem->childCount() == 0)
        return;
    for (int i = 0; i < pItem->childCount(); ++i)
        if (QTreeWidgetItem* pChild = pItem->child(i))
            if (pChild->text(0) == pItem->text(0))
                pChild->setCheckState(0, pItem->checkState(0));
}

void CHXSQTOMPalette::onDynamicRangeChanged(QTreeWidgetItem* pItem, int nColumn, const QString& strText)
{
    if (!pItem || nColumn != 1)
        return;
    bool bRead = false;
    const double dValue = strText.toDouble(&bRead);
    // The upper limit when the text is no number or the sequence's window gives no maximum.
    // Otherwise the window's maximum is rounded down: 4095.7 allows values up to 4095.
    double dMax = 3000.0;
    if (bRead) {
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
        CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
        float fMin = 0.0f, fMax = 0.0f, fGrayMin = 0.0f, fGrayMax = 0.0f;
        if (pWindow && pWindow->getAggregateMinMax(&fMin, &fMax, true, &fGrayMin, &fGrayMax) == HXS_NO_PROBLEM)
            dMax = double(fMax);
    }
    dMax = std::floor(dMax);
    const double dChecked = bRead ? dValue : 0.0;
    // With a limit of 4095, "12.34" is accepted and rewritten as "12.3".
    if (bRead && dChecked >= 1.0 && dChecked <= dMax) {
        pItem->setText(1, QString::number(dChecked, 'f', 1));
        setStatusHint(QString());
    } else if (dChecked < 1.0 || dChecked > dMax) {
        pItem->setText(1, strText.section(QLatin1Char('?'), 0, 0) + QStringLiteral("???"));
        setStatusHint(QStringLiteral("Invalid dynamic range value entered, should be between 1.0 - ")
                      + QString::number(dMax, 'f', 1));
    } else {
        pItem->setText(1, QStringLiteral("???"));
        setStatusHint(QStringLiteral("Invalid dynamic range value entered."));
    }
}
