// The fit-parameter file of a fluorescence result written into a folder that already holds one:
// the question names the file (not its folder), No keeps the old file and Yes replaces it. The
// result file written, read and written again.

#include "MeshCompare.h"
#include "ToolkitTestSupport.h"
#include "hxtest/ResultFileBytes.h"

#include "analysis/CQTOMAnalysis.h"
#include "palette/CHXSQTOMPalette.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxanalysis/results/HexText.h"
#include "hxcore/scene3d/C3DVolume.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first because memcmp reads a.size() floats from both. Comparing bits
    // is stricter than ==: 0.0 and -0.0 count as different, while a NaN with the same bits counts
    // as equal.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

/// A result over a wavy grid of nx × ny vertices with \a nImages measured and fitted maps.
std::unique_ptr<QTOMResultRecord> gridResult(int nx, int ny, int nImages)
{
    auto r = std::make_unique<QTOMResultRecord>();
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            vecVertices.insert(vecVertices.end(), {0.3f * float(i), 0.3f * float(j), 2.0f + std::sin(0.2f * float(i + j))});
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // Vertices are numbered row by row, so v + w lies one row further on. With nx = 7, the
            // cell at i = 1, j = 1 has v = 8 and gives the triangles 8, 9, 16 and 8, 16, 15, which
            // share a diagonal and run round in the same direction. A 7 x 5 grid has 24 cells and
            // 48 triangles.
            const unsigned v = unsigned(j * nx + i), w = unsigned(nx);
            vecTriangles.insert(vecTriangles.end(), {v, v + 1, v + w + 1, v, v + w + 1, v + w});
        }
    const int nV = nx * ny;
    // The triangle count is the number of indices divided by 3. A mesh that fails to load gives a
    // null result, which the tests assert against before using it.
    if (!r->m_oMesh.loadData(vecVertices.data(), static_cast<unsigned long>(nV), vecTriangles.data(), vecTriangles.size() / 3,
                             DiffColor{0.6f, 0.6f, 0.6f}))
        return nullptr;
    r->m_nMeshVertices = nV;
    r->m_nImageCount = nImages;
    // The lists and maps are parallel: each image adds one entry to each of them, and each map
    // holds one value per mesh vertex.
    for (int k = 0; k < nImages; ++k) {
        r->m_oWaveFilterNames << QString::number(k + 1);
        r->m_oClickNumbers << QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        r->m_lstEmission << QStringLiteral("800");
        r->m_lstExcitation << QStringLiteral("745");
        r->m_oDynamicRanges << 1000.0f;
        std::vector<float> vecMeasured(static_cast<size_t>(nV)), vecFitted(static_cast<size_t>(nV));
        for (int v = 0; v < nV; ++v) {
            // Spreads the values over many exponents and mantissas, from 2^-20 to just below 2^20,
            // so that a lost or swapped byte shows. For v = 3, k = 0 it is (1 + 10/101) * 2^-17.
            vecMeasured[size_t(v)] = std::ldexp(1.0f + float((v * 37 + k) % 101) / 101.0f, (v + k) % 40 - 20);
            // Negative, so the sign bit is covered too, and different from the measured map, so
            // that mixing up the two kinds of map would be noticed.
            vecFitted[size_t(v)] = -vecMeasured[size_t(v)] / 3.0f;
        }
        r->m_oMeasuredMaps.push_back(vecMeasured);
        r->m_oSimulatedMaps.push_back(vecFitted);
    }
    std::vector<C3DVolume::Voxel> vecVoxels;
    // The eight corners of a cube, with x changing fastest: k = 5 gives (1, 0, 4) with intensity
    // 5.5.
    for (int k = 0; k < 8; ++k) {
        C3DVolume::Voxel v;
        v.x = float(k % 2);
        v.y = float(k / 2 % 2);
        v.z = float(3 + k / 4);
        v.id = k;
        v.intensity = 0.5f + float(k);
        vecVoxels.push_back(v);
    }
    // The voxel size and the number of voxels are repeated as text in the result rows below; keep
    // the two in step.
    r->m_oVolume.setVoxels(vecVoxels, 1.25f);
    r->m_oResultNames << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels");
    r->m_oResultValues << QStringLiteral("1.25") << QStringLiteral("8");
    return r;
}

} // namespace

