// The "Graph Controls" section of a sequence record: the display defaults of the sequence's
// images, read into the image-adjust record and the active unit, and written back before a save.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/sequence/HXSSequenceTextRules.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

namespace {

// The nine keys are addressed by position throughout: 0 brightness, 1 contrast, 2 range mode, 3
// scale minimum, 4 scale maximum, 5 colour table name, 6 reversed, 7 logarithmic, 8 calibration
// text. The value array in overwriteGraphControlsSection() relies on the same order.
const QString* const kKeys = PLConstants::strSeqGraphSectionKeys;

QString defaultColorTableName()
{
    const int nIndex = CHXPreference::getDefaultColorBar().m_nLuminTableType;
    // An index outside 0 to 10 falls back to entry 1, so a preference of 11 or -1 gives the same
    // name as a preference of 1.
    return nIndex >= 0 && nIndex < 11 ? HXSGlobalConstants::g_strColorTable[nIndex] : HXSGlobalConstants::g_strColorTable[1];
}

QString defaultReversed()
{
    return CHXPreference::getDefaultColorBar().m_bLuminTableReverse ? QStringLiteral("1") : QStringLiteral("0");
}

/// The active user's default calibration; empty without an active user.
QString userCalibration()
{
    const CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser)
        return QString();
    QString strCalibration;
    pUser->getDefaultCalibration(&strCalibration);
    return strCalibration;
}

// Keeps a value the record already holds, so stored settings win over the defaults passed in here.
void addIfMissing(CPLSection* pSection, const QString& strKey, const QString& strValue)
{
    if (!pSection->isKeyPresent(strKey))
        pSection->addKeyValue(strKey, strValue);
}

QString valueOf(CPLSection* pSection, const QString& strKey)
{
    QString strValue;
    pSection->getValue(strKey, &strValue);
    return strValue;
}

} // namespace

// Builds a section with the default values and hands it to the record.
// loadDefaultsFromGraphControlSection() calls this when the record has no such section, then reads
// the result back like a stored one.
ESTATUS CHXSSequenceDataset::addGraphControlsSection()
{
    auto* pSection = new CPLSection(PLConstants::GRAPHCONTROLS_SECTION_KEY, PLConstants::GRAPHCONTROLS_SECTION_VALUE);
    pSection->addKeyValue(kKeys[0], QStringLiteral("100"));
    pSection->addKeyValue(kKeys[1], QStringLiteral("1.5"));
    pSection->addKeyValue(kKeys[2], QStringLiteral("autoEach"));
    pSection->addKeyValue(kKeys[3], QStringLiteral("0"));
    pSection->addKeyValue(kKeys[4], QStringLiteral("100"));
    pSection->addKeyValue(kKeys[5], defaultColorTableName());
    pSection->addKeyValue(kKeys[6], defaultReversed());
    pSection->addKeyValue(kKeys[7], QStringLiteral("0"));
    QString strCalibration = QStringLiteral("counts");
    // Photo-only sequences stay on counts whatever the user prefers, and so does a session without
    // an active user.
    if (CHXPreference::getActiveUser() && !isPhotoOnlySequence())
        strCalibration = userCalibration();
    pSection->addKeyValue(kKeys[8], strCalibration);
    if (is3DSceneOnlySequence())
        pSection->addKeyValue(PLConstants::EMPTY_SEQUENCE_KEY, QStringLiteral("1"));
    const ESTATUS eStatus = m_oSequenceInfo.addSection(pSection);
    // The record owns the section once a lookup returns this very pointer. If adding failed, or
    // the lookup gives another section, this one is still owned here and must be freed. Deleting
    // it after a successful hand-over would leave the record with a dangling pointer.
    if (eStatus != HXS_NO_PROBLEM || m_oSequenceInfo[PLConstants::GRAPHCONTROLS_SECTION_KEY] != pSection)
        delete pSection;
    return eStatus;
}

