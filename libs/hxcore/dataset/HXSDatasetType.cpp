// Dataset kind, imaging angle, "Graph Controls" section and initial display state; image access.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

using namespace hxdataset;

namespace {

const QString kCameraSection = PLConstants::CAMERAINFO_SECTION_KEY;
const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kGraph = PLConstants::GRAPHCONTROLS_SECTION_KEY;

// Digits of separate numbers run together: "620nm" gives "620", "ND3" gives "3", and a name
// without digits gives an empty text. checkAndUpdateDatasetType uses only the length of the
// result.
QString digitsOnly(const QString& strText)
{
    QString strDigits;
    for (const QChar ch : strText)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            strDigits += ch;
    return strDigits;
}

// Reads "centre, width," from a spectral band entry; false when either number is missing.
bool readBand(const QString& strEntry, double& dCentre, double& dWidth)
{
    // Parts after the second comma are ignored, so "560,20," gives centre 560 and width 20, while
    // "560" alone fails.
    const QStringList parts = strEntry.split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    bool ok1 = false, ok2 = false;
    // A part that is no number leaves 0 in its output, so the outputs may be used only when the
    // result is true.
    dCentre = parts.at(0).trimmed().toDouble(&ok1);
    dWidth = parts.at(1).trimmed().toDouble(&ok2);
    return ok1 && ok2;
}

// The luminescent image of the record is a fluorescence image. The subtype is compared ignoring
// case, as the dataset's kind is: instruments write "Fluorescent", the records this program makes
// for new images "fluorescent".
bool hasFluorescentSubtype(CPLClickInfo* pRecord)
{
    // A missing section or key comes back as the empty default, which does not match the tag, so
    // such a record counts as not fluorescent.
    return recordValue(pRecord, kLumin, PLConstants::IMAGE_SUBTYPE_KEY)
               .compare(PLConstants::FLUORESCENT_LUMINESCENT_TAG, Qt::CaseInsensitive)
           == 0;
}

} // namespace

CPLSection* CHXSDataset::luminSection()
{
    return m_oClickInfo[kLumin];
}

bool CHXSDataset::isActiveWindowOfThisDataset()
{
    return hxdataset::isActiveImageWindowOf(this);
}

