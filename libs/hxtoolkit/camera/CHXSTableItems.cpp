/*
 * Builds the in-cell editors for three kinds of table item from the item's text and, for combo and
 * spin boxes, a template widget. Each call makes a new widget under the parent given at
 * construction, keeps a guarded pointer to the latest one and returns it. A combo or spin editor
 * whose template has been destroyed comes back without set-up. The text is only read here, so
 * taking the edited value back into the item is left to the caller.
 */
#include "hxtoolkit/camera/CHXSTableItems.h"

#include <QIcon>

CComboItem::CComboItem(QWidget* parent, QComboBox* templateCombo)
    : QStandardItem(), m_pTemplate(templateCombo), m_pParent(parent)
{
}

CComboItem::~CComboItem() = default;

QComboBox* CComboItem::createEditor() const
{
    auto* editor = new QComboBox(m_pParent.data());
    m_pEditor = editor;
    if (!m_pTemplate || m_pTemplate->count() == 0)
        return editor;
    for (int i = 0; i < m_pTemplate->count(); ++i) {
        const QString entry = m_pTemplate->itemText(i);
        // Skipping an entry shifts the ones after it, so indexes in the editor and the template
        // can differ; the search below therefore runs over the editor.
        if (entry.compare(QLatin1String("Inspect"), Qt::CaseInsensitive) == 0)
            continue;
        editor->addItem(QIcon(), entry);
    }
    // Text that matches no entry selects the first one.
    int current = 0;
    const QString shown = text();
    for (int i = 0; i < editor->count(); ++i) {
        if (editor->itemText(i).compare(shown, Qt::CaseInsensitive) == 0)
            current = i;
    }
    editor->setCurrentIndex(current);
    return editor;
}

CCheckItem::CCheckItem(QWidget* parent, QCheckBox* templateCheck)
    : QStandardItem(), m_pTemplate(templateCheck), m_pParent(parent)
{
}

CCheckItem::~CCheckItem() = default;

QCheckBox* CCheckItem::createEditor() const
{
    auto* editor = new QCheckBox(QStringLiteral("Yes / No"), m_pParent.data());
    editor->setChecked(text().toLower() == QLatin1String("yes"));
    m_pEditor = editor;
    return editor;
}

CSpinItem::CSpinItem(QWidget* parent, QDoubleSpinBox* templateSpin, float autoValue, int decimals)
    : QStandardItem(), m_fAutoValue(autoValue), m_iDecimals(decimals), m_pTemplate(templateSpin),
      m_pParent(parent)
{
}

CSpinItem::~CSpinItem() = default;

QDoubleSpinBox* CSpinItem::createEditor() const
{
    auto* editor = new QDoubleSpinBox(m_pParent.data());
    m_pEditor = editor;
    if (!m_pTemplate)
        return editor;
    editor->setPrefix(m_pTemplate->prefix());
    editor->setSuffix(m_pTemplate->suffix());
    // Decimals first: the spin box rounds its limits and value to them.
    editor->setDecimals(m_iDecimals >= 0 ? m_iDecimals : m_pTemplate->decimals());
    // The exact float comparison works because the marker is the same float constant on both
    // sides.
    const bool hasAuto = m_fAutoValue != kNoAutoValue;
    const double minimum = hasAuto ? static_cast<double>(m_fAutoValue) : m_pTemplate->minimum();
    if (hasAuto)
        editor->setSpecialValueText(QStringLiteral("Auto"));
    // Qt shows the special text when the value equals the minimum, which is why the "Auto" value
    // becomes the lower limit.
    editor->setRange(minimum, static_cast<double>(static_cast<float>(m_pTemplate->maximum())));
    editor->setSingleStep(static_cast<double>(static_cast<float>(m_pTemplate->singleStep())));

    QString shown = text();
    // The spin box clamps to its range: with an "Auto" value of 0, -1 becomes 0 and "Auto" is
    // shown.
    if (shown.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0) {
        editor->setValue(-1.0);
        return editor;
    }
    if (!editor->prefix().isEmpty() || !editor->suffix().isEmpty()) {
        if (!editor->suffix().isEmpty())
            shown.remove(editor->suffix(), Qt::CaseInsensitive);
        if (!editor->prefix().isEmpty())
            shown.remove(editor->prefix(), Qt::CaseInsensitive);
    }
    editor->setValue(shown.trimmed().toDouble());
    return editor;
}
