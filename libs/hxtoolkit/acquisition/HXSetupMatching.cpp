// Setup comparisons, candidate searches, background ages and the copy of a background's
// description into a new acquisition record.

#include "hxtoolkit/acquisition/HXSetupMatching.h"

#include "AcquisitionSupport_p.h"

#include "hximage/CILImage.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <QDate>
#include <QTime>

#include <cmath>

using hxacquisition::setOrAdd;

namespace {

/// Within \a bound of each other; a difference equal to the bound fits, a NaN never does.
bool within(double a, double b, double bound)
{
    return std::fabs(a - b) <= bound;
}

// Blanks still count here, so "-90" and "-90 " differ; isLuminParametersMatched trims its demand
// temperatures before calling this for that reason.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The text before the first blank of \a text, or \a text itself when it holds none.
QString beforeFirstBlank(const QString& text)
{
    // "300 sec" gives "300"; a text that starts with a blank gives an empty one.
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

/// Hours from \a time to now, single precision; 0 for an invalid time.
float ageInHours(const QDateTime& time)
{
    // secsTo counts whole seconds and turns negative for a time still to come, so 5400 s back
    // gives 1.5 and a future time gives an age below 0.
    const qint64 seconds = time.isValid() ? time.secsTo(QDateTime::currentDateTime()) : 0;
    return float(seconds) / 3600.0f;
}

QString sectionName(CPLSection* section)
{
    QString name;
    section->getSectionName(&name, false);
    return name;
}

/// The youngest section not older than \a limitHours; later sections win ties. Sections whose
/// name holds no valid time are passed over: their age is unknown, and a background of unknown age
/// must not be taken for a fresh one.
CPLSection* youngestWithin(const QList<CPLSection*>& sections, float limitHours)
{
    CPLSection* best = nullptr;
    // The limit shrinks to the age of the best section so far, so one pass is enough. With a limit
    // of 48 and ages 50, 10, 30, 10 the first is too old, the second sets the limit to 10, the
    // third fails it, and the fourth wins the tie because the test is "not greater".
    float limit = limitHours;
    for (CPLSection* section : sections) {
        if (!section)
            continue;
        const QDateTime time = getDateTime(sectionName(section));
        // ageInHours gives 0 for an invalid time, so without this test an undated section would
        // count as taken just now.
        if (!time.isValid())
            continue;
        const float age = ageInHours(time);
        if (age <= limit) {
            best = section;
            limit = age;
        }
    }
    return best;
}

/// The entry nearest the end of \a list whose setup \a fits; the list is walked as a copy and
/// left unchanged.
template <typename Entry, typename Fits>
Entry* lastFitting(const QList<Entry*>& list, Fits fits)
{
    // Only the pointers are copied: the entry handed back is the caller's own object and stays
    // owned by whoever owns the list.
    const QList<Entry*> copy = list;
    for (int i = copy.size() - 1; i >= 0; --i) {
        if (copy.at(i) && fits(copy.at(i)->m_sSetup))
            return copy.at(i);
    }
    return nullptr;
}

/// Key of the image section that receives a background's description, by image type (the names
/// of the click-information palette, "readbsigma" spelling included).
QString darkChargeTargetSection(tag_eimagetype type)
{
    // The palette positions do not follow the type numbers: type 3 reads entry 10, type 4 reads
    // entry 4, and every other type falls back to entry 3, the read-bias section.
    switch (int(type)) {
    case HXS_IMAGE_READSIGMA:
        return PLConstants::strClickPalleteSection[10];
    case HXS_IMAGE_DARKCHARGE:
        return PLConstants::strClickPalleteSection[4];
    default:
        return PLConstants::strClickPalleteSection[3];
    }
}

} // namespace

SIAImage::SIAImage() = default;

// Deleting the image needs the full type of CILImage, which the header only declares; hence this
// destructor lives here, next to the include. Copying is disabled in the header, so no second
// object can delete the same image.
SIAImage::~SIAImage()
{
    delete m_pImage;
    m_pImage = nullptr;
}

SIAImageInfo::SIAImageInfo() = default;

SIAImageInfo::~SIAImageInfo() = default;

// The two forms test different things after exposure and binning: the full one never looks at the
// temperature, the short one never looks at f-number, filters, level or field of view. A fit by
// one therefore says nothing about the other.
bool isLuminParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate, bool full)
{
    if (!wanted || !candidate)
        return false;
    // An exact test would fail for exposures that passed through single precision: 0.1 read as a
    // float differs from the double 0.1 by about 1.5e-9, far inside this bound.
    if (!within(wanted->m_dLumExposure, candidate->m_dLumExposure, 1e-5))
        return false;
    if (wanted->m_iLumBinning != candidate->m_iLumBinning)
        return false;
    if (!full)
        return sameText(wanted->m_strDemandTemperature.trimmed(), candidate->m_strDemandTemperature.trimmed());
    return sameText(wanted->m_strLumFNumber, candidate->m_strLumFNumber)
           && sameText(wanted->m_strFluorescenceLevel, candidate->m_strFluorescenceLevel)
           && sameText(wanted->m_strExcitationFilter, candidate->m_strExcitationFilter)
           && sameText(wanted->m_strEmissionFilter, candidate->m_strEmissionFilter)
           && within(wanted->m_dFieldOfView, candidate->m_dFieldOfView, 1e-5);
}

