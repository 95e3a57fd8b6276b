/*
 * Both pages are built once in the constructor and refilled by showPage, on a page change or a
 * step between views, from the module at m_nCurrentView. On page 0 the rectangle drawn in the crop
 * view passes through validateCrop to the current dataset and, once accepted, to the other views.
 * On page 1 the threshold widgets write to the module's composite, the module recomputes its mask
 * and the overlay image is fetched again. The crop result enables Next, while Finish depends on
 * the masks of the whole list. The images stay with the modules; the wizard keeps the view index
 * and two validity flags, which are cleared whenever it closes.
 */
#include "structuredlight/SLWizard.h"

#include "structuredlight/SLImageView.h"
#include "structuredlight/SLModule.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWizardPage>

#include <utility>

namespace {

// The label has no parent yet; the page layout it is added to takes it over. The width limit keeps
// the help column narrow, so the image view gets the rest of the page.
QLabel* infoLabel(const QString& strText, const QString& strStyle, Qt::Alignment eAlign)
{
    auto* p = new QLabel(strText);
    p->setStyleSheet(strStyle);
    p->setMargin(10);
    p->setAlignment(eAlign);
    p->setMaximumWidth(200);
    return p;
}

/// The frame of a wizard page: at the left the help text over the information label \a pInfo and
/// the buttons \a pPrev ("< Prev") and \a pNext ("Next >") that step through the views, at the
/// right \a pView at the top of the column \a pRight that the page fills in. \a strInfoStyle is
/// the info label's style sheet.
QWizardPage* viewPage(const QString& strHelp, const QString& strInfoStyle, CSLImageView* pView, QLabel*& pInfo,
                      QPushButton*& pPrev, QPushButton*& pNext, QVBoxLayout*& pRight)
{
    auto* pPage = new QWizardPage;
    auto* pLayout = new QHBoxLayout(pPage);
    pLayout->setSpacing(8);
    auto* pLeft = new QVBoxLayout;
    pLeft->setSpacing(0);
    pRight = new QVBoxLayout;
    pRight->setSpacing(5);
    const QString strStyle = QStringLiteral("background-color: #808080; color: #ffffff;");
    // The stretch factors 45, 45 and 10 share the height of the left column between help text,
    // information label and buttons.
    pLeft->addWidget(infoLabel(strHelp, strStyle, Qt::AlignTop | Qt::AlignLeft), 45);
    pInfo = infoLabel(QString(), strInfoStyle, Qt::AlignBottom | Qt::AlignLeft);
    pLeft->addWidget(pInfo, 45);
    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pPrev = new QPushButton(QStringLiteral("< Prev"));
    pNext = new QPushButton(QStringLiteral("Next >"));
    for (QPushButton* p : {pPrev, pNext}) {
        p->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        pButtons->addWidget(p);
    }
    pLeft->addLayout(pButtons, 10);
    pView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pRight->addWidget(pView);
    // Joining the columns to the page's layout makes the page the parent of their widgets, the
    // view included. Until here they have no parent, so nothing would delete them.
    pLayout->addLayout(pLeft);
    pLayout->addLayout(pRight);
    return pPage;
}

/// An image window already open on \a pDataset draws the dataset's crop rectangle from now on;
/// one opened later finds the dataset in crop mode and draws it by itself.
void showCropInImageWindow(CHXSDataset* pDataset)
{
    // A dataset without an open window, or a window without an image view, is left alone.
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    CHXSImageView* pView = pWindow ? pWindow->getImageView() : nullptr;
    if (!pView)
        return;
    pView->redrawCropRect(true);
    pView->update();
}

} // namespace

