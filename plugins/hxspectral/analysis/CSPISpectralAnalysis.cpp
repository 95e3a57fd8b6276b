/*
 * Runs a planar spectral analysis: from the light measured in one ROI through several filters it
 * fits source depth and total flux. analyseSpectralData drives the run, and its helpers pass data
 * to each other through the shared record m_pRecord rather than through return values. Measurement
 * comes first, because it sizes the per-image arrays that later steps index; then come labels,
 * flux deviations, source spectrum, passbands, calibration, tissue coefficients and the line fit.
 * Images that fail usable() keep their slot, so an index means the same image in each array until
 * the fit points are packed. ROIs created in other images are listed for the caller to collect
 * with takeCreatedROIs.
 */
#include "analysis/CSPISpectralAnalysis.h"

#include "palette/CHXSSPIPalette.h"
#include "analysis/HXSpectralKernels.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QMessageBox>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Does nothing when no log object exists, so callers need no check of their own. The type defaults
// to 3; the messages about negative measurements pass 2.
void logError(const QString& strText, long nType = 3)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), nType, false);
}

// Decides whether an image takes part in the calculation: both its flux and its mean radiance must
// be above zero. QVector::value gives 0.0 for an index outside the array, so an image without a
// measurement counts as unusable instead of reading out of bounds.
bool usable(const _tagSpectralInfo& r, int i)
{
    return r.m_vecPlotIntensities.value(i) > 0.0 && r.m_vecAverageRadiances.value(i) > 0.0;
}

/// The text before "nm" (any case) when it stands after the first character, else the text.
QString beforeNm(const QString& strText, bool* pCut)
{
    // A position of 0 does not count as a cut, since nothing would be left before it: "560nm"
    // gives "560" with the flag set, while "nm560" comes back whole with the flag clear.
    const int n = strText.indexOf(QLatin1String("nm"), 0, Qt::CaseInsensitive);
    *pCut = n > 0;
    return n > 0 ? strText.left(n) : strText;
}

/// The first tissue row whose wavelength is \a fWavelength; \a nPrevious when none is.
int tissueRow(const sTissuePropFileParameters& t, float fWavelength, int nPrevious)
{
    // The match is an exact float comparison, without interpolation between rows, so the
    // wavelength has to be tabulated as such. With rows 560, 580 and 600, a wavelength of 580
    // gives row 1 and 590 gives the row passed in as the previous one.
    for (int j = 0; j < t.m_nCount; ++j)
        if (t.m_pfWavelength[j] == fWavelength)
            return j;
    return nPrevious;
}

} // namespace

// Hands the list over by swapping it with an empty one, so each created ROI is reported once and a
// second call returns nothing until another run has added entries.
QList<QPair<CHXSDataset*, CROIBase*>> CSPISpectralAnalysis::takeCreatedROIs()
{
    QList<QPair<CHXSDataset*, CROIBase*>> lst;
    lst.swap(m_lstCreatedROIs);
    return lst;
}

