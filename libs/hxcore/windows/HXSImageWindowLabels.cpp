// The two label panes beside the image: the details browser with the acquisition summary and the
// image-information editor with the user's labels, and the labels menu that chooses them.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxformats/util/PLUtility.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QTextBrowser>

namespace {

// The result of getValue is not looked at, so callers learn nothing but the string: a null section
// gives an empty one, and callers treat an empty string as "not recorded". This lets them pass a
// section straight from a record lookup without testing it first.
QString sectionValue(CPLSection* pSection, const char* pszKey)
{
    if (!pSection)
        return QString();
    QString strValue;
    pSection->getValue(QString::fromLatin1(pszKey), &strValue);
    return strValue;
}

// The label sections: "User Input" and "User Label Name Set" of the analysed record when both
// exist and the choices are set there, else those of the acquisition record.
void labelSections(CHXSDataset* pDataset, bool bTested, CPLSection*& pInput, CPLSection*& pLabels)
{
    CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
    pInput = (*pAnalysed)[QStringLiteral("User Input")];
    pLabels = (*pAnalysed)[QStringLiteral("User Label Name Set")];
    // The analysed record counts only with a non-empty choice list. When both sections exist but
    // "Displayed Key Choices" is empty, both pointers are replaced below, so the choices and the
    // label values come from the same record.
    if (pInput && pLabels && !sectionValue(pInput, "Displayed Key Choices").isEmpty())
        return;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    pInput = (*pRecord)[QStringLiteral("User Input")];
    pLabels = (*pRecord)[QStringLiteral("User Label Name Set")];
    // With bTested the caller gets both sections or neither. Without it one pointer may be null
    // while the other is set, as onAboutToShowLabelMenu accepts: it can list the label names even
    // when there is no "User Input".
    if (bTested && (!pInput || !pLabels)) {
        pInput = nullptr;
        pLabels = nullptr;
    }
}

// A label is stored on one line with '+' where the text breaks, so a raw value "left+day 3" is
// shown as two lines. A missing label section gives an empty value, which still holds its place in
// the caller's value list.
QString labelValue(CPLSection* pLabels, const QString& strKey)
{
    QString strValue;
    if (pLabels)
        pLabels->getRawValue(strKey, &strValue);
    return strValue.replace(QLatin1Char('+'), QLatin1Char('\n'));
}

} // namespace

// The editor is an optional part of the window: the methods below test m_pImageInfoEdit before
// using it, so they can run before this one.
void CHXSImageWindow::createImageInfoEdit()
{
    m_pImageInfoEdit = new CHXImageInfoEdit(m_pImagePage);
    m_pImageInfoEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // 16777215 is Qt's limit for "no maximum", so only the height is capped, at 110 pixels.
    m_pImageInfoEdit->setMaximumSize(16777215, 110);
    m_pImageInfoEdit->setFrameShape(QFrame::NoFrame);
    m_pImageInfoEdit->setStyleSheet(
        QStringLiteral(" QTextEdit{border-bottom: 1px solid black;border-top: 0px;border-right: 0px;border-left: 0px;}"));
    // palette() returns a copy, so the brushes take effect only with setPalette below. Only the
    // Active colour group is changed; the other groups keep their colours.
    QPalette oPalette = m_pImageInfoEdit->palette();
    oPalette.setBrush(QPalette::Active, QPalette::Base, QBrush(QColor(255, 255, 255, 255)));
    oPalette.setBrush(QPalette::Active, QPalette::Window, QBrush(QColor(255, 255, 255, 255)));
    m_pImageInfoEdit->setPalette(oPalette);
    m_pImageInfoEdit->setChildWnd(this);
}

QWidget* CHXSImageWindow::imageInfoEditWidget() const
{
    return m_pImageInfoEdit;
}

void CHXSImageWindow::loadLabelEditor()
{
    if (m_pImageInfoEdit)
        m_pImageInfoEdit->loadActiveClickInfo();
}

void CHXSImageWindow::writeBackLabelEditor()
{
    if (m_pImageInfoEdit)
        m_pImageInfoEdit->updateTextEdit();
}

