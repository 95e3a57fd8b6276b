// The display unit a scientist sees agrees everywhere from the first picture on: the image
// window's Units box, the dataset's unit, the colour bar's unit label, and the unit of the first
// measurement and of the measurements window, for a fluorescent and a luminescent acquisition,
// at first show and after Display > Fluorescent.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

class FirstPictureUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
        // A logged-in user, whose measurement types the measurements window offers.
        m_pRoot = std::make_unique<apptest::ScopedSupportRoot>();
        CHXPreference::loadPreferences();
        CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
        pUsers->addUser(QStringLiteral("UNT"), QString());
        pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("UNT"))));
        if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
            QString strFolder;
            pUser->getRoiFolderForUser(QStringLiteral("UNT"), &strFolder);
            QDir().mkpath(strFolder);
        }
    }
    void TearDown() override
    {
        if (CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd())
            pWindow->hide();
        apptest::closeAllDataWindows();
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        m_pRoot.reset();
    }

    /// Opens a generated acquisition; \a bCalibrated adds the camera's calibration coefficient for
    /// its field of view and f-number, so that radiance can be shown.
    /// With \a bWithoutCoefficient the camera record loses that coefficient.
    CHXSImageWindow* open(const QString& strClick, bool bFluorescent, bool bCalibrated = false,
                          bool bWithoutCoefficient = false)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 64;
        spec.bFluorescent = bFluorescent;
        const QString strFolder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        EXPECT_FALSE(strFolder.isEmpty());
        if (bCalibrated) {
            EXPECT_TRUE(apptest::addRecordLine(strFolder + QStringLiteral("/ClickInfo.txt"), "Camera Model:\tGenerated",
                                               "Coef C-ccd at FOV 12.5, f1:\t3200000"));
        }
        if (bWithoutCoefficient) {
            QFile oRecord(strFolder + QStringLiteral("/ClickInfo.txt"));
            EXPECT_TRUE(oRecord.open(QIODevice::ReadOnly));
            QList<QByteArray> lstLines = oRecord.readAll().split('\n');
            oRecord.close();
            const int nBefore = lstLines.size();
            lstLines.erase(std::remove_if(lstLines.begin(), lstLines.end(),
                                          [](const QByteArray& line) { return line.startsWith("Coef C-ccd at FOV"); }),
                           lstLines.end());
            EXPECT_EQ(lstLines.size(), nBefore - 1);
            EXPECT_TRUE(oRecord.open(QIODevice::WriteOnly | QIODevice::Truncate));
            oRecord.write(lstLines.join('\n'));
        }
        const ESTATUS eStatus = getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr);
        EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }

    /// Picks \a strUnit in the window's Units box as the user does.
    static void pickUnit(CHXSImageWindow* pWindow, const QString& strUnit)
    {
        QComboBox* pUnits = pWindow->getUnitsBox();
        const int nIndex = pUnits->findText(strUnit);
        ASSERT_GE(nIndex, 0) << strUnit.toStdString();
        pUnits->setCurrentIndex(nIndex);
        emit pUnits->activated(nIndex);
        QApplication::processEvents();
    }

    /// Draws one measurement circle and opens the measurements window on it.
    static CHXSROIMeasurementsDlg* measureOneRoi(CHXSImageWindow* pWindow)
    {
        pWindow->getDataset()->roiManager()->createFreeHandCircleRectROI(0x10000001L, 150, 150, 210, 210);
        QApplication::processEvents();
        getApp()->makeMeasurements(true);
        QApplication::processEvents();
        CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
        return pMeasurements && pMeasurements->isVisible() ? pMeasurements : nullptr;
    }

    /// The Units box, the dataset and the colour bar's label tell the same unit.
    static void expectOneUnit(CHXSImageWindow* pWindow)
    {
        QComboBox* pUnits = pWindow->getUnitsBox();
        ASSERT_NE(pUnits, nullptr);
        const QString strBox = pUnits->currentText();
        EXPECT_FALSE(strBox.isEmpty()) << "the Units box shows a unit";
        EXPECT_EQ(pWindow->mapTextToUnitType(strBox), int(pWindow->getDataset()->getUnit())) << strBox.toStdString();
        CHXSImageView* pView = pWindow->getImageView();
        ASSERT_NE(pView, nullptr);
        const QStringList lstLabel = pView->imageUnitTexts();
        ASSERT_FALSE(lstLabel.isEmpty());
        EXPECT_TRUE(strBox.startsWith(lstLabel.first())) << "label " << lstLabel.first().toStdString() << ", box "
                                                         << strBox.toStdString();
    }

    QTemporaryDir m_oDir;
    std::unique_ptr<apptest::ScopedSupportRoot> m_pRoot;
};

