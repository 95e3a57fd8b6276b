// The emission spectrum chart of the two probe windows: wavelength bands of 18 nm every 20 nm,
// the band of the dataset's emission filter in red, and the probe's spectrum over them.

#include "hxcore/dialogs/HXSFluoNonUniformityDialogs.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFrame>
#include <QLinearGradient>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// The remainder of a division with the sign of the dividend, as C's % gives it.
int remainderOf(double dValue, int nDivisor)
{
    return static_cast<int>(dValue) % nDivisor;
}

// These two names stand for no stored spectrum, so callers test for them before building the "Em"
// key for a lookup.
bool isUnknownProbe(const QString& strProbe)
{
    return strProbe == QStringLiteral("Qdot info") || strProbe == QStringLiteral("Input Ex/Em");
}

} // namespace

// Has to run before a plot can appear: the public drawing steps return at once while m_pChart is
// null, whereas clearChart and addBands use it without a test. The chart view takes ownership of
// the chart.
void CHXSFluoNonUniformityDialogBase::initChart(QFrame* pEmissionFrame)
{
    m_pChart = new QChart;
    m_pChart->legend()->hide();
    m_pChartView = new QChartView(m_pChart, pEmissionFrame);
    auto* pLayout = new QVBoxLayout(pEmissionFrame);
    pLayout->setObjectName(QStringLiteral("Plots Emission Spectrum Layout"));
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->addWidget(m_pChartView, 1);
}

// Returns false and sets the wavelength to 0 when there is no dataset or when its filter text is
// not a number, such as "Open".
bool CHXSFluoNonUniformityDialogBase::emissionWavelength(double* pdWavelength) const
{
    CHXSDataset* pDataset = dataset();
    bool bOk = false;
    const double d = pDataset ? pDataset->getEmissionFilter().toDouble(&bOk) : 0.0;
    *pdWavelength = bOk ? d : 0.0;
    return bOk;
}

void CHXSFluoNonUniformityDialogBase::clearChart()
{
    // mid(0, 1) yields the first axis or an empty list, so a chart without axes passes through
    // unharmed.
    for (QAbstractAxis* pAxis : m_pChart->axes(Qt::Horizontal).mid(0, 1))
        m_pChart->removeAxis(pAxis);
    for (QAbstractAxis* pAxis : m_pChart->axes(Qt::Vertical).mid(0, 1))
        m_pChart->removeAxis(pAxis);
    m_pChart->removeAllSeries();
    m_pChart->legend()->hide();
}

// Needs the axes in the chart beforehand, because each band is attached to the first horizontal
// and first vertical one found there.
void CHXSFluoNonUniformityDialogBase::addBands(double dStart, double dEnd, double dTop, bool bMarkFilter,
                                              double dFilter)
{
    // Bands start 20 nm apart in phase with the filter, so that one band starts exactly at it; the
    // first band is shortened to that phase and left out when nothing of it remains.
    const int r = bMarkFilter ? ((remainderOf(dFilter - dStart, 20)) + 20) % 20 : 0;
    // d is zero or negative and shortens only the first band. With a start of 500 and a filter at
    // 525, r is 5 and d is -15: the first band covers 500 to 503, the next starts at 505 and the
    // one after at 525.
    int d = -((20 - r) % 20);
    for (double s = dStart; s < dEnd; s += d + 20, d = 0) {
        const double dBandEnd = s + d + 18;
        // With r at 1 or 2, d is -19 or -18 and no width is left. The loop step still adds d + 20,
        // so the following band starts in phase.
        if (dBandEnd <= s)
            continue;
        auto* pLower = new QLineSeries;
        pLower->append(s, 0.0);
        pLower->append(dBandEnd, 0.0);
        auto* pUpper = new QLineSeries;
        pUpper->append(s, dTop);
        pUpper->append(dBandEnd, dTop);
        auto* pBand = new QAreaSeries(pUpper, pLower);
        QLinearGradient oGradient(QPointF(0, 0), QPointF(0, 1));
        oGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        // Both callers pass a whole start and s advances in whole steps, so a whole-number filter
        // compares exactly here.
        const bool bFilterBand = bMarkFilter && s == dFilter;
        QColor oColor = bFilterBand ? QColor(255, 0, 0, 84) : QColor(convertWaveLengthToRGB(s));
        if (!bFilterBand)
            oColor.setAlphaF(0.15);
        // Both stops carry the same colour, which makes the fill uniform across the band.
        oGradient.setColorAt(0.0, oColor);
        oGradient.setColorAt(1.0, oColor);
        pBand->setBrush(oGradient);
        if (bFilterBand) {
            QPen oPen(Qt::red);
            oPen.setWidth(1);
            oPen.setStyle(Qt::DotLine);
            pBand->setPen(oPen);
        }
        // A series must belong to the chart before an axis can be attached to it.
        m_pChart->addSeries(pBand);
        const auto axesX = m_pChart->axes(Qt::Horizontal);
        const auto axesY = m_pChart->axes(Qt::Vertical);
        if (!axesX.isEmpty())
            pBand->attachAxis(axesX.first());
        if (!axesY.isEmpty())
            pBand->attachAxis(axesY.first());
    }
}