// Works in three stages: fonts and colours, then the acquisition text, then the label values. The
// first needs no dataset, and the second is shown even if the record has no label sections, so the
// early returns must stay between the stages. bReload matters only once the labels menu is built;
// it then replaces the user's choice with the keys the record lists.
void CHXSImageWindow::showImageLable(bool bReload)
{
    S3DViewSettings oPrefs;
    CHXPreference::get3DViewPreferences(oPrefs);
    // Qt accepts only point sizes above zero, so an unset or negative preference falls back to 9.
    const int nTextSize = oPrefs.m_n2DTextSize > 0 ? oPrefs.m_n2DTextSize : 9;
    if (m_pImageInfoEdit) {
        m_pImageInfoEdit->setFontSize(nTextSize);
        m_pImageInfoEdit->setFontColor(oPrefs.m_o2DViewTextColor);
        m_pImageInfoEdit->updateStyleSheet(oPrefs.m_o2DViewBkgColor);
    }
    if (m_pDetailsBrowser) {
        QFont oFont = m_pDetailsBrowser->font();
        oFont.setPointSize(nTextSize);
        m_pDetailsBrowser->setFont(oFont);
        // The text colour applies to text inserted afterwards, so it is set before setPlainText
        // fills the browser further down.
        m_pDetailsBrowser->setTextColor(oPrefs.m_o2DViewTextColor);
        const QColor oBack = oPrefs.m_o2DViewBkgColor;
        // setStyleSheet replaces the whole sheet, so the border rules have to be repeated along
        // with the background colour.
        m_pDetailsBrowser->setStyleSheet(QStringLiteral("QTextEdit{border-bottom: 1px solid black;border-top: "
                                                        "0px;border-right: 0px;border-left: 0px;\nbackground-color: "
                                                        "rgb(%1, %2, %3);}")
                                             .arg(oBack.red())
                                             .arg(oBack.green())
                                             .arg(oBack.blue()));
    }
    if (!m_pDataset)
        return;

    int nType = m_pDataset->getActiveImage();
    // An overlay is described by its foreground layer, so the filters and exposure shown are those
    // of that layer. If the active image is not a real overlay, the type stays HXS_IMAGE_OVERLAY
    // and the section is looked up under that.
    if (nType == HXS_IMAGE_OVERLAY) {
        CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
        auto* pOverlay = pDetails ? dynamic_cast<CHXSOverlayImage*>(pDetails->getImage()) : nullptr;
        if (pOverlay && pOverlay->isOverlay())
            nType = pOverlay->getForegroundImageType();
    }
    // These two kinds are described by the luminescent section. The mapping follows the overlay
    // step so that an overlay whose foreground is a working luminescent image is covered too.
    if (nType == HXS_IMAGE_SATURATION_MAP || nType == HXS_IMAGE_WORKING_LUMINESCENT)
        nType = HXS_IMAGE_LUMINESCENT;
    CHXSImageDetails* pActive = m_pDataset->getActiveImageDetails();
    // For an overlay these are still the overlay's own details, asked for the section of the
    // foreground type. A null section leaves out the filter, exposure and field of view text, but
    // the image number, version and camera lines are still written.
    CPLSection* pSection = pActive ? pActive->getImageInfoForType(static_cast<tag_eimagetype>(nType)) : nullptr;
    CPLClickInfo* pRecord = m_pDataset->getClickInfo();
    CPLSection* pCamera = (*pRecord)[QStringLiteral("Camera System Info")];

    QString strText = QStringLiteral("Image #") + QStringLiteral(": ") + m_pDataset->getClickNumber() + QLatin1Char('\n');
    if (pSection) {
        strText += HXSWindowRules::formatAcquisitionSeconds(sectionValue(pSection, "Acquisition Seconds"));
        // An X-ray gets only the tube values that are recorded, and no line break after the time.
        // A voltage of 40 thus adds ", voltage=40" to the line that ", Bin:" continues. Other
        // kinds start a new line for level and filters.
        if (nType == HXS_IMAGE_XRAY) {
            const struct {
                const char* key;
                const char* label;
            } xray[] = {{"x-ray tube voltage", ", voltage=%1"},
                        {"x-ray tube plate current", ", current=%1"},
                        {"x-ray tube filter", ", filter=%1"}};
            for (const auto& entry : xray) {
                const QString strValue = sectionValue(pSection, entry.key);
                if (!strValue.isEmpty())
                    strText += QString::fromLatin1(entry.label).arg(strValue);
            }
        } else {
            strText += QLatin1Char('\n');
            const QString strLevel = sectionValue(pSection, "Fluorescence level string");
            const bool bLevel = !strLevel.isEmpty();
            // A recorded level also selects the shorter wording that follows it: "Level=High, Em="
            // with a level, "Em Filter=" without one.
            if (bLevel)
                strText += QStringLiteral("Level=") + strLevel;
            CPLSection* pFilterSection = pSection;
            QString strEmission = sectionValue(pSection, "Emission filter");
            // A fluorescence background without its own emission filter borrows the luminescent
            // section for the filter, excitation and EM gain text. Level, field of view and
            // exposure still come from pSection. pActive cannot be null here, because pSection was
            // obtained through it.
            if (nType == HXS_IMAGE_FL_BACKGROUND && strEmission.isEmpty()) {
                if (CPLSection* pLumin = pActive->getImageInfoForType(HXS_IMAGE_LUMINESCENT)) {
                    pFilterSection = pLumin;
                    strEmission = sectionValue(pLumin, "Emission filter");
                }
            }
            // The emission value only decides the wording; the text after the equals sign comes
            // from HX_getFilterNumberString.
            if (!strEmission.isEmpty())
                strText += bLevel ? QStringLiteral(", Em=") : QStringLiteral("Em Filter=");
            else
                strText += bLevel ? QStringLiteral(", Filter=") : QStringLiteral("Filter=");
            // The preset remains if the call leaves the string untouched, while an empty string is
            // shown as "Open". "(unknown)" and "Open" therefore tell two different cases apart.
            QString strFilter = QStringLiteral("(unknown)");
            HX_getFilterNumberString(pFilterSection, pRecord, &strFilter);
            strText += (strFilter.isEmpty() ? QStringLiteral("Open") : strFilter) + QLatin1Char(' ');
            const QString strExcitation = sectionValue(pFilterSection, "Excitation filter");
            if (!strExcitation.isEmpty())
                strText += (bLevel ? QStringLiteral(", Ex=") : QStringLiteral(", Ex Filter=")) + strExcitation;
            const QString strGain = sectionValue(pFilterSection, "EM Gain");
            if (!strGain.isEmpty())
                strText += QStringLiteral(", EM Gain=") + strGain;
            if (m_pDataset->isFluorescentDataset())
                strText += m_pDataset->hasTransIlluminationSource() ? QStringLiteral(", Trans-illumination")
                                                                    : QStringLiteral(", Epi-illumination");
        }
    }
    strText += QStringLiteral(", Bin:");
    if (pSection) {
        // pCamera may be null, in which case the camera arguments are empty strings. nType is the
        // type after the mappings above, so a working luminescent image is looked up as
        // luminescent. A label of "8" makes the line read ", Bin:(8)".
        const QString strLabel = getValueToCCDBinningCode(
            m_pDataset->getBinningForImage(static_cast<tag_eimagetype>(nType)), sectionValue(pCamera, "Camera CCD Type"),
            sectionValue(pCamera, "System Configuration"), sectionValue(pCamera, "Camera System Info"),
            getImageTypeString(static_cast<tag_eimagetype>(nType)), 0);
        if (!strLabel.isEmpty())
            strText += QStringLiteral("(") + strLabel + QStringLiteral(")");
        ImageWindowView::formatBinningDisplay(m_pImageView, strText);
        const QString strFov = sectionValue(pSection, "Field of View");
        if (!strFov.isEmpty())
            strText += QStringLiteral(", FOV:") + strFov;
        const QString strF = sectionValue(pSection, "f Number");
        if (!strF.isEmpty())
            strText += QStringLiteral(", f") + strF;
        // The luminescent exposure takes precedence, and the general exposure key is read only
        // when it is empty. A value of "60" adds ", 60s".
        QString strExposure = sectionValue(pSection, "Luminescent Exposure (Seconds)");
        if (strExposure.isEmpty())
            strExposure = sectionValue(pSection, "Exposure Time Sec");
        if (!strExposure.isEmpty())
            strText += QStringLiteral(", ") + strExposure + QLatin1Char('s');
        if (m_pDataset->isMultiViewDataset()) {
            // An angle of "90" reads ",90 deg", or ",90(*)deg" when the images are rotated.
            const QString strAngle = sectionValue(pSection, "Imaging Angle");
            if (!strAngle.isEmpty())
                strText += QLatin1Char(',') + strAngle
                           + (m_pDataset->isImagesRotated() ? QStringLiteral("(*)deg") : QStringLiteral(" deg"));
        }
        if (m_pDataset->IsKineticData()) {
            const QString strAdc = sectionValue(pSection, "ADC Selected");
            if (!strAdc.isEmpty())
                strText += QLatin1Char(',') + strAdc + QStringLiteral("bit");
        }
    }
    strText += QLatin1Char('\n');
    // A record without a "ClickNumber" section gives an empty version, and the whole line is left
    // out.
    const QString strVersion = sectionValue((*pRecord)[QStringLiteral("ClickNumber")], "Helvix Version");
    if (!strVersion.isEmpty())
        strText += QStringLiteral("Helvix Version: ") + strVersion + QLatin1Char('\n');
    strText += QStringLiteral("Camera");
    if (pCamera)
        strText += QStringLiteral(": ") + sectionValue(pCamera, "Camera System alias") + QStringLiteral(", ")
                   + sectionValue(pCamera, "Camera Type");
    if (m_pDetailsBrowser)
        m_pDetailsBrowser->setPlainText(strText);

    CPLSection* pInput = nullptr;
    CPLSection* pLabels = nullptr;
    // Asking for both sections or neither lets the code below use them without further tests. On
    // the early return the chosen labels and the editor's contents stay as they were.
    labelSections(m_pDataset, true, pInput, pLabels);
    if (!pInput || !pLabels)
        return;
    const QStringList lstKeys = HXSWindowRules::splitLabelKeys(sectionValue(pInput, "Displayed Key Choices"), false);
    QStringList lstValues;
    // Once the menu exists its check marks and m_lstChosenLabels must agree, so the record's keys
    // are taken over only on a reload. Before that there are no check marks to respect, and the
    // record's keys are merged into the list.
    if (m_bLabelMenuBuilt && m_pLabelsMenu) {
        if (bReload) {
            m_lstChosenLabels.clear();
            for (QAction* pAction : m_pLabelsMenu->actions()) {
                // The separator and "Select All" are not checkable, which is how they are kept out
                // of the label list.
                if (!pAction->isCheckable())
                    continue;
                const bool bChosen = lstKeys.contains(pAction->text());
                if (bChosen)
                    m_lstChosenLabels.append(pAction->text());
                // Signals are held back because this check mark follows the record, not the user.
                // The former blocking state is restored rather than simply cleared.
                const bool bBlocked = pAction->blockSignals(true);
                pAction->setChecked(bChosen);
                pAction->blockSignals(bBlocked);
            }
            if (m_pImageInfoEdit)
                m_pImageInfoEdit->setImageEditLabels(m_lstChosenLabels, false);
        }
        for (const QString& strKey : qAsConst(m_lstChosenLabels))
            lstValues.append(labelValue(pLabels, strKey));
    } else {
        for (const QString& strKey : lstKeys) {
            // Merging keeps earlier choices in their places and adds no key twice: a list of A, B
            // and record keys B, C gives A, B, C.
            if (!m_lstChosenLabels.contains(strKey))
                m_lstChosenLabels.append(strKey);
        }
        // The editor writes back the labels it is told are displayed; without them the first
        // keystroke only filled its list and was not stored (a single-key edit was lost on Save).
        if (m_pImageInfoEdit)
            m_pImageInfoEdit->setImageEditLabels(m_lstChosenLabels, false);
        for (const QString& strKey : qAsConst(m_lstChosenLabels))
            lstValues.append(labelValue(pLabels, strKey));
    }
    if (m_pImageInfoEdit) {
        // Names and values are paired by position, so both lists must be built from
        // m_lstChosenLabels in the same order. The copy keeps the member itself out of the
        // editor's hands.
        QStringList lstNames = m_lstChosenLabels;
        m_pImageInfoEdit->setKeyValuePairs(lstNames, lstValues);
    }
}

