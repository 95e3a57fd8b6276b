// The kinetic plot window: tool bar, profile intake with the infusion shading, the shown frame and
// edit span markers, frame picking, copy and print.

#include "graphs/HXSKineticPlotWindow.h"
#include "platform/HXSWindowKeys.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/GraphOutput.h"
#include "graphs/GraphRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpacerItem>
#include <QToolBar>
#include <QToolButton>
#include <QVector>

namespace {

/// The active data window when it is an image window with a kinetic dataset, else null.
CHXSImageWindow* activeKineticWindow()
{
    CHXSApplication* app = getApp();
    CHXSChildWindow* child = app ? app->getActiveChildWindow() : nullptr;
    // The tests run left to right, so IsKineticData() is reached only with a dataset in hand, and
    // a sequence window is refused before its dataset is looked at. The cast below still yields
    // null when the active window is of another type, so callers have one null check to make.
    if (!child || child->getIsSequenceWindow() || !child->getDataset() || !child->getDataset()->IsKineticData())
        return nullptr;
    return qobject_cast<CHXSImageWindow*>(child);
}

/// Blocks user input and closing for the life of the object, as long loads do.
struct InteractionBlock {
    InteractionBlock()
    {
        CHXProcess::disableUserInteraction(true);
        CHXUtilityFns::setCanClose(false);
    }
    // Undoes the two switches in reverse order. Because this happens in the destructor, input and
    // closing come back however the guarded scope is left.
    ~InteractionBlock()
    {
        CHXUtilityFns::setCanClose(true);
        CHXProcess::disableUserInteraction(false);
    }
};

} // namespace

// Only sets up the bare frame. The plot and the buttons stay null until initInstance() runs, which
// is why the other methods test their pointers. Qt::Window is added to the flags so that the
// window stays a top-level one even with a parent.
CHXSKineticPlotWindow::CHXSKineticPlotWindow(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags | Qt::Window)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setWindowTitle(QStringLiteral("Kinetic Plot Window"));
    setMinimumSize(500, 200);
    // Its Copy and Print keys stay its own while it is active.
    CHXSOwnKeysFilter::install(this);
}

CHXSKineticPlotWindow::~CHXSKineticPlotWindow() = default;

// Returns 0 on success or the non-zero status of createChildBar(), in which case nothing is
// connected to the application. The slot drops the signal's dataset argument, as Qt permits, and
// works from the active window instead.
int CHXSKineticPlotWindow::initInstance()
{
    const int status = createChildBar();
    if (status != 0)
        return status;
    if (CHXSApplication* app = getApp())
        connect(app, SIGNAL(datasetRemoved(CHXSDataset*)), this, SLOT(deleteKineticData()));
    return 0;
}

int CHXSKineticPlotWindow::exitInstance()
{
    return 0;
}