// Derives the kind flags from the acquisition record in an order that matters: the image subtype
// first, then the filter names, then the transillumination spot, which decides whether the filter
// bands are compared at all.
int CHXSDataset::checkAndUpdateDatasetType()
{
    m_bFluorescent = false;
    m_bXray = false;
    m_bLuminescent = false;
    m_bAccumulatedResult = false;
    m_bImageMathResult = false;
    m_bSpecUnmixResult = false;
    m_bTransIllumination = false;
    m_bTransFluorescent = false;
    // Starts true and is cleared by a luminescent, photograph or X-ray section. The structure
    // section itself is not consulted.
    m_bStructureOnly = true;

    CPLSection* pLumin = luminSection();
    if (pLumin) {
        m_bStructureOnly = false;
        QString strSubtype;
        if (pLumin->isKeyPresent(PLConstants::IMAGE_SUBTYPE_KEY))
            pLumin->getValue(PLConstants::IMAGE_SUBTYPE_KEY, &strSubtype);
        // A missing subtype leaves the text empty and so counts as luminescent; a record with this
        // section gets exactly one of the two flags.
        if (strSubtype.compare(PLConstants::FLUORESCENT_LUMINESCENT_TAG, Qt::CaseInsensitive) == 0)
            m_bFluorescent = true;
        else
            m_bLuminescent = true;
        if (pLumin->isKeyPresent(PLConstants::IMAGEMATH_RESULT_KEY))
            m_bImageMathResult = true;
        if ((*pLumin)[PLConstants::KINETIC_OPERN_KEY].compare(PLConstants::ACCUM_KINETIC_OPERN, Qt::CaseInsensitive) == 0)
            m_bAccumulatedResult = true;
        if (pLumin->isKeyPresent(PLConstants::SPEC_UNMIX_SEQUENCE_KEY))
            m_bSpecUnmixResult = true;
    }
    if (m_oClickInfo.isSectionPresent(PLConstants::PHOTOGRAPH_IMAGE_SECTION))
        m_bStructureOnly = false;
    if (m_oClickInfo.isSectionPresent(PLConstants::XRAY_IMAGE_SECTION)) {
        m_bXray = true;
        m_bStructureOnly = false;
    }

    m_bMultiView = false;
    m_bKaltraOrvex = false;
    if (CPLSection* pCamera = m_oClickInfo[kCameraSection]) {
        const QString strConfig = (*pCamera)[QStringLiteral("System Configuration")];
        if (strConfig.contains(QLatin1String("MultiView"), Qt::CaseInsensitive)
            || strConfig.contains(QLatin1String("Kaltra-3D"), Qt::CaseInsensitive))
            m_bMultiView = true;
        // Only whether both texts parse as integers matters, not their values: driver number "0"
        // counts, while an empty or non-numeric text does not.
        bool okX = false, okY = false;
        (*pCamera)[QStringLiteral("Fluorescence X Motor Driver Number")].toInt(&okX);
        (*pCamera)[QStringLiteral("Fluorescence Y Motor Driver Number")].toInt(&okY);
        if (okX && okY)
            m_bKaltraOrvex = true;
    }

    const QString strEm = getEmissionFilter();
    const QString strEx = getExcitationFilter();
    if (m_bFluorescent && pLumin) {
        // Three digits in a filter name are enough, as in "620". For a fluorescent image either
        // filter can qualify, for a luminescent one only the emission filter.
        if (digitsOnly(strEm).size() > 2 || digitsOnly(strEx).size() > 2)
            m_bSpecUnmix = true;
    } else if (m_bLuminescent) {
        if (digitsOnly(strEm).size() > 2)
            m_bSpecUnmix = true;
    }

    if (pLumin && pLumin->isKeyPresent(QStringLiteral("FL x-spot")) && pLumin->isKeyPresent(QStringLiteral("FL y-spot"))) {
        QString strX = (*pLumin)[QStringLiteral("FL x-spot")];
        QString strY = (*pLumin)[QStringLiteral("FL y-spot")];
        // Several spots are listed with semicolons and only the first one is judged: "3;5" with
        // "2;4" is read as x 3 and y 2. The y text is cut only when the x text holds a semicolon.
        if (strX.contains(QLatin1Char(';'))) {
            m_bTransIllumOverview = true;
            strX = strX.section(QLatin1Char(';'), 0, 0);
            strY = strY.section(QLatin1Char(';'), 0, 0);
        }
        // A text that is no number reads as 0, so it fails this test just as a zero or negative
        // coordinate does.
        if (strX.toDouble() > 0.0 && strY.toDouble() > 0.0)
            m_bTransIllumination = true;
        // Provisional: the presence of both spot keys is enough here. The filter checks below can
        // still clear it, but only when there is a camera section and the spot passed the test
        // above.
        m_bTransFluorescent = true;
    }

    CPLSection* pCamera = m_oClickInfo[kCameraSection];
    if (pCamera && m_bTransIllumination && pLumin) {
        auto is = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
        if (is(strEm, "ND3") || is(strEm, "Open") || is(strEx, "Open")) {
            m_bTransFluorescent = true;
        } else {
            // Tries the filter name as it stands and then with "nm": for "620" first "Spectral
            // Imaging Filter 620", then "Spectral Imaging Filter 620nm". bFound is needed because
            // a missing entry and an empty one both return an empty text, yet lead to opposite
            // results below.
            auto entry = [pCamera](const QString& strPrefix, const QString& strFilter, bool& bFound) {
                QString strKey = strPrefix + strFilter;
                if (!pCamera->isKeyPresent(strKey))
                    strKey = strPrefix + strFilter + QStringLiteral("nm");
                bFound = pCamera->isKeyPresent(strKey);
                return bFound ? (*pCamera)[strKey] : QString();
            };
            bool bEmFound = false, bExFound = false;
            const QString strEmBand = entry(QStringLiteral("Spectral Imaging Filter "), strEm, bEmFound);
            const QString strExBand = entry(QStringLiteral("Spectral Imaging Excitation "), strEx, bExFound);
            // Each band runs from centre minus half its width to centre plus half its width, and
            // the facing edges must be more than 5 apart. Emission 620,20 starts at 610;
            // excitation 560,20 ends at 570, and 610 > 575 gives true. Excitation 600,20 ends at
            // 610, and 610 > 615 gives false. Comparing the centres first picks which edges face
            // each other.
            double emC = 0, emW = 0, exC = 0, exW = 0;
            // The missing-key test has to come before the empty-text test: a missing entry also
            // reads as empty and would otherwise clear the flag instead of setting it. Entries
            // that are present but unreadable count like missing ones.
            if (!bEmFound || !bExFound)
                m_bTransFluorescent = true;
            else if (strEmBand.isEmpty() || strExBand.isEmpty())
                m_bTransFluorescent = false;
            else if (!readBand(strEmBand, emC, emW) || !readBand(strExBand, exC, exW))
                m_bTransFluorescent = true;
            else if (exC > emC)
                m_bTransFluorescent = exC - exW / 2.0 > emC + emW / 2.0 + 5.0;
            else
                m_bTransFluorescent = emC - emW / 2.0 > exC + exW / 2.0 + 5.0;
        }
        // Runs last so that it overrides the cases above: emission "Open" with excitation "Empty"
        // first sets the flag and then loses it here.
        if (is(strEm, "Empty") || is(strEm, "Free") || is(strEx, "Empty") || is(strEx, "Free"))
            m_bTransFluorescent = false;
    }
    return 0;
}