// Fills the menu on first opening only. While m_bLabelMenuBuilt is set the label keys are not read
// again, and showImageLable treats the menu as the place where the choice is kept.
void CHXSImageWindow::onAboutToShowLabelMenu()
{
    if (m_bLabelMenuBuilt || !m_pLabelsMenu)
        return;
    m_pLabelsMenu->clear();
    CPLSection* pInput = nullptr;
    CPLSection* pLabels = nullptr;
    labelSections(m_pDataset, false, pInput, pLabels);
    const QStringList lstKeys = HXSWindowRules::splitLabelKeys(sectionValue(pInput, "Displayed Key Choices"), true);
    // A choice already made by showImageLable wins; the record's keys serve only when nothing has
    // been chosen yet.
    if (m_lstChosenLabels.isEmpty())
        m_lstChosenLabels = lstKeys;
    if (pLabels) {
        QStringList lstLabelKeys;
        pLabels->getKeyList(&lstLabelKeys);
        for (const QString& strKey : lstLabelKeys) {
            // The action's text is the label key itself. Later code compares and collects these
            // texts, so they must not be decorated or translated.
            QAction* pAction = m_pLabelsMenu->addAction(strKey);
            pAction->setCheckable(true);
            pAction->setChecked(m_lstChosenLabels.contains(strKey));
        }
    }
    m_pLabelsMenu->addSeparator();
    // Left uncheckable so that the loops over the menu pass it by. Choosing it also emits the
    // menu's own triggered signal, so onLabelSelectionChanged runs twice; it rebuilds the list
    // from the check marks each time, so no label is added twice.
    QAction* pSelectAll = m_pLabelsMenu->addAction(QStringLiteral("Select All"));
    connect(pSelectAll, SIGNAL(triggered()), this, SLOT(selectAllLabelItems()));
    // clear() removes the actions but not the menu's own connections. The unique connection stops
    // the slot from being attached twice if the menu is filled again.
    connect(m_pLabelsMenu, SIGNAL(triggered(QAction*)), this, SLOT(onLabelSelectionChanged(QAction*)),
            Qt::UniqueConnection);
    m_bLabelMenuBuilt = true;
}

