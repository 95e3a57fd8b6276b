// The palette's Slice tab on a real loaded DICOM volume in a sequence window: the colour scale,
// opacity and colouring option reaching the node, the preview with its orientation and position,
// the 3D scene's slice views drawing the volume, and the slice layout window opened from the
// preview.

#include "LoadedPaletteFixture.h"

#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceLayoutWindow.h"
#include "widgets/CSliceMultiVolumeView.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace volumefixtures;

namespace {

/// The loaded palette on its Slice tab.
struct SliceFixture : LoadedPaletteFixture {
    SliceFixture() : LoadedPaletteFixture(QStringLiteral("SLC20250101_SEQ"), true) {}
    QImage preview() const
    {
        QImage image;
        palette->sliceView()->getImage(image);
        return image;
    }
};

QRgb centre(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(PaletteSlices, LoadedVolume_PreviewPositionFollowsTheSliderAndOrientation)
{
    SliceFixture f;
    ASSERT_TRUE(f.ready);
    CHXMultiVolumeSliceView* pView = f.palette->sliceView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->parentWidget(), f.palette->m_pSliceViewerFrame);
    EXPECT_TRUE(pView->m_bSingleImageMode);
    EXPECT_EQ(pView->getImageCount(), 1);
    EXPECT_EQ(pView->getAxis(), Z_AXIS_BIT); // "Coronal"
    Coord3d lo, hi;
    f.node()->getBBox(lo, hi);
    // The colour scale spans the volume's range.
    EXPECT_EQ(f.palette->m_pSliceMinIntensitySlider->minimum(), int(f.node()->getValueMin()));
    EXPECT_EQ(f.palette->m_pSliceMaxIntensitySlider->value(), int(f.node()->getValueMax()));
    EXPECT_FLOAT_EQ(f.node()->m_fSliceMaxIntensity, float(int(f.node()->getValueMax())));

    f.palette->m_pSliceViewerSlider->setValue(0);
    EXPECT_FLOAT_EQ(pView->m_fSingleSliceLocation, float(lo.z));
    EXPECT_EQ(f.palette->m_pPositionLabel->text(), QStringLiteral("Position:%1").arg(lo.z, 0, 'g', 6));
    f.palette->m_pSliceViewerSlider->setValue(10000);
    EXPECT_FLOAT_EQ(pView->m_fSingleSliceLocation, float(hi.z));
    f.palette->m_pSliceViewerSlider->setValue(5000);
    EXPECT_NEAR(pView->m_fSingleSliceLocation, (lo.z + hi.z) / 2, 1e-4);

    // Transaxial: a new preview of one slice along y at the slider's place.
    f.palette->m_pSliceViewerSlider->setValue(10000);
    f.palette->m_pSliceOrientation->setCurrentText(QStringLiteral("Transaxial"));
    EXPECT_EQ(pView->getAxis(), Y_AXIS_BIT);
    EXPECT_EQ(pView->getImageCount(), 1);
    EXPECT_FLOAT_EQ(pView->m_fSingleSliceLocation, float(hi.y));

    // A sequence change drops the preview; the next load makes it again.
    f.palette->onSequenceRemoved(f.sequence.get());
    EXPECT_EQ(f.palette->sliceView(), nullptr);
}

TEST(PaletteSlices, ColourScaleOpacityAndOption_ReachTheNodeAndThePicture)
{
    SliceFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* pNode = f.node();
    CHXSResultsTabControl* pResults = f.palette->resultsTabControl();
    f.palette->setResultsModifiedForSequence(false);
    pResults->setResultModifiedFlag(false);

    // The maximum slider bounds the minimum's controls, and the reverse (values from the data
    // minimum m).
    const int m = int(pNode->getValueMin());
    f.palette->m_pSliceMinIntensitySlider->setValue(m + 40);
    EXPECT_EQ(f.palette->m_pSliceMaxIntensitySlider->minimum(), m + 40);
    EXPECT_DOUBLE_EQ(f.palette->m_pSliceMaxIntensitySpinBox->minimum(), m + 40.0);
    EXPECT_FLOAT_EQ(pNode->m_fSliceMinIntensity, float(m + 40));
    EXPECT_TRUE(pResults->getResultModifiedFlag());
    f.palette->m_pSliceMaxIntensitySlider->setValue(m + 60);
    EXPECT_EQ(f.palette->m_pSliceMinIntensitySlider->maximum(), m + 60);
    EXPECT_EQ(f.palette->controls()->m_nSliceMaxIntensity, m + 60);
    // 12.7 typed moves the slider to 12 and stores 12.
    f.palette->m_pSliceMinIntensitySpinBox->setValue(m + 12.7);
    EXPECT_EQ(f.palette->m_pSliceMinIntensitySlider->value(), m + 12);
    EXPECT_EQ(f.palette->controls()->m_nSliceMinIntensity, m + 12);

    // Opacity, reverse and the option do not mark the results; the colour table does.
    f.palette->setResultsModifiedForSequence(false);
    pResults->setResultModifiedFlag(false);
    f.palette->m_pSliceOpacitySlider->setValue(30);
    EXPECT_EQ(f.palette->m_pSliceOpacitySpinBox->value(), 30);
    EXPECT_FLOAT_EQ(pNode->m_fSliceOpacity, 0.3f);
    f.palette->m_pSliceReverseColorMapCheck->click();
    f.palette->m_pSliceUseTransferFunction->click();
    EXPECT_FALSE(pResults->getResultModifiedFlag());
    EXPECT_TRUE(pNode->m_bSliceUseTransferFunction);
    EXPECT_FALSE(f.palette->m_pSliceColorTableGroupBox->isEnabled());
    f.palette->m_pSliceUseColorTable->click();
    EXPECT_FALSE(pNode->m_bSliceUseTransferFunction);
    EXPECT_TRUE(f.palette->m_pSliceColorTableGroupBox->isEnabled());
    f.palette->m_pSliceReverseColorMapCheck->click();

    // "Red" over the full range at full opacity: the preview is red.
    f.palette->m_pSliceOpacitySlider->setValue(100);
    f.palette->m_pSliceMinIntensitySlider->setValue(0);
    f.palette->m_pSliceMaxIntensitySlider->setValue(f.palette->m_pSliceMaxIntensitySlider->maximum());
    f.palette->m_pSliceViewerSlider->setValue(9000);
    f.palette->m_pSliceColorTable->setCurrentText(QStringLiteral("Red"));
    EXPECT_TRUE(pResults->getResultModifiedFlag());
    EXPECT_EQ(f.palette->controls()->m_nSliceColorTable, 1);
    const QRgb red = centre(f.preview());
    EXPECT_GT(qRed(red), 100) << std::hex << red;
    EXPECT_EQ(qGreen(red), 0);
    EXPECT_EQ(qBlue(red), 0);

    // "Volume Color Table": the slices take the transfer function ("Grays"), and follow its edits.
    f.palette->m_pSliceUseTransferFunction->click();
    dragSliderTo(f.palette->m_pOpacitySlider, 100);
    const QRgb grey = centre(f.preview());
    EXPECT_GT(qGreen(grey), 20) << std::hex << grey;
    EXPECT_NEAR(qRed(grey), qGreen(grey), 3);
    // The colour-table box is editable: the table is picked from its list.
    f.palette->m_pColorTableCombo->setCurrentIndex(f.palette->m_pColorTableCombo->findText(QStringLiteral("Green")));
    const QRgb green = centre(f.preview());
    EXPECT_GT(qGreen(green), 20) << std::hex << green;
    EXPECT_EQ(qRed(green), 0);
}

TEST(PaletteSlices, SceneSliceViews_DrawTheVolumeThroughTheSliceTable)
{
    SliceFixture f;
    ASSERT_TRUE(f.ready);
    f.palette->m_pSliceColorTable->setCurrentText(QStringLiteral("Red"));
    C3DScene* pScene = f.window->get3DScene();
    ASSERT_NE(pScene, nullptr);
    C3DSlice* pCoronal = pScene->get3DSliceView(C3DScene::CORONAL_VIEW);
    ASSERT_NE(pCoronal, nullptr);
    // The sequence window on its 3D view, as the program shows it after a load.
    f.window->resize(900, 700);
    f.window->show();
    f.window->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window, 5000));
    QApplication::processEvents();
    ASSERT_TRUE(pCoronal->isVisible());
    const QImage before = pCoronal->getImage();
    int nRed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb c = before.pixel(x, y);
            nRed += qRed(c) > 60 && qGreen(c) < 30 && qBlue(c) < 30 ? 1 : 0;
        }
    EXPECT_GT(nRed, 50) << "the coronal slice view shows no slice of the volume";
    // "Green" recolours the section: the view's list is recompiled.
    const int nCompiles = pCoronal->listCompileCount();
    f.palette->m_pSliceColorTable->setCurrentText(QStringLiteral("Green"));
    const QImage after = pCoronal->getImage();
    EXPECT_GT(pCoronal->listCompileCount(), nCompiles);
    int nGreen = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb c = after.pixel(x, y);
            nGreen += qGreen(c) > 60 && qRed(c) < 30 && qBlue(c) < 30 ? 1 : 0;
        }
    EXPECT_GT(nGreen, 50);
}

