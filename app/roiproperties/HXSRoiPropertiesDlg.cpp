// The ROI Properties window: construction, showing, following the ROI managers and showing a
// record. The edit slots that hand the user's changes to the data window are in
// HXSRoiPropertiesEdit.cpp.

#include "roiproperties/HXSRoiPropertiesDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "roiproperties/HXSRoiPropertiesRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSComboLineEdit.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

// Entry of the association lists that stands for no association. The same text in a record's click
// or ROI name means that the ROI has no such partner.
const QString kNone = QStringLiteral("_none_");

bool isNone(const QString& strText)
{
    return strText.compare(kNone, Qt::CaseInsensitive) == 0;
}

// The ROI type packs several four-bit fields into one number, and these helpers each test their
// own. Here bits 20 to 23 must hold exactly 1: 0x00100000 passes, 0x00200000 does not, and the
// other fields do not matter.
bool isBackgroundType(long lType)
{
    return ((lType >> 20) & 0xF) == 1;
}

// Bits 24 to 27 must hold exactly 1, as in 0x01000000.
bool isSubjectType(long lType)
{
    return ((lType >> 24) & 0xF) == 1;
}

// Two fields must both hold 1, bits 28 to 31 and bits 16 to 19: 0x10010000 passes, 0x10000000
// alone does not.
bool isAutoMeasurementType(long lType)
{
    return ((lType >> 28) & 0xF) == 1 && ((lType >> 16) & 0xF) == 1;
}

} // namespace

