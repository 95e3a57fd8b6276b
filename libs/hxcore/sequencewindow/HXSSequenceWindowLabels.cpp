// Sequence window: the label strip above the thumbnails (the user's labels of the first dataset
// and the sequence's details), the "Labels" and "Display" menus, the "Info" button and the
// thumbnail order by time or by user.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QToolTip>

namespace {

// These names are looked up in the records exactly as spelled here. With another spelling the
// sections or values would not be found.
const QString kUserInput = QStringLiteral("User Input");
const QString kLabelSet = QStringLiteral("User Label Name Set");
const QString kChoices = QStringLiteral("Displayed Key Choices");

QString valueOf(CPLSection* pSection, const QString& strKey)
{
    // A null section gives an empty string, so a lookup can be passed straight in without testing
    // it first.
    QString strValue;
    if (pSection)
        pSection->getValue(strKey, &strValue);
    return strValue;
}

/// Where the labels of a dataset come from: its analysed record, else (a section missing or no
/// choices) its acquisition record.
struct SLabelSources {
    // The pointers belong to the dataset's records. They are only borrowed here, must not be
    // deleted and are meant for use within one call.
    CPLClickInfo* pRecord = nullptr;
    CPLSection* pInput = nullptr;
    CPLSection* pLabels = nullptr;
    QString strChoices;
};

// bChoicesOnFallback decides what strChoices holds after a switch to the acquisition record: that
// record's choices, or still what the analysed record gave, possibly nothing. showImageLable
// passes false, the "Labels" menu true.
SLabelSources labelSources(CHXSDataset* pDataset, bool bChoicesOnFallback)
{
    SLabelSources s;
    s.pRecord = pDataset->getAnalyzedClickInfo();
    s.pInput = (*s.pRecord)[kUserInput];
    s.pLabels = (*s.pRecord)[kLabelSet];
    s.strChoices = valueOf(s.pInput, kChoices);
    // One missing piece is enough to change the record for both sections, so names and values are
    // never mixed from two records.
    if (!s.pInput || !s.pLabels || s.strChoices.isEmpty()) {
        s.pRecord = pDataset->getClickInfo();
        s.pInput = (*s.pRecord)[kUserInput];
        s.pLabels = (*s.pRecord)[kLabelSet];
        if (bChoicesOnFallback)
            s.strChoices = valueOf(s.pInput, kChoices);
    }
    return s;
}

QString infoBoxStyle(const QColor& oColor)
{
    // Only red, green and blue go into the style; alpha is dropped. A white colour gives "rgb(255,
    // 255, 255)".
    return QStringLiteral("QTextEdit{border-bottom: 1px solid black;border-top: 0px;border-right: 0px;border-left: 0px;"
                          "\nbackground-color: rgb(%1, %2, %3);}")
        .arg(oColor.red())
        .arg(oColor.green())
        .arg(oColor.blue());
}

} // namespace

CHXSDataset* CHXSSequenceWindow::labelSourceDataset() const
{
    if (!m_pSequence)
        return nullptr;
    // The first click number of the sequence decides whose labels the strip shows. The result is
    // null without a sequence or for an empty one.
    const QStringList lstClicks = m_pSequence->getClickNumbers();
    return lstClicks.isEmpty() ? nullptr : m_pSequence->getDataset(lstClicks.first());
}

CHXSSequenceWindow::SLabelStrip CHXSSequenceWindow::labelStripInUse() const
{
    // The 3D view's strip while its tab is current; the widgets carry the names the 3D tab gives
    // them.
    if (m_p3DScene && getCurrentTabName() == QLatin1String("3D View")) {
        auto* pEdit = findChild<CHXImageInfoEdit*>(QStringLiteral("m_p3DLabelEdit"));
        auto* pInfo = findChild<QTextBrowser*>(QStringLiteral("m_p3DInfoBox"));
        // Both text widgets are needed to count as the 3D strip. The button may be null, which
        // users of the strip have to test. If one text widget is missing, the sequence view's
        // strip is returned with b3D false.
        if (pEdit && pInfo)
            return {pEdit, pInfo, findChild<QPushButton*>(QStringLiteral("m_p3DInfoButton")), true};
    }
    return {m_pSeqLabelEdit, m_pSeqInfoBox, m_pInfoButton, false};
}

