#pragma once
/// \brief The single, non-modal "3D ROI Properties" window (`CHXS3DROIPropertiesDlg`): the
/// sequence and name, centre, edge lengths, stored rotation angles and colour of the 3D ROI under
/// the transform tool of the active sequence window's 3D view. Edits move, resize or rotate the
/// ROI through that transform tool and pass the transformation to the synchronised windows.
///
/// The dialog keeps no pointer to a window, a sequence or a ROI: every slot looks them up again.

#include "hxcore/scene3d/3DMath.h"

#include "ui_CHXS3DROIPropertiesDlg.h"

#include <QDialog>

#include <functional>

class C3DROI;
class C3DTransformTool;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class QCloseEvent;

class CHXS3DROIPropertiesDlg : public QDialog, public Ui::CHXS3DROIPropertiesDlg {
    Q_OBJECT

public:
    explicit CHXS3DROIPropertiesDlg(QDialog* pParent = nullptr, const char* pszName = nullptr,
                                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXS3DROIPropertiesDlg() override;

public slots:
    void onShow3DROIPropertiesDlg();
    void onUpdate3DROIPropertiesDlg();
    void onValueChangeXcSB(double dValue);
    void onValueChangeYcSB(double dValue);
    void onValueChangeZcSB(double dValue);
    void onValueChangeWidthSB(double dValue);
    void onValueChangeHeightSB(double dValue);
    void onValueChangeDepthSB(double dValue);
    void onColorDialogTBClicked();
    void onDonePBClicked();
    void onSequenceRemoved(CHXSSequenceDataset* pSequence);
    void onValueChangeXRotation(double dValue);
    void onValueChangeYRotation(double dValue);
    void onValueChangeZRotation(double dValue);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    void init();
    /// Runs one edit on the transformed ROI of the active sequence window through its transform
    /// tool (when that is the current tool), then refreshes the slices and reports the change.
    void applyEdit(const std::function<void(C3DTransformTool*, C3DROI*, const Vec3f*)>& edit);
    void applyScale(const QString& strAxis, int nEdgeCorner, double dValue);
    void applyRotation(const QString& strAxis, double dValue);
};
