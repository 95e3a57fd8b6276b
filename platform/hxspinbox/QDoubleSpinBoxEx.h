#pragma once
/// \brief Double spin box that can show and accept exponential notation.
///
/// A `QDoubleSpinBox` with two flags, both off after construction. Scientific notation shows the
/// value as mantissa and exponent (for example "1.5e-9") and accepts typed values in that form;
/// the value is then kept as given, never rounded to `decimals()`, so calibrated values far below
/// one survive a box set to two decimals (`decimals()` then only limits the shown mantissa
/// digits). With the flag off the box is a plain `QDoubleSpinBox`. The float-domain flag only
/// records whether the box holds real values (a calibrated unit) or whole numbers (counts); its
/// readers choose their own rules by it.
///
/// The properties "maxValue" and "minValue", which forms set, are stored and read back only;
/// they do not limit the box (its range does).
///
/// Typing edits the text as typed. While the user types, a value set from outside that the typed
/// text already stands for (the value the box took from it, perhaps stored in single precision
/// and set back) leaves the text and the cursor alone; the value is formatted when the editing
/// ends (Return, Enter, the focus leaving the box, or a step by the arrows or the wheel).

#include "hxspinbox_export.h"

#include <QDoubleSpinBox>
#include <QString>

class HXSPINBOX_EXPORT QDoubleSpinBoxEx : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)

public:
    explicit QDoubleSpinBoxEx(QWidget* parent = nullptr);
    ~QDoubleSpinBoxEx() override;

    /// On: show the value in exponential notation and accept typed values in it, unrounded.
    /// Off: behave as a plain `QDoubleSpinBox` (the value is rounded to `decimals()` again).
    inline void setScientificNotation(bool on)
    {
        m_bScientificNotation = on;
        applyNotation();
    }
    inline bool isUsingScientificNotation() const { return m_bScientificNotation; }

    /// Marks the box as holding real values (true) or whole numbers (false); returns the box.
    inline QDoubleSpinBoxEx& setFloatDomain(bool on)
    {
        m_bFloatDomain = on;
        return *this;
    }
    inline bool isUsingFloatDomain() const { return m_bFloatDomain; }

    /// Digits after the decimal point: of the value in plain mode, of the shown mantissa in
    /// scientific mode.
    void setDecimals(int prec);
    int decimals() const;

    double maxValue() const { return m_dMaxValue; }
    void setMaxValue(double value) { m_dMaxValue = value; }
    double minValue() const { return m_dMinValue; }
    void setMinValue(double value) { m_dMinValue = value; }

    /// Shortens the exponent of a number text in place and returns it: inside an exponent '+'
    /// and '0' are dropped and '-' is kept; an exponent left empty is removed with its 'e'.
    /// "1.50e+003" becomes "1.50e3", "2E-005" becomes "2E-5", "3e+000" becomes "3".
    static QString& adjustExponentialValue(QString& text);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyNotation();
    /// The value as the box shows it once editing has ended.
    QString formattedText(double value) const;
    QString withoutAffixes(const QString& text) const;
    bool parse(const QString& number, double* value) const;

    bool m_bScientificNotation = false;
    bool m_bFloatDomain = false;
    /// The user has typed since the text was last formatted.
    bool m_bEditing = false;
    int m_nDecimals = 2;
    double m_dMaxValue = 0.0;
    double m_dMinValue = 0.0;
};
