// The unmixing console: construction, tool bar, tabs, button and modified states, the hand-over
// of an image cube, and the unmixed-images view with its colour bar and common range.

#include "windows/SpumVyreConsoleWnd.h"

#include "records/SpumVyreSpectrumCtrl.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpumVyreCPSWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QLocale>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Only the selected tab is matched by the selector, so the other tabs keep the look of the
// platform style.
const char* const kTabStyleSheet = "QTabBar::tab:selected {\t\t\t\t\t\t\t\tbackground-color: rgb(62,153,246);\t\t\t\t\t\t\t\t}";

// Builds one flat icon button for the tool bar. The 25 pixel icon fits inside the 26 pixel limit,
// and pParent owns the button, so callers don't delete it. An icon path that names no resource
// gives a button without a picture and raises no error, so a mistyped path shows up only on
// screen.
QToolButton* toolbarButton(QWidget* pParent, const char* pszIcon, const QString& strTip, const QString& strWhat)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setMaximumSize(26, 26);
    pButton->setIcon(QIcon(QString::fromLatin1(pszIcon)));
    pButton->setIconSize(QSize(25, 25));
    pButton->setAutoRaise(true);
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhat);
    return pButton;
}

} // namespace

// The const char* argument has no name because nothing reads it. setupUi() has to run first, since
// both this constructor and init() reach into the widgets it creates.
SpumVyreConsoleWnd::SpumVyreConsoleWnd(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    m_ui.setupUi(this);
    setModal(bModal);
    m_ui.m_pImageTabWidget->tabBar()->setStyleSheet(QString::fromLatin1(kTabStyleSheet));
    // The console follows the height of its tab: below 300 pixels it drops its left column
    // instead of holding the tab at the column's height.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // A minimum size set on the widget itself counts apart from the layout's constraint, so both
    // have to be lifted before the console can shrink below its content.
    setMinimumSize(0, 0);
    init();
}

// Child widgets are deleted by Qt after this body has run; destroy() frees the objects Qt does not
// own and detaches them from the views that still exist at that point.
SpumVyreConsoleWnd::~SpumVyreConsoleWnd()
{
    destroy();
}

