#pragma once
/// \brief An analysis palette plug-in for the tests: its palette derives from the analysis
/// palette base, finds the luminescence solver plug-ins in "plugins/Analysismethods" and, from
/// the Tools menu item "Test Reconstruction", reconstructs the active sequence window's sequence
/// and saves the result into the sequence's "XML" folder as "BTOM_1.xml", or, when that file
/// exists, loads it back into the 3D scene; either way it then shows the measured, simulated and
/// error maps in the photon density map window. What it did goes to the activity log.

#include "hxanalysis/analysis/Analysis3DBase.h"
#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPluginLoader>
#include <QPointer>

#include <memory>

class AnalysisAlgorithmPluginBase;
class CDLWindow;

/// The driver of a test run: the solver widget reconstructs the measured densities it was given.
class CHXSTestAnalysis : public CAnalysis3DBase {
public:
    void doReconstruction() override;
    bool loadSequence(CHXSSequenceDataset* pSequence) override { return CAnalysis2DBase::loadSequence(pSequence); }
    void saveAnalysisResults(QWidget* pParent, QString strPath) override;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;
    void getSelectedClickNumbers(QStringList& lstClickNumbers) override;
    void saveOptimizedFitparameters(QWidget* pParent, QString strPath) override;
    void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) override;
    /// Colours the scene mesh by the first measured map.
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue) override;

    std::vector<std::vector<float>> m_vecMeasured;
};

class CHXSTestAnalysisPalette : public CHXSBasePalette {
    Q_OBJECT

public:
    CHXSTestAnalysisPalette();
    ~CHXSTestAnalysisPalette() override;

    /// Loads the solver plug-ins of \a strFolder: files whose lower-cased name holds ".so" and
    /// "btom", cast by the solver interface, of the palette module "BTOM_Palette".
    void loadSolvers(const QString& strFolder);
    /// Reconstructs or restores the result of the active sequence window.
    void runOnActiveSequence();

private:
    bool reconstruct(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, const QString& strFile);
    bool restore(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, const QString& strFile);
    void logOriginal(CHXSSequenceDataset* pSequence);
    /// Shows the maps of the last run or restore over the sequence's mesh and notes how many of
    /// the window's map cells came out painted.
    void showPhotonDensityMaps(C3DMesh* pMesh);

    std::vector<std::unique_ptr<QPluginLoader>> m_vecLoaders;
    QPointer<AnalysisAlgorithmPluginBase> m_pSolver;
    CHXSTestAnalysis m_oAnalysis;
    QMap<int, _SFMatrix> m_mapMatrices;
    std::vector<std::vector<float>> m_vecShownMeasured;
    std::vector<std::vector<float>> m_vecShownSimulated;
    QPointer<CDLWindow> m_pMapWindow;
};

class CHXSTestAnalysisPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.Brennock.Helvix.CHXToolPalettePluginBase/1.0")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSTestAnalysisPalettePlugin();
    ~CHXSTestAnalysisPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("Test Analysis"); }
    int getPaletteLocation() override { return 6; }
    void executePlugin() override;
    bool defaultVisibilityForPluggin() override { return true; }
    bool hasMenuBasedAction() override { return true; }
    int pluginMenu() override { return 0; }
    QAction* pluginAction() override;
    QString PluginMenuItem() override { return QStringLiteral("Test Reconstruction"); }

private:
    QPointer<CHXSTestAnalysisPalette> m_pPalette;
    QAction* m_pAction = nullptr;
};
