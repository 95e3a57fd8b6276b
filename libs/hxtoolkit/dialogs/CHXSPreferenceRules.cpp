/*
 * Reads a user's general settings from a stored section, supplies the 3D colour presets and table
 * types, and writes a 3D view record back as text entries. The functions keep no state beyond
 * constant tables. Reading passes through small helpers that turn a failed lookup into an empty
 * text, so the fallbacks depend on emptiness alone. The field list is spelled out once for
 * comparing two records and once for writing one, so a new field has to be added in both places.
 */
#include "hxtoolkit/dialogs/CHXSPreferenceRules.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"

#include <QComboBox>

using namespace HXSGlobalConstants;

namespace hxprefs {

namespace {

// A failed lookup and an entry stored as empty text both come back empty, so callers cannot tell
// them apart.
QString value(CPLSection* pSection, const char* pszKey)
{
    QString strValue;
    if (pSection->getValue(QString::fromLatin1(pszKey), &strValue) != HXS_NO_PROBLEM)
        return QString();
    return strValue;
}

// "Yes" and "YES" give true; "1", "true" and a missing entry give false. write3DViewSettings
// stores its flags as "1" and "0", so this reader does not fit them.
bool flag(CPLSection* pSection, const char* pszKey)
{
    return value(pSection, pszKey).toLower() == QLatin1String("yes");
}

/// An empty text gives \a nEmpty, any other its integer value (0 when it is not a number).
int number(CPLSection* pSection, const char* pszKey, int nEmpty)
{
    const QString strValue = value(pSection, pszKey);
    return strValue.isEmpty() ? nEmpty : strValue.toInt();
}

// Any non-empty text is passed on as stored, without a check against the known units.
QString textOr(CPLSection* pSection, const char* pszKey, const QString& strEmpty)
{
    const QString strValue = value(pSection, pszKey);
    return strValue.isEmpty() ? strEmpty : strValue;
}

} // namespace

// The order is part of the contract: activityWindowIndex returns positions in this list and
// readGeneralSettings takes its default from position 2.
const QStringList& activityWindowStates()
{
    static const QStringList states = {QStringLiteral("Never"), QStringLiteral("Startup"),
                                       QStringLiteral("Warnings / Errors"), QStringLiteral("Errors only")};
    return states;
}

// A missing flag and a missing section differ: without a "Save Colors" entry the section branch
// gives false, while a null section gives true.
void readGeneralSettings(CPLSection* pSection, SCustomizeInfo& info)
{
    if (pSection) {
        info.m_bDockToolPanel = flag(pSection, "Dock Tool Panel");
        info.m_bDockLeft = flag(pSection, "Dock Left");
        // May stay empty here; activityWindowIndex turns an unknown text into index 2.
        info.m_strShowActivityBar = value(pSection, "Show Activity Bar");
        info.m_bSaveColors = flag(pSection, "Save Colors");
        info.m_bTransIllumLocation = flag(pSection, "Enable TransIllumination Location");
        info.m_bIndividualColorScale = flag(pSection, "Individual Color Scale");
        info.m_bAdvancedOption = flag(pSection, "Advanced Option");
        info.m_bSaveDiskPaths = flag(pSection, "Save Disk-Paths");
        info.m_bSaveWindowDetails = flag(pSection, "Save Window Details");
        info.m_bSaveFileList = flag(pSection, "Save File List");
        info.m_bSaveFloatCorrectedImage = true;
        // Needs m_bSaveFileList from the line before the last. With the list off the size is 0
        // whatever the entry says; with it on, a missing entry gives 5.
        info.m_nMRUSize = info.m_bSaveFileList ? number(pSection, "MRU Size", 5) : 0;
        info.m_nWindowPrefWidthInPercent = number(pSection, "WindowPrefWidthInPercent", 55);
        info.m_nWindowPrefHeightInPercent = number(pSection, "WindowPrefHeightInPercent", 65);
        info.m_strPhoton = textOr(pSection, "Photon", g_strPhotonUnit[0]);
        info.m_strCount = textOr(pSection, "Count", g_strCountsUnit[0]);
        info.m_strEfficiency = textOr(pSection, "Efficiency", g_strEfficiencyUnit[0]);
        info.m_strImageExportFormat = value(pSection, "ImageExportFormat");
    } else {
        info.m_strShowActivityBar = activityWindowStates().at(2);
        info.m_bTransIllumLocation = true;
        info.m_bAdvancedOption = false;
        info.m_bSaveColors = true;
        info.m_bSaveDiskPaths = true;
        info.m_bSaveWindowDetails = true;
        info.m_bSaveFileList = true;
        info.m_bIndividualColorScale = true;
        info.m_nMRUSize = 5;
        info.m_bSaveFloatCorrectedImage = false;
        info.m_nWindowPrefWidthInPercent = 55;
        info.m_nWindowPrefHeightInPercent = 65;
        info.m_strPhoton = g_strPhotonUnit[0];
        info.m_strCount = g_strCountsUnit[0];
        info.m_strEfficiency = g_strEfficiencyUnit[0];
    }
    // The tool palette's docking choice of the section is never used.
    info.m_bDockToolPanel = false;
    info.m_bDockLeft = false;
    // An excessive size falls back to the default instead of being cut to the limit: 10 stays 10,
    // but 11 becomes 5.
    if (info.m_bSaveFileList && info.m_nMRUSize > 10)
        info.m_nMRUSize = 5;
}

int activityWindowIndex(const QString& strText)
{
    // Letter case counts: "Startup" gives 1, while "startup" is not found (-1) and gives 2.
    const int nIndex = activityWindowStates().indexOf(strText);
    return nIndex < 0 ? 2 : nIndex;
}

// "COUNTS" becomes "Counts". The emptiness test keeps the first-character access within the text.
QString unitItemText(const QString& strEntry)
{
    QString strText = strEntry.toLower();
    if (!strText.isEmpty())
        strText[0] = strText.at(0).toUpper();
    return strText;
}

// Alpha is not stored: QColor(160, 160, 164) gives "160 160 164".
QString colorText(const QColor& oColor)
{
    return QStringLiteral("%1 %2 %3").arg(oColor.red()).arg(oColor.green()).arg(oColor.blue());
}

// The values follow the member order of SColorPreset: volume table, text, gradient top, gradient
// bottom, surface. pPreset must not be null, and for an index outside 0 to 2 it is left untouched.
bool colorPreset(int nIndex, SColorPreset* pPreset)
{
    const QColor oGray(160, 160, 164);
    switch (nIndex) {
    case 0:
        *pPreset = {QStringLiteral("Jet"), QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0), oGray};
        return true;
    case 1:
        *pPreset = {QStringLiteral("Red"), QColor(0, 0, 0), QColor(50, 152, 255), QColor(200, 228, 255), oGray};
        return true;
    case 2:
        *pPreset = {QStringLiteral("EosB"), QColor(255, 255, 255), QColor(0, 0, 122), QColor(108, 124, 167), oGray};
        return true;
    default:
        return false;
    }
}

