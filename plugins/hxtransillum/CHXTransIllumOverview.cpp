// The trans-illumination overview builder: grouping by filter pair, the summed images in counts,
// the click records and the overview sequence record.

#include "CHXTransIllumOverview.h"

#include "HXTransIllumRules.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hximage/CILImage.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QMultiMap>

#include <cmath>
#include <memory>

namespace {

constexpr long kLogError = 3;
// Section names of the click record. They serve as lookup keys, so their text must match the
// record exactly.
const QString kLumin = QStringLiteral("luminescent image");
const QString kFLReference = QStringLiteral("fluorescent reference image");

/// Calibrated radiance of a dataset's luminescent image; a dataset shown in efficiency is switched
/// to radiance for the call and back afterwards.
bool radianceImage(CHXSDataset* pDataset, CILImage& oImage)
{
    // Remembered before the switch, because the unit read later would already be radiance.
    const bool bEfficiency = pDataset->getUnit() == HXS_UNIT_EFFICIENCY;
    if (bEfficiency) {
        pDataset->setUnit(HXS_UNIT_RADIANCE);
        pDataset->reCalibrateLuminImage(true);
    }
    const bool bDone = pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("TransIllum")) == HXS_NO_PROBLEM;
    // Switched back before the result is looked at, so a failed calibration also leaves the
    // dataset in efficiency.
    if (bEfficiency) {
        pDataset->setUnit(HXS_UNIT_EFFICIENCY);
        pDataset->reCalibrateLuminImage(true);
    }
    return bDone && oImage.hasData();
}

/// Brings an image to Wt x Ht at the smallest binning: up-sampled (bilinear) from a larger
/// binning, else down-sampled by area average.
bool toTarget(CILImage& oImage, int nWidth, int nHeight, float fSmallest)
{
    // With a smallest binning of 4, an image binned by 8 has too few pixels and is up-sampled. One
    // already binned by 4 takes the averaging branch.
    const IL_RESAMPLEMODES eMode = oImage.binningFactor() > fSmallest ? IL_RESAMPLE_BILINEAR : IL_RESAMPLE_AVERAGE;
    const int nStatus = eMode == IL_RESAMPLE_BILINEAR ? oImage.upSample(nWidth, nHeight, eMode)
                                                      : oImage.downSample(nWidth, nHeight, eMode);
    // Set even when resampling failed, so after a false result the caller must not go on using the
    // image.
    oImage.setBinningFactor(fSmallest);
    return nStatus == 0 && oImage.getWidth() == nWidth && oImage.getHeight() == nHeight;
}

/// Float pixels, negatives set to 0, divided by \a dQuotient; the overflow factor, divided out
/// when above 1, goes to \a pdScale. False when the quotient would give no finite result.
bool toCounts(CILImage& oImage, double dQuotient, double* pdScale)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative values. On
    // refusal neither the image nor the scale is touched, which is why callers preset the scale to
    // 1.
    if (!(dQuotient > 0.0) || !std::isfinite(dQuotient))
        return false;
    // The conversion has to come before the pointer is taken, since the loop reads the pixels as
    // float.
    oImage.ChangeType(HXS_DT_FLOAT);
    auto* pPixels = static_cast<float*>(oImage.get_data());
    const long nCount = oImage.getWidth() * oImage.getHeight();
    for (long i = 0; i < nCount; ++i) {
        if (pPixels[i] < 0.0f)
            pPixels[i] = 0.0f;
    }
    // The pixels were changed through the raw pointer, which the image's statistics cannot notice.
    oImage.RefreshImageStats();
    oImage /= dQuotient;
    // Measured after the division, on the values that will be stored.
    const double dScale = hxtransillum::overflowFactor(oImage.Max());
    if (dScale > 1.0)
        oImage /= dScale;
    *pdScale = dScale;
    return true;
}

/// A copy of a section of \a pSource (null when the record has none).
CPLSection* copiedSection(CPLClickInfo* pSource, const QString& strKey)
{
    CPLSection* pSection = pSource ? (*pSource)[strKey] : nullptr;
    // The caller owns the copy and normally hands it straight to addOrDrop. The source record
    // keeps its own section, so the copy can be edited freely.
    return pSection ? new CPLSection(*pSection) : nullptr;
}

