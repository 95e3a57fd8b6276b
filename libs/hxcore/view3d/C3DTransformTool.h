#pragma once
/// \brief The tool that moves, scales and rotates the object under it in a 3D scene
/// (`C3DTransformTool`, tool kind 2).
///
/// For now the tool holds its kind and its two colours: the box colour, blue (0, 0, 1) after
/// construction, and the highlight colour, yellow (1, 1, 0), each red, green and blue from 0 to 1.
/// Its interaction (the box with its handles, picking, drags and keys) and its drawing come with
/// the 3D tools later. The scene that creates it is its owner.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/view3d/C3DToolBase.h"

class HXCORE_EXPORT C3DTransformTool : public C3DToolBase {
    Q_OBJECT

public:
    explicit C3DTransformTool(QObject* pScene = nullptr);
    ~C3DTransformTool() override;

    /// Copies three doubles (red, green, blue, 0 to 1); a null argument changes nothing.
    void setToolHighlightColorRGB(const double rgb[3]);
    void setToolColorRGB(const double rgb[3]);
    /// The highlight colour: three doubles, red, green and blue from 0 to 1.
    const double* getToolHighlightColorRGB() const { return m_adHighlightColor; }
    /// The box colour: three doubles, red, green and blue from 0 to 1.
    const double* getToolColorRGB() const { return m_adToolColor; }
    /// The box colour with components from 0 to 255, kept by the tool (valid while it lives).
    const Vec3f* getToolColorRGB255() const { return &m_oToolColor255; }

private:
    double m_adHighlightColor[3] = {1.0, 1.0, 0.0};
    double m_adToolColor[3] = {0.0, 0.0, 1.0};
    Vec3f m_oToolColor255{0.0, 0.0, 255.0};
};
