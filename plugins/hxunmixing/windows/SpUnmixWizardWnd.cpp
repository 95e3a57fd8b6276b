// The "Auto Unmix" wizard: its form and imaging modes, the probe rows and the component count,
// the radionuclide choice, and the data mask from the photograph's brightness or a drawn box.

#include "windows/SpUnmixWizardWnd.h"

#include "engine/SpumVyreLog_p.h"
#include "windows/SpUnmixWizardPage.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dialogs/HXSPhotoMask.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QLocale>
#include <QGridLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyleFactory>

// Copies the initial status into the complete flag each time QWizard initializes the page.
// SpUnmixWizardWnd::init sets that status to true, so the page starts as complete, and the real
// state comes from validateCurrentPage afterwards. setPhotograph depends on this order: its
// restart() leads back here, and the onUpdateNumber call at its end then writes the computed value
// over this one.
void SpUnmixWizardPage::initializePage()
{
    setComplete(m_bInitStatus);
}

namespace hxunmix {

// Uses the same two steps as the drawn branch of updateMaskImage, but takes plain corners and view
// sizes instead of a live view. When the crop cannot be turned into spans, all four are zeroed and
// the fill still runs, so the result comes from fillCropMask in that case too.
CILImage drawnMask(const tag_hxscord& crop, long nViewWidth, long nViewHeight, long nWidth, long nHeight, bool bEllipse)
{
    long spans[4] = {0, 0, 0, 0};
    if (!hxphotomask::cropSpans(crop, nViewWidth, nViewHeight, nWidth, nHeight, spans))
        spans[0] = spans[1] = spans[2] = spans[3] = 0;
    CILImage oMask;
    hxphotomask::fillCropMask(oMask, nWidth, nHeight, spans, bEllipse);
    return oMask;
}

QString componentCountWarning(int n, int nDataPoints)
{
    // The upper bound is the number of data points, capped at 6. With 4 points and n = 5 the text
    // asks for 2-4 components; with 10 points and n = 7 it asks for 2-6.
    const int m = std::min(nDataPoints, 6);
    if (n >= 2 && n <= m)
        return QString();
    // With exactly two data points the range shrinks to a single number, so it gets its own
    // wording instead of "2-2".
    if (nDataPoints == 2)
        return QStringLiteral("Please select 2 components to unmix!");
    return QStringLiteral("Please select 2-%1 components to unmix!").arg(m);
}

} // namespace hxunmix

namespace {

// Counts the nonzero pixels of a mask, whatever its pixel type, by converting a local copy to
// bytes first. An image without width or height counts as 0, so it fails the 10-pixel test in
// setMask and updateMaskImage.
long maskPixelCount(const CILImage& oMask)
{
    if (oMask.getWidth() < 1 || oMask.getHeight() < 1)
        return 0;
    CILImage oBytes(oMask);
    oBytes.ChangeType(HXS_DT_UINT8);
    const auto* p = static_cast<const unsigned char*>(oBytes.get_data());
    long n = 0;
    for (long i = 0; i < static_cast<long>(oBytes.getWidth()) * oBytes.getHeight(); ++i)
        n += p[i] != 0 ? 1 : 0;
    return n;
}

} // namespace

SpUnmixWizardWnd::SpUnmixWizardWnd(QWidget* pParent, const char*) : QWizard(pParent)
{
    // The form has to exist before init runs, because init connects and fills the widgets that
    // setupUi creates.
    setupUi(this);
    init();
}

SpUnmixWizardWnd::~SpUnmixWizardWnd()
{
    // During destruction a virtual call resolves to this class, so this version of destroy runs
    // even if a subclass overrides it.
    destroy();
}

