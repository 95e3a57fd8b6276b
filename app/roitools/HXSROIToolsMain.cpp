// The ROI tools palette: construction, the mapping of a window's ROI tools record onto the
// controls, the kind and image rules, the automatic-settings switch and measuring. The shape
// menus, the user ROI sets and the automatic ROIs have their own source files.

#include "roitools/HXSROIToolsMain.h"

#include "application/HXSApplication.h"
#include "controls3d/HXS3DROITools.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "measconfig/MeasAutoRoiSettingsWidget.h"
#include "palettes/HXSPaletteApp.h"
#include "roitools/ROIToolsSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "ui_CHXSROIToolsMain.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace hxroitools {

CHXSChildWindow* activeWindow()
{
    return hxpalettes::activeDataWindow();
}

// A non-null result means an image window with a dataset; sequence windows and a null window both
// give null, so callers need no test for the window's kind.
CHXSDataset* imageWindowDataset(CHXSChildWindow* pWindow)
{
    return pWindow && !pWindow->getIsSequenceWindow() ? pWindow->getDataset() : nullptr;
}

CHXSSequenceDataset* sequenceOfWindow(CHXSChildWindow* pWindow)
{
    return pWindow && pWindow->getIsSequenceWindow() ? pWindow->getSequenceDataset() : nullptr;
}

// The record belongs to the sequence or the dataset, not to the window or the palette. The pointer
// leads into that tool info, so what a caller writes through it is there for the next setStatus.
SRoiToolsControl* recordOf(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return nullptr;
    if (pWindow->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        return pSequence ? pSequence->getToolInfo()->getRoiToolsControl() : nullptr;
    }
    CHXSDataset* pDataset = pWindow->getDataset();
    return pDataset ? pDataset->getToolInfo()->getRoiToolsControl() : nullptr;
}

} // namespace hxroitools

using namespace hxroitools;

namespace {

// The order is fixed by kindOfIndex, which maps the combo's index to the kind, and by
// onSeqWndAutoSubjectROIClicked, which selects index 2. Change them together.
const char* const kKindItems[] = {"Measurement ROI", "Average Bkg ROI", "Subject ROI", "Mirror ROI"};

// Any index outside 1 to 3, also the -1 of a combo without a selection, counts as the measurement
// kind.
eHXSRoiTypes kindOfIndex(int nIndex)
{
    switch (nIndex) {
    case 1:
        return eAverageBkgROI;
    case 2:
        return eSubjectROI;
    case 3:
        return eMirrorROI;
    default:
        return eMeasurementROI;
    }
}

/// The menu's action of that text (case-insensitive), or null.
QAction* itemOf(QMenu* pMenu, const char* pszText)
{
    if (!pMenu)
        return nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text().compare(QLatin1String(pszText), Qt::CaseInsensitive) == 0)
            return pAction;
    }
    return nullptr;
}

// A text that the menu lacks is passed over silently, here and in setItemEnabled, so a misspelt
// item name shows no error.
void setItemVisible(QMenu* pMenu, const char* pszText, bool bVisible)
{
    if (QAction* pAction = itemOf(pMenu, pszText))
        pAction->setVisible(bVisible);
}

void setItemEnabled(QMenu* pMenu, const char* pszText, bool bEnabled)
{
    if (QAction* pAction = itemOf(pMenu, pszText))
        pAction->setEnabled(bEnabled);
}

// Covers the entries 1 to 5 that fillShapeMenu in buildMenus creates; the two ranges must match.
void setCountsEnabled(QMenu* pMenu, bool bEnabled)
{
    for (int n = 1; n <= 5; ++n)
        setItemEnabled(pMenu, QByteArray::number(n).constData(), bEnabled);
}

/// Image kinds on which no automatic ROI is made.
bool isPhotographLike(tag_eimagetype eType)
{
    switch (eType) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
    case HXS_IMAGE_FL_REFERENCE:
    case HXS_IMAGE_XRAY:
    case HXS_IMAGE_HEIGHT_MAP:
    case HXS_IMAGE_PHOTO_MASK:
        return true;
    // An overlay image also ends up here; setupUIforRoiType looks at the type of its foreground
    // image instead.
    default:
        return false;
    }
}

/// A multi-view acquisition: its luminescent section holds a rotation angle of 0 or more.
bool isMultiView(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    CPLSection* pSection = (*pDataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    if (!pSection)
        return false;
    // Starts below 0, so a successful answer of 0 counts as an angle while a value left untouched
    // does not.
    double dAngle = -1.0;
    return pSection->getQRTAngle(&dAngle) == HXS_NO_PROBLEM && dAngle >= 0.0;
}

bool hasPhotograph(CHXSDataset* pDataset)
{
    return pDataset && pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) != nullptr;
}

} // namespace