bool isPhotoParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate)
{
    if (!wanted || !candidate)
        return false;
    // These doubles are compared exactly, without the small bounds of the other rules, so both
    // setups must hold the very same value; 0.1 and its single-precision form would not match.
    return wanted->m_dPhotoExposure == candidate->m_dPhotoExposure
           && wanted->m_iPhotoBinning == candidate->m_iPhotoBinning
           && wanted->m_strPhotoFNumber == candidate->m_strPhotoFNumber
           && wanted->m_dFieldOfView == candidate->m_dFieldOfView
           && wanted->m_dImagingAngle == candidate->m_dImagingAngle
           && sameText(wanted->m_strLoadState, candidate->m_strLoadState);
}

bool isXrayParametersMatched(const sIASetupInfo* wanted, const sIASetupInfo* candidate)
{
    if (!wanted || !candidate)
        return false;
    // Exposures of 10.0 and 10.005 fit, 10.0 and 10.02 do not. The field of view has no such bound
    // and must be equal to the last bit.
    return within(wanted->m_dXrayExposure, candidate->m_dXrayExposure, 0.01)
           && wanted->m_iXrayBinning == candidate->m_iXrayBinning
           && wanted->m_strXrayFNumber == candidate->m_strXrayFNumber
           && wanted->m_dFieldOfView == candidate->m_dFieldOfView
           && within(wanted->m_dImagingAngle, candidate->m_dImagingAngle, 0.01)
           && sameText(wanted->m_strLoadState, candidate->m_strLoadState)
           && within(wanted->m_dXrayTubeVoltage, candidate->m_dXrayTubeVoltage, 0.01)
           && within(wanted->m_dXrayPlateCurrent, candidate->m_dXrayPlateCurrent, 0.01)
           && sameText(wanted->m_strXrayTubeFilter, candidate->m_strXrayTubeFilter);
}

bool isFLReferenceParametersMatched(const sIASetupInfo& wanted, const sIASetupInfo& candidate, bool compareBinning)
{
    // With compareBinning off, a reference taken at binning 8 can serve a setup with binning 4;
    // every other condition still holds.
    return wanted.m_dFieldOfView == candidate.m_dFieldOfView
           && (!compareBinning || wanted.m_iLumBinning == candidate.m_iLumBinning)
           && sameText(wanted.m_strExcitationFilter, candidate.m_strExcitationFilter)
           && sameText(wanted.m_strFluorescenceLevel, candidate.m_strFluorescenceLevel)
           && wanted.m_dImagingAngle == candidate.m_dImagingAngle;
}

bool isDateTimeExpired(QDateTime time, float hours)
{
    // The limit itself is still allowed: with 1 hour, 3600 s is not expired and 3601 s is.
    return ageInHours(time) > hours;
}

