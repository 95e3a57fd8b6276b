#pragma once
/// \brief The crop box of a 3D view (`C3DCroppingTool`, tool type 3).
///
/// An axis-aligned box in the transformed objects' own frame whose six faces the user drags along
/// their normals; Tab switches the objects' cropping on and off. The box goes to every transformed
/// object as eight corner offsets, one per corner of the objects' box in the corner order of
/// `C3DSGManager::getBoundingBoxCorners`: corner i of the crop box lies at L + O.x d.x, L + O.y
/// d.y and L - O.z d.z, with L the corner of the objects' box and d its vector from the box
/// centre (a stored convention: all offsets zero give the objects' own box). A face dragged past
/// the objects' box lies on it; one dragged too close to the opposite face stops. The scene owns
/// the tool; GUI thread only, picking and drawing with the view's context current.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/view3d/C3DToolBase.h"

#include <QList>
#include <QMap>

class C3DObject;

/// The eight corner offsets of a crop box, in corner order.
struct HXCORE_EXPORT SCroppingBoxOffset {
    Vec3f aOffsets[8];
};

class HXCORE_EXPORT C3DCroppingTool : public C3DToolBase {
    Q_OBJECT

public:
    enum keyaction { KEY_NONE = 0, KEY_TOGGLE_CROPPING = 1 };
    /// Pick names of the faces.
    enum face : long { FACE_ZMAX = 10000018, FACE_ZMIN, FACE_XMIN, FACE_XMAX, FACE_YMIN, FACE_YMAX };

    explicit C3DCroppingTool(C3DScene* pScene);
    ~C3DCroppingTool() override;
    void init();

    /// The objects' box with the offsets applied, then the objects' crop planes.
    void updateTool() override;
    void updateCroppingBox();
    void updateCropPlaneEquations();
    /// Takes eight world corners and derives the offsets from them.
    void setCroppingBBox(Vec3f* pCorners);
    void updateCroppingVariables();
    void setCroppingBoxOffset(Vec3f* pOffsets);
    SCroppingBoxOffset getCroppingBoxOffset() const;
    const Vec3f* getLocalCorners() const { return m_oLocal; }
    const Vec3f* getWorldCorners() const { return m_oWorld; }
    void setHighLightColorIndices(long nFace);
    void resetHighLightColorIndices();
    const bool* edgeHighlights() const { return m_abEdgeHighlight; }
    bool getCropStatus() const { return m_bCropStatus; }
    void setToolHighlightColorRGB(const double* rgb);
    void setToolColorRGB(const double* rgb);

    bool isKeyHandled(int nKey) override { return m_oKeyMap.contains(nKey); }
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool mousePressEvent(QMouseEvent* pEvent) override;
    bool mouseMoveEvent(QMouseEvent* pEvent) override;
    bool mouseReleaseEvent(QMouseEvent* pEvent) override;

    long doSelection(int x, int y);
    void getPlane(long nFace, Vec3f* pPlane) const;
    void getPositionOnPlane(Vec3f* pPlane, int x, int y, Vec3f* pOut);
    /// Moves one face by \a oDelta; with \a bSnap a face beyond the objects' box is laid onto it
    /// and a face too close to the opposite one is refused.
    void translateBBoxFace(long nFace, Vec3f oDelta, bool bSnap);

    // ---- Drawing ----------------------------------------------------------------------------------
    /// Nothing while hidden; else the cross of a grabbed face, the handles, the edges and the
    /// surface of the picked or hovered face.
    void draw() override;
    /// One point per face at its centre in the face's colour; in GL_SELECT mode each under the
    /// face's name.
    void drawSelectionCropHandles(unsigned int nMode);
    /// The twelve edges in the tool colour, the highlighted ones wider.
    void drawEdges();
    /// The picked face (else the hovered one) filled translucent with an opaque outline.
    void drawFaceSurface();
    /// A cross in the plane of \a nFace at its centre, arms 0.75 of the shorter face edge.
    void drawTranslationArrows(long nFace);
    long getHoverFace() const { return m_nHover; }

private:
    QList<C3DObject*> transformedObjects() const;
    void windowPosition(QMouseEvent* pEvent, int& x, int& y) const;
    void refreshSlices();
    Vec3f faceCentre(long nFace) const;
    static long oppositeFace(long nFace);

    Vec3f m_oLocal[8];
    Vec3f m_oWorld[8];
    Vec3f m_oOffsets[8];
    bool m_bPressed = false;
    bool m_bFaceGrabbed = false;
    Vec3f m_oDragStart;
    Vec3f m_oDragPoint;
    Vec3f m_oFacePlane[3];
    Vec3f m_oDragAxis[2];
    double m_adHighlightColor[3] = {1.0, 1.0, 0.0};
    double m_adToolColor[3] = {0.0, 0.0, 1.0};
    bool m_abEdgeHighlight[12] = {};
    long m_nGrabbedFace = 0;
    long m_nPickedFace = 0;
    long m_nPreviousHover = 0;
    long m_nHover = 0;
    matrix m_oPressTransformation;
    QMap<int, keyaction> m_oKeyMap;
    matrix m_oObjectTransformation;
    bool m_bFirstMove = true;
    bool m_bCropStatus = true;
};