// Reads the sequence from the record's analysis identifier, which therefore has to be set before
// the call. The active image serves as the source and is skipped as a target; click numbers
// without a dataset or ROI manager are passed over.
void CSPISpectralAnalysis::copyROIsIntoFilterImages(const QStringList& lstClickNumbers, const QStringList& lstROINames,
                                                    CHXSDataset* pActive)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_pRecord->m_strAnalysisSequenceID);
    if (!pSequence || !pActive || !pActive->roiManager())
        return;
    CROIManager* pActiveManager = pActive->roiManager();
    for (const QString& strClick : lstClickNumbers) {
        CHXSDataset* pOther = pSequence->getDataset(strClick);
        if (!pOther || pOther == pActive || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        CROIBase* pLastPasted = nullptr;
        for (const QString& strName : lstROINames) {
            QList<CROIBase*> lstROIs;
            pActiveManager->getROIs(QStringList{strName}, lstROIs);
            CROIBase* pROI = lstROIs.value(0, nullptr);
            pActiveManager->selectROI(pROI, false);
            if (!pROI)
                continue;
            // The user's ROI is measured in every filter image at the same place: a copy of it,
            // whatever ROIs of that name the other image has, goes there.
            pActiveManager->copyROIObject();
            CROIBase* pPasted = nullptr;
            for (CROIBase* pCopy : CROIManager::getROIClipboardList())
                if (CROIBase* pNew = pManager->pasteObject(pCopy, false)) {
                    // Each pasted ROI is noted with the dataset that holds it, because a later
                    // removal has to go through that dataset's own ROI manager.
                    m_lstCreatedROIs.append({pOther, pNew});
                    pPasted = pNew;
                }
            if (!pPasted)
                continue;
            pLastPasted = pPasted;
            // With the ROI's background ROI, so that the other images subtract the same
            // background: it replaces an ROI of that name there.
            const QString strBackground = pROI->getBackgroundROI()->getROI();
            // An ROI without a background needs only its own copy, so the rest of the loop body is
            // about background ROIs.
            if (strBackground == CROIManager::NONE_STRING)
                continue;
            CROIBase* pBackground = nullptr;
            pActiveManager->getROI(strBackground, pBackground);
            if (!pBackground)
                continue;
            // Repeats until the lookup by name finds nothing, since the image may hold several
            // ROIs of that name and getROI returns one at a time.
            for (;;) {
                CROIBase* pExisting = nullptr;
                pManager->getROI(strBackground, pExisting);
                if (!pExisting)
                    break;
                // The entry leaves the list before the ROI is removed; otherwise takeCreatedROIs
                // would hand out a pointer to an ROI that is no longer in the image.
                m_lstCreatedROIs.removeAll({pOther, pExisting});
                pManager->removeROI(pExisting);
            }
            if (!pManager->createROI(pBackground))
                continue;
            // The background copy is the last ROI of the other image; it goes with the run too.
            m_lstCreatedROIs.append({pOther, pManager->getROIObjectList().last()});
            // The copy's background is tied to the other image's own click number, so it refers to
            // the background ROI just created there and not to the one in the active image.
            pPasted->getBackgroundROI()->setROI(strBackground);
            pPasted->getBackgroundROI()->setClickNumber(pOther->getClickNumber());
        }
        pManager->signalROICreateEvent();
        // The copy is the ROI the measurement of that image reads (the background copy is created
        // after it).
        if (pLastPasted) {
            // The selection carries information: getMeasurementValue asks each image for its
            // selected ROI and measures under that name, so the copy is found even if pasting gave
            // it a different one.
            pManager->selectROI(pLastPasted, false);
            pManager->signalROIModifiedEvent(false, false);
        }
    }
    // The user's ROI is the one measured in the image set itself.
    if (!lstROINames.isEmpty()) {
        // The copying above selected one ROI after another in the active image. The first name is
        // selected again because it is the one passed on to getMeasurementValue.
        CROIBase* pROI = nullptr;
        pActiveManager->getROI(lstROINames.first(), pROI);
        if (pROI)
            pActiveManager->selectROI(pROI, false);
    }
    pActiveManager->updateROIToolPalette();
}

