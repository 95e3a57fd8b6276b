/*
 * Holds the column catalogues of the 2D and 3D measurement tables as global arrays, together with
 * the functions that reset them and look them up. A row's index is its identity: the name arrays
 * are copied into the catalogues index by index, while the display number, selected flag and width
 * are state that changes at run time. A static object runs both resets before main(), so the
 * tables start filled. Callers get pointers into the live arrays, and a later reset discards
 * whatever selection, order and widths they hold.
 */
#include "measconfig/HXSMeasConfigCatalogue.h"

#include <cstring>

// Rows below kMeasFixedRows get their names from kFixedNames; the rows after them are blank until
// something fills them.
_tagMeasConfigInfo gsRoiMeasurements[kMeasCatalogueRows];
// Number of rows in use, which bounds the 2D dialog's walks over the catalogue; at 0 that dialog
// finds no columns to list.
int giMaxMeasurementColums = 0;
QStringList gstrClickAttribsForSelection;
QStringList gstrClickAttribsCBList;
unsigned char gcLabelSetToMeasColumnMap[kMeasLabelSetMapSize][kMeasLabelSetMapSize];

// The two texts of a pair often differ, as in "f-Stop" and "f Number" or "File Name" and
// "FileName", so one cannot stand in for the other and the exact spelling of both matters.
const QString gstrMeasurementClickInfo_NameKeyPairs[kMeasClickInfoPairs][2] = {
    {QStringLiteral("User ID"), QStringLiteral("User ID")},
    {QStringLiteral("Analysis User ID"), QStringLiteral("Analysis User ID")},
    {QStringLiteral("Sequence ID"), QStringLiteral("Sequence ID")},
    {QStringLiteral("Date and Time"), QStringLiteral("Acquisition Seconds")},
    {QStringLiteral("Binning"), QStringLiteral("Binning Factor")},
    {QStringLiteral("Exposure"), QStringLiteral("Luminescent Exposure (Seconds)")},
    {QStringLiteral("Field of View"), QStringLiteral("Field of View")},
    {QStringLiteral("f-Stop"), QStringLiteral("f Number")},
    {QStringLiteral("Image angle"), QStringLiteral("Imaging Angle")},
    {QStringLiteral("EM Filter"), QStringLiteral("Filter")},
    {QStringLiteral("EX Filter"), QStringLiteral("Excitation filter")},
    {QStringLiteral("EM Gain"), QStringLiteral("EM Gain")},
    {QStringLiteral("Fluorescence Level"), QStringLiteral("Fluorescence level string")},
    {QStringLiteral("Label Set"), QStringLiteral("User Label Name Set")},
    {QStringLiteral("File Name"), QStringLiteral("FileName")},
    {QStringLiteral("Path"), QStringLiteral("PathName")},
    {QStringLiteral("Display"), QStringLiteral("Display Type")},
    {QStringLiteral("Series"), QStringLiteral("Series")},
    {QStringLiteral("Experiment"), QStringLiteral("Experiment")},
    {QStringLiteral("Label"), QStringLiteral("Label")},
    {QStringLiteral("Comment"), QStringLiteral("Comment")},
    {QStringLiteral("Analysis Comment"), QStringLiteral("Analysis Comment")},
    {QStringLiteral("Frame Time"), QStringLiteral("Frame Time")},
    {QStringLiteral("QRT-2 Angle"), QStringLiteral("QRT-2 Angle")},
    {QStringLiteral("QRT-2 Time"), QStringLiteral("QRT-2 Time")},
};

sColumnInfo oVolumetricDataColumnInfo[kVolumetricColumnCount];
sColumnInfo oSourceVoxelsColumnInfo[kSourceVoxelsColumnCount];

// measurementTypes() hands these out in array order, so reordering them reorders its result.
const QString strVolumetricDataMeasurementTypes[3] = {
    QStringLiteral("Counts"), QStringLiteral("Absorption"), QStringLiteral("Hounsfield")};
