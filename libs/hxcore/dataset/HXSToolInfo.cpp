/*
 * Gives the tool-palette records their starting values and resets them on request. The constructor
 * runs initAllToolValues, which calls one init method per group, and each of these can also be
 * called alone to reset its own group. Most of them assign a default-constructed record, so the
 * defaults in the header take effect; corrections, image adjust and the 3D controls need more than
 * that. Records are changed in place, so pointers handed out by the accessors stay valid across a
 * reset.
 */
#include "hxcore/dataset/HXSToolInfo.h"

namespace {
// The comma operator runs the registrations in order during static initialisation, and the final 0
// is merely the value stored. String-based queued connections look argument types up by these
// names, so a new record pointer used in such a signal needs an entry here as well as its
// Q_DECLARE_METATYPE.
const int g_registered = (qRegisterMetaType<SCorrections*>("SCorrections*"),
                          qRegisterMetaType<SImageInfo*>("SImageInfo*"),
                          qRegisterMetaType<SImageAdjust*>("SImageAdjust*"),
                          qRegisterMetaType<SLayoutControl*>("SLayoutControl*"),
                          qRegisterMetaType<S3DControls*>("S3DControls*"),
                          qRegisterMetaType<S3DVolMeasurement*>("S3DVolMeasurement*"),
                          qRegisterMetaType<SRoiToolsControl*>("SRoiToolsControl*"),
                          qRegisterMetaType<S3DROIToolsControl*>("S3DROIToolsControl*"),
                          qRegisterMetaType<SSpecUnmixControls*>("SSpecUnmixControls*"), 0);
} // namespace

// Fields without an initialiser in the header get their value only from this list, so a new field
// needs one or the other to avoid an indeterminate value.
tag_scorrections::tag_scorrections()
    : bBackground(false)
    , bFlatField(false)
    , bCosmic(false)
    , bAdaptiveFLBkg(false)
    , bBackgroundEnabled(false)
    , bBackgroundShown(true)
    , bFlatFieldEnabled(false)
    , bFlatFieldShown(true)
    , bCosmicEnabled(false)
    , bCosmicShown(true)
    , bNormalization(false)
    , bXRayAbsorptionEnabled(false)
    , bXRayAbsorption(false)
    , bLensDistortion(false)
    , bLensDistortionEnabled(true)
    , bLensDistortionShown(false)
    , nFLBkgState(0)
    , nBackgroundKind(0)
    , nNormThreshold(100)
    , fXRayScale(1.0f)
    , bRotationShown(false)
    , bRotationEnabled(false)
    , bRotation(false)
    , bAdaptiveFLBkgAvailable(false)
    , bAdaptiveFLBkgAllowed(false)
    , bPaletteDisabled(false)
    , bXRayAbsorptionShown(false)
    , bFNUShown(false)
    , bFNU(false)
    , bBlemish(true)
    , bKineticBusy(false)
    , bEmissionFilterFitted(false)
    , bPhotographPresent(false)
{
}

CHXSToolInfo::CHXSToolInfo()
{
    initAllToolValues();
}

CHXSToolInfo::~CHXSToolInfo() = default;

void CHXSToolInfo::initAllToolValues()
{
    initLayout();
    initCorrection();
    initImageInfo();
    initImageAdjust();
    initSlaControls();
    init3DControls();
    initROIInfo();
    initROIControls();
    initSpecUnmixPalette();
}

void CHXSToolInfo::initLayout()
{
    m_sImageAdjust.layout = SLayoutControl();
}

// Fields are assigned one by one instead of replacing the record, so those not named here survive
// the reset. A blemish choice switched off by the user stays off, and the shown flags, the
// rotation state and bKineticBusy also keep their values.
void CHXSToolInfo::initCorrection()
{
    SCorrections& c = m_sCorrections;
    c.bBackground = false;
    c.bFlatField = false;
    c.bCosmic = false;
    c.bAdaptiveFLBkg = false;
    c.bBackgroundEnabled = false;
    c.bFlatFieldEnabled = false;
    c.bCosmicEnabled = false;
    c.bNormalization = false;
    c.bXRayAbsorptionEnabled = false;
    c.bXRayAbsorption = false;
    c.nFLBkgState = 0;
    c.nNormThreshold = 100;
    c.fXRayScale = 1.0f;
}

