// The acquisition record of an image file that comes without one: a click number from the user
// and the current time, the click-number, user and label sections, and one image section per
// image filled from an acquisition-setup record.
#include "hxformats/records/PLClickInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLIASetupInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "records/PLSectionSupport_p.h"

#include <ctime>

using namespace hxformats::detail;

// The stamp replaces the in-class 0, so a caller that knows the acquisition time must set the
// field after construction, as loadClickInfo does. Copying a setup keeps the stamp of its source.
sIASetupInfo::sIASetupInfo()
    : m_tAcquisitionTime(std::int64_t(std::time(nullptr)))
{
}

sIASetupInfo::~sIASetupInfo() = default;

namespace {

// Each index used with K below is a position in the shared key table, so reordering that table
// silently changes which key a value is written under.
const QString* const K = PLConstants::strClickInfoKeys;

// The result is in the time zone of the machine, so the same seconds can give a different date and
// clock text elsewhere. localtime_r fills the caller's struct, which avoids the static buffer
// shared by localtime.
tm localTime(std::int64_t seconds)
{
    const time_t t = time_t(seconds);
    tm local{};
    localtime_r(&t, &local);
    return local;
}

// Reals in the shortest of fixed and exponent form with six significant digits.
QString real(double value)
{
    // For example 2.0 becomes "2" and 1234567.0 becomes "1.23457e+06", so digits past the sixth
    // are lost.
    return QString::asprintf("%g", value);
}

QString whole(int value)
{
    return QString::number(value);
}

// The section key an image kind is written under; empty for a kind without an image section.
QString imageSectionKey(tag_eimagetype eImageType)
{
    // The table index does not follow the kind number, so a new kind needs its own case here.
    // Without one, addTiffImageSection refuses the kind before it touches the record.
    const QString* palette = PLConstants::strClickPalleteSection;
    switch (int(eImageType)) {
    case 0: return palette[2];
    case 1: return palette[1];
    case 2: return palette[3];
    case 3: return PLConstants::READSIGMA_IMAGE_SECTION;
    case 4: return palette[4];
    case 5: return palette[11];
    case 7: return palette[6];
    case 8: return palette[12];
    case 9: return palette[13];
    case 12: return palette[14];
    case 17: return palette[5];
    case 19: return palette[18];
    default: return QString();
    }
}

QString fileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is kept.
    // "/a/b.tif" gives "b.tif", and a path ending in a slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Serves kinds 1, 9 and 17. The short form holds only the units, the binning, the mirror mark and
// the three correction keys at the end; everything that depends on exposure, filters or
// temperature needs full.
void addLuminescentKeys(CPLSection* s, int kind, const sIASetupInfo& setup, bool full)
{
    s->addKeyValue(K[3], QStringLiteral("counts"));
    s->addKeyValue(K[9], whole(setup.m_iLumBinning));
    if (setup.m_bSideViewMirror)
        s->addKeyValue(QStringLiteral("Side View Mirror Enabled"), PLConstants::STRING_YES);
    if (full) {
        s->addKeyValue(K[20], real(setup.m_dLumExposure));
        s->addKeyValue(K[21], setup.m_strExposureUnits);
        // A gain of 0, the default of the setup, leaves the key out instead of writing "0".
        if (setup.m_iEMGain > 0)
            s->addKeyValue(K[47], whole(setup.m_iEMGain));
        s->addKeyValue(K[6], setup.m_strLumFNumber);
        s->addKeyValue(K[5], real(setup.m_dFieldOfView));
        s->addKeyValue(K[4], real(double(setup.m_fReadBiasLevel)));
        s->addKeyValue(K[17], setup.m_strEmissionFilter);
        s->addKeyValue(K[14], whole(setup.m_iFilterPosition));
        s->addKeyValue(K[18], setup.m_strExcitationFilter);
        s->addKeyValue(K[19], real(setup.m_dSubjectSize));
        if (setup.m_bFluorescent) {
            s->addKeyValue(K[27], PLConstants::FLUORESCENT_LUMINESCENT_TAG);
            s->addKeyValue(K[28], real(setup.m_dFluorescenceLevel));
            s->addKeyValue(K[29], setup.m_strFluorescenceLevel);
            // The grid keys need all of these: the full form, a fluorescent acquisition, system
            // mode 1 and the grid flag.
            if (setup.m_iSystemMode == 1 && setup.m_bFLGrid) {
                s->addKeyValue(K[37], setup.m_strFLGridName);
                // With fewer than two listed positions the scalar fields describe the spot and the
                // list is not read. From two on, the list gives the positions, and the motor and
                // spot values come from texts that the caller has already joined.
                if (setup.m_oFLGridPositions.size() < 2) {
                    s->addKeyValue(K[38], QStringLiteral("%1, %2").arg(setup.m_iFLGridX).arg(setup.m_iFLGridY));
                    s->addKeyValue(K[39], whole(setup.m_iFLXMotorPosition));
                    s->addKeyValue(K[40], whole(setup.m_iFLYMotorPosition));
                    s->addKeyValue(K[41], QString::asprintf("%.4f", double(setup.m_fFLXSpot)));
                    s->addKeyValue(K[42], QString::asprintf("%.4f", double(setup.m_fFLYSpot)));
                } else {
                    // Each point ends with a semicolon, the last one too: (1,2) and (3,4) give "1,
                    // 2;3, 4;".
                    QString positions;
                    for (const QPoint& p : setup.m_oFLGridPositions)
                        positions += QStringLiteral("%1, %2;").arg(p.x()).arg(p.y());
                    s->addKeyValue(K[38], positions);
                    s->addKeyValue(K[39], setup.m_strFLXMotorPositions);
                    s->addKeyValue(K[40], setup.m_strFLYMotorPositions);
                    s->addKeyValue(K[41], setup.m_strFLXSpots);
                    s->addKeyValue(K[42], setup.m_strFLYSpots);
                }
                if (kind == 9) {
                    // A raw binning of 0 has no meaningful ratio: the minimal count is then 0
                    // instead of a division by zero.
                    const int ratio = setup.m_iRawBinning != 0 ? setup.m_iLumBinning / setup.m_iRawBinning : 0;
                    // The ratio is a whole-number division. Luminescent binning 8 over raw binning
                    // 2 gives 4 and a minimal count of 1600; 8 over 3 is cut to 2 and gives 400; a
                    // luminescent binning below the raw one gives 0.
                    const float minimalCounts = 100.0f * float(ratio) * float(ratio);
                    s->addKeyValue(PLConstants::NORMALIZATION_MINIMAL_COUNTS, real(double(minimalCounts)));
                    s->addKeyValue(PLConstants::RAW_BINNING_TRANSMISSION, whole(setup.m_iRawBinning));
                }
            }
        }
        s->addKeyValue(K[22], setup.m_strDemandTemperature);
        s->addKeyValue(K[23], setup.m_strMeasuredTemperature);
        s->addKeyValue(K[13], QStringLiteral("No Error"));
    }
    // Only kind 17 is marked "1". The three keys are written in both the short and the full form,
    // so they stand outside the block above.
    const QString corrected = kind == 17 ? QStringLiteral("1") : QStringLiteral("0");
    s->addKeyValue(K[10], corrected);
    s->addKeyValue(K[25], corrected);
    s->addKeyValue(K[26], corrected);
}

void addPhotographKeys(CPLSection* s, int kind, const sIASetupInfo& setup, bool full)
{
    // The mirror mark is written for kind 0 only, and, as in the other kinds, a missing key stands
    // for a mirror that is not set.
    if (kind == 0 && setup.m_bSideViewMirror)
        s->addKeyValue(QStringLiteral("Side View Mirror Enabled"), PLConstants::STRING_YES);
    s->addKeyValue(K[9], whole(kind == 0 ? setup.m_iPhotoBinning : setup.m_iStructureBinning));
    if (!full)
        return;
    s->addKeyValue(K[3], QStringLiteral("counts"));
    s->addKeyValue(K[6], setup.m_strPhotoFNumber);
    s->addKeyValue(K[5], real(setup.m_dFieldOfView));
    s->addKeyValue(K[14], QStringLiteral("1"));
    s->addKeyValue(K[17], QStringLiteral("Open"));
    s->addKeyValue(K[16], real(setup.m_dPhotoExposure));
    // Half the subject size is narrowed to float before it is printed; the default size of 1.5
    // gives "0.75".
    s->addKeyValue(K[33], real(double(float(setup.m_dSubjectSize / 2.0))));
    s->addKeyValue(K[19], real(setup.m_dSubjectSize));
    if (kind == 7) {
        // K[32] is written in each branch but mode 1, and its form depends on the mode: mode 2
        // gives a number, the remaining modes a text such as the default "Coarse". A reader of
        // that key must cope with both.
        if (setup.m_iSystemMode == 1) {
            s->addKeyValue(K[34], setup.m_strHeightReference);
            s->addKeyValue(K[35], setup.m_strHeightReferencePixelX);
            s->addKeyValue(K[36], setup.m_strHeightReferencePixelY);
        } else if (setup.m_iSystemMode == 2) {
            s->addKeyValue(K[30], real(double(setup.m_fStageDistance)));
            s->addKeyValue(K[31], real(double(setup.m_fStageDistance)));
            s->addKeyValue(K[32], real(double(setup.m_fStructureFrequency)));
        } else {
            s->addKeyValue(K[32], setup.m_strStructureFrequency);
        }
    }
    s->addKeyValue(K[13], QStringLiteral("No Error"));
}

// Adds what depends on the kind, after addTiffImageSection has written the common keys. Kinds 8,
// 12 and 19 ignore full and write the same keys either way.
void addKindKeys(CPLSection* s, int kind, const sIASetupInfo& setup, bool full)
{
    switch (kind) {
    case 1:
    case 9:
    case 17:
        addLuminescentKeys(s, kind, setup, full);
        break;
    case 0:
    case 7:
        addPhotographKeys(s, kind, setup, full);
        break;
    case 5:
        s->addKeyValue(K[9], whole(setup.m_iLumBinning));
        if (full) {
            s->addKeyValue(K[4], real(double(setup.m_fReadBiasLevel)));
            s->addKeyValue(K[22], setup.m_strDemandTemperature);
            s->addKeyValue(K[23], setup.m_strMeasuredTemperature);
            s->addKeyValue(K[11], QStringLiteral("1"));
            // Kind 5 has a constant here, while kind 8 writes the luminescent exposure under the
            // same key.
            s->addKeyValue(K[24], QStringLiteral("0.0"));
        }
        break;
    case 8:
        s->addKeyValue(K[9], whole(setup.m_iLumBinning));
        s->addKeyValue(K[6], setup.m_strLumFNumber);
        s->addKeyValue(K[5], real(setup.m_dFieldOfView));
        s->addKeyValue(K[4], real(double(setup.m_fReadBiasLevel)));
        s->addKeyValue(K[28], real(setup.m_dFluorescenceLevel));
        s->addKeyValue(K[29], setup.m_strFluorescenceLevel);
        s->addKeyValue(K[22], setup.m_strDemandTemperature);
        s->addKeyValue(K[23], setup.m_strMeasuredTemperature);
        s->addKeyValue(K[11], QStringLiteral("1"));
        s->addKeyValue(K[24], real(setup.m_dLumExposure));
        break;
    case 12:
        // Binning, F number, read bias and exposure come from the X-ray fields of the setup, so
        // filling only the luminescent ones leaves this section at its defaults.
        s->addKeyValue(K[9], whole(setup.m_iXrayBinning));
        s->addKeyValue(K[6], setup.m_strXrayFNumber);
        s->addKeyValue(K[5], real(setup.m_dFieldOfView));
        s->addKeyValue(K[4], real(double(setup.m_fXrayReadBiasLevel)));
        s->addKeyValue(K[48], real(setup.m_dXrayTubeVoltage));
        s->addKeyValue(K[49], real(setup.m_dXrayPlateCurrent));
        s->addKeyValue(K[50], setup.m_strXrayTubeFilter);
        s->addKeyValue(K[16], real(setup.m_dXrayExposure));
        if (setup.m_bSideViewMirror)
            s->addKeyValue(QStringLiteral("Side View Mirror Enabled"), PLConstants::STRING_YES);
        s->addKeyValue(PLConstants::IMAGINGMODE_KEY, setup.m_iXrayImagingMode == 1   ? PLConstants::IM_LARGEANIMAL
                                                     : setup.m_iXrayImagingMode == 2 ? PLConstants::IM_HIGHRESOLUTION
                                                                                     : PLConstants::IM_MOUSE);
        break;
    case 19:
        s->addKeyValue(K[9], whole(setup.m_iBlemishBinning));
        s->addKeyValue(K[22], setup.m_strDemandTemperature);
        s->addKeyValue(K[23], setup.m_strMeasuredTemperature);
        break;
    default: // kinds 2, 3 and 4 carry the common keys only
        break;
    }
}

} // namespace

