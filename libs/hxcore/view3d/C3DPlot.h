#pragma once
/// \brief The view of the 3D surface-plot window (`C3DPlot`): a 3D view that shows the mesh made
/// from an image, optionally over a background picture of the image, with the image's kind and
/// display unit that its colour-scale captions name.
///
/// The window adds the mesh to the plot's scene, sets the image kinds and unit, hands over the
/// background picture and repaints it. The scene's objects, its bounding box, the background
/// picture and the captions' texts are kept here; the OpenGL drawing of the scene, the background
/// texture and the colour bar joins them when the 3D view draws with OpenGL. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/view3d/C3DView.h"
#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QVector>

class C3DObject;
class C3DSGManager;
class QOpenGLWidget;

class HXCORE_EXPORT C3DPlot : public C3DView {
    Q_OBJECT

public:
    C3DPlot(QWidget* pParent, C3DSGManager* pManager, bool bView, const char* pszName, QOpenGLWidget* pShare);
    ~C3DPlot() override;

    void setDrawBGTexture(bool bDraw) { m_bDrawBackground = bDraw; }
    bool isDrawBGTexture() const { return m_bDrawBackground; }
    void setImageType(tag_eimagetype eType) { m_eImageType = eType; }
    void setForegroundImageType(tag_eimagetype eType) { m_eForegroundType = eType; }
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

    /// Keeps a copy of the RGB picture (three bytes a pixel) drawn under the scene; null data or
    /// an empty size change nothing.
    void addBackgroundTexture(unsigned char* pData, int nWidth, int nHeight);
    QSize backgroundSize() const { return m_oBackgroundSize; }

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

private:
    QList<QPointer<C3DObject>> m_lstObjects;
    QVector<unsigned char> m_vecBackground;
    QSize m_oBackgroundSize;
    tag_eimagetype m_eImageType = tag_eimagetype(-1);
    tag_eimagetype m_eForegroundType = tag_eimagetype(-1);
    int m_nDisplayUnit = HXS_UNIT_COUNTS; ///< a tag_edisplayunit value; other values name no unit
    bool m_bTransFluorescent = false;
    bool m_bXRayConverted = false;
    bool m_bDrawBackground = false;
    int m_nCameraResets = 0;
};