// Results of odd sizes, one image and several, one map larger than the writer buffers at once:
// the maps are the texts of their values written byte by byte; the file read back gives the
// maps bit for bit and the surface as built (vertices, normals, strips); a read result written
// again and read again writes the same bytes; a file cut off inside its maps is refused.
TEST(QTOMResultFiles, WriteReadWrite_SameMapsMeshAndBytes)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    CHXSQTOMPalette oPalette(nullptr, nullptr, false, Qt::WindowFlags());
    // The records written here stand for a run's result, the only one the palette stores.
    oPalette.m_oQTOMAnalysis.m_bResultsComputed = true;
    struct Case {
        const char* pszName;
        int nx, ny, nImages;
    };
    // The maps hold 35, 527 and 135137 values; one map of the last case is 540548 bytes of floats
    // before it is turned into text.
    for (const Case& c : {Case{"one image, odd grid", 7, 5, 1}, Case{"three images", 31, 17, 3},
                          Case{"maps beyond the buffer", 401, 337, 2}}) {
        SCOPED_TRACE(c.pszName);
        oPalette.m_pShownRecord = gridResult(c.nx, c.ny, c.nImages);
        ASSERT_TRUE(oPalette.m_pShownRecord);
        // Refers to the record owned by the palette, so it is valid only until m_pShownRecord is
        // replaced further down.
        const QTOMResultRecord& oWritten = *oPalette.m_pShownRecord;
        const QString strFirst = oDir.filePath(QStringLiteral("first.xml"));
        ASSERT_TRUE(oPalette.writeResultFile(strFirst));

        QDomDocument oDoc;
        // Parsed with Qt's own XML reader, so the written text is checked independently of
        // readResultFile.
        ASSERT_TRUE(oDoc.setContent(hxtest::fileBytes(strFirst)));
        const QDomElement oData = oDoc.documentElement().firstChildElement(QStringLiteral("HX3.0.QTOM.Data"));
        // Steps through the block's child elements alongside the maps. If an element is missing, e
        // becomes null, its tag name is empty and the assertion fails. That assertion leaves only
        // the lambda, not the test.
        const auto expectTexts = [&](const char* pszBlock, const char* pszChild, const std::vector<std::vector<float>>& maps) {
            QDomElement e = oData.firstChildElement(QString::fromLatin1(pszBlock)).firstChildElement();
            for (size_t k = 0; k < maps.size(); ++k, e = e.nextSiblingElement()) {
                ASSERT_EQ(e.tagName(), QString::fromLatin1(pszChild));
                // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from
                // printing the whole text of a map.
                EXPECT_TRUE(e.attribute(QStringLiteral("Text.Data")) == hxtest::hexByteByByte(maps[k])) << pszChild << " " << k;
            }
        };
        expectTexts("HX3.0.QTOM.Simulated.Photon.Density.Data", "HX3.0.QTOM.Simulated.Photon.Density.Values",
                    oWritten.m_oSimulatedMaps);
        expectTexts("HX3.0.QTOM.Measured.Photon.Density.Data", "HX3.0.QTOM.Measured.Photon.Density.Values",
                    oWritten.m_oMeasuredMaps);

        // Read into a separate record, so that the written one stays in the palette for the
        // comparison.
        auto pRead = std::make_unique<QTOMResultRecord>();
        QString strError;
        ASSERT_TRUE(oPalette.readResultFile(strFirst, *pRead, strError)) << strError.toStdString();
        // Asserted before the loop, which indexes both lists up to the image count.
        ASSERT_EQ(pRead->m_oMeasuredMaps.size(), size_t(c.nImages));
        ASSERT_EQ(pRead->m_oSimulatedMaps.size(), size_t(c.nImages));
        for (int k = 0; k < c.nImages; ++k) {
            EXPECT_TRUE(sameBits(pRead->m_oMeasuredMaps[size_t(k)], oWritten.m_oMeasuredMaps[size_t(k)])) << k;
            EXPECT_TRUE(sameBits(pRead->m_oSimulatedMaps[size_t(k)], oWritten.m_oSimulatedMaps[size_t(k)])) << k;
        }
        EXPECT_EQ(pRead->m_nMeshVertices, c.nx * c.ny);
        EXPECT_TRUE(sameBits(pRead->m_oMesh.vertices(), oWritten.m_oMesh.vertices()));
        EXPECT_TRUE(sameBits(pRead->m_oMesh.normals(), oWritten.m_oMesh.normals()));
        ASSERT_EQ(pRead->m_oMesh.faceSets().size(), 1);
        expectSameFaceSets(pRead->m_oMesh, oWritten.m_oMesh);
        ASSERT_EQ(pRead->m_oVolume.voxels().size(), oWritten.m_oVolume.voxels().size());
        for (size_t k = 0; k < pRead->m_oVolume.voxels().size(); ++k) {
            const C3DVolume::Voxel& x = pRead->m_oVolume.voxels()[k];
            const C3DVolume::Voxel& y = oWritten.m_oVolume.voxels()[k];
            // Exact comparison is fair here: the coordinates and intensities are small whole or
            // half numbers, which a float holds without rounding.
            EXPECT_TRUE(x.x == y.x && x.y == y.y && x.z == y.z && x.intensity == y.intensity) << "voxel " << k;
        }

        // The read result carries the row of the version that wrote it: written and read once
        // more, its file keeps its bytes.
        const QString strSecond = oDir.filePath(QStringLiteral("second.xml"));
        const QString strThird = oDir.filePath(QStringLiteral("third.xml"));
        // Destroys the record that oWritten refers to and leaves pRead null; neither may be used
        // from here on.
        oPalette.m_pShownRecord = std::move(pRead);
        ASSERT_TRUE(oPalette.writeResultFile(strSecond));
        auto pAgain = std::make_unique<QTOMResultRecord>();
        ASSERT_TRUE(oPalette.readResultFile(strSecond, *pAgain, strError)) << strError.toStdString();
        oPalette.m_pShownRecord = std::move(pAgain);
        ASSERT_TRUE(oPalette.writeResultFile(strThird));
        // The second and third files are compared, not the first, because only a result that has
        // been read carries the version row. The save time is left out since it can differ between
        // two writes.
        EXPECT_TRUE(hxtest::bytesBesideTheSaveTime(strThird) == hxtest::bytesBesideTheSaveTime(strSecond));

        // Cut off inside the measured maps.
        const QByteArray oWhole = hxtest::fileBytes(strFirst);
        const int nMeasured = oWhole.indexOf("<HX3.0.QTOM.Measured.Photon.Density.Values");
        // indexOf gives -1 when the tag is absent; without this check the cut would land at a
        // meaningless place.
        ASSERT_GT(nMeasured, 0);
        const QString strCut = oDir.filePath(QStringLiteral("cut.xml"));
        {
            // The inner scope closes the file, so its bytes are on disk before it is read.
            QFile oCut(strCut);
            ASSERT_TRUE(oCut.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Keeps the opening of the first measured map and little more. Even the smallest map,
            // 35 floats or 140 bytes, needs more than 100 characters as hex text, so the cut
            // always falls before that map is complete.
            oCut.write(oWhole.left(nMeasured + 100));
        }
        QTOMResultRecord oCutRecord;
        EXPECT_FALSE(oPalette.readResultFile(strCut, oCutRecord, strError));
        EXPECT_EQ(strError, QStringLiteral("Unable to read analysis data."));
    }
}

