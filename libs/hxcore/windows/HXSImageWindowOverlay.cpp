// The overlay's background and foreground layers, their menus and buttons, and the choice of a
// display unit by number.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILImage.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

namespace {

// The numeric values of OpenGL's GL_RGB and GL_RGBA, written out so that this file needs no GL
// header.
constexpr unsigned int kGLRgb = 0x1907;
constexpr unsigned int kGLRgba = 0x1908;

// The dataset's overlay image when the active record is the overlay; null otherwise.
CHXSOverlayImage* activeOverlay(CHXSDataset* pDataset)
{
    CHXSImageDetails* pDetails = pDataset->getActiveImageDetails();
    if (!pDetails || pDetails->getImageType() != HXS_IMAGE_OVERLAY)
        return nullptr;
    // An overlay record is not enough by itself: the image must also be a CHXSOverlayImage that
    // reports itself as an overlay. Callers therefore test the result even after they have checked
    // the record's type.
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pDetails->getImage());
    return pOverlay && pOverlay->isOverlay() ? pOverlay : nullptr;
}

// Sets an image up for its place in the overlay: RGB with alpha mode 0 for the background, RGBA
// with alpha mode 1 at 1.0 for the foreground. The photograph and the X-ray can take either place,
// so this has to run each time before the image is handed to the overlay.
void prepare(CILImage* pImage, bool bRgba)
{
    pImage->setGLFormat(bRgba ? kGLRgba : kGLRgb);
    pImage->getPalette()->setAlphaMode(bRgba ? 1 : 0, bRgba ? 1.0 : 0.0);
}

// Null covers two cases, no record of this type and a record without an image, so one test at the
// caller is enough.
CILImage* imageOf(CHXSDataset* pDataset, tag_eimagetype eType)
{
    CHXSImageDetails* pDetails = pDataset->getImage(eType);
    return pDetails ? pDetails->getImage() : nullptr;
}

// The button's text is more than a caption: checkOnlyMenuAction and onSelBackground compare it
// with the menu entries to tell which layer is current. It has to stay equal to the text of the
// checked entry.
void copyOntoButton(QToolButton* pButton, QAction* pAction)
{
    if (!pButton || !pAction)
        return;
    pButton->setIcon(pAction->icon());
    pButton->setText(pAction->text());
}

// Checks the picked entry alone in its menu. False when nothing is to do: no entry, no menu, or the
// entry the button already shows (which stays checked).
bool checkOnlyMenuAction(QMenu* pMenu, const QToolButton* pButton, QAction* pAction)
{
    if (!pAction || !pMenu)
        return false;
    // Qt toggles a checkable entry before its handler runs, so picking the current one would leave
    // it unchecked. The mark is put back here and the layer is not switched again.
    if (pButton && pAction->text().toLower() == pButton->text().toLower()) {
        pAction->setChecked(true);
        return false;
    }
    for (QAction* pOther : pMenu->actions())
        if (pOther->isChecked())
            pOther->setChecked(false);
    pAction->setChecked(true);
    return true;
}

} // namespace

void CHXSImageWindow::applyLayerRange(bool bFull, bool bManual)
{
    m_pDataset->doAutoLuminescentMinMax(bFull, bManual);
}

