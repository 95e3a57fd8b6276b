// Input parameters and registration matrices of the result files, written through the real
// container and read back from the file.

#include "AnalysisTestSupport.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxrecon3d/growth/XsourceGR.h"

#include <gtest/gtest.h>

using analysistest::LogEntries;

namespace {

// Fills the sixteen elements with steps of 0.5 from fStart, so each position holds a different
// value and a shifted or swapped element shows up: matrixFrom(2.0f) gives 2, 2.5, 3 and so on up
// to 9.5. Steps of 0.5 are exact in binary, so the values survive the trip through decimal text.
_SFMatrix matrixFrom(float fStart)
{
    _SFMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = fStart + 0.5f * float(i);
    return m;
}

// Sets elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix. The other twelve keep what the
// default constructor of _SFMatrix gives them; the saved text expected below needs that to be 0.
_SFMatrix identity()
{
    _SFMatrix m;
    for (int i = 0; i < 4; ++i)
        m.m[i * 5] = 1.0f;
    return m;
}

// Each test gets its own fixture object and so its own m_oLog, which supplies both the folder of
// the result file and the log entries. Within one test path() stays the same, so a second write
// replaces the file of the first.
class AnalysisParameters : public ::testing::Test {
protected:
    QString path() const { return m_oLog.folder() + QStringLiteral("/result.xml"); }

    /// A file whose root holds a first element and the data element with \a strGroup's matrices.
    void writeMatrices(const QString& strGroup, const QMap<int, _SFMatrix>& mapMatrices, const QString& strElems = "16")
    {
        AnalysisResultXMLWrapper w;
        // A failed ASSERT returns from this function only, which is also why it has to return
        // void.
        ASSERT_TRUE(w.createXMLFile(path(), QStringLiteral("1.0")));
        w.writeAtomTag(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("VersionInfo"), QStringLiteral("x"));
        w.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
        QStringList lstNames{QStringLiteral("Total.Mat.Elems"), QStringLiteral("Total.Matrices")};
        // strElems goes into the file as given, independent of the sixteen elements each matrix
        // has, so that a test can announce a count that differs from the matrix text. The matrix
        // count follows the map.
        QStringList lstValues{strElems, QString::number(mapMatrices.size())};
        w.writeOpenTag(strGroup, lstNames, lstValues);
        // The matrices land in the group opened just before. Their element is named
        // HX3.0.Analysis.Reg.Mats.Mat under either group name, which the text replacements in the
        // tests below depend on.
        w.setRegistrationMatrices(QStringLiteral("ignored"), mapMatrices);
        w.closeOpenTag(strGroup);
        w.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
        // The root has no writeOpenTag call here, yet it is closed by name like the others,
        // innermost first. The file is read back only after close().
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(w.close());
    }

    LogEntries m_oLog;
};

} // namespace

TEST_F(AnalysisParameters, SetRegistrationMatrices_KeyOrderAndMatrixText)
{
    QMap<int, _SFMatrix> mapMatrices;
    // Inserted with the larger angle first: QMap iterates by ascending key, so the file must still
    // list angle 0 before angle 90.
    mapMatrices.insert(90, matrixFrom(2.0f));
    mapMatrices.insert(0, identity());
    writeMatrices(QStringLiteral("HX3.0.Analysis.Reg.Mats"), mapMatrices);
    const QByteArray oText = analysistest::readAll(path());
    // Pins the exact text: a blank after each number, the last one included, and Matrix ahead of
    // View.Angle. indexOf gives -1 for a missing text, which the two comparisons below reject.
    const int nFirst = oText.indexOf("<HX3.0.Analysis.Reg.Mats.Mat Matrix=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 \" View.Angle=\"0\"/>");
    const int nSecond = oText.indexOf("View.Angle=\"90\"");
    EXPECT_GE(nFirst, 0);
    EXPECT_GT(nSecond, nFirst);
    EXPECT_EQ(m_oLog.count(QStringLiteral("Saving Reg. Matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "), 1), 1);
}

