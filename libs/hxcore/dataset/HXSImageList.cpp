// Records of the image list, the build from a click folder or DICOM file, the backups and the
// rotation check.

#include "dataset/HXSImageList.h"

#include "corrections/HXSXrayFns.h"
#include "dataset/HXSDataset.h"
#include "dataset/HXSDicomImporter.h"
#include "dataset/HXSImageDetails.h"
#include "dataset/HXSImageListManager.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILROIObject.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "dataset/HXSDatasetSupport_p.h"

#include <QFileInfo>

#include <limits>

namespace {

// Fills a dataset's image list from its record sections and keeps unaltered copies in the
// dataset's second list of originals. buildImageList walks the acquisition record's sections, then
// for non-kinetic data those of the analysed record, and loads each image through its
// CHXSImageDetails. For each loaded image the order is fixed: private copy, backup, defect repair,
// rotation check and, for X-ray, resizing. Pixels live in the shared image cache, so the keys made
// from click number, suffix and list number decide which lists share an image.
const QString kImagingAngleKey = QStringLiteral("Imaging Angle");
const QString kReuseKey = QStringLiteral("Reuse Image from ClickNumber");
const QString kBinningKey = QStringLiteral("Binning Factor");
const QString kKineticFrameKey = QStringLiteral("Kinetic Frame");
const QString kReadBiasFrameKey = QStringLiteral("Read Bias Frame");
// Appended to a click number to form the cache key of an unaltered copy, so that the working image
// and the backup of one click and type can be cached side by side: "A1" and "A1_BKUP".
const QString kBackupSuffix = QStringLiteral("_BKUP");

// Serial numbers that keep the working images of each list apart in the image cache.
quint64 g_nNextListId = 1;


CPLSection* imageSection(CPLClickInfo* record, int type)
{
    // Working types above X-ray have no section and give null, which callers treat like a section
    // that is missing from the record.
    if (!record || type < HXS_IMAGE_PHOTOGRAPHIC || type > HXS_IMAGE_XRAY)
        return nullptr;
    return (*record)[hxdataset::imageSection(tag_eimagetype(type))];
}

// A read-bias-only image is not needed beside a loaded dark-charge image.
bool skipReadBiasOnly(const CHXSImageList* list, tag_eimagetype type)
{
    if (type != HXS_IMAGE_READBIASONLY)
        return false;
    // The answer depends on what the list holds at this moment: during a build only a dark-charge
    // image loaded before this type's turn counts.
    const CHXSImageDetails* dark = list->getImage(HXS_IMAGE_DARKCHARGE);
    return dark && dark->isLoaded();
}

// Names the image section whose image could not be read.
void logMissing(int type)
{
    postLogEntry(QStringLiteral("Possibly corrupt or missing - ") + hxdataset::imageSection(tag_eimagetype(type)).toUpper(),
                 hxdataset::kLogInfo);
}

// "Imaging Angle" of the type's section, else of the luminescent image section; 0 when neither
// can be read.
double imagingAngle(CPLClickInfo* record, int type)
{
    double angle = 0.0;
    CPLSection* section = imageSection(record, type);
    // The type's own angle is taken only when it is above 0. With 0 in its own section and 45 in
    // the luminescent one, the result is 45. The luminescent value is returned even when it is not
    // positive, so callers test for > 0.
    if (section && section->getValue(kImagingAngleKey, &angle) == HXS_NO_PROBLEM && angle > 0.0)
        return angle;
    CPLSection* lumin = imageSection(record, HXS_IMAGE_LUMINESCENT);
    if (lumin && lumin->getValue(kImagingAngleKey, &angle) == HXS_NO_PROBLEM)
        return angle;
    return 0.0;
}

/// Gives \a details an image of its own when it was loaded through another click's cache entry
/// ("Reuse Image from ClickNumber"): a copy of the other click's unaltered backup (its image as read
/// from the file), or of the shared image when there is none, registered under this dataset's own
/// click number. Rotations, defect repairs and corrections then reach one dataset only. True when
/// the copy was made from the unaltered backup.
bool takePrivateCopy(CHXSImageDetails* details, tag_eimagetype type, const QString& reuseClickNumber,
                     const QString& ownClickNumber)
{
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    // The backup is preferred because the shared working image may already have been repaired,
    // rotated or resized by the click that loaded it.
    const CILImage* source = cache->getImageFromClickNumber(reuseClickNumber + kBackupSuffix, type);
    const bool unaltered = source != nullptr;
    if (!source)
        source = details->getImage();
    if (!source)
        return false;
    // The copy has to exist before the registration below, since that call gives back the record's
    // use of the shared image, which may be the very source being copied.
    auto* copy = new CILImage(*source);
    // Success alone is not enough: the cache may already hold another image under this click
    // number, and the record then adopts that one. The copy is unused in that case and is deleted
    // here.
    if (details->addImageToImageListManager(QString(), ownClickNumber, type, copy, false) != HXS_NO_PROBLEM
        || details->getImage() != copy) {
        delete copy;
        return false;
    }
    return unaltered;
}

int binningOf(CPLSection* section)
{
    // Binning is 1 for an image without a section.
    int binning = 1;
    if (section)
        section->getValue(kBinningKey, &binning);
    return binning;
}

} // namespace