void CHXSSequenceWindow::showImageLable(bool bReset)
{
    CHXSDataset* pFirst = labelSourceDataset();
    // Testing the sequence view's two widgets is enough for both cases: labelStripInUse returns
    // either these or a 3D pair it has found, so pEdit and pInfoBox are not null below.
    if (!pFirst || !m_pSeqLabelEdit || !m_pSeqInfoBox)
        return;
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const SLabelStrip strip = labelStripInUse();
    CHXImageInfoEdit* pEdit = strip.pLabelEdit;
    QTextBrowser* pInfoBox = strip.pInfoBox;
    QColor oText = strip.b3D ? prefs.m_o3DViewTextColor : prefs.m_o2DViewTextColor;
    // The text is made opaque whatever alpha the stored colour has.
    oText.setAlpha(255);
    const int nTextSize = strip.b3D ? prefs.m_n3DTextSize : prefs.m_n2DTextSize;
    // The sequence view has one background colour. The 3D view uses its solid colour or, with a
    // gradient, the colour at the top.
    const QColor oBackground = !strip.b3D             ? prefs.m_o2DViewBkgColor
                               : prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor
                                                       : prefs.m_oBkgGradientTopColor;
    for (QWidget* pWidget : {static_cast<QWidget*>(pEdit), static_cast<QWidget*>(pInfoBox)}) {
        QFont oFont = pWidget->font();
        oFont.setPointSize(nTextSize);
        pWidget->setFont(oFont);
    }
    pEdit->setFontSize(nTextSize);
    pEdit->setFontColor(oText);
    pInfoBox->setTextColor(oText);
    pEdit->updateStyleSheet(oBackground);
    // The sequence view's box gets its own colour on every call, even while the 3D tab is current.
    // The 3D box is styled in addition.
    m_pSeqInfoBox->setStyleSheet(infoBoxStyle(prefs.m_o2DViewBkgColor));
    if (strip.b3D)
        pInfoBox->setStyleSheet(infoBoxStyle(oBackground));

    SLabelSources s = labelSources(pFirst, false);
    // A sequence with only a 3D scene keeps its labels in its own record. Only the two sections
    // are exchanged; s.pRecord still points to the first dataset's record, which the details below
    // read.
    if (m_pSequence->is3DSceneOnlySequence()) {
        CPLSequenceInfo* pRecord = m_pSequence->getSequenceInfo();
        s.pLabels = (*pRecord)[kLabelSet];
        s.pInput = (*pRecord)[kUserInput];
    }
    if (s.pInput && s.pLabels) {
        QStringList lstKeys, lstValues;
        // Until the menu has been opened once, the record's choices decide what is shown, and they
        // are also added to the selection. From then on the selection is the source, because the
        // user may have changed it.
        if (!m_bLabelsMenuFilled) {
            for (const QString& strName : hxsequence::splitLabelChoices(valueOf(s.pInput, kChoices))) {
                lstKeys << strName;
                if (!m_lstSelectedLabels.contains(strName))
                    m_lstSelectedLabels << strName;
            }
        } else {
            // A reset goes back to the record's choices. Only names that exist in the menu are
            // taken, in menu order.
            if (bReset) {
                const QStringList lstNames = hxsequence::splitLabelChoices(s.strChoices);
                m_lstSelectedLabels.clear();
                for (QAction* pAction : m_pLabelsMenu->actions()) {
                    const bool bChosen = lstNames.contains(pAction->text());
                    if (bChosen)
                        m_lstSelectedLabels << pAction->text();
                    // Setting the check marks here only mirrors the selection, so the actions must
                    // not report it as a change.
                    const QSignalBlocker block(pAction);
                    pAction->setChecked(bChosen);
                }
                pEdit->setImageEditLabels(m_lstSelectedLabels, false);
            }
            lstKeys = m_lstSelectedLabels;
        }
        for (const QString& strName : qAsConst(lstKeys)) {
            QString strRaw;
            s.pLabels->getRawValue(strName, &strRaw);
            // Every key adds one value, even if nothing is recorded for it. The two lists have to
            // stay equally long, as they are matched by position.
            lstValues << hxsequence::labelValueText(strRaw);
        }
        pEdit->setKeyValuePairs(lstKeys, lstValues);
    }

    // The details: sequence, acquisition date and time, program version, camera.
    QString strInfo = QStringLiteral("Sequence: ") + m_pSequence->getSequenceID() + QLatin1Char('\n');
    // The date and time come from the record the labels were taken from. For a sequence with only
    // a 3D scene the acquisition record is tried as well.
    CPLSection* pPhoto = (*s.pRecord)[QStringLiteral("photographic image")];
    if (!pPhoto && m_pSequence->is3DSceneOnlySequence())
        pPhoto = (*pFirst->getClickInfo())[QStringLiteral("photographic image")];
    if (pPhoto)
        strInfo += valueOf(pPhoto, QStringLiteral("Acquisition Date")) + QStringLiteral(", ")
                   + valueOf(pPhoto, QStringLiteral("Acquisition Time")) + QLatin1Char('\n');
    const QString strVersion =
        valueOf((*m_pSequence->getSequenceInfo())[QStringLiteral("Sequence")], QStringLiteral("Helvix Version"));
    if (!strVersion.isEmpty())
        strInfo += QStringLiteral("Helvix Version: ") + strVersion + QLatin1Char('\n');
    // The word stays alone if there is no camera section. Otherwise the line becomes "Camera:
    // alias, type" with the recorded values.
    strInfo += QStringLiteral("Camera");
    if (CPLSection* pCamera = (*pFirst->getClickInfo())[QStringLiteral("Camera System Info")])
        strInfo += QStringLiteral(": ") + valueOf(pCamera, QStringLiteral("Camera System alias")) + QStringLiteral(", ")
                   + valueOf(pCamera, QStringLiteral("Camera Type"));
    // Set as plain text, so characters in a name or value that look like markup are shown as they
    // are.
    pInfoBox->setPlainText(strInfo);
}