TEST_F(AnalysisParameters, GetRegistrationMatrices_BothGroupNamesReloadWhatWasSaved)
{
    QMap<int, _SFMatrix> mapMatrices;
    mapMatrices.insert(-90, matrixFrom(-3.0f));
    mapMatrices.insert(0, identity());
    mapMatrices.insert(90, matrixFrom(1.25f));
    for (const QString& strGroup : {QStringLiteral("HX3.0.BTOM.Reg.Mats"), QStringLiteral("HX3.0.Analysis.Reg.Mats")}) {
        writeMatrices(strGroup, mapMatrices);
        AnalysisResultXMLWrapper r;
        ASSERT_TRUE(r.loadXMLFile(path()));
        QMap<int, _SFMatrix> mapRead;
        // An entry from before the call must be gone afterwards; if the reader only added to the
        // map, key 45 would break the comparison of the keys.
        mapRead.insert(45, identity());
        ASSERT_TRUE(r.getRegistrationMatrices(QStringLiteral("HX3.0.BTOM.Data"), &mapRead)) << strGroup.toStdString();
        ASSERT_EQ(mapRead.keys(), mapMatrices.keys());
        for (int nKey : mapMatrices.keys())
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(mapRead[nKey].m[i], mapMatrices[nKey].m[i]) << nKey << " " << i;
        // The same file asked for another data element has to report failure, although it holds
        // matrices.
        QMap<int, _SFMatrix> mapOther;
        EXPECT_FALSE(r.getRegistrationMatrices(QStringLiteral("HX3.0.QTOM.Data"), &mapOther));
    }
}

