#include "hxtoolkit/widgets/CHXSItemDelegate.h"

#include "hxtoolkit/camera/CHXSTableItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QStandardItemModel>

CHXSItemDelegate::CHXSItemDelegate(QObject* parent) : QItemDelegate(parent) {}

CHXSItemDelegate::~CHXSItemDelegate() = default;

QWidget* CHXSItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    if (model && !index.parent().isValid()) {
        if (QStandardItem* item = model->item(index.row(), index.column())) {
            switch (item->type()) {
            case CComboItem::Type:
                return static_cast<CComboItem*>(item)->createEditor();
            case CCheckItem::Type:
                return static_cast<CCheckItem*>(item)->createEditor();
            case CSpinItem::Type:
                return static_cast<CSpinItem*>(item)->createEditor();
            default:
                break;
            }
        }
    }
    return QItemDelegate::createEditor(parent, option, index);
}

void CHXSItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* check = qobject_cast<QCheckBox*>(editor))
        check->setChecked(index.data(Qt::EditRole).toString().toLower() == QLatin1String("yes"));
}

void CHXSItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    if (!model)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        spin->interpretText();
        model->setData(index, spin->text(), Qt::EditRole);
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        const bool on = check->checkState() != Qt::Unchecked;
        model->setData(index, on ? QStringLiteral("Yes") : QStringLiteral("No"), Qt::EditRole);
    }
}
