#pragma once
/// \brief The rules of the data windows that need no window: name and unit maps, slider scales,
/// kinetic frame numbering, file-name fix-ups, the unit list, label texts and record arithmetic.
///
/// The windows (CHXSChildWindow, CHXSImageWindow) call these functions wherever a rule decides a
/// number or a text, so each rule lives once and is tested from tables. Nothing here keeps state
/// or touches a widget; every function may be called from any thread except
/// formatAcquisitionSeconds, which reads the C library's local-time record.

#include "hxcore_export.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace HXSWindowRules {

// ---- Image kinds and units ----------------------------------------------------------------------

/// The image kind named by \a strText, compared without case against the names of kinds 0 to 16;
/// "Transmission" gives 9 and "Fluorescent" gives 1. -1 for any other text.
HXCORE_EXPORT int mapTextToImageType(const QString& strText);

/// The display unit named by \a strText without case ("NTF Efficiency" counts as "Efficiency");
/// -1 for any other text. Callers keep their unit on -1.
HXCORE_EXPORT int mapTextToUnitType(const QString& strText);

/// 0 for "3D View" (without case), -1 otherwise.
HXCORE_EXPORT int mapTextTo3DVizType(const QString& strText);

/// The name under which an image kind is shown: the shared name of kinds 0 to 16 (17 shows as 1),
/// "Fluorescent" for kind 1 of a fluorescent dataset and "Transmission" for kind 9 of a dataset
/// with a trans-illumination source. Empty for other numbers.
HXCORE_EXPORT QString displayNameOfType(int nType, bool bFluorescent, bool bTransIllumination);

/// One entry of an image window's Display box.
struct SDisplayEntry {
    int nType = 0;
    QString strText;
};

/// The entries of the Display box for the image kinds \a lstPresent that a dataset holds, in the
/// box's fixed order (overlay, photograph, X-ray, luminescent, background or else bias, saturation
/// map, fluorescent background, structure, reference, height map, photo mask, reference image).
HXCORE_EXPORT QList<SDisplayEntry> displayBoxEntries(const QList<int>& lstPresent, bool bFluorescent,
                                                    bool bTransIllumination);

/// The position in \a lstItems of \a strText without case; an item "Fluorescent" also answers to
/// "Luminescent" and an item "Transmission" to "FL Reference". -1 when none matches.
HXCORE_EXPORT int mapTextToIndex(const QStringList& lstItems, const QString& strText);

/// Inputs of the unit list of a luminescent image.
struct SUnitListInput {
    bool bFluorescent = false;
    bool bFLReferencePresent = false;
    double dNDFactor = 0.0;          ///< -1 when the camera description has none
    bool bImageMathResult = false;
    bool bTransFluorescent = false;
    double dIlluminationPower = 0.0;
    int nCurrentUnit = 0;
};

/// How many units (the first N unit names) a luminescent image offers, whether the efficiency
/// units are left out for want of an ND factor (which the window logs as a warning each time it
/// narrows its Units box; an image-math result keeps its own units without a word), and whether
/// a unit of efficiency then falls back to radiance.
struct SUnitListResult {
    int nUnits = 2;
    bool bNoNDFactor = false;
    bool bEfficiencyFallsBack = false;
};

HXCORE_EXPORT SUnitListResult offeredUnits(const SUnitListInput& input);

/// The Units box entries of the first \a nUnits unit names; "Efficiency" reads "NTF Efficiency"
/// for a trans-illumination fluorescence dataset.
HXCORE_EXPORT QStringList unitBoxEntries(int nUnits, bool bTransFluorescent);

/// Entries of the overlay background menu, in order.
HXCORE_EXPORT QStringList backgroundMenuEntries(bool bPhotograph, bool bXray);

/// Entries of the overlay foreground menu, in order; the entry of the checked background
/// (\a strBackground, compared without case) is left out.
HXCORE_EXPORT QStringList foregroundMenuEntries(bool bLuminescent, bool bPhotograph, bool bXray,
                                                bool bReference, bool bFluorescent, bool bTransIllumination,
                                                const QString& strBackground);

