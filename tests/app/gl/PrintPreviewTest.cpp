// The print preview: the picture chain (invert, mirror, flip, grey, rotate, then the 640 limit),
// the dialog's boxes and placement, and the main menu's File > Print Preview printing to a PDF.

#include "dialogs/CHXSPrintPreview.h"
#include "ui_CHXSPrintPreview.h"

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSPrintLayout.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "hxtest/WindowManager.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QCheckBox>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using hxapp::SPrintPreviewOps;

/// A picture whose four corners have distinct colours: top-left red, top-right green, bottom-left
/// blue, bottom-right white; the rest grey.
QImage cornerImage(int nWidth, int nHeight)
{
    // A 32-bit format lets setPixel take the colour itself; an indexed format would expect a
    // colour table index instead.
    QImage oImage(nWidth, nHeight, QImage::Format_ARGB32);
    oImage.fill(qRgb(128, 128, 128));
    // Each corner differs from the others and from the grey, so reading one pixel is enough to
    // tell where a turn, mirror or flip has moved it. qRgb makes these colours opaque.
    oImage.setPixel(0, 0, qRgb(255, 0, 0));
    oImage.setPixel(nWidth - 1, 0, qRgb(0, 255, 0));
    oImage.setPixel(0, nHeight - 1, qRgb(0, 0, 255));
    oImage.setPixel(nWidth - 1, nHeight - 1, qRgb(255, 255, 255));
    return oImage;
}

// The flags are positional, in the order invert, mirror, flip, grey, left turn, right turn:
// ops(false, false, false, false, true, false) is the left turn alone. Callers that want the
// untouched chain pass a default SPrintPreviewOps instead.
SPrintPreviewOps ops(bool bInvert, bool bMirror, bool bFlip, bool bGray, bool bLeft, bool bRight)
{
    SPrintPreviewOps o;
    o.bInvert = bInvert;
    o.bMirror = bMirror;
    o.bFlip = bFlip;
    o.bGray = bGray;
    o.bRotateLeft = bLeft;
    o.bRotateRight = bRight;
    return o;
}

} // namespace

TEST(PrintPreviewChain, PrintPreviewImage_Sizes_LimitedTo640KeepingAspect)
{
    // The longer side sets the factor and smaller pictures are not enlarged. 2000 x 1000 shrinks
    // by 640 / 2000 = 0.32 to 640 x 320, and 480 x 1280 halves to 240 x 640 because its height is
    // the side over the limit.
    const struct {
        QSize source;
        QSize expected;
    } cases[] = {
        {{640, 480}, {640, 480}}, {{1280, 480}, {640, 240}}, {{2000, 1000}, {640, 320}},
        {{100, 50}, {100, 50}},   {{480, 1280}, {240, 640}},
    };
    for (const auto& c : cases) {
        QImage oSource(c.source, QImage::Format_RGB32);
        oSource.fill(Qt::darkCyan);
        EXPECT_EQ(hxapp::printPreviewImage(oSource, SPrintPreviewOps()).size(), c.expected)
            << c.source.width() << "x" << c.source.height();
    }
    // A null picture has to come through every requested operation still null, not as a blank
    // picture of some size.
    EXPECT_TRUE(hxapp::printPreviewImage(QImage(), ops(true, true, true, true, true, false)).isNull());
}

