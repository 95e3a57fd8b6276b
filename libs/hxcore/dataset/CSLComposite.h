#pragma once
/// \brief Subject mask from a photograph and the structured-light composite (`CSLComposite`).
///
/// Turns a photograph of the subject into a 0/1 mask: a threshold found automatically (Otsu's
/// method on a logarithmic or a linear scale, or the valley after the histogram's main peak) or
/// given as a percentage of the photograph's range, then erosion, dilation, hole closing and the
/// removal of small regions. For surface topography it also shows the mask over the photograph
/// and builds the composite: the structure image inside the mask and the reference image, scaled
/// to a third of the structure's brightness, outside it.
///
/// The photograph, structure and reference images are borrowed; the mask, composite and overlay
/// are owned and rebuilt in place. The Otsu routines and the accessors convert images to double in
/// place: callers that must keep a pixel type pass a copy. Most users only call the static
/// routines on a temporary.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

class CHXSOverlayImage;
class CILImage;

class HXCORE_EXPORT CSLComposite {
public:
    CSLComposite();
    virtual ~CSLComposite();

    CSLComposite(const CSLComposite&) = delete;
    CSLComposite& operator=(const CSLComposite&) = delete;

    /// Deletes the mask, work, composite and overlay images; borrowed images are kept.
    void freeMemory();
    /// Borrows the photograph and computes its threshold.
    void setPhotoImage(CILImage* pPhoto);
    /// Range fraction, minimum, maximum and (with automatic thresholding) percentage and threshold
    /// of \a pImage. Nothing for a null image.
    void calculateThreshold(CILImage* pImage);
    /// The automatic percentage by the current method: 0 Otsu, 1 bimodal, anything else 0.
    float performAutomaticThreshold(CILImage* pImage);

    /// Otsu's threshold on a logarithmic scale, as a percentage (0 to 100) of the image's range
    /// from its lowest to its highest value. Converts the image to double pixels in place; 0 for a
    /// null or flat image.
    static float AutomaticThresholdOtsu(CILImage* pImage);
    /// Otsu's threshold on a linear scale; converts the image to double pixels in place.
    static float AutomaticThresholdOtsuNoLog(CILImage* pImage);
    /// The valley after the smoothed histogram's main peak, as a percentage of the range; the
    /// image's mean (as a percentage value) when no histogram can be made.
    static float AutomaticThresholdBimodal(CILImage* pImage);

    /// Borrows the structured-light images and scales the reference image in place to a third of
    /// the structure image's brightness (inside the mask when there is one).
    void setSLImages(CILImage* pStructure, CILImage* pReference);
    /// Thresholds the photograph into the mask, then erodes, dilates and cleans it as set. 45
    /// without a photograph.
    ESTATUS generateMaskImage();
    /// Cleans an 8-bit 0/1 mask in place: closes its holes and keeps the regions whose area is at
    /// least a minimum derived from the two largest regions.
    static void closeHolesInBinaryImage(CILImage& oMask);
    /// The mask drawn half-transparent over the photograph (owned, rebuilt by later calls); the
    /// mask itself (as double) without a photograph; null without a mask.
    CILImage* getOverlayMaskImage(bool bRotateLeft);
    /// The structure image inside the mask, the scaled reference image outside it.
    ESTATUS generateCompositeImage();
    /// Photograph, structure and reference image present, double and of one size.
    ESTATUS validateInputData();
    /// 21 for another pixel type; with \a pnWidth and \a pnHeight 0 stores the image's size in
    /// them, otherwise 32 when the size differs.
    static ESTATUS isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType);

    /// Stores a changed percentage and, with a photograph, recomputes the threshold value.
    void setThresholdPercent(float fPercent);
    float getThresholdPercent() const { return m_fThresholdPercent; }
    float getThreshold() const { return m_fThreshold; }
    float getRangeFraction() const { return m_fRangeFraction; }
    float getImageMin() const { return m_fImageMin; }
    float getImageMax() const { return m_fImageMax; }
    void setAutoThreshold(bool b) { m_bAutoThreshold = b; }
    bool getAutoThreshold() const { return m_bAutoThreshold; }
    void setThresholdMethod(int n) { m_nThresholdMethod = n; }
    int getThresholdMethod() const { return m_nThresholdMethod; }
    void setErode(bool b) { m_bErode = b; }
    bool getErode() const { return m_bErode; }
    void setDilate(bool b) { m_bDilate = b; }
    bool getDilate() const { return m_bDilate; }
    void setCloseHoles(bool b) { m_bCloseHoles = b; }
    bool getCloseHoles() const { return m_bCloseHoles; }
    void setDiscard(bool b) { m_bDiscard = b; }
    bool getDiscard() const { return m_bDiscard; }
    void setErodeSize(int n) { m_nErodeSize = n; }
    int getErodeSize() const { return m_nErodeSize; }
    void setDilateSize(int n) { m_nDilateSize = n; }
    int getDilateSize() const { return m_nDilateSize; }
    /// The mask converted to double, or null.
    CILImage* getMaskImage();
    /// The composite converted to double, or null.
    CILImage* getCompositeImage();

private:
    /// The threshold value of a percentage: (max - min) x percentage x fraction / 100 + min.
    float thresholdOf(float fPercent) const;

    float m_fThresholdPercent = 50.0f;
    float m_fThreshold = 0.0f;
    bool m_bAutoThreshold = true;
    float m_fImageMax = 0.0f;
    float m_fImageMin = 0.0f;
    int m_nThresholdMethod = 0;
    int m_nErodeSize = 3;
    int m_nDilateSize = 3;
    bool m_bErode = true;
    bool m_bDilate = true;
    bool m_bCloseHoles = true;
    bool m_bDiscard = false;
    CILImage* m_pPhotoImage = nullptr;
    CILImage* m_pMaskImage = nullptr;
    CILImage* m_pSLImage = nullptr;
    CILImage* m_pSLRefImage = nullptr;
    CILImage* m_pCompositeImage = nullptr;
    CILImage* m_pWorkImage = nullptr;
    CHXSOverlayImage* m_pOverlayImage = nullptr;
    float m_fRangeFraction = -1.0f;
    // The photograph and mask copies that the overlay draws from; kept while the overlay lives.
    CILImage* m_pOverlayBackground = nullptr;
    CILImage* m_pOverlayForeground = nullptr;
};

/// Deletes \a *ppImage when it is not null and sets it to null.
HXCORE_EXPORT void SLFreeImage(CILImage** ppImage);
