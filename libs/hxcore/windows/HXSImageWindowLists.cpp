// The Display and Units boxes, the overlay layer menus and the user's choice of a unit.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>


namespace {

// Image kinds 0 to 16 and 17 that a dataset's image list holds (loaded or not).
QList<int> presentTypes(CHXSDataset* pDataset)
{
    QList<int> lst;
    CHXSImageList* pList = pDataset->getImageList();
    // Without an image list the result is empty, and callers need no separate test.
    if (!pList)
        return lst;
    for (int nType = 0; nType <= 17; ++nType)
        if (pList->isPresent(static_cast<tag_eimagetype>(nType), false))
            lst.append(nType);
    // Kind 17 alone also counts as kind 1, so that the display entries can be worked out from it.
    // The addition goes to the end: kinds 0 and 17 give 0, 17, 1, so the result is not always
    // sorted.
    if (lst.contains(17) && !lst.contains(1))
        lst.append(1);
    return lst;
}

// The X-ray layer's icon: a grey film with a white cross, drawn once.
QIcon xrayIcon()
{
    // A pixmap can be made only once the Qt application object exists. A static inside the
    // function puts the drawing off until the first call, which a static at file level would not.
    static QIcon s_icon;
    if (s_icon.isNull()) {
        QPixmap oPixmap(16, 16);
        oPixmap.fill(QColor(96, 96, 96));
        QPainter oPainter(&oPixmap);
        oPainter.setPen(QPen(Qt::white, 2));
        oPainter.drawLine(3, 3, 12, 12);
        oPainter.drawLine(12, 3, 3, 12);
        s_icon = QIcon(oPixmap);
    }
    return s_icon;
}

// Names are compared in lower case, and a name not listed here gets the fluorescent icon.
QIcon layerIcon(const QString& strName)
{
    const QString strLower = strName.toLower();
    if (strLower == QLatin1String("photograph"))
        return QIcon(QStringLiteral(":/Resource/photograph_icon.xpm"));
    if (strLower == QLatin1String("x-ray"))
        return xrayIcon();
    if (strLower == QLatin1String("luminescent"))
        return QIcon(QStringLiteral(":/Resource/luminescent_icon.xpm"));
    return QIcon(QStringLiteral(":/Resource/fluorescent_icon.xpm"));
}

} // namespace

// The background list must be filled before the foreground list, because populateForegroundList
// reads which background entry is checked.
void CHXSImageWindow::initUIControlStates()
{
    setImageListComboBox();
    setUnitBoxContents();
    initToolPaletteValues();
    populateBackgroundList();
    populateForegroundList();
}

// Refills the box from the images present. The active image is selected only while the image view
// is shown; otherwise the box is left as the refill set it.
void CHXSImageWindow::setImageListComboBox()
{
    if (!m_pDisplayBox)
        return;
    m_pDisplayBox->clear();
    const bool bFluorescent = m_pDataset->isFluorescentDataset();
    const bool bTrans = m_pDataset->hasTransIlluminationSource();
    for (const HXSWindowRules::SDisplayEntry& entry :
         HXSWindowRules::displayBoxEntries(presentTypes(m_pDataset), bFluorescent, bTrans))
        m_pDisplayBox->addItem(QIcon(), entry.strText);
    if (!m_bImageViewShown)
        return;
    // The name is built with the same fluorescence and illumination flags as the entries, since
    // both affect the wording. If no entry matches, the selection is not changed.
    const QString strName =
        HXSWindowRules::displayNameOfType(m_pDataset->getActiveImage(), bFluorescent, bTrans).toLower();
    for (int i = 0; i < m_pDisplayBox->count(); ++i) {
        if (m_pDisplayBox->itemText(i).toLower() == strName) {
            m_pDisplayBox->setCurrentIndex(i);
            break;
        }
    }
}

