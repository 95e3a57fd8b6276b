#pragma once
/// \brief Maps the measured luminescent images of every view onto the subject's surface: one
/// photon-density value per mesh point and wavelength image, the mean of its positive values
/// over the views taken.

#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"

#include <atomic>
#include <vector>

class CILImage;

namespace TomoSolver {

/// Which views a data range takes: 0 top and side views, 1 only the top view, anything else only
/// the side views.
bool dataRangeTakesView(int dataRange, int viewKey);

/// The images of one view: for each wavelength name of the input, in ascending order, the image of
/// the first click (ascending click number) whose emission filter contains the name; nothing for
/// a name whose first click has no image.
std::vector<CILImage*> viewImages(const Recon3DInfo& info, const SelectedSeqInfo& seq);

/// Fills \a mapped with one list of P values per image (P the input mesh's points). False, with
/// \a mapped unchanged, when the views hold different numbers of images; false too when an image
/// has no value above 0 after combining. A view key k looks at 2k degrees; \a mirrorXOffset (also
/// stored in the record, negated for a negative angle in the view) shifts the side views, and
/// \a angleLimit (degrees) bounds the viewing angle. A set \a pStop (the run's stop request) ends
/// the mapping before the next view with false, the maps unfinished.
bool mapLuminescencePhotonDensity(Recon3DInfo& info, SelectedSeqInfo& seq, int dataRange, double mirrorXOffset,
                                  double angleLimit, std::vector<std::vector<float>>& mapped,
                                  const std::atomic<bool>* pStop = nullptr);

/// Per image and point: the mean of the positive values of the top map and the side maps.
void combineViews(std::vector<std::vector<float>>& top, const std::vector<std::vector<std::vector<float>>>& sides);

} // namespace TomoSolver
