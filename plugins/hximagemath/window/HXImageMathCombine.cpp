// The image math window: combining A and B into the result, and writing the result as a new
// acquisition that the host loads.

#include "window/CHXSImageMathWnd.h"

#include "rules/HXImageMathRules.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILPalette.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

constexpr long kLogError = 3;

/// Whether the dataset was read from a DICOM file rather than a click folder.
bool isFromDicom(CHXSDataset* pDataset)
{
    return pDataset && pDataset->getDatasetType() == HXS_DATASET_DICOM;
}

} // namespace

void CHXSImageMathWnd::showInvalidPair()
{
    m_lstImages = {nullptr, nullptr, nullptr};
    m_pDisplayBtn->setEnabled(false);
    postLogEntry(QStringLiteral("One or more dataset(s) is/are invalid..."), kLogError);
    // The result cell says why it is empty, in place of any reasons left from an earlier pair:
    // the cell set-up shows the reasons of a pair that cannot be combined.
    m_bCannotCombine = true;
    m_lstMessages = QStringList{tr("Need two images.")};
    m_pResultTextTag->m_lstLines = m_lstMessages;
    m_pResultTextTag->calculateSize();
    doSettings();
    refreshImages();
}

void CHXSImageMathWnd::calculateResultForChange()
{
    m_lstMessages.clear();
    for (CHXSTextTag* pTag : {m_pImageATextTag, m_pImageBTextTag, m_pResultTextTag})
        pTag->m_bVisible = false;
    m_lstImages = {nullptr, nullptr, nullptr};
    // The operands as the last combination left them, when nothing they are made from has changed.
    const bool bWasPrepared = m_bOperandsPrepared;
    m_bOperandsPrepared = false;
    CILImage& oCountsB = m_oCountsB;
    QString strA, strB;
    if (m_pListBoxA->currentItem() && m_pListBoxB->currentItem()) {
        strA = m_pListBoxA->currentItem()->text();
        strB = m_pListBoxB->currentItem()->text();
    }
    bool bLoaded = false;
    if (!m_pSequence || !m_pSequence->isAssociatedClick(strA, &bLoaded) || !m_pSequence->isAssociatedClick(strB, &bLoaded)) {
        showInvalidPair();
        return;
    }
    m_pDisplayBtn->setEnabled(true);
    const bool bFlatA = m_pDatasetA && m_pDatasetA->isLuminFlatFieldCorrected();
    const bool bFlatB = m_pDatasetB && m_pDatasetB->isLuminFlatFieldCorrected();
    const tag_edisplayunit eUnit = m_pSequence->getActiveUnit();
    const bool bHasA = getImageTypeFromClickNumber(strA, HXS_IMAGE_LUMINESCENT);
    const bool bHasB = getImageTypeFromClickNumber(strB, HXS_IMAGE_LUMINESCENT);
    m_bCannotCombine = false;

    const auto flatField = [](CHXSDataset* pDataset) {
        if (pDataset && pDataset->getUnit() == HXS_UNIT_RADIANCE && !pDataset->isLuminFlatFieldCorrected())
            pDataset->doFlatFieldCorrection(true);
    };
    const auto buildImage = [&](CHXSDataset* pDataset, const QString& strClick, CILImage& oTarget, int nEntry,
                                const QString& strFailure) {
        flatField(pDataset);
        CHXSDataset* pSource = m_pSequence->getDataset(strClick);
        CILImage oImage;
        if (pSource && pSource->getCalibratedLuminImage(eUnit, &oImage, QStringLiteral("Image Math")) == HXS_NO_PROBLEM) {
            oTarget = std::move(oImage);
            m_lstImages[nEntry] = &oTarget;
        }
        if (m_lstImages[nEntry] != &oTarget)
            postLogEntry(strFailure, kLogError);
    };
    const auto buildB = [&]() {
        m_bCountsAreB = false;
        buildImage(m_pDatasetB, strB, m_oImageB, 1, QStringLiteral("Image B could not be replaced."));
        oCountsB = CILImage();
        if (CHXSDataset* pSource = m_pSequence->getDataset(strB))
            pSource->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCountsB, QStringLiteral("Image Math"));
    };
    // What the operands are made from: the two clicks' datasets and their working luminescent
    // images as they are (after the flat-field correction a radiance needs). Only operands that are
    // the working images themselves can be kept: the working image is already in the unit asked
    // for (the calibration then hands out a plain copy, whatever else the records say), in the
    // shown unit for A and B and in counts for B's counts. Any other calibration reads factors from
    // the records, so those operands are made afresh every time. A null key when they cannot be kept.
    const auto inUnit = [](CHXSDataset* pSource, tag_edisplayunit eAsked) {
        return eAsked >= HXS_UNIT_COUNTS && eAsked <= HXS_UNIT_RADIANCE
               && HX_isLuminImageInUnit(pSource, PLConstants::strIntensityCalibrationValues[eAsked].toLatin1().constData());
    };
    const auto operandKey = [&]() {
        OperandKey oKey;
        oKey.strA = strA;
        oKey.strB = strB;
        oKey.eUnit = eUnit;
        int nEntry = 0;
        for (const QString& strClick : {strA, strB}) {
            CHXSDataset* pSource = m_pSequence->getDataset(strClick);
            CILImage* pWorking = pSource ? pSource->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
            if (!pWorking || !pWorking->hasData() || !inUnit(pSource, eUnit)
                || (nEntry == 1 && eUnit != HXS_UNIT_COUNTS))
                return OperandKey();
            oKey.pSource[nEntry] = pSource;
            oKey.nStamp[nEntry] = pWorking->changeStamp();
            ++nEntry;
        }
        return oKey;
    };

    // A and B straight from the working images when both are in the shown unit (the calibration
    // would hand out plain copies) and the pair can be combined: the operand that is brought to
    // the other's binning is read once from its working image instead of being copied first, and
    // B's counts, when counts are shown, are B itself (the same calibration: m_bCountsAreB). Any
    // other pair is made by the calibration and matchBinning below, which also give the messages
    // of a pair that cannot be combined.
    const auto buildFromWorking = [&]() {
        CHXSDataset* pSourceA = m_pSequence->getDataset(strA);
        CHXSDataset* pSourceB = m_pSequence->getDataset(strB);
        const CILImage* pWorkingA = pSourceA ? pSourceA->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
        const CILImage* pWorkingB = pSourceB ? pSourceB->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
        if (!pWorkingA || !pWorkingB || !pWorkingA->hasData() || !pWorkingB->hasData() || !inUnit(pSourceA, eUnit)
            || !inUnit(pSourceB, eUnit)
            || pSourceA->getFOVForImage(HXS_IMAGE_LUMINESCENT) != pSourceB->getFOVForImage(HXS_IMAGE_LUMINESCENT)
            || !hximagemath::canCombineExtents(*pWorkingA, *pWorkingB, nullptr))
            return false;
        const bool bCountsAreB = eUnit == HXS_UNIT_COUNTS;
        oCountsB = CILImage();
        if (!bCountsAreB)
            pSourceB->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCountsB, QStringLiteral("Image Math"));
        if (!hximagemath::matchBinningFrom(*pWorkingA, *pWorkingB, m_oImageA, m_oImageB, bCountsAreB ? nullptr : &oCountsB,
                                           eUnit))
            return false;
        m_bCountsAreB = bCountsAreB;
        m_lstImages[0] = &m_oImageA;
        m_lstImages[1] = &m_oImageB;
        return true;
    };

    bool bReuse = false;
    if (bHasA && bHasB) {
        flatField(m_pDatasetA);
        flatField(m_pDatasetB);
        bReuse = bWasPrepared && m_oImageA.hasData() && m_oImageB.hasData() && m_oOperandKey.pSource[0]
                 && operandKey() == m_oOperandKey;
    }
    if (!bHasA || !bHasB) {
        m_bCannotCombine = true;
        m_lstMessages << tr("Need two images.");
        m_pDisplayBtn->setEnabled(false);
        if (bHasA)
            buildImage(m_pDatasetA, strA, m_oImageA, 0, QStringLiteral("Image A could not be replaced."));
        if (bHasB)
            buildB();
    } else {
        if (bReuse) {
            // Nothing the operands are made from changed (a new operation or k): A, B and B's
            // counts stay as they were brought to one binning, with their cached statistics.
            m_lstImages[0] = &m_oImageA;
            m_lstImages[1] = &m_oImageB;
        } else if (!buildFromWorking()) {
            buildImage(m_pDatasetA, strA, m_oImageA, 0, QStringLiteral("Image A could not be replaced."));
            buildB();
        }
        CHXSDataset* pSourceA = m_pSequence->getDataset(strA);
        CHXSDataset* pSourceB = m_pSequence->getDataset(strB);
        const double dFovA = pSourceA ? pSourceA->getFOVForImage(HXS_IMAGE_LUMINESCENT) : 0.0;
        const double dFovB = pSourceB ? pSourceB->getFOVForImage(HXS_IMAGE_LUMINESCENT) : 0.0;
        QStringList lstReasons;
        if (dFovA != dFovB) {
            m_bCannotCombine = true;
            m_lstMessages << tr("Can't combine images") << tr("having different FOV.");
            m_pDisplayBtn->setEnabled(false);
        } else if (!hximagemath::canCombineExtents(m_oImageA, m_oImageB, &lstReasons)) {
            m_bCannotCombine = true;
            for (const QString& strReason : lstReasons)
                m_lstMessages << tr(qPrintable(strReason));
            m_pDisplayBtn->setEnabled(false);
        } else {
            if (bReuse) {
                m_bOperandsPrepared = true;
            } else {
                m_bOperandsPrepared = hximagemath::matchBinning(m_oImageA, m_oImageB, &oCountsB, eUnit)
                                      && m_lstImages[0] == &m_oImageA && m_lstImages[1] == &m_oImageB;
                m_oOperandKey = m_bOperandsPrepared ? operandKey() : OperandKey();
            }
            m_bCannotCombine = false;
            m_pDisplayBtn->setEnabled(true);
        }
    }

    m_bRefreshOnColorRange = false;
    emit colorRangeABChanged();
    m_bRefreshOnColorRange = true;

    // A flat-field correction applied only for the combination is taken back in the image window.
    for (const auto& oPair : {qMakePair(m_pDatasetA, bFlatA), qMakePair(m_pDatasetB, bFlatB)}) {
        CHXSDataset* pDataset = oPair.first;
        if (pDataset && pDataset->getUnit() == HXS_UNIT_RADIANCE && pDataset->isLuminFlatFieldCorrected() != oPair.second) {
            if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
                pWindow->onCheckFlatFieldCorrection(oPair.second);
        }
    }

    if (m_bCannotCombine) {
        m_pResultColorbar->pPalette->SetImageMinMax(0.0, 0.0);
        if (m_pImageView) {
            doSettings();
            refreshImages();
        }
        return;
    }

    const int nOperation = m_pOperationCB->currentIndex();
    m_oImageA.ChangeType(HXS_DT_FLOAT);
    m_oImageB.ChangeType(HXS_DT_FLOAT);
    oCountsB.ChangeType(HXS_DT_FLOAT);
    if (m_lstImages[0] && m_lstImages[1] && nOperation >= 0 && nOperation <= 4) {
        double dLevelFactor = 10.0;
        const CILImage* pMask = nullptr;
        CHXSDataset* pSourceB = m_pSequence->getDataset(strB);
        if (nOperation == hximagemath::OpMaskedDivide && pSourceB) {
            QString strLevel;
            pSourceB->getClickInfo()->getValue(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT],
                                               QStringLiteral("Fluorescence level string"), &strLevel);
            dLevelFactor = hximagemath::fluorescenceLevelFactor(strLevel);
            if (CILImage* pPhoto = pSourceB->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC))
                pMask = photographMaskFor(*pPhoto, m_oImageA.getWidth(), m_oImageA.getHeight());
        }
        // The previous result's pixel memory takes the new one (combine fails before it writes
        // the result), which spares a fresh allocation and its first touch on every change.
        if (!hximagemath::combine(m_oImageA, m_oImageB, m_bCountsAreB ? m_oImageB : oCountsB, nOperation, m_fK,
                                  dLevelFactor, pMask, m_oResultImage))
            m_oResultImage = CILImage();
    }
    if (m_oResultImage.hasData())
        m_lstImages[2] = &m_oResultImage;
    if (m_lstImages[2] != &m_oResultImage)
        postLogEntry(QStringLiteral("Result Image could not be replaced"), kLogError);

    m_bRefreshOnColorRange = false;
    emit colorRangeResultChanged();
    m_bRefreshOnColorRange = true;
    doSettings();
    refreshImages();
}

