// The luminescence palette offscreen with the build's solver plug-ins, and the analysis's rules
// that need no sequence: the setup file, the speed of light, the photon-density CSV and the
// database names of the result rows.

#ifdef HX_HAVE_TOMO_TABLE

#include "analysis/CBTOMAnalysis.h"
#include "palette/CHXSSLABTOMPalette.h"

#include "TomoPaletteChecks.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"

#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QPointer>
#include <QLineEdit>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMutex>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// Builds a palette and then loads the solver plug-ins from the folder the build passes in
// HX_LUM_SOLVER_DIR, so a test finds the method list filled. rows() then puts filter rows and
// image entries in place by hand, which lets the run checks work without a sequence.
struct Palette {
    CHXSSLABTOMPalette palette{nullptr, "", false, Qt::WindowFlags()};
    Palette() { palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR)); }

    /// One filter row per entry (name, minimum radiance text), checked; the analysis's map gets
    /// the entries of \a lstMapped with peak radiance 1e6.
    void rows(const QList<QPair<QString, QString>>& lstRows, const QStringList& lstMapped)
    {
        // Filling the rows would emit itemChanged for each text and check state, and the palette's
        // own slots on that signal would react to half-built rows. Sorting is off so that the rows
        // keep the order given, since the tests read them back by index.
        palette.m_pSeqWavelengthsLV->blockSignals(true);
        palette.m_pSeqWavelengthsLV->setSortingEnabled(false);
        palette.m_pSeqWavelengthsLV->clear();
        for (const auto& r : lstRows) {
            auto* pItem = new QTreeWidgetItem(palette.m_pSeqWavelengthsLV);
            pItem->setText(0, r.first);
            pItem->setText(1, r.second);
            pItem->setCheckState(0, Qt::Checked);
        }
        palette.m_pSeqWavelengthsLV->blockSignals(false);
        // The entries are separate from the rows on purpose: a name in lstRows that is absent from
        // lstMapped becomes a checked row without an image entry, which is one of the refusals of
        // a run.
        palette.getBTOMModule()->m_mapImages.clear();
        for (const QString& s : lstMapped) {
            BTOMImageEntry e;
            e.filter = s;
            e.peakRadiance = 1.0e6f;
            e.dynamicRange = 10.0f;
            palette.getBTOMModule()->m_mapImages.insert(s, e);
        }
    }
};

} // namespace

// The texts are compared letter for letter, so a changed tool tip needs its row here changed as
// well. A failure names the control by its object name.
TEST(LumPalette, Form_ControlsShowTheirToolTips)
{
    Palette p;
    CHXSSLABTOMPalette& w = p.palette;
    const QList<QPair<QWidget*, const char*>> tips{
        {w.m_BTOMmethod, "Select reconstruciton algorithm"},
        {w.m_pBatchProcessBtn, "Start Batch Processing"},
        {w.m_pCheckAlignmentBtn, "Check CT/Optical/SVM alignment"},
        {w.m_pSLABTOMStartBtn, "Click either Reconstruct (one-click) for automated or Manual Recon for user defined 3D BTOM reconstruction."},
        {w.m_pWPQuantResultPB, "Quantification Result Table"},
        {w.m_pPhotonDensityMapsBtn, "Show Photon Density Map."},
        {w.m_pExportResultsBtn, "Export BTOM Results"},
        {w.m_pDeleteResultsBtn, "Delete selected BTOM analysi result."},
        {w.m_pLoadResultsBtn, "Load selected BTOM analysis result."},
        {w.m_pSaveResultsBtn, "Save the current BTOM analysis result with the given name."},
    };
    for (const auto& t : tips)
        EXPECT_EQ(t.first->toolTip(), QString::fromLatin1(t.second)) << t.first->objectName().toStdString();
}

// indexOfSignal gives -1 for an unknown signature and looks for the normalized form, so the
// strings have no blanks after the commas. Both forms must be found for connections made by
// signature text, with the record or without it.
TEST(LumPalette, LoadSignal_DeclaredWithAndWithoutTheDownloadRecord)
{
    const QMetaObject& oMeta = CHXSSLABTOMPalette::staticMetaObject;
    EXPECT_GE(oMeta.indexOfSignal("signalBTOMLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)"), 0);
    EXPECT_GE(oMeta.indexOfSignal("signalBTOMLoadFile(QString,bool,ESTATUS*)"), 0);
}

