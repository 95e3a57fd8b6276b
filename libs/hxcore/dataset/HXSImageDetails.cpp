/*
 * Ties one image record to the shared cache that holds its pixels, the dataset section that
 * describes it and the palette it is shown with. The load methods end in
 * addImageToImageListManager, which registers an image under a key, asks the cache what it then
 * holds and adopts that. m_bOwnsImage decides whether releaseImage deletes the image or hands it
 * back to the cache. The hand-back uses m_eImageType, so a method that changes the type has to
 * release the old image first.
 */
#include "dataset/HXSImageDetails.h"

#include "dataset/HXSDataset.h"
#include "dataset/HXSDicomImporter.h"
#include "dataset/HXSImageList.h"
#include "dataset/HXSImageListManager.h"
#include "dataset/HXSOverlayImage.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFileInfo>

#include <memory>

CHXSImageDetails::CHXSImageDetails(CHXSImageList* pImageList, tag_eimagetype eType)
    : m_pImageList(pImageList), m_eImageType(eType)
{
}

// Ownership stays false, so the destructor will give back one use of pImage to the cache. The
// caller must therefore have registered that use beforehand, as CHXSImageList::addNewImage does.
CHXSImageDetails::CHXSImageDetails(CHXSImageList* pImageList, tag_eimagetype eType, CILImage* pImage)
    : m_pImageList(pImageList), m_pImage(pImage), m_eImageType(eType)
{
}

CHXSImageDetails::~CHXSImageDetails()
{
    releaseImage();
}

CHXSDataset* CHXSImageDetails::getDataset() const
{
    return m_pImageList ? m_pImageList->getDataset() : nullptr;
}

void CHXSImageDetails::releaseImage()
{
    if (!m_pImage)
        return;
    if (m_bOwnsImage)
        delete m_pImage;
    else
        CHXSImageListManager::getImageListManager()->deleteImageFromImageListManager(m_pImage, m_eImageType);
    // Cleared so that a second call, such as the destructor's after an earlier release, finds
    // nothing to give back.
    m_pImage = nullptr;
    m_bOwnsImage = false;
}

// ---- Loading ------------------------------------------------------------------------------------

ESTATUS CHXSImageDetails::loadImage(QString strFolder, QString strClickNumber, tag_eimagetype eType, bool bReplace)
{
    // The section, and with it the file name, follows the record's own type, while eType is only
    // the type used for the registration. The lookup comes first, so a record without a section is
    // refused with bReplace too.
    CPLSection* section = getImageInfo();
    if (!section)
        return HXS_ID_NOT_FOUND;
    QString fileName;
    section->getSectionName(&fileName, false);
    if (bReplace)
        return addImageToImageListManager(QString(), strClickNumber, eType, m_pImage, true);
    // The file name comes from the record: it names a file of the click folder and nothing else.
    if (!hxformats::isSafePathComponent(fileName))
        return HXS_FILE_NOT_FOUND;
    return addImageToImageListManager(hxformats::fixedNamePath(strFolder, fileName), strClickNumber, eType, nullptr,
                                      false);
}

ESTATUS CHXSImageDetails::loadDiskImage(QString strPath, QString strClickNumber, tag_eimagetype eType, int nFrame)
{
    // Tested before the cache, so a cached image does not hide that its file is gone.
    if (!QFileInfo(strPath).isFile())
        return HXS_FILE_NOT_FOUND;
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    const QString key = m_pImageList ? m_pImageList->cacheKey(eType, strClickNumber) : strClickNumber;
    // A hit registers the cached image once more, which gives this record its own use of it
    // without reading the file again.
    if (cache->isPresentInImageListManager(eType, key))
        return addImageToImageListManager(QString(), strClickNumber, eType, cache->getImageFromClickNumber(key, eType),
                                          false);

    auto* image = new CILImage;
    bool read = false;
    if (CDicomImporter::isDicom(strPath)) {
        CHXSDataset* dataset = getDataset();
        CDicomImporter* importer = dataset ? dataset->getDicomImporter() : nullptr;
        // The dataset's importer reads its own file; a file of another click is read on its own.
        std::unique_ptr<CDicomImporter> other;
        // QFileInfo objects are compared rather than strings, so two spellings of one file's path
        // still match and the dataset's importer is used.
        if (importer && QFileInfo(importer->getFileName()) != QFileInfo(strPath)) {
            other = std::make_unique<CDicomImporter>(strPath);
            // isDicom(true) loads the file's information and is true only when the embedded
            // records were found; otherwise importer becomes null and the read counts as failed.
            importer = other->isDicom(true) ? other.get() : nullptr;
        }
        // The test for a negative frame must precede the cast: -1, the answer for a kind the file
        // does not name, would turn into the largest unsigned 64-bit number. A non-null importer
        // also implies a non-null dataset, which the last argument relies on.
        read = importer && nFrame >= 0 &&
               importer->readPixelInfo(image, eType, static_cast<unsigned long long>(nFrame), dataset->IsKineticData());
    } else {
        read = image->LoadFromTIFFFile(strPath);
    }
    if (!read) {
        delete image;
        return HXS_FILE_NOT_FOUND;
    }
    const ESTATUS status = addImageToImageListManager(QString(), strClickNumber, eType, image, false);
    // An image the cache did not take stays here.
    if (m_pImage != image)
        delete image;
    return status;
}

