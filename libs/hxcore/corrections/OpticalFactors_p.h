#pragma once
/// \brief The optical factors of the camera record worked out from the record and filter texts, so
/// that the dataset forms and the calibration share one reading of the entries.
///
/// Private to the corrections folder.

#include <QString>

class CPLClickInfo;

namespace hxcorr {

/// The number at 0-based position \a nIndex of a comma-separated text, read like a scanf pattern:
/// every earlier field must be a number too. False (value unchanged) when it cannot be read.
bool patternNumber(const QString& strText, int nIndex, double& value);

/// The camera entry "Spectral Imaging Filter " + filter, else with "nm" appended; a null text when
/// neither is recorded.
QString spectralFilterEntry(CPLClickInfo* pRecord, const QString& strFilter);

/// Transmission (third number) and spectral response (fourth number) of the emission filter; 1 for
/// an "Open" filter, a missing entry or a missing number.
double filterTransmissionOnly(CPLClickInfo* pRecord, const QString& strEmissionFilter);
double spectralResponse(CPLClickInfo* pRecord, const QString& strEmissionFilter);

/// The ND factor of the record's excitation filter; -1 when none is recorded. \a pbNumeric tells
/// whether the recorded text read as a number.
double ndFilterValue(CPLClickInfo* pRecord, bool* pbNumeric);

} // namespace hxcorr
