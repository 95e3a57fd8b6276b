// The line-profile window: frame, tool bars, commands, persistence and the tracking of closed
// datasets (constrained mode).

#include "graphs/HXSProfileWindow.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/GraphOutput.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hximage/CILLineProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// Each row holds an icon path and the name given to its menu action. onSelShowGridLines() finds
// the row by that name and takes the grid mode at the same index of its own array, so the row
// order here and the order there must change together.
const char* const kGridIcons[4][2] = {{":/Resource/grid_none.xpm", "None"},
                                      {":/Resource/grid_vert.xpm", "Vertical"},
                                      {":/Resource/grid_horiz.xpm", "Horizontal"},
                                      {":/Resource/grid_both.xpm", "Both"}};

} // namespace

// Creates the bare frame only. Controls, chart and profile data come from initInstance(), which
// has to follow before the window is of use.
CHXSProfileWindow::CHXSProfileWindow(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags | Qt::Window)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setWindowTitle(QStringLiteral("Line Profile Window"));
}

CHXSProfileWindow::~CHXSProfileWindow()
{
    // The profile object is created in initInstance() and owned by this window. If initInstance()
    // never got that far, deleting a null pointer does nothing.
    delete m_pProfileData;
}

// Creates the widgets of both tool bar rows with their icons and help texts, but connects nothing;
// createChildBar() fills and connects them afterwards. The widgets belong to their bars, which Qt
// deletes with the window.
int CHXSProfileWindow::createChildBar1()
{
    QFont font = this->font();
    // Makes the text two points smaller, 9 becoming 7 for example, and never lets the size fall
    // below 1, because Qt accepts only point sizes above zero.
    font.setPointSize(std::max(1, font.pointSize() - 2));
    setFont(font);
    setIconSize(QSize(20, 20));
    QToolBar* bar = addToolBar(QStringLiteral("Tool Bar"));
    if (!bar)
        return HXS_OUT_OF_MEMORY;
    bar->setMovable(false);
    bar->setFloatable(false);
    m_pLblOrientation = new QLabel(tr("Line Orientation: "), bar);
    m_pOrienCombo = new QComboBox(bar);
    m_pLblLineWidth = new QLabel(tr("Width: "), bar);
    m_pWidthSpinBox = new QSpinBox(bar);
    m_pWidthSpinBox->setRange(1, 10);
    m_pPosLabel = new QLabel(tr("Position: (9999)"), bar);
    m_pShowGridLines = new QToolButton(bar);
    m_pGridLinesMenu = new QMenu(m_pShowGridLines);
    for (const auto& grid : kGridIcons) {
        QAction* action = m_pGridLinesMenu->addAction(QIcon(QString::fromLatin1(grid[0])), QString());
        // The action has no visible text, so its object name is what identifies the choice when
        // the menu reports it.
        action->setObjectName(QString::fromLatin1(grid[1]));
    }
    m_pGridLinesMenu->setActiveAction(m_pGridLinesMenu->actions().first());
    m_pShowGridLines->setMenu(m_pGridLinesMenu);
    m_pShowGridLines->setPopupMode(QToolButton::InstantPopup);
    m_pShowGridLines->setIcon(QIcon(QStringLiteral(":/Resource/grid_none.xpm")));
    m_pShowGridLines->setAutoRaise(true);
    line2 = new QFrame(bar);
    line2->setFrameShape(QFrame::VLine);
    line2->setFrameShadow(QFrame::Sunken);
    m_pExportButton = new QToolButton(bar);
    m_pExportButton->setIcon(QIcon(QStringLiteral(":/Resource/export_enabled.xpm")));
    m_pCopyToClipboardButton = new QToolButton(bar);
    m_pCopyToClipboardButton->setIcon(QIcon(QStringLiteral(":/Resource/filecopy_enabled.xpm")));
    m_pPrintButton = new QToolButton(bar);
    m_pPrintButton->setIcon(QIcon(QStringLiteral(":/Resource/fileprint_enabled.xpm")));
    for (QToolButton* button : {m_pExportButton, m_pCopyToClipboardButton, m_pPrintButton})
        button->setAutoRaise(true);
    // The order in this list is the order of the widgets from left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pLblOrientation, m_pOrienCombo, m_pLblLineWidth, m_pWidthSpinBox,
                                                       m_pPosLabel, m_pShowGridLines, line2, m_pExportButton,
                                                       m_pCopyToClipboardButton, m_pPrintButton})
        bar->addWidget(w);
    bar->adjustSize();

    // The break must come before the second bar is added; it puts that bar on a row of its own
    // instead of beside the first.
    addToolBarBreak(Qt::TopToolBarArea);
    QToolBar* limits = addToolBar(QStringLiteral("Tool Bar 2"));
    if (!limits)
        return HXS_OUT_OF_MEMORY;
    limits->setMovable(false);
    limits->setFloatable(false);
    // The two helpers below give the labels and limit boxes of the second row the same look. They
    // capture local variables by reference, so they must not outlive this function.
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, limits);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(font);
        return l;
    };
    auto box = [&]() {
        auto* b = new QDoubleSpinBoxEx(limits);
        b->setFixedWidth(70);
        b->setFont(font);
        return b;
    };
    m_pLblXMin = label(tr("X Min: "));
    m_pMinXSpinBox = box();
    m_pMinXSpinBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_pLblXMax = label(tr("X Max: "));
    m_pXMaxSB = box();
    m_pLblYMin = label(tr("Y Min: "));
    m_pYMinSB = box();
    m_pLblYMax = label(tr("Y Max: "));
    m_pYMaxSB = box();
    m_pResetDefaults = new QToolButton(limits);
    m_pResetDefaults->setIcon(QIcon(QStringLiteral(":/Resource/undoArrow01.xpm")));
    m_pResetDefaults->setFont(font);
    m_pFullScaleChkBox = new QCheckBox(tr("Full Scale"), limits);
    m_pFullScaleChkBox->setChecked(true);
    m_pLogScaleChkBox = new QCheckBox(tr("Logarithmic Scale"), limits);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pResetDefaults, m_pFullScaleChkBox, m_pLogScaleChkBox}) {
        w->setFont(font);
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_pLblXMin, m_pMinXSpinBox, m_pLblXMax, m_pXMaxSB, m_pLblYMin,
                                                       m_pYMinSB, m_pLblYMax, m_pYMaxSB, m_pResetDefaults,
                                                       m_pFullScaleChkBox, m_pLogScaleChkBox})
        limits->addWidget(w);
    limits->adjustSize();

    m_pShowGridLines->setToolTip(QStringLiteral("<b>Axis grid display selection: </b>Selects the grid lines parallel to axis for display."));
    m_pExportButton->setToolTip(QStringLiteral("<b>Export Data: </b> Exports the line profile data to a file."));
    m_pCopyToClipboardButton->setToolTip(QStringLiteral("<b>Copy to Clipboard: </b> Copies the current line profile view as an image to the clipboard."));
    m_pPrintButton->setToolTip(QStringLiteral("<b>Print: </b> Prints the current line profile view."));
    m_pShowGridLines->setWhatsThis(QStringLiteral("<b>Axis grid display selection: </b><br>Allows to display the grid line pattern in the line profile window.</br>"));
    m_pExportButton->setWhatsThis(QStringLiteral("<b>Export:</b><br>Export the current line profile as a data file in the selected format.</br>"));
    m_pCopyToClipboardButton->setWhatsThis(QStringLiteral("<b>Copy to Clipboard:</b><br>Copy the current line profile to the system clipboard.</br>"));
    m_pPrintButton->setWhatsThis(QStringLiteral("<b>Print:</b><br>Print the current line profile contents.</br>"));
    m_pLblOrientation->setWhatsThis(QStringLiteral("<b>Line Orientation:</b><br>Allows to select Vertical, Horizontal, or Free Hand line profile options for the active image window. The Free Hand option allows to drag end points of the line profile to be anywhere on the image.</br>"));
    m_pLblLineWidth->setWhatsThis(QStringLiteral("<b>Width:</b><br>Set the line profile width.</br>"));
    m_pPosLabel->setWhatsThis(QStringLiteral("<b>Position:</b><br>Set the line position in pixels.</br> "));
    m_pLblXMin->setWhatsThis(QStringLiteral("<b>X Min:</b><br>Sets the line profile x-axis minimum. If units are in Count, it is represented in pixels and if units are in <b>Radiance</b>, its represented in centimeters.</br>"));
    m_pLblXMax->setWhatsThis(QStringLiteral("<b>X Max:</b><br>Sets the line profile x-axis maximum. If units are in Count, it is represented in pixels and if units are in <b>Radiance</b>, its represented in centimeters.</br>"));
    m_pLblYMin->setWhatsThis(QStringLiteral("<b>Y Min:</b><br>Sets the line profile y-axis minimum. The value is represented in the active image data unit. The range for y-axis is displayed as a tooltip.</br>"));
    m_pLblYMax->setWhatsThis(QStringLiteral("<b>Y Max:</b><br>Sets the line profile y-axis maximum. The value is represented in the active image data unit. The range for y-axis is displayed as a tooltip.</br>"));
    m_pResetDefaults->setWhatsThis(QStringLiteral(" <b>Reset:</b><br>Resets the X and Y axis limits to the defaults.</br>"));
    m_pFullScaleChkBox->setWhatsThis(QStringLiteral("<b>Full Scale:</b><br>Sets the X and Y-axis to limits the full range possible.</br>"));
    m_pLogScaleChkBox->setWhatsThis(QStringLiteral("<b>Logarithmic Scale:</b><br>Apply logarithimic scale to the y-axis data.</br>"));
    return 0;
}

