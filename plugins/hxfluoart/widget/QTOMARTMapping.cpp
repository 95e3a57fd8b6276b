/*
 * Projects the images of the selected sequence onto the subject's surface mesh, one view angle at
 * a time, and leaves the result in m_vMeasuredPhotonDensity. startViewMapping supplies the angles
 * and the number of images per view; each pass then gathers that view's images, builds the view
 * geometry and calls the mapping that fits the sequence's unit. All passes write into the same
 * vectors, so the result is complete only after the last angle, and a false return can leave it
 * partly filled.
 */
#include "widget/QTOMART.h"

#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "tomosolver/FluorescenceFit.h"

#include <QStringList>

#include <algorithm>
#include <map>

bool QTOMART::mapPhotonDensity()
{
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    if (!pInfo)
        return false;
    SelectedSeqInfo& seq = m_oSelectedSeqInfo;
    // Images per view angle, the angles in ascending order.
    std::map<int, int> counts;
    const int nImages =
        TomoSolver::startViewMapping(seq, pInfo->m_oMesh.points.size(), counts, m_vMeasuredPhotonDensity);
    if (nImages < 0)
        return false;
    const size_t M = size_t(nImages);
    if (counts.empty())
        return true;
    const float fMirror = getGUIParameterValue(QStringLiteral("MirrorXOffset")).toFloat();
    seq.m_fMirrorXOffset = fMirror;
    // Each view maps its own M images; a later view overwrites the vertices an earlier one also
    // sees.
    for (const auto& c : counts) {
        // Sorted so that the images come in the same order in every view. The order is that of
        // strings: "10" comes before "2".
        QStringList lstClicks = seq.m_mapViews.values(c.first);
        std::sort(lstClicks.begin(), lstClicks.end());
        std::vector<CILImage*> images;
        images.reserve(M);
        for (const QString& strClick : lstClicks)
            if (DataClickInfo* pClick = seq.m_mapClicks.value(strClick, nullptr))
                images.push_back(pClick->m_pImage);
        IA3D::mesh_utils::viewinfo oView = TomoSolver::fluorescenceView(
            c.first, seq.m_bCTDataset, seq.m_fFieldOfView, seq.m_fBigL, seq.m_fShelfDistance, seq.m_fSubjectSize,
            seq.m_fStageOffset, fMirror);
        if (images.size() != M)
            return false;
        bool bMapped = false;
        if (seq.m_iUnit == 3) {
            pInfo->m_bNormalizeByTransmission = 1;
            bMapped = GetReconInputFromData::mapNTFPhotonDensitytoSurface(*pInfo, m_vMeasuredPhotonDensity, images, oView, 0.0);
        } else {
            pInfo->m_bNormalizeByTransmission = 0;
            bMapped = GetReconInputFromData::mapPhotonDensitytoSurface(*pInfo, m_vMeasuredPhotonDensity, images, oView, 0.0);
        }
        if (!bMapped)
            return false;
        // Checked after every view: a vector that is empty or has no positive value ends the run.
        for (const std::vector<float>& v : m_vMeasuredPhotonDensity)
            if (v.empty() || *std::max_element(v.begin(), v.end()) <= 0.0f)
                return false;
    }
    return true;
}