TEST_F(AnalysisParameters, GetRegistrationMatrices_AnglesCountsAndStrangeChildren)
{
    QMap<int, _SFMatrix> mapOne;
    mapOne.insert(0, matrixFrom(1.0f));
    // An empty from leaves the written file unedited, and key -1 stands for a refused read. Angles
    // are cut towards zero, so 89.9 becomes 89 and -0.5 becomes 0. 9e+51 and -3e9 lie outside the
    // range of int and must be refused rather than converted. An announced count of 40 still fills
    // just the sixteen elements there are.
    const struct {
        const char* name;
        QString from;
        QString to;
        QString elems;
        bool result;
        int key;
        int elements; ///< elements read; the rest 0
    } cases[] = {
        {"fraction cut", QStringLiteral("View.Angle=\"0\""), QStringLiteral("View.Angle=\"89.9\""), "16", true, 89, 16},
        {"negative fraction", QStringLiteral("View.Angle=\"0\""), QStringLiteral("View.Angle=\"-0.5\""), "16", true, 0, 16},
        {"fewer elements", QString(), QString(), "4", true, 0, 4},
        {"more than 16", QString(), QString(), "40", true, 0, 16},
        {"short matrix text", QStringLiteral("Matrix=\"1 1.5 "), QStringLiteral("Matrix=\""), "16", true, 0, 14},
        {"foreign child", QStringLiteral("<HX3.0.Analysis.Reg.Mats.Mat "), QStringLiteral("<Other "), "16", false, -1, 0},
        {"angle past every int", QStringLiteral("View.Angle=\"0\""), QStringLiteral("View.Angle=\"9e+51\""), "16", false, -1, 0},
        {"angle below every int", QStringLiteral("View.Angle=\"0\""), QStringLiteral("View.Angle=\"-3e9\""), "16", false, -1, 0},
        {"angle no number", QStringLiteral("View.Angle=\"0\""), QStringLiteral("View.Angle=\"nan\""), "16", false, -1, 0},
    };
    for (const auto& c : cases) {
        writeMatrices(QStringLiteral("HX3.0.BTOM.Reg.Mats"), mapOne, c.elems);
        if (!c.from.isEmpty()) {
            QByteArray oText = analysistest::readAll(path());
            // Makes sure the edit hits something: if the writer's format changed, replace() would
            // do nothing and the case would run on an unedited file.
            ASSERT_TRUE(oText.contains(c.from.toUtf8())) << c.name;
            oText.replace(c.from.toUtf8(), c.to.toUtf8());
            ASSERT_TRUE(analysistest::writeAll(path(), oText));
        }
        AnalysisResultXMLWrapper r;
        ASSERT_TRUE(r.loadXMLFile(path()));
        QMap<int, _SFMatrix> mapRead;
        EXPECT_EQ(r.getRegistrationMatrices(QStringLiteral("HX3.0.BTOM.Data"), &mapRead), c.result) << c.name;
        // A refused first child leaves the map empty, so there is no matrix to compare.
        if (c.key < 0) {
            EXPECT_TRUE(mapRead.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(mapRead.keys(), QList<int>{c.key}) << c.name;
        const _SFMatrix& m = mapRead[c.key];
        // The short text case removes "1 1.5 " from the front, so the remaining fourteen numbers
        // move up by two places: element 0 reads 2, element 13 reads 8.5, and elements 14 and 15
        // stay 0.
        const int nShift = QString::fromLatin1(c.name) == QStringLiteral("short matrix text") ? 2 : 0;
        for (int i = 0; i < 16; ++i) {
            // With an announced count of 4 the elements are 1, 1.5, 2 and 2.5, followed by twelve
            // zeros.
            const float fExpected = i < c.elements ? 1.0f + 0.5f * float(i + nShift) : 0.0f;
            EXPECT_FLOAT_EQ(m.m[i], fExpected) << c.name << " " << i;
        }
    }
}

// A group whose second child is of another kind, or names no view, is refused there: the matrix
// read before it stays in the map, nothing after it is read.
TEST_F(AnalysisParameters, GetRegistrationMatrices_RefusedAtALaterChild_MatricesReadBeforeStay)
{
    QMap<int, _SFMatrix> mapThree;
    // The start value 2 makes the matrix of angle 90 recognisable by its text, so the edits below
    // can hit the middle child alone.
    mapThree.insert(0, matrixFrom(1.0f));
    mapThree.insert(90, matrixFrom(2.0f));
    mapThree.insert(180, matrixFrom(3.0f));
    const struct {
        const char* name;
        QByteArray from;
        QByteArray to;
    } cases[] = {
        {"foreign child", "<HX3.0.Analysis.Reg.Mats.Mat Matrix=\"2 ", "<Other Matrix=\"2 "},
        {"angle no number", "View.Angle=\"90\"", "View.Angle=\"nan\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeMatrices(QStringLiteral("HX3.0.BTOM.Reg.Mats"), mapThree);
        QByteArray oText = analysistest::readAll(path());
        // Exactly one match is required, since replace() changes each occurrence and a hit on the
        // first child would leave nothing to be read.
        ASSERT_EQ(oText.count(c.from), 1) << oText.toStdString();
        oText.replace(c.from, c.to);
        ASSERT_TRUE(analysistest::writeAll(path(), oText));
        AnalysisResultXMLWrapper r;
        ASSERT_TRUE(r.loadXMLFile(path()));
        QMap<int, _SFMatrix> mapRead;
        mapRead.insert(45, identity());
        EXPECT_FALSE(r.getRegistrationMatrices(QStringLiteral("HX3.0.BTOM.Data"), &mapRead));
        // Key 45 is gone even though the read fails, and 180 is missing although its element is
        // intact.
        ASSERT_EQ(mapRead.keys(), QList<int>{0});
        EXPECT_FLOAT_EQ(mapRead[0].m[0], 1.0f);
        // The last element, 8.5, shows that the matrix was read to its end and not just started.
        EXPECT_FLOAT_EQ(mapRead[0].m[15], 1.0f + 0.5f * 15.0f);
    }
}

// Writes the XML by hand instead of through the container, to control the order of the children
// and leave out attributes. The same attributes are read into two structures, ParamsTabData and
// GAParamsTabData.
TEST_F(AnalysisParameters, GetAnalysisParams_InputElementOnlyAsFirstChild)
{
    auto write = [&](const QString& strAttributes, bool bInputFirst) {
        // The parameters element is in lower case here and in mixed case in the source growth
        // test; the reader has to find both.
        QByteArray oText = "<?xml version=\"1.0\"?>\n<HX3.0.Analysis.Data>\n <HX3.0.BTOM.Data>\n  <hx3.0.btom.parameters>\n";
        if (!bInputFirst)
            oText += "   <Other/>\n";
        oText += "   <HX3.0.BTOM.Input.Parameters " + strAttributes.toUtf8() + "/>\n";
        oText += "  </hx3.0.btom.parameters>\n </HX3.0.BTOM.Data>\n</HX3.0.Analysis.Data>\n";
        ASSERT_TRUE(analysistest::writeAll(path(), oText));
    };
    write(QStringLiteral("Index.Of.Refraction=\"1.4\" Median.Filter.Size=\"3\" Data.Type=\"2\" Number.Samples=\"300\" "
                         "Voxel.Decimation.Threthold=\"7\" Relative.Error=\"0.01\" Angle.Limit=\"57.5\" Weighting=\"1\" "
                         "Is.Uniform.Samples=\"0\" Fit.Log=\"2\" Panalty=\"1\""),
          true);
    AnalysisResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(path()));
    ParamsTabData oParams;
    ASSERT_TRUE(r.getAnalysisParamsData(QStringLiteral("BTOM"), &oParams));
    EXPECT_FLOAT_EQ(oParams.m_fIndexOfRefraction, 1.4f);
    EXPECT_TRUE(oParams.m_bMedianFilter);
    EXPECT_EQ(oParams.m_nDataType, 2);
    GAParamsTabData oGA;
    ASSERT_TRUE(r.getAnalysisParamsTabData(QStringLiteral("BTOM"), &oGA));
    EXPECT_EQ(oGA.m_nNumberSamples, 300);
    EXPECT_EQ(oGA.m_nVoxelDecimationThreshold, 7);
    EXPECT_DOUBLE_EQ(oGA.m_dRelativeError, 0.01);
    EXPECT_DOUBLE_EQ(oGA.m_dAngleLimit, 57.5);
    // The index passes through float before it is widened: double(1.4f) is about 1.39999998, and a
    // comparison with the double 1.4 would fail.
    EXPECT_DOUBLE_EQ(oGA.m_dIndexOfRefraction, double(1.4f));
    EXPECT_TRUE(oGA.m_bWeighting);
    EXPECT_FALSE(oGA.m_bUniformSamples);
    // Fit.Log is 2 in the file, so the flag means not zero rather than equal to 1.
    EXPECT_TRUE(oGA.m_bFitLog);
    EXPECT_TRUE(oGA.m_bPenalty);
    EXPECT_TRUE(oGA.m_bMedianFilter);
    EXPECT_FALSE(r.getAnalysisParamsData(QStringLiteral("QTOM"), &oParams));

    // Median size 0 clears the flag; missing attributes read 0.
    write(QStringLiteral("Median.Filter.Size=\"0\""), true);
    AnalysisResultXMLWrapper r2;
    ASSERT_TRUE(r2.loadXMLFile(path()));
    // oParams still holds true and 2 from the first file, so the checks below show that a missing
    // attribute overwrites the old value with 0 instead of keeping it.
    ASSERT_TRUE(r2.getAnalysisParamsData(QStringLiteral("BTOM"), &oParams));
    EXPECT_FALSE(oParams.m_bMedianFilter);
    EXPECT_EQ(oParams.m_nDataType, 0);

    // The input element must be the first child: otherwise nothing changes.
    write(QStringLiteral("Data.Type=\"5\""), false);
    AnalysisResultXMLWrapper r3;
    ASSERT_TRUE(r3.loadXMLFile(path()));
    // A new object, whose data type starts at 1: neither the 5 in the file nor a 0 for a missing
    // value may reach it.
    ParamsTabData oUntouched;
    EXPECT_FALSE(r3.getAnalysisParamsData(QStringLiteral("BTOM"), &oUntouched));
    EXPECT_EQ(oUntouched.m_nDataType, 1);
}

// Carries the sampling flag all the way from the file text through GAParamsTabData into XsourceGR,
// and tells the two ways of choosing apart by the vertex indices of the merged samples.
TEST_F(AnalysisParameters, GAParameters_ReadFromTheFileSteerTheSourceGrowth)
{
    // Ten surface vertices with photon densities 10, 9, …, 1; a source of three samples absorbs a
    // neighbour and its samples are chosen again, uniformly or by density as the file says.
    IA3D::mesh surface;
    for (int v = 0; v < 10; ++v) {
        surface.points.push_back(IA3D::mesh::_Point(v, 0, 0));
        surface.point_normals.push_back(IA3D::mesh::_Vector(0, 0, -1));
    }
    surface.calculate_bounding_box();
    std::vector<float> density(10);
    for (int v = 0; v < 10; ++v)
        density[std::size_t(v)] = float(10 - v);
    // One row of densities, matching the single entry in the samples list below. It points into
    // the vector, which must not be resized while the growth uses it.
    float* rows[1] = {density.data()};
    // Uniform choice spreads over the surface in steps of four vertices, while choice by density
    // stays near the low indices, where the densities are highest.
    struct Case {
        const char* uniform;
        std::vector<uint64_t> chosen;
    } cases[] = {{"1", {0, 4, 8}}, {"0", {0, 2, 4}}};
    for (const Case& c : cases) {
        const QByteArray oText = QByteArray("<?xml version=\"1.0\"?>\n<HX3.0.Analysis.Data>\n <HX3.0.BTOM.Data>\n"
                                            "  <HX3.0.BTOM.Parameters>\n   <HX3.0.BTOM.Input.Parameters "
                                            "Relative.Error=\"0.95\" Is.Uniform.Samples=\"") +
                                 c.uniform +
                                 "\"/>\n  </HX3.0.BTOM.Parameters>\n </HX3.0.BTOM.Data>\n</HX3.0.Analysis.Data>\n";
        ASSERT_TRUE(analysistest::writeAll(path(), oText));
        AnalysisResultXMLWrapper r;
        ASSERT_TRUE(r.loadXMLFile(path()));
        GAParamsTabData oGA;
        ASSERT_TRUE(r.getAnalysisParamsTabData(QStringLiteral("BTOM"), &oGA));
        EXPECT_DOUBLE_EQ(oGA.m_dRelativeError, 0.95);

        SampledVerts s;
        s.value = 1.0;
        QList<QHash<int, QList<SampledVerts>>> samples{QHash<int, QList<SampledVerts>>()};
        // Source 1 has three samples and its neighbour one; the merged source keeps three, not
        // four.
        samples[0].insert(1, {s, s, s});
        samples[0].insert(2, {s});
        QHash<int, QHash<uint64_t, bool>> sets;
        // Vertices 0 to 5 belong to source 1 and 6 to 9 to source 2. The uniform result contains
        // vertex 8, which source 1 can reach only by taking over the neighbour's set.
        for (uint64_t v = 0; v < 10; ++v)
            sets[v < 6 ? 1 : 2].insert(v, true);
        QList<_Xsource> sources;
        sources.append(_Xsource());
        sources[0].id = 1;
        Recon3DInfo info;
        XsourceGR growth(sources, info, surface, nullptr, rows, &samples, &sets);
        // The growth keeps the pointer, as the next check shows, so oGA has to live as long as the
        // growth uses it.
        growth.setGAParam(&oGA);
        EXPECT_EQ(growth.gaParams(), &oGA);
        growth.mergeSamples(1, 2, true);
        // The merge changes the hash passed in by pointer, so the result is read from there.
        // value() gives an empty list for a missing key, which the size check catches before the
        // loop indexes into it.
        const QList<SampledVerts> merged = samples[0].value(1);
        ASSERT_EQ(merged.size(), 3) << c.uniform;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(merged[k].index, c.chosen[std::size_t(k)]) << c.uniform << " " << k;
    }
}
