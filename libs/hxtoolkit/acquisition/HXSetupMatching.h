#pragma once
/// \brief Matching of stored correction images (dark-charge backgrounds, fluorescent references,
/// X-ray references, photographs) to the setup of a new acquisition.
///
/// Acquisition software keeps libraries of correction images, each described by the setup it was
/// taken with, either as candidate records (SIAImage, SIAImageInfo) or as sections of a background
/// summary or reference index (one CPLSection per stored image, named by its click number, whose
/// last 14 characters are its acquisition time, year to second). These free functions compare
/// setups by the rule of each image kind, search candidate lists from the end (the last fitting
/// entry wins), pick the most recent background, and copy the chosen background's description
/// into a new acquisition record. They keep no state; lists and records stay the caller's, except
/// that findMatchingImageFromList2 deletes the expired entries it walks over.
///
/// A comparison that allows a difference up to a bound takes a difference equal to the bound as a
/// fit; a value that is not a number never fits. A missing setup never fits.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxformats/records/PLIASetupInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

class CILImage;
class CPLClickInfo;
class CPLSection;

/// \brief A stored correction image with the setup it was taken with; owns its image.
struct HXTOOLKIT_EXPORT SIAImage {
    SIAImage();
    SIAImage(const SIAImage&) = delete;
    SIAImage& operator=(const SIAImage&) = delete;
    virtual ~SIAImage();

    sIASetupInfo m_sSetup;
    CILImage* m_pImage = nullptr; ///< owned; null when none
};

/// \brief The description of a stored image: the setup it was taken with.
struct HXTOOLKIT_EXPORT SIAImageInfo {
    SIAImageInfo();
    virtual ~SIAImageInfo();

    sIASetupInfo m_sSetup;
};

/// Luminescent rule (dark-charge backgrounds and luminescent images): exposures within 1e-5 s and
/// equal luminescent binnings; then, with \a full, equal f-numbers, fluorescence levels,
/// excitation and emission filters (ignoring case) and fields of view within 1e-5, else equal
/// demand temperatures (trimmed, ignoring case).
HXTOOLKIT_EXPORT bool isLuminParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate, bool full);
/// Photograph rule: equal exposures, binnings, f-number texts (case counts), fields of view and
/// imaging angles, and load states equal ignoring case.
HXTOOLKIT_EXPORT bool isPhotoParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate);
/// X-ray rule: exposures, imaging angles, tube voltages and tube currents each within 0.01, equal
/// binnings, f-number texts (case counts) and fields of view, load states and tube filters equal
/// ignoring case.
HXTOOLKIT_EXPORT bool isXrayParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate);
/// Fluorescent-reference rule: equal fields of view and imaging angles, excitation filters and
/// fluorescence levels equal ignoring case, and (with \a compareBinning) equal luminescent
/// binnings. The emission filter is not compared.
HXTOOLKIT_EXPORT bool isFLReferenceParametersMatched(const sIASetupInfo& wanted, const sIASetupInfo& candidate,
                                                     bool compareBinning);

/// True when more than \a hours have passed since \a time (an invalid time counts as now).
HXTOOLKIT_EXPORT bool isDateTimeExpired(QDateTime time, float hours);
/// The local date and time held by the last 14 characters of \a text (year, month, day, hour,
/// minute, second); invalid for an empty text or an impossible date or time.
HXTOOLKIT_EXPORT QDateTime getDateTime(QString text);

/// The last entry whose setup fits \a wanted by the luminescent rule, or null.
HXTOOLKIT_EXPORT SIAImage* findMatchingImageFromList(QList<SIAImage*>& list, const sIASetupInfo* wanted, bool full);
/// The last entry acquired within the past hour whose setup fits \a wanted by the luminescent rule,
/// or null. Entries older than an hour met on the way (from the end) are deleted and removed from
/// the list.
HXTOOLKIT_EXPORT SIAImageInfo* findMatchingImageFromList2(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted,
                                                          bool full);
/// The last entry that fits \a wanted by the photograph rule, or null.
HXTOOLKIT_EXPORT SIAImageInfo* findMatchingPhotoFromList(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted);
/// The last entry that fits \a wanted by the X-ray rule, or null.
HXTOOLKIT_EXPORT SIAImageInfo* findMatchingXrayFromList(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted);
/// The last reference-index section ("fov", "binning factor", "fluorescence level", "excitation
/// filter", "Imaging Angle") that fits \a wanted by the fluorescent-reference rule, or null. Each
/// section is read on top of a default setup, so a key it lacks never takes another section's
/// value.
HXTOOLKIT_EXPORT CPLSection* findMatchingFluorescentReferenceImageFromList(QList<CPLSection*>& sections,
                                                                           const sIASetupInfo& wanted,
                                                                           bool compareBinning);

/// The youngest section not older than 48 hours (the later one of two of the same age), or null.
/// A section whose name holds no valid time is never chosen.
HXTOOLKIT_EXPORT CPLSection* findMostRecentBkgInfo(QList<CPLSection*>& sections);
/// The youngest section not older than \a days days, or null; as findMostRecentBkgInfo.
HXTOOLKIT_EXPORT CPLSection* findMostRecentXRayRefInfo(QList<CPLSection*>& sections, int days);

/// The most recent background section ("Exposure Time" as a number followed by a blank and a unit,
/// "Binning Factor", "Demand Temperature") that fits \a wanted by the short luminescent rule, or
/// null. Each section is read on top of a default setup.
HXTOOLKIT_EXPORT CPLSection* getMatchingBkgImageSection(QList<CPLSection*>& sections, const sIASetupInfo* wanted);

/// Copies the description of \a background (multiplier, read-bias level for dark charge, binning,
/// temperatures, exposure and its click number as "Background Click") into the image section of
/// \a record that \a type selects ("readbsigma image" for 3, "darkcharge image" for 4, "readbias
/// image" for any other). Nothing happens without a background or without that section.
HXTOOLKIT_EXPORT void updateDarkChargeImageSection(CPLClickInfo* record, CPLSection* background,
                                                   tag_eimagetype type);