TEST(PrintPreviewChain, PrintPreviewImage_QuarterTurns_CornersMoveExactly)
{
    // Both sides are under 640, so the limit does not rescale and corner pixels can be compared
    // exactly. The unequal sides also make a missing turn show up in the size.
    const QImage oSource = cornerImage(300, 200);
    const QImage oLeft = hxapp::printPreviewImage(oSource, ops(false, false, false, false, true, false));
    ASSERT_EQ(oLeft.size(), QSize(200, 300));
    EXPECT_EQ(oLeft.pixel(0, 299), qRgb(255, 0, 0)) << "top-left goes to the bottom-left";
    EXPECT_EQ(oLeft.pixel(0, 0), qRgb(0, 255, 0)) << "top-right goes to the top-left";
    // The right turn sends (x, y) to (h - 1 - y, x). With h = 200 the red corner (0, 0) lands on
    // (199, 0) and the blue one (0, 199) on (0, 0).
    const QImage oRight = hxapp::printPreviewImage(oSource, ops(false, false, false, false, false, true));
    ASSERT_EQ(oRight.size(), QSize(200, 300));
    EXPECT_EQ(oRight.pixel(199, 0), qRgb(255, 0, 0)) << "top-left goes to the top-right";
    EXPECT_EQ(oRight.pixel(0, 0), qRgb(0, 0, 255)) << "bottom-left goes to the top-left";
    // Both turns together (the chain allows it) give the picture back.
    EXPECT_EQ(hxapp::printPreviewImage(oSource, ops(false, false, false, false, true, true)),
              hxapp::printPreviewImage(oSource, SPrintPreviewOps()));
    // The pixel mapping of the left turn holds everywhere: (x, y) goes to (y, w - 1 - x).
    QImage oNoise(7, 5, QImage::Format_RGB32);
    // Red depends only on the column and green only on the row, so no two of the 35 pixels are
    // equal and a misplaced one cannot pass by chance.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            oNoise.setPixel(x, y, qRgb(x * 30, y * 40, (x * 7 + y * 13) % 256));
    // The turned picture is 5 wide and 7 high. With w = 7 the target row is 6 - x, so the source
    // pixel (2, 1) is looked up at (1, 4).
    const QImage oTurned = hxapp::printPreviewImage(oNoise, ops(false, false, false, false, true, false));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(oTurned.pixel(y, 6 - x), oNoise.pixel(x, y)) << x << "," << y;
}

TEST(PrintPreviewChain, PrintPreviewImage_FlipAndMirror_HalfTurn)
{
    const QImage oSource = cornerImage(30, 20);
    const QImage oBoth = hxapp::printPreviewImage(oSource, ops(false, true, true, false, false, false));
    EXPECT_EQ(oBoth.pixel(29, 19), qRgb(255, 0, 0));
    EXPECT_EQ(oBoth.pixel(0, 0), qRgb(255, 255, 255));
    // Mirror and flip together must equal a half turn over the whole picture, not just at the two
    // corners read above. The reference goes through the chain with no operation, so both sides of
    // the comparison have taken the same path.
    EXPECT_EQ(oBoth, hxapp::printPreviewImage(oSource, SPrintPreviewOps()).transformed(QTransform().rotate(180)));
    const QImage oMirror = hxapp::printPreviewImage(oSource, ops(false, true, false, false, false, false));
    EXPECT_EQ(oMirror.pixel(29, 0), qRgb(255, 0, 0)) << "mirror exchanges left and right";
    const QImage oFlip = hxapp::printPreviewImage(oSource, ops(false, false, true, false, false, false));
    EXPECT_EQ(oFlip.pixel(0, 19), qRgb(255, 0, 0)) << "flip exchanges top and bottom";
}

TEST(PrintPreviewChain, PrintPreviewImage_Colours_InvertBeforeGreyAndAlphaRules)
{
    QImage oRed(2, 1, QImage::Format_ARGB32);
    // This nearly black pixel is chosen to reveal the order of the two steps; the half transparent
    // one beside it serves the alpha and weight checks.
    oRed.setPixel(0, 0, qRgba(1, 0, 0, 255));
    oRed.setPixel(1, 0, qRgba(200, 100, 50, 128));
    // Inverting (1, 0, 0) gives (254, 255, 255), whose grey is (30 * 254 + 59 * 255 + 11 * 255) /
    // 100 = 254. Greying first would give 30 / 100 = 0 and then 255, so the value 254 proves the
    // order.
    const QImage oInvGrey = hxapp::printPreviewImage(oRed, ops(true, false, false, true, false, false));
    EXPECT_EQ(qRed(oInvGrey.pixel(0, 0)), 254) << "inverted first, greyed second";
    EXPECT_EQ(qGreen(oInvGrey.pixel(0, 0)), 254);
    EXPECT_EQ(qAlpha(oInvGrey.pixel(1, 0)), 255) << "grey makes every pixel opaque";

    const QImage oGrey = hxapp::printPreviewImage(oRed, ops(false, false, false, true, false, false));
    // The weights are 30, 59 and 11 with integer division: 12450 / 100 gives 124. Qt's own qGray
    // weighs the channels differently and would give 126 here, so it cannot replace this formula.
    EXPECT_EQ(qRed(oGrey.pixel(1, 0)), (30 * 200 + 59 * 100 + 11 * 50) / 100);
    // Each colour channel becomes 255 minus itself, 200 to 55 and 50 to 205, while the alpha of
    // 128 stays out of the calculation.
    const QImage oInv = hxapp::printPreviewImage(oRed, ops(true, false, false, false, false, false));
    EXPECT_EQ(qAlpha(oInv.pixel(1, 0)), 128) << "invert keeps alpha";
    EXPECT_EQ(qRed(oInv.pixel(1, 0)), 55);
    EXPECT_EQ(qBlue(oInv.pixel(1, 0)), 205);
}