void CHXSFluoNonUniformityDialogBase::showEmptyPlot()
{
    if (!m_pChart)
        return;
    clearChart();
    auto* pX = new QValueAxis;
    // Five ticks over 500 to 900 put a label every 100 nm.
    pX->setTickCount(5);
    pX->setRange(500, 900);
    pX->setLabelFormat(QStringLiteral("%d"));
    pX->setGridLineVisible(false);
    m_pChart->addAxis(pX, Qt::AlignBottom);
    auto* pY = new QValueAxis;
    pY->setRange(0, 1.5);
    pY->setGridLineVisible(false);
    m_pChart->addAxis(pY, Qt::AlignLeft);
    double dFilter = 0.0;
    const bool bNumeric = emissionWavelength(&dFilter);
    addBands(500, 900, 1.49, bNumeric, dFilter);
}

// Replaces whatever the chart shows; with an empty list the present content stays.
void CHXSFluoNonUniformityDialogBase::drawSpectrumPlot(QList<SXYValues>& lstValues)
{
    if (!m_pChart || lstValues.isEmpty())
        return;
    auto* pLine = new QLineSeries;
    double dMin = lstValues.first().x, dMax = lstValues.first().x;
    for (const SXYValues& v : qAsConst(lstValues)) {
        pLine->append(v.x, v.y);
        dMin = std::min(dMin, v.x);
        dMax = std::max(dMax, v.x);
    }
    clearChart();
    double dFilter = 0.0;
    const bool bNumeric = emissionWavelength(&dFilter);
    // An emission filter that is not a number stays out of the range.
    double lo = std::round((bNumeric ? std::min(dMin, dFilter) : dMin) - 50.0);
    // Rounds down to a multiple of 50 after leaving a margin of 50. With a spectrum from 612 and a
    // filter at 580, 530 becomes 500.
    lo -= remainderOf(lo, 50);
    double hi = std::round(dMax);
    // Goes to the next multiple of 50 above the maximum, even from an exact multiple: 803 and 800
    // both give 850.
    hi += 50 - remainderOf(hi, 50);
    auto* pX = new QValueAxis;
    // One tick per 50 nm plus the closing one: 500 to 850 gives 8.
    pX->setTickCount(static_cast<int>((hi - lo) / 50 + 1));
    pX->setRange(lo, hi);
    pX->setLabelFormat(QStringLiteral("%d"));
    pX->setGridLineVisible(false);
    m_pChart->addAxis(pX, Qt::AlignBottom);
    auto* pY = new QValueAxis;
    pY->setRange(0, 1);
    pY->setGridLineVisible(false);
    m_pChart->addAxis(pY, Qt::AlignLeft);
    pLine->setColor(Qt::red);
    addBands(static_cast<int>(lo), hi, 0.99, bNumeric, dFilter);
    // Added after the bands so that the curve is drawn over them.
    m_pChart->addSeries(pLine);
    pLine->attachAxis(pX);
    pLine->attachAxis(pY);
}