// Makes sure the section exists, fills gaps with defaults, resets the range mode and lets the kind
// of sequence override some keys. The section is completed first because
// applyGraphControlSection() reads all nine keys without checking that they are present.
ESTATUS CHXSSequenceDataset::loadDefaultsFromGraphControlSection()
{
    if (!m_oSequenceInfo.isSectionPresent(PLConstants::GRAPHCONTROLS_SECTION_KEY)
        && addGraphControlsSection() != HXS_NO_PROBLEM)
        return HXS_SECTION_NOT_FOUND;
    CPLSection* pSection = m_oSequenceInfo[PLConstants::GRAPHCONTROLS_SECTION_KEY];
    if (!pSection)
        return HXS_SECTION_NOT_FOUND;

    addIfMissing(pSection, kKeys[0], QStringLiteral("100"));
    addIfMissing(pSection, kKeys[1], QStringLiteral("1.5"));
    // Every sequence opens with an automatic, individual colour scale.
    if (pSection->isKeyPresent(kKeys[2]))
        pSection->setValue(kKeys[2], QStringLiteral("autoEach"));
    else
        pSection->addKeyValue(kKeys[2], QStringLiteral("autoEach"));
    addIfMissing(pSection, kKeys[3], QStringLiteral("0"));
    addIfMissing(pSection, kKeys[4], QStringLiteral("100"));
    addIfMissing(pSection, kKeys[5], defaultColorTableName());
    addIfMissing(pSection, kKeys[6], defaultReversed());
    addIfMissing(pSection, kKeys[7], QStringLiteral("0"));

    // Unlike addIfMissing(), this replaces a stored value. The settings below need that, because
    // the general defaults already sit under keys 5 and 6 by now.
    auto setOrAdd = [pSection](const QString& strKey, const QString& strValue) {
        if (pSection->isKeyPresent(strKey))
            pSection->setValue(strKey, strValue);
        else
            pSection->addKeyValue(strKey, strValue);
    };
    // Preferences take over while the sequence info does not count as loaded; otherwise the stored
    // colour table, reversal and calibration are kept. A luminescent sequence that is not
    // fluorescent matches neither colour branch and keeps keys 5 and 6 as filled above.
    if (!isSequenceInfoLoaded()) {
        const SDefaultColorbar oColorbar = CHXPreference::getDefaultColorBar();
        if (isFluorescentSequence()) {
            const int nTable = oColorbar.m_nFluorTableType;
            setOrAdd(kKeys[5], nTable >= 0 && nTable < 11 ? HXSGlobalConstants::g_strColorTable[nTable]
                                                          : HXSGlobalConstants::g_strColorTable[1]);
            setOrAdd(kKeys[6], oColorbar.m_bFluorTableReverse ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (!isLuminescentSequence() && isXraySequence()) {
            // X-ray images without luminescent data use table entry 0, not reversed, regardless of
            // the user's colour bar preference.
            setOrAdd(kKeys[5], HXSGlobalConstants::g_strColorTable[0]);
            setOrAdd(kKeys[6], QStringLiteral("0"));
        }
        QString strCalibration;
        // The overview result is tested first, so its fixed calibration wins over the active
        // user's.
        if (isTransIllumOverviewResultSequence())
            strCalibration = PLConstants::strIntensityCalibrationValues[1];
        else if (CHXPreference::getActiveUser())
            strCalibration = userCalibration();
        else
            strCalibration = QStringLiteral("counts");
        setOrAdd(kKeys[8], strCalibration);
    } else {
        addIfMissing(pSection, kKeys[8], QStringLiteral("counts"));
    }
    // The mark is 1 for a sequence that holds just a 3D scene. For others an existing mark is
    // turned to 0 and an absent one stays absent.
    if (is3DSceneOnlySequence())
        setOrAdd(PLConstants::EMPTY_SEQUENCE_KEY, QStringLiteral("1"));
    else if (pSection->isKeyPresent(PLConstants::EMPTY_SEQUENCE_KEY))
        pSection->setValue(PLConstants::EMPTY_SEQUENCE_KEY, QStringLiteral("0"));

    return applyGraphControlSection(pSection);
}

// Works in two passes: the stored settings first, then the limits set by the kind of sequence. The
// second pass must come last, since it takes back enable flags and values that the first has set.
// When loadDefaultsFromGraphControlSection() calls this, the mode is autoEach, which gives
// automatic individual scaling and m_nRangeMode 0.
ESTATUS CHXSSequenceDataset::applyGraphControlSection(CPLSection* pSection)
{
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    // Numbers that do not read stay 0, as the record reader gives them.
    int nBrightness = 0;
    pSection->getValue(kKeys[0], &nBrightness);
    pAdjust->nBrightness = nBrightness;
    pAdjust->bBrightnessEnabled = true;
    float fGamma = 0.0f;
    pSection->getValue(kKeys[1], &fGamma);
    pAdjust->fContrast = fGamma;
    pAdjust->bContrastEnabled = true;

    const QString strMode = valueOf(pSection, kKeys[2]);
    auto is = [&strMode](const char* pszText) { return strMode.compare(QLatin1String(pszText), Qt::CaseInsensitive) == 0; };
    // One of the three scale flags ends up true and the other two false, with m_nRangeMode 0 for
    // automatic, 1 for full and 2 for manual.
    if (is("autoAll") || is("autoEach")) {
        pAdjust->bAutoScale = true;
        pAdjust->bFullScale = pAdjust->bManualScale = false;
        m_nRangeMode = 0;
        pAdjust->bIndividualScale = is("autoEach");
    } else if (is("fullAll") || is("fullEach")) {
        pAdjust->bFullScale = true;
        pAdjust->bAutoScale = pAdjust->bManualScale = false;
        m_nRangeMode = 1;
        pAdjust->bIndividualScale = is("fullEach");
    } else {
        // Any other text lands here, an empty one included; bIndividualScale then keeps its
        // earlier value.
        pAdjust->bManualScale = true;
        pAdjust->bAutoScale = pAdjust->bFullScale = false;
        m_nRangeMode = 2;
    }
    pAdjust->bScaleModeEnabled = true;
    // Manual scaling is offered unless the mode is an individual one: autoAll gives true, autoEach
    // gives false.
    pAdjust->bManualScaleEnabled = !(is("autoEach") || is("fullEach"));

    float fMin = 0.0f;
    float fMax = 0.0f;
    pSection->getValue(kKeys[3], &fMin);
    pSection->getValue(kKeys[4], &fMax);
    pAdjust->dScaleMin = fMin;
    pAdjust->dScaleMax = fMax;
    pAdjust->bMinEnabled = pAdjust->bMinSliderEnabled = true;
    pAdjust->bMaxEnabled = pAdjust->bMaxSliderEnabled = true;

    const int nTable = hxsequence::colorTableIndex(valueOf(pSection, kKeys[5]));
    // A negative index leaves both the colour table and its enable flag as they were.
    if (nTable >= 0) {
        pAdjust->nColorTable = nTable;
        pAdjust->bColorTableEnabled = true;
    }
    short nReversed = 0;
    short nLog = 0;
    pSection->getValue(kKeys[6], &nReversed);
    pSection->getValue(kKeys[7], &nLog);
    pAdjust->bReverse = nReversed != 0;
    pAdjust->bLogScale = nLog != 0;
    pAdjust->bReverseEnabled = pAdjust->bLogScaleEnabled = true;

    const int nUnit = hxsequence::calibrationUnit(valueOf(pSection, kKeys[8]));
    // A negative unit keeps the active unit, and bFloatData below then follows that kept unit.
    if (nUnit >= 0)
        m_eActiveUnit = static_cast<tag_edisplayunit>(nUnit);
    pAdjust->bFloatData = m_eActiveUnit != HXS_UNIT_COUNTS;
    pAdjust->bOpacityEnabled = true;

    // For photo-only sequences the colour scale controls are switched off and their values made
    // neutral: table 0, no reversal, no logarithmic scale, range 0 to 0. Brightness and contrast
    // stay usable.
    if (isPhotoOnlySequence()) {
        pAdjust->bScaleModeEnabled = false;
        pAdjust->bAutoScale = true;
        pAdjust->bFullScale = pAdjust->bManualScale = false;
        pAdjust->bBrightnessEnabled = pAdjust->bContrastEnabled = true;
        pAdjust->bOpacityEnabled = pAdjust->bColorTableEnabled = false;
        pAdjust->nColorTable = 0;
        pAdjust->bReverseEnabled = pAdjust->bLogScaleEnabled = false;
        pAdjust->bReverse = pAdjust->bLogScale = false;
        pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled = false;
        pAdjust->dScaleMin = pAdjust->dScaleMax = 0.0;
    } else if (isXrayOnlySequence()) {
        pAdjust->bOpacityEnabled = false;
    } else if (isLuminescentOnlySequence()) {
        // The scale mode, colour table, reversal and logarithmic setting of the first pass survive
        // here, while the range read from the section is dropped to 0.
        pAdjust->bBrightnessEnabled = pAdjust->bContrastEnabled = pAdjust->bOpacityEnabled = false;
        pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled = false;
        pAdjust->dScaleMin = pAdjust->dScaleMax = 0.0;
    }
    return HXS_NO_PROBLEM;
}

// Reverses applyGraphControlSection(). The section is not created here, so the load step has to
// come first; without a section nothing is written and an error is returned.
ESTATUS CHXSSequenceDataset::overwriteGraphControlsSection()
{
    CPLSection* pSection = m_oSequenceInfo[PLConstants::GRAPHCONTROLS_SECTION_KEY];
    if (!pSection)
        return HXS_OUT_OF_MEMORY;
    const SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    // The check guards the array access below: an index of 11 is saved as the name of entry 1.
    const int nTable = pAdjust->nColorTable >= 0 && pAdjust->nColorTable < 11 ? pAdjust->nColorTable : 1;
    // Position i must hold the value for kKeys[i]. Floating-point numbers get six decimals, so a
    // contrast of 1.5 is stored as 1.500000.
    const QString values[9] = {
        QString::asprintf("%d", pAdjust->nBrightness),
        QString::asprintf("%f", double(pAdjust->fContrast)),
        hxsequence::rangeModeText(pAdjust->bAutoScale, pAdjust->bFullScale, pAdjust->bManualScale, pAdjust->bIndividualScale),
        QString::asprintf("%f", double(float(pAdjust->dScaleMin))),
        QString::asprintf("%f", double(float(pAdjust->dScaleMax))),
        HXSGlobalConstants::g_strColorTable[nTable],
        QString::asprintf("%d", pAdjust->bReverse ? 1 : 0),
        QString::asprintf("%d", pAdjust->bLogScale ? 1 : 0),
        hxsequence::calibrationText(m_eActiveUnit)};
    static const char* const kDefaults[9] = {"100", "1.5", "autoAll", "0", "100", "Rainbow", "1", "0", "counts"};
    for (int i = 0; i < 9; ++i) {
        // The default just brings the key into being. The setValue() that follows replaces it, so
        // a key that was missing also ends with the current setting.
        if (!pSection->isKeyPresent(kKeys[i]))
            pSection->addKeyValue(kKeys[i], QString::fromLatin1(kDefaults[i]));
        pSection->setValue(kKeys[i], values[i]);
    }
    return HXS_NO_PROBLEM;
}
