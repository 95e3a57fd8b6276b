// The main menu's Save As, DICOM and graphics export commands on real image windows of
// generated acquisitions: what is written, what is deleted afterwards, what is reloaded, and the
// export file names.

#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "GraphTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxtest/MessageCapture.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class MainMenuSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    QString acquisition(const QString& strParent, const QString& strClick)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 32;
        return hxacqgen::writeAcquisition(strParent, spec);
    }

    /// Opens an acquisition into a shown, active image window.
    CHXSImageWindow* open(const QString& strFolder, const QString& strClick)
    {
        if (menu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr) != HXS_NO_PROBLEM)
            return nullptr;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow)
            getApp()->getWorkSpace()->showWindow(pWindow, false);
        return pWindow;
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }
    /// Runs a command slot of the main menu as its menu entry does.
    static void run(const char* pszSlot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(menu(), pszSlot, Qt::DirectConnection)) << pszSlot;
    }

    /// The overlay DICOM export of the active window into the new folder "overlay" of the test's
    /// folder, chosen in its folder dialog; the file it writes for \a strClick, empty when the
    /// folder could not be made.
    QString exportOverlayDicom(const QString& strClick)
    {
        const QString strTarget = m_oDir.path() + QStringLiteral("/overlay");
        EXPECT_TRUE(QDir().mkpath(strTarget));
        if (!QFileInfo(strTarget).isDir())
            return QString();
        graphtest::ModalScript script;
        script.saveAs(strTarget, QString());
        run("overlayDcm");
        EXPECT_TRUE(script.done());
        return strTarget + QLatin1Char('/') + strClick + QLatin1Char('/') + strClick + QStringLiteral("Overlay.dcm");
    }

    QTemporaryDir m_oDir;
};

bool isHelvixDicom(const QString& strFile)
{
    DcmFileFormat file;
    return file.loadFile(QFile::encodeName(strFile).constData()).good();
}

} // namespace