// Runs the whole analysis and leaves the fit in m_oResult and the details in the record. An early
// return keeps what the record has received so far. Some problems do not stop the run but only
// clear m_bValid, so a status of HXS_NO_PROBLEM alone does not mean a valid result; m_bValid has
// to be looked at as well.
ESTATUS CSPISpectralAnalysis::analyseSpectralData(QString strSequenceID, QStringList lstClickNumbers,
                                                  QStringList lstROINames, QString strTissue, QString strSource,
                                                  CHXSDataset* pActiveDataset, QString strIndexOfRefraction,
                                                  CHXSSPIPalette* pPalette)
{
    if (!m_pRecord)
        m_pRecord = CSPIResultsManager::Record::create();
    // Cleared before the first possible return, so that a run that ends early does not show the
    // depth and flux of the previous one.
    m_oResult = ResultBlock();
    _tagSpectralInfo& r = *m_pRecord;
    // Has to be set before any helper is called: the ROI copying, the measurement and the flux
    // deviations look the sequence up by this field.
    r.m_strAnalysisSequenceID = strSequenceID;
    r.m_nImages = static_cast<std::uint64_t>(lstClickNumbers.size());
    r.m_sROIProperties.m_nCount = lstROINames.size();
    r.m_sSourceSpectrum.m_strName = strSource;
    r.m_sTissueProperties.m_strName = strTissue;
    // Starts as true and is only ever cleared further on, so one problem in any image marks the
    // whole record.
    r.m_bValid = true;
    if (!pActiveDataset) {
        logError(QStringLiteral("Active Dataset is NULL in Spectral analysis function"));
        return HXS_INVALID_INPUT;
    }
    if (lstROINames.isEmpty())
        return HXS_INVALID_INPUT;

    // Has to precede the measurement, which looks for the copies in the other filter images.
    copyROIsIntoFilterImages(lstClickNumbers, lstROINames, pActiveDataset);
    r.m_sROIProperties.m_strLabel = lstROINames.first();

    const ESTATUS eMeasured = getMeasurementValue(lstClickNumbers, lstROINames.first(), pPalette);
    // 70 is the status getMeasurementValue gives for fewer than two usable images. The fit draws a
    // straight line, and one point does not determine a line.
    if (static_cast<int>(eMeasured) == 70) {
        logError(QStringLiteral("Number of valid wavelength images are less than two."));
        return eMeasured;
    }
    // Order matters here: the labels rewritten by this call are used later to look up passbands,
    // and the deviations after it need the measured flux before it is divided by the calibration
    // values.
    testForValidSpectralImage(lstClickNumbers);
    calculatePoissonsRatio(lstClickNumbers);

    if (static_cast<int>(CHXDatabase::readSource(strSource, &r.m_sSourceSpectrum)) != 0)
        return HXS_READ_FAILED;
    // Set again after the read, so the record carries the requested name whatever the read stored
    // there.
    r.m_sSourceSpectrum.m_strName = strSource;
    QVector<double> wavelengths, values;
    for (int k = 0; k < r.m_sSourceSpectrum.m_nCount; ++k) {
        wavelengths.append(r.m_sSourceSpectrum.m_pdWavelength[k]);
        values.append(r.m_sSourceSpectrum.m_pdIntensity[k]);
    }
    // The source spectrum is brought onto a grid of whole wavelengths first, because both the
    // integral over the full spectrum and the passband sums in calculateCalibrationValues work on
    // this grid.
    const QVector<int> grid = hxspectral::integerGrid(wavelengths);
    hxspectral::interpolateLinear(wavelengths, values, grid, &r.m_vecGridWavelengths, &r.m_vecGridValues);
    r.m_dIntegratedSpectrum = hxspectral::integrateTrapezoidal(r.m_vecGridWavelengths, r.m_vecGridValues);

    if (static_cast<int>(getValuesFromClickInfo(lstClickNumbers)) == 71) {
        logError(QStringLiteral("The key, 'Spectral Imaging Filter' is not present in the Click Info file"));
        return HXS_NO_CLICKINFO_SECTIONS;
    }
    // Needs both the gridded spectrum and the passbands from getValuesFromClickInfo, so it cannot
    // move above either.
    calculateCalibrationValues();
    const int n = lstClickNumbers.size();
    for (int i = 0; i < n; ++i) {
        if (!usable(r, i))
            continue;
        // Flux and deviation are divided by the same value, which leaves the relative error
        // unchanged: a flux of 6e8 with deviation 3e6 and a calibration value of 0.2 becomes 3e9
        // with 1.5e7, still 0.5 percent. A value of 0 would give infinity, so that image stays
        // undivided and the record is marked invalid.
        const double c = r.m_vecCalibrationValues.value(i);
        if (c != 0.0) {
            r.m_vecPlotIntensities[i] /= c;
            r.m_vecFluxDeviations[i] /= c;
        } else {
            r.m_bValid = false;
            logError(QStringLiteral("Calibration value is equal to 0."));
        }
    }

    // Kept aside because the whole tissue structure is passed to the read; the name is put back
    // afterwards.
    const QString strTissueName = r.m_sTissueProperties.m_strName;
    if (static_cast<int>(CHXDatabase::readOpticalProperty(strTissue, &r.m_sTissueProperties)) != 0)
        return HXS_READ_FAILED;
    sTissuePropFileParameters& t = r.m_sTissueProperties;
    t.m_strName = strTissueName;
    // The calculation works per millimetre, so coefficients given per centimetre are divided by
    // 10: 2.0 per cm becomes 0.2 per mm. The deviations are scaled along with their values. This
    // has to happen before calculateKFunction and the fit read them.
    if (t.m_bUnitsCm)
        for (int j = 0; j < t.m_nCount; ++j) {
            t.m_pdMua[j] /= 10.0;
            t.m_pdSigmaMua[j] /= 10.0;
            t.m_pdMusPrime[j] /= 10.0;
            t.m_pdSigmaMusPrime[j] /= 10.0;
            t.m_pdMueff[j] /= 10.0;
            t.m_pdSigmaMueff[j] /= 10.0;
        }
    // QString::toFloat returns 0 for text it cannot read, so the test below catches empty and
    // malformed input as well as a literal 0. It expects a decimal point: "1.4" is accepted, "1,4"
    // gives 0.
    t.m_fIndexOfRefraction = strIndexOfRefraction.toFloat();
    if (t.m_fIndexOfRefraction == 0.0f) {
        logError(QStringLiteral("Index of Refraction is not valid."));
        return HXS_INVALID_INPUT;
    }
    // Comes after the calibration, the unit change and the index of refraction, since it uses all
    // three.
    calculateKFunction();

    r.m_vecAttenuations.fill(0.0, n);
    r.m_vecHorizontalErrors.fill(0.0, n);
    int j = 0;
    for (int i = 0; i < n; ++i) {
        // The row found for one image is the fallback for the next, so j has to live outside the
        // loop; it starts at the first row.
        j = tissueRow(t, r.m_lstFilterWavelengths.value(i).toFloat(), j);
        if (usable(r, i) && t.m_nCount > 0) {
            r.m_vecAttenuations[i] = t.m_pdMueff[j];
            r.m_vecHorizontalErrors[i] = t.m_pdSigmaMueff[j];
        }
    }
    // The fit points, packed to the front in image order.
    QVector<float> x, sx, y, sy;
    // Unusable images still have the 0.0 from the fill above and drop out here, as does a point
    // whose tabulated coefficient or deviation is zero. The four arrays grow together, so one
    // index means one point in all of them.
    for (int i = 0; i < n; ++i)
        if (r.m_vecAttenuations[i] != 0.0 && r.m_vecHorizontalErrors[i] != 0.0) {
            x.append(static_cast<float>(r.m_vecAttenuations[i]));
            sx.append(static_cast<float>(r.m_vecHorizontalErrors[i]));
            y.append(r.m_vecFitIntensities.value(i));
            sy.append(r.m_vecVerticalErrors.value(i));
        }
    // Replaces the count of usable images made during the measurement with the number of points
    // that really enter the fit.
    r.m_nFitValues = x.size();
    const hxspectral::DepthFlux fit = hxspectral::fitDepthAndFlux(x, sx, y, sy, r.m_dIntegratedSpectrum);
    m_oResult.dFluxDeviation = fit.dFluxDeviation;
    m_oResult.dTotalFlux = fit.dFlux;
    m_oResult.dAverageDepth = fit.dDepth;
    m_oResult.dDepthDeviation = fit.dDepthDeviation;
    // From here on the attenuations, fit intensities, their errors and the fitted values have one
    // entry per fit point, no longer one per image. With five images of which two are dropped they
    // hold three entries, and must not be indexed by click number.
    r.m_vecAttenuations.clear();
    r.m_vecHorizontalErrors.clear();
    r.m_vecFitIntensities = y;
    r.m_vecVerticalErrors = sy;
    r.m_vecFittedValues.clear();
    for (int m = 0; m < x.size(); ++m) {
        r.m_vecAttenuations.append(x[m]);
        r.m_vecHorizontalErrors.append(sx[m]);
        r.m_vecFittedValues.append(fit.dIntercept + fit.dSlope * x[m]);
    }
    if (r.m_dIntegratedSpectrum == 0.0) {
        r.m_bValid = false;
        logError(QStringLiteral("Total Integrated Spectrum is equal to 0."));
        return HXS_INVALID_INPUT;
    }
    if (!fit.bValid)
        r.m_bValid = false;
    // All five arrays are reversed together to keep each point's values at one index. Reversing
    // only some of them would pair an attenuation with another point's intensity.
    std::reverse(r.m_vecAttenuations.begin(), r.m_vecAttenuations.end());
    std::reverse(r.m_vecHorizontalErrors.begin(), r.m_vecHorizontalErrors.end());
    std::reverse(r.m_vecFitIntensities.begin(), r.m_vecFitIntensities.end());
    std::reverse(r.m_vecVerticalErrors.begin(), r.m_vecVerticalErrors.end());
    std::reverse(r.m_vecFittedValues.begin(), r.m_vecFittedValues.end());
    // Turns the attenuations back to per centimetre after the fit: 0.1, 0.2 and 0.3 per mm become
    // 1, 2 and 3 per cm. The fitted values were computed from the unscaled numbers and need no
    // change, but evaluating the fitted line again with these scaled attenuations would give wrong
    // values.
    for (int m = 0; m < r.m_vecAttenuations.size(); ++m) {
        r.m_vecAttenuations[m] *= 10.0;
        r.m_vecHorizontalErrors[m] *= 10.0;
    }
    // Reached only by a run that went through to the end; the early returns leave the flag as it
    // was.
    r.m_bModified = true;
    return HXS_NO_PROBLEM;
}

