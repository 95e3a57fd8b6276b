#pragma once
/// \brief The source selection tool of a 3D scene (`C3DSelectionTool`, tool type 1).
///
/// In select mode a click or a rubber-band rectangle picks source voxels or source surfaces of
/// the current source entry (replacing the selection, or toggling with Shift); in hover mode the
/// tool names the organ under the resting pointer in a tool tip and a Shift-drag only draws the
/// rectangle. Picking itself is the scene's. Positions are OpenGL window coordinates (y upwards
/// from the widget's bottom). The scene owns the tool; GUI thread only.

#include "hxcore_export.h"
#include "hxcore/view3d/C3DToolBase.h"

#include <QList>

class HXCORE_EXPORT C3DSelectionTool : public C3DToolBase {
    Q_OBJECT

public:
    enum selection_mode { HOVER_MODE = 0, SELECT_MODE = 1 };

    explicit C3DSelectionTool(C3DScene* pScene);
    ~C3DSelectionTool() override;

    void setSelectionMode(selection_mode eMode) { m_eMode = eMode; }
    selection_mode getSelectionMode() const { return m_eMode; }
    bool isRectangleActive() const { return m_bRectActive; }

    bool mousePressEvent(QMouseEvent* pEvent) override;
    bool mouseMoveEvent(QMouseEvent* pEvent) override;
    bool mouseReleaseEvent(QMouseEvent* pEvent) override;
    void draw() override { drawSelectionRect(); }
    void drawSelectionRect();

    void processSurfaceSelection(QMouseEvent* pEvent, const QList<long>& lstHits, bool bRectangle);
    void processVoxelSelection(QMouseEvent* pEvent, const QList<long>& lstHits, bool bRectangle);
    /// Refreshes the volume measurement palette and the slice views after a selection change.
    void update3DPaletteAndSliceView();
    /// Deselects every source surface of the window's own result.
    void clearSurfaceSelection();

public slots:
    /// Shows the name of the organ under the cursor as a tool tip (hover mode).
    void onTimeOut();

private:
    /// (nearest x, widget height - nearest y).
    void windowPosition(QMouseEvent* pEvent, double& x, double& y) const;

    selection_mode m_eMode = SELECT_MODE;
    bool m_bPressed = false;
    bool m_bRectActive = false;
    double m_dStart[2] = {0.0, 0.0};
    double m_dEnd[2] = {0.0, 0.0};
};
