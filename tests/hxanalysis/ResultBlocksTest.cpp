// The result blocks the palettes share: each written into a real result file, read back through
// the container, and refused with the block's status hint when the file's text does not fit.

#include "AnalysisTestSupport.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/HexText.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <limits>
#include <vector>

using analysistest::LogEntries;

namespace {

// Checks the hexadecimal text coding of numbers and, built on it, the mesh, volume, source, mask,
// well plate and version blocks of a result file. A block test saves a record through one wrapper,
// may alter the closed file as plain text, then loads it into a new wrapper and lets the palette
// fill another record. All steps of a test share one path, so the order write, patch, load matters
// and each write replaces the file before it. Refused input must leave the target as it was, which
// is why many targets are filled beforehand.
const float kVertices[] = {0.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, -2.0f, 0.25f};
const unsigned int kTriangle[] = {0, 1, 2};

/// A palette of type BTOM with a result file in a temporary folder.
class ResultBlocks : public ::testing::Test {
protected:
    // The body runs after all members are built, so m_strType already holds its text here although
    // the palette is declared after it.
    ResultBlocks() { m_oPalette.m_strAnalysisType = m_strType; }

    QString path() const { return m_oLog.folder() + QStringLiteral("/BTOM_1.xml"); }

    /// Writes a file whose root holds what \a write writes.
    void writeFile(const std::function<void(CPLResultXMLWrapper&)>& write)
    {
        // An ASSERT that fails in this helper leaves only the helper. The calling test records the
        // failure but carries on with its next statement.
        CPLResultXMLWrapper oWriter;
        ASSERT_TRUE(oWriter.createXMLFile(path(), QStringLiteral("1.0")));
        write(oWriter);
        // The helper never opens this element itself; createXMLFile has left it open as the root,
        // so it has to be closed before the file is.
        oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(oWriter.close());
    }
    /// Writes the analysis data element around what \a write writes.
    void writeDataFile(const std::function<void(CPLResultXMLWrapper&)>& write)
    {
        // The block methods that take a type are tested inside this element, while the mesh and
        // mask tests write directly under the root through writeFile.
        writeFile([&](CPLResultXMLWrapper& w) {
            w.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
            write(w);
            w.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
        });
    }
    void load(CPLResultXMLWrapper& oReader) { ASSERT_TRUE(oReader.loadXMLFile(path())); }
    /// Replaces \a strFrom by \a strTo in the written file.
    void patch(const QString& strFrom, const QString& strTo)
    {
        QString strText = QString::fromUtf8(analysistest::readAll(path()));
        // A pattern that no longer occurs would leave the file intact, and a test of damaged text
        // would then run on good text. The replacement below changes every occurrence, so a
        // pattern has to be specific enough to hit just the intended place.
        ASSERT_TRUE(strText.contains(strFrom)) << strFrom.toStdString();
        strText.replace(strFrom, strTo);
        ASSERT_TRUE(analysistest::writeAll(path(), strText.toUtf8()));
    }

    // Declared first, so it is built before the palette and destroyed after it. The folder and the
    // log capture therefore cover the palette's whole life.
    LogEntries m_oLog;
    // Has to agree with the element name spelled out in writeDataFile, since the tests pass this
    // value to the block methods as the type.
    QString m_strType = QStringLiteral("BTOM");
    CHXSBasePalette m_oPalette{nullptr, "", false, Qt::WindowFlags()};
};

} // namespace

