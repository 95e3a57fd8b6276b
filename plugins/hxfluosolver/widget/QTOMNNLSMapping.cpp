/*
 * Maps the images of the selected sequence onto the mesh as one row of densities per image and one
 * column per vertex, and derives measurement weights of the same shape. mapPhotonDensity works
 * angle by angle: angle 0, the top view, is written straight into m_vMeasuredPhotonDensity, side
 * views into matrices of their own, and a final merge joins them by view weights. With weighting
 * on, raw counts are mapped in the same pass and handed to the weight calculation, which also
 * needs the image facts collected before the loop. convertRadianceToCounts stands apart and takes
 * its factors from the active sequence window.
 */
#include "QTOMNNLS.h"

#include "mapping/QTOMViewMerge.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "tomosolver/FluorescenceFit.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>

// Returns true with nothing mapped when the sequence has no images, and false when a view or an
// image cannot be mapped. The info object must already hold the mesh, because its point count
// fixes the row length N.
bool QTOMNNLS::mapPhotonDensity()
{
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    if (!pInfo)
        return false;
    SelectedSeqInfo& seq = m_oSelectedSeqInfo;
    const size_t N = pInfo->m_oMesh.points.size();
    std::map<int, int> counts;
    // A negative result means failure and zero means nothing to do. The map it fills is keyed by
    // view angle and drives the loop below.
    const int nImages = TomoSolver::startViewMapping(seq, N, counts, m_vMeasuredPhotonDensity);
    if (nImages < 0)
        return false;
    const size_t M = size_t(nImages);
    if (M == 0)
        return true;
    if (m_bWeightApplied) {
        m_vLuminCountImgs_Calibrated.clear();
        m_vTransmissionCountImgs_Calibrated.clear();
        m_vMeasurementWeight.assign(M, std::vector<float>(N, 0.0f));
        m_vLuminCount_Calibrated.assign(M, std::vector<float>(N, 0.0f));
        m_vTransmissionCount_Calibrated.assign(M, std::vector<float>(N, 0.0f));
    }
    const int nRange = getGUIParameterValue(QStringLiteral("DataRange")).toInt();
    const float fMirror = getGUIParameterValue(QStringLiteral("MirrorXOffset")).toFloat();
    seq.m_fMirrorXOffset = fMirror;
    // The limit in degrees is handed on as a cosine: 60 becomes 0.5 and 90 becomes 0, so a wider
    // limit is a smaller number.
    const double dCosine = std::cos(getGUIParameterValue(QStringLiteral("AngleLimit")).toDouble() * M_PI / 180.0);
    const int nUnit = seq.m_iUnit;

    // What the weights need of each image, handed over by the palette on the GUI thread before
    // the run, by click number: dynamic range and the two saturation flags.
    if (m_bWeightApplied) {
        // An unset property gives an empty map, and the images then keep the fallback values
        // below.
        const QVariantMap mapFacts = property("qtomImageFacts").toMap();
        QStringList lstTop = seq.m_mapViews.values(0);
        // Clicks are sorted as text here and again for each view, so that record i and image row i
        // mean the same click whatever order the map returns.
        std::sort(lstTop.begin(), lstTop.end());
        m_vWeightImages.clear();
        for (const QString& strClick : lstTop) {
            auto* pClick = seq.m_mapClicks.value(strClick, nullptr);
            if (!pClick)
                continue;
            QTOMWeightImage oImage;
            const QVariantList lstFacts = mapFacts.value(strClick).toList();
            // The fallback inverts the stored reciprocal: 0.25 gives a range of 4, while zero or a
            // negative value gives 1 instead of a division by zero. Facts from the palette replace
            // it only as a full set of three; a shorter list is ignored.
            oImage.dynamicRange = pClick->m_fInvDynamicRange > 0.0f ? 1.0f / pClick->m_fInvDynamicRange : 1.0f;
            if (lstFacts.size() >= 3) {
                oImage.dynamicRange = lstFacts.at(0).toFloat();
                oImage.luminescentSaturated = lstFacts.at(1).toBool();
                oImage.transmissionSaturated = lstFacts.at(2).toBool();
            }
            m_vWeightImages.push_back(oImage);
        }
    }
    std::vector<double> topWeights;
    // sides and sideWeights grow by one entry in the same pass of the loop, so equal indexes
    // belong to the same side view. The merge depends on that.
    std::vector<std::vector<std::vector<float>>> sides;
    std::vector<std::vector<double>> sideWeights;
    for (const auto& c : counts) {
        const int nAngle = c.first;
        const bool bTop = nAngle == 0;
        // DataRange 0 uses all views, 1 only the top view, any other value only the side views.
        // With angles 0, 90 and 270, a value of 2 leaves 90 and 270.
        if ((nRange == 1 && !bTop) || (nRange != 0 && nRange != 1 && bTop))
            continue;
        QStringList lstClicks = seq.m_mapViews.values(nAngle);
        std::sort(lstClicks.begin(), lstClicks.end());
        std::vector<CILImage*> images;
        // The two image lists describe a single view and start empty for each angle, or the images
        // of earlier angles would shift the rows.
        if (m_bWeightApplied) {
            m_vLuminCountImgs_Calibrated.clear();
            m_vTransmissionCountImgs_Calibrated.clear();
        }
        for (const QString& strClick : lstClicks) {
            DataClickInfo* pClick = seq.m_mapClicks.value(strClick, nullptr);
            if (!pClick)
                continue;
            images.push_back(pClick->m_pImage);
            if (m_bWeightApplied) {
                auto* pQ = dynamic_cast<DataClickInfoQTOM*>(pClick);
                // A click of another type adds a null instead of being left out, which keeps both
                // lists as long as images and in the same order.
                m_vLuminCountImgs_Calibrated.push_back(pQ ? pQ->m_pOwnedImage : nullptr);
                m_vTransmissionCountImgs_Calibrated.push_back(pQ ? pQ->m_pTransmissionImage : nullptr);
            }
        }
        IA3D::mesh_utils::viewinfo oView = qtomView(nAngle, seq.m_bCTDataset, seq.m_fFieldOfView, seq.m_fBigL,
                                                    seq.m_fShelfDistance, seq.m_fSubjectSize, seq.m_fStageOffset, fMirror);
        // The target matrix has M rows, so a view must bring exactly M images. A click number
        // without a record was skipped above and shows up here as a missing image.
        if (images.size() != M) {
            postLogEntry(QStringLiteral("mapPhotonDensity Error: m_vMeasuredPhotonDensity.size() %1 != vResultLuminImages.size() %2")
                             .arg(M)
                             .arg(images.size()),
                         3);
            return false;
        }
        if (!bTop)
            sides.emplace_back(M, std::vector<float>(N, 0.0f));
        // The reference points into sides, so nothing may be appended to sides until this view is
        // finished; growth could move the matrices.
        std::vector<std::vector<float>>& target = bTop ? m_vMeasuredPhotonDensity : sides.back();
        bool bDensity = true, bCounts = true;
        if (nUnit == 3) {
            pInfo->m_bNormalizeByTransmission = 1;
            // The densities are mapped before the weights are calculated, because the calculation
            // reads m_vMeasuredPhotonDensity as its NTF rows.
            bDensity = GetReconInputFromData::mapNTFPhotonDensitytoSurface(*pInfo, target, images, oView, dCosine);
            if (m_bWeightApplied) {
                // Transmission counts are mapped only if the fluorescence counts succeeded, since
                // the second call is skipped after a false.
                bCounts = GetReconInputFromData::mapNTFPhotonDensitytoSurface(*pInfo, m_vLuminCount_Calibrated,
                                                                              m_vLuminCountImgs_Calibrated, oView, dCosine)
                    && GetReconInputFromData::mapNTFPhotonDensitytoSurface(*pInfo, m_vTransmissionCount_Calibrated,
                                                                           m_vTransmissionCountImgs_Calibrated, oView, dCosine);
                calculateMeasurementWeightUsingRawPixelCount(EDISPLAYUNIT(3));
            }
        } else {
            pInfo->m_bNormalizeByTransmission = 0;
            bDensity = GetReconInputFromData::mapPhotonDensitytoSurface(*pInfo, target, images, oView, dCosine);
            if (m_bWeightApplied) {
                // Raw counts take the NTF mapping in this branch too, although the densities do
                // not. Transmission rows are not mapped here and stay at zero.
                bCounts = GetReconInputFromData::mapNTFPhotonDensitytoSurface(*pInfo, m_vLuminCount_Calibrated,
                                                                              m_vLuminCountImgs_Calibrated, oView, dCosine);
                calculateMeasurementWeightUsingRawPixelCount(EDISPLAYUNIT(nUnit));
            }
        }
        if (!bDensity) {
            postLogEntry(QStringLiteral("mapPhotonDensity Error: mapNTFPhotonDensitytoSurface ret is false ret2=%1").arg(bCounts ? 1 : 0), 3);
            return false;
        }
        // bCounts starts as true, so a run without weights passes this test.
        if (!bCounts) {
            postLogEntry(QStringLiteral("mapPhotonDensity Error: mapNTFPhotonDensitytoSurface ret2 is false ret=%1").arg(bDensity ? 1 : 0), 3);
            return false;
        }
        // These are view weights for the merge and have nothing to do with m_vMeasurementWeight.
        std::vector<double> weights = qtomViewWeights(pInfo->m_oMesh, oView, dCosine);
        if (bTop)
            topWeights = std::move(weights);
        else
            sideWeights.push_back(std::move(weights));
    }
    // topWeights is empty when the range leaves out the top view, and both side lists are empty
    // when only the top view is used; the merge is called in either case.
    qtomMergeViews(m_vMeasuredPhotonDensity, topWeights, sides, sideWeights);
    for (size_t i = 0; i < M; ++i) {
        // An empty row counts as a maximum of 0, as there is no element to dereference. One image
        // without a positive vertex fails the whole mapping.
        const float fMax = m_vMeasuredPhotonDensity[i].empty()
            ? 0.0f
            : *std::max_element(m_vMeasuredPhotonDensity[i].begin(), m_vMeasuredPhotonDensity[i].end());
        if (fMax <= 0.0f) {
            // arg fills the markers by number and not by their place in the text: i is the third
            // argument and replaces both %3 markers.
            postLogEntry(QStringLiteral("mapPhotonDensity Error: mapped positive signal error (*it=%1 i=%3) "
                                        "m_vMeasuredPhotonDensity.size()=%2 m_vMeasuredPhotonDensity[%3].size()=%4")
                             .arg(double(fMax))
                             .arg(M)
                             .arg(i)
                             .arg(N),
                         3);
            return false;
        }
    }
    return true;
}