CHXSROIPropertiesDlg::CHXSROIPropertiesDlg(QWidget* pParent, const char* pszName, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
{
    setupUi(this);
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    tabWidget2->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
}

CHXSROIPropertiesDlg::~CHXSROIPropertiesDlg()
{
    // The name hides QWidget::destroy(bool, bool), so this call runs the class's own empty body
    // and not Qt's.
    destroy();
}

void CHXSROIPropertiesDlg::init()
{
    // These signals fire on any change of value, also one made in code. Code that only shows a
    // value must therefore block the box's signals, or the edit slot would take it for the user's
    // edit.
    connect(positionXSpinBox, SIGNAL(valueChanged(double)), this, SLOT(positionXSpinBoxValueOnRelease(double)));
    connect(positionYSpinBox, SIGNAL(valueChanged(double)), this, SLOT(positionYSpinBoxValueOnRelease(double)));
    connect(angleSpinBox, SIGNAL(valueChanged(double)), this, SLOT(angleSpinBoxValueOnRelease(double)));
    connect(m_pRoiWidthSpinBox, SIGNAL(valueChanged(double)), this, SLOT(widthSpinBoxValueOnRelease(double)));
    connect(m_pRoiHeightSpinBox, SIGNAL(valueChanged(double)), this, SLOT(heightSpinBoxValueOnRelease(double)));
    connect(m_pRoiLineSizeSpinBox, SIGNAL(valueChanged(int)), this, SLOT(lineSizeSpinBoxValueOnRelease(int)));

    for (QDoubleSpinBox* pBox : {positionXSpinBox, positionYSpinBox}) {
        pBox->setRange(-12000.0, 12000.0);
        pBox->setSingleStep(0.0125);
        pBox->setDecimals(5);
    }
    for (QDoubleSpinBox* pBox : {m_pRoiWidthSpinBox, m_pRoiHeightSpinBox}) {
        pBox->setRange(0.0001, 12000.0);
        pBox->setSingleStep(0.0125);
        pBox->setDecimals(5);
    }
    angleSpinBox->setRange(-180.0, 180.0);
    angleSpinBox->setSingleStep(1.0);
    angleSpinBox->setDecimals(4);
    m_ptxtRoiLabel->setMaxLength(50);

    // Clicking the text of an association list opens the list.
    for (QComboBox* pCombo : {m_pSubROIClickNo, m_pBkgROIClickNo, m_pSubROI, m_pBkgROI}) {
        auto* pEdit = new CHXSComboLineEdit(pCombo, "comboLineEdit");
        // Read-only keeps the user to names from the list, since a typed name might belong to no
        // ROI. The combo takes ownership of the line edit and deletes any it had before.
        pEdit->setReadOnly(true);
        pCombo->setLineEdit(pEdit);
    }

    m_bShowFromDoubleClick = false;
    setWindowIcon(CHXUtilityFns::appIcon());
    setFont(getMACDefaultFont());
    verticalLayout_2->setSpacing(2);
    gridLayout_2->setContentsMargins(2, 0, 2, 2);
    // A starting choice until a record is shown; updateSelectedROIProperties then sets the labels
    // from the unit of its dataset.
    setUnitLabels(0);
    // The two flags are opposites: a master background serves either its own image or the entire
    // sequence. They are set together again when a background ROI of a sequence is shown.
    m_bClickNumberOnly = true;
    m_bEntireSequence = false;
    m_pBkgFutureGroup->hide();
    setFixedSize(200, 565);
}

void CHXSROIPropertiesDlg::destroy()
{
    // The form's widgets and the combo line edits are Qt children and go with the window.
}

int CHXSROIPropertiesDlg::exitInstance()
{
    return 0;
}

int CHXSROIPropertiesDlg::initInstance()
{
    return 0;
}

void CHXSROIPropertiesDlg::languageChange()
{
    retranslateUi(this);
}

// Changes the label texts only. The numbers in the spin boxes are not converted, so callers must
// show values that fit the unit.
void CHXSROIPropertiesDlg::setUnitLabels(int nDisplayUnit)
{
    m_pLblXc->setText(roiprops::lengthLabel(0, nDisplayUnit));
    m_pLblYc->setText(roiprops::lengthLabel(1, nDisplayUnit));
    m_pLblWidth->setText(roiprops::lengthLabel(2, nDisplayUnit));
    m_pLblHeight->setText(roiprops::lengthLabel(3, nDisplayUnit));
}

CHXSChildWindow* CHXSROIPropertiesDlg::activeChildWindow() const
{
    CHXSApplication* pApp = getApp();
    return pApp ? pApp->getActiveChildWindow() : nullptr;
}

// Finds the dataset of the current image of a sequence window. A null window, another kind of
// window, a missing view and a missing thumbnail all give null with the flag false. The flag is
// true once there is a thumbnail, even if its dataset is null, so callers can tell an empty
// sequence position from an image without data.
CHXSDataset* CHXSROIPropertiesDlg::sequenceCurrentDataset(CHXSChildWindow* pWindow, bool* pbThumbnail)
{
    *pbThumbnail = false;
    auto* pSequenceWindow = qobject_cast<CHXSSequenceWindow*>(pWindow);
    CHXSSequenceView* pView = pSequenceWindow ? pSequenceWindow->getSequenceView() : nullptr;
    tagSThumbnailImage* pThumbnail = pView ? pView->getThumbnailImage(pView->getCurrentIndex()) : nullptr;
    if (!pThumbnail)
        return nullptr;
    *pbThumbnail = true;
    return pThumbnail->pDataset;
}

void CHXSROIPropertiesDlg::selectText(QComboBox* pCombo, const QString& strText)
{
    // A text that is not in the list gives index -1, which leaves the combo with no selection. The
    // list must therefore be filled before an entry is selected, and the case of the letters must
    // match.
    pCombo->setCurrentIndex(pCombo->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// An unknown click number or a dataset without an ROI manager gives an empty list, so callers need
// no check of their own and the combo then offers only the "_none_" entry.
QStringList CHXSROIPropertiesDlg::subjectNamesOf(const QString& strClickNo)
{
    QStringList lstNames;
    if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNo)) {
        if (CROIManager* pManager = pDataset->roiManager())
            pManager->getAllSubjectROINames(&lstNames);
    }
    return lstNames;
}

QStringList CHXSROIPropertiesDlg::bkgNamesOf(const QString& strClickNo)
{
    QStringList lstNames;
    if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNo)) {
        if (CROIManager* pManager = pDataset->roiManager())
            pManager->getAllBkgROINames(&lstNames);
    }
    return lstNames;
}

