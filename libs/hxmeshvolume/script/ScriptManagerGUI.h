#pragma once
/// \brief `ScriptManagerGUI`: the interactive form of the script kernel. It shows every
/// registered operation with its controls and a button that runs it on the displayed volume,
/// keeps the script these clicks build in a list, and loads, saves, resets and runs scripts, all
/// on the GUI thread, putting each result back into the volume node "GLVolume".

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

    bool getVolumeData(VTNT::volume<unsigned char>& out, bool crop, bool restoreRaw);
    void update3DView(VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch);
    void onRunScript(QStringList lines, bool stretch);
    /// What Reset does: the stored voxels shown again, at their full extents, and the script
    /// cleared. False, with the node and the script as they were, when the stored voxels cannot
    /// be read.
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
    /// Runs \a lines on the displayed volume; false when the volume could not be taken (then
    /// \a noVolume is set), a line names no operation, or an operation threw. A line whose
    /// operation refuses its parameters is reported and changes nothing.
    bool runLines(const QStringList& lines, bool stretch, bool& noVolume);
    /// How one operation ran: done (or nothing to do on an empty volume), its parameters refused
    /// with the volume unchanged, or thrown; refusals and throws are reported.
    enum class Outcome { Done, Refused, Threw };
    Outcome execute(volume_operation* op, VTNT::volume<unsigned char>& work, const QString& parameters,
                    const QString& line);

    QHash<QPushButton*, volume_operation*> m_oButtons;
};
