// The histogram window: tool bar, histogram intake with the region step, control update, limit
// slots, full mode, region list, copy, print and export.

#include "graphs/HXSHistogramWindow.h"
#include "platform/HXSWindowKeys.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/GraphOutput.h"
#include "graphs/GraphRules.h"
#include "graphs/HXSGraphExport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSHistogramDataInfo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/plots/PlotRules.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILROIObject.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The largest finite float, held as a double. It is the open end of the spin box ranges for units
// other than 0, where the values are kept to float precision.
constexpr double kFloatMax = 3.4028234663852886e38;

// Formats a limit for the tool tips with six significant digits: 1234567 becomes 1.23457e+06.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// The cast is not checked at run time, so related data attached to a histogram shown here has to
// be a SHistogramDataInfo. The result is null without a histogram or without related data, and
// callers test for that.
SHistogramDataInfo* infoOf(CILHistogram* histogram)
{
    return histogram ? static_cast<SHistogramDataInfo*>(histogram->getRelatedData()) : nullptr;
}

/// The image the histogram of the dataset's shown image type is computed from.
CILImage* regionImage(CHXSDataset* dataset)
{
    // The dataset must not be null here; histogramWithinRegion checks it before the call. A null
    // result means that no image could be found for the shown type.
    const int type = dataset->getActiveImage();
    // Both of these types are computed from core image 17, not from a core image under their own
    // number.
    if (type == HXS_IMAGE_LUMINESCENT || type == 17)
        return dataset->getCoreImage(tag_eimagetype(17));
    if (type == 13) {
        CHXSImageDetails* overlay = dataset->getImage(tag_eimagetype(13));
        auto* image = overlay ? dynamic_cast<CHXSOverlayImage*>(overlay->getImage()) : nullptr;
        if (!image)
            return nullptr;
        // For an overlay the histogram follows the foreground image: its core image if there is
        // one, else the image held in the dataset's details for that type.
        const int f = image->getForegroundImageType();
        if (f == HXS_IMAGE_LUMINESCENT)
            return dataset->getCoreImage(tag_eimagetype(17));
        if (CILImage* core = dataset->getCoreImage(tag_eimagetype(f)))
            return core;
        CHXSImageDetails* details = dataset->getImage(tag_eimagetype(f));
        return details ? details->getImage() : nullptr;
    }
    if (type == 14)
        return dataset->getCoreImage(tag_eimagetype(18));
    return dataset->getCoreImage(tag_eimagetype(type));
}

} // namespace

namespace hxgraph {

// Replaces the contents of the histogram with those of one region, or of all regions together. A
// false result leaves the histogram as it came in, which is what "Full Image" needs, as does a
// dataset that is absent or has no region manager.
bool histogramWithinRegion(CHXSDataset* dataset, const QString& region, CILHistogram& histogram)
{
    if (region.isEmpty() || region == QLatin1String("Full Image") || !dataset || !dataset->roiManager())
        return false;
    CILImage* image = regionImage(dataset);
    if (!image) {
        logGraphMessage(QStringLiteral("The core image is not available"), 3);
        return false;
    }
    // The masking and the statistics mask below are applied to this local object, not to the image
    // object the dataset hands out.
    CILImage copy(*image);
    CROIManager* manager = dataset->roiManager();
    manager->createROIMaskedImage(region, &copy);
    // Only the pixels of the region count: the pixels set to zero outside it are left out.
    QList<CROIBase*> rois;
    // Kinetic data takes the regions of the current frame. In both cases the list is filled with
    // copies that belong to this function, which is why qDeleteAll frees them after the mask is
    // drawn.
    if (dataset->IsKineticData())
        manager->getCurrentFrameROIObjectListCopyInImageCoords(&rois);
    else
        manager->getROIObjectListCopyInImageCoords(&rois);
    // The mask has the width and height of the copied image, and all chosen regions are drawn into
    // this one mask.
    auto* mask = new CILROIObject();
    mask->initMask(1, copy.getWidth(), copy.getHeight(), 0);
    const bool all = region == QLatin1String("All ROIs");
    for (CROIBase* roi : qAsConst(rois)) {
        // For "All ROIs" the top four bits of the object type decide: 0x10000002 gives 1 and is
        // taken, 0x20000002 gives 2 and is left out. Otherwise the name has to match exactly.
        const bool chosen = all ? ((roi->getObjectType() >> 28) & 0xF) == 1 : roi->getROIName() == region;
        if (chosen && mask->getMaskData())
            CROIManager::setROIMaskImage_Core_tmpl<uint8_t>(roi, mask->getMaskData(), int(copy.getWidth()),
                                                             int(copy.getHeight()));
    }
    qDeleteAll(rois);
    // The order matters: the mask has to be in place before the statistics are refreshed, and the
    // histogram is taken last, from the masked state.
    copy.setStatsMask(mask);
    copy.RefreshImageStats();
    copy.Histogram(histogram);
    return true;
}

} // namespace hxgraph