TEST(HexText, Encode_Values_LittleEndianUpperCase)
{
    const float afValues[] = {1.0f, -2.0f};
    // 1.0f has the bits 3F800000; written lowest byte first that is 00 00 80 3F. -2.0f has
    // C0000000 and becomes 000000C0.
    EXPECT_EQ(HXHexText::encode(afValues, 2), QByteArray("0000803F000000C0"));
    const unsigned int anValues[] = {1u, 0xA1B2C3D4u};
    EXPECT_EQ(HXHexText::encode(anValues, 2), QByteArray("01000000D4C3B2A1"));

    std::vector<float> vecFloats;
    // Reading accepts both cases, even mixed within one text, although writing gives upper case
    // only.
    ASSERT_TRUE(HXHexText::decode(QStringLiteral("0000803f000000C0"), 2, vecFloats));
    EXPECT_EQ(vecFloats, (std::vector<float>{1.0f, -2.0f}));
    std::vector<unsigned int> vecInts;
    ASSERT_TRUE(HXHexText::decode(QStringLiteral("d4c3b2a1"), 1, vecInts));
    EXPECT_EQ(vecInts.front(), 0xA1B2C3D4u);
}

TEST(HexText, Decode_TextThatDoesNotFit_RefusedOutputUntouched)
{
    // In turn: one digit short, one too many, a letter that is no digit, no text, and two values
    // with a blank where one is expected. The 7 placed in the output shows that a refusal neither
    // clears nor resizes it.
    for (const char* pszText : {"0000803", "0000803F0", "0000803G", "", "0000803F 000000C0"}) {
        std::vector<float> vecValues{7.0f};
        EXPECT_FALSE(HXHexText::decode(QString::fromLatin1(pszText), 1, vecValues)) << pszText;
        EXPECT_EQ(vecValues, std::vector<float>{7.0f}) << pszText;
    }
    // A count whose eight digits per value wrap around to the text's length (as a damaged count
    // in a file claims) is refused before anything is sized.
    const std::size_t nWrapping = std::numeric_limits<std::size_t>::max() / 8 + 1;
    for (std::size_t nCount : {nWrapping, nWrapping + 1}) {
        // With a 64-bit size nWrapping is 2^61, and eight times that wraps to 0; one more wraps to
        // 8. The texts get exactly these lengths, 0 and 8, so a check that multiplies the count by
        // eight and compares would accept both.
        const QString strText(int(8 * (nCount - nWrapping)), QLatin1Char('0'));
        std::vector<float> vecValues{7.0f};
        std::vector<unsigned int> vecWords{7u};
        EXPECT_FALSE(HXHexText::decode(strText, nCount, vecValues)) << nCount;
        EXPECT_FALSE(HXHexText::decode(strText, nCount, vecWords)) << nCount;
        EXPECT_EQ(vecValues, std::vector<float>{7.0f});
        EXPECT_EQ(vecWords, std::vector<unsigned int>{7u});
    }
}

TEST(HexText, EveryByteAndCharacter_TextAndStringAgreeOnlyDigitsRead)
{
    // Every byte value in every position of a value, as bytes and as a string.
    std::vector<unsigned int> vecWords;
    // Gives 1024 words. The filler byte at the other end of the word is not zero, so bytes written
    // in the wrong order show up: 12 in the lowest place makes 5A000012, which reads 1200005A as
    // text.
    for (unsigned int b = 0; b < 256; ++b)
        for (int nShift : {0, 8, 16, 24})
            vecWords.push_back((b << nShift) | (nShift == 0 ? 0x5A000000u : 0x000000A5u));
    const QByteArray oText = HXHexText::encode(vecWords.data(), vecWords.size());
    EXPECT_EQ(HXHexText::encodeText(vecWords.data(), vecWords.size()), QString::fromLatin1(oText));
    const float afValues[] = {1.0f, 0.0f, -2.0f};
    // A zero still takes its full eight digits, since values are found by position and nothing
    // separates them.
    EXPECT_EQ(HXHexText::encodeText(afValues, 3), QStringLiteral("0000803F00000000000000C0"));
    EXPECT_TRUE(HXHexText::encodeText(afValues, 0).isEmpty());
    std::vector<unsigned int> vecRead;
    ASSERT_TRUE(HXHexText::decode(QString::fromLatin1(oText), vecWords.size(), vecRead));
    EXPECT_EQ(vecRead, vecWords);
    ASSERT_TRUE(HXHexText::decode(QString::fromLatin1(oText.toLower()), vecWords.size(), vecRead));
    EXPECT_EQ(vecRead, vecWords);

    // Each character code below 512 in each of the eight places: read only when it is a digit,
    // whatever its low byte.
    for (ushort c = 0; c < 512; ++c) {
        // Codes from 256 up matter because a reader that narrows to one byte would take them for
        // digits: code 304 is hexadecimal 130, and its low byte 30 is the character 0.
        const bool bDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        for (int nAt = 0; nAt < 8; ++nAt) {
            QString strText = QStringLiteral("0000803F");
            strText[nAt] = QChar(c);
            std::vector<float> vecValues{7.0f};
            EXPECT_EQ(HXHexText::decode(strText, 1, vecValues), bDigit) << c << " at " << nAt;
            // With a digit in place the decoded number depends on the digit and its position, so
            // the content is compared only after a refusal.
            if (!bDigit) {
                EXPECT_EQ(vecValues, std::vector<float>{7.0f});
            }
        }
    }
}

