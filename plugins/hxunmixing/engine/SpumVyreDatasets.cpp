// Unmixed component images as datasets of their own: the result folder with its record and
// images, the double click on a console picture, and the export of the components as a sequence.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One text for three failures of generateSpumResultDataset(): no temporary base folder, an old
// result folder that cannot be removed, and a new one that cannot be made.
const QString kTempFailure = QStringLiteral(
    "SpumVyre: Unable to open the unmixed image because failed to access the system's temporary directory!");

// The sequence identifier as one folder-name component.
QString safeComponent(QString strText)
{
    // Works on the by-value copy, so the caller's string stays as it is. Example: "A/B:1" becomes
    // "A_B_1".
    for (QChar& c : strText)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            c = QLatin1Char('_');
    // An empty text, "." and ".." contain no character the loop replaces, yet they name no folder
    // of their own; each becomes "_".
    if (strText.isEmpty() || strText == QLatin1String(".") || strText == QLatin1String(".."))
        strText = QStringLiteral("_");
    return strText;
}

// True when a loaded dataset reads its files from \a strFolder.
bool folderInUse(const QString& strFolder)
{
    // canonicalFilePath() resolves links and relative parts, so two spellings of one folder
    // compare equal. It is empty for a folder that does not exist, which therefore counts as not
    // in use; this also ends the search for a free name in generateSpumResultDataset().
    const QString strCanonical = QFileInfo(strFolder).canonicalFilePath();
    if (strCanonical.isEmpty())
        return false;
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets()) {
        // A dataset without a folder path cannot match and is passed over, as is a null entry.
        if (!pDataset || pDataset->getFolderPath().isEmpty())
            continue;
        if (QFileInfo(pDataset->getFolderPath()).canonicalFilePath() == strCanonical)
            return true;
    }
    return false;
}

// Closes the image window of the stand-alone acquisition loaded from \a strFolder, when there is
// one and \a bSequenceWindowOpen holds.
void closeStandaloneWindowOf(const QString& strFolder, bool bSequenceWindowOpen)
{
    // No folder on disk means that no earlier result of this name was written, so there is nothing
    // to close.
    if (!QFileInfo::exists(strFolder))
        return;
    bool bPartOfSequence = false;
    QString strClickNumber;
    // The order of the tests matters: isLoadedClickInfo() fills bPartOfSequence and
    // strClickNumber, and bPartOfSequence is read only after that call. Members of a sequence are
    // left open.
    if (!CHXSDataset::isLoadedClickInfo(strFolder, bPartOfSequence, &strClickNumber) || bPartOfSequence
        || !bSequenceWindowOpen)
        return;
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNumber);
    // Membership is tested once more on the dataset found by its click number, since that lookup
    // uses the number and not the folder.
    if (!pDataset || pDataset->isPartOfSequence())
        return;
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->close();
}

// Returns true when the source has no image of this type: a missing companion image is no failure.
// False means that the save itself failed. The TIFF is written from a copy, so the dataset's own
// image is not involved in the save.
bool copyImageTo(CHXSDataset* pSource, tag_eimagetype eType, const QString& strPath)
{
    CILImage* pImage = pSource->getCoreImage(eType);
    if (!pImage)
        return true;
    CILImage oCopy(*pImage);
    return oCopy.saveAsTIFF(strPath);
}

} // namespace

// Makes the engine's temporary folder at the first call and returns the same one afterwards, so
// the results of one engine lie side by side. QTemporaryDir replaces the X letters by random ones.
// An invalid folder gives an empty string, and the next call tries again. The destructor of the
// engine hands the folder to releaseResultFolder().
QString CHXSSpumVyre::resultBaseFolder()
{
    if (!m_pResultDir || !m_pResultDir->isValid()) {
        m_pResultDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/SPUM_")
                                                       + safeComponent(m_strSequenceID) + QStringLiteral("-XXXXXX"));
        // The folders stay while datasets opened from them may still read them.
        m_pResultDir->setAutoRemove(false);
    }
    return m_pResultDir->isValid() ? m_pResultDir->path() : QString();
}

