#pragma once
/// \brief `ScriptManagerKernel`: the registry of volume-script operations, the ".srt" script
/// reader and the run of a script on the volume node "GLVolume" of a sequence's 3D scene, as the
/// body of its own thread. The scene graph belongs to the GUI thread: before start() the GUI
/// thread hands the volume and the crop box over (takeSceneVolume, or setSourceVolume), and the
/// thread works on that copy alone. Callers poll it from the GUI thread and read the result after
/// it ended.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/script/VolumeOperations.h"
#include "hxmeshvolume/script/VtntVolume.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <exception>

class C3DScene;
class C3DVolumeData;
class CHXSSequenceDataset;
class CHXSSequenceWindow;

/// A script line split at its first colon: the operation name and its parameter text (null
/// without a colon; pieces after a second colon are ignored).
struct HXMESHVOLUME_EXPORT ScriptLine {
    QString name;
    QString parameters;
    static ScriptLine split(const QString& line);
};

class HXMESHVOLUME_EXPORT ScriptManagerKernel : public QThread {
    Q_OBJECT

public:
    explicit ScriptManagerKernel(QWidget* parent);
    ~ScriptManagerKernel() override;

    /// The thread body: the script on the handed-over volume (fails without one).
    void run() override;
    /// Whether the last run of the thread body went through; read after the thread ended. A
    /// failed run leaves unprocessed voxels in m_oVolume.
    bool runSucceeded() const { return m_bRunSucceeded; }
    virtual bool loadScriptFile(QString fileName);
    virtual bool getCropBox(long* box);
    virtual bool updateVolumeDataCrop(VTNT::volume<unsigned char>& v);
    /// Asks the run to stop before its next operation and inside the long ones (threads are
    /// never killed).
    void requestStop();
    bool isStopRequested() const;

    /// On the GUI thread, before start(): copies the volume of "GLVolume", its voxel size and,
    /// with m_bCropToBox, the scene's crop box for the run. False without a valid volume node.
    bool takeSceneVolume();
    /// Hands a volume over without a scene: \a voxelSize in mm per axis; \a cropBox (lower
    /// bounds inclusive, upper exclusive) is used with m_bCropToBox, null for none.
    void setSourceVolume(const VTNT::volume<unsigned char>& v, const double voxelSize[3], const long* cropBox);

    bool getVolumeData(bool crop);
    void setManualParameters(QHash<QString, QString>& values);
    void setThreshold(int value);
    int getThreshold();
    void setDownsampleBinning(unsigned long x, unsigned long y, unsigned long z);
    void onVolumeLoadReset() { m_bVolumeResampled = false; }
    void update3DVolumeWithoutChange3Dview(VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch);

    /// Fixes the sequence, its window, its 3D view and its volume node that the runs work on at
    /// those handed over now (the public members), until the last hold is released. A run serves
    /// its events, and a window made active meanwhile hands the palette's next sequence over: that
    /// takes effect from the next run, and a run shows its result only on its own sequence. Holds
    /// nest: the outer one's target stands. While a hold is taken, a target whose sequence or node
    /// is gone, or whose node has had a volume loaded anew into it, has no node, so a run on it
    /// shows nothing anywhere and answers false.
    void holdTarget();
    void releaseTarget();
    /// Takes a hold for its lifetime.
    class TargetHold {
    public:
        explicit TargetHold(ScriptManagerKernel& kernel) : m_kernel(kernel) { m_kernel.holdTarget(); }
        ~TargetHold() { m_kernel.releaseTarget(); }
        TargetHold(const TargetHold&) = delete;
        TargetHold& operator=(const TargetHold&) = delete;

    private:
        ScriptManagerKernel& m_kernel;
    };
    /// A volume was loaded anew into \a node (its stored voxels replaced), by whatever road: the
    /// count is kept on the node, so that every step that keeps the node across its events can
    /// tell. A run held on the node loses its target (it answers false and shows nothing), and the
    /// newly loaded volume stays as it is.
    static void countVolumeLoad(C3DVolumeData* node);
    /// How many volumes were loaded anew into \a node (0 for none or a null node).
    static quint64 volumeLoads(const C3DVolumeData* node);
    /// \a sequence is being removed: the members that name it are cleared, and a run held on it
    /// loses its target.
    void dropSequence(CHXSSequenceDataset* sequence);
    /// The sequence a held run works on (the handed-over one without a hold); null when it is gone.
    CHXSSequenceDataset* targetSequence() const;