TEST_F(ResultBlocks, SaveMeshThenRead_SameMeshAndTextLengths)
{
    SAnalysisBase oSaved;
    ASSERT_TRUE(oSaved.m_oMesh.loadData(kVertices, 3, kTriangle, 1, DiffColor{1.0f, 0.0f, 0.0f}));
    writeFile([&](CPLResultXMLWrapper& w) { EXPECT_TRUE(m_oPalette.saveMesh(w, &oSaved)); });

    const QString strText = QString::fromUtf8(analysistest::readAll(path()));
    EXPECT_TRUE(strText.contains(QStringLiteral("Total.Triangles=\"1\" Total.Vertices=\"3\"")));
    // The pattern admits upper-case digits only, so lower-case text would give an empty capture
    // and fail the length check below.
    QRegularExpression oVertices(QStringLiteral("<HX3.0.SLA.Mesh.Vertices Text.Data=\"([0-9A-F]*)\"/>"));
    QRegularExpression oTriangles(QStringLiteral("<HX3.0.SLA.Mesh.Triangles Text.Data=\"([0-9A-F]*)\"/>"));
    // Three vertices of three floats at eight digits each make 72.
    EXPECT_EQ(oVertices.match(strText).captured(1).size(), 72);
    EXPECT_EQ(oTriangles.match(strText).captured(1), QStringLiteral("000000000100000002000000"));

    CPLResultXMLWrapper oReader;
    load(oReader);
    SAnalysisBase oRead;
    ASSERT_TRUE(m_oPalette.readMesh(oReader, &oRead));
    EXPECT_EQ(oRead.m_oMesh.vertices(), std::vector<float>(kVertices, kVertices + 9));
    ASSERT_EQ(oRead.m_oMesh.faceSets().size(), 1);
    // The mesh was saved in pure red, yet it comes back with 0.6: the colour of a mesh does not
    // survive the round trip.
    EXPECT_FLOAT_EQ(oRead.m_oMesh.getFaceSetColor(0)[0], 0.6f);
    // Reading also fills the record's own vertex count, which has to agree with the mesh.
    EXPECT_EQ(oRead.m_nMeshVertices, 3);
}

