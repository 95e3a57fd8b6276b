// The exponent spin box: scientific display and input without rounding, flags, blocked signals.

#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Drives the spin box through its public interface and, for typed input, through key events whose
// effect is read from its QLineEdit child. Each test builds its own box, so no state passes
// between them. Ranges are set before values, because a value outside the range is clamped. In the
// typing tests a key can change the value and emit valueChanged at once, while the text is
// formatted only when the editing ends or a different value is set.
TEST(QDoubleSpinBoxEx, Construct_BothFlagsOff_PlainBox)
{
    QDoubleSpinBoxEx box;
    EXPECT_FALSE(box.isUsingScientificNotation());
    EXPECT_FALSE(box.isUsingFloatDomain());
    box.setRange(0, 100);
    box.setValue(1.234);
    EXPECT_DOUBLE_EQ(box.value(), 1.23); // plain QDoubleSpinBox rounding to 2 decimals
    EXPECT_EQ(box.text(), QStringLiteral("1.23"));

    // The setter returns the box itself, so calls can be chained.
    EXPECT_EQ(&box.setFloatDomain(true), &box);
    EXPECT_TRUE(box.isUsingFloatDomain());
    box.setFloatDomain(false);
    EXPECT_FALSE(box.isUsingFloatDomain());
}

TEST(QDoubleSpinBoxEx, AdjustExponentialValue_Table)
{
    // Only leading zeros of the exponent go, so "1e+10" keeps its ten. An exponent of nothing but
    // zeros goes together with its "e", whatever its sign.
    const std::pair<const char*, const char*> cases[] = {
        {"1.50e+003", "1.50e3"}, {"2E-005", "2E-5"},     {"3e+000", "3"},
        {"1e+10", "1e10"},       {"1.5e-09", "1.5e-9"},  {"-4.20e+01", "-4.20e1"},
        {"0.00e+00", "0.00"},    {"12.5", "12.5"},       {"7.25e-10", "7.25e-10"},
        {"1e-000", "1"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.first);
        // The text is changed in place and the returned reference is the argument itself, not a
        // copy.
        QString& same = QDoubleSpinBoxEx::adjustExponentialValue(text);
        EXPECT_EQ(&same, &text);
        EXPECT_EQ(text, QString::fromLatin1(c.second)) << c.first;
        bool ok = false;
        // The shortened text must still parse to the same number as the original.
        EXPECT_DOUBLE_EQ(text.toDouble(&ok), QString::fromLatin1(c.first).toDouble()) << c.first;
        EXPECT_TRUE(ok) << c.first;
    }
}

TEST(QDoubleSpinBoxEx, Scientific_TinyValueWithTwoDecimals_KeptAndShown)
{
    QDoubleSpinBoxEx box;
    box.setDecimals(2);
    box.setRange(0, 1e8);
    box.setScientificNotation(true);
    EXPECT_EQ(box.decimals(), 2);
    // With two decimals a plain box would round 1.5e-9 to 0, so the value is compared exactly
    // here.
    for (double v : {1.5e-9, 2.0e-12, 3.25e7, 0.0}) {
        box.setValue(v);
        EXPECT_EQ(box.value(), v);
        EXPECT_EQ(box.text(), box.findChild<QLineEdit*>()->displayText());
        EXPECT_DOUBLE_EQ(box.text().toDouble(), v) << box.text().toStdString();
    }
    box.setValue(1.5e-9);
    EXPECT_EQ(box.text(), QStringLiteral("1.5e-9"));
    box.setValue(1.23456e-9); // the value stays exact; only the shown mantissa is shortened
    EXPECT_EQ(box.value(), 1.23456e-9);
    EXPECT_EQ(box.text(), QStringLiteral("1.23e-9"));

    // Back to plain mode: a plain box with 2 decimals again.
    box.setScientificNotation(false);
    // Leaving scientific mode rounds the stored value to the decimals as well: 1.23456e-9 becomes
    // 0 and is not kept for a later switch back.
    EXPECT_EQ(box.value(), 0.0);
    EXPECT_EQ(box.text(), QStringLiteral("0.00"));
}