TEST(PrintPreviewChain, PrintPreviewPosition_CentresAndClampsAtZero)
{
    // The values are one less than (1280 - 400) / 2 = 440 and (1024 - 300) / 2 = 362. They agree
    // with QRect's integer centre, (639, 511) for this screen, less half the dialog: 639 - 200 =
    // 439 and 511 - 150 = 361.
    EXPECT_EQ(hxapp::printPreviewPosition(QRect(0, 0, 1280, 1024), QSize(400, 300)), QPoint(439, 361));
    // A dialog larger than the screen would get negative coordinates, here 149 - 200 = -51, which
    // would put its top-left corner out of reach; both are held at 0.
    EXPECT_EQ(hxapp::printPreviewPosition(QRect(0, 0, 300, 200), QSize(400, 300)), QPoint(0, 0));
}

// Each test builds its own dialog as a local, so ticked boxes do not pass from one of these tests
// to the next.
class PrintPreviewDialog : public ::testing::Test {
protected:
    void SetUp() override { apptest::ensureProgramWindows(); }
};

TEST_F(PrintPreviewDialog, Init_HiddenControlsAndEmptyPreview)
{
    CHXSPrintPreview oDialog(nullptr, nullptr, true, Qt::Dialog);
    Ui::CHXSPrintPreview* pUi = oDialog.form();
    EXPECT_TRUE(oDialog.isModal());
    EXPECT_EQ(oDialog.objectName(), QStringLiteral("CHXSPrintPreview"));
    EXPECT_EQ(oDialog.windowTitle(), QStringLiteral("Print Preview"));
    // The dialog has not been shown, so isVisible would be false for every control. isHidden tells
    // apart the ones that were hidden explicitly.
    EXPECT_TRUE(pUi->resComboBox->isHidden());
    EXPECT_FALSE(pUi->resComboBox->isEnabled());
    EXPECT_TRUE(pUi->checkwindowSize->isHidden());
    EXPECT_TRUE(pUi->checkwindowSize->isChecked());
    EXPECT_TRUE(pUi->m_pResLabel->isHidden());
    EXPECT_TRUE(oDialog.windowSizeFlag());
    EXPECT_TRUE(oDialog.getPixmap().isNull());
    EXPECT_TRUE(pUi->printButton->isDefault());
    // The hidden resolution list does not change what is printed.
    QPixmap oSource(50, 40);
    // A new QPixmap has undefined contents; without the fill the before and after comparison would
    // have no known picture to work on.
    oSource.fill(Qt::red);
    oDialog.setPixmap(oSource);
    // setPixmap supplies the source and updatePreview runs the operations on it; getPixmap then
    // returns the result, which is also what gets printed.
    oDialog.updatePreview();
    const QImage oBefore = oDialog.getPixmap().toImage();
    pUi->checkwindowSize->setChecked(false);
    EXPECT_TRUE(pUi->resComboBox->isEnabled());
    oDialog.onSelResolution(2);
    oDialog.updatePreview();
    EXPECT_EQ(oDialog.getPixmap().toImage(), oBefore);
}

