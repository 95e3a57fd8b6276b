#pragma once
/// \brief Pure text and number rules of sequences: click-number suffixes, version tests, filter
/// wavelengths, trans-illumination spot lists, decay factors and the graph-control texts.
///
/// Free functions without state, so that the rules are tested from tables and shared by the
/// sequence model and its window.

#include "hxcore_export.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace hxsequence {

/// Splits a click number into base and suffix: up to and including "_SEQ" (else "_VYR") when
/// present, else up to and including the last decimal digit. No digit and no marker: empty base.
HXCORE_EXPORT QString splitClickNumberSuffix(const QString& strClickNumber, QString& strSuffix);

/// The click number under which a click joins the sequence \a strSequenceID: when the click
/// number holds the identifier's prefix (its base before "_SEQ", else before "_VYR", else the
/// whole base), the identifier's suffix is appended. An empty prefix matches nothing.
HXCORE_EXPORT QString adaptClickNumberToSequence(const QString& strSequenceID, const QString& strClickNumber);

/// A "Helvix Version" of 4.3 or later (at least two parts split at ".", empty parts kept).
HXCORE_EXPORT bool isVersion4_3OrLater(const QString& strVersion);

/// The display text of an emission filter value, or an empty text when it gives nothing:
/// "Open" (only with \a bIncludeOpen), the value cut before "nm", or a non-zero number, each
/// followed by " nm" when \a bWithUnit.
HXCORE_EXPORT QString wavelengthText(const QString& strFilter, bool bWithUnit, bool bIncludeOpen);

/// The entries of an "FL x-spot"/"FL y-spot" text separated by ';' (trimmed, empty tail dropped).
HXCORE_EXPORT QStringList splitSpotEntries(const QString& strSpots);

/// Decay correction factors 2^((ti - t0) / T): a missing time (empty text) takes the time of
/// the click before, t0 is the first time found. False and all zero when T <= 0.
HXCORE_EXPORT bool decayCorrectionFactors(const QVector<QString>& vecTimes, double dHalfLife,
                                          QVector<double>& vecFactors);

/// The "Color Range Mode" text of the scale flags (the later rule wins: manual over full over
/// automatic).
HXCORE_EXPORT QString rangeModeText(bool bAuto, bool bFull, bool bManual, bool bIndividual);

/// The index of a colour-table name (ignoring case), -1 when it names none.
HXCORE_EXPORT int colorTableIndex(const QString& strName);

/// The display unit of an "Intensity Calibration" value ("Photons" counts as radiance), -1 when
/// it names none.
HXCORE_EXPORT int calibrationUnit(const QString& strValue);

/// The "Intensity Calibration" text written for a display unit ("photons" for radiance).
HXCORE_EXPORT QString calibrationText(int nUnit);

} // namespace hxsequence
