#pragma once
/// \brief An interaction tool of a 3D view (`C3DToolBase`): its kind and whether it is enabled.
///
/// Kind 1 is the selection (voxel measuring) tool, kind 2 the transform and cropping tools. The
/// tools' mouse handling and drawing come with the 3D views. The view that uses a tool does not
/// own it.

#include "hxcore_export.h"

#include <QObject>

class HXCORE_EXPORT C3DToolBase : public QObject {
    Q_OBJECT

public:
    enum ToolKind { SelectionTool = 1, TransformTool = 2 };

    explicit C3DToolBase(int nToolMode, QObject* pParent = nullptr);
    ~C3DToolBase() override;

    int getToolMode() const { return m_nToolMode; }
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    /// Brings the tool up to date with its view and objects.
    virtual void updateTool();

private:
    int m_nToolMode;
    bool m_bEnabled = true;
};
