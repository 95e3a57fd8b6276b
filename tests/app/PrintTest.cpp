// Printing from the main menu: a picture printed to a PDF file through the print dialog's hook,
// nothing asked for an empty picture, a cancelled dialog, and printing the active data window.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSPrintLayout.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"

#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Drives the main menu's print and copy commands against the application's own windows and checks
// what reaches a PDF file or the clipboard. The application's one printer is pointed at a file in
// a temporary directory, and a hook answers the print dialog, so a test can choose the answer and
// count the questions. The copy tests activate a window, invoke the menu's copy slot by name and
// compare the clipboard with what that window produces itself. Printer, hook, data windows and
// clipboard are shared by the tests, so the hook, the output file name and the data windows are
// reset after each one.
class Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        // A data window left open by an earlier test would break the case that expects
        // printResult() to find none.
        apptest::closeAllDataWindows();
        QPrinter* printer = getApp()->getPrinter();
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The directory belongs to this fixture object and gtest makes a new one per test, so no
        // page.pdf exists yet and a file found later was printed by this test.
        m_strPdf = m_oDir.path() + QStringLiteral("/page.pdf");
        printer->setOutputFileName(m_strPdf);
    }
    void TearDown() override
    {
        // The hook's lambda holds this fixture's address, so it has to go before the fixture is
        // destroyed.
        hxapp::setPrintDialogRunner(nullptr);
        // An empty name ends QPrinter's printing to a file, so later users of the shared printer
        // do not write into the deleted directory.
        getApp()->getPrinter()->setOutputFileName(QString());
        apptest::closeAllDataWindows();
    }

    /// Answers the print dialog with \a nResult and counts how often it was asked.
    void answerDialog(int nResult)
    {
        // Replaces the hook but leaves the counter alone: a test that calls this twice reads the
        // sum of both halves.
        hxapp::setPrintDialogRunner([this, nResult](QPrintDialog*) {
            ++m_nAsked;
            return nResult;
        });
    }

    QByteArray pdf() const
    {
        // A missing file and an empty one both give an empty array, which is how the cancel test
        // sees that no page was written.
        QFile file(m_strPdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_oDir;
    QString m_strPdf;
    int m_nAsked = 0;
};

} // namespace

TEST_F(Print, PrintImage_Picture_OnePdfPage)
{
    answerDialog(QDialog::Accepted);
    QPixmap picture(200, 100);
    // A new QPixmap has undefined contents until it is filled.
    picture.fill(Qt::red);
    EXPECT_TRUE(getApp()->getMainMenu()->printImage(picture, HXS_PRINT_FIT_TO_PAGE));
    EXPECT_EQ(m_nAsked, 1);
    const QByteArray bytes = pdf();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << "nothing printed";
    // A PDF's page tree stores its number of pages under /Count.
    EXPECT_TRUE(bytes.contains("/Count 1")) << "one page";
}

TEST_F(Print, PrintImage_EmptyPictureOrCancel_NoPage)
{
    // The dialog would be accepted here, so only the check for an empty picture can keep the page
    // from being printed.
    answerDialog(QDialog::Accepted);
    EXPECT_FALSE(getApp()->getMainMenu()->printImage(QPixmap(), HXS_PRINT_FIT_TO_PAGE));
    EXPECT_EQ(m_nAsked, 0) << "no dialog for an empty picture";

    answerDialog(QDialog::Rejected);
    QPixmap picture(20, 20);
    picture.fill(Qt::blue);
    EXPECT_TRUE(getApp()->getMainMenu()->printImage(picture, HXS_PRINT_FIT_TO_PAGE))
        << "a cancelled dialog is no failure";
    // The counter still stood at 0 after the empty picture, so this 1 comes from the cancelled
    // dialog alone.
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(pdf().isEmpty());
}

