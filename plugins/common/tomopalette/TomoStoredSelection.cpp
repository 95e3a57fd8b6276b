/*
 * Matches the names stored with a result against the entries of two combo boxes by
 * case-insensitive containment, then selects the match and writes it into the label. The tissue
 * goes through the alias table, the listed items and the library list in turn, and may cause the
 * list to be rebuilt; the source is matched against the listed items alone. Both functions keep no
 * state and report through their return value whether a selection was made.
 */
#include "TomoStoredSelection.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

bool selectStoredTissue(const CHXSOptPropsSelectionWrapper* pHandler, QComboBox* pTissues, QLabel* pLabel,
                        const QStringList& lstLibrary, const QString& strStored)
{
    if (strStored.isEmpty() || !pTissues)
        return false;
    QString strName = strStored;
    if (pHandler) {
        const QHash<QString, QString>& oTable = pHandler->tissueNameTable();
        for (auto it = oTable.cbegin(); it != oTable.cend(); ++it) {
            // Keys are display names and values are library names. The stored name may be longer
            // than the library name or shorter than the display name; if neither fits, it goes on
            // unchanged.
            if (strStored.contains(it.value(), Qt::CaseInsensitive) || it.key().contains(strStored, Qt::CaseInsensitive)) {
                strName = it.key();
                break;
            }
        }
    }
    // Blocked until return, so neither the selection nor a rebuilt list sets off the slots
    // connected to the box; the label is therefore set by hand.
    const QSignalBlocker oBlock(pTissues);
    const auto show = [pLabel](const QString& strShown) {
        if (pLabel)
            pLabel->setText(QStringLiteral("Tissue: <i>%1</i>").arg(strShown));
    };
    for (int i = 0; i < pTissues->count(); ++i) {
        if (strName.contains(pTissues->itemText(i), Qt::CaseInsensitive)) {
            pTissues->setCurrentIndex(i);
            show(pTissues->currentText());
            return true;
        }
    }
    for (const QString& strLibrary : lstLibrary) {
        if (strLibrary.isEmpty() || !strName.contains(strLibrary, Qt::CaseInsensitive))
            continue;
        // Starting from an empty list drops a library entry added by an earlier call, so such
        // entries do not pile up.
        pTissues->clear();
        if (pHandler)
            pTissues->addItems(pHandler->tissueNameTable().keys());
        pTissues->addItem(strLibrary);
        pTissues->setCurrentIndex(pTissues->count() - 1);
        show(strLibrary);
        return true;
    }
    return false;
}

bool selectStoredSource(QComboBox* pSources, QLabel* pLabel, const QString& strStored)
{
    if (strStored.isEmpty() || !pSources)
        return false;
    int nBest = -1;
    for (int i = 0; i < pSources->count(); ++i) {
        const QString strItem = pSources->itemText(i);
        // "Firefly" (7 characters) gives way to a later "Firefly 25C" (11); of two matches of
        // equal length the earlier stays.
        if (!strItem.isEmpty() && strStored.contains(strItem, Qt::CaseInsensitive)
            && (nBest < 0 || strItem.size() > pSources->itemText(nBest).size()))
            nBest = i;
    }
    if (nBest < 0)
        return false;
    const QSignalBlocker oBlock(pSources);
    pSources->setCurrentIndex(nBest);
    if (pLabel)
        pLabel->setText(QStringLiteral("Source: <i>%1</i>").arg(pSources->currentText()));
    return true;
}
