/*
 * Loads a tree of probe names from an XML file into two models and shows it as a menu in place of
 * the combo box's own list. The first model takes extra entries for the display type and is the
 * source of the menu; the second stays as the file has it and is the source when the file is
 * written back. The constructor loads, customizes, builds the menu and collects its leaves in that
 * order, since each step uses the result of the one before. A menu choice selects or inserts a
 * combo box item, and the index change ticks the matching menu entries.
 */
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"
#include "hxformats/common/PLPlatform.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/util/PLPaths.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QToolTip>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// The strings are set first because loading compares element names with them. When loading returns
// null, no menu, leaf list or connection is made, and the box works as an ordinary combo box.
CHXTreeMenuComboBox::CHXTreeMenuComboBox(PROBETREEDISPLAYTYPE displayType) : QComboBox(nullptr)
{
    m_strCategory = QStringLiteral("Category");
    m_strProbe = QStringLiteral("PROBE");
    m_strNameAttribute = QStringLiteral("Name");
    m_strFlattened = QStringLiteral("Fluorescent Probes");
    m_strRoot = QStringLiteral("ROOT");
    m_strFilePath = getHXPath(HX_DATABASE_PATH, true, nullptr) + QStringLiteral("ProbesTree.xml");
    m_strMenuStyle = QStringLiteral(
        "QMenu {background-color: white; /* sets background of the menu */ border: 1px solid black; } "
        "QMenu::item {/* sets background of menu item. set this to something non-transparent  if you want menu "
        "color and menu item color to be different */ background-color: transparent; }QMenu::item:!selected "
        "{color: black;background-color: white } QMenu::item:selected {color: white; /* when user selects item "
        "using mouse or keyboard */ background-color: #3299FF; }");
    m_strRecentlyUsed = QStringLiteral("Recently Used");
    m_strAlphabetical = QStringLiteral("Alphabetical");
    m_lstExtraEntries = QStringList{QStringLiteral("ALFood"), QStringLiteral("ALFree"), QStringLiteral("Unknown"),
                         QStringLiteral("Qdot info"), QStringLiteral("Input Ex/Em"), QStringLiteral("DHK-2")};

    m_pTreeModel = createTreeModelFromFile(m_strFilePath);
    if (!m_pTreeModel)
        return;
    customizeTreeModel(displayType);
    m_pMenu = new QMenu;
    createTreeModelMenus(m_pMenu, m_pTreeModel, m_pRootItem->index());
    m_pLeafActions = new QList<QAction*>;
    obtainChilrentActionsOfRootMenu(m_pLeafActions, m_pMenu);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CHXTreeMenuComboBox::checkSelectedonMenu);
    // The names from the file seed the list that saveRecentUsedProbes extends; that method updates
    // the list and the file, not the menu built above.
    if (m_pSecondTreeModel && m_pSecondTreeModel->item(0))
        obtainChildrenOfBranch(m_pSecondTreeModel, m_pSecondTreeModel->item(0)->index(), m_strRecentlyUsed,
                               m_lstRecentlyUsed);
}

CHXTreeMenuComboBox::~CHXTreeMenuComboBox()
{
    delete m_pSecondTreeModel;
    // The root item belongs to the tree model and goes with it.
    delete m_pTreeModel;
    // The list holds pointers only; the actions have the combo box as parent and go with it.
    delete m_pLeafActions;
    delete m_pMenu;
}

// A parent with one child thus has two rows, while a probe has none. The row tests in
// createTreeModelMenus, obtainChildrenOfBranch and writeBranchAndChildren rely on this to tell a
// category with a single probe from a leaf.
void CHXTreeMenuComboBox::addChildAfterLastRow(QStandardItem* parent, QStandardItem* child)
{
    // Children read from the file start at row 1: row 0 stays empty.
    if (parent->rowCount() == 0)
        parent->setChild(1, 0, child);
    else
        parent->appendRow(child);
}