// Qt::Window is added to the caller's flags so that the widget is a window of its own even with a
// parent. The tool bar and the chart do not exist yet; initInstance makes them.
CHXSHistogramWindow::CHXSHistogramWindow(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags | Qt::Window)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setWindowTitle(QStringLiteral("Histogram Window"));
    setMinimumSize(900, 250);
    // Its Copy and Print keys stay its own while it is active.
    CHXSOwnKeysFilter::install(this);
}

CHXSHistogramWindow::~CHXSHistogramWindow() = default;

// Builds the tool bar, connects the controls and the application's region signals, and then makes
// the chart as the central widget. Returns 0, or an error status from the tool bar or from the
// chart's own initInstance.
int CHXSHistogramWindow::createChildBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
    if (!bar)
        return HXS_OUT_OF_MEMORY;
    bar->setMovable(false);
    bar->setFloatable(false);
    setIconSize(QSize(20, 20));
    QFont font = this->font();
    // pointSize() is -1 for a font sized in pixels, and setPointSize needs a positive number. A 9
    // point font becomes 7, while -1 would give -3 and is raised to 1.
    font.setPointSize(std::max(1, font.pointSize() - 2));
    setFont(font);

    m_pFullButton = new QPushButton(tr("Full"), bar);
    m_pFullButton->setObjectName(QStringLiteral("m_pFullButton"));
    m_pFullButton->setCheckable(true);
    m_pFullButton->setWhatsThis(QStringLiteral("<b>Full:</b><br>Show the histogram using the full intensity range of the image.</br>"));
    m_pMinBinLabel = new QLabel(tr("Min Bin:"), bar);
    m_pMinBinLabel->setWhatsThis(QStringLiteral("<b>Min Bin:</b><br>Set the lowest intensity bin value for the image histogram.</br>"));
    m_pMinSpinBox = new QDoubleSpinBoxEx(bar);
    m_pMinSpinBox->setFixedWidth(65);
    m_pMaxBinLabel = new QLabel(tr("Max Bin:"), bar);
    m_pMaxBinLabel->setWhatsThis(QStringLiteral("<b>Max Bin:</b><br>Set the highest intensity bin value for the image histogram.</br>"));
    m_pMaxSpinBox = new QDoubleSpinBoxEx(bar);
    m_pMaxSpinBox->setFixedWidth(65);
    m_pNumBinsLabel = new QLabel(tr("# Bins:"), bar);
    m_pNumBinsLabel->setWhatsThis(QStringLiteral("<b># Bins:</b><br>Set the the total number of bins used to compute the image histogram.</br>"));
    m_pNumBinsSpinBox = new QSpinBox(bar);
    m_pPlotLabel = new QLabel(tr("Plot: "), bar);
    m_pPlotLabel->setWhatsThis(QStringLiteral("<b> Plot: </b>Data options for the Histogram.<br /><br>Full image - Displays the histogram of the active image.</br><br>ROI x - Displays the histogram within the selected ROI x.</br>"));
    m_pROIListCB = new QComboBox(bar);
    m_pLine1 = new QFrame(bar);
    m_pLine1->setFrameShape(QFrame::VLine);
    m_pLine1->setFrameShadow(QFrame::Sunken);
    m_pExportButton = new QToolButton(bar);
    m_pExportButton->setAutoRaise(true);
    m_pExportButton->setIcon(QIcon(QStringLiteral(":/Resource/export_enabled.xpm")));
    m_pExportButton->setToolTip(QStringLiteral("<b>Export Histogram Data: </b> Exports the Histogram Data."));
    m_pExportButton->setWhatsThis(QStringLiteral("<b>Export Histogram:</b><br>Export the current image histogram as a data file in the selected format.</br>"));
    m_pCopyButton = new QToolButton(bar);
    m_pCopyButton->setAutoRaise(true);
    m_pCopyButton->setIcon(QIcon(QStringLiteral(":/Resource/filecopy_enabled.xpm")));
    m_pCopyButton->setToolTip(QStringLiteral("<b>Copy to Clipboard: </b> Copies the current Histogram as an image to the clipboard."));
    m_pCopyButton->setWhatsThis(QStringLiteral("<b>Copy to Clipboard:</b><br>Copy the current image histogram to the system clipboard.</br>"));
    m_pPrintButton = new QToolButton(bar);
    m_pPrintButton->setAutoRaise(true);
    m_pPrintButton->setIcon(QIcon(QStringLiteral(":/Resource/fileprint_enabled.xpm")));
    m_pPrintButton->setShortcut(QKeySequence(tr("Ctrl+P")));
    m_pPrintButton->setToolTip(QStringLiteral("<b>Prints Histogram </b> Prints the current Histogram"));
    m_pPrintButton->setWhatsThis(QStringLiteral("<b>Prints Histogram:</b><br>Print the current image histogram contents.</br>"));
    // Object names equal the member names, so that the controls can be found by name. The Full
    // button got its name above.
    const struct {
        QWidget* pWidget;
        const char* pszName;
    } names[] = {{m_pMinBinLabel, "m_pMinBinLabel"},   {m_pMinSpinBox, "m_pMinSpinBox"},
                 {m_pMaxBinLabel, "m_pMaxBinLabel"},   {m_pMaxSpinBox, "m_pMaxSpinBox"},
                 {m_pNumBinsLabel, "m_pNumBinsLabel"}, {m_pNumBinsSpinBox, "m_pNumBinsSpinBox"},
                 {m_pPlotLabel, "m_pPlotLabel"},       {m_pROIListCB, "m_pROIListCB"},
                 {m_pLine1, "m_pLine1"},               {m_pExportButton, "m_pExportButton"},
                 {m_pCopyButton, "m_pCopyButton"},     {m_pPrintButton, "m_pPrintButton"}};
    for (const auto& n : names)
        n.pWidget->setObjectName(QLatin1String(n.pszName));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFullButton, m_pMinBinLabel, m_pMinSpinBox, m_pMaxBinLabel,
                                                       m_pMaxSpinBox, m_pNumBinsLabel, m_pNumBinsSpinBox}) {
        w->setFont(font);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFullButton, m_pMinBinLabel, m_pMinSpinBox, m_pMaxBinLabel,
                                                       m_pMaxSpinBox, m_pNumBinsLabel, m_pNumBinsSpinBox, m_pPlotLabel,
                                                       m_pROIListCB, m_pLine1, m_pExportButton, m_pCopyButton, m_pPrintButton})
        bar->addWidget(w);

    // The click signal is used because setChecked does not emit it, so code can change the check
    // state without running onFullMode. The valueChanged signals below are also emitted when code
    // sets a value; the slots therefore test m_bSelfUpdate.
    connect(m_pFullButton, SIGNAL(clicked(bool)), this, SLOT(onFullMode(bool)));
    connect(m_pMinSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onValueChangedMinSpinBox(double)));
    connect(m_pMaxSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onValueChangedMaxSpinBox(double)));
    connect(m_pNumBinsSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onValueChangedBinSpinBox(int)));
    connect(m_pROIListCB, SIGNAL(currentTextChanged(QString)), this, SLOT(onChangeROIListCB(QString)));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportBtn()));
    // Lets an export ask for its dialog again. Sender and receiver are the same object, so the
    // slot runs directly inside the emit.
    connect(this, SIGNAL(shootExportSignal()), this, SLOT(onClickExportBtn()));
    connect(m_pCopyButton, SIGNAL(clicked()), this, SLOT(onClickCopyBtn()));
    connect(m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrintHistogram()));
    // Without an application object the window still works, but it does not follow changes to the
    // regions.
    if (CHXSApplication* app = getApp()) {
        connect(app, SIGNAL(roiMeasurementRefresh()), this, SLOT(onROIMeasurementRefresh()));
        connect(app, SIGNAL(roiResizedSignal(QString)), this, SLOT(onROIModified(QString)));
        connect(app, SIGNAL(roiMovedSignal(QString)), this, SLOT(onROIModified(QString)));
    }

    m_pHistogramView = new CHXSAnalyseView1(this, "histview");
    m_pHistogramView->setMinimumSize(600, 150);
    setCentralWidget(m_pHistogramView);
    m_pHistogramView->show();
    setContentsMargins(5, 5, 5, 5);
    return m_pHistogramView->initInstance();
}

