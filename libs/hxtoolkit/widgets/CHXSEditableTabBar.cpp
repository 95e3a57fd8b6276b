#include "hxtoolkit/widgets/CHXSEditableTabBar.h"

#include <QApplication>
#include <QMouseEvent>

CHXSEditableTabBar::CHXSEditableTabBar(QWidget* parent) : QTabBar(parent)
{
    m_pEditor = new QLineEdit(this);
    m_pEditor->setAlignment(Qt::AlignCenter);
    m_pEditor->hide();
    connect(m_pEditor, &QLineEdit::editingFinished, this, &CHXSEditableTabBar::stopTabTitleEdit);
    connect(qApp, &QApplication::focusChanged, this, &CHXSEditableTabBar::onFocusChanged);
}

CHXSEditableTabBar::~CHXSEditableTabBar() = default;

void CHXSEditableTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = tabAt(event->pos());
    if (m_bEditingEnabled && index >= 0 && isTabEnabled(index) && m_pEditor) {
        m_pEditor->setGeometry(tabRect(index));
        startTabTitleEdit();
        // After showing: a hidden widget cannot take the focus.
        m_pEditor->setFocus();
    }
    QTabBar::mouseDoubleClickEvent(event);
}

void CHXSEditableTabBar::focusOutEvent(QFocusEvent* event)
{
    // The focus moving from the tab bar into its own editor starts an edit; it does not end one.
    if (!m_pEditor || QApplication::focusWidget() != m_pEditor.data())
        stopTabTitleEdit();
    QTabBar::focusOutEvent(event);
}

void CHXSEditableTabBar::startTabTitleEdit()
{
    if (!m_bEditingEnabled || !m_pEditor)
        return;
    m_pEditor->setText(tabText(currentIndex()));
    m_pEditor->selectAll();
    m_pEditor->show();
}

void CHXSEditableTabBar::stopTabTitleEdit()
{
    // Only an edit in progress may change a title: a stale text left in the hidden editor must
    // not rename whatever tab is current when the focus moves later.
    if (!m_pEditor || m_pEditor->isHidden())
        return;
    const QString text = m_pEditor->text();
    m_pEditor->hide();
    if (m_bEditingEnabled && !text.isEmpty()) {
        const int index = currentIndex();
        setTabText(index, text);
        emit textChanged(index, text);
    }
}

void CHXSEditableTabBar::onFocusChanged(QWidget* oldFocus, QWidget* /*newFocus*/)
{
    if (oldFocus && oldFocus == m_pEditor.data())
        stopTabTitleEdit();
}
