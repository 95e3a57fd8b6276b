#pragma once
/// \brief The key-frame animation dialog (`CHX3DAnimationDlg`): key frames of a sequence window's
/// 3D view, taken one by one or from presets, edited in a list, played on the view, recorded as a
/// movie and kept in key-frame files; one animation per sequence.
///
/// GUI thread only. Playback and recording run inside their button handlers and process pending
/// events between frames; a second click on the same button asks the loop to stop. The window and
/// its view are held in guarded pointers, so a window closed meanwhile is never touched.

#include "ui_HX3DAnimationDlg.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/HXSTypes.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>

class C3DScene;
class CHXSSequenceDataset;
class QAction;
class QMenu;

class CHX3DAnimationDlg : public QDialog, public Ui_HX3DAnimationDlg {
    Q_OBJECT

public:
    explicit CHX3DAnimationDlg(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHX3DAnimationDlg() override;

    // ---- Binding ---------------------------------------------------------------------------------
    /// Binds the dialog to \a pWindow, storing the state of the sequence it leaves and loading
    /// that of the new one; null keeps the binding. Nothing re-binds while an animation runs.
    void setSequenceWindow(CHXSSequenceWindow* pWindow);
    CHXSSequenceWindow* getSequenceWindow() const { return m_pSequenceWindow.data(); }
    /// Loads the stored state of the sequence \a strID into the dialog.
    void updateDialogStatus(const QString& strID);

    // ---- Key frames ----------------------------------------------------------------------------
    SSpKeyFrameAttributes getKeyFrameAttributesFromCurrent3DView();
    bool addNewKeyFrame(SSpKeyFrameAttributes oFrame);
    void adjustTimeStamps();
    int getNextKeyFrameNo() const;
    void updateSeqStatus(const QString& strID);
    void sortKeyframesByTimeStamp();
    int getKeyFrameCount() const;
    QString getKeyFrameName(int nRow) const;
    QMap<QString, SSpKeyFrameAttributes> getKeyFrameAttributesMap() const { return m_oKeyFrameMap; }
    /// The key frames in list order.
    QList<SSpKeyFrameAttributes> orderedKeyFrames() const;
    int getFrameRate() const;
    int getDuration() const;
    bool isAnimating() const { return m_bAnimating; }
    QMap<QString, sSeqKeyFrameAttributes> sequenceStates() const { return m_oSeqAttributesMap; }
    SSpKeyFrameAttributes savedViewState() const { return m_sSaved3DViewState; }

    // ---- Frames and playback -------------------------------------------------------------------
    void generateAnimationFrames();
    QList<SSpKeyFrameAttributes> animationFrames() const { return m_oAnimationFrames; }
    void setKeyFrameAttributesTo3DView(SSpKeyFrameAttributes oFrame, int nRow, bool bSuppressSelection);
    void playKeyFrameAnimation();
    bool shouldStopAnimation() const { return m_bStopRequested; }
    /// Plays and grabs the frames into the movie \a strPath; a non-zero status when the movie
    /// could not be written (the partial file is removed).
    ESTATUS recordKeyFrameAnimationQT(const QString& strPath);

    /// The flag the dialog raises before it announces a 3D view change itself.
    bool isIgnoring3DViewChange() const { return m_bIgnore3DViewChange; }
    void setIgnore3DViewChange(bool bIgnore) { m_bIgnore3DViewChange = bIgnore; }
    QMenu* deleteMenu() const { return m_pDeleteMenu; }

public slots:
    void onActivateAnimationsCB();
    void onClickPlayButton();
    void onClickRecordButton();
    void onClickLoadAnimationButton();
    void onClickSaveAnimationButton();
    void onClickMoveKeyFramesUp();
    void onClickKeyFrameListBox();
    void onClickUpdateKeyframeButton();
    void onClickMoveKeyFramesDown();
    void onClickDeleteKeyFramesButton();
    void onClickAddKeyFrameButton();
    void onTimeScaleSpinBoxValueChanged(int nValue);
    void onTimeScaleSliderValueChanged(int nValue);
    void onSelectDeleteKeyframesPopup(QAction* pAction);
    void onSequenceRemoved(CHXSSequenceDataset* pSequence);
    void save3DViewStates();
    void onFPSSpinBoxValueChanged(int nValue);
    void onFrameFactorSpinBoxValueChanged(int nValue);
    void onDurationSpinBoxValueChanged(int nValue);
    void clearDialogUI();

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void init();
    /// The active data window when it is a sequence window with a 3D scene, else null.
    static CHXSSequenceWindow* activeSequenceWindowWith3DScene();
    /// Binds the dialog to the active sequence window with a 3D scene; false (nothing bound) while
    /// an animation runs or when there is no such window.
    bool bindActiveWindow();
    /// The bound window's 3D scene, held in a guarded pointer from the first time it is asked for:
    /// null once that scene is gone, even while its window still exists.
    C3DScene* boundScene();
    /// The bound window's sequence ID, empty without one.
    QString boundSequenceID() const;
    void storeBoundState();
    void information(const QString& strText);
    void swapTimeStamps(int nRowA, int nRowB);
    void moveCurrentRow(int nDelta);

    bool m_bIgnore3DViewChange = false;
    bool m_bAnimating = false;
    bool m_bStopRequested = false;
    QPointer<CHXSSequenceWindow> m_pSequenceWindow;
    QPointer<CHXSSequenceWindow> m_pSceneOwner;
    QPointer<C3DScene> m_pBoundScene;
    QMap<QString, SSpKeyFrameAttributes> m_oKeyFrameMap;
    SSpKeyFrameAttributes m_sSaved3DViewState;
    QMap<QString, sSeqKeyFrameAttributes> m_oSeqAttributesMap;
    QList<SSpKeyFrameAttributes> m_oAnimationFrames;
    QMenu* m_pDeleteMenu = nullptr;
    QAction* m_pDeleteCurrentAction = nullptr;
    QAction* m_pDeleteAllAction = nullptr;
};
