// The render-effects dialog behind the palette's "Advanced" button, on a real loaded volume in a
// sequence window: it opens with the node's settings, its presets, sliders and filters reach the
// node's shader settings, and the 3D view draws the volume with them; the render-time threshold
// and its default; the tomography source voxels' depth rendering.

#include "VolumeFixtures.h"

#include "dialogs/CRenderEffectsDlg.h"
#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace volumefixtures;

namespace {

// Puts a palette, a sequence and its shown window together, so that a test can work the dialog's
// controls and then check both the node's fields and the picture drawn from them. Members are
// built in declaration order: seqFolder comes before owned, which takes its path, and owned before
// the two references bound to its members. Each test checks ready first, then calls open() for the
// dialog and node() for the volume behind it, and picture() wherever the drawn result matters.
struct EffectsFixture {
    QTemporaryDir data;
    QTemporaryDir seqFolder;
    PaletteSequence owned{QStringLiteral("FX20250101_SEQ"), seqFolder.path() + QLatin1Char('/')};
    std::unique_ptr<CHXSSequenceDataset>& sequence = owned.sequence;
    CHXSSequenceWindow*& window = owned.window;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    explicit EffectsFixture(bool bLoad = true)
    {
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence.get());
        palette->onSequenceChanged(sequence.get());
        // With bLoad false the load is skipped and ready starts true, so it then depends on the
        // window alone. With bLoad true a failed load leaves it false, and the short-circuit below
        // also skips the five-second wait.
        ready = !bLoad || palette->onLoadVolumeData(writeRampSeries(data.path(), 8), -1, -1);
        // The colour table's own ramp (without the air step the load fits) at 40 % opacity does
        // not saturate the picture, so the lights and filters show in it.
        if (bLoad && ready) {
            palette->m_pClearToolButton->click();
            dragSliderTo(palette->m_pOpacitySlider, 40);
        }
        window->resize(600, 500);
        window->show();
        window->show3DView();
        ready = ready && QTest::qWaitForWindowExposed(window, 5000);
        QApplication::processEvents();
    }
    ~EffectsFixture() { palette.reset(); }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence.get()); }
    // Events are processed between the update request and the read-back, so a queued repaint is
    // done before getImage() runs. Without that, a comparison could see the picture from before
    // the last change.
    QImage picture() const
    {
        C3DScene* scene = window->get3DScene();
        scene->update();
        QApplication::processEvents();
        return scene->getImage();
    }
    // Lighting is checked first because the button follows it, and click() on a disabled button
    // does nothing. The check on the button is not fatal, so callers test the returned pointer
    // themselves.
    CRenderEffectsDlg* open()
    {
        palette->m_pLightingCheckBox->setChecked(true);
        EXPECT_TRUE(palette->m_pRenderEffectsDlgButton->isEnabled());
        palette->m_pRenderEffectsDlgButton->click();
        return palette->renderEffectsDialog();
    }
};

// Raw slider positions, not light values: ambient, diffuse, specular, shininess and emission, in
// that order.
struct Lights {
    int a, d, s, h, e;
};

// The initialiser follows the field order of Lights. All five are int, so a swapped pair would
// still compile and show up only as wrong expectations.
Lights slidersOf(const CRenderEffectsDlg* dlg)
{
    return {dlg->m_pAmbientIntensitySlider->value(), dlg->m_pDiffuseIntensitySlider->value(),
            dlg->m_pSpecularIntensitySlider->value(), dlg->m_pSpecularShinessSlider->value(),
            dlg->m_pEmissionCompensationIntensitySlider->value()};
}

} // namespace