TEST_F(ResultBlocks, ReadMesh_TextNotMatchingItsCounts_FalseHintMeshKept)
{
    SAnalysisBase oSaved;
    ASSERT_TRUE(oSaved.m_oMesh.loadData(kVertices, 3, kTriangle, 1, DiffColor{}));
    const QString strVertices = QString::fromLatin1(HXHexText::encode(kVertices, 9));
    // Each row damages one thing. The odd digit keeps the length at 72, so only a check of the
    // characters can catch it. Four vertices would need 96 digits. The count 4000000000 does not
    // fit a signed 32-bit number, and its threefold does not fit an unsigned one either. Index 3
    // is the first invalid one, as three vertices allow 0 to 2.
    const struct {
        const char* name;
        QString from;
        QString to;
    } cases[] = {
        {"short vertex text", strVertices, strVertices.left(71)},
        {"odd digit", strVertices, strVertices.left(70) + QStringLiteral("X0")},
        {"count beyond the text", QStringLiteral("Total.Vertices=\"3\""), QStringLiteral("Total.Vertices=\"4\"")},
        {"absurd count", QStringLiteral("Total.Vertices=\"3\""), QStringLiteral("Total.Vertices=\"4000000000\"")},
        {"index past the vertices", QStringLiteral("000000000100000002000000"), QStringLiteral("000000000100000003000000")},
        {"empty triangle text", QStringLiteral("000000000100000002000000"), QString()},
    };
    for (const auto& c : cases) {
        // Written anew for every case, because patch changes the file on disk and the damage would
        // otherwise add up.
        writeFile([&](CPLResultXMLWrapper& w) { m_oPalette.saveMesh(w, &oSaved); });
        patch(c.from, c.to);
        CPLResultXMLWrapper oReader;
        load(oReader);
        SAnalysisBase oRead;
        // Differs from the saved vertices, so a mesh that was partly or wholly replaced cannot
        // pass for the old one.
        const float afOld[] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
        ASSERT_TRUE(oRead.m_oMesh.loadData(afOld, 3, kTriangle, 1, DiffColor{}));
        // The log is emptied so that the count of 1 below belongs to this read alone.
        m_oLog.clear();
        EXPECT_FALSE(m_oPalette.readMesh(oReader, &oRead)) << c.name;
        EXPECT_EQ(oRead.m_oMesh.vertices(), std::vector<float>(afOld, afOld + 9)) << c.name;
        EXPECT_EQ(m_oPalette.statusHint(), QStringLiteral("Unable to read mesh information.")) << c.name;
        EXPECT_EQ(m_oLog.count(QStringLiteral("Unable to read mesh information."), 16), 1) << c.name;
    }
    // A file without the block is no error.
    writeFile([](CPLResultXMLWrapper&) {});
    CPLResultXMLWrapper oReader;
    load(oReader);
    SAnalysisBase oRead;
    // The hint still holds the message of the last damaged case. It has to be cleared, or the
    // check below could not tell whether this read set one.
    m_oPalette.setStatusHint(QString());
    EXPECT_FALSE(m_oPalette.readMesh(oReader, &oRead));
    EXPECT_TRUE(m_oPalette.statusHint().isEmpty());
}

