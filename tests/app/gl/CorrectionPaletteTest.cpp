// The corrections palette driving a real image window: what an acquisition offers is shown, and a
// click re-runs the window's corrections, reaches its record and changes its picture.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "palettes/HXSCorrectionPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Writes a generated acquisition that also carries what the corrections need: a read-bias image
/// (for the background subtraction) and, with \a bFlatField, the camera's flat-field calibration
/// for the acquisition's field of view and f-number (a radial fall-off of 2 % a pixel).
QString writeCorrectableAcquisition(const QString& strParent, const QString& strClick, bool bFlatField)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = strClick;
    spec.nSize = 32;
    // The camera's calibration is what these tests set themselves.
    spec.bCameraCalibration = false;
    const QString folder = hxacqgen::writeAcquisition(strParent, spec);
    if (folder.isEmpty())
        return QString();
    QFile record(folder + QStringLiteral("/ClickInfo.txt"));
    if (!record.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = record.readAll();
    record.close();
    if (bFlatField) {
        const QByteArray camera = "Camera Model:\tGenerated\r\n";
        const int at = text.indexOf(camera);
        if (at < 0)
            return QString();
        text.insert(at + camera.size(), "Shelf Position A FOV:\t12.5\r\n"
                                        "Shelf Position A FF5 f/1 Coefs:\t1.0,0.02,0.0,0.0,15.5,15.5\r\n");
    }
    text += "*** readbiasonly image:\treadbias.tif\r\nBinning Factor:\t1\r\nData Multiplier:\t1\r\n\r\n";
    if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(text) != text.size())
        return QString();
    record.close();

    CILImage bias;
    if (!bias.InitWithType(HXS_DT_UINT16, 32, 32))
        return QString();
    auto* pPixels = static_cast<uint16_t*>(bias.get_data());
    std::fill(pPixels, pPixels + 32 * 32, uint16_t(90));
    bias.RefreshImageStats();
    if (!bias.saveAsTIFF(QFile::encodeName(folder + QStringLiteral("/readbias.tif")).constData()))
        return QString();
    return folder;
}

class CorrectionPalette : public apptest::ProgramWindowsTest {
protected:
    CHXSImageWindow* open(const QString& strClick, bool bFlatField)
    {
        const QString folder = writeCorrectableAcquisition(m_oDir.path(), strClick, bFlatField);
        EXPECT_FALSE(folder.isEmpty());
        if (folder.isEmpty())
            return nullptr;
        const ESTATUS eStatus = getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr);
        EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QCoreApplication::processEvents();
        return pWindow;
    }

    static CHXSCorrectionPalette* corrections() { return getApp()->getToolPalette()->getCorrectionPalette(); }
    static QCheckBox* box(const char* pszName) { return corrections()->checkBox(pszName); }

    /// The smallest value of the window's corrected luminescent image: the corner of the generated
    /// image, 100 counts over a read bias of 90, divided by the flat field there.
    static double luminescentMinimum(CHXSImageWindow* pWindow)
    {
        CILImage* pImage = pWindow->getDataset()->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (!pImage)
            return -1.0;
        pImage->RefreshImageStats();
        return pImage->Min();
    }
};

} // namespace

// The acquisition the generator writes by default, opened as on the first start: in Counts the
// Corrections palette offers Read Bias Subtraction, then Flat Field Correction and Cosmic
// Correction, each ticked, as the README says.
TEST_F(CorrectionPalette, GeneratedAcquisition_InCounts_ReadBiasFlatFieldAndCosmicTicked)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("CORR00000000000009");
    const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        const char* text;
    } kOffered[] = {{"m_pSubtractionCheckBox", "Read Bias Subtraction"},
                    {"m_pFieldCorrectionCheckBox", "Flat Field Correction"},
                    {"m_pCosmicCorrectionCheckBox", "Cosmic Correction"}};
    for (const auto& c : kOffered) {
        SCOPED_TRACE(c.name);
        QCheckBox* pBox = box(c.name);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(pBox->isChecked());
        EXPECT_FALSE(pBox->isHidden());
    }
}

