#pragma once
/// \brief The "ROI Tools" palette of the tool palette (`CHXSROIToolsMain`): kind and shape of
/// the next 2D ROI, ROI creation by count, grid, free hand or automatically, measuring, deleting,
/// named ROI sets of the active user, and the 3D ROI tools page of a sequence's 3D view.
///
/// The palette keeps no ROI and no pointer to windows or datasets: it acts on the active data
/// window at each call, and what it showed for a window lives in that window's ROI tools record
/// (`SRoiToolsControl`), which `setStatus` maps onto the controls.

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QDialog>
#include <QStringList>

#include <vector>

namespace Ui {
class CHXSROIToolsMain;
}
class CHXS3DROITools;
class CHXSChildWindow;
class CHXSDataset;
class MeasAutoROISettingsWidget;
class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

/// Kinds of ROI, as bits of the ROI type code.
typedef enum tag_eHXSRoiTypes : long long {
    eMirrorROI = 0x00001000,
    eAutoROI = 0x00010000,
    eAverageBkgROI = 0x00100000,
    eSubjectROI = 0x01000000,
    eMeasurementROI = 0x10000000
} eHXSRoiTypes;

/// Shapes, in the low bits of the ROI type code.
enum eHXSRoiShapes : long long {
    eCircleShape = 1,
    eSquareShape = 2,
    eGridShape = 3,
    eContourShape = 15
};

/// Automatic-creation modes of the shape menus.
enum eHXSAutoModes : long long { eAutoAll = 0, eAuto1 = 1, eKineticAuto = 2 };

