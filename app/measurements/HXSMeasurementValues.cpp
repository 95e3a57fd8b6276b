/*
 * Turns measurement records into cell texts and plot values by column id. measCellText holds the
 * general rule and tests the id ranges in turn: row and record fields, then the acquisition's
 * attributes, then a label looked up by column name. measKineticCellText answers the columns its
 * table treats differently and passes the rest on. Cells and plots share one numbering, in which
 * ids 14 to 33 are four units of five statistics, so measCellText, measPlotUnit, measPlotValue and
 * measTypeRange must change together.
 */
#include "measurements/HXSMeasurementValues.h"

#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <cmath>

namespace {

const QString kNA = QStringLiteral("N/A");

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

/// The statistic \a nSlot (0 total, 1 avg, 2 stdev, 3 min, 4 max) of a record.
double statistic(const CRoiMeasurementInfo& r, int nBlock, int nSlot)
{
    const _tagRoiMeasInfo& s = r.m_sStats;
    switch (nSlot) {
    case 0:
        // The totals of blocks 1 and 2 come from a separate field; measPlotValue makes the same
        // choice, so a cell and its plot agree.
        return (nBlock == 1 || nBlock == 2) ? s.dTotalFlux : s.dTotal;
    case 1:
        return s.dMean;
    case 2:
        return s.dStdDev;
    case 3:
        return s.dMin;
    default:
        return s.dMax;
    }
}

} // namespace

QString measFormatted(double dValue)
{
    QString strText;
    CRoiMeasurementManager::formatExpDisplay(dValue, strText);
    return strText;
}

QString measThresholdPercent(double dFraction)
{
    // The small addition lifts products that land just below a whole number: 0.29 times 100 gives
    // 28.999999999999996, which floor alone would show as 28. Ordinary fractions are not rounded
    // up, so 0.295 still gives 29.
    return QString::number(static_cast<long long>(std::floor(dFraction * 100.0 + 1e-6)));
}

bool measIsAutoRoi(qint32 nRoiType)
{
    // Only bits 16 to 19 and 28 to 31 decide, and each group must equal 1: 0x10210005 passes and
    // 0x10020000 does not.
    return (static_cast<quint32>(nRoiType) & 0xF00F0000u) == 0x10010000u;
}