// The steps run in a fixed order and stop at the first failing status. Sections added before that
// point stay in the record, so a caller that gets an error holds a partly filled one.
ESTATUS CPLClickInfo::loadClickInfo(QString strImagePath, QString strUserID, tag_eimagetype eImageType,
                                    int nBinning)
{
    const QString fileName = fileNameOf(strImagePath);
    // The clock is read once for both the click number and the image section, so the two cannot
    // differ by a second.
    const std::int64_t now = std::int64_t(std::time(nullptr));
    const tm local = localTime(now);
    // tm_year counts from 1900 and tm_mon from 0, so 124 is written as 2024 and 2 as "03". The
    // zero padding keeps the time part at a fixed width. The number must be set before the next
    // call, which uses it as the section name.
    m_strClickNumber = strUserID
                       + QString::asprintf("%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    addTiffClickNumberSection(false, false, QStringLiteral("4.8.4"));
    ESTATUS status = addTiffUserSection(eImageType, strUserID);
    if (status != HXS_NO_PROBLEM)
        return status;

    CPLSection* labels = newSectionWithKeys(PLConstants::USERLABELSET_SECTION_KEY,
                                            PLConstants::USERLABELSET_DEFAULT_SECTIONNAME,
                                            PLConstants::strUserLabelSetKeys, 16);
    // The record owns the section once it holds it. The check comes before the status is tested,
    // so a refused section is freed on the error path too.
    status = addSection(labels);
    if (!holdsSection(labels))
        delete labels;
    if (status != HXS_NO_PROBLEM)
        return status;

    sIASetupInfo setup;
    // Overrides the stamp from the constructor, which was taken later than the one in the click
    // number.
    setup.m_tAcquisitionTime = now;
    switch (int(eImageType)) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
        setup.m_iLumBinning = nBinning;
        break;
    case 0:
    case 6:
    case 7:
        setup.m_iPhotoBinning = nBinning;
        break;
    default:
        break;
    }
    // The short form is used because the setup holds little more than defaults here; for kind 1 it
    // also brings in the companion section.
    return addTiffImageSection(fileName, eImageType, &setup, false);
}