// Writes one component picture as a folder that can be loaded like an acquisition: images,
// ClickInfo.txt and AnalyzedClickInfo.txt. It finds component and spot set from the picture
// number, rebuilds the image from the concentrations, brings it back to counts and copies the
// companion images from the source datasets. The two output strings may be used only when it
// returns true; loading is left to the caller.
bool CHXSSpumVyre::generateSpumResultDataset(int nPicture, QString& strClickNumber, QString& strClickInfoPath)
{
    const int N = m_sResults.oConcentrations.num_rows();
    const int M = m_lstSelected.size();
    // Fewer than two transillumination spots count as a single spot set, so j must then be 0.
    const int V = m_lstTransSpots.size() >= 2 ? m_lstTransSpots.size() : 1;
    if (N == 0 || nPicture < 0)
        return false;
    // Each spot set has N component pictures followed by one composite, hence the N + 1. With N =
    // 3, picture 6 gives j = 1 and c = 2, the third component of the second set.
    const int j = nPicture / (N + 1);
    const int c = nPicture % (N + 1);
    // The last picture of a set is the composite, which belongs to no single component and cannot
    // become a dataset. With N = 3 these are pictures 3, 7, 11 and so on.
    if (c == N || j >= V)
        return false;
    const QString strBase = resultBaseFolder();
    if (strBase.isEmpty()) {
        hxunmix::logEntry(kTempFailure, hxunmix::LogError);
        return false;
    }
    // The component number is 1-based and written without padding; the spot set is appended with
    // three digits, as the last three of j + 1001. Component 1 alone gives "Unmixed Result 1";
    // with spots, c = 1 and j = 4 give "Unmixed Result 2005".
    QString strName = QStringLiteral("Unmixed Result ") + QString::number(c + 1).right(3);
    if (m_lstTransSpots.size() >= 2)
        strName += QString::number(j + 1001).right(3);
    QString strFolder = strBase + QLatin1Char('/') + strName;
    // The same picture opened before: its stand-alone image window is closed (while the sequence
    // window is open), so that the folder can be written again.
    closeStandaloneWindowOf(strFolder, sequenceWindow() != nullptr);
    // A folder that a loaded dataset still reads is left alone: the new result gets the next free name.
    for (int k = 2; folderInUse(strFolder); ++k)
        strFolder = strBase + QLatin1Char('/') + strName + QStringLiteral(" (%1)").arg(k);
    // The loop above has made sure that no loaded dataset reads this folder. It is emptied
    // completely, because a file of the earlier result that is not written again, such as
    // X-ray.TIF, would otherwise remain beside the new ones.
    if (QFileInfo::exists(strFolder) && !QDir(strFolder).removeRecursively()) {
        hxunmix::logEntry(kTempFailure, hxunmix::LogError);
        return false;
    }
    if (!QDir().mkpath(strFolder)) {
        hxunmix::logEntry(kTempFailure, hxunmix::LogError);
        return false;
    }

    // The source: the image at the component's spectral peak in the same spot set.
    int p = 0;
    double dPeak = 0.0;
    const VTNT::Matrix<double>& S = m_sResults.oSpectra;
    if (c < S.num_rows() && S.num_cols() > 0) {
        // Starting from the first value instead of 0 finds the true maximum of a spectrum that is
        // negative throughout, which the peak test further down then refuses. The strict
        // comparison keeps the first of equal maxima: 0.2, 0.9, 0.9 gives p = 1.
        dPeak = S[c][0];
        for (int q = 1; q < S.num_cols(); ++q)
            if (S[c][q] > dPeak) {
                dPeak = S[c][q];
                p = q;
            }
    }
    CHXSSequenceDataset* pSequence = sequence();
    // The click list holds the M selected images of the first spot set, then those of the second,
    // and so on. With M = 5, p = 2 and j = 1 the source is slot 7.
    const int nSlot = p + M * j;
    // A missing sequence, a slot beyond the list and an unknown click number all end in a null
    // source, so one test covers the three. Past that test pSequence is known to be valid too.
    CHXSDataset* pSource = (pSequence && nSlot < m_vClickList.size()) ? pSequence->getDataset(m_vClickList.at(nSlot)) : nullptr;
    if (!pSource) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to locate the required dataset. It looks like the sequence has "
                                         "been modified. Please close and restart."),
                          hxunmix::LogError);
        return false;
    }
    if (!pSource->getCoreImage(HXS_IMAGE_LUMINESCENT)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Invalid fluorescent image instance encountered, unable to load the image."),
                          hxunmix::LogError);
        return false;
    }
    // A spectrum without a positive peak gives no scale to the image.
    if (!(dPeak > 0.0)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: the spectrum of component %1 has no positive peak; no image is made.")
                              .arg(c + 1),
                          hxunmix::LogError);
        return false;
    }
    // P is the number of concentration columns per spot set: the pixels of the mask, or the whole
    // image when no mask is used.
    const long P = m_bUseMask ? static_cast<long>(m_vMaskPixels.size()) : static_cast<long>(m_nImageWidth) * m_nImageHeight;
    const long nPixels = static_cast<long>(m_nImageWidth) * m_nImageHeight;
    // Set j occupies the columns P * j to P * j + P - 1. With P = 1000 and j = 1 the matrix needs
    // at least 2000 columns, or the loop below would read past its end.
    if (m_sResults.oConcentrations.num_cols() < (j + 1) * P)
        return false;
    CILImage oUnmixed;
    if (!oUnmixed.InitWithType(HXS_DT_FLOAT, m_nImageWidth, m_nImageHeight))
        return false;
    oUnmixed.setBinningFactor(static_cast<float>(m_nBinning));
    auto* pValues = static_cast<float*>(oUnmixed.get_data());
    for (long k = 0; k < P; ++k) {
        // With a mask, column k belongs to the pixel whose index the mask list holds at k; without
        // one, column and pixel index are the same.
        const long q = m_bUseMask ? m_vMaskPixels[static_cast<std::size_t>(k)] : k;
        // A mask index outside the present image size would write outside the buffer, so the whole
        // result is given up.
        if (q < 0 || q >= nPixels)
            return false;
        // Spectra from unmixingDirect() are already scaled to a maximum of 1, so for them the
        // division changes nothing; it matters for spectra with another peak height.
        pValues[q] = static_cast<float>(m_sResults.oConcentrations[c][P * j + k]) / static_cast<float>(dPeak);
    }
    // For these two units the step back to counts differs from pixel to pixel, so it is taken from
    // the source image itself: counts divided by calibrated value. A pixel with 200 counts and a
    // calibrated value of 0.5 has the ratio 400, and an unmixed value of 0.25 there becomes 100
    // counts.
    if (m_eUnit == 2 || m_eUnit == 3) {
        CILImage oCounts;
        CILImage oCalibrated;
        if (pSource->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, QStringLiteral("SpumVyre")) == 0
            && pSource->getCalibratedLuminImage(static_cast<tag_edisplayunit>(m_eUnit), &oCalibrated,
                                                QStringLiteral("SpumVyre")) == 0) {
            // The pixel buffers are read as float below, so both images must have that type before
            // their data pointers are taken.
            oCounts.ChangeType(HXS_DT_FLOAT);
            oCalibrated.ChangeType(HXS_DT_FLOAT);
            const long n = oCounts.getWidth() * oCounts.getHeight();
            auto* pC = static_cast<float*>(oCounts.get_data());
            const auto* pK = static_cast<const float*>(oCalibrated.get_data());
            // Both buffers are walked with one index, which is valid only for equal pixel counts.
            if (oCalibrated.getWidth() * oCalibrated.getHeight() == n)
                for (long i = 0; i < n; ++i)
                    pC[i] = pK[i] != 0.0f ? pC[i] / pK[i] : 0.0f;  // no ratio where nothing was calibrated
            // The buffer was changed directly through its pointer, so the statistics of the image
            // have to be computed anew.
            oCounts.RefreshImageStats();
            // The ratio has the size of the source image while the result has the analysis size. A
            // larger ratio image is averaged down, a smaller one interpolated up.
            if (oCounts.getWidth() > m_nImageWidth)
                oCounts.downSample(m_nImageWidth, m_nImageHeight, IL_RESAMPLE_AVERAGE);
            else if (oCounts.getWidth() < m_nImageWidth)
                oCounts.upSample(m_nImageWidth, m_nImageHeight, IL_RESAMPLE_BILINEAR);
            // The ratio is applied only when the resampled size matches exactly, because the loop
            // indexes both images with nPixels.
            if (oCounts.getWidth() == m_nImageWidth && oCounts.getHeight() == m_nImageHeight) {
                const auto* pRatio = static_cast<const float*>(oCounts.get_data());
                for (long i = 0; i < nPixels; ++i)
                    pValues[i] *= pRatio[i];
            }
        }
    } else if (m_eUnit == 1) {
        // For this unit one factor holds for the whole image: with a factor of 2 a value of 10
        // becomes 5. A factor of 0 would divide by zero, so the values then stay unchanged.
        const double dFactor = HX_getImageIntensityCalibrationValue(HXS_IMAGE_LUMINESCENT, pSource, "photons", nullptr);
        if (dFactor != 0.0)
            for (long i = 0; i < nPixels; ++i)
                pValues[i] = static_cast<float>(pValues[i] / dFactor);
    }
    // Must follow the last direct write into pValues, so that the statistics belong to the values
    // that are saved.
    oUnmixed.RefreshImageStats();

    // The last three characters of the sequence identifier give way to UMX and the component
    // number: "K77_SEQ" becomes "K77_UMX1" for c = 0. The lower bound of 0 is needed because
    // left() returns the whole string for a negative length.
    strClickNumber = m_strSequenceID.left(std::max(0, m_strSequenceID.size() - 3)) + QStringLiteral("UMX%1").arg(c + 1);
    CPLClickInfo oRecord;
    // The spot argument is 0 when there are no separate spot sets and the 1-based set number
    // otherwise.
    createClickInfo(&oRecord, pSource, &oUnmixed, c, m_lstTransSpots.size() < 2 ? 0 : j + 1, strClickNumber, true);
    if (CPLSection* pLumin = oRecord[QStringLiteral("luminescent image")])
        pLumin->addKeyValue(QStringLiteral("Intensity Calibration"), QStringLiteral("counts"));
    strClickInfoPath = strFolder + QStringLiteral("/ClickInfo.txt");

    // A companion image's section is copied from its acquisition; the record reads each image
    // from the file its section names, so the copy names the file written here.
    auto addCompanionSection = [&oRecord](CPLSection* pFrom, const QString& strFile) {
        QString strKey;
        // The first section of a key wins: one that createClickInfo() or an earlier call already
        // put into the record is not replaced. A null source section is simply passed over.
        if (!pFrom || pFrom->getSectionKey(&strKey) != HXS_NO_PROBLEM || oRecord.isSectionPresent(strKey))
            return;
        auto* pSection = new CPLSection(*pFrom);
        pSection->setSectionName(strFile);
        // The record takes over the copy only when addSection() succeeds; a refused copy still
        // belongs to this function and is deleted here.
        if (oRecord.addSection(pSection) != HXS_NO_PROBLEM)
            delete pSection;
    };
    // Collects the outcome of all writes. Because of the short-circuit no further file is written
    // after the first failure, and a single test at the end reports it.
    bool bWritten = true;
    // Structure and reference image come from the first SLA member of the sequence, not from the
    // source of the component; later SLA members are not looked at.
    for (CHXSDataset* pMember : pSequence->getDatasets()) {
        if (pMember && pMember->isSLADataset()) {
            addCompanionSection((*pMember->getClickInfo())[QStringLiteral("structure image")], QStringLiteral("structure.TIF"));
            addCompanionSection((*pMember->getClickInfo())[QStringLiteral("reference image")], QStringLiteral("reference.TIF"));
            bWritten = bWritten && copyImageTo(pMember, HXS_IMAGE_STRUCTURE, strFolder + QStringLiteral("/structure.TIF"));
            bWritten = bWritten && copyImageTo(pMember, HXS_IMAGE_REFERENCE, strFolder + QStringLiteral("/reference.TIF"));
            break;
        }
    }
    bWritten = bWritten && copyImageTo(pSource, HXS_IMAGE_PHOTOGRAPHIC, strFolder + QStringLiteral("/photograph.TIF"));
    if (CPLSection* pFrom = (*pSource->getClickInfo())[QStringLiteral("fluorescent reference image")]) {
        // The file name depends on the light source, and the same name goes into the section and
        // the TIFF path. If the two differed, the record would point to a file that is not there.
        const QString strFile = pSource->hasTransIlluminationSource() ? QStringLiteral("transmission.tif")
                                                                      : QStringLiteral("FluorescentReference.TIF");
        addCompanionSection(pFrom, strFile);
        bWritten = bWritten && copyImageTo(pSource, HXS_IMAGE_FL_REFERENCE, strFolder + QLatin1Char('/') + strFile);
    }
    if (pSource->getCoreImage(HXS_IMAGE_XRAY)) {
        bWritten = bWritten && copyImageTo(pSource, HXS_IMAGE_XRAY, strFolder + QStringLiteral("/X-ray.TIF"));
        addCompanionSection((*pSource->getClickInfo())[QStringLiteral("x-ray image")], QStringLiteral("X-ray.TIF"));
    }
    // Saved before the camera section is added below, so a camera section copied from the source
    // appears in ClickInfo.txt but not in this file.
    bWritten = bWritten && oRecord.saveClickInfo(strFolder + QStringLiteral("/AnalyzedClickInfo.txt")) == HXS_NO_PROBLEM;
    if (CPLSection* pCamera = (*pSource->getClickInfo())[QStringLiteral("Camera System Info")])
        if (!oRecord.isSectionPresent(QStringLiteral("Camera System Info")))
            oRecord.addSection(new CPLSection(*pCamera));
    bWritten = bWritten && oRecord.saveClickInfo(strClickInfoPath) == HXS_NO_PROBLEM;
    bWritten = bWritten && oUnmixed.saveAsTIFF(strFolder + QStringLiteral("/luminescent.TIF"));
    // Files already written stay in the folder after a failure; the next attempt for the same
    // picture removes them before it writes.
    if (!bWritten) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: unable to write the unmixed image into %1.").arg(strFolder),
                          hxunmix::LogError);
        return false;
    }
    return true;
}