// Puts the named image behind the overlay, then resets the foreground to the first entry of its
// menu. Names are compared without regard to case. A name that matches neither layer, or a layer
// without an image, keeps the old background, but the foreground is still reset and the view
// refreshed.
void CHXSImageWindow::onSelBackground(QString strName)
{
    CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
    if (!pDetails || pDetails->getImageType() != HXS_IMAGE_OVERLAY)
        return;
    // Both flags are copied before a layer changes, so applyLayerRange gets the scaling that was
    // set on entry, whatever setBackground does to the tool info.
    const SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    const bool bFull = pAdjust->bFullScale;
    const bool bManual = pAdjust->bManualScale;
    CHXSOverlayImage* pOverlay = activeOverlay(m_pDataset);
    if (!pOverlay)
        return;
    const QString strLower = strName.toLower();
    for (const auto& layer : {qMakePair(HXS_IMAGE_PHOTOGRAPHIC, HXSGlobalConstants::g_strImages[0]),
                              qMakePair(HXS_IMAGE_XRAY, HXSGlobalConstants::g_strImages[12])}) {
        if (strLower != layer.second.toLower())
            continue;
        CILImage* pImage = imageOf(m_pDataset, layer.first);
        if (!pImage)
            break;
        // The menu and toolbar handlers for the background leave its button untouched and rely on
        // this block. It runs while the button still shows another layer, checks the matching
        // entry, copies it onto the button and then has the foreground list filled again.
        if (m_pBackgroundButton && m_pBackgroundButton->text() != layer.second && m_pBackgroundMenu) {
            for (QAction* pAction : m_pBackgroundMenu->actions()) {
                pAction->setChecked(false);
                if (pAction->text() == layer.second) {
                    pAction->setChecked(true);
                    copyOntoButton(m_pBackgroundButton, pAction);
                    populateForegroundList();
                }
            }
        }
        prepare(pImage, false);
        pOverlay->setBackground(pImage, layer.first);
        applyLayerRange(bFull, bManual);
        break;
    }
    // The actions are read only now, after the foreground list may have been filled again, so the
    // pointers belong to the current menu. Example: with the third foreground entry checked, a
    // change of background unchecks it, and the first entry is checked, copied onto the button and
    // applied.
    if (m_pForegroundMenu && !m_pForegroundMenu->actions().isEmpty()) {
        const QList<QAction*> lstActions = m_pForegroundMenu->actions();
        for (QAction* pAction : lstActions)
            pAction->setChecked(false);
        lstActions.first()->setChecked(true);
        copyOntoButton(m_pForegroundButton, lstActions.first());
        onSelForeground(lstActions.first()->text());
    }
    // onSelForeground does these same steps, but it is not called when the foreground menu is
    // missing or empty, so they are repeated here for that case.
    ImageWindowView::onLayoutChange(m_pImageView);
    refreshImageView();
    m_pDataset->updateCorrectionStatusForActiveImage();
    if (!getBlockToolpaletteUpdate())
        setToolPaletteStates(false);
}

