#pragma once
/// \brief The base of the interaction tools of a 3D scene (`C3DToolBase`): the scene it works
/// in, its type and whether it is shown, and the virtual event handlers and drawing the scene
/// calls.
///
/// Type 1 is the selection tool, drawn after the whole scene; type 2 the transform tool, drawn
/// between the scene's opaque and translucent passes; the cropping tool has a type of its own
/// (3), drawn like type 2. A mouse handler returns true when it consumed the event; the view then
/// leaves the camera alone. The base consumes nothing and draws nothing. The scene owns its tools.
/// GUI thread only.

#include "hxcore_export.h"

#include <QObject>

#include <functional>

class C3DScene;
class QKeyEvent;
class QMouseEvent;

class HXCORE_EXPORT C3DToolBase : public QObject {
    Q_OBJECT

public:
    enum ToolKind { SelectionTool = 1, TransformTool = 2, CroppingTool = 3 };

    explicit C3DToolBase(C3DScene* pScene);
    ~C3DToolBase() override;

    C3DScene* getScene() const { return m_pScene; }
    int getToolType() const { return m_nToolType; }
    bool isShown() const { return m_bShow; }
    void setShown(bool bShow) { m_bShow = bShow; }

    virtual bool mousePressEvent(QMouseEvent* pEvent);
    virtual bool mouseMoveEvent(QMouseEvent* pEvent);
    virtual bool mouseReleaseEvent(QMouseEvent* pEvent);
    virtual void keyPressEvent(QKeyEvent* pEvent);
    virtual void keyReleaseEvent(QKeyEvent* pEvent);
    virtual bool isKeyHandled(int nKey);
    virtual void draw();
    virtual void reset();
    virtual void updateTool();
    virtual void setMode(int nMode);

protected:
    /// Draws \a drawPickables in selection mode through a \a dBox-pixel pick box around window
    /// point (x, y) of the scene and returns the first name of the first hit record; without a
    /// named hit, the hit count (0 or less).
    long pickFirstName(int x, int y, double dBox, const std::function<void()>& drawPickables);

    C3DScene* m_pScene;
    int m_nToolType = 0;
    bool m_bShow = true;
};