QString withCustomMark(const QString& strText)
{
    return strText.contains(QLatin1Char('*')) ? strText : strText + QLatin1Char('*');
}

// The "White" test runs first and the "Black" test sees its result, so "BlackRed" gives "Red" and
// "WhiteBlackRed" also gives "Red".
QString normaliseVolumeTableName(const QString& strName)
{
    QString strResult = strName;
    if (strResult.startsWith(QLatin1String("White")))
        strResult.remove(QStringLiteral("White"));
    if (strResult.startsWith(QLatin1String("Black")))
        strResult.remove(QStringLiteral("Black"));
    return strResult;
}

// Position 8 gives type 23 and position 12 gives 26; -1 and 13 give 8. The array size and the
// bound in the test have to change together.
int volumeTableType(int nIndex)
{
    static const int types[13] = {0, 8, 9, 10, 11, 12, 13, 14, 23, 25, 24, 1, 26};
    return nIndex >= 0 && nIndex < 13 ? types[nIndex] : 8;
}

// Marks and letter case are dropped before comparing. A result of 0 can mean either the first
// preset or no match.
int presetIndexOfMarkedName(const QString& strName)
{
    const QString strPlain = QString(strName).remove(QLatin1Char('*')).toLower();
    for (int i = 0; i < 3; ++i)
        if (strPlain == g_strPresetColors[i].toLower())
            return i;
    return 0;
}