// init reaches into the form's widgets, so it must follow setupUi. The unnamed text argument is
// not used.
CHXSROIToolsMain::CHXSROIToolsMain(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags), m_pUi(new Ui::CHXSROIToolsMain)
{
    m_pUi->setupUi(this);
    setModal(bModal);
    init();
}

CHXSROIToolsMain::~CHXSROIToolsMain()
{
    destroy();
    // The form object is owned here; the widgets it created are children of the dialog and go with
    // it through Qt.
    delete m_pUi;
}

void CHXSROIToolsMain::languageChange()
{
    m_pUi->retranslateUi(this);
}

// The width is fixed at 305 and only the height follows the layout, which changes as the settings
// are shown or hidden.
QSize CHXSROIToolsMain::sizeHint() const
{
    return QSize(305, QDialog::sizeHint().height());
}

bool CHXSROIToolsMain::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        // Escape never closes the palette.
        pEvent->ignore();
        // Returning true keeps the key from QDialog's own key handling, which would close the
        // dialog on Escape.
        return true;
    }
    return QWidget::event(pEvent);
}

// The order matters: the menus must exist before their signals are connected and before
// setupUIforRoiType uses them, and the settings widget must exist before it is hidden or disabled.
// The mode and shape set here are replaced when setStatus loads the record of an image window.
void CHXSROIToolsMain::init()
{
    Ui::CHXSROIToolsMain& u = *m_pUi;
    // Font and the "Save ROIs" group.
    setFont(getMACDefaultFont());
    u.SaveROI->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QPushButton* pButton : {u.m_pDeleteRoiBtn, u.m_pLoadRoiBtn, u.m_pSaveRoiBtn})
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    u.SaveROI->setMinimumWidth(290);
    u.SaveROI->setMaximumWidth(290);
    u.SaveROI->setMinimumHeight(90);
    // The shape menus and the delete menu.
    buildMenus();
    u.btnGrid->setIcon(QIcon(QStringLiteral(":/Resource/tbGrid.xpm")));
    u.btnRoiMeas->setIcon(QIcon(QStringLiteral(":/Resource/tbMeasRoi.xpm")));
    u.btnROIDelete->setIcon(QIcon(QStringLiteral(":/Resource/tbRoiDelete.xpm")));
    u.btnContour->setIcon(QIcon(QStringLiteral(":/Resource/tbContour.xpm")));
    u.btnCircle->setIcon(QIcon(QStringLiteral(":/Resource/tbCircle.xpm")));
    u.btnRectangle->setIcon(QIcon(QStringLiteral(":/Resource/tbRectangle.xpm")));
    m_pMeasureMenu = nullptr;
    // Menus, application, kind combo and preference signals.
    connect(m_pCircleMenu, &QMenu::triggered, this, &CHXSROIToolsMain::onSelectCircleROIPopup);
    connect(m_pRectangleMenu, &QMenu::triggered, this, &CHXSROIToolsMain::onSelectRectangleROIPopup);
    connect(m_pGridMenu, &QMenu::triggered, this, &CHXSROIToolsMain::onSelectGridROIPopup);
    connect(m_pContourMenu, &QMenu::triggered, this, &CHXSROIToolsMain::onSelectContourROIPopup);
    connect(m_pDeleteMenu, &QMenu::triggered, this, &CHXSROIToolsMain::onSelectDeleteROIPopup);
    connect(m_pDeleteMenu, &QMenu::aboutToShow, this, &CHXSROIToolsMain::onDeletePopupAboutToShow);
    if (CHXSApplication* pApp = hxpalettes::application())
        connect(pApp, &CHXSApplication::datasetChanged, this, &CHXSROIToolsMain::onDatasetChanged);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // changes the index must apply the kind itself.
    connect(u.m_pRoiTypeCombo, QOverload<int>::of(&QComboBox::activated), this, &CHXSROIToolsMain::onROITypeChanged);
    if (CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler()) {
        connect(pSignals, &CHXPreferenceSignal::activeUserChanged, this, &CHXSROIToolsMain::onActiveUserChange);
        connect(pSignals, &CHXPreferenceSignal::userChanged, this, &CHXSROIToolsMain::loadRoisForUser);
    }
    // Kind items; the set name is at most 128 characters.
    for (const char* pszKind : kKindItems)
        u.m_pRoiTypeCombo->addItem(tr(pszKind));
    if (QLineEdit* pEdit = u.m_pSavedRoiFiles->lineEdit())
        pEdit->setMaxLength(128);
    // The automatic settings below the ROI set group, the 3D ROI tools as the second page.
    auto* pSettings = new MeasAutoROISettingsWidget(this);
    m_pAutoRoiSettings = pSettings;
    u.m_pMainColumn->addWidget(pSettings);
    // Created without a parent; addWidget on the stack takes it over, and from then on the stack
    // deletes it.
    m_p3DROITools = new CHXS3DROITools(nullptr);
    u.m_pROIToolsStackedWidget->addWidget(m_p3DROITools);
    u.m_pROIToolsStackedWidget->setCurrentIndex(0);
    // Automatic choice and the settings' requests.
    m_nAutoShape = eCircleShape;
    m_nAutoMode = eAutoAll;
    connect(pSettings, &MeasAutoROISettingsWidget::computeAutoROI, this, &CHXSROIToolsMain::createMeasurementAutoROI);
    connect(pSettings, &MeasAutoROISettingsWidget::sizeChanged, this, &CHXSROIToolsMain::onSizeChange);
    // Apply-to-sequence box, the user's sets and the Save button.
    u.m_pApplyToSeqCheckBox->setEnabled(false);
    u.m_pApplyToSeqCheckBox->hide();
    loadRoisForUser();
    u.btnContour->setEnabled(false);
    setEnableSave(false);
    updateUserROISaveButton();
    // Rules for the measurement kind; settings hidden and disabled; the photo mask box.
    setupUIforRoiType(eMeasurementROI);
    m_pAutoRoiSettings->hide();
    disableMeasRoiSettingsWid(true);
    connect(u.m_pPhotoMaskCB, &QCheckBox::toggled, this, &CHXSROIToolsMain::onPhotoMaskToggled);
}

