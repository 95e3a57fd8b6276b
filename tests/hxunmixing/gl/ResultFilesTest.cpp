// Results of a real run on a generated sequence: the component pictures, the result document
// written and loaded back into a new engine, damaged documents refused, component datasets
// written and read back, and the engine's textual connections.

#include "UnmixingFixture.h"

#include "files/SpumVyreHexCodec.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "gl/GlTestSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtest/LargestAllocation.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QPalette>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace hxunmixtest;

namespace {

/// A finished Library unmixing with the true spectra, its pictures made and the console marked
/// saved.
void unmix(OpenedSpectral& oData)
{
    runLibraryWithTrueSpectra(oData);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(oData.engine()->updateUIWithUnmixingResults(true));
}

} // namespace

TEST(UnmixingResults, Pictures_NamedPerComponentAndComposite)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    SpumVyreConsoleWnd* pConsole = oData.engine()->getConsoleWnd();
    EXPECT_EQ(pConsole->getMultiImageNames(), (QStringList{"Dye560", "Dye680", "Dye800", "Composite"}));
    EXPECT_EQ(pConsole->getMultiImageView()->getImageCount(), 4);
    EXPECT_EQ(pConsole->currentTab(), 1);
    EXPECT_FALSE(pConsole->isModified());
    EXPECT_TRUE(oData.window()->isTabPresent(QStringLiteral("Unmixing")));
    // One layer per component, then the background.
    ASSERT_EQ(oData.engine()->getCompositeWnd()->getControls().size(), 4);
    EXPECT_EQ(oData.engine()->getCompositeWnd()->getControls().last().strName, QStringLiteral("Photograph"));
    // Concentrations that do not fit the image size are refused, not read past.
    oData.engine()->m_sResults.oConcentrations = VTNT::Matrix<double>(3, 10);
    EXPECT_FALSE(oData.engine()->updateUIWithUnmixingResults(false));
}

/// The display pixels of \a pImage (an overlay's are its blend).
QByteArray displayPixels(CILImage* pImage)
{
    const unsigned char* p = pImage->getPixelsForGL(0);
    const int nChannels = pImage->getGLFormat() == HX_GL_RGBA ? 4 : 3;
    return p ? QByteArray(reinterpret_cast<const char*>(p), int(pImage->getWidth() * pImage->getHeight() * nChannels))
             : QByteArray();
}

/// Blends \a pOverlay again as if it were made alone: its background (an overlay first blended
/// the same way) and its foreground attached afresh, so that both are drawn again from their pixels.
void blendAlone(CHXSOverlayImage* pOverlay)
{
    CILImage* pBackground = pOverlay->getBackgroundImage();
    if (pBackground && pBackground->isOverlay())
        blendAlone(static_cast<CHXSOverlayImage*>(pBackground));
    pOverlay->setBackground(pBackground);
    pOverlay->setForeground(pOverlay->getForegroundImage());
    pOverlay->blend(pOverlay->getBlendFraction(), 0);
}

// The component pictures and the composite's layers are blended after all of their sources are
// attached: each shows the pixels it shows when blended alone from sources drawn afresh. (Of the
// composite, the picture of its layers is compared.)
TEST(UnmixingResults, Pictures_SameAsEachBlendedAloneFromFreshSources)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSMultiImageView* pView = oData.engine()->getConsoleWnd()->getMultiImageView();
    ASSERT_EQ(pView->getImageCount(), 4);
    QList<CHXSOverlayImage*> lstOverlays;
    for (int i = 0; i < 4; ++i) {
        tagSThumbnailImage* pRecord = pView->getThumbnailImage(i);
        ASSERT_NE(pRecord, nullptr);
        ASSERT_TRUE(pRecord->pImage->isOverlay());
        lstOverlays << static_cast<CHXSOverlayImage*>(pRecord->pImage);
    }
    CILImage* pLayers = lstOverlays.takeLast()->getBackgroundImage();
    ASSERT_NE(pLayers, nullptr);
    ASSERT_TRUE(pLayers->isOverlay());
    lstOverlays << static_cast<CHXSOverlayImage*>(pLayers);
    QList<QByteArray> lstShown;
    for (CHXSOverlayImage* pOverlay : lstOverlays) {
        lstShown << displayPixels(pOverlay);
        ASSERT_FALSE(lstShown.last().isEmpty());
    }
    EXPECT_NE(lstShown.at(0), lstShown.at(1)) << "two components, two pictures";
    for (int i = 0; i < lstOverlays.size(); ++i) {
        SCOPED_TRACE(i);
        blendAlone(lstOverlays.at(i));
        EXPECT_EQ(displayPixels(lstOverlays.at(i)), lstShown.at(i));
    }
}

