// The fluorescence tomography palette as the program gets it: the real module from the plug-in
// folder, its palette with the solver found in "Analysismethods", the method and mode choices,
// the key handling, the validity reports and the export of the result list.

#include "palette/CHXSQTOMPalette.h"

#include "PaletteTextFit.h"
#include "TomoPaletteChecks.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMutex>
#include <QPluginLoader>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

QPluginLoader& loader()
{
    static QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxfluopalette.so"));
    return oLoader;
}

CHXToolPalettePluginBase* rootObject()
{
    return qobject_cast<CHXToolPalettePluginBase*>(loader().instance());
}

/// A palette of this test's own build of the classes (the module's palette is reached through
/// its root object only), loading its solvers from the program's solver folder.
CHXSQTOMPalette* palette()
{
    static QPointer<CHXSQTOMPalette> pPalette;
    if (!pPalette)
        pPalette = new CHXSQTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    return pPalette.data();
}

/// Releases the module's root object and palette, and this test's palette, while the
/// application exists.
class ReleaseModules : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete palette();
        if (loader().isLoaded())
            loader().unload();
    }
};
const ::testing::Environment* const g_pRelease = ::testing::AddGlobalTestEnvironment(new ReleaseModules);

void press(QWidget* pWidget, int nKey)
{
    QKeyEvent oPress(QEvent::KeyPress, nKey, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &oPress);
}

} // namespace

TEST(QTOMPaletteModule, RootObject_NamePositionOnePaletteWithTheNNLSSolver)
{
    CHXToolPalettePluginBase* pRoot = rootObject();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getPaletteName(), QStringLiteral("QTOM 3D Reconstruction"));
    EXPECT_EQ(pRoot->getPaletteLocation(), 11);
    QWidget* pModulePalette = pRoot->getPalette();
    ASSERT_NE(pModulePalette, nullptr);
    EXPECT_EQ(pRoot->getPalette(), pModulePalette);
    EXPECT_STREQ(pModulePalette->metaObject()->className(), "CHXSQTOMPalette");
    auto* pMethods = pModulePalette->findChild<QComboBox*>(QStringLiteral("m_QTOMmethod"));
    ASSERT_NE(pMethods, nullptr);
    // Both solvers of the solver folder, in file order; NNLS is the default.
    ASSERT_EQ(pMethods->count(), 2);
    EXPECT_EQ(pMethods->itemText(0), QStringLiteral("ART"));
    EXPECT_EQ(pMethods->itemText(1), QStringLiteral("NNLS"));
    EXPECT_EQ(pMethods->currentText(), QStringLiteral("NNLS"));
    CHXSQTOMPalette* p = palette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strAnalysisType, QStringLiteral("QTOM"));
    ASSERT_EQ(p->m_QTOMmethod->count(), 2);
    EXPECT_EQ(p->m_QTOMmethod->currentText(), QStringLiteral("NNLS"));
    ASSERT_NE(p->currentSolver(), nullptr);
    EXPECT_EQ(p->m_algorithmStackedWidget->currentWidget(), p->currentSolver());
    EXPECT_EQ(p->currentSolver()->parent(), p->m_algorithmStackedWidget);
    EXPECT_LE(pModulePalette->findChild<QTabWidget*>(QStringLiteral("QTOMTabWidget"))->maximumWidth(), 270);
    EXPECT_EQ(p->sizeHint().width(), 305);
    // A name not in the table changes nothing.
    p->UpdateReconMethod(QString());
    EXPECT_EQ(p->m_QTOMmethod->currentText(), QStringLiteral("NNLS"));
}

