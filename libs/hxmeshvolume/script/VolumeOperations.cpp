/*
 * Implements the operations a volume script can name: morphology, smoothing, thresholding,
 * inversion, labelling, hole closing and down-sampling. Execute first has ScriptIntepreter turn
 * the parameter text into members such as winSize or opType, then works on the caller's volume in
 * place and answers Done, Refused for a text that does not fit, or Failed. Because the parsed
 * values live in the object, one object can serve only one run at a time. Given a parent widget,
 * the constructors also build controls, the button first and the parameter fields after it, and
 * GetCurGUIScript joins those fields into the comma-separated text the parser reads.
 */
#include "hxmeshvolume/script/VolumeOperations.h"

#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// The box belongs to the parent widget, which deletes it. Qt makes the first entry current when
// entries are added to an empty box, so an untouched control already yields a word.
QComboBox* combo(QWidget* parent, const QStringList& entries)
{
    auto* box = new QComboBox(parent);
    box->addItems(entries);
    return box;
}

// Gives a null string when the index lies past the controls, as for an operation built without a
// parent, and when the widget is gone: its QPointer is then null and qobject_cast passes null
// through. The index must not be negative.
QString comboText(const QVector<QPointer<QWidget>>& items, int index)
{
    if (index >= items.size())
        return QString();
    auto* box = qobject_cast<QComboBox*>(items[index].data());
    return box ? box->currentText() : QString();
}

} // namespace

// ---- Base ------------------------------------------------------------------------------------

volume_operation::volume_operation(QWidget*) {}

// Leaves the controls alone: guiItems holds QPointers, which own nothing, and the widgets live and
// die with their Qt parent.
volume_operation::~volume_operation() = default;

// Lets a derived constructor replace the name its base has already put on the button. The name
// changes in any case, the button text only if at least controlsNeeded controls were built, so an
// operation without a parent is renamed without touching a widget.
void volume_operation::rename(const QString& name, int controlsNeeded)
{
    opName = name;
    if (guiItems.size() >= controlsNeeded && !guiItems.isEmpty())
        if (auto* button = qobject_cast<QPushButton*>(guiItems[0].data()))
            button->setText(name);
}

// ---- Morphology ------------------------------------------------------------------------------

morph_basic_3d::morph_basic_3d(QWidget* parent) : volume_operation(parent)
{
    // The name has to be set before the controls are built, because the button takes its text from
    // opName.
    opName = QStringLiteral("morph");
    if (parent)
        morph_basic_3d::GUIBuilder(parent);
}

void morph_basic_3d::GUIBuilder(QWidget* parent)
{
    // Drops the pointers only; controls built earlier stay with their parent. The order of the
    // appends below is fixed, since other methods find the button at 0 and the parameter fields
    // from 1 on.
    guiItems.clear();
    guiItems.append(new QPushButton(opName, parent));
    guiItems.append(combo(parent, {QStringLiteral("W3"), QStringLiteral("W5"), QStringLiteral("W7")}));
    guiItems.append(combo(parent, {QStringLiteral("disk"), QStringLiteral("square"), QStringLiteral("diamond")}));
}

// Gives for example "W5,disk". Without controls the result is a lone comma, which splits into two
// empty parts and is refused by the window check.
QString morph_basic_3d::GetCurGUIScript()
{
    return comboText(guiItems, 1) + QLatin1Char(',') + comboText(guiItems, 2);
}

namespace {

// Leaves size as it was when the word is unknown, so a refused text keeps the previous window.
bool parseWindow(const QString& text, int& size)
{
    const QString w = text.toLower();
    if (w == QLatin1String("w3"))
        size = 3;
    else if (w == QLatin1String("w5"))
        size = 5;
    else if (w == QLatin1String("w7"))
        size = 7;
    else
        return false;
    return true;
}

// The words must be given in lower case, because only the text is lowered. The answer is the place
// in the list, which callers use as a case number, or -1 for an unknown word.
int wordIndex(const QString& text, const QStringList& words)
{
    return words.indexOf(text.toLower());
}

} // namespace

bool morph_basic_3d::ScriptIntepreter(QString parameters)
{
    const QStringList parts = parameters.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2 || !parseWindow(parts[0], winSize))
        return false;
    // An unknown word stores -1 and the parse still succeeds. The refusal comes later, from the
    // default case of element(), before apply() has touched the volume.
    shapeType = wordIndex(parts[1], {QStringLiteral("disk"), QStringLiteral("square"), QStringLiteral("diamond")});
    return true;
}