ESTATUS CHXSImageDetails::addImageToImageListManager(QString strPath, QString strClickNumber, tag_eimagetype eType,
                                                     CILImage* pImage, bool bReplace)
{
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    // The key has to be built by the list's cacheKey, here as in loadDiskImage, because working
    // images carry the list's number in their key and would not be found under the plain click
    // number.
    const QString key = m_pImageList ? m_pImageList->cacheKey(eType, strClickNumber) : strClickNumber;
    const ESTATUS status = cache->addImageToImageListManager(strPath, key, eType, pImage, bReplace);
    if (status != HXS_NO_PROBLEM)
        return status;
    // The record now holds a use of the cached image; an image it held before goes back.
    CILImage* cached = cache->getImageFromClickNumber(key, eType);
    if (m_pImage && m_pImage == cached) {
        // The same image again: the new registration stands for the use the record already had
        // (an image the record owned now belongs to the cache).
        if (!m_bOwnsImage)
            cache->deleteImageFromImageListManager(m_pImage, eType);
    } else if (m_pImage) {
        releaseImage();
    }
    m_pImage = cached;
    m_bOwnsImage = false;
    if (!m_pImage)
        return HXS_FILE_NOT_FOUND;
    // Set after releaseImage above, which still needs the type under which the former image was
    // registered.
    m_eImageType = eType;
    m_bLoaded = true;
    applyLoadPalette();
    return HXS_NO_PROBLEM;
}

// X-ray images keep their colour table and only have the reversal switched off. Other types ask
// for the rainbow table, which setColorTable turns into grays for photograph, reference and
// structure. A luminescent image thus ends up rainbow and reversed, a photograph gray and not
// reversed, and a photo mask rainbow and not reversed.
void CHXSImageDetails::applyLoadPalette()
{
    if (!m_pImage)
        return;
    bool reversed = false;
    if (m_eImageType != HXS_IMAGE_XRAY) {
        setColorTable(HXS_CLUT_RAINBOW);
        reversed = !(m_eImageType == HXS_IMAGE_PHOTOGRAPHIC || m_eImageType == HXS_IMAGE_REFERENCE ||
                     m_eImageType == HXS_IMAGE_STRUCTURE || m_eImageType == HXS_IMAGE_PHOTO_MASK);
    }
    CILPalette palette = *m_pImage->getPalette();
    palette.setReversed(reversed ? 1 : 0);
    m_pImage->setPalette(palette);
}

// ---- Sections -----------------------------------------------------------------------------------

CPLSection* CHXSImageDetails::getImageInfo()
{
    return getImageInfoForType(m_eImageType);
}

CPLSection* CHXSImageDetails::getImageInfoForType(tag_eimagetype eType)
{
    // The type indexes g_strImageSections below, so the range check must come first; working types
    // beyond X-ray have no section.
    if (eType < HXS_IMAGE_PHOTOGRAPHIC || eType > HXS_IMAGE_XRAY)
        return nullptr;
    CHXSDataset* dataset = getDataset();
    if (!dataset)
        return nullptr;
    const QString& name = HXSGlobalConstants::g_strImageSections[eType];
    // The acquisition record wins when both records describe the type.
    if (CPLSection* section = (*dataset->getClickInfo())[name])
        return section;
    return (*dataset->getAnalyzedClickInfo())[name];
}

