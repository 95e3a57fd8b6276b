// The image window's tool bar, the wiring of its controls and of the image view, and the relays
// of the view's profile signals.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the window's tool bar and connects its controls and the image view to the window's slots.
// createHelperToolBar() has to succeed before initSignals() runs, since the latter connects the
// controls without testing their pointers. A few controls are connected as soon as they are
// created, the rest in initSignals(). The view's profile signals end in small slots that emit the
// window's own signals, so listeners can connect to the window without knowing the view.
QToolButton* makeIconButton(QWidget* pParent, const QString& strIcon, const QString& strTip, const QString& strWhatsThis)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(26, 26));
    pButton->setFixedSize(26, 26);
    pButton->setAutoRaise(true);
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhatsThis);
    pButton->setFocusPolicy(Qt::NoFocus);
    return pButton;
}

const char* const kLayerTipTabs = " \t\t\t\t\t\t\t\t   \t\t\t\t\t\t\t\t   \t\t\t\t\t\t\t\t   \t\t\t\t\t\t\t\t\t";

} // namespace

// Needs m_pDataset to be set, because the kinetic check decides which controls exist. Meant to run
// once per window: another call would add a second bar and shrink the window font again.
ESTATUS CHXSImageWindow::createHelperToolBar()
{
    m_pToolBar = addToolBar(QStringLiteral("ToolBar1"));
    // Leaves before any control is created, so the caller must not go on to initSignals() after
    // this result.
    if (!m_pToolBar)
        return HXS_OUT_OF_MEMORY;
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The single parent of the whole row: each control is created as its child, so Qt deletes them
    // with it.
    auto* pHolder = new QWidget(m_pToolBar);
    auto* pLayout = new QHBoxLayout();
    pLayout->setContentsMargins(1, 1, 1, 1);
    pLayout->setSpacing(3);
    // Fixed widgets keep their size hint, which leaves spare width to the expanding spacer further
    // down.
    auto addFixed = [pLayout](QWidget* pWidget) {
        pWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pLayout->addWidget(pWidget);
    };

    m_pUnitsLabel = new QLabel(QStringLiteral("Units:"), pHolder);
    addFixed(m_pUnitsLabel);
    m_pUnitsBox = new QComboBox(pHolder);
    m_pUnitsBox->setMinimumWidth(100);
    // The box follows its texts: a unit named after the first show (a result click's) stays whole.
    m_pUnitsBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addFixed(m_pUnitsBox);
    m_pDisplayLabel = new QLabel(QStringLiteral("Display:"), pHolder);
    addFixed(m_pDisplayLabel);
    m_pDisplayBox = new QComboBox(pHolder);
    addFixed(m_pDisplayBox);

    const QString strTabs = QString::fromLatin1(kLayerTipTabs);
    // Both layer buttons start with the photograph icon and get no menu or text here; those have
    // to be supplied elsewhere.
    m_pForegroundButton = new QToolButton(pHolder);
    m_pForegroundButton->setIcon(QIcon(QStringLiteral(":/Resource/photograph_icon.xpm")));
    m_pForegroundButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pForegroundButton->setToolTip(QStringLiteral("<b>Select Foreground:</b>\nClick on the button to cycle through the "
                                                   "available foreground options")
                                    + strTabs + QStringLiteral("or select the foreground from the popup menu."));
    // In this mode a click on the button's face emits clicked(), which initSignals() uses to cycle
    // the foreground, while the arrow beside it opens the menu.
    m_pForegroundButton->setPopupMode(QToolButton::MenuButtonPopup);
    addFixed(m_pForegroundButton);
    m_pOnLabel = new QLabel(QStringLiteral(" on "), pHolder);
    addFixed(m_pOnLabel);
    m_pBackgroundButton = new QToolButton(pHolder);
    m_pBackgroundButton->setIcon(QIcon(QStringLiteral(":/Resource/photograph_icon.xpm")));
    m_pBackgroundButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pBackgroundButton->setToolTip(QStringLiteral("<b>Select Background:</b>\nClick on the button to cycle through the "
                                                   "available background options")
                                    + strTabs + QStringLiteral("or select the background from the popup menu."));
    m_pBackgroundButton->setPopupMode(QToolButton::MenuButtonPopup);
    addFixed(m_pBackgroundButton);

    m_pTransIllumCheckBox = new QCheckBox(QStringLiteral("Transillumination Location"), pHolder);
    // An explicitly hidden child stays hidden when its parent is shown, so the box appears only
    // after a call that shows it.
    m_pTransIllumCheckBox->hide();
    addFixed(m_pTransIllumCheckBox);

    // The accumulation box is created for kinetic datasets only, so code that uses
    // m_pAccumCheckBox has to allow for its absence. Its connection is made here and not in
    // initSignals() for the same reason.
    if (m_pDataset->IsKineticData()) {
        m_pAccumCheckBox = new QCheckBox(QStringLiteral("Accumulation Mode"), pHolder);
        m_pAccumCheckBox->setText(QStringLiteral("Accumulate"));
        m_pAccumCheckBox->setToolTip(QStringLiteral("Enable/Disable Accumulation"));
        m_pAccumCheckBox->setWhatsThis(
            QStringLiteral("<b>Accumulate Kinetic data : </b>Enable/Disable kinetic data accumulation during kinetic data "
                           "play back or exporting as a movie"));
        m_pAccumCheckBox->setChecked(false);
        addFixed(m_pAccumCheckBox);
        connect(m_pAccumCheckBox, SIGNAL(toggled(bool)), this, SLOT(onAccumCheckBoxClicked(bool)));
    }

    // Takes up the spare width and so pushes the Options button and everything after it to the
    // right edge.
    pLayout->addItem(new QSpacerItem(50, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pOptionsButton = new QPushButton(QStringLiteral("Options"), pHolder);
    m_pOptionsButton->setWhatsThis(QStringLiteral("<b>Options:</b><br>Click to select from the pull- down menu to Choose a "
                                                  "display option for the images.</br>"));
    // Owned by the window, since QPushButton::setMenu() does not take ownership of the menu.
    m_pOptionsMenu = new QMenu(this);
    m_pLabelsMenu = m_pOptionsMenu->addMenu(QStringLiteral("Labels"));
    // The labels menu starts empty, and aboutToShow() gives the slot the chance to fill it just
    // before it opens.
    connect(m_pLabelsMenu, SIGNAL(aboutToShow()), this, SLOT(onAboutToShowLabelMenu()));
    // Has to be reset together with the new, empty menu; a value left at true would claim entries
    // that it does not have.
    m_bLabelMenuBuilt = false;
    m_pOptionsButton->setMenu(m_pOptionsMenu);
    pLayout->addWidget(m_pOptionsButton);

    m_pInfoButton = new QPushButton(QIcon(m_oDownArrow), QStringLiteral("Info"), pHolder);
    // Checkable so that the button emits toggled(bool), which initSignals() connects to
    // onShowDetails().
    m_pInfoButton->setCheckable(true);
    m_pInfoButton->setMinimumWidth(60);
    addFixed(m_pInfoButton);

    m_pSeparator = new QFrame(pHolder);
    m_pSeparator->setFrameShape(QFrame::VLine);
    m_pSeparator->setFrameShadow(QFrame::Sunken);
    m_pSeparator->setFixedHeight(26);
    pLayout->addWidget(m_pSeparator);

    // The What's This text is left empty here and set near the end of this method.
    m_pExportButton = makeIconButton(pHolder, QStringLiteral(":/Resource/export_graphics.xpm"),
                                     QStringLiteral("<b>Export Graphics: </b> Exports the current image view as an image."),
                                     QString());
    addFixed(m_pExportButton);
    m_pSnapshotButton = makeIconButton(
        pHolder, QStringLiteral(":/Resource/snapshot.xpm"),
        QStringLiteral("<b>Save Snapshot: </b> Save the current image view as a snapshot."),
        QStringLiteral("<b>Save Snapshot: </b><br>Click this button to Creates a preview picture (snapshot) of the image or "
                       "thumbnails that the Helvix Browser displays when the data are selected in the browser</br>"));
    addFixed(m_pSnapshotButton);
    m_pImportIDsButton = makeIconButton(
        pHolder, QStringLiteral(":/Resource/ImportID.xpm"),
        QStringLiteral("<b>Import Scanned IDs: </b>Import Scanned IDs from queue and label the subject ROIs."),
        QStringLiteral("<b>Import Scanned IDs: </b><br>Import Scanned IDs from queue and label the subject ROIs.</br>"));
    addFixed(m_pImportIDsButton);
    connect(m_pImportIDsButton, SIGNAL(clicked()), this, SLOT(onClickImportScannedChipIDButton()));
    m_pAutoSubjectROIButton = makeIconButton(
        pHolder, QStringLiteral(":/Resource/SubjectROIs.xpm"),
        QStringLiteral("<b>Auto Subject ROIs: </b>Draw subject rectangle ROIs automatically."),
        QStringLiteral("<b>Auto Subject ROIs: </b><br>Draw subject rectangle ROIs automatically.</br>"));
    addFixed(m_pAutoSubjectROIButton);
    connect(m_pAutoSubjectROIButton, SIGNAL(clicked()), this, SLOT(onClickAutoSubjectROIsButton()));

    // The layout was created without a parent; this call hands it to the holder, which then owns
    // it.
    pHolder->setLayout(pLayout);
    pHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tool bar sees the whole row as one item, so it cannot move single controls into its
    // overflow menu.
    m_pToolBar->addWidget(pHolder);

    // Without this, clicking a control would take the keyboard focus away from the widget that
    // holds it. Buttons from makeIconButton() already have this policy, so repeating it for them
    // changes nothing.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUnitsBox), static_cast<QWidget*>(m_pExportButton),
                             static_cast<QWidget*>(m_pDisplayBox), static_cast<QWidget*>(m_pInfoButton),
                             static_cast<QWidget*>(m_pToolBar), static_cast<QWidget*>(m_pTransIllumCheckBox),
                             static_cast<QWidget*>(m_pSnapshotButton), static_cast<QWidget*>(m_pImportIDsButton)})
        pWidget->setFocusPolicy(Qt::NoFocus);
    m_pAutoSubjectROIButton->setFocusPolicy(Qt::NoFocus);

    QFont oFont = font();
    // Two points smaller than the window's current font, but at least 1 because setPointSize()
    // needs a positive value: 9 becomes 7, and 2 becomes 1.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUnitsBox), static_cast<QWidget*>(m_pUnitsLabel),
                             static_cast<QWidget*>(m_pDisplayLabel), static_cast<QWidget*>(m_pDisplayBox),
                             static_cast<QWidget*>(m_pTransIllumCheckBox), static_cast<QWidget*>(m_pInfoButton)})
        pWidget->setFont(oFont);
    m_pTransIllumCheckBox->setMinimumWidth(175);

    m_pUnitsBox->setWhatsThis(QStringLiteral(
        "<b>Units Calibration : </b>Select the units calibration to be applied to luminescent of current dataset."));
    m_pDisplayBox->setWhatsThis(QStringLiteral("<b>Displayed Image : </b>Shows the list of available images in this "
                                               "dataset. Select the image to be displayed from this list."));
    m_pExportButton->setWhatsThis(
        QStringLiteral("<b>Export : </b>Click this button to export the contents of the dataset window as an image.<br> "
                       "<br>The (file) format for the exported image can be selected from the ensuing window."));
    m_pInfoButton->setWhatsThis(QStringLiteral("<b>Info : </b>Click this button to display the information about the "
                                               "active image (from ClickInfo.txt file of the dataset)"));
    m_pTransIllumCheckBox->setWhatsThis(
        QStringLiteral("<b>Show Source : </b>Check this to display the transillumination position."));
    return HXS_NO_PROBLEM;
}

