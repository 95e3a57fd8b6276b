#pragma once
/// \brief Pure rules of the 3D controls palette: colour-table types, organ-database and organ
/// names, voxel-size items, spin-box notation, slider and spin-box maps and the texts the palette
/// writes. They touch no widget and no window, so they are tested from tables.

#include "hxcore/dataset/HXSToolInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace controls3d {

/// Colour-table type of an index of the volume colour-table combo (Grays … Jet); Red otherwise.
int volumeColorTableType(int nIndex);

/// Index of a colour-table type in the volume colour-table combo; 1 (Red) for other types.
int volumeColorTableIndex(int nType);

/// Database name of an atlas file name: the name up to its last ".".
QString organDatabaseName(const QString& strFileName);
/// The database named by a stored atlas path: after the last "/", before the first ".atlas".
QString organDatabaseFromPath(const QString& strPath);
/// The organ named by an entry of an atlas: cut at the last ".iv", else ".dxf", else ".stl"
/// (tested in that order, case-sensitive); empty for any other entry.
QString organNameFromEntry(const QString& strEntry);

/// Items of the voxel-size combo for a base size: "%.2f(*)", the half when ≥ 0.25 ("%.2f"), the
/// quarter when ≥ 0.25 (2 significant digits).
QStringList voxelSizeItems(double dBase);
/// The first i of 0, 1, 2 with |base / 2^i − size| < 0.001; 0 when none.
int voxelSizeIndex(double dBase, double dSize);
/// A voxel-size item read back as a number ("(*)" removed); \a pOk tells whether it read.
double voxelSizeFromItem(QString strItem, bool* pOk);

/// Whether a double spin box over lo … hi (single precision) shows scientific notation.
bool useScientificNotation(double dLow, double dHigh);
/// The data-range label text of a value ("%0.2le" shortened, or "%0.4lf").
QString intensityLabelText(double dValue, bool bScientific);

/// A slider value mapped onto a spin-box range; the spin minimum for an empty slider range.
double sliderToSpin(int nValue, int nSliderMin, int nSliderMax, double dSpinMin, double dSpinMax);
/// A spin-box value mapped onto a slider range (rounded); the slider minimum for an empty range.
int spinToSlider(double dValue, int nSliderMin, int nSliderMax, double dSpinMin, double dSpinMax);
/// hi / (hi − lo), 1 for an empty range.
double rangeFactor(double dLow, double dHigh);

/// Refinement factor of a binning index: 2, 4, 8 for 1, 2, 3; 1 (nothing) otherwise.
unsigned long binningFactor(int nIndex);
/// Box-smoothing window of a smoothing index: 3, 5, 7 for 1, 2, 3; 0 (nothing) otherwise.
long smoothingWidth(int nIndex);

/// Title of the photon-density group for a unit kind.
QString photonDensityGroupTitle(int nUnitKind);

/// The voxel measurement file "Volume-Measurement.csv" of a measurement, byte for byte.
QByteArray volumeMeasurementCsv(const S3DVolMeasurement& oMeasurement);

/// Posts an entry of the given type (3 error, 16 information) to the activity log.
void logActivity(const QString& strMessage, long nType);

} // namespace controls3d