ESTATUS CHXSImageDetails::setImageInfo(CPLSection* pSection)
{
    if (!pSection)
        return HXS_INVALID_POINTER;
    QString key;
    pSection->getSectionKey(&key);
    if (key.isEmpty())
        return HXS_UNKNOWN_ERROR;
    CHXSDataset* dataset = getDataset();
    if (!dataset)
        return HXS_INVALID_POINTER;
    CPLClickInfo* record = dataset->getClickInfo();
    ESTATUS status = HXS_NO_PROBLEM;
    // An existing section is overwritten in place, so pointers to it that others obtained through
    // getImageInfo stay valid. A new section is copied, and the copy is deleted here only when the
    // record refuses it.
    if (CPLSection* existing = (*record)[key])
        *existing = *pSection;
    else {
        auto* copy = new CPLSection(*pSection);
        status = record->addSection(copy);
        if (status != HXS_NO_PROBLEM)
            delete copy;
    }
    dataset->setModified(true);
    return status;
}

QString CHXSImageDetails::getField(QString strKey)
{
    CPLSection* section = getImageInfo();
    QString value;
    if (!section || section->getValue(strKey, &value) != HXS_NO_PROBLEM)
        return QString();
    return value;
}

ESTATUS CHXSImageDetails::setField(QString strKey, QString strValue)
{
    CPLSection* section = getImageInfo();
    if (!section)
        return HXS_SECTION_NOT_FOUND;
    const ESTATUS status = section->setValue(strKey, strValue);
    // The dataset is marked modified only when the section took the value.
    if (status == HXS_NO_PROBLEM) {
        if (CHXSDataset* dataset = getDataset())
            dataset->setModified(true);
    }
    return status;
}

// ---- Display ------------------------------------------------------------------------------------

void CHXSImageDetails::setColorTable(tag_ecolortable eColorTable)
{
    // The replacement comes before the comparison, so asking for rainbow on a photograph whose
    // table is already gray changes nothing.
    if (m_eImageType == HXS_IMAGE_PHOTOGRAPHIC || m_eImageType == HXS_IMAGE_REFERENCE ||
        m_eImageType == HXS_IMAGE_STRUCTURE)
        eColorTable = HXS_CLUT_GRAYS;
    if (eColorTable == m_eColorTable)
        return;
    m_eColorTable = eColorTable;
    if (!m_pImage)
        return;
    CILPalette palette = *m_pImage->getPalette();
    palette.setColorTableType(HXS_COLORTABLE_TYPES(getCTTypeForCLUT(eColorTable)), 0.0f, 1.0f);
    palette.setCLUTinfo();
    m_pImage->setPalette(palette);
}

void CHXSImageDetails::setImage(tag_eimagetype eType, CILImage* pImage)
{
    // Handing over the image the record already holds leaves its ownership as it was. A null
    // pImage just releases the old image, yet the record still counts as loaded.
    if (pImage != m_pImage) {
        releaseImage();
        m_pImage = pImage;
        m_bOwnsImage = pImage != nullptr;
    }
    m_eImageType = eType;
    m_bLoaded = true;
}

void CHXSImageDetails::init4Display(float /*fUnused*/)
{
    if (m_pImage && m_pImage->isOverlay()) {
        // The cast relies on isOverlay() being true only for CHXSOverlayImage objects.
        auto* overlay = static_cast<CHXSOverlayImage*>(m_pImage);
        if (m_eImageType == HXS_IMAGE_OVERLAY) {
            CHXSDataset* dataset = getDataset();
            // Without a dataset there is no blend setting to ask for, and the full fraction 1.0 is
            // used.
            overlay->blend(dataset ? dataset->getBlendFraction() : 1.0f, 1);
        } else if (m_eImageType == HXS_IMAGE_SATURATION_MAP) {
            overlay->overlay(1);
        }
    }
    m_bLoaded = true;
}

bool CHXSImageDetails::isRotated(bool bWithAngle) const
{
    if (!bWithAngle)
        return m_bRotated;
    // With the rotated flag set and an angle of 0, isRotated() is true but isRotated(true) is
    // false.
    return m_bRotated && !CILMathFns::isZero(m_fAngle);
}
