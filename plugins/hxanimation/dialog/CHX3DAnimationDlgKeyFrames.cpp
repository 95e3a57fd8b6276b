// Key frames of the animation dialog: taken from the view, named, added, updated, moved,
// selected, sorted and spread over the time scale, and the state kept per sequence.

#include "dialog/CHX3DAnimationDlg.h"

#include "rules/HXAnimationRules.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"

// Takes a snapshot of the bound window's view. Without a scene it returns a default frame, whose
// fields say nothing about any view. A scene implies a window, so pWindow is not tested again
// below.
SSpKeyFrameAttributes CHX3DAnimationDlg::getKeyFrameAttributesFromCurrent3DView()
{
    SSpKeyFrameAttributes oFrame;
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    C3DScene* pScene = boundScene();
    if (!pScene)
        return oFrame;
    SAddnFrameAttributes oAddn;
    // The volume's visibility is read from its scene graph node; if the node is missing or of
    // another type, the default value stays.
    if (C3DSGManager* pManager = pWindow->get3DSGManager())
        if (auto* pVolume = qobject_cast<C3DObject*>(pManager->getNode(QStringLiteral("GLVolume"))))
            oAddn.m_bVolumeShown = pVolume->isDisplayed();
    S3DControls* pControls = pWindow->getToolInfo() ? pWindow->getToolInfo()->get3DControls() : nullptr;
    // The time stamp is whatever the spin box shows, which is how the user picks a new time before
    // pressing Update.
    oFrame = SSpKeyFrameAttributes(pScene->getCurrentQuaternion(), pScene->getTranslationVector(),
                                   double(m_pTimeScaleSpinBox->value()), pControls, &oAddn);
    oFrame.m_bKeyFrame = true;
    oFrame.m_oOrgansVisibility = pWindow->getOrgansVisibilityMap();
    // When organs are switched off as a whole, each one is marked hidden in the frame, so the map
    // agrees with the overall switch. Only the frame's own map changes.
    if (!oFrame.m_s3DControls.m_bOrgansVisible)
        for (auto it = oFrame.m_oOrgansVisibility.begin(); it != oFrame.m_oOrgansVisibility.end(); ++it)
            it.value() = false;
    return oFrame;
}

int CHX3DAnimationDlg::getKeyFrameCount() const
{
    return m_pKeyFrameListBox->count();
}

// A row outside the list gives an empty name instead of failing, since item() returns null there.
QString CHX3DAnimationDlg::getKeyFrameName(int nRow) const
{
    const QListWidgetItem* pItem = m_pKeyFrameListBox->item(nRow);
    return pItem ? pItem->text() : QString();
}

// The map is sorted by name, so the playing order can only be taken from the rows.
QList<SSpKeyFrameAttributes> CHX3DAnimationDlg::orderedKeyFrames() const
{
    QList<SSpKeyFrameAttributes> lst;
    for (int i = 0; i < getKeyFrameCount(); ++i)
        lst << m_oKeyFrameMap.value(getKeyFrameName(i));
    return lst;
}

int CHX3DAnimationDlg::getFrameRate() const
{
    return m_pFPSSpinBox->value();
}

int CHX3DAnimationDlg::getDuration() const
{
    return m_pDurationSpinBox->value();
}

// Numbers are worked out from the names in the list, not from the row count, because deletions
// leave gaps. With numbers 1 and 3 left, count plus one would give 3 again, and inserting that
// name would replace an existing key frame.
int CHX3DAnimationDlg::getNextKeyFrameNo() const
{
    QStringList lstRows;
    for (int i = 0; i < getKeyFrameCount(); ++i)
        lstRows << getKeyFrameName(i);
    return HXAnimationRules::nextKeyFrameNumber(lstRows);
}

// Appends a frame under a new name and returns false, with a message, when the list is full. The
// time stamp is not adjusted here; callers follow up with adjustTimeStamps, which also stores the
// sources merged into the saved state at the end.
bool CHX3DAnimationDlg::addNewKeyFrame(SSpKeyFrameAttributes oFrame)
{
    // The view is remembered before the first key frame, as the state to return to when the list
    // is emptied or the selection is cleared.
    if (m_oKeyFrameMap.isEmpty())
        save3DViewStates();
    if (m_oKeyFrameMap.size() >= HXAnimationRules::kMaxKeyFrames) {
        information(tr("Number of key frames cannot exceed the time scale limit."));
        return false;
    }
    const QString strName = HXAnimationRules::keyFrameName(getNextKeyFrameNo());
    m_oKeyFrameMap.insert(strName, oFrame);
    storeBoundState();
    m_pKeyFrameListBox->addItem(strName);
    // The saved state covers every source a key frame shows.
    QMap<QString, tag_s3DSourceControls>& oSaved = m_sSaved3DViewState.m_s3DControls.m_oSourceControls;
    const QMap<QString, tag_s3DSourceControls>& oShown = oFrame.m_s3DControls.m_oSourceControls;
    for (auto it = oShown.cbegin(); it != oShown.cend(); ++it)
        if (!oSaved.contains(it.key()))
            oSaved.insert(it.key(), it.value());
    return true;
}

