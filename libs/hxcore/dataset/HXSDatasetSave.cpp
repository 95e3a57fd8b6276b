// Saving a dataset in its folder or DICOM file, saving it as a new click folder, and the record
// preparation before a save; user ROI files.
//
// Every file is written through a temporary file and a rename (the record writer and the image
// library do so), and a failed write ends the save with its status: the files already on disk
// stay as they were and the dataset keeps its unsaved-changes mark.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace hxdataset;

namespace {

const QString kGraph = PLConstants::GRAPHCONTROLS_SECTION_KEY;
const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kAdaptive = PLConstants::ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION;
const QString kAdaptiveFile = PLConstants::ADAPTIVEFLRBKG_TIF_FILENAME;
const QString kMirrorFile = PLConstants::MIRROR_ROI_PHOTO_MASK_TIF_FILENAME;

// The program's build date in the form "Jun 26 2025".
QString buildDate()
{
    return QString::fromLatin1(__DATE__).simplified();
}

// Makes the analysed record's "saved luminescent corrected image" a fresh copy of the acquisition
// record's "luminescent image" section, named after the float-corrected file. False without that
// section.
bool refreshSavedCorrectedSection(CPLClickInfo& oRecord, CPLClickInfo& oAnalysed)
{
    CPLSection* pLumin = oRecord[kLumin];
    if (!pLumin)
        return false;
    CPLSection* pCopy = copySection(pLumin, kSavedLuminCorrected);
    pCopy->setSectionName(kLuminFloatFile);
    if (CPLSection* pOld = oAnalysed[kSavedLuminCorrected]) {
        *pOld = *pCopy;
        delete pCopy;
    } else {
        addOwnedSection(&oAnalysed, pCopy, kSavedLuminCorrected);
    }
    return true;
}

// Removes a file when it is there; false when it stays.
bool removeIfPresent(const QString& strPath)
{
    return !QFileInfo::exists(strPath) || QFile::remove(strPath);
}

} // namespace

void CHXSDataset::setModified(bool bModified)
{
    m_bModified = bModified;
    if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
        pSave->setEnabled(bModified);
}