// Besides filling the box this can change the dataset's unit: to counts for an image without
// luminescent units, and to radiance when efficiency is no longer possible. The unit must be
// settled before the last line uses it to select an entry.
void CHXSImageWindow::setUnitBoxContents()
{
    if (!m_pUnitsBox)
        return;
    QString strExposure;
    bool bExposure = false;
    // True only when the section exists and the value was read. A record without an exposure is
    // thus not mistaken for one with an exposure of zero.
    if (CPLSection* pLumin = (*m_pDataset->getClickInfo())[HXSGlobalConstants::g_strImageSections[1]])
        bExposure = pLumin->getValue(QStringLiteral("Luminescent Exposure (Seconds)"), &strExposure) == HXS_NO_PROBLEM;
    // The zero-exposure branch below lowers the limit to 1, and a combo box ignores items beyond
    // its limit. Without raising it again, a later refill would keep a single entry.
    m_pUnitsBox->setMaxCount(1000);
    m_pUnitsBox->clear();

    int nType = m_pDataset->getActiveImage();
    bool bLuminescentUnits = true;
    // For an overlay the foreground layer decides which units make sense, so a luminescent layer
    // over a photograph still gets the full list. An active image that is not a real overlay gets
    // counts only.
    if (nType == HXS_IMAGE_OVERLAY) {
        CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
        auto* pOverlay = pDetails ? dynamic_cast<CHXSOverlayImage*>(pDetails->getImage()) : nullptr;
        if (pOverlay && pOverlay->isOverlay())
            nType = pOverlay->getForegroundImageType();
        else
            bLuminescentUnits = false;
    }
    if (nType != HXS_IMAGE_LUMINESCENT && nType != HXS_IMAGE_WORKING_LUMINESCENT)
        bLuminescentUnits = false;

    // With counts as the only entry the dataset is switched to counts too, so that the box and the
    // dataset agree.
    if (!bLuminescentUnits) {
        m_pUnitsBox->addItem(QIcon(), HXSGlobalConstants::g_strDisplayUnit[0]);
        m_pDataset->setUnit(HXS_UNIT_COUNTS);
        return;
    }

    HXSWindowRules::SUnitListInput input;
    input.bFluorescent = m_pDataset->isFluorescentDataset();
    input.bFLReferencePresent = m_pDataset->isFLRefImagePresent();
    input.bImageMathResult = m_pDataset->isImageMathResultDataset();
    input.bTransFluorescent = m_pDataset->isTransFluorescentDataset();
    input.dIlluminationPower = m_pDataset->getBottomIlluminationPower();
    input.nCurrentUnit = m_pDataset->getUnit();
    // The factor is looked up only for a fluorescent dataset with a reference image; in other
    // cases the input keeps the struct's initial value.
    if (input.bFluorescent && input.bFLReferencePresent)
        input.dNDFactor = HX_getNDFilterValueForEfficiencyCalcs(m_pDataset);
    const HXSWindowRules::SUnitListResult result = HXSWindowRules::offeredUnits(input);
    if (result.bNoNDFactor) {
        // The box loses its efficiency entries whatever unit is shown: the log says why.
        if (result.bEfficiencyFallsBack)
            m_pDataset->setUnit(HXS_UNIT_RADIANCE);
        postLogEntry(QStringLiteral("%1: Unable to support 'Efficiency' unit as 'ND factor for %2' excitation filter not "
                                    "found.")
                         .arg(m_pDataset->getClickNumber(), m_pDataset->getExcitationFilter()),
                     2);
    }

    if (bExposure && strExposure.trimmed().toDouble() == 0.0) {
        m_pUnitsBox->setMaxCount(1);
        m_pUnitsBox->addItem(QIcon(), HXSGlobalConstants::g_strDisplayUnit[0]);
        m_pUnitsBox->setCurrentIndex(0);
        return;
    }
    for (const QString& strUnit : HXSWindowRules::unitBoxEntries(result.nUnits, input.bTransFluorescent))
        m_pUnitsBox->addItem(QIcon(), strUnit);
    // The unit's numeric value is used directly as the box index, so unitBoxEntries has to list
    // the units in the order of tag_edisplayunit, starting at zero.
    m_pUnitsBox->setCurrentIndex(m_pDataset->getUnit());
}

// The menu has no parent, so the window deletes the old one itself before making another. As each
// menu is new, the plain connect below never doubles up.
void CHXSImageWindow::populateBackgroundList()
{
    delete m_pBackgroundMenu;
    m_pBackgroundMenu = new QMenu();
    CHXSImageList* pList = m_pDataset->getImageList();
    const QStringList lstEntries =
        HXSWindowRules::backgroundMenuEntries(pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false),
                                              pList && pList->isPresent(HXS_IMAGE_XRAY, false));
    for (const QString& strEntry : lstEntries) {
        QAction* pAction = m_pBackgroundMenu->addAction(layerIcon(strEntry), strEntry);
        pAction->setCheckable(true);
    }
    connect(m_pBackgroundMenu, SIGNAL(triggered(QAction*)), this, SLOT(onBackgroundMenuItemSelected(QAction*)));
    const QList<QAction*> lstActions = m_pBackgroundMenu->actions();
    if (!lstActions.isEmpty()) {
        // The first entry is the default, and the button takes its text and icon. The text is kept
        // even when the button is hidden, because checkForegroundBackgroundSelection reads the
        // layer name from it.
        lstActions.first()->setChecked(true);
        if (m_pBackgroundButton) {
            m_pBackgroundButton->setIcon(lstActions.first()->icon());
            m_pBackgroundButton->setText(lstActions.first()->text());
        }
    }
    if (m_pOnLabel)
        m_pOnLabel->setVisible(lstActions.count() > 1);
    // With one entry or none there is nothing to choose, so the button is hidden, as is m_pOnLabel
    // above.
    if (m_pBackgroundButton) {
        m_pBackgroundButton->setVisible(lstActions.count() > 1);
        m_pBackgroundButton->setMenu(m_pBackgroundMenu);
    }
}