// The choice is rebuilt from all check marks, in menu order, and the action passed in is ignored;
// that is why the methods below can pass null.
void CHXSImageWindow::onLabelSelectionChanged(QAction* pAction)
{
    Q_UNUSED(pAction)
    m_lstChosenLabels.clear();
    if (m_pLabelsMenu)
        for (QAction* pItem : m_pLabelsMenu->actions())
            if (pItem->isCheckable() && pItem->isChecked())
                m_lstChosenLabels.append(pItem->text());
    // Once the menu is built, showImageLable(false) passes the editor names and values but not the
    // displayed labels, so they are set here first. The false argument keeps the record's keys
    // from overwriting the choice just made.
    if (m_pImageInfoEdit)
        m_pImageInfoEdit->setImageEditLabels(m_lstChosenLabels, false);
    showImageLable(false);
    // Comes last, when the editor already holds the names and values of the new selection.
    if (m_pImageInfoEdit)
        m_pImageInfoEdit->onChangeText();
}

namespace {

// Changing a check mark in code emits toggled, not triggered, so the window's slot does not run
// for each item. Callers call onLabelSelectionChanged once afterwards.
void checkAllLabelItems(QMenu* pMenu, bool bChecked)
{
    if (pMenu)
        for (QAction* pItem : pMenu->actions())
            if (pItem->isCheckable())
                pItem->setChecked(bChecked);
}

} // namespace

void CHXSImageWindow::selectAllLabelItems()
{
    checkAllLabelItems(m_pLabelsMenu, true);
    onLabelSelectionChanged(nullptr);
}

// Counterpart of selectAllLabelItems: the marks are removed first, because the shared slot reads
// the selection back from them.
void CHXSImageWindow::clearLabelSelection()
{
    checkAllLabelItems(m_pLabelsMenu, false);
    onLabelSelectionChanged(nullptr);
}
