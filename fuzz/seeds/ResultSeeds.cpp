// Seeds of the result-file targets: saved tomography results of both kinds in the first file
// layout with their index (the generator's writer, which is the palettes' layout), a file of the
// current layout with every block the analysis palettes share written by their base, and the
// hexadecimal arrays those blocks hold.
#include "SeedFiles.h"

#include "common_input.h"

#include "HXTomographyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/scene3d/C3DSource.h"

#include <QFile>

#include <vector>

namespace {

// An open surface of three triangles: two form the 4 x 4 square at z = 0, and the third stands on
// its edge at x = 4, reaching z = 2.
const QByteArray kBoxStl = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 4 0\n"
                           "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 4 0 0\nvertex 4 4 0\n"
                           "vertex 0 4 0\nendloop\nendfacet\nfacet normal 1 0 0\nouter loop\nvertex 4 0 0\n"
                           "vertex 4 4 2\nvertex 4 4 0\nendloop\nendfacet\nendsolid s\n";

/// A result of the current layout as a tomography palette writes it, with every shared block.
void currentLayout(const QString& path, const char* type)
{
    CHXSBasePalette palette(nullptr, "seeds", false, Qt::WindowFlags());
    // This record type serves both kinds; the type argument only changes the kind passed to the
    // palette and the tag names.
    SGABTOMAnalysis record;
    record.m_oMesh.loadFromASCIISTL(kBoxStl);
    // The vertex count is a separate field of the record, so it is set from the mesh once that is
    // loaded.
    record.m_nMeshVertices = int(record.m_oMesh.getNumOfVertices());
    std::vector<C3DVolume::Voxel> voxels(3);
    // Three voxels in a row along x, at 0, 1 and 2, with intensities 10, 20 and 30.
    for (int i = 0; i < 3; ++i) {
        voxels[size_t(i)].x = float(i);
        voxels[size_t(i)].y = 1.5f;
        voxels[size_t(i)].z = -2.0f;
        voxels[size_t(i)].intensity = 10.0f * float(i + 1);
    }
    record.m_oVolume.setVoxels(voxels, 0.5f);
    CILImage mask;
    // The mask is 4 wide and 3 high, and setValue takes the row before the column. The values form
    // a checkerboard, 0 1 0 1 in the first row and 1 0 1 0 in the second.
    mask.InitWithType(HXS_DT_UINT8, 4, 3);
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 4; ++x)
            mask.setValue(y, x, double((x + y) % 2));
    record.m_oPreviewParams.m_hashImages.insert(0, mask);
    record.m_oWPQuantData.WellPlateName = QStringLiteral("Plate A");
    record.m_oWPQuantData.MeasureType = QStringLiteral("Cells");
    record.m_oWPQuantData.QuantificationFactor = QStringLiteral("2.5e-07");
    // This function frees the source itself, both when the file can't be created and at the end,
    // so it must outlive saveSourceMeshes, which reaches it through the record.
    auto* source = new C3DSource(QStringLiteral("source 1"));
    source->loadFromASCIISTL(kBoxStl);
    record.m_oSources.append(source);