CHXSImageList::CHXSImageList(CHXSDataset* pDataset) : m_pDataset(pDataset), m_nListId(g_nNextListId++) {}

CHXSImageList::~CHXSImageList()
{
    freeImageList();
}

// Images with a section are keyed by the click number alone, so two datasets with the same click
// number share one cached image. Each registration and lookup for a list has to use this same key.
QString CHXSImageList::cacheKey(tag_eimagetype eType, const QString& strClickNumber) const
{
    if (eType >= HXS_IMAGE_PHOTOGRAPHIC && eType <= HXS_IMAGE_XRAY)
        return strClickNumber;
    // A working image belongs to this list alone; the separator cannot occur in a click number.
    return strClickNumber + QChar(0x1F) + QString::number(m_nListId);
}

// ---- Records ------------------------------------------------------------------------------------

void CHXSImageList::freeImageList()
{
    // The stats masks are taken off while the records still hold their images, because an image
    // shared through the cache can stay in use by another list after this one lets go of it.
    for (CHXSImageDetails* details : qAsConst(m_lstImages)) {
        if (details && details->getImage() && details->getImage()->getStatsMask())
            details->getImage()->setStatsMask(nullptr);
    }
    // Each record leaves the list before it is deleted, so the list holds no dangling pointer
    // while the destructor gives the image back.
    while (!m_lstImages.isEmpty())
        delete m_lstImages.takeFirst();
}

bool CHXSImageList::isPresent(tag_eimagetype eType, bool bLoadedOnly) const
{
    const CHXSImageDetails* details = getImage(eType);
    // A record may exist before its image is read; bLoadedOnly tells the two states apart.
    return details && (!bLoadedOnly || details->isLoaded());
}

CHXSImageDetails* CHXSImageList::getImage(tag_eimagetype eType) const
{
    for (CHXSImageDetails* details : m_lstImages) {
        if (details && details->getImageType() == eType)
            return details;
    }
    return nullptr;
}

CHXSImageDetails* CHXSImageList::addNewImage(tag_eimagetype eType)
{
    // Null here means that the type is already listed, not that something failed. The first pass
    // of buildImageList then reuses the existing record, while the second pass skips the type.
    if (getImage(eType))
        return nullptr;
    auto* details = new CHXSImageDetails(this, eType);
    m_lstImages.append(details);
    return details;
}

