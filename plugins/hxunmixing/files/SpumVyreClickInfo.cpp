// The acquisition record of an unmixed component image, derived from the record of the source
// image: the click number with its spot suffix, the identification keys, the note edits, the
// rescaled spot positions and the display keys.

#include "engine/CHXSSpumVyre.h"

#include "files/SpumVyreNote.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

namespace {

// These two keys identify the source click within its sequence. They are left out of the copied
// ClickNumber section and stripped from both image notes, so the derived record does not carry
// them over from those places.
const QString kSequenceID = QStringLiteral("Sequence ID");
const QString kClickIndex = QStringLiteral("ClickNumber Index");

// Record values are text, so booleans are written as "1" or "0".
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Flattens a section into key and value pairs in the section's own order. A null section gives an
// empty list, which lets the caller loop over an absent source section without a separate check.
QList<QPair<QString, QString>> pairsOf(CPLSection* pSection)
{
    QList<QPair<QString, QString>> lstPairs;
    if (!pSection)
        return lstPairs;
    QStringList lstKeys;
    QStringList lstValues;
    pSection->getKeyList(&lstKeys);
    pSection->getValueList(&lstValues);
    // Pairs are matched by position, so the walk stops at the shorter list: five keys with four
    // values yield four pairs.
    for (int i = 0; i < lstKeys.size() && i < lstValues.size(); ++i)
        lstPairs.append({lstKeys.at(i), lstValues.at(i)});
    return lstPairs;
}

} // namespace