// Collects flux, mean radiance and filter label for each image and the ROI's properties. It also
// stores the click numbers, from which calculateCalibrationValues and calculateKFunction take
// their image count.
ESTATUS CSPISpectralAnalysis::getMeasurementValue(const QStringList& lstClickNumbers, QString strROIName,
                                                  CHXSSPIPalette* pPalette)
{
    _tagSpectralInfo& r = *m_pRecord;
    const int n = lstClickNumbers.size();
    // fill with a size also resizes, so results of an earlier run with another number of images
    // disappear, and an image skipped below keeps a zero that usable() rejects.
    r.m_vecPlotIntensities.fill(0.0, n);
    r.m_vecAverageRadiances.fill(0.0, n);
    // Makes n empty strings, because the labels are assigned by index below and not appended.
    r.m_lstFilterLabels = QVector<QString>(n).toList();
    r.m_vecPlotWavelengths.fill(0.0, n);
    r.m_lstClickNumbers = lstClickNumbers;
    r.m_nFitValues = 0;
    // The palette is asked to update its ROI measurements before the loop looks them up.
    if (pPalette)
        pPalette->onSignalUpdateROIMeasurements(true, false);
    QStringList lstNegativeFlux, lstNegativeRadiance;
    bool bMissing = false;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(r.m_strAnalysisSequenceID);
    for (int i = 0; i < n; ++i) {
        const QString& strClick = lstClickNumbers.at(i);
        CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager();
        bMissing = false;
        // Each image is measured at the ROI selected in it: the user's ROI in the image set, its
        // copy in the other filter images (which may carry another number there).
        QString strMeasured = strROIName;
        if (CHXSDataset* pDataset = pSequence ? pSequence->getDataset(strClick) : nullptr)
            if (CROIManager* pROIs = pDataset->roiManager()) {
                tagROIInfo sInfo;
                pROIs->initROIInfo(sInfo);
                pROIs->getSelectedROIProps(&sInfo);
                // With nothing selected in the image, the user's ROI name remains the one looked
                // up.
                if (!sInfo.strName.isEmpty())
                    strMeasured = sInfo.strName;
            }
        if (!pManager)
            continue;
        CMeasurementInfoForDisplay* pRow = pManager->findMeasInfoForId(strClick, strMeasured);
        CClickInfoRecForMeasurement* pClick = pManager->getClickRecordForClickNo(strClick, false, nullptr);
        if (!pRow) {
            bMissing = true;
            continue;
        }
        // The row holds only an index into the list of measurements; value() gives null for an
        // index outside it, which the next test catches.
        CRoiMeasurementInfo* pInfo = pManager->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex);
        if (pInfo) {
            _tagsROIProperties& p = r.m_sROIProperties;
            // Lengths are scaled once and the area twice: at 0.01 cm per pixel, a width of 50
            // pixels becomes 0.5 cm and an area of 2000 pixels becomes 0.2 square cm. Each
            // measured image writes these properties again, so the last one found determines what
            // remains.
            const double c = pInfo->m_dCmPerPixel;
            // The copies stand for the user's ROI: the result keeps its name.
            p.m_strLabel = strROIName;
            p.m_strShape = pInfo->m_strShape;
            p.m_dXc = pInfo->m_dXc * c;
            p.m_dYc = pInfo->m_dYc * c;
            p.m_dWidth = pInfo->m_dWidth * c;
            p.m_dHeight = pInfo->m_dHeight * c;
            p.m_dAngle = pInfo->m_dAngle;
            p.m_dCmPerPixel = c;
            p.m_nPixels = static_cast<int>(pInfo->m_sStats.nPixels);
            p.m_dArea = pInfo->m_sStats.dArea * c * c;
            p.m_strPositionLocked = pInfo->m_bPositionLocked ? QStringLiteral("true") : QStringLiteral("false");
            p.m_strSizeLocked = pInfo->m_bLocked ? QStringLiteral("true") : QStringLiteral("false");
            // The type sits in four-bit groups, tested from the highest down, and the first group
            // equal to 1 decides: 0x01100000 has 0 in the top group and 1 in the next, so it is
            // "Subject" although the third group is 1 too. If no group matches, the earlier text
            // stays.
            const int nType = pInfo->m_nROIType;
            if (((nType >> 28) & 0xF) == 1)
                p.m_strType = QStringLiteral("Measurement");
            else if (((nType >> 24) & 0xF) == 1)
                p.m_strType = QStringLiteral("Subject");
            else if (((nType >> 20) & 0xF) == 1)
                p.m_strType = QStringLiteral("Average Bkg");
            else if (((nType >> 16) & 0xF) == 1)
                p.m_strType = QStringLiteral("Measurement");
            p.m_dFractionalPeak = pInfo->m_dFracPeak;
            p.m_strBkgROI = pInfo->m_strBkgROI;
            // The background association names the image of the background ROI.
            p.m_strBkgAssociation = pInfo->m_strBkgROI.isEmpty() || pInfo->m_strBkgROI == CROIManager::NONE_STRING
                                        ? CROIManager::NONE_STRING
                                        : pInfo->m_strBkgClickNumber;
            // Only contours have these fields filled; for another shape they keep their former
            // content, so readers should check the shape first.
            if (p.m_strShape == QLatin1String("Contour")) {
                p.m_strContourDirections = pInfo->m_strDirections;
                p.m_dContourStartX = pInfo->m_dStartX;
                p.m_dContourStartY = pInfo->m_dStartY;
                p.m_dContourPeakX = pInfo->m_dContourXc;
                p.m_dContourPeakY = pInfo->m_dContourYc;
                p.m_nContourXDelta = pInfo->m_nDeltaX;
                p.m_nContourYDelta = pInfo->m_nDeltaY;
            }
            // A measurement made without the photon conversion (a photograph shown in another
            // unit than counts) gives no flux to compare; the run goes on with what it has.
            if (pInfo->m_sStats.bStatsFlag == 0)
                logError(QStringLiteral("One or more datasets are not in photons mode or cannot be converted to photons."));
            // Negative values are stored as measured and only listed for the log. It is usable()
            // that keeps them out of the calculation.
            r.m_vecPlotIntensities[i] = pInfo->m_sStats.dTotalFlux;
            if (pInfo->m_sStats.dTotalFlux < 0.0)
                lstNegativeFlux.append(strClick);
            r.m_vecAverageRadiances[i] = pInfo->m_sStats.dMean;
            if (pInfo->m_sStats.dMean < 0.0)
                lstNegativeRadiance.append(strClick);
            r.m_nROIPixels = p.m_nPixels;
            if (r.m_nROIPixels == 0) {
                r.m_bValid = false;
                logError(QStringLiteral("Number of pixels in roi is equal to 0."));
                return HXS_INVALID_INPUT;
            }
        }
        // The click record's filter is preferred, with the dataset's emission filter as the
        // substitute. If neither is available the label stays empty.
        if (pClick)
            r.m_lstFilterLabels[i] = pClick->m_strFilter;
        else if (pSequence)
            if (CHXSDataset* pDataset = pSequence->getDataset(strClick))
                r.m_lstFilterLabels[i] = pDataset->getEmissionFilter();
    }
    if (bMissing) {
        // The run's long process blocks the user's input; the box takes it meanwhile.
        const bool bBlocked = CHXProcess::getDisableUserInteraction();
        CHXProcess::disableUserInteraction(false);
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("No ROI available"), QMessageBox::Ok);
        // Restores the saved state instead of simply blocking again, so input that was open before
        // the message box stays open.
        CHXProcess::disableUserInteraction(bBlocked);
    }
    if (!lstNegativeRadiance.isEmpty())
        logError(QStringLiteral("Average Radiance for the selected ROI is negative in ") + lstNegativeRadiance.join(QStringLiteral(", "))
                     + QStringLiteral(". So they are not considered for calculation."),
                 2);
    if (!lstNegativeFlux.isEmpty())
        logError(QStringLiteral("Total Flux for the selected ROI is negative in ") + lstNegativeFlux.join(QStringLiteral(", "))
                     + QStringLiteral(". So they are not considered for calculation."),
                 2);
    for (int i = 0; i < n; ++i)
        if (usable(r, i))
            ++r.m_nFitValues;
    // Fluxes of 5, -1, 3 and 0 with positive radiances leave two usable images, which is just
    // enough; one fewer gives 70 and ends the run.
    return static_cast<ESTATUS>(r.m_nFitValues < 2 ? 70 : 0);
}