TEST(LumPalette, Construct_MethodsFromTheSolverFolderNNLSChosenPropertiesTabFirst)
{
    Palette p;
    CHXSSLABTOMPalette& w = p.palette;
    // The indexes used below, 0 for ART and the chosen entry for NNLS, only mean something with
    // exactly two methods loaded.
    ASSERT_EQ(w.m_BTOMmethod->count(), 2);
    // File order: libhxbtomart.so before libhxbtomnnls.so; the default method is NNLS.
    EXPECT_EQ(w.m_BTOMmethod->itemText(0), QStringLiteral("ART"));
    EXPECT_EQ(w.m_BTOMmethod->currentText(), QStringLiteral("NNLS"));
    ReconstructionBase* pNNLS = w.getBTOMModule()->m_p3DRecon;
    ASSERT_NE(pNNLS, nullptr);
    EXPECT_EQ(pNNLS->m_strMethodName, QStringLiteral("NNLS"));
    // The solver is itself the parameter page: the object the analysis runs and the page on top of
    // the stack must be the same one, or the user would edit the settings of a solver that is not
    // used.
    EXPECT_EQ(w.m_pAlgorithmStackedWidget->currentWidget(), pNNLS);
    EXPECT_EQ(w.m_pAlgorithmStackedWidget->objectName(), QStringLiteral("m_algorithmStackedWidget"));
    // Tabs count from 0, so this is the second page.
    EXPECT_EQ(w.SLABTOMTabWidget->currentIndex(), 1);
    EXPECT_EQ(w.m_pSavedResultsCB->currentText(), QStringLiteral("<< No Data available >>"));
    // Nothing has been loaded yet, so the palette starts with its start button off.
    EXPECT_FALSE(w.m_pSLABTOMStartBtn->isEnabled());

    // Names compare exactly: "nnls" is no method; choosing ART in the list makes it the solver.
    w.UpdateReconMethod(QStringLiteral("nnls"));
    // An unknown name leaves the current solver in place and does not clear it.
    EXPECT_EQ(w.getBTOMModule()->m_p3DRecon, pNNLS);
    // NNLS is current, so index 0 is a real change and the list emits its signal; the solver is
    // switched through that connection and not by a direct call.
    w.m_BTOMmethod->setCurrentIndex(0);
    ASSERT_NE(w.getBTOMModule()->m_p3DRecon, nullptr);
    EXPECT_EQ(w.getBTOMModule()->m_p3DRecon->m_strMethodName, QStringLiteral("ART"));
    EXPECT_EQ(w.m_pAlgorithmStackedWidget->currentWidget(), w.getBTOMModule()->m_p3DRecon);
}