int CHXSHistogramWindow::initInstance()
{
    // Comes first, because the settings below are applied to the chart created in it.
    const int status = createChildBar();
    if (status != 0)
        return status;
    // The region box is still empty at this point. Starting with "Full Image" makes
    // histogramWithinRegion leave the first histogram as it is.
    m_strROIName = QStringLiteral("Full Image");
    const SWndSettings settings = CHXPreference::getSettings()->getHistogramSettings();
    // An invalid stored colour is skipped, so the chart keeps its default, a white background or a
    // red line.
    if (settings.m_oBackColor.isValid())
        m_pHistogramView->setBackColor(settings.m_oBackColor);
    if (settings.m_oLineColor.isValid())
        m_pHistogramView->setLineColor(settings.m_oLineColor);
    m_pHistogramView->setUnits(QStringLiteral(" Bins "), QStringLiteral(" "));
    setMinimumSize(900, 250);
    return 0;
}

// Stores the geometry and the two colours for the next initInstance. The settings object starts
// fresh, so without a chart its colours go back as default constructed. Position includes the
// window frame and size does not, as Qt defines x(), y(), width() and height().
int CHXSHistogramWindow::exitInstance()
{
    SWndSettings settings;
    settings.m_oGeometry = QRect(x(), y(), width(), height());
    if (m_pHistogramView) {
        settings.m_oBackColor = m_pHistogramView->getBackColor();
        settings.m_oLineColor = m_pHistogramView->getLineColor();
    }
    CHXPreference::getSettings()->setHistogramSettings(settings);
    return 0;
}