// The entries depend on the checked background, so this has to run after populateBackgroundList
// whenever both lists are rebuilt. With no background checked, the name passed on is empty.
void CHXSImageWindow::populateForegroundList()
{
    delete m_pForegroundMenu;
    m_pForegroundMenu = new QMenu();
    QString strBackground;
    if (m_pBackgroundMenu)
        for (QAction* pAction : m_pBackgroundMenu->actions())
            if (pAction->isChecked()) {
                strBackground = pAction->text();
                break;
            }
    CHXSImageList* pList = m_pDataset->getImageList();
    // Folds the null test into each query: without an image list, every layer counts as absent.
    auto present = [pList](tag_eimagetype eType) { return pList && pList->isPresent(eType, false); };
    // Either luminescent kind is enough for the luminescent layer to be offered.
    const QStringList lstEntries = HXSWindowRules::foregroundMenuEntries(
        present(HXS_IMAGE_LUMINESCENT) || present(HXS_IMAGE_WORKING_LUMINESCENT), present(HXS_IMAGE_PHOTOGRAPHIC),
        present(HXS_IMAGE_XRAY), present(HXS_IMAGE_FL_REFERENCE), m_pDataset->isFluorescentDataset(),
        m_pDataset->hasTransIlluminationSource(), strBackground);
    for (const QString& strEntry : lstEntries) {
        QAction* pAction = m_pForegroundMenu->addAction(layerIcon(strEntry), strEntry);
        pAction->setCheckable(true);
    }
    connect(m_pForegroundMenu, SIGNAL(triggered(QAction*)), this, SLOT(onForegroundMenuItemSelected(QAction*)));
    const QList<QAction*> lstActions = m_pForegroundMenu->actions();
    if (!lstActions.isEmpty()) {
        lstActions.first()->setChecked(true);
        if (m_pForegroundButton) {
            m_pForegroundButton->setIcon(lstActions.first()->icon());
            m_pForegroundButton->setText(lstActions.first()->text());
        }
    }
    if (m_pForegroundButton) {
        m_pForegroundButton->setVisible(lstActions.count() > 1);
        m_pForegroundButton->setMenu(m_pForegroundMenu);
    }
}

// The box's texts are copied in order, so a position found in the list is also an index into the
// box. Without the box the lookup runs on an empty list.
int CHXSImageWindow::mapTextToIndex(QString strText)
{
    QStringList lstItems;
    if (m_pDisplayBox)
        for (int i = 0; i < m_pDisplayBox->count(); ++i)
            lstItems.append(m_pDisplayBox->itemText(i));
    return HXSWindowRules::mapTextToIndex(lstItems, strText);
}

int CHXSImageWindow::mapTextTo3DVizType(QString strText)
{
    return HXSWindowRules::mapTextTo3DVizType(strText);
}

// Applies the layers named on the two buttons again when the active overlay is not complete. It
// does nothing for other images or for an overlay without details or an image.
void CHXSImageWindow::checkForegroundBackgroundSelection()
{
    if (m_pDataset->getActiveImage() != HXS_IMAGE_OVERLAY)
        return;
    CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
    if (!pDetails || !pDetails->getImage())
        return;
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pDetails->getImage());
    // An overlay counts as complete only when both layers exist, the background in format 0x1907
    // and the foreground in 0x1908. A missing layer or another format leads to the selection being
    // applied again.
    if (pOverlay && pOverlay->getBackgroundImage() && pOverlay->getForegroundImage()
        && pOverlay->getBackgroundImage()->getGLFormat() == 0x1907
        && pOverlay->getForegroundImage()->getGLFormat() == 0x1908)
        return;
    // The background is applied first and the foreground after it, using the texts the buttons
    // hold at that moment.
    if (m_pBackgroundButton)
        onSelBackground(m_pBackgroundButton->text());
    if (!m_pForegroundMenu || !m_pForegroundButton)
        return;
    const QString strForeground = m_pForegroundButton->text();
    // Goes through all entries, not just up to the match, so that the others lose their check
    // marks and only the named layer stays checked.
    for (QAction* pAction : m_pForegroundMenu->actions()) {
        if (pAction->text().toLower() == strForeground.toLower()) {
            pAction->setChecked(true);
            m_pForegroundButton->setIcon(pAction->icon());
            m_pForegroundButton->setText(pAction->text());
            onSelForeground(m_pForegroundButton->text());
        } else {
            pAction->setChecked(false);
        }
    }
}

