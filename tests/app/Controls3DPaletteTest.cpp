// The "3D Optical Tools" palette as the program builds it: its form and every connection, the
// refresh from a 3D controls record (which reaches no handler), the slider and spin-box pairs,
// the photon-density map group, a threshold typed into its scientific spin box, the
// measured-sources table and its files, the organ atlases
// found on disk and asked for by plug-ins (and none listed for a sequence without one), the
// key-frame slot and the organ-folder maintenance.

#include "controls3d/HXS3DCtrlsPalette.h"

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "HXAcquisitionGenerator.h"
#include "HXStructuredLightGenerator.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>

namespace {

/// An STL file of one triangle, the organ file of the test atlases.
const QByteArray kTriangleStl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                "endloop\nendfacet\nendsolid t\n";

/// The palette with the handlers a refresh must never reach counted.
class CountingPalette : public CHXS3DCtrlsPalette {
public:
    // Raised by every override below, so one number tells whether a refresh reached any of them.
    // The overrides do not call the base class, so a signal that gets through is counted and has
    // no further effect.
    int nCalls = 0;
    // The handlers are virtual, so connections that the base class makes in its constructor end up
    // in these overrides once the object is complete.
    void onSurfaceOpacitySliderChanged(int) override { ++nCalls; }
    void onChangeIntensitySliderValue(int) override { ++nCalls; }
    void onSelChangeColorTableCombo(int) override { ++nCalls; }
    void onReleaseIntensitySpinBox(double) override { ++nCalls; }
    void onChangeColorBarMinSliderValue(int) override { ++nCalls; }
    void onReleaseColorBarMinSpinBox(double) override { ++nCalls; }
    void onReleasePaletteMaxSpinBox(double) override { ++nCalls; }
    void onReleasePaletteMinSpinBox(double) override { ++nCalls; }
    void onVolumeMIPButtonToggled(bool) override { ++nCalls; }
    void onVolumeButtonGroupToggled(bool) override { ++nCalls; }
    void onSourceSurfaceButtonToggled(bool) override { ++nCalls; }
    void onMeshButtonGroupToggled(bool) override { ++nCalls; }
    void onChangePDMapMaxSlider(int) override { ++nCalls; }
    void onChangePDMapMaxSB(double) override { ++nCalls; }
    void onChangeOrganOpacitySlider(int) override { ++nCalls; }
    void onOrgansButtonGroupToggled(bool) override { ++nCalls; }
    void sourceColorspanSliderChanged(int, int) override { ++nCalls; }
    void surfacePDColorspanSliderChanged(int, int) override { ++nCalls; }
    void onSourceOpacitySliderChanged(int) override { ++nCalls; }
    void onSourceSurfaceOpacitySliderChanged(int) override { ++nCalls; }
    void onVoxelSizeChanged(const QString&) override { ++nCalls; }
    void onSmoothingValueChanged(const QString&) override { ++nCalls; }
    void onCurrentSourceChanged(const QString&) override { ++nCalls; }
    void onPhDensityGroupToggled(bool) override { ++nCalls; }
};

// Gives each test a program with its windows built and no data window open. The static helpers
// make what the tests start from: a filled controls record, a sequence with chosen voxels, a
// palette that shows a window's organs, and an atlas file. Some tests build a palette of their
// own; others use the tool palette's shared one, whose content depends on the active window, so
// windows left open would carry over into the next test.
class Controls3DPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program windows have to exist before a test asks getApp() for a menu, palette or
        // workspace. Closing data windows here as well as in TearDown removes those that a test
        // outside this fixture left open in the same process.
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    /// A record as a tool info initialises it, with the current source's controls filled in.
    static S3DControls record()
    {
        CHXSToolInfo oInfo;
        oInfo.init3DControls();
        // Copied by value, because the record belongs to oInfo, which ends with this function.
        S3DControls oRecord = *oInfo.get3DControls();
        // S refers into the map of the copied record, so the assignments below change the record
        // that is returned.
        tag_s3DSourceControls& S = oRecord.m_oSourceControls[oRecord.m_strCurrentSource];
        // The range 2 to 4 with a step of 0.02 makes 100 steps, and the threshold 3 lies in its
        // middle, so a mix-up of minimum, value and maximum shows up in the spin box.
        S.dValueMin = 2.0;
        S.dValueMax = 4.0;
        S.dValueStep = 0.02;
        S.dThreshold = 3.0;
        S.dVoxelSize = 2.0;
        S.nColorTable = 3;
        S.bVolumeGroup = true;
        // The colour limits are fractions here and whole percentages on the span slider, where the
        // tests expect 25 and 75.
        S.fColorLow = 0.25f;
        S.fColorHigh = 0.75f;
        oRecord.m_nMeshOpacity = 40;
        oRecord.m_nMeshOpacityMax = 100;
        oRecord.m_nOrganOpacity = 60;
        return oRecord;
    }

    /// The active window of a generated sequence whose source volume (kept as its original
    /// voxels too) holds the voxels of the source-volume text \a oText; null when that failed.
    static CHXSSequenceWindow* sequenceWithVoxels(const QTemporaryDir& oDir, const QString& strClick,
                                                  const QByteArray& oText)
    {
        CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(oDir.path(), strClick);
        // A window that failed to open leaves the volume null too, so the one check of pVolume
        // below covers both failures.
        C3DVolume* pVolume = pWindow ? pWindow->get3DVolume() : nullptr;
        const QString strFile = oDir.filePath(strClick + QStringLiteral(".xsc"));
        QFile oFile(strFile);
        // The operands run from left to right: the file is opened only if there is a volume and
        // written only if it opened. A short write counts as a failure, since the volume would
        // then load cut-off text.
        if (!pVolume || !oFile.open(QIODevice::WriteOnly) || oFile.write(oText) != oText.size())
            return nullptr;
        // Closed before loadData opens the same file by name, so that no bytes are still waiting
        // in the buffer of oFile.
        oFile.close();
        // loadData takes a char pointer, so the name is converted to the encoding of the file
        // system. The temporary byte array lives until the whole condition is evaluated, which is
        // long enough for the call.
        if (!pVolume->loadData(QFile::encodeName(strFile).constData()))
            return nullptr;
        // Hands the voxels to the window as its originals too. Resampling starts again from these,
        // so they must match what the volume holds at this point.
        pWindow->setOriginalVoxels(*pVolume);
        return pWindow;
    }

