// libFuzzer entry for the mesh files: one input read as the surface mesh text (".xmh"), as binary
// and ASCII STL, as a DXF polyface mesh and as an analysis-result XML file with mesh elements,
// each into a scene mesh that keeps what a refused file leaves it; the mesh toolkit's text and DXF
// readers get the same bytes. A mesh that loads is measured and written back.
#include "common_input.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/common/PLPlatform.h"
#include "hxmeshvolume/mesh/mesh_io.h"

#include <QFile>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A mesh that loaded is used the way the 3D scene uses it.
void useMesh(C3DMesh& mesh)
{
    if (!mesh.isValid())
        return;
    Coord3d low, high;
    mesh.getBBox(low, high);
    (void)mesh.getCenter();
    const QByteArray stl = QFile::encodeName(fuzzinput::folder() + QStringLiteral("/saved.stl"));
    mesh.export2STL(stl.constData());
}

/// Runs one reader; a file above a reader's size limit throws the int -1, as the load commands
/// expect.
template <typename Read>
void attempt(C3DMesh& mesh, Read read)
{
    try {
        if (read())
            useMesh(mesh);
    } catch (int) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool rooted = [] {
        hxformats::setApplicationSupportRoot(fuzzinput::folder());
        return true;
    }();
    (void)rooted;
    const QByteArray bytes = fuzzinput::bytes(data, size);
    const QByteArray path = QFile::encodeName(fuzzinput::write(data, size, QStringLiteral("input.xmh")));
    C3DMesh mesh(QStringLiteral("fuzz"));
    attempt(mesh, [&] { return mesh.loadFromASCII(path.constData()); });
    attempt(mesh, [&] { return mesh.loadFromSTL(bytes, false); });
    attempt(mesh, [&] { return mesh.loadFromASCIISTL(bytes); });
    attempt(mesh, [&] { return mesh.loadFromDXF(bytes); });
    {
        CPLResultXMLWrapper wrapper;
        if (wrapper.loadXMLFile(QFile::decodeName(path)))
            attempt(mesh, [&] { return mesh.loadFromXML(&wrapper); });
    }
    {
        const std::string text(bytes.constData(), size_t(bytes.size()));
        IA3D::mesh toolkitMesh;
        std::map<int, std::vector<double>> matrices;
        std::istringstream in(text);
        IA3D::load_mesh(in, toolkitMesh, &matrices);
        IA3D::mesh dxfMesh;
        std::istringstream dxf(text);
        try {
            IA3D::load_mesh_dxf(dxf, dxfMesh);
        } catch (const std::runtime_error&) {
            // The point limit, as documented.
        }
    }
    return 0;
}