TEST(LumPalette, InitAgain_EachControlKeepsItsConnections)
{
    // Another init of the palette must not connect a button, list or menu twice (a second run,
    // save or batch from one press).
    Palette p;
    CHXSSLABTOMPalette& w = p.palette;
    // The menu and the handler serve as senders in the table below, so they must exist before it
    // is built.
    ASSERT_NE(w.m_pStartMenu, nullptr);
    ASSERT_NE(w.getOptHandler(), nullptr);
    // Each row pairs a sender with one signal and a readable name. The callable at the end repeats
    // what the fixture did, init and then the plug-in load, because both steps could add
    // connections or list entries a second time.
    tomotest::expectInitConnectsOnce(
        {{w.m_pSLABTOMStartBtn, SIGNAL(clicked(bool)), "Reconstruct"},
         {w.m_pCheckAlignmentBtn, SIGNAL(clicked(bool)), "Align"},
         {w.m_pBatchProcessBtn, SIGNAL(clicked(bool)), "Batch"},
         {w.m_pSaveResultsBtn, SIGNAL(clicked(bool)), "Save"},
         {w.m_pLoadResultsBtn, SIGNAL(clicked(bool)), "Load"},
         {w.m_pDeleteResultsBtn, SIGNAL(clicked(bool)), "Delete"},
         {w.m_pPhotonDensityMapsBtn, SIGNAL(clicked(bool)), "photon-density maps"},
         {w.m_pExportResultsBtn, SIGNAL(clicked(bool)), "Export Results"},
         {w.m_pWPQuantResultPB, SIGNAL(clicked(bool)), "calibration result"},
         {w.m_pSavedResultsCB, SIGNAL(editTextChanged(QString)), "saved-result name"},
         {w.m_pWPQuantResultCB, SIGNAL(currentTextChanged(QString)), "calibration list"},
         {w.m_BTOMmethod, SIGNAL(currentIndexChanged(int)), "method list"},
         {w.m_pStartMenu, SIGNAL(triggered(QAction*)), "start menu"},
         {w.m_pBTOMResultsLV, SIGNAL(customContextMenuRequested(QPoint)), "result table"},
         {w.m_pSeqWavelengthsLV, SIGNAL(itemChanged(QTreeWidgetItem*,int)), "filter list"},
         {w.m_pSeqWavelengthsLV, SIGNAL(itemSelectionChanged()), "filter list selection"},
         {w.m_pRefractiveIndexTxt, SIGNAL(textChanged(QString)), "index of refraction"},
         {w.getOptHandler(), SIGNAL(optPropsSelectionChanged()), "optical properties"}},
        [&w] {
            w.init();
            w.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        });
    // Both filter-list slots stay: the check and the minimum radiance.
    EXPECT_EQ(tomotest::receiversOf(w.m_pSeqWavelengthsLV, SIGNAL(itemChanged(QTreeWidgetItem*,int))), 2);
    // The second plug-in load must replace the methods and not append them, which would give 4
    // entries, and the default has to be chosen again.
    EXPECT_EQ(w.m_BTOMmethod->count(), 2);
    EXPECT_EQ(w.m_BTOMmethod->currentText(), QStringLiteral("NNLS"));
    EXPECT_EQ(w.m_pSLABTOMStartBtn->text(), QStringLiteral("Reconstruct"));

    // A calibration result window shown before stays the palette's after another init: it is
    // neither forgotten (left on the screen, never deleted) nor made a second time.
    w.m_strWPQuantText = QStringLiteral("745 800 1.0 2.0");
    // The text set just above gives the slot something to show; the slot is called directly, so
    // the state of the button plays no part.
    w.onClickQuantResultPB();
    // A QPointer turns null when its window is deleted, so the comparisons after the second init
    // do not use the address of a destroyed window.
    const QPointer<CHXSWPQuantResultWindow> pWindow = w.m_pWPQuantResultWnd;
    ASSERT_NE(pWindow, nullptr);
    w.init();
    EXPECT_EQ(w.m_pWPQuantResultWnd, pWindow.data());
    // Set once more so that the second click does not depend on what init does with the text.
    w.m_strWPQuantText = QStringLiteral("745 800 1.0 2.0");
    w.onClickQuantResultPB();
    EXPECT_EQ(w.m_pWPQuantResultWnd, pWindow.data());
}