TEST_F(ResultBlocks, SaveVolumeThenRead_VoxelsSizeAndFreshIds)
{
    SAnalysisBase oSaved;
    std::vector<C3DVolume::Voxel> vecVoxels(3);
    for (int i = 0; i < 3; ++i) {
        vecVoxels[size_t(i)].x = float(i);
        vecVoxels[size_t(i)].y = 2.0f * float(i);
        vecVoxels[size_t(i)].z = -1.0f;
        vecVoxels[size_t(i)].intensity = 10.0f - float(i * i);
        // These ids must not come back: the reader hands out new ones from the node counter, as
        // checked below.
        vecVoxels[size_t(i)].id = 1000 + i;
    }
    oSaved.m_oVolume.setVoxels(vecVoxels, 0.5f);
    writeDataFile([&](CPLResultXMLWrapper& w) { m_oPalette.saveVolumeData(w, &oSaved, m_strType); });
    EXPECT_TRUE(analysistest::readAll(path()).contains("<HX3.0.BTOM.Volume.Data Total.Voxels=\"3\" Voxel.Size=\"0.5\">"));

    CPLResultXMLWrapper oReader;
    load(oReader);
    SAnalysisBase oRead;
    // Nothing else that draws on the node counter may come between the two calls, so the target
    // record is created before the first.
    const long nBefore = C3DSGNode::getObjectCount();
    ASSERT_TRUE(m_oPalette.readVolumeData(oReader, &oRead, m_strType));
    const long nAfter = C3DSGNode::getObjectCount();
    // Three voxels give a difference of 4, not 3: they take nBefore + 1 to nBefore + 3, and the
    // second call returns the number after those.
    EXPECT_EQ(nAfter - nBefore, 4) << "the node counter advances by one per voxel";
    ASSERT_EQ(oRead.m_oVolume.voxels().size(), 3u);
    EXPECT_FLOAT_EQ(oRead.m_oVolume.getVoxelSize(), 0.5f);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(oRead.m_oVolume.voxels()[i].y, 2.0f * float(i));
        EXPECT_FLOAT_EQ(oRead.m_oVolume.voxels()[i].intensity, 10.0f - float(i * i));
        EXPECT_EQ(oRead.m_oVolume.voxels()[i].id, nBefore + 1 + long(i));
    }

    // No voxels, or a short text: false and the volume as it was.
    for (const auto& edit : {qMakePair(QStringLiteral("Total.Voxels=\"3\""), QStringLiteral("Total.Voxels=\"0\"")),
                             qMakePair(QStringLiteral("Total.Voxels=\"3\""), QStringLiteral("Total.Voxels=\"4\""))}) {
        // The first edit claims no voxels, the second claims four while the text holds three. The
        // target still has the three voxels of the good read above, so their number shows that
        // neither attempt touched it.
        writeDataFile([&](CPLResultXMLWrapper& w) { m_oPalette.saveVolumeData(w, &oSaved, m_strType); });
        patch(edit.first, edit.second);
        CPLResultXMLWrapper oBad;
        load(oBad);
        EXPECT_FALSE(m_oPalette.readVolumeData(oBad, &oRead, m_strType)) << edit.second.toStdString();
        EXPECT_EQ(oRead.m_oVolume.voxels().size(), 3u);
    }
}

