// The display settings saved with an acquisition come back when it is opened again: colour
// table, log scale, manual limits, unit and binning, chosen as the user chooses them (the image
// adjust palette, the window's unit box) and saved with File > Save. With Preferences > Theme
// "Use saved color palette while loading datasets" the saved palette is shown; without it the
// user's default colour tables replace it; a fresh acquisition opens in the default table of its
// kind either way.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "palettes/HXSAdjustPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class SavedDisplaySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
        m_bOverride = CHXPreference::isOverrideLoadTimeColorSettings();
    }
    void TearDown() override
    {
        apptest::closeAllDataWindows();
        CHXPreference::setOverrideLoadTimeColorSettings(m_bOverride);
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }
    static CHXSAdjustPalette* adjust() { return getApp()->getToolPalette()->getImageAdjustPalette(); }

    CHXSImageWindow* open(const QString& strFolder, const QString& strClick)
    {
        if (menu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr) != HXS_NO_PROBLEM)
            return nullptr;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow) {
            getApp()->getWorkSpace()->showWindow(pWindow, false);
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
            QApplication::processEvents();
        }
        return pWindow;
    }

    /// The colour table the window shows and the palette lists.
    static QString shownTable(CHXSImageWindow* pWindow)
    {
        const int nTable = pWindow->getDataset()->getColorTable();
        return nTable >= 0 && nTable < 11 ? HXSGlobalConstants::g_strColorTable[nTable] : QStringLiteral("none");
    }

    QTemporaryDir m_oDir;
    bool m_bOverride = true;
};

} // namespace

TEST_F(SavedDisplaySettings, FreshAcquisition_OpensInTheDefaultTableOfItsKind_WithOrWithoutSavedPalettes)
{
    for (const bool bUseSaved : {false, true}) {
        CHXPreference::setOverrideLoadTimeColorSettings(!bUseSaved);
        for (const bool bFluorescent : {false, true}) {
            SCOPED_TRACE(std::string(bUseSaved ? "saved palettes" : "default palettes") + (bFluorescent ? ", fluorescent" : ", luminescent"));
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("FRESH%1%200000000001").arg(int(bUseSaved)).arg(int(bFluorescent));
            spec.nSize = 32;
            spec.bFluorescent = bFluorescent;
            const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
            CHXSImageWindow* pWindow = open(folder, spec.strClickNumber);
            ASSERT_NE(pWindow, nullptr);
            const SDefaultColorbar bar = CHXPreference::getDefaultColorBar();
            const int nDefault = bFluorescent ? bar.m_nFluorTableType : bar.m_nLuminTableType;
            EXPECT_EQ(shownTable(pWindow), HXSGlobalConstants::g_strColorTable[nDefault]);
            apptest::closeAllDataWindows();
        }
    }
}