void CHXSHistogramWindow::reparentWindow()
{
    // Replaces all window flags, including the ones given to the constructor. Qt hides a visible
    // window when its flags change, so this happens before the window is handed to the workspace.
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    if (CHXSApplication* app = getApp())
        app->addWidgetToWorkSpace(this);
}

void CHXSHistogramWindow::updateWindow()
{
    // setChecked does not emit clicked, so onFullMode does not run and no histogram is requested.
    // m_bFullMode keeps its value until updateUIControls sees the text "Full" and clears it.
    if (m_pFullButton->isChecked()) {
        m_pFullButton->setText(QStringLiteral("Full"));
        m_pFullButton->setChecked(false);
        m_pFullButton->setEnabled(true);
    }
    repaint();
    refreshView();
}

QImage CHXSHistogramWindow::getPrintImage()
{
    // Without a chart the image is null, and copy and print pass that null image on.
    return m_pHistogramView ? m_pHistogramView->getPrintImage() : QImage();
}

void CHXSHistogramWindow::windowClose(bool)
{
    // Closing is handled in closeEvent (which tells the application); this notice adds nothing.
}

void CHXSHistogramWindow::refreshView()
{
    if (m_pHistogramView)
        m_pHistogramView->refreshView();
}

void CHXSHistogramWindow::isHistWndVisible(bool* bVisible)
{
    if (bVisible)
        *bVisible = isVisible();
}

void CHXSHistogramWindow::closeEvent(QCloseEvent* event)
{
    // The signal goes out before the base class handles the event. Closing a window that is
    // already hidden emits nothing.
    if (isVisible() || isMinimized())
        emit preClose();
    QMainWindow::closeEvent(event);
}

void CHXSHistogramWindow::setSignalHistgramData(CILHistogram* pHistogram)
{
    setHistogramData(pHistogram);
}

// Takes in a histogram, from the application or as the answer to a request by this window. The
// region step may replace its contents first; the counts then go to the chart, and m_bSelfUpdate
// decides whether the boxes follow the histogram or keep what the user entered.
void CHXSHistogramWindow::setHistogramData(CILHistogram* pHistogram)
{
    if (!pHistogram || !m_pHistogramView)
        return;
    // The values, the title, the limits and the refreshes below would each rebuild the chart: it
    // is rebuilt once, at the end, from the final state.
    const hxgraph::ChartRebuildHold hold(m_pHistogramView);
    // Has to come first: it can rewrite the histogram in place, and the bin count, maximum and
    // counts read below must be those of the region.
    updateHistogramWithinROI(pHistogram);
    const long n = pHistogram->MaxBins();
    std::vector<long> counts;
    try {
        // A negative bin count is treated as 0. The new elements are zero, so a histogram with
        // fewer points than bins, whose data is not read below, is drawn as zeros.
        counts.resize(size_t(std::max(0L, n)));
    } catch (const std::bad_alloc&) {
        hxgraph::logGraphMessage(QStringLiteral("Unable to allocate memory for histogram data."), 3);
        return;
    }
    if (n > 0 && pHistogram->numPoints() >= n)
        pHistogram->getData(HXS_DT_INT64, counts.data());
    // setPlotData takes both limits by non-const reference, so they need variables. The y axis
    // starts at 0 because the values are counts. With no bins the data pointer may be null, and
    // the chart then keeps its earlier values.
    double yMax = pHistogram->Max();
    double yMin = 0.0;
    if (m_pHistogramView->setPlotData(static_cast<unsigned long>(counts.size()), counts.data(), yMax, yMin)
        == HXS_OUT_OF_MEMORY) {
        hxgraph::logGraphMessage(QStringLiteral("Unable to allocate memory for histogram data."), 3);
        return;
    }
    if (SHistogramDataInfo* info = infoOf(pHistogram))
        m_pHistogramView->setDatasetName(info->strDataName);
    if (m_bSelfUpdate) {
        // A histogram this window asked for: only the limits follow; the boxes keep the values.
        m_pHistogramView->setXRange(m_pMaxSpinBox->value(), m_pMinSpinBox->value());
        // Missing display information counts as unit 0, here and in updateUIControls.
        SHistogramDataInfo* info = infoOf(pHistogram);
        setSpinBoxLimitsAfterOwnUpdate(info ? info->eDisplayUnit : 0);
        m_pHistogramView->refreshView();
        return;
    }
    // Setting the boxes emits valueChanged. With the flag up their slots return at once; otherwise
    // each box would request a new histogram while this one is still being shown.
    m_bSelfUpdate = true;
    updateUIControls(pHistogram);
    m_bSelfUpdate = false;
    m_pHistogramView->refreshView();
}

