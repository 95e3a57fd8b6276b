#pragma once
/// \brief One image of a dataset: its type, its pixels (shared through the image cache), whether
/// it is loaded, its colour table, binning and rotation state.
///
/// `CHXSImageDetails` records are created and owned by a dataset's image list (`CHXSImageList`).
/// A record normally does not own its `CILImage`: it takes it from the shared image cache
/// (`CHXSImageListManager`) and gives it back there when it is destroyed; only an image handed
/// over with `setImage` belongs to the record itself. The record also reads and writes its own
/// section of the dataset's acquisition record (the image section named after its type) and
/// prepares overlay and saturation-map images for display. GUI thread only.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/utility/HXSColorTable.h"

#include <QString>

class CHXSDataset;
class CHXSImageList;
class CILImage;
class CPLSection;

class HXCORE_EXPORT CHXSImageDetails
{
public:
    /// A record of \a eType without an image, not loaded.
    CHXSImageDetails(CHXSImageList* pImageList, tag_eimagetype eType);
    /// A record on \a pImage (an image held by the image cache), not loaded.
    CHXSImageDetails(CHXSImageList* pImageList, tag_eimagetype eType, CILImage* pImage);
    /// Gives the image back to the image cache (or deletes an image the record owns).
    virtual ~CHXSImageDetails();

    CHXSImageDetails(const CHXSImageDetails&) = delete;
    CHXSImageDetails& operator=(const CHXSImageDetails&) = delete;

    // ---- loading ---------------------------------------------------------------------------------
    /// Loads the image of the record's section from the click folder \a strFolder (ending in "/"),
    /// or with \a bReplace registers the record's current image in place of any earlier one.
    /// 24 when the record has no image section; otherwise the registration's status.
    ESTATUS loadImage(QString strFolder, QString strClickNumber, tag_eimagetype eType, bool bReplace);
    /// Reads frame \a nFrame of a DICOM file through the dataset's importer, or a TIFF file, unless
    /// the cache already holds the click's image. 2 when the file is missing or cannot be read.
    ESTATUS loadDiskImage(QString strPath, QString strClickNumber, tag_eimagetype eType, int nFrame);
    /// Registers with the image cache and takes the image it then holds; sets loaded and the
    /// type's palette defaults. The cache's status; 2 when it then holds no image.
    ESTATUS addImageToImageListManager(QString strPath, QString strClickNumber, tag_eimagetype eType,
                                       CILImage* pImage, bool bReplace);

    // ---- the record's section --------------------------------------------------------------------
    /// The section of the record's own type (types 0 to 12), or null.
    CPLSection* getImageInfo();
    /// The section describing an image of \a eType in the acquisition record, else in the analysed
    /// record; null for a type above 12 or when neither has it.
    CPLSection* getImageInfoForType(tag_eimagetype eType);
    /// Puts a copy of \a pSection into the acquisition record (replacing the section of that key)
    /// and marks the dataset modified. 31 for a section without key.
    ESTATUS setImageInfo(CPLSection* pSection);
    /// The key's value in the record's section; empty when the key or the section is missing.
    QString getField(QString strKey);
    /// Changes the key's value in the record's section; 49 when the record has no section.
    ESTATUS setField(QString strKey, QString strValue);

    // ---- display ---------------------------------------------------------------------------------
    /// The colour table of the image's palette (always gray for photograph, reference, structure).
    void setColorTable(tag_ecolortable eColorTable);
    /// Hands \a pImage to the record, which then owns it (it is not shared through the cache);
    /// the previous image is released. Sets loaded.
    void setImage(tag_eimagetype eType, CILImage* pImage);
    /// Readies overlay (blend) and saturation-map (overlay) images for display; marks loaded.
    void init4Display(float fUnused);

    // ---- state -----------------------------------------------------------------------------------
    CHXSImageList* getImageList() const { return m_pImageList; }
    CHXSDataset* getDataset() const;
    CILImage* getImage() const { return m_pImage; }
    tag_eimagetype getImageType() const { return m_eImageType; }
    bool isLoaded() const { return m_bLoaded; }
    void setLoaded(bool bLoaded) { m_bLoaded = bLoaded; }
    tag_ecolortable getColorTable() const { return m_eColorTable; }
    int getBinning() const { return m_nBinning; }
    void setBinning(int nBinning) { m_nBinning = nBinning; }
    /// Without \a bWithAngle whether the image was rotated; with it, whether by a non-zero angle.
    bool isRotated(bool bWithAngle = false) const;
    void setRotated(bool bRotated) { m_bRotated = bRotated; }
    /// The acquisition record gives the image a positive "Imaging Angle".
    bool canRotate() const { return m_bAngled; }
    void setCanRotate(bool bAngled) { m_bAngled = bAngled; }
    float rotationAngle() const { return m_fAngle; }
    void setRotationAngle(float fAngle) { m_fAngle = fAngle; }

private:
    /// Gives the current image back (to the cache, or deletes it when the record owns it).
    void releaseImage();
    /// The palette defaults of a freshly registered image of the record's type.
    void applyLoadPalette();

    CHXSImageList* m_pImageList = nullptr;
    CILImage* m_pImage = nullptr;
    bool m_bLoaded = false;
    tag_eimagetype m_eImageType = HXS_IMAGE_PHOTOGRAPHIC;
    tag_ecolortable m_eColorTable = HXS_CLUT_NONE;
    int m_nBinning = 1;
    bool m_bRotated = false;
    bool m_bAngled = false;
    float m_fAngle = 0.f;
    bool m_bOwnsImage = false; ///< the image came through setImage, not from the cache
};