TEST_F(PrintPreviewDialog, RotateBoxes_RightUntick_LeftAndPreviewFollows)
{
    CHXSPrintPreview oDialog(nullptr, nullptr, true, Qt::Dialog);
    Ui::CHXSPrintPreview* pUi = oDialog.form();
    oDialog.setPixmap(QPixmap::fromImage(cornerImage(300, 200)));
    oDialog.updatePreview();
    EXPECT_EQ(oDialog.getPixmap().size(), QSize(300, 200));
    // No updatePreview call is needed from here on: changing a box recomputes the preview before
    // setChecked returns, so the new size can be read at once.
    pUi->checkLeft->setChecked(true);
    EXPECT_EQ(oDialog.getPixmap().size(), QSize(200, 300));
    pUi->checkRight->setChecked(true);
    EXPECT_FALSE(pUi->checkLeft->isChecked()) << "Right unticks Left";
    // Had both turns been applied, they would cancel out and (199, 0) would be a grey pixel on the
    // top edge of the unrotated 300 x 200 picture.
    EXPECT_EQ(oDialog.getPixmap().toImage().pixel(199, 0), qRgb(255, 0, 0)) << "only the right turn";
    pUi->checkRight->setChecked(false);
    EXPECT_EQ(oDialog.getPixmap().size(), QSize(300, 200)) << "unticked: unrotated";
    // Toggling the operation boxes recomputes from the source each time.
    pUi->checkInvert->setChecked(true);
    EXPECT_EQ(oDialog.getPixmap().toImage().pixel(0, 0), qRgb(0, 255, 255));
    pUi->checkInvert->setChecked(false);
    // Red comes back only because the source was used again; working on from the shown picture
    // would have left the cyan in place.
    EXPECT_EQ(oDialog.getPixmap().toImage().pixel(0, 0), qRgb(255, 0, 0));
    // The placement is the primary screen's centre, whatever that screen is.
    oDialog.positionDialog();
    // The expected position uses the full screen geometry, not the area left by panels, and the
    // dialog's size without a window frame.
    EXPECT_EQ(oDialog.pos(),
              hxapp::printPreviewPosition(QGuiApplication::primaryScreen()->geometry(), oDialog.size()));
}

// A window's picture turned on its side: the dialog stays on the screen with its buttons, under a
// window manager with its frame, on the whole screen and on a screen whose panels leave less
// height than the turned picture needs; the printed picture keeps its full size.
TEST_F(PrintPreviewDialog, RotatedLargePicture_DialogStaysOnTheScreen)
{
    // The frame and the reserved bands exist only with a window manager, so without a running one
    // the test is skipped with the reason given.
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    for (const int nPanel : {0, 230}) {
        SCOPED_TRACE(nPanel);
        // Declared inside the loop and ahead of the dialog, so at the end of a pass the dialog is
        // destroyed first and the panels after it.
        std::unique_ptr<hxtest::ScreenPanels> pPanels;
        if (nPanel > 0) {
            pPanels = std::make_unique<hxtest::ScreenPanels>(nPanel, nPanel);
            ASSERT_TRUE(pPanels->isReserved()) << "the window manager kept the panels' bands";
        }
        // Read after the panels have reserved their bands; taken earlier, it would be the area
        // without them and the second pass would check against too tall a screen.
        const QRect oScreen = QGuiApplication::primaryScreen()->availableGeometry();
        CHXSPrintPreview oDialog(nullptr, nullptr, true, Qt::Dialog);
        Ui::CHXSPrintPreview* pUi = oDialog.form();
        // The width is exactly at the 640 limit, so nothing is scaled and a quarter turn must give
        // 524 x 640.
        oDialog.setPixmap(QPixmap::fromImage(cornerImage(640, 524)));
        oDialog.updatePreview();
        oDialog.positionDialog();
        oDialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oDialog, 5000));
        // Left is still ticked when Right's turn comes. Ticking Right unticks it, so the second
        // round is again a single quarter turn and expects the same size.
        for (QCheckBox* pBox : {pUi->checkLeft, pUi->checkRight}) {
            SCOPED_TRACE(pBox->objectName().toStdString());
            pBox->setChecked(true);
            QApplication::processEvents();
            EXPECT_EQ(oDialog.getPixmap().size(), QSize(524, 640)) << "the printed picture";
            // The window manager places the resized dialog when it gets to it: on a busy machine the
            // frame and the buttons' places arrive a little after the resize.
            const auto onScreen = [&](const QWidget* pWidget) {
                return oScreen.contains(QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size()));
            };
            EXPECT_TRUE(apptest::waitFor(
                [&] {
                    return oScreen.contains(oDialog.frameGeometry()) && onScreen(pUi->printButton)
                        && onScreen(pUi->closeButton);
                },
                3000))
                << "dialog frame " << oDialog.frameGeometry().top() << ".." << oDialog.frameGeometry().bottom()
                << " on a screen of " << oScreen.top() << ".." << oScreen.bottom();
            // The wait above fails with one message for three conditions; these repeat the two
            // button checks so that the log names the button concerned.
            EXPECT_TRUE(onScreen(pUi->printButton)) << "Print is off the screen";
            EXPECT_TRUE(onScreen(pUi->closeButton)) << "Close is off the screen";
        }
    }
}