void CHXSROIToolsMain::buildMenus()
{
    Ui::CHXSROIToolsMain& u = *m_pUi;
    // The item texts serve as keys: setupUIforRoiType looks the actions up by these words through
    // itemOf, so a text changed here must be changed there as well.
    auto fillShapeMenu = [](QMenu* pMenu) {
        for (int n = 1; n <= 5; ++n)
            pMenu->addAction(QString::asprintf("%d", n));
        pMenu->addAction(tr("Auto All"));
        pMenu->addAction(tr("Auto 1"));
        pMenu->addAction(tr("Free Draw"));
        pMenu->addAction(tr("Kinetic ROI"));
    };
    m_pCircleMenu = new QMenu(this);
    fillShapeMenu(m_pCircleMenu);
    u.btnCircle->setMenu(m_pCircleMenu);
    m_pRectangleMenu = new QMenu(this);
    fillShapeMenu(m_pRectangleMenu);
    u.btnRectangle->setMenu(m_pRectangleMenu);
    m_pGridMenu = new QMenu(this);
    for (const char* pszGrid : kGridDimensions)
        m_pGridMenu->addAction(QString::fromLatin1(pszGrid));
    u.btnGrid->setMenu(m_pGridMenu);
    m_pContourMenu = new QMenu(this);
    m_pContourMenu->addAction(tr("Auto All"));
    m_pContourMenu->addAction(tr("Auto 1"));
    m_pContourMenu->addAction(tr("Free Draw"));
    m_pContourMenu->addAction(tr("Kinetic ROI"));
    u.btnContour->setMenu(m_pContourMenu);
    m_pDeleteMenu = new QMenu(this);
    updateROIDeletePopup(static_cast<QStringList*>(nullptr));
    u.btnROIDelete->setMenu(m_pDeleteMenu);
}

// ---- Widgets -------------------------------------------------------------------------------------

QToolButton* CHXSROIToolsMain::toolButton(const char* pszName) const
{
    // Searches the child widgets by object name on each call and gives null for an unknown name;
    // pushButton works likewise.
    return findChild<QToolButton*>(QLatin1String(pszName));
}

QComboBox* CHXSROIToolsMain::roiTypeCombo() const
{
    return m_pUi->m_pRoiTypeCombo;
}

QComboBox* CHXSROIToolsMain::savedRoiFilesCombo() const
{
    return m_pUi->m_pSavedRoiFiles;
}

QPushButton* CHXSROIToolsMain::pushButton(const char* pszName) const
{
    return findChild<QPushButton*>(QLatin1String(pszName));
}

QCheckBox* CHXSROIToolsMain::applyToSequenceCheckBox() const
{
    return m_pUi->m_pApplyToSeqCheckBox;
}

QCheckBox* CHXSROIToolsMain::photoMaskCheckBox() const
{
    return m_pUi->m_pPhotoMaskCB;
}

QStackedWidget* CHXSROIToolsMain::pageStack() const
{
    return m_pUi->m_pROIToolsStackedWidget;
}

// The cast holds because init stores a MeasAutoROISettingsWidget in this member.
MeasAutoROISettingsWidget* CHXSROIToolsMain::autoRoiSettings() const
{
    return static_cast<MeasAutoROISettingsWidget*>(m_pAutoRoiSettings);
}

// ---- Small slots ----------------------------------------------------------------------------------

void CHXSROIToolsMain::populateAutoRoiSavedSettings(int)
{
    // The automatic-ROI settings widget fills its own list of saved settings.
}

