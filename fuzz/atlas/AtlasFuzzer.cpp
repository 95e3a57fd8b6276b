// libFuzzer entry for organ atlases (".atlas"): the input is the container. Its organs (every
// entry's base name, every other one ticked) are loaded below a subject surface as the 3D
// controls palette loads them, placed, then removed again.
#include "common_app.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QMap>

namespace {

/// A closed box from (0, 0, 0) to (10, 40, 20) as ASCII STL: the subject surface.
QByteArray boxStl()
{
    const double c[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 40, 0}, {0, 40, 0},
                            {0, 0, 20}, {10, 0, 20}, {10, 40, 20}, {0, 40, 20}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QByteArray text("solid box\n");
    for (const auto& f : faces) {
        text += "facet normal 0 0 0\nouter loop\n";
        for (int v : f)
            text += QByteArray("vertex ") + QByteArray::number(c[v][0]) + ' ' + QByteArray::number(c[v][1]) + ' '
                    + QByteArray::number(c[v][2]) + '\n';
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid box\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    const QString path = fuzzinput::write(data, size, QStringLiteral("mouse.atlas"));
    QMap<QString, bool> organs;
    {
        CHXSDatabaseFileReader reader;
        if (!reader.openFile(path))
            return 0;
        QStringList entries;
        reader.getFileNameList(entries);
        reader.closeFile();
        for (const QString& entry : entries)
            if (organs.size() < 8)
                organs.insert(entry.section(QLatin1Char('.'), 0, 0), organs.size() % 2 == 0);
    }
    C3DSGManager manager;
    manager.get3DMesh()->loadFromASCIISTL(boxStl());
    if (manager.loadToSceneFromIVFile(organs, path) == HXS_NO_PROBLEM) {
        for (C3DMesh* organ : manager.getLoadedOrgans()) {
            Coord3d low, high;
            organ->getBBox(low, high);
        }
        manager.resetOrganTransformation();
        manager.removeAllOrgans();
    }
    fuzzapp::settle();
    return 0;
}
