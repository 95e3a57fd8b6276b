/*
 * Turns a solver's table of text rows into keyed parameter records, builds one editor per record,
 * and moves values between the record texts, the editors, the log, the result rows and the XML.
 * The records are the shared state: each holds its value as text and a pointer to its editor. The
 * map has to be filled first and the grid built next, because the data-range rule, the combo box
 * result rows and the display of values read from XML all reach the editors through that pointer.
 * Where the pointer is null, those steps pass over the record without an error.
 */
#include "tomosolver/TomoParameters.h"

#include "hxformats/xml/PLXMLReader.h"
#include "hxreconmath/integrate/Romberg.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cmath>

namespace TomoSolver {

// The tests are substring matches in a fixed order, so "uint" counts as an integer too, and a text
// holding both "int" and "double" gives the integer kind. Reordering the tests would change such
// cases.
int valueKindFromText(const QString& type)
{
    const QString lower = type.toLower();
    if (lower.contains(QLatin1String("int")))
        return ReconGUIParameter::IntegerValue;
    if (lower.contains(QLatin1String("double")))
        return ReconGUIParameter::RealValue;
    if (lower.contains(QLatin1String("string")))
        return ReconGUIParameter::TextValue;
    return -1;
}

int widgetKindFromText(const QString& widget)
{
    const QString lower = widget.toLower();
    if (lower.contains(QLatin1String("lineedit")))
        return ReconGUIParameter::LineEdit;
    if (lower.contains(QLatin1String("checkbox")))
        return ReconGUIParameter::CheckBox;
    if (lower.contains(QLatin1String("combobox")))
        return ReconGUIParameter::ComboBox;
    return -1;
}

void fillParameterMap(ParameterMap& map, const std::vector<ParameterRow>& rows)
{
    for (const ParameterRow& row : rows) {
        ReconGUIParameter parameter;
        parameter.m_nValueType = valueKindFromText(QString::fromLatin1(row.type));
        parameter.m_nWidgetKind = widgetKindFromText(QString::fromLatin1(row.widget));
        parameter.m_strValue = QString::fromLatin1(row.defaultValue);
        parameter.m_strRange = QString::fromLatin1(row.range);
        parameter.m_strLabel = QString::fromLatin1(row.label);
        // Only a text that reads as the number 1 sets the flag; toInt gives 0 for words such as
        // "true", which leave it clear.
        parameter.m_bFlag = QString::fromLatin1(row.hidden).toInt() == 1;
        // A repeated key replaces the whole record, editor pointer included, so filling the map
        // again after the grid is built would cut the records off from their editors.
        map.insert(QString::fromLatin1(row.key), parameter);
    }
}

QStringList comboItems(const QString& range, QString* stripped, bool trimItems)
{
    QString text = range;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    text = text.trimmed();
    if (stripped)
        *stripped = text;
    // "[a, b, c]" is split into "a", " b" and " c"; the blanks go only with trimItems. An empty
    // range gives one empty item, not an empty list.
    QStringList items = text.split(QLatin1Char(','));
    if (trimItems)
        for (QString& item : items)
            item = item.trimmed();
    return items;
}

// A record of unknown widget kind still takes a row with its label, but its editor pointer is
// stored as null. The row number advances for each record, so label names and grid rows stay in
// step.
int buildParameterGrid(QGridLayout* grid, QWidget* parent, ParameterMap& map, const GridConnections& connections)
{
    int row = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        ReconGUIParameter& parameter = it.value();
        QWidget* editor = nullptr;
        if (parameter.m_nWidgetKind == ReconGUIParameter::LineEdit) {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(it.key());
            grid->addWidget(edit, row, 1);
            edit->setText(parameter.m_strValue);
            if (connections.receiver && connections.lineEditSlot)
                QObject::connect(edit, SIGNAL(editingFinished()), connections.receiver, connections.lineEditSlot);
            editor = edit;
        } else if (parameter.m_nWidgetKind == ReconGUIParameter::CheckBox) {
            auto* box = new QCheckBox(parent);
            box->setObjectName(it.key());
            grid->addWidget(box, row, 1);
            // The state is set before the signal is connected, so showing the default does not
            // call the receiver's slot.
            box->setChecked(parameter.m_strValue.toInt() > 0);
            if (connections.receiver && connections.checkBoxSlot)
                QObject::connect(box, SIGNAL(stateChanged(int)), connections.receiver, connections.checkBoxSlot);
            editor = box;
        } else if (parameter.m_nWidgetKind == ReconGUIParameter::ComboBox) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(it.key());
            QString stripped;
            combo->addItems(comboItems(parameter.m_strRange, &stripped, !connections.artForm));
            // Later readers of the range, such as the failure text of validateParameters, see it
            // without brackets. Splitting the stripped text again gives the same items.
            parameter.m_strRange = stripped;
            // A default that is not a number reads as 0 and selects the first item. The index is
            // set before the connection below, so building the grid does not run the data-range
            // slot; applyDataRangeRule could not match this box yet anyway, since its pointer is
            // stored only at the end of the pass.
            combo->setCurrentIndex(parameter.m_strValue.toInt());
            grid->addWidget(combo, row, 1);
            if (connections.receiver && connections.dataRangeSlot && it.key().contains(QLatin1String("DataRange")))
                QObject::connect(combo, SIGNAL(currentIndexChanged(int)), connections.receiver,
                                 connections.dataRangeSlot);
            editor = combo;
        }
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("newLabel%1").arg(row));
        // The declared label serves as the lookup text and is shown as it stands when there is no
        // translation. The record keeps the untranslated label, which is what the result rows and
        // their exclusion test use.
        label->setText(QCoreApplication::translate(connections.translationContext,
                                                   parameter.m_strLabel.toUtf8().constData()));
        grid->addWidget(label, row, 0);
        if (connections.artForm) {
            QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Preferred);
            // A fresh policy would lose the label's height-for-width setting, so it is carried
            // over before the policy is replaced.
            policy.setHeightForWidth(label->sizePolicy().hasHeightForWidth());
            label->setSizePolicy(policy);
            label->setMinimumSize(100, 0);
            label->setWordWrap(false);
        } else {
            grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), row, 2);
        }
        parameter.m_pWidget = editor;
        ++row;
    }
    return row;
}

