#pragma once
/// \brief The browser's record of one loaded result (`sAnalysisBase`) and the plain rules the
/// window and its view follow: the tile layout, the fitted viewport, the quantification units,
/// the refinement factor of a source volume, the colour-table types, the export file names and
/// the values of the plots.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"

#include <QMap>
#include <QRect>
#include <QString>
#include <QVector>

/// One result shown in the browser's view. Copies copy every member; the photon density maps
/// are values, so no copy frees what another still shows.
struct sAnalysisBase {
    sAnalysisBase();

    QString m_strSequenceID;
    QString m_strResultName;
    int m_nResultType = 0; ///< 0 luminescence (BTOM), 1 fluorescence (QTOM)
    C3DMesh m_oMesh;
    C3DVolume m_oSourceVolume;
    /// One value per mesh vertex for every wavelength or image source, keyed by its trimmed name.
    QMap<QString, QVector<float>> m_oPhotonDensityMaps;
    double m_dFinalVoxelSize = 0.0;
    double m_dStartingVoxelSize = 0.0;
    double m_dReducedChiSquared = 0.0;
    /// The selection rectangle in the orthographic coordinates of the result's viewport;
    /// x1 == x2 together with y1 == y2 means none.
    float m_fSelX1 = 0.0f, m_fSelY1 = 0.0f, m_fSelX2 = 0.0f, m_fSelY2 = 0.0f;
    /// The tile in the view's GL pixels (left, bottom, right, top) at the last paint.
    float m_fTileLeft = 0.0f, m_fTileBottom = 0.0f, m_fTileRight = 0.0f, m_fTileTop = 0.0f;
    /// The source volume as read; quantification always starts again from it.
    C3DVolume m_oUnprocessedVolume;

    QString key() const { return m_strSequenceID + m_strResultName; }
    bool hasSelectionRect() const { return !(m_fSelX1 == m_fSelX2 && m_fSelY1 == m_fSelY2); }
};

namespace HXLongStudy {

/// The strip at the right of the view (pixels) that the tiles leave free and the colour bars fill.
constexpr int kColorBarStrip = 110;

/// Tiles of \a nResults results in a GL area of \a nWidth x \a nHeight with a name strip of
/// \a nFont pixels above each tile: at most four columns, rows from the top, 110 pixels kept
/// free at the right for the colour bars.
struct STileLayout {
    int nColumns = 0;
    int nRows = 0;
    int nTileWidth = 0;
    int nTileHeight = 0;
};
STileLayout tileLayout(int nResults, int nWidth, int nHeight, int nFont);
/// Tile \a i in GL pixels (y upwards), and the name strip above it.
QRect tileRect(const STileLayout& oLayout, int i, int nHeight, int nFont);
QRect nameStripRect(const STileLayout& oLayout, int i, int nHeight, int nFont);

/// The part of the cell (x, y, w, h) that a box of aspect |dx / dy| fills, centred.
QRect fittedViewport(int x, int y, int w, int h, double dx, double dy);

/// The unit text and the divisor of the values of a result of kind \a nKind (0 BTOM, 1 QTOM)
/// with the well-plate measure type \a strMeasureType and quantification factor text
/// \a strFactor. A divisor <= 0 leaves the values as read.
struct SQuantUnit {
    QString strUnit;
    double dDivisor = 1.0;
};
SQuantUnit quantificationUnit(int nKind, const QString& strMeasureType, const QString& strFactor);

/// The unit a result must have to be loaded with the selected unit: empty for a measure type no
/// unit matches.
QString resultUnitOf(int nKind, const QString& strMeasureType);

/// The refinement factor of a source volume of voxel size \a fSize: 4 from 1 mm, 2 from 0.5 mm,
/// 0 (left as read) below.
int refinementFactor(float fSize);

/// The colour-table type of the palette preview for position \a nIndex of the colour-table list.
int colorTableType(int nIndex);
/// The 13 volume colour-table names in their list order.
const QStringList& volumeColorTableNames();
/// The position in the colour-table list of colour-table type \a nType, -1 when none.
int colorTableIndexOfType(int nType);

/// The export filters offered, in their order, and the extension of a filter text (empty for an
/// unknown one).
QStringList exportFilters();
QString getSelectedFilter(const QString& strFilter);
bool isKnownExtension(const QString& strExtension);
/// The path an export writes: a known extension stays, otherwise the filter's is appended.
QString exportPath(const QString& strPath, const QString& strFilter);

/// The plot values of one result: its quantification (the selected voxels when \a bSelected,
/// else every voxel, negatives as 0), reduced chi-squared, final and starting voxel size.
double quantificationOf(const sAnalysisBase& oResult, bool bSelected);

/// Decodes \a nCount 32-bit values from the hexadecimal text of a result file: value i from the 8
/// characters at 8 i, four pairs of digits (either case), pair k byte k of the value in memory
/// order, little-endian. A pair with another character, or beyond the end of the text, gives the
/// byte 0.
void textBufToValueBuf(const QString& strText, float* pValues, long long nCount);

/// Whether \a oResult belongs to the sequence \a strSequenceID: its identifier equals it, so that
/// removing "SEQ1" spares "SEQ10".
bool belongsToSequence(const sAnalysisBase& oResult, const QString& strSequenceID);

/// The display range a result palette takes for the colour range (\a fMin, \a fMax) of its kind.
/// A range that holds values keeps them. An empty one (every voxel of the kind has one value, or
/// the custom range was closed to a point) ends at \a fMax a little below it, so that the value
/// takes the colour of the top of the scale, like the maximum of any other range, instead of the
/// colour under the scale's bottom.
void displayRange(float fMin, float fMax, double& dLow, double& dHigh);

} // namespace HXLongStudy