const QString strSourceVoxelsMeasurementTypes[4] = {
    QStringLiteral("photons/sec"), QStringLiteral("cells"),
    QStringLiteral("pmol M-\u00B9 cm-\u00B9"), QStringLiteral("pmol")};

namespace {

const char* const kFixedNames[kMeasFixedRows] = {
    "Image Number", "ROI", "Image Layer", "Subject", "Subject Label", "Subject ID", "Bkg ROI",
    "ROI Label", "Shape", "Angle", "Dark Charge Subtracted", "Fluorescent Bkg Subtracted",
    "Cosmic Corrected", "Flat Field Corrected", "Total Counts", "Avg Counts", "Stdev Counts",
    "Min Counts", "Max Counts", "Total Flux\n[p/s]", "Avg Radiance\n[p/s/cm\u00B2/sr]",
    "Stdev Radiance", "Min Radiance", "Max Radiance",
    "Total Radiant Efficiency\n[p/s] / [\u00B5W/cm\u00B2]",
    "Avg Radiant Efficiency\n[p/s/cm\u00B2/sr] / [\u00B5W/cm\u00B2]", "Stdev Radiant Efficiency",
    "Min Radiant Efficiency", "Max Radiant Efficiency", "Total Efficiency\n[cm\u00B2]",
    "Avg Efficiency", "Stdev Efficiency", "Min Efficiency", "Max Efficiency",
    "Total Dark Charge Counts", "Avg Dark Charge Counts", "Stdev Dark Charge Counts",
    "Min Dark Charge Counts", "Max Dark Charge Counts", "Total Fluorescent Bkg Counts",
    "Avg Fluorescent Bkg Counts", "Stdev Fluorescent Bkg Counts", "Min Fluorescent Bkg Counts",
    "Max Fluorescent Bkg Counts", "ROI Pixels", "Area\n[ccd Pixels]", "Xc\n[pixels]",
    "Yc\n[pixels]", "Width\n[pixels]", "Height\n[pixels]", "Area\n[cm\u00B2]", "Xc\n[cm]",
    "Yc\n[cm]", "Width\n[cm]", "Height\n[cm]", "Threshold %"};

// Matched by index with oVolumetricDataColumnInfo; the first three entries are the columns a reset
// selects.
const char* const kVolumetricNames[kVolumetricColumnCount] = {
    "Sequence Number", "ROI", "Voxels", "Threshold Counts", "Total Counts", "Average Counts",
    "Stdev Counts", "Min Counts", "Max Counts", "Threshold Value", "Total Value", "Average Value",
    "Stdev Value", "Min Value", "Max Value", "Threshold Hounsfield", "Total Hounsfield",
    "Average Hounsfield", "Stdev Hounsfield", "Min Hounsfield", "Max Hounsfield",
    "ROI Width\n[mm]", "ROI Height\n[mm]", "ROI Depth\n[mm]"};

// Matched by index with oSourceVoxelsColumnInfo, under the same rule for the first three entries.
const char* const kSourceVoxelsNames[kSourceVoxelsColumnCount] = {
    "Sequence Number", "ROI", "Voxels", "Total Flux\n[ph/s]", "Average Flux\n[ph/s]",
    "Stdev Flux\n[ph/s]", "Min Flux", "Max Flux", "Total Cells", "Average Cells", "Stdev Cells",
    "Min Cell", "Max Cell", "Total pmol M-\u00B9 cm-\u00B9", "Average pmol M-\u00B9 cm-\u00B9",
    "Stdev pmol M-\u00B9 cm-\u00B9", "Min pmol M-\u00B9 cm-\u00B9", "Max pmol M-\u00B9 cm-\u00B9",
    "Total pmol", "Average pmol", "Stdev pmol", "Min pmol", "Max pmol", "ROI Width\n[mm]",
    "ROI Height\n[mm]", "ROI Depth\n[mm]", "Quantification", "Source Volume\n[mm\u00B3]",
    "Source Depth\n[mm]", "Center of Mass"};

// Both arrays must hold at least nCount entries, since nothing here checks their length.
void resetTable(sColumnInfo* pTable, const char* const* ppNames, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        pTable[i].nColumnNumber = i;
        // Selects indexes 0, 1 and 2, which are "Sequence Number", "ROI" and "Voxels" in both 3D
        // tables.
        pTable[i].bSelected = i < 3;
        pTable[i].strColumnName = QString::fromUtf8(ppNames[i]);
        pTable[i].nColumnWidth = kMeasDefaultColumnWidth;
    }
}

