// The main menu bar: Print, Print Preview and Copy.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSPrintLayout.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"
#include "browse/HXSBrowseDlgBase.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "dialogs/CHXSPrintPreview.h"
#include "palettes/HXSAdjustPalette.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace hxapp {

// Prints, previews and copies what the active window shows. print() and printPreview() take a
// picture of the active child window or let a plug-in supply one through signalGetPrintPixmap, and
// both reach the printer through printImage(), which draws a single page placed by printLayout().
// A plug-in's answer to a preview request is noticed through a flag that onSignalPrintPreview()
// sets during the emission, so printPreview() has to clear it beforehand. copy() chooses its
// source by the object name of the window that commandWindow() finds, with the name kept by
// onHovered() as a fallback.
SPrintLayout printLayout(double dPageWidthMM, double dPageHeightMM, int nDpiX, int nDpiY, const QSize& oPicture)
{
    SPrintLayout oLayout;
    if (oPicture.isEmpty())
        return oLayout;
    // Millimetres become device pixels by way of inches: A4 at 300 dpi is 210 / 25.4 * 300 =
    // 2480.3 pixels wide and 3507.9 high, and the half-inch margins are 150 pixels.
    const double dPageWidth = dPageWidthMM / 25.4 * nDpiX;
    const double dPageHeight = dPageHeightMM / 25.4 * nDpiY;
    const int nMarginX = nDpiX / 2;
    const int nMarginY = nDpiY / 2;
    const double dScaleX = (dPageWidth - 2 * nMarginX) / oPicture.width();
    const double dScaleY = (dPageHeight - 2 * nMarginY) / oPicture.height();
    // The smaller factor fits both directions and keeps the aspect ratio. On that A4 page a 1000 x
    // 1000 picture could grow by 2.18 across and 3.21 down, so it is drawn 2180 x 2180 at the top
    // left margin.
    oLayout.dScale = dScaleY > dScaleX ? dScaleX : dScaleY;
    const int nDrawnWidth = static_cast<int>(oPicture.width() * oLayout.dScale);
    const int nDrawnHeight = static_cast<int>(oPicture.height() * oLayout.dScale);
    oLayout.oPicture = QRect(nMarginX, nMarginY, nDrawnWidth, nDrawnHeight);
    // The frame lies 2 pixels outside the picture, so the pixmap drawn after it does not cover its
    // lines.
    oLayout.oFrame = QRect(nMarginX - 2, nMarginY - 2, nDrawnWidth + 4, nDrawnHeight + 4);
    oLayout.bValid = true;
    return oLayout;
}

namespace {
PrintDialogRunner& printDialogRunner()
{
    // A function-local static is built on first use, so a runner can be set whatever the order in
    // which other statics are initialised.
    static PrintDialogRunner runner;
    return runner;
}
} // namespace

// The runner takes the place of the dialog's own exec(): it receives the dialog, and what it
// returns is read as the dialog's result code. An empty runner brings exec() back.
void setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

} // namespace hxapp

namespace {

/// Set when a plug-in answered the print-preview request with its own picture.
bool g_bPreviewAnswered = false;

} // namespace

// Finds the window a command is meant for. An untitled active window, such as a popup, gives way
// to the last titled window seen by onHovered(). With no window, or with the tool bar frame, the
// active child window is taken. The result can still be null.
QWidget* CHXSMainMenu::commandWindow() const
{
    QWidget* pWindow = QApplication::activeWindow();
    if (pWindow && pWindow->windowTitle().isEmpty() && m_pHoveredWindow)
        pWindow = m_pHoveredWindow.data();
    CHXSApplication* pApp = getApp();
    const bool bTopBar = !pWindow || (pApp && pWindow == pApp->getMacToolBarFrame());
    if (bTopBar) {
        if (CHXSChildWindow* pActive = getActiveChildWindow())
            return pActive;
    }
    return pWindow;
}