ESTATUS CHXSDataset::overwriteGraphSection()
{
    CPLSection* pGraph = m_oClickInfo[HXSGlobalConstants::g_strClickInfoSections[5]];
    if (!pGraph)
        return HXS_INVALID_POINTER;
    const SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    const SCorrections* pCorr = m_oToolInfo.getCorrection();
    const QString* keys = PLConstants::strGraphSectionKeys;
    const bool bLumin = m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true);
    if (m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true) || bLumin || m_pImageList->isPresent(HXS_IMAGE_XRAY, true)) {
        pGraph->setValue(keys[1], pAdjust->bReverse ? 1 : 0);
        if (m_eColorTable >= HXS_CLUT_GRAYS && m_eColorTable <= HXS_CLUT_BLUE)
            pGraph->setValue(keys[2], HXSGlobalConstants::g_strColorTable[m_eColorTable]);
        pGraph->setValue(keys[3], pAdjust->bLogScale ? 1 : 0);
        pGraph->setValue(keys[4], hxdataset::graphUnitText(m_eUnit));
        pGraph->setValue(keys[5], 1);
        pGraph->setValue(keys[6], pAdjust->nBrightness);
        pGraph->setValue(keys[7], pAdjust->fContrast);
        pGraph->setValue(keys[8], pAdjust->nOpacity);
        pGraph->setValue(keys[9], 0);
    }
    if (bLumin) {
        const bool bBackground = pCorr->bBackground || (m_bFluorescent && isLuminFLBkgSubtracted());
        pGraph->setValue(keys[10], bBackground ? 1 : 0);
        pGraph->setValue(keys[11], pCorr->bCosmic ? 1 : 0);
        pGraph->setValue(keys[12], pCorr->bFlatField ? 1 : 0);
        if (CILImage* pImage = getCoreImage(m_eActiveImage)) {
            const CILPalette* pPalette = pImage->getPalette();
            pGraph->setValue(keys[13], pPalette ? pPalette->getDisplayMin() : 0.0);
            pGraph->setValue(keys[14], pPalette ? pPalette->getDisplayMax() : 0.0);
            pGraph->setValue(keys[15], static_cast<float>(pImage->Min()));
            pGraph->setValue(keys[16], static_cast<float>(pImage->Max()));
        }
        // The range mode and the display binning, added when the section lacks them, so that the
        // user's manual range and binning come back when the dataset is opened again.
        auto setOrAdd = [pGraph](const QString& strKey, const QString& strValue) {
            if (pGraph->isKeyPresent(strKey))
                pGraph->setValue(strKey, strValue);
            else
                pGraph->addKeyValue(strKey, strValue);
        };
        setOrAdd(hxdataset::kColorRangeModeKey, pAdjust->bManualScale ? hxdataset::kManualRange
                                                : pAdjust->bFullScale ? hxdataset::kFullRange
                                                                      : hxdataset::kAutoRange);
        setOrAdd(hxdataset::kDisplayBinningKey, QString::number(pAdjust->nBinning));
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::updateGraphControlSection()
{
    CPLSection* pGraph = m_oClickInfo[HXSGlobalConstants::g_strClickInfoSections[5]];
    if (!pGraph)
        return HXS_INVALID_POINTER;
    int nKeys = 0;
    if (m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true))
        nKeys = 17;
    else if (m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true))
        nKeys = 10;
    for (int i = 0; i < nKeys; ++i)
        if (!pGraph->isKeyPresent(PLConstants::strGraphSectionKeys[i]))
            pGraph->addKeyValue(PLConstants::strGraphSectionKeys[i], PLConstants::strGraphSectionValues[i]);
    return HXS_NO_PROBLEM;
}

void CHXSDataset::saveTagAndCommentToAnalysedClickInfo()
{
    auto fill = [this](const QString& strSection, const QMap<QString, QString>& map) {
        if (!m_oAnalyzedClickInfo.isSectionPresent(strSection))
            addOwnedSection(&m_oAnalyzedClickInfo, new CPLSection(strSection, QStringLiteral(" ")), strSection);
        CPLSection* pSection = m_oAnalyzedClickInfo[strSection];
        if (!pSection)
            return;
        pSection->clearKeyValuePairs();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            pSection->addKeyValue(it.key(), it.value());
    };
    fill(PLConstants::TAG_SECTION_KEY, m_oTags);
    fill(PLConstants::COMMENT_SECTION_KEY, m_oComments);
}

void CHXSDataset::updateLensCorrectionToSave()
{
    const SCorrections* pCorr = m_oToolInfo.getCorrection();
    if (hxdataset::isActiveWindowSequence() && m_pSequenceDataset)
        pCorr = m_pSequenceDataset->getToolInfo()->getCorrection();
    if (!pCorr->bLensDistortionEnabled)
        return;
    const QString strValue = pCorr->bLensDistortion ? QStringLiteral("1") : QStringLiteral("0");
    for (const QString& strSection : {kLumin, kSavedLuminCorrected, PLConstants::PHOTOGRAPH_IMAGE_SECTION,
                                      kSavedPhotoCorrected}) {
        if (CPLSection* pSection = m_oAnalyzedClickInfo[strSection])
            pSection->addKeyValue(HXSGlobalConstants::g_strLensDistortionCorrected_key, strValue);
    }
}

ESTATUS CHXSDataset::updateClickNumberSection()
{
    const QString strClickNumber = getClickNumber();
    ESTATUS eStatus = HXS_NO_PROBLEM;
    const QString strSection = HXSGlobalConstants::g_strClickInfoSections[0];
    if (CPLSection* pSection = m_oClickInfo[strSection])
        if (!strClickNumber.isEmpty())
            eStatus = pSection->setSectionName(strClickNumber);
    if (CPLSection* pSection = m_oAnalyzedClickInfo[strSection])
        eStatus = pSection->setSectionName(strClickNumber);
    return eStatus;
}

