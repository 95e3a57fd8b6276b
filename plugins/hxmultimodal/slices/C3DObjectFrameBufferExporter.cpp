#include "slices/C3DObjectFrameBufferExporter.h"

#include "rendering/CGLVolume.h"
#include "slices/VolumeSliceDrawing.h"

#include "hxcore/scene3d/C3DSGManager.h"

#include <GL/glu.h>

#include <cmath>

C3DObjectFrameBufferExporter::C3DObjectFrameBufferExporter(QWidget* pParent, C3DSGManager* pManager, const char*,
                                                           QOpenGLWidget* pShared, Qt::WindowFlags eFlags)
    : QOpenGLWidget(pParent, eFlags), m_pSGManager(pManager), m_pShared(pShared)
{
    updateLayout();
}

C3DObjectFrameBufferExporter::~C3DObjectFrameBufferExporter()
{
    if (m_pQuadric) {
        makeCurrent();
        gluDeleteQuadric(m_pQuadric);
        doneCurrent();
    }
}

CGLVolume* C3DObjectFrameBufferExporter::volumeNode() const
{
    return m_pSGManager ? qobject_cast<CGLVolume*>(m_pSGManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

void C3DObjectFrameBufferExporter::updateLayout()
{
    // The image is the centred square window setAxis computed: a fixed window would distort it.
    m_nViewWidth = m_nViewHeight = m_nImageSize;
}

bool C3DObjectFrameBufferExporter::setAxis(axis eAxis)
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return false;
    m_eAxis = eAxis;
    m_fRotation[0] = m_fRotation[1] = m_fRotation[2] = 0.0f;
    pNode->getTransformedBBox(m_oBBoxMin, m_oBBoxMax);
    const Coord3d c{(m_oBBoxMin.x + m_oBBoxMax.x) * 0.5, (m_oBBoxMin.y + m_oBBoxMax.y) * 0.5,
                    (m_oBBoxMin.z + m_oBBoxMax.z) * 0.5};
    const double h = double(m_fFieldSize) * 0.5;
    double u = 0, v = 0, e0 = 0, e1 = 0;
    switch (int(eAxis)) {
    case 1:
        u = float(c.z), v = float(c.y), e0 = m_oBBoxMin.x, e1 = m_oBBoxMax.x;
        m_dSlicePlane[0] = 1, m_dSlicePlane[1] = 0, m_dSlicePlane[2] = 0;
        m_fRotation[0] = 90, m_fRotation[1] = -90, m_fRotation[2] = -90;
        break;
    case 2:
        u = float(c.x), v = float(c.z), e0 = m_oBBoxMin.y, e1 = m_oBBoxMax.y;
        m_dSlicePlane[0] = 0, m_dSlicePlane[1] = 1, m_dSlicePlane[2] = 0;
        m_fRotation[0] = 90;
        break;
    case 4:
        u = float(c.x), v = float(c.y), e0 = m_oBBoxMin.z, e1 = m_oBBoxMax.z;
        m_dSlicePlane[0] = 0, m_dSlicePlane[1] = 0, m_dSlicePlane[2] = 1;
        break;
    default:
        // Another axis turns nothing and keeps the window, the plane and the translation.
        return true;
    }
    m_dSlicePlane[3] = 0;
    // The model is shifted by the window's centre, so the window shows the field around the
    // optical axis whatever the volume's place.
    m_dOrthoWindow[0] = u - h, m_dOrthoWindow[1] = u + h;
    m_dOrthoWindow[2] = v - h, m_dOrthoWindow[3] = v + h;
    m_fTranslation[0] = float(u);
    m_fTranslation[1] = float(v);
    const double dx = u - h, dy = v - h, dz = (e0 + e1) / 2.0 - e1;
    m_fTranslation[2] = float(-3.0 * std::sqrt(dx * dx + dy * dy + dz * dz));
    return true;
}

bool C3DObjectFrameBufferExporter::getImage(QImage& oImage, axis eAxis, float fSize, int nPixels)
{
    m_fFieldSize = fSize * 10.0f;
    m_nImageSize = std::max(1, nPixels);
    if (!setAxis(eAxis))
        return false;
    updateLayout();
    // The frame buffer is the image: exactly the square the viewport covers.
    if (width() != m_nImageSize || height() != m_nImageSize)
        resize(m_nImageSize, m_nImageSize);
    makeCurrent();
    update();
    oImage = grabFramebuffer();
    if (oImage.width() != m_nImageSize || oImage.height() != m_nImageSize)
        oImage = oImage.copy(0, oImage.height() - m_nImageSize, m_nImageSize, m_nImageSize);
    return !oImage.isNull();
}

void C3DObjectFrameBufferExporter::initializeGL()
{
    glewInit();
    glClearColor(1, 1, 1, 1);
    m_pQuadric = gluNewQuadric();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void C3DObjectFrameBufferExporter::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, m_nViewWidth, m_nViewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double* o = m_dOrthoWindow;
    glOrtho(o[0], o[1], o[2], o[3], -1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    volumeslice::beginVolumeDrawing(o, m_fTranslation, m_fScale, m_fRotation);
    if (CGLVolume* pNode = volumeNode()) {
        const double sign = m_eAxis == axis(1) || m_eAxis == axis(4) ? -1.0 : 1.0;
        glNormal3d(sign * m_dSlicePlane[0], sign * m_dSlicePlane[1], sign * m_dSlicePlane[2]);
        // As the 3D view draws: faint fragments go to the far plane and still show.
        glDepthFunc(GL_LEQUAL);
        // The whole volume: the 3D view's crop box plays no part in the picture.
        const bool bCropping = pNode->isCroppingEnabled();
        pNode->setEnableObjectCropping(false);
        pNode->render(GLenum(GL_RENDER));
        pNode->setEnableObjectCropping(bCropping);
    }
    volumeslice::endVolumeDrawing();
    glFlush();
}