TEST(LumPalette, ExportResults_ListMenuOffersTextAndCsvButtonCsvOnly)
{
    Palette p;
    CHXSSLABTOMPalette& palette = p.palette;
    // Leaves only the two rows added next, so the exported files can be compared as a whole.
    palette.m_pBTOMResultsLV->clear();
    new QTreeWidgetItem(palette.m_pBTOMResultsLV, QStringList{QStringLiteral("Tissue Properties"), QStringLiteral("Muscle, Skin")});
    new QTreeWidgetItem(palette.m_pBTOMResultsLV, QStringList{QStringLiteral("Total # of data pts"), QStringLiteral("1200")});
    QTemporaryDir oDir;
    const QString strBase = oDir.filePath(QStringLiteral("result"));
    QStringList lstFilters, lstTitles;
    // Answers the save dialog in place of the user. It records title and filter, picks the first
    // filter of the list (the part before ";;") and returns a path without a suffix, so the export
    // has to add ".txt" or ".csv" according to the selected filter.
    CHXSFileDialog::setSaveFileAnswer([&](const QString& strTitle, const QString& strFilter, QString* pSelected) {
        lstTitles << strTitle;
        lstFilters << strFilter;
        if (pSelected)
            *pSelected = strFilter.section(QStringLiteral(";;"), 0, 0);
        return strBase;
    });
    // The list's "Export Results" offers text first, then CSV; a cell holding the separator (a
    // blank in text) is quoted, so that the columns read back.
    palette.exportBTOMResults(false);
    QFile oText(strBase + QStringLiteral(".txt"));
    ASSERT_TRUE(oText.open(QIODevice::ReadOnly));
    // With a blank as separator both "Tissue Properties" and "Muscle, Skin" need quotes, while
    // 1200 stays bare.
    EXPECT_EQ(oText.readAll(),
              QByteArray("\"Key\" \"Value\"\n\"Tissue Properties\" \"Muscle, Skin\"\n\"Total # of data pts\" 1200\n"));
    // The palette's button writes CSV only.
    palette.m_pExportResultsBtn->setEnabled(true);
    // click() does nothing on a disabled button, hence the setEnabled before it.
    palette.m_pExportResultsBtn->click();
    QFile oCsv(strBase + QStringLiteral(".csv"));
    ASSERT_TRUE(oCsv.open(QIODevice::ReadOnly));
    // Here the separator is the comma, so "Tissue Properties" goes without quotes and only
    // "Muscle, Skin" keeps them. The two header words are quoted in both formats.
    EXPECT_EQ(oCsv.readAll(), QByteArray("\"Key\",\"Value\"\nTissue Properties,\"Muscle, Skin\"\nTotal # of data pts,1200\n"));
    EXPECT_EQ(lstFilters, (QStringList{QStringLiteral("BTOM Results File (*.txt);;CSv(*.csv)"),
                                       QStringLiteral(" Results File CSv(*.csv)")}));
    EXPECT_EQ(lstTitles, (QStringList{QStringLiteral("Save BTOM results"), QStringLiteral("Save BTOM results")}));
    // The answer holds references to this test's local variables, so it has to be removed before
    // they go out of scope.
    CHXSFileDialog::setSaveFileAnswer(nullptr);
}

TEST(LumPalette, AltKey_ShowsAndHidesTheSolverParameters)
{
    Palette p;
    // isVisible() is false for a child of a hidden window, so without show() the dock could not be
    // seen to change.
    p.palette.show();
    EXPECT_FALSE(p.palette.m_pAdvanceParamsdockWidget->isVisible());
    QKeyEvent oAlt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    // The press alone toggles the dock, no release is sent. sendEvent delivers at once and does
    // not take ownership, so the same event on the stack serves for the second press.
    QApplication::sendEvent(&p.palette, &oAlt);
    EXPECT_TRUE(p.palette.m_pAdvanceParamsdockWidget->isVisible());
    QApplication::sendEvent(&p.palette, &oAlt);
    EXPECT_FALSE(p.palette.m_pAdvanceParamsdockWidget->isVisible());
    // Escape leaves the palette open.
    QKeyEvent oEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&p.palette, &oEscape);
    EXPECT_TRUE(p.palette.isVisible());
}

// Alt toggles the dock, so hiding the palette has to leave the dock counted as hidden; otherwise
// the first Alt after reopening would hide it and only the second would show it. The check is
// shared through tomotest and needs just the palette and its dock.
TEST(LumPalette, SolverSettings_HiddenWithThePaletteShownAgainByTheFirstAlt)
{
    Palette p;
    tomotest::expectSolverSettingsGoWithThePalette(&p.palette, p.palette.m_pAdvanceParamsdockWidget);
}