TEST(QTOMPaletteModule, Form_ListsAfterInitAndAfterLanguageChange)
{
    CHXSQTOMPalette* p = palette();
    ASSERT_NE(p, nullptr);
    QTreeWidget* pList = p->m_pSeqWavelengthsLV;
    ASSERT_EQ(pList->columnCount(), 5);
    EXPECT_EQ(pList->headerItem()->text(0), QStringLiteral("#"));
    EXPECT_EQ(pList->headerItem()->text(4), QStringLiteral("Threshold %"));
    EXPECT_TRUE(pList->isColumnHidden(3));
    EXPECT_EQ(p->m_pQTOMResultsLV->headerItem()->text(0), QStringLiteral("Key"));
    EXPECT_EQ(p->m_pSelectedLabel->text(), QStringLiteral("Select Image Sources:"));
    EXPECT_EQ(p->m_pQTOMStartBtn->text(), QStringLiteral("Reconstruct"));
    EXPECT_FALSE(p->m_pExportResultsBtn->isEnabled());
    // The export button shows the export picture at 14 by 14 beside its text.
    EXPECT_EQ(p->m_pExportResultsBtn->text(), QStringLiteral("Export Results"));
    EXPECT_EQ(p->m_pExportResultsBtn->iconSize(), QSize(14, 14));
    ASSERT_FALSE(p->m_pExportResultsBtn->icon().isNull());
    EXPECT_EQ(p->m_pExportResultsBtn->icon().pixmap(14, 14).toImage(),
              QIcon(QStringLiteral(":/images/export_enabled.xpm")).pixmap(14, 14).toImage());
    p->languageChange();
    EXPECT_EQ(pList->headerItem()->text(0), QStringLiteral("Source"));
    EXPECT_EQ(p->m_pSelectedLabel->text(), QStringLiteral("Select Filters:"));
    EXPECT_EQ(p->m_pBTOMResultsLbl->text(), QStringLiteral("BTOM/QTOM Results:"));
    EXPECT_EQ(p->m_pQTOMResultsLV->headerItem()->text(0), QStringLiteral("Column 1"));
    p->m_pQTOMResultsLV->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
}

TEST(QTOMPaletteModule, StartMenu_SwitchesModesAndKeys)
{
    CHXSQTOMPalette* p = palette();
    ASSERT_NE(p, nullptr);
    QList<QAction*> lstActions = p->m_pQTOMStartBtn->menu()->actions();
    ASSERT_EQ(lstActions.size(), 2);
    p->onClickStartRecon(lstActions.at(1));
    EXPECT_TRUE(p->m_bManualRecon);
    EXPECT_EQ(p->m_pQTOMStartBtn->text(), QStringLiteral("Manual Recon"));
    EXPECT_TRUE(lstActions.at(1)->isChecked());
    EXPECT_FALSE(lstActions.at(0)->isChecked());
    p->onClickStartRecon(lstActions.at(0));
    EXPECT_FALSE(p->m_bManualRecon);
    EXPECT_EQ(p->m_pQTOMStartBtn->text(), QStringLiteral("Reconstruct"));
    EXPECT_TRUE(p->m_pUseSaturationImagesCheckbox->isHidden());

    // Alt shows the solver's parameters floating and hides them again; Escape does not close.
    p->show();
    press(p, Qt::Key_Alt);
    EXPECT_TRUE(p->m_pAdvanceParamsdockWidget->isVisible());
    EXPECT_TRUE(p->m_pAdvanceParamsdockWidget->isFloating());
    press(p, Qt::Key_Alt);
    EXPECT_FALSE(p->m_pAdvanceParamsdockWidget->isVisible());
    press(p, Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
    p->hide();
}

TEST(QTOMPaletteModule, SolverSettings_HiddenWithThePaletteShownAgainByTheFirstAlt)
{
    CHXSQTOMPalette* p = palette();
    ASSERT_NE(p, nullptr);
    tomotest::expectSolverSettingsGoWithThePalette(p, p->m_pAdvanceParamsdockWidget);
}

TEST(QTOMPaletteModule, Validity_NoDataOrOtherTabNotValid)
{
    CHXToolPalettePluginBase* pRoot = rootObject();
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->getPalette(), nullptr);
    QSignalSpy oSpy(pRoot, &CHXToolPalettePluginBase::updatePluginValidity);
    pRoot->onSignalDatasetChanged(nullptr);
    pRoot->onSignalUpdatePluginPalette(QStringLiteral("Data Preview"));
    pRoot->onSignalUpdatePluginPalette(QStringLiteral("Other"));
    ASSERT_EQ(oSpy.count(), 3);
    for (const QList<QVariant>& lstArgs : oSpy)
        EXPECT_FALSE(lstArgs.at(1).toBool());
}