void CHX3DAnimationDlg::adjustTimeStamps()
{
    const QList<double> lstStamps = HXAnimationRules::spreadTimeStamps(getKeyFrameCount(), m_pTimeScaleSlider->maximum());
    for (int i = 0; i < lstStamps.size(); ++i) {
        auto it = m_oKeyFrameMap.find(getKeyFrameName(i));
        // Uses find rather than operator[], so a row without a map entry is skipped and no empty
        // key frame is created.
        if (it != m_oKeyFrameMap.end())
            it->m_dTimeStamp = lstStamps.at(i);
    }
    storeBoundState();
}

void CHX3DAnimationDlg::save3DViewStates()
{
    m_sSaved3DViewState = getKeyFrameAttributesFromCurrent3DView();
    storeBoundState();
}

// Writes the dialog's state into the map of sequences. The bound sequence's ID takes precedence:
// strID serves as the key only when nothing is bound.
void CHX3DAnimationDlg::updateSeqStatus(const QString& strID)
{
    if (strID.isEmpty())
        return;
    sSeqKeyFrameAttributes oEntry = m_oSeqAttributesMap.value(strID, sSeqKeyFrameAttributes());
    oEntry.m_oKeyFrames = m_oKeyFrameMap;
    oEntry.m_sSaved3DViewState = m_sSaved3DViewState;
    oEntry.m_iFramesPerSecond = m_pFPSSpinBox->value();
    oEntry.m_iDuration = m_pDurationSpinBox->value();
    oEntry.m_iFrameFactor = m_pFrameFactorSpinBox->value();
    oEntry.m_iTimeScale = m_pTimeScaleSlider->value();
    const QString strBound = boundSequenceID();
    m_oSeqAttributesMap.insert(strBound.isEmpty() ? strID : strBound, oEntry);
}

// Bubble sort on the rows; only the items move, and the stamps are looked up again by name after
// each swap. Stamps 50, 0, 100 become 0, 50, 100 in the first pass. The strict comparison leaves
// rows with equal stamps in their order.
void CHX3DAnimationDlg::sortKeyframesByTimeStamp()
{
    const auto stamp = [this](int nRow) { return m_oKeyFrameMap.value(getKeyFrameName(nRow)).m_dTimeStamp; };
    for (int nLast = getKeyFrameCount() - 1; nLast >= 0; --nLast)
        for (int i = 1; i <= nLast; ++i)
            if (stamp(i - 1) > stamp(i)) {
                // Once row i - 1 is taken out, its successor slides into that place, so inserting
                // at i puts the item right behind it.
                QListWidgetItem* pItem = m_pKeyFrameListBox->takeItem(i - 1);
                m_pKeyFrameListBox->insertItem(i, pItem);
            }
}

void CHX3DAnimationDlg::onClickAddKeyFrameButton()
{
    if (!bindActiveWindow())
        return;
    // The new frame becomes the last row, and the whole list is then spread again, so the time
    // shown in the spin box does not survive.
    if (addNewKeyFrame(getKeyFrameAttributesFromCurrent3DView()))
        adjustTimeStamps();
}

void CHX3DAnimationDlg::onClickUpdateKeyframeButton()
{
    if (m_bAnimating)
        return;
    const int nRow = m_pKeyFrameListBox->currentRow();
    if (nRow < 0) {
        information(tr("No key frames selected."));
        return;
    }
    const int nMax = m_pTimeScaleSlider->maximum();
    const QString strName = getKeyFrameName(nRow);
    // The key frame at the end of the scale is held there: its view may be updated, but only while
    // the slider also stands at the maximum.
    if (m_oKeyFrameMap.value(strName).m_dTimeStamp == nMax && m_pTimeScaleSlider->value() != nMax) {
        information(tr("Changing time stamp for the last key frame is not allowed."));
        return;
    }
    const SSpKeyFrameAttributes oFrame = getKeyFrameAttributesFromCurrent3DView();
    const double t = oFrame.m_dTimeStamp;
    // The new time must lie strictly between the neighbours, so an update can't change the order
    // or create equal stamps. Between 25 and 75, a time of 50 is accepted and 75 is refused. The
    // first and last rows have one neighbour each.
    const bool bAfterPrevious = nRow == 0 || t > m_oKeyFrameMap.value(getKeyFrameName(nRow - 1)).m_dTimeStamp;
    const bool bBeforeNext =
        nRow == getKeyFrameCount() - 1 || t < m_oKeyFrameMap.value(getKeyFrameName(nRow + 1)).m_dTimeStamp;
    if (!bAfterPrevious || !bBeforeNext) {
        information(tr("Cannot Update. The time stamp should be between those of the preceeding and succeeding key frames."));
        return;
    }
    // Inserting under the same name replaces the old frame, so the row needs no change.
    m_oKeyFrameMap.insert(strName, oFrame);
    sortKeyframesByTimeStamp();
    storeBoundState();
}

