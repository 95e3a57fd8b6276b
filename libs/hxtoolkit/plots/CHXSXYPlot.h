#pragma once
/// \brief The painted XY plot: named data lines drawn with QPainter on rounded axes.
///
/// CHXSXYPlot draws any number of named lines (points, segments or both) with a title, axis
/// captions, tick labels that switch to a power-of-ten notation, a legend, and overlays: grid
/// lines, a shaded x interval, reference lines that the left button places, named x and y
/// markers and the multi-view area value. It is the plot of the kinetic plot window and of
/// several measurement windows and palettes. Callers add lines through the header template
/// addDataLine (compiled for their own value types), set labels and settings, and call update()
/// themselves; only the pop-up menu and the mouse repaint on their own.
///
/// Geometry: W and H are the widget size, the plot area runs from 35 to W - 35 and from 35 to
/// H - 35 pixels, and the rounded axis range [xmin, xmax] x [ymin, ymax] maps onto it. Lines are
/// kept in a hash table keyed by name; its iteration order ("table order") decides the drawing
/// order, default colours and the export, only the legend sorts the names. The plot owns its
/// line records.

#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class QPainter;

/// A named marker of the painted plot: a triangle on the axis and a line across the plot.
struct HXTOOLKIT_EXPORT sPlotMarker {
    sPlotMarker() = default;
    sPlotMarker(const QString& name, double position, const QColor& color)
        : m_strName(name), m_dPosition(position), m_oColor(color)
    {
    }
    QString m_strName;                 ///< name in the caller's letter case
    double m_dPosition = -1.0;         ///< data position (x for x markers, y for y markers)
    QColor m_oColor = QColor(Qt::red); ///< marker colour
};

class HXTOOLKIT_EXPORT CHXSXYPlot : public QWidget {
    Q_OBJECT
public:
    /// One line of the plot. Unlike the record of the OpenGL and chart plots (hxplot::LineRecord)
    /// it keeps int counts, QVector arrays and per-point tool-tip texts, as its callers read them.
    struct DATALINE_INFO {
        int m_nDataSize = 0;
        QVector<double> m_pdPointXData;
        QVector<double> m_pdPointYData;
        int m_nXErrorCount = 0;          ///< leading points that have an x error
        QVector<double> m_pdXErrorData;
        int m_nYErrorCount = 0;
        QVector<double> m_pdYErrorData;
        QStringList m_slPointTitles;     ///< per point, first line of its tool tip
        QStringList m_slPointAngles;     ///< per point, angle text of its tool tip
        QStringList m_slPointNotes;      ///< per point, last line of its tool tip
        DISPLAY_SETTINGS m_sDisplaySettings;
    };

    explicit CHXSXYPlot(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSXYPlot() override;

    /// Adds or replaces the line \a name with \a nVals points; a replaced line keeps its display
    /// settings and tool-tip labels. Recomputes ranges, legend size and layout. When the rounded
    /// ranges come out empty every line of the plot is dropped and the result is false. False,
    /// changing nothing, for n < 1 or a null array.
    template <typename TX, typename TY>
    bool addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals);