TEST_F(ResultBlocks, SaveSourcesThenRead_NamesColoursPowerAndKind)
{
    SGABTOMAnalysis oSaved;
    // Red, power and kind differ between the two sources, 0.25 and 0.5, 1.5e6 and 3e6, 3 and 4, so
    // swapped or repeated sources are noticed.
    for (int i = 0; i < 2; ++i) {
        // The test frees these sources itself with qDeleteAll near the end, so the record must not
        // delete what its list points to.
        auto* pSource = new C3DSource(QStringLiteral("S"));
        ASSERT_TRUE(pSource->loadData(kVertices, 3, kTriangle, 1, DiffColor{0.25f * float(i + 1), 0.5f, 1.0f}));
        pSource->setSourcePower(1.5e6f * float(i + 1));
        pSource->setReconType(i + 3);
        oSaved.m_oSources.append(pSource);
    }
    writeDataFile([&](CPLResultXMLWrapper& w) { EXPECT_TRUE(m_oPalette.saveSourceMeshes(w, &oSaved, m_strType)); });
    // Element numbers start at 1, so this is the second source. The attributes stand in
    // alphabetical order and the power has the short exponent form; a change to either breaks this
    // literal comparison.
    EXPECT_TRUE(analysistest::readAll(path()).contains(
        "<HX3.0.BTOM.Source.2 Blue=\"1\" Green=\"0.5\" Power=\"3e+06\" ReconType=\"4\" Red=\"0.5\" "
        "Total.Triangles=\"1\" Total.Vertices=\"3\">"));

    CPLResultXMLWrapper oReader;
    load(oReader);
    SGABTOMAnalysis oRead;
    ASSERT_TRUE(m_oPalette.readSourceMeshes(oReader, &oRead, m_strType));
    ASSERT_EQ(oRead.m_oSources.size(), 2);
    for (int i = 0; i < 2; ++i) {
        C3DSource* p = oRead.m_oSources.at(i);
        // Both sources were saved under the name S. Name and label are made anew from the position
        // in the file, so the original name is lost.
        EXPECT_EQ(p->getName(), QStringLiteral("SRC%1").arg(i + 1));
        EXPECT_EQ(p->getLabelText(), QStringLiteral("Reconstructed Source %1").arg(i + 1));
        EXPECT_FLOAT_EQ(p->getFaceSetColor(0)[0], 0.25f * float(i + 1));
        EXPECT_FLOAT_EQ(p->getSourcePower(), 1.5e6f * float(i + 1));
        EXPECT_EQ(p->getReconType(), i + 3);
        EXPECT_EQ(p->vertices(), std::vector<float>(kVertices, kVertices + 9));
    }
    // The reader allocates the sources and the caller has to free them.
    qDeleteAll(oRead.m_oSources);

    // Colours that are no numbers read as 0.6; a record without sources writes nothing.
    patch(QStringLiteral("Red=\"0.5\""), QStringLiteral("Red=\"red\""));
    CPLResultXMLWrapper oPatched;
    load(oPatched);
    SGABTOMAnalysis oColours;
    ASSERT_TRUE(m_oPalette.readSourceMeshes(oPatched, &oColours, m_strType));
    // Only the second source had a red of 0.5, so the patch left the first one, with 0.25, alone.
    EXPECT_FLOAT_EQ(oColours.m_oSources.at(1)->getFaceSetColor(0)[0], 0.6f);
    qDeleteAll(oColours.m_oSources);
    qDeleteAll(oSaved.m_oSources);

    SGABTOMAnalysis oEmpty;
    SBTOMAnalysis oNoSources;
    writeDataFile([&](CPLResultXMLWrapper& w) {
        // Both saves report false, one for a source list that is empty, the other for a record of
        // a type that is not accepted here. Reading the same file further down tells the two
        // apart: true for the first, false for the second.
        EXPECT_FALSE(m_oPalette.saveSourceMeshes(w, &oEmpty, m_strType));
        EXPECT_FALSE(m_oPalette.saveSourceMeshes(w, &oNoSources, m_strType));
    });
    EXPECT_FALSE(analysistest::readAll(path()).contains("Source.Data"));
    CPLResultXMLWrapper oNone;
    load(oNone);
    EXPECT_TRUE(m_oPalette.readSourceMeshes(oNone, &oEmpty, m_strType)) << "a file without sources is no error";
    EXPECT_FALSE(m_oPalette.readSourceMeshes(oNone, &oNoSources, m_strType));
}