// Ownership of pImage depends on the result. When a record is returned, the image has gone to the
// cache or was deleted as surplus, so the caller must use the record's image from then on. When
// null is returned, pImage still belongs to the caller.
CHXSImageDetails* CHXSImageList::addNewImage(tag_eimagetype eType, CILImage* pImage, QString strClickNumber)
{
    if (getImage(eType) || !pImage)
        return nullptr;
    if (strClickNumber.isEmpty() && m_pDataset)
        strClickNumber = m_pDataset->getClickNumber();
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    const QString key = cacheKey(eType, strClickNumber);
    // Read before the registration, because pImage may be deleted below when the cache keeps an
    // image it already had.
    const int binning = int(pImage->binningFactor());
    if (cache->addImageToImageListManager(QString(), key, eType, pImage, false) != HXS_NO_PROBLEM)
        return nullptr;
    CILImage* cached = cache->getImageFromClickNumber(key, eType);
    // The cache kept the image it already held for this key: the one handed over is not needed.
    if (cached != pImage)
        delete pImage;
    auto* details = new CHXSImageDetails(this, eType, cached);
    m_lstImages.append(details);
    details->setBinning(binning);
    details->setLoaded(true);
    return details;
}

// Deleting the record also gives its image back to the cache. The caller's pointer is invalid
// afterwards, so buildImageList either returns or moves on to the next type.
void CHXSImageList::deleteRecord(CHXSImageDetails* pDetails)
{
    if (!pDetails)
        return;
    m_lstImages.removeAll(pDetails);
    delete pDetails;
}

ESTATUS CHXSImageList::removeImage(tag_eimagetype eType)
{
    CHXSImageDetails* details = getImage(eType);
    if (!details)
        return HXS_MATCH_NOT_FOUND;
    if (m_lstImages.removeAll(details) == 0)
        return HXS_REMOVE_FAILED;
    delete details;
    return HXS_NO_PROBLEM;
}

// Picks the record to read unaltered pixels from: the backup of the same type when it has an
// image, otherwise the record passed in. A record of the backup list itself comes back unchanged,
// and the result is null only for null input.
CHXSImageDetails* CHXSImageList::sourceRecord(CHXSImageDetails* pDetails) const
{
    if (!pDetails || !m_pDataset)
        return pDetails;
    CHXSImageList* backups = m_pDataset->getOriginalImageList();
    if (!backups || backups == this)
        return pDetails;
    CHXSImageDetails* backup = backups->getImage(pDetails->getImageType());
    return backup && backup->getImage() ? backup : pDetails;
}

// ---- Building -----------------------------------------------------------------------------------

int CHXSImageList::dicomFrameOf(const QString& strPath, tag_eimagetype eType)
{
    // The dataset's importer is used when it refers to the same file; another click's file gets a
    // temporary importer. The answer -1 for a kind the file does not name is passed on to
    // loadDiskImage, which reports it as HXS_FILE_NOT_FOUND.
    CDicomImporter* importer = m_pDataset ? m_pDataset->getDicomImporter() : nullptr;
    if (importer && QFileInfo(importer->getFileName()) == QFileInfo(strPath))
        return importer->getFrameOfImageKind(eType);
    CDicomImporter other(strPath);
    return other.getFrameOfImageKind(eType);
}

