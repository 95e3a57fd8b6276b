// Loading a dataset from a click folder or a DICOM file, from one image file, and adding images.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLIASetupInfo.h"
#include "hximage/CILImage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>

using namespace hxdataset;

namespace {

// Reads a record text embedded in a DICOM file, parsed up to the first zero byte; the analysed
// record is read as written (\a bAppendUserSections false), as from its folder.
ESTATUS parseEmbeddedRecord(CPLClickInfo& oRecord, std::vector<char>& buffer, bool bAppendUserSections)
{
    buffer.push_back('\0');
    return oRecord.loadClickInfoDcm(buffer.data(), -1, bAppendUserSections);
}

// The entries of a section by key: the values as written (\a bRaw) or without their comments.
QMap<QString, QString> sectionEntries(CPLSection* pSection, bool bRaw)
{
    QMap<QString, QString> mapEntries;
    QStringList lstKeys;
    pSection->getKeyList(&lstKeys);
    for (const QString& strKey : qAsConst(lstKeys)) {
        QString strValue;
        if (bRaw)
            pSection->getRawValue(strKey, &strValue);
        else
            pSection->getValue(strKey, &strValue);
        mapEntries.insert(strKey, strValue);
    }
    return mapEntries;
}

// Renames \a strFrom to \a strTo, replacing a file there in one step.
bool renameOver(const QString& strFrom, const QString& strTo)
{
    return std::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) == 0;
}

} // namespace