// Builds the tool bar as a frame without a parent, so it can be placed outside the dialog and is
// deleted by destroy(). The inner layout holds the two labels, the two spin boxes and the span
// slider, the same five widgets that setRangeControlsVisible() shows and hides together. init()
// calls this before anything else touches those pointers.
void SpumVyreConsoleWnd::initToolbar()
{
    m_pToolbar = new QFrame();
    m_pToolbar->setObjectName(QStringLiteral("ConsoleToolbar"));
    horizontalLayout_toolbar_1 = new QHBoxLayout(m_pToolbar);
    horizontalLayout_toolbar_1->setSpacing(0);
    horizontalLayout_toolbar_1->setContentsMargins(6, 0, 6, 0);
    m_pShowImageLabelsCheckBox = new QCheckBox(tr("Show Labels"), m_pToolbar);
    m_pShowImageLabelsCheckBox->setChecked(true);
    m_pShowImageLabelsCheckBox->setMinimumWidth(100);
    m_pShowImageLabelsCheckBox->setToolTip(tr("Show Labels"));
    m_pShowImageLabelsCheckBox->setWhatsThis(tr("Shows the image label in the image."));
    m_pIndividualScaleCkB = new QCheckBox(tr("Individual Scale"), m_pToolbar);
    m_pIndividualScaleCkB->setChecked(true);
    m_pIndividualScaleCkB->setToolTip(tr("Select Individual Color Scale"));
    m_pIndividualScaleCkB->setWhatsThis(tr("Selects individual color scale for each unmixed image. Uncheck this option "
                                           "to put all the unmixed image on the same color scale"));
    horizontalLayout_toolbar_2 = new QHBoxLayout();
    horizontalLayout_toolbar_2->setSpacing(0);
    horizontalLayout_toolbar_2->setContentsMargins(9, 0, 9, 0);
    m_pMinLabel = new QLabel(m_pToolbar);
    m_pMinSpinBox = new QDoubleSpinBoxEx(m_pToolbar);
    m_pMinSpinBox->setDecimals(2);
    m_pMinSpinBox->setMaximum(1e8);
    m_pDataSpanSlider = new QSpanSlider(Qt::Horizontal, m_pToolbar);
    // With tracking off, a drag reports its value when the handle is released. Each report makes
    // the range slots send individualScaleSignal, so tracking would send it for every step of the
    // drag.
    m_pDataSpanSlider->setTracking(false);
    m_pDataSpanSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pMaxLabel = new QLabel(m_pToolbar);
    m_pMaxSpinBox = new QDoubleSpinBoxEx(m_pToolbar);
    m_pMaxSpinBox->setDecimals(2);
    m_pMaxSpinBox->setMaximum(1e8);
    horizontalLayout_toolbar_2->addWidget(m_pMinLabel);
    horizontalLayout_toolbar_2->addWidget(m_pMinSpinBox);
    horizontalLayout_toolbar_2->addWidget(m_pDataSpanSlider);
    horizontalLayout_toolbar_2->addWidget(m_pMaxLabel);
    horizontalLayout_toolbar_2->addWidget(m_pMaxSpinBox);
    m_pCopyToClipboardButton = toolbarButton(
        m_pToolbar, ":/Resource/filecopy_enabled.xpm",
        tr("<b>Copy to Clipboard: </b> Copies the current view as an image to the clipboard."),
        tr("<b>Copy to Clipboard:</b><br>Copy the current view to the system clipboard.</br>"));
    m_pCopyToClipboardButton->setFocusPolicy(Qt::TabFocus);
    m_pExportGraphicsButton = toolbarButton(m_pToolbar, ":/Resource/export_graphics.xpm",
                                            tr("<b>Export graphics </b> Export the current view to images"),
                                            tr("<b>Export graphics</b><br> Export the current view to images.</br>"));
    m_pPrintButton = toolbarButton(m_pToolbar, ":/Resource/fileprint_enabled.xpm",
                                   tr("<b>Prints the unmixing view </b> Prints the current unmixing contents"),
                                   tr("<b>Prints the unmixing view:</b><br>Print the current view contents.</br>"));
    m_pPrintButton->setShortcut(QKeySequence(tr("Ctrl+P")));
    horizontalLayout_toolbar_1->addWidget(m_pShowImageLabelsCheckBox);
    horizontalLayout_toolbar_1->addWidget(m_pIndividualScaleCkB);
    horizontalLayout_toolbar_1->addLayout(horizontalLayout_toolbar_2);
    horizontalLayout_toolbar_1->addSpacerItem(new QSpacerItem(195, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_toolbar_1->addWidget(m_pCopyToClipboardButton);
    horizontalLayout_toolbar_1->addWidget(m_pExportGraphicsButton);
    horizontalLayout_toolbar_1->addWidget(m_pPrintButton);

    // The dialog font loses two points here, and init() later takes one more from the result for
    // some widgets: a 9 point font becomes 7, then 6. The floor of 1 is needed because
    // setPointSize() requires a size above zero. The tool bar is not a child of the dialog, so its
    // check boxes don't inherit the font and get it by hand.
    QFont oFont = font();
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    m_pShowImageLabelsCheckBox->setFont(oFont);
    m_pIndividualScaleCkB->setFont(oFont);
    connect(m_pExportGraphicsButton, SIGNAL(clicked()), this, SLOT(onClickExportGraphics()));
    // Connected after setChecked(true) above, which would otherwise run the slot at once. The slot
    // uses m_pMultiImageView, and init() creates that view only after initToolbar() has returned.
    connect(m_pShowImageLabelsCheckBox, SIGNAL(toggled(bool)), this, SLOT(onToggleShowImageLabelsCheckBox()));
}

// Sets up the whole console once, from the constructor. The order matters in several places: the
// tool bar comes before the connections to its controls, the view before its tags and colour bar,
// and the state flags before the button update that reads them.
void SpumVyreConsoleWnd::init()
{
    // Set early because updateButtonStates(), called further down, reads it: outside wizard mode
    // the unmix button is available only while something has changed.
    m_bModified = true;
    initToolbar();
    m_pExportAsSequence = m_ui.m_pExportAsSequence;

    m_pMultiImageView = new CHXSDistributionView(m_ui.m_pUnmixedTab, "ImageCube");
    m_pMinMaxTag = new CHXSTextTag();
    m_pUnitTag = new CHXSTextTag();
    m_pMinMaxTag->m_nAlignment = 0;
    m_pUnitTag->m_nAlignment = 0;
    m_pUnitTag->showBorder(false);
    // The view keeps plain pointers to the tags, while this class creates and deletes them. The
    // test for an existing entry stops a tag from being listed twice.
    for (CHXSTextTag* pTag : {m_pMinMaxTag, m_pUnitTag})
        if (!m_pMultiImageView->textTags().contains(pTag))
            m_pMultiImageView->textTags().append(pTag);
    // The bar and its palette are two separate allocations, both released in destroy().
    // setColorPalette() relies on pPalette being set here and does not test it.
    m_pColorbar = new SColorbar();
    m_pColorbar->pPalette = new CILPalette();
    m_pColorbar->bVisible = true;
    m_pMultiImageView->addColorbar(m_pColorbar);
    // Every layout of the view (a resize, the bar switched on or off, new pictures) gives the bar
    // another band and another scale of object units: the bar and its tags are placed again.
    connect(m_pMultiImageView, &CHXSDistributionView::layoutComputed, this,
            &SpumVyreConsoleWnd::setColorBarAndMinMaxTagPositons);
    auto* pUnmixedGrid = new QGridLayout(m_ui.m_pUnmixedTab);
    pUnmixedGrid->setObjectName(QStringLiteral("gridLayoutUnmixed"));
    pUnmixedGrid->setSpacing(0);
    pUnmixedGrid->setContentsMargins(0, 0, 0, 0);
    pUnmixedGrid->addWidget(m_pMultiImageView, 0, 0);

    connect(m_pIndividualScaleCkB, SIGNAL(toggled(bool)), this, SLOT(onToggleIndividualScaleCkB(bool)));
    connect(m_pDataSpanSlider, SIGNAL(lowerValueChanged(int)), this, SLOT(onChangeLowerSpan(int)));
    connect(m_pDataSpanSlider, SIGNAL(upperValueChanged(int)), this, SLOT(onChangeUpperSpan(int)));
    connect(m_pMinSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onMinSpinBoxChanged(double)));
    connect(m_pMaxSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onMaxSpinBoxChanged(double)));
    {
        // The slots are already connected, so the signals are blocked while the defaults go in;
        // otherwise each call would start a round of slider and spin box updates and send
        // individualScaleSignal with half the values set.
        const QSignalBlocker b1(m_pMinSpinBox), b2(m_pMaxSpinBox), b3(m_pDataSpanSlider);
        setRangeControlsVisible(false);
        m_pDataSpanSlider->setRange(0, 100);
        m_pMinSpinBox->setSingleStep(5);
        m_pMaxSpinBox->setSingleStep(5);
        // The two ranges interlock: the lower box may go up to the upper value and the upper box
        // down to the lower one, here 0 to 95 and 5 to 100. The range slots keep this up, so the
        // lower limit can't pass the upper one.
        m_pMinSpinBox->setRange(0, 95);
        m_pMinSpinBox->setValue(5);
        m_pMaxSpinBox->setRange(5, 100);
        m_pMaxSpinBox->setValue(95);
        m_pDataSpanSlider->setSpan(5, 95);
    }

    m_pImageCubeView = new CHXSPaintQImageView(m_ui.m_pImageCubeFrame);
    auto* pCubeGrid = new QGridLayout(m_ui.m_pImageCubeFrame);
    pCubeGrid->setObjectName(QStringLiteral("gridLayoutImageCubeFrame"));
    pCubeGrid->setSpacing(0);
    pCubeGrid->setContentsMargins(0, 0, 0, 0);
    pCubeGrid->addWidget(m_pImageCubeView, 0, 0);
    // A black picture stands in the cube view until setImageCube() or setImageCubeImage() supplies
    // a real one, so the view has a valid image from the start.
    m_imageCubeImage = QImage(100, 100, QImage::Format_RGB32);
    m_imageCubeImage.fill(Qt::black);
    m_pImageCubeView->setImage(m_imageCubeImage);

    connect(m_ui.m_pImageTabWidget, SIGNAL(currentChanged(int)), this, SLOT(onCurrentTabChanged(int)));
    connect(m_pImageCubeView, SIGNAL(signalDrawComplete(int)), this, SLOT(onUpdatePlot(int)));
    connect(m_pImageCubeView, SIGNAL(updateCursorPosition(int,int)), this, SLOT(updateCursorSpectrum(int,int)));

    m_pSpectrumPlot = new CHXSGLXYPlot1(m_ui.m_pGBSpectrumPlot, "Spectrum Plot");
    m_pSpectrumPlot->setYLabelFormat(QStringLiteral("%.2f"));
    m_pSpectrumPlot->initInstance();
    // Equal minimum and maximum widths fix the plot and its group box at 300 pixels. The vertical
    // policy is kept, so the height can still grow from 200 upwards.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pSpectrumPlot), static_cast<QWidget*>(m_ui.m_pGBSpectrumPlot)}) {
        pWidget->setSizePolicy(QSizePolicy::Expanding, pWidget->sizePolicy().verticalPolicy());
        pWidget->setMinimumSize(300, 200);
        pWidget->setMaximumWidth(300);
    }
    auto* pPlotGrid = new QGridLayout(m_ui.m_pGBSpectrumPlot);
    pPlotGrid->setObjectName(QStringLiteral("gridLayout3"));
    pPlotGrid->setSpacing(0);
    pPlotGrid->setContentsMargins(0, 0, 0, 0);
    pPlotGrid->addWidget(m_pSpectrumPlot, 0, 0);

    connect(m_ui.m_pNormalizedCkb, SIGNAL(stateChanged(int)), this, SLOT(updateSpectrumPlot()));
    connect(m_ui.m_pLegendCkb, SIGNAL(stateChanged(int)), this, SLOT(onToggleShowLegendCheckBox()));
    connect(m_ui.m_pSaveDatabaseTB, SIGNAL(clicked()), this, SLOT(onClickSaveSpectrumLibrary()));
    connect(m_ui.m_pLoadDatabaseTB, SIGNAL(clicked()), this, SLOT(onClickLoadSpectrumLibrary()));
    connect(m_ui.m_pAddSpectrum, SIGNAL(clicked()), this, SLOT(onAddSpectrum()));
    connect(m_ui.m_pRemoveSpectrum, SIGNAL(clicked()), this, SLOT(onRemoveSpectrum()));
    m_pCPSWnd = new SpumVyreCPSWnd(this, nullptr, false, Qt::WindowFlags());
    connect(m_pCPSWnd, SIGNAL(updateSpectrum(int)), this, SLOT(onUpdateSpectrum(int)));
    connect(m_ui.m_pComputeSpectrum, SIGNAL(clicked()), this, SLOT(onComputePureSpectrum()));
    connect(m_ui.m_pUnmixBtn, SIGNAL(clicked()), this, SLOT(onClickUnmix()));
    connect(m_ui.m_pCloseBtn, SIGNAL(clicked()), this, SLOT(onClickCancel()));
    m_pExportAsSequence->setEnabled(false);
    m_pDrawingCtrl = nullptr;
    m_bAskToSaveOnCancel = false;
    m_bWizardMode = false;
    updateButtonStates();

    connect(m_ui.m_pExportDataBtn, SIGNAL(clicked()), this, SLOT(onClickExportData()));
    connect(m_ui.m_pVideoCheckBox, SIGNAL(toggled(bool)), this, SLOT(onClickCubeOverviewCheckBox(bool)));
    connect(m_ui.m_pImageIndexSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onImageIndexSpinBoxChanged(int)));
    connect(m_ui.m_pImageIndexSlider, SIGNAL(valueChanged(int)), this, SLOT(onImageIndexSliderChanged(int)));
    connect(m_ui.m_ImageScaleSlider, SIGNAL(valueChanged(int)), this, SLOT(onImageScaleSliderChanged(int)));
    connect(m_ui.m_pApplyCherenkovDecayCorrectionCkb, SIGNAL(toggled(bool)), this,
            SLOT(onToggleApplyCherenkovDecayCorrection(bool)));
    connect(m_ui.m_pCherenkovHalfLifeEditBox, SIGNAL(textChanged(QString)), this, SLOT(onHalfLifeEditBoxChanged(QString)));
    connect(m_ui.m_pCherenkovIsotopeCombobox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onIsotopeComboboxSelectionChanged(int)));
    // The half-life is read with the C locale, so the box takes its decimal point and no group
    // separator whatever the user's locale (a comma would be accepted and then read as no number).
    auto* pHalfLifeValidator = new QDoubleValidator(0.01, 999999999, 2, this);
    QLocale oPointOnly = QLocale::c();
    oPointOnly.setNumberOptions(QLocale::RejectGroupSeparator);
    pHalfLifeValidator->setLocale(oPointOnly);
    // The validator restricts typing but lets unfinished text through, such as an empty box or a
    // lone 0. textChanged is sent for those too, so onHalfLifeEditBoxChanged() must expect text
    // that is not yet a usable half-life.
    m_ui.m_pCherenkovHalfLifeEditBox->setValidator(pHalfLifeValidator);
    m_ui.m_pCherenkovIsotopeCombobox->clear();
    // The list is stored before the items go into the box. Adding the first item to an empty combo
    // box selects it and sends currentIndexChanged(0), so onIsotopeComboboxSelectionChanged() can
    // run during this setup and finds m_isotopeList already filled.
    m_isotopeList = CHXDatabase::getRADSourceList();
    m_ui.m_pCherenkovIsotopeCombobox->addItems(m_isotopeList);
    m_bDecayCorrectionApplied = false;
    m_ui.m_pCherenkovGroupBox->hide();

    QFont oSmaller = font();
    oSmaller.setPointSize(std::max(1, oSmaller.pointSize() - 1));
    for (QWidget* pWidget : {static_cast<QWidget*>(m_ui.m_pNormalizedCkb), static_cast<QWidget*>(m_ui.m_pLegendCkb),
                             static_cast<QWidget*>(m_ui.m_pSelectLabel), static_cast<QWidget*>(m_ui.label_2),
                             static_cast<QWidget*>(m_ui.label_3), static_cast<QWidget*>(m_ui.label_4),
                             static_cast<QWidget*>(m_ui.label_5), static_cast<QWidget*>(m_ui.m_pImageTabWidget)})
        pWidget->setFont(oSmaller);
    m_ui.m_pRemoveSpectrum->setEnabled(false);
    m_nRemovedCount = 0;
    m_nChannelCount = 0;
    m_nRowNumber = 0;
}

