// The tool-state records: 3D controls initial values and value semantics, and the record pointer
// names known to the meta-type system.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include <gtest/gtest.h>

#include <QMetaType>

// The test registers nothing itself, so the names must be known before it runs. Queued connections
// and lookups by text find a type by its exact name, star included; an unregistered name gives
// UnknownType.
TEST(ToolInfo, RecordPointerNames_AreRegisteredMetaTypes)
{
    for (const char* name : {"SCorrections*", "SImageInfo*", "SImageAdjust*", "SLayoutControl*", "S3DControls*",
                             "S3DVolMeasurement*", "SRoiToolsControl*", "S3DROIToolsControl*", "SSpecUnmixControls*",
                             "ETOOLPALETTE_PLUGIN_STATUS_MODIFIER", "RECONTYPE", "ESTATUS", "EDISPLAYUNIT"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

// Two stages are told apart: what the constructor alone sets, and what the record of a
// CHXSToolInfo holds, where camera tool 0 has become 1 and the empty source list has gained
// "Original".
TEST(ToolInfo, Init3DControls_InitialValuesAndOriginalSource)
{
    const S3DControls constructed;
    EXPECT_TRUE(constructed.m_bMeshVisible);
    EXPECT_FALSE(constructed.m_oMeshColor.isValid());
    EXPECT_TRUE(constructed.m_strCurrentSource.isEmpty());
    EXPECT_TRUE(constructed.m_oSourceControls.isEmpty());
    EXPECT_EQ(constructed.m_nCameraTool, 0);
    EXPECT_EQ(constructed.m_sPDMapData.m_nUnitKind, 1);
    EXPECT_EQ(constructed.m_sPDMapData.m_nSliderMax, 100);
    EXPECT_FLOAT_EQ(constructed.m_sPDMapData.m_fMax, 100.0f);

    CHXSToolInfo info;
    S3DControls* p = info.get3DControls();
    EXPECT_EQ(p->m_nCameraTool, 1);
    EXPECT_EQ(p->m_nMeshOpacity, 100);
    EXPECT_EQ(p->m_nMeshOpacityMax, 100);
    EXPECT_TRUE(p->m_bOrgansVisible);
    EXPECT_EQ(p->m_nOrganOpacity, 100);
    EXPECT_FALSE(p->m_bMeshShown);
    EXPECT_TRUE(p->m_bMeshVisible);
    EXPECT_TRUE(p->m_sPDMapData.m_bReverseEnabled && p->m_sPDMapData.m_bLogEnabled
                && p->m_sPDMapData.m_bColorTableEnabled);
    EXPECT_EQ(p->m_strCurrentSource, QStringLiteral("Original"));
    // value() returns a default record for a missing key, so the number of entries is settled
    // before their contents are compared.
    ASSERT_EQ(p->m_oSourceControls.size(), 1);
    const S3DSourceControls original = p->m_oSourceControls.value(QStringLiteral("Original"));
    EXPECT_EQ(original.oColor, QColor(139, 69, 19, 255));
    EXPECT_EQ(original.sVolMeasurement.strPowerUnit, QStringLiteral("photons/sec"));
    EXPECT_EQ(original.sVolMeasurement.strVolumeUnit, QStringLiteral("mm^3"));
    EXPECT_EQ(original.sVolMeasurement.strKind, QStringLiteral("Unknown"));
}

TEST(ToolInfo, S3DControls_CopiesAreIndependent)
{
    CHXSToolInfo info;
    // The dereference copies the whole record. The writes below go through operator[], which
    // inserts a missing key, so the copy ends with two sources while the tool info must still have
    // one.
    S3DControls copy = *info.get3DControls();
    copy.m_oSourceControls[QStringLiteral("Original")].oColor = Qt::blue;
    copy.m_oSourceControls[QStringLiteral("Pasted")].oColor = Qt::green;
    copy.m_sPDMapData.m_oWavelengths << QStringLiteral("660");
    EXPECT_EQ(info.get3DControls()->m_oSourceControls.size(), 1);
    EXPECT_EQ(info.get3DControls()->m_oSourceControls.value(QStringLiteral("Original")).oColor, QColor(139, 69, 19));
    EXPECT_TRUE(info.get3DControls()->m_sPDMapData.m_oWavelengths.isEmpty());

    // The measurement record of a current source without an entry is created on request.
    copy.m_strCurrentSource = QStringLiteral("Imported");
    S3DVolMeasurement* pMeasurement = copy.get3DVolumeMeasurement();
    ASSERT_NE(pMeasurement, nullptr);
    EXPECT_TRUE(copy.m_oSourceControls.contains(QStringLiteral("Imported")));
    // The record made on request is a bare one: its kind is empty, not the "Unknown" that the tool
    // info gives to "Original".
    EXPECT_TRUE(pMeasurement->strKind.isEmpty());
}

TEST(ToolInfo, RoiToolsRecord_StartsWithoutAutomaticChoiceAndWithInitialSettings)
{
    CHXSToolInfo info;
    const SRoiToolsControl* p = info.getRoiToolsControl();
    EXPECT_FALSE(p->bMeasSettingsEnabled);
    EXPECT_FALSE(p->bApplyToSequence);
    EXPECT_FALSE(p->bPhotoMask);
    // Both fields start at -1, not 0, so code that reads them must expect a negative value before
    // a choice is made.
    EXPECT_EQ(p->nAutoROIMode, -1);
    EXPECT_EQ(p->nAutoROIState, -1);
    EXPECT_DOUBLE_EQ(p->autoRoiInfo.dThresholdPercent, 50.0);
    EXPECT_DOUBLE_EQ(p->autoRoiInfo.dLowerLimitMultiple, 1.0);
    EXPECT_DOUBLE_EQ(p->autoRoiInfo.dMinSize, 20.0);
    EXPECT_DOUBLE_EQ(p->autoRoiInfo.dColorScaleMin, 0.0);
    // One negated OR covers three flags: it passes only when all three are false, and a failure
    // does not tell which was set.
    EXPECT_FALSE(p->autoRoiInfo.bReplaceROIs || p->autoRoiInfo.bWidgetFlag || p->autoRoiInfo.bUseBkgOffset);
}