bool morph_basic_3d::element(VTNT::volume<unsigned char>& se) const
{
    switch (shapeType) {
    case 0: se = VTNT::se_box(uint64_t(winSize)); return true;
    case 1: se = VTNT::se_round(uint64_t(winSize)); return true;
    case 2: se = VTNT::se_cross(uint64_t(winSize)); return true;
    default: return false;
    }
}

template <class T>
OperationResult morph_basic_3d::apply(VTNT::volume<T>& volume, const QString& parameters, int kind)
{
    // A shape word that names no element is part of a text that does not fit.
    VTNT::volume<unsigned char> se;
    if (!ScriptIntepreter(parameters) || !element(se))
        return OperationResult::Refused;
    // The filters read one volume and write another, so the input has to be a separate block from
    // the result in volume.
    VTNT::volume<T> copy = volume.copy();
    switch (kind) {
    case 0: VTNT::binary_erosion(copy, se, volume); break;
    case 1: VTNT::binary_dilation(copy, se, volume); break;
    case 2:
        VTNT::binary_erosion(copy, se, volume);
        // After the swap copy holds the eroded voxels and becomes the input of the dilation, while
        // the other block is reused for the output. Without it the second step would start from
        // the original voxels again. Closing does the same with the two steps reversed.
        copy.swap(volume);
        VTNT::binary_dilation(copy, se, volume);
        break;
    default:
        VTNT::binary_dilation(copy, se, volume);
        copy.swap(volume);
        VTNT::binary_erosion(copy, se, volume);
        break;
    }
    return OperationResult::Done;
}

// Writes out the constructor and both Execute overloads of one morphology class. kind must match
// the switch in apply(): 0 erodes, 1 dilates, 2 opens and anything else closes. The 3 passed to
// rename is the button plus two boxes.
#define HX_MORPH_DEFINE(cls, name, kind)                                                           \
    cls::cls(QWidget* parent) : morph_basic_3d(parent) { rename(QStringLiteral(name), 3); }        \
    OperationResult cls::Execute(VTNT::volume<unsigned char>& volume, QString parameters)          \
    {                                                                                              \
        return apply(volume, parameters, kind);                                                    \
    }                                                                                              \
    OperationResult cls::Execute(VTNT::volume<int>& volume, QString parameters)                    \
    {                                                                                              \
        return apply(volume, parameters, kind);                                                    \
    }

HX_MORPH_DEFINE(erode_3d, "erode", 0)
HX_MORPH_DEFINE(dilate_3d, "dilate", 1)
HX_MORPH_DEFINE(open_3d, "open", 2)
HX_MORPH_DEFINE(close_3d, "close", 3)

// ---- Smoothing -------------------------------------------------------------------------------

smoothing_3d::smoothing_3d(QWidget* parent) : morph_basic_3d(parent)
{
    // The base constructor has already filled the second box with shape words, so they are
    // replaced here by the filter names. The inherited GetCurGUIScript then gives texts such as
    // "W3,median".
    rename(QStringLiteral("smoothing"), 3);
    if (guiItems.size() >= 3)
        if (auto* box = qobject_cast<QComboBox*>(guiItems[2].data())) {
            box->clear();
            box->addItems({QStringLiteral("average"), QStringLiteral("median"), QStringLiteral("gaussian")});
        }
}

bool smoothing_3d::ScriptIntepreter(QString parameters)
{
    const QStringList parts = parameters.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2 || !parseWindow(parts[0], winSize))
        return false;
    // The order of this list decides which filter the switch in Execute creates. An unknown word
    // becomes -1 and is refused there, not here.
    shapeType = wordIndex(parts[1], {QStringLiteral("average"), QStringLiteral("median"), QStringLiteral("gaussian")});
    return true;
}

OperationResult smoothing_3d::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    // The smoother works through this view on the voxels of volume itself; nothing is copied back
    // afterwards.
    ScalarVolume view(volume.ptr(), volume.nx, volume.ny, volume.nz, 1.0);
    std::unique_ptr<ScalarFieldSmoothingBase> smoother;
    switch (shapeType) {
    case 0: smoother.reset(new ScalarFieldSmoothingAverage(view)); break;
    case 1: smoother.reset(new ScalarFieldSmoothingMedian(view)); break;
    case 2: smoother.reset(new ScalarFieldSmoothingGaussian(view)); break;
    default: return OperationResult::Refused;
    }
    // The median answers false also when it was aborted after smoothing part of the volume.
    return smoother->process(winSize, false) ? OperationResult::Done : OperationResult::Failed;
}

