/*
 * Shows one plot in a window of its own and exports its data as comma-separated text. The
 * constructor sets up only the bare window; initInstance() must follow, as it creates the plot
 * view and the export button that the other methods use. An export runs from the button or
 * shootExportSignal into onClickExportBtn(), which settles the file name with the user and hands
 * it to exportTo() for writing. Closing is announced through preClose.
 */
#include "window/CHXSSpectralPlotsWindow.h"

#include "rules/HXSpectralRules.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

// The parent argument is not used: the window is always top-level and no Qt parent will delete it,
// so its creator has to manage its lifetime.
CHXSSpectralPlotsWindow::CHXSSpectralPlotsWindow(QWidget*, const char* pszName, Qt::WindowFlags oFlags)
    : QMainWindow(nullptr, oFlags | Qt::Window)
{
    // Registers the compiled-in resources, from which createChildBar() loads the button's icon.
    Q_INIT_RESOURCE(hxspectral);
    const QString strName = pszName ? QString::fromLatin1(pszName) : QString();
    setWindowTitle(pszName ? strName : QStringLiteral("Spectral Plots Window"));
    setObjectName(strName);
    setMinimumSize(150, 100);
}

CHXSSpectralPlotsWindow::~CHXSSpectralPlotsWindow() = default;

// Call this once, after construction and before the window is used. The margins are set only if
// the child widgets were created, and the status is 0 on success.
int CHXSSpectralPlotsWindow::initInstance()
{
    const int nStatus = createChildBar();
    if (nStatus == 0)
        setContentsMargins(5, 5, 5, 5);
    return nStatus;
}

int CHXSSpectralPlotsWindow::createChildBar()
{
    QToolBar* pBar = addToolBar(QStringLiteral("Tool Bar"));
    pBar->setMovable(false);
    pBar->setFloatable(false);
    m_pExportBtn = new QToolButton(pBar);
    m_pExportBtn->setIcon(QIcon(QStringLiteral(":/hxspectral/export_enabled.xpm")));
    m_pExportBtn->setAutoRaise(true);
    m_pExportBtn->setToolTip(QStringLiteral("<b>Export Data: </b> Exports the Linear Plot Data."));
    m_pExportBtn->setWhatsThis(QStringLiteral("<b>Export Data:</b><br>Exports the Linear Plot Data.</br>"));
    pBar->addWidget(m_pExportBtn);
    connect(m_pExportBtn, SIGNAL(clicked()), this, SLOT(onClickExportBtn()));
    m_pPlotView = new CHXSGLXYPlot1(this, "SpectralPlotsView");
    m_pPlotView->setObjectName(QStringLiteral("SpectralPlotsView"));
    m_pPlotView->initInstance();
    m_pPlotView->setMinimumSize(350, 150);
    setCentralWidget(m_pPlotView);
    setFocusProxy(m_pPlotView);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Lets other code start an export by emitting the signal, with the same course as a click on
    // the button.
    connect(this, SIGNAL(shootExportSignal()), this, SLOT(onClickExportBtn()));
    return 0;
}

void CHXSSpectralPlotsWindow::refreshView()
{
    // The view is null until createChildBar() has run, so an early refresh does nothing.
    if (m_pPlotView)
        m_pPlotView->plotData();
}

QImage CHXSSpectralPlotsWindow::getPrintImage()
{
    return m_pPlotView ? m_pPlotView->getPrintImage() : QImage();
}

void CHXSSpectralPlotsWindow::closeEvent(QCloseEvent* pEvent)
{
    // Qt delivers the close event while a shown window is still visible. Closing one that is
    // already hidden therefore sends no preClose.
    if (isVisible())
        emit preClose();
    pEvent->accept();
}

void CHXSSpectralPlotsWindow::windowClose(bool visible)
{
    if (!visible)
        emit preClose();
}

void CHXSSpectralPlotsWindow::onClickCopyToClipboardButton()
{
    // The plot window has no copy button of its own: the palette copies its picture.
}