    /// The same, and the line's tool-tip labels become the first n entries of the three lists
    /// (missing entries read as empty text).
    template <typename TX, typename TY>
    bool addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, const QStringList& titles,
                     const QStringList& angles, const QStringList& notes, int nVals);

    /// Frees the named line. Ranges, legend size and layout stay until the next added line.
    /// Returns false in every case.
    bool removeDataLine(const QString& name);
    /// Frees every line, lays out the empty plot and empties the multi-view area text.
    void clear();
    /// Empty the x (y) errors of the named line; false in every case, ranges stay.
    bool removeXErrorData(const QString& name);
    bool removeYErrorData(const QString& name);

    bool setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings);
    bool getDisplaySettings(const QString& name, DISPLAY_SETTINGS& settings) const;
    /// Line n (table order) gets colour n mod 5 of red, green, blue, yellow, black and mode 1.
    void setDefaultSettings();

    QStringList getPlotList() const;
    QStringList getNamesOfPlots() const;
    int getNumberOfPlots() const { return m_oDataLineMap.size(); }
    int getCurrentDisplayMode() const { return m_nDisplayMode; }

    void setTitle(const QString& title) { m_strTitle = title; }
    void setXAxisLabel(const QString& label) { m_strXAxisLabel = label; }
    void setYAxisLabel(const QString& label) { m_strYAxisLabel = label; }
    void showLegend(bool show) { m_bShowLegend = show; }
    void setYAxisFloor(bool floor) { m_bYAxisFloor = floor; }
    /// Overrides the x tick step until the next added line; a step that is not a positive number
    /// is ignored.
    void setXAxisRangeStep(double step);

    /// Rounds the axes over every line (errors included). False when the rounded spans are empty
    /// or the plot holds no finite point.
    bool determineRanges();
    void calculateLegendWidthAndHeight();
    void calculateLayout();

    // Overlays (none of the setters repaints).
    void setShadedRectangleParams(int from, int to, const QColor& color);
    void setVisibleShadedRectangle(bool visible) { m_bShadedRectVisible = visible; }
    /// Stores the normalised position of \a x on the current axis range (hidden for an empty span).
    void setReferenceLinePosX(double x);
    void setReferenceLinePosY(double y);
    void setReferenceLineX(bool enable) { m_bRefLineXEnabled = enable; }
    void setReferenceLineY(bool enable) { m_bRefLineYEnabled = enable; }
    void addMarkerX(const QString& name, double position, const QColor& color);
    void removeMarkerX(const QString& name);
    void addMarkerY(const QString& name, double position, const QColor& color);
    void removeMarkerY(const QString& name);
    void setVexaPlotArea(const QString& text) { m_strVexaAreaText = text; }
    void setVexaPlotYAxisUnitType(const QString& unit) { m_strVexaUnit = unit; }

    // Reading and conversions.
    QString getPlotValueString() const;
    void convertObjectToWindowCoords(double x, double y, int& px, int& py) const;
    void convertWindowToObjectCoords(int px, int py, double& x, double& y) const;
    void convertWindowToNormalizedCoords(int px, int py, double& nx, double& ny) const;
    void convertObjectToNormalizedCoords(double x, double y, double& nx, double& ny) const;
    void convertNormalizedToObjectCoords(double nx, double ny, double& x, double& y) const;
    void convertObjectToWindowSize(double dx, double dy, int& w, int& h) const;
    void convertWindowToObjectSize(int w, int h, double& dx, double& dy) const;
    int convertObjectToWindowWidth(double dx) const;
    int convertObjectToWindowHeight(double dy) const;
    double convertWindowToObjectWidth(int w) const;
    double convertWindowToObjectHeight(int h) const;
    void getXYRatios(double& rx, double& ry) const;
    double getXTolerance() const;
    double getYTolerance() const;
    double getToolTipPointX(double px) const;
    double getToolTipPointY(double py) const;
    QString getToolTipOnPlotPoint(double dx, double dy) const;
    double getMaxXValue() const;
    double getMinXValue() const;
    bool isXAXisEvenlySpaced() const;
    double getSumOfYAxisValues() const;

    /// The widget rendered with its background and children.
    QImage getPrintImage();
    /// Comma-and-blank text export of every line. True when every byte was written; a failed save
    /// leaves an existing file as it was. An empty plot writes an empty file.
    bool saveData(const char* path);

    /// The rounded axis range and the data extent (errors included), for owners and tests.
    double axisXMin() const { return m_dXMin; }
    double axisXMax() const { return m_dXMax; }
    double axisYMin() const { return m_dYMin; }
    double axisYMax() const { return m_dYMax; }
    const tagHXSDisplayRange& xRangeRecord() const { return m_sXRange; }
    const tagHXSDisplayRange& yRangeRecord() const { return m_sYRange; }
    double referenceLinePosX() const { return m_dRefLineXPos; }
    double referenceLinePosY() const { return m_dRefLineYPos; }
    bool isShadedRectangleVisible() const { return m_bShadedRectVisible; }
    int shadedFrom() const { return m_nShadedFrom; }
    int shadedTo() const { return m_nShadedTo; }
    int gridType() const { return m_nGridType; }
    int legendWidth() const { return m_nLegendWidth; }
    int legendHeight() const { return m_nLegendHeight; }
    const QMap<QString, sPlotMarker>& markersX() const { return m_oXMarkers; }
    const QMap<QString, sPlotMarker>& markersY() const { return m_oYMarkers; }
    QMenu* popupMenu() const { return m_pPopupMenu; }
    /// The multi-view area text as the last paint computed it.
    QString vexaPlotAreaText() const { return m_strVexaAreaText; }
    QMenu* gridMenu() const { return m_pGridMenu; }
    QString title() const { return m_strTitle; }
    QString xAxisLabel() const { return m_strXAxisLabel; }
    QString yAxisLabel() const { return m_strYAxisLabel; }
    bool isLegendShown() const { return m_bShowLegend; }
    /// The line named \a name; null when there is none.
    const DATALINE_INFO* dataLine(const QString& name) const { return m_oDataLineMap.value(name, nullptr); }

    /// The labelled tick values of each axis, as drawAxes and the grid lines place them.
    QVector<double> xTickLabelValues() const;
    QVector<double> yTickLabelValues() const;
    /// The text drawAxes writes for tick value \a v of the x (y) axis.
    QString xTickLabelText(double v) const;
    QString yTickLabelText(double v) const;