// The record owns a section it accepts; a refused one is deleted here. Null is allowed and does
// nothing, so the result of copiedSection can be passed without a test. After the call the caller
// must not use the pointer again.
void addOrDrop(CPLClickInfo& oRecord, CPLSection* pSection)
{
    if (pSection && oRecord.addSection(pSection) != HXS_NO_PROBLEM)
        delete pSection;
}

/// Replaces a key's value in place, or appends the key.
void putValue(CPLSection* pSection, const QString& strKey, const QString& strValue)
{
    if (pSection->isKeyPresent(strKey))
        pSection->setRawValue(strKey, strValue);
    else
        pSection->addKeyValue(strKey, strValue);
}

/// The image section copy of 6.10/6.11: exposure divided by the overflow factor above 1, counts,
/// the smallest binning and the spot lists.
void adjustImageSection(CPLSection* pSection, double dScale, int nSmallest, const QString& strX, const QString& strY)
{
    const QString strExposureKey = QStringLiteral("Luminescent Exposure (Seconds)");
    // The pixels were divided by the same factor, so the exposure has to shrink with them to keep
    // counts per second unchanged. 60 seconds at a factor of 2 become 30. The text keeps six
    // significant digits.
    if (dScale > 1.0 && pSection->isKeyPresent(strExposureKey)) {
        double dExposure = 0.0;
        pSection->getValue(strExposureKey, &dExposure);
        putValue(pSection, strExposureKey, QString::number(dExposure / dScale, 'g', 6));
    }
    putValue(pSection, QStringLiteral("Intensity Calibration"), QStringLiteral("counts"));
    putValue(pSection, QStringLiteral("Binning Factor"), QString::number(nSmallest));
    putValue(pSection, QStringLiteral("FL x-spot"), strX);
    putValue(pSection, QStringLiteral("FL y-spot"), strY);
}

// Reads a number from the luminescent section of the dataset's own click record. A missing section
// gives 0 just as a missing key does.
double sectionFloat(CHXSDataset* pDataset, const QString& strKey)
{
    CPLSection* pSection = (*pDataset->getClickInfo())[kLumin];
    float fValue = 0.0f;
    if (!pSection || pSection->getValue(strKey, &fValue) != HXS_NO_PROBLEM)
        return 0.0; // a missing spot key counts as 0
    return static_cast<double>(fValue);
}

} // namespace

CHXTransIllumOverview::CHXTransIllumOverview() = default;

CHXTransIllumOverview::~CHXTransIllumOverview() = default;

// Leaves an empty folder of that name in the sequence folder, deleting whatever was there before.
// The last parameter is unnamed and has no effect. A refusal and a failed creation both end in the
// same log entry and status.
ESTATUS CHXTransIllumOverview::createTempOverviewFolder(CHXSSequenceDataset* pSequence, QString strName, bool)
{
    if (!pSequence)
        return HXS_INVALID_POINTER;
    const QString strParent = pSequence->getSequenceInfoPath();
    // Joined without a separator, so the sequence path has to end in one.
    const QString strFolder = strParent + strName;
    // The recursive delete below makes this test necessary: a name with separators or an empty
    // parent could lead it to a folder outside the sequence.
    bool bRefused = !hxformats::isSafePathComponent(strName) || strParent.isEmpty();
    // A folder in which a loaded dataset lives (a previous overview, maybe annotated) is never
    // deleted under it. A folder that is gone (an overview sequence loaded and not yet saved) has
    // nothing left to lose.
    QList<CHXSDataset*> lstLoaded;
    if (!bRefused && QFileInfo(strFolder).exists())
        CHXSDataset::getAllLoadedDatasets(lstLoaded);
    // One loaded dataset inside the folder is enough to refuse the whole replacement.
    for (CHXSDataset* pDataset : lstLoaded) {
        if (!bRefused && pDataset && !pDataset->getFolderPath().isEmpty()
            && hxformats::isPathInside(pDataset->getFolderPath(), strFolder))
            bRefused = true;
    }
    if (!bRefused) {
        const QFileInfo oInfo(strFolder);
        // The link is tested before existence, because exists() follows a link and is false for
        // one whose target is gone. Removing the link leaves the folder it points to untouched.
        if (oInfo.isSymLink())
            bRefused = !QFile::remove(strFolder);
        else if (oInfo.exists())
            bRefused = !QDir(strFolder).removeRecursively(); // links inside are removed, not followed
    }
    // A refusal short-circuits, so no folder is created in that case.
    if (bRefused || !QDir().mkpath(strFolder)) {
        postLogEntry(QStringLiteral("Cannot create the folder:") + strName, kLogError);
        return HXS_MKDIR_FAILED;
    }
    return HXS_NO_PROBLEM;
}