// ---- Showing ------------------------------------------------------------------------------------------

void CHXSROIPropertiesDlg::showROIPropertiesDialog()
{
    CHXSApplication* pApp = getApp();
    CHXSROIPropertiesDlg* pWindow = pApp ? pApp->getRoiPropertiesWnd() : nullptr;
    if (!pWindow)
        return;
    pApp->restoreActiveWindowIfMaximized();
    // A minimised window is only brought back, which keeps its place. In the other cases, also
    // when it is already open, it is set up and placed afresh.
    if (pWindow->isVisible() && pWindow->isMinimized()) {
        pWindow->setWindowState((pWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    } else {
        // Qt hides a window when its flags change, so the flags come first and showNormal last.
        // The move comes before the show so that the window is given its place before it appears.
        pWindow->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowMinimizeButtonHint);
        pApp->addWidgetToWorkSpace(pWindow);
        pWindow->move(0, 70);
        pWindow->showNormal();
    }
    pWindow->setWindowState(pWindow->windowState() | Qt::WindowActive);
}

bool CHXSROIPropertiesDlg::event(QEvent* e)
{
    // Activation is the moment to catch up with the data window, whose ROIs may have changed
    // meanwhile. The event still goes on to QWidget.
    if (e->type() == QEvent::WindowActivate && isActiveWindow())
        onActivate();
    return QWidget::event(e);
}

void CHXSROIPropertiesDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Puts the size back whatever the window system made of it. Setting the size the window
    // already has raises no further resize event, so this does not repeat without end.
    setFixedSize(200, 565);
}

// Brings the window in line with the active data window: first the list of ROI names, then the
// record of the selected ROI. With no active window, or a dataset without an ROI manager,
// everything stays as it was.
void CHXSROIPropertiesDlg::onActivate()
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    CHXSDataset* pDataset = nullptr;
    if (pWindow->getIsSequenceWindow()) {
        bool bThumbnail = false;
        pDataset = sequenceCurrentDataset(pWindow, &bThumbnail);
        // No image at the current position means there is nothing to edit, so the list is emptied
        // and the window disabled.
        if (!bThumbnail) {
            QStringList lstEmpty;
            updateROIList(&lstEmpty);
            setROIPropWndEnableStatus(false);
            return;
        }
    } else {
        pDataset = pWindow->getDataset();
    }
    if (!pDataset || !pDataset->roiManager())
        return;
    QStringList lstNames;
    pDataset->roiManager()->getAllROINames(&lstNames);
    updateROIList(&lstNames);
    if (m_pROICombo->count() > 0) {
        if (isROIPropWndDisable())
            setROIPropWndEnableStatus(true);
        // A selection in the data window wins and its record is shown. Without one, the data
        // window is asked to select the name the refilled combo stands on, which is the first:
        // with "A" and "B" listed, "A".
        if (pWindow->getROISelectionStatus()) {
            tagROIInfo sInfo;
            pDataset->roiManager()->getSelectedROIProps(&sInfo);
            updateSelectedROIProperties(&sInfo, false);
        } else {
            pWindow->selectROIObject(m_pROICombo->currentText());
        }
    } else if (!isROIPropWndDisable()) {
        setROIPropWndEnableStatus(false);
    }
}

void CHXSROIPropertiesDlg::doneButtonClicked()
{
    updateAllProperties();
    // The window is hidden, not destroyed, so showROIPropertiesDialog can show the same one again.
    hide();
}

void CHXSROIPropertiesDlg::updateAllProperties()
{
    // Each field is applied to the ROI as it is edited, so Done has nothing left to apply.
}

void CHXSROIPropertiesDlg::setShowFromDoubleClick(bool bShow)
{
    m_bShowFromDoubleClick = bShow;
}