bool validateParameters(ParameterMap& map, QString* failure)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().validate()) {
            if (failure)
                *failure = it.value().m_strLabel + QStringLiteral("range:  ") + it.value().m_strRange;
            return false;
        }
    }
    return true;
}

// "Top view" gives 70. "Top+Side view" gives 60, because "+Side" stands between the two words and
// the text "top view" does not occur in it.
QString angleLimitForDataRange(const QString& dataRangeText)
{
    return dataRangeText.toLower().contains(QLatin1String("top view")) ? QStringLiteral("70")
                                                                       : QStringLiteral("60");
}

namespace {

// Changes only the text in the editor; the record's value text stays as it was until the
// parameters are next validated. QLineEdit::setText does not emit editingFinished, so a slot
// connected to that signal is not called.
void setAngleLimit(ParameterMap& map, const QString& dataRangeText)
{
    const auto angle = map.find(QStringLiteral("AngleLimit"));
    if (angle == map.end())
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(angle.value().m_pWidget))
        edit->setText(angleLimitForDataRange(dataRangeText));
}

} // namespace

bool applyDataRangeRule(ParameterMap& map, QObject* sender)
{
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (!combo)
        return false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The sender is matched by pointer as well as by key, so another combo box, or one from a
        // different map, leaves the angle limit alone.
        if (it.value().m_pWidget != combo || !it.key().contains(QLatin1String("DataRange")))
            continue;
        // setAngleLimit ignores a missing editor silently, so the same condition is tested here to
        // let the caller know whether the rule applied.
        const auto angle = map.find(QStringLiteral("AngleLimit"));
        if (angle == map.end() || !qobject_cast<QLineEdit*>(angle.value().m_pWidget))
            return false;
        setAngleLimit(map, combo->currentText());
        return true;
    }
    return false;
}

void selectDataRange(ParameterMap& map, bool bSideViews, bool bApplyRule)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.key().contains(QLatin1String("DataRange")))
            continue;
        auto* combo = qobject_cast<QComboBox*>(it.value().m_pWidget);
        if (!combo)
            continue;
        // Qt emits currentIndexChanged only when the index really changes. The direct call below
        // therefore sets the limit even if the box already showed the wanted entry and no slot
        // ran.
        combo->setCurrentIndex(bSideViews ? 0 : 1);
        if (bApplyRule)
            setAngleLimit(map, combo->currentText());
    }
}

QString parameterValue(const ParameterMap& map, const QString& key, const QString& owner)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd()) {
        postLogEntry(QStringLiteral("%1: Unable to find parameter %2 !").arg(owner, key), 3);
        return QString();
    }
    return it.value().m_strValue;
}

QString parameterValue(const ParameterMap* map, const QString& key, const QString& owner)
{
    // An empty map stands in for the missing one, so the lookup takes the usual path and logs the
    // key as not found.
    static const ParameterMap none;
    return parameterValue(map ? *map : none, key, owner);
}

// Names and values are appended in pairs, so the two lists stay aligned if they were so on entry.
// Combo boxes are read from the live widget, which ties this call to the GUI thread; the other
// kinds use the value text as last refreshed.
void appendParameterRows(const ParameterMap& map, QStringList& names, QStringList& values, const QString& excludedLabel)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const ReconGUIParameter& parameter = it.value();
        // QString::contains is true for an empty text, so without the isEmpty test an empty
        // exclusion would drop every row.
        if (!excludedLabel.isEmpty() && parameter.m_strLabel.contains(excludedLabel))
            continue;
        if (parameter.m_nWidgetKind == ReconGUIParameter::ComboBox) {
            auto* combo = qobject_cast<QComboBox*>(parameter.m_pWidget);
            if (!combo)
                continue;
            names << parameter.m_strLabel;
            values << combo->currentText();
        } else {
            names << parameter.m_strLabel;
            values << parameter.m_strValue;
        }
    }
}

