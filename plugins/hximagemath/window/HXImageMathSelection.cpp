// The image math window: choosing A and B, the photograph sources, refilling the lists after a
// sequence change, the three view cells with their labels, and the colour ranges.

#include "window/CHXSImageMathWnd.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILPalette.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>

namespace {

// The clamp to 0..3 keeps the table index in range: an enum value of 7 gives entry 3 and a
// negative one gives entry 0.
QString calibrationText(tag_edisplayunit eUnit)
{
    const int nUnit = std::clamp(static_cast<int>(eUnit), 0, 3);
    return PLConstants::strIntensityCalibrationValues[nUnit];
}

} // namespace

// A missing selection in either list returns with nothing changed. Otherwise both texts must pass
// isAssociatedClick() before the datasets are fetched, and a pair that fails goes to
// showInvalidPair().
void CHXSImageMathWnd::onSelectClickNumberFromList()
{
    if (m_pListBoxA->currentRow() < 0 || m_pListBoxB->currentRow() < 0 || !m_pListBoxA->currentItem()
        || !m_pListBoxB->currentItem())
        return;
    QString strA = m_pListBoxA->currentItem()->text();
    QString strB = m_pListBoxB->currentItem()->text();
    bool bLoaded = false;
    if (m_pSequence && m_pSequence->isAssociatedClick(strA, &bLoaded) && m_pSequence->isAssociatedClick(strB, &bLoaded)) {
        m_pDisplayBtn->setEnabled(true);
        m_pDatasetA = m_pSequence->getDataset(strA);
        m_pDatasetB = m_pSequence->getDataset(strB);
        if (!m_pDatasetA || !m_pDatasetB)
            return;
        // The photograph choices come first, so the recalculation runs with controls that already
        // describe the new pair.
        updatePhotoSelection();
        calculateResultForChange();
        return;
    }
    showInvalidPair();
}

void CHXSImageMathWnd::updatePhotoSelection()
{
    if (!m_pListBoxA->currentItem() || !m_pListBoxB->currentItem())
        return;
    const bool bHasA = getImageTypeFromClickNumber(m_pListBoxA->currentItem()->text(), HXS_IMAGE_PHOTOGRAPHIC);
    const bool bHasB = getImageTypeFromClickNumber(m_pListBoxB->currentItem()->text(), HXS_IMAGE_PHOTOGRAPHIC);
    // With no photograph on either side the combo box is disabled but not cleared, so its text
    // says nothing about the current pair while it is disabled.
    if (!bHasA && !bHasB) {
        m_pWithPhotoChkBox->setEnabled(false);
        m_pPhotoFromCB->setEnabled(false);
        return;
    }
    m_pWithPhotoChkBox->setEnabled(true);
    m_pPhotoFromCB->setEnabled(true);
    // The first entry added to an empty combo box becomes current, so A is preselected when both
    // datasets have a photograph, and B when B alone has one.
    m_pPhotoFromCB->clear();
    if (bHasA)
        m_pPhotoFromCB->addItem(QStringLiteral("A"));
    if (bHasB)
        m_pPhotoFromCB->addItem(QStringLiteral("B"));
}

// A missing sequence, dataset or image list counts as "not present", so callers need no null
// checks of their own.
bool CHXSImageMathWnd::getImageTypeFromClickNumber(QString strClickNumber, tag_eimagetype eType)
{
    CHXSDataset* pDataset = m_pSequence ? m_pSequence->getDataset(strClickNumber) : nullptr;
    return pDataset && pDataset->getImageList() && pDataset->getImageList()->isPresent(eType, false);
}

// Rebuilds both lists from the sequence while keeping the user's choice where possible. An empty
// list ends the call, so the first fill has to happen elsewhere.
void CHXSImageMathWnd::updateImageMathWindow()
{
    if (!isVisible() || m_pListBoxA->count() == 0 || m_pListBoxB->count() == 0 || !m_pSequence)
        return;
    // Row and text are copied now because clear() deletes the list items.
    const int nRowA = m_pListBoxA->currentRow();
    const int nRowB = m_pListBoxB->currentRow();
    const QString strA = m_pListBoxA->currentItem() ? m_pListBoxA->currentItem()->text() : QString();
    const QString strB = m_pListBoxB->currentItem() ? m_pListBoxB->currentItem()->text() : QString();
    QStringList lstClickNumbers;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (pDataset)
            lstClickNumbers << pDataset->getClickNumber();
    }
    m_pListBoxA->clear();
    m_pListBoxB->clear();
    m_pListBoxA->addItems(lstClickNumbers);
    m_pListBoxB->addItems(lstClickNumbers);
    // The old click number is looked up first, since rows may have shifted. If it is gone, the old
    // row is used, capped at the last one: row 4 in a list that shrank to 3 entries becomes row 2.
    // An old row of -1 stays -1, which means no selection.
    for (const auto& oList : {qMakePair(m_pListBoxA, qMakePair(nRowA, strA)), qMakePair(m_pListBoxB, qMakePair(nRowB, strB))}) {
        QListWidget* pList = oList.first;
        const QList<QListWidgetItem*> lstFound = pList->findItems(oList.second.second, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!oList.second.second.isEmpty() && !lstFound.isEmpty())
            pList->setCurrentItem(lstFound.first());
        else
            pList->setCurrentRow(std::min(oList.second.first, pList->count() - 1));
    }
}