TEST_F(Print, PrintResult_ActiveDataWindow_PrintedOrFalseWithoutWindow)
{
    answerDialog(QDialog::Accepted);
    // The same arguments succeed below once a data window is active: the empty pixmap leaves the
    // picture to that window instead of being refused as in printImage().
    EXPECT_FALSE(getApp()->getMainMenu()->printResult(QPixmap(), false)) << "no data window";
    EXPECT_EQ(m_nAsked, 0);

    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("PRINT0000000000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    // Loading has to succeed before the window can be looked up by its dataset's click number,
    // hence the ASSERT.
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(window, nullptr);
    // Sets the active data window directly, so this test need not wait for the window system to
    // activate it.
    CHXSChildWindow::setActiveChildWnd(window);
    EXPECT_TRUE(getApp()->getMainMenu()->printResult(QPixmap(), false));
    // Cleared before TearDown() closes the window, so the static setting does not go on naming a
    // closed one.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(pdf().startsWith("%PDF"));
}

TEST_F(Print, Copy_Browser_CopiesItsOwnSelection)
{
    const std::function<QWidget*()> browsers[] = {[] { return getApp()->getBrowseDialog(); },
                                                  [] { return getApp()->getSpumBrowseDialog(); }};
    for (const auto& make : browsers) {
        auto* browser = qobject_cast<CHXSBrowseDlgBase*>(make());
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->objectName(), QStringLiteral("Helvix Browser"));
        browser->show();
        QApplication::setActiveWindow(browser);
        ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == browser; }, 2000));
        // A marker text: if the button copies nothing, the clipboard still reads "before".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        browser->onClickCopyButton();
        const QString own = QGuiApplication::clipboard()->text();
        // The marker is put back so that the menu's copy must write the text itself and cannot
        // pass on what the button left.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QSignalSpy relayed(getApp(), SIGNAL(signalCopyToClipboard(QString)));
        // The slot is found by name, and invokeMethod() returns false if there is none. The direct
        // connection runs it before returning, so the clipboard can be read at once.
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        // Needed beside the next check: if button and menu both copied nothing, the two texts
        // would be equal, "before" and "before".
        EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), own);
        // The browser's copy must be handled in place, without the application's signal being sent
        // as well.
        EXPECT_EQ(relayed.count(), 0);
        browser->hide();
    }
}

TEST_F(Print, Copy_GraphWindow_PutsItsPrintPictureOnTheClipboard)
{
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
        // Without this, the picture copied in the previous case could pass for this one.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull());
        // The expected size is asked for only now, while the window is still shown in the state
        // that was copied. Sizes are compared, not pixels.
        EXPECT_EQ(copied.size(), c.picture());
        window->hide();
    }
}

TEST_F(Print, Copy_FromTheTopBarOrTheImageWindow_PutsTheActiveDataWindowsPrintImageOnTheClipboard)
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
    // Nothing calls setActiveChildWnd() here, unlike in the printResult test: activating the
    // window must be enough.
    ASSERT_EQ(getApp()->getActiveChildWindow(), window) << "the activated window is the active data window";
    // Taken once before the loop, so both ways of copying are held to the same size.
    const QSize expected = window->getPrintImage(false).size();
    ASSERT_FALSE(expected.isEmpty());

    // Edit > Copy and the tool bar's Copy: the main window holding them is the active window then.
    // Ctrl+C in the image window: the image window is.
    QWidget* topBar = getApp()->getMacToolBarFrame();
    // The cast gives both list entries the type QWidget*, without which the loop's list type could
    // not be deduced. With the top bar active, copy must still reach the data window activated
    // earlier.
    for (QWidget* active : {topBar, static_cast<QWidget*>(window)}) {
        SCOPED_TRACE(active->objectName().toStdString());
        active->show();
        QApplication::setActiveWindow(active);
        ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeWindow() == active; }, 2000));
        QGuiApplication::clipboard()->clear();
        QSignalSpy relayed(getApp(), SIGNAL(signalCopyToClipboard(QString)));
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "copy", Qt::DirectConnection));
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull()) << "nothing reached the clipboard";
        EXPECT_EQ(copied.size(), expected);
        EXPECT_EQ(relayed.count(), 0) << "the plug-ins were asked instead";
    }
}