// The crop button is found by its object name, so renaming it would turn this into a constant
// false. A missing palette counts as not checked.
bool CHXSMainMenu::isImageCropChecked() const
{
    CHXSApplication* pApp = getApp();
    CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr;
    CHXSAdjustPalette* pAdjust = pPalette ? pPalette->getImageAdjustPalette() : nullptr;
    auto* pCrop = pAdjust ? pAdjust->findChild<QAbstractButton*>(QStringLiteral("m_pCropButton")) : nullptr;
    return pCrop && pCrop->isChecked();
}

// Remembers where the user was before a menu took over. The name is stored for an untitled window
// too, the window itself only when it is titled and not hidden, so the two can belong to different
// windows.
void CHXSMainMenu::onHovered()
{
    QWidget* pWindow = QApplication::activeWindow();
    if (!pWindow)
        return;
    m_strHoveredWindowName = pWindow->objectName();
    if (!pWindow->windowTitle().isEmpty() && !pWindow->isHidden())
        m_pHoveredWindow = pWindow;
}

// Runs the print dialog and draws the picture on one page. Cancelling returns true, because it is
// the user's choice and not a failure; false means no picture, no application or printer, or a
// painter that could not start.
bool CHXSMainMenu::printImage(QPixmap oPicture, tag_eprintfitoptions)
{
    // An empty picture has nothing to lay out on the page.
    if (oPicture.isNull() || oPicture.width() == 0 || oPicture.height() == 0)
        return false;
    CHXSApplication* pApp = getApp();
    QPrinter* pPrinter = pApp ? pApp->getPrinter() : nullptr;
    if (!pPrinter)
        return false;
    QPrintDialog oDialog(pPrinter, this);
    oDialog.setMinMax(1, 1);
    // With the full page the origin is the paper's corner and the size is that of the paper, which
    // is what printLayout() expects when it adds its own margins.
    pPrinter->setFullPage(true);
    // The disabled Tools menu also marks a print in progress: print() returns at once while it is
    // disabled. Each way out from here on must therefore enable it again.
    if (m_pToolsMenu)
        m_pToolsMenu->setEnabled(false);
    const auto enableTools = [this]() {
        if (m_pToolsMenu)
            m_pToolsMenu->setEnabled(true);
    };
    const hxapp::PrintDialogRunner& runner = hxapp::printDialogRunner();
    const int nResult = runner ? runner(&oDialog) : oDialog.exec();
    if (nResult != QDialog::Accepted) {
        enableTools();
        return true;
    }
    QPainter oPainter;
    if (!oPainter.begin(pPrinter) || !oPainter.device()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_PRINTER, QString());
        enableTools();
        return false;
    }
    const hxapp::SPrintLayout oLayout = hxapp::printLayout(pPrinter->widthMM(), pPrinter->heightMM(),
                                                           pPrinter->logicalDpiX(), pPrinter->logicalDpiY(),
                                                           oPicture.size());
    oPainter.drawRect(oLayout.oFrame);
    oPainter.drawPixmap(oLayout.oPicture, oPicture);
    oPainter.end();
    enableTools();
    return true;
}

// A plug-in's picture goes straight to the printer. For the active window, false means that there
// was no window or no picture to print; once a picture exists the result is true whatever
// printImage() returns, so print() does not then turn to the plug-ins.
bool CHXSMainMenu::printResult(QPixmap oPicture, bool bPlugin)
{
    if (bPlugin)
        return printImage(oPicture, HXS_PRINT_FIT_TO_PAGE);
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return false;
    if (pActive->isMinimized()) {
        pActive->showNormal();
        pActive->move(0, 70);
    }
    // The window's print image, as Export and Print Preview take it: its view with the colour bar
    // and the texts drawn over it, without the window's tool row.
    const QImage oPrintImage = pActive->getPrintImage(false);
    if (oPrintImage.isNull())
        return false;
    const QPixmap oWindowPicture = QPixmap::fromImage(oPrintImage);
    printImage(oWindowPicture, HXS_PRINT_FIT_TO_PAGE);
    return true;
}