void CHXSSequenceWindow::onShowDetails(bool bShow)
{
    if (m_pSequenceView)
        m_pSequenceView->showHideSequenceInfo(bShow);
    if (bShow) {
        if (m_pInfoButton) {
            // The hint appears only when the details are opened, ten pixels below the top of the
            // button.
            QToolTip::showText(m_pInfoButton->mapToGlobal(QPoint(0, 10)),
                               QStringLiteral("Allows in-place editing of image labels here"), m_pInfoButton,
                               m_pInfoButton->rect());
            m_pInfoButton->setIcon(QIcon(QStringLiteral(":/Resource/uparrow.xpm")));
        }
        if (m_pSeqLabelEdit)
            m_pSeqLabelEdit->show();
        if (m_pSeqInfoBox)
            m_pSeqInfoBox->show();
        // The window may be closed in these events: its sequence is gone then.
        const QPointer<CHXSSequenceWindow> pSelf(this);
        hxtoolkit::processEvents();
        if (!pSelf || !m_pSequence)
            return;
        // The edit loads its record first; showImageLable then fills in the selected labels. The
        // other way round, the load would come after the selection had been shown.
        if (m_pSeqLabelEdit)
            m_pSeqLabelEdit->loadActiveClickInfo();
        showImageLable(false);
    } else {
        if (m_pInfoButton)
            m_pInfoButton->setIcon(QIcon(QStringLiteral(":/Resource/downarrow.xpm")));
        if (m_pSeqLabelEdit) {
            m_pSeqLabelEdit->updateTextEdit();
            m_pSeqLabelEdit->hide();
        }
        if (m_pSeqInfoBox)
            m_pSeqInfoBox->hide();
    }
    // Opening or closing the strip changes the room above the thumbnails, so the colour bar and
    // the tags are placed again in both cases.
    setColorBarAndMinMaxTagPositons();
}

// ---- "Labels" menu ---------------------------------------------------------------------------------------