// Sets the starting state first and makes the connections last, so that filling the controls does
// not run the slots before the chart and the profile data exist.
int CHXSProfileWindow::createChildBar()
{
    const int status = createChildBar1();
    if (status != 0)
        return status;
    // The position of an item is used as its eLPOrientation value: onSelChangeOreinCombo() casts
    // the index and setWidgetStatus() sets it from the enum. Reordering or inserting items would
    // therefore select the wrong orientation.
    m_pOrienCombo->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Free Hand")});
    m_pOrienCombo->setCurrentIndex(0);
    m_pFullScaleChkBox->setChecked(true);
    // The Y boxes start disabled, in line with the checked Full Scale box.
    m_pYMinSB->setEnabled(false);
    m_pYMaxSB->setEnabled(false);
    m_pWidthSpinBox->setRange(1, 10);
    // activated() fires only for a choice made by the user, so setWidgetStatus() can set the index
    // without starting an orientation change.
    connect(m_pOrienCombo, SIGNAL(activated(int)), this, SLOT(onSelChangeOreinCombo(int)));
    // A width change goes straight to the application and not through a slot of this window.
    // Unlike activated(), valueChanged() also fires when code changes the value.
    if (CHXSApplication* app = getApp())
        connect(m_pWidthSpinBox, SIGNAL(valueChanged(int)), app, SLOT(onValueChangeWidthSpinBox(int)));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportBtn()));
    connect(this, SIGNAL(shootExportSignal()), this, SLOT(onClickExportBtn()));
    connect(m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(onClickCopyToClipboardBtn()));
    connect(m_pPrintButton, SIGNAL(clicked()), this, SLOT(onClickPrintBtn()));
    connect(m_pXMaxSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeMaxSpinBox(double)));
    connect(m_pMinXSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeMinSpinBox(double)));
    connect(m_pYMaxSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeYMaxSpinBox(double)));
    connect(m_pYMinSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeYMinSpinBox(double)));
    connect(m_pResetDefaults, SIGNAL(clicked()), this, SLOT(onReset()));
    // clicked() reports only user clicks, so a setChecked() from code does not run the scale
    // slots.
    connect(m_pFullScaleChkBox, SIGNAL(clicked()), this, SLOT(onClickFullScaleChkBox()));
    connect(m_pLogScaleChkBox, SIGNAL(clicked()), this, SLOT(onClickLogScaleChkBox()));
    connect(m_pGridLinesMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelShowGridLines(QAction*)));
    return 0;
}

