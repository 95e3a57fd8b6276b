#pragma once
/// \brief The chart of the histogram and line-profile windows: one series of equally spaced
/// values drawn as points, a line or a step line over Qt Charts.
///
/// CHXSAnalyseView1 holds a copy of the owner's values (bin counts as 64-bit integers, or profile
/// values as doubles), the x range they cover, the y range to show, the axis units, the dataset
/// name shown as the title, and the log and grid modes. A right-click menu chooses the drawing
/// mode, line style, line size, line and background colours, and prints. Every draw builds a new
/// chart; the previous one is deleted by the event loop. The owning window calls initInstance
/// once, sets the settings and values and calls refreshView after changing settings.

#include "hximage/ILTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QtCharts/QChartView>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

/// Scale of the y axis: 2 and 3 are logarithmic, 0 and 1 linear.
enum eLogGraphModes { eLinearGraph = 0, eLinearGraphAlt = 1, eLogGraph = 2, eLogGraphAlt = 3 };
/// Grid lines: 1 horizontal (y axis grid), 2 vertical (x axis grid), 3 both.
enum eGraphGridModes { eNoGridLines = 0, eHorizontalGridLines = 1, eVerticalGridLines = 2, eBothGridLines = 3 };
/// How the owner's values are expressed; recorded for the owner only.
enum ValuesDisplayMode { eCountsDisplay = 0, eCalibratedDisplay = 1 };

class CHXSAnalyseView1 : public QtCharts::QChartView {
    Q_OBJECT
public:
    CHXSAnalyseView1(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSAnalyseView1() override;

    /// Makes the title font and the pop-up menu: 0, or 34 when a menu could not be made.
    int initInstance();
    int createPopUpMenu();

    /// Copies n values and the y range (taken as given) and draws; 0 (nothing changed) for a null
    /// array, 34 when the copy cannot be allocated.
    int setPlotData(unsigned long n, long* values, double& yMax, double& yMin);
    int setPlotData(unsigned long n, double* values, double& yMax, double& yMin);
    /// The x range the values cover; the first argument is the maximum. No redraw.
    virtual void setXRange(double xMax, double xMin);
    void setUnits(const QString& xUnits, const QString& yUnits);
    /// Appends the stored units to the two strings.
    void getUnits(QString& xUnits, QString& yUnits) const;
    void setDatasetName(const QString& name) { m_strDatasetName = name; }
    QString getDatasetName() const { return m_strDatasetName; }
    void setLineColor(const QColor& colour) { m_oLineColor = colour; }
    QColor getLineColor() const { return m_oLineColor; }
    void setBackColor(const QColor& colour) { m_oBackColor = colour; }
    QColor getBackColor() const { return m_oBackColor; }
    void setLogGraphMode(eLogGraphModes mode) { m_eLogGraphMode = mode; }
    eLogGraphModes getLogGraphMode() const { return m_eLogGraphMode; }
    void setGridMode(eGraphGridModes mode) { m_eGridMode = mode; }
    eGraphGridModes getGridMode() const { return m_eGridMode; }
    void setDisplayMode(ValuesDisplayMode mode) { m_eDisplayMode = mode; }
    ValuesDisplayMode getDisplayMode() const { return m_eDisplayMode; }

    /// Redraws while visible.
    void refreshView();
    /// Rebuilds the chart (only while visible with values).
    void plotData();
    /// While a hold lasts, rebuilds asked for are put off; the release of the last hold rebuilds
    /// once with the state as it then is. For an owner that changes several settings and values in
    /// one update, each of which would rebuild the whole chart.
    void holdRebuilds() { ++m_nRebuildHolds; }
    void releaseRebuilds();
    /// Copies min(n, value count) values as doubles; 0 without values or output.
    unsigned long getGraphData(double* out, unsigned long n) const;
    QImage getPrintImage();

    // State for the owning windows and tests.
    unsigned long valueCount() const { return m_nValueCount; }
    double xMax() const { return m_dXMax; }
    double xMin() const { return m_dXMin; }
    double yMax() const { return m_dYMax; }
    double yMin() const { return m_dYMin; }
    int plotMode() const { return m_nPlotMode; }
    int lineStyleIndex() const { return m_nLineStyle; }
    int lineSize() const { return m_nLineSize; }
    QMenu* popupMenu() const { return m_pPopupMenu; }
    QMenu* modeMenu() const { return m_pModeMenu; }
    QMenu* lineStyleMenu() const { return m_pStyleMenu; }
    QMenu* lineSizeMenu() const { return m_pSizeMenu; }

    /// The label format of a value axis over the rounded range of [min, max] with 25 ticks:
    /// "%.2e" for a decimal exponent of 3 or more (or -3 or less), else "%.3f" for a step below 1,
    /// else "%d".
    static QString labelFormatFor(const tagHXSDisplayRange& range);

public slots:
    void updatePopUpMenu(QAction* pAction);
    void onModeSel(QAction* pAction);
    void onSizeSel(QAction* pAction);
    void onStyleSel(bool bChecked);
    void onLineColorSel();
    void onBackColorSel();
    void onPrintView();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    /// Fits the y axis to the new height as well (see fitYAxisToPlot).
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Lays the chart out and fits its y axis to the band the plot got: no more ticks than their
    /// labels have room for, and a title longer than the band in two lines.
    void fitYAxisToPlot();
    int storeValues(unsigned long n, const void* values, int type, double yMax, double yMin);
    double valueAt(unsigned long i) const;

    eLogGraphModes m_eLogGraphMode = eLinearGraph;
    eGraphGridModes m_eGridMode = eNoGridLines;
    std::unique_ptr<QFont> m_pTitleFont;
    unsigned long m_nValueCount = 0;
    int m_nValueType = -1;
    std::unique_ptr<std::int64_t[]> m_pValues; ///< 8-byte elements: int64 (type 3) or double (type 5)
    double m_dYMax = 0.0, m_dYMin = 0.0, m_dXMax = 0.0, m_dXMin = 0.0;
    QString m_strDatasetName = QStringLiteral(" ");
    QMenu* m_pPopupMenu = nullptr;
    QMenu* m_pModeMenu = nullptr;
    QMenu* m_pStyleMenu = nullptr;
    QMenu* m_pSizeMenu = nullptr;
    QActionGroup* m_pModeGroup = nullptr;
    QList<QAction*> m_oStyleActions;
    int m_nPlotMode = 1;
    int m_nLineStyle = 0;
    int m_nLineSize = 1;
    QColor m_oLineColor = QColor(255, 0, 0);
    QColor m_oBackColor = QColor(255, 255, 255);
    QString m_strXUnits = QStringLiteral("pixels");
    QString m_strYUnits;
    ValuesDisplayMode m_eDisplayMode = eCountsDisplay;
    int m_nRebuildHolds = 0;
    bool m_bRebuildPending = false;
};

namespace hxgraph {

/// Holds the rebuilds of a chart view for its own lifetime (CHXSAnalyseView1::holdRebuilds).
class ChartRebuildHold {
public:
    explicit ChartRebuildHold(CHXSAnalyseView1* view) : m_pView(view)
    {
        if (m_pView)
            m_pView->holdRebuilds();
    }
    ~ChartRebuildHold()
    {
        if (m_pView)
            m_pView->releaseRebuilds();
    }
    ChartRebuildHold(const ChartRebuildHold&) = delete;
    ChartRebuildHold& operator=(const ChartRebuildHold&) = delete;

private:
    CHXSAnalyseView1* m_pView;
};

} // namespace hxgraph
