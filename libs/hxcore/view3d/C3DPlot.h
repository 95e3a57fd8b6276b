#pragma once
/// \brief The view of the 3D surface-plot window (`C3DPlot`): a 3D view that shows the mesh made
/// from an image, optionally over a background picture of the image, with the image's kind and
/// display unit that its colour-scale captions name.
///
/// The window adds the mesh to the plot's scene, sets the image kinds and unit, hands over the
/// background picture and repaints it. A frame draws the view's background, camera and box, the
/// background picture as a texture under the scene, the scene graph in two passes (opaque, then
/// translucent) and, at the right edge, the mesh palette's colour bar with the unit caption and
/// the scale box. While visible the plot repaints continuously. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/view3d/C3DView.h"
#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QVector>

class C3DObject;
class C3DSGManager;
class GLUquadric;
class QOpenGLWidget;

class HXCORE_EXPORT C3DPlot : public C3DView {
    Q_OBJECT

public:
    C3DPlot(QWidget* pParent, C3DSGManager* pManager, bool bView, const char* pszName, QOpenGLWidget* pShare);
    ~C3DPlot() override;

    void setDrawBGTexture(bool bDraw) { m_bDrawBackground = bDraw; }
    bool isDrawBGTexture() const { return m_bDrawBackground; }
    void setImageType(tag_eimagetype eType) { m_eImageType = int(eType); }
    void setForegroundImageType(tag_eimagetype eType) { m_eForegroundType = int(eType); }
    void setDisplayUnit(tag_edisplayunit eUnit) { m_nDisplayUnit = int(eUnit); }
    void setIsTransFluorescent(bool bOn) { m_bTransFluorescent = bOn; }
    void setIsXRayConverted(bool bOn) { m_bXRayConverted = bOn; }

    /// Recomputes the bounding box of the scene's objects; with \a bResetView also puts the
    /// camera back to its start.
    void updateScene(bool bResetView);
    /// The objects the plot shows, each once.
    QList<C3DObject*> sceneObjects() const;
    /// How often the camera was put back to its start.
    int cameraResetCount() const { return m_nCameraResets; }

    /// Keeps a copy of the RGB picture (three bytes a pixel) drawn under the scene and uploads
    /// it as the background texture (at once when the plot has its context, else at its first
    /// paint); null data or an empty size change nothing.
    void addBackgroundTexture(unsigned char* pData, int nWidth, int nHeight);
    QSize backgroundSize() const { return m_oBackgroundSize; }
    /// The background texture's name, 0 while none was uploaded.
    unsigned int backgroundTexture() const { return m_nBackgroundTexture; }
    /// The GLU quadric handed to the scene's objects; null before the first GL initialisation.
    GLUquadric* quadric() const { return m_pQuadric; }

    /// The caption of the colour scale's unit.
    QString unitText() const;
    /// The scale box's text of a colour-scale end ("Min = %1" or "Max = %1" with \a pszLabel
    /// "Min" or "Max").
    QString scaleText(const char* pszLabel, double dValue) const;

signals:
    void renderScene(const bool bDirty);

public slots:
    void addToScene(C3DObject* pObject, bool bResetView);
    void refresh();

protected:
    void initializeGL() override;
    void paintGL() override;
    QList<C3DObject*> boxObjects() const override { return sceneObjects(); }

private:
    void uploadBackground();
    void drawBackgroundTexture();
    void renderColorBars();
    void renderUnits(float x, float y);
    void renderColorBarMinMax(float x, float y, double dMin, double dMax);

    QList<QPointer<C3DObject>> m_lstObjects;
    QVector<unsigned char> m_vecBackground;
    QSize m_oBackgroundSize;
    // Kinds as ints: -1 (none yet) is no value of the enumeration.
    int m_eImageType = -1;
    int m_eForegroundType = -1;
    int m_nDisplayUnit = HXS_UNIT_COUNTS; ///< a tag_edisplayunit value; other values name no unit
    bool m_bTransFluorescent = false;
    bool m_bXRayConverted = false;
    bool m_bDrawBackground = false;
    int m_nCameraResets = 0;
    GLUquadric* m_pQuadric = nullptr;
    unsigned int m_nBackgroundTexture = 0;
    bool m_bBackgroundPending = false;
};