TEST(UnmixingResults, ResultShownAgain_PictureLabelsSwitchedOnWithTheirBox)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    CHXSMultiImageView* pView = pConsole->getMultiImageView();
    // The same pictures shown again, then pictures made anew for another display range.
    for (const bool bSamePictures : {true, false}) {
        SCOPED_TRACE(bSamePictures ? "same pictures" : "new pictures");
        pConsole->m_pShowImageLabelsCheckBox->setChecked(true);
        pConsole->m_pShowImageLabelsCheckBox->click();
        ASSERT_FALSE(pView->m_bShowLabels) << "the user hides the labels";
        if (!bSamePictures)
            pEngine->m_lstImageControls[0].MaxRatio = 0.75;
        ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(true));
        EXPECT_TRUE(pView->m_bShowLabels);
        EXPECT_TRUE(pConsole->m_pShowImageLabelsCheckBox->isChecked());
    }
}

TEST(UnmixingResults, ResultDocument_WrittenAndLoadedIntoANewEngine)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    pEngine->m_lstImageControls[1].MinRatio = 0.25;
    pEngine->getConsoleWnd()->setNote(QStringLiteral("first result"));
    pEngine->m_bUseMask = 1;
    pEngine->m_vMaskPixels = {258, 300, 301};
    const QString strText = pEngine->getXMLForUnmixingResults();
    ASSERT_TRUE(strText.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HXS.SpectralUnmixingResults.Data>")));
    EXPECT_TRUE(strText.contains(QStringLiteral("Text.Data=\"02010000")));
    // Saved twice: only the time stamp may differ (a minute can turn between the two saves).
    const QRegularExpression oStamp(QStringLiteral("Date.Time=\"[^\"]*\""));
    EXPECT_EQ(pEngine->getXMLForUnmixingResults().replace(oStamp, QString()), QString(strText).replace(oStamp, QString()))
        << "saving has no side effect";
    pEngine->m_bUseMask = 0;
    pEngine->m_vMaskPixels.clear();

    CHXSSpumVyre oLoaded(oData.sequence()->getSequenceID());
    ASSERT_TRUE(oLoaded.buildDatasetInfo());
    QString strUnmasked = strText;
    strUnmasked.replace(QRegularExpression(QStringLiteral("UseMask=\"1\"[^>]*>\\s*<Index[^>]*/>\\s*</DataMask>")),
                        QStringLiteral("UseMask=\"0\"/>"));
    ASSERT_TRUE(oLoaded.loadResults(strUnmasked));
    EXPECT_EQ(oLoaded.getConsoleWnd()->getNote(), QStringLiteral("first result"));
    ASSERT_EQ(oLoaded.m_lstSpectra.size(), 3);
    EXPECT_EQ(oLoaded.m_lstSpectra.at(2).Ctrl.strName, QStringLiteral("Dye800"));
    EXPECT_EQ(oLoaded.getResultKeys(), pEngine->getResultKeys());
    ASSERT_EQ(oLoaded.m_lstImageControls.size(), 3);
    EXPECT_EQ(oLoaded.m_lstImageControls.at(1).MinRatio, 0.25);
    EXPECT_EQ(oLoaded.getSelectedList().size(), 20);
    // The reload unmixes again with the stored spectra: the same maps.
    const VTNT::Matrix<double>& A = pEngine->m_sResults.oConcentrations;
    const VTNT::Matrix<double>& B = oLoaded.m_sResults.oConcentrations;
    ASSERT_EQ(B.num_cols(), A.num_cols());
    for (long p = 0; p < A.num_cols(); p += 97)
        EXPECT_NEAR(A[1][p], B[1][p], 1e-9 * std::max(1.0, std::fabs(A[1][p])));
}