// Returns the largest wavelength first and the smallest second. For an unknown probe the start
// values -1 and 10000 remain, and this reversed order tells updateSpectrumPlots that there is no
// range.
QPair<double, double> CHXSFluoNonUniformityDialogBase::calculateSpectrumRanges()
{
    double dLargest = -1.0, dSmallest = 10000.0;
    const QString strProbe = chartProbe();
    if (!isUnknownProbe(strProbe)) {
        const SSPECTRUMPARAMS params = m_oSpectrumPlots.getSpectrumParams(strProbe + QStringLiteral("Em"));
        dLargest = std::max(-1.0, static_cast<double>(params.m_fMaxWavelength));
        dSmallest = std::min(10000.0, static_cast<double>(params.m_fMinWavelength));
    }
    return qMakePair(dLargest, dSmallest);
}

void CHXSFluoNonUniformityDialogBase::updateSpectrumPlots()
{
    if (!m_pChart)
        return;
    const QPair<double, double> range = calculateSpectrumRanges();
    // A flat line at 1 over the probe's range serves as a placeholder. It stays if no spectrum
    // values follow; otherwise drawSpectrumPlot clears it together with its default axes. Without
    // a valid range and without values, the chart is left as it was.
    if (range.first > range.second) {
        auto* pLine = new QLineSeries;
        pLine->append(range.second, 1.0);
        pLine->append(range.first, 1.0);
        m_pChart->removeAllSeries();
        m_pChart->legend()->hide();
        m_pChart->addSeries(pLine);
        m_pChart->createDefaultAxes();
    }
    const QString strProbe = chartProbe();
    m_oSpectrumValues = isUnknownProbe(strProbe) ? QList<SXYValues>()
                                                 : m_oSpectrumPlots.getXYPlotValues(strProbe + QStringLiteral("Em"));
    if (!m_oSpectrumValues.isEmpty())
        drawSpectrumPlot(m_oSpectrumValues);
}

// Fills the list with distinct filter labels in position order, with the open position last. The
// list is cleared first, so it is empty after a failure.
bool CHXSFluoNonUniformityDialogBase::loadEmissionFilters()
{
    m_oEMFilterList.clear();
    CHXSDataset* pDataset = dataset();
    CPLSection* pCamera = pDataset ? (*pDataset->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
    if (!pCamera) {
        postLogEntry(QStringLiteral("Error loading emission filter values."), hxdataset::kLogError);
        return false;
    }
    for (int n = 1;; ++n) {
        QString strValue;
        // The first position without a label ends the scan, so the numbering must run from 1
        // without gaps. Positions labelled "Empty" are skipped but do not end it.
        if (pCamera->getValue(QStringLiteral("EM Filter Position %1 label").arg(n), &strValue) != HXS_NO_PROBLEM)
            break;
        if (strValue.contains(QStringLiteral("Empty"), Qt::CaseInsensitive))
            continue;
        strValue.remove(QStringLiteral("nm"), Qt::CaseInsensitive);
        // Compared after "nm" is removed, so "620nm" and "620" count as one filter.
        if (!m_oEMFilterList.contains(strValue, Qt::CaseInsensitive))
            m_oEMFilterList << strValue;
    }
    // The duplicate test ignores case, so at most one of the two spellings is in the list and one
    // move is enough.
    for (const QString& strOpen : {QStringLiteral("Open"), QStringLiteral("open")}) {
        const int i = m_oEMFilterList.indexOf(strOpen);
        if (i >= 0) {
            m_oEMFilterList.move(i, m_oEMFilterList.size() - 1);
            break;
        }
    }
    return true;
}