// m_fImagingAngle changes only when an angle is found and otherwise keeps its former value, so
// m_bHasImagingAngle must be checked before the angle is used.
ESTATUS CHXSDataset::checkAndUpdateRotationAngle()
{
    m_bHasImagingAngle = false;
    static const QString kSections[4] = {kLumin, PLConstants::PHOTOGRAPH_IMAGE_SECTION,
                                         PLConstants::STRUCTURE_IMAGE_SECTION,
                                         QStringLiteral("General Acquisition Settings")};
    for (const QString& strSection : kSections) {
        CPLSection* pSection = m_oClickInfo[strSection];
        if (!pSection)
            continue;
        if (pSection->isKeyPresent(QStringLiteral("Imaging Angle"))) {
            m_bHasImagingAngle = true;
            // A text that is no number reads as 0.
            m_fImagingAngle = (*pSection)[QStringLiteral("Imaging Angle")].toFloat();
        }
        // The first section that exists ends the search, with or without the key: a luminescent
        // section without an angle hides one in the photograph section. HXS_ID_NOT_FOUND therefore
        // means that none of the four sections exists.
        return HXS_NO_PROBLEM;
    }
    return HXS_ID_NOT_FOUND;
}

// The analysed record wins as soon as it has the key. If its name is empty or unknown, the result
// is HXS_CLUT_NONE without a second look at the acquisition record; updateDatasetToolInfo takes
// that value as a request for the default table.
tag_ecolortable CHXSDataset::getInitialColorTable()
{
    QString strName;
    if (recordHasKey(&m_oAnalyzedClickInfo, kGraph, PLConstants::strGraphSectionKeys[2]))
        strName = recordValue(&m_oAnalyzedClickInfo, kGraph, PLConstants::strGraphSectionKeys[2]);
    else if (recordHasKey(&m_oClickInfo, kGraph, PLConstants::strGraphSectionKeys[2]))
        strName = recordValue(&m_oClickInfo, kGraph, PLConstants::strGraphSectionKeys[2]);
    // The position of a name in g_strColorTable is used as the enum value, so the table and
    // tag_ecolortable must keep the same order, and the bound must follow the table's length.
    for (int i = 0; i < 11; ++i)
        if (!strName.isEmpty() && strName.compare(HXSGlobalConstants::g_strColorTable[i], Qt::CaseInsensitive) == 0)
            return static_cast<tag_ecolortable>(i);
    return HXS_CLUT_NONE;
}

tag_eimagetype CHXSDataset::getInitialImage()
{
    QString strOverlay = recordValue(&m_oClickInfo, kGraph, PLConstants::strGraphSectionKeys[0]);
    // "Blend" is accepted as another name for the overlay, since the comparison below looks for
    // "Overlay".
    if (strOverlay.compare(QLatin1String("Blend"), Qt::CaseInsensitive) == 0)
        strOverlay = QStringLiteral("Overlay");
    for (int t = 0; t < 17; ++t) {
        if (strOverlay.compare(HXSGlobalConstants::g_strImages[t], Qt::CaseInsensitive) == 0) {
            // A known name whose image is not present ends the search and falls back to the
            // luminescent type. That fallback is returned without a presence check.
            if (m_pImageList->isPresent(static_cast<tag_eimagetype>(t)))
                return static_cast<tag_eimagetype>(t);
            break;
        }
    }
    return HXS_IMAGE_LUMINESCENT;
}