// Builds the controls, then the chart, then the profile data, and connects the dataset signals
// only after these exist, because their slots read the profile record. A non-zero status from
// either of the first two steps is returned at once. It is meant to run once per window, since
// each run creates new bars and a new profile object.
int CHXSProfileWindow::initInstance()
{
    int status = createChildBar();
    if (status != 0)
        return status;
    m_pProfileView = new CHXSAnalyseView1(this, "ProfileView");
    status = m_pProfileView->initInstance();
    if (status != 0)
        return status;
    m_pProfileView->setMinimumSize(760, 150);
    setMinimumSize(760, 230);
    setCentralWidget(m_pProfileView);
    setFocusProxy(m_pProfileView);
    setContentsMargins(5, 5, 5, 5);
    m_pProfileView->show();
    m_oClosedClickNumbers.clear();
    m_pProfileData = new CILLineProfile();
    if (CHXSApplication* app = getApp()) {
        connect(app, SIGNAL(datasetRemoved(CHXSDataset*)), this, SLOT(onDatasetRemoved(CHXSDataset*)));
        connect(app, SIGNAL(datasetAdded(CHXSDataset*)), this, SLOT(onDatasetAdded(CHXSDataset*)));
    }
    const SWndSettings settings = CHXPreference::getSettings()->getProfileSettings();
    // Where there is no primary screen, an assumed 800 by 600 area stands in, so the placement
    // below has numbers to work with.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
    QRect stored = settings.m_oGeometry;
    // A stored width of 0 or 1 counts as no stored geometry, as with an empty rectangle, and the
    // default placement is used instead.
    if (stored.width() > 1) {
        if (stored.left() > screen.width())
            stored.setLeft(screen.width() - stored.width());
        if (stored.top() > screen.height())
            stored.setTop(screen.height() - stored.height());
        resize(stored.width(), stored.height());
        move(stored.left(), stored.top());
    } else {
        resize(680, 200);
        move(screen.center().x() - 340, screen.center().y() - 100);
    }
    // A colour that is not valid means none was stored, and the chart then keeps its own. The same
    // holds for the line colour.
    if (settings.m_oBackColor.isValid())
        m_pProfileView->setBackColor(settings.m_oBackColor);
    if (settings.m_oLineColor.isValid())
        m_pProfileView->setLineColor(settings.m_oLineColor);
    return 0;
}

