// File > Import > 3D Surface... of Open Inventor files into a sequence window, drawn in its "3D
// View": a surface whose Material gives every vertex its own colour shows those colours, and a
// surface in two separators whose Infos stand on one line arrives whole.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "GraphTestSupport.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// A closed box of 20 mm: its corners red, but for the two upper ones at y = 10, which are blue.
const QByteArray kTwoColourBox = "#Inventor V2.1 ascii\n\nSeparator {\n"
                                 "  Coordinate3 { point [ -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10,\n"
                                 "                        -10 -10 10, 10 -10 10, 10 10 10, -10 10 10 ] }\n"
                                 "  Material { diffuseColor [ 1 0 0, 1 0 0, 1 0 0, 1 0 0, 1 0 0, 1 0 0, 0 0 1, 0 0 1 ] }\n"
                                 "  IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 3, 2, -1, 4, 5, 6, -1, 4, 6, 7, -1,\n"
                                 "    0, 1, 5, -1, 0, 5, 4, -1, 1, 2, 6, -1, 1, 6, 5, -1, 2, 3, 7, -1, 2, 7, 6, -1,\n"
                                 "    3, 0, 4, -1, 3, 4, 7, -1 ] }\n}\n";

/// The same box in two separators of the root, the second half's faces in the second one, each
/// separator named by an Info on one line.
const QByteArray kBoxInTwoParts = "#Inventor V2.1 ascii\n\nSeparator {\n"
                                  "  Separator {\n    Info { string \"lower half\" }\n"
                                  "    Coordinate3 { point [ -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10,\n"
                                  "                          -10 -10 10, 10 -10 10, 10 10 10, -10 10 10 ] }\n"
                                  "    IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 3, 2, -1, 4, 5, 6, -1, 4, 6, 7, -1,\n"
                                  "      0, 1, 5, -1, 0, 5, 4, -1 ] }\n  }\n"
                                  "  Separator {\n    Info { string \"upper half\" }\n"
                                  "    IndexedFaceSet { coordIndex [ 1, 2, 6, -1, 1, 6, 5, -1, 2, 3, 7, -1, 2, 7, 6, -1,\n"
                                  "      3, 0, 4, -1, 3, 4, 7, -1 ] }\n  }\n}\n";

struct Hues {
    int nRed = 0;
    int nBlue = 0;
};

/// Pixels where red, or blue, clearly outweighs the two other channels.
Hues huesOf(const QImage& oPicture)
{
    const QImage rgb = oPicture.convertToFormat(QImage::Format_RGB32);
    Hues hues;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60)
                ++hues.nRed;
            if (qBlue(c) > qGreen(c) + 60 && qBlue(c) > qRed(c) + 60)
                ++hues.nBlue;
        }
    return hues;
}

/// File > Import > 3D Surface... of the main menu.
QAction* importSurfaceAction()
{
    QMenu* pImport = getApp()->getMainMenu()->getMenu(QStringLiteral("Import"));
    if (!pImport)
        return nullptr;
    for (QAction* pAction : pImport->actions())
        if (pAction->text().remove(QLatin1Char('&')) == QLatin1String("3D Surface..."))
            return pAction;
    return nullptr;
}

class Import3DSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        CHXPreference::loadPreferences();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    /// A shown sequence window with \a oFile imported through the menu; null when that failed.
    CHXSSequenceWindow* importInto(const QString& strClick, const QByteArray& oFile)
    {
        CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_dir.path(), strClick);
        if (!pWindow)
            return nullptr;
        pWindow->show();
        if (!QTest::qWaitForWindowExposed(pWindow))
            return nullptr;
        const QString strPath = m_dir.filePath(QStringLiteral("surface.iv"));
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(oFile) != oFile.size())
            return nullptr;
        file.close();
        QAction* pImport = importSurfaceAction();
        if (!pImport)
            return nullptr;
        graphtest::ModalScript script;
        script.saveAs(strPath, QStringLiteral("Open Inventor (*.iv)"));
        pImport->trigger();
        EXPECT_TRUE(script.done());
        return pWindow;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Import3DSurface, InventorVertexColours_TheViewShowsThem)
{
    CHXSSequenceWindow* pWindow = importInto(QStringLiteral("IMPC00000000000001"), kTwoColourBox);
    ASSERT_NE(pWindow, nullptr);
    C3DMesh* pMesh = pWindow->getSequenceDataset()->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_EQ(pMesh->getNumOfTriangles(), 12u);
    EXPECT_EQ(pMesh->vertexColors().size(), 32u) << "the window's surface lost the file's colours";
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pScene));
    // The upper face, which the view shows, shades from its red to its blue corners, instead of
    // taking the one colour of the surface preferences.
    Hues hues;
    EXPECT_TRUE(apptest::waitFor(
        [&]() {
            hues = huesOf(pScene->grabFramebuffer());
            return hues.nRed >= 200 && hues.nBlue >= 200;
        },
        10000))
        << "red pixels " << hues.nRed << ", blue pixels " << hues.nBlue;
}

TEST_F(Import3DSurface, SeparatorsWithOneLineInfos_TheWholeSurfaceArrives)
{
    CHXSSequenceWindow* pWindow = importInto(QStringLiteral("IMPS00000000000001"), kBoxInTwoParts);
    ASSERT_NE(pWindow, nullptr);
    C3DMesh* pMesh = pWindow->getSequenceDataset()->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->getNumOfVertices(), 8u);
    EXPECT_EQ(pMesh->getNumOfTriangles(), 12u) << "the faces of the second separator are missing";
}