TEST(QTOMPaletteModule, ToolPalette_ControlsShowTheirWholeTexts)
{
    // The program's palette in the tool palette's stack under the desktop fonts of 9 and 10
    // points: the method row and the tissue list show their texts whole within its fixed width.
    analysistest::expectWholeTextsInToolStack(
        rootObject(), {"QTOMTabWidget", "m_QTOMmethod", 1, {"m_pCheckAlignmentBtn", "m_pQTOMStartBtn"}, {"m_pTissuePropsCB"}, false});
}

TEST(QTOMPaletteModule, ExportResults_ContextMenuTextAndButtonCsv)
{
    CHXSQTOMPalette* p = palette();
    ASSERT_NE(p, nullptr);
    p->m_pQTOMResultsLV->clear();
    new QTreeWidgetItem(p->m_pQTOMResultsLV, QStringList{QStringLiteral("Center (mm)"), QStringLiteral("1.0, 2.0, 3.0")});
    new QTreeWidgetItem(p->m_pQTOMResultsLV, QStringList{QStringLiteral("Number of voxels"), QStringLiteral("12")});
    QTemporaryDir oDir;
    const QString strBase = oDir.filePath(QStringLiteral("result"));
    QString strFilterGiven, strTitleGiven;
    CHXSFileDialog::setSaveFileAnswer([&](const QString& strTitle, const QString& strFilter, QString* pSelected) {
        strTitleGiven = strTitle;
        strFilterGiven = strFilter;
        if (pSelected)
            *pSelected = strFilter.section(QStringLiteral(";;"), 0, 0);
        return strBase;
    });
    p->exportQTOMResults(false);
    QFile oText(strBase + QStringLiteral(".txt"));
    ASSERT_TRUE(oText.open(QIODevice::ReadOnly));
    EXPECT_EQ(oText.readAll(), QByteArray("\"Key\" \"Value\"\n\"Center (mm)\" \"1.0, 2.0, 3.0\"\nNumber of voxels 12\n")
                                   .replace("Number of voxels 12", "\"Number of voxels\" 12"));
    EXPECT_EQ(strFilterGiven, QStringLiteral("QTOM Results File (*.txt);;CSv(*.csv)"));
    EXPECT_EQ(strTitleGiven, QStringLiteral("Save QTOM Results"));
    p->onClickExportResultsButton();
    QFile oCsv(strBase + QStringLiteral(".csv"));
    ASSERT_TRUE(oCsv.open(QIODevice::ReadOnly));
    EXPECT_EQ(oCsv.readAll(), QByteArray("\"Key\",\"Value\"\nCenter (mm),\"1.0, 2.0, 3.0\"\nNumber of voxels,12\n"));
    CHXSFileDialog::setSaveFileAnswer(nullptr);
    p->m_pQTOMResultsLV->clear();
}

TEST(QTOMPaletteModule, SolverListOpened_WidgetsGoWithThePaletteWhileTheApplicationLives)
{
    // The program's road: the parameter panel of each method, its lists opened and closed, then
    // the palette deleted as File > Exit deletes it. The solver widgets go with the palette,
    // while the application lives; none is left for the plug-in libraries to delete after it
    // (a list's popup window cannot be destroyed then). A new palette gets its widgets again.
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    QStackedWidget* pStack = pPalette->m_algorithmStackedWidget;
    ASSERT_NE(pStack, nullptr);
    ASSERT_GE(pStack->count(), 1) << "the fluorescence solvers are pages of the palette";
    QDockWidget* pDock = pPalette->m_pAdvanceParamsdockWidget;
    const int nPages = tomotest::expectSolverWidgetsGoWithThePalette(std::move(pPalette), pStack, pDock, 1);
    auto pAgain = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    ASSERT_EQ(pAgain->m_algorithmStackedWidget->count(), nPages);
    EXPECT_NE(pAgain->currentSolver(), nullptr);
    EXPECT_EQ(pAgain->m_QTOMmethod->count(), nPages);
}