TEST(UnmixingResults, PreferencesChanged_ShownResultTakesTheSequenceReversalAndTheLabelTextSize)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    CHXSMultiImageView* pView = pEngine->getConsoleWnd()->getMultiImageView();
    const S3DViewSettings sBefore = CHXPreference::getDefault3DViewSettings();
    const auto restore = qScopeGuard([&] { CHXPreference::setDefault3DViewSettings(sBefore); });
    S3DViewSettings sChanged = sBefore;
    sChanged.m_n2DTextSize = sBefore.m_n2DTextSize + 7;
    CHXPreference::setDefault3DViewSettings(sChanged);
    const bool bReverse = !oData.sequence()->getImageAdjust()->bReverse;
    oData.sequence()->getImageAdjust()->bReverse = bReverse;
    emit CHXPreference::getSignalHandler()->updatePreferenceSetting();
    EXPECT_EQ(pEngine->m_bReverse, bReverse);
    EXPECT_EQ(pView->getLabelFont().pointSize(), sChanged.m_n2DTextSize);
    EXPECT_EQ(pView->getImageCount(), 4);
}

namespace {

/// The attributes of the decay-correction element of a result document, as one text.
QString decayElement(const QString& strText)
{
    const QRegularExpressionMatch oMatch =
        QRegularExpression(QStringLiteral("<Cherenkov_Decay_Correction[^>]*>")).match(strText);
    return oMatch.hasMatch() ? oMatch.captured(0) : QString();
}

} // namespace

TEST(UnmixingResults, DecayCorrection_LoadedResultSavedAgainKeepsIt)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    // A result of radionuclide data, unmixed with a half-life of 100 minutes.
    pEngine->m_bCherenkovData = true;
    pEngine->m_strIsotopeName = QStringLiteral("Undefined");
    pEngine->m_dHalfLife = 6000.0;
    pEngine->m_bDecayCorrectionApplied = false;
    const QString strWritten = decayElement(pEngine->getXMLForUnmixingResults());
    ASSERT_TRUE(strWritten.contains(QStringLiteral("HalfLife=\"100\""))) << qPrintable(strWritten);
    ASSERT_TRUE(strWritten.contains(QStringLiteral("IsotopeName=\"Undefined\""))) << qPrintable(strWritten);

    CHXSSpumVyre oLoaded(oData.sequence()->getSequenceID());
    oLoaded.m_bCherenkovData = true;
    ASSERT_TRUE(oLoaded.buildDatasetInfo());
    ASSERT_TRUE(oLoaded.loadResults(pEngine->getXMLForUnmixingResults()));
    EXPECT_EQ(oLoaded.getConsoleWnd()->findChild<QLineEdit*>(QStringLiteral("m_pCherenkovHalfLifeEditBox"))->text(),
              QStringLiteral("100"));
    // Saved again without a new run: the settings the result was loaded with, not none.
    EXPECT_EQ(decayElement(oLoaded.getXMLForUnmixingResults()).toStdString(), strWritten.toStdString());
}

namespace {

/// \a strText written to \a strPath and read back as the palette does; empty when either fails.
QString throughFile(const QString& strText, const QString& strPath)
{
    QFile oOut(strPath);
    const QByteArray oBytes = strText.toUtf8();
    if (!oOut.open(QIODevice::WriteOnly | QIODevice::Truncate) || oOut.write(oBytes) != oBytes.size())
        return QString();
    oOut.close();
    QFile oIn(strPath);
    return oIn.open(QIODevice::ReadOnly) ? QString::fromUtf8(oIn.readAll()) : QString();
}

/// Whether \a A and \a B have the same shape and every value the same bits.
bool sameBits(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B)
{
    if (A.num_rows() != B.num_rows() || A.num_cols() != B.num_cols())
        return false;
    for (long k = 0; k < A.num_rows(); ++k)
        if (std::memcmp(A[k], B[k], sizeof(double) * static_cast<std::size_t>(A.num_cols())) != 0)
            return false;
    return true;
}

} // namespace