// ---- Slider scales ------------------------------------------------------------------------------

/// Arithmetic of a slider mapping; some controls compute in single precision.
enum class Precision { Single, Double };

/// Position 0..100 of \a dValue on the scale from \a dMinimum to \a dMaximum in steps of a
/// hundredth of the range, truncated toward zero. An empty range gives 0 (never a division).
HXCORE_EXPORT int sliderFromValue(double dValue, double dMinimum, double dMaximum, Precision ePrecision);

/// The value of slider position \a nPosition on that scale: position × step + minimum (the minimum
/// for an empty range).
HXCORE_EXPORT double valueFromSlider(int nPosition, double dMinimum, double dMaximum, Precision ePrecision);

/// The fraction (\a nValue − minimum) / (maximum − minimum) of an integer slider in single
/// precision; 0 for an empty range and for a value below 1 when \a bBelowOneIsZero.
HXCORE_EXPORT float sliderFraction(int nValue, int nMinimum, int nMaximum, bool bBelowOneIsZero = false);

/// \a dValue as a truncated per cent of \a dMaximum; 0 for a zero maximum.
HXCORE_EXPORT int percentOfMaximum(double dValue, double dMaximum);

// ---- Kinetic frames -----------------------------------------------------------------------------

/// The dataset span (first and last 1-based stream frame) of the time points \a nLower to
/// \a nUpper: the same numbers for a plain dataset; 2l − 1 and 2u − c for an overlay dataset, c
/// being 1 when 2u exceeds \a nStreamFrames.
HXCORE_EXPORT QPair<int, int> kineticSpan(int nLower, int nUpper, bool bOverlay, int nStreamFrames);

/// The stream frame number of time point \a nPosition: 2v − 1 for an overlay dataset, else v.
HXCORE_EXPORT int streamFrameOfTimePoint(int nPosition, bool bOverlay);

/// The time in seconds of stream frame index \a nIndex: (k + S) × period ÷ 1000.
HXCORE_EXPORT float kineticFrameTime(int nIndex, int nSavedStart, int nPeriodMs);

/// The time of the first frame of time point \a nTimePoint (1-based) for the span marks of the
/// kinetic plot: period × ((t − 1) × factor + S) ÷ 1000, factor 2 for an overlay dataset.
HXCORE_EXPORT float kineticTimePointTime(int nTimePoint, bool bOverlay, int nSavedStart, int nPeriodMs);

/// The peaks with cosmic-ray spikes removed: the first and last value are lowered to their
/// neighbour when above it and every inner value becomes the median of itself and its two
/// neighbours, always read from the unfiltered list. False (and nothing changed) for no peaks.
HXCORE_EXPORT bool filterKineticPeaks(QVector<float>& vecPeaks);

/// Frame index at which an interrupted profile calculation resumes: with the profile's first and
/// last times and the span's start and end index, l − s when f ≤ s < l < e, else 0.
HXCORE_EXPORT int kineticProfileResumeFrame(float fFirstTime, float fLastTime, int nPeriodMs, int nSpanStart,
                                            int nSpanEnd);

/// What one action of the create-data menu does.
enum class CreateDataMode { None, CurrentImage, AccumulatedImage, KineticData, Movie };

/// The mode of a create-data menu action text (without case); the first three act as
/// "Extract Current Image" while the span holds fewer than 2 time points.
HXCORE_EXPORT CreateDataMode createDataMode(const QString& strAction, int nTimePointsInSpan);

/// One value written into the "Kinetic Info" section of extracted kinetic data.
struct SKineticInfoInput {
    bool bSectionExists = false;
    bool bHasSavedStart = false;
    int nSavedStart = 0;
    bool bHasSavedEnd = false;
    int nSpanStart = 0;       ///< 0-based stream index of the span's first frame
    int nSpanCount = 0;       ///< stream frames in the span
    int nPeriodMs = 0;
    int nSourceFrames = 0;    ///< frames of the source file
    int nFramesWritten = 0;   ///< span frames plus extra frames written
};

