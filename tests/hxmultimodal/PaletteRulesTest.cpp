// Palette rules without a running program: the temporary folder of a sequence id, the default
// transfer function, loading with no sequence to load into, and the version texts of the
// OpenGL capability test.

#include "palette/CHXVolumeVizPalette.h"
#include "palette/OGLInfo.h"
#include "palette/VolumeTransferFunction.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QPushButton>
#include <QTabBar>
#include <QFile>
#include <QTemporaryDir>

TEST(PaletteRules, TempFolderFor_UnsafeIds_NameNoFolder)
{
    const QString root = CHXVolumeVizPalette::tempRoot();
    EXPECT_TRUE(root.endsWith("/3DMMTempData"));
    EXPECT_EQ(CHXVolumeVizPalette::tempFolderFor("ABC20250505_SEQ"), root + "/ABC20250505_SEQ");
    for (const char* id : {"..", ".", "", "a/b", "..\\x", "c:d"})
        EXPECT_TRUE(CHXVolumeVizPalette::tempFolderFor(id).isEmpty()) << id;
}

TEST(PaletteRules, GreyRamp_Opacity40_TopAlpha102AndGreyLevels)
{
    const auto table = volumetf::greyRamp(40);
    EXPECT_EQ(table[4 * 255 + 3], 102);
    EXPECT_EQ(table[4 * 255 + 0], 255);
    EXPECT_EQ(table[4 * 128 + 1], 128);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(volumetf::greyRamp(100)[4 * 200 + 3], 200);
}

TEST(PaletteRules, OnLoadVolumeData_NoSequence_LoadsNothing)
{
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    EXPECT_FALSE(palette.isPaletteValid());
    hxtest::MessageCapture log;
    EXPECT_FALSE(palette.onLoadVolumeData({}, -1, -1));
    // Nothing to load into: nothing happens, nothing is logged.
    EXPECT_TRUE(log.startingWith(QStringLiteral("Unable to load volume data")).isNull()) << log.all().toStdString();
    EXPECT_FALSE(palette.onLoadVolumeData({"/nonexistent/file.dcm"}, -1, -1));
    EXPECT_EQ(palette.controls(), nullptr);
    // The controls stay inert without a sequence.
    palette.m_pMIPCheckBox->setChecked(true);
    EXPECT_EQ(palette.controls(), nullptr);
}

// The capability test reads only the major GL version (before the first point) and the first
// word of the shading-language version, each as the number it begins with; a text that begins
// with no number reads 0.
TEST(PaletteRules, OpenGLVersionTexts_MajorVersionAndShadingVersion)
{
    struct Case {
        const char* text;
        float gl, glsl;
    };
    const Case cases[] = {
        {"2.1 Mesa 22.3.6", 2.0f, 2.1f},
        {"4.6.0 NVIDIA 535.54.03", 4.0f, 4.6f},
        {"4 Mesa", 4.0f, 4.0f},
        {"4.5 (Compatibility Profile) Mesa 23.1", 4.0f, 4.5f},
        {"1.20", 1.0f, 1.2f},
        {"4.10 NVIDIA via Cg compiler", 4.0f, 4.1f},
        {"", 0.0f, 0.0f},
        {"OpenGL ES 3.2", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(OGL_INFO::majorVersionOf(QString::fromLatin1(c.text)), c.gl) << c.text;
        EXPECT_FLOAT_EQ(OGL_INFO::shadingVersionOf(QString::fromLatin1(c.text)), c.glsl) << c.text;
    }
}

// The form as the palette builds it: the tab bar's style, the size it starts with, the tab widget
// filling it without margins, the colour-table box editable with "Grays" shown, the result
// buttons growing with the width; the form's texts can be applied again.
TEST(PaletteRules, Form_TabStyleSizeLayoutBoxesAndTextsAgain)
{
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    EXPECT_EQ(palette.VolumeVizTabWidget->tabBar()->styleSheet(), HXSGlobalConstants::g_strTabStyleSheet);
    EXPECT_EQ(palette.size(), QSize(325, 485));
    auto* pLayout = qobject_cast<QGridLayout*>(palette.layout());
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(pLayout->spacing(), 0);
    EXPECT_EQ(pLayout->itemAtPosition(0, 0)->widget(), palette.VolumeVizTabWidget);
    EXPECT_TRUE(palette.m_pColorTableCombo->isEditable());
    EXPECT_EQ(palette.m_pColorTableCombo->currentText(), "Grays");
    for (QPushButton* pButton : {palette.m_pDeleteResultsBtn, palette.m_pLoadResultsBtn, palette.m_pSaveResultsBtn}) {
        EXPECT_EQ(pButton->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding)
            << pButton->objectName().toStdString();
        EXPECT_EQ(pButton->sizePolicy().verticalPolicy(), QSizePolicy::Preferred) << pButton->objectName().toStdString();
    }
    EXPECT_EQ(palette.m_pSliceTab->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    palette.m_pMultiModalityResultLbl->setText(QStringLiteral("changed"));
    palette.m_pSaveResultsBtn->setText(QStringLiteral("changed"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&palette, "languageChange"));
    EXPECT_EQ(palette.m_pMultiModalityResultLbl->text(), "Volume Information:");
    EXPECT_EQ(palette.m_pSaveResultsBtn->text(), "Save");
}
