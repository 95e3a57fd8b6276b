#pragma once
/// \brief Ordered name lists that the system indexes by a number.
///
/// Image kinds, display units, colour tables, background presets and CT target types are stored in
/// records and preferences by name; the rest of the system turns them into and out of numbers
/// through these lists, so the position of every element is part of its meaning. The lists, like
/// the texts of PLConstants, have internal linkage: every translation unit that includes this
/// header owns a private copy.

#include <QString>

namespace HXSGlobalConstants {

// Section name of each image kind 0 to 12 in an acquisition record. Kinds 13 to 16 have none.
static const QString g_strImageSections[13] = {
    QStringLiteral("photographic image"),
    QStringLiteral("luminescent image"),
    QStringLiteral("readbias image"),
    QStringLiteral("readsigma image"),
    QStringLiteral("darkcharge image"),
    QStringLiteral("readbiasonly image"),
    QStringLiteral("reference image"),
    QStringLiteral("structure image"),
    QStringLiteral("fluorescent bkg image"),
    QStringLiteral("fluorescent reference image"),
    QStringLiteral("luminescent A image"),
    QStringLiteral("luminescent B image"),
    QStringLiteral("x-ray image")};

// The six standard sections of an acquisition record; users take them by index.
static const QString g_strClickInfoSections[6] = {
    QStringLiteral("ClickNumber"),
    QStringLiteral("User Input"),
    QStringLiteral("Analysis User Input"),
    QStringLiteral("User Label Name Set"),
    QStringLiteral("Camera System Info"),
    QStringLiteral("Graph Controls")};

// Name shown to the user for each image kind 0 to 16.
static const QString g_strImages[17] = {
    QStringLiteral("Photograph"),
    QStringLiteral("Luminescent"),
    QStringLiteral("Read Bias"),
    QStringLiteral("Read Sigma"),
    QStringLiteral("Background"),
    QStringLiteral("Bias"),
    QStringLiteral("Reference"),
    QStringLiteral("Structure"),
    QStringLiteral("Fluorescent Bkg"),
    QStringLiteral("FL Reference"),
    QStringLiteral("Luminescent A"),
    QStringLiteral("Luminescent B"),
    QStringLiteral("X-Ray"),
    QStringLiteral("Overlay"),
    QStringLiteral("Saturation Map"),
    QStringLiteral("Height Map"),
    QStringLiteral("Photo Mask")};

// Name of the 3D view entry in an image window's list of views.
static const QString g_str3DViz[1] = {QStringLiteral("3D View")};

// Colour tables of the image views; the position is the colour-table number.
static const QString g_strColorTable[11] = {
    QStringLiteral("Grays"),
    QStringLiteral("Rainbow"),
    QStringLiteral("YellowHot"),
    QStringLiteral("BlueHot"),
    QStringLiteral("BlueRedGreen"),
    QStringLiteral("PlanetEarth"),
    QStringLiteral("Terrain"),
    QStringLiteral("Rainbow2"),
    QStringLiteral("Red"),
    QStringLiteral("Green"),
    QStringLiteral("Blue")};

// Colour tables of volume rendering.
static const QString g_strVolumeColorTable[13] = {
    QStringLiteral("Grays"),
    QStringLiteral("Red"),
    QStringLiteral("Green"),
    QStringLiteral("Blue"),
    QStringLiteral("Cyan"),
    QStringLiteral("Yellow"),
    QStringLiteral("Magenta"),
    QStringLiteral("Orange"),
    QStringLiteral("BlueYellow"),
    QStringLiteral("EosB"),
    QStringLiteral("GreenPink"),
    QStringLiteral("Rainbow"),
    QStringLiteral("Jet")};

// Display names of the display units, indexed by tag_edisplayunit.
static const QString g_strDisplayUnit[4] = {
    QStringLiteral("Counts"),
    QStringLiteral("Radiance (Photons)"),
    QStringLiteral("Radiant Efficiency"),
    QStringLiteral("Efficiency")};

// ROI measurement quantities of the radiance, counts and efficiency units: total, average,
// standard deviation, minimum, maximum.
static const QString g_strPhotonUnit[5] = {
    QStringLiteral("Total Flux"),
    QStringLiteral("Average Radiance"),
    QStringLiteral("Stdev Radiance"),
    QStringLiteral("Min Radiance"),
    QStringLiteral("Max Radiance")};

static const QString g_strCountsUnit[5] = {
    QStringLiteral("Total Count"),
    QStringLiteral("Average Count"),
    QStringLiteral("Stdev Count"),
    QStringLiteral("Min Count"),
    QStringLiteral("Max Count")};

static const QString g_strEfficiencyUnit[5] = {
    QStringLiteral("Total Efficiency"),
    QStringLiteral("Average Efficiency"),
    QStringLiteral("Stdev Efficiency"),
    QStringLiteral("Min Efficiency"),
    QStringLiteral("Max Efficiency")};

// Background colour presets of the views.
static const QString g_strPresetColors[3] = {
    QStringLiteral("Midnight"),
    QStringLiteral("Daylight"),
    QStringLiteral("Dusk")};

// Choices of the "CT Target Type" view preference.
static const QString g_strCTTargetTYPES[2] = {QStringLiteral("Animal"), QStringLiteral("Metal")};

// Style sheet of tab bars: the selected tab on rgb(62,153,246); eight tabs on each side of the rule.
static const QString g_strTabStyleSheet = QStringLiteral(
    "QTabBar::tab:selected {\t\t\t\t\t\t\t\tbackground-color: rgb(62,153,246);\t\t\t\t\t\t\t\t}");

// Keys that record the corrections of an image and describe a saved probe list. Plain character
// arrays: they need no construction at load.
constexpr char g_strAOICorrected_key[] = "AOI Corrected";
constexpr char g_strAOICorrectedProbe_key[] = "AOI Corrected Probe";
constexpr char g_strCosmicCorrected_key[] = "Cosmic Corrected";
constexpr char g_strFLBkCorrected_key[] = "FL Background Corrected";
constexpr char g_strAdaptiveFLSubtract_key[] = "Adapative FL corrected";
constexpr char g_strLensDistortionCorrected_key[] = "Lens Distortion Corrected";
constexpr char g_strProbe_key[] = "Probe";
constexpr char g_strProbeCount_key[] = "Probe Count";

} // namespace HXSGlobalConstants