// One fixture runs through the whole test, so the steps depend on their order: the default picture
// is kept as the reference for the preset and the restore, and the filters are tried only after a
// second load.
TEST(RenderEffects, Open_ShowsTheNodesDefaultsAndPresetsReachTheNodeAndThePicture)
{
    EffectsFixture f;
    ASSERT_TRUE(f.ready);
    // "Advanced" follows the lighting switch, which a sequence starts with.
    EXPECT_TRUE(f.palette->m_pRenderEffectsDlgButton->isEnabled());
    f.palette->m_pLightingCheckBox->setChecked(false);
    EXPECT_FALSE(f.palette->m_pRenderEffectsDlgButton->isEnabled());
    CRenderEffectsDlg* dlg = f.open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->isModal());
    EXPECT_EQ(dlg->objectName(), "Render Effects");
    EXPECT_EQ(dlg->windowTitle(), "Rendering Effects");
    EXPECT_EQ(dlg->size(), QSize(471, 341));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    const Lights defaults = slidersOf(dlg);
    EXPECT_EQ(defaults.a, 2);
    EXPECT_EQ(defaults.d, 8);
    EXPECT_EQ(defaults.s, 3);
    EXPECT_EQ(defaults.h, 6);
    EXPECT_EQ(defaults.e, 6);
    EXPECT_EQ(dlg->m_pQualityRenderingThresholdSlider->value(), 2);
    EXPECT_EQ(dlg->m_pAmbientIntensityLabel->text(), "Ambient Intensity: 20%\t");
    EXPECT_EQ(dlg->m_pDiffusionIntensityLabel->text(), "Diffuse Intensity: 80%\t");
    EXPECT_EQ(dlg->m_pSpecularIntensityLabel->text(), "Highlight Intensity: 30%");
    EXPECT_EQ(dlg->m_pSpecularShinessLabel->text(), "Highlight Shininess: 6 ");
    EXPECT_EQ(dlg->m_pEmissionCompensationIntensityLabel->text(), "Emission  Intensity: 6 ");
    // The median check box is hidden, yet setChecked() further down still works on it, since a
    // hidden widget keeps its state and signals.
    EXPECT_TRUE(dlg->m_pMedianFilterDenoiseCheckBox->isHidden());
    EXPECT_TRUE(dlg->m_pOpticalDepthTestRenderCheckBox->isChecked());
    // Without tracking, a drag reports its value only on release. Steps and setValue() calls made
    // while the handle is not held still report at once, which the later checks rely on.
    EXPECT_FALSE(dlg->m_pAmbientIntensitySlider->hasTracking());

    CGLVolume* node = f.node();
    ASSERT_TRUE(node->m_bLighting);
    const QImage lit = f.picture();
    dlg->m_pHighContrastModePushButton->click();
    const Lights contrast = slidersOf(dlg);
    EXPECT_EQ(contrast.a, 2);
    EXPECT_EQ(contrast.d, 10);
    EXPECT_EQ(contrast.s, 5);
    EXPECT_EQ(contrast.h, 6);
    EXPECT_EQ(contrast.e, 4);
    EXPECT_EQ(dlg->m_pDiffusionIntensityLabel->text(), "Diffuse Intensity: 100%\t");
    // The ambient, diffuse and specular sliders count tenths, shininess is taken as it is, and
    // emission counts hundredths: positions 2, 10, 5, 6 and 4 become 0.2, 1.0, 0.5, 6 and 0.04.
    EXPECT_FLOAT_EQ(node->m_fAmbientLight[0], 0.2f);
    EXPECT_FLOAT_EQ(node->m_fDiffuseLight[1], 1.0f);
    EXPECT_FLOAT_EQ(node->m_fSpecularLight[2], 0.5f);
    // The fourth component stays 1 while the specular slider at 5 sets the third to 0.5.
    EXPECT_FLOAT_EQ(node->m_fSpecularLight[3], 1.0f);
    EXPECT_FLOAT_EQ(node->m_fShininess, 6.0f);
    EXPECT_FLOAT_EQ(node->m_fEmissionLightCompensation, 0.04f);
    const QImage contrasted = f.picture();
    EXPECT_NE(contrasted, lit);

    // A keyboard step on the shininess slider reaches the node's exponent.
    dlg->m_pSpecularShinessSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FLOAT_EQ(node->m_fShininess, 7.0f);
    EXPECT_EQ(dlg->m_pSpecularShinessLabel->text(), "Highlight Shininess: 7 ");

    // "Restore Defaults" gives back the first picture.
    dlg->m_pDefaultSettingsPushButton->click();
    EXPECT_FLOAT_EQ(node->m_fDiffuseLight[0], 0.8f);
    EXPECT_FLOAT_EQ(node->m_fShininess, 6.0f);
    EXPECT_FLOAT_EQ(node->m_fEmissionLightCompensation, 0.06f);
    // This compares every pixel, so the view's size and camera must not change between the two
    // pictures.
    EXPECT_EQ(f.picture(), lit);

    // The shader's filters (the quality mode a load measures starts with the smoothed gradient),
    // on a volume with a texture: a smooth ramp looks the same filtered or not.
    EXPECT_TRUE(dlg->m_pDenoiseGradientCheckBox->isChecked());
    QTemporaryDir noisy;
    QStringList files;
    uint32_t seed = 11;
    for (int z = 0; z < 8; ++z) {
        CtSlice s;
        s.rows = s.columns = 16;
        for (int i = 0; i < 256; ++i) {
            // The fixed seed gives the same noise on every run, and unsigned overflow simply
            // wraps. The top byte modulo 200 adds 0 to 199 to 100 * z: the first step from 11
            // gives 1032213998, whose top byte is 61, so the first voxel is 61. Slice 7 spans 700
            // to 899.
            seed = seed * 1664525u + 1013904223u;
            s.values.push_back(100 * z + int((seed >> 24) % 200));
        }
        // The backslash separates the three coordinates; slice 3 gets "0\0\6". The array is a
        // named local so that its bytes outlive the writeCt() call below.
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * z);
        s.position = position.constData();
        files << noisy.filePath(QString("n%1.dcm").arg(z));
        ASSERT_TRUE(writeCt(files.last(), s));
    }
    // The node pointer fetched before this load is used again below, so the test relies on the
    // load keeping the same node object.
    ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
    f.palette->m_pClearToolButton->click();
    dragSliderTo(f.palette->m_pOpacitySlider, 40);
    // The dialog has stayed open through the load, so it is made to read the node again before its
    // boxes are used.
    dlg->initializeUISettings();
    // Both filters start off, which gives an unfiltered reference picture and makes each later
    // setChecked(true) a real change that emits its signal.
    dlg->m_pDenoiseGradientCheckBox->setChecked(false);
    dlg->m_pMedianFilterDenoiseCheckBox->setChecked(false);
    EXPECT_FALSE(node->m_bFilterDenoiseGradient);
    const QImage plain = f.picture();
    dlg->m_pDenoiseGradientCheckBox->setChecked(true);
    EXPECT_TRUE(node->m_bFilterDenoiseGradient);
    dlg->m_pMedianFilterDenoiseCheckBox->setChecked(true);
    EXPECT_TRUE(node->m_bMedianFilterDenoise);
    EXPECT_NE(f.picture(), plain);

    // "Done" hides the dialog; the next show reads the node again, which is in best-performance
    // mode now: "Smooth" is disabled.
    dlg->m_pDonePushButton->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    // Both fields are written straight to the node while the dialog is hidden, so the disabled box
    // and the 3 on the slider can come only from reading the node at the next show.
    node->m_bRenderInBestPerformance = true;
    node->m_fShininess = 3.0f;
    f.palette->m_pRenderEffectsDlgButton->click();
    EXPECT_EQ(f.palette->renderEffectsDialog(), dlg);
    EXPECT_FALSE(dlg->m_pDenoiseGradientCheckBox->isEnabled());
    EXPECT_EQ(dlg->m_pSpecularShinessSlider->value(), 3);
    dlg->hide();
}