// Flat Field on the palette re-runs the window's corrections: unticked, the luminescent image is
// only bias-subtracted; ticked again, the calibration divides it once more (not twice), and each
// time the record, the palette and the picture follow.
TEST_F(CorrectionPalette, FlatFieldClicked_RerunsTheCorrectionOfTheWindow)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("CORR00000000000001"), true);
    ASSERT_NE(pWindow, nullptr);
    SCorrections* pRecord = pWindow->getDataset()->getToolInfo()->getCorrection();
    QCheckBox* pFlatField = box("m_pFieldCorrectionCheckBox");
    ASSERT_TRUE(pFlatField->isVisible());
    ASSERT_TRUE(pFlatField->isEnabled());
    ASSERT_TRUE(pFlatField->isChecked()) << "an acquisition with a calibration opens corrected";
    const double dCorrected = luminescentMinimum(pWindow);
    EXPECT_LT(dCorrected, 9.0) << "the calibration divides the corner by more than 1.1";
    EXPECT_GT(dCorrected, 0.0);
    const QImage corrected = pWindow->grab().toImage();

    pFlatField->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pRecord->bFlatField);
    EXPECT_FALSE(pFlatField->isChecked());
    EXPECT_NEAR(luminescentMinimum(pWindow), 10.0, 0.05) << "bias-subtracted only";
    EXPECT_TRUE(pWindow->getDataset()->isModified());
    EXPECT_NE(pWindow->grab().toImage(), corrected);

    pFlatField->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pRecord->bFlatField);
    EXPECT_TRUE(pFlatField->isChecked());
    EXPECT_NEAR(luminescentMinimum(pWindow), dCorrected, 1e-4) << "divided once, not twice";
}

// Without its background subtraction an image cannot be flat-field corrected: unticking the
// subtraction restores the raw counts and switches Flat Field off and disables it; ticking it
// subtracts again and offers Flat Field, still off, until the user ticks it.
TEST_F(CorrectionPalette, SubtractionClicked_RawCountsAndFlatFieldFollows)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("CORR00000000000002"), true);
    ASSERT_NE(pWindow, nullptr);
    SCorrections* pRecord = pWindow->getDataset()->getToolInfo()->getCorrection();
    QCheckBox* pSubtraction = box("m_pSubtractionCheckBox");
    ASSERT_EQ(pSubtraction->text(), QStringLiteral("Read Bias Subtraction"));
    ASSERT_TRUE(pSubtraction->isChecked());

    pSubtraction->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pRecord->bBackground);
    EXPECT_NEAR(luminescentMinimum(pWindow), 100.0, 0.05) << "raw counts";
    EXPECT_FALSE(pRecord->bFlatField);
    EXPECT_FALSE(box("m_pFieldCorrectionCheckBox")->isEnabled());
    EXPECT_FALSE(box("m_pFieldCorrectionCheckBox")->isChecked());

    pSubtraction->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pRecord->bBackground);
    EXPECT_TRUE(box("m_pFieldCorrectionCheckBox")->isEnabled());
    EXPECT_FALSE(box("m_pFieldCorrectionCheckBox")->isChecked());
    EXPECT_NEAR(luminescentMinimum(pWindow), 10.0, 0.05) << "bias-subtracted only";
}

// An acquisition whose camera has no flat-field calibration offers no Flat Field.
TEST_F(CorrectionPalette, NoCalibration_FlatFieldDisabledAndUnticked)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("CORR00000000000003"), false);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_FALSE(box("m_pFieldCorrectionCheckBox")->isEnabled());
    EXPECT_FALSE(box("m_pFieldCorrectionCheckBox")->isChecked());
    EXPECT_TRUE(box("m_pSubtractionCheckBox")->isEnabled());
    EXPECT_NEAR(luminescentMinimum(pWindow), 10.0, 0.05);
}