// The bool parameter is unnamed and has no effect. The signal is connected after both pages exist,
// because showPage touches widgets of either page. The title depends on the number of modules at
// construction time, so the list must be filled before the wizard is made.
CSLWizard::CSLWizard(QList<CSLModule*>* pModules, bool, QWidget* pParent, const char* pszName)
    : QWizard(pParent)
    , m_pModules(pModules)
{
    // setOptions replaces the whole option set, so another option to be kept has to be named here
    // too.
    setOptions(QWizard::NoDefaultButton);
    setWizardStyle(QWizard::ModernStyle);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    setModal(true);
    setWindowTitle(m_pModules && m_pModules->size() > 1 ? QStringLiteral("Multi View Surface Topography Analysis")
                                                        : QStringLiteral("Single View Surface Topography Analysis"));
    resize(600, 500);
    setupCropImagePage();
    setupMaskImagePage();
    m_bCropValid = m_bMaskValid = false;
    connect(this, SIGNAL(currentIdChanged(int)), this, SLOT(showPage(int)));
}

// Nothing is deleted here: the list and its modules belong to the caller, and the image views are
// children of their pages. Clearing the hash merely forgets the pointers.
CSLWizard::~CSLWizard()
{
    m_pModules = nullptr;
    m_hashViews.clear();
}

// With a range of 100 to 1100, 25 percent and a scale of 2 the result is 1000 x 25 x 2 / 100 + 100
// = 600. A scale of 0 counts as 1 and gives 350.
float CSLWizard::thresholdValue(float fMin, float fMax, float fPercent, float fScale)
{
    return (fMax - fMin) * fPercent * (fScale > 0 ? fScale : 1.0f) / 100.0f + fMin;
}

// Null when there is no list or the index lies past its end, as with an empty list, so callers
// test the result. The index cannot be negative: it starts at 0 and prevView stops there.
CSLModule* CSLWizard::current() const
{
    return m_pModules && m_nCurrentView < m_pModules->size() ? m_pModules->at(m_nCurrentView) : nullptr;
}

void CSLWizard::setupCropImagePage()
{
    auto* pView = new CSLImageView(nullptr, "Crop View");
    pView->setToolTip(QStringLiteral("Crop image"));
    pView->setWhatsThis(QStringLiteral("<b>Crop image</b>"));
    // showPage and validateCrop find the view by this key, so the text must be the same there.
    m_hashViews.insert(QStringLiteral("cropView"), pView);
    QVBoxLayout* pRight = nullptr;
    QWizardPage* pPage =
        viewPage(QStringLiteral("Crop image.\n\n\n\n( Draw a region of interest\nrectangle to proceed )"),
                 QStringLiteral("background-color: #808080;  color: #ffffff;"), pView, m_pCropInfoLabel,
                 m_pCropPrevButton, m_pCropNextButton, pRight);
    auto* pStatus = new QHBoxLayout;
    pStatus->setSpacing(5);
    m_pCropStatusLabel = new QLabel;
    m_pCropStatusLabel->setAlignment(Qt::AlignVCenter);
    pStatus->addWidget(m_pCropStatusLabel);
    pRight->addLayout(pStatus);
    pPage->setTitle(QStringLiteral("Crop image"));
    setPage(0, pPage);
    // Next stays off until validateCrop has accepted a rectangle.
    button(QWizard::NextButton)->setEnabled(false);
    button(QWizard::HelpButton)->setEnabled(false);
    // The signal's flag is passed on as it is: false makes validateCrop mark the crop as invalid
    // without touching the dataset.
    connect(pView, SIGNAL(cropChanged(bool)), this, SLOT(validateCrop(bool)));
    connect(m_pCropPrevButton, SIGNAL(clicked()), this, SLOT(prevView()));
    connect(m_pCropNextButton, SIGNAL(clicked()), this, SLOT(nextView()));
}