// Texts are compared as they stand, so a preset name with the custom mark differs from the same
// name without it.
bool same3DViewSettings(const S3DViewSettings& a, const S3DViewSettings& b)
{
    return a.m_bBkgColorType == b.m_bBkgColorType && a.m_oBkgSolidColor == b.m_oBkgSolidColor
        && a.m_oBkgGradientTopColor == b.m_oBkgGradientTopColor
        && a.m_oBkgGradientBottomColor == b.m_oBkgGradientBottomColor && a.m_strPresetBkgColor == b.m_strPresetBkgColor
        && a.m_strLuminColorTable == b.m_strLuminColorTable && a.m_strFluorColorTable == b.m_strFluorColorTable
        && a.m_bLuminReverse == b.m_bLuminReverse && a.m_bFluorReverse == b.m_bFluorReverse
        && a.m_bUseLoadTimePalette == b.m_bUseLoadTimePalette && a.m_oLuminROILineColor == b.m_oLuminROILineColor
        && a.m_oFluorROILineColor == b.m_oFluorROILineColor && a.m_str3DVolumeColorTable == b.m_str3DVolumeColorTable
        && a.m_b3DVolumeReverse == b.m_b3DVolumeReverse && a.m_o2DViewBkgColor == b.m_o2DViewBkgColor
        && a.m_o3DViewTextColor == b.m_o3DViewTextColor && a.m_o2DViewTextColor == b.m_o2DViewTextColor
        && a.m_o3DSurfaceColor == b.m_o3DSurfaceColor && a.m_n2DTextSize == b.m_n2DTextSize
        && a.m_n3DTextSize == b.m_n3DTextSize && a.m_strCTTargetType == b.m_strCTTargetType;
}

// The test for a negative index matters because setCurrentIndex(-1) would clear the selection.
void selectExactText(QComboBox* pCombo, const QString& strText)
{
    const int nIndex = pCombo->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
}

// The keys are the stored names, so their uneven spelling ("Lumin Color Table" but "Fluor Color
// table") must stay as it is for existing entries to match. pSection must not be null.
void write3DViewSettings(const S3DViewSettings& s, CPLSection* pSection)
{
    const auto flagText = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const QPair<const char*, QString> entries[] = {
        {"3D View Background Color Type", flagText(s.m_bBkgColorType)},
        {"3D View Background Solid Color", colorText(s.m_oBkgSolidColor)},
        {"3D View Background Gradient Top Color", colorText(s.m_oBkgGradientTopColor)},
        {"3D View Background Gradient Bottom Color", colorText(s.m_oBkgGradientBottomColor)},
        {"Lumin Color Table", s.m_strLuminColorTable},
        {"Fluor Color table", s.m_strFluorColorTable},
        {"Lumin Reverse Checkbox", flagText(s.m_bLuminReverse)},
        {"Fluor Reverse Checkbox", flagText(s.m_bFluorReverse)},
        {"Use Palette Settings during Load Time", flagText(s.m_bUseLoadTimePalette)},
        {"Lumin ROI Line Color", colorText(s.m_oLuminROILineColor)},
        {"Fluor ROI Line Color", colorText(s.m_oFluorROILineColor)},
        {"3DVolume Color Table", s.m_str3DVolumeColorTable},
        {"3D View Background preset color", s.m_strPresetBkgColor},
        {"2D View Background solid color", colorText(s.m_o2DViewBkgColor)},
        {"3D View Text Color", colorText(s.m_o3DViewTextColor)},
        {"2D View Text Color", colorText(s.m_o2DViewTextColor)},
        {"3D Surface Color", colorText(s.m_o3DSurfaceColor)},
        {"3DVolume Reverse CheckBox", flagText(s.m_b3DVolumeReverse)},
        {"2D Text Size", QString::number(s.m_n2DTextSize)},
        {"3D Text Size", QString::number(s.m_n3DTextSize)},
        {"CT Target Type", s.m_strCTTargetType},
    };
    for (const auto& entry : entries)
        pSection->addKeyValue(QString::fromLatin1(entry.first), entry.second);
}

} // namespace hxprefs