    /// Makes \a pWindow the active window with the organs of \a strAtlas in its scene record, as
    /// its scene reports them, and shows that record on the palette; returns the record.
    static S3DControls* showAtlasOf(CHXSSequenceWindow* pWindow, const QString& strAtlas)
    {
        // The organs listed on the palette depend on the active window, so the window is made
        // active before its record is shown.
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        S3DControls* pRecord = pWindow->getToolInfo()->get3DControls();
        // This is the window's own record and not a copy, so the flag and the atlas path stay set,
        // and a test can show the same record again after switching windows.
        pRecord->m_bOrganSurfaceValid = true;
        pRecord->m_strOrganDBName = strAtlas;
        getApp()->getToolPalette()->get3DControlsPalette()->setStatus(pRecord);
        return pRecord;
    }

    /// Writes an atlas container with the given entries (files made in \a strScratch).
    static void writeAtlas(const QString& strPath, const QString& strScratch, const QStringList& oEntries,
                           const QByteArray& oContent = "solid x\nendsolid x\n")
    {
        CHXSDatabaseFileWriter oWriter;
        for (const QString& strEntry : oEntries) {
            QFile oFile(strScratch + QLatin1Char('/') + strEntry);
            // A fatal assertion is possible here because the function returns void. It leaves this
            // helper but not the calling test, which goes on without a finished atlas and fails at
            // its own checks.
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
            oFile.write(oContent);
            // Closed before addFile is given the name, so that the whole content is in the file.
            oFile.close();
            oWriter.addFile(oFile.fileName());
        }
        // The entries are gathered first; then the container is opened, written and closed in this
        // order.
        ASSERT_TRUE(oWriter.openFile(strPath));
        ASSERT_TRUE(oWriter.writeCompressedBuffers());
        ASSERT_TRUE(oWriter.closeFile());
    }
};

} // namespace

