#pragma once
/// \brief The line record of the OpenGL and chart plots and the steps that fill it.
///
/// The OpenGL plot (and its dual-axis form) and the chart plot keep one record per named line:
/// unsigned 64-bit counts and double arrays that the plot owns. The painted plot keeps a record
/// of its own (int counts, QVector arrays and per-point tool-tip texts) that its callers read.

#include "hxtoolkit/plots/HXSPlotSettings.h"

#include <QtGlobal>

#include <vector>

namespace hxplot {

/// One data line: n points, optional x and y errors, and how the line is drawn.
struct LineRecord {
    quint64 m_nDataSize = 0;
    std::vector<double> m_pdPointXData;
    std::vector<double> m_pdPointYData;
    quint64 m_nXErrorCount = 0;         ///< x errors held (0 when none)
    std::vector<double> m_pdXErrorData; ///< half-widths of the x error bars
    quint64 m_nYErrorCount = 0;
    std::vector<double> m_pdYErrorData;
    DISPLAY_SETTINGS m_sDisplaySettings;
};

/// Replaces the points of \a record by copies of n x and y values converted to double.
template <class Record, typename TX, typename TY>
void fillPoints(Record& record, const TX* pXVals, const TY* pYVals, quint64 nVals)
{
    record.m_nDataSize = nVals;
    record.m_pdPointXData.clear();
    record.m_pdPointYData.clear();
    record.m_pdPointXData.reserve(nVals);
    record.m_pdPointYData.reserve(nVals);
    for (quint64 i = 0; i < nVals; ++i) {
        record.m_pdPointXData.push_back(static_cast<double>(pXVals[i]));
        record.m_pdPointYData.push_back(static_cast<double>(pYVals[i]));
    }
}

/// Replaces one error array and its count by copies of n values converted to double.
template <typename T>
void fillErrors(std::vector<double>& errors, quint64& count, const T* pErrors, quint64 nVals)
{
    errors.clear();
    errors.reserve(nVals);
    for (quint64 i = 0; i < nVals; ++i)
        errors.push_back(static_cast<double>(pErrors[i]));
    count = nVals;
}

} // namespace hxplot
