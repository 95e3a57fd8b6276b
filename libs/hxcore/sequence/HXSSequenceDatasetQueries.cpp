// Questions asked of a whole sequence through its members' acquisition records: filter
// wavelengths, applicable display units, the radio-isotope probe and its decay factors, and the
// distinct trans-illumination positions.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/sequence/HXSSequenceTextRules.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <QMap>

namespace {

const QString& luminSection()
{
    return HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT];
}

/// The value of a key of the member's "luminescent image" section; false when either is missing.
bool luminValue(CHXSDataset* pDataset, const QString& strKey, QString& strValue)
{
    // The member and its click info are dereferenced untested, so callers skip null members first.
    // strValue is left alone when the section or key is missing, which lets a caller keep its own
    // default.
    CPLSection* pSection = (*pDataset->getClickInfo())[luminSection()];
    if (!pSection || !pSection->isKeyPresent(strKey))
        return false;
    pSection->getValue(strKey, &strValue);
    return true;
}

} // namespace

// Builds one text per member that yields a wavelength, in member order; the others are left out,
// so the result can be shorter than the member list. plstClickNumbers is appended to, not cleared,
// and grows in step with the texts: if it starts empty, entry i of both lists belongs to the same
// member.
QStringList CHXSSequenceDataset::getWavelengths(bool bWithUnit, bool bIncludeOpen, QStringList* plstClickNumbers)
{
    QStringList lstTexts;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        QString strFilter;
        // "Emission filter" is consulted only when the "Filter" key is absent. A "Filter" that is
        // present but gives no wavelength text drops the member.
        if (!luminValue(pDataset, QStringLiteral("Filter"), strFilter)
            && !luminValue(pDataset, QStringLiteral("Emission filter"), strFilter))
            continue;
        const QString strText = hxsequence::wavelengthText(strFilter, bWithUnit, bIncludeOpen);
        if (strText.isEmpty())
            continue;
        lstTexts.append(strText);
        // The out list is optional here: without it only the texts are wanted.
        if (plstClickNumbers)
            plstClickNumbers->append(pDataset->getClickNumber());
    }
    return lstTexts;
}

// Chooses how many leading entries of g_strDisplayUnit apply to the sequence, so the result
// depends on the order of that table. Flags are first gathered over the members, then the last
// member's exposure can reduce the answer to counts alone.
QStringList CHXSSequenceDataset::getApplicableConvUnits()
{
    if (m_lstDatasets.isEmpty())
        return {};
    // Starts true and is cleared by a single member that is not fluorescent or lacks its reference
    // image; the two flags below work the other way round and are set by a single member.
    bool bAllFluorescentWithReference = true;
    bool bLuminescentImage = false;
    bool bRadiantEfficiency = false;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        if (!pDataset->isFluorescentDataset() || !pDataset->isFLRefImagePresent())
            bAllFluorescentWithReference = false;
        if (pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT) || pDataset->getCoreImage(static_cast<tag_eimagetype>(17)))
            bLuminescentImage = true;
        if (pDataset->getApplicableConvUnits().contains(HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_RADIANT_EFFICIENCY]))
            bRadiantEfficiency = true;
    }
    int nUnits = 1;
    // The widest case is tested first. A fluorescent sequence in which one member lacks its
    // reference image falls to the second branch and gets three units if some member offers
    // radiant efficiency, otherwise two.
    if (bAllFluorescentWithReference)
        nUnits = 4;
    else if (isFluorescentSequence())
        nUnits = bRadiantEfficiency ? 3 : 2;
    else if (bLuminescentImage)
        nUnits = 2;

    // Calling last() relies on the early return for an empty list. Only this member's exposure is
    // examined.
    if (CHXSDataset* pLast = m_lstDatasets.last()) {
        QString strExposure;
        if (pLast->getClickInfo()->isSectionPresent(luminSection())) {
            // A missing exposure key is treated as zero, and text that is not a number also
            // converts to 0.0, so both lead to counts only.
            if (!luminValue(pLast, QStringLiteral("Luminescent Exposure (Seconds)"), strExposure))
                strExposure = QStringLiteral("0.0");
            if (strExposure.trimmed().toDouble() == 0.0)
                return {HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_COUNTS]};
        }
    }
    QStringList lstUnits;
    for (int i = 0; i < nUnits; ++i)
        lstUnits.append(HXSGlobalConstants::g_strDisplayUnit[i]);
    // Index 3 exists only when four units were chosen, hence the test on nUnits.
    if (nUnits == 4 && isTransFluorescentSequence())
        lstUnits[3] = QStringLiteral("NTF Efficiency");
    return lstUnits;
}

