// The colour rendering window: its tool area, its view and the deferred refresh of the colour
// bar and the picture after it is shown, resized, entered or left.

#include "CHXSColorRenderingWindow.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSQImageView.h"
#include "hximage/CILImage.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// The small button pictures: a page for copy, an arrow for export, a printer for print.
QIcon buttonIcon(int nKind)
{
    QPixmap oPixmap(20, 20);
    // A new QPixmap has undefined contents, so it must be filled before drawing. Transparent lets
    // the button's own background show, also when the raised look appears under the mouse.
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setPen(QPen(Qt::black, 1.5));
    if (nKind == 0) {
        oPainter.drawRect(3, 2, 10, 12);
        oPainter.drawRect(7, 6, 10, 12);
    } else if (nKind == 1) {
        oPainter.drawRect(2, 8, 12, 10);
        oPainter.drawLine(10, 2, 18, 2);
        oPainter.drawLine(18, 2, 18, 10);
        oPainter.drawLine(18, 2, 9, 11);
    } else {
        oPainter.drawRect(2, 8, 16, 8);
        oPainter.drawRect(5, 2, 10, 6);
        oPainter.drawRect(5, 13, 10, 6);
    }
    return QIcon(oPixmap);
}

// nKind goes straight to buttonIcon(): 0 is copy, 1 is export and every other value draws the
// printer. The object name is set so that the button can be found by name.
QToolButton* makeButton(QWidget* pParent, const char* pszName, int nKind, const QString& strTip, const QString& strWhatsThis)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setIcon(buttonIcon(nKind));
    pButton->setIconSize(QSize(26, 26));
    pButton->setFixedSize(26, 26);
    pButton->setAutoRaise(true);
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhatsThis);
    return pButton;
}

QFrame* verticalLine(QWidget* pParent)
{
    auto* pLine = new QFrame(pParent);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

} // namespace

// The order matters. createUI() makes the sliders, boxes and labels that init() reads and fills,
// and m_pSeqWnd must be set before init(), which collects filters and images through it. The
// sensor list is filled before its signals are connected, so filling it cannot start a rendering
// while m_pView does not exist yet.
CHXSColorRenderingWindow::CHXSColorRenderingWindow(CHXSSequenceWindow* pSequenceWindow)
    : QWidget(nullptr)
{
    setParent(pSequenceWindow);
    createUI();
    m_pSeqWnd = pSequenceWindow;
    m_strCaption = QStringLiteral("Colorize View");
    connect(m_pCopyButton, SIGNAL(clicked()), this, SLOT(onClickCopy()));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExport()));
    connect(m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrint()));
    // activated() also comes when the user picks the current sensor again, which puts the colour
    // range back to full; currentIndexChanged() also comes when code changes the index. A user's
    // change to another sensor raises both, so the slot runs twice and has to give the same result
    // when repeated.
    connect(m_pColorSensorCombo, SIGNAL(activated(const QString&)), this, SLOT(setColorSensorType(const QString&)));
    connect(m_pColorSensorCombo, SIGNAL(currentIndexChanged(const QString&)), this,
            SLOT(setColorSensorType(const QString&)));
    connect(m_pRealColorCheck, SIGNAL(stateChanged(int)), this, SLOT(onClickRealColor(int)));
    connect(m_pLogScaleCheck, SIGNAL(stateChanged(int)), this, SLOT(onClickLogScale(int)));
    init();
    // init() has already rendered once if the sensor table could be read. This later pass draws
    // the colour bar again once the event loop runs.
    scheduleRefresh();
}

// The composite and the scaled images are plain pointers owned by this window and have no Qt
// parent, so they must be freed here. The view is a child widget; deleting it early is allowed,
// since a deleted child removes itself from its parent.
CHXSColorRenderingWindow::~CHXSColorRenderingWindow()
{
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pView;
    m_pView = nullptr;
    releaseImages();
    m_sColorSensor.release();
}