// A missing image is logged, its record is dropped and the build goes on; any other failure ends
// the build with that status. Records finished before such a failure stay in the list.
ESTATUS CHXSImageList::buildImageList(QString strPath, bool bReload)
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    CPLClickInfo* clickInfo = m_pDataset->getClickInfo();
    CPLClickInfo* analysed = m_pDataset->getAnalyzedClickInfo();
    const QString ownClickNumber = m_pDataset->getClickNumber();
    const bool kinetic = m_pDataset->IsKineticData();
    CPLSection* camera = (*clickInfo)[PLConstants::CAMERAINFO_SECTION_KEY];
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();

    bool previousMissing = false;
    for (int t = HXS_IMAGE_PHOTOGRAPHIC; t <= HXS_IMAGE_XRAY; ++t) {
        const auto type = tag_eimagetype(t);
        QString workingPath = strPath;
        QString reuseClickNumber;
        CPLSection* section = imageSection(clickInfo, t);
        if (!section)
            continue;
        if (skipReadBiasOnly(this, type))
            continue;
        // On a repeated build the type is already listed, so the existing record is fetched and
        // loaded again.
        CHXSImageDetails* details = addNewImage(type);
        if (!details)
            details = getImage(type);

        // A reference image counts as not angled, whatever the sections say; checkRotationAngle
        // treats it the same way.
        const double angle = type == HXS_IMAGE_REFERENCE ? 0.0 : imagingAngle(clickInfo, t);

        const bool reuseRead = section->getValue(kReuseKey, &reuseClickNumber) == HXS_NO_PROBLEM;
        // The click number of another acquisition becomes a path component: refuse anything else.
        if (!reuseClickNumber.isEmpty() && !hxformats::isSafePathComponent(reuseClickNumber))
            reuseClickNumber.clear();
        // An image with an imaging angle is loaded under its own click number, even when its
        // section names another click to reuse.
        if (reuseRead && angle > 0.0) {
            reuseClickNumber.clear();
        } else if (!previousMissing) {
            // Reuse applies only while the other click's image is still cached; otherwise the
            // number is dropped and the dataset's own file is read.
            if (!reuseClickNumber.isEmpty() && cache->isPresentInImageListManager(type, reuseClickNumber)) {
                if (workingPath.endsWith(QLatin1String(".dcm"), Qt::CaseSensitive)) {
                    // The other file is looked for in the same folder: "/data/A1.dcm" with reuse
                    // number "B2" becomes "/data/B2.dcm".
                    workingPath = workingPath.left(workingPath.lastIndexOf(QLatin1Char('/')) + 1) + reuseClickNumber +
                                  QStringLiteral(".dcm");
                } else {
                    QString parent = workingPath;
                    // The other click's folder is a sibling of this one. "/data/A1/" loses its
                    // trailing slash, is cut after the last remaining one to "/data/" and becomes
                    // "/data/B2/". The closing slash matters, since loadImage expects a folder
                    // path ending in one.
                    while (parent.endsWith(QLatin1Char('/')))
                        parent.chop(1);
                    parent = parent.left(parent.lastIndexOf(QLatin1Char('/')) + 1);
                    workingPath = parent + reuseClickNumber + QLatin1Char('/');
                }
            } else {
                reuseClickNumber.clear();
            }
        }
        if (reuseClickNumber.isEmpty())
            reuseClickNumber = ownClickNumber;

        previousMissing = false;
        if (!details)
            continue;

        ESTATUS status = HXS_NO_PROBLEM;
        if (!kinetic) {
            if (!CDicomImporter::isDicom(workingPath)) {
                status = details->loadImage(workingPath, reuseClickNumber, type, bReload);
            } else {
                // The frame of each image follows from what the file holds (its overlay groups),
                // not from the sections of the record: an image missing from the file shifts no
                // other image's frame.
                status = details->loadDiskImage(workingPath, reuseClickNumber, type, dicomFrameOf(workingPath, type));
            }
        } else {
            // Kinetic data has fixed frames for two types, 0 for luminescent and 1 for photograph.
            // Read-bias-only first tries "Read Bias Frame" and falls back to "Kinetic Frame",
            // which the remaining types read directly. When nothing can be read, the frame is set
            // to -1.
            long frame = -1;
            if (type == HXS_IMAGE_LUMINESCENT) {
                frame = 0;
            } else if (type == HXS_IMAGE_PHOTOGRAPHIC) {
                frame = 1;
            } else if (!(type == HXS_IMAGE_READBIASONLY &&
                         section->getValue(kReadBiasFrameKey, &frame) == HXS_NO_PROBLEM) &&
                       section->getValue(kKineticFrameKey, &frame) != HXS_NO_PROBLEM) {
                frame = -1;
            }
            // Checked before the narrowing to int, which could otherwise turn a large record value
            // into a different, valid-looking frame. A frame out of range takes the same path as a
            // missing file.
            if (frame < 0 || frame > std::numeric_limits<int>::max())
                status = HXS_FILE_NOT_FOUND;
            else
                status = details->loadDiskImage(workingPath, reuseClickNumber, type, int(frame));
        }

        bool unalteredCopy = false;
        // Has to come before the defect repair and the resizing below, which change pixels in
        // place and would otherwise alter the image the other click is using.
        if (status == HXS_NO_PROBLEM && reuseClickNumber.compare(ownClickNumber) != 0)
            unalteredCopy = takePrivateCopy(details, type, reuseClickNumber, ownClickNumber);
        if (status == HXS_NO_PROBLEM) {
            CILImage* image = details->getImage();
            if (type == HXS_IMAGE_LUMINESCENT && image) {
                image->setGLFormat(HX_GL_RGBA);
                image->setGLBufferDirty();
                CILPalette palette = *image->getPalette();
                palette.setAlphaMode(1, 1.0);
                image->setPalette(palette);
            }
            // The backup is taken before fixCCDDefects and HX_ResizeXrayImage touch the image;
            // later it would no longer hold the pixels as loaded. Kinetic data gets no backups.
            if (!kinetic && (angle > 0.0 || type == HXS_IMAGE_PHOTOGRAPHIC || type == HXS_IMAGE_DARKCHARGE ||
                             type == HXS_IMAGE_READBIASONLY || type == HXS_IMAGE_REFERENCE ||
                             type == HXS_IMAGE_STRUCTURE || type == HXS_IMAGE_FL_BACKGROUND || type == HXS_IMAGE_XRAY))
                addtoBackupList(type, details);
            if (!image) {
                deleteRecord(details);
                return HXS_IMAGES_NOT_FOUND;
            }
            const int binning = binningOf(section);
            image->setBinningFactor(float(binning));
            details->setBinning(binning);
            const ESTATUS fixed = fixCCDDefects(camera, image);
            // HXS_ID_NOT_FOUND from the repair is accepted and the image is used as it is; other
            // failures end the build.
            if (fixed != HXS_NO_PROBLEM && fixed != HXS_ID_NOT_FOUND) {
                deleteRecord(details);
                return fixed;
            }
            checkRotationAngle(type, details, clickInfo);
            // A reused X-ray image was resized by the click that read it; a copy of the image as read
            // from the file is resized here like any other.
            if (type == HXS_IMAGE_XRAY && !m_pDataset->isKaltraCTDataset()
                && (!section->isKeyPresent(kReuseKey) || unalteredCopy)) {
                // A failed resize is only logged, and the image stays in the list.
                if (HX_ResizeXrayImage(clickInfo, analysed, image) != HXS_NO_PROBLEM)
                    postLogEntry(QStringLiteral("Incorrect CameraInfo Setting for Xray Resizing"), hxdataset::kLogWarning);
            }
        } else if (status == HXS_FILE_NOT_FOUND) {
            logMissing(t);
            deleteRecord(details);
            previousMissing = true;
        } else {
            deleteRecord(details);
            return status;
        }
    }

    // The second pass adds images that only the analysed record describes. A type still listed
    // from the first pass is skipped, so an acquired image takes precedence. Images are loaded
    // under the dataset's own click number, without reuse and without X-ray resizing.
    if (!kinetic) {
        CPLSection* analysedCamera = (*analysed)[PLConstants::CAMERAINFO_SECTION_KEY];
        for (int t = HXS_IMAGE_PHOTOGRAPHIC; t <= HXS_IMAGE_XRAY; ++t) {
            const auto type = tag_eimagetype(t);
            CPLSection* section = imageSection(analysed, t);
            if (!section || skipReadBiasOnly(this, type))
                continue;
            CHXSImageDetails* details = addNewImage(type);
            if (!details)
                continue;
            const ESTATUS status = details->loadImage(strPath, ownClickNumber, type, false);
            if (status == HXS_NO_PROBLEM) {
                // In this pass only images with an imaging angle are backed up, unlike the first
                // pass with its list of types.
                if (imagingAngle(analysed, t) > 0.0)
                    addtoBackupList(type, details);
                CILImage* image = details->getImage();
                const int binning = binningOf(section);
                if (image)
                    image->setBinningFactor(float(binning));
                details->setBinning(binning);
                const ESTATUS fixed = fixCCDDefects(analysedCamera, image);
                if (fixed != HXS_NO_PROBLEM && fixed != HXS_ID_NOT_FOUND) {
                    deleteRecord(details);
                    return fixed;
                }
                checkRotationAngle(type, details, analysed);
            } else if (status == HXS_FILE_NOT_FOUND) {
                logMissing(t);
                deleteRecord(details);
            } else {
                deleteRecord(details);
                return status;
            }
        }
    }

    // At least one of these four types must have been loaded. A dataset left with, say, only a
    // dark-charge image is reported as missing its files.
    if (!getImage(HXS_IMAGE_LUMINESCENT) && !getImage(HXS_IMAGE_PHOTOGRAPHIC) && !getImage(HXS_IMAGE_STRUCTURE) &&
        !getImage(HXS_IMAGE_XRAY))
        return HXS_DATASET_FILES_MISSING;
    return HXS_NO_PROBLEM;
}

