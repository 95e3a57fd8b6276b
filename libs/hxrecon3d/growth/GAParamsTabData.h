#pragma once
/// \brief The input parameters of the genetic-algorithm reconstruction, as an analysis-parameter
/// file stores them ("Number.Samples", "Voxel.Decimation.Threthold", "Relative.Error",
/// "Angle.Limit", "Index.Of.Refraction", "Weighting", "Is.Uniform.Samples", "Fit.Log", "Panalty",
/// "Median.Filter.Size"). The analysis library's result wrapper reads it; the source growth and
/// its genetic algorithm use the relative error and the uniform-samples flag.

#include "hxrecon3d_export.h"

class HXRECON3D_EXPORT GAParamsTabData {
public:
    virtual ~GAParamsTabData() = default;

    int m_nNumberSamples = 0;
    int m_nVoxelDecimationThreshold = 0;
    double m_dRelativeError = 0.0;
    double m_dAngleLimit = 0.0;
    double m_dIndexOfRefraction = 0.0;
    bool m_bWeighting = false;
    bool m_bUniformSamples = false;
    bool m_bFitLog = false;
    bool m_bPenalty = false;
    bool m_bMedianFilter = false;
};