// Handles a double click on a console picture, numbered as in generateSpumResultDataset(). A
// composite opens its tab in the sequence window. A component is written to disk, loaded as a
// dataset and shown with the console's display settings and its own regions, and in batch mode it
// is also saved to the batch folder.
void CHXSSpumVyre::onImageDoubleClicked(int nImgIndex)
{
    m_bBatchMode = CHXUtilityFns::getSpumBatchStatus();
    const int N = m_sResults.oConcentrations.num_rows();
    if (N == 0 || nImgIndex < 0)
        return;
    const int j = nImgIndex / (N + 1);
    const int c = nImgIndex % (N + 1);
    if (c == N) {
        SpUnmixCompositeWnd* pComposite = getCompositeWnd();
        // The composite window has one view per spot set, selected by j.
        pComposite->setCurrentView(j);
        if (CHXSSequenceWindow* pWindow = sequenceWindow()) {
            if (!pWindow->isTabPresent(QStringLiteral("Composite")))
                addTab(pComposite, pComposite->getCompositeToolbar(), QStringLiteral("Composite"));
            else
                pWindow->setActiveTab(QStringLiteral("Composite"));
            pWindow->show();
            // One more pair each time: both slots only redraw what they show.
            connect(pWindow, SIGNAL(updatePluginPalette(QString)), pComposite, SLOT(onTabSelected(QString)));
            connect(pWindow, SIGNAL(updatePluginPalette(QString)), getConsoleWnd(), SLOT(onTabSelected(QString)));
            // Growing by 2 pixels and shrinking again leaves the size as it was, but makes the
            // window lay out its content anew.
            pWindow->resize(pWindow->width() + 2, pWindow->height() + 2);
            pWindow->resize(pWindow->width() - 2, pWindow->height() - 2);
        }
        return;
    }
    QString strClickNumber;
    QString strPath;
    if (!generateSpumResultDataset(nImgIndex, strClickNumber, strPath))
        return;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // The receiver reports through eStatus, which is read on the next line, so it must have
    // finished when emit returns; a queued connection would write to it too late. The dataset
    // lookup below also covers a load that reported no problem but left no dataset.
    emit loadSpumResult(strPath, true, &eStatus, nullptr);
    if (eStatus != HXS_NO_PROBLEM) {
        hxunmix::logEntry(QStringLiteral("Loading Failed"), hxunmix::LogError);
        return;
    }
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNumber);
    if (!pDataset)
        return;
    // With the folder path cleared, folderInUse() and releaseResultFolder() pass over this
    // dataset, since both skip empty paths.
    pDataset->setFolderPath(QString());
    pDataset->setModified(true);
    CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (pImageWindow) {
        // The window shows the component as the console does.
        pImageWindow->activateWindow();
        pImageWindow->onClickManualOption(true);
        pImageWindow->onValueChangeOpacity(m_nOverlayLevel);
        pImageWindow->onSelChangeCLUTComboBox(m_nColorTable);
        pImageWindow->onClickReverseCheckBox(m_bReverse);
        pImageWindow->onClickLogCheckBox(m_bLogScale);
        if (CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
            // The range below is computed from Min() and Max(), so the statistics are refreshed
            // first.
            pWorking->RefreshImageStats();
            const double dMin = pWorking->Min();
            const double r = pWorking->Max() - dMin;
            // value() gives a default control when the list has no entry for c, so a short list is
            // no error.
            const SImageMinMaxControl sRange = m_lstImageControls.value(c);
            // The console keeps the display range as fractions of the image's span. With a minimum
            // of 100, a maximum of 1100 and ratios of 0.1 and 0.8 the limits become 200 and 900.
            pImageWindow->applyMinMaxChange(static_cast<float>(sRange.MinRatio * r + dMin),
                                            static_cast<float>(sRange.MaxRatio * r + dMin));
        }
    }
    if (!m_lstROIData.isEmpty() && pDataset->roiManager()) {
        CROIManager* pROIs = pDataset->roiManager();
        pROIs->clearAllLists();
        int nNumber = 1;
        for (const SSpecResultROIData& sRecord : qAsConst(m_lstROIData)) {
            // strComponent holds the zero-based component number as text; regions of other
            // components are left out.
            if (sRecord.strComponent.toInt() != c)
                continue;
            // The counter runs on across all records of the component, so the names ROI 1, ROI 2
            // and so on stay unique within the dataset.
            for (const QString& strRecord : sRecord.lstRecords)
                pROIs->loadROIData(QStringLiteral("ROI %1").arg(nNumber++), strRecord);
        }
        // loadROIData() has only collected the descriptions; the regions are made from that list
        // here, and the list is emptied afterwards.
        pROIs->createROIFromFile(pROIs->getCreatedROIInfoList(), false, false);
        pROIs->clearROIInfoList();
        pDataset->updateActiveImage();
    }
    if (m_bBatchMode && !m_strSpumSavePath.isEmpty()) {
        // The save path is joined without a separator, so it has to end with one for the click
        // number to become a folder inside it.
        const QString strFolder = m_strSpumSavePath + safeComponent(strClickNumber);
        if (!QDir().mkpath(strFolder))
            hxunmix::logEntry(QStringLiteral("Failed to create %1 folder.").arg(strFolder), hxunmix::LogError);
        else {
            pDataset->saveDatasetAs(strFolder + QLatin1Char('/'));
            if (pImageWindow) {
                pImageWindow->updateThumnailViewForSpumBatchProcessing(strFolder + QLatin1Char('/'));
                // The hide waits until control is back in the event loop, after this handler has
                // finished. With the window as context object the call is dropped if the window is
                // gone by then.
                QTimer::singleShot(0, pImageWindow, &QWidget::hide);
            }
        }
    }
}