// Recomputes labels, cell geometry and images from the view's current thumbnail size. The colour
// range methods call it before refreshImages(), which merely schedules the repaint.
void CHXSImageMathWnd::doSettings()
{
    if (!m_pImageView)
        return;
    m_pImageView->m_bDrawTextTags = true;
    // The text depends on both image and dataset: if either is null, the cell is labelled as
    // having no luminescent image. Efficiency from a trans-fluorescent dataset has its own label,
    // and other units use the display table with a clamped index.
    const auto unitLabel = [](CILImage* pImage, CHXSDataset* pDataset) {
        if (!pImage || !pDataset)
            return tr("(No luminescent image)");
        if (pDataset->getUnit() == HXS_UNIT_EFFICIENCY && pDataset->isTransFluorescentDataset())
            return tr("NTF Efficiency");
        return HXSGlobalConstants::g_strDisplayUnit[std::clamp(static_cast<int>(pDataset->getUnit()), 0, 3)];
    };
    // value() returns null for an index past the end, so a short image list is fine here.
    // calculateSize() has to follow each text change because place() below reads the tag's width
    // and height.
    m_pImageATextTag->m_lstLines = QStringList{unitLabel(m_lstImages.value(0), m_pDatasetA)};
    m_pImageATextTag->calculateSize();
    m_pImageBTextTag->m_lstLines = QStringList{unitLabel(m_lstImages.value(1), m_pDatasetB)};
    m_pImageBTextTag->calculateSize();

    const double dX0 = m_pImageView->imageOriginX();
    const double dY0 = m_pImageView->imageOriginY();
    const int w = m_pImageView->thumbnailWidth();
    const int h = m_pImageView->thumbnailHeight();
    // The margin is a tenth of the thumbnail height and is added on both sides: a 200 by 200
    // thumbnail gets a margin of 20 and a cell of 240 by 240.
    const int m = static_cast<int>(0.1 * h);
    m_pImageView->setCellMargin(m);
    m_pImageView->setCellSize(w + 2 * m, h + 2 * m);
    placeColorbars();
    const int cw = w + 2 * m;
    // Tag sizes are converted to object units before they are mixed with positions. Horizontally
    // the tag is centred in the cell: a cell 240 wide and a tag 60 wide give an offset of 90.
    // Vertically dY is the tag's top, or the top of the thumbnail area it is centred in.
    const auto place = [&](CHXSTextTag* pTag, double dY, bool bCentreInCell) {
        double dW = 0.0, dH = 0.0;
        m_pImageView->convertWindowToObjectSize(pTag->m_nWidth, pTag->m_nHeight, dW, dH);
        pTag->showBorder(false);
        pTag->m_bVisible = true;
        pTag->m_dX = dX0 + (cw - dW) / 2.0;
        pTag->m_dY = bCentreInCell ? dY + (h - dH) / 2.0 : dY;
    };
    // With h = 200 and m = 20, the first image spans 20 to 220 below dY0 and its label starts at
    // 221. The second cell begins at 240, its image ends at 460 and its label starts at 461.
    place(m_pImageATextTag, dY0 + h + m + 1, false);
    place(m_pImageBTextTag, dY0 + 2 * h + 3 * m + 1, false);
    // The messages take the place of a result image: 2h + 5m is the top of the third image (500 in
    // the same example), and the text is centred over the height h from there.
    if (m_bCannotCombine) {
        m_pResultTextTag->m_lstLines = m_lstMessages;
        m_pResultTextTag->calculateSize();
        place(m_pResultTextTag, dY0 + 2 * h + 5 * m, true);
    }
    for (int i = 0; i < 3; ++i)
        m_pImageView->setImageAt(m_lstImages.value(i), false, i, QString(), 0);
}

void CHXSImageMathWnd::refreshImages()
{
    if (m_pImageView && isVisible())
        m_pImageView->update();
}