// labelWavelength receives the label by pointer and may change it, so the label is written back
// together with the wavelength. The arrays must already have their size from getMeasurementValue,
// because both are assigned by index.
void CSPISpectralAnalysis::testForValidSpectralImage(const QStringList& lstClickNumbers)
{
    _tagSpectralInfo& r = *m_pRecord;
    for (int i = 0; i < lstClickNumbers.size(); ++i) {
        QString strLabel = r.m_lstFilterLabels.value(i);
        r.m_vecPlotWavelengths[i] = hxspectral::labelWavelength(&strLabel);
        r.m_lstFilterLabels[i] = strLabel;
    }
}

// Estimates the deviation of each usable flux from the conversion between counts and photons, the
// filter transmission and the pixel count. An image whose dataset is not found keeps a deviation
// of 0.
void CSPISpectralAnalysis::calculatePoissonsRatio(const QStringList& lstClickNumbers)
{
    _tagSpectralInfo& r = *m_pRecord;
    const int n = lstClickNumbers.size();
    r.m_vecFluxDeviations.fill(0.0, n);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(r.m_strAnalysisSequenceID);
    for (int i = 0; i < n; ++i) {
        if (!usable(r, i))
            continue;
        CHXSDataset* pDataset = pSequence ? pSequence->getDataset(lstClickNumbers.at(i)) : nullptr;
        if (!pDataset)
            continue;
        const double dRatio = HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, pDataset, QStringLiteral("counts"),
                                                              QStringLiteral("Radiance (Photons)"));
        const double dTransmission = HX_getFilterTransmission(pDataset);
        hxspectral::DeviationFault eFault = hxspectral::DeviationFault::None;
        const double dDeviation = hxspectral::fluxDeviation(r.m_vecPlotIntensities[i], r.m_vecAverageRadiances[i],
                                                            dRatio, dTransmission, r.m_nROIPixels, &eFault);
        // A negative deviation is the kernel's sign of failure, with the cause in eFault. The
        // first failure ends the loop: the record becomes invalid and the remaining images keep 0,
        // while the caller, which gets no status from here, carries on.
        if (dDeviation < 0.0) {
            r.m_bValid = false;
            switch (eFault) {
            case hxspectral::DeviationFault::Transmission:
                logError(QStringLiteral("Filter Transmission coeffient is equal to 0."));
                break;
            case hxspectral::DeviationFault::CountsToPhotons:
                logError(QStringLiteral("Counts to Photons Factor is equal to 0."));
                break;
            case hxspectral::DeviationFault::Pixels:
                logError(QStringLiteral("Number of pixels in roi is equal to 0."));
                break;
            case hxspectral::DeviationFault::Counts:
            case hxspectral::DeviationFault::None:
                logError(QStringLiteral("Total count of roi is equal to 0."));
                break;
            }
            return;
        }
        r.m_vecFluxDeviations[i] = dDeviation;
    }
}