void CHXSSequenceWindow::onAboutToShowLabelMenu()
{
    // The menu is filled once, and afterwards its check marks carry the state. A second run would
    // also connect the menu's signal again, and each choice would be handled twice.
    if (m_bLabelsMenuFilled || !m_pLabelsMenu)
        return;
    m_pLabelsMenu->clear();
    CHXSDataset* pFirst = m_pSequence && !m_pSequence->getDatasets().isEmpty() ? m_pSequence->getDatasets().first()
                                                                                : nullptr;
    if (pFirst) {
        const SLabelSources s = labelSources(pFirst, true);
        // A selection already made by showImageLable is kept. The record's choices are used only
        // if there is none.
        if (m_lstSelectedLabels.isEmpty())
            m_lstSelectedLabels = hxsequence::splitLabelChoices(s.strChoices);
        QStringList lstKeys;
        if (s.pLabels)
            s.pLabels->getKeyList(&lstKeys);
        for (const QString& strKey : qAsConst(lstKeys)) {
            auto* pAction = new QAction(strKey, this);
            // The menu offers every label the section has, not just the chosen ones; the check
            // mark shows which are selected.
            pAction->setCheckable(true);
            pAction->setChecked(m_lstSelectedLabels.contains(strKey));
            m_pLabelsMenu->addAction(pAction);
        }
    }
    m_pLabelsMenu->addSeparator();
    QAction* pAll = m_pLabelsMenu->addAction(QStringLiteral("Select All"));
    // This entry is not checkable, so checkedTexts never takes it for a label. Choosing it also
    // raises the menu's own signal, but the selection ends up complete whichever slot runs first.
    connect(pAll, SIGNAL(triggered()), this, SLOT(selectAllLabelItems()));
    connect(m_pLabelsMenu, SIGNAL(triggered(QAction*)), this, SLOT(onLabelSelectionChanged(QAction*)));
    m_bLabelsMenuFilled = true;
}

void CHXSSequenceWindow::applyLabelSelection(bool bExplicit)
{
    // The edit learns the selected names first, then showImageLable supplies their values, and
    // onChangeText comes last, when both are in place. Only clearLabelSelection passes true,
    // together with an empty list.
    if (m_pSeqLabelEdit)
        m_pSeqLabelEdit->setImageEditLabels(m_lstSelectedLabels, bExplicit);
    showImageLable(false);
    if (m_pSeqLabelEdit)
        m_pSeqLabelEdit->onChangeText();
}

QStringList CHXSSequenceWindow::checkedTexts(QMenu* pMenu)
{
    QStringList lstTexts;
    // The result follows the order of the menu, not the order of clicking. Separators and plain
    // commands drop out because they are not checkable.
    for (QAction* pAction : pMenu->actions())
        if (pAction->isCheckable() && pAction->isChecked())
            lstTexts << pAction->text();
    return lstTexts;
}

void CHXSSequenceWindow::selectAllLabelItems()
{
    if (!m_pLabelsMenu)
        return;
    // setChecked does not raise triggered, so onLabelSelectionChanged is not called for each
    // entry. The new selection is applied once, after the loop.
    for (QAction* pAction : m_pLabelsMenu->actions())
        pAction->setChecked(true);
    m_lstSelectedLabels = checkedTexts(m_pLabelsMenu);
    applyLabelSelection(false);
}

void CHXSSequenceWindow::clearLabelSelection()
{
    if (!m_pLabelsMenu)
        return;
    for (QAction* pAction : m_pLabelsMenu->actions())
        pAction->setChecked(false);
    m_lstSelectedLabels.clear();
    applyLabelSelection(true);
}

void CHXSSequenceWindow::onLabelSelectionChanged(QAction* pAction)
{
    Q_UNUSED(pAction)
    if (!m_pLabelsMenu)
        return;
    // The action has already changed its check mark when this runs. Reading the whole menu again
    // therefore gives the new state, and the action itself is not needed.
    m_lstSelectedLabels = checkedTexts(m_pLabelsMenu);
    applyLabelSelection(false);
}

// ---- "Display" menu: the imaging parameters under every thumbnail ------------------------------------------

void CHXSSequenceWindow::onAboutToShowDisplayLabelMenu()
{
    if (!m_pDisplayMenu)
        return;
    // The entry is found by its text. A menu without it is left as it is.
    QAction* pGain = nullptr;
    for (QAction* pAction : m_pDisplayMenu->actions())
        if (pAction->text() == QLatin1String("EM Gain")) {
            pGain = pAction;
            break;
        }
    if (!pGain)
        return;
    bool bRecorded = false;
    // One member with a recorded value is enough to show the entry, so the search stops there.
    // Without a sequence the list is empty and the entry is hidden.
    for (CHXSDataset* pDataset : m_pSequence ? m_pSequence->getDatasets() : QList<CHXSDataset*>()) {
        CPLSection* pSection = pDataset ? (*pDataset->getClickInfo())[QStringLiteral("luminescent image")] : nullptr;
        if (!valueOf(pSection, QStringLiteral("EM Gain")).isEmpty()) {
            bRecorded = true;
            break;
        }
    }
    // Only the visibility changes. A check mark set earlier stays, and checkedTexts does not look
    // at visibility.
    pGain->setVisible(bRecorded);
}