/// The same, once for a fluorescent (true) and once for a luminescent acquisition.
class FirstPictureUnitsOfKind : public FirstPictureUnits, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(FirstPictureUnitsOfKind, FirstShowDisplayChoiceAndFirstMeasurement_OneUnit)
{
    const bool bFluorescent = GetParam();
    const QString strClick = bFluorescent ? QStringLiteral("UNITF0000000000001") : QStringLiteral("UNITL0000000000001");
    CHXSImageWindow* pWindow = open(strClick, bFluorescent);
    ASSERT_NE(pWindow, nullptr);
    {
        SCOPED_TRACE("first show");
        expectOneUnit(pWindow);
    }

    // Display > Fluorescent (or Luminescent), as the user chooses it in the Display box.
    QComboBox* pDisplay = pWindow->getDisplayBox();
    ASSERT_NE(pDisplay, nullptr);
    const int nLayer = pDisplay->findText(bFluorescent ? QStringLiteral("Fluorescent") : QStringLiteral("Luminescent"));
    ASSERT_GE(nLayer, 0);
    pDisplay->setCurrentIndex(nLayer);
    emit pDisplay->activated(nLayer);
    QApplication::processEvents();
    {
        SCOPED_TRACE("after the Display choice");
        expectOneUnit(pWindow);
    }

    // The first Measure: the record is in the unit the box shows, and so is the window.
    CROIManager* pManager = pWindow->getDataset()->roiManager();
    pManager->createFreeHandCircleRectROI(0x10000001L, 150, 150, 210, 210);
    QApplication::processEvents();
    ASSERT_GT(pManager->roiCount(), 0);
    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    CRoiMeasurementManager* pRecords = CRoiMeasurementManager::getRoiMeasurementManager();
    const QString strRoi = pManager->getROIObjectList().last()->getROIName();
    CMeasurementInfoForDisplay* pRow = pRecords->findMeasInfoForId(strClick, strRoi);
    ASSERT_NE(pRow, nullptr);
    CRoiMeasurementInfo* pRecord = pRecords->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr);
    ASSERT_NE(pRecord, nullptr);
    const QString strBox = pWindow->getUnitsBox()->currentText();
    EXPECT_EQ(pRecord->m_sStats.eUnit, pWindow->mapTextToUnitType(strBox));
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_NE(pMeasurements, nullptr);
    EXPECT_EQ(pWindow->mapTextToUnitType(pMeasurements->m_pMeasurementsTypesCB->currentText()),
              pWindow->mapTextToUnitType(strBox))
        << pMeasurements->m_pMeasurementsTypesCB->currentText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Acquisitions, FirstPictureUnitsOfKind, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Fluorescent") : std::string("Luminescent");
                         });

// The measurements window opened after the image was switched to another unit shows that unit.
TEST_F(FirstPictureUnits, MeasurementsWindowOpenedAfterUnitChange_ShowsTheImagesUnit)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("UNITL0000000000002"), false, true);
    ASSERT_NE(pWindow, nullptr);
    pickUnit(pWindow, QStringLiteral("Radiance (Photons)"));
    ASSERT_EQ(pWindow->getDataset()->getUnit(), HXS_UNIT_RADIANCE);
    CHXSROIMeasurementsDlg* pMeasurements = measureOneRoi(pWindow);
    ASSERT_NE(pMeasurements, nullptr);
    QStringList lstTypes;
    for (int i = 0; i < pMeasurements->m_pMeasurementsTypesCB->count(); ++i)
        lstTypes << pMeasurements->m_pMeasurementsTypesCB->itemText(i);
    EXPECT_EQ(pMeasurements->m_pMeasurementsTypesCB->currentText().toLower(), QStringLiteral("radiance (photons)"))
        << lstTypes.join(QLatin1Char('|')).toStdString();
}