TEST(UnmixingResults, MaskedResult_SavedLoadedSavedAndLoadedAgain_SameBytesAndBits)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    runLibraryWithTrueSpectra(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    // A mask of two pixels in three, long enough for the mask's text to pass the reader's
    // handling of long hexadecimal runs; the run again over the mask.
    const int nPixels = pEngine->m_nImageWidth * pEngine->m_nImageHeight;
    ASSERT_GT(nPixels, 1000);
    pEngine->m_bUseMask = 1;
    pEngine->m_vMaskPixels.clear();
    for (int i = 0; i < nPixels; ++i)
        if (i % 3 != 1)
            pEngine->m_vMaskPixels.push_back(i);
    pEngine->m_bCubeValid = false;
    pEngine->start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(*pEngine, QStringLiteral("Test: the worker"), 120000));
    ASSERT_EQ(pEngine->m_nError, 0);
    ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(true));
    const VTNT::Matrix<double>& A = pEngine->m_sResults.oConcentrations;
    ASSERT_EQ(A.num_cols(), static_cast<long>(pEngine->m_vMaskPixels.size()));
    long nFallback = 0;
    for (long p = 0; p < A.num_cols(); ++p)
        nFallback += (A[0][p] == 0.0 || A[1][p] == 0.0 || A[2][p] == 0.0) ? 1 : 0;
    EXPECT_GT(nFallback, 0) << "some pixels take the non-negative fit";

    QTemporaryDir oFolder;
    ASSERT_TRUE(oFolder.isValid());
    const QString strFirst = pEngine->getXMLForUnmixingResults();
    const QString strRead = throughFile(strFirst, oFolder.filePath(QStringLiteral("SPUM-first.xml")));
    ASSERT_EQ(strRead, strFirst);
    CHXSSpumVyre oLoaded(oData.sequence()->getSequenceID());
    ASSERT_TRUE(oLoaded.buildDatasetInfo());
    ASSERT_TRUE(oLoaded.loadResults(strRead));
    EXPECT_EQ(oLoaded.m_bUseMask, 1);
    EXPECT_EQ(oLoaded.m_vMaskPixels, pEngine->m_vMaskPixels);
    // The document keeps the spectra's values to 16 significant digits: the reload unmixes the
    // same cube with spectra equal to about 1e-16, so its maps agree as closely.
    const VTNT::Matrix<double>& B = oLoaded.m_sResults.oConcentrations;
    ASSERT_EQ(B.num_rows(), A.num_rows());
    ASSERT_EQ(B.num_cols(), A.num_cols());
    double dLargest = 0.0, dDifference = 0.0;
    for (long k = 0; k < A.num_rows(); ++k)
        for (long p = 0; p < A.num_cols(); ++p) {
            dLargest = std::max(dLargest, std::abs(A[k][p]));
            dDifference = std::max(dDifference, std::abs(A[k][p] - B[k][p]));
        }
    EXPECT_LE(dDifference, 1e-12 * dLargest);

    // Saved again: the same document apart from the time stamp; loaded again: the same bits.
    const QRegularExpression oStamp(QStringLiteral("Date.Time=\"[^\"]*\""));
    const QString strSecond = oLoaded.getXMLForUnmixingResults();
    QString strFirstUnstamped = strFirst, strSecondUnstamped = strSecond;
    strFirstUnstamped.replace(oStamp, QString());
    strSecondUnstamped.replace(oStamp, QString());
    EXPECT_EQ(strSecondUnstamped.size(), strFirstUnstamped.size());
    EXPECT_TRUE(strSecondUnstamped == strFirstUnstamped) << "the second save differs from the first";
    CHXSSpumVyre oAgain(oData.sequence()->getSequenceID());
    ASSERT_TRUE(oAgain.buildDatasetInfo());
    ASSERT_TRUE(oAgain.loadResults(throughFile(strSecond, oFolder.filePath(QStringLiteral("SPUM-second.xml")))));
    EXPECT_EQ(oAgain.m_vMaskPixels, pEngine->m_vMaskPixels);
    EXPECT_TRUE(sameBits(oAgain.m_sResults.oSpectra, oLoaded.m_sResults.oSpectra));
    EXPECT_TRUE(sameBits(oAgain.m_sResults.oConcentrations, oLoaded.m_sResults.oConcentrations));
    // A load into an engine that holds a result already (the cube refilled in place) gives the
    // same bits too.
    ASSERT_TRUE(oLoaded.loadResults(strSecond));
    EXPECT_TRUE(sameBits(oAgain.m_sResults.oConcentrations, oLoaded.m_sResults.oConcentrations));
}