TEST(QTOMPaletteModule, InitAgain_EachControlKeepsItsConnections)
{
    // The program runs the palette's init once more after making it: no button, list or menu
    // may then reach its slot twice (a second click, save or run from one press).
    CHXSQTOMPalette oPalette(nullptr, nullptr, false, Qt::WindowFlags());
    CHXSQTOMPalette* p = &oPalette;
    ASSERT_NE(p->m_pReconMenu, nullptr);
    ASSERT_NE(p->m_pOptHandler, nullptr);
    tomotest::expectInitConnectsOnce(
        {{p->m_pQTOMStartBtn, SIGNAL(clicked(bool)), "Reconstruct"},
         {p->m_pCheckAlignmentBtn, SIGNAL(clicked(bool)), "Align"},
         {p->m_pSaveResultsBtn, SIGNAL(clicked(bool)), "Save"},
         {p->m_pLoadResultsBtn, SIGNAL(clicked(bool)), "Load"},
         {p->m_pDeleteResultsBtn, SIGNAL(clicked(bool)), "Delete"},
         {p->m_pPhotonDensityMapsBtn, SIGNAL(clicked(bool)), "photon-density maps"},
         {p->m_pExportResultsBtn, SIGNAL(clicked(bool)), "Export Results"},
         {p->m_pWPQuantResultPB, SIGNAL(clicked(bool)), "calibration result"},
         {p->m_pSavedResultsCB, SIGNAL(editTextChanged(QString)), "saved-result name"},
         {p->m_pWPQuantResultCB, SIGNAL(currentTextChanged(QString)), "calibration list"},
         {p->m_QTOMmethod, SIGNAL(currentIndexChanged(int)), "method list"},
         {p->m_pReconMenu, SIGNAL(triggered(QAction*)), "start menu"},
         {p->m_pQTOMResultsLV, SIGNAL(customContextMenuRequested(QPoint)), "result table"},
         {p->m_pSeqWavelengthsLV, SIGNAL(itemChanged(QTreeWidgetItem*,int)), "image list check"},
         {p->m_pSeqWavelengthsLV, SIGNAL(itemSelectionChanged()), "image list selection"},
         {p->m_pSeqWavelengthsLV, SIGNAL(itemClicked(QTreeWidgetItem*,int)), "image list click"},
         {p->m_pTissuePropsCB, SIGNAL(currentIndexChanged(int)), "tissue list"},
         {p->m_pRefractiveIndexTxt, SIGNAL(textChanged(QString)), "index of refraction"},
         {p->m_pOptHandler, SIGNAL(optPropsSelectionChanged()), "optical properties"}},
        [p] { p->init(); });
    // The palette is whole again after it: its methods, its start mode and its Escape key.
    EXPECT_EQ(p->m_algorithmStackedWidget->count(), p->m_QTOMmethod->count());
    EXPECT_NE(p->currentSolver(), nullptr);
    EXPECT_EQ(p->m_pQTOMStartBtn->text(), QStringLiteral("Reconstruct"));
}

TEST(QTOMPaletteModule, OrganSetOfAResult_AskedOfThe3DControlsThroughTheModule)
{
    // A loaded result names the organ set its registered surfaces belong to: the palette asks the
    // 3D controls, through the module's root object, to load it, holding the request's mutex
    // until they answer; with nobody to answer the request returns all the same.
    CHXToolPalettePluginBase* pRoot = rootObject();
    ASSERT_NE(pRoot, nullptr);
    auto* pPalette = dynamic_cast<CHXSBasePalette*>(pRoot->getPalette());
    ASSERT_NE(pPalette, nullptr);
    QString strOrgans = QStringLiteral("Mouse Organs");
    pPalette->loadOrganToScene(strOrgans);
    QStringList lstAsked;
    bool bHeld = false;
    const QMetaObject::Connection oAnswer =
        QObject::connect(pRoot, &CHXToolPalettePluginBase::ask3DPletteLoadOrgan, [&](QString& strName, QMutex& oMutex) {
            lstAsked << strName;
            bHeld = !oMutex.tryLock();
            oMutex.unlock();
        });
    pPalette->loadOrganToScene(strOrgans);
    QObject::disconnect(oAnswer);
    EXPECT_EQ(lstAsked, QStringList{strOrgans});
    EXPECT_TRUE(bHeld);
}