// Finds each image's filter wavelength and reads the matching passband from its click info. Images
// without a dataset or one of the two sections keep an empty wavelength and a zero passband.
ESTATUS CSPISpectralAnalysis::getValuesFromClickInfo(const QStringList& lstClickNumbers)
{
    _tagSpectralInfo& r = *m_pRecord;
    const int n = lstClickNumbers.size();
    r.m_vecCentralWavelengths.fill(0.0, n);
    r.m_vecBandWidths.fill(0.0, n);
    r.m_vecAvgTransmissions.fill(0.0, n);
    r.m_lstFilterWavelengths = QVector<QString>(n).toList();
    for (int i = 0; i < n; ++i) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(lstClickNumbers.at(i));
        if (!pDataset)
            continue;
        CPLClickInfo* pRecord = pDataset->getClickInfo();
        CPLSection* pImage = (*pRecord)[QStringLiteral("luminescent image")];
        CPLSection* pCamera = (*pRecord)[QStringLiteral("Camera System Info")];
        if (!pImage || !pCamera)
            continue;
        QString strFilter;
        QString strWavelength;
        if (static_cast<int>(HX_getFilterNumberString(pImage, pRecord, &strFilter)) != 0
            || strFilter.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0) {
            strWavelength = QStringLiteral("Open");
        } else {
            // "560nm" and plain "560" both give "560". A name such as "GFP" has no "nm" and
            // converts to 0, so the wavelength stays empty and the lookup below has to succeed
            // through the label.
            bool bCut = false;
            const QString strBefore = beforeNm(strFilter, &bCut);
            if (bCut || strFilter.toInt() != 0)
                strWavelength = strBefore;
        }
        r.m_lstFilterWavelengths[i] = strWavelength;
        // An open filter position has no passband to read, so its central wavelength, width and
        // transmission stay 0.
        if (strWavelength == QLatin1String("Open"))
            continue;
        QString strValue;
        // Two spellings of the key are tried, first with the wavelength and "nm", then with the
        // label left by testForValidSpectralImage. If both are absent the function returns at
        // once, leaving later images unread.
        if (static_cast<int>(pRecord->getValue(QStringLiteral("Camera System Info"),
                                               QStringLiteral("Spectral Imaging Filter %1nm").arg(strWavelength), &strValue)) != 0
            && static_cast<int>(pRecord->getValue(QStringLiteral("Camera System Info"),
                                                  QStringLiteral("Spectral Imaging Filter %1").arg(r.m_lstFilterLabels.value(i)),
                                                  &strValue)) != 0)
            return HXS_NO_CLICKINFO_SECTIONS;
        hxspectral::Passband band;
        if (hxspectral::parsePassband(strValue, &band)) {
            r.m_vecCentralWavelengths[i] = band.dCentral;
            r.m_vecBandWidths[i] = band.dWidth;
            r.m_vecAvgTransmissions[i] = band.dTransmission;
        }
    }
    return HXS_NO_PROBLEM;
}