// A load whose cube cannot be built leaves no cube of another selection beside the engine's
// keys: the result shown stays, its selection with its own cube (not refilled, not released), its
// pictures, and the decay correction its console shows (not the document's).
TEST(UnmixingResults, LoadWhoseCubeCannotBeBuiltAgain_KeepsTheShownCubeWithItsSelection)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    // Radionuclide data: the document was unmixed with a half-life of 42 minutes, the result
    // shown with one of 100.
    pEngine->m_bCherenkovData = true;
    pEngine->m_strIsotopeName = QStringLiteral("Undefined");
    pEngine->m_dHalfLife = 42 * 60.0;
    const QString strText = pEngine->getXMLForUnmixingResults();
    ASSERT_TRUE(decayElement(strText).contains(QStringLiteral("HalfLife=\"42\""))) << qPrintable(decayElement(strText));
    pEngine->getConsoleWnd()->setCherenkovCorrectionStatus(QStringLiteral("Undefined"), 6000.0, false);
    const auto* pHalfLife = pEngine->getConsoleWnd()->findChild<QLineEdit*>(QStringLiteral("m_pCherenkovHalfLifeEditBox"));
    ASSERT_NE(pHalfLife, nullptr);
    ASSERT_EQ(pHalfLife->text(), QStringLiteral("100"));
    ASSERT_TRUE(pEngine->m_oImageCube.m_bValid);
    const QList<SSD_KeyPair> lstSelected = pEngine->getSelectedList();
    const VTNT::Matrix<double> oCube = pEngine->m_oImageCube.m_oData.copy();
    const QStringList lstPictures = pEngine->getConsoleWnd()->getMultiImageNames();
    // The first image of the selection leaves the sequence: the cube of the result has no source.
    CHXSDataset* pFirst = oData.sequence()->getDataset(pEngine->m_vClickList.at(0));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(oData.sequence()->removeDataset(pFirst));
    EXPECT_FALSE(pEngine->loadResults(strText));
    EXPECT_EQ(pEngine->getSelectedList(), lstSelected);
    EXPECT_TRUE(pEngine->m_oImageCube.m_bValid);
    EXPECT_EQ(pEngine->m_oImageCube.m_nSlices, lstSelected.size());
    EXPECT_TRUE(sameBits(pEngine->m_oImageCube.m_oData, oCube));
    EXPECT_EQ(pEngine->getConsoleWnd()->getCubeKeys(), lstSelected);
    EXPECT_TRUE(pEngine->showsResult());
    EXPECT_EQ(pEngine->getConsoleWnd()->getMultiImageNames(), lstPictures);
    EXPECT_EQ(pHalfLife->text(), QStringLiteral("100"));
    EXPECT_EQ(pEngine->getConsoleWnd()->getHalfLifeSeconds(), 6000.0);
    oData.sequence()->addDataset(pFirst);
}