// ---- Following the ROI managers -----------------------------------------------------------------------

void CHXSROIPropertiesDlg::updateROIPropertiesWnd(CROIBase* pSelectedObj, CHXSDataset* pDataset)
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (pWindow && pWindow->getIsSequenceWindow()) {
        bool bThumbnail = false;
        CHXSDataset* pCurrent = sequenceCurrentDataset(pWindow, &bThumbnail);
        if (!bThumbnail) {
            QStringList lstEmpty;
            updateROIList(&lstEmpty);
            setROIPropWndEnableStatus(false);
            return;
        }
        // Click numbers are compared, not pointers, so two dataset objects for the same
        // acquisition count as the same image.
        if (!pCurrent || !pDataset || pCurrent->getClickNumber() != pDataset->getClickNumber())
            return;
    } else if (pWindow) {
        CHXSDataset* pShown = pWindow->getDataset();
        // A notice about another acquisition than the one shown changes nothing.
        if (!pDataset || !pShown || pShown->getClickNumber() != pDataset->getClickNumber())
            return;
    }
    CROIManager* pManager = pDataset ? pDataset->roiManager() : nullptr;
    if (pManager) {
        QStringList lstNames;
        pManager->getAllROINames(&lstNames);
        updateROIList(&lstNames);
    }
    if (pSelectedObj && isVisible()) {
        tagROIInfo sInfo;
        if (pManager)
            pManager->updateSelectedROIProps(pSelectedObj, &sInfo);
        updateSelectedROIProperties(&sInfo, false);
    }
}

// Replaces the names and keeps the enabled state in step with them: a list with names enables the
// window, an empty or null one disables it. The state is switched only when it differs, because
// disabling also clears every field.
void CHXSROIPropertiesDlg::updateROIList(QStringList* pNames)
{
    m_pROICombo->clear();
    if (pNames)
        m_pROICombo->addItems(*pNames);
    if (m_pROICombo->count() > 0 && isROIPropWndDisable())
        setROIPropWndEnableStatus(true);
    else if (m_pROICombo->count() == 0 && !isROIPropWndDisable())
        setROIPropWndEnableStatus(false);
}

void CHXSROIPropertiesDlg::removeROIFromList(QString strName)
{
    // MatchFixedString without the case flag ignores case, unlike selectText: "roi1" finds "ROI1".
    // Only the first match goes, and an unknown name changes nothing.
    const int nIndex = m_pROICombo->findText(strName, Qt::MatchFixedString);
    if (nIndex >= 0)
        m_pROICombo->removeItem(nIndex);
}

// Only records the state; the widgets are enabled or disabled by setROIPropWndEnableStatus, which
// calls this last.
void CHXSROIPropertiesDlg::setROIPropWndDisableStatus(bool bDisabled)
{
    m_bROIPropWndDisabled = bDisabled;
}

bool CHXSROIPropertiesDlg::isROIPropWndDisable()
{
    return m_bROIPropWndDisabled;
}

// Enabling changes just the state, and the fields wait for the next record. Disabling also empties
// the fields, so that no values of an earlier ROI stay in view.
void CHXSROIPropertiesDlg::setROIPropWndEnableStatus(bool bEnable)
{
    setEnabled(bEnable);
    if (!bEnable) {
        m_pROICombo->clear();
        m_ptxtRoiLabel->clear();
        m_pShapeTextLabel->clear();
        m_pTypeLabel->clear();
        for (QComboBox* pCombo : {m_pBkgROIClickNo, m_pBkgROI, m_pSubROIClickNo, m_pSubROI})
            pCombo->setCurrentIndex(0);
        m_plblSubRoiID->clear();
        m_plblSubRoiLabel->clear();
        m_pLockPosChkBox->setChecked(false);
        for (QDoubleSpinBox* pBox : {positionXSpinBox, positionYSpinBox, angleSpinBox}) {
            // The blocker lasts for one pass of the loop, so each box gets its signals back right
            // after its reset. Without it the zero would go to the edit slot.
            const QSignalBlocker blocker(pBox);
            pBox->setValue(0.0);
        }
        m_pLockSizeChkBox->setChecked(false);
        for (QDoubleSpinBox* pBox : {m_pRoiWidthSpinBox, m_pRoiHeightSpinBox}) {
            const QSignalBlocker blocker(pBox);
            // Zero lies below the range set in init, so these boxes end at their minimum instead.
            pBox->setValue(0.0);
        }
        // Clearing is not an edit: the line size must not reach an ROI still selected somewhere.
        const QSignalBlocker blockLine(m_pRoiLineSizeSpinBox);
        m_pRoiLineSizeSpinBox->setValue(0);
    }
    setROIPropWndDisableStatus(!bEnable);
}

