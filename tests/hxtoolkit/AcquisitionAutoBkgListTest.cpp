// The auto-background list file (read and written through real files) and the binning and
// dark-background rules of acquisition software.

#include "AcquisitionTestSupport.h"

#include "hxtoolkit/acquisition/HXAutoBkgList.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using datalibrarytest::LogCapture;

namespace {

// GoogleTest constructs a new fixture for each test, so m_root is new each time and names built by
// path() never point at a list written by another test.
class AcquisitionAutoBkgList : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_root.path() + "/" + name; }

    // Flattens each record to one string, so a whole list compares in a single EXPECT_EQ and a
    // failure prints readable rows. The fourth and sixth fields of a line are not part of the
    // result, so the tests say nothing about them.
    static QStringList fieldsOf(const QList<SAutoBkgListInfo>& list)
    {
        QStringList out;
        for (const SAutoBkgListInfo& e : list)
            out << e.strField1 + "|" + e.strField2 + "|" + e.strField3 + "|" + e.strField5;
        return out;
    }

    hxtoolkittest::TemporaryRoot m_root;
};

TEST_F(AcquisitionAutoBkgList, Read_Lines_OnlySixFieldLinesWithNumbersKept)
{
    // All cases go into one file, in this order. The valid last row follows the rejected ones, so
    // a bad line has to be skipped without ending the read.
    struct Case {
        const char* line;
        const char* kept; ///< fields 1, 2, 3 and 5 joined by "|", or null when the line is skipped
    };
    const Case cases[] = {
        {"4,B,60,x,ABC20240305090702,1", "4|B|60|ABC20240305090702"},
        {"4,,60,,ABC1,", "4||60|ABC1"},           // empty second, fourth and sixth fields count
        {"4,B,sixty,x,ABC1,1", nullptr},          // third field not a number
        {"4,B,60,x,,1", nullptr},                 // empty fifth field
        {"4,B,60,x,ABC1", nullptr},               // five fields
        {"4,B,60,x,ABC1,1,extra", nullptr},       // seven fields
        {"four,B,60,x,ABC1,1", nullptr},          // first field not a number
        {"#Auto background list", nullptr},
        {"", nullptr},
        {"-2,B,0,x,ABC2,1", "-2|B|0|ABC2"},
    };
    QByteArray text;
    // The list passed in already holds one entry, and it must still come first afterwards: reading
    // appends and does not clear.
    QStringList expected{"existing|entry|0|kept"};
    for (const Case& c : cases) {
        text += QByteArray(c.line) + "\n";
        if (c.kept)
            expected << c.kept;
    }
    hxtest::writeFile(path("AutoBkgList.txt"), text);
    QList<SAutoBkgListInfo> list{SAutoBkgListInfo{"existing", "entry", "0", "kept"}};
    LogCapture log;
    ASSERT_EQ(readInfoFromAutoBkgList(path("AutoBkgList.txt"), list), HXS_NO_PROBLEM);
    EXPECT_EQ(fieldsOf(list), expected);
    // Skipping is silent. Headers and malformed lines must not fill the log, unlike a file that
    // can't be opened.
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(AcquisitionAutoBkgList, Read_MissingFile_StatusAndErrorLogged)
{
    QList<SAutoBkgListInfo> list;
    LogCapture log;
    EXPECT_EQ(readInfoFromAutoBkgList(path("missing.txt"), list), HXS_READ_FAILED);
    EXPECT_TRUE(list.isEmpty());
    // The leading line break is part of the logged text, so the lookup has to include it.
    EXPECT_EQ(log.typeOf("\n Error opening Auto background configuration file."), 3);
}

TEST_F(AcquisitionAutoBkgList, Save_Rows_WrittenAndReadBack)
{
    _tagAutoBkgListFileParam data;
    // The title is given without "#" and the saver adds it, while the four headers are written
    // just as they are given and so bring their own.
    data.strTitle = "Auto Background List";
    data.strHeader1 = "#FOV";
    data.strHeader2 = "#Binning";
    data.strHeader3 = "#Exposure";
    data.strHeader4 = "#Click";
    data.lstColumn1 = QStringList{"4", "8", "16"};
    data.lstColumn2 = QStringList{"B", "C", "D"};
    data.lstColumn3 = QStringList{"60", "120", "300"};
    data.lstColumn4 = QStringList{"x", "y", "z"};
    data.lstColumn5 = QStringList{"ABC20240305090702", "ABC20240305091000", "ABC20240305092000"};
    // Columns may be longer than nRows. With nRows at 2, the third value of each column and
    // "unused" must not reach the file.
    data.lstColumn6 = QStringList{"1", "2", "3", "unused"};
    data.nRows = 2;
    ASSERT_EQ(saveInfoToAutoBkgList(&data, ",", path("AutoBkgList.txt")), HXS_NO_PROBLEM);
    // The "#Binning Key" line comes from the saver and not from data. Each row takes one value per
    // column at the same index, so row 0 becomes "4,B,60,x,ABC20240305090702,1".
    EXPECT_EQ(hxtest::readFile(path("AutoBkgList.txt")),
              QByteArray("#Auto Background List\n#Binning Key\n#FOV\n#Binning\n#Exposure\n#Click\n"
                         "4,B,60,x,ABC20240305090702,1\n8,C,120,y,ABC20240305091000,2\n"));
    // Masks out a single permission bit: other users must not be able to write the saved list,
    // whatever the remaining bits are.
    EXPECT_EQ(QFileInfo(path("AutoBkgList.txt")).permissions() & QFile::WriteOther, 0);

    QList<SAutoBkgListInfo> list;
    // The six header lines don't split into six fields, so the reader drops them and only the two
    // data rows come back.
    ASSERT_EQ(readInfoFromAutoBkgList(path("AutoBkgList.txt"), list), HXS_NO_PROBLEM);
    EXPECT_EQ(fieldsOf(list), (QStringList{"4|B|60|ABC20240305090702", "8|C|120|ABC20240305091000"}));
}

TEST_F(AcquisitionAutoBkgList, Save_BadInput_StatusAndOldFileKept)
{
    const QByteArray old = "#old list\n4,B,60,x,ABC1,1\n";
    hxtest::writeFile(path("AutoBkgList.txt"), old);
    _tagAutoBkgListFileParam data;
    data.lstColumn1 = data.lstColumn2 = data.lstColumn3 = data.lstColumn4 = data.lstColumn5 = QStringList{"1", "2"};
    // Only the sixth column is short. Two rows therefore fail on that column alone, while one row
    // passes the length check and gets as far as opening the target.
    data.lstColumn6 = QStringList{"1"};
    struct Case {
        const char* what;
        int rows;
        QString target;
        ESTATUS status;
    };
    const Case cases[] = {
        {"a column shorter than the row count", 2, path("AutoBkgList.txt"), HXS_INVALID_ARGUMENT},
        {"a negative row count", -1, path("AutoBkgList.txt"), HXS_INVALID_ARGUMENT},
        {"a folder in the way", 1, m_root.path(), HXS_OPEN_FAILED},
    };
    for (const Case& c : cases) {
        data.nRows = c.rows;
        EXPECT_EQ(saveInfoToAutoBkgList(&data, ",", c.target), c.status) << c.what;
        // Checked after every attempt, since arguments must be validated before the target is
        // opened for writing. Truncating first would lose the old list even though an error is
        // returned.
        EXPECT_EQ(hxtest::readFile(path("AutoBkgList.txt")), old) << c.what;
    }
    EXPECT_EQ(saveInfoToAutoBkgList(nullptr, ",", path("AutoBkgList.txt")), HXS_INVALID_POINTER);
    EXPECT_EQ(hxtest::readFile(path("AutoBkgList.txt")), old);
}

TEST(AcquisitionRules, GetBinFromFOV_FieldsChoicesAndCameras_Binning)
{
    // Each row holds the expected binning for an ordinary camera and for a spectral one. Letter
    // case doesn't matter in either the field of view or the choice. Zero means no binning is
    // defined, as for "A", for an empty field and for "E" with "fine".
    struct Case {
        const char* fov;
        const char* choice;
        int other;
        int spectral;
    };
    const Case cases[] = {
        {"B", "fine", 1, 2},   {"b", "Medium", 2, 4}, {"B", "coarse", 2, 4}, {"C", "coarse", 2, 4},
        {"c", "Medium", 1, 4}, {"C", "fine", 1, 2},   {"D", "FINE", 0, 0},   {"D", "medium", 1, 2},
        {"E", "fine", 0, 0},   {"e", "medium", 1, 1}, {"E", "coarse", 1, 2}, {"A", "fine", 0, 0},
        {"", "medium", 0, 0},
    };
    CPLSection other(PLConstants::CAMERAINFO_SECTION_KEY, "cam");
    other.addKeyValue("Camera System Info", "Kaltra Brio");
    CPLSection spectral(PLConstants::CAMERAINFO_SECTION_KEY, "cam");
    spectral.addKeyValue("Camera System Info", "Kaltra SPECTRAL CT");
    // This section lacks the "Camera System Info" key. It must give the same results as the
    // ordinary camera, so a missing name never selects the spectral column.
    CPLSection unnamed(PLConstants::CAMERAINFO_SECTION_KEY, "cam");
    for (const Case& c : cases) {
        EXPECT_EQ(HXA_GetBinFromFOV(&other, c.fov, c.choice), c.other) << c.fov << " " << c.choice;
        EXPECT_EQ(HXA_GetBinFromFOV(&spectral, c.fov, c.choice), c.spectral) << c.fov << " " << c.choice;
        EXPECT_EQ(HXA_GetBinFromFOV(&unnamed, c.fov, c.choice), c.other) << c.fov << " " << c.choice;
    }
    // A null section is not treated like an unnamed camera: "B" with "fine" gives 2 here, the
    // spectral value, where the unnamed section gives 1.
    EXPECT_EQ(HXA_GetBinFromFOV(nullptr, "B", "fine"), 2);
}

TEST(AcquisitionRules, CheckIfDarkBkgNeeded_Values_AtLeastThreshold)
{
    // The products noted beside the rows are (a/b) squared times t: 4, 1 and 0.0001 give 16 *
    // 0.0001 = 0.0016, and 1, 2 and 0.002 give 0.25 * 0.002 = 0.0005. The two rows around 0.00074
    // pin the limit closely, so changing the precision of the comparison can flip them.
    struct Case {
        int a;
        int b;
        float t;
        bool needed;
    };
    const Case cases[] = {
        {4, 1, 0.0001f, true},  // 0.0016
        {1, 1, 0.0007f, false}, // 0.0007
        {1, 1, 0.00074f, false}, // single-precision 0.00074 lies just below the threshold
        {1, 1, 0.0007401f, true},
        {1, 2, 0.002f, false},  // 0.0005
        {2, 1, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HXA_CheckIfDarkBkgNeeded(c.a, c.b, c.t), c.needed) << c.a << "/" << c.b << " " << c.t;
}

} // namespace