TEST(UnmixingResults, DamagedDocumentsRefusedBeforeAnythingIsSized)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    pEngine->m_bUseMask = 1;
    pEngine->m_vMaskPixels = {1, 2, 3};
    const QString strGood = pEngine->getXMLForUnmixingResults();
    const QString strSeq = oData.sequence()->getSequenceID();
    struct Case {
        const char* what;
        QString text;
    };
    QString strHuge = strGood;
    strHuge.replace(QStringLiteral("Pixels=\"3\""), QStringLiteral("Pixels=\"1000000000\""));
    QString strShort = strGood;
    strShort.replace(QStringLiteral("Pixels=\"3\""), QStringLiteral("Pixels=\"4\""));
    QString strBadHex = strGood;
    strBadHex.replace(QStringLiteral("Text.Data=\"01000000"), QStringLiteral("Text.Data=\"0100000X"));
    QString strForeign = strGood;
    strForeign.replace(QStringLiteral("id=\"") + strSeq + QStringLiteral("\""), QStringLiteral("id=\"Other\""));
    QDomDocument oMaskDoc;
    oMaskDoc.setContent(strGood);
    oMaskDoc.documentElement().firstChildElement(QStringLiteral("DataMask")).setAttribute(QStringLiteral("Version"), QStringLiteral("1.5"));
    const QString strMask = oMaskDoc.toString(1);
    // Counts within every bound the reader sets, in documents that hold a few values: nothing is
    // sized for them (240 MB of mask indices, 256 MB of concentrations).
    QDomDocument oBigMaskDoc;
    oBigMaskDoc.setContent(strGood);
    QDomElement oBigMask = oBigMaskDoc.documentElement().firstChildElement(QStringLiteral("DataMask"));
    oBigMask.setAttribute(QStringLiteral("ImageWidth"), 8000);
    oBigMask.setAttribute(QStringLiteral("ImageHeight"), 8000);
    oBigMask.setAttribute(QStringLiteral("Pixels"), 60000000);
    const QString strBigMask = oBigMaskDoc.toString(1);
    // Documents of the older layout, as earlier programs wrote them: a concentration matrix and a
    // list of mask indices whose texts hold one value each.
    const auto olderDocument = [&strSeq](const QString& strBlock) {
        return QStringLiteral("<SpectralUnmixingResults Version=\"1.5\"><SeqDataset id=\"%1\"/>%2</SpectralUnmixingResults>")
            .arg(strSeq, strBlock);
    };
    const QString strBigMatrix = olderDocument(QStringLiteral(
        "<ConcProfiles Total.Rows=\"4096\" Total.Cols=\"8192\"><Values Text.Data=\"000000000000F03F\"/></ConcProfiles>"));
    const QString strBigIndices = olderDocument(
        QStringLiteral("<DataIndices Total.Pixels=\"60000000\"><Index Text.Data=\"01000000\"/></DataIndices>"));
    QString strOld = strGood;
    strOld.replace(QStringLiteral("Version=\"2\""), QStringLiteral("Version=\"1.05\""));
    QString strOutside = strGood;
    const qint32 nOutside = 64 * 64;
    strOutside.replace(QStringLiteral("Text.Data=\"01000000"),
                       QStringLiteral("Text.Data=\"") + QString::fromLatin1(hxunmix::valueBufToTextBuf(&nOutside, 1)));
    const Case cases[] = {{"not XML", QStringLiteral("no document")},
                          {"no version", QStringLiteral("<SpectralUnmixingResults/>")},
                          {"1.05", strOld},
                          {"foreign sequence", strForeign},
                          {"mask version 1.5", strMask},
                          {"huge count", strHuge},
                          {"count beyond the text", strShort},
                          {"mask of 60,000,000 pixels declared", strBigMask},
                          {"matrix of 4096 x 8192 declared, older layout", strBigMatrix},
                          {"60,000,000 mask indices declared, older layout", strBigIndices},
                          {"not hexadecimal", strBadHex},
                          {"index outside the image", strOutside}};
    ASSERT_NE(strGood, strHuge);
    ASSERT_TRUE(strMask.contains(QStringLiteral("Version=\"1.5\"")));
    ASSERT_NE(strGood, strBadHex);
    ASSERT_NE(strGood, strOutside);
    ASSERT_TRUE(strBigMask.contains(QStringLiteral("Pixels=\"60000000\"")));
    for (const Case& c : cases) {
        CHXSSpumVyre oLoaded(strSeq);
        ASSERT_TRUE(oLoaded.buildDatasetInfo());
        bool bLoaded = true;
        const size_t nLargest = hxtest::largestAllocationDuring([&] { bLoaded = oLoaded.loadResults(c.text); });
        EXPECT_FALSE(bLoaded) << c.what;
        EXPECT_LT(nLargest, size_t(64) << 20) << c.what;
        EXPECT_LE(oLoaded.m_vMaskPixels.size(), 3u) << c.what;
    }
    // Refused by the engine that still shows its result (a listed result whose file is gone
    // reaches the engine as an empty text): that result stays whole, so the next save writes the
    // same document as before, and that document loads.
    const QRegularExpression oStamp(QStringLiteral("Date.Time=\"[^\"]*\""));
    const auto unstamped = [&oStamp](QString strText) { return strText.replace(oStamp, QString()); };
    QString strNoted = strForeign;
    strNoted.replace(QStringLiteral("<SpectralUnmixingResults "), QStringLiteral("<SpectralUnmixingResults Note=\"other\" "));
    const int nROIs = pEngine->m_lstROIData.size();
    const int nSpectra = pEngine->m_lstSpectra.size();
    for (const Case& c : cases) {
        EXPECT_FALSE(pEngine->loadResults(c.text)) << c.what;
        EXPECT_EQ(pEngine->m_bUseMask, 1) << c.what;
        EXPECT_EQ(pEngine->m_vMaskPixels, (std::vector<int>{1, 2, 3})) << c.what;
        EXPECT_EQ(pEngine->m_lstROIData.size(), nROIs) << c.what;
        EXPECT_EQ(pEngine->m_lstSpectra.size(), nSpectra) << c.what;
        EXPECT_EQ(unstamped(pEngine->getXMLForUnmixingResults()), unstamped(strGood)) << c.what;
    }
    for (const QString& strText : {QString(), strNoted}) {
        EXPECT_FALSE(pEngine->loadResults(strText));
        EXPECT_EQ(unstamped(pEngine->getXMLForUnmixingResults()), unstamped(strGood));
    }
    CHXSSpumVyre oAgain(strSeq);
    ASSERT_TRUE(oAgain.buildDatasetInfo());
    EXPECT_TRUE(oAgain.loadResults(pEngine->getXMLForUnmixingResults()));
    EXPECT_EQ(oAgain.m_vMaskPixels, (std::vector<int>{1, 2, 3}));
}