// Builds the tool bar first and the plot second. The widgets have Qt parents, which delete them,
// so the member pointers are plain references and need no cleanup here.
int CHXSKineticPlotWindow::createChildBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
    if (!bar)
        return HXS_OUT_OF_MEMORY;
    bar->setMovable(false);
    bar->setFloatable(false);

    auto* container = new QWidget(bar);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(2);
    container->setSizePolicy(policy);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(3);
    // The expanding spacer takes up the spare width of the container and so pushes the separator
    // and the buttons to the right end of the bar.
    layout->addItem(new QSpacerItem(40, 25, QSizePolicy::Expanding, QSizePolicy::Fixed));

    m_pLine1 = new QFrame(container);
    m_pLine1->setObjectName(QStringLiteral("m_pLine1"));
    m_pLine1->setFrameShape(QFrame::VLine);
    m_pLine1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_pLine1);

    m_pRefreshButton = new QToolButton(container);
    m_pRefreshButton->setObjectName(QStringLiteral("m_pRefreshButton"));
    m_pRefreshButton->setIcon(QIcon(QStringLiteral(":/Resource/refresh.xpm")));
    m_pRefreshButton->setAutoRaise(true);
    m_pRefreshButton->setIconSize(QSize(21, 21));
    m_pRefreshButton->setToolTip(QStringLiteral(
        "<b>Update Kinetic Profile Data: </b>Update kinetic (Maximum Count vs Time) profile data. \n<b>'Press and "
        "Hold'</b> button to display additional options."));
    // Pressing and holding the button opens the menu; a click refreshes.
    auto* menu = new QMenu(m_pRefreshButton);
    // These two captions double as keys: onSelectRefreshPopup() compares the action's text with
    // them. Changing or translating one here without the other leaves the menu entry without
    // effect.
    menu->addAction(QStringLiteral("Update Profile"));
    menu->addAction(QStringLiteral("Regenerate Profile"));
    m_pRefreshButton->setMenu(menu);
    m_pRefreshButton->setPopupMode(QToolButton::DelayedPopup);
    layout->addWidget(m_pRefreshButton);

    m_pCopyButton = new QToolButton(container);
    m_pCopyButton->setObjectName(QStringLiteral("m_pCopyButton"));
    m_pCopyButton->setIcon(QIcon(QStringLiteral(":/Resource/filecopy_enabled.xpm")));
    m_pCopyButton->setAutoRaise(true);
    m_pCopyButton->setShortcut(QKeySequence(tr("Ctrl+C")));
    m_pCopyButton->setIconSize(QSize(21, 21));
    m_pCopyButton->setToolTip(
        QStringLiteral("<b>Copy to Clipboard: </b> Copies the current Kinetic Profile as an image to the clipboard."));
    layout->addWidget(m_pCopyButton);

    m_pPrintButton = new QToolButton(container);
    m_pPrintButton->setObjectName(QStringLiteral("m_pPrintButton"));
    m_pPrintButton->setIcon(QIcon(QStringLiteral(":/Resource/fileprint_enabled.xpm")));
    m_pPrintButton->setAutoRaise(true);
    m_pPrintButton->setIconSize(QSize(21, 21));
    m_pPrintButton->setShortcut(QKeySequence(tr("Ctrl+P")));
    m_pPrintButton->setToolTip(QStringLiteral("<b>Prints Kinetic Profile </b> Prints the current Kinetic Profile"));
    layout->addWidget(m_pPrintButton);
    bar->addWidget(container);

    connect(m_pRefreshButton, SIGNAL(clicked()), this, SLOT(refreshKineticData()));
    connect(menu, SIGNAL(triggered(QAction*)), this, SLOT(onSelectRefreshPopup(QAction*)));
    connect(m_pCopyButton, SIGNAL(clicked()), this, SLOT(onClickCopyBtn()));
    connect(m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrintKineticPlot()));
    connect(this, SIGNAL(shootExportSignal()), this, SLOT(onClickExportBtn()));

    m_pPlot = new CHXSXYPlot(this, "kineticview");
    m_pPlot->setTitle(QStringLiteral("Maximum Vs Time"));
    m_pPlot->setXAxisLabel(QStringLiteral("Time (secs)"));
    m_pPlot->setYAxisLabel(QStringLiteral("Maximum (counts)"));
    m_pPlot->showLegend(false);
    m_pPlot->setYAxisFloor(true);
    m_pPlot->setWhatsThis(
        QStringLiteral("<b>Kinetic Plot:</b> A plot for the kinetic profile with maximum count Vs time"));
    m_pPlot->setMinimumSize(600, 150);
    // Replaces the smaller minimum width of 500 set in the constructor, so that the window cannot
    // become narrower than the 600 pixels the plot asks for.
    setMinimumSize(600, 200);
    setCentralWidget(m_pPlot);
    m_pPlot->show();
    // A position picked on the plot comes back as an x value in the plot's own unit, seconds, and
    // onTimePositionChanged() turns it into a frame.
    connect(m_pPlot, SIGNAL(actualPlotXValueChanged(double)), this, SLOT(onTimePositionChanged(double)));
    setContentsMargins(5, 5, 5, 5);

    // The first updateKineticData() that finds a kinetic window will therefore ask for a
    // regenerated profile. The null click number says that no acquisition is on the plot yet.
    m_bRegenerate = true;
    m_strShownClickNumber = QString();
    return 0;
}

QPixmap CHXSKineticPlotWindow::getPrintImage()
{
    // A width and height of -1 make grab() take the whole widget. Without a plot the result is a
    // null pixmap, which copy and print pass on as a null image.
    return m_pPlot ? m_pPlot->grab(QRect(0, 0, -1, -1)) : QPixmap();
}

void CHXSKineticPlotWindow::windowClose(bool)
{
    // Closing is handled in closeEvent (which tells the application); this notice adds nothing.
}

void CHXSKineticPlotWindow::onClickExportBtn()
{
    // The kinetic window has no export button: its plot leaves through copy and print only.
}

void CHXSKineticPlotWindow::setDisableToolbarControls(bool bDisable)
{
    for (QToolButton* button : {m_pRefreshButton, m_pCopyButton, m_pPrintButton}) {
        if (button)
            button->setEnabled(!bDisable);
    }
}

void CHXSKineticPlotWindow::isKineticPlotWndVisible(bool* bVisible)
{
    if (bVisible)
        *bVisible = isVisible();
}

void CHXSKineticPlotWindow::onClickCopyBtn()
{
    hxgraph::copyImageToClipboard(getPrintImage().toImage());
}

void CHXSKineticPlotWindow::onClickPrintKineticPlot()
{
    hxgraph::printGraphImage(getPrintImage().toImage());
}