// An older file with the surface's height map: its pixels come into the read result; a height
// map whose pixel text is cut short refuses the file.
TEST(QTOMResultFiles, OlderFileWithAHeightMap_PixelsKeptWithTheResult)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    CHXSQTOMPalette oPalette(nullptr, nullptr, false, Qt::WindowFlags());
    // The records written here stand for a run's result, the only one the palette stores.
    oPalette.m_oQTOMAnalysis.m_bResultsComputed = true;
    oPalette.m_pShownRecord = gridResult(7, 5, 1);
    ASSERT_TRUE(oPalette.m_pShownRecord);
    const QString strWritten = oDir.filePath(QStringLiteral("written.xml"));
    ASSERT_TRUE(oPalette.writeResultFile(strWritten));
    const float afHeights[6] = {1.0f, -2.0f, 0.5f, 3.25f, 0.0f, 7.0f};
    struct Case {
        const char* what;
        size_t pixels; ///< of the six written
        bool read;
    };
    for (const Case& c : {Case{"three by two", 6, true}, Case{"pixel text cut short", 4, false}}) {
        SCOPED_TRACE(c.what);
        QDomDocument oDoc;
        // Each case starts from the file as written, so the height map added for one case is not
        // still there in the next.
        ASSERT_TRUE(oDoc.setContent(hxtest::fileBytes(strWritten)));
        QDomElement oData = oDoc.documentElement().firstChildElement(QStringLiteral("HX3.0.QTOM.Data"));
        ASSERT_FALSE(oData.isNull());
        QDomElement oHeight = oDoc.createElement(QStringLiteral("HX3.0.QTOM.HeightMap.Data"));
        // Both cases declare 3 x 2 = 6 pixels. Only the pixel text varies: with 4 pixels it holds
        // 16 of the 24 bytes that the size calls for.
        oHeight.setAttribute(QStringLiteral("Width"), QStringLiteral("3"));
        oHeight.setAttribute(QStringLiteral("Height"), QStringLiteral("2"));
        QDomElement oPixel = oDoc.createElement(QStringLiteral("HX3.0.QTOM.HeightMap.Pixel"));
        oPixel.setAttribute(QStringLiteral("Text.Data"), QString::fromLatin1(HXHexText::encode(afHeights, c.pixels)));
        oHeight.appendChild(oPixel);
        oData.insertBefore(oHeight, oData.firstChildElement(QStringLiteral("HX3.0.QTOM.Simulated.Photon.Density.Data")));
        const QString strOlder = oDir.filePath(QStringLiteral("older.xml"));
        {
            // Scoped so that the file is closed, and thereby flushed, before readResultFile opens
            // it.
            QFile oFile(strOlder);
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            oFile.write(oDoc.toByteArray());
        }
        QTOMResultRecord oRead;
        QString strError;
        ASSERT_EQ(oPalette.readResultFile(strOlder, oRead, strError), c.read) << strError.toStdString();
        if (!c.read)
            continue;
        // Size and type are asserted before the cast below, since the comparison reads six floats
        // straight from the image's memory.
        ASSERT_EQ(oRead.m_oHeightMap.getWidth(), 3);
        ASSERT_EQ(oRead.m_oHeightMap.getHeight(), 2);
        ASSERT_EQ(oRead.m_oHeightMap.getDataType(), HXS_DT_FLOAT);
        const auto* pPixels = static_cast<const float*>(oRead.m_oHeightMap.get_data());
        EXPECT_TRUE(std::memcmp(pPixels, afHeights, sizeof(afHeights)) == 0);
        // The maps that follow the height map in the file are still read.
        EXPECT_EQ(oRead.m_oMeasuredMaps.size(), size_t(1));
    }
}