// Moves the limit that each range box sets for the other and leaves the range as entered. It runs
// while m_bSelfUpdate is set, so a value clamped by a new limit does not request another
// histogram.
void CHXSHistogramWindow::setSpinBoxLimitsAfterOwnUpdate(int unit)
{
    const double min = m_pMinSpinBox->value();
    const double max = m_pMaxSpinBox->value();
    if (unit == 0) {
        {
            const QSignalBlocker block(m_pMaxSpinBox);
            // In unit 0 the two ends stay at least 1 apart: with 10 and 200 in the boxes, the
            // maximum box starts at 11 and the minimum box ends at 199.
            m_pMaxSpinBox->setMinimum(std::trunc(min) + 1);
        }
        {
            const QSignalBlocker block(m_pMinSpinBox);
            m_pMinSpinBox->setMaximum(std::trunc(max) - 1);
        }
        m_pMaxSpinBox->setToolTip(QStringLiteral("Range : ") + number(min + 1) + QStringLiteral(" ~ +INF\nMax >= Min + 1"));
        m_pMinSpinBox->setToolTip(QStringLiteral("Range : -INF ~ ") + number(max - 1) + QStringLiteral("\nMin <= Max - 1"));
    } else {
        // Other units allow equal ends. The limits are rounded to float, the precision in which
        // updateUIControls sets the values.
        m_pMaxSpinBox->setMinimum(double(float(min)));
        m_pMinSpinBox->setMaximum(double(float(max)));
        m_pMaxSpinBox->setToolTip(QStringLiteral("Range : ") + number(min) + QStringLiteral(" ~ +INF\nMax >= Min"));
        m_pMinSpinBox->setToolTip(QStringLiteral("Range : -INF ~ ") + number(max) + QStringLiteral("\nMin <= Max"));
    }
}

