#pragma once
/// \brief The floating "Tool Palette" (`CHXSToolPalette`): one scrollable stack of collapsible
/// palettes beside the data windows.
///
/// The dock builds five palettes of its own (image adjust, ROI tools, corrections, image
/// information, 3D optical tools); palette plug-ins add theirs at the positions they report. It
/// chooses which of its palettes the active data window needs (`showPalettes`), sizes itself to
/// the screen and stands at the screen's top right, and hands every tool-state record the data
/// windows send to the palette that shows it. It keeps no record: a pointer is only passed on
/// during the call. Most relays are dropped while the stack re-lays itself out.
///
/// Ownership: the application owns the dock; the stack and the five palettes are Qt children of
/// the dock (the dock keeps raw pointers and never deletes them itself). GUI thread only.

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/common/HXSTypes.h"

#include <QDockWidget>
#include <QString>

class CHXS3DCtrlsPalette;
class CHXSChildWindow;
class CHXSAdjustPalette;
class CHXSCorrectionPalette;
class CHXSImageInfoPalette;
class CHXSROIToolsMain;
class CHXSScrollView;

/// What the choice of palettes needs to know of the active data window. Everything is false and
/// the tab text empty without a window.
struct SPaletteFacts {
    bool bWindow = false;             ///< there is an active data window
    bool bSequenceWindow = false;     ///< it is a sequence window with a sequence
    bool bDatasetWindow = false;      ///< it is not a sequence window and has a dataset
    QString strTab;                   ///< current tab of a sequence window
    bool bUnmixingTab = false;        ///< an unmixing tab of a spectral-unmixing sequence
    bool bColorizeTab = false;        ///< the "Colorize View" tab of a spectral-unmixing sequence
    bool bDataPreviewTab = false;     ///< the "Data Preview" tab
    bool bFluorescent = false;        ///< fluorescent sequence
    bool bPhotoReused = false;        ///< one photograph reused by the sequence
    bool b3DSceneOnly = false;        ///< the sequence only holds a 3D scene
    bool bStructureOnlySequence = false;
    bool bLoadedAsGroup = false;
    bool bCTOrCurrentSpectral = false; ///< CT data, or spectral data of the current instruments
    bool bStructureOnlyDataset = false;
    bool bPartOfSequence = false;     ///< the dataset belongs to a sequence
    bool bAccumulatedKinetic = false; ///< kinetic dataset shown with accumulation checked

    /// The facts of a data window (null: none).
    static SPaletteFacts of(CHXSChildWindow* pWindow);
};

class CHXSToolPalette : public QDockWidget {
    Q_OBJECT

public:
    CHXSToolPalette(QString strTitle, QWidget* pParent);
    ~CHXSToolPalette() override;

    /// Builds the stack and the palettes, fixes the width at 315 and places the dock.
    /// 0, or 34 when the stack or a palette cannot be created.
    int initInstance();
    /// Stores nothing; 0.
    int exitInstance();
    int initScrollView();
    int createPaletteDialogs();
    /// Appends a widget as a new collapsible palette at the next free position.
    int addPalette(QWidget* pWidget, QString strTitle);
    /// Files a widget under a stack position (plug-in palettes).
    int insertPalette(QWidget* pWidget, QString strTitle, int nPosition);

    CHXSScrollView* getScrollView() const { return m_pScrollView; }
    CHXSAdjustPalette* getImageAdjustPalette() const { return m_pImageAdjustPalette; }
    CHXSROIToolsMain* getROIToolPalette() const { return m_pROIToolsPalette; }
    CHXSImageInfoPalette* getImageInfoPalette() const { return m_pImageInfoPalette; }
    CHXSCorrectionPalette* getCorrectionPalette() const { return m_pCorrectionPalette; }
    CHXS3DCtrlsPalette* get3DControlsPalette() const { return m_p3DControlsPalette; }

    void expandPalette(QWidget* pWidget);
    /// False while the stack re-lays out, expands or collapses its palettes.
    bool isUpdateAllowed() const;

    /// The choice of palettes for given facts; `showPalettes` runs it with the facts of the active
    /// data window.
    void applyPaletteChoice(const SPaletteFacts& oFacts, bool b2DView, bool bIsSeqView);

    /// Re-sizes the dock (a plain operation, not the dock widget's signal of that name).
    virtual void topLevelChanged(bool bTopLevel);

    /// The flags of the last full choice of palettes (2D view, sequence window).
    bool last2DView() const { return m_b2DView; }
    bool lastSequenceView() const { return m_bSeqView; }

public slots:
    void showPalettes(bool b2DView, bool bIsSeqView = false);
    void updateLayoutTools(SLayoutControl* pLayout);
    void updateCorrectionTools(SCorrections* pCorrections);
    void updateInformationTools(SImageInfo* pInfo);
    void updateAdjustTools(SImageAdjust* pAdjust);
    void update3DTools(S3DControls* pControls);
    void updateROITools(SRoiToolsControl* pControl);
    void updateDistance(SImageAdjust* pAdjust);
    void updatePosition(SImageAdjust* pAdjust);
    void updateCoronalDistance(S3DControls* pControls);
    void updateSagittalDistance(S3DControls* pControls);
    void updateTransaxialDistance(S3DControls* pControls);
    void update3DVolumeTools(S3DControls* pControls);
    void update3DMeshTools(S3DControls* pControls);
    void update3DMeasureTools(S3DControls* pControls);
    void update3DVolumeThresholdGroupBox(S3DControls* pControls);
    void update3DVolumeColorTableGroupBox(S3DControls* pControls);
    void update3DToolButtonsStates(S3DControls* pControls);
    void update3DVolumeMeasurementStates(S3DVolMeasurement* pMeasurement);
    void update3DOrgansTabControls(S3DControls* pControls);
    void onAdvancedOptionChanged(bool bAdvanced);
    /// Shows the dock; the first call also pins the palettes to the top of the stack.
    virtual void show();
    void adjustToolPaletteSize();
    void adjustToolPalettePosition(int nLeft = -1, int nTop = -1);
    void onFeaturesChanged(bool bTopLevel);
    void on3DROITransformationChanged(bool bChanged);
    void onTransformObjectChanged(QString strObject);
    void setImageAdjustIndividualCheckBox();
    void saveIndividualCheckBoxState();

protected:
    /// Sizes the dock again once the window manager has given it back its normal state and size.
    void changeEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void showBuiltIn(QWidget* pPalette, bool bShow);
    /// Whether a 3D record may refresh the 3D controls palette now: the update gate is open and
    /// the record does not come from a data window other than the active one (an inactive
    /// window's scene goes on notifying, and its record must not replace the active one's).
    bool is3DUpdateAllowed() const;
    void announcePalette(const QString& strName);

    bool m_b2DView = false;
    bool m_bSeqView = false;
    CHXSCorrectionPalette* m_pCorrectionPalette = nullptr;
    CHXSImageInfoPalette* m_pImageInfoPalette = nullptr;
    CHXSAdjustPalette* m_pImageAdjustPalette = nullptr;
    CHXS3DCtrlsPalette* m_p3DControlsPalette = nullptr;
    CHXSScrollView* m_pScrollView = nullptr;
    CHXSROIToolsMain* m_pROIToolsPalette = nullptr;
    bool m_bFirstShow = true;
    /// Given back its normal state since it was last sized, while the window manager may still be
    /// giving it back its normal size.
    bool m_bSizeAfterLarge = false;
    bool m_bIndividualChecked = false;
};
