// Printing from the main menu: a picture printed to a PDF file through the print dialog's hook,
// nothing asked for an empty picture, a cancelled dialog, and printing the active data window.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSPrintLayout.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "hxtest/WindowManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"

#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// The fixture is built anew for each test, so the folder is fresh and m_nAsked starts at 0. The
// printer and the dialog hook belong to the application and outlive it, which is why TearDown has
// to put both back.
class Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        // A data window left open by an earlier test would give printResult something to print
        // where a test expects false.
        apptest::closeAllDataWindows();
        QPrinter* printer = getApp()->getPrinter();
        // PDF format with a file name makes the printer write into the test's folder, so no real
        // print queue is needed and pdf() can read the result back.
        printer->setOutputFormat(QPrinter::PdfFormat);
        m_strPdf = m_oDir.path() + QStringLiteral("/page.pdf");
        printer->setOutputFileName(m_strPdf);
    }
    void TearDown() override
    {
        // The hook set by answerDialog captures this. Left in place, it would write to m_nAsked of
        // a fixture that no longer exists as soon as the next print asks.
        hxapp::setPrintDialogRunner(nullptr);
        // The temporary folder goes away with the fixture, so the application's printer must not
        // keep a file name inside it.
        getApp()->getPrinter()->setOutputFileName(QString());
        apptest::closeAllDataWindows();
    }

    /// Answers the print dialog with \a nResult and counts how often it was asked.
    void answerDialog(int nResult)
    {
        // The hook stands in for running the dialog and returns a QDialog result code at once,
        // with nothing shown. A second call replaces the answer but keeps the count, so a test can
        // go from Accepted to Rejected and still check the total.
        hxapp::setPrintDialogRunner([this, nResult](QPrintDialog*) {
            ++m_nAsked;
            return nResult;
        });
    }

    // A file that was never written and an empty one both give an empty array, so isEmpty() is
    // enough to say that nothing was printed.
    QByteArray pdf() const
    {
        QFile file(m_strPdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Holds the PDF and the generated data, and removes them with the fixture.
    QTemporaryDir m_oDir;
    QString m_strPdf;
    // Number of print dialogs asked for since the fixture was made. A test that prints in a loop
    // has to set it back itself.
    int m_nAsked = 0;
};

} // namespace

TEST_F(Print, PrintImage_Picture_OnePdfPage)
{
    answerDialog(QDialog::Accepted);
    QPixmap picture(200, 100);
    picture.fill(Qt::red);
    EXPECT_TRUE(getApp()->getMainMenu()->printImage(picture, HXS_PRINT_FIT_TO_PAGE));
    EXPECT_EQ(m_nAsked, 1);
    const QByteArray bytes = pdf();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << "nothing printed";
    // A PDF keeps its number of pages as /Count in the page tree, which can be found in the raw
    // bytes without a PDF parser.
    EXPECT_TRUE(bytes.contains("/Count 1")) << "one page";
}

TEST_F(Print, PrintImage_EmptyPictureOrCancel_NoPage)
{
    answerDialog(QDialog::Accepted);
    // The dialog would accept here, so the false result comes from the null picture alone. The
    // count of 0 shows that the picture is checked before the user is asked.
    EXPECT_FALSE(getApp()->getMainMenu()->printImage(QPixmap(), HXS_PRINT_FIT_TO_PAGE));
    EXPECT_EQ(m_nAsked, 0) << "no dialog for an empty picture";

    answerDialog(QDialog::Rejected);
    QPixmap picture(20, 20);
    picture.fill(Qt::blue);
    EXPECT_TRUE(getApp()->getMainMenu()->printImage(picture, HXS_PRINT_FIT_TO_PAGE))
        << "a cancelled dialog is no failure";
    // The first call added nothing to the count, so this 1 belongs to the cancelled dialog.
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(pdf().isEmpty());
}