// The first member that has the luminescent section decides the answer, and later members are not
// consulted. strIsotope is written only when the result is true.
bool CHXSSequenceDataset::isCherenkovIsotopeInData(QString& strIsotope)
{
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset || !pDataset->getClickInfo()->isSectionPresent(luminSection()))
            continue;
        QString strProbe;
        if (!luminValue(pDataset, QStringLiteral("Probe"), strProbe))
            return false;
        // The probe text is a comma-separated list, and the first entry holding "RAD-" wins. For
        // example "A,RAD-X" is split into "A" and "RAD-X" and gives "X".
        const QStringList entries = strProbe.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& strEntry : entries) {
            if (strEntry.contains(QLatin1String("RAD-"))) {
                strIsotope = QString(strEntry).remove(QStringLiteral("RAD-"));
                return true;
            }
        }
        return false;
    }
    return false;
}

// Collects one acquisition time per click number and leaves the arithmetic to
// hxsequence::decayCorrectionFactors, whose result is returned. The factors come out in the order
// of vecClickNumbers.
bool CHXSSequenceDataset::calculateDecayCorrectFactor_CherenkovData(QVector<QString> vecClickNumbers, double dHalfLife,
                                                                    QVector<double>& vecFactors)
{
    QVector<QString> vecTimes;
    vecTimes.reserve(vecClickNumbers.size());
    for (const QString& strClick : qAsConst(vecClickNumbers)) {
        QString strTime;
        if (CHXSDataset* pDataset = getDataset(strClick))
            if (CHXSImageDetails* pImage = pDataset->getImage(HXS_IMAGE_LUMINESCENT))
                if (CPLSection* pSection = pImage->getImageInfoForType(HXS_IMAGE_LUMINESCENT))
                    if (pSection->isKeyPresent(QStringLiteral("Acquisition Seconds")))
                        pSection->getValue(QStringLiteral("Acquisition Seconds"), &strTime);
        // Appended even when the dataset, image, section or key was not found: the empty text
        // keeps the times aligned with the click numbers, and the decay rule fills it from a
        // neighbouring click.
        vecTimes.append(strTime);
    }
    return hxsequence::decayCorrectionFactors(vecTimes, dHalfLife, vecFactors);
}

// Tells whether at least one combination of emission and excitation filter was measured at four or
// more different spot positions. Positions are pooled over the members sharing that combination,
// so the spots may be spread over several clicks.
bool CHXSSequenceDataset::isValidDistinctTransilluminationCounts()
{
    QMap<QString, QStringList> mapPositions;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        QString strX, strY, strEm, strEx;
        if (!luminValue(pDataset, QStringLiteral("FL x-spot"), strX) || !luminValue(pDataset, QStringLiteral("FL y-spot"), strY)
            || !luminValue(pDataset, QStringLiteral("Emission filter"), strEm)
            || !luminValue(pDataset, QStringLiteral("Excitation filter"), strEx))
            continue;
        const QStringList xs = hxsequence::splitSpotEntries(strX);
        const QStringList ys = hxsequence::splitSpotEntries(strY);
        // Entry i of the x list pairs with entry i of the y list, so a member whose lists differ
        // in length contributes nothing.
        if (xs.isEmpty() || xs.size() != ys.size())
            continue;
        // operator[] creates an empty list for a new filter pair. The reference stays usable
        // because nothing else is inserted into the map while the spots are added.
        QStringList& lstPositions = mapPositions[QStringLiteral("%1%2").arg(strEm, strEx)];
        for (int i = 0; i < xs.size(); ++i) {
            const QString strPosition = QStringLiteral("%1%2").arg(xs.at(i), ys.at(i));
            if (!lstPositions.contains(strPosition))
                lstPositions.append(strPosition);
        }
    }
    // Pairs are judged separately: three positions under one pair and three under another still
    // give false.
    for (const QStringList& lstPositions : qAsConst(mapPositions))
        if (lstPositions.size() > 3)
            return true;
    return false;
}