// With the measurements window open, the unit the user picks in the image window is the one the
// measurements window shows, both ways.
TEST_F(FirstPictureUnits, MeasurementsWindowOpen_UnitPickedInTheImage_WindowFollows)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("UNITL0000000000003"), false, true);
    ASSERT_NE(pWindow, nullptr);
    CHXSROIMeasurementsDlg* pMeasurements = measureOneRoi(pWindow);
    ASSERT_NE(pMeasurements, nullptr);
    ASSERT_EQ(pMeasurements->m_pMeasurementsTypesCB->currentText().toLower(), QStringLiteral("counts"));

    for (const QString& strUnit : {QStringLiteral("Radiance (Photons)"), QStringLiteral("Counts")}) {
        pickUnit(pWindow, strUnit);
        EXPECT_EQ(pMeasurements->m_pMeasurementsTypesCB->currentText().toLower(), strUnit.toLower());
    }
}

// Without the camera's calibration coefficient for its field of view and f-number, an acquisition
// cannot be shown in a physical unit: a fluorescent one opens in counts rather than in its
// efficiency unit, and a physical unit picked in the Units box leaves the window, the dataset, the
// pixels and the colour bar in counts. The log says why each time.
TEST_F(FirstPictureUnits, NoCalibrationCoefficient_WindowStaysInCounts)
{
    const QString strRefusal = QStringLiteral("has no intensity calibration coefficient; it stays in counts.");
    for (const bool bFluorescent : {true, false}) {
        SCOPED_TRACE(bFluorescent ? "fluorescent" : "luminescent");
        apptest::LogCapture log;
        const QString strClick = bFluorescent ? QStringLiteral("UNITF0000000000009") : QStringLiteral("UNITL0000000000009");
        CHXSImageWindow* pWindow = open(strClick, bFluorescent, false, true);
        ASSERT_NE(pWindow, nullptr);
        CHXSDataset* pDataset = pWindow->getDataset();
        EXPECT_EQ(pDataset->getUnit(), HXS_UNIT_COUNTS);
        EXPECT_EQ(pWindow->getUnitsBox()->currentText(), QStringLiteral("Counts"));
        expectOneUnit(pWindow);
        if (bFluorescent) {
            EXPECT_EQ(log.messages(QStringLiteral("Error")).filter(strRefusal).size(), 1) << log.messages().join('\n').toStdString();
        }
        const CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(pWorking, nullptr);
        const double dCountsMax = pWorking->getMax();

        for (const QString& strUnit : {QStringLiteral("Radiance (Photons)"), bFluorescent ? QStringLiteral("Radiant Efficiency") : QString()}) {
            if (strUnit.isEmpty())
                continue;
            SCOPED_TRACE(strUnit.toStdString());
            const int nBefore = log.messages(QStringLiteral("Error")).filter(strRefusal).size();
            pickUnit(pWindow, strUnit);
            EXPECT_EQ(pDataset->getUnit(), HXS_UNIT_COUNTS);
            EXPECT_EQ(pWindow->getUnitsBox()->currentText(), QStringLiteral("Counts"));
            expectOneUnit(pWindow);
            EXPECT_EQ(HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, pDataset), QStringLiteral("counts"));
            pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            ASSERT_NE(pWorking, nullptr);
            EXPECT_DOUBLE_EQ(pWorking->getMax(), dCountsMax);
            EXPECT_GT(log.messages(QStringLiteral("Error")).filter(strRefusal).size(), nBefore);
        }
    }
}