// Image i belongs to wavelength i, so both lists are emptied together; clearing only one would
// pair images with the wrong filters. getScaledLuminImage() calls this before each rebuild, and
// qDeleteAll() leaves dangling pointers in the list until clear().
void CHXSColorRenderingWindow::releaseImages()
{
    qDeleteAll(m_lstScaledImages);
    m_lstScaledImages.clear();
    m_lstWavelengths.clear();
}

void CHXSColorRenderingWindow::createUI()
{
    // The tool area is a child of this window but is not in the layout that init() builds, which
    // holds only the view. getToolBar() hands it out to be placed elsewhere.
    m_pToolArea = new QWidget(this);
    auto* pLayout = new QHBoxLayout(m_pToolArea);
    pLayout->setObjectName(QStringLiteral("m_pToolAreaLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);

    m_pColormapLabel = new QLabel(QStringLiteral("Colormap:"), m_pToolArea);
    m_pColormapLabel->setFixedWidth(70);
    pLayout->addWidget(m_pColormapLabel);
    m_pColorSensorCombo = new QComboBox(m_pToolArea);
    m_pColorSensorCombo->addItems(CHXDatabase::getColorSensorList());
    m_pColorSensorCombo->setToolTip(QStringLiteral("Choose Colormap"));
    m_pColorSensorCombo->setWhatsThis(QStringLiteral(
        "<b>Colormap</b>: <p><b>VIS</b> Regular camera setup that mainly renders color in the visible range. It is "
        "similar to the color response of a commercial digital camera.</p> <p><b>NIR</b> fluorophores appear dark red "
        "to invisible using the VIS camera setup. NIR A special camera setup that extends the color response into the "
        "near infrared range. Near infrared fluorophores appear red to purple using the NIR camera setup.</p>"));
    m_pColorSensorCombo->setFixedWidth(60);
    pLayout->addWidget(m_pColorSensorCombo);

    m_pColorRangeLabel = new QLabel(QStringLiteral("  Color Range:"), m_pToolArea);
    pLayout->addWidget(m_pColorRangeLabel);
    auto* pColorBox = new QVBoxLayout();
    pColorBox->setContentsMargins(0, 0, 0, 0);
    pColorBox->setSpacing(0);
    m_pColorBarFrame = new QFrame(m_pToolArea);
    m_pColorBarFrame->setFrameShape(QFrame::NoFrame);
    m_pColorBarFrame->setMaximumSize(120, 8);
    m_pColorBarFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_pColorBarFrame->setAcceptDrops(false);
    auto* pFrameBox = new QVBoxLayout(m_pColorBarFrame);
    pFrameBox->setContentsMargins(0, 0, 0, 0);
    pFrameBox->setSpacing(0);
    m_pColorBarLabel = new QLabel(m_pColorBarFrame);
    pFrameBox->addWidget(m_pColorBarLabel, 1);
    // The palette view is placed by fixed geometry, outside the frame's layout, and draws the bar.
    // displayColorPalette() then copies its picture into m_pColorBarLabel, which shares the same
    // frame.
    m_pPaletteView = new CHXSPalettePixmapView(m_pColorBarFrame);
    m_pPaletteView->setGeometry(0, 0, 120, 8);
    m_pPaletteView->setVisible(true);
    // A child created later lies above its older siblings, so without this the palette view would
    // cover the label that shows the copied bar.
    m_pColorBarLabel->raise();
    pColorBox->addWidget(m_pColorBarFrame);
    m_pColorRangeSlider = new QSpanSlider(Qt::Horizontal, m_pToolArea);
    m_pColorRangeSlider->setTickPosition(QSlider::TicksAbove);
    m_pColorRangeSlider->setMaximumSize(120, 15);
    m_pColorRangeSlider->setWhatsThis(QStringLiteral(
        "<b>Choose Color Range:</b> Choose the color range within the selected colormap to render color"));
    m_pColorRangeSlider->setToolTip(QStringLiteral("Choose Color Range"));
    pColorBox->addWidget(m_pColorRangeSlider);
    pLayout->addLayout(pColorBox);

    m_pFilterRangeLabel = new QLabel(QStringLiteral("  Filter Range:"), m_pToolArea);
    pLayout->addWidget(m_pFilterRangeLabel);
    auto* pFilterBox = new QVBoxLayout();
    pFilterBox->setContentsMargins(0, 0, 0, 0);
    pFilterBox->setSpacing(0);
    auto* pLimits = new QHBoxLayout();
    pLimits->setContentsMargins(0, 0, 0, 0);
    pLimits->setSpacing(0);
    QFont oSmall = font();
    oSmall.setPointSize(9);
    // Both "500" texts are placeholders; updateQuickRenderSettings(), called from init(), replaces
    // them with the lowest and highest filter wavelength of the sequence.
    m_pLowerLimitLabel = new QLabel(QStringLiteral("500"), m_pToolArea);
    m_pLowerLimitLabel->setFont(oSmall);
    m_pLowerLimitLabel->setToolTip(QStringLiteral("Lower limit of the color range to render color"));
    pLimits->addWidget(m_pLowerLimitLabel);
    pLimits->addItem(new QSpacerItem(5, 2, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    m_pUpperLimitLabel = new QLabel(QStringLiteral("500"), m_pToolArea);
    m_pUpperLimitLabel->setFont(oSmall);
    m_pUpperLimitLabel->setToolTip(QStringLiteral("Upper limit of the color range to render color"));
    pLimits->addWidget(m_pUpperLimitLabel);
    pFilterBox->addLayout(pLimits);
    m_pFilterRangeSlider = new QSpanSlider(Qt::Horizontal, m_pToolArea);
    m_pFilterRangeSlider->setBaseSize(120, 15);
    m_pFilterRangeSlider->setTickPosition(QSlider::TicksAbove);
    m_pFilterRangeSlider->setSingleStep(20);
    m_pFilterRangeSlider->setPageStep(20);
    m_pFilterRangeSlider->setWhatsThis(QStringLiteral("<b>Choose Filter Range:</b> Choose the filter range to render color"));
    m_pFilterRangeSlider->setToolTip(QStringLiteral("Choose Filter Range"));
    pFilterBox->addWidget(m_pFilterRangeSlider);
    pLayout->addLayout(pFilterBox);

    pLayout->addItem(new QSpacerItem(5, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pLayout->addWidget(verticalLine(m_pToolArea));
    m_pLogScaleCheck = new QCheckBox(QStringLiteral("Log Scale"), m_pToolArea);
    m_pLogScaleCheck->setToolTip(QStringLiteral(
        "<b>Use Log Scale Color:</b>If this option is chosen, the dynamic range of the brightness in the image is "
        "compressed using a log scale. This improves the visibility of dark areas in the image."));
    m_pLogScaleCheck->setWhatsThis(QStringLiteral("Use Log Scale Color"));
    m_pLogScaleCheck->setFixedWidth(90);
    pLayout->addWidget(m_pLogScaleCheck);
    m_pRealColorCheck = new QCheckBox(QStringLiteral("Real Color"), m_pToolArea);
    m_pRealColorCheck->setToolTip(QStringLiteral(
        "<b>Read Color Mapping:</b><p>If this option is chosen, the colors are rendered using the wavelengths that "
        "directly correspond to the camera setup. For example, GFP appears green using real color rendering.</p><p>If "
        "this option is not chosen, the original wavelength range of the image is modified to include the entire "
        "visible wavelength range of the camera setup. This helps improve the color contrast.</p>"));
    m_pRealColorCheck->setWhatsThis(QStringLiteral("Real Color Mapping"));
    m_pRealColorCheck->setFixedWidth(80);
    pLayout->addWidget(m_pRealColorCheck);
    // The expanding spacer takes the spare width and so pushes the line and the three buttons to
    // the right end.
    m_pSpacer = new QSpacerItem(5, 2, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    pLayout->addItem(m_pSpacer);
    m_pLine1 = verticalLine(m_pToolArea);
    m_pLine1->setObjectName(QStringLiteral("m_pLine1"));
    pLayout->addWidget(m_pLine1);
    m_pCopyButton = makeButton(m_pToolArea, "m_pCopyButton", 0,
                               QStringLiteral("<b>Copy Image: </b> Copy the current image view."),
                               QStringLiteral("<b>Copy Image:</b><br>Copy the current colorize view contents to the "
                                              "system clipboard.</br>"));
    pLayout->addWidget(m_pCopyButton);
    m_pExportButton = makeButton(m_pToolArea, "m_pExportButton", 1,
                                 QStringLiteral("<b>Export Graphics: </b> Exports the current view as an image."),
                                 QStringLiteral("<b>Export Graphics:</b><br>Export the current colirize view contents "
                                                "as an image file in the selected format.</br>"));
    pLayout->addWidget(m_pExportButton);
    m_pPrintButton = makeButton(m_pToolArea, "m_pPrintButton", 2,
                                QStringLiteral("<b>Print Image: </b> Print the current image view."),
                                QStringLiteral("<b>Print Image:</b><br>Print the current colorize view contents.</br>"));
    pLayout->addWidget(m_pPrintButton);

    QFont oFont = font();
    // One point smaller than the window's font, for example 9 becomes 8. pointSize() is -1 for a
    // font sized in pixels, which would give -2; the lower bound turns that into 1, as
    // setPointSize() needs a value above zero.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 1));
    // Setting the font on this window also passes it to children without a size of their own; the
    // two limit labels keep their 9 points.
    for (QWidget* pWidget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_pColormapLabel),
                             static_cast<QWidget*>(m_pColorSensorCombo), static_cast<QWidget*>(m_pLogScaleCheck),
                             static_cast<QWidget*>(m_pRealColorCheck)})
        pWidget->setFont(oFont);
}

// The view has to exist before setColorSensorType(), which ends in createOverlayWithWL() and hands
// the view a picture. The filter slider gets its range before that as well, because the composite
// reads both sliders.
void CHXSColorRenderingWindow::init()
{
    m_pView = new CHXSQImageView(this);
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->addWidget(m_pView, 0, 0);
    m_pImage = nullptr;
    // Makes the first createOverlayWithWL() build the calibrated images; later calls reuse them
    // until updateQuickRenderSettings() sets the flag again.
    m_bRecalculate = true;
    updateQuickRenderSettings();
    // If the table cannot be read, this returns before rendering; the refresh scheduled by the
    // constructor then still calls createOverlayWithWL().
    setColorSensorType(m_pColorSensorCombo->currentText());
    // Connected last, so setting up the ranges above does not render once for each value. A later
    // slider move renders directly, without the delay of scheduleRefresh(), and reuses the
    // calibrated images.
    for (QSpanSlider* pSlider : {m_pColorRangeSlider, m_pFilterRangeSlider}) {
        connect(pSlider, SIGNAL(lowerValueChanged(int)), this, SLOT(createOverlayWithWL()));
        connect(pSlider, SIGNAL(upperValueChanged(int)), this, SLOT(createOverlayWithWL()));
    }
}

// Each call starts its own timer and calls are not merged: a show and a resize close together give
// two refreshes. With this window as receiver, a timer that is due after its destruction calls
// nothing.
void CHXSColorRenderingWindow::scheduleRefresh()
{
    QTimer::singleShot(100, this, SLOT(updateColorRangePalette()));
}

// The refresh is put off by 100 ms, so it runs after the show has been handled and the widgets
// have had the chance to get their sizes, which displayColorPalette() uses to scale the bar.
void CHXSColorRenderingWindow::showEvent(QShowEvent* pEvent)
{
    m_pPaletteView->setVisible(true);
    scheduleRefresh();
    QWidget::showEvent(pEvent);
}

void CHXSColorRenderingWindow::enterEvent(QEvent* pEvent)
{
    scheduleRefresh();
    QWidget::enterEvent(pEvent);
}

void CHXSColorRenderingWindow::leaveEvent(QEvent* pEvent)
{
    scheduleRefresh();
    QWidget::leaveEvent(pEvent);
}

void CHXSColorRenderingWindow::resizeEvent(QResizeEvent* pEvent)
{
    // The open list is a popup window of its own and would not follow the new layout, so it is
    // closed.
    m_pColorSensorCombo->hidePopup();
    scheduleRefresh();
    QWidget::resizeEvent(pEvent);
}

void CHXSColorRenderingWindow::updateColorRangePalette()
{
    // Guards against a call before createUI() has made the widgets; both pointers start as null.
    if (!m_pColorSensorCombo || !m_pColorRangeSlider)
        return;
    // The sensor's table is read again (one that cannot be read is reported once, and the previous
    // one stays). The colour range the user chose stays too, within the table's wavelengths: a
    // mouse entry or exit or a resize must not undo the user's setting. Only choosing a sensor
    // puts the range back to the sensor's full range.
    if (readSensor(m_pColorSensorCombo->currentText(), true) && m_sColorSensor.m_nCount > 0) {
        // The table is taken to be in ascending order: its first entry becomes the lower limit and
        // its last the upper one.
        m_dMinWL = m_sColorSensor.m_pdWavelength[0];
        m_dMaxWL = m_sColorSensor.m_pdWavelength[m_sColorSensor.m_nCount - 1];
        // A narrower range can move the slider's values, and their signals would each start a
        // rendering; blocked, the one call at the end does it. The casts cut off fractions, so a
        // table from 399.5 to 900.8 gives a slider from 399 to 900, while m_dMinWL and m_dMaxWL
        // keep the exact values for the bar.
        const QSignalBlocker oBlock(m_pColorRangeSlider);
        m_pColorRangeSlider->setRange(static_cast<int>(m_dMinWL), static_cast<int>(m_dMaxWL));
    }
    // Tested apart from the read, because after a failed read the previous table is still there
    // and the bar is drawn from it. With no table at all the bar is left alone.
    if (m_sColorSensor.m_nCount > 0) {
        updateColorPalette(m_ucPalette, m_nPaletteCount);
        updateView(m_ucPalette, m_nPaletteCount, m_dMinWL, m_dMaxWL);
    }
    // Runs even without a usable table. m_bRecalculate is not set here, so a mouse entry or a
    // resize composes again from the images already calibrated and does not repeat the
    // calibration.
    createOverlayWithWL();
}

// The new state is not taken from the argument: createOverlayWithWL() reads both check boxes
// itself. The same holds for onClickLogScale().
void CHXSColorRenderingWindow::onClickRealColor(int)
{
    if (m_pSeqWnd)
        createOverlayWithWL();
}

void CHXSColorRenderingWindow::onClickLogScale(int)
{
    createOverlayWithWL();
}

// updateView() calls this after giving the palette view its new colours, so the label follows each
// change of sensor and each refresh.
void CHXSColorRenderingWindow::displayColorPalette()
{
    const QPixmap oPixmap = QPixmap::fromImage(m_pPaletteView->grabFramebuffer());
    // A failed grab leaves the previous bar in the label.
    if (oPixmap.isNull())
        return;
    // Scaling to a size of 0, which a label without a layout yet can have, would give a null
    // pixmap; the lower bound of 1 prevents that.
    m_pColorBarLabel->setPixmap(oPixmap.scaledToHeight(std::max(1, m_pColorBarLabel->height())));
    m_pColorBarLabel->setPixmap(oPixmap.scaledToWidth(std::max(1, m_pColorBarLabel->width())));
    // scaledToWidth() keeps the proportions, so the height need not fit: a picture of 120 by 8 in
    // a label 60 wide becomes 60 by 4. This setting stretches it over the whole label.
    m_pColorBarLabel->setScaledContents(true);
}