// Puts the named image in front of the overlay. A branch whose image is missing leaves the
// foreground as it was, as does an unknown name; the layout, unit box and view are brought up to
// date all the same. The foreground button is not touched here, so callers set it first.
void CHXSImageWindow::onSelForeground(QString strName)
{
    // This comparison is exact, including case, unlike the ones below. The name is replaced before
    // those run, so the flag is what remembers that the fluorescent entry was asked for when the
    // unit is chosen further down.
    bool bFluorescentChosen = false;
    if (m_pDataset->isFluorescentDataset() && strName == QLatin1String("Fluorescent")) {
        strName = HXSGlobalConstants::g_strImages[1];
        bFluorescentChosen = true;
    }
    const SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    const bool bFull = pAdjust->bFullScale;
    const bool bManual = pAdjust->bManualScale;
    CHXSOverlayImage* pOverlay = activeOverlay(m_pDataset);
    if (!pOverlay)
        return;
    const QString strLower = strName.toLower();
    CHXSImageList* pList = m_pDataset->getImageList();
    if (strLower == QLatin1String("photograph")) {
        if (CILImage* pImage = imageOf(m_pDataset, HXS_IMAGE_PHOTOGRAPHIC)) {
            prepare(pImage, true);
            pOverlay->setForeground(pImage, HXS_IMAGE_PHOTOGRAPHIC);
            applyLayerRange(bFull, bManual);
        }
    } else if (strLower == QLatin1String("x-ray")) {
        if (CILImage* pImage = imageOf(m_pDataset, HXS_IMAGE_XRAY)) {
            prepare(pImage, true);
            pOverlay->setForeground(pImage, HXS_IMAGE_XRAY);
            applyLayerRange(bFull, bManual);
        }
    } else if (strLower == QLatin1String("transmission")) {
        if (m_pDataset->hasTransIlluminationSource())
            if (CILImage* pImage = imageOf(m_pDataset, HXS_IMAGE_FL_REFERENCE)) {
                prepare(pImage, true);
                pOverlay->setForeground(pImage, HXS_IMAGE_FL_REFERENCE);
            }
    } else if (strLower == QLatin1String("luminescent")) {
        // The pixels come from the working luminescent image, while the layer is registered as
        // HXS_IMAGE_LUMINESCENT. Both the working image and a luminescent entry in the image list
        // are needed.
        CILImage* pImage = m_pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (pImage && pList && pList->isPresent(HXS_IMAGE_LUMINESCENT, false)) {
            prepare(pImage, true);
            pOverlay->setForeground(pImage, HXS_IMAGE_LUMINESCENT);
            // The overlay has a palette of its own, so it takes over the foreground's colour table
            // and limits. If the luminescent image runs from 200 to 5000, the overlay's palette is
            // given 200 and 5000 too.
            CILPalette* pSource = pImage->getPalette();
            pOverlay->getPalette()->SetColorTable(pSource->colorTableType(), pSource->GetImageMin(),
                                                  pSource->GetImageMax());
        }
    }
    ImageWindowView::onLayoutChange(m_pImageView);
    m_pDataset->updateCorrectionStatusForActiveImage();
    // The box is filled before its index is read, because the index has to refer to the entries
    // that belong to the new layer.
    setUnitBoxContents();
    int nPosition = m_pUnitsBox ? m_pUnitsBox->currentIndex() : 0;
    // The current entry is renamed to this unit and then looked up by text, which finds the first
    // match. With index 1 current and no earlier entry of that name, the lookup gives 1, and
    // selChangedUnitType gets 1.
    if (bFluorescentChosen && checkUnitsTypes(HXSGlobalConstants::g_strDisplayUnit[2]) && m_pUnitsBox) {
        m_pDataset->setUnit(HXS_UNIT_RADIANT_EFFICIENCY);
        m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), HXSGlobalConstants::g_strDisplayUnit[2]);
        nPosition = m_pUnitsBox->findText(HXSGlobalConstants::g_strDisplayUnit[2], Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    selChangedUnitType(nPosition);
    if (!getBlockToolpaletteUpdate())
        setToolPaletteStates(false);
    refreshImageView();
}

void CHXSImageWindow::onBackgroundMenuItemSelected(QAction* pAction)
{
    if (!checkOnlyMenuAction(m_pBackgroundMenu, m_pBackgroundButton, pAction))
        return;
    // The foreground list is filled before onSelBackground runs, since that picks the list's first
    // entry.
    populateForegroundList();
    onSelBackground(pAction->text());
}

void CHXSImageWindow::onForegroundMenuItemSelected(QAction* pAction)
{
    if (!checkOnlyMenuAction(m_pForegroundMenu, m_pForegroundButton, pAction))
        return;
    copyOntoButton(m_pForegroundButton, pAction);
    onSelForeground(pAction->text());
}

