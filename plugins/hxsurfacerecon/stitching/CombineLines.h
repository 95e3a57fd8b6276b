#pragma once

#include "stitching/Curves.h"

#include <list>
#include <map>
#include <vector>

/// \brief Per-point polar samples of one curve of the current layer.
struct CurveInfo {
    std::vector<double> weights;
    std::vector<double> angles;
    std::vector<double> radii;
};

struct RadiusAndWeight {
    double radius = 0.0;
    double weight = 0.0;
};

/// \brief Merges the overlapping curves of every layer into one curve.
///
/// Every point of the layer's long curves is taken in polar form about the layer centre; each
/// distinct angle collects weighted radius samples (weight 0 at a curve's ends, 1 at its middle,
/// gaps between close points filled by interpolation), and a robust weighted mean per angle places
/// one point. The input container is only read; each output layer is replaced by one curve.
class CombineLines
{
public:
    static constexpr double kLongCurve = 4.0;

    void combine(AllTheCurves& in, AllTheCurves& out);

    void findAllCenters();
    void combineThisSlice(size_t layer);
    void reduceCurveResolution(size_t layer);
    void chooseLongEnoughCurves(std::list<Curve>& curves);
    Point2D findCenter(std::list<Curve>& curves);
    void calculateWeightRadiusAndAngleInfo();
    void calculateTheWeights();
    void makeRadiusAndWeightTable();
    void makeSortedAngleValuesFromAllCurves();
    void makeAngleToIndexInfo();
    void makeCurvesFromTheTable();

    const std::vector<Point2D>& layerCenters() const { return m_vCenters; }
    const std::vector<std::vector<RadiusAndWeight>>& radiusTable() const { return m_vTable; }
    const std::vector<double>& angleBins() const { return m_vAngles; }

private:
    std::vector<const Curve*> currentCurves() const;

    std::vector<size_t> m_vLong;
    std::vector<size_t> m_vShort;
    AllTheCurves* m_pIn = nullptr;
    AllTheCurves* m_pOut = nullptr;
    std::vector<Point2D> m_vCenters;
    std::vector<CurveInfo> m_vInfos;
    std::vector<double> m_vAngles;
    std::map<double, size_t> m_angleIndex;
    size_t m_nLayer = 0;
    std::vector<std::vector<RadiusAndWeight>> m_vTable;
};