void CHXSToolInfo::initImageInfo()
{
    m_sImageInfo = SImageInfo();
}

void CHXSToolInfo::initImageAdjust()
{
    // The position and distance units are the user's choice and survive a reset; the layout
    // record has its own reset.
    const QString strPositionUnit = m_sImageAdjust.strPositionUnit;
    const QString strDistanceUnit = m_sImageAdjust.strDistanceUnit;
    const SLayoutControl layout = m_sImageAdjust.layout;
    // This assignment overwrites the whole record, including the nested layout, which is why the
    // three copies are taken before it and put back after it. For example, brightness returns to
    // 100 and gamma to 1.5 while a position unit of "Pixels" remains.
    m_sImageAdjust = SImageAdjust();
    m_sImageAdjust.strPositionUnit = strPositionUnit;
    m_sImageAdjust.strDistanceUnit = strDistanceUnit;
    m_sImageAdjust.layout = layout;
}

void CHXSToolInfo::initSlaControls()
{
    m_bSlaControls = true;
}

void CHXSToolInfo::init3DControls()
{
    S3DControls& c = m_s3DControls;
    // The source map is emptied here, so entries of pasted or imported sources are dropped.
    // Pointers obtained earlier from get3DVolumeMeasurement are invalid afterwards.
    c = S3DControls();
    c.m_nCameraTool = 1;
    c.m_nMeshOpacity = 100;
    c.m_nMeshOpacityMin = 0;
    c.m_nMeshOpacityMax = 100;
    c.m_bOrgansVisible = true;
    c.m_nOrganOpacity = 100;
    c.m_sPDMapData.m_bReverseEnabled = true;
    c.m_sPDMapData.m_bLogEnabled = true;
    c.m_sPDMapData.m_bColorTableEnabled = true;
    // This name must match the key inserted at the end. Otherwise get3DVolumeMeasurement would
    // create a second entry with plain defaults and empty unit texts.
    c.m_strCurrentSource = QStringLiteral("Original");
    S3DSourceControls original;
    original.oColor = QColor(139, 69, 19, 255);
    original.nOpacityRamp = 100;
    original.nSurfaceOpacity = 100;
    original.nColorTable = 7;
    original.fColorLow = 0.0f;
    // The colour span starts as 0 to 1, replacing the structure's default upper end of 100.
    original.fColorHigh = 1.0f;
    original.sVolMeasurement.strPowerUnit = QStringLiteral("photons/sec");
    original.sVolMeasurement.strVolumeUnit = QStringLiteral("mm^3");
    original.sVolMeasurement.strKind = QStringLiteral("Unknown");
    c.m_oSourceControls.insert(QStringLiteral("Original"), original);
}

void CHXSToolInfo::initROIInfo()
{
    // The ROI manager's defaults, with a red line and 0.01 cm per pixel.
    setROIInfoDefaults(m_sROIInfo, QColor(255, 0, 0, 255), 0.01);
}

void CHXSToolInfo::initROIControls()
{
    // The defaults include -1 for the last automatic mode and shape, meaning none chosen yet, and
    // the settings from initialAutoRoiInfo.
    m_sRoiToolsControl = SRoiToolsControl();
}

void CHXSToolInfo::initSpecUnmixPalette()
{
    m_sSpecUnmixControls = SSpecUnmixControls();
}

void CHXSToolInfo::enableAdjustControls(bool enable)
{
    // Only enable flags change; the chosen values stay, so disabling and enabling again loses no
    // setting. The smoothing, binning and manual-scale enable flags are not part of this group.
    SImageAdjust& a = m_sImageAdjust;
    a.bReverseEnabled = enable;
    a.bLogScaleEnabled = enable;
    a.bMinEnabled = enable;
    a.bMaxEnabled = enable;
    a.bMaxSliderEnabled = enable;
    a.bMinSliderEnabled = enable;
    a.bScaleModeEnabled = enable;
    a.bBrightnessEnabled = enable;
    a.bContrastEnabled = enable;
    a.bOpacityEnabled = enable;
    a.bColorTableEnabled = enable;
}