// A fluorescent acquisition whose excitation filter has no ND factor cannot be shown in
// efficiency: its Units box offers counts and radiance only, and each time the box is narrowed
// the log says why, whatever unit is current. Two such acquisitions are worked on in turn (the
// log drops a line that only repeats the line before it).
TEST_F(FirstPictureUnits, FluorescentWithoutNDFactor_EveryNarrowedUnitsBox_Warning)
{
    apptest::LogCapture log;
    const auto openWithoutNDFactor = [this](const QString& strClick) -> CHXSImageWindow* {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 64;
        spec.bFluorescent = true;
        spec.strExcitationFilter = QStringLiteral("Cy5");
        spec.strEmissionFilter = QStringLiteral("Cy5.5");
        const QString strFolder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        if (strFolder.isEmpty()
            || getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr) != HXS_NO_PROBLEM)
            return nullptr;
        QApplication::processEvents();
        return CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    };
    const auto warningsFor = [&log](CHXSImageWindow* pWindow) {
        return log.messages(QStringLiteral("Warning"))
            .count(pWindow->getDataset()->getClickNumber()
                   + QStringLiteral(": Unable to support 'Efficiency' unit as 'ND factor for Cy5' excitation filter not "
                                    "found."));
    };
    const auto unitEntries = [](CHXSImageWindow* pWindow) {
        QStringList lst;
        for (int i = 0; i < pWindow->getUnitsBox()->count(); ++i)
            lst << pWindow->getUnitsBox()->itemText(i);
        return lst;
    };
    const auto choose = [](CHXSImageWindow* pWindow, const QString& strImage) {
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QComboBox* pDisplay = pWindow->getDisplayBox();
        const int nIndex = pDisplay->findText(strImage);
        ASSERT_GE(nIndex, 0) << strImage.toStdString();
        pDisplay->setCurrentIndex(nIndex);
        emit pDisplay->activated(nIndex);
        QApplication::processEvents();
    };
    const QStringList lstNarrowed = {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")};

    CHXSImageWindow* pFirst = openWithoutNDFactor(QStringLiteral("UNITF0000000000009"));
    ASSERT_NE(pFirst, nullptr);
    CHXSImageWindow* pSecond = openWithoutNDFactor(QStringLiteral("UNITF0000000000010"));
    ASSERT_NE(pSecond, nullptr);
    for (CHXSImageWindow* pWindow : {pFirst, pSecond}) {
        // The first show (the overlay on the photograph) narrows the box already.
        EXPECT_EQ(unitEntries(pWindow), lstNarrowed);
        EXPECT_GE(warningsFor(pWindow), 1) << "no word on the narrowed box at first show";
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        pickUnit(pWindow, QStringLiteral("Radiance (Photons)"));
        ASSERT_EQ(pWindow->getDataset()->getUnit(), HXS_UNIT_RADIANCE);
    }

    // In radiance: the fluorescent image of the first, the overlay of the second, then the first
    // again; each choice narrows the box and says so once.
    const struct {
        CHXSImageWindow* pWindow;
        const char* pszImage;
    } choices[] = {{pFirst, "Fluorescent"}, {pSecond, "Overlay"}, {pFirst, "Overlay"}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.pszImage);
        const int nBefore = warningsFor(c.pWindow);
        choose(c.pWindow, QString::fromLatin1(c.pszImage));
        EXPECT_EQ(unitEntries(c.pWindow), lstNarrowed);
        EXPECT_EQ(warningsFor(c.pWindow), nBefore + 1) << log.messages(QStringLiteral("Warning")).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.pWindow->getDataset()->getUnit(), HXS_UNIT_RADIANCE);
    }

    // A choice that offers counts only narrows nothing and says nothing.
    const int nBefore = warningsFor(pSecond);
    choose(pSecond, QStringLiteral("Photograph"));
    EXPECT_EQ(unitEntries(pSecond), QStringList{QStringLiteral("Counts")});
    EXPECT_EQ(warningsFor(pSecond), nBefore);
}