signals:
    void normalizedPosXChanged(double dNormX);
    void normalizedPosYChanged(double dNormY);
    void actualPlotXValueChanged(double);
    void actualPlotYValueChanged(double);

protected slots:
    void onDisplayPopupActivated(QAction* pAction);
    void onGridTypeSubMenuTriggered(QAction* pAction);
    void valueOnPlotXAxisChanged(double);
    void valueOnPlotYAxisChanged(double);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void drawTitle(QPainter& painter);
    void drawAxes(QPainter& painter);
    void drawPlotCurves(QPainter& painter);
    void drawLegend(QPainter& painter, double x, double y);
    void drawGridLines(QPainter& painter);
    void drawShadedRectangle(QPainter& painter);
    void drawReferenceLines(QPainter& painter);
    void drawMarkers(QPainter& painter);
    void drawPlotAreaValue(QPainter& painter);
    void calculateVexaPlotArea();

private:
    /// The record of \a name, made (not yet inserted) when the name is new.
    DATALINE_INFO* lineRecordFor(const QString& name, bool& isNew);
    /// The record of \a name holding copies of the n points and no errors (made, not yet inserted,
    /// when the name is new); null, changing nothing, for n < 1 or a null array.
    template <typename TX, typename TY>
    DATALINE_INFO* refilledLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals, bool& isNew);
    /// Inserts a new record, then recomputes ranges, legend and layout (or clears on failure).
    bool finishAddedLine(const QString& name, DATALINE_INFO* record, bool isNew);
    /// Whether the plot area has room to draw (W and H above 70).
    bool hasPlotArea() const { return m_nWidth > 70 && m_nHeight > 70; }
    bool axesDrawable() const;
    QPoint clampedPlotPosition(const QPointF& position) const;
    void placeReferenceLines(const QPoint& position);
    QVector<double> tickLabelValues(const tagHXSDisplayRange& range, double min, double max,
                                    double minimumSpacing) const;
    static QString tickLabelText(const tagHXSDisplayRange& range, double v);

    QActionGroup* m_pDisplayModeGroup = nullptr;
    QMenu* m_pPopupMenu = nullptr;
    QMenu* m_pGridMenu = nullptr;
    int m_nGridType = 0;
    double m_dXDataMin = 0.0, m_dYDataMin = 0.0, m_dXDataMax = 0.0, m_dYDataMax = 0.0;
    double m_dXMin = 0.0, m_dXMax = 0.0, m_dYMin = 0.0, m_dYMax = 0.0;
    int m_nWidth = 0, m_nHeight = 0;
    double m_dDisplayXMin = 0.0, m_dDisplayYMin = 0.0, m_dDisplayXMax = 0.0, m_dDisplayYMax = 0.0;
    tagHXSDisplayRange m_sXRange{};
    tagHXSDisplayRange m_sYRange{};
    QString m_strXAxisLabel;
    QString m_strYAxisLabel;
    QFont m_oLabelFont;
    QFontMetrics m_oLabelFontMetrics;
    QHash<QString, DATALINE_INFO*> m_oDataLineMap;
    bool m_bShowLegend = true;
    int m_nLegendWidth = 0, m_nLegendHeight = 0;
    QString m_strTitle;
    QString m_strVexaAreaText;
    QString m_strVexaUnit;
    int m_nDisplayMode = 1;
    bool m_bButtonHeld = false;
    QMap<QString, sPlotMarker> m_oXMarkers;
    QMap<QString, sPlotMarker> m_oYMarkers;
    bool m_bRefLineXEnabled = false, m_bRefLineYEnabled = false;
    double m_dRefLineXPos = -1.0, m_dRefLineYPos = -1.0;
    QColor m_oRefColor = QColor(Qt::red);
    QColor m_oValueTextColor = QColor(Qt::red);
    bool m_bShadedRectVisible = false;
    bool m_bYAxisFloor = false;
    QColor m_oShadedRectColor = QColor(Qt::lightGray);
    int m_nShadedFrom = 0, m_nShadedTo = 0;
};