void CHX3DAnimationDlg::swapTimeStamps(int nRowA, int nRowB)
{
    auto itA = m_oKeyFrameMap.find(getKeyFrameName(nRowA));
    auto itB = m_oKeyFrameMap.find(getKeyFrameName(nRowB));
    if (itA != m_oKeyFrameMap.end() && itB != m_oKeyFrameMap.end())
        std::swap(itA->m_dTimeStamp, itB->m_dTimeStamp);
}

// Moves the frame but leaves the time stamps with their positions. With stamps 0, 50, 100, moving
// the last row up gives that frame 50 and its neighbour 100, so the list stays sorted by time.
void CHX3DAnimationDlg::moveCurrentRow(int nDelta)
{
    if (m_bAnimating)
        return;
    const int nRow = m_pKeyFrameListBox->currentRow();
    const int nTarget = nRow + nDelta;
    // Covers no current row as well as a move past either end, such as row 0 with a step of -1.
    if (nRow < 0 || nTarget < 0 || nTarget >= getKeyFrameCount())
        return;
    QListWidgetItem* pItem = m_pKeyFrameListBox->takeItem(nRow);
    m_pKeyFrameListBox->insertItem(nTarget, pItem);
    // Must come after the item has moved, though the swap is symmetric: both rows then name the
    // same two key frames, which trade their stamps.
    swapTimeStamps(nRow, nTarget);
    // Taking the item out made another row current; selecting it again lets repeated clicks carry
    // the same key frame along.
    m_pKeyFrameListBox->setCurrentItem(pItem);
    storeBoundState();
    onClickKeyFrameListBox();
}

void CHX3DAnimationDlg::onClickMoveKeyFramesUp()
{
    moveCurrentRow(-1);
}

void CHX3DAnimationDlg::onClickMoveKeyFramesDown()
{
    moveCurrentRow(1);
}

// Shows the selected key frame on the view, or brings back the saved view when the current row has
// just been deselected.
void CHX3DAnimationDlg::onClickKeyFrameListBox()
{
    if (m_bAnimating)
        return;
    const int nRow = m_pKeyFrameListBox->currentRow();
    if (nRow < 0)
        return;
    // Changing the row or clearing the selection below would emit itemSelectionChanged and enter
    // this slot again.
    const bool bWas = m_pKeyFrameListBox->blockSignals(true);
    QListWidgetItem* pCurrent = m_pKeyFrameListBox->currentItem();
    if (pCurrent && pCurrent->isSelected()) {
        m_pKeyFrameListBox->setCurrentRow(nRow);
        m_pKeyFrameListBox->blockSignals(bWas);
        setKeyFrameAttributesTo3DView(m_oKeyFrameMap.value(pCurrent->text()), nRow, false);
    } else {
        m_pKeyFrameListBox->clearSelection();
        setKeyFrameAttributesTo3DView(m_sSaved3DViewState, -1, true);
        m_pKeyFrameListBox->blockSignals(bWas);
    }
}

// Spin box and slider set each other. The exchange ends because setValue emits nothing for an
// unchanged value: 40 typed here moves the slider to 40, whose slot finds the spin box already at
// 40.
void CHX3DAnimationDlg::onTimeScaleSpinBoxValueChanged(int nValue)
{
    m_pTimeScaleSlider->setValue(nValue);
    storeBoundState();
}

void CHX3DAnimationDlg::onTimeScaleSliderValueChanged(int nValue)
{
    m_pTimeScaleSpinBox->setValue(nValue);
    storeBoundState();
}

// The new value is not needed as an argument here or in the next two slots, because
// updateSeqStatus reads it from the spin box.
void CHX3DAnimationDlg::onFPSSpinBoxValueChanged(int)
{
    storeBoundState();
}

void CHX3DAnimationDlg::onFrameFactorSpinBoxValueChanged(int)
{
    storeBoundState();
}

void CHX3DAnimationDlg::onDurationSpinBoxValueChanged(int)
{
    storeBoundState();
}
