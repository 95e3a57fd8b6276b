// The ROI Measurements window's columns: the choosers that select catalogue entries, the default
// columns, building the table headers from the catalogue, ordering them after a list, and filling
// and refreshing the 2D table.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementAttributes.h"
#include "measurements/HXSMeasurementListFiles.h"
#include "measurements/HXSMeasurementTable.h"
#include "measurements/HXSMeasurementValues.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// The kind of process that onRefreshMeasurements looks for, and aborts, before it measures again.
constexpr int kKineticMeasurementKind = 8192;
// The lowest id the click attributes chooser switches. Ids 44 to 54 belong to the dimensions
// chooser and 14 to 43 to the measurement type, so the three can be applied one after another
// without undoing each other.
constexpr int kFirstAttributeOrLabelId = 55;

// Bound for the loops that walk gsRoiMeasurements up to the number of columns in use. The smaller
// of the two values wins, so a count above kMeasCatalogueRows cannot carry a loop past that row.
int catalogueCount()
{
    return std::min(giMaxMeasurementColums, kMeasCatalogueRows);
}

// An entry counts as headed only when at least two characters remain after trimming: "", a blank
// or a single letter all fail. The choosers use this to keep unused catalogue rows from being
// switched on.
bool hasHeading(int nId)
{
    return gsRoiMeasurements[nId].strColumnName.simplified().size() > 1;
}