void CHXSROIToolsMain::btnRoiMeasStateChanged(int)
{
    // Nothing is connected here: the measure button's click reaches btnRoiMeasReleased, which measures.
}

void CHXSROIToolsMain::btnRoiMeasClicked()
{
    // Nothing is connected here: the measure button's click reaches btnRoiMeasReleased, which measures.
}

// showMenu returns only once the popup has closed; the same goes for the four slots that follow.
void CHXSROIToolsMain::btnCirclePressed()
{
    m_pUi->btnCircle->showMenu();
}

void CHXSROIToolsMain::btnRectanglePressed()
{
    m_pUi->btnRectangle->showMenu();
}

void CHXSROIToolsMain::btnGridPressed()
{
    m_pUi->btnGrid->showMenu();
}

void CHXSROIToolsMain::btnContourPressed()
{
    m_pUi->btnContour->showMenu();
}

void CHXSROIToolsMain::btnROIDeletePressed()
{
    m_pUi->btnROIDelete->showMenu();
}

void CHXSROIToolsMain::onPhotoMaskToggled(bool bChecked)
{
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->onMirrorROIPhotoMaskToggled(bChecked);
}

// Works in two steps: the layout drops its cached size hint, then the surrounding CHXSPalette
// adapts its height. In any other parent the second step is left out.
void CHXSROIToolsMain::onSizeChange()
{
    if (layout())
        layout()->invalidate();
    if (auto* pPalette = qobject_cast<CHXSPalette*>(parentWidget()))
        pPalette->updateHeight();
}

void CHXSROIToolsMain::onActiveUserChange()
{
    loadRoisForUser();
    updateUserROISaveButton();
}

void CHXSROIToolsMain::disableMeasurementAutoROI()
{
    disableMeasRoiSettingsWid(true);
}

// The argument is not needed: applying the current kind again makes showSettingsForRoiType read
// the advanced option from the preferences.
void CHXSROIToolsMain::advanced_mode_options(bool)
{
    onROITypeChanged(m_pUi->m_pRoiTypeCombo->currentIndex());
}

void CHXSROIToolsMain::on3DROITransformationChanged(bool bChanged)
{
    m_p3DROITools->onTransformationChanged(bChanged);
}

void CHXSROIToolsMain::onTransformObjectChanged(QString strObject)
{
    m_p3DROITools->onTransformObjectChanged(strObject);
}

// ---- Kinds ------------------------------------------------------------------------------------------

eHXSRoiTypes CHXSROIToolsMain::mapSelectedRoiTypeToEnum() const
{
    return kindOfIndex(m_pUi->m_pRoiTypeCombo->currentIndex());
}

// Sets what can be chosen, while onROITypeChanged sets which settings are visible. A full change
// of kind needs both, as in setStatus.
void CHXSROIToolsMain::onSelChngRoiType(int nIndex)
{
    setupUIforRoiType(kindOfIndex(nIndex));
}

// The text is ignored in favour of the index, so the result does not depend on the translated
// name.
void CHXSROIToolsMain::onSelChngRoiType(const QString&)
{
    setupUIforRoiType(kindOfIndex(m_pUi->m_pRoiTypeCombo->currentIndex()));
}

void CHXSROIToolsMain::onROITypeChanged(int nIndex)
{
    showSettingsForRoiType(kindOfIndex(nIndex), true);
}