bool QTOMNNLS::calculateMeasurementWeightUsingRawPixelCount(EDISPLAYUNIT eUnit)
{
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    // There must be at least one image record per count row, as the rule looks them up by row.
    if (!pInfo || m_vWeightImages.size() < m_vLuminCount_Calibrated.size())
        return false;
    QTOMWeightParameters p;
    // Read with its decimals: the field takes a real number, and a typed 50.5 must not count as 0.
    p.countLowBound = getGUIParameterValue(QStringLiteral("Weight_CountLowbound")).toFloat();
    // Only the value 1 switches these two options on; any other number counts as off.
    p.normalisedInput = getGUIParameterValue(QStringLiteral("WeightIsCalculatedByNormalizedFLTR")).toInt() == 1;
    p.scalePerImage = getGUIParameterValue(QStringLiteral("WeightIsNormalizedByEachImage")).toInt() == 1;
    // The editors hold percentages and the rule expects fractions: 15 becomes 0.15.
    p.saturationCut = float(getGUIParameterValue(QStringLiteral("Weight_SATURATIONCUT_Percent")).toDouble() / 100.0);
    p.topFraction = float(getGUIParameterValue(QStringLiteral("Weight_HighTopValueValidation_Percent")).toDouble() / 100.0);
    p.start = float(getGUIParameterValue(QStringLiteral("Weight_START_Percent")).toDouble() / 100.0);
    p.stop = float(getGUIParameterValue(QStringLiteral("Weight_STOP_Percent")).toDouble() / 100.0);
    p.minimumWeight = getGUIParameterValue(QStringLiteral("Weight_Value_Minimum")).toFloat();
    QTOMWeightInput in;
    in.unit = int(eUnit);
    // The input only points to the member matrices, so they must not be replaced or resized until
    // the weights are computed.
    in.fl = &m_vLuminCount_Calibrated;
    in.tr = &m_vTransmissionCount_Calibrated;
    in.ntf = &m_vMeasuredPhotonDensity;
    for (const auto& pt : m_oIAMesh.points) {
        in.vertexX.push_back(pt.x);
        in.vertexY.push_back(pt.y);
    }
    // The source positions of all images are pooled into one list, so the rule sees a single
    // scanned area for the whole sequence. Without any position it refuses the input.
    for (const QTOMImageInfo& image : pInfo->m_vecImages)
        for (const TransilluminationPositionParams& pos : image.m_listSources) {
            in.sourceX.push_back(pos.m_dX);
            in.sourceY.push_back(pos.m_dY);
        }
    in.images = m_vWeightImages;
    // Ranges in this list override those of the image records by index. With three records and two
    // ranges, the third record keeps its own value.
    for (int i = 0; i < m_lstDynamicRanges.size() && size_t(i) < in.images.size(); ++i)
        in.images[size_t(i)].dynamicRange = m_lstDynamicRanges.at(i);
    // The camera's saturation level, which the palette read from the first acquisition's record.
    bool bLevel = false;
    // bLevel turns false when the property is unset or not a number, and the default level
    // applies; any number that was stored is used as it is.
    const float fLevel = property("qtomSaturationLevel").toFloat(&bLevel);
    in.saturationLevel = bLevel ? fLevel : kDefaultSaturationLevel;
    return qtomMeasurementWeights(in, p, m_vMeasurementWeight);
}