TEST(QDoubleSpinBoxEx, Scientific_TypedExponent_Accepted)
{
    QDoubleSpinBoxEx box;
    box.setRange(0, 1e8);
    box.setScientificNotation(true);
    box.show();
    QSignalSpy changed(&box, qOverload<double>(&QDoubleSpinBoxEx::valueChanged));
    // With the old text selected, the first key replaces it instead of being inserted into it.
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&box, QStringLiteral("2.5e-7"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), 2.5e-7);
    // Keys before the last may report values of their own, so the count has only a lower bound.
    // The ASSERT also guards last(), which must not be called on an empty list.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toDouble(), 2.5e-7);
}

TEST(QDoubleSpinBoxEx, Scientific_ValidateTable)
{
    QDoubleSpinBoxEx box;
    box.setRange(-10, 1e8);
    box.setScientificNotation(true);
    // Numbers outside the range, 1e9 above 1e8 and -2e1 below -10, are Intermediate rather than
    // Invalid, so the keys that lead to them are not rejected. Invalid is for text that no further
    // typing at its end can turn into a number, such as a second exponent or a second point.
    const std::pair<const char*, QValidator::State> cases[] = {
        {"", QValidator::Intermediate},      {"-", QValidator::Intermediate},
        {"1.2e", QValidator::Intermediate},  {"1.2e-", QValidator::Intermediate},
        {"1.2e-3", QValidator::Acceptable},  {"3E2", QValidator::Acceptable},
        {"1e9", QValidator::Intermediate},   {"-2e1", QValidator::Intermediate},
        {"abc", QValidator::Invalid},        {"1e2e3", QValidator::Invalid},
        {"1.5.", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        QString input = QString::fromLatin1(c.first);
        // validate takes the text and the position by reference, so each row gets fresh variables.
        int pos = input.size();
        EXPECT_EQ(box.validate(input, pos), c.second) << c.first;
    }
}

TEST(QDoubleSpinBoxEx, SetValue_SignalsBlocked_NoSignal)
{
    for (bool scientific : {false, true}) {
        QDoubleSpinBoxEx box;
        box.setRange(0, 1e8);
        box.setScientificNotation(scientific);
        QSignalSpy numbers(&box, qOverload<double>(&QDoubleSpinBoxEx::valueChanged));
        // Connected by signature, as the slider-spin combos do.
        QSignalSpy texts(&box, SIGNAL(valueChanged(QString)));
        // A connection by signature is resolved at run time. If the signal did not exist, the spy
        // would count 0 and the checks for no signal would pass without testing anything.
        ASSERT_TRUE(texts.isValid());
        box.blockSignals(true);
        box.setValue(42.0);
        // The switch changes how 42 is written, so the block has to cover this change of text too.
        box.setScientificNotation(!scientific);
        box.blockSignals(false);
        EXPECT_EQ(numbers.count(), 0);
        EXPECT_EQ(texts.count(), 0);
        // Exactly one signal of each kind shows that the blocked changes are not delivered late.
        box.setValue(43.0);
        EXPECT_EQ(numbers.count(), 1);
        EXPECT_EQ(texts.count(), 1);
    }
}

TEST(QDoubleSpinBoxEx, MaxMinValueProperties_StoredWithoutLimiting)
{
    QDoubleSpinBoxEx box;
    box.setRange(0, 1000);
    // setProperty returns true only for a property declared in the class; a dynamic one would give
    // false.
    EXPECT_TRUE(box.setProperty("maxValue", 10.0));
    EXPECT_TRUE(box.setProperty("minValue", -99.0));
    EXPECT_EQ(box.property("maxValue").toDouble(), 10.0);
    EXPECT_EQ(box.property("minValue").toDouble(), -99.0);
    // 500 is far above the maxValue of 10 but inside the range, and only the range limits it.
    box.setValue(500);
    EXPECT_EQ(box.value(), 500.0);
}

TEST(QDoubleSpinBoxEx, Typing_OwnerSetsTheValueBackOnEveryKey_TextStaysAsTypedUntilReturn)
{
    // The owner of a box stores each value the box reports, in single precision, and sets it back
    // with the box's signals blocked (as a palette refreshed from its window's record does).
    struct Case {
        bool bScientific;
        double dMax;
        const char* pszTyped;
        double dValue;
        const char* pszShown;
    };
    const Case cases[] = {{true, 1e6, "500000", 500000.0, "5e5"},
                          {true, 1e6, "0.1", 0.1, "1e-1"},
                          {true, 1e6, "2.5e4", 25000.0, "2.5e4"},
                          {false, 100.0, "37.5", 37.5, "37.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        QDoubleSpinBoxEx box;
        box.setRange(0.0, c.dMax);
        box.setScientificNotation(c.bScientific);
        // A start value that differs from every typed result; in the last row the maximum clamps
        // it to 100.
        box.setValue(123.0);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // The slot runs inside the box's own signal, so the box is changed while it is still
        // handling the key.
        QObject::connect(&box, qOverload<double>(&QDoubleSpinBoxEx::valueChanged), &box, [&box](double dValue) {
            const QSignalBlocker block(&box);
            box.setRange(0.0, box.maximum());
            // Through float, 0.1 comes back as about 0.1000000015. The box must take this as the
            // typed value, or it would rewrite the text under the cursor.
            box.setValue(double(float(dValue)));
        });
        QLineEdit* pEdit = box.findChild<QLineEdit*>();
        pEdit->selectAll();
        const QString strTyped = QString::fromLatin1(c.pszTyped);
        for (int i = 0; i < strTyped.size(); ++i) {
            QTest::keyClick(&box, strTyped.at(i).toLatin1());
            // Checked after each key, so half-typed texts such as "2.5e" must survive too.
            EXPECT_EQ(pEdit->text(), strTyped.left(i + 1));
            EXPECT_EQ(pEdit->cursorPosition(), i + 1);
        }
        QTest::keyClick(&box, Qt::Key_Return);
        // Rounding to float shifts a value by at most about 6e-8 of itself, which the relative
        // tolerance of 1e-7 admits.
        EXPECT_NEAR(box.value(), c.dValue, c.dValue * 1e-7);
        EXPECT_EQ(pEdit->text(), QString::fromLatin1(c.pszShown)) << "formatted when the editing ends";
    }
}

TEST(QDoubleSpinBoxEx, Typing_FocusLeavingOrAStep_EndsTheEditing)
{
    QWidget window;
    auto* pBox = new QDoubleSpinBoxEx(&window);
    auto* pOther = new QLineEdit(&window);
    pOther->move(0, 40);
    pBox->setRange(0.0, 1e6);
    pBox->setScientificNotation(true);
    pBox->setSingleStep(1000.0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A widget gets the keyboard focus only in an active window, and the end of this test depends
    // on losing it.
    window.activateWindow();
    pBox->setFocus();
    QLineEdit* pEdit = pBox->findChild<QLineEdit*>();
    pEdit->selectAll();
    QTest::keyClicks(pBox, QStringLiteral("20000"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("20000"));
    // A value set from outside that differs from the typed one rewrites the text.
    pBox->setValue(30000.0);
    EXPECT_EQ(pEdit->text(), QStringLiteral("3e4"));
    // The step starts from the value set from outside, 30000, not from the typed 20000, and its
    // result is formatted at once.
    pBox->stepBy(1);
    EXPECT_EQ(pBox->value(), 31000.0);
    EXPECT_EQ(pEdit->text(), QStringLiteral("3.1e4"));
    pEdit->selectAll();
    QTest::keyClicks(pBox, QStringLiteral("40000"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("40000"));
    // No Return is pressed: losing the focus alone must end the editing and format the text.
    pOther->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pBox->value(), 40000.0);
    EXPECT_EQ(pEdit->text(), QStringLiteral("4e4"));
}