// The current item receives the children, and the stack is the way back out. For a category A
// holding B, A pushes the root and B pushes A; the end of B makes A current again. A parse error
// also ends the loop, and the items read up to then stay in the tree.
void CHXTreeMenuComboBox::readTreeItems(QIODevice* device, QStandardItem* root)
{
    QXmlStreamReader reader(device);
    QList<QStandardItem*> stack;
    QStandardItem* current = root;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString element = reader.name().toString();
            const QString name = reader.attributes().value(m_strNameAttribute).toString();
            if (element == m_strCategory) {
                // Pushed even for a category without a name, because its end tag pops too. Such a
                // category gets no item, and its children land in the enclosing one.
                stack.append(current);
                if (!name.trimmed().isEmpty()) {
                    auto* item = new QStandardItem(name);
                    addChildAfterLastRow(current, item);
                    current = item;
                }
            } else if (element == m_strProbe && !name.trimmed().isEmpty()) {
                addChildAfterLastRow(current, new QStandardItem(name));
                // The tree keeps a probe under each category that names it, while this list holds
                // each name once.
                if (!m_lstProbeNames.contains(name))
                    m_lstProbeNames.append(name);
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == m_strCategory) {
            // The current item never moves above the root item.
            current = stack.isEmpty() ? root : stack.takeLast();
        }
    }
}

QStandardItemModel* CHXTreeMenuComboBox::createTreeModelFromFile(const QString& path)
{
    auto* model = new QStandardItemModel;
    auto* root = new QStandardItem(m_strRoot);
    model->appendRow(root);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        postLogEntry(QStringLiteral("Imaging Probe Tree (%1) Load Failed: %2.").arg(path, file.errorString()), 3);
        delete model;
        return nullptr;
    }
    m_lstProbeNames.clear();
    readTreeItems(&file, root);
    m_nLoadedProbeCount = m_lstProbeNames.size();

    // The first pass has used up the device. The second builds items of its own for the model that
    // is written back, so the branches that customizeTreeModel adds to the first model stay out of
    // the file.
    file.seek(0);
    delete m_pSecondTreeModel;
    m_pSecondTreeModel = new QStandardItemModel;
    auto* secondRoot = new QStandardItem(m_strRoot);
    m_pSecondTreeModel->appendRow(secondRoot);
    const QStringList names = m_lstProbeNames;
    readTreeItems(&file, secondRoot);
    m_lstProbeNames = names;

    // Distinct names are counted, not entries: with the minimum of 98, a file of 120 probe entries
    // with only 97 different names is refused.
    if (m_nLoadedProbeCount < m_nMinimumProbeCount) {
        postLogEntry(QStringLiteral("Probe Tree (%1) Load Failed: Expect to load %2 items, loaded  %3 items.")
                         .arg(path)
                         .arg(m_nMinimumProbeCount)
                         .arg(m_nLoadedProbeCount),
                     3);
        delete model;
        return nullptr;
    }
    m_pRootItem = root;
    return model;
}

void CHXTreeMenuComboBox::addNewCategoryStdItemFromStringList(QStandardItem* parent, const QString& name)
{
    if (!parent)
        return;
    // Sorts the member itself, so probeNames() returns the names in this order afterwards.
    std::sort(m_lstProbeNames.begin(), m_lstProbeNames.end(), caseInsensitiveLessThan);
    auto* branch = new QStandardItem(name);
    for (const QString& probe : m_lstProbeNames)
        branch->appendRow(new QStandardItem(probe));
    parent->appendRow(branch);
}

void CHXTreeMenuComboBox::customizeTreeModel(PROBETREEDISPLAYTYPE displayType)
{
    if (!m_pRootItem)
        return;
    switch (displayType) {
    case PROBETREE_DISPLAY_QDOT:
    case PROBETREE_DISPLAY_QDOT_ALT:
        addNewCategoryStdItemFromStringList(m_pRootItem, m_strAlphabetical);
        m_pRootItem->appendRow(new QStandardItem(QStringLiteral("Qdot info")));
        m_pRootItem->appendRow(new QStandardItem(QStringLiteral("Input Ex/Em")));
        break;
    case PROBETREE_DISPLAY_UNMIXING:
    case PROBETREE_DISPLAY_TISSUE:
        // The names join the list before the branch is built from it, so they appear in the
        // alphabetical branch. saveRecentUsedProbes checks against the same list and therefore
        // accepts them too.
        for (const QString& extra :
             {QStringLiteral("DHK-2"), QStringLiteral("Unknown"), QStringLiteral("ALFood"), QStringLiteral("ALFree")}) {
            if (!m_lstProbeNames.contains(extra))
                m_lstProbeNames.append(extra);
        }
        addNewCategoryStdItemFromStringList(m_pRootItem, m_strAlphabetical);
        for (const QString& extra : {QStringLiteral("Unknown"), QStringLiteral("ALFood"), QStringLiteral("ALFree")})
            m_pRootItem->appendRow(new QStandardItem(extra));
        break;
    case PROBETREE_DISPLAY_ALPHABETICAL:
        addNewCategoryStdItemFromStringList(m_pRootItem, m_strAlphabetical);
        break;
    default:
        break;
    }
}