void SpUnmixWizardWnd::init()
{
    // Made without a parent because a sequence window takes it over later. The QPointer member
    // becomes null if that window deletes the frame, which lets destroy tell the two cases apart.
    m_pToolbar = new QFrame(nullptr);
    m_pToolbar->setObjectName(QStringLiteral("UnmixWizardToolbar"));
    m_pToolbar->setFrameShape(QFrame::StyledPanel);
    m_pToolbar->setFrameShadow(QFrame::Raised);
    auto* pToolbarLayout = new QGridLayout(m_pToolbar);
    pToolbarLayout->setObjectName(QStringLiteral("gridLayoutToolbar"));
    pToolbarLayout->setSpacing(0);
    pToolbarLayout->setContentsMargins(0, 0, 0, 0);

    // Allocated before any signal is connected, since setMask and updateMaskImage assign through
    // this pointer without a null test. It stays an image without pixels until then, and getMask
    // reports that as null.
    m_pMaskImage = new CILImage();
    m_pPhotograph = nullptr;
    m_pCurrentProbeCombo = nullptr;
    m_pOverlayImage = new CHXSOverlayImage();
    m_fPhotoReferenceLevel = -1.0f;
    m_bMaskValid = false;

    m_pImageView = new CHXSPhotoMaskView(m_pMaskFrame);
    m_pMaskFrame->layout()->addWidget(m_pImageView);
    m_pImageView->showMenuItems(15);
    connect(m_pImageView, SIGNAL(cropModifiedSignal(int)), this, SLOT(updateMaskImage(int)));
    connect(m_pPhotoRB, SIGNAL(toggled(bool)), this, SLOT(onToggleMaskOption(bool)));
    // Slider and spin box share one slot, which copies the value into both and rebuilds the mask
    // once.
    connect(m_pThresholdSlider, SIGNAL(valueChanged(int)), this, SLOT(onThresholdSliderChanged(int)));
    connect(m_pThresholdSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onThresholdSliderChanged(int)));
    // Of the two shape buttons just the rectangle one is connected; the slot reads whether it is
    // on and takes "off" to mean the ellipse.
    connect(m_pRectRB, SIGNAL(toggled(bool)), this, SLOT(onDrawRectMask()));
    connect(m_pTissueAFCB, SIGNAL(toggled(bool)), this, SLOT(onUpdateNumber()));
    connect(m_pFoodAFCB, SIGNAL(toggled(bool)), this, SLOT(onUpdateNumber()));
    // The clicked() signal carries no name, so the slot's default argument applies and the new row
    // keeps the first probe of the list.
    connect(m_pAddProbeTB, SIGNAL(clicked()), this, SLOT(onAddProbe()));
    connect(m_pRemoveProbeTB, SIGNAL(clicked()), this, SLOT(onRemoveProbe()));
    connect(m_pProbeTable, SIGNAL(itemSelectionChanged()), this, SLOT(onProbeSelectionChanged()));
    connect(m_pPCABtn, SIGNAL(clicked()), this, SLOT(onClickPCA()));
    connect(m_pApplyCherenkovDecayCorrectionCkb, SIGNAL(toggled(bool)), this,
            SLOT(onToggleApplyCherenkovDecayCorrection(bool)));
    connect(m_pCherenkovHalfLifeEditBox, SIGNAL(textChanged(QString)), this, SLOT(onHalfLifeEditBoxChanged(QString)));
    connect(m_pCherenkovIsotopeCombobox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onIsotopeComboboxSelectionChanged(int)));

    QFont oSmall = font();
    // Two points smaller than the wizard's font, but at least 1, because Qt rejects sizes that are
    // not positive. A 9 point font becomes 7; a font sized in pixels reports -1 and ends at 1.
    oSmall.setPointSizeF(std::max(1.0, oSmall.pointSizeF() - 2.0));
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{label_11, m_pSubjectCB, m_pTissueAFCB, m_pFoodAFCB, m_pProbeInfoGB, m_pProbeTable,
                                         m_pHintGB, m_pMatchCB, m_pUseConstraintsCB, m_pPhotoRB, m_pDrawMaskRB, m_pRectRB,
                                         m_pEllipseRB, label, m_pThresholdSpinBox, label_2, m_pNCompLabel})
        pWidget->setFont(oSmall);
    m_pSubjectCB->setFixedWidth(150);
    m_pFusionStyle = QStyleFactory::create(QStringLiteral("fusion"));
    if (m_pFusionStyle) {
        // QWidget::setStyle does not take ownership, so the wizard becomes the parent and deletes
        // the style with itself. The factory can return null, in which case both buttons keep the
        // default style.
        m_pFusionStyle->setParent(this);
        m_pRectRB->setStyle(m_pFusionStyle);
        m_pEllipseRB->setStyle(m_pFusionStyle);
    }
    m_pRectRB->setEnabled(false);
    m_pEllipseRB->setEnabled(false);

    m_pProbeTable->horizontalHeader()->hide();
    m_nImagingMode = 1;
    // Has to come before the first onAddProbe, because this call fills m_probeList and each new
    // row copies its entries from there.
    setImagingMode(1);
    onAddProbe(QString());
    m_pMaskProbePage->setInitStatus(true);
    m_pPCABtn->show();

    m_bDecayCorrectionApplied = false;
    m_dHalfLifeSeconds = 0.0;
    // Read with the C locale below, so the box takes its decimal point and no group separator.
    auto* pHalfLifeValidator = new QDoubleValidator(0.01, 999999999, 2, this);
    QLocale oPointOnly = QLocale::c();
    oPointOnly.setNumberOptions(QLocale::RejectGroupSeparator);
    pHalfLifeValidator->setLocale(oPointOnly);
    m_pCherenkovHalfLifeEditBox->setValidator(pHalfLifeValidator);
    m_isotopeList = CHXDatabase::getRADSourceList();
    {
        // Adding items to an empty combo box makes the first one current and emits
        // currentIndexChanged. Unblocked, that would replace the "Undefined" isotope and fill in a
        // half-life before a sequence is known.
        const QSignalBlocker oBlock(m_pCherenkovIsotopeCombobox);
        m_pCherenkovIsotopeCombobox->addItems(m_isotopeList);
    }
    // The flag is false at this point unless set earlier, so the group stays hidden until
    // setSequenceID finds radionuclide data.
    m_pCherenkovGroupBox->setVisible(m_bCherenkovData);
}