TEST(UnmixingResults, ComponentDataset_WrittenWithRecordAndRead)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    QString strClick;
    QString strPath;
    EXPECT_FALSE(pEngine->generateSpumResultDataset(3, strClick, strPath)) << "picture 3 is the composite";
    ASSERT_TRUE(pEngine->generateSpumResultDataset(1, strClick, strPath));
    const QString strSeq = oData.sequence()->getSequenceID();
    EXPECT_EQ(strClick, strSeq.left(strSeq.size() - 3) + QStringLiteral("UMX2"));
    EXPECT_TRUE(strPath.endsWith(QStringLiteral("/Unmixed Result 2/ClickInfo.txt")));
    EXPECT_TRUE(strPath.contains(QStringLiteral("/SPUM_")));
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strPath, nullptr, false, false), HXS_NO_PROBLEM);
    CPLSection* pLumin = (*oDataset.getClickInfo())[QStringLiteral("luminescent image")];
    ASSERT_NE(pLumin, nullptr);
    QString strValue;
    pLumin->getValue(QStringLiteral("Unmixed Concentration"), &strValue);
    EXPECT_EQ(strValue, QStringLiteral("1"));
    pLumin->getValue(QStringLiteral("Spectral Unmix Seq Dataset"), &strValue);
    EXPECT_EQ(strValue, strSeq);
    pLumin->getValue(QStringLiteral("Intensity Calibration"), &strValue);
    EXPECT_EQ(strValue, QStringLiteral("counts"));
    // Counts: the image is the concentration over the spectrum's peak.
    CILImage* pImage = oDataset.getCoreImage(HXS_IMAGE_LUMINESCENT);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->getWidth(), 64);
    EXPECT_GT(pImage->Max(), 0.0);
    // The companion images come with it: the record names the files written beside it.
    EXPECT_NE(oDataset.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC), nullptr);
    ASSERT_NE(oData.sequence()->getDatasets().first()->getCoreImage(HXS_IMAGE_FL_REFERENCE), nullptr);
    EXPECT_NE(oDataset.getCoreImage(HXS_IMAGE_FL_REFERENCE), nullptr) << "the fluorescent reference image";
    EXPECT_TRUE(oDataset.isFLRefImagePresent());
    // A spectrum without a positive peak makes no image.
    for (int j = 0; j < pEngine->m_sResults.oSpectra.num_cols(); ++j)
        pEngine->m_sResults.oSpectra[0][j] = 0.0;
    EXPECT_FALSE(pEngine->generateSpumResultDataset(0, strClick, strPath));
}

TEST(UnmixingResults, ResultFolder_RemovedWithItsEngine_KeptWhileADatasetReadsFromIt)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    const QString strText = oData.engine()->getXMLForUnmixingResults();
    const QString strSeq = oData.sequence()->getSequenceID();
    QTemporaryDir oNeighbour;
    ASSERT_TRUE(oNeighbour.isValid());
    // An engine holding the loaded result writes a component dataset into its result folder.
    auto makeFolder = [&](std::unique_ptr<CHXSSpumVyre>& pEngine, QString& strClickInfo) {
        pEngine = std::make_unique<CHXSSpumVyre>(strSeq);
        ASSERT_TRUE(pEngine->buildDatasetInfo());
        ASSERT_TRUE(pEngine->loadResults(strText));
        QString strClick;
        ASSERT_TRUE(pEngine->generateSpumResultDataset(1, strClick, strClickInfo));
    };
    const auto baseOf = [](const QString& strClickInfo) {
        return QFileInfo(QFileInfo(strClickInfo).absolutePath()).absolutePath();
    };

    std::unique_ptr<CHXSSpumVyre> pFirst;
    QString strFirst;
    makeFolder(pFirst, strFirst);
    ASSERT_FALSE(HasFatalFailure());
    const QString strFirstBase = baseOf(strFirst);
    EXPECT_TRUE(QFileInfo(strFirstBase).fileName().startsWith(QStringLiteral("SPUM_")));
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strFirst, nullptr, false, false), HXS_NO_PROBLEM);
    CHXSDataset::addDataset(&oDataset);
    pFirst.reset();
    EXPECT_TRUE(QFileInfo::exists(strFirst)) << "a loaded dataset still reads from the folder";
    CHXSDataset::removeDataset(&oDataset);

    std::unique_ptr<CHXSSpumVyre> pSecond;
    QString strSecond;
    makeFolder(pSecond, strSecond);
    ASSERT_FALSE(HasFatalFailure());
    const QString strSecondBase = baseOf(strSecond);
    EXPECT_NE(strSecondBase, strFirstBase);
    ASSERT_TRUE(QFileInfo::exists(strSecond));
    pSecond.reset();
    EXPECT_FALSE(QFileInfo::exists(strSecondBase)) << "the engine's own folder goes with it";
    EXPECT_TRUE(QFileInfo::exists(strFirstBase)) << "another engine's folder in use stays";
    EXPECT_TRUE(QFileInfo::exists(oNeighbour.path())) << "nothing else in the temporary folder is touched";
}

