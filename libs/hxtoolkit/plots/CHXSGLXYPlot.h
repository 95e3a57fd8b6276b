#pragma once
/// \brief The OpenGL XY plot: named data lines on rounded axes, drawn with fixed-function GL.
///
/// CHXSGLXYPlot draws any number of named lines with x and y axes, tick labels with a shared
/// power-of-ten marker, an optional boxed title and legend, error bars and five display modes
/// (points, lines, both, staircase, smooth curve), offers a right-click menu that switches every
/// line between points, lines and both, writes its data as delimited text and renders itself to
/// an image. The window or plug-in that embeds it owns it; the plot owns its line records.
///
/// Drawing uses a normalised coordinate space: every data value is divided by the width (height)
/// of the projection rectangle, the data-unit rectangle that fills the widget including its
/// margins. Every viewport and orthographic projection the plot sets is recorded in Singleton, and
/// text is drawn with a QPainter after which that GL state is restored. Lines are kept in a hash
/// table; its iteration order is the order of the legend, the default colours and the export.

#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit/plots/PlotLineRecord.h"
#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>

#include <cstdio>
#include <vector>

class QAction;
class QMenu;

class HXTOOLKIT_EXPORT CHXSGLXYPlot : public QOpenGLWidget {
    Q_OBJECT
public:
    /// One line (or one grid outline of the dual plot).
    using DATALINE_INFO = hxplot::LineRecord;

    explicit CHXSGLXYPlot(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSGLXYPlot() override;

    /// Releases every line, resets the reverse flags and the display ranges (0..1), lays out.
    void clear();

    /// Adds or replaces the line \a name with copies of n values (default settings, no errors),
    /// then rounds the ranges, sizes the legend, lays out and requests a repaint. When the
    /// rounded ranges come out empty every line is dropped and the result is false. False,
    /// changing nothing, for n < 1 or a null array.
    template <typename TX, typename TY>
    bool addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, quint64 nVals);
    /// Copy n x (y) error values into the named line and recompute the ranges. False, changing
    /// nothing, for an unknown name or a null array.
    template <typename T>
    bool addXErrorData(const QString& name, const T* pErrors, quint64 nVals);
    template <typename T>
    bool addYErrorData(const QString& name, const T* pErrors, quint64 nVals);

    /// Release a line (or its errors). Ranges, layout and legend size stay; false in every case.
    bool removeDataLine(const QString& name);
    bool removeXErrorData(const QString& name);
    bool removeYErrorData(const QString& name);
    /// Copies the settings into the line and makes their mode the plot display mode; false for
    /// an unknown name.
    bool setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings);
    bool getDisplaySettings(const QString& name, DISPLAY_SETTINGS& settings) const;
    /// Red, green, blue, yellow, black by position in the table, display mode 1.
    void setDefaultSettings();
    bool determineRanges();
    void calculateLegendWidthAndHeight();
    /// Overrides the x tick step until the next determineRanges; not positive: ignored.
    void setXAxisRangeStep(double step);
    void calculateLayout();

    void setTitle(const QString& title) { m_strTitle = title; }
    void setXAxisLabel(const QString& label) { m_strXAxisLabel = label; }
    void setYAxisLabel(const QString& label) { m_strYAxisLabel = label; }
    void showLegend(bool show) { m_bShowLegend = show; }
    void setReverseXAxis(bool reverse) { m_bReverseX = reverse; }
    void setReverseYAxis(bool reverse) { m_bReverseY = reverse; }
    void setCompactLayout(bool compact) { m_bCompactLayout = compact; }
    void setConnectAllPoints(bool connect) { m_bConnectAllPoints = connect; }

    // Coordinate conversions: window pixels with the origin at the lower-left corner.
    void convertWindowToObjectCoords(int wx, int wy, double& x, double& y) const;
    void convertObjectToWindowCoords(double x, double y, int& wx, int& wy) const;
    void convertWindowToObjectWidth(int w, double& dx) const;
    void convertWindowToObjectHeight(int h, double& dy) const;
    void convertWindowToObjectSize(int w, int h, double& dx, double& dy) const;
    void convertObjectToWindowWidth(double dx, int& w) const;
    void convertObjectToWindowHeight(double dy, int& h) const;
    void convertObjectToWindowSize(double dx, double dy, int& w, int& h) const;
    void getNormalizedCoords(double x, double y, double& nx, double& ny) const;

    /// Text export: plain saves replace the file only when every byte was written; \a append adds
    /// to its end. False, with the message on standard output, when the file cannot be opened;
    /// false when a write fails.
    bool saveData(const char* path, bool append, char separator);
    bool writeDataToFile(FILE* file, char separator);
    /// The plot rendered through paintGL.
    QImage getPrintImage();

    /// Knot vector of the smooth-curve mode for \a n control points (n + 4 values).
    static std::vector<float> nurbsKnots(int n);
    /// The vertices of one line's strips as drawn in modes 1 to 3 (data units, before the
    /// normalisation): each inner vector is one strip.
    std::vector<std::vector<std::pair<double, double>>> lineStrips(const QString& name) const;

    // Read-only state for owners and tests.
    QStringList getNamesOfPlots() const { return m_oDataLineMap.keys(); }
    int getPlotDisplayMode() const { return m_nPlotDisplayMode; }
    double displayXMin() const { return m_dXDisplayMin; }
    double displayXMax() const { return m_dXDisplayMax; }
    double displayYMin() const { return m_dYDisplayMin; }
    double displayYMax() const { return m_dYDisplayMax; }
    const tagHXSDisplayRange& xRangeRecord() const { return m_sXRange; }
    const tagHXSDisplayRange& yRangeRecord() const { return m_sYRange; }
    /// Projection rectangle: left, bottom, right, top.
    void projectionRect(double& left, double& bottom, double& right, double& top) const;
    int legendWidth() const { return m_nLegendWidth; }
    int legendHeight() const { return m_nLegendHeight; }
    QMenu* popupMenu() const { return m_pPopupMenu; }
    /// The texts drawAxes writes for the x (y) tick value \a v.
    QString xTickLabelText(double v, bool wholeNumbers) const;
    QString yTickLabelText(double v, bool wholeNumbers) const;

