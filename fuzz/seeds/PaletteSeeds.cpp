// Seeds of the palette readers: the tomography palettes' result files (those of the result-file
// seeds of their kind), a surface result saved by the surface palette from a sequence with a
// surface and registration matrices, and an unmixing result document written by an engine.
#include "SeedFiles.h"

#include "common_input.h"

#include "engine/CHXSSpumVyre.h"
#include "palette/CHXSMeshTPalette.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QFile>

namespace {

const QByteArray kSurface = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 4 0\n"
                            "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 4 0 0\nvertex 4 4 1\n"
                            "vertex 0 4 0\nendloop\nendfacet\nendsolid s\n";

void surfaceSeed(const QString& scratch)
{
    const QString folder = scratch + QStringLiteral("/SEED_SEQ/");
    QDir().mkpath(folder);
    fuzzinput::writeFile(folder + QStringLiteral("SequenceInfo.txt"),
                         "*** Sequence:\tSEED_SEQ\r\nSequence Type:\tImaging\n\n*** ClickNumbers:\t\r\n\n");
    auto* sequence = new CHXSSequenceDataset();
    sequence->setSequenceInfoLoaded(true);
    // A record without graph controls reads with its own status; the sequence is usable.
    sequence->loadSequenceDataset(folder + QStringLiteral("SequenceInfo.txt"), nullptr);
    if (sequence->getSequenceID().isEmpty()) {
        delete sequence;
        return;
    }
    CHXSSequenceDataset::addDataset(sequence);
    C3DMesh surface(QStringLiteral("3DMesh"));
    surface.loadFromASCIISTL(kSurface);
    sequence->update3DMesh(surface);
    _SFMatrix matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    sequence->setRegistrationMatrix(0, matrix);
    {
        CHXSMeshTPalette palette(nullptr, "seeds");
        palette.m_strSequenceID = sequence->getSequenceID();
        palette.saveSLADataToXML(seeds::target("surfaceresults", "surface.xml"));
    }
    CHXSSequenceDataset::removeDataset(sequence);
    delete sequence;
}

void unmixingSeed()
{
    CHXSSpumVyre engine(QStringLiteral("SEED_SEQ"));
    fuzzinput::writeFile(seeds::target("unmixresults", "engine.xml"), engine.getXMLForUnmixingResults().toUtf8());
}

} // namespace

namespace seeds {

void paletteSeeds(const QString& scratch)
{
    QDir().mkpath(scratch);
    // The tomography palettes read the result files of their own kind.
    for (const QString& file : QDir(outputFolder() + QStringLiteral("/resultxml")).entryList(QDir::Files)) {
        const char* palette = file.startsWith(QLatin1String("btom")) ? "lumresults" : "fluoresults";
        QFile::copy(outputFolder() + QStringLiteral("/resultxml/") + file, target(palette, file.toLatin1().constData()));
    }
    QFile::copy(outputFolder() + QStringLiteral("/unmixxml/result.xml"), target("unmixresults", "result.xml"));
    surfaceSeed(scratch);
    unmixingSeed();
}

} // namespace seeds