// The catalogues hold their program-start state before main() runs; this object is defined after
// the tables in this file, so it is constructed after them.
struct CatalogueInitialiser {
    CatalogueInitialiser()
    {
        resetRoiMeasurementCatalogue();
        reset3DColumnCatalogue();
    }
};
// The order holds within this source file only; a static object in another one may be constructed
// earlier and must not count on filled tables.
const CatalogueInitialiser gInitialiser;

} // namespace

QString measFixedColumnName(int nRow)
{
    // An index outside the fixed rows yields a null string instead of reading past the name array.
    if (nRow < 0 || nRow >= kMeasFixedRows)
        return QString();
    return QString::fromUtf8(kFixedNames[nRow]);
}

void resetRoiMeasurementCatalogue()
{
    for (int i = 0; i < kMeasCatalogueRows; ++i) {
        _tagMeasConfigInfo& row = gsRoiMeasurements[i];
        if (i < kMeasFixedRows) {
            // Display order starts equal to table order, so row 0 gets number 0, the value the 2D
            // dialog reads as no position; its walks begin at row 2 or later.
            row.nColumnNumber = i;
            row.nSelected = i < kMeasSelectedAtStart ? 1 : 0;
            row.strColumnName = measFixedColumnName(i);
            row.nColumnWidth = kMeasDefaultColumnWidth;
        } else {
            // Clears names and numbers left by earlier use, so a reset brings back the start state
            // whatever the rows held.
            row.nColumnNumber = 0;
            row.nSelected = 0;
            row.strColumnName.clear();
            row.nColumnWidth = 0;
        }
    }
    // The count and both attribute lists are emptied along with the rows, so none of them still
    // describes columns that were just cleared.
    giMaxMeasurementColums = 0;
    gstrClickAttribsForSelection.clear();
    gstrClickAttribsCBList.clear();
    // sizeof covers the whole map because this is the array itself and not a pointer to it.
    std::memset(gcLabelSetToMeasColumnMap, 0, sizeof(gcLabelSetToMeasColumnMap));
}

// Returns the live table, so writing through the pointer changes the catalogue for all its users.
// Any other data type gives a null pointer and a count of 0, which callers must check before
// indexing.
sColumnInfo* columnInfoTable(DATA_TYPE eType, int* pnCount)
{
    int nCount = 0;
    sColumnInfo* pTable = nullptr;
    if (eType == VOLUMETRIC_DATA) {
        pTable = oVolumetricDataColumnInfo;
        nCount = kVolumetricColumnCount;
    } else if (eType == SOURCE_VOXELS) {
        pTable = oSourceVoxelsColumnInfo;
        nCount = kSourceVoxelsColumnCount;
    }
    // The count is optional; a caller that needs just the table may pass null.
    if (pnCount)
        *pnCount = nCount;
    return pTable;
}

QStringList measurementTypes(DATA_TYPE eType)
{
    QStringList lst;
    if (eType == VOLUMETRIC_DATA) {
        for (const QString& s : strVolumetricDataMeasurementTypes)
            lst << s;
    } else if (eType == SOURCE_VOXELS) {
        for (const QString& s : strSourceVoxelsMeasurementTypes)
            lst << s;
    }
    // Stays empty for a type that is neither volumetric data nor source voxels.
    return lst;
}

// Resets both 3D tables together, so a selection made for one data type is lost even when the
// reset was meant for the other.
void reset3DColumnCatalogue()
{
    resetTable(oVolumetricDataColumnInfo, kVolumetricNames, kVolumetricColumnCount);
    resetTable(oSourceVoxelsColumnInfo, kSourceVoxelsNames, kSourceVoxelsColumnCount);
}