// Reports HXS_NO_PROBLEM in every case, including when no backup is made, so callers cannot learn
// from the status whether one exists.
ESTATUS CHXSImageList::addtoBackupList(tag_eimagetype eType, CHXSImageDetails* pDetails, QString /*strUnused*/)
{
    if (!pDetails || !pDetails->getImage() || !m_pDataset || eType > HXS_IMAGE_XRAY ||
        eType == HXS_IMAGE_READBIAS || eType == HXS_IMAGE_READSIGMA)
        return HXS_NO_PROBLEM;
    CHXSImageList* backups = m_pDataset->getOriginalImageList();
    // The comparison with this keeps the list of originals from backing itself up.
    if (!backups || backups == this)
        return HXS_NO_PROBLEM;

    if (eType == HXS_IMAGE_PHOTOGRAPHIC || eType == HXS_IMAGE_READBIASONLY || eType == HXS_IMAGE_REFERENCE ||
        eType == HXS_IMAGE_STRUCTURE || eType == HXS_IMAGE_XRAY) {
        QString reuse;
        CPLSection* section = imageSection(m_pDataset->getClickInfo(), eType);
        if (section && section->getValue(kReuseKey, &reuse) == HXS_NO_PROBLEM) {
            CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
            const QString key = reuse + kBackupSuffix;
            if (CILImage* shared = cache->getImageFromClickNumber(key, eType)) {
                // The other click's unaltered copy serves this dataset too.
                backups->addNewImage(eType, shared, key);
                // The result of addNewImage is not needed: the shared image belongs to the cache,
                // so when the type is already listed there is nothing to delete.
                return HXS_NO_PROBLEM;
            }
        }
    }
    auto* copy = new CILImage(*pDetails->getImage());
    // A refusal leaves the copy with this method. That happens when the type already has a backup,
    // so the first backup survives later calls.
    if (!backups->addNewImage(eType, copy, m_pDataset->getClickNumber() + kBackupSuffix))
        delete copy;
    return HXS_NO_PROBLEM;
}

