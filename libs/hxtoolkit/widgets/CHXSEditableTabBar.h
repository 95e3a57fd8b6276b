#pragma once
/// \brief A tab bar whose tab titles can be edited in place by double-clicking them.
///
/// A line edit, a child of the tab bar, is laid over the tab being edited; finishing the edit,
/// moving the focus away or the tab bar losing the focus stores a non-empty text as the title and
/// emits textChanged. An empty text leaves the title as it was.

#include "hxtoolkit_export.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

class HXTOOLKIT_EXPORT CHXSEditableTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CHXSEditableTabBar(QWidget* parent = nullptr);
    ~CHXSEditableTabBar() override;

signals:
    void textChanged(int index, const QString& text);

public slots:
    void startTabTitleEdit();
    void stopTabTitleEdit();
    void onFocusChanged(QWidget* oldFocus, QWidget* newFocus);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QLineEdit> m_pEditor;
    bool m_bEditingEnabled = true;
};