    QString kind = QLatin1String(type);
    const QString data = QStringLiteral("HX3.0.%1.Data").arg(kind);
    AnalysisResultXMLWrapper file;
    if (!file.createXMLFile(path, QStringLiteral("2.0"))) {
        delete source;
        return;
    }
    palette.saveVersionInformation(file);
    palette.saveMesh(file, &record);
    palette.saveMask(file, &record);
    // Version, mesh and mask are written before this tag; parameters, well-plate figures, volume,
    // sources and matrices go inside it.
    file.writeOpenTag(data);
    file.writeOpenTag(QStringLiteral("HX3.0.%1.Parameters").arg(kind), QStringLiteral("PluginName"), QStringLiteral("NNLS"));
    {
        // Names and values pair up by position, so the two lists must keep the same length and
        // order.
        QStringList names{QStringLiteral("Index.Of.Refraction"), QStringLiteral("Median.Filter.Size"), QStringLiteral("Data.Type")};
        QStringList values{QStringLiteral("1.4"), QStringLiteral("3"), QStringLiteral("1")};
        file.writeAtomTag(QStringLiteral("HX3.0.%1.Input.Parameters").arg(kind), names, values);
    }
    file.closeOpenTag(QStringLiteral("HX3.0.%1.Parameters").arg(kind));
    palette.saveWellPlateQuantification(file, &record);
    palette.saveVolumeData(file, &record, kind);
    palette.saveSourceMeshes(file, &record, kind);
    {
        QMap<int, _SFMatrix> matrices;
        for (int angle : {0, 90}) {
            _SFMatrix m;
            // Indices 0, 5, 10 and 15 are the diagonal, which makes an identity matrix. Element 3
            // then becomes 0 for angle 0 and 9 for angle 90, so the two matrices can be told
            // apart.
            for (int i = 0; i < 16; ++i)
                m.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
            m.m[3] = float(angle) / 10.0f;
            matrices.insert(angle, m);
        }
        QStringList names{QStringLiteral("Total.Mat.Elems"), QStringLiteral("Total.Matrices")};
        QStringList values{QStringLiteral("16"), QString::number(matrices.size())};
        // The totals describe the content that follows, 16 elements for each of 2 matrices, and
        // the same tag name is used to open, fill and close the block.
        file.writeOpenTag(QStringLiteral("HX3.0.%1.Reg.Mats").arg(kind), names, values);
        file.setRegistrationMatrices(QStringLiteral("HX3.0.%1.Reg.Mats").arg(kind), matrices);
        file.closeOpenTag(QStringLiteral("HX3.0.%1.Reg.Mats").arg(kind));
    }
    file.closeOpenTag(data);
    // Tags close from the inside out, and this outermost one has to be last before the file is
    // closed.
    file.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    file.close();
    delete source;
}

} // namespace

namespace seeds {

void resultSeeds(const QString& scratch)
{
    // Saved results of both kinds, as the palettes keep them with a sequence.
    for (const char* kind : {"BTOM", "QTOM"}) {
        // Each kind has its own sequence folder, so the results and indexes of the two don't mix.
        const QString sequence = scratch + QStringLiteral("/") + QLatin1String(kind) + QStringLiteral("_SEQ");
        QDir().mkpath(sequence);
        hxacqgen::SavedTomographyResult result;
        result.strKind = QLatin1String(kind);
        result.strName = QStringLiteral("First run");
        result.strFile = QStringLiteral("first.xml");
        result.vecVoxels = hxacqgen::uniformLayer(2, 1.0f, 5.0f);
        hxacqgen::writeSavedTomographyResult(sequence, QStringLiteral("SEQ1"), result);
        // The index and the result are looked up where the writer puts them, for example
        // XML/BTOM.txt and XML/BTOMResults/first.xml; the last part repeats strFile.
        const QString index = sequence + QStringLiteral("/XML/") + QLatin1String(kind) + QStringLiteral(".txt");
        const QString file = sequence + QStringLiteral("/XML/") + QLatin1String(kind) + QStringLiteral("Results/first.xml");
        // The lower-case kind starts the seed names, and paletteSeeds depends on it: files
        // beginning with "btom" go to one palette and all others to the other.
        const QByteArray name = QByteArray(kind).toLower();
        QFile::copy(file, target("resultxml", (name + "-first-layout.xml").constData()));
        writeJoined("longstudy", (name + "-first-layout").constData(), {readFile(index), readFile(file)});
        const QString current = target("resultxml", (name + "-current-layout.xml").constData());
        currentLayout(current, kind);
        // The current layout is joined with the index of the first-layout result, and
        // currentLayout must have written its file before it is read here.
        writeJoined("longstudy", (name + "-current-layout").constData(), {readFile(index), readFile(current)});
    }
    // Zero, exact fractions of both signs, a tiny value and one close to the largest float, so
    // that widely different exponents occur in the text.
    const float values[5] = {0.0f, 1.5f, -2.25f, 1.0e-30f, 3.0e38f};
    fuzzinput::writeFile(target("hextext", "floats.txt"), HXHexText::encode(values, 5));
    const unsigned int words[3] = {0u, 7u, 0xFFFFFFFFu};
    // The digits are turned to lower case here, while the floats keep the case that encode
    // produces.
    fuzzinput::writeFile(target("hextext", "words.txt"), HXHexText::encode(words, 3).toLower());
}

} // namespace seeds