int CHXSProfileWindow::exitInstance()
{
    SWndSettings settings;
    // x() and y() give the position including the window frame, as move() takes it, and size()
    // gives the inner size, as resize() takes it. Mixing in geometry() here would shift the window
    // by the frame's thickness at each restart.
    settings.m_oGeometry = QRect(x(), y(), size().width(), size().height());
    if (m_pProfileView) {
        settings.m_oBackColor = m_pProfileView->getBackColor();
        settings.m_oLineColor = m_pProfileView->getLineColor();
    }
    CHXPreference::getSettings()->setProfileSettings(settings);
    return 0;
}

void CHXSProfileWindow::reparentWindow()
{
    if (CHXSApplication* app = getApp())
        app->addWidgetToWorkSpace(this);
}

void CHXSProfileWindow::updateWindow()
{
    // repaint() draws the frame at once and does not wait for the event loop; the chart is
    // refreshed after it.
    repaint();
    refreshView();
}

void CHXSProfileWindow::refreshView()
{
    if (m_pProfileView)
        m_pProfileView->refreshView();
}

QImage CHXSProfileWindow::getPrintImage()
{
    return m_pProfileView ? m_pProfileView->getPrintImage() : QImage();
}

// The window keeps ownership of the returned object, so the caller must not delete it. It is null
// before initInstance() has created it.
CIL1DData* CHXSProfileWindow::getProfileData()
{
    return m_pProfileData;
}

// Gives the description attached to the profile, or null when there is no profile or nothing is
// attached. The cast is unchecked, so whatever is attached to m_pProfileData has to be an
// sAdditionalProfileData.
sAdditionalProfileData* CHXSProfileWindow::profileRecord() const
{
    return m_pProfileData ? static_cast<sAdditionalProfileData*>(m_pProfileData->getRelatedData()) : nullptr;
}

// Cuts the title at its first colon and trims the rest: "AB12 : left" gives "AB12". A title
// without a colon is used whole, and one that starts with a colon gives an empty string.
QString CHXSProfileWindow::clickNumberPart(const QString& strTitle)
{
    const int colon = strTitle.indexOf(QLatin1Char(':'));
    return (colon < 0 ? strTitle : strTitle.left(colon)).trimmed();
}

void CHXSProfileWindow::windowClose(bool)
{
    // Closing is handled in closeEvent (which tells the application); this notice adds nothing.
}

void CHXSProfileWindow::onClickShowCursors()
{
    // The profile chart draws no cursors, so there are none to show.
}