// Works in three stages: all shape buttons are enabled, then menu items are shown or hidden by the
// window and its image, then the kind enables or disables buttons and items. Visibility and
// enabling are independent, so an item may be enabled yet hidden. With no active window the menu
// items keep their state and only the buttons change.
void CHXSROIToolsMain::setupUIforRoiType(eHXSRoiTypes eType)
{
    Ui::CHXSROIToolsMain& u = *m_pUi;
    // The kinds below mostly disable, so without this reset a button switched off for an earlier
    // kind would stay off.
    for (QToolButton* pButton : {u.btnGrid, u.btnCircle, u.btnRectangle, u.btnContour})
        pButton->setEnabled(true);
    bool bAutoAllowed = true;
    bool bFreeDrawAllowed = true;
    if (CHXSApplication* pApp = hxpalettes::application()) {
        if (pApp->getGlobalMesUnits().compare(QLatin1String("NTF Efficiency"), Qt::CaseInsensitive) == 0)
            bAutoAllowed = false;
    }

    CHXSChildWindow* pWindow = activeWindow();
    CHXSSequenceDataset* pSequence = sequenceOfWindow(pWindow);
    CHXSDataset* pDataset = imageWindowDataset(pWindow);
    const bool bSequenceWindow = pWindow && pWindow->getIsSequenceWindow();
    const bool bImageWindow = pWindow && !bSequenceWindow;
    const QList<QMenu*> lstAutoMenus = {m_pCircleMenu, m_pRectangleMenu, m_pContourMenu};

    // Visibility.
    if (bSequenceWindow) {
        // Everything except Kinetic ROI is shown again, since an image window may have hidden the
        // Auto items before; whether they can be used is decided per kind.
        for (QMenu* pMenu : lstAutoMenus) {
            for (QAction* pAction : pMenu->actions())
                pAction->setVisible(pAction->text().compare(QLatin1String("Kinetic ROI"), Qt::CaseInsensitive) != 0);
        }
    } else if (bImageWindow) {
        bool bKinetic = false;
        if (pDataset) {
            bKinetic = pDataset->IsKineticData();
            const tag_eimagetype eActive = pDataset->getActiveImage();
            if (isPhotographLike(eActive)) {
                bAutoAllowed = false;
                // Automatic ROIs are off for a photograph-like image, but an X-ray or a photo-only
                // dataset still allows free drawing of contours.
                bFreeDrawAllowed = eActive == HXS_IMAGE_XRAY || pDataset->isPhotoOnlyDataset();
            } else if (eActive == HXS_IMAGE_OVERLAY) {
                // An overlay is judged by its foreground. The cast gives null for a missing or
                // different image, and both permissions then stay as they were.
                auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pDataset->getCoreImage(HXS_IMAGE_OVERLAY));
                if (pOverlay && isPhotographLike(pOverlay->getForegroundImageType())) {
                    bAutoAllowed = false;
                    bFreeDrawAllowed = pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY;
                }
            }
        }
        for (QMenu* pMenu : lstAutoMenus) {
            setItemVisible(pMenu, "Kinetic ROI", bKinetic && bAutoAllowed);
            setItemVisible(pMenu, "Auto 1", bAutoAllowed);
            setItemVisible(pMenu, "Auto All", bAutoAllowed);
        }
        // Only the contour menu loses Free Draw here; the circle and rectangle menus keep it.
        setItemVisible(m_pContourMenu, "Free Draw", bFreeDrawAllowed);
        // The cross-hair supplies the seed for Auto 1, so it goes when that item goes.
        if (!bAutoAllowed)
            pWindow->onShowHideAuto1CrossHair(false);
    }

    // Facts for enabling.
    bool bSequenceSignal = false;
    bool bSequencePhoto = false;
    if (pSequence) {
        bSequenceSignal = pSequence->isLuminescentSequence() || pSequence->isFluorescentSequence();
        for (CHXSDataset* pMember : pSequence->getDatasets())
            bSequencePhoto = bSequencePhoto || hasPhotograph(pMember);
    }
    bool bPhotoShown = false;
    if (bImageWindow) {
        const QString strType = pWindow->getImageType();
        for (const char* pszType : {"Photograph", "X-Ray", "Structure", "Reference"})
            bPhotoShown = bPhotoShown || strType == QLatin1String(pszType);
    }
    const bool bImagePhoto = hasPhotograph(pDataset);

    // Per kind.
    const bool bHaveWindow = bSequenceWindow || bImageWindow;
    switch (eType) {
    case eMeasurementROI:
        // The contour button stays usable as long as either its automatic items or Free Draw
        // remain.
        u.btnContour->setEnabled(bAutoAllowed || bFreeDrawAllowed);
        if (bHaveWindow) {
            for (QMenu* pMenu : {m_pCircleMenu, m_pRectangleMenu}) {
                // All items are enabled first and single ones withdrawn after, so the counts, and
                // in an image window Free Draw and Kinetic ROI, stay enabled.
                for (QAction* pAction : pMenu->actions())
                    pAction->setEnabled(true);
                if (bSequenceWindow) {
                    setItemEnabled(pMenu, "Auto 1", false);
                    setItemEnabled(pMenu, "Free Draw", false);
                    setItemEnabled(pMenu, "Auto All", bSequenceSignal && bAutoAllowed);
                } else {
                    setItemEnabled(pMenu, "Auto 1", !bPhotoShown);
                    setItemEnabled(pMenu, "Auto All", !bPhotoShown);
                }
            }
            if (bSequenceWindow) {
                // No loop has reset the contour menu for this kind, so both branches set each of
                // its four items explicitly.
                setItemEnabled(m_pContourMenu, "Auto 1", false);
                setItemEnabled(m_pContourMenu, "Free Draw", false);
                setItemEnabled(m_pContourMenu, "Auto All", bSequenceSignal && bAutoAllowed);
                setItemEnabled(m_pContourMenu, "Kinetic ROI", bSequenceSignal && bAutoAllowed);
            } else {
                setItemEnabled(m_pContourMenu, "Auto 1", !bPhotoShown);
                setItemEnabled(m_pContourMenu, "Auto All", !bPhotoShown);
                setItemEnabled(m_pContourMenu, "Free Draw", true);
                setItemEnabled(m_pContourMenu, "Kinetic ROI", true);
            }
        }
        break;
    case eAverageBkgROI:
        u.btnGrid->setEnabled(false);
        u.btnContour->setEnabled(false);
        if (bImageWindow)
            pWindow->onShowHideAuto1CrossHair(false);
        // In an image window the counts and Free Draw remain for a background ROI; a sequence
        // window offers nothing.
        for (QMenu* pMenu : {m_pCircleMenu, m_pRectangleMenu}) {
            if (bSequenceWindow) {
                for (QAction* pAction : pMenu->actions())
                    pAction->setEnabled(false);
            } else if (bImageWindow) {
                for (QAction* pAction : pMenu->actions())
                    pAction->setEnabled(true);
                setItemEnabled(pMenu, "Auto All", false);
                setItemEnabled(pMenu, "Auto 1", false);
                setItemEnabled(pMenu, "Kinetic ROI", false);
            }
        }
        break;
    case eSubjectROI:
        u.btnGrid->setEnabled(false);
        u.btnContour->setEnabled(false);
        u.btnCircle->setEnabled(false);
        // Circle, grid and contour are off for subjects, so automatic requests must use the square
        // shape. The member keeps it when the kind changes, until other code sets it.
        m_nAutoShape = eSquareShape;
        if (bImageWindow)
            pWindow->onShowHideAuto1CrossHair(false);
        if (bSequenceWindow) {
            for (QAction* pAction : m_pRectangleMenu->actions())
                pAction->setEnabled(false);
            // For a sequence all three must hold: a luminescent or fluorescent sequence, automatic
            // ROIs allowed, and a member with a photograph, the image that an Auto All subject
            // request works on.
            setItemEnabled(m_pRectangleMenu, "Auto All", bSequenceSignal && bAutoAllowed && bSequencePhoto);
        } else if (bImageWindow) {
            // The dataset must have a photograph, but neither it nor another of the image types
            // listed above may be the one now shown.
            setItemEnabled(m_pRectangleMenu, "Auto All", !bPhotoShown && bImagePhoto);
            setItemEnabled(m_pRectangleMenu, "Auto 1", false);
            setItemEnabled(m_pRectangleMenu, "Kinetic ROI", false);
            setCountsEnabled(m_pRectangleMenu, true);
            setItemEnabled(m_pRectangleMenu, "Free Draw", true);
        }
        break;
    case eMirrorROI: {
        u.btnGrid->setEnabled(false);
        u.btnContour->setEnabled(false);
        if (bImageWindow)
            pWindow->onShowHideAuto1CrossHair(false);
        // Mirror ROIs have no Auto All or Auto 1. Both branches set every item of the menus, as an
        // earlier kind may have left them in any state.
        for (QMenu* pMenu : {m_pCircleMenu, m_pRectangleMenu}) {
            if (bSequenceWindow) {
                setItemEnabled(pMenu, "Auto 1", false);
                setItemEnabled(pMenu, "Free Draw", false);
                setItemEnabled(pMenu, "Auto All", false);
                setCountsEnabled(pMenu, true);
                setItemEnabled(pMenu, "Kinetic ROI", true);
            } else if (bImageWindow) {
                setItemEnabled(pMenu, "Auto All", false);
                setItemEnabled(pMenu, "Auto 1", false);
                setItemEnabled(pMenu, "Kinetic ROI", false);
                setCountsEnabled(pMenu, true);
                setItemEnabled(pMenu, "Free Draw", true);
            }
        }
        // A multi-view acquisition takes no circle or square mirror ROI.
        bool bMultiView = false;
        if (bImageWindow) {
            bMultiView = isMultiView(pDataset);
        } else if (pSequence) {
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (isMultiView(pMember)) {
                    bMultiView = true;
                    break;
                }
            }
        }
        if (bMultiView) {
            // With grid and contour already off for this kind, no shape button is left. For a
            // sequence one multi-view member is enough.
            u.btnCircle->setEnabled(false);
            u.btnRectangle->setEnabled(false);
        }
        break;
    }
    default:
        break;
    }
}

