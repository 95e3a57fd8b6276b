#pragma once
/// \brief The parameter tables of the tomography solver widgets: the map built from a table, its
/// grid of labelled editors, validation, the data-range rule, result rows and the parameter
/// element of the analysis-result XML.
///
/// A solver widget declares its parameters as a table of text rows (`ParameterRow`); the map
/// keeps them by key, and its ascending key order is the order of the grid rows, of validation,
/// of the result rows and of the saved attributes. The widgets read values only through the value
/// texts, which `validateParameters` refreshes from the editors on the GUI thread.

#include "hxformats/xml/PLXMLWriter.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class CPLXMLReader;
class QComboBox;
class QGridLayout;
class QObject;
class QWidget;

namespace TomoSolver {

using ParameterMap = QMap<QString, ReconGUIParameter>;

/// One row of a solver's parameter table, all texts as declared.
struct ParameterRow {
    const char* key;
    const char* type;         ///< "Int", "Double", "QString", "Bool"
    const char* widget;       ///< "LineEdit", "CheckBox", "ComboBox"
    const char* defaultValue; ///< a combo box's index, a check box's state, a line edit's text
    const char* range;        ///< "[min,max]" or a combo box's items "[a, b, c]"
    const char* label;
    const char* hidden = "0"; ///< "1" marks the record hidden (its flag)
};

/// Value kind of a type text, case-insensitive: containing "int" → integer, else "double" → real,
/// else "string" → text; anything else (such as "Bool") gives -1, never consulted.
int valueKindFromText(const QString& type);
/// Widget kind of a widget text, case-insensitive: "lineedit", "checkbox", "combobox"; else -1.
int widgetKindFromText(const QString& widget);

/// Inserts (replacing) one record per row, in row order.
void fillParameterMap(ParameterMap& map, const std::vector<ParameterRow>& rows);

/// A combo box's items from its range text: every "[" and "]" removed, trimmed, split at ","
/// (empty parts kept) and, with \a trimItems, each item trimmed. \a stripped receives the
/// bracket-free range text.
QStringList comboItems(const QString& range, QString* stripped = nullptr, bool trimItems = true);

/// Where the grid's editors are connected. A null slot leaves that kind of editor unconnected.
struct GridConnections {
    QObject* receiver = nullptr;
    const char* lineEditSlot = nullptr;  ///< connected to editingFinished()
    const char* checkBoxSlot = nullptr;  ///< connected to stateChanged(int)
    const char* dataRangeSlot = nullptr; ///< connected to currentIndexChanged(int) of "DataRange"
    const char* translationContext = "BTOMARTParams";
    /// The fluorescence ART form: combo items as the range text splits them (not trimmed), labels
    /// of policy Minimum / Preferred at least 100 wide, and no spacer column.
    bool artForm = false;
};

/// Builds one grid row per parameter in key order into \a grid (editors children of \a parent):
/// the editor named after the key at column 1, a label "newLabel<row>" at column 0 and (but in the
/// ART form) a horizontal spacer at column 2, and stores each editor in its record. A combo box's stored
/// range text becomes its bracket-free form. Returns the number of rows.
int buildParameterGrid(QGridLayout* grid, QWidget* parent, ParameterMap& map, const GridConnections& connections);

/// Validates every parameter in key order (refreshing the value texts from the editors). At the
/// first failure it gives false and, in \a failure, the label followed by "range:  " and the
/// range text; the parameters after it keep their value texts. Must run on the GUI thread.
bool validateParameters(ParameterMap& map, QString* failure = nullptr);

/// The angle limit that goes with a data-range text: "70" when its lower case contains
/// "top view", else "60".
QString angleLimitForDataRange(const QString& dataRangeText);

/// The data-range rule for the combo box \a sender: when it is the editor of a parameter whose key
/// contains "DataRange" and an "AngleLimit" line edit exists, that line edit shows the angle limit
/// of the box's current text. False when the rule did not apply.
bool applyDataRangeRule(ParameterMap& map, QObject* sender);

/// Selects index 0 ("Top+Side view") with \a bSideViews, else 1 ("Top view"), in every "DataRange"
/// combo box; with \a bApplyRule the angle limit then follows the selected text at once.
void selectDataRange(ParameterMap& map, bool bSideViews, bool bApplyRule);

/// The value text of \a key; an unknown key posts the error "<owner>: Unable to find parameter
/// <key> !" and gives a null text.
QString parameterValue(const ParameterMap& map, const QString& key, const QString& owner);
/// The same for the map a solver core was given, which may be missing (then every key is unknown).
QString parameterValue(const ParameterMap* map, const QString& key, const QString& owner);

/// Appends a result row per parameter in key order whose label does not contain \a excludedLabel:
/// the label, and a combo box's current text (no row without a widget) or the value text.
void appendParameterRows(const ParameterMap& map, QStringList& names, QStringList& values,
                         const QString& excludedLabel = QStringLiteral("# of samples"));

/// The effective reflection coefficient (Rφ + Rj) / (2 − Rφ + Rj) of a boundary of index \a n,
/// the two Fresnel integrals taken from 0 to π/2 by Romberg integration, in single precision.
float effectiveReflectionCoefficient(float n);

/// Writes one empty element \a element whose attributes are \a fixed and every parameter's key
/// with its value text (all ordered by name).
void saveParameterElement(CPLXMLWriter* writer, const QString& element, AttrMap fixed, const ParameterMap& map);

/// Reads the parameter element back: the first of the root's children named
/// "HX3.0.<type>.Data" (any case); inside it each child "HX3.0.<type>.Parameters" whose first
/// child must be "HX3.0.<type>.Input.Parameters". Every parameter with a non-empty attribute
/// there takes the value text and sets its editor. False without the data element or with a
/// parameters element of another first child.
bool readParameterElement(CPLXMLReader* reader, const QString& type, ParameterMap& map);

/// Sets a parameter's editor from its value text: a line edit gets the trimmed text, a check box
/// is checked for an integer above 0, a combo box selects the index.
void showValue(ReconGUIParameter& parameter);

} // namespace TomoSolver
