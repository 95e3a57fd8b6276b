#include "application/HXSMainWindow.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/WindowSystemClosesRefused.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

CHXSMainWindow::CHXSMainWindow(QWidget* pParent, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
    setObjectName(QStringLiteral("Main ToolBar Frame"));
    setWindowTitle(CHXUtilityFns::getAppName());
}

CHXSMainWindow::~CHXSMainWindow() = default;

void CHXSMainWindow::placeAtTop()
{
    const QRect oArea = QGuiApplication::primaryScreen()->availableGeometry();
    int nHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    int nToolBarHeight = 0;
    for (QToolBar* pToolBar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        nToolBarHeight = qMax(nToolBarHeight, pToolBar->sizeHint().height());
    nHeight += nToolBarHeight;
    setFixedHeight(nHeight);
    setGeometry(oArea.left(), oArea.top(), oArea.width(), nHeight);
}

void CHXSMainWindow::closeEvent(QCloseEvent* pEvent)
{
    // The close asks about unsaved data and closes the data windows, serving events meanwhile: the
    // window system's requests to close this window again then are refused, so that the main
    // window stays on the screen until its close is taken, and stays when it is refused.
    const hxtoolkit::WindowSystemClosesRefused oAgain(this);
    CHXSApplication* pApp = getApp();
    pEvent->setAccepted(pApp ? pApp->requestClose() : true);
}