ESTATUS CPLClickInfo::addTiffClickNumberSection(bool bCreatedInApplication, bool bSequenceID, QString strVersion)
{
    auto* section = new CPLSection(PLConstants::CLICKNUMBER_KEY, m_strClickNumber);
    // The keys are added after the section is handed over, through the same pointer. If the record
    // did not keep it, they go to a loose section that is freed at the end, and the result is
    // still HXS_NO_PROBLEM.
    addSection(section);
    section->addKeyValue(PLConstants::CLICKINFOTYPE_KEY, PLConstants::RAWDATA_VALUE);
    section->addKeyValue(PLConstants::HELVIXVERSION_KEY,
                         strVersion + QLatin1String(" (") + libraryBuildDate() + QLatin1Char(')'));
    // Exactly one of the two origin keys is written, so a reader can tell the cases apart by which
    // key is present.
    if (bCreatedInApplication)
        section->addKeyValue(PLConstants::MODIFIEDFROMFILE_KEY, QStringLiteral("0"));
    else
        section->addKeyValue(PLConstants::ACQUIREDFROMFILE_KEY, PLConstants::STRING_YES);
    if (bSequenceID)
        section->addKeyValue(PLConstants::SEQUENCEINFO_BROWSEKEY, m_strClickNumber);
    if (!holdsSection(section))
        delete section;
    return HXS_NO_PROBLEM;
}

