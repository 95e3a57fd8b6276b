// The parameter record's validation and the solver widget base's own operations.

#include "hxrecon3d/solver/ReconstructionBase.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace {

// Real Qt widgets are handed to ReconGUIParameter, whose validate() reads the widget, stores its
// content as text and reports whether it is acceptable; for line edits a rejected entry also turns
// the background to the colour below. The solver base is exercised through this minimal subclass,
// which overrides just init(). Its point selection by view angle runs on a small octahedron whose
// point order the checks rely on.
class PlainSolverWidget : public ReconstructionBase {
public:
    void init() override {}
};

const QColor kInvalid(255, 140, 140);

// A palette keeps separate colours for active, inactive and disabled widgets, so a mark set for
// one group would vanish when the window loses focus. All three must match, and one unmarked group
// already makes the result false.
bool painted(QWidget& w)
{
    return w.palette().brush(QPalette::Active, w.backgroundRole()).color() == kInvalid &&
           w.palette().brush(QPalette::Inactive, w.backgroundRole()).color() == kInvalid &&
           w.palette().brush(QPalette::Disabled, w.backgroundRole()).color() == kInvalid;
}

// A closed octahedron of radius r around the origin, outward point normals stored negated
// (pointing inwards), as the mesh type keeps them.
IA3D::mesh octahedron(double r)
{
    IA3D::mesh m;
    const IA3D::mesh::_Point pts[6] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    // Points are added in order, and the tests refer to them by index: 0 to 3 are the equator, 4
    // is the apex at +z and 5 the apex at −z.
    for (const auto& p : pts)
        m.add_point(p);
    // Corners run counter-clockwise as seen from outside. For the first triangle the cross product
    // of its edges points along (1, 1, 1), away from the origin; reversing an order would flip
    // that face.
    const int tri[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& t : tri)
        m.add_triangle(IA3D::mesh::_Triangle(t[0], t[1], t[2]));
    m.calculate_normals();
    m.calculate_point_normals();
    m.calculate_bounding_box();
    return m;
}

} // namespace

TEST(ReconGUIParameter, Validate_LineEditRangeAndNumberTable)
{
    // The table covers values inside and outside the bounds, text that is no number, and a range
    // text holding a single number. In the last row the value type is text, so the range does not
    // apply.
    struct Case {
        const char* text;
        int type;
        const char* range;
        bool valid;
    } cases[] = {
        {"5", ReconGUIParameter::IntegerValue, "[1, 10]", true},
        {"11", ReconGUIParameter::IntegerValue, "[1, 10]", false},
        {"x", ReconGUIParameter::IntegerValue, "[1, 10]", false},
        {"0.5", ReconGUIParameter::RealValue, "[0.1,1.0]", true},
        {"1.5", ReconGUIParameter::RealValue, "[0.1,1.0]", false},
        // Texts the number reader takes that are no value in any range.
        {"nan", ReconGUIParameter::RealValue, "[0.1,1.0]", false},
        {"NaN", ReconGUIParameter::RealValue, "[0,10000]", false},
        {"inf", ReconGUIParameter::RealValue, "[0,10000]", false},
        {"-inf", ReconGUIParameter::RealValue, "[-1,1]", false},
        {"3", ReconGUIParameter::IntegerValue, "[3]", true},
        {"anything", ReconGUIParameter::TextValue, "[1, 10]", true},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        ReconGUIParameter p;
        p.m_nValueType = c.type;
        p.m_nWidgetKind = ReconGUIParameter::LineEdit;
        p.m_strRange = c.range;
        // The parameter just points at the widget. The widget is declared first and therefore
        // outlives it.
        p.m_pWidget = &edit;
        edit.setText(c.text);
        EXPECT_EQ(p.validate(), c.valid) << c.text;
        // The text is stored even when it is rejected: after "11" fails against [1, 10], the value
        // still reads "11".
        EXPECT_EQ(p.m_strValue, QString(c.text));
        EXPECT_EQ(painted(edit), !c.valid) << c.text;
    }
    // A corrected entry clears the mark.
    QLineEdit edit;
    // Type and widget kind stay at their defaults here, and those already treat the entry as a
    // number in a line edit.
    ReconGUIParameter p;
    p.m_strRange = "[1, 10]";
    p.m_pWidget = &edit;
    edit.setText("11");
    // The failing call has to come first, since it sets the mark that the next valid call must
    // remove.
    EXPECT_FALSE(p.validate());
    edit.setText("5");
    EXPECT_TRUE(p.validate());
    EXPECT_FALSE(painted(edit));
}

