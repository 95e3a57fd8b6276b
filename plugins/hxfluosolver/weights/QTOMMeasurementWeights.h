#pragma once
/// \brief Measurement weights of the fluorescence NNLS solver: one weight per image and mesh
/// vertex between the floor 1e-16 (an excluded measurement) and 1.
///
/// The weights come from the raw fluorescence counts mapped onto the mesh and, for efficiency
/// data (display unit 3), from the transmission counts and the NTF values too: saturated samples,
/// samples at the top of the transmission or NTF range and samples far outside the rectangle the
/// transillumination source scanned get the floor, weak ones the floor or next to nothing, the
/// rest weights that grow with the counts, scaled per image (or over all images) and lifted to a
/// minimum. A range of zero (an image whose counts are all equal) gives its samples the weight 1
/// instead of a quotient by zero.

#include <QString>

#include <vector>

struct QTOMWeightParameters {
    float countLowBound = 50.0f;       ///< "Weight_CountLowbound"
    bool normalisedInput = false;      ///< "WeightIsCalculatedByNormalizedFLTR"
    bool scalePerImage = true;         ///< "WeightIsNormalizedByEachImage"
    float saturationCut = 0.15f;       ///< "Weight_SATURATIONCUT_Percent" / 100
    float topFraction = 0.05f;         ///< "Weight_HighTopValueValidation_Percent" / 100
    float start = 0.001f;              ///< "Weight_START_Percent" / 100
    float stop = 0.1f;                 ///< "Weight_STOP_Percent" / 100
    float minimumWeight = 0.1f;        ///< "Weight_Value_Minimum"
};

/// What one image brings besides its counts.
struct QTOMWeightImage {
    float dynamicRange = 1.0f;
    bool luminescentSaturated = false;
    bool transmissionSaturated = false;
};

struct QTOMWeightInput {
    int unit = 1;                                     ///< 3: efficiency data
    const std::vector<std::vector<float>>* fl = nullptr;   ///< fluorescence counts, M × N
    const std::vector<std::vector<float>>* tr = nullptr;   ///< transmission counts (unit 3)
    const std::vector<std::vector<float>>* ntf = nullptr;  ///< NTF values (unit 3)
    std::vector<double> vertexX, vertexY;             ///< N mesh positions
    std::vector<double> sourceX, sourceY;             ///< transillumination positions
    std::vector<QTOMWeightImage> images;              ///< M entries
    float saturationLevel = 65525.0f;
};

constexpr float kQTOMWeightFloor = 1e-16f;

/// Fills \a weights (M × N, resized) from \a in. False, weights untouched, when the input does not
/// hold what the rule needs (rows of other lengths, fewer image records than rows, no source
/// position, unit 3 without transmission or NTF rows); the reason goes to the log.
bool qtomMeasurementWeights(const QTOMWeightInput& in, const QTOMWeightParameters& p,
                            std::vector<std::vector<float>>& weights);

/// The factor of a sample at distance \a d outside the scan rectangle: 1 up to \a s, the taper
/// |1 − (d − s)² / (e − s)²| up to \a e, 0 (excluded) beyond.
double qtomEdgeTaper(double d, double s, double e);