template <typename TX, typename TY>
CHXSXYPlot::DATALINE_INFO* CHXSXYPlot::refilledLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals,
                                                    bool& isNew)
{
    // Tested here as well as in the logging check, so that the compiler sees no read through a
    // null pointer below.
    if (nVals < 1 || !pXVals || !pYVals) {
        hxPlotPrecondition(nVals >= 1, "CHXSXYPlot::addDataLine", "nVals >= 1")
            && hxPlotPrecondition(pXVals != nullptr, "CHXSXYPlot::addDataLine", "pXVals != NULL")
            && hxPlotPrecondition(pYVals != nullptr, "CHXSXYPlot::addDataLine", "pYVals != NULL");
        return nullptr;
    }
    DATALINE_INFO* record = lineRecordFor(name, isNew);
    record->m_pdPointXData.clear();
    record->m_pdPointYData.clear();
    record->m_pdXErrorData.clear();
    record->m_pdYErrorData.clear();
    record->m_nDataSize = nVals;
    record->m_pdPointXData.reserve(nVals);
    record->m_pdPointYData.reserve(nVals);
    for (int i = 0; i < nVals; ++i) {
        record->m_pdPointXData.append(static_cast<double>(pXVals[i]));
        record->m_pdPointYData.append(static_cast<double>(pYVals[i]));
    }
    record->m_nXErrorCount = 0;
    record->m_nYErrorCount = 0;
    return record;
}

template <typename TX, typename TY>
bool CHXSXYPlot::addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals)
{
    bool isNew = false;
    DATALINE_INFO* record = refilledLine(name, pXVals, pYVals, nVals, isNew);
    return record && finishAddedLine(name, record, isNew);
}

template <typename TX, typename TY>
bool CHXSXYPlot::addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, const QStringList& titles,
                             const QStringList& angles, const QStringList& notes, int nVals)
{
    bool isNew = false;
    DATALINE_INFO* record = refilledLine(name, pXVals, pYVals, nVals, isNew);
    if (!record)
        return false;
    record->m_slPointTitles.clear();
    record->m_slPointAngles.clear();
    record->m_slPointNotes.clear();
    for (int i = 0; i < nVals; ++i) {
        record->m_slPointTitles.append(titles.value(i));
        record->m_slPointAngles.append(angles.value(i));
        record->m_slPointNotes.append(notes.value(i));
    }
    return finishAddedLine(name, record, isNew);
}
