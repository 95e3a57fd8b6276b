#pragma once
/// \brief What the two column configuration dialogs share: choosing a list, filling the selected
/// and available lists from a column catalogue, editing, sorting, the name rules, and saving,
/// updating and deleting the user's lists in a list file.
///
/// The 2D dialog ("Configure Measurements") and the 3D dialog ("Configure 3D ROI Measurements")
/// differ in their form, their catalogue, their predefined list names, the catalogue positions
/// each operation starts from (a table of data per dialog) and the signals that announce an edit;
/// a dialog derives from this class and its form, binds the form's widgets and answers the
/// catalogue questions. The dialog changes the catalogue's selected flags directly: they are the
/// tables' current selection. Lists are written through the list-file functions, so a new list
/// takes the smallest free "User List n", a deletion renumbers through a fresh record and a
/// failed write changes nothing and announces nothing.
///
/// GUI thread only.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CHXSColumnConfigDialogBase : public QDialog {
    Q_OBJECT

public:
    ~CHXSColumnConfigDialogBase() override;

    static const QString kCustomized;

    void reject() override;

    virtual void refreshDisplay();
    virtual void updateUserList(QString strName);
    /// The texts of the selected list from the top, each followed by ",".
    virtual QString getSelectedColList();
    virtual void populateAvailableListBox();
    /// True when \a strName may not name a list (a warning has been shown).
    virtual bool performUserNameChecks(QString strName);
    virtual void setDefaultItem(bool bSave, bool bClose);

    QString listFilePath() const { return m_strListFilePath; }

signals:
    void aboutToClose(QCloseEvent* e, QString strCurrentMesType);
    void userListSelectionChanged(QString strCurrentMesType, QString strColumnList);
    void addNewUserList(QString strUserDefListName);
    void userListNameChanged(QString strUserDefList);
    void removeUserList(QString strMeasurementType);

public slots:
    void closeEvent(QCloseEvent* e) override;
    virtual void onAddButtonClicked();
    virtual void onRemoveButtonClicked();
    virtual void onDoubleClickAddSlot(QListWidgetItem* Item);
    virtual void onDoubleClickRemoveSlot(QListWidgetItem* Item);
    virtual void onUserDefinedListSave();
    virtual void onUserListTypeChange(QString usrList);
    virtual void onUserListTextEditChange();
    virtual void loadSelectedList(int colCount) = 0;
    virtual void onMoveUPButtonClicked();
    virtual void onMoveDownButtonClicked();
    virtual void onDeleteButtonClicked();
    virtual void onRepositionColumn(bool upDownFlag);
    virtual void onSelectedListSelectionChange();
    virtual void onAvailableListBoxSelectionChanged();
    virtual void onSortListButton();
    virtual void onClickCustomizeButton();