QString measCellText(int nId, const CMeasurementInfoForDisplay& oRow, const CRoiMeasurementInfo* pRecord,
                     const CClickInfoRecForMeasurement* pClick, EMeasTable eTable, const QString& strColumnName,
                     const QString* pstrEmGain, SMeasTimeBase* pTimeBase)
{
    const bool bGrid = eTable == EMeasTable::Grid;
    if (nId == IMAGE_NUMBER)
        return oRow.m_strClickNumber;
    if (nId == ROI_NAME)
        return oRow.m_strROIName;

    if (nId >= 2 && nId <= 55 && !(nId >= 10 && nId <= 13)) {
        if (!pRecord)
            return bGrid ? QString() : kNA;
        const CRoiMeasurementInfo& r = *pRecord;
        switch (nId) {
        case 2: return r.m_strImageLayer;
        case 3: return r.m_strSubjectROI;
        case 4: return r.m_strSubjectLabel;
        case 5: return r.m_strSubjectID;
        case 6: return r.m_strBkgROI;
        case 7: return r.m_strROIName;
        case 8: return r.m_strShape;
        case 9: return QString::asprintf("%.4f", r.m_dAngle);
        default: break;
        }
        if (nId >= TOTAL_COUNTS && nId <= 43) {
            // Id 22 gives 8, so block 1 and slot 3, the radiance minimum; id 34 gives 20, so block
            // 4 and slot 0, the dark-charge total.
            const int nBlock = (nId - TOTAL_COUNTS) / 5;
            const int nSlot = (nId - TOTAL_COUNTS) % 5;
            // Blocks 0-3 show their own unit only; the dark-charge and fluorescent-background
            // blocks show counts, their totals for every unit.
            const int nUnit = nBlock <= 3 ? nBlock : 0;
            const bool bEveryUnit = nBlock >= 4 && nSlot == 0;
            if (!bEveryUnit && r.m_sStats.eUnit != nUnit)
                return kNA;
            const double dValue = statistic(r, nBlock, nSlot);
            // A value of -1 means not measured. The kinetic table prints it as a number, and so
            // does the grid table for these four totals; its totals for counts and efficiency
            // still become N/A.
            const bool bGridTotal = bGrid && (nId == TOTAL_FLUX || nId == TOTAL_RADIANT_EFFICIENCY
                                              || nId == TOTAL_DARK_CHARGE || nId == TOTAL_FL_BKG);
            if (dValue == -1.0 && eTable != EMeasTable::Kinetic && !bGridTotal)
                return kNA;
            return measFormatted(dValue);
        }
        // Lengths and positions are multiplied by this factor once, the area twice: at 0.02, a
        // width of 50 becomes 1 and an area of 500 becomes 0.2.
        const double dCm = r.m_dCmPerPixel;
        switch (nId) {
        case ROI_PIXELS:
            if (r.m_sStats.nPixels == 0)
                return bGrid ? QStringLiteral("0") : kNA;
            return QString::number(static_cast<qlonglong>(static_cast<qint32>(r.m_sStats.nPixels)));
        case 45: return measFormatted(r.m_sStats.dArea);
        case 46: return measFormatted(r.m_dXc);
        case 47: return measFormatted(r.m_dYc);
        case 48: return measFormatted(r.m_dWidth);
        case 49: return measFormatted(r.m_dHeight);
        case 50: return measFormatted(r.m_sStats.dArea * dCm * dCm);
        case 51: return measFormatted(r.m_dXc * dCm);
        case 52: return measFormatted(r.m_dYc * dCm);
        case 53: return measFormatted(r.m_dWidth * dCm);
        case 54: return measFormatted(r.m_dHeight * dCm);
        case THRESHOLD_PERCENT:
            return measIsAutoRoi(r.m_nROIType) ? measThresholdPercent(r.m_dFracPeak) : QStringLiteral("_none_");
        default: break;
        }
    }

    if (nId >= 10 && nId <= 13) {
        if (!pClick)
            return boolText(false);
        // The array order is the id order from 10 on; swapping two entries would swap two columns.
        const bool flags[4] = {pClick->m_bBkgCorrected, pClick->m_bFLBkgCorrected, pClick->m_bCosmicCorrected,
                               pClick->m_bFlatFieldCorrected};
        return boolText(flags[nId - 10]);
    }

    if (nId == EM_GAIN)
        return pstrEmGain ? *pstrEmGain : (bGrid ? kNA : QString(QStringLiteral("")));

    if (nId >= CLICK_ATTRIBUTES_FIRST && nId <= 69) {
        if (!pClick)
            return bGrid ? QStringLiteral("") : kNA;
        const CClickInfoRecForMeasurement& c = *pClick;
        switch (nId) {
        case 56: return c.m_strUserID;
        case 57: return c.m_strSpare;
        case 58: return c.m_strSequence;
        case 59: return c.m_strDateTime;
        case 60: return QString::asprintf("%d", static_cast<int>(c.m_dBinning));
        case 61: return QString::asprintf("%.2f", c.m_dExposure);
        case 62: return QString::asprintf("%.2f", c.m_dFieldOfView);
        case 63: return QString::asprintf("%.2f", c.m_dFNumber);
        case 64: return QString::asprintf("%.2f", c.m_dImagingAngle);
        case 65: return c.m_strFilter;
        case 66: return c.m_strExcitationFilter;
        case 68: return c.m_strFluorescenceLevel;
        case 69: return c.m_strLabelSet;
        default: break;
        }
    }
    if (nId == 70 || nId == 71)
        return kNA;
    // Has to precede the range test below, which contains 74 and would leave the label unread.
    if (nId == 74) {
        if (!pClick)
            return kNA;
        const QString strValue = pClick->m_mapLabels.value(QStringLiteral("experiment"));
        return (bGrid && strValue.isEmpty()) ? kNA : strValue;
    }
    if (nId >= 72 && nId <= 78)
        return bGrid ? kNA : QStringLiteral("");
    // The grid table skips this case and the next, so there both columns are looked up as labels
    // by their heading.
    if (!bGrid && nId == QRT2_ANGLE) {
        if (pClick && pClick->m_bHasMultiViewAngle)
            return QString::asprintf("%.2f", pClick->m_dMultiViewAngle);
        return QStringLiteral("");
    }
    if (!bGrid && nId == QRT2_TIME) {
        if (!pClick || !pClick->m_bHasMultiViewAngle)
            return QStringLiteral("");
        SMeasTimeBase oLocal;
        SMeasTimeBase& base = pTimeBase ? *pTimeBase : oLocal;
        // A row at angle 0 restarts the clock and later rows count from it: after such a row at
        // 100 s, one at 160 s shows 60. A time before the base shows 0.
        if (pClick->m_dMultiViewAngle == 0.0)
            base.dSeconds = pClick->m_dAcquisitionSeconds;
        const double dElapsed = pClick->m_dAcquisitionSeconds - base.dSeconds;
        return QString::number(dElapsed > 0.0 ? dElapsed : 0.0, 'g', 6);
    }
    // A label-set field (or any other attribute name).
    if (!pClick)
        return bGrid ? QString() : kNA;
    // Collapsing spaces and lowering the case turns "Cell  Line" into "cell line"; a label is
    // found only if the map holds its key in that form.
    const QString strKey = strColumnName.simplified().toLower();
    if (bGrid)
        return pClick->m_mapLabels.contains(strKey) ? pClick->m_mapLabels.value(strKey) : QString();
    return pClick->m_mapLabels.value(strKey, QStringLiteral(""));
}

