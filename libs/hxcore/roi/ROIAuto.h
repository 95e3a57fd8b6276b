#pragma once
/// \brief Automatic ROIs (`CROIAuto`): measurement ROIs around a seed or around every bright region
/// of the luminescent working image, and subject ROIs around the animals of the photograph.
///
/// One ROI comes from one seed: the image is thresholded at a fraction of the local peak above a
/// background level and the region around the seed is filled; an ellipse or rectangle is fitted
/// to the region by its moments, or its outline is traced as a contour, and the result goes to
/// the dataset's ROI manager (CROIManager::createAutoROI). "Auto All" repeats this from the
/// brightest pixel still available until the peak falls below a lower limit. The ROI tools make
/// one object per request and delete it afterwards. Work on a region is limited to the region.
///
/// Coordinates are image pixels of the analysis image: column x and row y.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QList>

class CHXSDataset;
class CILImage;

/// The automatic-ROI settings of the measurement settings widget and the ROI tools.
struct HXCORE_EXPORT tagAutoROIInfo {
    double dThresholdPercent = 0.0;  ///< threshold as a percentage of the peak above the background
    double dLowerLimitMultiple = 1.0; ///< multiple of the colour-scale minimum below which "Auto All" stops
    double dMinSize = 0.0;           ///< smallest region area in pixels that becomes an ROI
    double dColorScaleMin = 0.0;     ///< display minimum of the image's palette
    bool bReplaceROIs = false;       ///< remove the earlier automatic ROIs of the kind first
    bool bWidgetFlag = false;        ///< kept by the settings widget
    bool bUseBkgOffset = false;      ///< threshold above the background level at the seed
};

class HXCORE_EXPORT CROIAuto {
public:
    CROIAuto();
    virtual ~CROIAuto();
    CROIAuto(const CROIAuto&) = delete;
    CROIAuto& operator=(const CROIAuto&) = delete;

    /// Fills the record's x and y lists from its start point and direction codes: point 0 is the
    /// start; point i + 1 is point i moved by code i (0 +x, 1 +x+y, 2 +y, 3 -x+y, 4 -x, 5 -x-y,
    /// 6 -y, 7 +x-y). At most width x height points are decoded.
    static void getXYPointsFromDirectionPts(tagContourTraceInfo* pInfo, long lWidth, long lHeight);

    /// The entry point: mode 0 "Auto All", 1 "Auto 1" at the seed (x column, y row), 2 kinetic
    /// "Auto 1"; automatic measurement or automatic subject ROIs by the type code.
    void createAutoROIs(CHXSDataset* pDataset, long lType, long lMode, tagAutoROIInfo* pSettings, bool* pbContinue,
                        bool bSequenceRun, HXSPT sSeed);
    /// "Auto All" for measurement ROIs; the status (0, or 48 without a luminescent image in the
    /// image list; 34 without a working image; 70 for an invalid peak location; 16 without dataset).
    int createAutoAllMeasROIs(CHXSDataset* pDataset, tagAutoROIInfo* pSettings, long lType, bool* pbContinue,
                              bool bSequenceRun, double dOption);
    /// One ROI from one seed: 1 when an ROI was handed to the manager, 0 when none was made (also
    /// when the run was aborted, which clears the continue flag); 16 without dataset or settings;
    /// 34 without an image; 57 without a continue flag. An exclusion mask gets the region's pixels
    /// and the seed cleared.
    virtual int createSingleMeasAutoROI(CHXSDataset* pDataset, CILImage* pImage, tagAutoROIInfo* pSettings, long lSeedRow,
                                        long lSeedColumn, double dPeak, CILImage* pExclusion, float fSeedFraction,
                                        long lType, bool* pbContinue);
    /// Moves an "Auto 1" seed onto the brightest pixel of its region and gives that peak.
    int getSeedPixelForAuto1ROI(CILImage* pImage, CILImage* pWork, float fFraction, long& lRow, long& lColumn,
                                double& dPeak);
    int createAutoAllSubjectROIs(CHXSDataset* pDataset, long lType, bool* pbContinue, bool bSequenceRun);
    /// One subject ROI per animal found in a copy of the photograph; 57 when aborted, 34 without a
    /// photograph, else 0.
    int createSingleSubjectAutoROI(CHXSDataset* pDataset, CILImage* pUnused, long lType, bool* pbContinue);

    tagImageParticleAnalyzeInfo* getImgParticleStatsItem(int nParticle, long lColumns, long lRows, int* pnPosition,
                                                         bool bCreate);
    bool addImgParticleStatsItem(tagImageParticleAnalyzeInfo* pItem, int* pnPosition);
    QList<tagImageParticleAnalyzeInfo*> getImgParticleStatsItemForParticle(int nParticle);
    void cleanupMemoryAllocations(QList<CILImage*>& lstImages);

private:
    void discardParticleItem(tagImageParticleAnalyzeInfo* pItem);

    QList<tagImageParticleAnalyzeInfo*> m_lstParticleStats;
    QList<CILImage*> m_lstCleanup;
};