// Builds one section from the images present and the defaults, then gives each target record its
// own copy. Without any of the four images it returns HXS_DATASET_FILES_MISSING before either
// record is touched.
ESTATUS CHXSDataset::addGraphControlSection(bool bToAnalysed, bool bAnalysedOnly)
{
    const bool bLumin = m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true);
    const bool bPhoto = m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true);
    const bool bStructure = m_pImageList->isPresent(HXS_IMAGE_STRUCTURE, true);
    const bool bXray = m_pImageList->isPresent(HXS_IMAGE_XRAY, true);
    // A luminescent image combined with a photograph gives "Overlay", even if an X-ray image is
    // there too; combined with an X-ray image alone it gives "X-Ray".
    QString strOverlay;
    if (bLumin)
        strOverlay = bPhoto ? QStringLiteral("Overlay") : (bXray ? QStringLiteral("X-Ray") : QStringLiteral("Luminescent"));
    else if (bPhoto)
        strOverlay = QStringLiteral("Photograph");
    else if (bXray)
        strOverlay = QStringLiteral("X-Ray");
    else if (bStructure)
        strOverlay = QStringLiteral("Structure");
    else
        return HXS_DATASET_FILES_MISSING;

    // Entries pair by position with strGraphSectionKeys. The first is null because strOverlay
    // takes its place, so the loop must not convert index 0.
    static const char* const kDefaults[17] = {nullptr, "1", "Rainbow", "0", "counts", "1", "100", "1.5", "0.5",
                                              "0", "1", "1", "1", "-1", "-1", "-1", "-1"};
    // Without a luminescent image only the first ten keys are written, up to the opacity and the
    // one after it.
    const int nKeys = bLumin ? 17 : 10;
    CPLSection oSection(kGraph, PLConstants::GRAPHCONTROLS_SECTION_VALUE);
    for (int i = 0; i < nKeys; ++i)
        oSection.addKeyValue(PLConstants::strGraphSectionKeys[i], i == 0 ? strOverlay : QString::fromLatin1(kDefaults[i]));
    // A fluorescent image opens in the user's fluorescent colour table: a new section that named
    // the luminescent default would pass for a palette saved with the dataset and show it instead.
    if (hasFluorescentSubtype(&m_oClickInfo)) {
        const SDefaultColorbar colorbar = CHXPreference::getDefaultColorBar();
        // The preference is used as an index into the colour table names, so a value outside 0 to
        // 10 is skipped and "Rainbow" stays. The reverse flag is taken from the preferences either
        // way.
        if (colorbar.m_nFluorTableType >= 0 && colorbar.m_nFluorTableType < 11)
            oSection.addKeyValue(PLConstants::strGraphSectionKeys[2],
                                 HXSGlobalConstants::g_strColorTable[colorbar.m_nFluorTableType]);
        oSection.addKeyValue(PLConstants::strGraphSectionKeys[1],
                             colorbar.m_bFluorTableReverse ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // bAnalysedOnly implies the analysed record whatever bToAnalysed says. A section already saved
    // there is kept and is not an error, but a failed add returns before the acquisition record is
    // changed.
    if ((bToAnalysed || bAnalysedOnly) && !m_oAnalyzedClickInfo.isSectionPresent(kGraph)) {
        const ESTATUS eStatus = addSectionCopy(&m_oAnalyzedClickInfo, &oSection, kGraph);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }
    if (bAnalysedOnly)
        return HXS_NO_PROBLEM;
    return addSectionCopy(&m_oClickInfo, &oSection, kGraph);
}

// Weighs only the luminescent and photographic images, unlike addGraphControlSection: a dataset
// with just an X-ray image gets HXS_DATASET_FILES_MISSING and the section stays unchanged.
ESTATUS CHXSDataset::addOverlayKey(CPLSection* pGraphSection)
{
    if (!pGraphSection)
        return HXS_INVALID_POINTER;
    QString strValue;
    if (m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true))
        strValue = m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true) ? QStringLiteral("Overlay")
                                                                         : QStringLiteral("Luminescent");
    else if (m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true))
        strValue = QStringLiteral("Photograph");
    else
        return HXS_DATASET_FILES_MISSING;
    return pGraphSection->addKeyValue(PLConstants::strGraphSectionKeys[0], strValue);
}