TEST(RenderEffects, QualityThreshold_SliderAndDefault)
{
    EffectsFixture f;
    ASSERT_TRUE(f.ready);
    CRenderEffectsDlg* dlg = f.open();
    ASSERT_NE(dlg, nullptr);
    CGLVolume* node = f.node();
    dlg->m_pQualityRenderingThresholdSlider->setValue(10);
    // The checked points fit 0.2 divided by the slider position: 10 gives 0.02, 1 gives 0.2, and
    // the reset position 2 gives 0.1. A higher position therefore means a shorter time.
    EXPECT_FLOAT_EQ(node->m_fRenderTimeThreshold, 0.02f);
    dlg->m_pQualityRenderingThresholdSlider->setValue(1);
    EXPECT_FLOAT_EQ(node->m_fRenderTimeThreshold, 0.2f);
    dlg->m_pQualityPerormanceResetPushButton->click();
    EXPECT_NEAR(node->m_fRenderTimeThreshold, 0.1f, 1e-6);
    EXPECT_EQ(dlg->m_pQualityRenderingThresholdSlider->value(), 2);
    dlg->hide();
}

TEST(RenderEffects, DepthRender_SourceVoxelThresholdFollowsTheSwitch)
{
    EffectsFixture f;
    ASSERT_TRUE(f.ready);
    C3DVolume* volume = f.window->get3DVolume();
    CRenderEffectsDlg* dlg = f.open();
    ASSERT_NE(dlg, nullptr);
    if (!volume) {
        // No source voxels: the switch only moves.
        dlg->m_pOpticalDepthTestRenderCheckBox->click();
        EXPECT_FALSE(dlg->m_pOpticalDepthTestRenderCheckBox->isChecked());
        dlg->hide();
        return;
    }
    std::vector<C3DVolume::Voxel> voxels(4);
    for (int i = 0; i < 4; ++i) {
        // Intensities are 10, 20, 30 and 40, matching the range passed to loadVoxelData(). A
        // threshold of 10 thus keeps all four voxels, the lowest one included.
        voxels[size_t(i)].intensity = float(10 * (i + 1));
        voxels[size_t(i)].x = float(i);
    }
    ASSERT_TRUE(volume->loadVoxelData(1.0f, 4, voxels.data(), 10.0f, 40.0f));
    // Starts from the default threshold, the state that belongs to the checked switch, so the
    // first click is a change from on to off.
    volume->setThreshold(volume->getDefaultThreshold());
    dlg->m_pOpticalDepthTestRenderCheckBox->click(); // off: every voxel shows
    EXPECT_FLOAT_EQ(volume->getThreshold(), 10.0f);
    EXPECT_FALSE(volume->isDepthRender());
    EXPECT_EQ(volume->getSegmentedVoxelCount(), 4);
    dlg->m_pOpticalDepthTestRenderCheckBox->click(); // on: the default threshold returns
    EXPECT_FLOAT_EQ(volume->getThreshold(), volume->getDefaultThreshold());
    EXPECT_TRUE(volume->isDepthRender());
    dlg->hide();
}

TEST(RenderEffects, NoVolume_ControlsMoveNothingElseHappens)
{
    EffectsFixture f(false);
    ASSERT_TRUE(f.ready);
    // Built directly, as there is no node to open it for. Being declared after f, it is destroyed
    // before the palette it was given.
    CRenderEffectsDlg dlg(f.palette.get(), "Render Effects", Qt::Dialog);
    dlg.initializeUISettings(); // the form's values stay
    // The form's own 10 differs from the default 8, so the next check shows that the button really
    // moved the slider.
    EXPECT_EQ(dlg.m_pDiffuseIntensitySlider->value(), 10);
    dlg.m_pDefaultSettingsPushButton->click();
    EXPECT_EQ(dlg.m_pDiffuseIntensitySlider->value(), 8);
    EXPECT_EQ(dlg.m_pDiffusionIntensityLabel->text(), "Diffuse Intensity: 80%\t");
    dlg.m_pQualityPerormanceResetPushButton->click();
    // With a volume loaded the same button ends at 2; without a node the slider reads 1.
    EXPECT_EQ(dlg.m_pQualityRenderingThresholdSlider->value(), 1);
    EXPECT_EQ(f.node(), nullptr);
}