QString measKineticCellText(int nId, const CMeasurementInfoForDisplay& oRow, const CRoiMeasurementInfo* pRecord,
                            const CClickInfoRecForMeasurement* pClick, const QString& strColumnName,
                            const QString& strEmGain)
{
    // Catches a count of 0, which measCellText would show as N/A; without a record the call goes
    // on to that function.
    if (nId == ROI_PIXELS && pRecord)
        return QString::number(static_cast<qlonglong>(static_cast<qint32>(pRecord->m_sStats.nPixels)));
    if (nId == EM_GAIN)
        return strEmGain;
    if (nId >= 72 && nId <= 77)
        return QString();
    if (nId == 78)
        return QString::asprintf("%.3f", oRow.m_dFrameTime);
    if (nId == QRT2_ANGLE || nId == QRT2_TIME || nId >= LABEL_FIELDS_FIRST) {
        if (!pClick)
            return kNA;
        return pClick->m_mapLabels.value(strColumnName.simplified().toLower(), QString());
    }
    if (!pClick && ((nId >= CLICK_ATTRIBUTES_FIRST && nId <= 69)))
        return kNA;
    // The two null arguments are not missed: only ids 67 and 80 use them, and both were answered
    // above.
    return measCellText(nId, oRow, pRecord, pClick, EMeasTable::Kinetic, strColumnName, nullptr, nullptr);
}

QString measFrameLabel(int nFrame, int nFrameCount)
{
    // A count of 120 gives width 3, so frame 7 reads "Frame 007"; a count of 0 or less is taken as
    // 1.
    const int nWidth = QString::number(nFrameCount > 0 ? nFrameCount : 1).size();
    return QStringLiteral("Frame %1").arg(nFrame, nWidth, 10, QLatin1Char('0'));
}