// Fills the shared image adjustment from the saved graph controls and the user's preferences. The
// override preference replaces only the colour table and its reversal; log scale, brightness,
// contrast and opacity still come from the records.
int CHXSDataset::updateDatasetToolInfo()
{
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    const bool bOverride = CHXPreference::isOverrideLoadTimeColorSettings();
    // HXS_CLUT_NONE stands for "not chosen yet", so an override and a dataset without a usable
    // saved name both reach the default choice below.
    m_eColorTable = HXS_CLUT_NONE;
    if (!bOverride)
        m_eColorTable = getInitialColorTable();
    const bool bFluorescentSubtype = hasFluorescentSubtype(&m_oClickInfo);
    const SDefaultColorbar colorbar = CHXPreference::getDefaultColorBar();
    if (m_eColorTable == HXS_CLUT_NONE) {
        const tag_eimagetype t = getInitialImage();
        bool bXrayShown = t == HXS_IMAGE_XRAY;
        if (t == HXS_IMAGE_OVERLAY) {
            // For an overlay the foreground image decides. An image that is missing or of another
            // class makes the cast null and counts as not X-ray.
            auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(getCoreImage(HXS_IMAGE_OVERLAY));
            bXrayShown = pOverlay && pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY;
        }
        // The fluorescent subtype is tested first, so a fluorescent record keeps the fluorescent
        // table even when an X-ray image is shown.
        if (bFluorescentSubtype)
            m_eColorTable = static_cast<tag_ecolortable>(colorbar.m_nFluorTableType);
        else if (bXrayShown)
            m_eColorTable = HXS_CLUT_GRAYS;
        else
            m_eColorTable = static_cast<tag_ecolortable>(colorbar.m_nLuminTableType);
    }
    // A graph control saved with the analysed record wins over the acquisition record's.
    CPLSection* pAnalysedGraph = m_oAnalyzedClickInfo[kGraph];
    CPLSection* pGraph = m_oClickInfo[kGraph];
    // The choice is made key by key: if the analysed section holds only the brightness, the other
    // values still come from the acquisition record. The result can be null or lack the key, so
    // callers check it.
    auto graphSectionFor = [&](const QString& strKey) -> CPLSection* {
        if (pAnalysedGraph && pAnalysedGraph->isKeyPresent(strKey))
            return pAnalysedGraph;
        return pGraph;
    };
    // Reversed is the state when neither record has graph controls, matching the "1" that
    // addGraphControlSection writes by default for this key.
    int nReversed = 1;
    if (pGraph || pAnalysedGraph) {
        CPLSection* pSection = graphSectionFor(PLConstants::strGraphSectionKeys[1]);
        nReversed = pSection ? (*pSection)[PLConstants::strGraphSectionKeys[1]].toInt() : 0;
    }
    // The override discards the saved reversal: the preference for the image's subtype applies
    // when there is a luminescent section, and without one the table is not reversed.
    if (bOverride) {
        if (m_oClickInfo.isSectionPresent(kLumin))
            nReversed = (bFluorescentSubtype ? colorbar.m_bFluorTableReverse : colorbar.m_bLuminTableReverse) ? 1 : 0;
        else
            nReversed = 0;
    }
    pAdjust->bReverse = nReversed != 0;
    pAdjust->nColorTable = m_eColorTable;
    if (pGraph || pAnalysedGraph) {
        auto intOr = [&](const QString& strKey, int nDefault) {
            CPLSection* pSection = graphSectionFor(strKey);
            if (!pSection || !pSection->isKeyPresent(strKey))
                return nDefault;
            return (*pSection)[strKey].toInt(); // a text that is no integer reads 0
        };
        pAdjust->bLogScale = intOr(PLConstants::strGraphSectionKeys[3], 0) != 0;
        pAdjust->nBrightness = intOr(PLConstants::strGraphSectionKeys[6], 100);
        // Read as a float outside intOr, because toInt would turn a text such as "1.5" into 0.
        CPLSection* pGamma = graphSectionFor(PLConstants::strGraphSectionKeys[7]);
        pAdjust->fContrast = pGamma && pGamma->isKeyPresent(PLConstants::strGraphSectionKeys[7])
                                 ? (*pGamma)[PLConstants::strGraphSectionKeys[7]].toFloat()
                                 : 1.5f;
        pAdjust->nOpacity = intOr(PLConstants::strGraphSectionKeys[8], 100);
    } else {
        // These repeat the defaults used above for missing keys, so a change to one set belongs in
        // the other as well.
        pAdjust->bLogScale = false;
        pAdjust->nBrightness = 100;
        pAdjust->fContrast = 1.5f;
        pAdjust->nOpacity = 100;
    }
    return pAdjust->nOpacity;
}