ESTATUS CHXSDataset::copyToAnalysedClickInfo(const QString& strSection, bool bOverwrite)
{
    CPLSection* pSource = m_oClickInfo[strSection];
    if (!pSource)
        return HXS_SECTION_NOT_FOUND;
    CPLSection* pTarget = m_oAnalyzedClickInfo[strSection];
    if (pTarget && !bOverwrite)
        return HXS_ALREADY_PRESENT;
    if (!pTarget) {
        QString strName;
        if (pSource->getSectionName(&strName, true) != HXS_NO_PROBLEM)
            return HXS_NO_PROBLEM;
        auto* pNew = new CPLSection(strSection, strName);
        const ESTATUS eStatus = m_oAnalyzedClickInfo.addSection(pNew);
        if (m_oAnalyzedClickInfo[strSection] != pNew) {
            delete pNew;
            return eStatus != HXS_NO_PROBLEM ? eStatus : HXS_ALREADY_PRESENT;
        }
        pTarget = pNew;
    }
    QStringList lstKeys;
    pSource->getKeyList(&lstKeys);
    for (const QString& strKey : qAsConst(lstKeys)) {
        QString strValue;
        pSource->getRawValue(strKey, &strValue);
        const ESTATUS eStatus = pTarget->addKeyValue(strKey, strValue);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }
    return HXS_NO_PROBLEM;
}

bool CHXSDataset::isLuminFLBkgSubtracted()
{
    if (!m_bFluorescent)
        return false;
    return recordValue(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strFLBkCorrected_key).toInt() != 0;
}

// Hands every entry of an ROI section to the ROI manager, which collects them for creation.
void CHXSDataset::loadRoiRecords(CPLSection* pROIs)
{
    QStringList lstKeys;
    pROIs->getKeyList(&lstKeys);
    for (const QString& strKey : qAsConst(lstKeys)) {
        QString strValue;
        if (pROIs->getRawValue(strKey, &strValue) == HXS_NO_PROBLEM)
            m_pROIManager->loadROIData(strKey, strValue);
    }
}

ESTATUS CHXSDataset::loadRoisFromFile(const QString& strPath)
{
    CPLClickInfo oFile;
    // Whether or not the file was read, the ROIs collected so far are made and the image is
    // refreshed; the status tells whether the file was read.
    const ESTATUS eStatus = oFile.loadAnalyzedClickInfo(strPath);
    if (eStatus == HXS_NO_PROBLEM) {
        if (CPLSection* pROIs = oFile[PLConstants::ROI_SECTION_KEY])
            loadRoiRecords(pROIs);
    }
    m_pROIManager->createROIFromFile(m_pROIManager->getCreatedROIInfoList(), false, false);
    m_pROIManager->clearROIInfoList();
    updateActiveImage();
    return eStatus;
}

ESTATUS CHXSDataset::saveUserRoiToFile(const QString& strPath)
{
    CPLClickInfo oFile;
    auto* pInput = new CPLSection(PLConstants::USERINPUT_SECTION_KEY, QStringLiteral("(User Profile)"));
    pInput->addKeyValue(PLConstants::USERID_KEY, CHXPreference::getActiveUserName());
    pInput->addKeyValue(PLConstants::HELVIXVERSION_KEY,
                        CHXPreference::getAppVersion() + QStringLiteral("(") + buildDate() + QStringLiteral(")"));
    oFile.addSection(pInput);
    m_pROIManager->saveROIData(&oFile);
    return oFile.saveClickInfo(strPath);
}

