#pragma once
/// \brief The fitter of the atlas transform: its residuals are the transform's residuals for the
/// trial parameters, reached through the transform whose search runs on this thread.

#include "hxmeshvolume/fit/MPFIT_p.h"

namespace IA3D {

class mesh_transform;

/// The transform whose search is running on the calling thread.
extern thread_local mesh_transform* g_mt;

class atlas_fit : public VTNT::MPFIT {
public:
    VTNT::Vector<float> myfun(const VTNT::Vector<float>& p) override;
    float Penalty(const VTNT::Vector<float>&) override { return 0.0f; }
};

} // namespace IA3D