void CSLWizard::setupMaskImagePage()
{
    auto* pView = new CSLImageView(nullptr, "Mask View");
    // The mask view is switched to unflipped display. The crop view keeps its own setting, which
    // validateCrop reads to convert the rectangle.
    pView->setImageFlipped(false);
    pView->setToolTip(QStringLiteral("Mask image"));
    pView->setWhatsThis(QStringLiteral("<b>Mask image</b>"));
    m_hashViews.insert(QStringLiteral("maskView"), pView);
    QVBoxLayout* pRight = nullptr;
    QWizardPage* pPage = viewPage(QStringLiteral("Threshold image.\n\n\n\n( Use left and right\narrow keys to nudge\nthe "
                                                 "threshold value\nto generate a mask image )"),
                                  QStringLiteral("background-color: #808080; color: #ffffff;"), pView,
                                  m_pMaskInfoLabel, m_pMaskPrevButton, m_pMaskNextButton, pRight);
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(5);
    m_pFilterCheckBox = new QCheckBox(tr("Filter"));
    m_pFilterCheckBox->setChecked(true);
    m_pCloseHolesCheckBox = new QCheckBox(tr("Close Holes"));
    m_pCloseHolesCheckBox->setChecked(true);
    m_pDiscardCheckBox = new QCheckBox(tr("Discard"));
    // Hidden explicitly, the boxes stay hidden when the page is shown. They are still connected,
    // and updateViewButtons still keeps the Discard box in step with the composite.
    for (QCheckBox* p : {m_pFilterCheckBox, m_pCloseHolesCheckBox, m_pDiscardCheckBox}) {
        pRow->addWidget(p);
        p->hide();
    }
    const QString strWhat = QStringLiteral(
        "<b>Threshold: </b>Threshold value may be adjusted so that the mask fits the subject image as closely as possible");
    auto* pLabel = new QLabel(QStringLiteral("Threshold: "));
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLabel->setWhatsThis(strWhat);
    pRow->addWidget(pLabel);
    m_pThresholdSlider = new QSlider(Qt::Horizontal);
    m_pThresholdSlider->setRange(1, 100);
    m_pThresholdSlider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_pThresholdSlider->setToolTip(QStringLiteral("Use Left or Right arrow key to nudge threshold value."));
    m_pThresholdSlider->setWhatsThis(strWhat);
    pRow->addWidget(m_pThresholdSlider);
    // Slider and spin box share the range 1 to 100, so a value copied from one to the other is
    // never clamped.
    m_pThresholdSpinBox = new QSpinBox;
    m_pThresholdSpinBox->setRange(1, 100);
    m_pThresholdSpinBox->setObjectName(QStringLiteral("m_pThresholdSpinBox"));
    // Fixed after the range is set, because the size hint depends on the longest value the box can
    // show.
    m_pThresholdSpinBox->setFixedWidth(m_pThresholdSpinBox->sizeHint().width());
    pRow->addWidget(m_pThresholdSpinBox);
    pRight->addLayout(pRow);
    auto* pStatus = new QHBoxLayout;
    m_pMaskStatusLabel = new QLabel;
    m_pMaskStatusLabel->setAlignment(Qt::AlignVCenter);
    // Shown by updateFinishButton only while some mask is invalid.
    m_pMaskStatusLabel->hide();
    pStatus->addWidget(m_pMaskStatusLabel);
    pRight->addLayout(pStatus);
    pPage->setTitle(QStringLiteral("Threshold image"));
    setPage(1, pPage);
    button(QWizard::NextButton)->setEnabled(false);
    button(QWizard::FinishButton)->setEnabled(true);
    button(QWizard::HelpButton)->setEnabled(false);
    connect(m_pMaskPrevButton, SIGNAL(clicked()), this, SLOT(prevView()));
    connect(m_pMaskNextButton, SIGNAL(clicked()), this, SLOT(nextView()));
    // Connected last, so that the setup above runs no slot. Setting the range 1 to 100 already
    // moves slider and spin box from 0 to 1 and emits valueChanged, which would otherwise start a
    // threshold step while the page is half built.
    connect(m_pFilterCheckBox, SIGNAL(toggled(bool)), this, SLOT(onFilterCheckBox(bool)));
    connect(m_pDiscardCheckBox, SIGNAL(toggled(bool)), this, SLOT(onDiscardCheckBox(bool)));
    connect(m_pCloseHolesCheckBox, SIGNAL(toggled(bool)), this, SLOT(onCloseHolesCheckBox(bool)));
    connect(m_pThresholdSlider, SIGNAL(valueChanged(int)), this, SLOT(onThresholdSliderChanged(int)));
    connect(m_pThresholdSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onReleaseThresholdSpinBox(int)));
}

