#pragma once
/// \brief The OpenGL XY plot with grids: vertical and horizontal lines or bands behind the data.
///
/// CHXSGLXYDualPlot turns two lists of grid parameters (position, width, selected flag, display
/// settings, label) into grid outlines, draws them behind the data curves, can shade every band,
/// emphasise the selected bands and outline the band under the pointer, lets the user toggle the
/// selection of a band by clicking it and reports the bands under the pointer. Depth orders the
/// layers: data and axes at z = 0 in front, then the selected outline, the pointer outline, the
/// grid lines, the selected fill and the plain fill. The plot owns its grid outlines; selected
/// flags live in the parameter lists and survive regeneration.

#include "hxtoolkit/plots/CHXSGLXYPlot.h"

#include <QList>
#include <QPoint>
#include <QStringList>

/// One grid: a vertical line or band at an x position, or a horizontal one at a y position.
struct HXTOOLKIT_EXPORT GRIDLinesParams {
    double m_dGridPosition = 0.0; ///< data x (vertical) or y (horizontal) of the band's centre
    double m_dGridWidth = 0.0;    ///< band width in data units; 0 gives a single line
    bool m_bSelected = false;     ///< toggled by the user's clicks
    DISPLAY_SETTINGS m_sDisplaySettings; ///< the colour is the grid's; mode 5 draws it dashed
    QString m_strLabel;           ///< the grid's name; a null label is replaced by the position
};

class HXTOOLKIT_EXPORT CHXSGLXYDualPlot : public CHXSGLXYPlot {
    Q_OBJECT
public:
    explicit CHXSGLXYDualPlot(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSGLXYDualPlot() override;

    /// Releases every grid outline; the parameter lists stay.
    void clearGrid();
    void setVerticalLineList(const QList<GRIDLinesParams>& list);
    void setHorizontalLineList(const QList<GRIDLinesParams>& list);
    void setGridLineList(const QList<GRIDLinesParams>& vertical, const QList<GRIDLinesParams>& horizontal);
    QList<GRIDLinesParams> getVerticalLineList() const { return m_oVerticalList; }
    QList<GRIDLinesParams> getHorizontalLineList() const { return m_oHorizontalList; }
    void displayVerticalLines(bool show);
    void displayHorizontalLines(bool show);
    void displayGridLines(bool show);
    /// Rebuilds the outlines after the data lines or ranges changed.
    void regenerateGridLines();
    /// Adds the outlines of the shown lists over the current display ranges (nothing without data
    /// lines); \a update requests a repaint.
    void generateGridLines(bool update);

    /// Stores an outline of n points under \a name (replacing one of that name). False, changing
    /// nothing, for n < 1 or a null array.
    template <typename TX, typename TY>
    bool addGridLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals);
    bool setGridDisplaySettings(const QString& name, DISPLAY_SETTINGS settings);
    void removeGridLine(const QString& name);

    void setShadeAllGrids(bool on) { m_bShadeAllGrids = on; }
    void setShadeSelectedGrids(bool on) { m_bShadeSelectedGrids = on; }
    void setGridUserSelectable(bool on) { m_bGridUserSelectable = on; }
    void enableUserSelection(bool on) { m_bUserSelectionEnabled = on; }
    void setShadedGridAreaOpacity(float opacity) { m_fShadedAreaOpacity = opacity; }
    void setGridOpacity(float opacity) { m_fGridOpacity = opacity; }

    /// Names of the vertical grids whose band strictly contains the widget position (y measured
    /// from the top edge, as mouse events give it); empty outside the display ranges.
    QStringList gridIndexAtPosition(int x, int y) const;
    /// Draws the grid layers into the current context, as paintGL does after the base paint.
    void refreshGridView();

    /// The grid outlines by name, and the grids under the pointer after the last press or move.
    const QHash<QString, DATALINE_INFO*>& gridLines() const { return m_oGridLineMap; }
    QStringList gridsUnderPointer() const { return m_slGridsUnderPointer; }
    /// The name of a grid's outline: its label or formatted position, then " Vertical" or
    /// " Horizontal".
    static QString gridLineName(const GRIDLinesParams& grid, bool vertical);

signals:
    void shootGridSelectionChange();
    void signalSelectedGrid(QString);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintGL() override;

private:
    bool insertGridLine(const QString& name, DATALINE_INFO* record);
    /// Finds the parameters a grid-outline name stands for (first match), or null.
    const GRIDLinesParams* gridForName(const QString& name) const;
    bool nameMatchesEntry(const QString& name) const;
    bool isGridLineInView(const DATALINE_INFO& line) const;
    void clampedVertex(double x, double y, double z) const;
    void drawGridLines();
    void drawShading();
    void drawPointerOutline();
    void drawGridLayers();

    bool m_bShowVerticalLines = false;
    bool m_bShowHorizontalLines = false;
    bool m_bShadeAllGrids = false;
    bool m_bShadeSelectedGrids = false;
    bool m_bGridUserSelectable = false;
    bool m_bUserSelectionEnabled = true;
    float m_fShadedAreaOpacity = 0.15f;
    float m_fGridOpacity = 0.5f;
    QList<GRIDLinesParams> m_oVerticalList;
    QList<GRIDLinesParams> m_oHorizontalList;
    QStringList m_slGridsUnderPointer;
    QHash<QString, DATALINE_INFO*> m_oGridLineMap;
    QPoint m_oLastPointerPos;
};

template <typename TX, typename TY>
bool CHXSGLXYDualPlot::addGridLine(const QString& name, const TX* pXVals, const TY* pYVals, int nVals)
{
    if (!hxPlotPrecondition(nVals >= 1, "CHXSGLXYDualPlot::addGridLine", "nVals >= 1")
        || !hxPlotPrecondition(pXVals != nullptr, "CHXSGLXYDualPlot::addGridLine", "pXVals != NULL")
        || !hxPlotPrecondition(pYVals != nullptr, "CHXSGLXYDualPlot::addGridLine", "pYVals != NULL"))
        return false;
    auto* record = new DATALINE_INFO;
    hxplot::fillPoints(*record, pXVals, pYVals, quint64(nVals));
    return insertGridLine(name, record);
}