// The print image of the "Unmixed" tab: the whole console, with the pictures the view drew while
// the console was repainted for the print set at its top right (5 pixels down, 15 in from the
// right edge), the same pixels as the view shows; a window over the console changes nothing.
TEST(UnmixingResults, PrintImageOfTheUnmixedTab_ThePicturesAsTheViewDrawsThem_CoveredOrNot)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmix(oData);
    CHXSSequenceWindow* pWindow = oData.window();
    pWindow->resize(900, 700);
    ASSERT_TRUE(hxgltest::showAndWait(*pWindow));
    SpumVyreConsoleWnd* pConsole = oData.engine()->getConsoleWnd();
    CHXSDistributionView* pView = pConsole->getMultiImageView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isVisible(); }, 5000));
    ASSERT_EQ(pConsole->currentTab(), 1) << "the Unmixed tab";
    QWidget oCover;
    oCover.setAutoFillBackground(true);
    oCover.setPalette(QPalette(Qt::magenta));
    for (const bool bCovered : {false, true}) {
        SCOPED_TRACE(bCovered ? "covered by another window" : "in front");
        if (bCovered) {
            oCover.setGeometry(pWindow->frameGeometry());
            ASSERT_TRUE(hxgltest::showAndWait(oCover));
            oCover.raise();
        }
        const QImage oPrint = pConsole->getPrintImage().convertToFormat(QImage::Format_RGB32);
        const QImage oShown = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(oPrint.size(), pConsole->size());
        ASSERT_EQ(oShown.size(), pView->size());
        EXPECT_TRUE(oPrint.copy(QRect(QPoint(oPrint.width() - oShown.width() - 15, 5), oShown.size())) == oShown)
            << "the printed pictures are not those the view shows";
        // The pictures themselves, not an empty view: the four component and composite pictures
        // in their colours.
        QSet<QRgb> setColours;
        for (int y = 0; y < oShown.height(); y += 3)
            for (int x = 0; x < oShown.width(); x += 3)
                setColours.insert(oShown.pixel(x, y));
        EXPECT_GT(setColours.size(), 20);
        EXPECT_FALSE(setColours.contains(QColor(Qt::magenta).rgb())) << "the covering window is printed";
    }
}

TEST(UnmixingResults, TextualConnectionsAllHold_PrintRoutedByToolbarName)
{
    // A connection Qt refuses while the windows are made fails the test through the common test main.
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    pEngine->getUnmixWizardWnd();
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    SpUnmixCompositeWnd* pComposite = pEngine->getCompositeWnd();

    QSignalSpy oPrint(pEngine, &CHXSSpumVyre::printPixmap);
    QImage oImage(4, 4, QImage::Format_RGB32);
    oImage.fill(Qt::red);
    pConsole->setImageCubeImage(&oImage);
    pConsole->m_pPrintButton->click();
    EXPECT_EQ(oPrint.count(), 1);
    pComposite->setRGBImage(oImage);
    pComposite->getPrintButton()->click();
    EXPECT_EQ(oPrint.count(), 2);
    QWidget oOtherBar;
    auto* pStray = new QPushButton(QStringLiteral("x"), &oOtherBar);
    QObject::connect(pStray, SIGNAL(clicked()), pEngine, SLOT(onClickPrintButtons()));
    pStray->click();
    EXPECT_EQ(oPrint.count(), 2) << "a button of another tool bar prints nothing";
}
