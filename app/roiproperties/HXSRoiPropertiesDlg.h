#pragma once
/// \brief The "ROI Properties" window: shows and edits the selected 2D ROI of the active data window.
///
/// One window per program (the application makes it on first use). It never changes an ROI
/// itself: every edit goes to the active data window, which applies it through the ROI manager of
/// the dataset shown (for a sequence window, the dataset of its current thumbnail); the manager's
/// update signal brings the result back here. Spin boxes and combo boxes that the window fills
/// itself are filled with their signals blocked, so showing a record never sends it back.
///
/// GUI thread only.

#include "ui_HXSRoiPropertiesDlg.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class CHXSChildWindow;
class CHXSDataset;
class CROIBase;
struct tagROIInfo;
typedef tagROIInfo ROIInfo;

class CHXSROIPropertiesDlg : public QWidget, public Ui::CHXSROIPropertiesDlg {
    Q_OBJECT

public:
    CHXSROIPropertiesDlg(QWidget* pParent = nullptr, const char* pszName = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSROIPropertiesDlg() override;

    bool event(QEvent* e) override;

    virtual int exitInstance();
    virtual int initInstance();
    virtual void setROIPropWndDisableStatus(bool bDisabled);
    virtual bool isROIPropWndDisable();
    virtual void setROIPropWndEnableStatus(bool bEnable);

    bool isClickNumberOnly() const { return m_bClickNumberOnly; }
    bool isEntireSequence() const { return m_bEntireSequence; }

public slots:
    virtual void onLineClrClick();
    virtual void onSelChngBkgROI(const QString& strName);
    virtual void updateROIList(QStringList* pNames);
    virtual void removeROIFromList(QString strName);
    virtual void updateSelectedROIProperties(tagROIInfo* info, bool updateSubBkgOnly);
    virtual void updateClickNoCombos(QStringList* pClickNumbers);
    virtual void onAddDeleteDataset();
    virtual void updateSubjectROIList(QStringList* pNames);
    virtual void updateBkgROIList(QStringList* pNames);
    virtual void onSelChngBkgClickNoActivated(const QString& strClickNo);
    virtual void onSelChngSubClickNoActivated(const QString& strClickNo);
    virtual void onSelChngSubActivated(const QString& strName);
    virtual void onSubRoiIDReturnPressed();
    virtual void onActivate();
    virtual void loadSubjectList(QString strClickNo);
    virtual void loadBkgList(QString strClickNo);
    virtual void doneButtonClicked();
    virtual void roiLabelLostFocus();
    virtual void roiLabelReturnPressed();
    virtual void lockPosChkBoxStateChanged(int st);
    virtual void lockPosChkBoxClicked();
    virtual void lockSizeChkBoxStateChanged(int st);
    virtual void lockSizeChkBoxClicked();
    virtual void roiComboActivated(const QString& strName);
    virtual void onSubRoiIDLostFocus();
    virtual void updateAllProperties();
    virtual void setShowFromDoubleClick(bool bShow);
    virtual void positionXSpinBoxValueOnRelease(double dValue);
    virtual void positionYSpinBoxValueOnRelease(double dValue);
    virtual void angleSpinBoxValueOnRelease(double dValue);
    virtual void widthSpinBoxValueOnRelease(double dValue);
    virtual void heightSpinBoxValueOnRelease(double dValue);
    virtual void lineSizeSpinBoxValueOnRelease(int nValue);
    virtual void onChkUseAsBkgForFutureROIsClicked();
    virtual void onOptClickNumberOnlyClicked();
    virtual void onOptEntireSeqClicked();
    void showROIPropertiesDialog();
    void updateROIPropertiesWnd(CROIBase* pSelectedObj, CHXSDataset* pDataset);
    virtual void languageChange();

protected:
    void resizeEvent(QResizeEvent* e) override;

    /// The active data window; the program's by default, a test may answer another.
    virtual CHXSChildWindow* activeChildWindow() const;
    /// The colour the line-colour button offers; the colour dialog by default.
    virtual QColor askLineColor(const QColor& oInitial);

private:
    void init();
    void destroy();
    /// The dataset of the thumbnail at the sequence window's current index, or null; \a pbThumbnail
    /// tells whether there is such a thumbnail at all.
    static CHXSDataset* sequenceCurrentDataset(CHXSChildWindow* pWindow, bool* pbThumbnail);
    static void selectText(QComboBox* pCombo, const QString& strText);
    static QStringList subjectNamesOf(const QString& strClickNo);
    static QStringList bkgNamesOf(const QString& strClickNo);
    void setUnitLabels(int nDisplayUnit);
    /// Refreshes the measurement rows after an edit of the selected ROI, as a drag with the mouse
    /// does when it ends.
    static void measurementsFollow();

    bool m_bShowFromDoubleClick = false;
    bool m_bROIPropWndDisabled = false;
    bool m_bClickNumberOnly = true;
    bool m_bEntireSequence = false;
};