// Releases what has no Qt parent to delete it, along with rows and pictures. Pointers are set to
// null after deletion, since code such as setColorBarAndMinMaxTagPositons() tests them before use.
void SpumVyreConsoleWnd::destroy()
{
    qDeleteAll(m_spectrumCtrlList);
    m_spectrumCtrlList.clear();
    delete m_pSpectrumPlot;
    m_pSpectrumPlot = nullptr;
    clearMultiImageView();
    // The view is a child widget and outlives this function, so it has to let go of the tags and
    // the bar before they are deleted below; otherwise it would hold dangling pointers.
    if (m_pMultiImageView) {
        m_pMultiImageView->textTags().clear();
        m_pMultiImageView->removeColorbar(0);
    }
    delete m_pMinMaxTag;
    m_pMinMaxTag = nullptr;
    delete m_pUnitTag;
    m_pUnitTag = nullptr;
    // The palette goes first because it can be reached only through the bar.
    if (m_pColorbar)
        delete m_pColorbar->pPalette;
    delete m_pColorbar;
    m_pColorbar = nullptr;
    // The pointer reads as null when another owner has already deleted the tool bar, and deleting
    // null does nothing.
    delete m_pToolbar.data();
}

void SpumVyreConsoleWnd::languageChange()
{
    m_ui.retranslateUi(this);
}