// These are string-based connections, checked only at run time: a renamed slot or changed
// parameter list still compiles, and the connection then fails with no more than a warning. Keep
// the signatures here in step with the declarations.
void CHXSImageWindow::initSignals()
{
    CHXSChildWindow::initSignals();
    // activated() is emitted only when the user picks an entry, so filling the box or setting its
    // index from code does not run the slot. The same holds for the display box.
    connect(m_pUnitsBox, SIGNAL(activated(int)), this, SLOT(selChangedUnitType(int)));
    connect(m_pDisplayBox, SIGNAL(activated(int)), this, SLOT(selChangedImageType(int)));
    connect(m_pSnapshotButton, SIGNAL(clicked()), this, SLOT(updateThumbnail()));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(signalExportGraphics()));
    connect(m_pBackgroundButton, SIGNAL(clicked()), this, SLOT(onSetBackgroundTBClicked()));
    connect(m_pForegroundButton, SIGNAL(clicked()), this, SLOT(onSetForegroundTBClicked()));
    // Unlike clicked(), toggled() also fires when code changes the checked state, so setChecked()
    // on this button shows or hides the details as well.
    connect(m_pInfoButton, SIGNAL(toggled(bool)), this, SLOT(onShowDetails(bool)));
    // clicked() is not emitted by setChecked(), so code can set this box without running the slot.
    connect(m_pTransIllumCheckBox, SIGNAL(clicked()), this, SLOT(onCheckTransIlluminationDisplay()));
    // The view may have no widget; the tool bar connections above then still stand and only those
    // to the view are left out.
    QWidget* pView = ImageWindowView::widget(m_pImageView);
    if (!pView)
        return;
    connect(pView, SIGNAL(updateClickPoints(double, double, bool)), this, SLOT(setXYSpectralPoints(double, double, bool)));
    connect(pView, SIGNAL(ClickZoomByRect(bool)), this, SLOT(onClickZoomByRect(bool)));
    connect(pView, SIGNAL(distanceValue(HXSCORD*, QString*)), this, SLOT(distanceValues(HXSCORD*, QString*)));
    connect(pView, SIGNAL(profileDataChanged(CILLineProfile*, bool)), this, SLOT(profileData(CILLineProfile*, bool)));
    connect(pView, SIGNAL(profileDataReset()), this, SLOT(resetProfileData()));
    connect(pView, SIGNAL(widgetStatusChanged(int, int, int)), this, SLOT(onWidgetStatusChanged(int, int, int)));
    connect(pView, SIGNAL(checkReload(sAdditionalProfileData*, bool, bool*)), this,
            SLOT(checkReload(sAdditionalProfileData*, bool, bool*)));
    connect(pView, SIGNAL(updateCropButtonState(bool)), this, SLOT(onCropImageClick(bool)));
}

// The profile pointer is passed on as received; nothing is copied or kept here, so its lifetime
// remains a matter between the view and the listeners.
void CHXSImageWindow::profileData(CILLineProfile* pProfile, bool bFlag)
{
    emit setProfileData(pProfile, bFlag);
}

void CHXSImageWindow::resetProfileData()
{
    emit setProfileDataReset();
}

void CHXSImageWindow::onWidgetStatusChanged(int nLineWidth, int nProfileLength, int nProfileType)
{
    emit setWidgetStatus(nLineWidth, nProfileLength, nProfileType);
}

// pReload carries the answer back to the view, so the listener must be connected directly. A
// queued connection would return from the emit before the value was written, and the pointers
// might no longer be valid when the slot ran. With no listener, *pReload keeps the value the view
// gave it.
void CHXSImageWindow::checkReload(sAdditionalProfileData* pData, bool bUpdate, bool* pReload)
{
    emit setcheckReload(pData, bUpdate, pReload);
}
