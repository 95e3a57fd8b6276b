#pragma once
/// \brief Enumerations, constants and plain records shared by the image object library.
///
/// Every class of the library and every caller that passes pixel types, resampling modes,
/// colour-table kinds or statistics records includes this header. The records are plain C
/// structures whose field order is part of the interface: callers embed them in their own records
/// and clear them field by field.

#include <cstdint>

/// Pixel and element types. Codes 1 to 5 are image pixel types; 6 and 7 exist only for the input
/// of CIL1DData::initWithArray. Pixels are stored row-major, rows contiguous with no gap, row 0 at
/// the top of the image.
enum HXSDataTypes {
    HXS_DT_NONE = 0,
    HXS_DT_UINT8 = 1,   ///< unsigned 8-bit (masks: one byte per pixel)
    HXS_DT_UINT16 = 2,  ///< unsigned 16-bit (instrument images)
    HXS_DT_INT64 = 3,   ///< 64-bit signed integer (int64_t), e.g. cumulative histogram counts
    HXS_DT_FLOAT = 4,   ///< 32-bit float
    HXS_DT_DOUBLE = 5,  ///< 64-bit double
    HXS_DT_INT8 = 6,    ///< signed 8-bit, CIL1DData::initWithArray only
    HXS_DT_INT16 = 7    ///< signed 16-bit, CIL1DData::initWithArray only
};

/// Resampling modes of CILImage::downSample and CILImage::upSample. Every mode produces exactly
/// the requested size in either direction.
enum IL_RESAMPLEMODES {
    IL_RESAMPLE_NEAREST = 1,  ///< nearest neighbour, centre-aligned: a 0/1 mask stays 0/1
    IL_RESAMPLE_AVERAGE = 2,  ///< area average: images in calibrated units keep their level
    IL_RESAMPLE_SUM = 3,      ///< area sum: images in counts keep their total
    IL_RESAMPLE_BILINEAR = 4  ///< bilinear interpolation, corner-aligned: the corner pixels keep
                              ///< their values and (W - 1) * k + 1 pixels hit every source pixel
};

/// Colour-table kinds of CILPalette. 256 entries each; kinds 15 to 22 have no table of their own
/// and show the Grays table.
enum HXS_COLORTABLE_TYPES {
    HXS_CT_GRAYS = 0,
    HXS_CT_RAINBOW = 1,
    HXS_CT_YELLOWHOT = 2,
    HXS_CT_BLUEHOT = 3,
    HXS_CT_BLUEREDGREEN = 4,
    HXS_CT_PLANETEARTH = 5,
    HXS_CT_TERRAIN = 6,
    HXS_CT_RAINBOW2 = 7,
    HXS_CT_RED = 8,
    HXS_CT_GREEN = 9,
    HXS_CT_BLUE = 10,
    HXS_CT_CYAN = 11,
    HXS_CT_YELLOW = 12,
    HXS_CT_MAGENTA = 13,
    HXS_CT_ORANGE = 14,
    HXS_CT_BLUEYELLOW = 23,
    HXS_CT_GREENPINK = 24,
    HXS_CT_EOSB = 25,
    HXS_CT_JET = 26
};

/// Rounding styles of CILMathFns::round.
enum eRoundingStyle {
    IL_ROUND_TRUNCATE = 0,  ///< toward zero
    IL_ROUND_DOWN = 1,      ///< toward minus infinity
    IL_ROUND_NEAREST = 2,   ///< nearest whole number, halves away from zero
    IL_ROUND_UP = 3         ///< toward plus infinity
};

/// Kernels of CILImage::filter.
enum eSmoothFilterTypes {
    IL_SMOOTH_BOX = 1,      ///< mean of a width x width box
    IL_SMOOTH_GAUSSIAN = 3  ///< binomial weights C(width - 1, k) / 2^(width - 1) in both directions
};

/// OpenGL pixel formats accepted by CILImage::setGLFormat (the values of GL_RGB and GL_RGBA).
constexpr unsigned int HX_GL_RGB = 0x1907;
constexpr unsigned int HX_GL_RGBA = 0x1908;