ESTATUS CHXSDataset::loadDataset(QString strPath, downloaded_save_data* pDownloadInfo, bool bNewClickNumber,
                                 bool bSkipFiles)
{
    // Download record.
    delete m_pDownloadInfo;
    m_pDownloadInfo = nullptr;
    if (pDownloadInfo)
        setTessalyDownloadInfo(pDownloadInfo);

    // The acquisition record, from the DICOM file or the folder's "ClickInfo.txt".
    const bool bDicomPath = CDicomImporter::isDicom(strPath);
    if (bDicomPath) {
        const int nStatus = m_pDicomImporter->initDicomImporter(strPath);
        if (nStatus != 0)
            return static_cast<ESTATUS>(nStatus);
    }
    const bool bDicom = bDicomPath && m_pDicomImporter->isDicom(true);
    if (bDicom) {
        const int nSize = m_pDicomImporter->getClickInfoSize();
        if (nSize <= 0)
            return HXS_NO_CLICKINFO_SECTIONS;
        std::vector<char> buffer(static_cast<size_t>(nSize));
        const ESTATUS eStatus = m_pDicomImporter->getClickInfo(buffer.data());
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        parseEmbeddedRecord(m_oClickInfo, buffer, true);
    } else if (bDicomPath) {
        // A DICOM file without the embedded records is not a dataset of this system.
        return HXS_NO_CLICKINFO_SECTIONS;
    } else if (!bSkipFiles) {
        // The caller reports a record that cannot be read.
        const ESTATUS eStatus = m_oClickInfo.loadClickInfo(strPath, true);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }

    // A record without sections of its own (the user sections appended do not count).
    if (m_oClickInfo.getFileSectionCount() == 0 && !bSkipFiles)
        return HXS_NO_CLICKINFO_SECTIONS;

    // The folder.
    m_strFolderPath = QFileInfo(strPath).absolutePath();
    if (!m_strFolderPath.endsWith(QLatin1Char('/')))
        m_strFolderPath += QLatin1Char('/');

    // The analysed record.
    if (bDicom) {
        const int nSize = m_pDicomImporter->getAnalyzeInfoSize();
        if (nSize >= 1) {
            std::vector<char> buffer(static_cast<size_t>(nSize));
            const ESTATUS eStatus = m_pDicomImporter->getAnalyzeInfo(buffer.data());
            if (eStatus != HXS_NO_PROBLEM)
                return eStatus;
            parseEmbeddedRecord(m_oAnalyzedClickInfo, buffer, false);
        }
    } else if (!bSkipFiles) {
        // Read as written, without the default user sections: a label set or user section the
        // analysed record lacks is taken from the acquisition record when the labels are edited,
        // and an empty default one here would be saved over the acquisition's labels.
        const QString strAnalysed = hxformats::fixedNamePath(m_strFolderPath, PLConstants::ANALYZED_CLICKINFO_FILENAME);
        const ESTATUS eStatus = m_oAnalyzedClickInfo.loadClickInfo(strAnalysed, false);
        if (eStatus != HXS_NO_PROBLEM && eStatus != HXS_OPEN_FAILED)
            return eStatus;
    }

    // Image sections that only the analysed record holds.
    ESTATUS eStatus = createCombinedClickInfo();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;

    // A click number that is loaded already gets a suffix.
    QString strClickNumber = getClickNumber();
    if ((isLoadedClickNo(strClickNumber) || bNewClickNumber) && !bSkipFiles) {
        strClickNumber = generateClickNumber(100, strClickNumber, false, bNewClickNumber);
        setClickNumber(strClickNumber);
    }

    // Kinetic acquisition.
    if (CPLSection* pClick = m_oClickInfo[PLConstants::CLICKNUMBER_KEY])
        if ((*pClick)[PLConstants::CLICKINFOTYPE_KEY].contains(QLatin1String("Kinetic"), Qt::CaseInsensitive))
            m_bKinetic = true;

    // Imaging angle and images.
    checkAndUpdateRotationAngle();
    eStatus = m_pImageList->buildImageList(bDicom ? strPath : m_strFolderPath, bSkipFiles);
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Loading images failed for image - ") + strClickNumber, kLogError);
        return eStatus;
    }

    // First frame and colour table.
    if (m_bKinetic) {
        m_sKineticInfo.iCurrentFrame = 0;
        m_sKineticInfo.iCurrentLuminFrame = 0;
    }
    m_eColorTable = getInitialColorTable();

    // "Graph Controls".
    if (CPLSection* pGraph = m_oClickInfo[PLConstants::GRAPHCONTROLS_SECTION_KEY]) {
        if (!pGraph->isKeyPresent(PLConstants::strGraphSectionKeys[0]))
            eStatus = addOverlayKey(pGraph);
    } else {
        eStatus = addGraphControlSection(true, false);
    }
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;

    // The analysed record's "ClickNumber" section.
    if (!m_oAnalyzedClickInfo.isSectionPresent(PLConstants::CLICKNUMBER_KEY)) {
        auto* pSection = new CPLSection(PLConstants::CLICKNUMBER_KEY, strClickNumber);
        pSection->addKeyValue(PLConstants::CLICKINFOTYPE_KEY, PLConstants::SINGLECLICKANALYSIS_VALUE);
        addOwnedSection(&m_oAnalyzedClickInfo, pSection, PLConstants::CLICKNUMBER_KEY);
    }

    // Copies of the image sections.
    for (int t = 0; t <= HXS_IMAGE_XRAY; ++t) {
        const QString strSection = imageSection(static_cast<tag_eimagetype>(t));
        CPLSection* pSection = m_oClickInfo[strSection];
        if (pSection && !m_oAnalyzedClickInfo.isSectionPresent(strSection))
            addSectionCopy(&m_oAnalyzedClickInfo, pSection, strSection);
    }

    // Adaptive background and mirror photo mask.
    if (m_oAnalyzedClickInfo.isSectionPresent(PLConstants::ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION))
        m_oToolInfo.getCorrection()->bAdaptiveFLBkg = true;
    const QString strMirrorMask =
        hxformats::findFixedName(m_strFolderPath, PLConstants::MIRROR_ROI_PHOTO_MASK_TIF_FILENAME);
    if (!strMirrorMask.isEmpty()) {
        if (!m_pMirrorROIPhotoMask) {
            auto pMask = std::make_shared<CILImage>();
            if (pMask->LoadFromTIFFFile(strMirrorMask))
                m_pMirrorROIPhotoMask = pMask;
        }
        m_oToolInfo.getRoiToolsControl()->bPhotoMask = true;
    }

    // Kind flags.
    checkAndUpdateDatasetType();

    // ROI records.
    CPLSection* pROIs = m_oAnalyzedClickInfo[PLConstants::ROI_SECTION_KEY];
    if (!bSkipFiles && pROIs)
        loadRoiRecords(pROIs);

    // Tags and comments.
    if (CPLSection* pTags = m_oAnalyzedClickInfo[PLConstants::TAG_SECTION_KEY])
        m_oTags = sectionEntries(pTags, false);
    if (CPLSection* pComments = m_oAnalyzedClickInfo[PLConstants::COMMENT_SECTION_KEY])
        m_oComments = sectionEntries(pComments, true);

    // Angle-of-incidence correction state.
    CPLSection* pAnalysedLumin = m_oAnalyzedClickInfo[PLConstants::LUMINESCENT_IMAGE_SECTION];
    if (!bSkipFiles && pAnalysedLumin && pAnalysedLumin->isKeyPresent(HXSGlobalConstants::g_strAOICorrected_key)) {
        const bool bApplied = (*pAnalysedLumin)[HXSGlobalConstants::g_strAOICorrected_key].toLower() == QLatin1String("1");
        m_bAOICorrected = bApplied;
        m_oToolInfo.getCorrection()->bFNU = bApplied;
        m_strAOIProbe = (*pAnalysedLumin)[HXSGlobalConstants::g_strAOICorrectedProbe_key];
    }

    // Float-corrected images. A DICOM file is not a click folder: nothing is written beside it
    // (the dataset type says DICOM only once the load has finished).
    bool bWriteFloatImages = false;
    bool bLuminFloatExisted = true;
    bool bPhotoFloatExisted = true;
    if (!bDicomPath && m_eDatasetType != HXS_DATASET_DICOM && saveFloatCorrectedWanted()) {
        bLuminFloatExisted = !hxformats::findFixedName(m_strFolderPath, kLuminFloatFile).isEmpty();
        bPhotoFloatExisted = !hxformats::findFixedName(m_strFolderPath, kPhotoFloatFile).isEmpty();
        const struct {
            bool bExists;
            QString strImageSection;
            QString strSavedSection;
            QString strFile;
        } kFloat[2] = {
            {bLuminFloatExisted, PLConstants::LUMINESCENT_IMAGE_SECTION, kSavedLuminCorrected, kLuminFloatFile},
            {bPhotoFloatExisted, PLConstants::PHOTOGRAPH_IMAGE_SECTION, kSavedPhotoCorrected, kPhotoFloatFile},
        };
        for (const auto& f : kFloat) {
            CPLSection* pImage = m_oClickInfo[f.strImageSection];
            if (f.bExists || !pImage)
                continue;
            // Only a copy of an image the acquisition has is missing: one without a luminescent
            // image (or without a photograph) never gets that copy, and opening it again writes
            // nothing into its folder.
            bWriteFloatImages = true;
            if (!m_oAnalyzedClickInfo.isSectionPresent(f.strSavedSection)) {
                CPLSection* pCopy = copySection(pImage, f.strSavedSection);
                pCopy->setSectionName(f.strFile);
                addOwnedSection(&m_oAnalyzedClickInfo, pCopy, f.strSavedSection);
            }
        }
    }

    // Load-time checks.
    eStatus = m_pImageList->doLoadTimeCheckings(bSkipFiles);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;

    // Initial display state.
    updateDatasetToolInfo();
    m_eActiveImage = getInitialImage();
    m_pImageList->setColorTable(m_eColorTable, m_eActiveImage);
    onChangeCTReverse(m_oToolInfo.getImageAdjust()->bReverse);
    // The logarithmic scale read with the graph controls reaches the palettes the window shows
    // (the window reads its log box back from them).
    onChangeCTLog(m_oToolInfo.getImageAdjust()->bLogScale);

    // ROIs from the records collected in step 20.
    if (!bSkipFiles)
        m_pROIManager->createROIFromFile(m_pROIManager->getCreatedROIInfoList(), false, false);
    m_pROIManager->clearROIInfoList();

    // Nothing unsaved.
    setModified(false);

    // Write the float-corrected images once. The image list writes both copies; one that was
    // there before is set aside first (under a temporary name of its own in the folder, so no file
    // of the folder is ever in the way or overwritten), so that a failure can put it back, and a
    // failure removes only the files this load made. A read-only copy is not replaced (it could
    // not be opened for writing): nothing is written, and the load says so.
    if (bWriteFloatImages) {
        const QString strLuminFloat = hxformats::fixedNamePath(m_strFolderPath, kLuminFloatFile);
        const QString strPhotoFloat = hxformats::fixedNamePath(m_strFolderPath, kPhotoFloatFile);
        const QString strEarlier = bLuminFloatExisted ? strLuminFloat : (bPhotoFloatExisted ? strPhotoFloat : QString());
        QString strAside;
        bool bWritten = strEarlier.isEmpty() || !hxformats::isReadOnlyFile(strEarlier);
        if (bWritten && !strEarlier.isEmpty()) {
            QTemporaryFile oAside(m_strFolderPath + QStringLiteral(".") + QFileInfo(strEarlier).fileName()
                                  + QStringLiteral(".XXXXXX"));
            oAside.setAutoRemove(false);
            bWritten = oAside.open();
            if (bWritten) {
                strAside = oAside.fileName();
                oAside.close();
                bWritten = renameOver(strEarlier, strAside);
                if (!bWritten) {
                    QFile::remove(strAside);
                    strAside.clear();
                }
            }
        }
        if (bWritten) {
            bWritten = m_pImageList->saveImageList(m_strFolderPath, true) == HXS_NO_PROBLEM;
            if (bWritten) {
                saveTagAndCommentToAnalysedClickInfo();
                bWritten = m_oAnalyzedClickInfo.saveClickInfo(
                               hxformats::fixedNamePath(m_strFolderPath, PLConstants::ANALYZED_CLICKINFO_FILENAME))
                           == HXS_NO_PROBLEM;
            }
            if (!bWritten) {
                if (!bLuminFloatExisted)
                    QFile::remove(strLuminFloat);
                if (!bPhotoFloatExisted)
                    QFile::remove(strPhotoFloat);
            }
            if (!strAside.isEmpty()) {
                if (bWritten) {
                    // The rewritten copy keeps the mode of the one it replaces.
                    hxformats::takeTargetMode(strEarlier, strAside);
                    QFile::remove(strAside);
                } else {
                    renameOver(strAside, strEarlier);
                }
            }
        }
        if (!bWritten)
            postLogEntry(QStringLiteral("luminescentFloatCorrected/photographFloatCorrected image is not created, since "
                                        "the click folder does not have write permission!"),
                         kLogError);
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::createCombinedClickInfo()
{
    static const QString kMerged[4] = {PLConstants::LUMINESCENT_IMAGE_SECTION, kFluoBkgSection, kFluoRefSection,
                                       kSavedLuminCorrected};
    for (const QString& strSection : kMerged) {
        CPLSection* pSection = m_oAnalyzedClickInfo[strSection];
        if (pSection && !m_oClickInfo.isSectionPresent(strSection)) {
            const ESTATUS eStatus = addSectionCopy(&m_oClickInfo, pSection, strSection);
            if (eStatus != HXS_NO_PROBLEM)
                return eStatus;
        }
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::loadDataset(tag_snewimageinfo& sImageInfo)
{
    ESTATUS eStatus = m_oClickInfo.loadClickInfo(sImageInfo.strFilePath, sImageInfo.strUserID, sImageInfo.eImageType,
                                                 sImageInfo.nBinning);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    m_strFolderPath = QFileInfo(sImageInfo.strFilePath).absolutePath();
    if (!m_strFolderPath.endsWith(QLatin1Char('/')))
        m_strFolderPath += QLatin1Char('/');
    eStatus = m_pImageList->buildImageList(m_strFolderPath, false);
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = addGraphControlSection(true, false);
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = m_pImageList->doLoadTimeCheckings(false);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    updateDatasetToolInfo();
    m_eActiveImage = getInitialImage();
    m_eColorTable = getInitialColorTable();
    m_pImageList->setColorTable(m_eColorTable, m_eActiveImage);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSDataset::addNewImage(tag_snewimageinfo* pImageInfo)
{
    if (!pImageInfo)
        return HXS_INVALID_POINTER;
    sIASetupInfo oSetup;
    switch (pImageInfo->eImageType) {
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_READBIAS:
    case HXS_IMAGE_READSIGMA:
    case HXS_IMAGE_DARKCHARGE:
    case HXS_IMAGE_READBIASONLY:
    case HXS_IMAGE_FL_BACKGROUND:
        oSetup.m_iLumBinning = pImageInfo->nBinning;
        break;
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
        oSetup.m_iPhotoBinning = pImageInfo->nBinning;
        break;
    case HXS_IMAGE_XRAY:
        oSetup.m_iXrayBinning = pImageInfo->nBinning;
        break;
    default:
        break;
    }
    ESTATUS eStatus = m_oClickInfo.addImageSection(pImageInfo->strFilePath, pImageInfo->strUserID,
                                                   pImageInfo->eImageType, &oSetup, false);
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = m_pImageList->addImage(*pImageInfo);
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = updateGraphControlSection();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    CPLSection* pGraph = m_oClickInfo[PLConstants::GRAPHCONTROLS_SECTION_KEY];
    if (pGraph && !pGraph->isKeyPresent(PLConstants::strGraphSectionKeys[0])) {
        eStatus = addOverlayKey(pGraph);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }
    setModified(true);
    return HXS_NO_PROBLEM;
}
