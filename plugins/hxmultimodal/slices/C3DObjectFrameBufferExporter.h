#pragma once
/// \brief Renders the volume node "GLVolume" of a scene graph off screen, viewed along one axis
/// with an orthographic projection, into an image: the projected x-ray image of a placed volume.

#include <GL/glew.h>

#include "hxcore/scene3d/3DMath.h"

#include <QImage>
#include <QOpenGLWidget>

class C3DSGManager;
class CGLVolume;
class GLUquadric;

class C3DObjectFrameBufferExporter : public QOpenGLWidget {
public:
    C3DObjectFrameBufferExporter(QWidget* pParent, C3DSGManager* pManager, const char* pszName,
                                 QOpenGLWidget* pShared, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~C3DObjectFrameBufferExporter() override;

    /// The volume seen along \a eAxis (1 x, 2 y, 4 z) over a square field of \a fSize cm centred
    /// on the optical axis, drawn into a \a nPixels square image. False, image unchanged, without
    /// a volume node.
    bool getImage(QImage& oImage, axis eAxis, float fSize, int nPixels);
    /// The view along \a eAxis; false without a volume node.
    bool setAxis(axis eAxis);
    const double* orthoWindow() const { return m_dOrthoWindow; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    CGLVolume* volumeNode() const;
    void updateLayout();

    C3DSGManager* m_pSGManager = nullptr;
    QOpenGLWidget* m_pShared = nullptr;
    int m_nImageSize = 1;
    int m_nViewWidth = 1;
    int m_nViewHeight = 1;
    float m_fFieldSize = 0.0f;
    axis m_eAxis = axis(0);
    double m_dOrthoWindow[4] = {0, 0, 0, 0};
    Coord3d m_oBBoxMin;
    Coord3d m_oBBoxMax;
    double m_dSlicePlane[4] = {0, 0, 0, 0};
    float m_fRotation[3] = {0, 0, 0};
    float m_fTranslation[3] = {0, 0, 0};
    float m_fScale = 1.0f;
    GLUquadric* m_pQuadric = nullptr;
};