/// Statistics of an image over a set of pixels (CILImage::imageStats, CILImageBase::getImageStats).
/// Callers clear fields 1 to 9 to -1.0 and nPixels to 0xFFFFFFFF before a call; the library fills
/// fields 1 to 10. Positions are pixel indices: row (y, from the top) then column (x).
typedef struct tagImageStatsInfo {
    double dMin;      ///< smallest value
    double dMax;      ///< largest value
    double dMean;     ///< mean value
    double dStdDev;   ///< sample standard deviation (N - 1 in the denominator), 0 below two pixels
    double dMinRow;   ///< row of the first smallest value (row-major order)
    double dMinCol;   ///< column of the first smallest value
    double dMaxRow;   ///< row of the first largest value
    double dMaxCol;   ///< column of the first largest value
    double dTotal;    ///< sum of the values
    uint32_t nPixels; ///< number of pixels counted
    uint8_t bStatsFlag; ///< input flag set by the caller (1); every field is filled whatever it holds
} tagImageStatsInfo;

/// A traced outline (CILImage::ContourTrace). The caller allocates the three lists; x is the
/// column, y the row. Direction codes: 0 (+1,0), 1 (+1,+1), 2 (0,+1), 3 (-1,+1), 4 (-1,0),
/// 5 (-1,-1), 6 (0,-1), 7 (+1,-1) in (x, y); code i leads from point i to point i + 1, the code of
/// the last point leads back to the start.
typedef struct tagContourTraceInfo {
    long nPoints;          ///< number of points written
    uint32_t* pX;          ///< columns
    uint32_t* pY;          ///< rows
    int nStartY;           ///< row of the start pixel
    int nStartX;           ///< column of the start pixel
    uint32_t* pDirection;  ///< one chain code per point
} tagContourTraceInfo;

/// Area and moment sums of a region (CILImage::getImageParticleAnalysisStats). x is the column,
/// y the row. The scratch buffers belong to the caller; the library neither reads nor frees them.
typedef struct tagImageParticleAnalyzeInfo {
    long nReserved0;       ///< not used by the library
    double dArea;          ///< number of region pixels
    double dSumX;          ///< sum of x
    double dSumY;          ///< sum of y
    double dSumXX;         ///< sum of x * x
    double dSumYY;         ///< sum of y * y
    double dSumXY;         ///< sum of x * y
    int nParticleIndex;    ///< caller's index, not changed by the library
    uint32_t* pScratch1;   ///< caller's buffer of cols x rows entries
    uint32_t* pScratch2;   ///< caller's buffer of cols x rows entries
    long nReserved1;       ///< not used by the library
} tagImageParticleAnalyzeInfo;

/// A rounded axis range with its ticks (getNiceRangeForDisplay).
typedef struct tagHXSDisplayRange {
    int32_t nRequestedTicks;   ///< the tick count the caller asked for
    int32_t nTicks;            ///< tick values from dMin to dMax inclusive: (dMax - dMin) / dStep + 1
    double dMinorStep;         ///< minor tick step (a fifth or a quarter of dStep)
    double dFirstTick;         ///< first tick value at or above the smaller input value
    double dStep;              ///< tick step, > 0
    double dFirstTickFraction; ///< (dFirstTick - lower input) / (upper input - lower input), 0 for an empty span
    double dMin;               ///< rounded minimum, a multiple of dStep at or below the smaller input
    double dMax;               ///< rounded maximum, a multiple of dStep at or above the larger input
    double dExponent;          ///< decimal exponent of the larger magnitude of dMin and dMax, for tick labels
} tagHXSDisplayRange;

/// One colour entry: red, green, blue and alpha (alpha 255 = opaque).
typedef struct _tagIL_PALRGB {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;
} IL_PALRGB;

/// A custom colour table of at most 256 red, green, blue triples; alpha is always 255.
typedef struct tagSColorTable {
    unsigned char rgb[256][3]; ///< rgb[i][0] red, [1] green, [2] blue
    int nColors;               ///< number of entries used (1 to 256)
} SColorTable;