namespace {

void choose(QComboBox* pBox, const QString& strText)
{
    ASSERT_TRUE(apptest::chooseEntry(pBox, strText)) << strText.toStdString();
}

/// The value of \a strKey in the "Graph Controls" section of the record \a strFile, as saved.
QString graphValue(const QString& strFile, const QString& strKey)
{
    QFile oFile(strFile);
    if (!oFile.open(QIODevice::ReadOnly))
        return QStringLiteral("(no record)");
    bool bGraph = false;
    for (const QString& strLine : QString::fromLatin1(oFile.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (strLine.startsWith(QLatin1String("***")))
            bGraph = strLine.startsWith(QLatin1String("*** Graph Controls:"));
        else if (bGraph && strLine.startsWith(strKey + QLatin1Char(':')))
            return strLine.mid(strKey.size() + 1).trimmed();
    }
    return QStringLiteral("(none)");
}

} // namespace

// Colour table, log scale, unit and binning chosen by the user, saved, and the acquisition
// opened again: with the saved palettes used, all come back; with the defaults, the default
// table replaces the saved one and the rest comes back. Fluorescent data always open in
// "Radiant Efficiency", so a range saved in another unit is not applied to them.
TEST_F(SavedDisplaySettings, SaveThenReopen_SettingsComeBack)
{
    struct Case {
        const char* name;
        bool bFluorescent;
        const char* unit;
        const char* reopenedUnit;
    } const cases[] = {{"luminescent in radiance", false, "Radiance (Photons)", "Radiance (Photons)"},
                       {"fluorescent in radiance", true, "Radiance (Photons)", "Radiant Efficiency"},
                       {"fluorescent in radiant efficiency", true, "Radiant Efficiency", "Radiant Efficiency"}};
    for (const Case& c : cases) {
        for (const bool bUseSaved : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bUseSaved ? ", saved palettes" : ", default palettes"));
            CHXPreference::setOverrideLoadTimeColorSettings(!bUseSaved);
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("SAVED%1%200000000001").arg(int(bUseSaved)).arg(int(c.bFluorescent));
            spec.nSize = 32;
            spec.bFluorescent = c.bFluorescent;
            const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
            CHXSImageWindow* pWindow = open(folder, spec.strClickNumber);
            ASSERT_NE(pWindow, nullptr);

            choose(pWindow->getUnitsBox(), QString::fromLatin1(c.unit));
            choose(adjust()->colorTableComboBox(), QStringLiteral("BlueHot"));
            auto* pLog = adjust()->findChild<QCheckBox*>(QStringLiteral("m_pLogCheckBox"));
            ASSERT_NE(pLog, nullptr);
            if (!pLog->isChecked())
                pLog->click();
            choose(adjust()->binningComboBox(), QStringLiteral("2"));
            // Manual limits, as the palette's Manual option and limit boxes set them.
            SImageAdjust* pChosen = pWindow->getDataset()->getToolInfo()->getImageAdjust();
            const double dMin = pChosen->dScaleMin + 0.1 * (pChosen->dScaleMax - pChosen->dScaleMin);
            const double dMax = pChosen->dScaleMin + 0.8 * (pChosen->dScaleMax - pChosen->dScaleMin);
            pWindow->onClickManualOption(true);
            pChosen->dScaleMin = dMin;
            pChosen->dScaleMax = dMax;
            pWindow->applyMinMaxChange(float(dMin), float(dMax));
            ASSERT_EQ(shownTable(pWindow), QStringLiteral("BlueHot"));
            const tag_edisplayunit eUnit = pWindow->getDataset()->getUnit();
            ASSERT_EQ(pWindow->getUnitsBox()->currentText(), QString::fromLatin1(c.unit));
            pWindow->getDataset()->roiManager()->loadROIData(
                QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=16;Yc=16;Width=8;Height=8;"));
            pWindow->getDataset()->roiManager()->createROIFromFile(pWindow->getDataset()->roiManager()->getCreatedROIInfoList(),
                                                                   false, false);
            pWindow->getDataset()->setModified(true);
            ASSERT_TRUE(QMetaObject::invokeMethod(menu(), "save", Qt::DirectConnection));
            // The analysed record keeps what the user chose.
            const QString strAnalysed = folder + QStringLiteral("/AnalyzedClickInfo.txt");
            EXPECT_EQ(graphValue(strAnalysed, QStringLiteral("Color Table")), QStringLiteral("BlueHot"));
            EXPECT_EQ(graphValue(strAnalysed, QStringLiteral("ColorTableIsLog")), QStringLiteral("1"));
            apptest::closeAllDataWindows();

            pWindow = open(folder, spec.strClickNumber);
            ASSERT_NE(pWindow, nullptr);
            const SDefaultColorbar bar = CHXPreference::getDefaultColorBar();
            const QString strDefault =
                HXSGlobalConstants::g_strColorTable[c.bFluorescent ? bar.m_nFluorTableType : bar.m_nLuminTableType];
            EXPECT_EQ(shownTable(pWindow), bUseSaved ? QStringLiteral("BlueHot") : strDefault);
            EXPECT_EQ(adjust()->colorTableComboBox()->currentText(), shownTable(pWindow)) << "the palette shows another table";
            const bool bSameUnit = qstrcmp(c.unit, c.reopenedUnit) == 0;
            if (bSameUnit)
                EXPECT_EQ(pWindow->getDataset()->getUnit(), eUnit);
            else
                EXPECT_EQ(pWindow->getDataset()->getUnit(), HXS_UNIT_RADIANT_EFFICIENCY);
            EXPECT_EQ(pWindow->getUnitsBox()->currentText(), QString::fromLatin1(c.reopenedUnit));
            SImageAdjust* pAdjust = pWindow->getDataset()->getToolInfo()->getImageAdjust();
            EXPECT_TRUE(pAdjust->bLogScale);
            EXPECT_TRUE(pLog->isChecked());
            EXPECT_EQ(pAdjust->nBinning, 2);
            EXPECT_EQ(adjust()->binningComboBox()->currentText(), QStringLiteral("2"));
            // The manual limits are part of the saved palette, in the unit they were saved in.
            if (bUseSaved && bSameUnit) {
                EXPECT_TRUE(pAdjust->bManualScale);
                EXPECT_NEAR(pAdjust->dScaleMin, dMin, 1e-4 * std::abs(dMax));
                EXPECT_NEAR(pAdjust->dScaleMax, dMax, 1e-4 * std::abs(dMax));
            }
            apptest::closeAllDataWindows();
        }
    }
}