// For these types the default columns stay in front and the type's own columns follow them. Other
// names take the list or "none" paths in rearrangeColumnsAccordingToSettings.
bool isStandardType(const QString& strType)
{
    for (const char* type : {"Counts", "Radiance (Photons)", "Efficiency", "Radiant Efficiency"}) {
        if (strType.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The label sets of the active user as (name, label names); \a pbHasUser false without a user,
/// \a pbNamesRead false when the set names could not be read.
QList<QPair<QString, QStringList>> activeUserLabelSets(bool* pbHasUser, bool* pbNamesRead)
{
    QList<QPair<QString, QStringList>> lstSets;
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    *pbHasUser = pUser != nullptr;
    *pbNamesRead = false;
    if (!pUser)
        return lstSets;
    QStringList lstNames;
    if (pUser->getLabelDataNames(&lstNames) != HXS_NO_PROBLEM)
        return lstSets;
    *pbNamesRead = true;
    for (const QString& strName : lstNames) {
        QStringList lstLabels;
        CPLLabelDataSet* pSet = nullptr;
        // A set that cannot be read is still appended, with no labels, so the sets keep the same
        // positions as their names.
        if (pUser->getLabelData(strName, &pSet) == HXS_NO_PROBLEM && pSet)
            pSet->getLabelData(&lstLabels);
        lstSets.append({strName, lstLabels});
    }
    return lstSets;
}

} // namespace

// The last argument is false only when there is a user whose set names could not be read. Having
// no user counts as a successful read of nothing.
void CHXSROIMeasurementsDlg::loadClickAttibsForCurntUser()
{
    bool bHasUser = false;
    bool bNamesRead = false;
    const QList<QPair<QString, QStringList>> lstSets = activeUserLabelSets(&bHasUser, &bNamesRead);
    measLoadClickAttributes(lstSets, bHasUser, bNamesRead || !bHasUser);
    // The fixed columns exist with or without a user.
    giMaxMeasurementColums = std::max(giMaxMeasurementColums, kMeasFixedRows);
}

void CHXSROIMeasurementsDlg::onClickAttributesComboActivate(const QString& strText)
{
    if (currentTabPage() == m_pGridROIMeas)
        onGridClickAttributeCBChanged(strText);
    else
        onStandardClickAttributesChanged(strText);
}

// The order matters: the flags are set first, the headers are built from the flags, the rows are
// filled under those headers, and only then are the finished columns moved.
void CHXSROIMeasurementsDlg::onStandardClickAttributesChanged(QString strText)
{
    addColumnsAccordingtoClickAttributesSettings(strText);
    loadMeasurementColumns();
    loadMeasurementInfo(m_pROIMeasTW);
    loadKineticMeasurementInfo();
    loadVexaMeasurementInfo();
    rearrangeColumnsAccordingToSettings(m_pMeasurementsTypesCB->currentText());
}

// Turns the chosen text into nSelected flags for ids from 55 up, going by its position in
// gstrClickAttribsCBList. A text that is not in the list leaves nIndex at -1, so no branch runs
// and only the user list marks at the end can change a flag. Nothing is redrawn here; the caller
// has to rebuild the tables.
void CHXSROIMeasurementsDlg::addColumnsAccordingtoClickAttributesSettings(QString strText)
{
    const int nCount = catalogueCount();
    int nIndex = -1;
    for (int i = 0; i < gstrClickAttribsCBList.size(); ++i) {
        if (sameText(gstrClickAttribsCBList.at(i), strText)) {
            nIndex = i;
            break;
        }
    }
    // Position 0 switches the whole group off.
    if (nIndex == 0) {
        for (int id = kFirstAttributeOrLabelId; id < nCount; ++id)
            gsRoiMeasurements[id].nSelected = 0;
        // On the kinetic tab Frame Time comes back on even with the rest of the group off. It is
        // found by its heading, and the first match ends the search.
        if (currentTabPage() == m_pKineticROIMeas) {
            for (int id = kFirstAttributeOrLabelId; id < nCount; ++id) {
                if (sameText(gsRoiMeasurements[id].strColumnName.simplified(), QStringLiteral("Frame Time"))) {
                    gsRoiMeasurements[id].nSelected = 1;
                    break;
                }
            }
        }
    } else if (nIndex == 1 || nIndex == 3) {
        for (int id = kFirstAttributeOrLabelId; id < nCount; ++id) {
            if (hasHeading(id))
                gsRoiMeasurements[id].nSelected = 1;
        }
        if (nIndex == 3) {
            for (int id = 75; id <= 80 && id < nCount; ++id)
                gsRoiMeasurements[id].nSelected = 0;
        }
    } else if (nIndex == 2) {
        setupAllPopulatedValuesFlags();
    } else if (nIndex >= 4) {
        // Label sets start at position 4 and map rows at 1, so position 4 reads row 1 and position
        // 6 reads row 3. A set beyond the map selects nothing, and its headed entries are switched
        // off.
        const int nSet = nIndex - 3;
        for (int id = kFirstAttributeOrLabelId; id < nCount; ++id) {
            if (!hasHeading(id))
                continue;
            const bool bInSet = nSet < kMeasLabelSetMapSize && gcLabelSetToMeasColumnMap[nSet][id] == 1;
            gsRoiMeasurements[id].nSelected = bInSet ? 1 : 0;
        }
    }
    // Columns named by the active user list win over the chooser. This has to come last, since the
    // branches above may just have cleared them.
    if (m_bUserListActive) {
        for (int id = kFirstAttributeOrLabelId; id < nCount; ++id) {
            if (m_iUserListColumn[id] == 1 && hasHeading(id))
                gsRoiMeasurements[id].nSelected = 1;
        }
    }
}

// Selects the columns from id 55 up that have text in at least one row, and clears the others. For
// each id it walks the display records until the first non-empty cell, so a column with a value in
// row 1 costs one lookup while an empty one costs a full pass. Without a manager the flags stay as
// they were.
void CHXSROIMeasurementsDlg::setupAllPopulatedValuesFlags()
{
    m_dVexaStartTime = 0.0;
    if (!m_pRoiMeasurementManager)
        return;
    // The kinetic tab's rows are the kinetic store's.
    const bool bKinetic = currentTabPage() == m_pKineticROIMeas;
    // Both lists must come from the same store, because each display record holds an index into
    // the record list.
    const QList<CMeasurementInfoForDisplay*> lstDisplay =
        bKinetic ? m_pRoiMeasurementManager->getKineticMeasurementInfoListForDisplay()
                 : m_pRoiMeasurementManager->getMeasurementInfoListForDisplay();
    const QList<CRoiMeasurementInfo*> lstRecords = bKinetic ? m_pRoiMeasurementManager->getKineticRoiMeasInfoList()
                                                            : m_pRoiMeasurementManager->getRoiMeasInfoList();
    const int nCount = catalogueCount();
    for (int id = kFirstAttributeOrLabelId; id < nCount; ++id) {
        bool bPopulated = false;
        // A fresh time base for each column, shared by the rows scanned for it, so nothing carries
        // over from one column to the next.
        SMeasTimeBase oTimeBase;
        for (CMeasurementInfoForDisplay* pDisplay : lstDisplay) {
            if (!pDisplay || pDisplay->m_bMarkedForDeletion)
                continue;
            CClickInfoRecForMeasurement* pClick =
                m_pRoiMeasurementManager->getClickRecordForClickNo(pDisplay->m_strClickNumber, false, nullptr);
            // Rows marked for deletion or without a click record cannot make a column count as
            // populated.
            if (!pClick)
                continue;
            const int nIndex = pDisplay->m_iRoiMeasurementListIndex;
            // An index outside the list gives a null record; the row is still examined.
            const CRoiMeasurementInfo* pRecord = nIndex >= 0 && nIndex < lstRecords.size() ? lstRecords.at(nIndex) : nullptr;
            QString strText;
            // These three ids are left empty on purpose here, so this choice always switches them
            // off.
            if (id == 70 || id == 71 || id == 74) {
                strText.clear();
            } else if (id == 78) {
                // -1.0 stands for no frame time. A time of 0.0 is a value: it gives "0.000" and
                // makes the column populated.
                if (pDisplay->m_dFrameTime != -1.0)
                    strText = QString::asprintf("%.3f", pDisplay->m_dFrameTime);
            } else if (id == kFirstAttributeOrLabelId) {
                // The label map is searched with the heading in lower case, so its keys must be
                // lower case to be found.
                strText = pClick->m_mapLabels.value(gsRoiMeasurements[id].strColumnName.toLower());
            } else {
                strText = measCellText(id, *pDisplay, pRecord, pClick, EMeasTable::Standard,
                                       gsRoiMeasurements[id].strColumnName, nullptr, &oTimeBase);
            }
            if (!strText.isEmpty()) {
                bPopulated = true;
                break;
            }
        }
        gsRoiMeasurements[id].nSelected = bPopulated ? 1 : 0;
        if (bPopulated)
            m_pColumnCB->addItem(gsRoiMeasurements[id].strColumnName.simplified());
    }
}

// The grid tab has its own handler and returns without touching the catalogue tables; the other
// tabs share the standard path.
void CHXSROIMeasurementsDlg::onROIDimensionComboActivate(const QString& strText)
{
    if (currentTabPage() == m_pGridROIMeas)
        onGridROIDimensionCBChanged(strText);
    else
        onStandardROIDimensionComboActivate(strText);
}

void CHXSROIMeasurementsDlg::onStandardROIDimensionComboActivate(QString strText)
{
    addColumnsAccordingtoROIDimentionsSettings(strText);
    loadMeasurementColumns();
    loadMeasurementInfo(m_pROIMeasTW);
    loadKineticMeasurementInfo();
    loadVexaMeasurementInfo();
    rearrangeColumnsAccordingToSettings(m_pMeasurementsTypesCB->currentText());
}

// Clears ids 44 to 54, then selects 44 to 49 for "Pixels" or 50 to 54 for "cm". The two groups
// therefore show together only if a user list asks for it.
void CHXSROIMeasurementsDlg::addColumnsAccordingtoROIDimentionsSettings(QString strText)
{
    for (int id = 44; id <= 54; ++id)
        gsRoiMeasurements[id].nSelected = 0;
    // First above last is an empty range: for any other text the selecting loop does not run and
    // the group stays off.
    int nFirst = 1;
    int nLast = 0;
    if (sameText(strText, QStringLiteral("Pixels"))) {
        nFirst = 44;
        nLast = 49;
    } else if (sameText(strText, QStringLiteral("cm"))) {
        nFirst = 50;
        nLast = 54;
    }
    for (int id = nFirst; id <= nLast; ++id)
        gsRoiMeasurements[id].nSelected = 1;
    // Puts back the dimension columns that the user list names, whichever unit was chosen.
    if (m_bUserListActive) {
        for (int id = 44; id <= 54; ++id) {
            if (m_iUserListColumn[id] == 1)
                gsRoiMeasurements[id].nSelected = 1;
        }
    }
}

// Unlike the other two choosers this one does not branch on the tab: the catalogue tables and the
// grid both receive the new type.
void CHXSROIMeasurementsDlg::onMeasurmentsTypesComboActivate(const QString& strType)
{
    onStandardMeasurmentsTypes(strType);
}

void CHXSROIMeasurementsDlg::onStandardMeasurmentsTypes(QString strType)
{
    addColumnsAccordingtoMesTypeSettings(strType, 1);
    onMeasTypeCBForGridROIChanged(strType);
}

// Applies a measurement type or user list to the flags and rebuilds the tables. A Customized entry
// at the end of the box is dropped first, and the method then calls itself once more for the type
// that remains. With \a nApply 0 and no such entry to drop, nothing changes.
void CHXSROIMeasurementsDlg::addColumnsAccordingtoMesTypeSettings(QString strType, int nApply)
{
    const int nCount = catalogueCount();
    // The kinetic and standard tables can differ in order, so the headings are read from the table
    // of the current tab.
    QTableWidget* pReference = currentTabPage() == m_pKineticROIMeas ? static_cast<QTableWidget*>(m_pKineticROIMeasTW)
                                                                      : static_cast<QTableWidget*>(m_pROIMeasTW);
    const int nColumns = pReference->columnCount();
    const int nDefaults = getNoOfDefaultSelections();
    // From here on this type uses the columns and list of "Efficiency".
    if (sameText(strType, QStringLiteral("NTF Efficiency")))
        strType = QStringLiteral("Efficiency");
    // Customized stands for the columns as they are, so there is nothing to apply.
    if (strType == kCustomized)
        return;

    const int nItems = m_pMeasurementsTypesCB->count();
    if (nItems > 0 && m_pMeasurementsTypesCB->itemText(nItems - 1) == kCustomized) {
        // Leaving an unsaved customised choice: its columns go, and the item with them.
        for (int c = nDefaults; c < nColumns; ++c) {
            const QTableWidgetItem* pItem = pReference->horizontalHeaderItem(c);
            const QString strHeading = pItem ? pItem->text() : QString();
            for (int id = kMeasSelectedAtStart; id < nCount; ++id) {
                if (sameText(gsRoiMeasurements[id].strColumnName.simplified(), strHeading)) {
                    gsRoiMeasurements[id].nSelected = 0;
                    break;
                }
            }
        }
        // Removing the item before the nested call is what ends the recursion, as each call has
        // one item fewer to find. The nested call passes 1, so leaving a customised choice
        // rebuilds the tables even when the caller passed 0.
        m_pMeasurementsTypesCB->removeItem(nItems - 1);
        if (sameText(strType, kCustomized)) {
            m_pMeasurementsTypesCB->setCurrentIndex(m_pMeasurementsTypesCB->count() - 1);
            addColumnsAccordingtoMesTypeSettings(m_pMeasurementsTypesCB->currentText(), 1);
        } else {
            m_pMeasurementsTypesCB->setCurrentIndex(m_pMeasurementsTypesCB->findText(strType, Qt::MatchFixedString));
            addColumnsAccordingtoMesTypeSettings(strType, 1);
        }
        return;
    }
    if (nApply == 0)
        return;

    // The starting range 1 to 0 is empty.
    int nFirst = 1;
    int nLast = 0;
    bool bUserList = true;
    const bool bKnown = measTypeRange(strType, &nFirst, &nLast, &bUserList);
    m_bUserListActive = bUserList;

    // Shared by both paths below. Headers come before rows, and moving the columns comes last
    // because loadMeasurementColumns puts them back in logical order.
    auto rebuild = [&] {
        loadMeasurementColumns();
        loadMeasurementInfo(m_pROIMeasTW);
        loadKineticMeasurementInfo();
        loadVexaMeasurementInfo();
        rearrangeColumnsAccordingToSettings(strType);
    };

    if (bKnown) {
        // Marks of an earlier user list are wiped here, so they cannot bring columns back once a
        // list becomes active again. The two choosers are then applied anew, which drops columns
        // that only the list had switched on.
        if (!m_bUserListActive) {
            for (int id = kMeasSelectedAtStart; id <= 13; ++id)
                gsRoiMeasurements[id].nSelected = 0;
            for (int id = kMeasSelectedAtStart; id < nCount; ++id)
                m_iUserListColumn[id] = 0;
            addColumnsAccordingtoClickAttributesSettings(m_pClickAttributesCB->currentText());
            addColumnsAccordingtoROIDimentionsSettings(m_pROIDimensionsCB->currentText());
        }
        // The types' own columns lie in ids 14 to 43. The whole band is cleared first, so the
        // columns of the previous type do not remain beside the new ones.
        for (int id = 14; id <= 43; ++id)
            gsRoiMeasurements[id].nSelected = 0;
        for (int id = nFirst; id <= nLast; ++id)
            gsRoiMeasurements[id].nSelected = 1;
        rebuild();
        return;
    }

    // A user list: its ids (every section of that name) decide the columns.
    for (int id = 0; id < nCount; ++id) {
        gsRoiMeasurements[id].nSelected = 0;
        m_iUserListColumn[id] = 0;
    }
    // Flag and mark are set together. The chooser calls that follow clear parts of the flags, and
    // the marks are what lets them restore the list's columns, so the marks must be in place
    // first.
    for (int id : measlists::listIds(m_strUserListFile, strType, nCount)) {
        gsRoiMeasurements[id].nSelected = 1;
        m_iUserListColumn[id] = 1;
    }
    addColumnsAccordingtoClickAttributesSettings(m_pClickAttributesCB->currentText());
    addColumnsAccordingtoROIDimentionsSettings(m_pROIDimensionsCB->currentText());
    rebuild();
}

// Shows \a strType with both other choosers at none. Signals are blocked so that slots connected
// to the boxes do not react to the change. A text that is missing from a box gives index -1, which
// leaves the box without a selection.
void CHXSROIMeasurementsDlg::setSelectionComboBoxes(QString strType, int)
{
    {
        const QSignalBlocker blocker(m_pMeasurementsTypesCB);
        m_pMeasurementsTypesCB->setCurrentIndex(m_pMeasurementsTypesCB->findText(strType, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    for (QComboBox* pBox : {m_pROIDimensionsCB, m_pClickAttributesCB}) {
        const QSignalBlocker blocker(pBox);
        pBox->setCurrentIndex(pBox->findText(kNone, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

// Number of leading columns, and so the index of the first one after them. It starts at 2 for
// column 0 and id 1 and adds one for each selected id from 2 to 6: with ids 2 and 6 on, the result
// is 4. It follows the flags, so a call after setDefaultColumns can give another number than one
// before it.
int CHXSROIMeasurementsDlg::getNoOfDefaultSelections()
{
    int n = 2;
    for (int id = 2; id <= 6; ++id) {
        if (gsRoiMeasurements[id].nSelected)
            ++n;
    }
    return n;
}

// Sets the flags of the leading columns and of id 78. For "none" and the standard types, ids 3 to
// 6 follow what the manager reports; for a user list they stay as the list set them.
void CHXSROIMeasurementsDlg::setDefaultColumns()
{
    const QString strType = m_pMeasurementsTypesCB->currentText();
    const bool bKinetic = currentTabPage() == m_pKineticROIMeas;
    if (strType.compare(kNone, Qt::CaseInsensitive) == 0 || isStandardType(strType)) {
        // Without a manager ids 3 to 6 go off and the method stops, leaving ids 1, 2 and 78
        // unchanged.
        if (!m_pRoiMeasurementManager) {
            for (int id = 3; id <= 6; ++id)
                gsRoiMeasurements[id].nSelected = 0;
            return;
        }
        bool bBkg = false;
        bool bSub = false;
        m_pRoiMeasurementManager->getStatusOfBkgAndSubRois(bBkg, bSub);
        // Switching a column on also resets its width to the default; switching it off keeps the
        // stored width.
        auto choose = [](int id, bool bOn) {
            gsRoiMeasurements[id].nSelected = bOn ? 1 : 0;
            if (bOn)
                gsRoiMeasurements[id].nColumnWidth = kMeasDefaultColumnWidth;
        };
        choose(6, bBkg);
        for (int id = 3; id <= 5; ++id)
            choose(id, bSub);
        // Id 78 is kept off the standard view, except under "All Possible Values", where
        // setupAllPopulatedValuesFlags has already decided it.
        if (!bKinetic && m_pClickAttributesCB->currentText() != QLatin1String("All Possible Values"))
            gsRoiMeasurements[78].nSelected = 0;
        gsRoiMeasurements[2].nSelected = 1;
    }
    gsRoiMeasurements[1].nSelected = 1;
    // On the kinetic tab id 78 is forced on whatever the type, unless "Helvix Universal" is
    // chosen.
    if (bKinetic && m_pClickAttributesCB->currentText() != QLatin1String("Helvix Universal"))
        gsRoiMeasurements[78].nSelected = 1;
}

// Rebuilds the headers of the three catalogue tables from the nSelected flags, in id order. Column
// 0 is kept and the others are dropped and added again, so cells have to be loaded afterwards.
void CHXSROIMeasurementsDlg::loadMeasurementColumns()
{
    const int nCount = catalogueCount();
    const bool bStandard = isStandardType(m_pMeasurementsTypesCB->currentText());
    const int nFirstWidth = gsRoiMeasurements[0].nColumnWidth;
    // A stored width for the first column is used only between 251 and 349; other values leave the
    // current width alone.
    if (bStandard && nFirstWidth > 250 && nFirstWidth < 350) {
        m_pROIMeasTW->setColumnWidth(0, nFirstWidth);
        m_pKineticROIMeasTW->setColumnWidth(0, nFirstWidth);
    }
    // Widths below 6 would leave a column practically invisible, so the default replaces them. A
    // stored 5 becomes the default, while 6 is kept.
    auto widthOf = [](int id) {
        const int nWidth = gsRoiMeasurements[id].nColumnWidth;
        return nWidth < 6 ? kMeasDefaultColumnWidth : nWidth;
    };
    auto append = [&widthOf](QTableWidget* pTable, int id) {
        const int c = pTable->columnCount();
        pTable->setColumnCount(c + 1);
        pTable->setHorizontalHeaderItem(c, new QTableWidgetItem(gsRoiMeasurements[id].strColumnName));
        pTable->setColumnWidth(c, widthOf(id));
    };
    // A rebuilt header starts in logical order: columns moved for an earlier list go back first.
    for (QTableWidget* pTable : {static_cast<QTableWidget*>(m_pROIMeasTW), static_cast<QTableWidget*>(m_pKineticROIMeasTW),
                                 static_cast<QTableWidget*>(m_pVexaROIMeasTW)}) {
        pTable->setColumnCount(1);
        QHeaderView* pHeader = pTable->horizontalHeader();
        for (int v = 0; v < pHeader->count(); ++v)
            pHeader->moveSection(pHeader->visualIndex(v), v);
    }
    // This may change flags, so it has to run before the loops that read them.
    setDefaultColumns();
    for (int id = 1; id < nCount; ++id) {
        if (!gsRoiMeasurements[id].nSelected)
            continue;
        append(m_pROIMeasTW, id);
        append(m_pKineticROIMeasTW, id);
    }
    const bool bUniversal = m_pClickAttributesCB->currentText() == QLatin1String("Helvix Universal");
    // This table also gets the angle and time columns when they are not selected, except under
    // "Helvix Universal". loadMeasurementInfo uses the same condition while it fills the rows;
    // change both together or cells and headers no longer match.
    for (int id = 1; id < nCount; ++id) {
        if (gsRoiMeasurements[id].nSelected || ((id == QRT2_ANGLE || id == QRT2_TIME) && !bUniversal))
            append(m_pVexaROIMeasTW, id);
    }
}

// Moves each column from \a nFromLogical on whose heading matches to the visual index \a nTarget.
// Logical indexes do not change when sections move, so the walk stays valid. With \a bSimplified
// the heading is trimmed before it is compared, so \a strName must be trimmed too. A target beyond
// the last column is ignored.
void CHXSROIMeasurementsDlg::moveHeaderColumns(QTableWidget* pTable, int nFromLogical, const QString& strName, int nTarget,
                                               bool bSimplified)
{
    QHeaderView* pHeader = pTable->horizontalHeader();
    for (int c = nFromLogical; c < pTable->columnCount(); ++c) {
        const QTableWidgetItem* pItem = pTable->horizontalHeaderItem(c);
        if (!pItem)
            continue;
        const QString strHeading = bSimplified ? pItem->text().simplified() : pItem->text();
        // moveSection works on visual positions, so the logical index is translated first.
        if (sameText(strHeading, strName) && nTarget < pTable->columnCount())
            pHeader->moveSection(pHeader->visualIndex(c), nTarget);
    }
}

namespace {

/// Moves the first column from logical 1 on headed like one of \a lstNames (in priority order) to
/// the visual index that goes with that name; one move per column.
void placeLeadingColumns(QTableWidget* pTable, const QList<QPair<QString, int>>& lstNames)
{
    QHeaderView* pHeader = pTable->horizontalHeader();
    for (int c = 1; c < pTable->columnCount(); ++c) {
        const QTableWidgetItem* pItem = pTable->horizontalHeaderItem(c);
        if (!pItem)
            continue;
        for (const auto& name : lstNames) {
            if (sameText(pItem->text(), name.first)) {
                if (name.second < pTable->columnCount())
                    pHeader->moveSection(pHeader->visualIndex(c), name.second);
                // Leaves the list of names even when the target was out of range, so a lower name
                // cannot move the same column.
                break;
            }
        }
    }
}

} // namespace

// Orders the columns as the list \a strListName has them and stores the positions in
// nColumnNumber, which updateMeasurementInfo later reads to restore the order. The branch taken
// depends on the text in the type box, not on \a strListName.
void CHXSROIMeasurementsDlg::rearrangeColumnsAccordingToSettings(QString strListName)
{
    const int nCount = catalogueCount();
    const QString strType = m_pMeasurementsTypesCB->currentText();
    const QString strRoi = gsRoiMeasurements[ROI_NAME].strColumnName;
    const QString strLayer = gsRoiMeasurements[2].strColumnName;
    if (isStandardType(strType)) {
        const int nDefaults = getNoOfDefaultSelections();
        for (int id = 2; id < nCount; ++id)
            gsRoiMeasurements[id].nColumnNumber = 0;
        for (int id = 1; id < nDefaults && id < nCount; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1)
                gsRoiMeasurements[id].nColumnNumber = id;
        }
        // Each section of that name is placed in turn; the dimension columns follow the last.
        int nListed = 0;
        for (const QList<int>& lstIds : measlists::listIdsBySection(m_strUserListFile, strListName, nCount)) {
            // Walking backwards and inserting at the same index gives the list order. With A, B, C
            // and three defaults, C goes to 3, then B to 3, then A to 3, which leaves A, B, C at
            // 3, 4, 5, the numbers stored as nDefaults + i.
            for (int i = lstIds.size() - 1; i >= 0; --i) {
                const int id = lstIds.at(i);
                gsRoiMeasurements[id].nColumnNumber = nDefaults + i;
                moveHeaderColumns(m_pROIMeasTW, 2, gsRoiMeasurements[id].strColumnName, nDefaults, false);
                moveHeaderColumns(m_pKineticROIMeasTW, 2, gsRoiMeasurements[id].strColumnName, nDefaults, false);
            }
            // Done after the list is placed, so Frame Time lands in front of the listed columns.
            // Its nColumnNumber is not changed by the move.
            moveHeaderColumns(m_pKineticROIMeasTW, 2, QStringLiteral("Frame Time"), nDefaults, false);
            nListed = lstIds.size();
        }
        int nNext = nDefaults + nListed;
        // Selected dimension columns are numbered on from the list: three defaults and four listed
        // columns make the first one 7. They need no move here.
        for (int id = 44; id <= 54; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1)
                gsRoiMeasurements[id].nColumnNumber = nNext++;
        }
        return;
    }
    for (int id = 1; id < nCount; ++id)
        gsRoiMeasurements[id].nColumnNumber = 0;
    // No list applies, so the headers keep catalogue order and just the selected ids from 1 to 7
    // get running numbers.
    if (sameText(strType, kNone)) {
        int nNext = 1;
        for (int id = 1; id <= 7 && id < nCount; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1)
                gsRoiMeasurements[id].nColumnNumber = nNext++;
        }
        return;
    }
    // The leading columns move only while a section of that name is placed.
    for (const QList<int>& lstIds : measlists::listIdsBySection(m_strUserListFile, strListName, nCount)) {
        for (int i = lstIds.size() - 1; i >= 0; --i) {
            const int id = lstIds.at(i);
            gsRoiMeasurements[id].nColumnNumber = i + 1;
            moveHeaderColumns(m_pROIMeasTW, 1, gsRoiMeasurements[id].strColumnName, 1, false);
            moveHeaderColumns(m_pKineticROIMeasTW, 1, gsRoiMeasurements[id].strColumnName, 1, false);
        }
        placeLeadingColumns(m_pROIMeasTW, {{strRoi, 1}, {strLayer, 2}});
        // Two names share index 1: the column visited later ends there and pushes the earlier one
        // to the right.
        placeLeadingColumns(m_pKineticROIMeasTW, {{QStringLiteral("Frame Time"), 1}, {strRoi, 1}, {strLayer, 2}});
    }
}

// Puts the columns in the order of \a strColumnNames, a text such as "A,B,", by the same backward
// insertion as above, and renumbers them. An empty text splits into one empty part, which is
// removed, so nothing moves.
void CHXSROIMeasurementsDlg::rearrangeColumnsAccordingToConfigDlg(QString strColumnNames)
{
    const int nCount = catalogueCount();
    QStringList lstHeadings = strColumnNames.split(QLatin1Char(','));
    // Every heading is followed by ",": the part after the last comma is no heading.
    lstHeadings.removeLast();
    const bool bStandard = isStandardType(m_pMeasurementsTypesCB->currentText());
    const int nDefaults = bStandard ? getNoOfDefaultSelections() : 1;
    const int nFromId = bStandard ? 2 : 1;
    // For a standard type the entries below kMeasSelectedAtStart keep their numbers.
    for (int id = bStandard ? kMeasSelectedAtStart : 1; id < nCount; ++id)
        gsRoiMeasurements[id].nColumnNumber = 0;
    for (int i = lstHeadings.size() - 1; i >= 0; --i) {
        const QString strHeading = lstHeadings.at(i).simplified();
        for (int id = nFromId; id < nCount; ++id) {
            // With three defaults the second heading, i = 1, gets number 4.
            if (sameText(gsRoiMeasurements[id].strColumnName.simplified(), strHeading))
                gsRoiMeasurements[id].nColumnNumber = i + nDefaults;
        }
        moveHeaderColumns(m_pROIMeasTW, nFromId, strHeading, nDefaults, true);
        moveHeaderColumns(m_pKineticROIMeasTW, nFromId, strHeading, nDefaults, true);
    }
    if (!bStandard) {
        const QString strRoi = gsRoiMeasurements[ROI_NAME].strColumnName;
        const QString strLayer = gsRoiMeasurements[2].strColumnName;
        placeLeadingColumns(m_pROIMeasTW, {{strRoi, 1}, {strLayer, 2}});
        placeLeadingColumns(m_pKineticROIMeasTW, {{QStringLiteral("Frame Time"), 1}, {strRoi, 1}, {strLayer, 2}});
    }
}

// Fills the rows of one catalogue table. Sorting goes off first, because a sorting table would
// move rows while their cells are still being set. Without a manager the rows stay as they are and
// sorting remains off.
void CHXSROIMeasurementsDlg::loadMeasurementInfo(CHXSSortingTable* pTable)
{
    if (!pTable)
        return;
    pTable->setSortingEnabled(false);
    if (!m_pRoiMeasurementManager)
        return;
    m_dVexaStartTime = 0.0;
    const bool bMultiView = pTable == m_pVexaROIMeasTW;
    // The two flags are switched on just for filling the multi-view table, to match its extra
    // headers, and are put back below so that the other tables are not affected.
    const int nAngle = gsRoiMeasurements[QRT2_ANGLE].nSelected;
    const int nTime = gsRoiMeasurements[QRT2_TIME].nSelected;
    if (bMultiView && m_pClickAttributesCB->currentText() != QLatin1String("Helvix Universal")) {
        gsRoiMeasurements[QRT2_ANGLE].nSelected = 1;
        gsRoiMeasurements[QRT2_TIME].nSelected = 1;
    }
    // The rows end sorted by the first column with sorting on.
    measLoadRows(pTable, m_pRoiMeasurementManager, bMultiView, [](const QString& strClick) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        return pDataset ? measEmGainText(pDataset->getClickInfo()) : QString();
    });
    gsRoiMeasurements[QRT2_ANGLE].nSelected = nAngle;
    gsRoiMeasurements[QRT2_TIME].nSelected = nTime;
}

// Reloads all tables and keeps the order of the columns. The order is first saved as a text of
// headings, since loadMeasurementColumns undoes the moves, and is applied again when the new
// headers exist.
void CHXSROIMeasurementsDlg::updateMeasurementInfo()
{
    const int nCount = catalogueCount();
    const bool bKinetic = currentTabPage() == m_pKineticROIMeas;
    const int n = bKinetic ? m_pKineticROIMeasTW->columnCount() : m_pROIMeasTW->columnCount();
    QString strOrder;
    auto appendAtPosition = [&](int k, int nShift) {
        for (int id = kMeasSelectedAtStart; id < nCount; ++id) {
            if (gsRoiMeasurements[id].nColumnNumber == k) {
                gsRoiMeasurements[id].nColumnNumber -= nShift;
                strOrder += gsRoiMeasurements[id].strColumnName.simplified() + QLatin1Char(',');
            }
        }
    };
    if (isStandardType(m_pMeasurementsTypesCB->currentText())) {
        // The leading columns are counted before and after setDefaultColumns, as that call can
        // switch ids 2 to 6.
        const int nBefore = getNoOfDefaultSelections();
        setDefaultColumns();
        const int nAfter = getNoOfDefaultSelections();
        const int nShift = std::abs(nBefore - nAfter);
        for (int k = nBefore; k <= n - 2; ++k)
            appendAtPosition(k, nShift);
        // The last position is taken separately. With eight columns and three defaults the loop
        // covers 3 to 6 and this call 7; when no column follows the defaults it looks at nBefore
        // alone.
        appendAtPosition(std::max(nBefore, n - 1), nShift);
    } else {
        // Here the position alone decides, starting at 1, and entries that are not selected are
        // left out.
        for (int i = 1; i <= n; ++i) {
            for (int id = 1; id < nCount; ++id) {
                if (gsRoiMeasurements[id].nSelected && gsRoiMeasurements[id].nColumnNumber == i)
                    strOrder += gsRoiMeasurements[id].strColumnName.simplified() + QLatin1Char(',');
            }
        }
    }
    loadMeasurementColumns();
    loadMeasurementInfo(m_pROIMeasTW);
    loadGridROIDetails(true);
    loadKineticROIDetails(true);
    loadVexaMeasurementInfo();
    loadKineticMeasurementInfo();
    load3DROIMeasurements(false);
    rearrangeColumnsAccordingToConfigDlg(strOrder);
    m_pROIMeasTW->setColumnWidth(1, 60);
    m_pKineticROIMeasTW->setColumnWidth(1, 60);
}

// Invalidates the measurements of the loaded datasets, then measures and reloads. While a kinetic
// measurement runs it aborts that process and calls itself again after 30 ms, as often as needed.
// m_bRefreshing stays true across these retries and is cleared by the pass that finishes.
void CHXSROIMeasurementsDlg::onRefreshMeasurements()
{
    m_bRefreshing = true;
    if (CHXProcess::isProcessInProgress(kKineticMeasurementKind)) {
        // A kinetic measurement holds the store: stop it and try again shortly.
        CHXProcess::abortProcess();
        CHXUtilityFns::restoreCursor();
        hxtoolkit::processEvents();
        QTimer::singleShot(30, this, SLOT(onRefreshMeasurements()));
        return;
    }
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset && pDataset->hasROIData() && pDataset->roiManager())
            pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    }
    onRefreshButtonClicked();
    m_bRefreshing = false;
}

// Measuring comes before updateMeasurementInfo so that the tables show the new values; the
// sequence windows are refreshed last.
void CHXSROIMeasurementsDlg::onRefreshButtonClicked()
{
    requestMeasurements();
    measureKineticOnRefresh();
    updateMeasurementInfo();
    for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceDatasetWndMap().values()) {
        if (pWindow)
            pWindow->updateSequenceView();
    }
}