    const QMap<QString, volume_operation*>& operations() const { return m_oOperations; }
    const QStringList& script() const { return m_oScript; }
    void setScript(const QStringList& lines) { m_oScript = lines; }
    /// The folder of the named scripts: program data + "/script".
    static QString scriptFolder();

public slots:
    /// Takes the scene's volume and runs the script on this thread.
    virtual bool onClickRun();
    virtual void onClickReset();

public:
    CHXSSequenceDataset* m_pSequenceDataset = nullptr;
    CHXSSequenceWindow* m_pSequenceWnd = nullptr;
    C3DScene* m_p3DScene = nullptr;

protected:
    /// One line of a script run as the line loop sees it.
    struct ScriptStep {
        QString line;          ///< the whole line
        ScriptLine parts;      ///< its operation name and parameter text
        int number = 0;        ///< its place in the script, counting from 1
        volume_operation* op = nullptr;
        QString parameters;    ///< the parameter text the operation is given
        /// Done also when an empty work volume left nothing to run.
        OperationResult result = OperationResult::Done;
    };
    /// What a runner adds to the line loop that the thread run and the widget's runs share: its
    /// messages, the parameter text each operation is given, how an operation runs, and what it
    /// keeps of each line that ran or was refused.
    class LineRunner {
    public:
        virtual ~LineRunner() = default;
        /// \a step is about to run (its operation and parameters are not known yet).
        virtual void announce(const ScriptStep& step) = 0;
        /// A report of the run: a refused or failed line (log type 3), the time a line took (1).
        virtual void say(const QString& text, long type) = 0;
        /// The operation of \a step threw \a error (null for what is no std::exception).
        virtual void threw(const ScriptStep& step, const std::exception* error) = 0;
        /// The parameter text the operation of \a step is given: the line's own.
        virtual QString parametersFor(const ScriptStep& step);
        /// Runs \a op on \a work: on the calling thread.
        virtual OperationResult execute(volume_operation& op, VTNT::volume<unsigned char>& work,
                                        const QString& parameters);
        /// \a step ran (Done) or was refused (the work as it was), leaving \a work.
        virtual void lineDone(const ScriptStep& step, const VTNT::volume<unsigned char>& work) = 0;
        /// Whether the Abort ends the run; a run that must go to its end does not ask for it.
        bool stopsOnAbort = true;
    };
    /// Runs \a lines on \a work in order, asking for an abort before each operation and after the
    /// last (unless the runner does not stop on it). A refused line is reported and the run goes on. False, with \a work in any state,
    /// when a line names no operation, an operation threw or failed (reported) or the run was
    /// aborted (not reported): then no later line runs.
    bool runLines(const QStringList& lines, VTNT::volume<unsigned char>& work, LineRunner& runner);
    static QString executionFailed(const QString& line);
    /// The extents of \a node's bounding box in the order its loads take them: x, z, y.
    static void boxExtents(C3DVolumeData* node, float extent[3]);

    /// Reads the stored voxels of \a node (its raw extents \a w × \a h × \a d) into \a raw, a block of
    /// its own: false, with the node unchanged, when memory or the voxel file falls short.
    static bool readStoredVoxels(C3DVolumeData* node, int w, int h, int d, VTNT::volume<unsigned char>& raw);
    /// The node "GLVolume" of the target's scene when it is valid, else null: with a hold, the node
    /// the hold found, while its sequence still holds it.
    C3DVolumeData* volumeNode() const;
    /// The window and the 3D view of the target (the handed-over ones without a hold).
    CHXSSequenceWindow* targetWindow() const;
    C3DScene* targetScene() const;
    /// Whether the sequence handed over now is the one a held run works on (always without a hold).
    bool targetIsHandedOver() const;
    /// Reads the node's stored voxels into m_oVolume, at their full extents, which become
    /// m_nSourceSize (m_bVolumeResampled cleared); the node, or null with nothing changed when
    /// there is none or its voxel file falls short.
    C3DVolumeData* takeStoredVoxels();
    /// What both volume updates hand to \a node: the extents of its box, \a v stretched to 255
    /// when asked and pasted into the crop when asked, and the node's own data range (truncated
    /// to whole values), which the update keeps. False when the paste failed.
    bool prepareVolumeUpdate(C3DVolumeData* node, VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch,
                             float extent[3], unsigned long& lowest, unsigned long& highest);
    /// Crops \a v by m_nCropBox (upper bounds exclusive); false with a warning for an empty or
    /// reversed box.
    bool applyCrop(VTNT::volume<unsigned char>& v);
    /// Whether the run was aborted: asked before each line and inside the long operations. Once an
    /// Abort was seen it stays taken for the rest of the run, whatever long process starts or ends
    /// meanwhile; each run starts with none (runLines).
    bool aborted() const;
    bool abortTaken() const { return m_bAbortTaken.load(); }
    static void report(const QString& text, long type, bool standardOutput);
    /// The script on the handed-over volume: what run() and onClickRun() carry out.
    bool runScript();

    QMap<QString, volume_operation*> m_oOperations;
    QStringList m_oScript;

public:
    QString m_strSequenceID;
    long m_nCropBox[6] = {0, 0, 0, 0, 0, 0};
    bool m_bCropToBox = false;
    bool m_bVolumeResampled = false;
    uint64_t m_nSourceSize[3] = {0, 0, 0};
    double m_dVoxelSize[3] = {0.0, 0.0, 0.0};
    VTNT::volume<unsigned char> m_oVolume;

private:
    class KernelLines;

    static C3DVolumeData* nodeOf(CHXSSequenceDataset* sequence);

    /// What a hold fixed.
    struct Target {
        QPointer<CHXSSequenceDataset> sequence;
        QPointer<CHXSSequenceWindow> window;
        QPointer<C3DScene> scene;
        QPointer<C3DVolumeData> node;
        /// The node's count of loads when the hold was taken.
        quint64 loads = 0;
    };
    Target m_oTarget;
    int m_nTargetHolds = 0;
    mutable std::atomic<bool> m_bAbortTaken{false};

    /// What the GUI thread handed over: the whole volume, its voxel size and the crop box.
    VTNT::volume<unsigned char> m_oHandedVolume;
    double m_dHandedVoxelSize[3] = {0.0, 0.0, 0.0};
    long m_nHandedCropBox[6] = {0, 0, 0, 0, 0, 0};
    bool m_bHandedCropBox = false;
    bool m_bHandedOver = false;
    bool m_bRunSucceeded = false;
};
