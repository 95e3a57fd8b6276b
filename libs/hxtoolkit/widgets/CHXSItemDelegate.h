#pragma once
/// \brief Item delegate that lets table cells bring their own editors.
///
/// A cell whose item is a combo, check or spin item (types 1001, 1002, 1003) gets the editor
/// that the item creates; every other cell gets the default editor. Check boxes read and store
/// "Yes" / "No", combo boxes their current text and double spin boxes their whole text.

#include "hxtoolkit_export.h"

#include <QItemDelegate>

class HXTOOLKIT_EXPORT CHXSItemDelegate : public QItemDelegate {
public:
    explicit CHXSItemDelegate(QObject* parent = nullptr);
    ~CHXSItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
