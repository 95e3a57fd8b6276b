// Seeds of the mesh, Inventor and organ-atlas targets: a small closed box written by the scene
// mesh's writers (surface mesh text, binary STL, DXF, result XML), by the mesh toolkit's text
// writer and as a scene exported to Open Inventor, and atlases packed of such organ files.
#include "SeedFiles.h"

#include "common_input.h"

#include "HXAtlasFile.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxmeshvolume/mesh/mesh_io.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QFile>

#include <sstream>

namespace {

/// A closed box from \a low to \a high as ASCII STL, the form other programs write.
QByteArray boxStl(const double low[3], const double high[3])
{
    double c[8][3];
    for (int v = 0; v < 8; ++v)
        for (int a = 0; a < 3; ++a)
            c[v][a] = (v >> a) & 1 ? high[a] : low[a];
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    QByteArray text("solid box\n");
    for (const auto& f : faces) {
        text += "  facet normal 0 0 0\n    outer loop\n";
        for (int v : f)
            text += "      vertex " + QByteArray::number(c[v][0]) + ' ' + QByteArray::number(c[v][1]) + ' '
                    + QByteArray::number(c[v][2]) + '\n';
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid box\n";
}

QByteArray path(const QString& file)
{
    return QFile::encodeName(file);
}

/// An atlas of \a entries (file name, bytes) written through the packed container.
void writeAtlas(const QString& scratch, const char* name, const QList<QPair<QString, QByteArray>>& entries)
{
    const QString folder = scratch + QStringLiteral("/") + QLatin1String(name);
    QDir().mkpath(folder);
    CHXSDatabaseFileWriter writer;
    for (const auto& entry : entries) {
        QFile file(folder + QLatin1Char('/') + entry.first);
        if (file.open(QIODevice::WriteOnly))
            file.write(entry.second);
        file.close();
        writer.addFile(file.fileName());
    }
    if (writer.openFile(seeds::target("atlas", name))) {
        writer.writeCompressedBuffers();
        writer.closeFile();
    }
}

} // namespace

namespace seeds {

void meshSeeds(const QString& scratch)
{
    QDir().mkpath(scratch);
    const double low[3] = {0, 0, 0}, high[3] = {10, 40, 20};
    const QByteArray ascii = boxStl(low, high);
    fuzzinput::writeFile(target("mesh", "box-ascii.stl"), ascii);
    C3DMesh mesh(QStringLiteral("box"));
    if (!mesh.loadFromASCIISTL(ascii))
        return;
    mesh.export2ASCII(path(target("mesh", "box.xmh")).constData());
    mesh.export2STL(path(target("mesh", "box.stl")).constData());
    mesh.export2DXF(path(target("mesh", "box.dxf")).constData());
    {
        CPLResultXMLWrapper file;
        if (file.createXMLFile(target("mesh", "box.xml"), QStringLiteral("1.0"))) {
            mesh.export2XML(&file);
            file.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
            file.close();
        }
    }
    {
        // The mesh toolkit's text with one appended matrix record, as the surface files hold it.
        IA3D::mesh toolkit;
        VolumeSurfaceConversion::convert(mesh, toolkit);
        std::ostringstream out;
        IA3D::save_mesh(out, toolkit);
        out << "1\n0";
        for (int i = 0; i < 16; ++i)
            out << ' ' << (i % 5 == 0 ? 1 : 0);
        out << '\n';
        fuzzinput::writeFile(target("mesh", "toolkit.xmh"), QByteArray::fromStdString(out.str()));
    }

    // The box as the one surface of a scene, exported to Open Inventor.
    const QString inventor = target("inventor", "scene.iv");
    {
        C3DSGManager manager;
        manager.get3DMesh()->loadFromASCIISTL(ascii);
        manager.exportToIVFile(path(inventor).constData());
    }

    const double organLow[3] = {2, 10, 5}, organHigh[3] = {6, 20, 12};
    C3DMesh organ(QStringLiteral("liver"));
    organ.loadFromASCIISTL(boxStl(organLow, organHigh));
    organ.export2STL(path(scratch + QStringLiteral("/liver.stl")).constData());
    organ.export2DXF(path(scratch + QStringLiteral("/heart.dxf")).constData());
    const QByteArray implicit =
        hxatlas::implicitMeshDocument(QStringLiteral("skin.iv"), {0.5, -0.25, 1.0}, {1.0, 0.0, -2.5, 0.125}, mesh);
    writeAtlas(scratch, "mouse.atlas",
               {{QString::fromLatin1(hxatlas::implicitMeshName()), implicit},
                {QStringLiteral("liver.stl"), readFile(scratch + QStringLiteral("/liver.stl"))},
                {QStringLiteral("heart.dxf"), readFile(scratch + QStringLiteral("/heart.dxf"))},
                {QStringLiteral("skin.iv"), readFile(inventor)}});
    writeAtlas(scratch, "skin-only.atlas",
               {{QString::fromLatin1(hxatlas::implicitMeshName()), implicit}, {QStringLiteral("skin.iv"), readFile(inventor)}});
}

} // namespace seeds