// Decides only whether the image can be rotated; no pixels change. pRecord must be the record
// whose section described the image, which is why the two build passes hand over different ones.
ESTATUS CHXSImageList::checkRotationAngle(tag_eimagetype eType, CHXSImageDetails* pDetails, CPLClickInfo* pRecord)
{
    if (!pDetails)
        return HXS_NO_PROBLEM;
    if (eType == HXS_IMAGE_REFERENCE || !m_pDataset || !m_pDataset->hasImagingAngle()) {
        pDetails->setCanRotate(false);
        return HXS_NO_PROBLEM;
    }
    float angle = 0.f;
    bool read = false;
    CPLSection* section = imageSection(pRecord, eType);
    if (section && section->getValue(kImagingAngleKey, &angle) == HXS_NO_PROBLEM) {
        read = true;
        // An own angle of 0 or less defers to the luminescent section, and read then tells whether
        // that one had a value. Own angle 0 with luminescent 30 allows rotation; own angle 0
        // without a luminescent value does not.
        if (angle <= 0.f) {
            CPLSection* lumin = imageSection(pRecord, HXS_IMAGE_LUMINESCENT);
            read = lumin && lumin->getValue(kImagingAngleKey, &angle) == HXS_NO_PROBLEM;
        }
    } else {
        CPLSection* lumin = imageSection(pRecord, HXS_IMAGE_LUMINESCENT);
        read = lumin && lumin->getValue(kImagingAngleKey, &angle) == HXS_NO_PROBLEM;
    }
    pDetails->setCanRotate(read && angle > 0.f);
    return HXS_NO_PROBLEM;
}
