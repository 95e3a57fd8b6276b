// libFuzzer entry for the surface topography palette's result files: a sequence (its record
// only) is open with a surface, and the palette loads the file into it as its Load does (both
// file layouts, the original and the smoothed mesh, the photon densities).
#include "common_app.h"

#include "palette/CHXSMeshTPalette.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QDir>

#include <cstdlib>

namespace {

const QByteArray kSurface = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 4 0\n"
                            "endloop\nendfacet\nendsolid s\n";

/// A sequence of the given record, registered as the program registers a loaded one.
CHXSSequenceDataset* openSequence()
{
    const QString folder = fuzzinput::folder() + QStringLiteral("/FUZZ_SEQ/");
    QDir().mkpath(folder);
    fuzzinput::writeFile(folder + QStringLiteral("SequenceInfo.txt"),
                         "*** Sequence:\tFUZZ_SEQ\r\nSequence Type:\tImaging\n\n*** ClickNumbers:\t\r\n\n");
    auto* sequence = new CHXSSequenceDataset();
    sequence->setSequenceInfoLoaded(true);
    // A record without graph controls reads with its own status; the sequence is usable.
    sequence->loadSequenceDataset(folder + QStringLiteral("SequenceInfo.txt"), nullptr);
    if (sequence->getSequenceID().isEmpty())
        std::abort();
    CHXSSequenceDataset::addDataset(sequence);
    return sequence;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static CHXSSequenceDataset* sequence = openSequence();
    static CHXSMeshTPalette* palette = [] {
        auto* made = new CHXSMeshTPalette(nullptr, "fuzz");
        made->m_strSequenceID = sequence->getSequenceID();
        return made;
    }();
    C3DMesh surface(QStringLiteral("3DMesh"));
    surface.loadFromASCIISTL(kSurface);
    sequence->update3DMesh(surface);
    const QString path = fuzzinput::write(data, size, QStringLiteral("surface.xml"));
    palette->loadMeshDataFromXML(path);
    palette->cleanupStatusHint();
    fuzzapp::settle();
    return 0;
}