// Reached from the page-change signal, from prevView and nextView with an unchanged page id, and
// from showEvent. It therefore reloads everything that depends on the current view instead of
// relying on what the page showed before. An id other than 0 or 1 changes next to nothing.
void CSLWizard::showPage(int pageIndex)
{
    CSLModule* pModule = current();
    if (pageIndex == 0) {
        // A mask belongs to one crop, so going back to the crop page makes it invalid.
        m_bMaskValid = false;
        CSLImageView* pView = view(QStringLiteral("cropView"));
        if (pView && pModule && pModule->dataset()) {
            CHXSDataset* pDataset = pModule->dataset();
            pView->setImage(pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
            // The starting rectangle comes from the first module whichever view is shown, since
            // all views share one crop.
            const float* pCrop = m_pModules->first()->cropRectangle();
            tag_hxscord oRect{pCrop[0], pCrop[1], pCrop[2], pCrop[3]};
            if (m_pModules->size() == 1) {
                pView->setCropMirror(false, false);
                pView->setCropEnable(oRect, true, true);
            } else {
                pView->setCropMirror(true, false);
                pView->setCropEnable(oRect, true, false);
                if (CILImage* pPhoto = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
                    const long W = pPhoto->getWidth(), H = pPhoto->getHeight();
                    // Integer division puts the centre on a whole pixel: a photograph of 1024 x
                    // 1023 gives (512, 511).
                    if (W > 1 && H > 1)
                        pView->addConstraint(QStringLiteral("Center of FOV"), Coord2d(double(W / 2), double(H / 2)));
                    const Coord2d oTop = m_pModules->first()->topCropLimit();
                    const Coord2d oBottom = m_pModules->first()->bottomCropLimit();
                    // A limit with a 0 in either coordinate counts as not set and adds no
                    // constraint.
                    if (oTop.x != 0 && oTop.y != 0)
                        pView->addConstraint(QStringLiteral("Top Crop Limit"), oTop);
                    if (oBottom.x != 0 && oBottom.y != 0)
                        pView->addConstraint(QStringLiteral("Bottom Crop Limit"), oBottom);
                }
            }
        }
        // Reads the rectangle back from the view, so it has to follow the setup above. The view
        // just shown thus takes over the rectangle even when the user draws nothing.
        validateCrop(true);
    }
    // showEvent can ask for page 0 while the wizard's current id is a different one.
    if (page(pageIndex) && currentId() != pageIndex && pageIndex >= 0)
        page(pageIndex)->show();
    if (pageIndex == 0) {
        if (QAbstractButton* p = button(QWizard::NextButton))
            p->setEnabled(m_bCropValid);
        updateViewButtons(0);
    } else if (pageIndex == 1) {
        // There must be no return between here and restoreCursor, or the wait cursor would stay.
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        // The photograph is cropped before it is thresholded. If the crop fails, the slider, the
        // spin box and the mask view keep their earlier contents.
        if (pModule && pModule->cropPhotoImage()) {
            m_bMaskValid = pModule->doThresholdImage();
            if (CSLComposite* pComposite = pModule->composite()) {
                const int nPercent = int(pComposite->getThresholdPercent());
                // Signals are blocked while the widgets take over the composite's value. Otherwise
                // this would look like a change by the user, and applyThreshold would switch
                // automatic thresholding off and compute the mask again. The percentage is cut to
                // a whole number, so 37.6 shows as 37.
                for (QAbstractSlider* p : {static_cast<QAbstractSlider*>(m_pThresholdSlider)}) {
                    const bool b = p->blockSignals(true);
                    p->setValue(nPercent);
                    p->blockSignals(b);
                }
                const bool b = m_pThresholdSpinBox->blockSignals(true);
                m_pThresholdSpinBox->setValue(nPercent);
                m_pThresholdSpinBox->blockSignals(b);
                if (CSLImageView* pView = view(QStringLiteral("maskView")))
                    pView->setImage(pComposite->getOverlayMaskImage(true));
            }
        }
        CHXUtilityFns::restoreCursor();
        // This is the last page, so Next stays off and Finish takes its place.
        if (QAbstractButton* p = button(QWizard::NextButton))
            p->setEnabled(false);
        updateFinishButton();
        // The help text promises the arrow keys for nudging the threshold, which needs the focus
        // on the slider.
        m_pThresholdSlider->setFocus(Qt::OtherFocusReason);
        updateViewButtons(1);
    }
}

// Starts from invalid, so each missing piece (no crop, view, module or dataset) ends in the "no
// valid crop" message with Next disabled.
void CSLWizard::validateCrop(bool crop)
{
    m_bCropValid = false;
    CSLImageView* pView = view(QStringLiteral("cropView"));
    CSLModule* pModule = current();
    if (crop && pView && pModule && pModule->dataset()) {
        // A copy, so that the conversion below leaves the view's own rectangle alone.
        tag_hxscord r = pView->m_cropNormalised;
        // A flipped view counts y from the other end. Values of 0.2 and 0.7 become 0.8 and 0.3,
        // which the swap below puts back in order as 0.3 and 0.8. A rectangle with its corners in
        // reverse order is sorted the same way.
        if (pView->m_bImageFlipped) {
            r.y1 = 1.0f - r.y1;
            r.y2 = 1.0f - r.y2;
        }
        if (r.x2 < r.x1)
            std::swap(r.x1, r.x2);
        if (r.y2 < r.y1)
            std::swap(r.y1, r.y2);
        // Stored before the module is asked, because the module's validateCrop is given no
        // rectangle.
        pModule->dataset()->setCropRect(r.x1, r.y1, r.x2, r.y2);
        // The dataset's image window shows the crop box the surface is made from.
        SLayoutControl* pLayout = pModule->dataset()->getToolInfo()->getLayout();
        pLayout->bCrop = true;
        pLayout->bDistance = false;
        showCropInImageWindow(pModule->dataset());
        m_bCropValid = pModule->validateCrop();
        // Only an accepted rectangle reaches the other views. Each of them runs its own check on
        // it, while the flag keeps the answer of the current view.
        if (m_bCropValid)
            for (CSLModule* pOther : *m_pModules)
                if (pOther && pOther != pModule && pOther->dataset()) {
                    pOther->dataset()->setCropRect(r.x1, r.y1, r.x2, r.y2);
                    pOther->validateCrop();
                }
    }
    QString strText = m_bCropValid ? QStringLiteral("Valid crop region.") : QStringLiteral("No valid crop region defined.");
    double d1 = 0, d2 = 0;
    // A valid crop implies a current module, so the list is known to exist here.
    if (m_bCropValid && m_pModules->size() >= 2 && m_pModules->first()->getRegistrationOffsets(d1, d2))
        strText += QString::asprintf(" - Registration offsets: %.1f - %.1f", d1, d2);
    m_pCropStatusLabel->setText(strText);
    if (QAbstractButton* p = button(QWizard::NextButton))
        p->setEnabled(m_bCropValid);
}

// Refreshes the step buttons, the information label and the Discard box for the page given, 0
// being the crop page and any other number the mask page.
void CSLWizard::updateViewButtons(unsigned int nPage)
{
    const int n = m_pModules ? m_pModules->size() : 0;
    QPushButton* pPrev = nPage == 0 ? m_pCropPrevButton : m_pMaskPrevButton;
    QPushButton* pNext = nPage == 0 ? m_pCropNextButton : m_pMaskNextButton;
    // With three views the first can only go forward, the middle one both ways and the last only
    // back. A single view disables both buttons.
    pPrev->setEnabled(m_nCurrentView > 0);
    pNext->setEnabled(m_nCurrentView < n - 1);
    CSLModule* pModule = current();
    QString strInfo = pModule && pModule->dataset() ? pModule->dataset()->getClickNumber() : QString();
    if (n >= 2 && pModule)
        strInfo += QStringLiteral("\n\nAngle of View: %1").arg(pModule->angleOfView(), 0, 'g');
    (nPage == 0 ? m_pCropInfoLabel : m_pMaskInfoLabel)->setText(strInfo);
    // Calling the slot directly sets the discard flag again each time the mask page shows one of
    // these two angles, so it does not stay off for them. The angle is cut to a whole number
    // before the comparison.
    if (nPage == 1 && pModule) {
        const int nAngle = int(pModule->angleOfView());
        if (nAngle == 120 || nAngle == 240)
            onDiscardCheckBox(true);
    }
    if (pModule && pModule->composite()) {
        // The box follows the composite here; with signals on it would write the value back.
        const bool b = m_pDiscardCheckBox->blockSignals(true);
        m_pDiscardCheckBox->setChecked(pModule->composite()->getDiscard());
        m_pDiscardCheckBox->blockSignals(b);
    }
}

// Common end of the slider and spin box slots. A value picked by hand ends automatic thresholding
// for this composite, and both settings are in place before the mask is computed.
void CSLWizard::applyThreshold(int nValue)
{
    CSLModule* pModule = current();
    if (pModule && pModule->composite()) {
        CSLComposite* pComposite = pModule->composite();
        if (pComposite->getThresholdPercent() != float(nValue))
            pComposite->setThresholdPercent(float(nValue));
        pComposite->setAutoThreshold(false);
        m_bMaskValid = pModule->doThresholdImage();
        if (CSLImageView* pView = view(QStringLiteral("maskView")))
            pView->setImage(pComposite->getOverlayMaskImage(true));
    }
    if (QAbstractButton* p = button(QWizard::NextButton))
        p->setEnabled(false);
    updateFinishButton();
}

// The spin box is updated with its signals blocked, so that one movement of the slider computes
// the mask once and not twice.
void CSLWizard::onThresholdSliderChanged(int value)
{
    const bool b = m_pThresholdSpinBox->blockSignals(true);
    m_pThresholdSpinBox->setValue(value);
    m_pThresholdSpinBox->blockSignals(b);
    applyThreshold(value);
}

// Mirror image of the slider's slot: here the slider is the silent partner.
void CSLWizard::onReleaseThresholdSpinBox(int value)
{
    const bool b = m_pThresholdSlider->blockSignals(true);
    m_pThresholdSlider->setValue(value);
    m_pThresholdSlider->blockSignals(b);
    applyThreshold(value);
}

// One switch drives both erosion and dilation, so the two are on or off together.
void CSLWizard::onFilterCheckBox(bool state)
{
    CSLModule* pModule = current();
    if (!pModule || !pModule->composite())
        return;
    pModule->composite()->setErode(state);
    pModule->composite()->setDilate(state);
    m_bMaskValid = pModule->doThresholdImage();
    if (CSLImageView* pView = view(QStringLiteral("maskView")))
        pView->setImage(pModule->composite()->getOverlayMaskImage(true));
}

void CSLWizard::onCloseHolesCheckBox(bool state)
{
    CSLModule* pModule = current();
    if (!pModule || !pModule->composite())
        return;
    pModule->composite()->setCloseHoles(state);
    m_bMaskValid = pModule->doThresholdImage();
    if (CSLImageView* pView = view(QStringLiteral("maskView")))
        pView->setImage(pModule->composite()->getOverlayMaskImage(true));
}

void CSLWizard::onDiscardCheckBox(bool state)
{
    CSLModule* pModule = current();
    if (pModule && pModule->composite())
        pModule->composite()->setDiscard(state);
}

// Goes through all views, not just the current one, because Finish accepts them together. A module
// without a composite is passed over and does not count as invalid.
void CSLWizard::updateFinishButton()
{
    QString strAngles;
    int nInvalid = 0;
    for (CSLModule* pModule : *m_pModules) {
        if (!pModule || !pModule->composite())
            continue;
        CILImage* pMask = pModule->composite()->getMaskImage();
        bool bValid = false;
        if (pMask) {
            // The type change would alter the composite's own mask, so the test works on a copy. A
            // mask passes when its largest value is exactly 1: one with no pixel set has the
            // maximum 0 and fails.
            CILImage oCopy(*pMask);
            oCopy.ChangeType(HXS_DT_DOUBLE);
            oCopy.RefreshImageStats();
            bValid = oCopy.Max() == 1.0;
        }
        if (!bValid) {
            // Builds a list for the message, such as "120, 240" when two views fail.
            strAngles += nInvalid == 0 ? QStringLiteral("%1").arg(pModule->angleOfView(), 0, 'g')
                                       : QStringLiteral(", %1").arg(pModule->angleOfView(), 0, 'g');
            ++nInvalid;
        }
    }
    if (QAbstractButton* p = button(QWizard::FinishButton))
        p->setEnabled(nInvalid == 0);
    if (nInvalid == 0) {
        m_pMaskStatusLabel->clear();
        m_pMaskStatusLabel->hide();
        return;
    }
    m_pMaskStatusLabel->show();
    if (m_pModules->size() == 1)
        m_pMaskStatusLabel->setText(QStringLiteral("Invalid mask image."));
    else if (nInvalid == 1)
        m_pMaskStatusLabel->setText(strAngles + QStringLiteral(" degree view has an invalid threshold/mask image, unable to continue."));
    else
        m_pMaskStatusLabel->setText(strAngles + QStringLiteral(" degree views have invalid threshold/mask images, unable to continue."));
}

// At the first view the index stays, but the page is loaded again all the same. On the mask page
// that means cropping and thresholding the view anew.
void CSLWizard::prevView()
{
    if (m_nCurrentView > 0)
        --m_nCurrentView;
    showPage(currentId());
}

void CSLWizard::nextView()
{
    if (m_pModules && m_nCurrentView < m_pModules->size() - 1)
        ++m_nCurrentView;
    showPage(currentId());
}

void CSLWizard::back()
{
    QWizard::back();
}

// Crops the photograph of each view, including views the user never opened on the mask page. The
// flags are cleared after closing, so a reopened wizard starts without a valid crop or mask.
void CSLWizard::accept()
{
    for (CSLModule* pModule : *m_pModules)
        if (pModule)
            pModule->cropPhotoImage();
    QWizard::accept();
    m_bCropValid = m_bMaskValid = false;
}

void CSLWizard::reject()
{
    m_bCropValid = m_bMaskValid = false;
    QWizard::reject();
    postLogEntry(QStringLiteral("Surface Topography Analysis cancelled."), 1);
}

// Runs the wizard's steps without the user. The first accept crops the photographs, so the
// threshold step that follows has a cropped image to work on; nextView then moves on and reloads
// the page before the second accept.
void CSLWizard::autoCropAndMask()
{
    accept();
    if (!m_pModules->isEmpty() && m_pModules->first())
        m_pModules->first()->doThresholdImage();
    nextView();
    accept();
    close();
}

void CSLWizard::showEvent(QShowEvent* pEvent)
{
    // Spontaneous events come from the window system, as when a minimised window is restored, and
    // must not discard the user's work. A wizard opened again on another page goes back to the
    // crop page.
    if (!pEvent->spontaneous() && currentId() != 0) {
        m_bCropValid = m_bMaskValid = false;
        showPage(0);
    }
    QWizard::showEvent(pEvent);
}