TEST_F(MainMenuSave, SaveAs_JustAcquiredDataset_WrittenThereAndOldFolderDeletedUnlessTargetInside)
{
    // Target elsewhere: the acquisition moves and its old folder goes. Target inside the old
    // folder: the copy is written and the old folder (which now holds it) stays.
    const struct {
        const char* pszClick;
        bool bTargetInside;
    } cases[] = {{"SAVEAS000000000001", false}, {"SAVEAS000000000002", true}};
    for (const auto& c : cases) {
        const QString strClick = QString::fromLatin1(c.pszClick);
        const QString strOld = acquisition(m_oDir.path() + QStringLiteral("/acquired"), strClick);
        CHXSImageWindow* pWindow = open(strOld, strClick);
        ASSERT_NE(pWindow, nullptr) << c.pszClick;
        CHXSDataset* pDataset = pWindow->getDataset();
        pDataset->setDatasetAcquired(true);
        const QString strTarget =
            c.bTargetInside ? strOld + QStringLiteral("/inner") : m_oDir.path() + QStringLiteral("/saved");
        ASSERT_TRUE(QDir().mkpath(strTarget));

        graphtest::ModalScript script;
        script.saveAs(strTarget, QString());
        run("saveAs");
        EXPECT_TRUE(script.done()) << c.pszClick;

        EXPECT_TRUE(QFileInfo::exists(strTarget + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt")))
            << c.pszClick;
        EXPECT_EQ(QDir(strOld).exists(), c.bTargetInside) << c.pszClick;
        EXPECT_FALSE(pDataset->isDatasetAcquired()) << c.pszClick;
        EXPECT_TRUE(CHXUtilityFns::canClose());

        // The saved copy opens again as the same acquisition.
        apptest::closeAllDataWindows();
        ASSERT_NE(open(strTarget + QLatin1Char('/') + strClick, strClick), nullptr) << c.pszClick;
        apptest::closeAllDataWindows();
    }
}

TEST_F(MainMenuSave, SaveAs_Cancelled_NothingDeletedNoMessage)
{
    const QString strClick = QStringLiteral("SAVEAS000000000003");
    const QString strOld = acquisition(m_oDir.path(), strClick);
    CHXSImageWindow* pWindow = open(strOld, strClick);
    ASSERT_NE(pWindow, nullptr);
    pWindow->getDataset()->setDatasetAcquired(true);

    // Cancelling is status 57: no message box follows the dialog.
    graphtest::ModalScript script;
    script.cancelFileDialog();
    run("saveAs");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QDir(strOld).exists());
    EXPECT_TRUE(pWindow->getDataset()->isDatasetAcquired());
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST_F(MainMenuSave, ExportDicom_ThenOpen_SameAcquisitionAgain)
{
    const QString strClick = QStringLiteral("EXPDCM000000000001");
    ASSERT_NE(open(acquisition(m_oDir.path(), strClick), strClick), nullptr);
    const QString strTarget = m_oDir.path() + QStringLiteral("/dicom");
    ASSERT_TRUE(QDir().mkpath(strTarget));

    graphtest::ModalScript script;
    script.saveAs(strTarget, QString());
    run("exportDcm");
    EXPECT_TRUE(script.done());

    const QString strFile = strTarget + QLatin1Char('/') + strClick + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
    ASSERT_TRUE(QFileInfo::exists(strFile)) << strFile.toStdString();
    EXPECT_TRUE(isHelvixDicom(strFile));

    apptest::closeAllDataWindows();
    ASSERT_EQ(menu()->loadFile(strFile, true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isVisible());
}

TEST_F(MainMenuSave, ExportDicom_ResultDataset_BoxAndNoDialog)
{
    const QString strClick = QStringLiteral("ABCOverview0000001");
    ASSERT_NE(open(acquisition(m_oDir.path(), strClick), strClick), nullptr);

    QString strText;
    graphtest::ModalScript script;
    script.answerBox(QMessageBox::Ok, &strText);
    run("exportDcm");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(strText, QStringLiteral("The Active Dataset is a result dataset \n We cannot export it as DICOM "));
    EXPECT_EQ(QDir(m_oDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{strClick});
}

TEST_F(MainMenuSave, OverlayDicom_WritesOverlayFileAndKeepsTheDatasetFolder)
{
    const QString strClick = QStringLiteral("OVLDCM000000000001");
    const QString strFolder = acquisition(m_oDir.path(), strClick);
    CHXSImageWindow* pWindow = open(strFolder, strClick);
    ASSERT_NE(pWindow, nullptr);
    const QString strFile = exportOverlayDicom(strClick);
    ASSERT_FALSE(strFile.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(strFile)) << strFile.toStdString();
    EXPECT_TRUE(isHelvixDicom(strFile));
    EXPECT_EQ(QDir(pWindow->getDataset()->getFolderPath()), QDir(strFolder));
}

TEST_F(MainMenuSave, OverlayDicom_PixelsReadBack_GreyPhotographTopRowFirstAndColouredSpot)
{
    const QString strClick = QStringLiteral("OVLPIX000000000001");
    const QString strFolder = acquisition(m_oDir.path(), strClick);
    // A photograph whose top quarter is bright, so that the row order shows in the file.
    const int nSize = 32;
    CILImage oPhoto;
    ASSERT_TRUE(oPhoto.InitWithType(HXS_DT_UINT16, nSize, nSize));
    auto* pPhoto = static_cast<uint16_t*>(oPhoto.get_data());
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
            pPhoto[y * nSize + x] = static_cast<uint16_t>(y < nSize / 4 ? 4000 : 1000);
    oPhoto.RefreshImageStats();
    ASSERT_TRUE(oPhoto.saveAsTIFF(strFolder + QStringLiteral("/photograph.tif")));
    CHXSImageWindow* pWindow = open(strFolder, strClick);
    ASSERT_NE(pWindow, nullptr);
    const QString strFile = exportOverlayDicom(strClick);
    ASSERT_FALSE(strFile.isEmpty());

    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(QFile::encodeName(strFile).constData()).good());
    DcmDataset* pData = file.getDataset();
    Uint16 nRows = 0, nColumns = 0, nSamples = 0;
    ASSERT_TRUE(pData->findAndGetUint16(DCM_Rows, nRows).good());
    ASSERT_TRUE(pData->findAndGetUint16(DCM_Columns, nColumns).good());
    ASSERT_TRUE(pData->findAndGetUint16(DCM_SamplesPerPixel, nSamples).good());
    ASSERT_EQ(nRows, nSize);
    ASSERT_EQ(nColumns, nSize);
    ASSERT_EQ(nSamples, 3);
    const Uint8* pPixels = nullptr;
    unsigned long nCount = 0;
    ASSERT_TRUE(pData->findAndGetUint8Array(DCM_PixelData, pPixels, &nCount).good());
    ASSERT_GE(nCount, static_cast<unsigned long>(3 * nSize * nSize));
    auto pixel = [&](int x, int y) { return pPixels + 3 * (y * nSize + x); };
    auto isGrey = [](const Uint8* p) { return p[0] == p[1] && p[1] == p[2]; };

    // Corners lie outside the luminescent spot: the photograph, grey, bright rows on top.
    const Uint8* pTop = pixel(0, 0);
    const Uint8* pBottom = pixel(0, nSize - 1);
    EXPECT_TRUE(isGrey(pTop));
    EXPECT_TRUE(isGrey(pBottom));
    EXPECT_GT(pTop[0], pBottom[0]) << "the file starts with the photograph's top row";
    // The spot in the middle is drawn in the colour table.
    EXPECT_FALSE(isGrey(pixel(nSize / 2, nSize / 2)));
}

TEST_F(MainMenuSave, ExportFileName_SuffixAndFilter_NameAndFormat)
{
    const struct {
        const char* pszChosen;
        const char* pszFilter;
        const char* pszName;
        const char* pszFormat;
    } cases[] = {
        {"/d/view.", "PNG Image (*.png)", "/d/view.png", "png"},
        {"/d/view", "JPEG Image (*.jpg)", "/d/view.jpg", "jpg"},
        {"/d/view.xyz", "PNG Image (*.png)", "/d/view.xyz.png", "png"},
        {"/d/view.tif", "PNG Image (*.png)", "/d/view.tif", "PNG Image (*.png)"},
        {"/d/view.TIFF", "Bitmap Image (*.bmp)", "/d/view.TIFF", "Bitmap Image (*.bmp)"},
        // A filter that names no known type adds nothing (no bare '.').
        {"/d/view.xyz", "Other (*.zzz)", "/d/view.xyz", ""},
    };
    for (const auto& c : cases) {
        const CHXSMainMenu::ExportName name =
            CHXSMainMenu::exportFileName(QString::fromLatin1(c.pszChosen), QString::fromLatin1(c.pszFilter));
        EXPECT_EQ(name.strFileName, QString::fromLatin1(c.pszName)) << c.pszChosen;
        EXPECT_EQ(name.strFormat, QString::fromLatin1(c.pszFormat)) << c.pszChosen;
    }
}

TEST_F(MainMenuSave, ExportGraphics_MinimisedWindow_RestoredAndPngWritten)
{
    const QString strClick = QStringLiteral("EXPGFX000000000001");
    CHXSImageWindow* pWindow = open(acquisition(m_oDir.path(), strClick), strClick);
    ASSERT_NE(pWindow, nullptr);
    pWindow->showMinimized();
    ASSERT_TRUE(apptest::waitFor([pWindow]() { return pWindow->isMinimized(); }));

    // A name ending in a bare '.' with the PNG filter selected gets ".png".
    const QString strChosen = m_oDir.path() + QStringLiteral("/view.");
    graphtest::ModalScript script;
    script.saveAs(strChosen, QStringLiteral("PNG Image (*.png)"));
    run("exportGraphics");
    EXPECT_TRUE(apptest::waitFor([&script]() { return script.done(); }));
    EXPECT_FALSE(pWindow->isMinimized());
    EXPECT_EQ(pWindow->pos(), QPoint(0, 70));

    const QString strWritten = m_oDir.path() + QStringLiteral("/view.png");
    ASSERT_TRUE(apptest::waitFor([&strWritten]() { return QFileInfo::exists(strWritten); }));
    QImage oImage(strWritten);
    EXPECT_FALSE(oImage.isNull());
    EXPECT_FALSE(QFileInfo::exists(strChosen));
    EXPECT_EQ(CHXPreference::getSettings() ? QDir(CHXPreference::getSettings()->getRecentFilePath()) : QDir(m_oDir.path()),
              QDir(m_oDir.path()));
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST_F(MainMenuSave, ExportGraphics_NameTooLong_BoxThenDialogAgain)
{
    const QString strClick = QStringLiteral("EXPGFX000000000002");
    ASSERT_NE(open(acquisition(m_oDir.path(), strClick), strClick), nullptr);

    // 185 characters (with ".png") are written; 186 get the box, and OK asks again.
    const QString strShort = m_oDir.path() + QLatin1Char('/') + QString(181, QLatin1Char('s')) + QStringLiteral(".png");
    const QString strLong = m_oDir.path() + QLatin1Char('/') + QString(182, QLatin1Char('l')) + QStringLiteral(".png");
    {
        graphtest::ModalScript script;
        script.saveAs(strShort, QStringLiteral("PNG Image (*.png)"));
        run("exportGraphics");
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(QFileInfo::exists(strShort));
    }
    QString strText;
    graphtest::ModalScript script;
    script.saveAs(strLong, QStringLiteral("PNG Image (*.png)")).answerBox(QMessageBox::Ok, &strText).cancelFileDialog();
    run("exportGraphics");
    EXPECT_TRUE(apptest::waitFor([&script]() { return script.done(); }));
    const QString strName = QFileInfo(strLong).fileName();
    EXPECT_EQ(strText, QStringLiteral("The path you entered, \n'") + strName.left(93) + QStringLiteral("\n")
                           + strName.mid(93) + QStringLiteral("',\nis too long. Enter a shorter path"));
    EXPECT_FALSE(QFileInfo::exists(strLong));
}

TEST_F(MainMenuSave, ExportButton_RememberedFolderMissing_DialogOffersNoFolderNameAndWritesWhereItStarts)
{
    // On a fresh machine the remembered folder is the desktop, which may not exist: the dialog
    // starts in the nearest folder that does, and the missing folder's name is not offered as
    // the file to write (Save would write "Desktop.<ext>" beside it).
    CHXSSettings* pSettings = CHXPreference::getSettings();
    ASSERT_NE(pSettings, nullptr);
    const QString strKept = pSettings->getRecentFilePath();
    pSettings->setRecentFilePath(m_oDir.path() + QStringLiteral("/Desktop"));
    const QString strClick = QStringLiteral("EXPGFX000000000003");
    CHXSImageWindow* pWindow = open(acquisition(m_oDir.path() + QStringLiteral("/data"), strClick), strClick);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_NE(pWindow->getExportButton(), nullptr);

    QString strDirectory;
    QString strTyped;
    bool bAsked = false;
    apptest::whenModalShown([&](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog)
            return;
        bAsked = true;
        strDirectory = pDialog->directory().absolutePath();
        if (auto* pName = pDialog->findChild<QLineEdit*>())
            strTyped = pName->text();
        // The user types a bare name and saves.
        pDialog->selectNameFilter(QStringLiteral("PNG Image (*.png)"));
        pDialog->selectFile(QStringLiteral("view.png"));
        QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
    });
    pWindow->getExportButton()->click();
    ASSERT_TRUE(apptest::waitFor([&bAsked]() { return bAsked; })) << "the Export button asked for no file";
    EXPECT_EQ(QDir(strDirectory), QDir(m_oDir.path()));
    EXPECT_TRUE(strTyped.isEmpty()) << strTyped.toStdString();
    const QString strWritten = m_oDir.path() + QStringLiteral("/view.png");
    EXPECT_TRUE(apptest::waitFor([&strWritten]() { return QFileInfo::exists(strWritten); }));
    EXPECT_FALSE(QImage(strWritten).isNull());
    EXPECT_FALSE(QFileInfo::exists(m_oDir.path() + QStringLiteral("/Desktop.png")));
    pSettings->setRecentFilePath(strKept);
}

// File > Save of a sequence window writes the sequence's snapshot, and File > Export Graphics
// writes the picture of its view: both draw the view's thumbnails once more and take its picture
// from that paint. Neither paints the view inside its own paint, of which Qt warns ("QWidget::
// repaint: Recursive repaint detected", once for each picture); and both pictures are the one of
// the view, its thumbnails and colour scale drawn.
TEST_F(MainMenuSave, SequenceSaveAndExportGraphics_PictureOfTheThumbnailsTakenWithoutARecursiveRepaint)
{
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequenceRecord(
        m_oDir.path(), QStringLiteral("ThumbSequence"),
        {QStringLiteral("THUMBA0000000001"), QStringLiteral("THUMBB0000000001"), QStringLiteral("THUMBC0000000001")}, 32);
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->showWindow(pWindow, false);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 30000));
    CHXSSequenceView* pView = pWindow->getSequenceView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(apptest::waitFor([&] { return pView->isVisible() && pView->width() > 100; }));
    const QString strSnapshot = pWindow->getSequenceDataset()->getSequenceInfoPath()
                                + pWindow->getSequenceDataset()->getSequenceID() + QStringLiteral(".PNG");
    const QString strExported = m_oDir.path() + QStringLiteral("/sequence.png");
    const struct {
        const char* what;
        std::function<void()> act;
        QString written;
    } kRoads[] = {
        {"File > Save", [] { run("save"); }, strSnapshot},
        {"File > Export Graphics",
         [&] {
             graphtest::ModalScript script;
             script.saveAs(strExported, QStringLiteral("PNG Image (*.png)"));
             run("exportGraphics");
             EXPECT_TRUE(apptest::waitFor([&script]() { return script.done(); }));
         },
         strExported},
    };
    QList<QImage> lstPictures;
    for (const auto& c : kRoads) {
        SCOPED_TRACE(c.what);
        QFile::remove(c.written);
        hxtest::MessageCapture oMessages;
        c.act();
        ASSERT_TRUE(apptest::waitFor([&] { return QFileInfo::exists(c.written); })) << "nothing written";
        for (const QString& strMessage : oMessages.messages())
            EXPECT_FALSE(strMessage.contains(QLatin1String("Recursive repaint"))) << strMessage.toStdString();
        const QImage oWritten = QImage(c.written).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(oWritten.isNull());
        EXPECT_EQ(oWritten.size(), pView->size());
        // Three thumbnails of grey photographs with luminescent images, their labels and the colour
        // scale: far more than a background.
        QSet<QRgb> oColours;
        for (int y = 0; y < oWritten.height(); ++y)
            for (int x = 0; x < oWritten.width(); ++x)
                oColours.insert(oWritten.pixel(x, y));
        EXPECT_GT(oColours.size(), 40) << "no thumbnails in the picture";
        lstPictures << oWritten;
    }
    ASSERT_EQ(lstPictures.size(), 2);
    EXPECT_TRUE(lstPictures[0] == lstPictures[1]) << "the snapshot and the exported picture differ";
}