// The kind is checked before anything is allocated, so a refused kind leaves the record as it was.
// Only kinds 0, 1 and 7 have a display type.
ESTATUS CPLClickInfo::addTiffUserSection(tag_eimagetype eImageType, QString strUserID)
{
    QString displayType;
    switch (int(eImageType)) {
    case 0: displayType = QStringLiteral("photographic"); break;
    case 1: displayType = QStringLiteral("luminescent"); break;
    case 7: displayType = QStringLiteral("structure"); break;
    default: return HXS_NOT_PHOTO_OR_LUMINESCENT;
    }
    auto* section = new CPLSection(PLConstants::USERINPUT_SECTION_KEY, QStringLiteral(""));
    addSection(section);
    section->addKeyValue(PLConstants::USERID_KEY, strUserID);
    section->addKeyValue(PLConstants::DISPLAYTYPE_KEY, displayType);
    if (!holdsSection(section))
        delete section;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::addImageSection(QString strImagePath, QString strUserID, tag_eimagetype eImageType,
                                      sIASetupInfo* pSetup, bool bFullParameters)
{
    const QString fileName = fileNameOf(strImagePath);
    // The user ID changes only if the record already has a user section; none is created. The
    // change is made before the image section is tried, so it remains even when that call fails.
    if (CPLSection* input = (*this)[PLConstants::USERINPUT_SECTION_KEY])
        input->setValue(PLConstants::USERID_KEY, strUserID);
    return addTiffImageSection(fileName, eImageType, pSetup, bFullParameters);
}

// The null, kind and duplicate checks all come before the allocation, so an error leaves the
// record unchanged. A record holds at most one section per image key, and pSetup is only read.
ESTATUS CPLClickInfo::addTiffImageSection(QString strFileName, tag_eimagetype eImageType, sIASetupInfo* pSetup,
                                          bool bFullParameters)
{
    if (!pSetup)
        return HXS_INVALID_POINTER;
    tm acquired = localTime(pSetup->m_tAcquisitionTime);
    const QString date = getDateHXSFormat(&acquired);
    const QString clock = getTimeHXSFormat(&acquired);
    // Takes the raw seconds, not the local time used for the date and clock texts.
    const QString seconds = getTimefrom1904(double(pSetup->m_tAcquisitionTime));

    const QString key = imageSectionKey(eImageType);
    if (key.isEmpty())
        return HXS_NOT_PHOTO_OR_LUMINESCENT;
    if (isSectionPresent(key))
        return HXS_ALREADY_PRESENT;

    // Registered directly: the calibration images go right after "readbiasonly image", or first.
    auto* section = new CPLSection(key, strFileName);
    // The map is keyed in lower case while the order list keeps the spelling of the key. Map, list
    // and count describe the same set of sections and must change together.
    m_mapSections.insert(key.toLower(), section);
    const int kind = int(eImageType);
    if (kind == 2 || kind == 3 || kind == 4) {
        // Index 11 is the key of kind 5. When it is absent indexOf gives -1, and the + 1 below
        // turns that into position 0. Each new calibration section lands directly behind that key,
        // ahead of those inserted earlier.
        const int after = m_lstSectionOrder.indexOf(PLConstants::strClickPalleteSection[11]);
        m_lstSectionOrder.insert(after + 1, key);
    } else {
        m_lstSectionOrder.append(key);
    }
    ++m_nSectionCount;

    section->addKeyValue(K[0], date);
    section->addKeyValue(K[1], clock);
    section->addKeyValue(K[2], seconds);
    section->addKeyValue(K[7], QStringLiteral("1"));
    section->addKeyValue(K[8], QStringLiteral("1"));
    if (kind == 19) {
        // Blemish maps carry a fixed acquisition stamp.
        section->addKeyValue(K[0], QStringLiteral("13/12/2022"));
        section->addKeyValue(K[1], QStringLiteral("12:40"));
        section->addKeyValue(K[2], QStringLiteral("23"));
        section->addKeyValue(K[7], QStringLiteral("1"));
        section->addKeyValue(K[8], QStringLiteral("1"));
    }
    // The angle depends on the system mode alone and is written for whatever image kind is added.
    if (pSetup->m_iSystemMode == 2)
        section->addKeyValue(K[12], real(pSetup->m_dImagingAngle));

    addKindKeys(section, kind, *pSetup, bFullParameters);
    // A short luminescent section brings a companion section made from the same setup, so both
    // carry the same time. The status of the nested call is dropped: if kinds 1 and 9 are both
    // added, the second finds the companion present and still succeeds.
    if ((kind == 1 || kind == 9) && !bFullParameters)
        addTiffImageSection(QStringLiteral("luminescentFloatCorrected.TIF"), HXS_IMAGE_WORKING_LUMINESCENT, pSetup,
                            false);
    return HXS_NO_PROBLEM;
}