// Makes the controls follow a histogram this window did not ask for through an edited box. The
// caller holds m_bSelfUpdate, so the changes made here do not come back as requests.
void CHXSHistogramWindow::updateUIControls(CILHistogram* pHistogram)
{
    // A new histogram that arrives while full mode is on ends that mode. It stays on when the
    // histogram follows a choice of another region, which onChangeROIListCB marks in
    // m_bRegionChanged.
    if (m_pFullButton->text() == QLatin1String("Revert") && m_bFullMode && m_pFullButton->isChecked()
        && !m_bRegionChanged) {
        m_pFullButton->setText(QStringLiteral("Full"));
        m_pFullButton->setChecked(false);
        m_bFullMode = false;
    }
    if (m_pFullButton->text() == QLatin1String("Full"))
        m_bFullMode = false;
    // The mark covers one histogram and is cleared even when the early return below leaves the
    // boxes unchanged.
    m_bRegionChanged = false;
    if (pHistogram->IsMaxMinSet() <= 0)
        return;
    double max = 0.0, min = 0.0;
    pHistogram->ImageMax(&max);
    pHistogram->ImageMin(&min);
    SHistogramDataInfo* info = infoOf(pHistogram);
    const int unit = info ? info->eDisplayUnit : 0;
    const QString name = info ? info->strDataName : QString();
    // Another data name or unit means that the range saved for Revert belongs to different data,
    // so the button goes back to "Full". The first histogram takes this path too.
    if (!m_bControlNameSet || unit != m_nControlUnit || name != m_strControlName) {
        m_bControlNameSet = true;
        m_nControlUnit = unit;
        m_strControlName = name;
        m_pFullButton->setText(QStringLiteral("Full"));
        m_pFullButton->setChecked(false);
        m_pFullButton->setEnabled(true);
    }
    if (unit == 0) {
        for (QDoubleSpinBoxEx* box : {m_pMinSpinBox, m_pMaxSpinBox}) {
            box->setScientificNotation(false);
            box->setFloatDomain(false);
            box->setSingleStep(1.0);
        }
        // Each range is set before its value, because the spin box clamps a value to the range in
        // force. Limits of 12.7 and 900.2 give a minimum box up to 899 showing 12 and a maximum
        // box from 13 showing 900. An image with the single value 5 ends up as 4 to 6.
        m_pMinSpinBox->setRange(-2147483647.0, std::trunc(max) - 1);
        m_pMinSpinBox->setValue(std::trunc(min));
        m_pMaxSpinBox->setRange(std::trunc(min) + 1, 2147483647.0);
        m_pMaxSpinBox->setValue(std::trunc(max));
        m_pMinSpinBox->setToolTip(QStringLiteral("Range : -INF ~ ") + number(max) + QStringLiteral("\nMin <= Max - 1"));
        m_pMaxSpinBox->setToolTip(QStringLiteral("Range : ") + number(min) + QStringLiteral(" ~ +INF\nMax >= Min + 1"));
    } else {
        const int decimals = unit == 3 ? 15 : 4;
        for (QDoubleSpinBoxEx* box : {m_pMinSpinBox, m_pMaxSpinBox}) {
            box->setScientificNotation(true);
            box->setFloatDomain(true);
            // Decimals are set before range and value because QDoubleSpinBox rounds both to the
            // number of decimals in force.
            box->setDecimals(decimals);
        }
        m_pMinSpinBox->setRange(-kFloatMax, double(float(max)));
        // One step is a tenth of the value's size, so -250 steps by 25. A value of 0 would give a
        // step of 0 and make the arrows useless, hence 0.01.
        m_pMinSpinBox->setSingleStep(min == 0.0 ? 0.01 : double(float(std::fabs(0.1 * min))));
        m_pMinSpinBox->setValue(double(float(min)));
        m_pMaxSpinBox->setRange(double(float(min)), kFloatMax);
        m_pMaxSpinBox->setSingleStep(max == 0.0 ? 0.01 : double(float(std::fabs(0.1 * max))));
        m_pMaxSpinBox->setValue(double(float(max)));
        m_pMinSpinBox->setToolTip(QStringLiteral("Range : -INF ~ ") + number(max) + QStringLiteral("\nMin <= Max"));
        m_pMaxSpinBox->setToolTip(QStringLiteral("Range : ") + number(min) + QStringLiteral(" ~ +INF\nMax >= Min"));
    }
    // A QSpinBox ends at 99 by default, so the limit is raised before the value is set. The bin
    // count is a long and is capped to fit an int.
    m_pNumBinsSpinBox->setMaximum(2147483647);
    m_pNumBinsSpinBox->setValue(int(std::min(pHistogram->MaxBins(), 2147483647L)));
    // Read back from the boxes, so the axis covers the range they show after clamping and
    // rounding.
    m_pHistogramView->setXRange(m_pMaxSpinBox->value(), m_pMinSpinBox->value());
}

// Writes the range and bin count from the boxes into the active dataset's histogram and asks the
// application to compute it. Callers set m_bSelfUpdate first if a histogram delivered during the
// call must not change the boxes.
void CHXSHistogramWindow::updateHistogramData()
{
    CHXSApplication* app = getApp();
    CHXSChildWindow* window = app ? app->getActiveChildWindow() : nullptr;
    if (window && window->getIsSequenceWindow())
        return;
    CHXSDataset* dataset = window ? window->getDataset() : nullptr;
    // Stands in when there is no dataset or it has no histogram, so the application still gets a
    // request with the values of the boxes.
    CILHistogram scratch;
    CILHistogram* histogram = dataset ? dataset->getHistogramDataPtr() : &scratch;
    if (!histogram)
        histogram = &scratch;
    histogram->setImageMax(m_pMaxSpinBox->value());
    histogram->setImageMin(m_pMinSpinBox->value());
    histogram->setMaxBins(m_pNumBinsSpinBox->value());
    // The range now comes from the boxes, so a full range mark left on the histogram is cleared.
    if (SHistogramDataInfo* info = infoOf(histogram)) {
        if (info->nFullRange != 0)
            info->nFullRange = 0;
    }
    if (!app)
        return;
    const int status = app->updateHistogram(*histogram);
    if (status != 0)
        CHXSErrorHandler::errorMessage(nullptr, static_cast<ESTATUS>(status), QString());
}

// Common path for an edit of either range end. The button is released but keeps its text, so after
// a press on Full the next press still goes back to the saved range. The flag makes
// setHistogramData keep the edited values.
void CHXSHistogramWindow::rangeBoxEdited()
{
    if (m_pFullButton->isChecked()) {
        m_pFullButton->setChecked(false);
        m_pFullButton->setEnabled(true);
    }
    m_bSelfUpdate = true;
    updateHistogramData();
    m_bSelfUpdate = false;
}