TEST(PaletteSlices, PreviewDoubleClick_OpensTheSliceLayoutWindowOnTheVolume)
{
    SliceFixture f;
    ASSERT_TRUE(f.ready);
    f.palette->m_pSliceOrientation->setCurrentText(QStringLiteral("Sagittal"));
    CHXMultiVolumeSliceView* pView = f.palette->sliceView();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &dbl);
    CVolumeSliceLayout* pWindow = f.palette->sliceLayoutWindow();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_TRUE(pWindow->isModal());
    EXPECT_EQ(pWindow->objectName(), "Volume Slice Layout");
    EXPECT_EQ(pWindow->m_pSliceOrientationComboBox->currentText(), "Sagittal");
    ASSERT_NE(pWindow->getMultiSliceview(), nullptr);
    EXPECT_EQ(pWindow->getMultiSliceview()->getAxis(), X_AXIS_BIT);
    EXPECT_GT(pWindow->getMultiSliceview()->getImageCount(), 1);
    pWindow->close();
    // The expand button reuses the window.
    f.palette->m_pExpandSliceView->click();
    EXPECT_EQ(f.palette->sliceLayoutWindow(), pWindow);
    EXPECT_TRUE(pWindow->isVisible());
    pWindow->close();
}

TEST(PaletteSlices, CropTool_CroppedBoxTrimsThePreviewAndResetRestoresIt)
{
    SliceFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* pNode = f.node();
    C3DScene* pScene = f.window->get3DScene();
    CHXMultiVolumeSliceView* pView = f.palette->sliceView();
    Coord3d lo, hi;
    pNode->getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[1], hi.x);

    f.palette->m_pCroptoolButton->setChecked(true);
    EXPECT_TRUE(f.palette->controls()->m_bCropTool);
    EXPECT_FALSE(f.palette->m_pCropResetBtn->isEnabled());
    f.palette->setResultsModifiedForSequence(false);
    f.palette->resultsTabControl()->setResultModifiedFlag(false);
    // The crop box's x-maximum face dragged to the centre, as the cropping tool reports it.
    Vec3f offsets[8];
    for (int k : {1, 2, 5, 6})
        offsets[k].x = -1.0;
    pScene->setCroppingBoxOffset(offsets);
    pNode->generateCroppinPlaneEquations(offsets);
    pNode->setCroppingChanged(true);
    EXPECT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());
    EXPECT_NEAR(pView->sliceWindow()[1], (lo.x + hi.x) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[0], lo.x);
    // The cropped box is kept with a saved result.
    f.palette->m_pSavedResultsCB->setEditText(QStringLiteral("Cropped"));
    ASSERT_TRUE(f.palette->saveResultsForSequence(f.sequence->getSequenceID()));

    f.palette->m_pCroptoolButton->setChecked(false);
    EXPECT_TRUE(f.palette->m_pCropResetBtn->isEnabled());
    f.palette->m_pCropResetBtn->click();
    EXPECT_DOUBLE_EQ(pView->sliceWindow()[1], hi.x);
    // The node's planes are the box faces again: x ≤ max keeps the whole box.
    const double* plane3 = pNode->m_dCropPlaneEquations[3];
    EXPECT_GT(plane3[0] * (hi.x - 0.01) + plane3[3], 0.0);

    // Loading the result crops the volume, its slices and the preview again, with the crop tool
    // on the saved box; the tool itself stays off.
    f.palette->loadResults(QStringLiteral("MULTIMODALITY.txt"), QStringLiteral("Cropped"));
    pNode = f.node();
    ASSERT_NE(pNode, nullptr);
    EXPECT_LT(plane3[0] * (hi.x - 0.01) + plane3[3], 0.0) << "the x-maximum half is not cropped";
    EXPECT_GT(plane3[0] * (lo.x + 0.01) + plane3[3], 0.0);
    EXPECT_NEAR(pView->sliceWindow()[1], (lo.x + hi.x) / 2, 1e-6);
    const SCroppingBoxOffset tool = pScene->getCroppingBoxOffset();
    for (int k : {1, 2, 5, 6})
        EXPECT_FLOAT_EQ(float(tool.aOffsets[k].x), -1.0f) << k;
    EXPECT_FALSE(f.palette->m_pCroptoolButton->isChecked());
}
