#pragma once
/// \brief "Configure Browser": chooses the browse list's columns and their order, and keeps the
/// user's named column lists.
///
/// The dialog works on two lists of column labels, the available (not shown) and the selected
/// (shown, in display order). It never touches the browse list itself: every change goes out as
/// a signal, and the browse dialog that owns it applies the change, stores saved lists and fills
/// this dialog again. The signals must reach their receiver directly: right after
/// `signalSaveConfigDlg` returns, the dialog reads the stored lists again.
///
/// The selector always starts with "Customized (Unsaved)" and "Default", followed by the user's
/// stored lists; its current entry is the dialog's mode. Names are compared ignoring case.

#include "ui_HXSBrowseConfigurationDlg.h"

#include <QDialog>
#include <QStringList>

class QCloseEvent;
class QListWidget;
class QListWidgetItem;

class CHXSBrowseConfigurationDlg : public QDialog, public Ui::CHXSBrowseConfigurationDlg {
    Q_OBJECT
public:
    explicit CHXSBrowseConfigurationDlg(QWidget* parent = nullptr, const char* pszName = nullptr, bool bModal = false,
                                        Qt::WindowFlags fl = Qt::WindowFlags());
    ~CHXSBrowseConfigurationDlg() override;

    void init();
    /// Fills the selector with the fixed entries and the stored lists and selects \a strName.
    void setConfigDlg(QString strName);
    /// Shows \a lstShown as the selected list; offers Update when it differs from \a lstSaved,
    /// the stored columns of the list named in the selector.
    void populateSelectedListBox(QStringList lstShown, QStringList lstSaved);
    /// Shows the columns of \a lstAll that are not in \a lstShown, sorted.
    void populateAvailableListBox(QStringList lstAll, QStringList lstShown);
    /// Holds the browse dialog's default available and selected columns.
    void setDefaultList(QStringList lstAvailable, QStringList lstSelected);
    /// Whether \a strName may not be used for a new list; warns the user when it says why.
    bool performUserNameChecks(QString strName);

    /// Whether the next sort of the available list is ascending.
    bool isNextSortAscending() const { return m_bSortAscending; }

signals:
    void signalRepositionColumn(QString strFirstColumn, QString strSecondColumn);
    void signalRearrangeColumnsAccordingToUserList(QString strListText, bool bRefresh);
    void signalSaveConfigDlg(QStringList lstLabels, QString strName);
    void signalRemoveColumn(QString strLabel);
    void signalAddColumn(QString strLabel);
    void signalSaveAvailableList(QStringList lstAvailable);
    void userListSelectionChanged(QString strName);
    void removedUserList(QString strName);
    void defaultListChanged();

public slots:
    virtual void onUserListTypeChange(QString strEntry);
    virtual void onUserListTextEditChange();
    virtual void onUserDefinedListSave();
    virtual void onDeleteButtonClicked();
    virtual void onAddButtonClicked();
    virtual void onRemoveButtonClicked();
    virtual void onMoveUPButtonClicked();
    virtual void onMoveDownButtonClicked();
    virtual void onDoubleClickAddSlot(QListWidgetItem* pItem);
    virtual void onDoubleClickRemoveSlot(QListWidgetItem* pItem);
    virtual void onAvailableListBoxSelectionChanged();
    virtual void onSelectedListSelectionChange();
    virtual void onSortListButton();
    virtual void onSaveDefaultlist(QString strList);
    virtual void onCloseButtonClicked();
    /// The texts of the selected list in order.
    QStringList getSelectedList();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

protected slots:
    virtual void languageChange();

private:
    enum class Mode { Customized, Default, Stored };
    Mode mode() const;
    /// Selects the first selector entry matching \a strName ignoring case (none when no match),
    /// without firing the selector's signals.
    void selectEntry(const QString& strName);
    void setSaveLabel(const char* pszLabel);
    bool saveLabelIs(const char* pszLabel) const;
    /// The first step of every edit of the two lists.
    void startEdit();
    /// Moves the selected entries of \a pFrom to the end of \a pTo (Add and Remove).
    void moveSelected(QListWidget* pFrom, QListWidget* pTo, bool bAdding);
    /// Moves every entry of \a pFrom reading the text of \a pItem to \a pTo (the double-clicks).
    void moveByText(QListWidgetItem* pItem, QListWidget* pFrom, QListWidget* pTo, bool bAdding);
    /// Moves the selected entries of the selected list one row up or down.
    void moveSelectedRows(bool bUp);
    void warn(const QString& strText, const QString& strButton);
    static QStringList texts(QListWidget* pList, bool bTrimmed);

    bool m_bSortAscending = true;
    QStringList m_lstDefaultAvailable;
    QStringList m_lstDefaultSelected;
    QString m_strDefaultList;
};
