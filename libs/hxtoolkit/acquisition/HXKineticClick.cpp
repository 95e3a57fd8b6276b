// Extraction of a kinetic frame (or of accumulated frames) into a single-click dataset.

#include "hxtoolkit/acquisition/HXNewRecords.h"

#include "AcquisitionSupport_p.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hximage/CILImage.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using hxacquisition::setOrAdd;

namespace {

const QString kExposureKey = QStringLiteral("Luminescent Exposure (Seconds)");
const QString kFramesKey = QStringLiteral("Total Frames Accumulated");

/// The temporary folder of extracted datasets, emptied and made again; an empty text when it is
/// not the well-known folder inside the maker's folder or cannot be made (the path functions answer
/// an empty text when they cannot make it).
QString freshTemporaryFolder()
{
    QString folder = getHXPath(HX_W9TEMP_PATH, true);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty() || QFileInfo(folder).fileName() != PLConstants::W9_FOLDER
        || !hxformats::isPathInside(folder, hxformats::companyFolder()) || QFileInfo(folder).isSymLink())
        return QString();
    if (QFileInfo(folder).isDir())
        deleteFolderTree(QDir(folder));
    hxformats::makeFolder(folder);
    if (!QFileInfo(folder).isDir())
        return QString();
    return folder + QLatin1Char('/');
}

/// The file name of the image of an unnamed section of \a type. A kinetic acquisition's record need
/// not name its images, which are frames of its DICOM file, while the single click made from it
/// finds each image by the name of its section: the section is named as a new record names that
/// image, and the fluorescent reference, which a new record names as the photograph, by a name of
/// its own, so that it does not take the photograph's file.
QString unnamedImageFileName(tag_eimagetype type)
{
    if (type == HXS_IMAGE_FL_REFERENCE)
        return PLConstants::FLUORESCENT_REFERENCE_TIF_FILENAME;
    return hxacquisition::imageFileName(type);
}

/// Writes \a image, of \a type, as the file named by \a section inside \a folder; false when the
/// write failed. A section without a name is given the file name of its type first. Any other name
/// comes from the record, so it must be one file name: another is logged, no image is written for
/// it, and the answer is false (the new dataset would lack that image).
bool writeSectionImage(const CILImage* image, tag_eimagetype type, CPLSection* section, const QString& folder)
{
    QString name;
    section->getSectionName(&name, false);
    if (name.trimmed().isEmpty()) {
        // A comment the name holds stays after the file name.
        QString raw;
        section->getSectionName(&raw, true);
        name = unnamedImageFileName(type);
        section->setSectionName(raw.trimmed().isEmpty() ? name : name + QLatin1Char(' ') + raw.trimmed());
    }
    const QString path = folder + name;
    if (!hxformats::isSafePathComponent(name) || !hxformats::isPathInside(path, folder)) {
        postLogEntry(QStringLiteral("The image name '%1' of the new dataset is not a file name; the image is "
                                    "not written.")
                         .arg(name),
                     2, LogFallback::MessageHandler);
        return false;
    }
    return image->saveAsTIFF(path);
}

} // namespace

