#pragma once
/// \brief A table whose sorting is switched on only while it is shown (`CHXSSortingTable`).
///
/// Rows inserted while the table is hidden keep their insertion order; the owner's sorting request
/// is applied when the table is shown and withdrawn when it is hidden. The first show with sorting
/// requested sorts the rows once by column 1, ascending. The activity window's message table is
/// one, and so are tables of the dataset browser and of several plug-ins.

#include "hxtoolkit_export.h"

#include <QTableWidget>

class HXTOOLKIT_EXPORT CHXSSortingTable : public QTableWidget {
    Q_OBJECT

public:
    explicit CHXSSortingTable(QWidget* pParent = nullptr);
    ~CHXSSortingTable() override;

    /// Records the sorting request; it reaches the table only while the table is shown.
    void setSortingEnabled(bool bEnable);
    bool isSortingRequested() const { return m_bSortingRequested; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    bool m_bSortingRequested = false;
    bool m_bSortingAllowed = false;
    bool m_bFirstShow = true;
};