void CHXSSequenceWindow::showThumbnailInfoLabels(const QStringList& lstLabels)
{
    // The list replaces the previous one, and an empty list takes all parameters away. The view is
    // refreshed afterwards so that the thumbnails show it.
    if (m_pSequenceView)
        m_pSequenceView->setImageInfoLabels(lstLabels);
    updateSequenceView();
}

void CHXSSequenceWindow::selectAllLabelDisplay()
{
    if (!m_pDisplayMenu)
        return;
    QStringList lstLabels;
    for (QAction* pAction : m_pDisplayMenu->actions()) {
        // Without m_bVexa this entry is left out of the list and its check mark stays untouched.
        if (!m_bVexa && pAction->text() == QLatin1String("QRT-2 Angle"))
            continue;
        pAction->setChecked(true);
        if (pAction->isCheckable())
            lstLabels << pAction->text();
    }
    showThumbnailInfoLabels(lstLabels);
}

void CHXSSequenceWindow::clearLabelDisplaySelection()
{
    if (!m_pDisplayMenu)
        return;
    for (QAction* pAction : m_pDisplayMenu->actions())
        pAction->setChecked(false);
    showThumbnailInfoLabels({});
}

void CHXSSequenceWindow::onDisplayLabelSelectionChanged(QAction* pAction)
{
    Q_UNUSED(pAction)
    if (!m_pDisplayMenu)
        return;
    // Choosing a single entry also switches the display of the parameters on, before the new list
    // is set.
    if (m_pSequenceView)
        m_pSequenceView->setDisplayImageInfoLabels(true);
    showThumbnailInfoLabels(checkedTexts(m_pDisplayMenu));
}

// ---- Thumbnail order ------------------------------------------------------------------------------------

QStringList CHXSSequenceWindow::createUserIdSortedClickNumbersList()
{
    QStringList lstClicks;
    // The test of the view inside the loop condition makes the list empty when there is no view.
    // Thumbnails without a dataset are left out.
    for (int i = 0; m_pSequenceView && i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        if (pRecord && pRecord->pDataset)
            lstClicks.append(pRecord->pDataset->getClickNumber());
    }
    // The rule also reports through m_bUserIdOrdered. The list is both kept and returned;
    // onSelChangeSortType uses the kept one.
    m_lstUserIdSortedClicks = hxsequence::userIdSortedClicks(lstClicks, &m_bUserIdOrdered);
    return m_lstUserIdSortedClicks;
}

void CHXSSequenceWindow::onSelChangeSortType(QAction* pAction)
{
    if (!m_pSequenceView || !m_pSortMenu)
        return;
    // The entries exclude each other, which is done by hand: all marks go first, and the chosen
    // one is set again at the end.
    for (QAction* p : m_pSortMenu->actions())
        p->setChecked(false);
    QString strText;
    // A null action leaves strText empty: all marks are cleared and no new order is set, while
    // m_strThumbnailSortType keeps its last value.
    if (pAction) {
        m_strThumbnailSortType = pAction->text();
        strText = m_strThumbnailSortType;
    }
    if (strText == QLatin1String("Time Stamp")) {
        // With no thumbnails in the view the list from the last sorting is used again rather than
        // being replaced.
        if (m_pSequenceView->getImageCount() > 0)
            m_lstTimeSortedClicks = createTimeSortedClickNumbersList();
        // The sequence and the view get the same list, so that both go through the members in the
        // same order.
        m_pSequence->setSortedClickNumbersList(m_lstTimeSortedClicks);
        m_pSequenceView->setSortedDatasetList(m_lstTimeSortedClicks);
    } else if (strText == QLatin1String("User ID")) {
        createUserIdSortedClickNumbersList();
        m_pSequence->setSortedClickNumbersList(m_lstUserIdSortedClicks);
        m_pSequenceView->setSortedDatasetList(m_lstUserIdSortedClicks);
    }
    if (pAction)
        pAction->setChecked(true);
    // The view hears of the new sort type only after its list has been set, and it is redrawn
    // last. This also runs for an empty or unknown text, with the order unchanged.
    m_pSequenceView->onSortTypeChanged(strText);
    m_pSequenceView->update();
}