// Shows the part of the palette that belongs to the kind: the automatic settings for measurement,
// the photo mask box for mirror, neither for the rest. A measurement call with bShow false ends in
// the last branch and hides both.
void CHXSROIToolsMain::showSettingsForRoiType(eHXSRoiTypes eType, bool bShow)
{
    Ui::CHXSROIToolsMain& u = *m_pUi;
    if (eType == eMeasurementROI && bShow) {
        m_pAutoRoiSettings->show();
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const bool bAdvanced = CHXPreference::getActiveUser() && pSettings && pSettings->isAdvancedOptionChecked();
        autoRoiSettings()->advancedFrame()->setVisible(bAdvanced);
        u.m_pPhotoMaskCB->hide();
    } else if (eType == eMirrorROI) {
        m_pAutoRoiSettings->hide();
        CHXSChildWindow* pWindow = activeWindow();
        if (CHXSSequenceDataset* pSequence = sequenceOfWindow(pWindow)) {
            // The box is offered for sequences that are neither luminescent nor trans-fluorescent,
            // and by the same rule for a single dataset. With no window or dataset its visibility
            // stays as it was.
            u.m_pPhotoMaskCB->setVisible(!pSequence->isLuminescentSequence() &&
                                         !pSequence->isTransFluorescentSequence());
        } else if (CHXSDataset* pDataset = imageWindowDataset(pWindow)) {
            u.m_pPhotoMaskCB->setVisible(!pDataset->isLuminescentDataset() && !pDataset->isTransFluorescentDataset());
        }
    } else {
        m_pAutoRoiSettings->hide();
        u.m_pPhotoMaskCB->hide();
    }
    // Sizes are settled from the inside out: page, stack, then the palette around them through
    // onSizeChange.
    u.m_pROIToolsPage->adjustSize();
    u.m_pROIToolsStackedWidget->adjustSize();
    u.m_pROIToolsStackedWidget->updateGeometry();
    onSizeChange();
}

