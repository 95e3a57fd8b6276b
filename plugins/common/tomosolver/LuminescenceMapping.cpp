/*
 * Projects the luminescent images onto the mesh view by view and merges the views into one map per
 * image. The top view (key 0) writes straight into the result, while each side view fills a buffer
 * of its own, and the buffers are averaged in at the end. All views must hold the same number of
 * images, since that number sets the rows of every map. Callers have to check the returned
 * verdict, because a false result can leave the map partly filled.
 */
#include "tomosolver/LuminescenceMapping.h"

#include "hxrecon3d/mapping/GetReconInputFromData.h"

#include <QSet>

#include <cmath>

namespace TomoSolver {

bool dataRangeTakesView(int dataRange, int viewKey)
{
    if (dataRange == 0)
        return true;
    if (dataRange == 1)
        return viewKey == 0;
    return viewKey != 0;
}

std::vector<CILImage*> viewImages(const Recon3DInfo& info, const SelectedSeqInfo& seq)
{
    std::vector<CILImage*> images;
    for (auto w = info.m_mapWavelengths.constBegin(); w != info.m_mapWavelengths.constEnd(); ++w) {
        for (auto c = seq.m_mapClicks.constBegin(); c != seq.m_mapClicks.constEnd(); ++c) {
            if (c.value() && c.value()->m_strEmissionFilter.contains(w.key())) {
                // A click left without an image (its record lacked a section) adds nothing, so
                // the views that would need it are skipped.
                if (c.value()->m_pImage)
                    images.push_back(c.value()->m_pImage);
                break;
            }
        }
    }
    return images;
}

void combineViews(std::vector<std::vector<float>>& top, const std::vector<std::vector<std::vector<float>>>& sides)
{
    for (size_t i = 0; i < top.size(); ++i) {
        for (size_t p = 0; p < top[i].size(); ++p) {
            // Only positive values count towards the mean: a top value of 4 with side values 2 and
            // 0 gives 6 / 2 = 3, so a view that does not see the point does not pull the mean
            // down.
            int count = top[i][p] > 0.0f ? 1 : 0;
            float sum = top[i][p];
            for (const auto& side : sides) {
                if (i < side.size() && p < side[i].size() && side[i][p] > 0.0f) {
                    sum += side[i][p];
                    ++count;
                }
            }
            top[i][p] = count > 1 ? sum / float(count) : sum;
        }
    }
}

bool mapLuminescencePhotonDensity(Recon3DInfo& info, SelectedSeqInfo& seq, int dataRange, double mirrorXOffset,
                                  double angleLimit, std::vector<std::vector<float>>& mapped,
                                  const std::atomic<bool>* pStop)
{
    // Images per view: entries of each key that name a click of the record.
    QMap<int, int> counts;
    for (auto it = seq.m_mapViews.constBegin(); it != seq.m_mapViews.constEnd(); ++it)
        counts[it.key()] += seq.m_mapClicks.contains(it.value()) ? 1 : 0;
    int m = -1;
    // The comparison ends before the output is touched, which is why a mismatch leaves the old map
    // in place.
    for (const int c : counts) {
        if (m >= 0 && c != m)
            return false;
        m = c;
    }
    // Without any view, the number goes from -1 to 0: the map becomes empty, both loops below have
    // nothing to do, and the result is true.
    m = std::max(m, 0);
    const size_t P = info.m_oMesh.points.size();
    mapped.assign(size_t(m), std::vector<float>(P, 0.0f));

    std::vector<std::vector<std::vector<float>>> sides;
    // The list depends on wavelengths and clicks but not on the view key, so one list serves all
    // views.
    const std::vector<CILImage*> images = viewImages(info, seq);
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // Each view projects the whole mesh: a stop request is seen between views.
        if (pStop && pStop->load())
            return false;
        const int key = it.key();
        if (!dataRangeTakesView(dataRange, key))
            continue;
        std::vector<std::vector<float>>* target = &mapped;
        if (key != 0) {
            sides.emplace_back(size_t(m), std::vector<float>(P, 0.0f));
            // Growing the list of side maps may move its elements, so this pointer is taken after
            // the insertion and used only within this pass.
            target = &sides.back();
        }
        IA3D::mesh_utils::viewinfo view;
        view.orthographic = !seq.m_bCTDataset;
        // A key of 20 looks from 40 degrees; a negative key gives a negative angle and so flips
        // the mirror offset below.
        view.angle = 2.0 * double(key) * M_PI / 180.0;
        view.projection_distance = double(seq.m_fBigL);
        view.field_of_view = double(seq.m_fFieldOfView);
        view.reference_height = double(seq.m_fSubjectSize) * 10.0 - double(seq.m_fStageOffset);
        view.camera_height = double(seq.m_fShelfDistance);
        view.resolution = seq.m_bCTDataset ? 1920 : 960;
        seq.m_fMirrorXOffset = float(mirrorXOffset);
        view.mirror_offset = view.angle < 0.0 ? -mirrorXOffset : mirrorXOffset;
        // With another number of images than rows, the view is skipped and its map stays zero. As
        // list and row count are the same for each view, all are skipped then, and the check at
        // the end returns false unless there are no rows.
        if (images.size() != size_t(m) || m == 0)
            continue;
        std::vector<CILImage*> list = images;
        GetReconInputFromData::mapPhotonDensitytoSurface(info, *target, list, view,
                                                         std::cos(angleLimit * M_PI / 180.0));
    }
    combineViews(mapped, sides);
    for (const auto& image : mapped) {
        float largest = 0.0f;
        for (const float v : image)
            largest = std::max(largest, v);
        // A single image without light fails the whole mapping, although the combined maps stay in
        // the output.
        if (!(largest > 0.0f))
            return false;
    }
    return true;
}

} // namespace TomoSolver