// With integrals of 0.5 and 0.4, for example, the result is 0.9 / 1.9, about 0.474. Each integral
// is rounded to float before the quotient is formed, so computing in double would change the last
// digits.
float effectiveReflectionCoefficient(float n)
{
    const float upper = float(M_PI / 2.0);
    const float rphi = float(qromb2p(&Recon3DInfo::rphi_integrand, 0.0, upper, n));
    const float rj = float(qromb2p(&Recon3DInfo::rj_integrand, 0.0, upper, n));
    return (rphi + rj) / (2.0f - rphi + rj);
}

void saveParameterElement(CPLXMLWriter* writer, const QString& element, AttrMap fixed, const ParameterMap& map)
{
    if (!writer)
        return;
    // The attributes were passed by value, so adding the parameters here leaves the caller's map
    // unchanged.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        fixed.insert(it.key(), it.value().m_strValue);
    writer->writeAtomTag(element, fixed);
}

// The editor's own class decides how the text is read, not the stored widget kind. A check box or
// combo box whose state changes here emits its signal, so slots connected by buildParameterGrid
// can run during the call.
void showValue(ReconGUIParameter& parameter)
{
    if (auto* edit = qobject_cast<QLineEdit*>(parameter.m_pWidget))
        edit->setText(parameter.m_strValue.trimmed());
    else if (auto* box = qobject_cast<QCheckBox*>(parameter.m_pWidget))
        box->setChecked(parameter.m_strValue.toInt() > 0);
    else if (auto* combo = qobject_cast<QComboBox*>(parameter.m_pWidget))
        combo->setCurrentIndex(parameter.m_strValue.toInt());
}

// Looks for the data element among the root's children, then walks its parameters elements and
// copies matching attributes into the map and the editors. It sets widgets and so belongs on the
// GUI thread.
bool readParameterElement(CPLXMLReader* reader, const QString& type, ParameterMap& map)
{
    if (!reader)
        return false;
    const QString dataTag = QStringLiteral("HX3.0.") + type + QStringLiteral(".Data");
    const QString parametersTag = QStringLiteral("HX3.0.") + type + QStringLiteral(".Parameters");
    const QString inputTag = QStringLiteral("HX3.0.") + type + QStringLiteral(".Input.Parameters");
    const QString solverTag = QStringLiteral("HX3.0.") + type + QStringLiteral(".Solver.Parameters");
    QDomElement root = reader->getRootElement();
    QDomElement data;
    const int count = reader->getChildElementCount(root);
    QDomNode child = root.firstChild();
    for (int i = 0; i < count && !child.isNull(); ++i, child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName().compare(dataTag, Qt::CaseInsensitive) == 0) {
            data = child.toElement();
            break;
        }
    }
    if (data.isNull())
        return false;
    const int children = reader->getChildElementCount(data);
    QDomNode node = data.firstChild();
    for (int i = 0; i < children && !node.isNull(); ++i, node = node.nextSibling()) {
        const QDomElement item = node.toElement();
        // Other children are skipped, and the loop does not stop at the first match: with several
        // parameters elements, a later one overrides the values of an earlier one.
        if (item.isNull() || item.tagName().compare(parametersTag, Qt::CaseInsensitive) != 0)
            continue;
        const QDomElement input = item.firstChild().toElement();
        // A first child that is not an element converts to a null element with an empty tag name
        // and fails here too. Values already taken from an earlier parameters element stay in the
        // map.
        if (input.tagName().compare(inputTag, Qt::CaseInsensitive) != 0)
            return false;
        // Files written before the solver wrote the input element itself keep the run's inputs
        // there and the solver's own values in a "Solver.Parameters" element beside it.
        for (QDomElement from = input; !from.isNull(); from = from.nextSiblingElement()) {
            // The input element is visited first, so a key present in both elements ends with the
            // value from the solver element.
            if (from != input && from.tagName().compare(solverTag, Qt::CaseInsensitive) != 0)
                continue;
            for (auto it = map.begin(); it != map.end(); ++it) {
                const QString value = from.attribute(it.key());
                // A missing attribute reads as an empty text, so a key the file does not have
                // keeps its current value and its editor is not touched.
                if (value.isEmpty())
                    continue;
                it.value().m_strValue = value;
                showValue(it.value());
            }
        }
    }
    // Reaching this point means that the data element was found and no parameters element was
    // malformed; it does not mean that any value was read.
    return true;
}

} // namespace TomoSolver