// ---- Image numbers and association lists ----------------------------------------------------------------

void CHXSROIPropertiesDlg::onAddDeleteDataset()
{
    QStringList lstClicks;
    for (const QString& strClick : CHXSDataset::loadedClickNosList()) {
        if (!strClick.isEmpty())
            lstClicks << strClick;
    }
    for (const QString& strId : CHXSSequenceDataset::loadedSequenceList()) {
        CHXSSequenceDataset* pSequence = strId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(strId);
        if (!pSequence)
            continue;
        for (const QString& strClick : pSequence->getClickNumbers()) {
            if (!strClick.isEmpty())
                lstClicks << strClick;
        }
    }
    for (QComboBox* pCombo : {m_pBkgROIClickNo, m_pSubROIClickNo}) {
        // updateClickNoCombos only appends, so the lists are cleared here and given "_none_" as
        // their first entry before it is called.
        pCombo->clear();
        pCombo->addItem(kNone);
    }
    updateClickNoCombos(&lstClicks);
}

void CHXSROIPropertiesDlg::updateClickNoCombos(QStringList* pClickNumbers)
{
    if (pClickNumbers) {
        m_pBkgROIClickNo->addItems(*pClickNumbers);
        m_pSubROIClickNo->addItems(*pClickNumbers);
    }
    m_pSubROI->addItem(kNone);
    m_pBkgROI->addItem(kNone);
}

// The "_none_" entry goes in first, so a null or empty list of names still leaves the user a valid
// choice at index 0.
void CHXSROIPropertiesDlg::updateSubjectROIList(QStringList* pNames)
{
    m_pSubROI->clear();
    m_pSubROI->addItem(kNone);
    if (pNames)
        m_pSubROI->addItems(*pNames);
}

void CHXSROIPropertiesDlg::updateBkgROIList(QStringList* pNames)
{
    m_pBkgROI->clear();
    m_pBkgROI->addItem(kNone);
    if (pNames)
        m_pBkgROI->addItems(*pNames);
}

void CHXSROIPropertiesDlg::loadSubjectList(QString strClickNo)
{
    QStringList lstNames = subjectNamesOf(strClickNo);
    updateSubjectROIList(&lstNames);
}

void CHXSROIPropertiesDlg::loadBkgList(QString strClickNo)
{
    QStringList lstNames = bkgNamesOf(strClickNo);
    updateBkgROIList(&lstNames);
}

// ---- Showing a record -----------------------------------------------------------------------------------

