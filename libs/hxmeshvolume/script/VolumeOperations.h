#pragma once
/// \brief The volume-script operations: each knows its name, builds its row of controls into a
/// parent widget, writes a script line's parameter text from them, parses such a text and runs
/// on a script volume. A text that does not parse is refused and leaves the volume unchanged.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/script/VtntVolume.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

/// How an operation's Execute went. A script runner goes on past a refused line, whose volume is
/// as it was, but ends the run when an operation failed: its volume may be written part way.
enum class OperationResult {
    Done,    ///< the volume holds the operation's result
    Refused, ///< the parameter text does not fit the operation; the volume is unchanged
    Failed,  ///< the operation could not run or was aborted part way (the long process's Abort)
};

class HXMESHVOLUME_EXPORT volume_operation {
public:
    explicit volume_operation(QWidget* parent);
    virtual ~volume_operation();
    volume_operation(const volume_operation&) = delete;
    volume_operation& operator=(const volume_operation&) = delete;

    virtual void GUIBuilder(QWidget* parent) = 0;
    virtual OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) = 0;
    virtual OperationResult Execute(VTNT::volume<int>& volume, QString parameters) = 0;
    virtual QString GetCurGUIScript() = 0;
    virtual bool ScriptIntepreter(QString parameters) = 0;

    QString getOpName() const { return opName; }
    const QVector<QPointer<QWidget>>& items() const { return guiItems; }

protected:
    /// Renames the operation and its button (when the controls exist).
    void rename(const QString& name, int controlsNeeded);

    QString opName;
    QVector<QPointer<QWidget>> guiItems;
};

class HXMESHVOLUME_EXPORT morph_basic_3d : public volume_operation {
public:
    explicit morph_basic_3d(QWidget* parent);
    void GUIBuilder(QWidget* parent) override;
    QString GetCurGUIScript() override;
    bool ScriptIntepreter(QString parameters) override;

    int winSize = -1;
    int shapeType = 0;

protected:
    /// The element of winSize by shapeType: 0 cube, 1 round, 2 cross; false for another shape.
    bool element(VTNT::volume<unsigned char>& se) const;
    template <class T>
    OperationResult apply(VTNT::volume<T>& volume, const QString& parameters, int kind);
};

#define HX_MORPH_OPERATION(cls)                                                                    \
    class HXMESHVOLUME_EXPORT cls : public morph_basic_3d {                                        \
    public:                                                                                        \
        explicit cls(QWidget* parent);                                                             \
        OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) override; \
        OperationResult Execute(VTNT::volume<int>& volume, QString parameters) override;           \
    };

HX_MORPH_OPERATION(erode_3d)
HX_MORPH_OPERATION(dilate_3d)
HX_MORPH_OPERATION(open_3d)
HX_MORPH_OPERATION(close_3d)

/// Window W3/W5/W7 and average, median or gaussian; int volumes are not smoothed (failed). A
/// smoother that fails (no memory for its copy, or a median aborted part way) fails the operation.
class HXMESHVOLUME_EXPORT smoothing_3d : public morph_basic_3d {
public:
    explicit smoothing_3d(QWidget* parent);
    OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) override;
    OperationResult Execute(VTNT::volume<int>& volume, QString parameters) override;
    bool ScriptIntepreter(QString parameters) override;
};

/// Operator and value: ">" thresholds (at or above the value 1, else 0) and "<" is its
/// complement; the other operator words parse but do not execute (refused).
class HXMESHVOLUME_EXPORT operator_3d_basic : public volume_operation {
public:
    explicit operator_3d_basic(QWidget* parent);
    void GUIBuilder(QWidget* parent) override;
    OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) override;
    OperationResult Execute(VTNT::volume<int>& volume, QString parameters) override;
    QString GetCurGUIScript() override;
    bool ScriptIntepreter(QString parameters) override;

    int opType = 0;
    double opValue = 0.0;

private:
    template <class T>
    OperationResult apply(VTNT::volume<T>& volume, const QString& parameters);
};

class HXMESHVOLUME_EXPORT threshold_3d : public operator_3d_basic {
public:
    explicit threshold_3d(QWidget* parent);
};

class HXMESHVOLUME_EXPORT self_basic_3d : public volume_operation {
public:
    explicit self_basic_3d(QWidget* parent);
    void GUIBuilder(QWidget* parent) override;
    QString GetCurGUIScript() override;
    bool ScriptIntepreter(QString parameters) override;
};

#define HX_SELF_OPERATION(cls)                                                                     \
    class HXMESHVOLUME_EXPORT cls : public self_basic_3d {                                         \
    public:                                                                                        \
        explicit cls(QWidget* parent);                                                             \
        OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) override; \
        OperationResult Execute(VTNT::volume<int>& volume, QString parameters) override;           \
    };

HX_SELF_OPERATION(invert_3d)
HX_SELF_OPERATION(label_3d)
HX_SELF_OPERATION(close_hole_3d)

/// Factors X1..X8, Y1..Y8, Z1..Z8; a factor that is not a whole number of 1 or more is refused.
class HXMESHVOLUME_EXPORT downsample_3d : public volume_operation {
public:
    explicit downsample_3d(QWidget* parent);
    void GUIBuilder(QWidget* parent) override;
    OperationResult Execute(VTNT::volume<unsigned char>& volume, QString parameters) override;
    OperationResult Execute(VTNT::volume<int>& volume, QString parameters) override;
    QString GetCurGUIScript() override;
    bool ScriptIntepreter(QString parameters) override;

    uint64_t binX = 1, binY = 1, binZ = 1;
};