// The order matters: old measurements are invalidated, the dataset gets the new unit, the view is
// redrawn, and only then are the ROI values measured again and listeners told. Measuring earlier
// would give values in the former unit.
void CHXSImageWindow::selChangedUnitType(int nUnitIndex)
{
    // ROI labels that show their measured value show it again, in the new unit.
    bool bShownValues = false;
    if (CROIManager* pManager = m_pDataset->roiManager()) {
        // Looked up before the measurements are invalidated, so the answer describes the labels as
        // the user saw them.
        for (CROIBase* pROI : pManager->getROIObjectList())
            bShownValues = bShownValues || (pROI && !pROI->getMeasuredString().isEmpty());
        pManager->setMeasurementInvalid(nullptr);
    }
    // An index outside the box leaves its selection alone. The text read for such an index is
    // empty.
    if (m_pUnitsBox && nUnitIndex >= 0 && nUnitIndex < m_pUnitsBox->count())
        m_pUnitsBox->setCurrentIndex(nUnitIndex);
    QString strUnit = m_pUnitsBox ? m_pUnitsBox->itemText(nUnitIndex) : QString();
    // The unit is found from the entry's text, not from its index.
    const int nUnit = mapTextToUnitType(strUnit);
    // A text that names no unit leaves the dataset's unit as it is.
    if (nUnit >= 0)
        m_pDataset->setUnit(static_cast<tag_edisplayunit>(nUnit));
    ImageWindowView::setupScaleInfo(m_pImageView);
    // With the image view shown, the active image is displayed again in the new unit; otherwise
    // the other view is refreshed with type 0 and the flag off.
    if (m_bImageViewShown)
        changeView(m_pDataset->getActiveImage(), true);
    else
        changeView(0, false);
    // The view change may have kept the image in counts (no calibration coefficient): the unit
    // shown is the one the others follow.
    if (m_pUnitsBox && nUnit >= 0 && m_pUnitsBox->currentIndex() != nUnitIndex)
        strUnit = m_pUnitsBox->currentText();
    emit signalUpdateMeasurmentsCombobox(strUnit);
    ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    ImageWindowView::callToUpdateImageInfo(m_pImageView);
    ImageWindowView::updateTagValues(m_pImageView);
    if (bShownValues) {
        // Runs only if some label showed a value before the change, so ROIs without shown values
        // do not set off a new measurement here.
        m_pDataset->MeasureROIAndMakeMeasRecords(true);
        ImageWindowView::refresh(m_pImageView);
    }
    emit updateMeasurementWndUnit(strUnit);
    // The new unit is painted; the user's input (a close of this window, Close All) is not taken
    // under the Units box and the callers, which go on with this window.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
}

// Tells whether the box offers an entry, ignoring case. Without a box the answer is false.
bool CHXSImageWindow::checkImageTypes(QString strText)
{
    if (!m_pDisplayBox)
        return false;
    for (int i = 0; i < m_pDisplayBox->count(); ++i)
        if (m_pDisplayBox->itemText(i).toLower() == strText.toLower())
            return true;
    return false;
}

QString CHXSImageWindow::getImageType()
{
    return m_pDisplayBox ? m_pDisplayBox->currentText() : QString();
}

// The text is tried as an image type first, and only -1 leads to the 3D lookup. bIs3D therefore
// means that the text names no image type; nType is then whatever mapTextTo3DVizType returns and
// belongs to a different numbering.
void CHXSImageWindow::getImageType(bool& bIs3D, int& nType)
{
    const QString strText = getImageType();
    nType = mapTextToImageType(strText);
    bIs3D = false;
    if (nType == -1) {
        nType = mapTextTo3DVizType(strText);
        bIs3D = true;
    }
}

// Gives the text of the entry now shown, or an empty string without a box. While
// setUnitBoxContents refills the box, this can differ from the dataset's unit.
QString CHXSImageWindow::getUnitsType()
{
    return m_pUnitsBox ? m_pUnitsBox->currentText() : QString();
}

// Compares with what the box holds at the moment, so the answer changes with the active image:
// after setUnitBoxContents has run for a photograph, only the counts entry is found.
bool CHXSImageWindow::checkUnitsTypes(QString strText)
{
    if (!m_pUnitsBox)
        return false;
    for (int i = 0; i < m_pUnitsBox->count(); ++i)
        if (m_pUnitsBox->itemText(i).toLower() == strText.toLower())
            return true;
    return false;
}
