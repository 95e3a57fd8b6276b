#include "QDoubleSpinBoxEx.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>

namespace {

// The most decimals QDoubleSpinBox keeps: enough that rounding to them never changes a double.
constexpr int kFullPrecision = DBL_MAX_10_EXP + DBL_DIG;

} // namespace

QDoubleSpinBoxEx::QDoubleSpinBoxEx(QWidget* parent)
    : QDoubleSpinBox(parent), m_nDecimals(QDoubleSpinBox::decimals())
{
    // Only the user's edits raise it; the box's own rewrites of the text do not.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this]() { m_bEditing = true; });
}

QDoubleSpinBoxEx::~QDoubleSpinBoxEx() = default;

void QDoubleSpinBoxEx::applyNotation()
{
    // Setting the base's decimals also refreshes the shown text. In scientific mode the base keeps
    // full precision so that it never rounds a value away.
    QDoubleSpinBox::setDecimals(m_bScientificNotation ? kFullPrecision : m_nDecimals);
}

void QDoubleSpinBoxEx::setDecimals(int prec)
{
    m_nDecimals = qBound(0, prec, kFullPrecision);
    applyNotation();
}

int QDoubleSpinBoxEx::decimals() const
{
    return m_nDecimals;
}

QString& QDoubleSpinBoxEx::adjustExponentialValue(QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inExponent = false;
    for (const QChar c : qAsConst(text)) {
        if (!inExponent) {
            result.append(c);
            inExponent = c == QLatin1Char('e') || c == QLatin1Char('E');
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('0'))
            continue;
        result.append(c);
        if (c != QLatin1Char('-'))
            inExponent = false;
    }
    // An exponent that lost all its digits goes with its letter (and sign), so the text stays a
    // valid number.
    if (result.endsWith(QLatin1Char('-')) && result.size() >= 2) {
        const QChar before = result.at(result.size() - 2);
        if (before == QLatin1Char('e') || before == QLatin1Char('E'))
            result.chop(1);
    }
    if (result.endsWith(QLatin1Char('e')) || result.endsWith(QLatin1Char('E')))
        result.chop(1);
    text = result;
    return text;
}

QString QDoubleSpinBoxEx::textFromValue(double value) const
{
    const QString formatted = formattedText(value);
    if (m_bEditing) {
        // The typed text stays while it stands for the value: the same shown value, or the same
        // value once held in single precision.
        const QString typed = withoutAffixes(lineEdit()->displayText());
        double parsed = 0.0;
        if (parse(typed, &parsed) && (formattedText(parsed) == formatted || float(parsed) == float(value)))
            return typed;
    }
    return formatted;
}

void QDoubleSpinBoxEx::stepBy(int steps)
{
    m_bEditing = false;
    QDoubleSpinBox::stepBy(steps);
}

void QDoubleSpinBoxEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_bEditing = false;
    QDoubleSpinBox::keyPressEvent(event);
}

void QDoubleSpinBoxEx::focusOutEvent(QFocusEvent* event)
{
    m_bEditing = false;
    QDoubleSpinBox::focusOutEvent(event);
}

QString QDoubleSpinBoxEx::formattedText(double value) const
{
    if (!m_bScientificNotation)
        return QDoubleSpinBox::textFromValue(value);
    QString text = locale().toString(value, 'e', m_nDecimals);
    // Drop trailing zeros of the mantissa ("1.50e-09" → "1.5e-09", "2.00e+03" → "2e+03").
    const int e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QChar point = locale().decimalPoint();
    if (e > 0 && text.left(e).contains(point)) {
        int end = e;
        while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && text.at(end - 1) == point)
            --end;
        text.remove(end, e - end);
    }
    return adjustExponentialValue(text);
}

QString QDoubleSpinBoxEx::withoutAffixes(const QString& text) const
{
    QString body = text;
    if (!prefix().isEmpty() && body.startsWith(prefix()))
        body.remove(0, prefix().size());
    if (!suffix().isEmpty() && body.endsWith(suffix()))
        body.chop(suffix().size());
    return body.trimmed();
}

bool QDoubleSpinBoxEx::parse(const QString& number, double* value) const
{
    bool ok = false;
    double parsed = locale().toDouble(number, &ok);
    if (!ok)
        parsed = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

double QDoubleSpinBoxEx::valueFromText(const QString& text) const
{
    if (!m_bScientificNotation)
        return QDoubleSpinBox::valueFromText(text);
    double parsed = 0.0;
    if (!parse(withoutAffixes(text), &parsed))
        return value();
    return qBound(minimum(), parsed, maximum());
}

QValidator::State QDoubleSpinBoxEx::validate(QString& input, int& pos) const
{
    if (!m_bScientificNotation)
        return QDoubleSpinBox::validate(input, pos);

    const QString body = withoutAffixes(input);
    if (body.isEmpty())
        return QValidator::Intermediate;
    // Everything that can still grow into a number: sign, digits, a decimal point, an exponent.
    const QString point = QRegularExpression::escape(QString(locale().decimalPoint()));
    const QRegularExpression partial(QStringLiteral("^[+-]?\\d*(?:(?:%1|\\.)\\d*)?(?:[eE][+-]?\\d*)?$").arg(point));
    if (!partial.match(body).hasMatch())
        return QValidator::Invalid;
    double parsed = 0.0;
    if (!parse(body, &parsed))
        return QValidator::Intermediate;
    return parsed >= minimum() && parsed <= maximum() ? QValidator::Acceptable
                                                      : QValidator::Intermediate;
}
