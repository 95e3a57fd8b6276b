// The solver parameter grid built from a table: kinds, grid rows, validation, the data-range rule,
// result rows, the reflection coefficient and the parameter element of the result XML.

#include "tomosolver/TomoParameters.h"

#include "ParameterRecordFile.h"

#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Drives the solver parameter grid from one table through its whole life: filling the map,
// building labels and editors, validating, applying the data-range rule, listing rows and passing
// through XML. A row gives key, value kind, widget kind, default, range and label, and optionally
// a flag; a combo box's default is an index into its range list. The map is filled first, then the
// grid build ties an editor to each entry. From there an entry has two states, the editor's
// content and the stored value text, and validation carries typed text from the first to the
// second.
const std::vector<TomoSolver::ParameterRow> kRows = {
    {"AngleLimit", "Int", "LineEdit", "60", "[60,90]", "Angle limit(deg):"},
    {"NumSamples", "Int", "LineEdit", "200", "[30,1000]", "# of samples:"},
    {"SamplingMethod", "QString", "ComboBox", "0", "[Uniform, IntensityWeighted, ZarvGeometric, 4.1]",
     "Sampling method:"},
    {"ReuseSamples", "Bool", "CheckBox", "0", "[0,1]", "Reuse Samples:"},
    {"StartVsize", "Double", "LineEdit", "5", "[1,10]", "Starting voxel size:"},
    {"DataRange", "QString", "ComboBox", "1", "[Top+Side view, Top view, Side view]", "Data range:"},
    {"Hidden", "Int", "LineEdit", "3", "[0,5]", "Hidden:", "1"},
};

/// A widget with its grid built from kRows, editors connected to a receiver that counts calls.
class Receiver : public QObject {
    Q_OBJECT
public:
    int validations = 0;
    int ranges = 0;
    int checks = 0;
    // Has to point at the form's map before the data-range box can signal, because range()
    // dereferences it.
    TomoSolver::ParameterMap* map = nullptr;
public slots:
    void validate() { ++validations; }
    // sender() names the emitting object just while a signal runs the slot; a direct call to
    // range() would hand the rule a null sender.
    void range() { ++ranges; TomoSolver::applyDataRangeRule(*map, sender()); }
    void checked(int) { ++checks; }
};

// Member order matters: the grid is created on the widget, which then owns it, and the receiver
// goes before the map and the widget on destruction, so its connections are gone by the time the
// editors are deleted.
struct Form {
    QWidget widget;
    QGridLayout* grid = new QGridLayout(&widget);
    TomoSolver::ParameterMap map;
    Receiver receiver;
    int rows = 0;

    Form()
    {
        TomoSolver::fillParameterMap(map, kRows);
        receiver.map = &map;
        TomoSolver::GridConnections c;
        c.receiver = &receiver;
        // SLOT() turns the signature into text that is looked up at run time, so a renamed slot
        // still compiles and its connection fails.
        c.lineEditSlot = SLOT(validate());
        c.checkBoxSlot = SLOT(checked(int));
        c.dataRangeSlot = SLOT(range());
        rows = TomoSolver::buildParameterGrid(grid, &widget, map, c);
    }
    // The cast gives null when the key's editor is of another class, so T has to match the row's
    // widget kind, such as QLineEdit for "LineEdit".
    template <class T> T* editor(const char* key) { return qobject_cast<T*>(map[QString::fromLatin1(key)].m_pWidget); }
    QString labelAt(int row)
    {
        auto* item = grid->itemAtPosition(row, 0);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    }
};

} // namespace

