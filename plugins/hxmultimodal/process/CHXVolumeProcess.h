#pragma once
/// \brief `CHXVolumeProcess`: the palette's "Process" tab. It changes the voxels of the current
/// sequence's volume node "GLVolume": smoothing (mean, median or Gaussian of window 3, 5 or 7)
/// always from the voxels as they were loaded ("VolumeData.dat"), restoring them, hole closing
/// inside the 3D view's cropping box, and the surface-generation run of a volume script, whose
/// mask is applied to the reloaded (optionally down-sampled) volume.
///
/// The frame remembers per sequence which smoothing it last applied, and tells the palette through
/// `volumeDataChanged()` that the voxels changed. Everything runs on the GUI thread except the
/// smoothers and the hole closing, which work on threads of their own while the GUI thread serves
/// its events with the user's input refused. Each step works on the sequence, node and settings
/// it started with.

#include "ui_CHXVolumeProcess.h"

#include <QFrame>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <cstddef>

class C3DVolumeData;
class CGLVolume;
class CHXSSequenceDataset;
class ScriptManagerGUI;

class CHXVolumeProcess : public QFrame, public Ui_CVolumeProcessFrame {
    Q_OBJECT

public:
    CHXVolumeProcess(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags);
    ~CHXVolumeProcess() override;

    void init();
    void destroy();
    void setScriptManager(ScriptManagerGUI* pScriptManager);
    ScriptManagerGUI* scriptManager() const { return m_pScriptManager; }

    void setCurrentSequenceId(QString& strId);
    void removeSequenceId(QString& strId);
    QString currentSequenceId() const { return m_strCurrentSequenceId; }
    /// (method index, window index) last applied to \a strId; false when none is stored.
    bool sequenceState(const QString& strId, QPair<int, int>& oState) const;
    void lockVolumeProcessData(bool bLock);

    /// Hole-closing direction texts and their axis masks (1 x, 2 y, 4 z, 7 in 3D).
    static const QHash<QString, int>& holeProcessMethods();
    /// Script names of the "*.srt" files of \a strFolder: sorted by name ignoring case, every
    /// ".srt" removed.
    static QStringList scriptNamesIn(const QString& strFolder);
    /// The voxels inside a mask become at least \a nThreshold, all others 0.
    static void applyMask(unsigned char* pVoxels, const unsigned char* pMask, std::size_t nCount, int nThreshold);
    /// What redrawVolumeOf found.
    enum class Redrawn { NoWindow, NoVolume, Drawn };
    /// Redraws the 3D view and the slice views of \a pSequence's window after its volume node
    /// changed.
    static Redrawn redrawVolumeOf(CHXSSequenceDataset* pSequence);
    /// Zeroes the voxels outside the cropping box: \a nLow and \a nHigh are the voxel counts cut
    /// from the low and high face of each axis.
    static void clearOutsideCrop(unsigned char* pVoxels, const long* pDims, const long* pLow, const long* pHigh);

signals:
    void volumeDataChanged();

public slots:
    void onVolumeProcessChanged();
    void onVolumeResetClicked();
    void onClosingHoleChanged(const QString& strText);
    void onRefreshVolumeProcessingScripts(int nIndex);
    void onClickRunVolumeProcessingScript();
    void onClickCroppingChecked(int nState);
    /// Hands the click to the palette's co-registration handler.
    void onClickComputeTransformation();
    void onDownsampleUpdate(int nIndex);

public:
    /// A new volume was placed: the current sequence's smoothing goes back to "None".
    void onResetStates();

private:
    CHXSSequenceDataset* currentSequence() const;
    /// The smoothing (or the restore) of the current sequence's volume from its stored voxels, as
    /// the method and window boxes read now.
    void smoothFromStoredVoxels();
    /// The surface-generation run inside its step; whether it showed the masked volume.
    bool runSurfaceGenerationScript();
    /// The hole closing of the current sequence's volume inside its step, as the direction box
    /// reads now; whether it showed the closed volume.
    bool closeVolumeHoles();
    static CGLVolume* volumeOf(CHXSSequenceDataset* pSequence);

    QString m_strCurrentSequenceId;
    ScriptManagerGUI* m_pScriptManager = nullptr;
    QMap<QString, QPair<int, int>> m_mapSequenceStates;
    QPointer<QWidget> m_pOwner;
};