// ---- buttons and modified state ----------------------------------------------------------------

void SpumVyreConsoleWnd::updateButtonStates()
{
    updateRemoveButtonStatus();
    // Each removal counted in m_nRemovedCount raises the limit by one: with two removals it is 11,
    // and adding is blocked as soon as either list holds exactly 11 entries.
    const int nLimit = 9 + m_nRemovedCount;
    m_ui.m_pAddSpectrum->setEnabled(m_spectrumCtrlList.size() != nLimit && m_spectrumList.size() != nLimit);
    m_ui.m_pSaveDatabaseTB->setEnabled(!m_spectrumCtrlList.isEmpty() && !m_spectrumList.isEmpty());
    // Counts the spectra that can take part: each needs valid data, and outside wizard mode it
    // must also be selected. Three valid spectra with one selected give 1 normally and 3 in wizard
    // mode.
    int n = 0;
    for (SpectrumPlotParams& oSpectrum : m_spectrumList)
        if (oSpectrum.hasValidSpectrum() && (m_bWizardMode || oSpectrum.isSelected()))
            ++n;
    // Unmixing needs at least two spectra. Outside wizard mode it also needs a change since the
    // last setModified(false), so the same input is not offered for unmixing again; computing a
    // pure spectrum has no such condition.
    m_ui.m_pUnmixBtn->setEnabled(n >= 2 && (m_bWizardMode || m_bModified));
    m_ui.m_pComputeSpectrum->setEnabled(n >= 2);
}

