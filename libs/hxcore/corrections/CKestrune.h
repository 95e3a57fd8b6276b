#pragma once
/// \brief Finds the six fiducial marks of the Kestrune subject tray in a dataset's photograph.
///
/// The tray carries six bright marks in one row, 4 cm apart, at one of five known image rows (back
/// to front). The data windows create a finder for one search, give it the photograph, call
/// `findFiducials` and, on success, place one subject ROI per tray position at the six centres. The
/// finder does not own the photograph or the dataset; it owns the thresholded mask of the window it
/// examines, rebuilt for every window and freed by `freeMemory` and the destructor. GUI thread.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/utility/Coord2d.h"

#include "hximage/ILTypes.h"

#include <vector>

class CHXSDataset;
class CILImage;

class HXCORE_EXPORT CKestrune
{
public:
    /// A finder for the dataset; the caller sets the photograph with setPhotograph.
    explicit CKestrune(CHXSDataset* pDataset);
    /// A finder for a photograph alone (no tray geometry: findFiducials reports 47).
    explicit CKestrune(CILImage* pPhotograph);
    virtual ~CKestrune();

    CKestrune(const CKestrune&) = delete;
    CKestrune& operator=(const CKestrune&) = delete;

    void setPhotograph(CILImage* pPhotograph) { m_pPhotograph = pPhotograph; }
    CILImage* getPhotograph() const { return m_pPhotograph; }
    /// Deletes the mask.
    void freeMemory();

    /// The six mark centres, left to right, in photograph pixels (x column, y row). 0 on success;
    /// 45 without a photograph, 21 for a photograph that is not 16-bit; 47 when no tray row holds the
    /// marks or the dataset lacks the tray geometry.
    ESTATUS findFiducials(std::vector<Coord2d>& oCentres);
    /// 0 for a 16-bit photograph; 21 for another type, 45 without one (both logged).
    ESTATUS validateInputData();
    /// Thresholds the whole photograph at \a dLevel into the mask (1 strictly above the level).
    ESTATUS generateMaskImage(double dLevel);
    /// The centroid of the mask pixels in the inclusive window, when they cover more than 25 / hb^2
    /// and fewer than 100 / hb^2 pixels (hb half the binning).
    bool getMaskCentroid(unsigned int nLeft, unsigned int nRight, unsigned int nTop, unsigned int nBottom,
                         double dHalfBinning, Coord2d& oOut) const;
    /// Replaces the centres by exactly \a nExpected points, making up the missing ones from their
    /// neighbours a whole pitch away. 21 when fewer than \a nMinimum centres were found.
    ESTATUS CheckAndFillMissingFiducials(std::vector<Coord2d>& oCentres, int nPitch, int nExpected, int nMinimum);

    /// 21 when the image's type is not \a eType; 32 when a given size differs from the image's;
    /// else stores the size; 0.
    ESTATUS isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType);
    /// Deletes the image and nulls the pointer.
    void freeImage(CILImage** ppImage);

private:
    CILImage* m_pPhotograph = nullptr;
    CILImage* m_pMask = nullptr;
    CHXSDataset* m_pDataset = nullptr;
};