// Frees what init allocated with new and sets the pointers to null, so a second call has nothing
// left to delete, and getMask and refreshImageView see that the objects are gone. The photograph
// is not deleted here: the wizard merely points to it.
void SpUnmixWizardWnd::destroy()
{
    delete m_pImageView;
    m_pImageView = nullptr;
    delete m_pOverlayImage;
    m_pOverlayImage = nullptr;
    delete m_pMaskImage;
    m_pMaskImage = nullptr;
    // A tool bar that never went to a sequence window is the wizard's own.
    if (m_pToolbar && !m_pToolbar->parent())
        delete m_pToolbar.data();
}

void SpUnmixWizardWnd::languageChange()
{
    retranslateUi(this);
}

void SpUnmixWizardWnd::resizeEvent(QResizeEvent* pEvent)
{
    // An open popup is a window of its own and would stay at its old place while the wizard's
    // layout moves, so both are closed before the resize is handled.
    m_pSubjectCB->hidePopup();
    if (m_pCurrentProbeCombo)
        m_pCurrentProbeCombo->hidePopup();
    QWizard::resizeEvent(pEvent);
}

// ---- sequence, mode, subject and probes -----------------------------------------------------

void SpUnmixWizardWnd::setSequenceID(const QString& strID)
{
    // The Cherenkov flag is updated when the dataset is found; otherwise it keeps its value.
    // setImagingMode(3) looks the sequence up by this ID to choose the probe source, so the ID has
    // to be set before that call.
    m_strSequenceID = strID;
    QString strIsotope;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strID))
        m_bCherenkovData = pSequence->isCherenkovIsotopeInData(strIsotope);
    m_pCherenkovGroupBox->setVisible(m_bCherenkovData);
    // Selecting the isotope runs onIsotopeComboboxSelectionChanged, which fills in the half-life.
    // An isotope absent from the list gives index -1, which clears the selection, and the slot
    // ignores it.
    if (m_bCherenkovData)
        m_pCherenkovIsotopeCombobox->setCurrentIndex(m_isotopeList.indexOf(strIsotope));
}