TEST_F(Print, PrintResult_ActiveDataWindow_PrintedOrFalseWithoutWindow)
{
    answerDialog(QDialog::Accepted);
    // SetUp closed the data windows, so there is nothing to print. The call has to fail before the
    // dialog, just as for an empty picture.
    EXPECT_FALSE(getApp()->getMainMenu()->printResult(QPixmap(), false)) << "no data window";
    EXPECT_EQ(m_nAsked, 0);

    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("PRINT0000000000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    // The click number in the generated file is the key to the loaded dataset, and the dataset
    // leads to its window. The same spec must therefore be used for writing and for looking up.
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(window, nullptr);
    // The active window is set directly, so the result does not depend on the window system
    // handing over the focus.
    CHXSChildWindow::setActiveChildWnd(window);
    EXPECT_TRUE(getApp()->getMainMenu()->printResult(QPixmap(), false));
    // Undone before TearDown closes the window, so no later test starts with this one as the
    // active data window.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(pdf().startsWith("%PDF"));
}

TEST_F(Print, Copy_Browser_CopiesItsOwnSelection)
{
    // The browser's own copy button gives the expected text, then the menu's Copy has to give the
    // same. Functions are stored instead of pointers, so each dialog is fetched in its own round.
    const std::function<QWidget*()> browsers[] = {[] { return getApp()->getBrowseDialog(); },
                                                  [] { return getApp()->getSpumBrowseDialog(); }};
    for (const auto& make : browsers) {
        auto* browser = qobject_cast<CHXSBrowseDlgBase*>(make());
        ASSERT_NE(browser, nullptr);
        // Both browsers carry the same object name: it tells that a window is a browser, but not
        // which of the two.
        EXPECT_EQ(browser->objectName(), QStringLiteral("Helvix Browser"));
        browser->show();
        QApplication::setActiveWindow(browser);
        // Activation goes through the window system and may arrive later. Copy must not run before
        // the browser really is the active window.
        ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == browser; }, 2000));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        browser->onClickCopyButton();
        const QString own = QGuiApplication::clipboard()->text();
        // Put back between the two copies. Otherwise the text left by the button would pass for
        // the menu's work.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QSignalSpy relayed(getApp(), SIGNAL(signalCopyToClipboard(QString)));
        // The slot is called by name and runs before the call returns, so the clipboard can be
        // read on the next line. A slot that cannot be found makes invokeMethod return false and
        // stops the test here.
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        // Needed beside the comparison with own: if neither way copied anything, both texts would
        // be "before" and the comparison alone would pass.
        EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), own);
        // A browser's copy is finished by the browser itself, so the application must not pass the
        // request on by its signal as well.
        EXPECT_EQ(relayed.count(), 0);
        browser->hide();
    }
}

TEST_F(Print, Copy_GraphWindow_PutsItsPrintPictureOnTheClipboard)
{
    // Each case pairs a way to get the window with a way to get the size of its print image. The
    // size is asked for after the copy, while the window is still in the state that was copied.
    const struct {
        const char* name;
        std::function<QWidget*()> window;
        std::function<QSize()> picture;
    } cases[] = {
        {"histogram", [] { return getApp()->getHistogramWnd(); },
         [] { return getApp()->getHistogramWnd()->getPrintImage().size(); }},
        {"kinetic plot", [] { return getApp()->getKineticPlotWnd(); },
         [] { return getApp()->getKineticPlotWnd()->getPrintImage().size(); }},
        {"3D plot", [] { return getApp()->get3DPlotWnd(); },
         [] { return getApp()->get3DPlotWnd()->getPrintImage().size(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        window->setWindowTitle(QStringLiteral("Graph"));
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == window; }, 2000));
        // Without this, the picture copied from the previous graph could pass for this one's.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull());
        // Sizes are compared, not pixels: this tells a print image from a picture of another size,
        // but says nothing about its content.
        EXPECT_EQ(copied.size(), c.picture());
        window->hide();
    }
}

TEST_F(Print, Copy_FromTheTopBarOrTheImageWindow_PutsTheActiveDataWindowsPrintImageOnTheClipboard_NothingWithoutAnActiveWindow)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("COPY0000000000001");
    spec.nSize = 32;
    const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == window; }, 2000));
    // The top bar case below rests on this: once the bar is active, Copy can find the image window
    // only through the application's active data window.
    ASSERT_EQ(getApp()->getActiveChildWindow(), window) << "the activated window is the active data window";
    const QSize expected = window->getPrintImage(false).size();
    // An empty size would make the comparisons below meaningless, so the test stops here.
    ASSERT_FALSE(expected.isEmpty());

    // Edit > Copy and the tool bar's Copy: the main window holding them is the active window then.
    // Ctrl+C in the image window: the image window is.
    QWidget* topBar = getApp()->getMacToolBarFrame();
    // The bar comes first, when the active window is not the data window, and the image window
    // second. The cast gives both list entries the same type, which the braces need.
    for (QWidget* active : {topBar, static_cast<QWidget*>(window)}) {
        SCOPED_TRACE(active->objectName().toStdString());
        active->show();
        QApplication::setActiveWindow(active);
        ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == active; }, 2000));
        QGuiApplication::clipboard()->clear();
        // Made inside the loop, so each round counts signals from 0.
        QSignalSpy relayed(getApp(), SIGNAL(signalCopyToClipboard(QString)));
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull()) << "nothing reached the clipboard";
        EXPECT_EQ(copied.size(), expected);
        EXPECT_EQ(relayed.count(), 0) << "the plug-ins were asked instead";
    }

    // With no active window at all Copy does nothing.
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == nullptr; }, 2000));
    // The text replaces the picture left by the loop. Finding the text unchanged and no image
    // afterwards shows that Copy did not touch the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QSignalSpy relayed(getApp(), SIGNAL(signalCopyToClipboard(QString)));
    ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(relayed.count(), 0);
}