QDateTime getDateTime(QString text)
{
    if (text.isEmpty())
        return QDateTime();
    // Parts counted from the end of the text: second, minute, hour, day, month (two characters
    // each), then the year (four). A part that is missing or not a number reads as 0.
    const int length = text.size();
    // Counting from the end makes the length of the prefix irrelevant. In a 17-character click
    // number the year starts at 17 - 10 - 4 = 3, right behind a three-letter prefix, and the
    // seconds start at 15.
    auto part = [&text, length](int fromEnd, int width) {
        int start = length - fromEnd - width;
        int count = width;
        // A part that sticks out before the start of the text is cut to what exists: with 12
        // characters the year would start at -2, so its two first characters are read. With 8
        // characters the count falls to -2 and the part is 0.
        if (start < 0) {
            count += start;
            start = 0;
        }
        if (count <= 0)
            return 0;
        bool ok = false;
        const int value = text.mid(start, count).toInt(&ok, 10);
        return ok ? value : 0;
    };
    const QDate date(part(10, 4), part(8, 2), part(6, 2));
    const QTime time(part(4, 2), part(2, 2), part(0, 2));
    // A month or day that read as 0 makes the date invalid, but a 0 hour, minute or second is a
    // valid time. Letters in the date part are thus refused, while letters in the time part pass
    // as zeros.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

// A null setup needs no test here, since isLuminParametersMatched refuses it for each entry and
// the search ends with null. Age plays no part, unlike in findMatchingImageFromList2.
SIAImage* findMatchingImageFromList(QList<SIAImage*>& list, const sIASetupInfo* wanted, bool full)
{
    return lastFitting(list,
                       [wanted, full](const sIASetupInfo& s) { return isLuminParametersMatched(wanted, &s, full); });
}

SIAImageInfo* findMatchingImageFromList2(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted, bool full)
{
    // Walking backwards keeps the indices still to be visited valid when removeAt takes out an
    // entry. The walk stops at the first fit, so expired entries nearer the front stay in the list
    // until a later call reaches them.
    for (int i = list.size() - 1; i >= 0; --i) {
        SIAImageInfo* entry = list.at(i);
        if (!entry)
            continue;
        // The stored time is in seconds since the epoch; an entry holding 0 counts as decades old
        // and is dropped.
        const QDateTime acquired = QDateTime::fromSecsSinceEpoch(entry->m_sSetup.m_tAcquisitionTime, Qt::LocalTime);
        if (isDateTimeExpired(acquired, 1.0f)) {
            // The expired entry is destroyed, so callers must not keep pointers to entries across
            // a call. It leaves the list before it is deleted, so the list never holds a dangling
            // pointer.
            list.removeAt(i);
            delete entry;
            continue;
        }
        if (isLuminParametersMatched(wanted, &entry->m_sSetup, full))
            return entry;
    }
    return nullptr;
}

SIAImageInfo* findMatchingPhotoFromList(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted)
{
    return lastFitting(list, [wanted](const sIASetupInfo& s) { return isPhotoParametersMatched(wanted, &s); });
}

SIAImageInfo* findMatchingXrayFromList(QList<SIAImageInfo*>& list, const sIASetupInfo* wanted)
{
    return lastFitting(list, [wanted](const sIASetupInfo& s) { return isXrayParametersMatched(wanted, &s); });
}

CPLSection* findMatchingFluorescentReferenceImageFromList(QList<CPLSection*>& sections, const sIASetupInfo& wanted,
                                                          bool compareBinning)
{
    // The search goes by position alone: the last fitting reference is returned however old it is,
    // and its name is not read.
    for (int i = sections.size() - 1; i >= 0; --i) {
        CPLSection* section = sections.at(i);
        if (!section)
            continue;
        sIASetupInfo candidate;
        section->getValue(QStringLiteral("fov"), &candidate.m_dFieldOfView);
        section->getValue(QStringLiteral("binning factor"), &candidate.m_iLumBinning);
        section->getValue(QStringLiteral("fluorescence level"), &candidate.m_strFluorescenceLevel);
        section->getValue(QStringLiteral("emission filter"), &candidate.m_strEmissionFilter);
        section->getValue(QStringLiteral("excitation filter"), &candidate.m_strExcitationFilter);
        section->getValue(QStringLiteral("Imaging Angle"), &candidate.m_dImagingAngle);
        if (isFLReferenceParametersMatched(wanted, candidate, compareBinning))
            return section;
    }
    return nullptr;
}

CPLSection* findMostRecentBkgInfo(QList<CPLSection*>& sections)
{
    return youngestWithin(sections, 48.0f);
}

CPLSection* findMostRecentXRayRefInfo(QList<CPLSection*>& sections, int days)
{
    // The limit is passed on in hours, so 7 days become 168.
    return youngestWithin(sections, float(days) * 24.0f);
}

CPLSection* getMatchingBkgImageSection(QList<CPLSection*>& sections, const sIASetupInfo* wanted)
{
    if (!wanted)
        return nullptr;
    // Fitting comes before age: were the youngest section picked first, a fresh background with
    // another exposure would hide an older one that fits.
    QList<CPLSection*> fits;
    for (CPLSection* section : qAsConst(sections)) {
        if (!section)
            continue;
        sIASetupInfo candidate;
        QString exposure;
        section->getValue(QStringLiteral("Exposure Time"), &exposure);
        section->getValue(QStringLiteral("Binning Factor"), &candidate.m_iLumBinning);
        section->getValue(QStringLiteral("Demand Temperature"), &candidate.m_strDemandTemperature);
        // The stored exposure is a number, a blank and its unit; a text without a blank reads as 0.
        const int blank = exposure.indexOf(QLatin1Char(' '));
        // "300 sec" reads as 300. A text before the blank that is not a number also gives 0, as
        // toFloat returns 0 on failure.
        candidate.m_dLumExposure = blank < 0 ? 0.0 : double(exposure.left(blank).toFloat());
        // The short rule is used, so exposure, binning and demand temperature decide; those are
        // the three values read above.
        if (isLuminParametersMatched(wanted, &candidate, false))
            fits.append(section);
    }
    if (fits.isEmpty())
        return nullptr;
    // Null is still possible here, when every fitting section is older than 48 hours or has no
    // valid time in its name.
    return findMostRecentBkgInfo(fits);
}

void updateDarkChargeImageSection(CPLClickInfo* record, CPLSection* background, tag_eimagetype type)
{
    if (!record || !background)
        return;
    // The section must already be in the record; it is never created here, and without it the
    // record stays unchanged.
    CPLSection* target = (*record)[darkChargeTargetSection(type)];
    if (!target)
        return;

    // A key that the background lacks is skipped, which leaves whatever the target already holds
    // under it. With the cut flag the unit behind the first blank is dropped.
    auto copy = [background, target](const QString& key, bool cut) {
        QString value;
        if (background->getValue(key, &value) != HXS_NO_PROBLEM)
            return;
        setOrAdd(target, key, cut ? beforeFirstBlank(value) : value);
    };
    copy(QStringLiteral("Data Multiplier"), false);
    if (type == HXS_IMAGE_DARKCHARGE)
        copy(PLConstants::READ_BIAS_LEVEL_KEY, true);
    copy(QStringLiteral("Binning Factor"), false);
    copy(QStringLiteral("Demand Temperature"), false);
    copy(QStringLiteral("Measured Temperature"), false);
    copy(QStringLiteral("Temperature Lock Status"), false);

    const QString exposureKey = QStringLiteral("Background Exposure (Seconds)");
    // A read-bias image gets a fixed exposure of 0.0, whatever the background says. For the other
    // types the number is taken without its unit, because the key already names seconds: "300 sec"
    // is stored as "300".
    if (type == HXS_IMAGE_READBIAS) {
        setOrAdd(target, exposureKey, QStringLiteral("0.0"));
    } else {
        QString exposure;
        if (background->getValue(QStringLiteral("Exposure Time"), &exposure) == HXS_NO_PROBLEM)
            setOrAdd(target, exposureKey, beforeFirstBlank(exposure));
    }
    // Written even when the background lacked every key above, so the target names its source in
    // each case.
    setOrAdd(target, PLConstants::BACKGROUND_CLICK_KEY, sectionName(background));
}