// Groups the clicks of the active sequence by filter pair and makes one summed click of each
// group: choose the usable clicks, bring their radiance images to the smallest binning, add them,
// convert the sum back to counts, then write images and record. A single pair is loaded from its
// click folder inside the loop. Two or more are listed in a sequence record that is loaded after
// the loop. A group that cannot be processed is skipped and the others go on.
void CHXTransIllumOverview::createOverViewSequence()
{
    // The menu action does nothing while user interaction is disabled, as it may open a message
    // box.
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return;
    CHXSSequenceDataset* pSequence = nullptr;
    // The active window may show the sequence itself or a single dataset; a dataset leads to the
    // sequence it belongs to.
    if (pActive->getIsSequenceWindow())
        pSequence = pActive->getSequenceDataset();
    else if (CHXSDataset* pDataset = pActive->getDataset())
        pSequence = pDataset->getSequenceDataset();
    if (!pSequence)
        return;
    // An overview is already a sum, so it is not summed a second time.
    if (pSequence->isTransIllumOverviewResultSequence()) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), tr("The Active sequence is an Overview sequence"),
                                    QMessageBox::Ok);
        return;
    }

    // Grouping by filter pair, in click order; a click without filters ends the walk.
    QStringList lstKeys;
    // The map sorts by key, so lstKeys holds the pairs in the order of their first click. The
    // overview clicks are numbered in that order.
    QMultiMap<QString, CHXSDataset*> mapGroups;
    for (const QString& strClick : pSequence->getClickNumbers()) {
        CHXSDataset* pDataset = pSequence->getDataset(strClick);
        // A dataset that is not available also ends the walk; the clicks after it take no part.
        if (!pDataset)
            break;
        const QString strExcitation = pDataset->getExcitationFilter();
        const QString strEmission = pDataset->getEmissionFilter();
        if (strExcitation.isEmpty() && strEmission.isEmpty())
            break;
        const QString strKey = hxtransillum::filterPairKey(strExcitation, strEmission);
        mapGroups.insert(strKey, pDataset);
        if (!lstKeys.contains(strKey))
            lstKeys << strKey;
    }
    const QString strOverview = hxtransillum::overviewName(pSequence->getSequenceID());
    // One filter pair gives a single overview click and no sequence record, so pRecord stays null
    // and must be used only where bSequence holds.
    const bool bSequence = lstKeys.size() >= 2;
    std::unique_ptr<CPLSequenceInfo> pRecord;
    if (bSequence) {
        pRecord = std::make_unique<CPLSequenceInfo>();
        auto* pHead = new CPLSection(QStringLiteral("Sequence"), strOverview);
        pHead->addKeyValue(QStringLiteral("Sequence Type"), QStringLiteral("Overview Sequence"));
        // The record owns a section it accepts, and a refused one is deleted here. addOrDrop
        // cannot be used, since it takes a click record.
        if (pRecord->addSection(pHead) != HXS_NO_PROBLEM)
            delete pHead;
        auto* pClicks = new CPLSection(QStringLiteral("ClickNumbers"), QString());
        if (pRecord->addSection(pClicks) != HXS_NO_PROBLEM)
            delete pClicks;
    }

    // The overview folder lies in the sequence folder; a previous overview of the same name is
    // replaced. With one pair it is the overview click's folder and stays; several pairs live in
    // it only while the host loads them.
    if (createTempOverviewFolder(pSequence, strOverview, false) != HXS_NO_PROBLEM)
        return;
    // Put together the same way as in createTempOverviewFolder, so both name the same folder.
    const QString strOverviewFolder = pSequence->getSequenceInfoPath() + strOverview;

    for (int k = 0; k < lstKeys.size(); ++k) {
        QList<CHXSDataset*> lstGroup = mapGroups.values(lstKeys.at(k)); // last click first
        QStringList lstFov;
        for (CHXSDataset* pDataset : lstGroup)
            lstFov << hxtransillum::fieldOfViewText(pDataset->getFOVForImage(HXS_IMAGE_LUMINESCENT));
        // Images with different fields of view cannot be added pixel by pixel, so the group keeps
        // the clicks that match this one value.
        const QString strModal = hxtransillum::modalFieldOfView(lstFov);
        // Starting value for the minimum search: binnings of 8, 4 and 16 leave 4.
        int nSmallest = 10000;
        // Runs backwards because removeAt shifts the entries behind the removed one. Both lists
        // lose the same index, so entry i of one always belongs to entry i of the other.
        for (int i = lstGroup.size() - 1; i >= 0; --i) {
            CHXSDataset* pDataset = lstGroup.at(i);
            int nBinning = 0;
            CPLSection* pSection = (*pDataset->getClickInfo())[kLumin];
            const bool bRead = pSection && pSection->getValue(QStringLiteral("Binning Factor"), &nBinning) == HXS_NO_PROBLEM;
            // A binning of 0 is dropped like an unreadable one, since the smallest binning becomes
            // a divisor further down.
            if (lstFov.at(i) != strModal || !bRead || nBinning == 0) {
                lstGroup.removeAt(i);
                lstFov.removeAt(i);
                continue;
            }
            nSmallest = std::min(nSmallest, nBinning);
        }
        if (lstGroup.isEmpty()) {
            postLogEntry(QStringLiteral("Transillumination Overview: no usable click for ") + lstKeys.at(k), kLogError);
            continue;
        }
        const QString strClick = hxtransillum::overviewClickNumber(strOverview, k);
        // Several pairs get a subfolder each, while a single pair is written into the overview
        // folder itself.
        const QString strClickFolder = bSequence ? strOverviewFolder + QLatin1Char('/') + strClick : strOverviewFolder;
        // The list runs from last click to first, so this is the earliest usable click of the
        // group. Its record, companion images and calibration stand for the whole group.
        CHXSDataset* pRepresentative = lstGroup.last();
        CILImage oWorking;
        // Without the representative's image the group is given up. Any other click that fails is
        // just left out of the sum.
        if (!radianceImage(pRepresentative, oWorking)) {
            postLogEntry(QStringLiteral("Transillumination Overview: no calibrated image for ") + lstKeys.at(k), kLogError);
            continue;
        }

        CPLClickInfo oClick;
        auto* pHead = new CPLSection(QStringLiteral("ClickNumber"), strClick);
        pHead->addKeyValue(QStringLiteral("Sequence ID"), bSequence ? strOverview : pSequence->getSequenceID());
        // Index and count are entered empty and filled in by setValue further down, the count just
        // before the record is saved.
        pHead->addKeyValue(QStringLiteral("ClickNumber Index"), QString());
        pHead->addKeyValue(QStringLiteral("ClickNumbers in Sequence"), QString());
        addOrDrop(oClick, pHead);
        CPLSection* pAnalysedUser = (*pRepresentative->getAnalyzedClickInfo())[QStringLiteral("User Input")];
        QString strUser;
        // Only a user ID that is present and not empty is carried over into the new record.
        if (pAnalysedUser && pAnalysedUser->getValue(QStringLiteral("User ID"), &strUser) == HXS_NO_PROBLEM && !strUser.isEmpty()) {
            oClick.appendUserSpecificSections(true);
            oClick.setValue(QStringLiteral("User Input"), QStringLiteral("User ID"), strUser);
        } else {
            oClick.appendUserSpecificSections(false);
        }
        // The index is counted from 1, while k starts at 0.
        oClick.setValue(QStringLiteral("ClickNumber"), QStringLiteral("ClickNumber Index"), QString::number(k + 1));
        // Removed first, so that the label names in the record can only be the representative's.
        // If it has none, the record ends up without the section.
        oClick.removeSection(QStringLiteral("User Label Name Set"));
        addOrDrop(oClick, copiedSection(pRepresentative->getAnalyzedClickInfo(), QStringLiteral("User Label Name Set")));

        if (bSequence) {
            // The click is entered in the sequence record only once its folder exists.
            if (!QDir().mkpath(strClickFolder))
                continue;
            pRecord->addClickNumber(strClick);
        }

        // Companion images of the representative.
        const struct {
            tag_eimagetype eType;
            const char* pszFile;
            const char* pszSection;
        } kCompanions[] = {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", "photographic image"},
                           {HXS_IMAGE_STRUCTURE, "structure.tif", "structure image"},
                           {HXS_IMAGE_REFERENCE, "reference.tif", "reference image"}};
        for (const auto& oCompanion : kCompanions) {
            CILImage* pImage = pRepresentative->getCoreImage(oCompanion.eType);
            // Only the photograph may be borrowed from elsewhere in the sequence; a missing
            // structure or reference image is simply left out.
            if (!pImage && oCompanion.eType == HXS_IMAGE_PHOTOGRAPHIC)
                pImage = pSequence->getEquivalentImageFromSequence(pRepresentative, oCompanion.eType);
            if (!pImage || !pImage->hasData())
                continue;
            // The section is copied only after the file was written, so the record describes no
            // companion image that failed to save.
            if (pImage->saveAsTIFF(strClickFolder + QLatin1Char('/') + QLatin1String(oCompanion.pszFile)))
                addOrDrop(oClick, copiedSection(pRepresentative->getClickInfo(), QLatin1String(oCompanion.pszSection)));
        }

        // Spots, resampling and the sums.
        const float fSmallest = static_cast<float>(nSmallest);
        double dBinning = 0.0;
        // The call also delivers the binning that the calibration value belongs to. Both are
        // needed again for the conversion back to counts.
        const double dCalibration = HX_getImageIntensityCalibrationValue(HXS_IMAGE_LUMINESCENT, pRepresentative, "photons", &dBinning);
        QString strX = hxtransillum::spotText(sectionFloat(pRepresentative, QStringLiteral("FL x-spot")), dBinning, nSmallest);
        QString strY = hxtransillum::spotText(sectionFloat(pRepresentative, QStringLiteral("FL y-spot")), dBinning, nSmallest);
        // The target size comes from the representative, and the other images of the group are
        // resampled to exactly this size so that they can be added.
        const int nWidth = hxtransillum::targetExtent(static_cast<float>(oWorking.getWidth()), oWorking.binningFactor(), fSmallest);
        const int nHeight = hxtransillum::targetExtent(static_cast<float>(oWorking.getHeight()), oWorking.binningFactor(), fSmallest);
        if (nWidth < 1 || nHeight < 1 || !toTarget(oWorking, nWidth, nHeight, fSmallest)) {
            postLogEntry(QStringLiteral("Transillumination Overview: the images of ") + lstKeys.at(k) + QStringLiteral(" cannot be resampled"),
                         kLogError);
            continue;
        }
        // The sum starts with the representative, which is why the loop below stops before the
        // last list entry.
        CILImage oSum(oWorking);
        CILImage oTransmission;
        // The transmission image is optional. It begins with the representative's reference image,
        // and the short-circuit avoids reading one that is not there.
        bool bTransmission = pRepresentative->isFLRefImagePresent()
            && HX_getCalibrated_FLBKGREF_Image(pRepresentative, oTransmission, "Radiance (Photons)") == HXS_NO_PROBLEM
            && toTarget(oTransmission, nWidth, nHeight, fSmallest);
        // For clicks 1, 2 and 3 the list is 3, 2, 1: click 1 is already in the sum, then 3 and 2
        // are added. The spot texts are appended in this same order.
        for (int i = 0; i < lstGroup.size() - 1; ++i) {
            CHXSDataset* pDataset = lstGroup.at(i);
            CILImage oImage;
            // Skips the click for both sums, before its spots or its reference image are looked
            // at.
            if (!radianceImage(pDataset, oImage))
                continue;
            // The clicks may differ in binning, so each spot is converted with the binning of its
            // own image. Only that output is wanted here; the calibration value is not used.
            double dOwnBinning = 0.0;
            HX_getImageIntensityCalibrationValue(HXS_IMAGE_LUMINESCENT, pDataset, "photons", &dOwnBinning);
            strX += hxtransillum::spotText(sectionFloat(pDataset, QStringLiteral("FL x-spot")), dOwnBinning, nSmallest);
            strY += hxtransillum::spotText(sectionFloat(pDataset, QStringLiteral("FL y-spot")), dOwnBinning, nSmallest);
            if (toTarget(oImage, nWidth, nHeight, fSmallest))
                oSum += oImage;
            // The transmission sum is all or nothing: the first click without a usable reference
            // image turns it off for the group, and no transmission file is written.
            if (bTransmission) {
                CILImage oReference;
                bTransmission = pDataset->isFLRefImagePresent()
                    && HX_getCalibrated_FLBKGREF_Image(pDataset, oReference, "Radiance (Photons)") == HXS_NO_PROBLEM
                    && toTarget(oReference, nWidth, nHeight, fSmallest);
                if (bTransmission)
                    oTransmission += oReference;
            }
        }

        // Back to counts: a calibration of 0 gives no finite image, and the group is skipped.
        double dScale = 1.0;
        // The calibration belongs to the representative's own binning and is brought to the
        // smallest one by the square of their ratio. A calibration of 1000 at binning 8 with a
        // smallest binning of 4 gives 1000 / 16 x 64 = 4000.
        if (!toCounts(oSum, dCalibration / fSmallest / fSmallest * dBinning * dBinning, &dScale)) {
            postLogEntry(QStringLiteral("Transillumination Overview: ") + lstKeys.at(k)
                             + QStringLiteral(" cannot be calibrated back to counts"),
                         kLogError);
            continue;
        }
        if (CPLSection* pLumin = copiedSection(pRepresentative->getClickInfo(), kLumin)) {
            // Gets the factor that toCounts divided out of the sum, so exposure and pixels stay
            // consistent.
            adjustImageSection(pLumin, dScale, nSmallest, strX, strY);
            addOrDrop(oClick, pLumin);
        }
        auto* pGraph = new CPLSection(QStringLiteral("Graph Controls"), QString());
        // The stored pixels are counts, while the overview is to be displayed in photons.
        pGraph->addKeyValue(QStringLiteral("Intensity Calibration"), QStringLiteral("photons"));
        pGraph->addKeyValue(QStringLiteral("Reversed"), QString());
        pGraph->addKeyValue(QStringLiteral("Color Table"), QStringLiteral("YellowHot"));
        addOrDrop(oClick, pGraph);
        // Same conversion as for the luminescent sum, but with the calibration and binning of the
        // reference image and an overflow factor of its own.
        if (bTransmission) {
            double dReferenceBinning = 0.0;
            const double dReference = HX_getImageIntensityCalibrationValue(HXS_IMAGE_FL_REFERENCE, pRepresentative,
                                                                           "Radiance (Photons)", &dReferenceBinning);
            double dReferenceScale = 1.0;
            const float fQuotient = static_cast<float>(dReference / fSmallest / fSmallest * dReferenceBinning * dReferenceBinning);
            // A quotient that cannot be used switches the transmission image off here, so neither
            // its section nor its file is written.
            bTransmission = toCounts(oTransmission, static_cast<double>(fQuotient), &dReferenceScale);
            CPLSection* pReference = bTransmission ? copiedSection(pRepresentative->getClickInfo(), kFLReference) : nullptr;
            if (pReference) {
                adjustImageSection(pReference, dReferenceScale, nSmallest, strX, strY);
                // The section names the image the overview holds: the summed transmission image
                // written below, not the representative's own reference file.
                pReference->setSectionName(QStringLiteral("transmission.tif"));
                addOrDrop(oClick, pReference);
            }
        }
        addOrDrop(oClick, copiedSection(pRepresentative->getClickInfo(), QStringLiteral("Camera System Info")));
        // The number of clicks left in the group after the tests on field of view and binning.
        oClick.setValue(QStringLiteral("ClickNumber"), QStringLiteral("ClickNumbers in Sequence"), QString::number(lstGroup.size()));
        bool bWritten = oClick.saveClickInfo(strClickFolder + QStringLiteral("/ClickInfo.txt")) == HXS_NO_PROBLEM;
        // The earlier result stands last in the condition, so that each file is still written when
        // one before it failed.
        bWritten = oSum.saveAsTIFF(strClickFolder + QStringLiteral("/luminescent.tif")) && bWritten;
        if (bTransmission)
            bWritten = oTransmission.saveAsTIFF(strClickFolder + QStringLiteral("/transmission.tif")) && bWritten;
        if (!bWritten)
            postLogEntry(QStringLiteral("Transillumination Overview: the click ") + strClick + QStringLiteral(" could not be written"),
                         kLogError);
        if (!bSequence) {
            // A request that no one answers keeps the preset failure.
            ESTATUS eStatus = HXS_UNKNOWN_ERROR;
            // The receiver reports through a pointer to a local variable, so it has to be called
            // directly and set the status before emit returns. The same holds for the request
            // after the loop.
            emit signalTransIllumOverviewLoadFile(strClickFolder, true, &eStatus, nullptr);
            if (eStatus != HXS_NO_PROBLEM) {
                postLogEntry(QStringLiteral("Loading Failed"), kLogError);
                return;
            }
        }
    }
    // A single pair has been loaded in the loop, and its folder stays as the home of the click.
    if (!bSequence)
        return;

    // The overview sequence record: the source's user section and colours, the clicks made.
    CPLSequenceInfo* pSource = pSequence->getSequenceInfo();
    if (CPLSection* pUser = pSource ? (*pSource)[QStringLiteral("User Input")] : nullptr) {
        auto* pCopy = new CPLSection(*pUser);
        if (pRecord->addSection(pCopy) != HXS_NO_PROBLEM)
            delete pCopy;
    }
    // Both texts stay empty when the source has no graph section; the keys are written all the
    // same.
    QString strTable, strReversed;
    if (CPLSection* pSourceGraph = pSource ? (*pSource)[QStringLiteral("Graph Controls")] : nullptr) {
        pSourceGraph->getValue(QStringLiteral("Color Table"), &strTable);
        pSourceGraph->getValue(QStringLiteral("Reversed"), &strReversed);
    }
    auto* pGraph = new CPLSection(QStringLiteral("Graph Controls"), QString());
    pGraph->addKeyValue(QStringLiteral("Color Table"), strTable);
    pGraph->addKeyValue(QStringLiteral("Reversed"), strReversed);
    pGraph->addKeyValue(QStringLiteral("Intensity Calibration"), QStringLiteral("photons"));
    if (pRecord->addSection(pGraph) != HXS_NO_PROBLEM)
        delete pGraph;
    const QString strRecord = strOverviewFolder + QStringLiteral("/SequenceInfo.txt");
    if (pRecord->saveFile(strRecord) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Transillumination Overview: the sequence record could not be written"), kLogError);
        // Without the record the click folders cannot be loaded as a sequence, so they are removed
        // again.
        deleteFolderTree(QDir(strOverviewFolder));
        return;
    }
    ESTATUS eStatus = HXS_UNKNOWN_ERROR;
    // The folder is deleted straight after this call, so the host must have read all records and
    // images into memory before it returns. The status is looked at only after the deletion, which
    // therefore also happens when loading failed.
    emit signalTransIllumOverviewLoadFile(strRecord, true, &eStatus, nullptr);
    // The records and images were only there for the host to load them.
    deleteFolderTree(QDir(strOverviewFolder));
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Loading Failed"), kLogError);
        return;
    }
    // A successful load is expected to leave the new sequence's window active. The two tests make
    // sure that the changes below do not hit some other sequence.
    CHXSChildWindow* pNow = CHXSChildWindow::getActiveChildWnd();
    CHXSSequenceDataset* pLoaded = pNow && pNow->getIsSequenceWindow() ? pNow->getSequenceDataset() : nullptr;
    if (pLoaded && pLoaded->isTransIllumOverviewResultSequence()) {
        // The folder the sequence was loaded from is gone, so its path is cleared. Marking the
        // sequence as modified and enabling Save lets the user store it in a place of its own.
        pLoaded->setSequenceInfoPath(QString());
        pLoaded->setModified(true);
        if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
            pSave->setEnabled(true);
    }
}