void CHXSKineticPlotWindow::closeEvent(QCloseEvent* event)
{
    // A close event that reaches a window already hidden sends no notice, so preClose() is emitted
    // only when there was something on the screen or in minimized state to close.
    if (isVisible() || isMinimized())
        emit preClose();
    event->accept();
}

// Pulls the profile from the active image window and redraws the plot; without an active kinetic
// window the plot stays as it is. The steps are: clear the plot if the acquisition changed, fetch
// the vectors, set the infusion shading, then add the line. It can be called repeatedly while a
// profile grows, since the same click number keeps the plot and adds the line again under the same
// name.
void CHXSKineticPlotWindow::updateKineticData()
{
    CHXSImageWindow* window = activeKineticWindow();
    if (!window)
        return;
    CHXSDataset* dataset = window->getDataset();
    const QString clickNumber = dataset->getClickNumber();
    // Only a change of acquisition clears the plot. The comparison ignores case, so "ab12" and
    // "AB12" count as the same one.
    if (m_pPlot && clickNumber.compare(m_strShownClickNumber, Qt::CaseInsensitive) != 0)
        m_pPlot->clear();
    m_strShownClickNumber = clickNumber;

    QVector<float> maxima;
    QVector<float> times;
    const bool cosmic = dataset->getToolInfo()->getCorrection()->bCosmic;
    window->getKineticPlotData(&maxima, &times, m_bRegenerate, cosmic);
    // The request to regenerate is used up by one call, so later updates take the profile as it
    // stands and do not start it over.
    m_bRegenerate = false;
    if (!m_pPlot)
        return;

    CPLClickInfo* record = dataset->getClickInfo();
    double start = 0.0, end = 0.0, total = 0.0;
    // Whether each read succeeded is kept beside its value, because 0.0 is a possible time and
    // could not be told from a missing entry.
    const bool startRead = record->getValue(QStringLiteral("Infusion Info"), QStringLiteral("Start Time"), &start)
                           == HXS_NO_PROBLEM;
    const bool endRead =
        record->getValue(QStringLiteral("Infusion Info"), QStringLiteral("End Time"), &end) == HXS_NO_PROBLEM;
    const bool totalRead = record->getValue(QStringLiteral("Kinetic Info"), QStringLiteral("Total Acquired Time"),
                                            &total)
                           == HXS_NO_PROBLEM;
    const bool usable = !maxima.isEmpty() && maxima.size() == times.size();
    const hxgraph::InfusionShading shading =
        hxgraph::infusionShading(startRead, start, endRead, end, totalRead, total, usable);
    // Extent and visibility are handled apart: the rectangle is moved only when the rule supplies
    // an extent, but its visibility is set on each update. Shading left from an earlier
    // acquisition thus disappears when the present one has none.
    if (shading.setExtent) {
        QColor colour(200, 200, 255);
        colour.setAlpha(127);
        m_pPlot->setShadedRectangleParams(shading.from, shading.to, colour);
    }
    m_pPlot->setVisibleShadedRectangle(shading.visible);

    if (!maxima.isEmpty() && !times.isEmpty()) {
        m_pPlot->showLegend(true);
        // The two vectors come from one map, so they have the same length; the shorter bounds the
        // line all the same.
        const int count = std::min(maxima.size(), times.size());
        // Times are the x values and maxima the y values. The line's name must remain the click
        // number, because onTimePositionChanged() finds the dataset through it.
        m_pPlot->addDataLine(clickNumber, times.constData(), maxima.constData(), count);
        DISPLAY_SETTINGS settings;
        settings.m_oLineColor = QColor(Qt::blue);
        // The settings are addressed by line name, so they follow the call that adds the line.
        m_pPlot->setDisplaySettings(clickNumber, settings);
    }
    m_pPlot->update();
}

// Forces a regenerated profile, with the tool bar, user input and closing blocked meanwhile. The
// inner scope ends the block before the buttons are enabled again.
void CHXSKineticPlotWindow::refreshKineticData()
{
    m_bRegenerate = true;
    setDisableToolbarControls(true);
    {
        InteractionBlock block;
        updateKineticData();
    }
    setDisableToolbarControls(false);
    // updateKineticData() returns before using the flag when no kinetic window is active. Clearing
    // it here keeps the request from surviving until some later, ordinary update.
    m_bRegenerate = false;
}

// Both entries end in refreshKineticData(). "Regenerate Profile" first stops the calculation and
// discards the stored profile and the plot; it does nothing when the active window is missing or
// is a sequence window.
void CHXSKineticPlotWindow::onSelectRefreshPopup(QAction* pAction)
{
    if (!pAction)
        return;
    const QString text = pAction->text();
    if (text == QLatin1String("Update Profile")) {
        refreshKineticData();
    } else if (text == QLatin1String("Regenerate Profile")) {
        CHXSApplication* app = getApp();
        CHXSChildWindow* child = app ? app->getActiveChildWindow() : nullptr;
        if (!child || child->getIsSequenceWindow())
            return;
        // The calculation is closed before the data is cleared, so that it does not go on working
        // on a profile that is being thrown away.
        if (auto* window = qobject_cast<CHXSImageWindow*>(child))
            window->closeKineticProfileCalcThread(true);
        deleteKineticData();
        refreshKineticData();
    }
}

