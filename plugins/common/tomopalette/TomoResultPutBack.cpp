/*
 * Copies what the Results tab and the window show into plain values, and later writes those values
 * back into the same widgets. Data runs from keep, through an optional savedAs that rewrites the
 * name, title and state, to putBack, which restores the scene first, then the palette's record,
 * then the list. The object holds texts and flags but no widget pointers, so the caller passes the
 * tab again. keep must come before any putBack, or the defaults of an empty result are written
 * into the tab.
 */
#include "TomoResultPutBack.h"

#include "TomoPaletteActions.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hximage/CILPalette.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// CILPalette type, which the header merely declares.
TomoShownResult::TomoShownResult() = default;

TomoShownResult::~TomoShownResult() = default;

void TomoShownResult::keep(const CHXSBasePalette& oPalette, const TomoResultsTab& oTab, int nState,
                           CHXSSequenceWindow* pWindow)
{
    m_lstRows.clear();
    // The first two columns of the top-level rows are kept as text; child rows, icons and fonts
    // would not come back.
    for (int i = 0; i < oTab.pRows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = oTab.pRows->topLevelItem(i);
        m_lstRows << qMakePair(pItem->text(0), pItem->text(1));
    }
    m_strTitle = oTab.pTitle->text();
    m_strName = oTab.pNameBox->currentText();
    m_nState = nState;
    m_bUnsaved = oPalette.m_pResultsTabControl && oPalette.m_pResultsTabControl->getResultModifiedFlag();
    m_bMapsButton = oTab.pMapsButton->isEnabled();
    m_bExportButton = oTab.pExportButton->isEnabled();
    m_bSaveButton = oTab.pSaveButton->isEnabled();
    if (pWindow && pWindow->getToolInfo())
        m_strMap = pWindow->getToolInfo()->get3DControls()->m_sPDMapData.m_strWavelength;
    // The colours are copied into an object owned here, so they outlast later changes to the
    // mesh's own palette.
    if (C3DMesh* pMesh = pWindow ? pWindow->get3DMesh() : nullptr) {
        m_bMapOnSurface = pMesh->isShowPhotonDensity();
        if (const CILPalette* pColors = pMesh->getColorPalette())
            m_pSurfaceColors = std::make_unique<CILPalette>(*pColors);
    }
}

// An empty list also gives 0, which is then no valid index, so the code showing the maps has to
// allow for it.
int TomoShownResult::shownMap(const QStringList& lstNames) const
{
    // The window names a map by its image source name without the blanks around it.
    for (int i = 0; i < lstNames.size(); ++i)
        if (lstNames.at(i).trimmed() == m_strMap)
            return i;
    return 0;
}

void TomoShownResult::showSurfaceMap(C3DMesh* pMesh) const
{
    if (!pMesh)
        return;
    // Without kept colours the surface stays in the colours it has now.
    if (m_pSurfaceColors)
        pMesh->updateColorData(m_pSurfaceColors.get());
    pMesh->showPhotonDensity(m_bMapOnSurface);
}

void TomoShownResult::savedAs(const QString& strName, const QString& strTitle, int nState)
{
    // The mark is cleared below, so a second call changes nothing.
    if (!m_bUnsaved || strName.isEmpty())
        return;
    m_bUnsaved = false;
    m_strName = strName;
    m_strTitle = strTitle;
    m_nState = nState;
}

int TomoShownResult::putListBack(CHXSBasePalette& oPalette, const TomoResultsTab& oTab) const
{
    oTab.pRows->clear();
    for (const QPair<QString, QString>& oRow : m_lstRows) {
        // Building the item with the tree as parent appends it and hands over ownership, so the
        // kept order is reproduced and nothing is deleted here.
        auto* pItem = new QTreeWidgetItem(oTab.pRows);
        pItem->setText(0, oRow.first);
        pItem->setText(1, oRow.second);
    }
    oTab.pRows->scrollToTop();
    oTab.pMapsButton->setEnabled(m_bMapsButton);
    oTab.pExportButton->setEnabled(m_bExportButton);
    oTab.pSaveButton->setEnabled(m_bSaveButton);
    oTab.pTitle->setText(m_strTitle);
    // The mark has to be set before the refill below, which reads it to choose an entry.
    if (oPalette.m_pResultsTabControl)
        oPalette.m_pResultsTabControl->setResultModifiedFlag(m_bUnsaved);
    refillTomoSavedResults(oPalette);
    // The Name box names the result shown: a refill chooses by the unsaved mark, and a name the
    // user typed for the result is typed again.
    if (oTab.pNameBox->currentText() != m_strName) {
        // Exact case matters because saved names may differ by case alone. A box that is not
        // editable and lacks the name stays on the entry the refill chose.
        const int nRow = oTab.pNameBox->findText(m_strName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nRow >= 0)
            oTab.pNameBox->setCurrentIndex(nRow);
        else if (oTab.pNameBox->isEditable())
            oTab.pNameBox->setEditText(m_strName);
    }
    return m_nState;
}

int TomoShownResult::putBack(CHXSBasePalette& oPalette, const TomoResultsTab& oTab, CHXSSequenceDataset* pSequence,
                             CHXSSequenceWindow* pWindow, const std::function<void()>& showRecord,
                             const std::function<void()>& keepRecord)
{
    // The run's own words (a refusal, a failure) stay the status.
    const QString strStatus = oPalette.statusHint();
    // If the scene was never emptied, the window is left alone and just the list is restored.
    // Otherwise pSequence must be valid, since it is used without a check.
    if (m_bSceneEmptied) {
        showRecord();
        // The run took the map off the surface; it shows again as it did, in its colours.
        showSurfaceMap(pSequence->get3DMesh());
        showTomoResultScene(pWindow);
    }
    if (keepRecord)
        keepRecord();
    const int nState = putListBack(oPalette, oTab);
    // Written last, because the steps above may have set a status of their own.
    oPalette.setStatusHint(strStatus);
    return nState;
}