// The radiance is taken by value, so a caller may pass the same matrix as input and output.
bool QTOMNNLS::convertRadianceToCounts(std::vector<std::vector<float>> radiance, std::vector<std::vector<float>>& counts)
{
    // Per image, the acquisition of the sequence's click at its place: its calibration ratio
    // from radiance to counts and its emission filter's transmission. They are asked only when
    // the mapping's unit is radiance, the one unit converted here; the active window and the
    // datasets are read on the GUI thread.
    const bool bRadiance = m_oSelectedSeqInfo.m_iUnit == 1;
    bool bSequenceWindow = false;
    // Factors start at zero: an image beyond the click list, or one without a dataset, ends with
    // counts of 0 and does not fail the call.
    std::vector<std::pair<float, double>> vecFactors(radiance.size(), {0.0f, 0.0});
    const bool bRan = hxtoolkit::runOnThreadOf(*this, [&]() {
        CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
        // This return leaves only the lambda; the flag stays false, and the function then reports
        // failure.
        if (!pActive || !pActive->getIsSequenceWindow())
            return;
        // Set before the sequence is tested, so a window without a sequence dataset still
        // succeeds, with all counts 0.
        bSequenceWindow = true;
        CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
        if (!bRadiance || !pSequence)
            return;
        const QStringList lstClicks = pSequence->getClickNumbers();
        for (size_t i = 0; i < vecFactors.size() && int(i) < lstClicks.size(); ++i)
            if (CHXSDataset* pDataset = pSequence->getDataset(lstClicks.at(int(i))))
                vecFactors[i] = {float(HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, pDataset,
                                                                       QStringLiteral("Radiance (Photons)"),
                                                                       QStringLiteral("counts"))),
                                 HX_getFilterTransmission(pDataset)};
    }, stopFlag());
    if (!bRan || !bSequenceWindow)
        return false;
    counts.resize(radiance.size());
    for (size_t i = 0; i < radiance.size(); ++i) {
        counts[i].assign(radiance[i].size(), 0.0f);
        if (!bRadiance)
            continue;
        const float fRatio = vecFactors[i].first;
        const double dTransmission = vecFactors[i].second;
        // Only positive samples are converted, the others keep the 0 assigned above. A radiance of
        // 2000 with a ratio of 0.5 and a transmission of 0.8 gives 800 counts.
        for (size_t j = 0; j < radiance[i].size(); ++j)
            if (radiance[i][j] > 0.0f)
                counts[i][j] = float(double(radiance[i][j] * fRatio) * dTransmission);
    }
    return true;
}