void SpUnmixWizardWnd::setImagingMode(int nMode)
{
    m_nImagingMode = nMode;
    // A mode outside 0 to 3 is recorded but leaves the boxes, the probe list and the count text as
    // they were.
    if (nMode < 0 || nMode > 3)
        return;
    // Mode 3 hides this group at the end of its branch, so it is shown again here for a switch
    // back to another mode.
    m_pBKGGB->show();
    // The ticks below would otherwise each run onUpdateNumber while the mode is half set up. The
    // count label therefore stays unchanged until the next onUpdateNumber; init reaches it through
    // onAddProbe.
    const QSignalBlocker oBlockTissue(m_pTissueAFCB);
    const QSignalBlocker oBlockFood(m_pFoodAFCB);
    QStringList lstProbes;
    // Fluorescent probes come from the spectrum library, whose names end in "Em" or "Ex".
    auto libraryProbes = [] {
        QStringList lst;
        for (const QString& strName : CHXDatabase::getLIBSourceList()) {
            // Drops the two-letter ending, so an excitation and an emission entry of one probe
            // give the same name, and the test below keeps it once.
            const QString strProbe = strName.left(strName.size() - 2);
            if (!lst.contains(strProbe))
                lst.append(strProbe);
        }
        return lst;
    };
    QString strCount = QStringLiteral("%1 wavelength pairs selected");
    if (nMode == 0) {
        m_pTissueAFCB->setText(tr("Tissue Autobioluminescence"));
        m_pFoodAFCB->hide();
        // A hidden box that stayed ticked would still be counted by componentCount and returned by
        // getProbeInfo, so it is cleared along with being hidden.
        m_pFoodAFCB->setChecked(false);
        lstProbes = CHXDatabase::getSourceList();
    } else if (nMode == 1 || nMode == 2) {
        m_pTissueAFCB->setText(tr("Tissue Autofluorescence"));
        m_pTissueAFCB->setChecked(true);
        m_pFoodAFCB->show();
        lstProbes = libraryProbes();
    } else {
        m_pTissueAFCB->setText(tr("Background"));
        // Both background boxes are cleared before their group disappears, for the same reason: in
        // this mode the component count comes from the probe rows alone.
        m_pTissueAFCB->setChecked(false);
        m_pFoodAFCB->setChecked(false);
        m_pBKGGB->hide();
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
        lstProbes = pSequence && pSequence->isFluorescentSequence() ? libraryProbes() : CHXDatabase::getSourceList();
        strCount = QStringLiteral("%1 time points selected");
    }
    m_pProbeInfoGB->setTitle(nMode == 3 ? tr("Kinectics Information") : tr("Probe Information"));
    m_pSPUMTip->setVisible(nMode != 3);
    m_pVYRETip->setVisible(nMode == 3);
    // "Unknown" is taken out before sorting and put back in front, so it occurs once and at index
    // 0, which is the entry a new row shows when no name is given.
    lstProbes.removeAll(QStringLiteral("Unknown"));
    std::sort(lstProbes.begin(), lstProbes.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    lstProbes.prepend(QStringLiteral("Unknown"));
    m_probeList = lstProbes;
    label_11->show();
    m_pSubjectCB->show();
    m_pProbeTable->show();
    // Uses the count as it is now, so m_nDataPointCount has to be written before the mode is set;
    // a later change does not reach this text.
    m_pDataPointInfo->setText(strCount.arg(m_nDataPointCount));
}

void SpUnmixWizardWnd::setSubjectType(const QString& strType)
{
    if (strType.isEmpty())
        return;
    const int nIndex = m_pSubjectCB->findText(strType, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex > 0)
        m_pSubjectCB->setCurrentIndex(nIndex);
}

QString SpUnmixWizardWnd::getSubjectType() const
{
    return m_pSubjectCB->currentText();
}

void SpUnmixWizardWnd::setProbeInfo(const QStringList& lstProbes)
{
    m_sequenceProbeNames = lstProbes;
}

// Reads the choices straight from the widgets, in a fixed order: tissue, food, then the rows from
// top to bottom. With the tissue box ticked and two rows the list has three entries, the same
// number that componentCount gives.
QList<SProbeInfo> SpUnmixWizardWnd::getProbeInfo() const
{
    QList<SProbeInfo> lstProbes;
    if (m_pTissueAFCB->isChecked())
        lstProbes.append({QStringLiteral("TissueAF")});
    if (m_pFoodAFCB->isChecked())
        lstProbes.append({QStringLiteral("Food")});
    // The cast accepts both kinds of box that onAddProbe creates, since the tree box is used as a
    // QComboBox there too. A row without such a box adds no entry.
    for (int r = 0; r < m_pProbeTable->rowCount(); ++r)
        if (auto* pBox = qobject_cast<QComboBox*>(m_pProbeTable->cellWidget(r, 0)))
            lstProbes.append({pBox->currentText()});
    return lstProbes;
}

bool SpUnmixWizardWnd::getUseConstraints() const
{
    return m_pUseConstraintsCB->isChecked();
}

void SpUnmixWizardWnd::setUseConstraints(bool bUse)
{
    m_pUseConstraintsCB->setChecked(bUse);
}

bool SpUnmixWizardWnd::getMatchProbeLabels() const
{
    return m_pMatchCB->isChecked();
}

// Appends a row whose box is filled from the current m_probeList, selects it and refreshes the
// count. Later changes to m_probeList do not reach rows that already exist, so the list has to be
// right before this call.
void SpUnmixWizardWnd::onAddProbe(QString strProbe)
{
    const int nRow = m_pProbeTable->rowCount();
    m_pProbeTable->insertRow(nRow);
    m_pProbeTable->setRowHeight(nRow, 20);
    m_pProbeTable->setVerticalHeaderItem(nRow, new QTableWidgetItem(QString()));
    QComboBox* pBox = nullptr;
    // The tree box is tried when the list holds "ICG" and the mode is not 0. If it has no tree
    // model it is deleted again, and the plain combo box below takes its place.
    if (m_probeList.contains(QStringLiteral("ICG")) && m_nImagingMode != 0) {
        auto* pTree = new CHXTreeMenuComboBox(PROBETREE_DISPLAY_UNMIXING);
        pTree->setParent(m_pProbeTable);
        if (pTree->getTreeModel())
            pBox = pTree;
        else
            delete pTree;
    }
    if (!pBox)
        pBox = new QComboBox(m_pProbeTable);
    // Remembers the newest row's box so that resizeEvent can close its popup.
    m_pCurrentProbeCombo = pBox;
    pBox->addItems(m_probeList);
    if (!strProbe.isEmpty())
        pBox->setCurrentIndex(pBox->findText(strProbe, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The table takes ownership of the box here and deletes it with the row, which is why code
    // that removes rows also resets m_pCurrentProbeCombo.
    m_pProbeTable->setCellWidget(nRow, 0, pBox);
    m_pProbeTable->setColumnWidth(0, 170);
    m_pProbeTable->selectRow(nRow);
    onUpdateNumber();
}

void SpUnmixWizardWnd::onRemoveProbe()
{
    const int nRow = m_pProbeTable->currentRow();
    if (nRow >= 0)
        m_pProbeTable->removeRow(nRow);
    onUpdateNumber();
    // The removed row may have held this box, and the table deletes its cell widgets, so the
    // pointer must not be kept for resizeEvent.
    m_pCurrentProbeCombo = nullptr;
}

int SpUnmixWizardWnd::componentCount() const
{
    return m_pProbeTable->rowCount() + (m_pTissueAFCB->isChecked() ? 1 : 0) + (m_pFoodAFCB->isChecked() ? 1 : 0);
}

// The common refresh after a change to the rows or background boxes: it updates the count label,
// the two buttons, the page's complete flag and the warning.
void SpUnmixWizardWnd::onUpdateNumber()
{
    const int n = componentCount();
    // Has to be written before onProbeSelectionChanged, which reads the count back from this label
    // to decide whether another row may be added.
    m_pNCompLabel->setText(QString::number(n));
    onProbeSelectionChanged();
    validateCurrentPage();
    m_pWarningLabel->setText(hxunmix::componentCountWarning(n, m_nDataPointCount));
}

void SpUnmixWizardWnd::onProbeSelectionChanged()
{
    m_pRemoveProbeTB->setEnabled(m_pProbeTable->currentRow() >= 0);
    // Adding stops at the component limit. With 4 data points the button is disabled once the
    // label shows 4; with 8 points it is disabled at 6.
    m_pAddProbeTB->setEnabled(m_pNCompLabel->text().toInt() < componentLimit());
}

// QWizard calls this on Next and Finish, and the wizard also calls it directly after changes to
// the mask or the component count, to keep the page's flag current.
bool SpUnmixWizardWnd::validateCurrentPage()
{
    // The page records whether it is complete; finishing is never refused here: the engine decides
    // what an incomplete choice gives.
    const int n = componentCount();
    m_pMaskProbePage->setComplete(m_bMaskValid && n >= 2 && n <= componentLimit());
    return true;
}

void SpUnmixWizardWnd::onClickPCA()
{
    emit runPCA();
}

// ---- photograph and mask ---------------------------------------------------------------------

void SpUnmixWizardWnd::setPhotograph(CILImage* pPhoto)
{
    // Pointers are compared, not pixels: passing the same image again skips the rebuild and just
    // refreshes the count. The wizard keeps the pointer without owning it, so the image has to
    // stay alive while the wizard can still update its mask.
    if (pPhoto != m_pPhotograph) {
        m_pPhotograph = pPhoto;
        // If a drawn mask was active, this switches the controls back through onToggleMaskOption.
        // If the option was already on, no signal is emitted, so the call below is needed to build
        // the mask for the new photograph.
        m_pPhotoRB->setChecked(true);
        updateMaskImage(1);
        {
            // Keeps the resets from running onUpdateNumber on the old rows; the count is brought
            // up to date once the new rows are in place.
            const QSignalBlocker oBlockTissue(m_pTissueAFCB);
            const QSignalBlocker oBlockFood(m_pFoodAFCB);
            if (m_nImagingMode == 3)
                m_pBKGGB->hide();
            m_pTissueAFCB->setChecked(m_nImagingMode != 3);
            m_pFoodAFCB->setChecked(false);
            m_pMatchCB->setChecked(m_nImagingMode != 3);
            m_pUseConstraintsCB->setChecked(m_nImagingMode != 3);
        }
        // Deletes the rows together with their boxes, so the remembered box is cleared right
        // after.
        m_pProbeTable->setRowCount(0);
        m_pCurrentProbeCombo = nullptr;
        for (int i = 0; i < m_sequenceProbeNames.size(); ++i) {
            QString strName = m_sequenceProbeNames.at(i).trimmed();
            if (strName.contains(QLatin1String("RAD-"))) {
                strName.remove(QStringLiteral("RAD-"));
                // When the first recorded name carries the "RAD-" prefix, the choices switch to
                // the radionuclide list. This happens before the name is looked up and before any
                // row is made, so the rows are filled from the new list. On later names the prefix
                // is just removed.
                if (i == 0)
                    m_probeList = CHXDatabase::getRADSourceList();
            }
            if (m_probeList.contains(strName, Qt::CaseInsensitive))
                onAddProbe(strName);
        }
        // Recorded names that are not in the list make no row, so this guarantees at least one.
        if (m_pProbeTable->rowCount() == 0)
            onAddProbe(QString());
        // Mode 3 has no background signals to count, so two rows are needed to reach the minimum
        // of two components.
        if (m_nImagingMode == 3 && m_pProbeTable->rowCount() <= 1)
            onAddProbe(QString());
        onProbeSelectionChanged();
        m_pWarningLabel->clear();
        restart();
    }
    // Runs for an unchanged photograph as well, and after restart() it replaces the page's initial
    // status with the computed one.
    onUpdateNumber();
}

void SpUnmixWizardWnd::refreshImageView()
{
    if (m_pImageView)
        m_pImageView->refresh();
}

// Returns the wizard's own image, not a copy. Its content changes with each mask update and it is
// deleted in destroy, so a caller that needs it longer has to copy it.
CILImage* SpUnmixWizardWnd::getMask() const
{
    return m_pMaskImage && m_pMaskImage->getWidth() > 0 && m_pMaskImage->getHeight() > 0 ? m_pMaskImage : nullptr;
}

void SpUnmixWizardWnd::setMask(const CILImage& oMask)
{
    if (oMask.getWidth() < 1 || oMask.getHeight() < 1)
        *m_pMaskImage = CILImage();
    else
        *m_pMaskImage = oMask;
    // Fewer than 10 nonzero pixels do not count as a usable mask. The image is stored all the
    // same, and just the page's complete flag shows the difference.
    m_bMaskValid = maskPixelCount(*m_pMaskImage) >= 10;
    validateCurrentPage();
}

// Enables the threshold controls or the shape controls, never both, and rebuilds the mask from the
// source that is now active.
void SpUnmixWizardWnd::onToggleMaskOption(bool bPhoto)
{
    label->setEnabled(bPhoto);
    m_pThresholdSlider->setEnabled(bPhoto);
    m_pThresholdSpinBox->setEnabled(bPhoto);
    m_pRectRB->setEnabled(!bPhoto);
    m_pEllipseRB->setEnabled(!bPhoto);
    m_pImageView->enableCropMenu(!bPhoto);
    updateMaskImage(0);
}

void SpUnmixWizardWnd::onDrawRectMask()
{
    // The view is told true for an ellipse. This has to happen before the rebuild, which asks the
    // view for its shape.
    m_pImageView->setCropShape(!m_pRectRB->isChecked());
    updateMaskImage(0);
}

void SpUnmixWizardWnd::onThresholdSliderChanged(int nValue)
{
    {
        // Without the blockers, setting the second control would emit valueChanged and enter this
        // slot again, building the mask more than once per step.
        const QSignalBlocker oBlockSlider(m_pThresholdSlider);
        const QSignalBlocker oBlockSpin(m_pThresholdSpinBox);
        m_pThresholdSlider->setValue(nValue);
        m_pThresholdSpinBox->setValue(nValue);
    }
    updateMaskImage(0);
}

// Rebuilds the mask from the photograph's brightness or the drawn crop, stores it, rates it and
// shows it. The mode is passed on to brightnessMask and has no effect on a drawn crop. Without a
// usable photograph it logs an error and the old mask stays.
void SpUnmixWizardWnd::updateMaskImage(int mode)
{
    if (!m_pPhotograph || m_pPhotograph->getWidth() < 1 || m_pPhotograph->getHeight() < 1) {
        hxunmix::logEntry(QStringLiteral("Spectral Unmixing: Invalid photographic image while updating mask image."),
                          hxunmix::LogError);
        return;
    }
    const long w = m_pPhotograph->getWidth(), h = m_pPhotograph->getHeight();
    CILImage oMask;
    if (m_pPhotoRB->isChecked()) {
        // The slider and spin box are handed over along with the mode and the reference level. On
        // failure the function returns before anything is stored, so the previous mask and its
        // valid flag remain.
        if (!hxphotomask::brightnessMask(*m_pPhotograph, m_fPhotoReferenceLevel, mode, m_pThresholdSlider,
                                         m_pThresholdSpinBox, oMask))
            return;
    } else {
        long spans[4] = {0, 0, 0, 0};
        if (!hxphotomask::cropSpans(*m_pImageView, w, h, spans))
            spans[0] = spans[1] = spans[2] = spans[3] = 0;
        hxphotomask::fillCropMask(oMask, w, h, spans, m_pImageView->cropIsEllipse());
    }
    // The mask has the photograph's pixel size, so it also carries its binning factor.
    oMask.setBinningFactor(m_pPhotograph->binningFactor());
    *m_pMaskImage = oMask;
    m_bMaskValid = maskPixelCount(*m_pMaskImage) >= 10;
    validateCurrentPage();
    // The overlay draws a copy of the photograph, so the sequence's image keeps its own display.
    m_oPhotoShown = *m_pPhotograph;
    hxphotomask::showMask(*m_pMaskImage, m_oPhotoShown, *m_pOverlayImage, *m_pImageView);
    CHXUtilityFns::restoreCursor();
}

// ---- radionuclide data -------------------------------------------------------------------------

void SpUnmixWizardWnd::onIsotopeComboboxSelectionChanged(int currentSelectedIndex)
{
    // Index -1 means that no isotope is selected; the recorded isotope and the half-life stay as
    // they are.
    if (currentSelectedIndex == -1)
        return;
    const QString strText = m_pCherenkovIsotopeCombobox->itemText(currentSelectedIndex);
    if (strText != QLatin1String("Undefined")) {
        // A listed isotope has a fixed half-life, so the box is locked. The database value is
        // divided by 60 to show minutes: 6600 becomes 110. Changing the text also unticks the
        // decay correction through onHalfLifeEditBoxChanged.
        m_pCherenkovHalfLifeEditBox->setEnabled(false);
        m_pCherenkovHalfLifeEditBox->setText(
            SpumVyreConsoleWnd::halfLifeText(CHXDatabase::getCherenkovRADHalflife(strText) / 60.0));
    } else {
        m_pCherenkovHalfLifeEditBox->setEnabled(true);
    }
    m_strIsotope = strText;
}

// A new half-life invalidates a correction that was switched on with the old one. Unticking runs
// the toggle slot, which clears m_bDecayCorrectionApplied, and the user has to tick the box again
// to take over the new value.
void SpUnmixWizardWnd::onHalfLifeEditBoxChanged(QString)
{
    m_pApplyCherenkovDecayCorrectionCkb->setChecked(false);
}

void SpUnmixWizardWnd::onToggleApplyCherenkovDecayCorrection(bool isDecayCorrectionChecked)
{
    if (isDecayCorrectionChecked) {
        bool bNumber = false;
        double dMinutes = m_pCherenkovHalfLifeEditBox->text().toDouble(&bNumber);
        if (!bNumber)
            dMinutes = 0.0;
        if (!bNumber || dMinutes <= 0.0) {
            {
                // Takes the tick back without entering this slot a second time. The early return
                // below leaves the stored flag and half-life as they were before the tick.
                const QSignalBlocker oBlock(m_pApplyCherenkovDecayCorrectionCkb);
                m_pApplyCherenkovDecayCorrectionCkb->setChecked(false);
            }
            hxunmix::logEntry(QStringLiteral("Invalid half life time of Isotope %1 Half Life (m) %2 SequenceID %3.")
                                  .arg(m_pCherenkovIsotopeCombobox->currentText())
                                  .arg(dMinutes, 0, 'g', 6)
                                  .arg(m_strSequenceID),
                              hxunmix::LogError);
            return;
        }
        // Entered in minutes, kept in seconds: 110 becomes 6600. Unticking leaves this value in
        // place, so m_bDecayCorrectionApplied has to be checked before it is used.
        m_dHalfLifeSeconds = dMinutes * 60.0;
    }
    m_bDecayCorrectionApplied = isDecayCorrectionChecked;
}