TEST_F(Controls3DPalette, Construction_FormAndEveryConnection_MadeWithoutAWarning)
{
    // The capture has to exist before the palette is built: Qt reports a string-based connection
    // that cannot be made as a warning at run time, and the palette makes its connections in its
    // constructor.
    hxtest::MessageCapture oWarnings;
    CHXS3DCtrlsPalette oPalette(nullptr, nullptr);
    EXPECT_TRUE(oWarnings.connectWarnings().isEmpty()) << oWarnings.connectWarnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(oPalette.objectName(), QStringLiteral("CHXS3DCtrlsPalette"));
    // A null name falls back to the class name, as checked above; a given name is taken as it is.
    EXPECT_EQ(CHXS3DCtrlsPalette(nullptr, "Named").objectName(), QStringLiteral("Named"));

    EXPECT_EQ(oPalette.m_pTabWidget->count(), 3);
    EXPECT_EQ(oPalette.m_pTabWidget->currentWidget(), oPalette.m_pSurfaceTab);
    EXPECT_FALSE(oPalette.m_pPhDensityGroup->isChecked());
    for (QGroupBox* pBox : {oPalette.m_pMeshButtonGroup, oPalette.m_pSourceSurfaceGroupBox, oPalette.m_pVolumeButtonGroup,
                            oPalette.m_pOrgansGroupBox})
        EXPECT_TRUE(pBox->isChecked()) << pBox->objectName().toStdString();
    // isHidden is asked instead of isVisible because the palette is not shown in this test, and
    // isVisible would be false for each of its children.
    EXPECT_TRUE(oPalette.m_pLoadBtn->isHidden());
    EXPECT_FALSE(oPalette.m_pVoxelExportBtn->isEnabled());
    EXPECT_FALSE(oPalette.m_pCenterOfMassButton->isEnabled());
    EXPECT_EQ(oPalette.m_pColorTableCombo->count(), 13);
    EXPECT_EQ(oPalette.m_pColorTableCombo->currentText(), QStringLiteral("Jet"));
    EXPECT_EQ(oPalette.m_pPDMapCTblCombo->count(), 11);
    EXPECT_EQ(oPalette.m_pPDMapCTblCombo->currentText(), QStringLiteral("Grays"));
    EXPECT_EQ(oPalette.m_pVoxelTypeCombo->currentText(), QStringLiteral("Cubes"));
    EXPECT_EQ(oPalette.m_pSmoothingComboBox->count(), 4);
    EXPECT_EQ(oPalette.m_pSmoothingComboBox->currentText(), QStringLiteral("None"));
    EXPECT_EQ(oPalette.m_pPhotonMapTypeCB->currentText(), QStringLiteral("Simulated"));
    EXPECT_EQ(oPalette.m_pOrganOpacitySB->maximum(), 100);
    EXPECT_NE(oPalette.colorBarView(), nullptr);
    EXPECT_NE(oPalette.pdColorBarView(), nullptr);
    QStringList oActions;
    for (QAction* pAction : oPalette.m_pMeasuredSourcesTW->actions())
        oActions << pAction->text();
    // The comparison fixes the order as well as the texts. The test of the measured sources relies
    // on it when it triggers Copy as action 0.
    EXPECT_EQ(oActions, (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All"), QStringLiteral("Export Results")}));
    EXPECT_EQ(oPalette.m_pMeasuredSourcesTW->contextMenuPolicy(), Qt::ActionsContextMenu);
    for (QToolButton* pButton : {oPalette.m_pDrawSurfaceStyleButton, oPalette.m_pShadeSourceStyleButton,
                                 oPalette.m_pDrawOrganStyleButton, oPalette.m_pShadeOrganStyleButton})
        ASSERT_NE(pButton->menu(), nullptr) << pButton->objectName().toStdString();
    EXPECT_EQ(oPalette.m_pShadeOrganStyleButton->menu()->actions().size(), 4);

    // A second retranslation changes texts only.
    oPalette.m_pIntensitySlider->setValue(30);
    // The slider was moved to 30 first, so a retranslation that also reset values would be
    // noticed.
    oPalette.retranslateUi(&oPalette);
    EXPECT_EQ(oPalette.m_pIntensitySlider->value(), 30);
    EXPECT_EQ(oPalette.m_pMinIntensityLabel->text(), QStringLiteral("0.0000"));
}

TEST_F(Controls3DPalette, SetStatus_FullRecord_ShowsItWithoutReachingAHandler)
{
    CountingPalette oPalette;
    S3DControls oRecord = record();
    // Adds a second source without making it the current one. The list then has two entries, and
    // the delete button has to stay disabled until the pasted source becomes current further down.
    oRecord.m_oSourceControls[QStringLiteral("Pasted 2")] = tag_s3DSourceControls();
    oRecord.m_sPDMapData.m_oMapTypes = QStringList{QStringLiteral("Simulated"), QStringLiteral("Measured")};
    oRecord.m_sPDMapData.m_oWavelengths = QStringList{QStringLiteral("600"), QStringLiteral("660")};
    oRecord.m_sPDMapData.m_strWavelength = QStringLiteral("660");
    oRecord.m_sPDMapData.m_bShown = true;
    oRecord.m_sPDMapData.m_nUnitKind = 3;
    oRecord.m_bOrgansVisible = false;
    // Zeroed immediately before the refresh, so that the count covers setStatus alone. A handler
    // reached from there would take a value coming from the record for one the user had entered.
    oPalette.nCalls = 0;
    EXPECT_TRUE(oPalette.setStatus(&oRecord));
    EXPECT_EQ(oPalette.nCalls, 0);

    EXPECT_EQ(oPalette.m_pOpacitySlider->value(), 40);
    EXPECT_EQ(oPalette.m_pOpacitySpinBox->value(), 40);
    EXPECT_EQ(oPalette.m_pCurrentSource->itemText(0), QStringLiteral("Original"));
    EXPECT_EQ(oPalette.m_pCurrentSource->count(), 2);
    EXPECT_FALSE(oPalette.m_pDeleteSourceButton->isEnabled());
    QStringList oSizes;
    for (int i = 0; i < oPalette.m_pVoxelSizeComboBox->count(); ++i)
        oSizes << oPalette.m_pVoxelSizeComboBox->itemText(i);
    // The source's voxel size is 2.0, so the choices are 2.00, its half 1.00 and its quarter 0.5.
    // The asterisk belongs to the text of the first entry, so anything that reads a size back from
    // the list has to cope with it.
    EXPECT_EQ(oSizes, (QStringList{QStringLiteral("2.00(*)"), QStringLiteral("1.00"), QStringLiteral("0.5")}));
    EXPECT_EQ(oPalette.m_pVoxelSizeComboBox->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(oPalette.m_pIntensitySpinBox->minimum(), 2.0);
    EXPECT_DOUBLE_EQ(oPalette.m_pIntensitySpinBox->value(), 3.0);
    // The range 2 to 4 is shown in plain notation with 4 decimals; the range starting at 0.00005
    // below turns the same box to 15.
    EXPECT_EQ(oPalette.m_pIntensitySpinBox->decimals(), 4);
    EXPECT_EQ(oPalette.m_pColorTableCombo->currentIndex(), 3);
    EXPECT_EQ(oPalette.m_pSourceColorTableSlider->lowerValue(), 25);
    EXPECT_EQ(oPalette.m_pSourceColorTableSlider->upperValue(), 75);
    EXPECT_EQ(oPalette.m_pResultWavelengthsCB->currentText(), QStringLiteral("660"));
    EXPECT_TRUE(oPalette.m_pPhDensityGroup->isChecked());
    EXPECT_EQ(oPalette.m_pPhDensityGroup->title(), QStringLiteral("Display NTF Efficiency Map"));
    EXPECT_FALSE(oPalette.m_pOrgansGroupBox->isChecked());
    EXPECT_EQ(oPalette.m_pOrganOpacitySlider->value(), 60);
    // One row more than in the test of the measured sources, where the measurement names no host
    // organ; here the fifth row shows the organ as "Unknown".
    EXPECT_EQ(oPalette.m_pMeasuredSourcesTW->topLevelItemCount(), 5);
    EXPECT_EQ(oPalette.m_pMeasuredSourcesTW->topLevelItem(4)->text(1), QStringLiteral("Unknown"));

    // A pasted source as current: it can be deleted, and a range of 0.00005 … 10 is scientific.
    oRecord.m_strCurrentSource = QStringLiteral("Pasted 2");
    // S refers into the map, so the new range and colour table are part of oRecord when it is
    // shown a second time.
    tag_s3DSourceControls& S = oRecord.m_oSourceControls[oRecord.m_strCurrentSource];
    S.dValueMin = 0.00005;
    S.dValueMax = 10.0;
    // The combo box has 13 entries, with indices 0 to 12, so 13 is not an index in it. The colour
    // bar is expected to show type 8 for this record.
    S.nColorTable = 13;
    oPalette.setStatus(&oRecord);
    EXPECT_EQ(oPalette.nCalls, 0);
    EXPECT_TRUE(oPalette.m_pDeleteSourceButton->isEnabled());
    EXPECT_EQ(oPalette.m_pCurrentSource->currentText(), QStringLiteral("Pasted 2"));
    EXPECT_EQ(oPalette.m_pIntensitySpinBox->decimals(), 15);
    EXPECT_EQ(oPalette.colorBarView()->getPalette().colorTableType(), static_cast<HXS_COLORTABLE_TYPES>(8));
}

TEST_F(Controls3DPalette, SliderSpinPairs_MovingTheSlider_SetsTheSpinWithoutItsSignal)
{
    CHXS3DCtrlsPalette oPalette;
    oPalette.m_pIntensitySpinBox->setRange(2.0, 4.0);
    // The spy is created after setRange, which lifts a value below 2.0 into the range and may emit
    // valueChanged. Created earlier, it could count a signal that the slider did not cause.
    QSignalSpy oSpin(oPalette.m_pIntensitySpinBox, SIGNAL(valueChanged(double)));
    // Position 50 stands for half the spin range: 2 + 0.5 x (4 - 2) = 3.
    oPalette.m_pIntensitySlider->setValue(50);
    EXPECT_DOUBLE_EQ(oPalette.m_pIntensitySpinBox->value(), 3.0);
    EXPECT_EQ(oSpin.count(), 0);

    // The decimals come before the range, because QDoubleSpinBox rounds its limits and its value
    // to the number of decimals set at that moment.
    oPalette.m_pPDMapMaxSpinBox->setDecimals(4);
    oPalette.m_pPDMapMaxSpinBox->setRange(1.0, 5.0);
    oPalette.m_pPDMapMaxSlider->setRange(0, 100);
    // This pair is checked in both directions. A slider at 25 of 100 over the range 1 to 5 gives 1
    // + 0.25 x 4 = 2; a spin value of 4 gives (4 - 1) / 4 = 0.75 and so a slider at 75.
    oPalette.m_pPDMapMaxSlider->setValue(25);
    EXPECT_DOUBLE_EQ(oPalette.m_pPDMapMaxSpinBox->value(), 2.0);
    oPalette.m_pPDMapMaxSpinBox->setValue(4.0);
    EXPECT_EQ(oPalette.m_pPDMapMaxSlider->value(), 75);

    // The opacity pairs follow each other.
    oPalette.m_pOrganOpacitySlider->setValue(33);
    EXPECT_EQ(oPalette.m_pOrganOpacitySB->value(), 33);
    oPalette.m_pVOpacitySpinBox->setValue(12);
    EXPECT_EQ(oPalette.m_pVOpacitySlider->value(), 12);

    // A map record with an empty spin range steps by 1.
    S3DToolsPDMapData oMap;
    // Equal limits leave a width of zero, and a step taken as a share of that width would be zero
    // too, so the arrows of the box could no longer change its value.
    oMap.m_fMin = 0.0f;
    oMap.m_fMax = 0.0f;
    oMap.m_oWavelengths = QStringList{QStringLiteral("600"), QStringLiteral("700")};
    // 800 is not among the listed wavelengths, so the first one, 600, is expected as the
    // selection.
    oMap.m_strWavelength = QStringLiteral("800");
    oPalette.update3DPDMapStatus(&oMap);
    EXPECT_DOUBLE_EQ(oPalette.m_pPDMapMaxSpinBox->singleStep(), 1.0);
    EXPECT_EQ(oPalette.m_pResultWavelengthsCB->currentText(), QStringLiteral("600"));

    SPDMapPaletteData oData;
    EXPECT_FALSE(oPalette.getPDMapClrBarData(nullptr));
    // The span is passed on in slider units, 10 and 90, and not as the fractions that the source
    // record uses.
    oPalette.m_pSurfaceColorTableSlider->setSpan(10, 90);
    EXPECT_TRUE(oPalette.getPDMapClrBarData(&oData));
    EXPECT_EQ(oData.nColorBarLower, 10);
    EXPECT_EQ(oData.nColorBarUpper, 90);
}

TEST_F(Controls3DPalette, MeasuredSources_CopyAndFiles_HaveTheTableLayout)
{
    CHXS3DCtrlsPalette oPalette;
    S3DVolMeasurement oMeasurement;
    oMeasurement.fQuantity = 1234.5f;
    oMeasurement.strPowerUnit = QStringLiteral("photons/sec");
    oMeasurement.fVolume = 2.0f;
    oMeasurement.strVolumeUnit = QStringLiteral("mm^3");
    oMeasurement.nVoxels = 12;
    oPalette.update3DVolumeMeasurementStatus(&oMeasurement);
    ASSERT_EQ(oPalette.m_pMeasuredSourcesTW->topLevelItemCount(), 4); // no host organ row

    // A known text is placed on the clipboard, so that a copy with no row selected can be seen to
    // leave it alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    oPalette.m_pMeasuredSourcesTW->actions().at(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Row 3 is the centre of mass. The header line and the closing voxel count are copied along
    // with the selected row, although neither is a row of the table.
    oPalette.m_pMeasuredSourcesTW->topLevelItem(3)->setSelected(true);
    oPalette.m_pMeasuredSourcesTW->actions().at(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Key\tValue\t\nCenter of Mass\t0.00, 0.00, 0.00\t\n# of voxels measured 12 \n"));

    QTemporaryDir oDir;
    const QString strFile = oDir.filePath(QStringLiteral("sources.csv"));
    ASSERT_TRUE(oPalette.writeMeasuredSourcesToFile(QStringLiteral(","), strFile));
    QFile oFile(strFile);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> oLines = oFile.readAll().split('\n');
    // Seven parts: the header, the four rows, the voxel count, and the empty part that split
    // returns after the last line break.
    ASSERT_EQ(oLines.size(), 7);
    EXPECT_EQ(oLines[0], QByteArray("Key,Value,"));
    EXPECT_EQ(oLines[1], QByteArray("Quantification,1234.5000 photons/sec,"));
    EXPECT_EQ(oLines[5], QByteArray("# of voxels measured 12 "));
    // A file that cannot be written reports it.
    EXPECT_FALSE(oPalette.writeMeasuredSourcesToFile(QStringLiteral(","), oDir.filePath(QStringLiteral("no/such/x.csv"))));
}

TEST_F(Controls3DPalette, OrganAtlases_FoundSelectedAndRequested_ListAsTheFilesSay)
{
    // Created before the organ path is asked for, so that this path and the palette built below
    // both follow the scoped root.
    apptest::ScopedSupportRoot oRoot;
    const QString strOrgans = getHXPath(HX_ORGAN_PATH, false);
    ASSERT_TRUE(QDir().mkpath(strOrgans));
    QTemporaryDir oScratch;
    // The three endings .iv, .dxf and .stl count as organs; the text file in the same container
    // must not appear in the table.
    writeAtlas(strOrgans + QStringLiteral("/Mouse Atlas.atlas"), oScratch.path(),
               {QStringLiteral("Heart.iv"), QStringLiteral("Lung.dxf"), QStringLiteral("Liver.stl"), QStringLiteral("readme.txt")});
    // Text after ".atlas" does not keep a file out of the list. Just the last ending is cut, so
    // "a.atlas.bak" is shown as "a.atlas".
    writeAtlas(strOrgans + QStringLiteral("/a.atlas.bak"), oScratch.path(), {QStringLiteral("Heart.iv")});

    // Built after both files are in place, since the list of atlases is already filled when the
    // constructor returns.
    CHXS3DCtrlsPalette oPalette;
    QStringList oItems;
    for (int i = 0; i < oPalette.m_pOrganDBCB->count(); ++i)
        oItems << oPalette.m_pOrganDBCB->itemText(i);
    EXPECT_EQ(oItems, (QStringList{QStringLiteral("None"), QStringLiteral("Mouse Atlas"), QStringLiteral("a.atlas")}));

    QSignalSpy oLoading(&oPalette, SIGNAL(updateLoadingStatus(CHXSSortingTable*, QString)));
    // Index 0 is "None", so 1 is the first atlas found, "Mouse Atlas".
    oPalette.onSelectOrganDatabase(1);
    QStringList oRows;
    for (int i = 0; i < oPalette.m_pOrganFilesLV->rowCount(); ++i) {
        oRows << oPalette.m_pOrganFilesLV->item(i, 0)->text();
        EXPECT_EQ(oPalette.m_pOrganFilesLV->item(i, 0)->checkState(), Qt::Checked);
    }
    // Sorted because the order in which the organs arrive is not what is checked here.
    oRows.sort();
    EXPECT_EQ(oRows, (QStringList{QStringLiteral("Heart"), QStringLiteral("Liver"), QStringLiteral("Lung")}));
    EXPECT_GE(oLoading.count(), 1);

    // A colour report of the scene gives the organ its swatch.
    GLfloat oRed[3] = {1.0f, 0.0f, 0.0f};
    oPalette.updatePixmap(QStringLiteral("Liver"), oRed);
    for (int i = 0; i < oPalette.m_pOrganFilesLV->rowCount(); ++i)
        if (oPalette.m_pOrganFilesLV->item(i, 0)->text() == QLatin1String("Liver")) {
            // The pixel comes from the middle of the 13 by 13 swatch, so a frame along its edge
            // would not affect the result.
            EXPECT_EQ(oPalette.m_pOrganFilesLV->item(i, 0)->icon().pixmap(13, 13).toImage().pixelColor(6, 6), QColor(Qt::red));
        }

    // A plug-in's request, in other letter case, selects the database and always releases.
    oPalette.m_pOrganDBCB->setCurrentIndex(0);
    QMutex oMutex;
    // The mutex is locked on behalf of the plug-in that asks; the slot has to unlock it once the
    // request is dealt with, so that the asking side can go on.
    oMutex.lock();
    QString strName = QStringLiteral("mouse atlas");
    oPalette.onSelectOrganDatabase(strName, oMutex);
    EXPECT_EQ(oPalette.m_pOrganDBCB->currentText(), QStringLiteral("Mouse Atlas"));
    // tryLock succeeds just on a free mutex, so this shows that the slot released it. It also
    // locks the mutex again, which is the state the next request starts from.
    EXPECT_TRUE(oMutex.tryLock());
    QString strMissing = QStringLiteral("Rat");
    // No atlas is called "Rat", yet the mutex has to be released here as well, or a plug-in
    // waiting on it would hang after asking for an unknown name.
    oPalette.onSelectOrganDatabase(strMissing, oMutex);
    EXPECT_TRUE(oMutex.tryLock());
    // The last tryLock left the mutex locked, and destroying a locked QMutex is undefined
    // behaviour.
    oMutex.unlock();

    // Choosing "None" empties the table; the end of a key-frame play then leaves the fit off.
    oPalette.m_pOrganDBCB->setCurrentIndex(0);
    oPalette.onSelectOrganDatabase(0);
    EXPECT_EQ(oPalette.m_pOrganFilesLV->rowCount(), 0);
    // Enabled by hand, so that the check below sees a change made by the slot and not the state
    // the button happened to have.
    oPalette.m_pOrganrigidFitBtn->setEnabled(true);
    // True stands for the end of the play; the test of the key frame passes false for a frame
    // shown during it.
    oPalette.onSignalUpdate3DToolsPalette(SSpKeyFrameAttributes(), true);
    EXPECT_FALSE(oPalette.m_pOrganrigidFitBtn->isEnabled());
    EXPECT_FALSE(oPalette.m_pTransformToolButton->isEnabled());
}

TEST_F(Controls3DPalette, OrganTable_SequenceWithoutAnAtlas_ListsNoOrgansOfTheWindowBefore)
{
    apptest::ScopedSupportRoot oRoot; // no atlas in the program's organ folder
    QTemporaryDir oDir, oScratch;
    const QString strWith = hxacqgen::write3DSceneSequence(oDir.path(), QStringLiteral("ABC20250808_SEQ"));
    const QString strWithout = hxacqgen::write3DSceneSequence(oDir.path(), QStringLiteral("ABC20250809_SEQ"));
    // The atlas goes into the "organs" folder of the first sequence alone, so the second one finds
    // nothing there or in the program's folder.
    ASSERT_TRUE(QDir().mkpath(strWith + QStringLiteral("/organs")));
    writeAtlas(strWith + QStringLiteral("/organs/Mouse.atlas"), oScratch.path(),
               {QStringLiteral("Heart.stl"), QStringLiteral("Liver.stl")},
               kTriangleStl);
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    ASSERT_EQ(pMenu->loadFile(strWith + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    ASSERT_EQ(pMenu->loadFile(strWithout + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSSequenceWindow *pWith = nullptr, *pWithout = nullptr;
    // The conditional expression yields one of the two pointers as a target for the assignment.
    // The path decides which, so the order of the loaded sequences does not matter.
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        (pSequence->getSequenceInfoPath().contains(QLatin1String("0808")) ? pWith : pWithout) =
            CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_TRUE(pWith && pWithout);

    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
    // The first window's organs are in its scene, from the atlas in its own "organs" folder.
    S3DControls* pRecord = showAtlasOf(pWith, strWith + QStringLiteral("/organs/Mouse.atlas"));
    // These two are assertions because an empty table further down proves nothing unless the
    // organs of the first window were really listed before.
    ASSERT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 2);

    // The other sequence has no atlas at all: no organ of the first one stays listed.
    pWorkSpace->setActiveChildWindow(pWithout);
    // The palette is given the record after the window became active. With the first window still
    // active, its "organs" folder could supply the list.
    pPalette->setStatus(pWithout->getToolInfo()->get3DControls());
    EXPECT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("<<No database found>>"));
    EXPECT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 0);
    EXPECT_FALSE(pPalette->m_pSelectAll->isEnabled());
    EXPECT_FALSE(pPalette->m_pDeselectAll->isEnabled());

    // Its own window lists them again.
    pWorkSpace->setActiveChildWindow(pWith);
    // The record still names the atlas set by showAtlasOf, so the organs come back without the
    // sequence being loaded again.
    pPalette->setStatus(pRecord);
    EXPECT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    EXPECT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 2);
}

TEST_F(Controls3DPalette, OrganTable_SequenceOpenedBesideOneWithAtlas_ItsThreeDViewTabListsNoOrgansOfTheOther)
{
    apptest::ScopedSupportRoot oRoot; // no atlas in the program's organ folder
    QTemporaryDir oDir, oScratch;
    const QString strWith = hxacqgen::write3DSceneSequence(oDir.path(), QStringLiteral("ABC20250812_SEQ"));
    ASSERT_TRUE(QDir().mkpath(strWith + QStringLiteral("/organs")));
    writeAtlas(strWith + QStringLiteral("/organs/Mouse.atlas"), oScratch.path(),
               {QStringLiteral("Skin.stl"), QStringLiteral("Liver.stl")},
               kTriangleStl);
    hxacqgen::StructuredLightSpec oDome;
    oDome.nSize = 128;
    const QString strWithout = hxacqgen::writeStructuredLightSequence(oDir.path(), QStringLiteral("Dome2"), oDome);
    ASSERT_FALSE(strWithout.isEmpty());

    // The first sequence is open, its organs on the Registration page.
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    ASSERT_EQ(pMenu->loadFile(strWith + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    // One sequence is open at this point, so the first in the list is the one wanted; value(0)
    // yields a null pointer for an empty list instead of reading past its end.
    CHXSSequenceWindow* pWith = CHXSSequenceWindow::getSequenceWindow(CHXSSequenceDataset::loadedSequences().value(0));
    ASSERT_NE(pWith, nullptr);
    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    showAtlasOf(pWith, strWith + QStringLiteral("/organs/Mouse.atlas"));
    ASSERT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 2);

    // A structured-light sequence without an atlas is opened beside it: it becomes the active
    // window while it loads and opens on its "Sequence View"; the palettes then ask for its
    // scene, which gives it its "3D View" tab. That tab is chosen.
    ASSERT_EQ(pMenu->loadFile(strWithout + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pWithout = nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence->getSequenceInfoPath().contains(QLatin1String("Dome2")))
            pWithout = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWithout, nullptr);
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), pWithout);
    // The "3D View" tab comes with the scene, so the scene has to be there before the tabs are
    // searched.
    ASSERT_NE(pWithout->get3DScene(), nullptr);
    QTabWidget* pTabs = nullptr;
    int n3DTab = -1;
    // findChildren looks through the whole tree below the window, so the tab is found by its text
    // however deep its tab widget is nested.
    for (QTabWidget* pCandidate : pWithout->findChildren<QTabWidget*>())
        for (int i = 0; i < pCandidate->count(); ++i)
            if (pCandidate->tabText(i) == QLatin1String("3D View")) {
                pTabs = pCandidate;
                n3DTab = i;
            }
    ASSERT_NE(pTabs, nullptr);
    // The tab must not be in front yet, since setCurrentIndex emits no currentChanged for the
    // index that is already current and the palette would have nothing to react to.
    ASSERT_NE(pTabs->currentIndex(), n3DTab);
    // Although the new window is active, the palette still shows the organs of the first one. This
    // is the state that choosing the tab has to replace.
    ASSERT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    pTabs->setCurrentIndex(n3DTab);
    // Lets work that the tab change put into the event queue finish before the palette is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("<<No database found>>"));
    EXPECT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 0);
    EXPECT_FALSE(pPalette->m_pSelectAll->isEnabled());
}

TEST_F(Controls3DPalette, OrganTable_InactiveWindowsSceneNotifies_ActiveWindowsOrgansStayShown)
{
    apptest::ScopedSupportRoot oRoot; // no atlas in the program's organ folder
    QTemporaryDir oDir, oScratch;
    const QString strWith = hxacqgen::write3DSceneSequence(oDir.path(), QStringLiteral("ABC20250810_SEQ"));
    const QString strWithout = hxacqgen::write3DSceneSequence(oDir.path(), QStringLiteral("ABC20250811_SEQ"));
    ASSERT_TRUE(QDir().mkpath(strWith + QStringLiteral("/organs")));
    writeAtlas(strWith + QStringLiteral("/organs/Mouse.atlas"), oScratch.path(),
               {QStringLiteral("Skin.stl"), QStringLiteral("Liver.stl")},
               kTriangleStl);
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    ASSERT_EQ(pMenu->loadFile(strWith + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    ASSERT_EQ(pMenu->loadFile(strWithout + QStringLiteral("/SequenceInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSSequenceWindow *pWith = nullptr, *pWithout = nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        (pSequence->getSequenceInfoPath().contains(QLatin1String("0810")) ? pWith : pWithout) =
            CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_TRUE(pWith && pWithout);
    // The first window's scene sends both notifications below, so a missing scene has to stop the
    // test here.
    ASSERT_TRUE(pWith->get3DScene() && pWithout->get3DScene());

    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
    // The first window's scene holds the organs of the atlas in its own "organs" folder.
    const QString strAtlas = strWith + QStringLiteral("/organs/Mouse.atlas");
    pWorkSpace->setActiveChildWindow(pWith);
    S3DControls* pRecord = pWith->getToolInfo()->get3DControls();
    pRecord->m_bOrganSurfaceValid = true;
    pRecord->m_strOrganDBName = strAtlas;
    C3DMesh* pMesh = pWith->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    const float afVertices[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const unsigned int anTriangle[] = {0, 1, 2};
    // The nine floats are three corners and the three indices one triangle, which matches the
    // counts 3 and 1. That is enough to give the mesh a surface.
    ASSERT_TRUE(pMesh->loadData(afVertices, 3, anTriangle, 1, DiffColor{}));
    // The mesh gets the same atlas path as the record, so that the two agree when the scene
    // reports its state.
    pMesh->setOrganDBName(strAtlas);
    pPalette->setStatus(pRecord);
    ASSERT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 2);

    // The second window becomes the active one and shows no atlas.
    pWorkSpace->setActiveChildWindow(pWithout);
    pPalette->setStatus(pWithout->getToolInfo()->get3DControls());
    ASSERT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("<<No database found>>"));
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 0);

    // The first, inactive window's scene reports a transformation (as its transform tool or
    // cropping tool does) and the window sends its record on through the event loop.
    pWith->get3DScene()->signalTransformationChanged();
    // The record travels through the event loop. Without this call the checks would run before it
    // arrived and would pass even if the palette took the inactive window's organs.
    QCoreApplication::processEvents();
    EXPECT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("<<No database found>>"));
    EXPECT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 0);
    EXPECT_FALSE(pPalette->m_pSelectAll->isEnabled());

    // The active window's own notification still reaches the palette.
    pWorkSpace->setActiveChildWindow(pWith);
    // The same scene sends the same signal as before, and just the active window differs. Together
    // the two halves show that the palette goes by the active window and does not ignore the
    // signal altogether.
    pWith->get3DScene()->signalTransformationChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(pPalette->m_pOrganDBCB->currentText(), QStringLiteral("Mouse"));
    EXPECT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 2);
}

TEST_F(Controls3DPalette, KeyFrame_DuringPlay_ShowsTheFramesControls)
{
    CountingPalette oPalette;
    S3DControls oControls = record();
    oControls.m_nMeshOpacity = 70;
    // The controls are passed by address and the last argument is null; the checks below expect an
    // unmarked frame with no organ visibility and no volume shown.
    SSpKeyFrameAttributes oFrame(unitquaternion(), Vec3f(1.0, 2.0, 3.0), 1.5, &oControls, nullptr);
    EXPECT_FALSE(oFrame.m_bKeyFrame);
    EXPECT_TRUE(oFrame.m_oOrgansVisibility.isEmpty());
    EXPECT_FALSE(oFrame.m_sAddnAttributes.m_bVolumeShown);
    // The frame holds its own copy of the controls.
    oControls.m_nMeshOpacity = 10;
    EXPECT_EQ(oFrame.m_s3DControls.m_nMeshOpacity, 70);
    // False means that the play is still running. The slider has to show 70 from the frame's copy
    // and not the 10 that oControls holds by now, and, as with setStatus, no handler may be
    // reached.
    oPalette.onSignalUpdate3DToolsPalette(oFrame, false);
    EXPECT_EQ(oPalette.m_pOpacitySlider->value(), 70);
    EXPECT_EQ(oPalette.nCalls, 0);
}

TEST_F(Controls3DPalette, Archive_SafeAndUnsafeEntries_OnlySafeOnesWrittenInside)
{
    CHXS3DCtrlsPalette oPalette;
    QTemporaryDir oDir;
    const QString strTarget = oDir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(strTarget));
    auto archive = [&](const QByteArray& oBlock, const QByteArray& oMagic, const QString& strName) {
        // The header has 24 bytes, zero except for the magic at its start and the character 0 at
        // offset 16. The compressed block follows at once; qCompress itself puts the uncompressed
        // length in four bytes before its data.
        QByteArray oHeader(24, '\0');
        // The stretch replaced is as long as the magic, so the bytes are overwritten in place and
        // the header keeps its length.
        oHeader.replace(0, oMagic.size(), oMagic);
        oHeader.replace(16, 1, "0");
        const QString strPath = oDir.filePath(strName);
        QFile oFile(strPath);
        // An expectation and not an assertion, because the lambda returns a path and a fatal
        // assertion needs a function that returns void.
        EXPECT_TRUE(oFile.open(QIODevice::WriteOnly));
        // The destructor of oFile closes the file when the lambda returns, so the archive is
        // complete before its path is used.
        oFile.write(oHeader + qCompress(oBlock));
        return strPath;
    };
    auto entry = [](const QByteArray& oName, const QByteArray& oBytes) {
        // An entry is the name, a zero byte, the size in decimal digits, a zero byte and the
        // content: "Heart.stl" with "heart" has the size text 5. Nothing separates two entries, so
        // the size is what leads a reader to the next name.
        return oName + '\0' + QByteArray::number(oBytes.size()) + '\0' + oBytes;
    };
    // The entry that points out of the target folder stands between two good ones. Extraction has
    // to skip it and carry on; stopping there would lose "Lung.iv", and accepting it would write
    // outside the folder.
    const QString strGood =
        archive(entry("Heart.stl", "heart") + entry("../evil.stl", "x") + entry("Lung.iv", "lung"), "HXZ", QStringLiteral("a.hxz"));
    EXPECT_FALSE(oPalette.extractAllFiles(strGood, strTarget)); // one entry refused
    QFile oHeart(strTarget + QStringLiteral("/Heart.stl"));
    ASSERT_TRUE(oHeart.open(QIODevice::ReadOnly));
    EXPECT_EQ(oHeart.readAll(), QByteArray("heart"));
    EXPECT_TRUE(QFile::exists(strTarget + QStringLiteral("/Lung.iv")));
    // Seen from "out", the name "../evil.stl" means a file in oDir itself, so this is the place
    // where it would have appeared.
    EXPECT_FALSE(QFile::exists(oDir.filePath(QStringLiteral("evil.stl"))));

    // A size beyond the data and a wrong magic are refused with a message, nothing written.
    const QString strLong = archive(QByteArray("Big.stl") + '\0' + "999" + '\0' + "abc", "HXZ", QStringLiteral("b.hxz"));
    QString strText;
    // The answer is arranged before the call, because extractAllFiles does not return until its
    // message box is closed.
    apptest::answerNextMessageBox(0, &strText);
    // The entry claims 999 bytes and is followed by 3. Trusting the size would read past the end
    // of the block.
    EXPECT_FALSE(oPalette.extractAllFiles(strLong, strTarget));
    EXPECT_TRUE(strText.contains(QLatin1String("corrupted")));
    EXPECT_FALSE(QFile::exists(strTarget + QStringLiteral("/Big.stl")));
    // The block is well formed and just the magic differs, so the refusal comes from the header
    // alone.
    const QString strBad = archive(entry("Kidney.stl", "k"), "XYZ", QStringLiteral("c.hxz"));
    apptest::answerNextMessageBox(0, &strText);
    EXPECT_FALSE(oPalette.extractAllFiles(strBad, strTarget));
    EXPECT_FALSE(QFile::exists(strTarget + QStringLiteral("/Kidney.stl")));
    apptest::answerNextMessageBox(0, &strText);
    // No "x.zip" was written, so there is nothing behind this path. The text checked next is that
    // of the third message box, as strText is filled anew each time.
    EXPECT_FALSE(oPalette.extractAllFiles(oDir.filePath(QStringLiteral("x.zip")), strTarget));
    EXPECT_EQ(strText, QStringLiteral("Invalid compressed database file!"));
}

TEST_F(Controls3DPalette, RemoveOrganFolders_LinkedFolder_IsNeverFollowed)
{
    apptest::ScopedSupportRoot oRoot;
    CHXS3DCtrlsPalette oPalette;
    const QString strOrgans = CHXPreference::getProgramDataPath() + QStringLiteral("/organs");
    // rmpath removes the folder and its parents as long as they are empty; a folder with content
    // is left for the recursive removal. The folder has to be gone, because the first call is
    // expected to return false when there is nothing to remove.
    QDir().rmpath(strOrgans);
    if (QDir(strOrgans).exists())
        QDir(strOrgans).removeRecursively();
    EXPECT_FALSE(oPalette.removeOrganFolders());
    ASSERT_TRUE(QDir().mkpath(strOrgans + QStringLiteral("/Mouse")));
    // A file inside makes the folder non-empty, so a plain rmdir would not be enough to remove it.
    QFile(strOrgans + QStringLiteral("/Mouse/Heart.stl")).open(QIODevice::WriteOnly);
    QTemporaryDir oOutside;
    QFile(oOutside.filePath(QStringLiteral("keep.txt"))).open(QIODevice::WriteOnly);
    // The link inside the organ folder leads to a folder with one file. Whether that file survives
    // shows if the removal went through the link into its target.
    ASSERT_TRUE(QFile::link(oOutside.path(), strOrgans + QStringLiteral("/Link")));
    EXPECT_TRUE(oPalette.removeOrganFolders());
    EXPECT_FALSE(QDir(strOrgans + QStringLiteral("/Mouse")).exists());
    EXPECT_TRUE(QFile::exists(oOutside.filePath(QStringLiteral("keep.txt"))));
}

TEST_F(Controls3DPalette, ProcessVoxels_BinningThenCoarser_RestartsFromTheOriginalKeepingTheDisplay)
{
    QTemporaryDir oDir;
    // A 4 x 4 x 4 block of 1 mm voxels, brightest in the middle.
    QString strText = QStringLiteral("64 1.0\n");
    // The first line announces 64 voxels, so the loops have to write 4 x 4 x 4 lines. Voxels with
    // i equal to 1 or 2 get 10 + 40 = 50, the others 10.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                strText += QStringLiteral("%1 %2 %3 %4\n").arg(i).arg(j).arg(k).arg(10 + (i == 1 || i == 2 ? 40 : 0));
    CHXSSequenceWindow* pWindow = sequenceWithVoxels(oDir, QStringLiteral("VOXELS"), strText.toLatin1());
    ASSERT_NE(pWindow, nullptr);
    C3DVolume* pVolume = pWindow->get3DVolume();
    // Kept as a number, because processVoxels changes the voxels of this same volume object.
    const size_t nOriginal = pVolume->voxels().size();
    // Display settings that two rounds of resampling have to carry over. They belong to the volume
    // whose voxels are replaced, so they would be lost if it were just rebuilt from the originals.
    pVolume->setColorTable(5, 0.1f, 0.9f);
    pVolume->setMIP(true);
    pVolume->setResultLoadedStatus(true);

    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    pPalette->processVoxels(2, 0); // x4
    // One halving of the voxel size splits a voxel into eight, so more than 8 times the count
    // shows that the size was halved more than once: 1.0 to 0.5 to 0.25.
    EXPECT_GT(pVolume->voxels().size(), nOriginal * 8);
    EXPECT_NEAR(pVolume->getVoxelSize(), 0.25, 1e-6);
    pPalette->processVoxels(1, 0); // x2, from the original again
    // 0.5 is half of the original 1.0. Had the step started from the current voxels of 0.25, the
    // size would now be 0.125.
    EXPECT_NEAR(pVolume->getVoxelSize(), 0.5, 1e-6);
    const size_t nHalf = pVolume->voxels().size();
    EXPECT_GT(nHalf, nOriginal);
    EXPECT_EQ(pVolume->getColorTable(), 5);
    EXPECT_FLOAT_EQ(pVolume->getColorScaleLow(), 0.1f);
    EXPECT_TRUE(pVolume->getMIP());
    EXPECT_TRUE(pVolume->getResultLoadedStatus());
    pPalette->processVoxels(0, 0); // the original voxels back
    // The exact count comes back, which could not be relied on if the fine voxels were merged
    // again instead of the originals being restored.
    EXPECT_EQ(pVolume->voxels().size(), nOriginal);
    EXPECT_NEAR(pVolume->getVoxelSize(), 1.0, 1e-6);
}

// The drawing and shading style menus of the surface, the sources and the organs: an entry chosen
// with no data window open changes no picture on its button; with a sequence window active the
// button shows the chosen style.
TEST_F(Controls3DPalette, StyleMenus_PictureChangesOnlyWithAnActiveWindow)
{
    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    ASSERT_NE(pPalette, nullptr);
    const QList<QToolButton*> lstButtons = {pPalette->m_pDrawSurfaceStyleButton, pPalette->m_pDrawSourceStyleButton,
                                            pPalette->m_pDrawOrganStyleButton,   pPalette->m_pShadeSurfaceStyleButton,
                                            pPalette->m_pShadeSourceStyleButton, pPalette->m_pShadeOrganStyleButton};
    // Renders the icon to pixels, so that two icons count as different when they look different
    // and not just because they are separate objects.
    auto picture = [](QToolButton* pButton) { return pButton->icon().pixmap(16, 16).toImage(); };

    // The first half needs a program without an active window, which SetUp provides by closing the
    // data windows.
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), nullptr);
    for (QToolButton* pButton : lstButtons) {
        ASSERT_NE(pButton->menu(), nullptr) << pButton->objectName().toStdString();
        ASSERT_EQ(pButton->menu()->actions().size(), 4) << pButton->objectName().toStdString();
        // The cache key changes when another icon is set, even one with the same picture, so an
        // equal key shows that the button's icon was not touched.
        const qint64 nBefore = pButton->icon().cacheKey();
        for (QAction* pAction : pButton->menu()->actions()) {
            pAction->trigger();
            EXPECT_EQ(pButton->icon().cacheKey(), nBefore)
                << pButton->objectName().toStdString() << " " << pAction->text().toStdString();
        }
    }

    QTemporaryDir oDir;
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(oDir.path(), QStringLiteral("STYLES"));
    ASSERT_NE(pWindow, nullptr);
    // Made active explicitly, since the handlers behind the menus depend on the active window and
    // not on which windows are open.
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), pWindow);
    for (QToolButton* pButton : lstButtons) {
        const QList<QAction*> lstActions = pButton->menu()->actions();
        // Two entries are chosen one after the other and compared with each other. A comparison
        // with the starting picture could fail for the entry whose picture the button already
        // shows.
        lstActions.at(0)->trigger();
        const QImage oFirst = picture(pButton);
        lstActions.at(2)->trigger();
        EXPECT_NE(picture(pButton), oFirst) << pButton->objectName().toStdString();
    }
}