void CHXSKineticPlotWindow::deleteKineticData()
{
    CHXSApplication* app = getApp();
    CHXSChildWindow* child = app ? app->getActiveChildWindow() : nullptr;
    if (!child || child->getIsSequenceWindow())
        return;
    if (CHXSDataset* dataset = child->getDataset()) {
        // An active dataset that is not kinetic leaves the plot untouched. An active window with
        // no dataset at all skips this block, and the plot is still cleared below.
        if (!dataset->IsKineticData())
            return;
        if (auto* window = qobject_cast<CHXSImageWindow*>(child))
            window->clearKineticPlotData();
    }
    if (m_pPlot) {
        m_pPlot->clear();
        m_pPlot->update();
    }
    m_strShownClickNumber = QString();
}

// Moves the reference line and the span markers to match the image window; the profile itself is
// not reloaded. A hidden window skips the work.
void CHXSKineticPlotWindow::refreshView()
{
    if (!isVisible())
        return;
    CHXSImageWindow* window = activeKineticWindow();
    if (!window || !m_pPlot)
        return;
    CHXSDataset* dataset = window->getDataset();
    float lower = 0.0f, upper = 0.0f;
    const bool span = window->getKineticPlotReferencePoints(&lower, &upper);
    int savedStart = 0;
    if (dataset->getClickInfo()->getValue(QStringLiteral("Kinetic Info"), QStringLiteral("Saved Start Frame"),
                                          &savedStart)
        != HXS_NO_PROBLEM)
        savedStart = 0;
    // The failed read above falls back to 0, meaning no offset from frames dropped at the start of
    // the saved data.
    const SKineticDataInfo info = dataset->getKineticDataInfo();
    const double period = dataset->getKineticFrequency();
    // Despite its name, getKineticFrequency() is used as the time per frame in milliseconds;
    // dividing by 1000 gives the seconds of the x axis. With a saved start of 10, a span beginning
    // at 5, current frame 3 and a period of 500, the line stands at 18 * 500 / 1000 = 9 seconds.
    m_pPlot->setReferenceLinePosX(double(savedStart + info.iSpanFirst + dataset->currentKineticFrame()) * period
                                  / 1000.0);
    if (span) {
        m_pPlot->addMarkerX(QStringLiteral("Start"), lower, QColor(Qt::darkGreen));
        m_pPlot->addMarkerX(QStringLiteral("End"), upper, QColor(Qt::blue));
    } else {
        // Markers are known by name, so these names must match the ones added above. Removing them
        // keeps an earlier span from staying on the plot.
        m_pPlot->removeMarkerX(QStringLiteral("Start"));
        m_pPlot->removeMarkerX(QStringLiteral("End"));
    }
    m_pPlot->update();
}

// Works from the acquisition drawn on the plot, not from the active window: the first line's name
// is a click number that leads to the dataset and then to its image window. An empty plot or an
// acquisition without an image window ignores the pick.
void CHXSKineticPlotWindow::onTimePositionChanged(double dNormTime)
{
    if (!m_pPlot)
        return;
    const QStringList names = m_pPlot->getNamesOfPlots();
    if (names.isEmpty())
        return;
    CHXSDataset* dataset = CHXSDataset::getDataset(names.first());
    CHXSImageWindow* window = dataset ? CHXSImageWindow::getImageWindow(dataset) : nullptr;
    // The null window test must come first: window is null whenever dataset is, so the calls on
    // dataset behind it are never made through a null pointer. Frames are not switched while a
    // measurement or a profile calculation is running.
    if (!window || !dataset->IsKineticData() || dataset->isKineticMeasurementInProcess()
        || window->isKineticProfileCalculationInProcess())
        return;
    // A period that is not a positive number selects nothing.
    if (!(dataset->getKineticFrequency() > 0))
        return;
    int savedStart = 0;
    const bool hasSavedStart = dataset->getClickInfo()->getValue(QStringLiteral("Kinetic Info"),
                                                                 QStringLiteral("Saved Start Frame"), &savedStart)
                               == HXS_NO_PROBLEM;
    // The saved start frame is passed with a flag telling whether it was read, so the rule can
    // tell a stored 0 from a missing entry.
    const int frame = hxgraph::kineticFrameForTime(dNormTime, dataset->getKineticFrequency(), hasSavedStart,
                                                   savedStart, dataset->isKineticOverlayDataset());
    window->onChangeCurrentFrameNumber(frame);
}