// Writes a dataset for each picture of the new sequence and passes the record paths on in one
// signal. Without spot sets the sequence holds all components; with spot sets it holds one
// component, chosen by the user, over all spots. If one picture fails, no signal is sent.
void CHXSSpumVyre::onClickExportAsSequence()
{
    const int N = m_sResults.oConcentrations.num_rows();
    if (N == 0)
        return;
    QStringList lstPaths;
    // There is only one spot set here, so the picture number equals the component number.
    if (m_lstTransSpots.size() < 2) {
        for (int c = 0; c < N; ++c) {
            QString strClick;
            QString strPath;
            if (!generateSpumResultDataset(c, strClick, strPath))
                return;
            lstPaths.append(strPath);
        }
    } else {
        QStringList lstItems;
        for (int c = 1; c <= N; ++c)
            lstItems.append(QStringLiteral("No.%1").arg(c));
        bool bOk = false;
        const QString strItem = QInputDialog::getItem(nullptr, tr("Select component to export)"),
                                                      tr("Which one to export as a QTOM sequence?"), lstItems, 0, false, &bOk);
        if (!bOk)
            return;
        // The list shows 1-based numbers: "No.3" gives c = 2.
        const int c = QString(strItem).remove(QStringLiteral("No.")).toInt() - 1;
        // Steps through the same component in each spot set. With N = 3 and c = 2 the pictures are
        // 2, 6, 10 and so on, which skips the composites.
        for (int j = 0; j < m_lstTransSpots.size(); ++j) {
            QString strClick;
            QString strPath;
            if (!generateSpumResultDataset(j * (N + 1) + c, strClick, strPath))
                return;
            lstPaths.append(strPath);
        }
    }
    if (!lstPaths.isEmpty())
        emit createSpumVyreSequence(lstPaths, false);
}