// A record shown on the palette sets texts, visibility, checks and the slider as it says, and
// leaves alone what it does not touch; showing it calls nothing back, so the dataset stays
// unmodified. The window's own record is copied and altered step by step.
TEST_F(CorrectionPalette, SetStatus_ShowsTheRecordAndCallsNothingBack)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("CORR00000000000004"), false);
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    pDataset->setModified(false);
    SCorrections record = *pDataset->getToolInfo()->getCorrection();
    QCheckBox* pSubtraction = box("m_pSubtractionCheckBox");
    QCheckBox* pFluorescent = box("m_pFLBkgSubChkBox");

    const struct {
        int nKind;
        const char* pszText;
    } kKinds[] = {{0, "Read Bias Subtraction"}, {1, "Dark Background Subtraction"},
                  {2, "No background image available"}, {-1, "No background image available"}};
    for (const auto& k : kKinds) {
        record.nBackgroundKind = k.nKind;
        corrections()->setStatus(&record);
        EXPECT_EQ(pSubtraction->text(), QString::fromLatin1(k.pszText)) << "kind " << k.nKind;
    }

    // The fluorescent background word: hidden without the top bits; with them and 1 in bits 4-7
    // checked from bits 0-3; with another value there shown, its check left as it was, enabled
    // only because the subtraction box is ticked (which also enables the hidden box).
    record.bBackground = true;
    record.bBackgroundEnabled = false;
    const struct {
        quint32 nState;
        bool bShown, bChecked, bEnabled;
    } kStates[] = {{0x00000011u, false, false, true},
                   {0xF0000011u, true, true, true},
                   {0xF0000021u, true, true, true},
                   {0xF0000010u, true, false, true},
                   {0xF0000021u, true, false, true}};
    for (const auto& s : kStates) {
        record.nFLBkgState = static_cast<int>(s.nState);
        corrections()->setStatus(&record);
        EXPECT_EQ(!pFluorescent->isHidden(), s.bShown) << std::hex << s.nState;
        EXPECT_EQ(pFluorescent->isChecked(), s.bChecked) << std::hex << s.nState;
        EXPECT_EQ(pFluorescent->isEnabled(), s.bEnabled) << std::hex << s.nState;
    }
    // Subtraction unticked and not enabled by the record: the checked fluorescent box keeps the
    // subtraction box enabled, and is itself disabled.
    record.nFLBkgState = static_cast<int>(0xF0000011u);
    record.bBackground = false;
    corrections()->setStatus(&record);
    EXPECT_TRUE(pSubtraction->isEnabled());
    EXPECT_FALSE(pFluorescent->isEnabled());

    // The X-ray resizing slider takes the whole part of the scale, within its range, quietly.
    const struct {
        float fScale;
        int nSlider;
    } kScales[] = {{1.9f, 1}, {15.0f, 15}, {45.0f, 30}};
    for (const auto& s : kScales) {
        record.fXRayScale = s.fScale;
        corrections()->setStatus(&record);
        EXPECT_EQ(corrections()->xrayResizingSlider()->value(), s.nSlider) << s.fScale;
    }

    // A blemish map named only "Blemish-photo.tif" shows the box, fixed; without a map it is hidden.
    QCheckBox* pBlemish = box("m_pBlemishCheckBox");
    corrections()->setStatus(&record);
    EXPECT_TRUE(pBlemish->isHidden());
    const QString strMap = QDir(pDataset->getFolderPath()).filePath(QStringLiteral("Blemish-photo.tif"));
    {
        QFile map(strMap);
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write("map");
    }
    record.bBlemish = true;
    corrections()->setStatus(&record);
    EXPECT_FALSE(pBlemish->isHidden());
    EXPECT_TRUE(pBlemish->isChecked());
    EXPECT_FALSE(pBlemish->isEnabled());
    ASSERT_TRUE(QFile::remove(strMap));

    // A disabled palette greys out everything.
    record.bPaletteDisabled = true;
    corrections()->setStatus(&record);
    EXPECT_FALSE(corrections()->isEnabled());
    record.bPaletteDisabled = false;
    corrections()->setStatus(&record);
    EXPECT_TRUE(corrections()->isEnabled());

    EXPECT_FALSE(pDataset->isModified()) << "showing a record calls no window operation";
    corrections()->setStatus(pDataset->getToolInfo()->getCorrection());
}

// Return in the threshold edit sends an acceptable number to the window, which stores it; a
// number above 60000 cannot be confirmed, and one typed with a group separator arrives whole. Escape never closes the palette.
TEST_F(CorrectionPalette, ThresholdReturn_ReachesTheWindowUpTo60000)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("CORR00000000000005"), false);
    ASSERT_NE(pWindow, nullptr);
    SCorrections* pRecord = pWindow->getDataset()->getToolInfo()->getCorrection();
    QLineEdit* pEdit = corrections()->normalizationEdit();
    const struct {
        const char* pszText;
        int nStored;
    } kCases[] = {{"60000", 60000}, {"250", 250}, {"60001", 250}, {"", 250}};
    for (const auto& c : kCases) {
        pEdit->setText(QString::fromLatin1(c.pszText));
        QTest::keyClick(pEdit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(pRecord->nNormThreshold, c.nStored) << "typed " << c.pszText;
    }
    // A number typed with a group separator ("1,000" here) is the number the user means, not 0.
    const QString strGrouped = QStringLiteral("1") + QLocale().groupSeparator() + QStringLiteral("000");
    pEdit->clear();
    pEdit->setFocus();
    QTest::keyClicks(pEdit, strGrouped);
    ASSERT_EQ(pEdit->text(), strGrouped);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(pRecord->nNormThreshold, 1000) << "typed " << strGrouped.toStdString();
    const bool bShown = corrections()->isVisible();
    QTest::keyClick(corrections(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(corrections()->isVisible(), bShown);
    EXPECT_EQ(corrections()->result(), 0);
}