const CILImage* CHXSImageMathWnd::photographMaskFor(const CILImage& oPhoto, long nWidth, long nHeight)
{
    // The photograph's change stamp names its pixels, size, type and statistics mask, which are
    // all the mask is made from: an equal stamp is the same photograph, without comparing pixels.
    const bool bSame = m_bPhotoMaskValid && m_oPhotoMask.getWidth() == nWidth && m_oPhotoMask.getHeight() == nHeight
                       && m_nMaskSourceStamp == oPhoto.changeStamp();
    if (bSame)
        return &m_oPhotoMask;
    m_bPhotoMaskValid = false;
    if (!oPhoto.hasData())
        return nullptr;
    // The threshold turns its image into doubles: it works on a copy. The mask is cut from the
    // photograph itself, which holds the same values.
    CILImage oCopy(oPhoto);
    const float fOtsu = CSLComposite::AutomaticThresholdOtsu(&oCopy);
    if (!hximagemath::photographMask(oPhoto, fOtsu, nWidth, nHeight, m_oPhotoMask))
        return nullptr;
    m_nMaskSourceStamp = oPhoto.changeStamp();
    m_bPhotoMaskValid = true;
    return &m_oPhotoMask;
}

QString CHXSImageMathWnd::clickFolder(const QString& strClickNumber)
{
    if (m_pSequence->isTransIllumOverviewResultSequence()) {
        if (m_pSequence->getSequenceInfoPath().isEmpty()) {
            if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
                pActive->saveDataset();
        }
        return m_pSequence->getSequenceInfoPath() + strClickNumber + QLatin1Char('/');
    }
    if (m_bSavedOnOpen)
        return m_pSequence->getSequenceInfoPath() + strClickNumber + QLatin1Char('/');
    QString strFolder = m_pSequence->getDatasetFolderPath(strClickNumber);
    if (!strFolder.isEmpty() && !strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return strFolder;
}

void CHXSImageMathWnd::onClickDisplayResultForMeasuring()
{
    QString strA, strB;
    if (m_pListBoxA->currentItem() && m_pListBoxB->currentItem()) {
        strA = m_pListBoxA->currentItem()->text();
        strB = m_pListBoxB->currentItem()->text();
    }
    bool bLoaded = false;
    if (!m_pSequence || !m_pSequence->isAssociatedClick(strA, &bLoaded) || !m_pSequence->isAssociatedClick(strB, &bLoaded)) {
        showInvalidPair();
        return;
    }
    m_pDisplayBtn->setEnabled(true);
    QString strFolderA = clickFolder(strA);
    QString strFolderB = clickFolder(strB);

    // A dataset read from a DICOM file is written out as a click folder first, into a private
    // temporary folder that alone is removed afterwards.
    std::unique_ptr<QTemporaryDir> pTemporary;
    const auto exportDicom = [&](CHXSDataset* pDataset, const QString& strClick, QString& strFolder) {
        if (!isFromDicom(pDataset))
            return;
        if (!pTemporary)
            pTemporary = std::make_unique<QTemporaryDir>();
        if (!pTemporary->isValid())
            return;
        const QString strTarget = pTemporary->path() + QLatin1Char('/') + strClick + QLatin1Char('/');
        QDir().mkpath(strTarget);
        const QString strKept = pDataset->getFolderPath();
        pDataset->saveDatasetAs(strTarget);
        pDataset->setFolderPath(strKept);
        strFolder = strTarget;
    };
    exportDicom(m_pDatasetA, strA, strFolderA);
    exportDicom(m_pDatasetB, strB, strFolderB);

    QString strPathA = strFolderA + QStringLiteral("ClickInfo.txt");
    QString strPathB = strFolderB + QStringLiteral("ClickInfo.txt");
    if (createClickInfo(strPathA, strPathB) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("ClickInfo creation failed"), kLogError);
        return;
    }
    strPathA = strPathA.left(strPathA.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("AnalyzedClickInfo.txt");
    if (!strPathB.isEmpty())
        strPathB = strPathB.left(strPathB.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("AnalyzedClickInfo.txt");
    if (createAnalyzedClickInfo(strPathA, strPathB) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Analyzed ClickInfo creation failed"), kLogError);
        return;
    }
    pTemporary.reset();

    // A request that no one answers leaves the preset failure, so it is never taken as loaded.
    ESTATUS eStatus = HXS_UNKNOWN_ERROR;
    emit signalLoadImageMathReuslt(m_strResultFolder + QStringLiteral("ClickInfo.txt"), true, &eStatus, nullptr);
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Loading Failed"), kLogError);
        return;
    }
    if (CHXSDataset* pResult = CHXSDataset::getDataset(m_strResultClickNumber)) {
        pResult->setColorTable(static_cast<tag_ecolortable>(m_pSequence->getImageAdjust()->nColorTable));
        pResult->setModified(true);
        pResult->setImageMathToBeSaved(true);
    }
    if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
        pActive->refreshImageView();
}