protected:
    /// The form widgets the shared operations work on.
    struct SForm {
        QComboBox* pLists = nullptr;
        QLineEdit* pName = nullptr;
        QPushButton* pSave = nullptr;
        QPushButton* pDelete = nullptr;
        QPushButton* pClose = nullptr;
        QPushButton* pCustomize = nullptr;
        QPushButton* pAdd = nullptr;
        QPushButton* pRemove = nullptr;
        QPushButton* pMoveUp = nullptr;
        QPushButton* pMoveDown = nullptr;
        QListWidget* pSelected = nullptr;
        QListWidget* pAvailable = nullptr;
    };
    /// The catalogue positions the operations start from.
    struct SRanges {
        int nClearedForPredefined; ///< choosing a predefined list clears the flags from here on
        int nCustomizedFirst;      ///< choosing the unsaved list builds both lists from here on
        int nPredefinedFirst;      ///< searched and offered from here on while a predefined list is current
    };
    enum class EKind { Customized, Predefined, UserList };

    CHXSColumnConfigDialogBase(QWidget* pParent, Qt::WindowFlags flags);
    /// The buttons both forms name alike; the lists, the list choice and the name field are added
    /// by the dialog.
    template <class Form>
    static SForm formButtons(const Form& form)
    {
        SForm oForm;
        oForm.pSave = form.m_pSaveButton;
        oForm.pDelete = form.m_pDeleteButton;
        oForm.pClose = form.m_pCloseButton;
        oForm.pCustomize = form.m_pCustomizePB;
        oForm.pAdd = form.m_pAddButton;
        oForm.pRemove = form.m_pRemoveButton;
        oForm.pMoveUp = form.m_pMoveUpButton;
        oForm.pMoveDown = form.m_pMoveDownButton;
        return oForm;
    }
    /// Binds the widgets of the form set up on the dialog, then sets the starting state.
    void init(const SForm& form);

    // The catalogue the dialog edits.
    /// Whether there is a catalogue to work on (the 3D dialog needs a data type).
    virtual bool hasCatalogue() const { return true; }
    /// One past the last catalogue position.
    virtual int columnBound() const = 0;
    virtual bool isColumnSelected(int id) const = 0;
    virtual void setColumnSelected(int id, bool bSelected) = 0;
    /// The column's name with its white space simplified.
    virtual QString columnName(int id) const = 0;
    virtual SRanges ranges() const = 0;
    /// The predefined list names of the catalogue edited.
    virtual QStringList predefinedNames() const = 0;
    /// The names no user list may take, which the selection handlers and the set-up also count as
    /// predefined.
    virtual QStringList reservedNames() const { return predefinedNames(); }
    /// A stored "User List Name" as compared with the list chosen (of kind \a eKind).
    virtual QString storedNameForLookup(const QString& strStored, EKind) const { return strStored; }
    /// Whether a list of this name would be shown under another name (such names are refused).
    virtual bool isShownAsAnother(const QString&) const { return false; }
    /// A stored "User List Name" as the list choice shows it.
    virtual QString shownListName(const QString& strStored) const { return strStored; }
    /// Announces an edit of the selected list: a move (\a bMoved) or an add or remove.
    virtual void announceColumns(bool bMoved);
    /// Whether a double-click remove rebuilds the available list.
    virtual bool rebuildsAfterDoubleClickRemove() const { return true; }

    EKind kindOf(const QString& strName) const;
    bool isReserved(const QString& strName) const;
    /// Steps of opening shared by both dialogs: the list names of \a strPath, then the mode of
    /// \a strCurrent. The caller fills the lists and then calls scrollAndSort().
    void setUpLists(const QString& strPath, const QString& strCurrent);
    void scrollAndSort();
    /// Adds every column from \a nFirst with the flag \a bSelected to \a pList, in table order.
    void addColumns(QListWidget* pList, int nFirst, bool bSelected);

    SForm m_form;
    QString m_strListFilePath;
    int m_iSelectedListRow = 0;
    int m_iAvailableListRow = 0;
    bool m_bLastSortAscending = false;

private:
    /// The first catalogue position searched for the current list.
    int firstSearchedId() const;
    /// The catalogue positions of the selected list's rows, each the first position from
    /// \a nFirst whose name equals the row's text; rows without one add nothing.
    QList<int> selectedColumnIds(int nFirst) const;
    /// Reads the stored list \a strName into the selected flags and both lists.
    void readStoredList(const QString& strName, EKind eKind);
    /// Brings the top row in line with the current list before an add or remove; false when a
    /// double click meets a predefined list (nothing may change).
    bool listTypeStep(bool bDoubleClick);
    void refreshStep(bool bRebuild = true);
    void selectQuietly(int nIndex);
    /// The read-only mode of a predefined list \a strName: its name shown, nothing to save or delete.
    void showPredefinedMode(const QString& strName);
    void warn(const QString& strText, const QString& strButton = QStringLiteral("&Ok"));
    /// Logs, as an error, that a change of the list file failed: \a strText with the list name
    /// and the file for %1 and %2, then the status text.
    void logListFailure(const QString& strText, const QString& strName, int nStatus) const;
};
