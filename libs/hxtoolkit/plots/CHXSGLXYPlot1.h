#pragma once
/// \brief The chart XY plot: named data lines with optional errors drawn over Qt Charts.
///
/// CHXSGLXYPlot1 holds named lines (x and y values, optional x and y errors, a DISPLAY_SETTINGS
/// record each) and draws them as points, lines or points joined by lines, with a legend, error
/// bars on the line named "Linear Fit", a right-click mode menu, an image grab for printing and a
/// plain-text export. The spectral windows and palettes create it, call initInstance, set titles
/// and flags, fill lines with the header templates below and call plotData. Every draw and every
/// resize builds a new chart with new series, axes and error items; the previous chart is deleted
/// by the event loop. The plot owns its line records.

#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit/plots/PlotLineRecord.h"
#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QtCharts/QChartView>

#include <cstdio>
#include <vector>

class ErrorDisplayGraphicsItem;
class QAction;
class QActionGroup;
class QMenu;

class HXTOOLKIT_EXPORT CHXSGLXYPlot1 : public QtCharts::QChartView {
    Q_OBJECT
public:
    /// One line; the vectors hold m_nDataSize values, the error vectors their counts; the flags say whether an error array was given (even an empty one).
    struct DATALINE_INFO : hxplot::LineRecord {
        bool m_bHasXErrors = false;
        bool m_bHasYErrors = false;
    };

    explicit CHXSGLXYPlot1(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSGLXYPlot1() override;

    /// Builds the pop-up menu; returns 0.
    int initInstance();

    /// Adds or replaces the line \a name with copies of n values; recomputes the ranges and clears
    /// the whole plot when they come out empty. Nothing for n = 0 or a null array. No redraw.
    template <typename TX, typename TY>
    void addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, quint64 nVals);
    /// Replace the named line's x (y) errors by copies of n values; false, changing nothing, for an
    /// unknown name or a null array; false after clearing the plot when the ranges come out empty.
    template <typename T>
    bool addXErrorData(const QString& name, const T* pErrors, quint64 nVals);
    template <typename T>
    bool addYErrorData(const QString& name, const T* pErrors, quint64 nVals);

    bool setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings);
    /// Frees the named line; false in every case. Ranges stay, nothing is redrawn.
    bool removeDataLine(const QString& name);
    /// Frees every line and resets the rounded ranges to 0..1. No redraw.
    void clear();
    bool determineRanges();

    /// Rebuilds the chart. refreshView does it while the view is visible.
    void plotData();
    void refreshView();

    QImage getPrintImage();
    /// Text export of every line (blocks in the map's order). A plain save replaces the file only
    /// when every byte was written; \a append adds to its end. False on any failure.
    bool saveData(const char* path, bool append, char separator);
    /// Writes the export to an open file; false for a null file or a failed write.
    bool writeDataToFile(FILE* file, char separator);

    void setTitle(const QString& title) { m_strTitle = title; }
    void setXAxisTitle(const QString& title) { m_strXAxisTitle = title; }
    void setYAxisTitle(const QString& title) { m_strYAxisTitle = title; }
    QString xAxisTitle() const { return m_strXAxisTitle; }
    QString yAxisTitle() const { return m_strYAxisTitle; }
    /// Label format of the y axis while the rounded y maximum is at most 1000.
    void setYLabelFormat(const QString& format) { m_strYLabelFormat = format; }
    void setReverseXAxis(bool reverse) { m_bReverseXAxis = reverse; }
    void setLegendHidden(bool hidden) { m_bLegendHidden = hidden; }

    QStringList getNamesOfPlots() const { return m_oDataLineMap.keys(); }
    double niceXMin() const { return m_dNiceXMin; }
    double niceXMax() const { return m_dNiceXMax; }
    double niceYMin() const { return m_dNiceYMin; }
    double niceYMax() const { return m_dNiceYMax; }
    /// The error items on the current chart.
    const QList<ErrorDisplayGraphicsItem*>& errorItems() const { return m_oErrorItems; }
    QMenu* popupMenu() const { return m_pPopupMenu; }
    int seriesKind() const { return m_nSeriesKind; }
    bool linesThroughPoints() const { return m_bLinesThroughPoints; }

public slots:
    void onModeSel(QAction* pAction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Stores a freshly filled line and recomputes the ranges (clearing the plot on failure).
    void finishAddedLine(const QString& name, DATALINE_INFO* record);
    bool finishErrors(DATALINE_INFO* record);
    /// Lays out \a pChart, shown by the view at its size, and gives its y axis no more ticks than
    /// their labels have room for in the plot area.
    void fitYTicksToPlotArea(QtCharts::QChart* pChart);

    QHash<QString, DATALINE_INFO*> m_oDataLineMap;
    QString m_strTitle;
    QString m_strXAxisTitle;
    QString m_strYAxisTitle;
    QString m_strYLabelFormat = QStringLiteral("%g");
    bool m_bReverseXAxis = false;
    bool m_bLegendHidden = false;
    int m_nSeriesKind = 1;
    bool m_bLinesThroughPoints = false;
    int m_nLineStyle = 0;
    int m_nLineWidth = 1;
    double m_dXDataMin = 0.0, m_dYDataMin = 0.0, m_dXDataMax = 0.0, m_dYDataMax = 0.0;
    double m_dNiceXMin = 0.0, m_dNiceXMax = 1.0, m_dNiceYMin = 0.0, m_dNiceYMax = 1.0;
    tagHXSDisplayRange m_sXRange{};
    tagHXSDisplayRange m_sYRange{};
    QList<ErrorDisplayGraphicsItem*> m_oErrorItems;
    QMenu* m_pPopupMenu = nullptr;
    QActionGroup* m_pModeGroup = nullptr;
};

template <typename TX, typename TY>
void CHXSGLXYPlot1::addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, quint64 nVals)
{
    if (nVals == 0)
        return;
    if (!hxPlotPrecondition(pXVals != nullptr && pYVals != nullptr, "CHXSGLXYPlot1::addDataLine",
                            "pXVals != NULL && pYVals != NULL"))
        return;
    auto* record = new DATALINE_INFO;
    hxplot::fillPoints(*record, pXVals, pYVals, nVals);
    finishAddedLine(name, record);
}

template <typename T>
bool CHXSGLXYPlot1::addXErrorData(const QString& name, const T* pErrors, quint64 nVals)
{
    DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
    if (!record || !hxPlotPrecondition(pErrors != nullptr || nVals == 0, "CHXSGLXYPlot1::addXErrorData",
                                       "pErrors != NULL"))
        return false;
    hxplot::fillErrors(record->m_pdXErrorData, record->m_nXErrorCount, pErrors, nVals);
    record->m_bHasXErrors = true;
    return finishErrors(record);
}

template <typename T>
bool CHXSGLXYPlot1::addYErrorData(const QString& name, const T* pErrors, quint64 nVals)
{
    DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
    if (!record || !hxPlotPrecondition(pErrors != nullptr || nVals == 0, "CHXSGLXYPlot1::addYErrorData",
                                       "pErrors != NULL"))
        return false;
    hxplot::fillErrors(record->m_pdYErrorData, record->m_nYErrorCount, pErrors, nVals);
    record->m_bHasYErrors = true;
    return finishErrors(record);
}
