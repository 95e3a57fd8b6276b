#pragma once
/// \brief A small OpenGL widget that shows a colour table as a bar with a black frame.
///
/// The adjust, 3D and volume palettes, the preferences, the study browser and the overlay and
/// colour windows preview the colour table they apply with it: they set a built-in kind with a
/// range (or a custom table), the reversed flag, and then call update(). The widget owns one
/// palette object of the image library and draws it with CILPalette::display; it records every
/// viewport and projection it sets in Singleton, so text drawn over GL frames can restore them.

#include "hxtoolkit_export.h"

#include "hximage/CILPalette.h"

#include <QOpenGLWidget>

class HXTOOLKIT_EXPORT CHXSPalettePixmapView : public QOpenGLWidget {
public:
    explicit CHXSPalettePixmapView(QWidget* parent = nullptr);
    ~CHXSPalettePixmapView() override;

    /// Kind and range of the palette; rebuilds its look-up table. No repaint is requested.
    void setPaletteCT(HXS_COLORTABLE_TYPES kind, float minimum, float maximum);
    void setCustomPaletteCT(SColorTable& table, double minimum, double maximum);
    void setPaletteCTReverse(bool reversed);
    CILPalette getPalette() const { return m_oPalette; }

    /// glViewport, recorded in Singleton.
    void createGlViewport(int x, int y, int width, int height);
    /// Identity projection, glOrtho(left, right, bottom, top, -1, 1) recorded in Singleton, then
    /// identity modelview.
    void createGlOrtho(float left, float right, float bottom, float top);

protected:
    void resizeGL(int width, int height) override;
    /// White background, the palette over (0, 0, width, 2 height) and a 2-pixel black frame;
    /// nothing at all before the first resize.
    void paintGL() override;

private:
    int m_nWidth = -1;
    int m_nHeight = -1;
    CILPalette m_oPalette;
};