class CHXSROIToolsMain : public QDialog {
    Q_OBJECT

public:
    /// \a pszName is not used.
    CHXSROIToolsMain(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSROIToolsMain() override;

    virtual void populateAutoRoiSavedSettings(int nKind);
    /// Shows the active window's ROI tools record (always true).
    bool setStatus(SRoiToolsControl* pControl);
    /// The kind of the kind combo's current item (the measurement kind for any other index).
    eHXSRoiTypes mapSelectedRoiTypeToEnum() const;
    QSize sizeHint() const override;

    // Widgets by the form's names.
    QToolButton* toolButton(const char* pszName) const;
    QComboBox* roiTypeCombo() const;
    QComboBox* savedRoiFilesCombo() const;
    QPushButton* pushButton(const char* pszName) const;
    QCheckBox* applyToSequenceCheckBox() const;
    QCheckBox* photoMaskCheckBox() const;
    QStackedWidget* pageStack() const;
    MeasAutoROISettingsWidget* autoRoiSettings() const;
    QMenu* circleMenu() const { return m_pCircleMenu; }
    QMenu* rectangleMenu() const { return m_pRectangleMenu; }
    QMenu* gridMenu() const { return m_pGridMenu; }
    QMenu* contourMenu() const { return m_pContourMenu; }
    int userRoiSetCount() const { return m_nUserRoiSetCount; }

    /// The proposed name of a new set: "ROI_" + the smallest number of 1 to 899 that no name of
    /// the list uses + "_" + the suffix.
    static QString getNextAvailableRoiSaveName(QString strSuffix, QStringList& lstNames);
    CHXS3DROITools* roi3DTools() const { return m_p3DROITools; }
    QMenu* deleteMenu() const { return m_pDeleteMenu; }
    bool isSaveEnabled() const { return m_bEnableSave; }
    long long autoShape() const { return m_nAutoShape; }
    long long autoMode() const { return m_nAutoMode; }

public slots:
    virtual void loadRoisForUser();
    virtual void onSelChngRoiType(int nIndex);
    virtual void onSelChngRoiType(const QString& strText);
    virtual void btnRoiMeasStateChanged(int nState);
    virtual void onSelectCircleROIPopup(QAction* pAction);
    virtual void onSelectRectangleROIPopup(QAction* pAction);
    virtual void onSelectGridROIPopup(QAction* pAction);
    virtual void onSelectDeleteROIPopup(QAction* pAction);
    virtual void onSelectROIMeasurePopup(int nIndex);
    virtual void updateROIDeletePopup(QStringList* pNames);
    virtual void updateROIDeletePopup(QString strName);
    virtual void onSaveRoiCBTextChange(const QString& strText);
    virtual void onSaveROIBtnClicked();
    virtual void onDeletePopupAboutToShow();
    virtual void onMeasurePopupAboutToShow();
    virtual void btnCirclePressed();
    virtual void btnRectanglePressed();
    virtual void btnGridPressed();
    virtual void btnContourPressed();
    virtual void btnROIDeletePressed();
    virtual void onLoadRoiBtnClicked();
    virtual void onDeleteRoiBtnClicked();
    virtual void updateUserROISaveButton();
    bool event(QEvent* pEvent) override;
    virtual void btnRoiMeasClicked();
    virtual void btnRoiMeasReleased();
    virtual void onDatasetChanged(CHXSDataset* pDataset);
    virtual void onApplyToSeqCheckBoxStateChanged(int nState);
    virtual void onSignalCreateAutoROI(long long nKind);
    virtual void onSignalCreateKineticAutoROI(long long nKind);
    virtual void onSelectContourROIPopup(QAction* pAction);
    virtual void onROITypeChanged(int nIndex);
    void onPhotoMaskToggled(bool bChecked);
    void onSizeChange();
    virtual void createMeasurementAutoROI();
    virtual void createKineticMeasurementAutoROI();
    virtual void createKineticSubjectAutoROI();
    virtual void createSubjectAutoROI();
    virtual void onActiveUserChange();
    virtual void disableMeasurementAutoROI();
    virtual void advanced_mode_options(bool bAdvanced);
    virtual void setEnableSave(bool bEnable);
    void on3DROITransformationChanged(bool bChanged);
    void onTransformObjectChanged(QString strObject);
    void onSeqWndAutoSubjectROIClicked();
    void createSubjectRoisFromFiducials(std::vector<Coord2d> vecFiducials, CHXSDataset* pDataset);

protected slots:
    virtual void languageChange();

public:
    /// Applies the kind rules to the shape buttons and menus (Part of the kind rules).
    void setupUIforRoiType(eHXSRoiTypes eType);
    /// Shows or hides the automatic settings and the photo mask box for the kind.
    void showSettingsForRoiType(eHXSRoiTypes eType, bool bShow);
    /// Enables or disables the automatic-ROI settings and records it in the window's state.
    void disableMeasRoiSettingsWid(bool bDisable);

private:
    void init();
    void destroy() {}
    void buildMenus();
    /// Shows the 3D ROI tools page (true) or the ROI tools page.
    void showPage(bool b3DPage);
    /// Ends the automatic-ROI session of the active window's dataset or sequence.
    void resetSession();
    /// Sets the threshold of the settings from the image before "Auto All" makes measurement ROIs.
    void setAutomaticThreshold();
    /// Copies the automatic choice and the settings into the active window's record.
    void writeBackAutoChoice(bool bUpdateButtons);
    /// Sets the automatic mode and shape an "Auto All", "Auto 1" or "Kinetic ROI" item names, or
    /// starts free drawing for "Free Draw" and answers false: the menu has nothing left to do.
    bool selectAutoMode(QAction* pAction, CHXSChildWindow* pWindow, long long nShape, long long nKind);
    /// The circle (false) and square (true) menus: counts, free drawing and automatic choices.
    void runShapeMenu(QAction* pAction, long long nShape, bool bSquare);
    /// The datasets and settings of one automatic request, and the runs themselves.
    /// False when a required image was missing (then no ROI change is announced).
    bool createAutoROIs(long long nCode);
    void createKineticAutoROI(long long nCode);
    /// With a general long process running or one still ending: aborts it, tries the request once
    /// more from the event loop and answers true.
    bool retryWhenBusy(bool bKinetic, long long nCode);

    Ui::CHXSROIToolsMain* m_pUi;
    QMenu* m_pCircleMenu = nullptr;
    QMenu* m_pRectangleMenu = nullptr;
    QMenu* m_pGridMenu = nullptr;
    QMenu* m_pContourMenu = nullptr;
    QMenu* m_pDeleteMenu = nullptr;
    QMenu* m_pMeasureMenu = nullptr;
    QWidget* m_pAutoRoiSettings = nullptr;
    CHXS3DROITools* m_p3DROITools = nullptr;
    int m_nUserRoiSetCount = 0;
    bool m_bEnableSave = false;
    long long m_nAutoShape = eCircleShape;
    long long m_nAutoMode = eAutoAll;
    bool m_bAutoRetried = false;
    bool m_bKineticRunning = false;
};