// Moves the console between changed and unchanged and refreshes the buttons. If the lock can't be
// taken, the call is dropped, not queued, so a caller must not assume that the new state was
// stored.
void SpumVyreConsoleWnd::setModified(bool bModified)
{
    if (!m_mutex.tryLock())
        return;
    // Sent only on the step from unchanged to changed, and before m_bModified is overwritten, so a
    // directly connected slot still sees the old state. Further edits while already modified don't
    // ask again.
    if (!m_bModified && bModified)
        emit askToSaveExistingResult();
    m_bModified = bModified;
    // The saved copy is detached from the rows: bound to them it would follow every later edit
    // and never differ from the current spectra.
    if (!bModified)
        m_savedSpectrumList = getAllSpectra();
    updateButtonStates();
    m_mutex.unlock();
}

// Empties the console of spectra, as needed when a new cube arrives. qDeleteAll() frees the rows
// but leaves their pointers in the list, hence the clear() after it. The lists are emptied before
// setModified() and updateSpectrumPlot(), so that buttons and plot are worked out from the empty
// state.
void SpumVyreConsoleWnd::cleanup()
{
    qDeleteAll(m_spectrumCtrlList);
    m_spectrumCtrlList.clear();
    m_spectrumList.clear();
    m_nRemovedCount = 0;
    m_nChannelCount = 0;
    m_nRowNumber = 0;
    setModified(true);
    updateSpectrumPlot();
}

// ---- tabs --------------------------------------------------------------------------------------

void SpumVyreConsoleWnd::setRangeControlsVisible(bool bVisible)
{
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pMinLabel), static_cast<QWidget*>(m_pMaxLabel),
                             static_cast<QWidget*>(m_pMinSpinBox), static_cast<QWidget*>(m_pMaxSpinBox),
                             static_cast<QWidget*>(m_pDataSpanSlider)})
        pWidget->setVisible(bVisible);
}

// Tab 0 is the cube view, which has no use for labels or colour scale, so those controls are
// hidden. On the other tab the range controls appear only when the common scale is in use, that
// is, when the individual scale box is unchecked.
void SpumVyreConsoleWnd::onCurrentTabChanged(int nIndex)
{
    if (nIndex != 0) {
        m_pShowImageLabelsCheckBox->show();
        m_pIndividualScaleCkB->show();
        setRangeControlsVisible(!m_pIndividualScaleCkB->isChecked());
        m_pMultiImageView->update();
    } else {
        m_pShowImageLabelsCheckBox->hide();
        m_pIndividualScaleCkB->hide();
        m_pImageCubeView->refreshView();
        // Growing the view by one pixel is a real change of size, so its resize handling runs even
        // when switching tabs left the size as it was.
        m_pImageCubeView->resize(m_pImageCubeView->width() + 1, m_pImageCubeView->height() + 1);
        setRangeControlsVisible(false);
    }
}

void SpumVyreConsoleWnd::focusImageCubeTab(bool bCube)
{
    const int nIndex = bCube ? 0 : 1;
    m_ui.m_pImageTabWidget->setCurrentIndex(nIndex);
    // setCurrentIndex() sends currentChanged only when the index really changes. The direct call
    // brings the tool bar into line when the wanted tab is already in front; after a real switch
    // the slot simply runs twice.
    onCurrentTabChanged(nIndex);
}

int SpumVyreConsoleWnd::currentTab() const
{
    return m_ui.m_pImageTabWidget->currentIndex();
}

// removeTab() takes the page out without deleting it, so m_pUnmixedTab stays valid and can be
// added again. Hiding twice does no harm as long as no third tab has moved to index 1, and the
// indexOf() test prevents a second copy when showing.
void SpumVyreConsoleWnd::hideUnmixedTab(bool bHide)
{
    if (bHide)
        m_ui.m_pImageTabWidget->removeTab(1);
    else if (m_ui.m_pImageTabWidget->indexOf(m_ui.m_pUnmixedTab) < 0)
        m_ui.m_pImageTabWidget->addTab(m_ui.m_pUnmixedTab, tr("Unmixed"));
}

void SpumVyreConsoleWnd::onTabSelected(QString strTab)
{
    if (strTab.compare(QLatin1String("Unmixing"), Qt::CaseInsensitive) == 0)
        m_pImageCubeView->update();
}

void SpumVyreConsoleWnd::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // At 300 pixels the left column is shown, at 299 it is hidden.
    const bool bShow = height() > 299;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_ui.m_pGBSpectrumList), static_cast<QWidget*>(m_ui.m_pGBSpectrumPlot),
                             static_cast<QWidget*>(m_ui.m_pExportDataBtn), static_cast<QWidget*>(m_ui.m_pLegendCkb),
                             static_cast<QWidget*>(m_ui.m_pNormalizedCkb)})
        pWidget->setVisible(bShow);
}

// ---- cube hand-over ----------------------------------------------------------------------------