// Finds display limits for one image, which must not be null. bFull enables the special handling
// of radiant efficiency and efficiency; without it those units keep a factor of 1 and go to
// HX_LuminImageMinMax(). The outputs are meaningful only when the status is HXS_NO_PROBLEM.
ESTATUS CHXSImageMathWnd::automaticRange(CILImage* pImage, CHXSDataset* pDataset, const QString& strUnit, bool bFull,
                                         double* pdMin, double* pdMax)
{
    const QString strRadiance = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANCE];
    const QString strRadiantEfficiency = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANT_EFFICIENCY];
    const QString strEfficiency = PLConstants::strIntensityCalibrationValues[HXS_UNIT_EFFICIENCY];
    double dFactor = 1.0;
    if (pDataset && strUnit.compare(strRadiance, Qt::CaseInsensitive) == 0) {
        dFactor = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset,
                                                       PLConstants::strIntensityCalibrationValues[HXS_UNIT_COUNTS], strRadiance);
    } else if (bFull && pDataset && strUnit.compare(strRadiantEfficiency, Qt::CaseInsensitive) == 0) {
        dFactor = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset,
                                                       PLConstants::strIntensityCalibrationValues[HXS_UNIT_COUNTS], strRadiance);
        // Radiant efficiency is the radiance factor divided by illumination power, so a power of
        // 50 divides it by 50. A power of zero or less divides by 1, which avoids a division by
        // zero.
        const double dPower = pDataset->getBottomIlluminationPower();
        dFactor /= dPower > 0.0 ? dPower : 1.0;
    }
    if (bFull && pDataset && strUnit.compare(strEfficiency, Qt::CaseInsensitive) == 0
        && pDataset->hasTransIlluminationSource()) {
        // The conversion to double is done on a copy, so the displayed image keeps its pixel type.
        // Zero and negative pixels are left out of the limits.
        CILImage oCopy(*pImage);
        oCopy.ChangeType(HXS_DT_DOUBLE);
        double dMin = 1e10, dMax = 0.0;
        const auto* pPixels = static_cast<const double*>(oCopy.get_data());
        const long nCount = oCopy.getWidth() * oCopy.getHeight();
        for (long i = 0; pPixels && i < nCount; ++i) {
            if (pPixels[i] > 0.0) {
                dMin = std::min(dMin, pPixels[i]);
                dMax = std::max(dMax, pPixels[i]);
            }
        }
        *pdMin = dMin;
        *pdMax = dMax;
        return HXS_NO_PROBLEM;
    }
    return HX_LuminImageMinMax(pImage, pdMin, pdMax, strUnit, dFactor, 65000.0, 25000);
}

// Gives A and B one common range, so that the same colour stands for the same value in both cells
// and on their shared colour bar.
void CHXSImageMathWnd::onChangeColorRangeAB()
{
    double dMin = 0.0, dMax = 0.0;
    CILImage* pA = m_lstImages.value(0);
    CILImage* pB = m_lstImages.value(1);
    if (m_pFullABRadioBtn->isChecked()) {
        if (pA && pB) {
            dMin = std::min(pA->getMin(), pB->getMin());
            dMax = std::max(pA->getMax(), pB->getMax());
        } else if (pA || pB) {
            dMin = (pA ? pA : pB)->getMin();
            dMax = (pA ? pA : pB)->getMax();
        }
    } else if (m_pAutoABRadioBtn->isChecked()) {
        const auto unitOf = [](CHXSDataset* pDataset) {
            return calibrationText(pDataset ? pDataset->getUnit() : HXS_UNIT_COUNTS);
        };
        // A lone image is ranged with bFull off, a pair with bFull on. A failed calculation
        // returns before any palette is touched, so the previous colours stay.
        if (pA && !pB) {
            if (automaticRange(pA, m_pDatasetA, unitOf(m_pDatasetA), false, &dMin, &dMax) != HXS_NO_PROBLEM)
                return;
        } else if (pB && !pA) {
            if (automaticRange(pB, m_pDatasetB, unitOf(m_pDatasetB), false, &dMin, &dMax) != HXS_NO_PROBLEM)
                return;
        } else if (pA && pB) {
            double dMinB = 0.0, dMaxB = 0.0;
            if (automaticRange(pA, m_pDatasetA, unitOf(m_pDatasetA), true, &dMin, &dMax) != HXS_NO_PROBLEM)
                return;
            if (automaticRange(pB, m_pDatasetB, unitOf(m_pDatasetB), true, &dMinB, &dMaxB) != HXS_NO_PROBLEM)
                return;
            // The union covers both images: 100 to 5000 and 40 to 3000 give 40 to 5000.
            dMin = std::min(dMin, dMinB);
            dMax = std::max(dMax, dMaxB);
        }
    }
    // Colour table, reversal and log scale come from the sequence, so without one the palettes
    // stay as they are.
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    const auto eTable = static_cast<HXS_COLORTABLE_TYPES>(pAdjust->nColorTable);
    for (CILImage* pImage : {pA, pB}) {
        if (!pImage)
            continue;
        // Starting from a copy of the image's own palette keeps settings that are not overwritten
        // below; setPalette() then hands the changed copy back.
        CILPalette oPalette = pImage->getPalette() ? *pImage->getPalette() : CILPalette();
        oPalette.SetColorTable(eTable, dMin, dMax, pAdjust->bReverse ? 1 : 0, 0);
        oPalette.setLogScale(pAdjust->bLogScale ? 1 : 0);
        if (pImage == pB)
            oPalette.setReversed(pAdjust->bReverse ? 1 : 0);
        pImage->setPalette(oPalette);
    }
    m_pABColorbar->pPalette->SetColorTable(eTable, dMin, dMax, pAdjust->bReverse ? 1 : 0, 0);
    // Clearing m_bRefreshOnColorRange lets a caller update the palettes without a redraw.
    if (m_pImageView && m_bRefreshOnColorRange) {
        doSettings();
        refreshImages();
    }
}