void CHXSProfileWindow::setPosLabelValue(int nValue)
{
    if (!m_pPosLabel)
        return;
    m_pPosLabel->setText(tr("Position: (%1)").arg(nValue));
    // Paints the new number immediately, so the label keeps up even if the event loop is busy.
    m_pPosLabel->repaint();
}

// Brings the width and orientation controls in line with a profile set elsewhere. The width box
// stays disabled for a free-hand line and in constrained mode, where enabling it would break the
// lock.
void CHXSProfileWindow::setWidgetStatus(int nWidth, int MaxWidth, int nOreint)
{
    if (!m_pWidthSpinBox)
        return;
    m_pWidthSpinBox->setEnabled(nOreint != eLPFreeHand && !m_bConstrainedMode);
    // The range goes in before the value, because a spin box clamps to its current range: with an
    // old maximum of 10, a new width of 15 would end up as 10. Either call may emit valueChanged()
    // and so reach the application.
    m_pWidthSpinBox->setRange(1, MaxWidth);
    m_pWidthSpinBox->setValue(nWidth);
    m_pOrienCombo->setCurrentIndex(nOreint);
}

// Answers whether a reload can be spared. It only ever writes false, when the record passed in is
// the very one on show and no update is demanded; otherwise the caller's value stands, so the
// caller must set it beforehand. Records are compared by address and not by content, and a missing
// record never matches.
void CHXSProfileWindow::checkReload(sAdditionalProfileData* pData, bool bUpdate, bool* pbReload)
{
    sAdditionalProfileData* record = profileRecord();
    if (record && record == pData && !bUpdate && pbReload)
        *pbReload = false;
}

void CHXSProfileWindow::isProfileWndVisible(bool* bVisible)
{
    if (bVisible)
        *bVisible = isVisible();
}

// Detaches the record without deleting it. From then on profileRecord() gives null, so
// checkReload() no longer spares a reload and the availability check returns early.
void CHXSProfileWindow::setProfileDataReset()
{
    if (m_pProfileData)
        m_pProfileData->setRelatedData(nullptr);
}

// Tells the application first, then listeners through the signal, and last adjusts the width box
// by the same rule as setWidgetStatus().
void CHXSProfileWindow::onSelChangeOreinCombo(int nIndex)
{
    if (CHXSApplication* app = getApp())
        app->setProfileOrientation(nIndex);
    emit orientationChanged(static_cast<eLPOrientation>(nIndex));
    m_pWidthSpinBox->setEnabled(nIndex != eLPFreeHand && !m_bConstrainedMode);
}

void CHXSProfileWindow::onSelShowGridLines(QAction* pAction)
{
    if (!pAction)
        return;
    const QString name = pAction->objectName().toLower();
    // Runs parallel to the rows of kGridIcons. Choosing "Vertical" matches row 1, which sets
    // eVerticalGridLines and puts that row's icon on the button. A name that matches no row
    // changes nothing.
    static const eGraphGridModes modes[4] = {eNoGridLines, eVerticalGridLines, eHorizontalGridLines, eBothGridLines};
    for (int i = 0; i < 4; ++i) {
        if (name == QString::fromLatin1(kGridIcons[i][1]).toLower()) {
            if (m_pProfileView)
                m_pProfileView->setGridMode(modes[i]);
            m_pShowGridLines->setIcon(QIcon(QString::fromLatin1(kGridIcons[i][0])));
        }
    }
    refreshView();
}

void CHXSProfileWindow::onClickCopyToClipboardBtn()
{
    hxgraph::copyImageToClipboard(getPrintImage());
}

void CHXSProfileWindow::onClickPrintBtn()
{
    hxgraph::printGraphImage(getPrintImage());
}

// Reacts only to datasets that belong to a sequence. It keeps a copy of the shown record if that
// record came from the removed dataset, locks the controls, notes the click number as closed and
// then updates the chart's title.
void CHXSProfileWindow::onDatasetRemoved(CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->isPartOfSequence())
        return;
    const QString click = pDataset->getClickNumber();
    sAdditionalProfileData* record = profileRecord();
    // The address kept from the last copy prevents copying the same record twice. The title's
    // click number is compared without regard to case.
    if (record && record != m_pClosedProfileData
        && clickNumberPart(record->strTitle).compare(click, Qt::CaseInsensitive) == 0) {
        m_pClosedProfileData = record;
        m_sClosedProfileData = *record;
    }
    setConstrainedModeOn(true);
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(pDataset->getSequenceDataset());
    // When the whole sequence window is closing, its datasets are not noted as closed one by one;
    // the list is for datasets removed from a sequence that stays open.
    if (window && !window->isClosing())
        m_oClosedClickNumbers.append(click);
    updateProfileAvailabilityStatus();
}