// The table is held in three places, the dataset, the tool info and the image list, and they are
// updated together so that the tools and the displayed image agree.
void CHXSDataset::setColorTable(tag_ecolortable eColorTable)
{
    m_eColorTable = eColorTable;
    m_oToolInfo.getImageAdjust()->nColorTable = eColorTable;
    m_pImageList->setColorTable(eColorTable, m_eActiveImage);
    // The signal passes the same structure that was updated above, so it must come after that
    // update. A dataset whose window is not active changes its own state without notifying the
    // tools.
    if (isActiveWindowOfThisDataset())
        emit updateImgAdjustTools(m_oToolInfo.getImageAdjust());
}

void CHXSDataset::onChangeCTReverse(bool bReverse)
{
    // Without the active image the request is ignored. The current blend fraction goes along with
    // the reversal.
    if (m_pImageList->isPresent(m_eActiveImage))
        m_pImageList->setCLUTReversed(bReverse, m_fBlendFraction, m_eActiveImage);
}

CHXSImageDetails* CHXSDataset::getImage(tag_eimagetype eType)
{
    return m_pImageList->getImage(eType);
}

CHXSImageDetails* CHXSDataset::getActiveImageDetails()
{
    return m_pImageList->getImage(m_eActiveImage);
}

// Returns null both when the type has no details and when getImage gives none, so callers such as
// updateDatasetToolInfo must test the result.
CILImage* CHXSDataset::getCoreImage(tag_eimagetype eType)
{
    CHXSImageDetails* pDetails = m_pImageList->getImage(eType);
    return pDetails ? pDetails->getImage() : nullptr;
}

void CHXSDataset::setCoreImage(tag_eimagetype eType, CILImage* pImage)
{
    if (pImage)
        pImage->getPalette();
    // When eType has no details, pImage is neither stored nor freed here and stays with the
    // caller. A null pImage is still passed on to the details.
    if (CHXSImageDetails* pDetails = m_pImageList->getImage(eType))
        pDetails->setImage(eType, pImage);
}

// Any two of the photograph, luminescent and X-ray images are enough; the third may be missing.
bool CHXSDataset::allImagesPresent()
{
    const bool bPhoto = m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC);
    const bool bLumin = m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT);
    const bool bXray = m_pImageList->isPresent(HXS_IMAGE_XRAY);
    return (bPhoto && bLumin) || (bXray && bLumin) || (bXray && bPhoto);
}

// Looks at the luminescent image alone: a dataset with just a photograph returns true.
bool CHXSDataset::getAbsentImage()
{
    return !m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT);
}

// The structure, reference and photograph images must each have both a record section and a
// presence in the image list; one without the other is not enough.
bool CHXSDataset::isSLADataset()
{
    return m_oClickInfo.isSectionPresent(PLConstants::STRUCTURE_IMAGE_SECTION)
           && m_oClickInfo.isSectionPresent(imageSection(HXS_IMAGE_REFERENCE))
           && m_oClickInfo.isSectionPresent(PLConstants::PHOTOGRAPH_IMAGE_SECTION)
           && m_pImageList->isPresent(HXS_IMAGE_STRUCTURE, true) && m_pImageList->isPresent(HXS_IMAGE_REFERENCE, true)
           && m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true);
}

bool CHXSDataset::isPhotoOnlyDataset()
{
    // Within a sequence the sequence's answer stands. Otherwise the active image decides, not the
    // images present, so the result can change when another image is made active.
    if (m_pSequenceDataset)
        return m_pSequenceDataset->isPhotoOnlySequence();
    return m_eActiveImage == HXS_IMAGE_PHOTOGRAPHIC;
}
