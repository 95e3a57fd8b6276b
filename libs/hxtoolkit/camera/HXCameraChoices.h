#pragma once
/// \brief Camera setting choices derived from the instrument's camera description.
///
/// Acquisition set-up screens offer only what the connected instrument supports: f-numbers,
/// fields of view, EM gains, binnings and emission and excitation filters, read from the camera
/// section of the camera description (which is only read). Missing keys give empty lists and a
/// posted activity-log entry. The same screens select combo-box entries by text with
/// updateComboWidget and show the image kinds of an acquisition mode with getAcqModePixmap.

#include "hxtoolkit_export.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

class CPLCameraInfo;
class QComboBox;

/// f-numbers, ascending; without \a includeHighSensitivity the value "1.2" is left out, with it
/// only values of at least 1.2 are kept.
HXTOOLKIT_EXPORT QStringList obtainFstopChoices(CPLCameraInfo* cameraInfo, bool includeHighSensitivity);

/// Field-of-view letters in key order, as filterFOV allows them.
HXTOOLKIT_EXPORT QStringList obtainFOVChoices(CPLCameraInfo* cameraInfo);

/// Whether the field of view \a letter is offered on this instrument.
HXTOOLKIT_EXPORT bool filterFOV(const QString& letter, CPLCameraInfo* cameraInfo);

/// EM gains ("EM Gain" ... "Value" keys).
HXTOOLKIT_EXPORT QStringList obtainEMGainChoices(CPLCameraInfo* cameraInfo);

/// For every camera key that begins with \a key and contains \a subKey, the key name without
/// both texts, trimmed.
HXTOOLKIT_EXPORT QStringList obtainDisplayListChoices(CPLCameraInfo* cameraInfo, const QString& key,
                                                      const QString& subKey);

/// Appends the binning choices to the three lists, records the kind of binning in the active
/// user's "Camera Settings" section and returns a copy of the second list.
HXTOOLKIT_EXPORT QStringList obtainBinningChoices(CPLCameraInfo* cameraInfo, QStringList& first,
                                                  QStringList& second, QStringList& third);

/// Emission filter labels in key order ("nm" removed; at most 12 with a single wheel).
HXTOOLKIT_EXPORT QStringList obtainEmissionFilterChoices(CPLCameraInfo* cameraInfo);

/// Excitation filter labels in key order.
HXTOOLKIT_EXPORT QStringList obtainExcitationFilterChoices(CPLCameraInfo* cameraInfo);

/// The icon strip of an acquisition mode such as "P+L+F"; a null pixmap for an empty mode.
HXTOOLKIT_EXPORT QPixmap getAcqModePixmap(const QString& mode);

/// Selects the first entry equal to \a text without regard to case; false (nothing changed) for
/// a null or empty combo box or no match.
HXTOOLKIT_EXPORT bool updateComboWidget(QComboBox* combo, const QString& text);
