#pragma once
/// \brief `ScriptManagerGUI`: the interactive form of the script kernel. It shows every
/// registered operation with its controls and a button that runs it on the displayed volume,
/// keeps the script these clicks build in a list, and loads, saves, resets and runs scripts,
/// putting each result back into the volume node "GLVolume".
///
/// A run is a long process of the GUI thread: each operation runs on a thread of its own while
/// the GUI thread serves its events and asks for the Abort of the status progress bar, as the
/// program's other long work does. The node shows nothing of a run until it has its result, and
/// the list and the script change only with what is shown: a run that fails or is aborted leaves
/// the volume shown before it, the list and the script as they were. Each run is a volume step
/// (VolumeStep): the user's input is held from its start to its end. What a run works on is fixed
/// when it starts (its sequence, window, 3D view and node, the stored voxels, the crop and the
/// controls' parameters): a window made active while it serves its events takes effect from the
/// next run, and the result is shown only on the run's own sequence, and only while its node still
/// holds the volume it started from.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/script/ScriptManagerKernel.h"

#include <QHash>

class QListWidget;
class QPushButton;

class HXMESHVOLUME_EXPORT ScriptManagerGUI : public ScriptManagerKernel {
    Q_OBJECT

public:
    explicit ScriptManagerGUI(QWidget* parent);
    ~ScriptManagerGUI() override;

    void AttachOpListGUIItems(QWidget* parent);
    bool loadScriptFile(QString fileName) override;
    bool getCropBox(long* box) override;
    bool updateVolumeDataCrop(VTNT::volume<unsigned char>& v) override;
    virtual bool getVolumeDataCopy() const { return false; }

    /// A copy of the node's voxels as it shows them (they become m_oVolume and m_nSourceSize),
    /// cropped by the box with \a crop; false without a node or when the crop fails.
    bool getVolumeData(VTNT::volume<unsigned char>& out, bool crop);
    /// \a v stretched and pasted into the crop when asked, then loaded into the node and drawn.
    /// False, with the node as it was, when there is no node, the paste failed (reported) or the
    /// node refused the volume.
    bool update3DView(VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch);
    /// Runs \a lines and makes them the script, as Run does, but to their end: the Abort does not
    /// stop it (the Process tab's down-sampling after its mask, whose steps go on once the Abort
    /// was clicked).
    void onRunScript(QStringList lines, bool stretch);
    /// What Reset does: the stored voxels shown again, at their full extents, and the script
    /// cleared. False, with the node and the script as they were, when the stored voxels cannot
    /// be read or the node refuses them.
    bool restoreStoredVolume();

    QWidget* m_pProcessTab = nullptr;
    QListWidget* m_pScriptList = nullptr;
    bool m_bUseWidgetParameters = false;

public slots:
    void onClickOperation();
    void onClickReset() override;
    bool onClickRun() override;
    void onClickLoad();
    void onClickSave();

private:
    class WidgetLines;

    /// Runs \a lines on the stored voxels and shows the result; false when the stored voxels could
    /// not be taken (then \a noVolume is set), another run is under way, a line names no
    /// operation, an operation threw or failed, the run was aborted (with \a stopsOnAbort) or
    /// its result could not be shown: then the node keeps what it showed, and the list and the
    /// script stay as they were. A line whose operation refuses its parameters is reported and
    /// changes nothing.
    bool runOnStoredVolume(const QStringList& lines, bool stretch, bool stopsOnAbort, bool& noVolume);
    /// The stored voxels, read aside, as a script run starts from them: at their full extents and,
    /// with \a crop, cropped by the box as it lies on them. The node is left as it is.
    bool takeStoredVolume(VTNT::volume<unsigned char>& out, bool crop);
    /// The operations' tab enabled again after a run, unless another sequence was handed over
    /// meanwhile, whose state the palette has set.
    void enableAfterRun();
    /// The crop box of a volume of \a n voxels of \a size per axis filling \a node's box; false
    /// without a window and a view to take the cropping box from.
    bool cropBoxFor(C3DVolumeData* node, const long n[3], const double size[3], long* box);

    QHash<QPushButton*, volume_operation*> m_oButtons;
    /// Set while a run works: the GUI thread serves events meanwhile, and one run at a time works
    /// on the operations.
    bool m_bRunning = false;
};
