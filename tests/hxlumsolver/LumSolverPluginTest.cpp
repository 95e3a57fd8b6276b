// The NNLS solver module loaded as a real plug-in file.

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

// The order matters: metadata is read first, then the root is created, queried and finally
// unloaded.
TEST(LumSolverPlugin, Load_NNLSRootAnswersThePalette)
{
    QPluginLoader loader(QStringLiteral(HX_LUMSOLVER_MODULE));
    EXPECT_TRUE(QFileInfo(loader.fileName()).fileName().toLower().contains(QLatin1String("btom")));
    // The IID comes from metadata embedded in the file, so it can be read before the module's code
    // is loaded.
    EXPECT_EQ(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.btomnnls"));
    QObject* root = loader.instance();
    ASSERT_TRUE(root) << loader.errorString().toStdString();
    // While the module stays loaded, the loader hands back the same root object.
    EXPECT_EQ(loader.instance(), root);
    auto* plugin = qobject_cast<AnalysisAlgorithmPluginBase*>(root);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->getMethodName(), QStringLiteral("NNLS"));
    EXPECT_EQ(plugin->getPaletteModuleName().toLower(), QStringLiteral("btom_palette"));
    EXPECT_TRUE(plugin->defaultPluginMethod());
    EXPECT_TRUE(plugin->defaultVisibilityForPluggin());
    // The setter is expected to change nothing: the flag reads true before and after false is
    // passed.
    plugin->setDefaultVisibilityforPlugin(false);
    EXPECT_TRUE(plugin->defaultVisibilityForPluggin());
    ReconstructionBase* widget = plugin->getAnalysisPointer();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->m_strMethodName, QStringLiteral("NNLS"));
    plugin->init(); // a second init keeps the one widget
    EXPECT_EQ(plugin->getAnalysisPointer(), widget);
    // Unloading deletes the root object, so root and plugin must not be used after this.
    EXPECT_TRUE(loader.unload());
}
