/*
 * Pushes a sequence's display settings into one dataset, through its change handlers and into its
 * image-adjust record, then prepares the active image once everything is in place. A null dataset
 * is ignored, but an existing one must have tool info and an image-adjust record.
 */
#include "hxcore/sequence/HXSMemberSettings.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"

namespace hxsequence {

void applySequenceDisplaySettings(CHXSDataset* pDataset, const SImageAdjust& seq, float fBlend, bool bColours,
                                  bool bCommonRange)
{
    if (!pDataset)
        return;
    SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
    pDataset->onChangeImgBrightness(seq.nBrightness);
    pDataset->onGammaChange(seq.fContrast);
    pDataset->setBlendFraction(fBlend);
    if (bColours) {
        if (CHXSImageDetails* pDetails = pDataset->getActiveImageDetails())
            pDetails->setColorTable(static_cast<tag_ecolortable>(seq.nColorTable));
        pDataset->onChangeCTReverse(seq.bReverse);
        pDataset->onChangeCTLog(seq.bLogScale);
        pAdjust->nColorTable = seq.nColorTable;
        pAdjust->bReverse = seq.bReverse;
        pAdjust->bLogScale = seq.bLogScale;
    }
    // Written after the handlers above, so the record ends with the sequence's values.
    pAdjust->nBrightness = seq.nBrightness;
    pAdjust->fContrast = seq.fContrast;
    pAdjust->nOpacity = seq.nOpacity;
    if (seq.bIndividualScale) {
        // The dataset finds its own range here, so the sequence's dScaleMin and dScaleMax are not
        // copied.
        pDataset->doAutoLuminescentMinMax(seq.bFullScale, false);
        pAdjust->bManualScale = false;
        pAdjust->bAutoScale = seq.bAutoScale;
        pAdjust->bFullScale = seq.bFullScale;
    } else {
        // Without bCommonRange only this mark changes; the dataset keeps its range and its other
        // two scale flags.
        pAdjust->bManualScale = true;
        if (bCommonRange) {
            pAdjust->bAutoScale = false;
            pAdjust->bFullScale = false;
            pDataset->onChangeImgMinMax(seq.dScaleMin, seq.dScaleMax);
            pAdjust->dScaleMin = seq.dScaleMin;
            pAdjust->dScaleMax = seq.dScaleMax;
        }
    }
    if (CHXSImageDetails* pDetails = pDataset->getActiveImageDetails())
        pDetails->init4Display(0.0f);
}

} // namespace hxsequence
