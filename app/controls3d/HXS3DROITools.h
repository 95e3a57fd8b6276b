#pragma once
/// \brief The 3D page of the ROI tools palette (`CHXS3DROITools`): creates box-shaped 3D ROIs in
/// the 3D scene, puts one under the transform tool, deletes one or all, starts the 3D ROI
/// measurement, sets the voxel threshold of the volume measurement, synchronises 3D ROIs across
/// the displayed 3D sequences, and saves, loads and deletes named 3D ROI sets of the active user.
///
/// The page keeps no pointer to a window or a sequence: every operation looks up the active
/// window or the window list again.

#include "hxcore/dataset/HXSToolInfo.h"

#include "ui_CHXS3DROITools.h"

#include <QStringList>
#include <QWidget>

class CHXSSequenceDataset;
class CHXSSequenceWindow;
class QAction;
class QMenu;

class CHXS3DROITools : public QWidget, public Ui::CHXS3DROITools {
    Q_OBJECT

public:
    explicit CHXS3DROITools(QWidget* pParent = nullptr, const char* pszName = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXS3DROITools() override;

    void setStatus(S3DROIToolsControl* pControl);
    void setResultsControlStatus(bool bDelete, bool bLoad, bool bSave);
    void setResultModifiedFlag(bool bModified);
    bool resultModifiedFlag() const { return m_bResultsModified; }
    void updateSaved3DROINamesCB();
    void roiToolsVisibility(bool bShow);
    /// The proposed name of a new saved set: "3D_ROI_" + the smallest free number of 1 … 899 +
    /// "_" + the user; numbers of every user's sets count as taken (modulo 900).
    static QString getNextAvailable3DROISaveName(QString strUserID, QStringList& oNames);
    QMenu* transformMenu() const { return m_pTransformMenu; }
    QMenu* deleteMenu() const { return m_pDeleteMenu; }

public slots:
    void on3DROITBClicked();
    void on3DROITransformTBToggled(bool bChecked);
    void onSync3DROITransformToolToggled();
    void on3DROITransformMenuAboutToShow();
    void onSelect3DROITransformMenu(QAction* pAction);
    void on3DROIDeleteMenuAboutToShow();
    void onSelect3DROIDeleteMenu(QAction* pAction);
    void onMeasure3DROIsTBClicked();
    void onSequenceChanged(CHXSSequenceDataset* pSequence);
    void onActiveUserChange();
    void onChangeSaved3DROINamesCB(const QString& strText);
    void onDelete3DROIPBClicked();
    void onLoad3DROIPBClicked();
    void onSave3DROIPBClicked();
    void onTransformationChanged(bool bChanged);
    void onTransformObjectChanged(QString strObject);
    void onThresholdChanged(int nValue);
    void onThresholdCkbClicked(bool bChecked);
    void onThresholdSpinBoxChanged(int nValue);
    void setSpinBoxThresholdValues();
    void on3DViewChanged(bool bChanged);
    void on3DSceneChanged(QString strScene);
    void onUpdate3DSyncROIButtonStatus();

private:
    /// The windows acted on: all displayed 3D sequences when synchronised, else the active one.
    static QList<CHXSSequenceWindow*> windowList();
    void applySyncButtonRule();
    /// Hides the transform tool of every 3D ROI under it in the window.
    static void hideRoiTransformTool(CHXSSequenceWindow* pWindow);

    QMenu* m_pTransformMenu = nullptr;
    QMenu* m_pDeleteMenu = nullptr;
    bool m_bResultsModified = false;
};