void CHXSMainMenu::print()
{
    if (CHXProcess::getDisableUserInteraction() || (m_pToolsMenu && !m_pToolsMenu->isEnabled()))
        return;
    QWidget* pWindow = commandWindow();
    if (pWindow && pWindow->objectName() == QLatin1String("Spectral Unmixing Results")) {
        emit printSignal();
        return;
    }
    if (!getActiveChildWindow()) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), tr("Print Failed!"), QMessageBox::Ok);
        return;
    }
    // When normaliseChildWindow() returns true, the command is passed on by signal and this call
    // prints nothing; printPreview() and copy() do the same with their own signals.
    if (normaliseChildWindow()) {
        emit shootPrintSignal();
        return;
    }
    // The window gave no picture, so the plug-ins are asked for one; false marks the request as a
    // print and not a preview.
    if (!printResult(QPixmap(), false)) {
        if (CHXSApplication* pApp = getApp())
            pApp->signalGetPrintPixmap(false);
    }
}

void CHXSMainMenu::printPreview()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    if (normaliseChildWindow()) {
        emit shootPreviewSignal();
        return;
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    QWidget* pWindow = pActive;
    if (pActive->windowTitle().isEmpty() && m_pHoveredWindow)
        pWindow = m_pHoveredWindow.data();
    if (pWindow->isMinimized())
        pWindow->showNormal();
    pWindow->move(0, 70);
    // A plug-in may answer with its own picture (the emission is synchronous); without an answer
    // the preview shows the active window's print image.
    g_bPreviewAnswered = false;
    if (CHXSApplication* pApp = getApp())
        pApp->signalGetPrintPixmap(true);
    if (!g_bPreviewAnswered) {
        QPixmap oNone;
        onSignalPrintPreview(oNone, false);
    }
}

