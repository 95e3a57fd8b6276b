#pragma once
/// \brief The "Volume Slice Viewer" window (`CVolumeSliceLayout`): one multi-volume slice view in
/// a scroll area, with the slicing orientation, a range of positions and a spacing (grid mode),
/// one slice at a chosen position (single-image mode), thick slabs blended by maximum intensity or
/// lit by the gradient, zoom, and export of the view as an image or, position by position, as a
/// movie.
///
/// The palette creates the window once, hands it the sequence window whose scene graph holds
/// "GLVolume" and shows it. The view is created by the first `setSceneForWindow` and owned by the
/// window. Positions are volume units, shown as "mm". GUI thread only.

#include "ui_CSliceLayoutWindow.h"

#include "hxcore/scene3d/3DMath.h"

#include <QDialog>

class CGLVolume;
class CHXMultiVolumeSliceView;
class CHXSSequenceWindow;

class CVolumeSliceLayout : public QDialog, public Ui::CVolumeSliceLayout {
    Q_OBJECT

public:
    CVolumeSliceLayout(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags);
    ~CVolumeSliceLayout() override;

    /// Creates the view on the first call (with that window's scene) and takes the range and
    /// spacing from the window's volume node.
    void setSceneForWindow(CHXSSequenceWindow* pWindow);
    void initializeWindow(CGLVolume* pVolume);
    /// Selects the orientation of that name without signals, then redraws.
    void setSliceOrientationCB(QString strText);
    CHXMultiVolumeSliceView* getMultiSliceview() const { return m_pMultiSliceView; }
    void updateSliceCount();
    void updatSliceView();
    /// "Total Slices" of a range and spacing: ⌊(max − min + s) / s⌋.
    static int sliceCount(double dMin, double dMax, double dSpacing);
    /// Frames of a movie over a range: 15 for every slice step, ⌊(max − min + s) / s × 15⌋.
    static int movieFrameCount(double dMin, double dMax, double dSpacing);

public slots:
    virtual void onClickClose();
    void onSliceViewComboboxChanged(int nIndex);
    void onSliceSpacingChanged(double dSpacing);
    void onChangeMinSpinBox(double dValue);
    void onChangeMaxSpinBox(double dValue);
    void onChangeLowerSpan(int nValue);
    void onChangeUpperSpan(int nValue);
    void onClickZoomIn();
    void onClickZoomOut();
    void onClickZoomReset();
    void onClickThickSliceCB();
    void onMIPToggled(bool bOn);
    void onLightingToggled(bool bOn);
    void onDoubleClickSingleSlice();
    void onVolumeSliceViewerSliderChange(int nValue);
    void onChangePositionSpinBox(double dValue);
    void onClickSelectView();
    /// Asks for a file and writes the view as an image, or as a movie through every position of
    /// the range. True when exported or when the dialog was cancelled; false on an error or abort.
    bool exportGraphics();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void reload();
    bool exportMovie(const QString& strFile, const QString& strSuffix);

    CHXMultiVolumeSliceView* m_pMultiSliceView = nullptr;
    Coord3d m_oVolumeMin;
    Coord3d m_oVolumeMax;
};