bool SpumVyreConsoleWnd::setImageCube(QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis, CImageCube* pCube)
{
    if (!pCube || lstKeys.size() != pCube->m_nSlices)
        return false;
    m_pImageCube = pCube;
    if (m_bCherenkovData) {
        const bool bChecked = m_ui.m_pApplyCherenkovDecayCorrectionCkb->isChecked();
        // m_pImageCube is already the new cube here, and the flag marks its data as uncorrected
        // before the slot runs. The slot is called directly because the check box itself does not
        // change and so sends no signal. Afterwards the flag is taken from the box as it stands
        // once the slot has finished.
        m_bCubeUncorrected = true;
        onToggleApplyCherenkovDecayCorrection(bChecked);
        m_bCubeUncorrected = !m_ui.m_pApplyCherenkovDecayCorrectionCkb->isChecked();
    }
    m_nCubeWidth = pCube->m_nWidth;
    m_nCubeHeight = pCube->m_nHeight;
    m_keyPairList = lstKeys;
    m_eAxis = eAxis;
    // The colour picture is read after the decay step above, so any change that step makes to it
    // is included.
    m_imageCubeImage = pCube->m_oColorImage;
    setImageCubeImage(&m_imageCubeImage);
    {
        const QSignalBlocker b1(m_ui.m_pImageIndexSlider), b2(m_ui.m_pImageIndexSpinBox), b3(m_ui.m_pVideoCheckBox);
        // Slice numbers start at 1 for the user. The lower bound of 1 keeps the range valid for a
        // cube without slices, which passes the size test when the key list is empty too. Signals
        // are blocked so that the reset does not load single slices.
        m_ui.m_pImageIndexSlider->setRange(1, std::max(1, pCube->m_nSlices));
        m_ui.m_pImageIndexSpinBox->setRange(1, std::max(1, pCube->m_nSlices));
        m_ui.m_pImageIndexSlider->setValue(1);
        m_ui.m_pImageIndexSpinBox->setValue(1);
        m_ui.m_pVideoCheckBox->setChecked(true);
    }
    // setImageCubeImage() disables these as well, but it returns before that step when the cube
    // has no colour picture.
    m_ui.m_pImageIndexSlider->setEnabled(false);
    m_ui.m_pImageIndexSpinBox->setEnabled(false);
    // Loading and saving a spectrum library is offered for every axis except time.
    m_ui.m_pLoadDatabaseTB->setVisible(eAxis != SD_AXIS_TIME);
    m_ui.m_pSaveDatabaseTB->setVisible(eAxis != SD_AXIS_TIME);
    // Spectra taken from the previous cube don't belong to this one, so the rows go last, once the
    // new cube is in place.
    cleanup();
    return true;
}

void SpumVyreConsoleWnd::setImageCubeImage(QImage* pImage)
{
    if (!pImage)
        return;
    // setImageCube() passes the address of m_imageCubeImage itself. That works because copy() has
    // built a separate picture before the assignment replaces the old one.
    m_imageCubeImage = pImage->copy();
    if (m_imageCubeImage.isNull())
        return;
    m_pImageCubeView->setImage(m_imageCubeImage.copy());
    m_pImageCubeView->setLabelList({qMakePair(QStringLiteral("Pseudo Color"), QColor(QStringLiteral("lime")))});
    m_pImageCubeView->refreshView();
    m_ui.m_pImageIndexSlider->setEnabled(false);
    m_ui.m_pImageIndexSpinBox->setEnabled(false);
    m_ui.m_ImageScaleSlider->hide();
    m_ui.label_BrigntnessScale->hide();
    // Checking the box would otherwise call onClickCubeOverviewCheckBox() while the overview is
    // already being set.
    const QSignalBlocker oBlock(m_ui.m_pVideoCheckBox);
    m_ui.m_pVideoCheckBox->setChecked(true);
}

// ---- unmixed pictures and colour scale ---------------------------------------------------------

void SpumVyreConsoleWnd::clearMultiImageView()
{
    // The view drops its pictures before their datasets are deleted, so it can't draw from freed
    // data.
    if (m_pMultiImageView)
        m_pMultiImageView->removeAllImages();
    qDeleteAll(m_thumbnailDatasets);
    m_thumbnailDatasets.clear();
    m_lstImageNames.clear();
    if (m_pExportAsSequence)
        m_pExportAsSequence->setEnabled(false);
}

void SpumVyreConsoleWnd::addImageToMultiImageView(CILImage* pImage, QString strName)
{
    if (!pImage)
        return;
    m_pMultiImageView->addImage(pImage, false, strName, 1);
    m_lstImageNames.append(strName);
    m_pExportAsSequence->setEnabled(true);
}

// Takes ownership of the dataset: clearMultiImageView() deletes it later, so the caller must not.
// It is listed before the view is asked for a record, so it is freed even when the view returns
// null. The caller has to check for null.
tagSThumbnailImage* SpumVyreConsoleWnd::addThumbnailImage(CHXSDataset* pDataset)
{
    if (!pDataset)
        return nullptr;
    m_thumbnailDatasets.append(pDataset);
    tagSThumbnailImage* pRecord = m_pMultiImageView->addThumbnailImage(pDataset, static_cast<tag_eimagetype>(13));
    if (pRecord)
        m_pMultiImageView->doOverlay(pRecord, 1.0f);
    return pRecord;
}

// The controls work in percent and the result is a fraction: 5 and 95 give 0.05 and 0.95.
void SpumVyreConsoleWnd::getDataRange(double& dLow, double& dHigh) const
{
    dLow = m_pMinSpinBox->value() / 100.0;
    dHigh = m_pMaxSpinBox->value() / 100.0;
}

void SpumVyreConsoleWnd::showImageLabels()
{
    // The box says what the view draws.
    {
        const QSignalBlocker oBlock(m_pShowImageLabelsCheckBox);
        m_pShowImageLabelsCheckBox->setChecked(true);
    }
    // No repaint is requested here, unlike in the toggle slot; the labels appear with the next
    // drawing of the view.
    m_pMultiImageView->m_bShowLabels = true;
}

void SpumVyreConsoleWnd::onToggleShowImageLabelsCheckBox()
{
    m_pMultiImageView->m_bShowLabels = m_pShowImageLabelsCheckBox->isChecked();
    m_pMultiImageView->update();
}