void CHXSHistogramWindow::onValueChangedMinSpinBox(double dValue)
{
    // Changes made by the window itself are ignored, and so is a minimum above the maximum. Equal
    // ends pass.
    if (m_bSelfUpdate || dValue > m_pMaxSpinBox->value())
        return;
    rangeBoxEdited();
}

void CHXSHistogramWindow::onValueChangedMaxSpinBox(double dValue)
{
    if (m_bSelfUpdate || dValue < m_pMinSpinBox->value())
        return;
    rangeBoxEdited();
}

void CHXSHistogramWindow::onValueChangedBinSpinBox(int nValue)
{
    if (m_bSelfUpdate)
        return;
    // An entry of 70000 is set back to 65535 with signals blocked, so this slot is not entered a
    // second time. The request below reads the box, not nValue, and so uses the corrected count.
    if (nValue > 65535) {
        const QSignalBlocker block(m_pNumBinsSpinBox);
        m_pNumBinsSpinBox->setValue(65535);
    }
    m_bSelfUpdate = true;
    updateHistogramData();
    m_bSelfUpdate = false;
}

void CHXSHistogramWindow::onFullMode(bool bChecked)
{
    // Without an image window that has a dataset there is nothing to show in full: the click
    // changes nothing, and the check state it toggled goes back.
    CHXSApplication* app = getApp();
    CHXSChildWindow* window = app ? app->getActiveChildWindow() : nullptr;
    CHXSDataset* dataset = window && !window->getIsSequenceWindow() ? window->getDataset() : nullptr;
    if (!dataset) {
        // The button has already toggled when clicked arrives, so the opposite state is the one
        // before the click.
        const QSignalBlocker block(m_pFullButton);
        m_pFullButton->setChecked(!bChecked);
        return;
    }
    // The button text tells which half of the switch to run: "Full" enters full mode, "Revert"
    // goes back.
    if (m_pFullButton->text() == QLatin1String("Full")) {
        m_pFullButton->setText(QStringLiteral("Revert"));
        // Saved before the request, because a histogram delivered by it sets the boxes to the full
        // range. m_bSelfUpdate is left down here so that they do follow.
        m_fSavedMin = float(m_pMinSpinBox->value());
        m_fSavedMax = float(m_pMaxSpinBox->value());
        if (CILHistogram* histogram = dataset->getHistogramDataPtr()) {
            histogram->setMaxBins(m_pNumBinsSpinBox->value());
            app->fullModeHistogram(*histogram);
        }
        // Set after the request on purpose: a histogram that arrives during it finds the flag
        // down, and updateUIControls does not turn "Revert" straight back into "Full".
        m_bFullMode = true;
        m_pFullButton->setChecked(true);
        return;
    }
    m_pFullButton->setText(QStringLiteral("Full"));
    {
        // Blocked together, so that no request goes out with one end restored and the other still
        // at the full range.
        const QSignalBlocker blockMax(m_pMaxSpinBox);
        const QSignalBlocker blockMin(m_pMinSpinBox);
        m_pMaxSpinBox->setValue(double(m_fSavedMax));
        m_pMinSpinBox->setValue(double(m_fSavedMin));
    }
    // The blocked boxes emitted nothing, so the slots are called by hand. They read both boxes and
    // send the restored range.
    onValueChangedMinSpinBox(double(m_fSavedMin));
    onValueChangedMaxSpinBox(double(m_fSavedMax));
    m_bFullMode = false;
}

// Refills the region list when the data name differs from the last one seen, then narrows the
// histogram to the current region. Sequence windows are left out.
void CHXSHistogramWindow::updateHistogramWithinROI(CILHistogram* pHistogram)
{
    SHistogramDataInfo* info = infoOf(pHistogram);
    const QString name = info ? info->strDataName : QString();
    if (!m_bRegionStepNameSet || name != m_strRegionStepName) {
        m_bRegionStepNameSet = true;
        m_strRegionStepName = name;
        const QString region = m_strROIName;
        // Refilling the list changes its current entry. Unblocked, that would run
        // onChangeROIListCB, which replaces the region and requests another histogram in the
        // middle of this one.
        const QSignalBlocker block(m_pROIListCB);
        updateROIListCB();
        m_strROIName = region;
    }
    CHXSApplication* app = getApp();
    CHXSChildWindow* window = app ? app->getActiveChildWindow() : nullptr;
    if (!window || window->getIsSequenceWindow())
        return;
    // The result is not needed: when there is no region to apply, the histogram stays as received
    // and is shown that way.
    hxgraph::histogramWithinRegion(window->getDataset(), m_strROIName, *pHistogram);
}

