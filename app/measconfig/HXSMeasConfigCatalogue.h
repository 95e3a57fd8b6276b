#pragma once
/// \brief The process-wide column catalogues of the ROI measurement tables.
///
/// The 2D catalogue lists every column the 2D ROI measurements table can show (56 fixed rows, then
/// the acquisition-attribute columns of the active user), with each column's display position,
/// selected flag and width; next to it live the attribute lists and the label-set map that the
/// measurements window rebuilds when it loads a user's attributes. The 3D catalogue holds one
/// table per kind of 3D data and the predefined measurement types of each kind.
///
/// The tables are plain data shared by the measurements window and the column configuration
/// dialogs; they are read and written directly on the GUI thread. The reset functions bring them
/// back to their program-start state (used by tests and when nothing else must be kept).

#include <QString>
#include <QStringList>

/// One column of the 2D ROI measurements table.
struct _tagMeasConfigInfo {
    int nColumnNumber = 0;   ///< display position; 0 = none
    int nSelected = 0;       ///< 1 = part of the current selection
    QString strColumnName;   ///< header text; a line feed separates the unit line
    int nColumnWidth = 0;    ///< pixels
};

constexpr int kMeasCatalogueRows = 200;
constexpr int kMeasFixedRows = 56;
constexpr int kMeasSelectedAtStart = 7;
constexpr int kMeasDefaultColumnWidth = 65;
constexpr int kMeasClickInfoPairs = 25;
constexpr int kMeasLabelSetMapSize = 200;

extern _tagMeasConfigInfo gsRoiMeasurements[kMeasCatalogueRows];
/// Number of rows of gsRoiMeasurements in use; 0 until the measurements window loads a user.
extern int giMaxMeasurementColums;
/// (column name, click-information key) of the 25 standard acquisition-attribute columns.
extern const QString gstrMeasurementClickInfo_NameKeyPairs[kMeasClickInfoPairs][2];
extern QStringList gstrClickAttribsForSelection;
extern QStringList gstrClickAttribsCBList;
/// [label set][attribute column]: 1 when the column belongs to the label set.
extern unsigned char gcLabelSetToMeasColumnMap[kMeasLabelSetMapSize][kMeasLabelSetMapSize];

/// The name of fixed row \a nRow (0 to 55); an empty text outside them.
QString measFixedColumnName(int nRow);
/// Brings the 2D catalogue, the attribute lists and the label-set map back to program start.
void resetRoiMeasurementCatalogue();

/// Kind of 3D data whose columns are configured.
enum DATA_TYPE : int {
    DATA_TYPE_NONE = -1,
    VOLUMETRIC_DATA = 0,
    SOURCE_VOXELS = 1
};

/// One column of the 3D ROI measurements table.
struct sColumnInfo {
    int nColumnNumber = 0;
    bool bSelected = false;
    QString strColumnName;
    int nColumnWidth = 0;
};

constexpr int kVolumetricColumnCount = 24;
constexpr int kSourceVoxelsColumnCount = 30;

extern sColumnInfo oVolumetricDataColumnInfo[kVolumetricColumnCount];
extern sColumnInfo oSourceVoxelsColumnInfo[kSourceVoxelsColumnCount];
extern const QString strVolumetricDataMeasurementTypes[3];
extern const QString strSourceVoxelsMeasurementTypes[4];

/// The table of a data type and its row count (null and 0 for DATA_TYPE_NONE).
sColumnInfo* columnInfoTable(DATA_TYPE eType, int* pnCount);
/// The predefined measurement types of a data type (empty for DATA_TYPE_NONE).
QStringList measurementTypes(DATA_TYPE eType);
/// Brings both 3D tables back to program start.
void reset3DColumnCatalogue();