// ---- A window's record ---------------------------------------------------------------------------

void CHXSROIToolsMain::showPage(bool b3DPage)
{
    Ui::CHXSROIToolsMain& u = *m_pUi;
    QWidget* pShown = b3DPage ? static_cast<QWidget*>(m_p3DROITools) : u.m_pROIToolsPage;
    QWidget* pOther = b3DPage ? u.m_pROIToolsPage : static_cast<QWidget*>(m_p3DROITools);
    // A stacked widget sizes itself for its largest page. The Ignored policy takes the hidden page
    // out of that reckoning, so the palette can shrink to the page shown.
    pOther->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pShown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    u.m_pROIToolsStackedWidget->setCurrentWidget(pShown);
    u.m_pROIToolsStackedWidget->adjustSize();
}

// Loads a window's record into the controls; each path returns true. The kind is the exception: it
// stays as chosen in the combo, and its rules are applied again for the new window. The 3D View
// tab of a sequence window gets the 3D page alone, before any of the other controls are touched.
bool CHXSROIToolsMain::setStatus(SRoiToolsControl* pControl)
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow || !pControl)
        return true;
    Ui::CHXSROIToolsMain& u = *m_pUi;
    const int nKind = u.m_pRoiTypeCombo->currentIndex();
    if (pWindow->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        if (pWindow->getCurrentTabName() == QLatin1String("3D View")) {
            showPage(true);
            onSizeChange();
            if (pSequence)
                m_p3DROITools->setStatus(pSequence->getToolInfo()->get3DROIToolsControl());
            return true;
        }
        showPage(false);
        setupUIforRoiType(eMeasurementROI);
        u.m_pApplyToSeqCheckBox->hide();
        {
            // Without the blocker, loading the state would run onPhotoMaskToggled and reach the
            // window as if the user had clicked.
            const QSignalBlocker block(u.m_pPhotoMaskCB);
            u.m_pPhotoMaskCB->setChecked(pControl->bPhotoMask);
        }
        // The measurement rules above give a common start; these two calls then bring in the kind
        // chosen in the combo.
        onROITypeChanged(nKind);
        onSelChngRoiType(nKind);
        for (QWidget* pControlWidget :
             std::initializer_list<QWidget*>{u.m_pSavedRoiFiles, u.m_pSaveRoiBtn, u.m_pLoadRoiBtn, u.m_pDeleteRoiBtn})
            pControlWidget->setEnabled(false);
        disableMeasRoiSettingsWid(true);
        if (pSequence) {
            // createAutoROIs later reads this flag back from the ROI manager to choose between one
            // dataset and the whole sequence.
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (pMember && pMember->roiManager())
                    pMember->roiManager()->setApplyToSequence(pControl->bApplyToSequence);
            }
        }
        return true;
    }
    CHXSDataset* pDataset = pWindow->getDataset();
    if (!pDataset)
        return true;
    showPage(false);
    setupUIforRoiType(eMeasurementROI);
    u.m_pApplyToSeqCheckBox->show();
    if (pDataset->isPartOfSequence()) {
        u.m_pApplyToSeqCheckBox->setEnabled(true);
        u.m_pApplyToSeqCheckBox->setCheckable(true);
        u.m_pApplyToSeqCheckBox->setChecked(pControl->bApplyToSequence);
    }
    // Must follow the sequence rule, because it overrides it: a kinetic dataset that is part of a
    // sequence still ends with the box cleared and disabled.
    if (pDataset->IsKineticData()) {
        u.m_pApplyToSeqCheckBox->setEnabled(false);
        u.m_pApplyToSeqCheckBox->setChecked(false);
    }
    m_bEnableSave = pControl->bSaveEnabled;
    u.m_pSavedRoiFiles->setEnabled(true);
    onSaveRoiCBTextChange(u.m_pSavedRoiFiles->itemText(u.m_pSavedRoiFiles->currentIndex()));
    // Set a second time in case the text handler changed the flag; the record has the last word.
    m_bEnableSave = pControl->bSaveEnabled;
    {
        const QSignalBlocker block(u.m_pPhotoMaskCB);
        u.m_pPhotoMaskCB->setChecked(pControl->bPhotoMask);
    }
    onROITypeChanged(nKind);
    onSelChngRoiType(nKind);
    disableMeasRoiSettingsWid(!pControl->bMeasSettingsEnabled);
    // Loaded after the kind rules, since those set m_nAutoShape for the subject kind; the record's
    // shape replaces it.
    m_nAutoShape = pControl->nAutoROIState;
    m_nAutoMode = pControl->nAutoROIMode;
    // Overrides the call above: in Auto All mode the settings stay off while the dataset has no
    // ROIs, or when ROIs apply to the sequence.
    if (m_nAutoMode == eAutoAll && (pControl->bApplyToSequence || !pDataset->hasROIData()))
        disableMeasRoiSettingsWid(true);
    autoRoiSettings()->setMeasROISettings(&pControl->autoRoiInfo);
    if (pDataset->roiManager())
        pDataset->roiManager()->setApplyToSequence(pControl->bApplyToSequence);
    return true;
}

