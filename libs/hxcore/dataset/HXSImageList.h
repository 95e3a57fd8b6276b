#pragma once
/// \brief The images of one dataset: an ordered list of image records, at most one per image type.
///
/// Every `CHXSDataset` owns two image lists: its working list and its backup list, which keeps
/// unaltered copies of the images that later operations rotate or change. The working list builds
/// itself from the dataset's acquisition record (from the click folder's TIFF files, the frames of
/// the dataset's DICOM file, or images that another loaded click shares), runs the load-time
/// checks that make the dataset displayable, makes the overlay and saturation-map images, applies
/// colour tables and rotation to all images at once, and saves the images as TIFF files or as the
/// frames of the dataset's DICOM file.
///
/// The list owns its records (`CHXSImageDetails`); the pixels live in the shared image cache
/// (`CHXSImageListManager`). Acquired images (types 0 to 12) are registered under the click
/// number and may be shared with another dataset of the same click; the working images the
/// dataset makes at run time (types 13 to 18) are registered under a key of this list alone, so
/// the corrections and units of one dataset never reach another. GUI thread only.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/utility/HXSColorTable.h"

#include <QList>
#include <QString>

class CHXSDataset;
class CHXSImageDetails;
class CILImage;
class CPLClickInfo;
struct tag_snewimageinfo;

class HXCORE_EXPORT CHXSImageList
{
public:
    explicit CHXSImageList(CHXSDataset* pDataset);
    /// Frees the list (`freeImageList`).
    virtual ~CHXSImageList();

    CHXSImageList(const CHXSImageList&) = delete;
    CHXSImageList& operator=(const CHXSImageList&) = delete;

    // ---- records ---------------------------------------------------------------------------------
    /// Deletes the statistics masks of the images, then every record.
    void freeImageList();
    CHXSDataset* getDataset() const { return m_pDataset; }
    /// The load-time checks added "Saturated" to the analysed record, which is not saved yet.
    bool isSaturationInfoNotSaved() const { return m_bSaturationInfoNotSaved; }
    /// A record of the type exists (and, with \a bLoadedOnly, is loaded).
    bool isPresent(tag_eimagetype eType, bool bLoadedOnly = false) const;
    /// The first record of the type, or null.
    CHXSImageDetails* getImage(tag_eimagetype eType) const;
    /// The records in list order.
    int getImageCount() const { return m_lstImages.size(); }
    CHXSImageDetails* getImageAt(int nIndex) const { return m_lstImages.value(nIndex); }

    /// A new empty record of the type, appended; null when the type has a record already.
    CHXSImageDetails* addNewImage(tag_eimagetype eType);
    /// A new record on \a pImage, registered with the image cache under \a strClickNumber (the
    /// dataset's own when empty); the list then owns the image (when the cache already holds one
    /// for that key, the cached image is used and \a pImage is deleted unless it is that image).
    /// Working images (types 13 to 18) are registered for this list alone. Null when the type has
    /// a record already or the cache refuses the image; the image then stays the caller's.
    CHXSImageDetails* addNewImage(tag_eimagetype eType, CILImage* pImage, QString strClickNumber);
    /// 0; 28 when no record of the type exists; 37 when nothing could be removed.
    ESTATUS removeImage(tag_eimagetype eType);

    // ---- building --------------------------------------------------------------------------------
    /// Reads the images the dataset's records describe from the click folder \a strPath (ending in
    /// "/") or from the DICOM file \a strPath. 0; 40 when a load gave no image; 44 when no
    /// luminescent, photograph, structure or X-ray image results; other failing statuses of a load
    /// or of the CCD defect repair.
    ESTATUS buildImageList(QString strPath, bool bReload);
    /// Puts an unaltered copy of the record's image into the dataset's backup list. Always 0.
    ESTATUS addtoBackupList(tag_eimagetype eType, CHXSImageDetails* pDetails, QString strUnused = QString());
    /// Sets the record's angled flag from the record file's "Imaging Angle". Always 0.
    ESTATUS checkRotationAngle(tag_eimagetype eType, CHXSImageDetails* pDetails, CPLClickInfo* pRecord);

    // ---- load-time checks ------------------------------------------------------------------------
    /// Prepares a freshly built list for display: brightness and gamma, X-ray state, background
    /// palettes, the working luminescent image, correction choices and unit, one correction run,
    /// the saturation state, the overlay and the saturation map. Non-zero abandons the load.
    ESTATUS doLoadTimeCheckings(bool bReload);

    // ---- overlay and saturation map --------------------------------------------------------------
    /// Builds (with \a bCreate) or refreshes the overlay record (type 13). 0; 16 when an image or
    /// record it needs is missing; 34 when the record cannot be added.
    ESTATUS createOverlay(bool bCreate);
    /// Builds or refreshes the saturation-map record (type 14); statuses as `createOverlay`, or the
    /// saturation processing's.
    ESTATUS createSatMap(bool bCreate);
    /// Adds one image file to a loaded dataset and refreshes overlay and saturation map. 0; 38 when
    /// a loaded record of the type exists; the image cache's status.
    ESTATUS addImage(tag_snewimageinfo& sInfo);

    // ---- colour tables and rotation --------------------------------------------------------------
    void setColorTable(tag_ecolortable eColorTable, tag_eimagetype eType);
    ESTATUS setCLUTReversed(bool bReversed, float fUnused, tag_eimagetype eType);
    /// Turns the angled images by -\a fAngle degrees and limits their statistics to the inner
    /// square. 0.
    ESTATUS rotateImages(float fAngle);
    /// Restores the rotated images from the backup list (binning and CCD repair again). 0, or the
    /// first failing status of the CCD repair.
    ESTATUS unrotateImages();

    // ---- saving ----------------------------------------------------------------------------------
    /// Writes the acquired images (from their backups when held) under their section file names,
    /// the float-corrected images and the blemish maps into \a strFolder (ending in "/"); with
    /// \a bCorrectedOnly only the float-corrected images. Every file is written to a temporary
    /// file and renamed. 0; 7 when an image cannot be written.
    ESTATUS saveImageList(QString strFolder, bool bCorrectedOnly);
    /// Writes the dataset's DICOM file "<folder><click number>.dcm": the header part and one frame
    /// per acquired image, in ascending kind (the order a reader derives from the overlay groups).
    /// 0; the exporter's or the file's failing status.
    ESTATUS saveDcmList();

    /// The record whose image goes into a file for \a pDetails: its unaltered copy in the dataset's
    /// backup list when that holds one with an image, else \a pDetails itself.
    CHXSImageDetails* sourceRecord(CHXSImageDetails* pDetails) const;

private:
    /// The image-cache key of an image of \a eType of this list's dataset: the click number for
    /// acquired images, a key of this list alone for working images.
    QString cacheKey(tag_eimagetype eType, const QString& strClickNumber) const;
    /// Removes and deletes one record.
    void deleteRecord(CHXSImageDetails* pDetails);
    /// The frame of the DICOM file \a strPath that holds the image of \a eType; -1 when none does.
    int dicomFrameOf(const QString& strPath, tag_eimagetype eType);
    /// The background palette of the load-time checks (table 1, reversed, the automatic range).
    void setBackgroundPalette(CILImage* pImage, double dCeiling);

    friend class CHXSImageDetails;

    CHXSDataset* m_pDataset = nullptr;
    QList<CHXSImageDetails*> m_lstImages;
    bool m_bSaturationInfoNotSaved = false;
    quint64 m_nListId = 0; ///< distinguishes this list's working images in the image cache
};