void SpumVyreConsoleWnd::onToggleIndividualScaleCkB(bool bIndividual)
{
    setRangeControlsVisible(!bIndividual);
    // The pictures are not rescaled here. That is left to the receiver of the signal, which can
    // get the limits from getDataRange().
    emit individualScaleSignal(bIndividual);
}

// The four range slots work alike: copy the new value to the partner control with its signals
// blocked, so the two don't call each other in turn, then move the opposite spin box's limit, then
// announce the change.
void SpumVyreConsoleWnd::onChangeLowerSpan(int nValue)
{
    {
        const QSignalBlocker oBlock(m_pMinSpinBox);
        m_pMinSpinBox->setValue(nValue);
    }
    m_pMaxSpinBox->setRange(nValue, 100);
    emit individualScaleSignal(m_pIndividualScaleCkB->isChecked());
}

void SpumVyreConsoleWnd::onChangeUpperSpan(int nValue)
{
    {
        const QSignalBlocker oBlock(m_pMaxSpinBox);
        m_pMaxSpinBox->setValue(nValue);
    }
    m_pMinSpinBox->setRange(0, nValue);
    emit individualScaleSignal(m_pIndividualScaleCkB->isChecked());
}

void SpumVyreConsoleWnd::onMinSpinBoxChanged(double dValue)
{
    {
        const QSignalBlocker oBlock(m_pDataSpanSlider);
        // The slider holds whole percents only: 12.75 in the box puts the handle at 12. Because
        // its signals are blocked, the 12 does not come back and overwrite the box, and
        // getDataRange() still returns 0.1275.
        m_pDataSpanSlider->setLowerValue(static_cast<int>(dValue));
    }
    m_pMaxSpinBox->setRange(dValue, 100);
    emit individualScaleSignal(m_pIndividualScaleCkB->isChecked());
}

void SpumVyreConsoleWnd::onMaxSpinBoxChanged(double dValue)
{
    {
        const QSignalBlocker oBlock(m_pDataSpanSlider);
        m_pDataSpanSlider->setUpperValue(static_cast<int>(dValue));
    }
    m_pMinSpinBox->setRange(0, dValue);
    emit individualScaleSignal(m_pIndividualScaleCkB->isChecked());
}

// Applies one colour scale to palette and bar together, so the strip and the numbers beside it
// agree. The table's own low and high ends are passed back in unchanged when its type is switched.
void SpumVyreConsoleWnd::setColorPalette(tag_edisplayunit eUnit, bool bNTF, HXS_COLORTABLE_TYPES eTable, double dMin,
                                         double dMax, bool bReverse, bool bLog)
{
    m_pMultiImageView->m_eDisplayUnit = eUnit;
    m_pMultiImageView->m_bNTF = bNTF;
    m_pUnitTag->updateFontByPreference();
    m_pMinMaxTag->updateFontByPreference();
    CILPalette* pPalette = m_pColorbar->pPalette;
    pPalette->setColorTableType(eTable, pPalette->getColorTableLow(), pPalette->getColorTableHigh());
    pPalette->setColorTableScale(0.0078125f);
    pPalette->setCLUTinfo();
    pPalette->SetImageMinMax(dMin, dMax);
    pPalette->setReversed(bReverse);
    pPalette->setLogScale(bLog);
    m_pMultiImageView->updateColorBar(static_cast<float>(dMin), static_cast<float>(dMax), eUnit);
    m_pColorbar->bVisible = true;
}

// Places the bar, the unit text and the scale box from top to bottom in the band the view
// reserves. It runs after each layout of the view, because both the band and the pixel-to-object
// scale may have changed.
void SpumVyreConsoleWnd::setColorBarAndMinMaxTagPositons()
{
    if (!m_pMultiImageView || !m_pColorbar || !m_pUnitTag || !m_pMinMaxTag)
        return;
    // The unit text and the colour-scale box belong to the colour bar: where the view shows no
    // bar (an individual scale, or a view too small for one) they are not drawn either, and the
    // layout left them no band to stand in.
    const bool bBarShown = m_pMultiImageView->isColorBarShown();
    m_pUnitTag->m_bVisible = bBarShown;
    m_pMinMaxTag->m_bVisible = bBarShown;
    const tag_hxscord oArea = m_pMultiImageView->getColorBarArea();
    const double x0 = oArea.x1;
    const double y0 = oArea.y1;
    // y2 is used as the height of the band, not as its lower edge; the lower edge is y0 + h.
    const double h = oArea.y2;
    double hu = 0.0;
    double hm = 0.0;
    double ht = 0.0;
    // Tag heights are in window pixels while the bar is placed in object units, so each height is
    // converted before it enters the sums below.
    m_pMultiImageView->convertWindowToObjectHeight(m_pUnitTag->m_nHeight, hu);
    m_pMultiImageView->convertWindowToObjectHeight(m_pMinMaxTag->m_nHeight, hm);
    m_pMultiImageView->convertWindowToObjectHeight(m_pMultiImageView->unitTextHeight(), ht);
    // Half a unit tag's height, cut to a whole number, insets the bar from the band's corner: 16
    // gives 8 and 15 gives 7.
    const int i = static_cast<int>(hu * 0.5);
    m_pColorbar->x = static_cast<float>(x0 + i);
    m_pColorbar->y = static_cast<float>(y0 + i);
    // The empty test has to come first, since first() may not be called on an empty list.
    const int k = !m_pUnitTag->m_lstLines.isEmpty()
                          && m_pUnitTag->m_lstLines.first().compare(QLatin1String("Radiant Efficiency"), Qt::CaseInsensitive) == 0
                      ? 5
                      : 4;
    const double u = m_pUnitTag->m_bVisible ? hu : 0.0;
    const double m = m_pMinMaxTag->m_bVisible ? hm : 0.0;
    // The unit text takes k unit-tag heights between the bar and the box, or the height its lines
    // take where that is more: the unit tag holds no line here (the view draws the text), and its
    // empty height leaves the last lines of the radiant-efficiency unit under the box's frame.
    const double dUnits = m_pUnitTag->m_bVisible ? std::max(k * u, ht) : 0.0;
    // A band lower than the texts under the bar (the narrowest views that still show a bar) leaves
    // the bar no height: a negative one would draw the strip turned over, across the unit text.
    m_pColorbar->height = static_cast<float>(std::max(0.0, h - dUnits - m - 3 - i));
    const double t = m_pColorbar->y + m_pColorbar->height;
    m_pUnitTag->m_dX = m_pColorbar->x;
    m_pUnitTag->m_dY = t;
    m_pMinMaxTag->m_dX = m_pColorbar->x;
    // Both tags share one visibility flag value, so the second formula only positions a box that
    // is not drawn.
    m_pMinMaxTag->m_dY = m_pUnitTag->m_bVisible ? t + 2 + dUnits : y0 + h - m - 10;
}