/// The keys and values of "Kinetic Info" to write, in order.
HXCORE_EXPORT QList<QPair<QString, QString>> kineticInfoValues(const SKineticInfoInput& input);

/// A click number of the active user: the name followed by the 14-digit local date and time.
HXCORE_EXPORT QString newClickNumber(const QString& strUserName, const QDateTime& oNow);

// ---- File names ---------------------------------------------------------------------------------

/// Longest file-name part that the 3D save dialogs accept.
constexpr int kMaxSaveFileNameLength = 185;

/// Whether the file-name part of \a strPath is too long for the 3D save dialogs.
HXCORE_EXPORT bool isFileNameTooLong(const QString& strPath);

/// The text of the box that refuses a file name that is too long.
HXCORE_EXPORT QString tooLongFileNameText(const QString& strFileName);

/// The mesh formats by their save and load extensions.
enum class MeshFormat { None, Xmh, Wrl, Dxf, Stl, Iv };

HXCORE_EXPORT QStringList meshSaveExtensions();
HXCORE_EXPORT QStringList meshLoadExtensions();
HXCORE_EXPORT QString meshSaveFilter();
HXCORE_EXPORT QString meshLoadFilter();

/// The save name typed with the selected filter: a single final "." is dropped, and a name whose
/// suffix is not a save extension gets the first save extension named in the filter (only "."
/// when the filter names none).
HXCORE_EXPORT QString fixMeshSaveName(const QString& strAnswer, const QString& strSelectedFilter);

/// The format of a mesh file by the final suffix of its name (without case); None when it is not
/// one of \a lstExtensions.
HXCORE_EXPORT MeshFormat meshFormatOf(const QString& strPath, const QStringList& lstExtensions);

/// The source-volume file extension and its dialog filter.
HXCORE_EXPORT QString volumeExtension();
HXCORE_EXPORT QString volumeFilter();

/// The save name of a volume: a final "." dropped, ".xsc" appended to another suffix when the
/// selected filter is the volume filter ("." alone otherwise).
HXCORE_EXPORT QString fixVolumeSaveName(const QString& strAnswer, const QString& strSelectedFilter);

/// Whether \a strPath names a volume file by its final suffix (without case).
HXCORE_EXPORT bool isVolumeFileName(const QString& strPath);

/// The extension of a movie filter ("mov", "mp4", "mpg"); empty for any other filter.
HXCORE_EXPORT QString movieExtensionOfFilter(const QString& strFilter);

/// A movie name without a suffix gets "." and \a strExtension (a final "." dropped first).
HXCORE_EXPORT QString fixMovieName(const QString& strFileName, const QString& strExtension);

/// \a n rounded up to the next even number.
HXCORE_EXPORT int roundUpToEven(int n);

/// The recent-file entry of a dataset by its kind: 0 the folder's "ClickInfo.txt", 1 the
/// "SequenceInfo.txt" of the folder above, 2 the acquisition's DICOM file, 3 none, any other the
/// folder itself.
HXCORE_EXPORT QString recentFileEntry(int nDatasetKind, const QString& strFolder, const QString& strClickNumber);

// ---- Labels -------------------------------------------------------------------------------------

/// Offset between the acquisition record's epoch (1 January 1904) and 1970, in seconds.
constexpr long long kSecondsFrom1904To1970 = 2082844800LL;

/// The acquisition time of an "Acquisition Seconds" value as the details pane shows it, in local
/// time: "N/A" for an empty value, e.g. "Tue ,Mar  3, 2020 12:34:56".
HXCORE_EXPORT QString formatAcquisitionSeconds(const QString& strValue);

/// The label keys of a "Displayed Key Choices" value, each followed by ";"; a last key without
/// ";" counts too. With \a bKeepEmpty empty parts stay.
HXCORE_EXPORT QStringList splitLabelKeys(const QString& strChoices, bool bKeepEmpty);

} // namespace HXSWindowRules