// Shows the preview with the plug-in's picture or, without one, the active window's print image,
// and prints what the dialog holds once it is accepted. It runs both as the plug-in's answer and
// as the direct call from printPreview().
void CHXSMainMenu::onSignalPrintPreview(QPixmap& oPicture, bool bUsePicture)
{
    // Set before anything can fail and before the modal exec(), so that printPreview() does not
    // open a second preview after a plug-in has answered.
    if (bUsePicture)
        g_bPreviewAnswered = true;
    CHXSPrintPreview* pPreview = getPrintViewObject();
    if (!pPreview) {
        CHXSErrorHandler::errorMessage(this, HXS_OUT_OF_MEMORY, QString());
        return;
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (bUsePicture) {
        pPreview->setPixmap(oPicture);
    } else {
        if (!pActive)
            return;
        const QImage oImage = pActive->getPrintImage(isImageCropChecked());
        if (oImage.isNull())
            return;
        pPreview->setPixmap(QPixmap::fromImage(oImage));
    }
    const QString strCaption = pActive ? pActive->getWindowCaption() : QString();
    pPreview->setWindowTitle(strCaption + QStringLiteral(" - Print preview"));
    pPreview->updatePreview();
    pPreview->positionDialog();
    if (pPreview->exec() == QDialog::Accepted) {
        pPreview->updatePreview();
        printImage(pPreview->getPixmap(), HXS_PRINT_FIT_TO_PAGE);
    }
}

// Created on first use and then reused, so picture, title and position have to be set again before
// each exec().
CHXSPrintPreview* CHXSMainMenu::getPrintViewObject()
{
    if (!m_pPrintPreview) {
        m_pPrintPreview = new CHXSPrintPreview(nullptr, "printpreview", true, Qt::Dialog);
        m_pPrintPreview->setObjectName(QStringLiteral("printpreview"));
    }
    return m_pPrintPreview;
}

void CHXSMainMenu::copy()
{
    // With no active window at all there is nothing the user is copying from.
    if (CHXProcess::getDisableUserInteraction() || !QApplication::activeWindow())
        return;
    QWidget* pWindow = commandWindow();
    if (!pWindow)
        return;
    // The name decides which branch copies; the casts below then check that the window really has
    // the matching type.
    QString strName = pWindow->objectName();
    if (strName.isEmpty())
        strName = m_strHoveredWindowName;
    CHXSApplication* pApp = getApp();
    if (strName.compare(QLatin1String("Helvix Browser"), Qt::CaseInsensitive) == 0) {
        // The dataset browser and the batch browser copy their selection themselves.
        if (auto* pBrowser = qobject_cast<CHXSBrowseDlgBase*>(pWindow))
            pBrowser->onClickCopyButton();
        return;
    }
    if (strName.compare(QLatin1String("ROI Measurements Window"), Qt::CaseInsensitive) == 0) {
        if (auto* pMeasurements = qobject_cast<CHXSROIMeasurementsDlg*>(pWindow))
            pMeasurements->onClickCopySelected();
        return;
    }
    // Graph windows give their print picture.
    QImage oGraph;
    // Stays true when one of the four graph names matches, and is cleared in the final branch
    // alone.
    bool bGraph = true;
    if (strName.compare(QLatin1String("Line Profile Window"), Qt::CaseInsensitive) == 0) {
        if (auto* pProfile = qobject_cast<CHXSProfileWindow*>(pWindow))
            oGraph = pProfile->getPrintImage();
    } else if (strName.compare(QLatin1String("HistogramWindow"), Qt::CaseInsensitive) == 0) {
        if (auto* pHistogram = qobject_cast<CHXSHistogramWindow*>(pWindow))
            oGraph = pHistogram->getPrintImage();
    } else if (strName.compare(QLatin1String("KineticPlotWindow"), Qt::CaseInsensitive) == 0) {
        if (auto* pKinetic = qobject_cast<CHXSKineticPlotWindow*>(pWindow))
            oGraph = pKinetic->getPrintImage().toImage();
    } else if (strName.compare(QLatin1String("3D Plot Window"), Qt::CaseInsensitive) == 0) {
        if (auto* pPlot = qobject_cast<CHXS3DPlotWindow*>(pWindow))
            oGraph = pPlot->getPrintImage();
    } else {
        bGraph = false;
    }
    if (bGraph) {
        QGuiApplication::clipboard()->setImage(oGraph, QClipboard::Clipboard);
        return;
    }
    // Copying from any of these, the information and properties panels included, takes the picture
    // of the active child window. Other names are offered to the plug-ins.
    const QStringList lstDataWindows = {QStringLiteral("ImageWindow"), QStringLiteral("SequenceWindow"),
                                        QStringLiteral("IAControlWidget"), QStringLiteral("Image Information"),
                                        QStringLiteral("Roi Properties Window")};
    bool bDataWindow = false;
    for (const QString& strData : lstDataWindows)
        bDataWindow = bDataWindow || strName.compare(strData, Qt::CaseInsensitive) == 0;
    if (!bDataWindow) {
        if (pApp)
            pApp->signalCopyToClipboard(strName);
        return;
    }
    if (normaliseChildWindow()) {
        emit shootCopySignal();
        return;
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive)
        return;
    // Empty for an image window, so the test for the unmixing tab, whose copy is left to the
    // plug-ins, cannot match there.
    const QString strTab = pActive->getIsSequenceWindow() ? pActive->getCurrentTabName() : QString();
    if (strTab.compare(QLatin1String("Unmixing"), Qt::CaseInsensitive) == 0) {
        if (pApp)
            pApp->signalCopyToClipboard(strTab);
        return;
    }
    // A size change makes the window lay out its view before the picture is taken.
    const QSize oSize = pActive->size();
    pActive->resize(oSize.width() + 1, oSize.height());
    pActive->resize(oSize);
    const QImage oImage = pActive->getPrintImage(isImageCropChecked());
    if (oImage.isNull()) {
        if (pApp)
            pApp->signalCopyToClipboard(strTab);
        return;
    }
    QGuiApplication::clipboard()->setImage(oImage, QClipboard::Clipboard);
}
