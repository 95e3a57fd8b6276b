// Drawing a mesh built from a grid through the scene graph: its grey faces, its photon-density
// colours, and nothing while it is hidden or being changed on another thread.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"

#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <qopengl.h>

#include <array>
#include <memory>
#include <vector>

namespace {

class MeshScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        fbo = std::make_unique<QOpenGLFramebufferObject>(32, 32, QOpenGLFramebufferObject::Depth);
        ASSERT_TRUE(fbo->bind());
        glViewport(0, 0, 32, 32);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 4, 0, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("3DMesh")));
        ASSERT_TRUE(mesh);
        // A flat 5 x 5 grid over 0..4 in x and y.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                grid.push_back({float(j), float(i), 0.0f});
        ASSERT_EQ(mesh->loadDataToMesh(reinterpret_cast<const float(*)[3]>(grid.data()), 5, 5, false), 1);
        mesh->setDrawMode(DRAW_SOLID);
        mesh->setShadeMode(SHADE_FLAT);
    }
    void TearDown() override
    {
        fbo.reset();
        context.doneCurrent();
    }
    std::array<int, 3> pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    C3DSGManager manager;
    C3DMesh* mesh = nullptr;
    std::vector<std::array<float, 3>> grid;
};

TEST_F(MeshScene, RenderSceneGraph_Solid_GreyFaces)
{
    manager.renderSceneGraph(GL_RENDER);
    const auto p = pixel(16, 16);
    EXPECT_NEAR(p[0], 153, 2);
    EXPECT_NEAR(p[1], 153, 2);
}

TEST_F(MeshScene, RenderSceneGraph_PhotonDensity_PaletteColours)
{
    std::vector<float> densities(25);
    for (size_t i = 0; i < densities.size(); ++i)
        densities[i] = float(i);
    CILPalette palette;
    palette.SetColorTable(HXS_CT_GRAYS, 0.0, 24.0);
    mesh->setPhotonDensityMapping(densities.data(), &palette);
    mesh->showPhotonDensity(true);
    manager.renderSceneGraph(GL_RENDER);
    // Grey levels rise with the density: brighter towards the top right.
    EXPECT_LT(pixel(2, 2)[0] + 20, pixel(29, 29)[0]);
}

TEST_F(MeshScene, RenderSceneGraph_HiddenOrBusyMesh_Skipped)
{
    mesh->show(false);
    manager.renderSceneGraph(GL_RENDER);
    EXPECT_EQ(pixel(16, 16), (std::array<int, 3>{0, 0, 0}));
    mesh->show(true);
    {
        // A build on another thread holds the mesh: drawing does not wait for it.
        QMutexLocker busy(&mesh->meshMutex());
        manager.renderSceneGraph(GL_RENDER);
    }
    EXPECT_EQ(pixel(16, 16), (std::array<int, 3>{0, 0, 0}));
}

} // namespace