QString extractKineticClick(CPLClickInfo* record, CILImage* luminescent, CILImage* photograph, CILImage* readBiasOnly,
                            CILImage* flReference, CILImage* flBackground, int frameCount)
{
    if (!record)
        return QString();
    const QString userName = CHXPreference::getActiveUserName();
    QString sourceClickNumber;
    record->getClickNumber(&sourceClickNumber);

    const QString created = getCurrentDateAndTimeAsString();
    record->loadClickNumber(userName, created);
    CPLSection* clickNumberSection = (*record)[PLConstants::CLICKNUMBER_KEY];
    if (clickNumberSection)
        clickNumberSection->setSectionName(userName + created);

    const QString folder = freshTemporaryFolder();
    if (folder.isEmpty()) {
        CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(),
                              QStringLiteral("Unable to create a temporary folder for new dataset - process aborted!"),
                              QMessageBox::Ok);
        postLogEntry(QStringLiteral("Unable to create a temporary folder for new dataset - process aborted."), 16,
                     LogFallback::MessageHandler);
        return QString();
    }

    record->removeSection(PLConstants::KINETICINFO_SECTION_KEY);
    if (clickNumberSection)
        setOrAdd(clickNumberSection, PLConstants::CLICKINFOTYPE_KEY, PLConstants::RAWDATA_VALUE);

    const bool accumulated = frameCount >= 2;
    bool written = true;
    for (const QString& key : HXSGlobalConstants::g_strImageSections) {
        CPLSection* section = (*record)[key];
        if (!section)
            continue;

        if (key == PLConstants::LUMINESCENT_IMAGE_SECTION) {
            if (!accumulated) {
                setOrAdd(section, PLConstants::KINETIC_OPERN_KEY, PLConstants::SINGLE_CLICK_KINETIC);
            } else {
                QString exposure;
                section->getValue(kExposureKey, &exposure);
                const float total = exposure.toFloat() * float(frameCount);
                setOrAdd(section, kExposureKey, QString::number(double(total), 'g', 6));
                setOrAdd(section, kFramesKey, QString::number(frameCount));
                setOrAdd(section, PLConstants::KINETIC_OPERN_KEY, PLConstants::ACCUM_KINETIC_OPERN);
            }
            if (!sourceClickNumber.isNull())
                setOrAdd(section, PLConstants::KINETIC_IMAGE_KEY, sourceClickNumber);
            if (luminescent) {
                written = writeSectionImage(luminescent, HXS_IMAGE_LUMINESCENT, section, folder) && written;
                if (CPLSection* graph = (*record)[PLConstants::GRAPHCONTROLS_SECTION_KEY]) {
                    const CILPalette* palette = luminescent->getPalette();
                    graph->setValue(PLConstants::strGraphSectionKeys[13], palette->GetImageMin());
                    graph->setValue(PLConstants::strGraphSectionKeys[14], palette->GetImageMax());
                    graph->setValue(PLConstants::strGraphSectionKeys[15], float(luminescent->Min()));
                    graph->setValue(PLConstants::strGraphSectionKeys[16], float(luminescent->Max()));
                }
            }
            continue;
        }

        if (key == HXSGlobalConstants::g_strImageSections[HXS_IMAGE_PHOTOGRAPHIC]) {
            if (photograph)
                written = writeSectionImage(photograph, HXS_IMAGE_PHOTOGRAPHIC, section, folder) && written;
            continue;
        }

        CILImage* image = nullptr;
        tag_eimagetype type = HXS_IMAGE_READBIASONLY;
        bool optional = true;
        if (key == HXSGlobalConstants::g_strImageSections[HXS_IMAGE_READBIASONLY]) {
            image = readBiasOnly;
        } else if (key == HXSGlobalConstants::g_strImageSections[HXS_IMAGE_FL_BACKGROUND]) {
            image = flBackground;
            type = HXS_IMAGE_FL_BACKGROUND;
        } else if (key == HXSGlobalConstants::g_strImageSections[HXS_IMAGE_FL_REFERENCE]) {
            image = flReference;
            type = HXS_IMAGE_FL_REFERENCE;
        } else {
            optional = false;
        }

        if (accumulated) {
            record->removeSection(key);
        } else if (optional) {
            // A single click keeps these sections only together with their image.
            if (image)
                written = writeSectionImage(image, type, section, folder) && written;
            else
                record->removeSection(key);
        }
    }

    const QString path = folder + PLConstants::CLICKINFO_FILENAME;
    if (!written || record->saveClickInfo(path) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to write the new dataset into the temporary folder - process aborted."), 3,
                     LogFallback::MessageHandler);
        return QString();
    }
    return path;
}