TEST(TomoParameterKinds, Texts_MatchWithoutCase)
{
    struct Case { const char* text; int value; int widget; };
    // -1 means the text is no kind of that sort. "Bool" has no value kind, so a check box row is
    // recognised by its widget kind alone, and "Integer" giving 0 shows that a text need not equal
    // "Int" to match.
    const Case cases[] = {{"Int", 0, -1},     {"Double", 1, -1},      {"QString", 2, -1},
                          {"Bool", -1, -1},   {"LineEdit", -1, 0},     {"checkBox", -1, 1},
                          {"COMBOBOX", -1, 2}, {"Integer", 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(TomoSolver::valueKindFromText(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(TomoSolver::widgetKindFromText(QString::fromLatin1(c.text)), c.widget) << c.text;
    }
    // The empty entry between the two commas is kept, so the items after it keep their indexes.
    EXPECT_EQ(TomoSolver::comboItems(QStringLiteral(" [a, b ,, c] ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
}

TEST(TomoParameterGrid, Build_RowsInKeyOrderWithEditorsAndDefaults)
{
    Form form;
    EXPECT_EQ(form.rows, 7);
    // Sorted by key, not by label: "# of samples:" stands in row 3 because its key is NumSamples.
    const QStringList expected = {"Angle limit(deg):", "Data range:",      "Hidden:",           "# of samples:",
                                  "Reuse Samples:",    "Sampling method:", "Starting voxel size:"};
    for (int r = 0; r < form.rows; ++r)
        EXPECT_EQ(form.labelAt(r), expected[r]) << r;
    EXPECT_EQ(form.grid->itemAtPosition(0, 0)->widget()->objectName(), QStringLiteral("newLabel0"));
    ASSERT_TRUE(form.editor<QLineEdit>("AngleLimit"));
    EXPECT_EQ(form.editor<QLineEdit>("AngleLimit")->text(), QStringLiteral("60"));
    EXPECT_EQ(form.editor<QLineEdit>("AngleLimit")->objectName(), QStringLiteral("AngleLimit"));
    EXPECT_FALSE(form.editor<QCheckBox>("ReuseSamples")->isChecked());
    EXPECT_EQ(form.editor<QComboBox>("SamplingMethod")->currentText(), QStringLiteral("Uniform"));
    EXPECT_EQ(form.editor<QComboBox>("SamplingMethod")->count(), 4);
    EXPECT_EQ(form.editor<QComboBox>("DataRange")->currentText(), QStringLiteral("Top view"));
    EXPECT_EQ(form.map[QStringLiteral("DataRange")].m_strRange, QStringLiteral("Top+Side view, Top view, Side view"));
    // The seventh field of the row sets this flag, yet the row still gets its label and its place
    // in the grid.
    EXPECT_TRUE(form.map[QStringLiteral("Hidden")].m_bFlag);
    EXPECT_FALSE(form.map[QStringLiteral("AngleLimit")].m_bFlag);
    // The initial selection did not run the data-range rule.
    EXPECT_EQ(form.receiver.ranges, 0);
    // The box starts on "Top view", for which the rule gives 70, so 60 here is the table's default
    // left untouched.
    EXPECT_EQ(form.editor<QLineEdit>("AngleLimit")->text(), QStringLiteral("60"));
    // The editors reach their slots.
    emit form.editor<QLineEdit>("StartVsize")->editingFinished();
    form.editor<QCheckBox>("ReuseSamples")->setChecked(true);
    EXPECT_EQ(form.receiver.validations, 1);
    EXPECT_EQ(form.receiver.checks, 1);
}

TEST(TomoParameterGrid, Validate_FirstFailureNamesLabelAndRange)
{
    struct Case { const char* key; const char* text; bool ok; const char* message; };
    // "abc" fails like a number out of range, with the same message, and 90 passes because the
    // upper bound belongs to the range.
    const Case cases[] = {
        {"AngleLimit", "95", false, "Angle limit(deg):range:  [60,90]"},
        {"AngleLimit", "abc", false, "Angle limit(deg):range:  [60,90]"},
        {"AngleLimit", "90", true, ""},
        {"StartVsize", "0.5", false, "Starting voxel size:range:  [1,10]"},
        {"StartVsize", "2.5", true, ""},
        {"NumSamples", "1001", false, "# of samples:range:  [30,1000]"},
    };
    for (const Case& c : cases) {
        Form form;
        form.editor<QLineEdit>(c.key)->setText(QString::fromLatin1(c.text));
        QString failure;
        EXPECT_EQ(TomoSolver::validateParameters(form.map, &failure), c.ok) << c.key << " " << c.text;
        EXPECT_EQ(failure, QString::fromLatin1(c.message));
        if (c.ok) {
            EXPECT_EQ(form.map[QString::fromLatin1(c.key)].m_strValue, QString::fromLatin1(c.text));
        }
    }
    // Parameters after the failing one keep their old value texts.
    Form form;
    // AngleLimit comes first in key order and stops the validation, so the 7 typed below, though
    // within [1,10], never reaches the map and the stored 5 remains.
    form.editor<QLineEdit>("AngleLimit")->setText(QStringLiteral("95"));
    form.editor<QLineEdit>("StartVsize")->setText(QStringLiteral("7"));
    EXPECT_FALSE(TomoSolver::validateParameters(form.map));
    EXPECT_EQ(form.map[QStringLiteral("StartVsize")].m_strValue, QStringLiteral("5"));
}

TEST(TomoParameterGrid, DataRange_TopViewGives70OthersGive60)
{
    EXPECT_EQ(TomoSolver::angleLimitForDataRange(QStringLiteral("Top view")), QStringLiteral("70"));
    // Case is ignored and further text is allowed, while "Top+Side view" does not contain "top
    // view" and so gives 60.
    EXPECT_EQ(TomoSolver::angleLimitForDataRange(QStringLiteral("TOP VIEW only")), QStringLiteral("70"));
    EXPECT_EQ(TomoSolver::angleLimitForDataRange(QStringLiteral("Top+Side view")), QStringLiteral("60"));
    EXPECT_EQ(TomoSolver::angleLimitForDataRange(QStringLiteral("Side view")), QStringLiteral("60"));

    Form form;
    auto* range = form.editor<QComboBox>("DataRange");
    auto* angle = form.editor<QLineEdit>("AngleLimit");
    // The angle limit is 60 already, so this step is proved by the count of three calls below: the
    // index goes 1 to 0, 0 to 1, then 1 to 2.
    range->setCurrentIndex(0);
    EXPECT_EQ(angle->text(), QStringLiteral("60"));
    range->setCurrentIndex(1);
    EXPECT_EQ(angle->text(), QStringLiteral("70"));
    range->setCurrentIndex(2);
    EXPECT_EQ(angle->text(), QStringLiteral("60"));
    EXPECT_EQ(form.receiver.ranges, 3);
    // Another sender is no data-range box.
    EXPECT_FALSE(TomoSolver::applyDataRangeRule(form.map, form.editor<QComboBox>("SamplingMethod")));

    // Selecting the data range with the rule applied sets the angle limit even without a change.
    range->setCurrentIndex(1);
    // Resets the text while the box stays on index 1, so the next call changes no index, no signal
    // fires, and the 70 must come from the rule argument.
    angle->setText(QStringLiteral("60"));
    TomoSolver::selectDataRange(form.map, false, true);
    EXPECT_EQ(angle->text(), QStringLiteral("70"));
    // Without the rule only an actual index change moves it (through the connection).
    angle->setText(QStringLiteral("65"));
    TomoSolver::selectDataRange(form.map, false, false);
    EXPECT_EQ(angle->text(), QStringLiteral("65"));
    // Passing true selects index 0, "Top+Side view". That is a real change from index 1, so the
    // connected slot sets 60 although the rule was not asked for.
    TomoSolver::selectDataRange(form.map, true, false);
    EXPECT_EQ(range->currentIndex(), 0);
    EXPECT_EQ(angle->text(), QStringLiteral("60"));
}

TEST(TomoParameterGrid, Values_UnknownKeyIsNullAndRowsSkipSampleCount)
{
    Form form;
    EXPECT_EQ(TomoSolver::parameterValue(form.map, QStringLiteral("StartVsize"), QStringLiteral("X")),
              QStringLiteral("5"));
    // The third argument is not a fallback value: a missing key gives a null string, not "X".
    EXPECT_TRUE(TomoSolver::parameterValue(form.map, QStringLiteral("Nope"), QStringLiteral("X")).isNull());
    // The solver cores hold the map by pointer, and may hold none.
    EXPECT_EQ(TomoSolver::parameterValue(&form.map, QStringLiteral("StartVsize"), QStringLiteral("X")),
              QStringLiteral("5"));
    EXPECT_TRUE(TomoSolver::parameterValue(&form.map, QStringLiteral("Nope"), QStringLiteral("X")).isNull());
    EXPECT_TRUE(TomoSolver::parameterValue(nullptr, QStringLiteral("StartVsize"), QStringLiteral("X")).isNull());

    QStringList names, values;
    TomoSolver::appendParameterRows(form.map, names, values);
    // Six of the seven rows: NumSamples is left out, the flagged "Hidden:" row is not. Combo boxes
    // are listed by their text, not their index.
    EXPECT_EQ(names, (QStringList{"Angle limit(deg):", "Data range:", "Hidden:", "Reuse Samples:", "Sampling method:",
                                  "Starting voxel size:"}));
    EXPECT_EQ(values, (QStringList{"60", "Top view", "3", "0", "Uniform", "5"}));
}

TEST(TomoReflection, EffectiveCoefficient_WorkedValues)
{
    EXPECT_NEAR(TomoSolver::effectiveReflectionCoefficient(1.4f), 0.493478, 1e-3);
    EXPECT_NEAR(TomoSolver::effectiveReflectionCoefficient(1.33f), 0.431068, 1e-3);
    // With equal refractive indexes on both sides of the surface nothing is reflected back, hence
    // zero.
    EXPECT_NEAR(TomoSolver::effectiveReflectionCoefficient(1.0f), 0.0, 1e-4);
}

TEST(TomoParameterElement, SaveThenRead_RestoresValuesAndEditors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    {
        // This form ends with the block, and the one read into below starts from the defaults, so
        // the restored values can come from the file alone.
        Form form;
        form.editor<QLineEdit>("StartVsize")->setText(QStringLiteral("2.5"));
        form.editor<QComboBox>("SamplingMethod")->setCurrentIndex(3);
        form.editor<QCheckBox>("ReuseSamples")->setChecked(true);
        ASSERT_TRUE(TomoSolver::validateParameters(form.map));
        AttrMap fixed;
        fixed.insert(QStringLiteral("Index.Of.Refraction"), QStringLiteral("1.4"));
        // A failed ASSERT in the helper leaves just the helper; this wrapper ends the test too,
        // before an incomplete file is read.
        ASSERT_NO_FATAL_FAILURE(tomotest::writeParameterRecord(
            path, QStringLiteral("Root"), QStringLiteral("BTOM"), AttrMap(QStringLiteral("PluginName"), QStringLiteral("NNLS")),
            [&](CPLXMLWriter* pWriter) {
                TomoSolver::saveParameterElement(pWriter, QStringLiteral("HX3.0.BTOM.Input.Parameters"), fixed, form.map);
            }));
    }
    Form form;
    CPLXMLReader reader;
    ASSERT_TRUE(reader.createXMLDocumentFormFile(path));
    reader.setRootElement();
    // The lower-case type still finds the "BTOM" elements.
    EXPECT_TRUE(TomoSolver::readParameterElement(&reader, QStringLiteral("btom"), form.map));
    EXPECT_EQ(form.map[QStringLiteral("StartVsize")].m_strValue, QStringLiteral("2.5"));
    EXPECT_EQ(form.editor<QLineEdit>("StartVsize")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(form.editor<QComboBox>("SamplingMethod")->currentIndex(), 3);
    EXPECT_TRUE(form.editor<QCheckBox>("ReuseSamples")->isChecked());
    // Another analysis type finds no data element.
    EXPECT_FALSE(TomoSolver::readParameterElement(&reader, QStringLiteral("QTOM"), form.map));
}

TEST(TomoParameterElement, Read_WrongFirstChildFailsMissingAttributeKeepsValue)
{
    QTemporaryDir dir;
    const auto readText = [&](const QByteArray& text, TomoSolver::ParameterMap& map) {
        const QString path = dir.filePath(QStringLiteral("x.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        CPLXMLReader reader;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a bool.
        EXPECT_TRUE(reader.createXMLDocumentFormFile(path));
        reader.setRootElement();
        return TomoSolver::readParameterElement(&reader, QStringLiteral("BTOM"), map);
    };
    Form form;
    EXPECT_FALSE(readText("<R><HX3.0.BTOM.Data><HX3.0.BTOM.Parameters><Other/></HX3.0.BTOM.Parameters>"
                          "</HX3.0.BTOM.Data></R>",
                          form.map));
    // An empty attribute counts like a missing one: StartVsize keeps its 5 while AngleLimit takes
    // 80.
    EXPECT_TRUE(readText("<R><HX3.0.BTOM.Data><HX3.0.BTOM.Parameters><HX3.0.BTOM.Input.Parameters "
                         "AngleLimit=\"80\" StartVsize=\"\"/></HX3.0.BTOM.Parameters></HX3.0.BTOM.Data></R>",
                         form.map));
    EXPECT_EQ(form.map[QStringLiteral("AngleLimit")].m_strValue, QStringLiteral("80"));
    EXPECT_EQ(form.map[QStringLiteral("StartVsize")].m_strValue, QStringLiteral("5"));
    // A data element without a parameters child is accepted as nothing to read, unlike a missing
    // data element, which makes the read fail.
    EXPECT_TRUE(readText("<R><HX3.0.BTOM.Data/></R>", form.map));
}

#include "TomoParametersTest.moc"