OperationResult smoothing_3d::Execute(VTNT::volume<int>&, QString parameters)
{
    // A text that fits still has no smoother of int voxels to run.
    if (!ScriptIntepreter(parameters) || shapeType < 0 || shapeType > 2)
        return OperationResult::Refused;
    // Failed and Refused differ for the script: a run goes on after a refused line but ends at a
    // failed one.
    return OperationResult::Failed;
}

// ---- Operators -------------------------------------------------------------------------------

operator_3d_basic::operator_3d_basic(QWidget* parent) : volume_operation(parent)
{
    opName = QStringLiteral("operator");
    if (parent)
        operator_3d_basic::GUIBuilder(parent);
}

void operator_3d_basic::GUIBuilder(QWidget* parent)
{
    guiItems.clear();
    guiItems.append(new QPushButton(opName, parent));
    // Stays empty here; a derived class adds the operators it offers. Until then the script text
    // begins with a comma and the parser refuses it.
    guiItems.append(new QComboBox(parent));
    auto* value = new QLineEdit(QStringLiteral("50"), parent);
    // Limits only what is typed into the field. A script line does not pass through it, so the
    // parser can receive fractions, negative values and values above 255.
    value->setValidator(new QIntValidator(0, 255, parent));
    guiItems.append(value);
}

QString operator_3d_basic::GetCurGUIScript()
{
    QString value;
    if (guiItems.size() > 2)
        if (auto* edit = qobject_cast<QLineEdit*>(guiItems[2].data()))
            value = edit->text();
    return comboText(guiItems, 1) + QLatin1Char(',') + value;
}

bool operator_3d_basic::ScriptIntepreter(QString parameters)
{
    const QStringList parts = parameters.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    // The position in this list is the opType that apply() tests: 0 for ">" and 1 for "<".
    // Reordering the words would change what existing scripts do.
    static const QStringList codes{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=="),
                                   QStringLiteral("!="), QStringLiteral("+"), QStringLiteral("-"),
                                   QStringLiteral("*"), QStringLiteral("/")};
    const int code = codes.indexOf(parts[0].toLower());
    if (code < 0)
        return false;
    opType = code;
    bool ok = false;
    opValue = parts[1].toDouble(&ok);
    return ok;
}

template <class T>
OperationResult operator_3d_basic::apply(VTNT::volume<T>& volume, const QString& parameters)
{
    // The operator words beyond ">" and "<" parse but name nothing this operation does.
    if (!ScriptIntepreter(parameters) || opType > 1)
        return OperationResult::Refused;
    // Compared as integers in the voxels' own range: a value beyond it sets no voxel (for ">")
    // instead of wrapping to its low bits.
    const double value = std::trunc(opValue);
    T* p = volume.ptr();
    for (uint64_t n = 0; n < volume.size(); ++n) {
        // The limit itself counts as above: with ">,50" a voxel of 50 becomes 1 and one of 49
        // becomes 0, and "<,50" gives the exact opposite. "50.9" acts as 50. With 300 on unsigned
        // char voxels, ">" sets every voxel to 0 and "<" sets every voxel to 1.
        const bool atOrAbove = double(p[n]) >= value;
        p[n] = (opType == 0 ? atOrAbove : !atOrAbove) ? T(1) : T(0);
    }
    return OperationResult::Done;
}

OperationResult operator_3d_basic::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    return apply(volume, parameters);
}

OperationResult operator_3d_basic::Execute(VTNT::volume<int>& volume, QString parameters)
{
    return apply(volume, parameters);
}

threshold_3d::threshold_3d(QWidget* parent) : operator_3d_basic(parent)
{
    // Offers just the two operators that apply() carries out; parsing and execution are inherited.
    rename(QStringLiteral("threshold"), 3);
    if (guiItems.size() >= 3)
        if (auto* box = qobject_cast<QComboBox*>(guiItems[1].data()))
            box->addItems({QStringLiteral(">"), QStringLiteral("<")});
}

// ---- Operations without parameters -----------------------------------------------------------

self_basic_3d::self_basic_3d(QWidget* parent) : volume_operation(parent)
{
    opName = QStringLiteral("self");
    if (parent)
        self_basic_3d::GUIBuilder(parent);
}

void self_basic_3d::GUIBuilder(QWidget* parent)
{
    guiItems.clear();
    guiItems.append(new QPushButton(opName, parent));
}

QString self_basic_3d::GetCurGUIScript()
{
    return QString();
}

