// libFuzzer entry for Open Inventor files: the text parsed into a node tree, the tree walked and
// written back, and the same file loaded as a scene mesh.
#include "common_input.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxcore/scene3d/CPLIVParser.h"
#include "hxformats/common/PLPlatform.h"

#include <QFile>

#include <cstdio>
#include <vector>

namespace {

/// Reads every node's vertices, faces and texts the way the scene builder does, a few levels deep.
void walk(C3DSceneNode* node, int depth)
{
    if (!node || depth > 64)
        return;
    (void)node->getNodeID();
    std::vector<Coord3d> vertices;
    node->getVertices(vertices);
    std::vector<triangle> faces;
    node->getFaces(faces);
    QList<C3DSceneNode*> children;
    node->getChildrenNodes(children);
    for (C3DSceneNode* child : children)
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool rooted = [] {
        hxformats::setApplicationSupportRoot(fuzzinput::folder());
        return true;
    }();
    (void)rooted;
    const QString path = fuzzinput::write(data, size, QStringLiteral("input.iv"));
    const QString text = QString::fromLatin1(fuzzinput::bytes(data, size));
    if (C3DSeparatorNode* root = CPLIVParser().ivRead(path, text)) {
        walk(root, 0);
        (void)root->getSeparatorInfo();
        if (FILE* out = std::fopen(QFile::encodeName(fuzzinput::folder() + QStringLiteral("/saved.iv")).constData(), "w")) {
            CPLIVParser().ivWrite(out, root, true);
            std::fclose(out);
        }
        root->deleteNodes();
        delete root;
    }
    C3DMesh mesh(QStringLiteral("fuzz"));
    try {
        mesh.loadFromIV(QFile::encodeName(path).constData());
    } catch (int) {
        // A mesh above the size limits, as the load commands expect.
    }
    return 0;
}