// The order matters: the lock is released and the number taken off the list before the check,
// which locks again if the shown profile's dataset is still closed. With A and B closed and A on
// show, adding B back leaves A on the list, so the controls end up locked again.
void CHXSProfileWindow::onDatasetAdded(CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->isPartOfSequence())
        return;
    setConstrainedModeOn(false);
    // Removes each occurrence, since a number is appended on removal without a test for one
    // already there.
    m_oClosedClickNumbers.removeAll(pDataset->getClickNumber());
    updateProfileAvailabilityStatus();
}

void CHXSProfileWindow::updateProfileAvailabilityStatus()
{
    sAdditionalProfileData* record = profileRecord();
    // A null title means none was ever set. An empty but non-null title passes this test.
    if (!record || record->strTitle.isNull())
        return;
    const QString click = clickNumberPart(record->strTitle);
    // Puts the plain title back first, which also takes away a closed mark from an earlier check.
    // The mark is written to the chart only and never to the record, so the original title remains
    // available for this.
    if (m_pProfileView)
        m_pProfileView->setDatasetName(record->strTitle);
    if (m_oClosedClickNumbers.contains(click)) {
        setConstrainedModeOn(true);
        if (m_pProfileView) {
            m_pProfileView->setDatasetName(click + QStringLiteral("(Closed/Not Available)"));
            m_pProfileView->refreshView();
        }
    }
}

// Locks or unlocks the nine controls. Locking remembers which were enabled and unlocking restores
// just that: Y boxes that were off because of Full Scale stay off afterwards.
void CHXSProfileWindow::setConstrainedModeOn(bool bOn)
{
    // This test protects the saved states. Locking a second time would find all controls disabled,
    // save that, and leave them disabled after unlocking.
    if (bOn == m_bConstrainedMode)
        return;
    m_bConstrainedMode = bOn;
    // The position in this array ties each control to its saved field. The save and the restore
    // below follow the same order, so a new control has to be added in all three places, along
    // with the count of 9.
    QWidget* controls[9] = {m_pXMaxSB, m_pMinXSpinBox, m_pYMinSB, m_pYMaxSB, m_pOrienCombo,
                            m_pWidthSpinBox, m_pResetDefaults, m_pFullScaleChkBox, m_pLogScaleChkBox};
    SavedWidgetStatus& s = m_sSavedWidgetStatus;
    if (bOn) {
        bool enabled[9];
        for (int i = 0; i < 9; ++i) {
            enabled[i] = controls[i] && controls[i]->isEnabled();
            if (controls[i])
                controls[i]->setEnabled(false);
        }
        s.xMax = enabled[0];
        s.xMin = enabled[1];
        s.yMin = enabled[2];
        s.yMax = enabled[3];
        s.orientation = enabled[4];
        s.width = enabled[5];
        s.reset = enabled[6];
        s.full = enabled[7];
        s.log = enabled[8];
    } else {
        const bool saved[9] = {bool(s.xMax), bool(s.xMin), bool(s.yMin), bool(s.yMax), bool(s.orientation),
                               bool(s.width), bool(s.reset), bool(s.full), bool(s.log)};
        for (int i = 0; i < 9; ++i) {
            if (controls[i])
                controls[i]->setEnabled(saved[i]);
        }
    }
}

void CHXSProfileWindow::closeEvent(QCloseEvent* event)
{
    emit preClose();
    event->accept();
}

void CHXSProfileWindow::hideEvent(QHideEvent*)
{
    // Hiding keeps the profile and its limits for the next show; only closing tells the application.
}

void CHXSProfileWindow::resizeEvent(QResizeEvent* event)
{
    // The open list is a popup window of its own and would stay where it was while the combo box
    // moves. The test is needed because a resize can arrive before the tool bars are built.
    if (m_pOrienCombo)
        m_pOrienCombo->hidePopup();
    QMainWindow::resizeEvent(event);
}