bool self_basic_3d::ScriptIntepreter(QString parameters)
{
    // A script line without a colon has a null parameter text, which also counts as empty. So
    // "invert" runs, while "invert:3" is refused.
    return parameters.isEmpty();
}

invert_3d::invert_3d(QWidget* parent) : self_basic_3d(parent) { rename(QStringLiteral("invert"), 1); }

OperationResult invert_3d::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    VTNT::invert(volume);
    return OperationResult::Done;
}

OperationResult invert_3d::Execute(VTNT::volume<int>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    VTNT::invert(volume);
    return OperationResult::Done;
}

label_3d::label_3d(QWidget* parent) : self_basic_3d(parent) { rename(QStringLiteral("label"), 1); }

namespace {

template <class T>
void labelInPlace(VTNT::volume<T>& volume)
{
    // Labels go into a second volume of the same extents, which then trades places with the input.
    // The old voxels are released with the local volume on return.
    VTNT::volume<T> labels(volume.nx, volume.ny, volume.nz);
    VTNT::label(volume, labels, true);
    volume.swap(labels);
}

} // namespace

OperationResult label_3d::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    labelInPlace(volume);
    return OperationResult::Done;
}

OperationResult label_3d::Execute(VTNT::volume<int>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    labelInPlace(volume);
    return OperationResult::Done;
}

close_hole_3d::close_hole_3d(QWidget* parent) : self_basic_3d(parent) { rename(QStringLiteral("close hole"), 1); }

OperationResult close_hole_3d::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    // The holes are closed on an int copy, so the caller's voxels are only read until convert()
    // writes the result back. If that conversion answers false, the operation reports Failed.
    VTNT::volume<int> wide(volume.nx, volume.ny, volume.nz);
    for (uint64_t n = 0; n < volume.size(); ++n)
        wide.ptr()[n] = volume.ptr()[n];
    VTNT::binary_close_holes(wide);
    return VTNT::convert(wide, volume) ? OperationResult::Done : OperationResult::Failed;
}

OperationResult close_hole_3d::Execute(VTNT::volume<int>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    VTNT::binary_close_holes(volume);
    return OperationResult::Done;
}

// ---- Down-sampling ---------------------------------------------------------------------------

downsample_3d::downsample_3d(QWidget* parent) : volume_operation(parent)
{
    opName = QStringLiteral("downsample");
    if (parent)
        downsample_3d::GUIBuilder(parent);
}

void downsample_3d::GUIBuilder(QWidget* parent)
{
    guiItems.clear();
    guiItems.append(new QPushButton(opName, parent));
    // Each axis gets its own box with the letter in front of the factor, so untouched controls
    // give "X1,Y1,Z1".
    for (const QString& axis : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")})
        guiItems.append(combo(parent, {axis + "1", axis + "2", axis + "4", axis + "8"}));
}

QString downsample_3d::GetCurGUIScript()
{
    return comboText(guiItems, 1) + QLatin1Char(',') + comboText(guiItems, 2) + QLatin1Char(',') +
           comboText(guiItems, 3);
}

bool downsample_3d::ScriptIntepreter(QString parameters)
{
    const QStringList parts = parameters.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 3)
        return false;
    const QString axes[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    // Factors are collected locally and reach the members only once all three are valid, so a
    // refused text leaves the earlier ones in place.
    uint64_t factors[3];
    for (int a = 0; a < 3; ++a) {
        QString rest = parts[a];
        // The axis letter is optional but must be upper case and in its own place: "X2,Y2,Z4" and
        // "2,2,4" both give 2, 2 and 4, whereas "x2" or a Y in the first part leaves a letter
        // behind and fails as a number.
        rest.remove(axes[a], Qt::CaseSensitive);
        bool ok = false;
        const qlonglong f = rest.toLongLong(&ok, 10);
        // A factor of 0, a negative one or a word that is no number cannot down-sample.
        if (!ok || f < 1)
            return false;
        factors[a] = uint64_t(f);
    }
    binX = factors[0];
    binY = factors[1];
    binZ = factors[2];
    return true;
}

OperationResult downsample_3d::Execute(VTNT::volume<unsigned char>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    // The result replaces the whole volume, extents included, so sizes or voxel pointers taken
    // before the call no longer apply.
    volume = volume.downSample(binX, binY, binZ, 0);
    return OperationResult::Done;
}

OperationResult downsample_3d::Execute(VTNT::volume<int>& volume, QString parameters)
{
    if (!ScriptIntepreter(parameters))
        return OperationResult::Refused;
    volume = volume.downSample(binX, binY, binZ, 0);
    return OperationResult::Done;
}
