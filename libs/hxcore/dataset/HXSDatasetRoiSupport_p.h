#pragma once
// Pieces shared by the still-image and kinetic ROI measurements of a dataset: unit texts, the
// derived totals, background subtraction, mirror normalisation and the measured text of an ROI.

#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

class CHXSDataset;
class CROIBase;

namespace hxdatasetroi {

/// The display unit of a unit text ("NTF Efficiency" is efficiency), compared ignoring case; -1
/// for any other text.
int unitOfText(const QString& strUnit);

/// Logs through the activity log when it exists (type 1 information, 2 warning, 3 error).
void logMessage(const QString& strMessage, long nType);

/// Divides (or zeroes) the six values of a record: total, flux, minimum, maximum, mean, deviation.
void divideRecord(CRoiMeasurementInfo* pRecord, double dBy);
void zeroRecord(CRoiMeasurementInfo* pRecord);

/// Subtracts the background record from \a pRecord: minimum, maximum and mean lose the
/// background's mean; the total (and in radiance and radiant efficiency the flux) lose the
/// background's scaled by the pixel-count ratio. Only a background measured in the same unit over
/// a counted pixel number is used; false otherwise.
bool subtractBackground(CRoiMeasurementInfo* pRecord, const CRoiMeasurementInfo* pBackground);

/// The derived totals of a record in \a nUnit with pixel area \a dArea (cm²), calibration ratio
/// \a dK from counts to radiance, filter transmission \a dT and EM-gain factor \a dGain.
void deriveTotals(_tagRoiMeasInfo& sStats, int nUnit, double dArea, double dK, double dT, double dGain);

/// Mirror normalisation of records of a mirror ROI: divides by the mirror's reflectance and, in
/// radiant efficiency and efficiency of a dataset that is not trans-fluorescent, by the reference
/// level inside the mirror-ROI photo mask. Failing steps are logged; the caller zeroes the records
/// when this returns false.
class MirrorNormalisation {
public:
    MirrorNormalisation(CHXSDataset* pDataset, int nUnit);
    /// Whether the records need no change at all (efficiency of a trans-fluorescent dataset).
    bool isSkipped() const { return m_bSkipped; }
    /// Divides the record; false when the reflectance or the excitation level could not be found.
    bool apply(CRoiMeasurementInfo* pRecord);

private:
    bool m_bSkipped = false;
    bool m_bFailed = false;
    double m_dReflectance = 0.0;
    double m_dReference = 0.0; ///< 0: no excitation normalisation
};

/// The ROI's measured text becomes the formatted default value of the record; its dirty flag is
/// cleared.
void setMeasuredText(CROIBase* pROI, CRoiMeasurementInfo* pRecord);

} // namespace hxdatasetroi