// Saves twice into the same folder, answering the overwrite question differently each time, and
// checks the question's text, its default button and the file's content afterwards.
TEST(QTOMResultFiles, FitParametersOverTheOldFile_QuestionNamesTheFile)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString strFile = oDir.path() + QStringLiteral("/qtom-results.txt");
    {
        QFile oOld(strFile);
        ASSERT_TRUE(oOld.open(QIODevice::WriteOnly));
        oOld.write("old parameters\n");
    }
    const QString strQuestion = QStringLiteral("QTOM fit parameters file: qtom-results.txt already exists in the "
                                               "specified path.\nOverwrite existing file?");
    // No reconstruction is run on this object; the file it writes still has its heading, which is
    // what the test looks for.
    CQTOMAnalysis oAnalysis;

    struct Case {
        QMessageBox::StandardButton eAnswer;
        bool bReplaced;
    };
    // No has to come first: it leaves the old text for the Yes pass to replace. The other way
    // round, the No pass would find a file that had already been replaced.
    for (const Case& c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.bReplaced ? "Yes" : "No");
        // Fresh for each pass, so if no question appears the text stays empty and the comparison
        // below fails.
        QString strShown;
        QMessageBox::StandardButton eDefault = QMessageBox::NoButton;
        // Set up before the save, because the message box blocks inside saveOptimizedFitparameters
        // until a button is pressed. The text and default button are read before the click, which
        // closes the box.
        hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
            strShown = pBox->text();
            eDefault = pBox->standardButton(pBox->defaultButton());
            pBox->button(c.eAnswer)->click();
        });
        oAnalysis.saveOptimizedFitparameters(nullptr, oDir.path());
        EXPECT_EQ(strShown, strQuestion);
        // With No as the default, pressing Enter keeps the old file.
        EXPECT_EQ(eDefault, QMessageBox::No);
        const QByteArray aBytes = hxtest::fileBytes(strFile);
        // The old text must still be there exactly when the answer was No.
        EXPECT_EQ(aBytes == "old parameters\n", !c.bReplaced) << aBytes.constData();
        if (c.bReplaced) {
            EXPECT_TRUE(aBytes.contains("Optimized QTOM Results")) << aBytes.constData();
        }
    }
}
