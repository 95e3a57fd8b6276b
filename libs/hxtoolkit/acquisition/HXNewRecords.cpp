// New acquisition and sequence records.

#include "hxtoolkit/acquisition/HXNewRecords.h"

#include "AcquisitionSupport_p.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

namespace {

/// Adds \a section to \a record; a section the record declines (its key is already held) is
/// freed. The status of the adding.
template <typename Record>
ESTATUS addOwnedSection(Record* record, CPLSection* section)
{
    QString key;
    section->getSectionKey(&key);
    const ESTATUS status = record->addSection(section);
    if ((*record)[key] != section)
        delete section;
    return status;
}

/// The name of colour table \a index; the default table for an index outside the list (a
/// preference file may hold any number).
QString colorTableName(int index)
{
    if (index < 0 || index >= int(sizeof(HXSGlobalConstants::g_strColorTable) / sizeof(QString)))
        return PLConstants::strGraphSectionValues[2];
    return HXSGlobalConstants::g_strColorTable[index];
}

} // namespace

ESTATUS createNewClickInfo(CPLClickInfo* record, QString prefix, bool useAsGiven)
{
    if (!record)
        return HXS_INVALID_POINTER;
    // An empty click number is refused by the record, which keeps its previous one.
    record->setClickNumber(useAsGiven ? prefix : prefix + getCurrentDateAndTimeAsString());
    ESTATUS status = record->addTiffClickNumberSection(true, useAsGiven, CHXPreference::getAppVersion());
    if (status != HXS_NO_PROBLEM)
        return status;
    status = record->appendUserSpecificSections(true);
    if (status != HXS_NO_PROBLEM)
        return status;
    return record->appendAnalysisUserInputSection();
}

ESTATUS addTiffImageSection(CPLClickInfo* record, tag_eimagetype type, QString userID, sIASetupInfo* setup,
                            bool fullParameters)
{
    if (!record)
        return HXS_INVALID_POINTER;
    return record->addImageSection(hxacquisition::imageFileName(type), userID, type, setup, fullParameters);
}

ESTATUS addCameraInfoSection(CPLCameraInfo* camera, CPLClickInfo* record)
{
    if (!camera || !record)
        return HXS_INVALID_POINTER;
    CPLSection* source = (*camera)[PLConstants::CAMERAINFO_SECTION_KEY];
    if (!source)
        return HXS_INVALID_POINTER;
    auto* copy = new CPLSection();
    *copy = *source;
    addOwnedSection(record, copy);
    return HXS_NO_PROBLEM;
}

ESTATUS addGraphControlSection(CPLClickInfo* record, tag_eimagetype type)
{
    if (!record)
        return HXS_INVALID_POINTER;
    int keyCount = 0;
    switch (int(type)) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_XRAY:
        keyCount = 10;
        break;
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_OVERLAY:
        keyCount = 17;
        break;
    default:
        return HXS_UNKNOWN_ERROR;
    }
    const QString imageName = HXSGlobalConstants::g_strImages[int(type)];

    // Colour table and reversal: the fluorescent default for a fluorescent acquisition (photograph
    // and X-ray image included), grays for a plain photograph or X-ray image and for an overlay of
    // a record without a luminescent image, else the luminescent default.
    QString subtype;
    const ESTATUS subtypeStatus =
        record->getValue(PLConstants::LUMINESCENT_IMAGE_SECTION, PLConstants::IMAGE_SUBTYPE_KEY, &subtype);
    const SDefaultColorbar colorbar = CHXPreference::getDefaultColorBar();
    QString colorTable;
    QString reversed;
    if (subtypeStatus == HXS_NO_PROBLEM && subtype.compare(QLatin1String("Fluorescent"), Qt::CaseInsensitive) == 0) {
        colorTable = colorTableName(colorbar.m_nFluorTableType);
        reversed = colorbar.m_bFluorTableReverse ? QStringLiteral("1") : QStringLiteral("0");
    } else if (imageName.compare(QLatin1String("X-Ray"), Qt::CaseInsensitive) == 0
               || imageName.compare(QLatin1String("Photograph"), Qt::CaseInsensitive) == 0
               || (subtypeStatus == HXS_SECTION_NOT_FOUND
                   && imageName.compare(QLatin1String("Overlay"), Qt::CaseInsensitive) == 0)) {
        colorTable = HXSGlobalConstants::g_strColorTable[0];
        reversed = QStringLiteral("0");
    } else {
        colorTable = colorTableName(colorbar.m_nLuminTableType);
        reversed = colorbar.m_bLuminTableReverse ? QStringLiteral("1") : QStringLiteral("0");
    }

    auto* section = new CPLSection(PLConstants::GRAPHCONTROLS_SECTION_KEY, PLConstants::GRAPHCONTROLS_SECTION_VALUE);
    for (int i = 0; i < keyCount; ++i) {
        const QString& key = PLConstants::strGraphSectionKeys[i];
        if (i == 0) {
            section->addKeyValue(key, imageName);
        } else if (i == 2) {
            section->addKeyValue(key, colorTable);
            section->addKeyValue(PLConstants::strGraphSectionKeys[1], reversed);
        } else {
            section->addKeyValue(key, PLConstants::strGraphSectionValues[i]);
        }
    }
    if (type == HXS_IMAGE_LUMINESCENT || type == HXS_IMAGE_OVERLAY) {
        if (const CPLPreferenceUser* user = CHXPreference::getActiveUser()) {
            QString calibration;
            if (user->getDefaultCalibration(&calibration) == HXS_NO_PROBLEM)
                section->addKeyValue(PLConstants::strGraphSectionKeys[4], calibration);
        }
    }
    return addOwnedSection(record, section);
}

ESTATUS saveNewClickInfo(QString folder, CPLClickInfo* record)
{
    if (!record)
        return HXS_INVALID_POINTER;
    if (folder.isEmpty())
        return HXS_INVALID_ARGUMENT;
    hxformats::makeFolder(folder); // a folder that cannot be made shows in the save's status
    return record->saveClickInfo(folder + QLatin1Char('/') + PLConstants::CLICKINFO_FILENAME);
}

ESTATUS createNewSeqInfo(CPLSequenceInfo* record, QStringList clickNumbers)
{
    if (!record)
        return HXS_INVALID_POINTER;
    // The record lists its click numbers in its "ClickNumbers" section, which its callers create:
    // a new record gets one, or the click numbers would be lost when it is saved.
    if (!record->isSectionPresent(PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY))
        addOwnedSection(record, new CPLSection(PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY, QString()));
    record->clearSequenceList();
    for (const QString& clickNumber : qAsConst(clickNumbers))
        record->addClickNumber(clickNumber);
    const ESTATUS status = record->addSequenceNumberSection(CHXPreference::getAppVersion());
    if (status != HXS_NO_PROBLEM)
        return status;
    return record->appendUserSpecificSections(true);
}