protected slots:
    void onDisplayPopupActivated(QAction* pAction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    /// Draws \a text with its baseline-left point at the window projection of (x, y, z), in the
    /// current GL colour, then restores the recorded viewport and projection, and the colour,
    /// line width, point size, depth test and blending as they were (hxgl::paintTextInCurrentColour).
    /// \a listBase is not used.
    virtual void renderText(double x, double y, double z, const QString& text, const QFont& font, int listBase = 2000);
    /// The same at a window pixel (origin top-left, y downward).
    void renderWindowText(int x, int y, const QString& text, const QFont& font);

    void drawTitle();
    void drawAxes();
    void drawPlotCurves();
    void drawLegend(double x, double y);
    void createOrthosettings();
    void createGlOrtho(float left, float right, float bottom, float top);
    void createGlViewport(int x, int y, int width, int height);
    bool project(double x, double y, double z, const double* modelview, const double* projection, const int* viewport,
                 double* winX, double* winY, double* winZ) const;
    void transformPoint(double* out, const double* matrix, const double* in) const;

    /// Data units per pixel along x and y.
    double pixelX() const;
    double pixelY() const;
    /// Sends one vertex given in data units.
    void vertex(double x, double y, double z = 0.0) const;
    /// Makes a colour the current GL colour.
    static void setColour(const QColor& colour);
    /// The line width of the plot: 1 pixel below 250 pixels of width, else 2.
    float standardLineWidth() const { return m_nWidth < 250 ? 1.f : 2.f; }

    QHash<QString, DATALINE_INFO*> m_oDataLineMap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dProjLeft = 0.0, m_dProjBottom = 0.0, m_dProjRight = 0.0, m_dProjTop = 0.0;
    double m_dXDisplayMin = 0.0, m_dXDisplayMax = 1.0, m_dYDisplayMin = 0.0, m_dYDisplayMax = 1.0;
    bool m_bReverseX = false;
    bool m_bReverseY = false;
    QFont m_oPlotFont;
    QFontMetrics m_oFontMetrics;

private:
    bool finishAddedLine(const QString& name, DATALINE_INFO* record);
    bool finishErrors();
    void drawMarkers(const DATALINE_INFO& line);
    void drawLine(const DATALINE_INFO& line);
    void drawErrorBars(const DATALINE_INFO& line);

    QMenu* m_pPopupMenu = nullptr;
    double m_dXDataMin = 0.0, m_dYDataMin = 0.0, m_dXDataMax = 0.0, m_dYDataMax = 0.0;
    tagHXSDisplayRange m_sXRange{};
    tagHXSDisplayRange m_sYRange{};
    QString m_strXAxisLabel;
    QString m_strYAxisLabel;
    bool m_bShowLegend = true;
    int m_nLegendWidth = 0;
    int m_nLegendHeight = 0;
    QString m_strTitle;
    int m_nPlotDisplayMode = 1;
    bool m_bConnectAllPoints = true;
    bool m_bCompactLayout = false;
};

template <typename TX, typename TY>
bool CHXSGLXYPlot::addDataLine(const QString& name, const TX* pXVals, const TY* pYVals, quint64 nVals)
{
    if (!hxPlotPrecondition(nVals >= 1, "CHXSGLXYPlot::addDataLine", "nVals >= 1")
        || !hxPlotPrecondition(pXVals != nullptr, "CHXSGLXYPlot::addDataLine", "pXVals != NULL")
        || !hxPlotPrecondition(pYVals != nullptr, "CHXSGLXYPlot::addDataLine", "pYVals != NULL"))
        return false;
    auto* record = new DATALINE_INFO;
    hxplot::fillPoints(*record, pXVals, pYVals, nVals);
    return finishAddedLine(name, record);
}

template <typename T>
bool CHXSGLXYPlot::addXErrorData(const QString& name, const T* pErrors, quint64 nVals)
{
    DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
    if (!record || !hxPlotPrecondition(pErrors != nullptr || nVals == 0, "CHXSGLXYPlot::addXErrorData",
                                       "pErrors != NULL"))
        return false;
    hxplot::fillErrors(record->m_pdXErrorData, record->m_nXErrorCount, pErrors, nVals);
    return finishErrors();
}

template <typename T>
bool CHXSGLXYPlot::addYErrorData(const QString& name, const T* pErrors, quint64 nVals)
{
    DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
    if (!record || !hxPlotPrecondition(pErrors != nullptr || nVals == 0, "CHXSGLXYPlot::addYErrorData",
                                       "pErrors != NULL"))
        return false;
    hxplot::fillErrors(record->m_pdYErrorData, record->m_nYErrorCount, pErrors, nVals);
    return finishErrors();
}
