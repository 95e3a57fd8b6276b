// How the corrections reach a dataset: records, images and the working image.

#include "CorrectionDataset_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

namespace hxcorr {

// Finds the records, sections and images the corrections work on, and writes their flags and new
// images back. The look-ups build on each other: a flag is read through the luminescent section,
// which is found through the acquisition record, and a null at one stage comes out as null, false
// or zero at the next. New images pass through addImage, which settles with the image list who
// owns them. The flags live in the record as the texts "1" and "0", apart from the pixels they
// describe.
const QString BackgroundCorrectedKey = QStringLiteral("Background Corrected");
const QString FlatFieldCorrectedKey = QStringLiteral("Flat Field Corrected");
const QString CosmicCorrectedKey = QStringLiteral("Cosmic Corrected");
const QString FLBackgroundCorrectedKey = QStringLiteral("FL Background Corrected");

CPLClickInfo* record(CHXSDataset* pDataset)
{
    return pDataset ? pDataset->getClickInfo() : nullptr;
}

CPLClickInfo* analysedRecord(CHXSDataset* pDataset)
{
    return pDataset ? pDataset->getAnalyzedClickInfo() : nullptr;
}

CPLSection* section(CHXSDataset* pDataset, const QString& strSection)
{
    CPLClickInfo* r = record(pDataset);
    return r ? (*r)[strSection] : nullptr;
}

CPLSection* luminSection(CHXSDataset* pDataset)
{
    return section(pDataset, PLConstants::LUMINESCENT_IMAGE_SECTION);
}

CILImage* coreImage(CHXSDataset* pDataset, tag_eimagetype eType)
{
    return pDataset ? pDataset->getCoreImage(eType) : nullptr;
}

bool hasLoadedImage(CHXSDataset* pDataset, tag_eimagetype eType)
{
    CHXSImageList* list = pDataset ? pDataset->getImageList() : nullptr;
    return list && list->isPresent(eType, true) && pDataset->getCoreImage(eType);
}

CILImage* addImage(CHXSDataset* pDataset, tag_eimagetype eType, CILImage* pImage)
{
    CHXSImageList* list = pDataset ? pDataset->getImageList() : nullptr;
    // With no list to take it, the image is deleted here, so the caller never frees what it passed
    // in.
    if (!list || !pImage) {
        delete pImage;
        return coreImage(pDataset, eType);
    }
    // The list takes the image over (and deletes it when the cache already holds one for the
    // click number); without a new record the image is still ours.
    if (!list->addNewImage(eType, pImage, QString()))
        delete pImage;
    // Asks the dataset again instead of returning pImage, which may already be deleted at this
    // point.
    return pDataset->getCoreImage(eType);
}

CILImage* ensureWorkingImage(CHXSDataset* pDataset)
{
    if (CILImage* working = coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT))
        return working;
    CILImage* lumin = coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    if (!lumin)
        return nullptr;
    // A deep working copy keeps the luminescent pixels as the source from which resetWorkingImage
    // can later restore.
    return addImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT, new CILImage(*lumin));
}

bool luminFlagRecorded(CHXSDataset* pDataset, const QString& strKey)
{
    CPLSection* s = luminSection(pDataset);
    int value = 0;
    if (s)
        s->getValue(strKey, &value);
    return value != 0;
}

bool luminFlagSet(CHXSDataset* pDataset, const QString& strKey)
{
    // Kinetic data answers false whatever the record holds, so a caller that skips finished work
    // on this flag does not skip it there.
    return pDataset && !pDataset->IsKineticData() && luminFlagRecorded(pDataset, strKey);
}

void setLuminFlag(CHXSDataset* pDataset, const QString& strKey, bool bOn)
{
    if (CPLSection* s = luminSection(pDataset))
        s->addKeyValue(strKey, bOn ? QStringLiteral("1") : QStringLiteral("0"));
}

int smoothingSize(CHXSDataset* pDataset)
{
    return pDataset ? pDataset->getToolInfo()->getImageAdjust()->nSmoothing : 0;
}

} // namespace hxcorr