void CHXSROIPropertiesDlg::updateSelectedROIProperties(tagROIInfo* info, bool updateSubBkgOnly)
{
    if (!info)
        return;
    if (isROIPropWndDisable())
        setROIPropWndEnableStatus(true);
    CHXSChildWindow* pWindow = activeChildWindow();
    CHXSDataset* pDataset = nullptr;
    // A sequence window holds many images, so there, or with no active window, the record's own
    // click number finds the dataset. A window with a single image supplies it directly.
    if (!pWindow || pWindow->getIsSequenceWindow())
        pDataset = CHXSDataset::getDataset(info->strClickNumber);
    else
        pDataset = pWindow->getDataset();
    if (!pDataset)
        return;

    const bool bBackground = isBackgroundType(info->lROIType);
    const bool bSubject = isSubjectType(info->lROIType);

    selectText(m_pSubROIClickNo, info->strSubjectClick);
    if (!isNone(info->strSubjectClick))
        loadSubjectList(info->strSubjectClick);

    // A background ROI has no background of its own. Its background lists give way to the group
    // that makes it the background of future ROIs.
    if (bBackground) {
        m_pBkgClickInfotextLabel->hide();
        m_pBkgROIClickNo->hide();
        m_pBkgROI->hide();
        m_pBkgROITextLabel->hide();
        m_pBkgFutureGroup->show();
        const QString strOnly = pDataset->getClickNumber() + QStringLiteral(" only");
        m_pOptClickNumberOnly->setText(strOnly);
        m_pOptClickNumberOnly->setToolTip(strOnly);
        m_pChkUseAsBkgForFutureROIs->setChecked(info->bMasterBkg);
        // The choice between this image and the entire sequence makes sense only for an image of a
        // sequence. For a single image the two options are hidden and the flags keep their values.
        if (pDataset->isPartOfSequence()) {
            m_pChkUseAsBkgForFutureROIs->setText(tr("Use as BKG for future ROIs in"));
            m_pGroupBKGSeq->show();
            m_bClickNumberOnly = info->bMasterBkgThisClick;
            m_bEntireSequence = !info->bMasterBkgThisClick;
            m_pOptClickNumberOnly->setChecked(m_bClickNumberOnly);
            m_pOptEntireSeq->setChecked(m_bEntireSequence);
        } else {
            m_pChkUseAsBkgForFutureROIs->setText(tr("Use as BKG for future ROIs"));
            m_pGroupBKGSeq->hide();
        }
    } else {
        m_pBkgFutureGroup->hide();
        m_pBkgClickInfotextLabel->show();
        m_pBkgROIClickNo->show();
        m_pBkgROI->show();
        m_pBkgROITextLabel->show();
    }

    selectText(m_pBkgROIClickNo, info->strBkgClick);
    if (!isNone(info->strBkgClick))
        loadBkgList(info->strBkgClick);

    selectText(m_pSubROI, info->strSubjectROI);
    m_plblSubRoiID->setText(info->strSubjectID);
    m_plblSubRoiLabel->setText(info->strSubjectLabel);
    selectText(m_pBkgROI, info->strBkgROI);

    // The list may still hold names from an earlier record's click number, so without an
    // association it is cut down to "_none_".
    if (isNone(info->strSubjectClick)) {
        m_pSubROI->clear();
        m_pSubROI->addItem(kNone);
    } else if (!bSubject) {
        onSelChngSubActivated(info->strSubjectROI);
    }
    if (isNone(info->strBkgClick)) {
        m_pBkgROI->clear();
        m_pBkgROI->addItem(kNone);
    }

    // One window serves all kinds of ROI, so whatever an earlier record hid is shown again first.
    // This also brings back the background widgets hidden above, which is why the background
    // branch below hides them a second time.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pClickNumberTextLabel), static_cast<QWidget*>(m_pROITextLabel),
                             static_cast<QWidget*>(m_pROILabelTextLabel), static_cast<QWidget*>(m_pBkgClickInfotextLabel),
                             static_cast<QWidget*>(m_pBkgROITextLabel), static_cast<QWidget*>(m_pSubROIClickNo),
                             static_cast<QWidget*>(m_pSubROI), static_cast<QWidget*>(m_plblSubRoiLabel),
                             static_cast<QWidget*>(m_pBkgROIClickNo), static_cast<QWidget*>(m_pBkgROI)})
        pWidget->show();
    m_plblSubRoiID->setEnabled(false);
    angleTextLabel->show();
    angleSpinBox->show();

    if (bSubject) {
        for (QWidget* pWidget : {static_cast<QWidget*>(m_pClickNumberTextLabel), static_cast<QWidget*>(m_pROITextLabel),
                                 static_cast<QWidget*>(m_pROILabelTextLabel), static_cast<QWidget*>(m_pSubROIClickNo),
                                 static_cast<QWidget*>(m_pSubROI), static_cast<QWidget*>(m_plblSubRoiLabel)})
            pWidget->hide();
        // A subject ROI edits its own ID.
        m_plblSubRoiID->setEnabled(true);
        angleTextLabel->hide();
        angleSpinBox->hide();
    } else if (bBackground) {
        m_pBkgClickInfotextLabel->hide();
        m_pBkgROITextLabel->hide();
        m_pBkgROIClickNo->hide();
        m_pBkgROI->hide();
    }

    // A caller that changed only the associations stops here, and label, position, size and lock
    // fields keep what they show.
    if (updateSubBkgOnly)
        return;

    setUnitLabels(static_cast<int>(pDataset->getUnit()));
    selectText(m_pROICombo, info->strName);
    m_ptxtRoiLabel->setText(info->strLabel);
    {
        // Showing a record is not an edit. Each blocker sits in its own braces, so a box is silent
        // only while its value is set.
        const QSignalBlocker blockX(positionXSpinBox);
        positionXSpinBox->setValue(info->dXc);
    }
    {
        const QSignalBlocker blockY(positionYSpinBox);
        positionYSpinBox->setValue(info->dYc);
    }
    {
        const QSignalBlocker blockAngle(angleSpinBox);
        angleSpinBox->setValue(roiprops::shownAngle(info->dAngle));
    }
    m_pLockPosChkBox->setChecked(info->bPositionLocked);
    m_pLockSizeChkBox->setChecked(info->bSizeLocked);
    {
        const QSignalBlocker blockWidth(m_pRoiWidthSpinBox);
        m_pRoiWidthSpinBox->setValue(info->dWidth);
    }
    {
        const QSignalBlocker blockHeight(m_pRoiHeightSpinBox);
        m_pRoiHeightSpinBox->setValue(info->dHeight);
    }
    {
        const QSignalBlocker blockLine(m_pRoiLineSizeSpinBox);
        // The box takes whole numbers and the cast drops the fraction: 2.7 shows as 2. With the
        // signals blocked, the 2 is not handed on as an edit.
        m_pRoiLineSizeSpinBox->setValue(static_cast<int>(info->dLineSize));
    }
    QPalette oSwatch = m_pLineClrDisp->palette();
    // The colour goes into a copy of the label's palette, under the role the label paints its
    // background with, so its other colours stay.
    oSwatch.setColor(m_pLineClrDisp->backgroundRole(), info->oColor);
    m_pLineClrDisp->setPalette(oSwatch);
    m_pShapeTextLabel->setText(info->strShape);
    m_pTypeLabel->setText(roiprops::typeText(isAutoMeasurementType(info->lROIType), info->dFracPeak));

    CROIManager* pManager = pDataset->roiManager();
    // While a contour ROI is selected, its size and angle cannot be edited here, whatever the
    // locks say.
    if (pManager && pManager->isContourROISelected()) {
        m_pLockSizeChkBox->setEnabled(false);
        angleSpinBox->setEnabled(false);
        m_pRoiWidthSpinBox->setEnabled(false);
        m_pRoiHeightSpinBox->setEnabled(false);
    } else {
        m_pLockSizeChkBox->setEnabled(true);
        // The position lock governs the angle and the size lock governs width and height. Both
        // boxes were set from the record above, so this must come after them: position locked and
        // size free disables the angle but leaves width and height open.
        angleSpinBox->setEnabled(!m_pLockPosChkBox->isChecked());
        m_pRoiWidthSpinBox->setEnabled(!m_pLockSizeChkBox->isChecked());
        m_pRoiHeightSpinBox->setEnabled(!m_pLockSizeChkBox->isChecked());
    }
}