// Ranges the result separately from A and B. The unit is the sequence's active one, while dataset
// A supplies the calibration data.
void CHXSImageMathWnd::onChangeColorRangeResult()
{
    double dMin = 0.0, dMax = 0.0;
    CILImage* pResult = m_lstImages.value(2);
    const QString strUnit = calibrationText(m_pSequence ? m_pSequence->getActiveUnit() : HXS_UNIT_COUNTS);
    if (pResult && m_pFullResultRadioBtn->isChecked()) {
        dMin = pResult->getMin();
        dMax = pResult->getMax();
    } else if (pResult && m_pAutoResultRadioBtn->isChecked()) {
        automaticRange(pResult, m_pDatasetA, strUnit, true, &dMin, &dMax);
    }
    if (m_pMinChkBox->isChecked())
        dMin = 0.0;
    if (pResult && m_pSequence) {
        // Forcing the minimum to zero can put it above the maximum: a full range of -5 to -2
        // becomes 0 to -2, and the swap turns it into -2 to 0.
        if (dMin > dMax)
            std::swap(dMin, dMax);
        SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
        const auto eTable = static_cast<HXS_COLORTABLE_TYPES>(pAdjust->nColorTable);
        CILPalette oPalette = pResult->getPalette() ? *pResult->getPalette() : CILPalette();
        oPalette.SetColorTable(eTable, dMin, dMax, pAdjust->bReverse ? 1 : 0, 0);
        oPalette.setLogScale(pAdjust->bLogScale ? 1 : 0);
        pResult->setPalette(oPalette);
        m_pResultColorbar->pPalette->SetColorTable(eTable, dMin, dMax, 1, 0);
    }
    if (m_pImageView && m_bRefreshOnColorRange) {
        doSettings();
        refreshImages();
    }
}

// Takes the new state from bOn and recomputes the limits, so clearing the option brings back the
// real minimum: 300 to 9000 becomes 0 to 9000 when on and returns when off.
void CHXSImageMathWnd::onChangeMinZeroStatus(bool bOn)
{
    CILImage* pResult = m_lstImages.value(2);
    if (pResult) {
        CILPalette oPalette = pResult->getPalette() ? *pResult->getPalette() : CILPalette();
        double dMin = 0.0, dMax = 0.0;
        const QString strUnit = calibrationText(m_pSequence ? m_pSequence->getActiveUnit() : HXS_UNIT_COUNTS);
        if (m_pFullResultRadioBtn->isChecked()) {
            dMin = bOn ? 0.0 : pResult->getMin();
            dMax = pResult->getMax();
        } else if (m_pAutoResultRadioBtn->isChecked()) {
            automaticRange(pResult, m_pDatasetA, strUnit, false, &dMin, &dMax);
            if (bOn)
                dMin = 0.0;
        }
        // Just the limits are passed on; the colour table and log scale are not set again here.
        oPalette.SetImageMinMax(dMin, dMax);
        pResult->setPalette(oPalette);
        m_pResultColorbar->pPalette->SetImageMinMax(dMin, dMax);
    }
    // This redraw does not depend on m_bRefreshOnColorRange, unlike those of the two range
    // methods.
    if (m_pImageView) {
        doSettings();
        refreshImages();
    }
}