void CHXTreeMenuComboBox::createTreeModelMenus(QMenu* menu, const QAbstractItemModel* model,
                                               const QModelIndex& parent)
{
    if (!menu || !model)
        return;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QList<QPair<QMenu*, QModelIndex>> cellMenus;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty())
                continue;
            const bool recentlyUsed = text.contains(m_strRecentlyUsed);
            if (recentlyUsed && !m_bShowRecentlyUsed)
                continue;
            // Fewer than two rows means a leaf. A recently used category without probes gets no
            // entry, as it would otherwise look like a probe.
            if (model->rowCount(index) < 2) {
                if (!recentlyUsed) {
                    auto* action = new QAction(text, this);
                    action->setCheckable(true);
                    menu->addAction(action);
                }
                continue;
            }
            // The children of a flattened category go straight into the current menu, without a
            // sub-menu of their own.
            QMenu* branch = text.contains(m_strFlattened) ? menu : menu->addMenu(text);
            if (!m_bExternalSelection) {
                // A flattened category brings the same menu here again; the unique connection
                // keeps the slot from being connected to it twice.
                connect(branch, &QMenu::triggered, this, &CHXTreeMenuComboBox::changeCombboxSelection,
                        Qt::UniqueConnection);
                branch->setStyleSheet(m_strMenuStyle);
            }
            cellMenus.append(qMakePair(branch, index));
        }
        for (const auto& cell : cellMenus)
            createTreeModelMenus(cell.first, model, cell.second);
    }
}

void CHXTreeMenuComboBox::obtainChilrentActionsOfRootMenu(QList<QAction*>* actions, QMenu* menu)
{
    if (!actions || !menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            obtainChilrentActionsOfRootMenu(actions, action->menu());
        else
            actions->append(action);
    }
}

// Searches depth first for an item whose text equals the name exactly and that has children, and
// takes those from row 1 on, past the empty row 0. Each nested call clears the result, which loses
// nothing because a match ends the search at once.
bool CHXTreeMenuComboBox::obtainChildrenOfBranch(const QAbstractItemModel* model, const QModelIndex& index,
                                                 const QString& name, QStringList& names)
{
    names.clear();
    if (!model)
        return false;
    for (int row = 0; row < model->rowCount(index); ++row) {
        for (int column = 0; column < model->columnCount(index); ++column) {
            const QModelIndex child = model->index(row, column, index);
            if (child.data(Qt::DisplayRole).toString() == name && model->rowCount(child) > 1) {
                for (int r = 1; r < model->rowCount(child); ++r) {
                    const QString text = model->index(r, 0, child).data(Qt::DisplayRole).toString();
                    if (!text.isEmpty())
                        names.append(text);
                }
                return true;
            }
            if (obtainChildrenOfBranch(model, child, name, names))
                return true;
        }
    }
    return false;
}

void CHXTreeMenuComboBox::changeCombboxSelection(QAction* action)
{
    if (!action)
        return;
    if (!m_bExternalSelection && m_pLeafActions) {
        for (QAction* leaf : *m_pLeafActions)
            leaf->setChecked(false);
    }
    // The loop above may have cleared this tick. Choosing the current probe again leaves the index
    // unchanged, so no signal would bring the tick back.
    action->setChecked(true);
    const int index = findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        setCurrentIndex(index);
    } else {
        // A name new to the box goes to the top: choosing A and then B in an empty box gives B, A.
        // Choosing A again finds it at index 1 and adds nothing.
        insertItem(0, action->text());
        setCurrentIndex(0);
    }
}