TEST(LumPalette, IndexOfRefraction_OutsideOneToTwoReplacedByTheDefault)
{
    Palette p;
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1", true},        {"1.4", true},      {"2", true},      {"2.000005", true},
                 {"0.99999", false}, {"2.00001", false}, {"2.0001", false}, {"abc", false}};
    for (const auto& c : cases) {
        // The field's own textChanged connection would correct a bad text before validateInputs
        // saw it, so signals are blocked while the text is set. They must be released again for
        // the edit at the end of the test.
        p.palette.m_pRefractiveIndexTxt->blockSignals(true);
        p.palette.m_pRefractiveIndexTxt->setText(QString::fromLatin1(c.text));
        p.palette.m_pRefractiveIndexTxt->blockSignals(false);
        // The return value tells whether the text was accepted as typed: "2.000005" gives true and
        // stays, "abc" gives false and the field then reads "1.4".
        EXPECT_EQ(p.palette.validateInputs(), c.accepted) << c.text;
        EXPECT_EQ(p.palette.m_pRefractiveIndexTxt->text(), c.accepted ? QString::fromLatin1(c.text) : QStringLiteral("1.4"))
            << c.text;
    }
    // A replaced value still lets later edits through.
    p.palette.m_pRefractiveIndexTxt->setText(QStringLiteral("3"));
    EXPECT_EQ(p.palette.m_pRefractiveIndexTxt->text(), QStringLiteral("1.4"));
}

TEST(LumPalette, SetIndexOfRefraction_ShownWithoutAChangeReported)
{
    Palette p;
    // The spy listens to the field. Setting a new text normally emits textChanged, so a count of 0
    // after two different values shows that the palette holds the signal back while it sets them.
    QSignalSpy oEdits(p.palette.m_pRefractiveIndexTxt, &QLineEdit::textChanged);
    // invokeMethod finds the method by name and returns false if the meta-object does not know it,
    // so this also checks that it can be reached that way with a float argument.
    ASSERT_TRUE(QMetaObject::invokeMethod(&p.palette, "setIndexofRefraction", Q_ARG(float, 1.37f)));
    EXPECT_EQ(p.palette.m_pRefractiveIndexTxt->text(), QStringLiteral("1.37"));
    p.palette.setIndexofRefraction(1.333333f);
    // The value is shown with six significant digits: 1.333333 becomes 1.33333, and 1.37 gets no
    // trailing zeros.
    EXPECT_EQ(p.palette.m_pRefractiveIndexTxt->text(), QStringLiteral("1.33333"));
    EXPECT_EQ(oEdits.count(), 0);
}

TEST(LumPalette, SolverListsOpened_WidgetsGoWithThePaletteWhileTheApplicationLives)
{
    // Each method's parameter panel with its lists opened and closed, then the palette deleted as
    // File > Exit deletes it: the solver widgets go with it, none is left for the plug-in
    // libraries to delete after the application. A new palette gets its widgets again.
    auto pPalette = std::make_unique<Palette>();
    // Stack and dock are taken out before the palette is moved into the helper, because pPalette
    // is empty afterwards.
    QStackedWidget* pStack = pPalette->palette.m_pAlgorithmStackedWidget;
    ASSERT_EQ(pStack->count(), 2);
    QDockWidget* pDock = pPalette->palette.m_pAdvanceParamsdockWidget;
    // Ownership passes to the helper, which can then delete the palette while the application
    // still runs. The expected 2 matches the two solver pages counted above.
    EXPECT_EQ(tomotest::expectSolverWidgetsGoWithThePalette(std::move(pPalette), pStack, pDock, 3), 2);
    // Loading the same plug-ins again in one process must give working widgets, so nothing may
    // still point to those deleted with the first palette.
    Palette oAgain;
    EXPECT_EQ(oAgain.palette.m_pAlgorithmStackedWidget->count(), 2);
    EXPECT_EQ(oAgain.palette.m_BTOMmethod->count(), 2);
    EXPECT_NE(oAgain.palette.getBTOMModule()->m_p3DRecon, nullptr);
}