TEST_F(Controls3DPalette, ThresholdTypedIntoTheScientificSpinBox_TextAsTypedThenTheValueFormatted)
{
    QTemporaryDir oDir;
    // Intensities up to 10^6: the threshold box shows scientific notation.
    CHXSSequenceWindow* pWindow =
        sequenceWithVoxels(oDir, QStringLiteral("TYPING"), "3 1.0\n0 0 0 1000\n1 0 0 200000\n2 0 0 1000000\n");
    ASSERT_NE(pWindow, nullptr);
    C3DVolume* pVolume = pWindow->get3DVolume();
    // The volume is shown before its state is collected, so that the record describes a visible
    // volume and the threshold box can be enabled.
    pVolume->show(true);
    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    // Brings the window's record up to date with the volume; the palette is given that record
    // next. In the opposite order the box would get its range from before the voxels were loaded.
    pWindow->set3DVolumeStates();
    pPalette->setStatus(pWindow->getToolInfo()->get3DControls());
    QDoubleSpinBoxEx* pBox = pPalette->m_pIntensitySpinBox;
    ASSERT_TRUE(pBox->isUsingScientificNotation());
    ASSERT_TRUE(pBox->isEnabled());

    // Every key goes through the palette to the window and back into the box's refresh.
    QLineEdit* pEdit = pBox->findChild<QLineEdit*>();
    // The old number is selected, so that the first key replaces it; otherwise the digits would be
    // inserted into it.
    pEdit->selectAll();
    const QString strTyped = QStringLiteral("500000");
    for (int i = 0; i < strTyped.size(); ++i) {
        QTest::keyClick(pBox, strTyped.at(i).toLatin1());
        // After the third key the text has to be "500" with the cursor behind it, and not "5e2".
        // If the refresh rewrote the text or moved the cursor, the next digit would land in the
        // wrong place.
        EXPECT_EQ(pEdit->text(), strTyped.left(i + 1));
        EXPECT_EQ(pEdit->cursorPosition(), i + 1);
    }
    // Return ends the typing, and from here on the box may show the value in its own notation.
    QTest::keyClick(pBox, Qt::Key_Return);
    EXPECT_FLOAT_EQ(pVolume->getThreshold(), 500000.0f);
    // The voxels hold 1000, 200000 and 1000000, and just the last of them reaches 500000.
    EXPECT_EQ(pVolume->getSegmentedVoxelCount(), 1);
    EXPECT_DOUBLE_EQ(pBox->value(), 500000.0);
    EXPECT_EQ(pEdit->text(), QStringLiteral("5e5"));
}