namespace {

// Moves the check mark to the entry after the checked one, wrapping round; the newly checked
// entry, or null when none was checked.
QAction* checkNextMenuAction(QMenu* pMenu)
{
    const QList<QAction*> lstActions = pMenu->actions();
    for (int i = 0; i < lstActions.count(); ++i) {
        if (!lstActions.at(i)->isChecked())
            continue;
        lstActions.at(i)->setChecked(false);
        // The remainder wraps the step: with three entries and the last one checked, (2 + 1) % 3
        // gives entry 0. A single entry is followed by itself.
        QAction* pNext = lstActions.at((i + 1) % lstActions.count());
        pNext->setChecked(true);
        return pNext;
    }
    return nullptr;
}

// Keeps both layer buttons disabled while one of them switches the layer.
class LayerButtonsLock {
public:
    // Either button may be null. The earlier state is not kept, so the destructor enables both
    // buttons on every way out of the handler.
    LayerButtonsLock(QToolButton* pBackground, QToolButton* pForeground)
        : m_buttons{pBackground, pForeground}
    {
        setEnabled(false);
    }
    ~LayerButtonsLock() { setEnabled(true); }
    // Copying is ruled out because the destructor of a copy would enable the buttons while the
    // switch is still going on.
    LayerButtonsLock(const LayerButtonsLock&) = delete;
    LayerButtonsLock& operator=(const LayerButtonsLock&) = delete;

private:
    void setEnabled(bool bOn)
    {
        for (QToolButton* pButton : m_buttons)
            if (pButton)
                pButton->setEnabled(bOn);
    }
    QToolButton* m_buttons[2];
};

} // namespace

void CHXSImageWindow::onSetBackgroundTBClicked()
{
    // With one background there is nothing to step to. The foreground handler has no such test, so
    // a single foreground entry is applied again.
    if (!m_pBackgroundMenu || m_pBackgroundMenu->actions().count() == 1)
        return;
    LayerButtonsLock lock(m_pBackgroundButton, m_pForegroundButton);
    if (QAction* pNext = checkNextMenuAction(m_pBackgroundMenu)) {
        populateForegroundList();
        onSelBackground(pNext->text());
    }
}

void CHXSImageWindow::onSetForegroundTBClicked()
{
    if (!m_pForegroundMenu)
        return;
    LayerButtonsLock lock(m_pBackgroundButton, m_pForegroundButton);
    if (QAction* pNext = checkNextMenuAction(m_pForegroundMenu)) {
        copyOntoButton(m_pForegroundButton, pNext);
        onSelForeground(pNext->text());
    }
}

// Goes through the menu handler, so the check mark, the button and the layer change together. A
// name the button already shows does not switch the layer, and a name missing from the menu does
// nothing.
void CHXSImageWindow::changeForeground(QString strName)
{
    if (!m_pForegroundMenu)
        return;
    for (QAction* pAction : m_pForegroundMenu->actions())
        if (pAction->text().toLower() == strName.toLower()) {
            onForegroundMenuItemSelected(pAction);
            return;
        }
}

void CHXSImageWindow::resetOverlayToDefaultTypes()
{
    // The overlay has to be the active image first, because onSelBackground returns at once for
    // any other record. The photograph is preferred to the X-ray, and the foreground default
    // follows from onSelBackground itself.
    CHXSImageList* pList = m_pDataset->getImageList();
    if (pList && pList->isPresent(HXS_IMAGE_OVERLAY, false))
        m_pDataset->setActiveImage(HXS_IMAGE_OVERLAY);
    else if (m_pDataset->getActiveImage() != HXS_IMAGE_OVERLAY)
        return;
    if (pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false))
        onSelBackground(HXSGlobalConstants::g_strImages[0]);
    else if (pList && pList->isPresent(HXS_IMAGE_XRAY, false))
        onSelBackground(HXSGlobalConstants::g_strImages[12]);
}

void CHXSImageWindow::changeImageWindowUnit(EDISPLAYUNIT eUnit)
{
    // Numbers outside 0 to 3 are ignored. A number past the end of the box leaves the box alone
    // but is still passed on: with two entries, unit 3 reaches selChangedUnitType while the box
    // keeps its entry.
    const int nUnit = static_cast<int>(eUnit);
    if (nUnit < 0 || nUnit > 3)
        return;
    if (m_pUnitsBox && nUnit < m_pUnitsBox->count())
        m_pUnitsBox->setCurrentIndex(nUnit);
    selChangedUnitType(nUnit);
}