TEST_F(ResultBlocks, SaveMaskThenRead_WeightHoldsTheWidth)
{
    SAnalysisBase oSaved;
    CPLResultXMLWrapper oNoFile;
    // The wrapper has no file open, so the missing mask has to be noticed before anything is
    // written.
    EXPECT_FALSE(m_oPalette.saveMask(oNoFile, &oSaved)) << "no mask under key 0";
    CILImage oMask;
    // The size is given as width, then height, while setValue takes the row first.
    ASSERT_TRUE(oMask.InitWithType(HXS_DT_UINT8, 4, 2));
    for (long r = 0; r < 2; ++r)
        for (long c = 0; c < 4; ++c)
            oMask.setValue(r, c, 1);
    oSaved.m_oPreviewParams.m_hashImages.insert(0, oMask);
    writeFile([&](CPLResultXMLWrapper& w) { EXPECT_TRUE(m_oPalette.saveMask(w, &oSaved)); });
    const QByteArray oText = analysistest::readAll(path());
    // The width is stored under the attribute name Weight. Reader and writer have to keep that
    // spelling, or masks in existing files lose their width.
    EXPECT_TRUE(oText.contains("<HX3.0.Mask.Recon Height=\"2\" Weight=\"4\">"));
    // One digit per pixel, without separators, so the text has exactly width times height
    // characters.
    EXPECT_TRUE(oText.contains("<HX3.0.Mask.Recon.Data Text.Data=\"11111111\"/>"));

    // Unequal digits replace the ones, so that a mask read in the wrong order is noticed.
    patch(QStringLiteral("11111111"), QStringLiteral("10200071"));
    CPLResultXMLWrapper oReader;
    load(oReader);
    SAnalysisBase oRead;
    ASSERT_TRUE(m_oPalette.readMask(oReader, &oRead));
    const CILImage& oLoaded = oRead.m_oPreviewParams.m_hashImages[0];
    ASSERT_EQ(oLoaded.getWidth(), 4);
    ASSERT_EQ(oLoaded.getHeight(), 2);
    const unsigned char* p = static_cast<const unsigned char*>(oLoaded.get_data());
    // The pixels lie row after row without padding, and the digits keep their value: 2 and 7 are
    // not reduced to 1.
    EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{1, 0, 2, 0, 0, 0, 7, 1}));

    // A text of another length than width × height is refused and the mask stays.
    patch(QStringLiteral("10200071"), QStringLiteral("1020007"));
    // Seven digits for a mask of 4 by 2, which needs eight.
    CPLResultXMLWrapper oShort;
    load(oShort);
    EXPECT_FALSE(m_oPalette.readMask(oShort, &oRead));
    EXPECT_EQ(m_oPalette.statusHint(), QStringLiteral("Unable to read mask information."));
    EXPECT_EQ(oRead.m_oPreviewParams.m_hashImages[0].getWidth(), 4);
}

TEST_F(ResultBlocks, WellPlateFigures_CorrectedByTheWritingVersion)
{
    // Each row gives the version text in the file, the measure type, and the coefficient expected
    // after reading a stored 2.5. The outcome does not simply follow the order of versions: 4.3.1
    // stays as it is while 4.4.0 is corrected, and 4.4 differs from 4.4.0 just as 5 differs from
    // 5.0. One plain comparison cannot replace the rule. The last row shows that the measure type
    // is matched with its case.
    const struct {
        const char* version;
        const char* measureType;
        const char* coefficient;
    } cases[] = {
        {"Helvix\u2122 4.2.9  (Jan  1 2020, 10:00:00)", "Dye molecules", "10"},
        {"Helvix\u2122 4.3.1  (Jan  1 2020, 10:00:00)", "Dye molecules", "2.5"},
        {"Helvix\u2122 4.4.0  (Jan  1 2020, 10:00:00)", "Dye molecules", "10"},
        {"Helvix\u2122 4.4.1  (Jan  1 2020, 10:00:00)", "Dye molecules", "2.5"},
        {"Helvix\u2122 4.8.4.20250101.0  (Jan  1 2025, 10:00:00)", "Dye molecules", "2.5"},
        {"Helvix\u2122 4.4", "Dye molecules", "2.5"},
        {"Helvix\u2122 4.3", "Dye molecules", "10"},
        {"Helvix\u2122 5.0", "Dye molecules", "2.5"},
        {"Helvix\u2122 5", "Dye molecules", "10"},
        {"Software Version: 4.2.1", "Dye molecules", "10"},
        {"Software Version: 4.3.2", "Dye molecules", "2.5"},
        {"Helvix\u2122 4.2.9", "Dye Molecules", "2.5"},
    };
    for (const auto& c : cases) {
        SQTOMAnalysis oSaved;
        // The texts fill the members in the order of their declaration, so a member added or moved
        // in CWPQuantData shifts the figures. Here 800 is the emission wavelength, 2.5 the
        // coefficient and 0.5 the factor.
        oSaved.m_oWPQuantData = CWPQuantData{QStringLiteral("Plate"), QStringLiteral("Seq"),
                                             QString::fromUtf8(c.measureType), QStringLiteral("745"),
                                             QStringLiteral("800"), QStringLiteral("2.5"), QStringLiteral("0.5")};
        writeFile([&](CPLResultXMLWrapper& w) {
            // The version texts contain a trademark sign, which takes several bytes, hence
            // fromUtf8. The element stands beside the data element, and the correction is made on
            // reading; the saved figures are the same in every case.
            w.writeAtomTag(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("VersionInfo"), QString::fromUtf8(c.version));
            w.writeOpenTag(QStringLiteral("HX3.0.QTOM.Data"));
            EXPECT_TRUE(m_oPalette.saveWellPlateQuantification(w, &oSaved));
            w.closeOpenTag(QStringLiteral("HX3.0.QTOM.Data"));
        });
        CPLResultXMLWrapper oReader;
        load(oReader);
        SQTOMAnalysis oRead;
        ASSERT_TRUE(m_oPalette.readWellPlateQuantification(oReader, &oRead)) << c.version;
        EXPECT_EQ(oRead.m_oWPQuantData.WellPlateName, QStringLiteral("Plate"));
        EXPECT_EQ(oRead.m_oWPQuantData.EmWavelength, QStringLiteral("800"));
        EXPECT_EQ(oRead.m_oWPQuantData.ExtinctionCoeff, QString::fromLatin1(c.coefficient)) << c.version;
        // Coefficient and factor are corrected by the same ratio: 10 / 2.5 = 4 turns the factor
        // 0.5 into 2, and a coefficient left at 2.5 leaves it at 0.5.
        const double dFactor = QString::fromLatin1(c.coefficient).toDouble() / 2.5;
        EXPECT_EQ(oRead.m_oWPQuantData.QuantificationFactor, QString::number(0.5 * dFactor, 'g', 6)) << c.version;

        // A luminescence record looks under the luminescence data element and finds nothing.
        SBTOMAnalysis oOther;
        EXPECT_FALSE(m_oPalette.readWellPlateQuantification(oReader, &oOther));
        SAnalysisBase oPlain;
        // A record of the plain base type is refused too, although the file holds a valid block.
        EXPECT_FALSE(m_oPalette.readWellPlateQuantification(oReader, &oPlain));
    }
}