TEST(ReconGUIParameter, Validate_ComboCheckAndNoWidget)
{
    ReconGUIParameter none;
    EXPECT_FALSE(none.validate());

    QComboBox combo;
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);
    ReconGUIParameter c;
    c.m_nWidgetKind = ReconGUIParameter::ComboBox;
    // Index 2 lies outside this range and still validates: combo boxes are not checked against it.
    c.m_strRange = "[0, 1]";
    c.m_pWidget = &combo;
    EXPECT_TRUE(c.validate());
    // What is stored is the index of the chosen item, not its text "c".
    EXPECT_EQ(c.m_strValue, "2");

    QCheckBox box;
    box.setChecked(true);
    ReconGUIParameter b;
    b.m_nWidgetKind = ReconGUIParameter::CheckBox;
    b.m_pWidget = &box;
    EXPECT_TRUE(b.validate());
    EXPECT_EQ(b.m_strValue, "1");
    box.setChecked(false);
    // An unchecked box is a valid entry with the value "0", not a missing one.
    EXPECT_TRUE(b.validate());
    EXPECT_EQ(b.m_strValue, "0");
}

TEST(ReconstructionBase, Construction_DefaultsAndTrivialOperations)
{
    PlainSolverWidget w;
    EXPECT_EQ(w.m_pReconInfo, nullptr);
    EXPECT_EQ(w.m_oSelectedSeqInfo.m_iUnit, 1);
    EXPECT_FLOAT_EQ(w.m_oSelectedSeqInfo.m_fReserved, 70.0f);
    EXPECT_EQ(w.m_fChi2, 0.0f);
    EXPECT_FLOAT_EQ(w.m_fDampReduction, 100.0f);
    EXPECT_TRUE(w.m_strMethodName.isEmpty());
    ASSERT_NE(w.m_pWorkingList, nullptr);
    EXPECT_TRUE(w.m_bWorkingFlag);
    EXPECT_TRUE(w.setupGUIParamsters());
    std::vector<std::vector<float>> pd;
    // The base versions do no work and report success, even for an empty data set and a null
    // pointer.
    EXPECT_EQ(w.reconstruct(pd, nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(w.reconstruct(pd, pd, nullptr), HXS_NO_PROBLEM);
    EXPECT_TRUE(w.readAnalysisParamsFromXML(nullptr, "x"));
    w.setMappingImageType(HXS_UNIT_EFFICIENCY);
    // The setter writes into the sequence record, replacing the default unit 1.
    EXPECT_EQ(w.m_oSelectedSeqInfo.m_iUnit, 3);
}

TEST(ReconstructionBase, AngleLimitSelection_MarksVisiblePointsWithinLimit)
{
    PlainSolverWidget w;
    w.m_oIAMesh = octahedron(10.0);
    w.m_oSelectedSeqInfo.m_fShelfDistance = 1000.0f;
    // The octahedron is 20 across, so a field of 40 takes it in completely.
    w.m_oSelectedSeqInfo.m_fFieldOfView = 40.0f;
    // Starting from 7, a value the selection does not write, shows that a call resets each mark,
    // even when it gets no angles at all.
    std::vector<char> marks(w.m_oIAMesh.points.size(), 7);

    std::vector<double> none;
    w.generateVerticeIndexByAnglelimitsofSimulation(none, marks, 90.0);
    for (const char m : marks)
        EXPECT_EQ(m, 0);

    // Top view, limit 90: every point the view sees is marked; the bottom apex is hidden.
    std::vector<double> top{0.0};
    // Angle 0 looks down from the +z side, so point 4 at (0, 0, 10) faces the view while the body
    // covers point 5.
    w.generateVerticeIndexByAnglelimitsofSimulation(top, marks, 90.0);
    EXPECT_EQ(marks[4], 1);
    EXPECT_EQ(marks[5], 0);

    // A tight limit keeps only the apex facing the camera (its normal along the view axis);
    // the equator points, seen at about 55° from their normals, drop out.
    w.generateVerticeIndexByAnglelimitsofSimulation(top, marks, 20.0);
    EXPECT_EQ(marks[4], 1);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(marks[v], 0) << v;
    EXPECT_EQ(marks[5], 0);
}