Qt::GlobalColor measPlotLineColour(int n)
{
    // Qt's named colours from red (7) to dark yellow (18); the next value is transparent.
    const int nIndex = ((n > 0 ? n : 1) - 1) % 12;
    return static_cast<Qt::GlobalColor>(Qt::red + nIndex);
}

QList<QPointF> measClosedAngleSeries(const QList<QPointF>& lstPoints)
{
    // Appending to a copy leaves the list being walked unchanged. The first measured point at
    // angle 0 ends the search: (0, 5), (90, 7) gains (360, 5).
    QList<QPointF> lstClosed = lstPoints;
    for (const QPointF& oPoint : lstPoints) {
        if (oPoint.x() == 0.0 && oPoint.y() != -1.0) {
            lstClosed.append(QPointF(360.0, oPoint.y()));
            break;
        }
    }
    return lstClosed;
}

int measPlotUnit(const QString& strUnit)
{
    // The position in this list is the returned unit number, so the order must stay.
    static const char* const kUnits[] = {"Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency"};
    for (int n = 0; n < 4; ++n) {
        if (strUnit.compare(QLatin1String(kUnits[n]), Qt::CaseInsensitive) == 0)
            return n;
    }
    return -1;
}

float measPlotValue(const CRoiMeasurementInfo& oRecord, int nId)
{
    if (nId < TOTAL_COUNTS || nId >= TOTAL_DARK_CHARGE)
        return 0.0f;
    // Id 26 gives unit 2 and slot 2, the deviation, which is returned even when the record was
    // measured in another unit.
    const int nUnit = (nId - TOTAL_COUNTS) / 5;
    const _tagRoiMeasInfo& s = oRecord.m_sStats;
    switch ((nId - TOTAL_COUNTS) % 5) {
    case 0:
        if (s.eUnit != nUnit)
            return 0.0f;
        // Radiance and radiant efficiency keep their total in the converted field.
        return static_cast<float>(nUnit == 1 || nUnit == 2 ? s.dTotalFlux : s.dTotal);
    case 1:
        return static_cast<float>(s.dMean);
    case 2:
        return static_cast<float>(s.dStdDev);
    case 3:
        return static_cast<float>(s.dMin);
    default:
        return static_cast<float>(s.dMax);
    }
}

bool measTypeRange(const QString& strType, int* pnFirst, int* pnLast, bool* pbUserListActive)
{
    struct Range {
        const char* type;
        int first;
        int last;
        bool userList;
    };
    static const Range kRanges[] = {
        {"_none_", 1, 0, false},          {"Counts", 14, 18, false},
        {"Radiance (Photons)", 19, 23, false}, {"Radiant Efficiency", 24, 28, false},
        {"Efficiency", 29, 33, false},    {"NTF Efficiency", 29, 33, false},
        {"Customized (Unsaved)", 1, 0, true},
    };
    for (const Range& r : kRanges) {
        if (strType.compare(QLatin1String(r.type), Qt::CaseInsensitive) == 0) {
            *pnFirst = r.first;
            *pnLast = r.last;
            *pbUserListActive = r.userList;
            return true;
        }
    }
    *pnFirst = 1;
    *pnLast = 0;
    *pbUserListActive = true;
    // The outputs are set for an unknown text too: an empty range with the user list active.
    return false;
}

QString measEmGainText(CPLClickInfo* pRecord)
{
    CPLSection* pSection = pRecord ? (*pRecord)[PLConstants::LUMINESCENT_IMAGE_SECTION] : nullptr;
    int nGain = 0;
    // Null, not merely empty, marks a gain that could not be read, and measLoadRows tests its gain
    // text with isNull; a stored 0 still gives "0".
    if (!pSection || pSection->getValue(QStringLiteral("EM Gain"), &nGain) != HXS_NO_PROBLEM)
        return QString();
    return QString::number(nGain);
}
