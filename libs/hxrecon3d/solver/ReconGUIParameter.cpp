/*
 * Turns the state of a form widget into the parameter's value text and decides whether a run may
 * use it. Check boxes and combo boxes are accepted as they stand, while a line edit with a numeric
 * type must parse and lie within its range. The text is stored before that check, so a refused
 * entry stays in the value text and callers must heed the result.
 */
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QThread>

namespace {

void markInvalid(QWidget* widget)
{
    QPalette palette = widget->palette();
    const QBrush brush(QColor(255, 140, 140), Qt::SolidPattern);
    // Each colour group is painted, so the mark also shows while the widget is disabled or its
    // window inactive.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        palette.setBrush(static_cast<QPalette::ColorGroup>(group), widget->backgroundRole(), brush);
    widget->setPalette(palette);
}

// Parses text as a number of the given type; false when it is not one.
bool parse(const QString& text, int32_t type, double& value)
{
    bool ok = false;
    if (type == ReconGUIParameter::IntegerValue)
        value = text.trimmed().toInt(&ok, 10);
    else
        value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool ReconGUIParameter::validate()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!m_pWidget)
        return false;
    if (m_nWidgetKind == ComboBox) {
        // The text holds the index, not the visible entry: the third entry gives "2", no selection
        // "-1".
        if (auto* combo = qobject_cast<QComboBox*>(m_pWidget))
            m_strValue = QString::number(combo->currentIndex());
        return true;
    }
    if (m_nWidgetKind == CheckBox) {
        if (auto* box = qobject_cast<QCheckBox*>(m_pWidget))
            m_strValue = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (m_nWidgetKind != LineEdit)
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget))
        m_strValue = edit->text();

    // "[1, 10]" splits into "1" and " 10"; the parser trims the blank. For an integer parameter
    // "10" then passes, while "11" is out of range and "2.5" does not parse.
    QString range = m_strRange;
    range.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList parts = range.split(QLatin1Char(','));
    const QString minText = parts.first();
    const QString maxText = parts.last();

    if (m_nValueType != IntegerValue && m_nValueType != RealValue) {
        // A default palette drops the widget's own colours, which removes an earlier mark.
        m_pWidget->setPalette(QPalette());
        return true;
    }
    double minimum = 0.0;
    double maximum = 0.0;
    double value = 0.0;
    // The result is not checked: a bound that does not parse counts as 0.
    parse(minText, m_nValueType, minimum);
    parse(maxText, m_nValueType, maximum);
    // "nan" reads as a number but lies in no range: written as "inside the range", it is refused.
    const bool isNumber = parse(m_strValue, m_nValueType, value);
    if (!isNumber || !(value >= minimum && value <= maximum)) {
        markInvalid(m_pWidget);
        return false;
    }
    m_pWidget->setPalette(QPalette());
    return true;
}