TEST(LumPalette, OrganSetOfAResult_AskedOfThe3DControlsAndAnsweredOrNot)
{
    // A loaded result names the organ set its registered surfaces belong to: the palette asks the
    // 3D controls to load it, holding the request's mutex until they answer.
    Palette p;
    QString strOrgans = QStringLiteral("Mouse Organs");
    // Nobody to answer (no 3D controls): the request returns all the same.
    p.palette.loadOrganToScene(strOrgans);
    QStringList lstAsked;
    bool bHeld = false;
    // The receiver runs inside the emit, on the same thread, and stands in for the 3D controls.
    QObject::connect(&p.palette, &CHXSBasePalette::ask3DPletteLoadOrgan, [&](QString& strName, QMutex& oMutex) {
        lstAsked << strName;
        // tryLock fails when the palette already holds the mutex, so false here means held. Either
        // way the mutex is locked at this point, and the unlock that follows is the answer that
        // lets the request go on.
        bHeld = !oMutex.tryLock();
        oMutex.unlock();
    });
    p.palette.loadOrganToScene(strOrgans);
    // Only the second call reached a receiver, so the name appears once.
    EXPECT_EQ(lstAsked, QStringList{strOrgans});
    EXPECT_TRUE(bHeld);
}

// Each case gives the rows, the names that have an image entry, the hint expected and the cells
// afterwards. The three grounds for refusal are a row without an entry (580 in the first case), a
// minimum radiance that is no number, and fewer than two rows.
TEST(LumPalette, Run_FilterWalkRefusesBeforeAnyThreadStarts)
{
    const struct {
        QList<QPair<QString, QString>> rows;
        QStringList mapped;
        const char* hint;
        const char* firstCell; ///< column 1 of the first row afterwards
        const char* secondCell;
    } cases[] = {
        {{{"560", "1.0e+05"}, {"580", "1.0e+05"}, {"600", "1.0e+05"}}, {"560", "600"},
         "Unable to convey dynamic range values to BTOM module.", "1.0e+05", "1.0e+05"},
        {{{"560", "1.0e+05"}, {"580", "abc"}}, {"560", "580"}, "Invalid dynamic range value encountered.", "1.0e+05", "abc???"},
        {{{"560", "abc"}, {"580", "1.0e+05"}}, {"560", "580"}, "Invalid dynamic range value encountered.", "abc???", "1.0e+05"},
        {{{"560", "1.0e+05"}}, {"560"}, "At least two wavelengths needed.", "1.0e+05", nullptr},
    };
    for (const auto& c : cases) {
        // A new palette for each case, so that neither a hint nor a marked cell carries over from
        // the one before.
        Palette p;
        p.rows(c.rows, c.mapped);
        // The parameters are value-initialised and live only until the end of this statement, so
        // the call must not keep a reference to them.
        p.palette.runReconstruction(*std::make_unique<DataPreviewToReconParams>());
        EXPECT_EQ(p.palette.statusHint(), QString::fromLatin1(c.hint)) << c.hint;
        EXPECT_EQ(p.palette.m_pSeqWavelengthsLV->topLevelItem(0)->text(1), QString::fromLatin1(c.firstCell));
        if (c.secondCell) {
            EXPECT_EQ(p.palette.m_pSeqWavelengthsLV->topLevelItem(1)->text(1), QString::fromLatin1(c.secondCell));
        }
        // A refused run has to leave the palette usable: no lock stays set and the analysis thread
        // has not been started.
        EXPECT_FALSE(p.palette.isAnalysisLocked());
        EXPECT_FALSE(p.palette.getBTOMModule()->isRunning());
    }
    // Two good rows and no sequence: the results are cleared, nothing runs, and the dynamic range
    // follows the typed minimum radiance (peak 1e6 / 1e5).
    Palette p;
    p.rows({{"560", "1.0e+05"}, {"580", "2.0e+05"}}, {"560", "580"});
    // A leftover row, to show that a run which passes the filter walk clears the results even
    // though it ends without a sequence.
    new QTreeWidgetItem(p.palette.m_pBTOMResultsLV, QStringList{QStringLiteral("old"), QStringLiteral("row")});
    p.palette.runReconstruction(*std::make_unique<DataPreviewToReconParams>());
    EXPECT_EQ(p.palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    // rows() gives both entries a dynamic range of 10, so 560 would read 10 in any case. It is 580
    // that shows the recalculation: 1e6 / 2e5 = 5.
    EXPECT_FLOAT_EQ(p.palette.getBTOMModule()->getDynamicRange(QStringLiteral("560")), 10.0f);
    EXPECT_FLOAT_EQ(p.palette.getBTOMModule()->getDynamicRange(QStringLiteral("580")), 5.0f);
    EXPECT_FALSE(p.palette.isAnalysisLocked());
}

// The setup is read line by line. Blanks around "=" are allowed, and a value that is no number
// leaves the flag off. When a key appears twice the later line decides, so 2 followed by 0 ends as
// false.
TEST(LumAnalysis, PhotonDensitySetup_KeysValuesAndOrder)
{
    const struct {
        const char* text;
        bool useOriginal;
        double angle;
    } cases[] = {
        {"", false, 0.0},
        {"Use_Original_Photon_Density=1\nAngle=30", true, 30.0},
        {"Use_Original_Photon_Density = 0\nAngle = 360", false, 360.0},
        {"Use_Original_Photon_Density=abc", false, 0.0},
        {"Use_Original_Photon_Density=2\nUse_Original_Photon_Density=0", false, 0.0},
        {"Angle=10=20\nOther=5", false, 0.0},
        // The first key wins on a line that holds both.
        {"Use_Original_Photon_Density Angle=1", true, 0.0},
    };
    for (const auto& c : cases) {
        const PhotonDensitySetup s = CBTOMAnalysis::parsePhotonDensitySetup(QString::fromLatin1(c.text));
        EXPECT_EQ(s.useOriginal, c.useOriginal) << c.text;
        EXPECT_DOUBLE_EQ(s.angle, c.angle) << c.text;
    }
    EXPECT_NEAR(double(CBTOMAnalysis::speedOfLightDivisor(1.4f)), 2.2e11, 1e5);
}

// The input holds one vector per filter and the file one column per filter, so the data is turned:
// the first line takes element 0 of each vector, giving 1,4,0.5,7. The simulated columns come
// before the measured ones.
TEST(LumAnalysis, PhotonDensityCSV_TitleHeaderAndOneLinePerPoint)
{
    const std::vector<std::vector<float>> simulated{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    const std::vector<std::vector<float>> measured{{0.5f, 0.25f, 1e-7f}, {7.0f, 8.0f, 9.0f}};
    // The last argument is the number of points and so the number of data lines; each vector here
    // has that many values.
    const QString strText =
        CBTOMAnalysis::photonDensityCSV({QStringLiteral("580"), QStringLiteral("600")}, simulated, measured, 3);
    // Numbers are written in their short form: 1.0 becomes 1, and 1e-7 becomes 1e-07.
    EXPECT_EQ(strText, QStringLiteral("Photon Density Maps\n"
                                      "Simulated:580,Simulated:600,Measured:580,Measured:600\n"
                                      "1,4,0.5,7\n"
                                      "2,5,0.25,8\n"
                                      "3,6,1e-07,9\n"));
}

// The path, the given prefix and the ".txt" ending are taken off, the last two in either case:
// "spectrum-Firefly 25C.TXT" with the prefix "Spectrum-" leaves "Firefly 25C". A name that has
// none of them comes back unchanged.
TEST(LumAnalysis, DatabaseNames_PathAndPrefixRemoved)
{
    EXPECT_EQ(CBTOMAnalysis::databaseDisplayName(QStringLiteral("/lib/OptProp-Muscle.txt"), QStringLiteral("OptProp-")),
              QStringLiteral("Muscle"));
    EXPECT_EQ(CBTOMAnalysis::databaseDisplayName(QStringLiteral("Mouse Tissue"), QStringLiteral("OptProp-")),
              QStringLiteral("Mouse Tissue"));
    EXPECT_EQ(CBTOMAnalysis::databaseDisplayName(QStringLiteral("a/b/spectrum-Firefly 25C.TXT"), QStringLiteral("Spectrum-")),
              QStringLiteral("Firefly 25C"));
}


TEST(LumPalette, Batch_FoldersAskedInOrderFailedLoadsSkippedSummaryHeaderOnly)
{
    Palette p;
    CHXSSLABTOMPalette& palette = p.palette;
    QTemporaryDir oParent;
    ASSERT_TRUE(QDir(oParent.path()).mkpath(QStringLiteral("b_seq")));
    ASSERT_TRUE(QDir(oParent.path()).mkpath(QStringLiteral("A_SEQ")));
    ASSERT_TRUE(QDir(oParent.path()).mkpath(QStringLiteral("other")));
    {
        // A plain file with a sequence-like name beside the folders, which the batch must not ask
        // for.
        QFile oFile(oParent.path() + QStringLiteral("/C_SEQ.txt"));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    }
    // The program answers every load with a failure: the folder is skipped.
    QStringList lstAsked;
    // The slot runs inside the emit, so the status is written before the palette reads it. That is
    // how the program's answer to a load gets back to the batch.
    QObject::connect(&palette, &CHXSSLABTOMPalette::signalBTOMLoadFile,
                     [&](QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data*) {
                         EXPECT_TRUE(bShow);
                         lstAsked << QFileInfo(strPath).fileName();
                         *pStatus = static_cast<ESTATUS>(6);
                     });
    // Two result names are set, yet each folder is expected only once in lstAsked: a sequence is
    // loaded once and not once per name.
    palette.m_lstTestBatchNames = QStringList{QString(), QStringLiteral("Default")};
    // Lists the summary files afresh at each call, so the same check serves after the cancelled
    // and the completed batch.
    const auto summaries = [&]() {
        return QDir(oParent.path()).entryList({QStringLiteral("BTOM_BatchRun_*.csv")}, QDir::Files);
    };
    // The header is written even when no sequence loads, so a batch without results still leaves a
    // readable table.
    const QString strHeader = QStringLiteral("Sequence_Name,Result_Name,TOTAL_FLUX,Final voxel size (mm),Number of voxels,"
                                             "Reduced Chi2,COM_X,COM_Y,COM_Z,Absolute_Dif,Relative_Dif\n");

    // The folder dialog cancelled: nothing written. It opened in the user's last save folder,
    // keeping a folder picked through a link as picked.
    QTemporaryDir oLastSave;
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // The settings are shared by the whole process, so the previous path is kept here and put back
    // once the start folder of the dialog has been checked.
    const QString strSavedBefore = pSettings->getRecentFilePath();
    pSettings->setRecentFilePath(oLastSave.path());
    // An empty path is what a cancelled folder dialog returns.
    CHXSFileDialog::setExistingDirectoryAnswer([](const QString& strCaption) {
        EXPECT_EQ(strCaption, QStringLiteral("Pick the parent folder of the sequences to analyze"));
        return QString();
    });
    palette.m_pBatchProcessBtn->click();
    EXPECT_TRUE(summaries().isEmpty());
    // Leaving early must enable the button again too, otherwise the second click below would do
    // nothing.
    EXPECT_TRUE(palette.m_pBatchProcessBtn->isEnabled());
    EXPECT_EQ(CHXSFileDialog::lastExistingDirectoryStart(), oLastSave.path());
    EXPECT_EQ(CHXSFileDialog::lastExistingDirectoryOptions(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    pSettings->setRecentFilePath(strSavedBefore);

    // The parent: both sequence folders asked for, "A_SEQ" first, the plain file and the other
    // folder not; no line for a sequence that did not load.
    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return oParent.path(); });
    palette.m_pBatchProcessBtn->click();
    // The answer refers to oParent, a local of this test, so it is taken away before that folder
    // object is destroyed.
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    EXPECT_EQ(lstAsked, (QStringList{QStringLiteral("A_SEQ"), QStringLiteral("b_seq")}));
    const QStringList lstFiles = summaries();
    // Exactly one summary for the whole batch. Its name is read from the folder, since the part
    // after "BTOM_BatchRun_" is not fixed here.
    ASSERT_EQ(lstFiles.size(), 1);
    EXPECT_FALSE(lstFiles.first().contains(QLatin1String("_SEQ"))) << lstFiles.first().toStdString();
    QFile oSummary(oParent.path() + QLatin1Char('/') + lstFiles.first());
    ASSERT_TRUE(oSummary.open(QIODevice::ReadOnly));
    // Comparing the whole content proves that the failed loads left no partial line behind the
    // header.
    EXPECT_EQ(QString::fromLatin1(oSummary.readAll()), strHeader);
    EXPECT_TRUE(palette.m_pBatchProcessBtn->isEnabled());
}

#endif