// Returns a picture of the console for export. The branch is chosen by the visible title of the
// current tab, ignoring case; any other title gets a plain grab of the window.
QImage SpumVyreConsoleWnd::getPrintImage()
{
    m_pMultiImageView->update();
    const QString strTab = m_ui.m_pImageTabWidget->tabText(m_ui.m_pImageTabWidget->currentIndex());
    if (strTab.compare(QLatin1String("ImageCube"), Qt::CaseInsensitive) == 0) {
        const QImage oCube = m_pImageCubeView->grabFramebuffer();
        QImage oResult = grab().toImage();
        QPainter oPainter(&oResult);
        // The cube is read from its own frame buffer and painted over the window grab at the place
        // of its frame. With a grab 900 pixels wide and a cube tab of 560, it starts at 900 - 560
        // + 6 = 346.
        oPainter.drawImage(oResult.width() - m_ui.m_pImageCubeTab->width() + 6, m_ui.m_pImageCubeFrame->y() + 4, oCube);
        oPainter.end();
        // One pixel wider and back again forces a fresh layout of the console and leaves its size
        // as it was.
        resize(width() + 1, height());
        resize(width() - 1, height());
        return oResult;
    }
    if (strTab.compare(QLatin1String("Unmixed"), Qt::CaseInsensitive) == 0) {
        // The pictures as the view draws them while the console is repainted and laid out anew.
        const QImage oRendered = CHXSMultiImageView::imageByRender(this, QString());
        QImage oResult = grab().toImage();
        QPainter oPainter(&oResult);
        // The pictures are set against the right side with a margin of 15 pixels: a grab of 900
        // and a rendering of 500 put them at 385.
        oPainter.drawImage(oResult.width() - oRendered.width() - 15, 5, oRendered);
        return oResult;
    }
    return grab().toImage();
}

// Asks for a file name, takes the picture of the current tab and writes it in the format of the
// chosen extension. Cancelling the dialog or leaving the name empty ends the action without a
// message.
void SpumVyreConsoleWnd::onClickExportGraphics()
{
    QStringList lstFilters{QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                           QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                           QStringLiteral("Tagged Image File Format (*.tiff)"), QStringLiteral("DICOM (*.dcm)")};
    CHXPreference::modifySaveFilterListByPreference(lstFilters);
    QStringList lstExtensions;
    for (const QString& strFilter : qAsConst(lstFilters)) {
        // The extension is cut out of the filter text: "JPEG Image (*.jpg)" gives "jpg". Building
        // the list after the preference step keeps both lists in the same order, entry for entry.
        const int nDot = strFilter.lastIndexOf(QLatin1String("*."));
        lstExtensions.append(strFilter.mid(nDot + 2).remove(QLatin1Char(')')));
    }
    QString strName;
    if (CHXSFileDialog::getSaveFileName(nullptr, tr("Export Graphics"), strName, lstFilters, lstExtensions) != 0)
        return;
    if (strName.isEmpty())
        return;
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0)
        CHXPreference::setUsersPreferredFormat(strName.mid(nDot + 1));
    // The picture is taken only now, after the file dialog has closed, so a cancelled export does
    // not repaint or resize the console.
    QImage oImage = getPrintImage();
    ESTATUS nStatus = HXS_NO_PROBLEM;
    // DICOM needs its own writer; every other name, including one without an extension, goes to
    // the general image exporter. Both report through nStatus, so the error handling below serves
    // either path.
    if (nDot >= 0 && strName.mid(nDot).compare(QLatin1String(".dcm"), Qt::CaseInsensitive) == 0) {
        CDicomExporter oExporter(strName, false, 0, 0);
        nStatus = oExporter.writeDicomGraphics(oImage);
    } else {
        CHXSImageExporter oExporter;
        nStatus = oExporter.saveImage(oImage, strName);
    }
    // A failed write is reported with its own cause (the dialog refused an unwritable folder
    // already): a file that cannot be opened or written is not a missing write permission.
    if (nStatus != 0)
        CHXSErrorHandler::errorMessage(nullptr, static_cast<tag_estatus>(nStatus), QString());
}
