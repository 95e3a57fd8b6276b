#pragma once
/// \brief The line-profile window: the intensity profile along the line of the active image
/// window's line-profile tool, with orientation, width, axis limits, full and log scale, grid
/// lines, export, copy and print.
///
/// The application owns one instance (getProfileWnd). Image windows feed it through connections
/// the workspace makes when each window is created; the window copies every profile it receives
/// and reads the profile's record (made and owned by the image view) through the copy's
/// related-data pointer, which setProfileDataReset clears when that view goes. When a dataset of a
/// sequence is closed the window freezes its limit controls and shows the closed dataset
/// ("constrained mode") until another profile arrives or the dataset comes back.

#include "graphs/HXSAnalyseView1.h"

#include "hxcore/views/HXSViewTypes.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class CHXSDataset;
class CIL1DData;
class CILLineProfile;
class QCheckBox;
class QComboBox;
class QDoubleSpinBoxEx;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;

/// Orientation of the line-profile tool.
enum eLPOrientation { eLPHorizontal = 0, eLPVertical = 1, eLPFreeHand = 2 };

class CHXSProfileWindow : public QMainWindow {
    Q_OBJECT
public:
    CHXSProfileWindow(QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~CHXSProfileWindow() override;

    /// Tool bars, chart, tracking connections and stored geometry: 0, or 34 when a tool bar or
    /// the chart cannot be made, or the chart's own failure.
    int initInstance();
    int createChildBar();
    int createChildBar1();
    /// Stores geometry and colours; 0.
    int exitInstance();
    void reparentWindow();
    void updateWindow();
    QImage getPrintImage();
    CIL1DData* getProfileData();
    bool isConstrainedModeOn() const { return m_bConstrainedMode; }
    void setConstrainedModeOn(bool bOn);
    void updateProfileAvailabilityStatus();
    void setProfileLimits();
    void refreshProfileLimits();
    /// Writes the export file; false when X max cannot be written, the file cannot be written
    /// completely, or the profile has no record.
    bool writeMeasurementsToFileFunction(QString strSeparator, QString strPath);

    CHXSAnalyseView1* profileView() const { return m_pProfileView; }

signals:
    void preClose();
    void shootExportSignal();
    void orientationChanged(eLPOrientation eOritation);

public slots:
    void windowClose(bool bVisible);
    void setPosLabelValue(int nValue);
    void onDatasetRemoved(CHXSDataset* pDataset);
    void onDatasetAdded(CHXSDataset* pDataset);
    void setProfileData(CILLineProfile* oProfData, bool bReload = false);
    void setWidgetStatus(int nWidth, int MaxWidth, int nOreint);
    void checkReload(sAdditionalProfileData* pData, bool bUpdate, bool* pbReload);
    void isProfileWndVisible(bool* bVisible);
    void setProfileDataReset();
    void refreshView();
    void onSelChangeOreinCombo(int nIndex);
    void onValueChangeMinSpinBox(double fValue);
    void onValueChangeMaxSpinBox(double fValue);
    void onValueChangeYMinSpinBox(double fValue);
    void onValueChangeYMaxSpinBox(double fValue);
    void onClickFullScaleChkBox();
    void onClickLogScaleChkBox();
    void onReset();
    void onClickShowCursors();
    void onSelShowGridLines(QAction* pAction);
    void onClickExportBtn();
    void onClickCopyToClipboardBtn();
    void onClickPrintBtn();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    sAdditionalProfileData* profileRecord() const;
    static QString clickNumberPart(const QString& strTitle);
    long pointCount() const;

    struct SavedWidgetStatus {
        unsigned xMax : 1, xMin : 1, yMin : 1, yMax : 1, orientation : 1, width : 1, reset : 1, full : 1, log : 1;
    } m_sSavedWidgetStatus{};
    CHXSAnalyseView1* m_pProfileView = nullptr;
    CILLineProfile* m_pProfileData = nullptr;
    sAdditionalProfileData m_sClosedProfileData;
    sAdditionalProfileData* m_pClosedProfileData = nullptr;
    QStringList m_oClosedClickNumbers;
    bool m_bConstrainedMode = false;
    /// A refresh that found the limits outside a shorter profile resets them once, not again.
    bool m_bResetting = false;

public:
    // Controls, reachable by the tests of the window.
    QLabel* m_pLblOrientation = nullptr;
    QComboBox* m_pOrienCombo = nullptr;
    QLabel* m_pLblLineWidth = nullptr;
    QSpinBox* m_pWidthSpinBox = nullptr;
    QLabel* m_pPosLabel = nullptr;
    QLabel* m_pLblXMin = nullptr;
    QDoubleSpinBoxEx* m_pMinXSpinBox = nullptr;
    QLabel* m_pLblXMax = nullptr;
    QDoubleSpinBoxEx* m_pXMaxSB = nullptr;
    QLabel* m_pLblYMin = nullptr;
    QDoubleSpinBoxEx* m_pYMinSB = nullptr;
    QLabel* m_pLblYMax = nullptr;
    QDoubleSpinBoxEx* m_pYMaxSB = nullptr;
    QToolButton* m_pResetDefaults = nullptr;
    QCheckBox* m_pFullScaleChkBox = nullptr;
    QCheckBox* m_pLogScaleChkBox = nullptr;
    QToolButton* m_pShowGridLines = nullptr;
    QMenu* m_pGridLinesMenu = nullptr;
    QFrame* line2 = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pCopyToClipboardButton = nullptr;
    QToolButton* m_pPrintButton = nullptr;
};
