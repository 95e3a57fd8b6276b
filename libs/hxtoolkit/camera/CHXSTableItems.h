#pragma once
/// \brief Table-cell items that create their own editors: combo box, check box, double spin box.
///
/// A set-up screen fills a QStandardItemModel with these items; CHXSItemDelegate tells them apart
/// by type() (the user item type plus 1, 2 or 3) and asks the item for its editor. Each item
/// keeps the widget that parents its editors and a template widget whose entries or limits the
/// editor copies; it owns neither. Each call creates a new editor, which the calling view owns.

#include "hxtoolkit_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QStandardItem>

class HXTOOLKIT_EXPORT CComboItem : public QStandardItem {
public:
    enum { Type = QStandardItem::UserType + 1 };

    CComboItem(QWidget* parent, QComboBox* templateCombo);
    ~CComboItem() override;

    int type() const override { return Type; }
    /// A new combo box under the item's widget holding the template's entries (without
    /// "Inspect"), the entry equal to the item's text (ignoring case; the last such) current.
    QComboBox* createEditor() const;

private:
    mutable QPointer<QComboBox> m_pEditor;
    QPointer<QComboBox> m_pTemplate;
    QPointer<QWidget> m_pParent;
};

class HXTOOLKIT_EXPORT CCheckItem : public QStandardItem {
public:
    enum { Type = QStandardItem::UserType + 2 };

    CCheckItem(QWidget* parent, QCheckBox* templateCheck);
    ~CCheckItem() override;

    int type() const override { return Type; }
    /// A new check box "Yes / No" under the item's widget, checked when the item's text is
    /// "Yes" in any letter case.
    QCheckBox* createEditor() const;

private:
    mutable QPointer<QCheckBox> m_pEditor;
    QPointer<QCheckBox> m_pTemplate;
    QPointer<QWidget> m_pParent;
};

class HXTOOLKIT_EXPORT CSpinItem : public QStandardItem {
public:
    enum { Type = QStandardItem::UserType + 3 };

    /// The "Auto" value that means "no Auto entry".
    static constexpr float kNoAutoValue = -7.9e-5f;

    CSpinItem(QWidget* parent, QDoubleSpinBox* templateSpin, float autoValue, int decimals);
    ~CSpinItem() override;

    int type() const override { return Type; }
    /// A new double spin box under the item's widget set up from the template's prefix, suffix,
    /// maximum and step, the item's decimals and "Auto" value, showing the item's number.
    QDoubleSpinBox* createEditor() const;

private:
    float m_fAutoValue;
    int m_iDecimals;
    mutable QPointer<QDoubleSpinBox> m_pEditor;
    QPointer<QDoubleSpinBox> m_pTemplate;
    QPointer<QWidget> m_pParent;
};