// Besides the widget it updates bMeasSettingsEnabled in the active window's record, so setStatus
// can restore the state of an image window later. Without a window only the widget changes.
void CHXSROIToolsMain::disableMeasRoiSettingsWid(bool bDisable)
{
    m_pAutoRoiSettings->setEnabled(!bDisable);
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    if (pWindow->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        if (!pSequence)
            return;
        pSequence->getToolInfo()->getRoiToolsControl()->bMeasSettingsEnabled = !bDisable;
        if (!bDisable) {
            // Enabling for the sequence window turns the setting off in its members' records, so
            // that their own windows come up with it disabled.
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (pMember)
                    pMember->getToolInfo()->getRoiToolsControl()->bMeasSettingsEnabled = false;
            }
        }
        return;
    }
    CHXSDataset* pDataset = pWindow->getDataset();
    if (!pDataset)
        return;
    SRoiToolsControl* pRecord = pDataset->getToolInfo()->getRoiToolsControl();
    if (pDataset->IsKineticData()) {
        // Cleared before the test below, so that a kinetic dataset records the state for itself
        // alone.
        pRecord->bApplyToSequence = false;
        m_pUi->m_pApplyToSeqCheckBox->setEnabled(false);
    }
    // Disabling spreads to all members when ROIs apply to the sequence; enabling concerns just
    // this dataset. In a sequence of three, disabling clears three records and enabling again sets
    // one.
    if (pRecord->bApplyToSequence && bDisable) {
        if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset()) {
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (pMember)
                    pMember->getToolInfo()->getRoiToolsControl()->bMeasSettingsEnabled = false;
            }
        }
    } else {
        pRecord->bMeasSettingsEnabled = !bDisable;
    }
}

// ---- Measuring -------------------------------------------------------------------------------------

void CHXSROIToolsMain::btnRoiMeasReleased()
{
    QList<CHXSDataset*> lstDatasets;
    // All loaded datasets with ROIs are marked, not just the active one, so that the measuring
    // below does not rest on earlier results.
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset && pDataset->hasROIData() && pDataset->roiManager())
            pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    }
    CHXSApplication* pApp = hxpalettes::application();
    if (!pApp)
        return;
    // The window may be null. Measuring still takes place, for the 3D ROIs too, and the steps that
    // fill or show the window are left out.
    CHXSROIMeasurementsDlg* pWindow = pApp->getMeasurementsWnd();
    if (pWindow) {
        // Set before makeMeasurements, so the window already refers to this manager when the
        // measuring starts.
        if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
            pWindow->setRoiMeasurementManager(pManager);
    }
    pApp->makeMeasurements(true, true);
    if (pWindow) {
        pWindow->refreshKineticMeasurements();
        pWindow->refreshMeasROIMeasurements();
        pWindow->loadGridROIDetails(false);
    }
    pApp->make3DROIMeasurements();
    if (!pWindow)
        return;
    pWindow->load3DROIMeasurements(true);
    // The tab is chosen after both the flat and the 3D results have been loaded.
    pWindow->displayAppropriateTab();
    // Restores a minimised window as well. The position is set each time, so a window the user has
    // moved returns to (0, 70).
    pWindow->showNormal();
    pWindow->move(0, 70);
    pWindow->activateWindow();
    pWindow->raise();
}