void CHXTreeMenuComboBox::checkSelectedonMenu()
{
    if (!m_pLeafActions)
        return;
    if (!m_bExternalSelection) {
        for (QAction* leaf : *m_pLeafActions)
            leaf->setChecked(false);
    }
    const QString current = currentText();
    // The loop runs to the end because a probe can stand in several sub-menus, and each of its
    // entries gets the tick.
    for (QAction* leaf : *m_pLeafActions) {
        if (leaf->text() == current)
            leaf->setChecked(true);
    }
}

void CHXTreeMenuComboBox::writeBranchChildrenToXMLFile(QXmlStreamWriter& writer, QStandardItem* item)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        QStandardItem* child = item->child(row);
        if (!child || child->text().trimmed().isEmpty())
            continue;
        writeBranchAndChildren(writer, child);
    }
}

void CHXTreeMenuComboBox::writeBranchAndChildren(QXmlStreamWriter& writer, QStandardItem* item)
{
    const QString text = item->text();
    const bool recentlyUsed = text.contains(m_strRecentlyUsed);
    // A recently used category is written as a category even when it has no rows, so that it can
    // take the list below.
    if (item->rowCount() <= 1 && !recentlyUsed) {
        writer.writeEmptyElement(m_strProbe);
        writer.writeAttribute(m_strNameAttribute, text.trimmed());
        return;
    }
    writer.writeStartElement(m_strCategory);
    writer.writeAttribute(m_strNameAttribute, text);
    if (recentlyUsed) {
        // The names come from the current list, because the model still holds those from the load.
        for (const QString& probe : m_lstRecentlyUsed) {
            writer.writeEmptyElement(m_strProbe);
            writer.writeAttribute(m_strNameAttribute, probe);
        }
    } else {
        writeBranchChildrenToXMLFile(writer, item);
    }
    writer.writeEndElement();
}

bool CHXTreeMenuComboBox::saveRecentUsedProbes(QStringList probes)
{
    if (probes.isEmpty())
        return false;
    // Prepending puts the last name given in front. With A, B in the list and C, A given, the list
    // becomes A, C, A, B; removeDuplicates keeps the first of equal names and leaves A, C, B.
    for (const QString& probe : probes) {
        if (!probe.isEmpty() && m_lstProbeNames.contains(probe))
            m_lstRecentlyUsed.prepend(probe);
    }
    m_lstRecentlyUsed.removeDuplicates();
    while (m_lstRecentlyUsed.size() > m_nRecentlyUsedLimit)
        m_lstRecentlyUsed.removeLast();

    // The file keeps its permissions; it is replaced only once the new content is complete.
    QSaveFile file(m_strFilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        postLogEntry(QStringLiteral("Unable to add probes in use to recently used list. %1 : %2.")
                         .arg(m_strFilePath, file.errorString()),
                     3);
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    // One document element around the tree, so that a file of several top-level categories
    // stays well-formed; the reader ignores elements other than categories and probes.
    writer.writeStartElement(QStringLiteral("ProbesTree"));
    if (m_pSecondTreeModel && m_pSecondTreeModel->item(0))
        writeBranchChildrenToXMLFile(writer, m_pSecondTreeModel->item(0));
    writer.writeEndElement();
    writer.writeEndDocument();
    // On a writer error the commit is not reached, and a QSaveFile that is not committed leaves
    // the old file in place. The list in memory keeps the new names either way.
    if (writer.hasError() || !hxformats::commitSaveFile(file)) {
        postLogEntry(QStringLiteral("Unable to add probes in use to recently used list. %1 : %2.")
                         .arg(m_strFilePath, file.errorString()),
                     3);
        return false;
    }
    return true;
}

void CHXTreeMenuComboBox::showPopup()
{
    if (!m_pMenu) {
        QComboBox::showPopup();
        return;
    }
    m_pMenu->move(QCursor::pos());
    m_pMenu->show();
    QComboBox::hidePopup();
}

void CHXTreeMenuComboBox::mouseMoveEvent(QMouseEvent* event)
{
    QToolTip::showText(event->globalPos(), currentText(), this);
    QComboBox::mouseMoveEvent(event);
}
