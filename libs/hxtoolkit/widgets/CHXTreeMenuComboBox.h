#pragma once
/// \brief Combo box whose pop-up is a menu tree of imaging probes read from "ProbesTree.xml".
///
/// Categories of the probe file become sub-menus and probes checkable entries; an
/// "Alphabetical" sub-menu lists every probe name and a few fixed entries are added according to
/// the display type. A chosen probe becomes (or selects) an item of the combo box. A list of
/// recently used probes is read from the file's "Recently Used" category and can be written
/// back. When the file cannot be read or holds fewer than 98 probes, the box has no tree
/// (getTreeModel() is null) and callers keep their own widget.

#include "hxtoolkit_export.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

class QAbstractItemModel;
class QAction;
class QIODevice;
class QMenu;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QXmlStreamWriter;

/// Which fixed entries the tree gets: 1, 2 "Alphabetical", "Qdot info" and "Input Ex/Em";
/// 3, 4 four extra names, "Alphabetical", "Unknown", "ALFood" and "ALFree"; 5 "Alphabetical".
typedef enum tag_eProbeTreeDisplayType {
    PROBETREE_DISPLAY_NONE = 0,
    PROBETREE_DISPLAY_QDOT = 1,
    PROBETREE_DISPLAY_QDOT_ALT = 2,
    PROBETREE_DISPLAY_UNMIXING = 3,
    PROBETREE_DISPLAY_TISSUE = 4,
    PROBETREE_DISPLAY_ALPHABETICAL = 5
} PROBETREEDISPLAYTYPE;

class HXTOOLKIT_EXPORT CHXTreeMenuComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CHXTreeMenuComboBox(PROBETREEDISPLAYTYPE displayType);
    ~CHXTreeMenuComboBox() override;

    QStandardItemModel* createTreeModelFromFile(const QString& path);
    void customizeTreeModel(PROBETREEDISPLAYTYPE displayType);
    void addNewCategoryStdItemFromStringList(QStandardItem* parent, const QString& name);
    void createTreeModelMenus(QMenu* menu, const QAbstractItemModel* model, const QModelIndex& parent);
    void obtainChilrentActionsOfRootMenu(QList<QAction*>* actions, QMenu* menu);
    bool obtainChildrenOfBranch(const QAbstractItemModel* model, const QModelIndex& index, const QString& name,
                                QStringList& names);
    bool saveRecentUsedProbes(QStringList probes);

    void showPopup() override;

    QStandardItemModel* getTreeModel() const { return m_pTreeModel; }
    QMenu* getMenu() const { return m_pMenu; }
    QList<QAction*> leafActions() const { return m_pLeafActions ? *m_pLeafActions : QList<QAction*>(); }
    QStringList probeNames() const { return m_lstProbeNames; }
    QStringList recentlyUsedProbes() const { return m_lstRecentlyUsed; }
    QString probeFilePath() const { return m_strFilePath; }

public slots:
    void changeCombboxSelection(QAction* action);
    void checkSelectedonMenu();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void readTreeItems(QIODevice* device, QStandardItem* root);
    void writeBranchAndChildren(QXmlStreamWriter& writer, QStandardItem* item);
    void writeBranchChildrenToXMLFile(QXmlStreamWriter& writer, QStandardItem* item);
    void addChildAfterLastRow(QStandardItem* parent, QStandardItem* child);

    QMenu* m_pMenu = nullptr;
    QStandardItemModel* m_pTreeModel = nullptr;
    QStandardItemModel* m_pSecondTreeModel = nullptr;
    QStandardItem* m_pRootItem = nullptr;
    QList<QAction*>* m_pLeafActions = nullptr;
    QStringList m_lstProbeNames;
    QStringList m_lstRecentlyUsed;
    QString m_strCategory;
    QString m_strProbe;
    QString m_strNameAttribute;
    QString m_strFlattened;
    QString m_strRoot;
    QString m_strFilePath;
    QString m_strMenuStyle;
    QString m_strRecentlyUsed;
    QString m_strAlphabetical;
    QStringList m_lstExtraEntries;
    int m_nMinimumProbeCount = 98;
    bool m_bExternalSelection = false;
    bool m_bShowRecentlyUsed = true;
    int m_nRecentlyUsedLimit = 10;
    int m_nLoadedProbeCount = 0;
};