TEST_F(ResultBlocks, Version_WrittenAndReadBackWithLogEntry)
{
    // Set before saving, because the text read back is compared with what getVerString returns.
    // The setting is static and outlives this test.
    CHXPreference::setAppVersion(QStringLiteral("4.8.4"));
    writeFile([&](CPLResultXMLWrapper& w) { EXPECT_TRUE(m_oPalette.saveVersionInformation(w)); });
    CPLResultXMLWrapper oReader;
    load(oReader);
    QString strVersion;
    m_oLog.clear();
    ASSERT_TRUE(m_oPalette.readVersionInformation(oReader, strVersion));
    EXPECT_EQ(strVersion, CHXPreference::getVerString());
    EXPECT_EQ(m_oLog.count(QStringLiteral("Loading analysis version: ") + strVersion, 1), 1);
    // Well plate figures written under this version are read without correction.
    EXPECT_EQ(CHXSBasePalette::wellPlateVersionFactor(strVersion), 1.0);
}

TEST(ResultVersionRow, VersionRowText_FromTheFilesVersionText_ShownValue)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // The cut needs both the word version, in upper or lower case, and a colon after which
    // something follows. Build: 12 has a colon but not the word, so it stays whole. Nothing is
    // trimmed, which is why the shown values keep their leading blank.
    const Case cases[] = {
        {"", "N/A"},                                   // no version element
        {"Tool version: 4.8", " 4.8"},                 // cut after the colon, the blank stays
        {"Helvix VERSION 4.4.0", "Helvix VERSION 4.4.0"}, // names a version, has no colon: whole
        {"Suite Version: 2.1: build 7", " build 7"},    // the last colon counts
        {"Version:", "N/A"},                           // nothing after the colon
        {"Helvix 4.4.0", "Helvix 4.4.0"},              // no "version": whole, colons or not
        {"Build: 12", "Build: 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHXSBasePalette::versionRowText(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}