// Fills pRecord section by section from the source's two records. strClickNumber is both input and
// output: the spot suffix for nSet is appended to the caller's text, so calling twice with the
// same string appends twice. False means a null argument and leaves everything untouched; true
// does not promise that each section was added, since absent or duplicate ones are skipped.
bool CHXSSpumVyre::createClickInfo(CPLClickInfo* pRecord, CHXSDataset* pSource, CILImage* pImage, int nComponent,
                                   int nSet, QString& strClickNumber, bool bSequence)
{
    if (!pRecord || !pSource || !pImage)
        return false;
    CPLClickInfo* pAcquisition = pSource->getClickInfo();
    CPLClickInfo* pAnalyzed = pSource->getAnalyzedClickInfo();
    // The cast drops any fraction. This whole number is what the section, the note and the spot
    // ratio use.
    const int nComponentBinning = static_cast<int>(pImage->binningFactor());
    struct Title {
        QString strTitle;
        CPLClickInfo* pFrom;
    };
    // Sections are added to the record in this order, each read from the record paired with its
    // title. The titles also select the branch in the loop below, so a changed spelling here must
    // be changed there too.
    const QList<Title> lstTitles = {{QStringLiteral("ClickNumber"), pAcquisition},
                                    {QStringLiteral("User Input"), pAnalyzed},
                                    {QStringLiteral("Analysis User Input"), pAnalyzed},
                                    {QStringLiteral("luminescent image"), pAcquisition},
                                    {QStringLiteral("User Label Name Set"), pAnalyzed},
                                    {QStringLiteral("photographic image"), pAcquisition},
                                    {QStringLiteral("Graph Controls"), pAnalyzed}};
    QString strSourceClick;
    pAcquisition->getClickNumber(&strSourceClick);
    for (const Title& oTitle : lstTitles) {
        CPLSection* pFrom = (*oTitle.pFrom)[oTitle.strTitle];
        auto* pSection = new CPLSection();
        // The key is set only when the source has the section. An empty key is the mark that makes
        // the end of the loop discard the new section.
        if (pFrom)
            pSection->setSectionKey(oTitle.strTitle);
        const QList<QPair<QString, QString>> lstPairs = pairsOf(pFrom);
        if (oTitle.strTitle == QLatin1String("ClickNumber")) {
            // This runs even when the source has no ClickNumber section, so the caller gets the
            // suffixed number in either case.
            strClickNumber += hxunmix::spotSuffix(nSet);
            pSection->setSectionName(strClickNumber);
            for (const auto& oPair : lstPairs)
                if (oPair.first.compare(kSequenceID, Qt::CaseInsensitive) != 0
                    && oPair.first.compare(kClickIndex, Qt::CaseInsensitive) != 0)
                    pSection->addKeyValue(oPair.first, oPair.second);
            pSection->addKeyValue(QStringLiteral("Helvix Version"),
                                  CHXPreference::getAppVersion() + QStringLiteral("(") + QStringLiteral(__DATE__) + QStringLiteral(")"));
            pSection->addKeyValue(QStringLiteral("Folder On Disk"), QString());
        } else {
            if (pFrom) {
                QString strName;
                pFrom->getSectionName(&strName, false);
                // Only a null name is skipped; a name that is empty but not null is still copied.
                if (!strName.isNull())
                    pSection->setSectionName(strName);
            }
            if (oTitle.strTitle == QLatin1String("luminescent image")) {
                // Read before the pairs are walked, because the spot positions need the source
                // binning. It stays zero when the section is absent, which turns rescaling off.
                int nSourceBinning = 0;
                if (pFrom)
                    pFrom->getValue(QStringLiteral("Binning Factor"), &nSourceBinning);
                QString strDate;
                bool bBlock = false;
                // Captures by reference, so the date written is the one held by strDate at the
                // moment of the call, not at this definition.
                auto addBlock = [&]() {
                    pSection->addKeyValue(QStringLiteral("Acquisition Date"), strDate);
                    pSection->addKeyValue(QStringLiteral("Saturated"), QStringLiteral("0"));
                    pSection->addKeyValue(QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                    pSection->addKeyValue(QStringLiteral("Background Corrected"), flag(pSource->isLuminBackgroundSubtracted()));
                    pSection->addKeyValue(QStringLiteral("Flat Field Corrected"), flag(pSource->isLuminFlatFieldCorrected()));
                    pSection->addKeyValue(QString::fromLatin1(HXSGlobalConstants::g_strFLBkCorrected_key),
                                          flag(pSource->isLuminFLBkgSubtracted()));
                    if (bSequence)
                        pSection->addKeyValue(QStringLiteral("Spectral Unmix Seq Dataset"), m_strSequenceID);
                    pSection->addKeyValue(QStringLiteral("Unmixed Concentration"), QString::number(nComponent));
                };
                for (const auto& oPair : lstPairs) {
                    // A working copy: the note helpers edit it in place through the pointer, and
                    // the source pairs stay as they were.
                    QString strValue = oPair.second;
                    if (oPair.first.compare(QLatin1String("Acquisition Date"), Qt::CaseInsensitive) == 0)
                        strDate = strValue;
                    if (oPair.first.compare(QLatin1String("Igor Wave Note"), Qt::CaseInsensitive) == 0) {
                        // Puts the correction keys into the section just ahead of the note. The
                        // date in them is the last one met so far in the walk, so the order of the
                        // source pairs matters.
                        addBlock();
                        hxunmix::removeKeyValPairFrmIWN(&strValue, kSequenceID);
                        hxunmix::removeKeyValPairFrmIWN(&strValue, kClickIndex);
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Folder On Disk"), QString());
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Saturated"), QStringLiteral("0"));
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Background Corrected"),
                                                    flag(pSource->isLuminBackgroundSubtracted()));
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Flat Field Corrected"),
                                                    flag(pSource->isLuminFlatFieldCorrected()));
                        if (bSequence)
                            hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Spectral Unmix Seq Dataset"), strSourceClick);
                        hxunmix::replaceKeyValInIWN(&strValue, QStringLiteral("Binning Factor"),
                                                    QString::asprintf("%d", nComponentBinning));
                        bBlock = true;
                    } else if ((oPair.first.compare(QLatin1String("FL x-spot"), Qt::CaseInsensitive) == 0
                                || oPair.first.compare(QLatin1String("FL y-spot"), Qt::CaseInsensitive) == 0)
                               && nSourceBinning > 0 && nSourceBinning != nComponentBinning && nComponentBinning > 0) {
                        // The ratio is source over component: binning 4 to binning 8 gives 0.5.
                        // Without the float casts, integer division would make that 0.
                        strValue = hxunmix::rescaleSpotValue(
                            strValue, static_cast<float>(nSourceBinning) / static_cast<float>(nComponentBinning));
                    }
                    pSection->addKeyValue(oPair.first, strValue);
                }
                // With no note among the pairs, the correction keys go at the end of the section
                // instead, so they are present either way.
                if (!bBlock)
                    addBlock();
                // Set after the loop because the loop has copied the source's own binning value
                // along with the other pairs.
                pSection->setValue(QStringLiteral("Binning Factor"), nComponentBinning);
            } else if (oTitle.strTitle == QLatin1String("photographic image")) {
                QString strDate;
                for (const auto& oPair : lstPairs) {
                    QString strValue = oPair.second;
                    if (oPair.first.compare(QLatin1String("Acquisition Date"), Qt::CaseInsensitive) == 0)
                        strDate = strValue;
                    // Unlike the luminescent branch, there is no fallback here: without a note the
                    // pairs are copied unchanged and no correction keys are added.
                    if (oPair.first.compare(QLatin1String("Igor Wave Note"), Qt::CaseInsensitive) == 0) {
                        pSection->addKeyValue(QStringLiteral("Acquisition Date"), strDate);
                        pSection->addKeyValue(QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                        pSection->addKeyValue(QStringLiteral("isRotated"), QStringLiteral("0"));
                        hxunmix::removeKeyValPairFrmIWN(&strValue, kSequenceID);
                        hxunmix::removeKeyValPairFrmIWN(&strValue, kClickIndex);
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("Folder On Disk"), QString());
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                        hxunmix::addKeyValPairToIWN(&strValue, QStringLiteral("isRotated"), QStringLiteral("0"));
                    }
                    pSection->addKeyValue(oPair.first, strValue);
                }
            } else {
                // The analyzed sections are copied pair for pair; only Graph Controls gets
                // additional keys, which describe how this component is displayed.
                for (const auto& oPair : lstPairs)
                    pSection->addKeyValue(oPair.first, oPair.second);
                if (oTitle.strTitle == QLatin1String("Graph Controls")) {
                    // Must stay ahead of the two reads below, which take the display range from
                    // the image.
                    pImage->RefreshImageStats();
                    const double dMin = static_cast<double>(pImage->getMin());
                    const double dMax = static_cast<double>(pImage->getMax());
                    // Keeps the table index within 0 to 10, so a stored 14 picks entry 10 and -1
                    // picks entry 0.
                    const int nTable = std::clamp(m_nColorTable, 0, 10);
                    pSection->addKeyValue(QStringLiteral("Intensity Calibration"), QStringLiteral("Counts"));
                    pSection->addKeyValue(QStringLiteral("Reversed"), flag(m_bReverse));
                    pSection->addKeyValue(QStringLiteral("Color Table"), HXSGlobalConstants::g_strColorTable[nTable]);
                    pSection->addKeyValue(QStringLiteral("ColorTableIsLog"), flag(m_bLogScale));
                    pSection->addKeyValue(QStringLiteral("Alpha Blend"), QString::number(m_nOverlayLevel));
                    // Both min and max pairs start from the same two numbers, and "%lf" and "%f"
                    // print alike: 12.5 becomes "12.500000" in the plain and the raw key.
                    pSection->addKeyValue(QStringLiteral("Color Table Min"), QString::asprintf("%lf", dMin));
                    pSection->addKeyValue(QStringLiteral("Color Table Max"), QString::asprintf("%lf", dMax));
                    pSection->addKeyValue(QStringLiteral("Raw Color Table Min"), QString::asprintf("%f", dMin));
                    pSection->addKeyValue(QStringLiteral("Raw Color Table Max"), QString::asprintf("%f", dMax));
                    pSection->addKeyValue(QStringLiteral("Brightness"), QString::asprintf("%d", pSource->getToolInfo()->getImageAdjust()->nBrightness));
                    pSection->addKeyValue(QStringLiteral("Gamma"), QString::asprintf("%f", static_cast<double>(pSource->getToolInfo()->getImageAdjust()->fContrast)));
                }
            }
        }
        QString strKey;
        pSection->getSectionKey(&strKey);
        // The tests run left to right, so addSection is tried only for a section with a key that
        // the record does not hold yet; an existing section wins over the new one. After a
        // successful add the section is left to the record, otherwise it is deleted here. Graph
        // Controls absent from the source is dropped too, despite the display keys added above.
        if (strKey.isEmpty() || pRecord->isSectionPresent(strKey) || pRecord->addSection(pSection) != HXS_NO_PROBLEM)
            delete pSection;
    }
    return true;
}