namespace {

// Resolution of the rendered page. The test turns printer dots into page pixels with the same
// value, so both stay in step: a page 8 inches wide becomes 480 pixels wide.
constexpr int kRasterDpi = 60;

/// Pixels dark enough to be text (the labels are black on white).
bool isDark(QRgb c)
{
    // All three channels must be low: a grey of 80 counts, pure red (255, 0, 0) does not.
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

/// The dark pixels of \a oImage within \a oArea.
int darkPixels(const QImage& oImage, const QRect& oArea)
{
    int n = 0;
    // Callers may pass an area that reaches beyond the image. Clipping keeps pixel() inside it,
    // and an area wholly outside, or a null image, leaves the loops nothing to do and gives 0.
    const QRect oInside = oArea & oImage.rect();
    for (int y = oInside.top(); y <= oInside.bottom(); ++y)
        for (int x = oInside.left(); x <= oInside.right(); ++x)
            n += isDark(oImage.pixel(x, y)) ? 1 : 0;
    return n;
}

/// The band of a data window's picture that holds the colour bar's numbers, its unit and the
/// Color Scale box: the right fifth, below \a nTop.
QRect labelBand(const QSize& oSize, int nTop = 0)
{
    // The width is what remains after four fifths, so the rounding loses no column: for 723 pixels
    // the band starts at 578 and is 145 wide, which ends exactly at the right edge.
    return QRect(oSize.width() * 4 / 5, nTop, oSize.width() - oSize.width() * 4 / 5, oSize.height() - nTop);
}

/// The first page of \a strPdf as pdftoppm renders it at kRasterDpi; null when it cannot.
QImage renderPage(const QString& strPdf, const QString& strFolder)
{
    QProcess oRender;
    const QString strBase = strFolder + QStringLiteral("/page");
    // The options -f 1 and -l 1 limit the output to the first page. pdftoppm adds the page number
    // and the ending to strBase by itself.
    oRender.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRasterDpi), QStringLiteral("-png"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("1"), strPdf, strBase});
    // A tool that cannot be started, takes over 30 seconds or reports an error ends here with a
    // null image.
    if (!oRender.waitForFinished(30000) || oRender.exitCode() != 0)
        return QImage();
    // pdftoppm pads the page number to the digits of the page count: "-1" for a short document,
    // "-01" from ten pages on. A name that does not exist loads as a null image and the next one
    // is tried.
    for (const QString& strName : {QStringLiteral("-1.png"), QStringLiteral("-01.png")}) {
        const QImage oPage(strBase + strName);
        if (!oPage.isNull())
            return oPage.convertToFormat(QImage::Format_RGB32);
    }
    return QImage();
}

} // namespace