// Writes "ClickInfo.txt" with the neutral values of the correction keys in the luminescent
// section, then puts the real values back: the images on disk are the acquired ones.
ESTATUS CHXSDataset::saveClickInfoWithNeutralKeys(const QString& strPath)
{
    CPLSection* pLumin = m_oClickInfo[kLumin];
    QMap<QString, QString> mapSaved;
    if (pLumin) {
        for (const NeutralKey& k : kNeutralCorrectionKeys) {
            const QString strKey = QString::fromLatin1(k.key);
            if (!pLumin->isKeyPresent(strKey))
                continue;
            QString strValue;
            pLumin->getRawValue(strKey, &strValue);
            mapSaved.insert(strKey, strValue);
            pLumin->setRawValue(strKey, QString::fromLatin1(k.value));
        }
    }
    const ESTATUS eStatus = m_oClickInfo.saveClickInfo(strPath);
    for (auto it = mapSaved.cbegin(); it != mapSaved.cend(); ++it)
        pLumin->setRawValue(it.key(), it.value());
    return eStatus;
}

// Writes or drops "FluorescentAdptBkg.TIF" and its section.
ESTATUS CHXSDataset::writeAdaptiveBackground(const QString& strFolder, bool bDeleteWhenNone)
{
    if (m_pAdaptiveFLBkgImage) {
        m_pAdaptiveFLBkgImage->ChangeType(HXS_DT_FLOAT);
        if (!m_pAdaptiveFLBkgImage->saveAsTIFF(hxformats::fixedNamePath(strFolder, kAdaptiveFile)))
            return HXS_WRITE_FAILED;
        if (!m_oAnalyzedClickInfo.isSectionPresent(kAdaptive)) {
            auto* pSection = new CPLSection(kAdaptive, kAdaptiveFile);
            pSection->addKeyValue(QStringLiteral("Date and Time: "), getCurrentDateAndTimeAsString());
            addOwnedSection(&m_oAnalyzedClickInfo, pSection, kAdaptive);
        }
    } else if (!m_oToolInfo.getCorrection()->bAdaptiveFLBkg && bDeleteWhenNone) {
        if (!removeIfPresent(hxformats::fixedNamePath(strFolder, kAdaptiveFile)))
            return HXS_DELETE_FAILED;
        m_oAnalyzedClickInfo.removeSection(kAdaptive);
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::saveDataset()
{
    const QString strFolder = m_strFolderPath;
    // Graph controls, ROIs, tags and comments. The graph controls also go into the
    // analysed record, which is written at every save and read first when the dataset is opened
    // again; the acquisition record reaches its file only in the cases below.
    overwriteGraphSection();
    copyToAnalysedClickInfo(kGraph, true);
    m_pROIManager->saveROIData(&m_oAnalyzedClickInfo);
    saveTagAndCommentToAnalysedClickInfo();

    // Adaptive fluorescent background.
    ESTATUS eStatus = writeAdaptiveBackground(strFolder, true);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;

    // Mirror photo mask.
    if (m_pMirrorROIPhotoMask) {
        if (!m_pMirrorROIPhotoMask->saveAsTIFF(hxformats::fixedNamePath(strFolder, kMirrorFile)))
            return HXS_WRITE_FAILED;
    } else if (!m_oToolInfo.getRoiToolsControl()->bPhotoMask) {
        if (!removeIfPresent(hxformats::fixedNamePath(strFolder, kMirrorFile)))
            return HXS_DELETE_FAILED;
    }

    // The float-corrected luminescent section.
    bool bFloatWanted = false;
    if (m_eDatasetType != HXS_DATASET_DICOM && saveFloatCorrectedWanted()) {
        bFloatWanted = true;
        if (refreshSavedCorrectedSection(m_oClickInfo, m_oAnalyzedClickInfo))
            m_bCorrectedSectionAdded = true;
    }

    // Lens-distortion keys.
    updateLensCorrectionToSave();

    // The records.
    const bool bDicom = m_pDicomImporter->isDicom(true);
    if (bDicom) {
        eStatus = m_pDicomImporter->updateAnalyzeClickInfo(&m_oClickInfo, &m_oAnalyzedClickInfo);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    } else {
        eStatus = m_oAnalyzedClickInfo.saveClickInfo(
            hxformats::fixedNamePath(strFolder, PLConstants::ANALYZED_CLICKINFO_FILENAME));
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }

    const QString strClickInfoPath = hxformats::fixedNamePath(strFolder, PLConstants::CLICKINFO_FILENAME);
    // "ClickInfo.txt" for the normalisation threshold of the fluorescent reference. It is
    // written with the neutral correction keys, like every rewrite of the record: the images on
    // disk are the acquired ones.
    if (!bDicom && m_oToolInfo.getCorrection()->bNormalization && m_oClickInfo.isSectionPresent(kFluoRefSection)) {
        eStatus = saveClickInfoWithNeutralKeys(strClickInfoPath);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }

    if (!bDicom && m_bCorrectedSectionAdded) {
        // The corrected-image case: the record with neutral keys, then every image.
        eStatus = saveClickInfoWithNeutralKeys(strClickInfoPath);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        eStatus = m_pImageList->saveImageList(strFolder, false);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        m_bCorrectedSectionAdded = false;
    } else if (bFloatWanted && isPhotoOnlyDataset()) {
        // Only the float-corrected images.
        eStatus = m_pImageList->saveImageList(strFolder, true);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }

    // Logged (not in a batch), and the dataset is clean again.
    if (!CHXUtilityFns::getSpumBatchStatus())
        postLogEntry(QStringLiteral("Saved ") + getClickNumber() + QStringLiteral(" in: ") + strFolder, kLogInfo);
    setModified(false);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::saveDatasetAs(QString strFolder)
{
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    const QString strOld = m_strFolderPath;

    // The float-corrected section.
    if (m_eDatasetType != HXS_DATASET_DICOM && saveFloatCorrectedWanted()) {
        refreshSavedCorrectedSection(m_oClickInfo, m_oAnalyzedClickInfo);
    }

    // Graph controls (into both records) and click number.
    overwriteGraphSection();
    copyToAnalysedClickInfo(kGraph, true);
    updateClickNumberSection();

    // "ClickInfo.txt" with neutral correction keys and the new image file names. When the
    // copy fails, the image sections get their old file names back: the dataset still refers to
    // its old folder, whose files keep those names.
    CPLSection* pLumin = m_oClickInfo[kLumin];
    CPLSection* pPhoto = m_oClickInfo[PLConstants::PHOTOGRAPH_IMAGE_SECTION];
    QString strOldLuminName, strOldPhotoName;
    if (pLumin) {
        pLumin->getSectionName(&strOldLuminName, true);
        pLumin->setSectionName(QStringLiteral("luminescent.TIF"));
    }
    if (pPhoto) {
        pPhoto->getSectionName(&strOldPhotoName, true);
        pPhoto->setSectionName(QStringLiteral("photograph.TIF"));
    }
    auto failed = [&](ESTATUS eFailure) {
        if (pLumin)
            pLumin->setSectionName(strOldLuminName);
        if (pPhoto)
            pPhoto->setSectionName(strOldPhotoName);
        return eFailure;
    };
    ESTATUS eStatus = saveClickInfoWithNeutralKeys(strFolder + PLConstants::CLICKINFO_FILENAME);
    if (eStatus != HXS_NO_PROBLEM)
        return failed(eStatus);

    // Images.
    eStatus = m_pImageList->saveImageList(strFolder, false);
    if (eStatus != HXS_NO_PROBLEM)
        return failed(eStatus);

    // Adaptive fluorescent background.
    if (m_pAdaptiveFLBkgImage) {
        eStatus = writeAdaptiveBackground(strFolder, false);
        if (eStatus != HXS_NO_PROBLEM)
            return failed(eStatus);
    } else if (m_oToolInfo.getCorrection()->bAdaptiveFLBkg) {
        const QString strSource = hxformats::findFixedName(strOld, kAdaptiveFile);
        if (!strSource.isEmpty())
            QFile::copy(strSource, strFolder + kAdaptiveFile);
    } else {
        m_oAnalyzedClickInfo.removeSection(kAdaptive);
    }

    // Mirror photo mask.
    if (m_pMirrorROIPhotoMask
        && !m_pMirrorROIPhotoMask->saveAsTIFF(strFolder + kMirrorFile))
        return failed(HXS_WRITE_FAILED);

    // Lens-distortion and angle-of-incidence keys.
    updateLensCorrectionToSave();
    if (CPLSection* pAnalysedLumin = m_oAnalyzedClickInfo[kLumin]) {
        if (!pAnalysedLumin->isKeyPresent(HXSGlobalConstants::g_strAOICorrected_key)) {
            pAnalysedLumin->addKeyValue(HXSGlobalConstants::g_strAOICorrected_key,
                                        m_bAOICorrected ? QStringLiteral("1") : QStringLiteral("0"));
            pAnalysedLumin->addKeyValue(HXSGlobalConstants::g_strAOICorrectedProbe_key, m_strAOIProbe);
        }
    }

    // The analysed record, with ROIs, tags and comments.
    int nSections = 0;
    m_oAnalyzedClickInfo.getSectionCount(&nSections);
    if (m_oAnalyzedClickInfo.getFileSectionCount() > 0 || nSections > 0) {
        if (CPLSection* pGraph = m_oAnalyzedClickInfo[kGraph])
            if (m_eColorTable >= HXS_CLUT_GRAYS && m_eColorTable <= HXS_CLUT_BLUE)
                pGraph->setValue(PLConstants::strGraphSectionKeys[2], HXSGlobalConstants::g_strColorTable[m_eColorTable]);
        m_pROIManager->saveROIData(&m_oAnalyzedClickInfo);
        saveTagAndCommentToAnalysedClickInfo();
        eStatus = m_oAnalyzedClickInfo.saveClickInfo(strFolder + PLConstants::ANALYZED_CLICKINFO_FILENAME);
        if (eStatus != HXS_NO_PROBLEM)
            return failed(eStatus);
    }

    // The "XML" results folder.
    const QString strOldXml = strOld + QStringLiteral("XML");
    if (!strOld.isEmpty() && QFileInfo(strOldXml).isDir()) {
        if (QDir().mkdir(strFolder + QStringLiteral("XML"))) {
            hxformats::applyStandardPermissions(strFolder + QStringLiteral("XML"));
            const QDir oOldXml(strOldXml);
            if (!oOldXml.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()
                && !copyFolderContents(oOldXml, QDir(strFolder + QStringLiteral("XML")), true))
                postLogEntry(QStringLiteral("Failed to copy the contents of the XML Folder"), kLogStatusInfo);
        }
    }

    // Probe image of the angle-of-incidence correction; the probe name comes from the record,
    // so the file name must stay one path component.
    const QString strProbeFile = m_strAOIProbe + getEmissionFilter() + QStringLiteral(".TIF");
    if (!strOld.isEmpty() && hxformats::isSafePathComponent(strProbeFile) && QFileInfo::exists(strOld + strProbeFile))
        QFile::copy(strOld + strProbeFile, strFolder + strProbeFile);

    // "CustomProbe.csv".
    if (!strOld.isEmpty() && QFileInfo::exists(strOld + QStringLiteral("CustomProbe.csv")))
        QFile::copy(strOld + QStringLiteral("CustomProbe.csv"), strFolder + QStringLiteral("CustomProbe.csv"));

    // Logged; the dataset is clean again and lives in the new folder.
    postLogEntry(QStringLiteral("Saved As ") + getClickNumber() + QStringLiteral(" in: ") + strFolder, kLogInfo);
    setModified(false);
    m_strFolderPath = strFolder;
    return HXS_NO_PROBLEM;
}