// Gives each usable image a calibration value computed from the part of the gridded source
// spectrum that lies in its passband. Unusable images keep 0; the caller skips them before testing
// for zero, so they are not reported as calibration errors.
void CSPISpectralAnalysis::calculateCalibrationValues()
{
    _tagSpectralInfo& r = *m_pRecord;
    const int n = r.m_lstClickNumbers.size();
    r.m_vecCalibrationValues.fill(0.0, n);
    int nStart = 0, nEnd = 0;
    for (int i = 0; i < n; ++i) {
        if (!usable(r, i))
            continue;
        hxspectral::Passband band;
        band.dCentral = r.m_vecCentralWavelengths.value(i);
        band.dWidth = r.m_vecBandWidths.value(i);
        hxspectral::passbandIndexes(r.m_vecGridWavelengths, band, &nStart, &nEnd);
        r.m_vecCalibrationValues[i] = hxspectral::calibrationValue(r.m_vecGridValues, nStart, nEnd);
    }
}

// Computes K, the fit intensity and its vertical error for each usable image. The results are
// stored by image index; analyseSpectralData later packs the intensities and errors down to the
// fit points, while the K values stay one per image.
void CSPISpectralAnalysis::calculateKFunction()
{
    _tagSpectralInfo& r = *m_pRecord;
    const sTissuePropFileParameters& t = r.m_sTissueProperties;
    const int n = r.m_lstClickNumbers.size();
    r.m_vecKValues.fill(0.0, n);
    r.m_vecFitIntensities.fill(0.0f, n);
    r.m_vecVerticalErrors.fill(0.0f, n);
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (!usable(r, i))
            continue;
        j = tissueRow(t, static_cast<float>(r.m_lstFilterWavelengths.value(i).toInt()), j);
        // An empty tissue table has no row 0 to read, so the image keeps its zeros.
        if (t.m_nCount <= 0)
            continue;
        const hxspectral::KResult k = hxspectral::kFunction(t.m_pdMua[j], t.m_pdMusPrime[j], t.m_pdMueff[j], t.m_pdSigmaMueff[j],
                                                            t.m_fIndexOfRefraction, r.m_vecPlotIntensities[i],
                                                            r.m_vecFluxDeviations[i]);
        r.m_vecKValues[i] = k.dK;
        r.m_vecFitIntensities[i] = k.fFitIntensity;
        r.m_vecVerticalErrors[i] = k.fVerticalError;
    }
}