// File > Print of an image window and of a sequence window, under a window manager where there
// is one: the page holds the window's print image (view, colour bar with its numbers, unit,
// Color Scale box), not a grab of the window with its tool row, and while the print dialog is
// open the window still shows its texts.
TEST_F(Print, PrintResult_DataWindows_PageHoldsThePrintImageWithItsTexts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "no pdftoppm on this machine";
    hxtest::WindowManager oManager;
    const std::function<CHXSChildWindow*()> makers[] = {
        [this]() -> CHXSChildWindow* {
            return apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("PRIMG000000000001"), 64, true);
        },
        [this]() -> CHXSChildWindow* {
            return apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("PRSEQ00000000001"));
        },
    };
    for (const auto& make : makers) {
        CHXSChildWindow* window = make();
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        window->resize(720, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
        // Exposed means that the window is on the screen, not that its content is painted. The
        // wait runs the event loop so that painting can finish before the first grab.
        QTest::qWait(200);
        CHXSChildWindow::setActiveChildWnd(window);
        // Taken before printing, as the reference for the page. Reference, grabs and page are all
        // brought to RGB32 so their pixels can be compared directly.
        const QImage expected = window->getPrintImage(false).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        const QRect band = labelBand(expected.size());
        // Separates a print image that lacks its texts from a page that loses them, which is
        // checked further down.
        ASSERT_GT(darkPixels(expected, band), 200) << "the print image itself has no texts";

        // The window as the screen shows it while the dialog is up.
        const auto screen = [window]() {
            return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = screen();
        QImage during;
        // The second round must not read the page that the first one printed.
        QFile::remove(m_strPdf);
        // Unlike answerDialog, this hook really shows the dialog. The wait runs the event loop, so
        // the window below gets its chance to repaint before it is grabbed, and Accepted lets
        // printing go on. It captures this round's locals by reference, so each round sets its
        // own.
        hxapp::setPrintDialogRunner([&](QPrintDialog* dialog) {
            ++m_nAsked;
            dialog->show();
            QTest::qWait(300);
            during = screen();
            dialog->hide();
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(getApp()->getMainMenu()->printResult(QPixmap(), false));
        EXPECT_EQ(m_nAsked, 1);
        // Set back so that the next round can expect 1 again.
        m_nAsked = 0;
        // Leaves out the top eighth: a grab 600 rows high is counted from row 75 down. The same
        // band serves both grabs, so the counts can be compared.
        const QRect screenBand = labelBand(before.size(), before.height() / 8);
        // More than half is enough, since the two grabs need not match exactly: with 1000 dark
        // pixels before, at least 501 must be there during the dialog.
        EXPECT_GT(darkPixels(during, screenBand), darkPixels(before, screenBand) / 2)
            << "the window lost its texts while the print dialog was open";

        // A new folder for each round, so a page image from the round before cannot be picked up.
        QTemporaryDir raster;
        const QImage page = renderPage(m_strPdf, raster.path());
        ASSERT_FALSE(page.isNull()) << "no page printed";
        QPrinter* printer = getApp()->getPrinter();
        // Gives the place of the picture on the page in printer dots, from the paper size, the
        // resolution and the size of the print image.
        const hxapp::SPrintLayout layout = hxapp::printLayout(printer->widthMM(), printer->heightMM(), printer->logicalDpiX(),
                                                              printer->logicalDpiY(), expected.size());
        ASSERT_TRUE(layout.bValid);
        // From printer dots to pixels of the rendered page: at 1200 dots per inch the factor is 60
        // / 1200 = 0.05, so a picture starting at dot 600 starts at pixel 30.
        const double sx = double(kRasterDpi) / printer->logicalDpiX();
        const double sy = double(kRasterDpi) / printer->logicalDpiY();
        const QRect drawn(int(layout.oPicture.x() * sx + 0.5), int(layout.oPicture.y() * sy + 0.5),
                          int(layout.oPicture.width() * sx), int(layout.oPicture.height() * sy));
        // One pixel is cut off on each side, because at the border the renderer may blend the
        // picture with the white paper.
        const QImage printed = page.copy(drawn.adjusted(1, 1, -1, -1));
        // The reference is scaled to the drawn size and cropped the same way, so both match pixel
        // for pixel: for a drawn size of 400 x 300 both are 398 x 298.
        const QImage wanted = expected.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .copy(QRect(QPoint(1, 1), drawn.size() - QSize(2, 2)));
        // The picture on the page is the print image: pixel by pixel about the same...
        double difference = 0.0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x) {
                const QRgb a = printed.pixel(x, y);
                const QRgb b = wanted.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The mean difference per colour channel on the scale 0 to 255. If each channel of each
        // pixel were off by 12, the result would be 12 and just fail; smoothing and rounding stay
        // allowed below that.
        difference /= 3.0 * printed.width() * printed.height();
        EXPECT_LT(difference, 12.0) << "the page does not show the window's print image";
        // ...and the colour bar's numbers, its unit and the Color Scale values are there.
        const int nWanted = darkPixels(wanted, labelBand(wanted.size()));
        const int nPrinted = darkPixels(printed, labelBand(printed.size()));
        EXPECT_GT(nPrinted, nWanted / 2) << "the texts are missing on the page";
        // Below the picture the page is blank: nothing of the window's tool row or frame.
        EXPECT_EQ(darkPixels(page, QRect(0, drawn.bottom() + 4, page.width(), page.height())), 0);
        // The next round opens its own window and should find no other data window beside it.
        apptest::closeAllDataWindows();
    }
}