// The printer and the preview dialog belong to the application and outlive each test, so SetUp
// brings both to a known state and TearDown detaches what points into the fixture.
class PrintPreviewMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        QPrinter* pPrinter = getApp()->getPrinter();
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_strPdf = m_oDir.path() + QStringLiteral("/preview.pdf");
        pPrinter->setOutputFileName(m_strPdf);
        // Stands in for the real print dialog, which would wait for a user: it counts the request
        // and accepts it. It captures the fixture, so it must not outlive the test.
        hxapp::setPrintDialogRunner([this](QPrintDialog*) {
            ++m_nPrintAsked;
            return int(QDialog::Accepted);
        });
        // The boxes keep their state between runs of this one dialog, so a tick left by an earlier
        // test would alter the picture expected here.
        CHXSPrintPreview* pPreview = getApp()->getMainMenu()->getPrintViewObject();
        for (QCheckBox* pBox : {pPreview->form()->checkInvert, pPreview->form()->checkFlip,
                                pPreview->form()->checkMirror, pPreview->form()->checkGrayScale,
                                pPreview->form()->checkLeft, pPreview->form()->checkRight})
            pBox->setChecked(false);
    }
    void TearDown() override
    {
        // The runner holds this fixture's address; left in place, the next print after the fixture
        // is gone would use a dangling pointer.
        hxapp::setPrintDialogRunner(nullptr);
        getApp()->getPrinter()->setOutputFileName(QString());
        apptest::closeAllDataWindows();
    }
    /// Presses \a pszButton of the preview once it runs, after recording what it shows.
    void answerPreview(const char* pszButton)
    {
        // The handler runs after this function has returned, so it captures its own copy of the
        // name and not the caller's pointer.
        const QString strButton = QString::fromLatin1(pszButton);
        // Call this before opening the preview: a modal dialog blocks its caller until a button is
        // pressed, so the answer has to be waiting already.
        apptest::whenModalShown([this, strButton](QWidget* pWidget) {
            auto* pPreview = qobject_cast<CHXSPrintPreview*>(pWidget);
            // Another modal widget is left unanswered and not counted, so m_nShown counts previews
            // alone.
            if (!pPreview)
                return;
            ++m_nShown;
            m_strTitle = pPreview->windowTitle();
            // Title and picture are copied before the click, while the dialog still shows them.
            m_oShown = pPreview->getPixmap().toImage();
            if (strButton == QLatin1String("print"))
                pPreview->form()->printButton->click();
            else
                pPreview->form()->closeButton->click();
        });
    }
    // A file that cannot be opened gives an empty array, so a missing PDF fails the callers'
    // content checks.
    QByteArray pdf() const
    {
        QFile file(m_strPdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_oDir;
    QString m_strPdf;
    // googletest builds a new fixture for each test, so both counters start at zero and add up
    // over the previews within one test.
    int m_nPrintAsked = 0;
    int m_nShown = 0;
    QString m_strTitle;
    QImage m_oShown;
};

TEST_F(PrintPreviewMenu, OnSignalPrintPreview_PluginPixmap_ShownExactlyAndPrinted)
{
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    EXPECT_EQ(pMenu->getPrintViewObject(), pMenu->getPrintViewObject()) << "one dialog for the run";
    EXPECT_EQ(pMenu->getPrintViewObject()->objectName(), QStringLiteral("printpreview"));
    QImage oPicture = cornerImage(2000, 1000);
    QPixmap oPixmap = QPixmap::fromImage(oPicture);
    answerPreview("print");
    // The checks that follow rely on this call returning only once the preview has been answered
    // and the printing is done.
    pMenu->onSignalPrintPreview(oPixmap, true);
    EXPECT_EQ(m_nShown, 1);
    EXPECT_EQ(m_oShown.size(), QSize(640, 320)) << "printing uses the limited preview";
    EXPECT_EQ(m_nPrintAsked, 1);
    const QByteArray bytes = pdf();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1"));

    // At 64 x 48 the limit does not apply and SetUp has cleared the boxes, so the shown picture
    // can be compared with the source pixel by pixel. Both are converted to RGB32 because QImage
    // equality also depends on the format.
    QImage oSmall = cornerImage(64, 48);
    QPixmap oSmallPixmap = QPixmap::fromImage(oSmall);
    answerPreview("close");
    pMenu->onSignalPrintPreview(oSmallPixmap, true);
    EXPECT_EQ(m_nShown, 2);
    EXPECT_EQ(m_oShown.convertToFormat(QImage::Format_RGB32), oSmall.convertToFormat(QImage::Format_RGB32))
        << "a plug-in's picture is shown as it is";
    EXPECT_EQ(m_nPrintAsked, 1) << "Close prints nothing";
}

TEST_F(PrintPreviewMenu, PrintPreview_ActiveWindow_TitledPreviewBoxesCarryOver)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("PREVIEW00000000001");
    spec.nSize = 16;
    const QString strFolder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    ASSERT_EQ(pMenu->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(pWindow, nullptr);
    // The menu command works on the active window, so that has to be set before the action is
    // triggered.
    CHXSChildWindow::setActiveChildWnd(pWindow);
    pMenu->showChildMenu(true);
    QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("Print Preview"));
    ASSERT_NE(pAction, nullptr);
    EXPECT_TRUE(pAction->isEnabled()) << "the command is no longer disabled";

    CHXSPrintPreview* pPreview = pMenu->getPrintViewObject();
    // Ticked before the run, so that one preview shows both that the flip reaches the picture and
    // that opening the dialog does not clear the box.
    pPreview->form()->checkFlip->setChecked(true);
    answerPreview("close");
    pAction->trigger();
    EXPECT_EQ(m_nShown, 1) << "without a plug-in answer the active window's picture is shown";
    EXPECT_EQ(m_strTitle, pWindow->getWindowCaption() + QStringLiteral(" - Print preview"));
    EXPECT_FALSE(m_oShown.isNull());
    EXPECT_EQ(m_nPrintAsked, 0);
    EXPECT_TRUE(pPreview->form()->checkFlip->isChecked()) << "the boxes carry over between runs";
    // The expected picture is built from the window's own print image and the operations the
    // dialog still holds, so it includes the flip.
    const QImage oExpected = hxapp::printPreviewImage(pWindow->getPrintImage(false), pPreview->operations());
    EXPECT_EQ(m_oShown.convertToFormat(QImage::Format_RGB32), oExpected.convertToFormat(QImage::Format_RGB32));

    // The answer is armed again for the second run. Only this run prints, which is why the PDF is
    // examined after it and not before.
    answerPreview("print");
    pAction->trigger();
    EXPECT_EQ(m_nShown, 2);
    EXPECT_EQ(m_nPrintAsked, 1);
    EXPECT_TRUE(pdf().startsWith("%PDF"));
    // TearDown closes the data windows next; clearing the active one first keeps it from referring
    // to a window that is going away.
    CHXSChildWindow::setActiveChildWnd(nullptr);
}