void CHXSHistogramWindow::updateROIListCB()
{
    CHXSApplication* app = getApp();
    CHXSChildWindow* window = app ? app->getActiveChildWindow() : nullptr;
    CHXSDataset* dataset = window && !window->getIsSequenceWindow() ? window->getDataset() : nullptr;
    // Without a dataset and its region manager the list keeps its old entries.
    if (!dataset || !dataset->roiManager())
        return;
    QStringList names;
    if (dataset->IsKineticData())
        dataset->roiManager()->getAllKineticMeasurementROINames(&names);
    else
        dataset->roiManager()->getAllMeasurementROINames(&names);
    // histogramWithinRegion compares these two entries by their exact text, so a change here has
    // to be made there and in onROIModified as well.
    names.prepend(QStringLiteral("Full Image"));
    names.append(QStringLiteral("All ROIs"));
    // Unless the caller blocks signals, clearing and refilling runs onChangeROIListCB, and the
    // region becomes the first entry, "Full Image".
    m_pROIListCB->clear();
    m_pROIListCB->addItems(names);
}

void CHXSHistogramWindow::onROIMeasurementRefresh()
{
    // A hidden window skips the refresh; a minimised one still follows.
    if (isVisible() || isMinimized())
        updateROIListCB();
}

void CHXSHistogramWindow::onChangeROIListCB(const QString& strROIName)
{
    m_strROIName = strROIName;
    // Tells updateUIControls that the next histogram comes from a change of region, so full mode
    // survives it. m_bSelfUpdate stays down, so the boxes take the limits of the new histogram.
    m_bRegionChanged = true;
    updateHistogramData();
}

void CHXSHistogramWindow::onROIModified(QString strROIName)
{
    // A moved or resized region matters when it is the one shown or when all regions are shown
    // together. With "Full Image" the counts do not depend on it.
    if (strROIName != m_strROIName && m_strROIName != QLatin1String("All ROIs"))
        return;
    const bool full = m_bFullMode;
    // Lowered during the request so that updateUIControls does not take the new histogram as the
    // end of full mode, then put back.
    m_bFullMode = false;
    updateHistogramData();
    m_bFullMode = full;
}

void CHXSHistogramWindow::onClickCopyBtn()
{
    hxgraph::copyImageToClipboard(getPrintImage());
}

void CHXSHistogramWindow::onClickPrintHistogram()
{
    hxgraph::printGraphImage(getPrintImage());
}

// Collects the header values from the controls and the counts from the chart, so the file holds
// what is on show and nothing is recomputed. A false result makes runGraphExport report the
// failure.
bool CHXSHistogramWindow::writeMeasurementsToFileFunction(QString separator, QString fileName)
{
    if (!m_pHistogramView)
        return false;
    hxgraph::HistogramExport data;
    data.datasetName = m_pHistogramView->getDatasetName();
    data.full = m_pFullButton->isChecked();
    data.minBin = m_pMinSpinBox->value();
    data.maxBin = m_pMaxSpinBox->value();
    data.binCount = m_pNumBinsSpinBox->value();
    data.region = m_pROIListCB->currentText();
    m_pHistogramView->getUnits(data.xUnit, data.yUnit);
    try {
        data.counts.resize(size_t(std::max(0, data.binCount)));
    } catch (const std::bad_alloc&) {
        // The file still gets its header, followed by the reason the bin lines are missing.
        const QString strMessage = QStringLiteral("Not enough memory to get the data for writing...");
        hxgraph::logGraphMessage(strMessage, 3);
        data.counts.clear();
        hxplot::saveExport(fileName, hxgraph::histogramExportText(data, separator) + strMessage.toUtf8(), false);
        return false;
    }
    // getGraphData returns how many values it copied, and the list is cut to that: with 256 in the
    // bin box and 200 values in the chart, 200 counts are written.
    data.counts.resize(m_pHistogramView->getGraphData(data.counts.data(), static_cast<unsigned long>(data.counts.size())));
    return hxplot::saveExport(fileName, hxgraph::histogramExportText(data, separator), false);
}

void CHXSHistogramWindow::onClickExportBtn()
{
    // The two options left at their default of false belong to the line-profile export: no extra
    // test of an existing file, and a failed write shows an error box with the standard button.
    hxgraph::GraphExportRequest request;
    request.window = this;
    request.button = m_pExportButton;
    request.caption = QStringLiteral("Export Histogram Data As..");
    request.filters = QStringLiteral("Histogram File (*.csv);;Text (*.txt)");
    request.writer = [this](const QString& separator, const QString& path) {
        return writeMeasurementsToFileFunction(separator, path);
    };
    // Emitting the signal enters this slot again with a fresh request, while the first
    // runGraphExport is still on the stack.
    request.reopen = [this]() { emit shootExportSignal(); };
    hxgraph::runGraphExport(request);
}