bool CHXSSpectralPlotsWindow::exportTo(const QString& strPath)
{
    if (!m_pPlotView)
        return false;
    // The plot writes to a plain path; it writes beside the target first and the target is
    // replaced only by a complete file.
    QTemporaryDir oScratch;
    // The scratch directory and its file are removed when oScratch goes out of scope, whether the
    // export succeeded or not.
    const QString strScratch = oScratch.filePath(QStringLiteral("plot.csv"));
    bool bWritten = oScratch.isValid() && m_pPlotView->saveData(QFile::encodeName(strScratch).constData(), false, ',');
    if (bWritten) {
        QFile oData(strScratch);
        // QSaveFile collects the data in a temporary file and puts it in place of the target on
        // commit(). If a step of the chain below fails, commit() is not reached and an existing
        // target keeps its old content.
        QSaveFile oTarget(strPath);
        bWritten = oData.open(QIODevice::ReadOnly) && oTarget.open(QIODevice::WriteOnly)
                   && oTarget.write(oData.readAll()) >= 0 && oTarget.commit();
    }
    if (!bWritten)
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                                  QStringLiteral("Writing failed! Check for write permissions or disk space."), QMessageBox::Ok);
    return bWritten;
}

void CHXSSpectralPlotsWindow::onClickExportBtn()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Each pass asks for a name. "continue" asks again after a name that is too long or an
    // overwrite the user declined, and "break" ends the export. Every way out leads to the line
    // after the loop that enables the button again, so a plain return in here would leave it
    // disabled.
    for (;;) {
        m_pExportBtn->setEnabled(false);
        // The window asks its own overwrite question below, once the name is complete.
        QString strFile = CHXSFileDialog::getFileNameInFolder(nullptr, QStringLiteral("Save Plot Data"),
                                                              pSettings ? pSettings->getRecentFilePath() : QString(),
                                                              QStringLiteral("Plot Data (*.csv)"), true, false);
        // An empty name means that the dialog gave no file, so the export ends without a message.
        if (strFile.isEmpty())
            break;
        const QFileInfo oInfo(strFile);
        // The folder must be writable for a new file, and an existing file must be writable as
        // well.
        if (!QFileInfo(oInfo.absolutePath()).isWritable() || (oInfo.exists() && !oInfo.isWritable())) {
            CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
            break;
        }
        // The folder is remembered as soon as it proves writable, so the next pass of the loop
        // starts there, even if this export is cancelled later.
        if (pSettings)
            pSettings->setRecentFilePath(oInfo.absolutePath());
        // The suffix has to be complete before the length and overwrite checks, because they must
        // judge the final name: "plot.txt" turns into "plot.txt.csv" here.
        strFile = hxspectral::exportFileName(strFile, QStringLiteral("*.csv"), QStringLiteral("csv"));
        if (!hxspectral::exportNameFits(strFile)) {
            const QString strName = QFileInfo(strFile).fileName();
            // The name is broken into two halves so that the message box does not grow too wide.
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                         QStringLiteral("The path you entered, \n'") + strName.left(strName.size() / 2)
                                             + QLatin1Char('\n') + strName.mid(strName.size() / 2)
                                             + QStringLiteral("',\nis too long. Enter a shorter path"), QMessageBox::Ok);
            continue;
        }
        if (QFile::exists(strFile)) {
            // Cancel gives up the export and Keep returns to the file dialog; any other answer
            // goes on to replace the file.
            const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, QFileInfo(strFile).fileName());
            if (eAnswer == hxdialogs::EOverwriteAnswer::Cancel)
                break;
            if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
                continue;
        }
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        if (strFile.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
            exportTo(strFile);
        else
            postLogEntry(QStringLiteral("Unable to save spectral plot data in the selected format."), 1);
        CHXUtilityFns::restoreCursor();
        break;
    }
    m_pExportBtn->setEnabled(true);
}
