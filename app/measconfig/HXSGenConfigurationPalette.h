#pragma once
/// \brief The "Configure Measurements" dialog: choosing, ordering, naming, saving and deleting the
/// user's column lists of the 2D ROI measurement tables.
///
/// Modal; the ROI Measurements window creates it with delete-on-close, hands it the user's list
/// file and the list shown, and follows every change through the signals. The dialog changes the
/// selected flags of the 2D column catalogue directly: they are the tables' current selection.
/// Lists are written through the list-file functions, so a new list takes the smallest free
/// "User List n", a deletion renumbers through a fresh record and a failed write changes nothing
/// and announces nothing.
///
/// GUI thread only.

#include "ui_HXSGenConfigurationPalette.h"

#include <QDialog>
#include <QString>

class QListWidgetItem;

class CHXSGenConfigurationPalette : public QDialog, public Ui::CHXSGenConfigurationPalette {
    Q_OBJECT

public:
    CHXSGenConfigurationPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSGenConfigurationPalette() override;

    static const QString kCustomized;

    void reject() override;

    virtual void setRetiredLabelFunction(QString strText);
    virtual void setSelectedLabelFunction(QString strText);
    virtual void setSelectionLabelFunction(QString strText);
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
    virtual void setConfForMeasurments();
    virtual void setConfigDilg(QString UserListsfilePath, QString currentUserList, int colCount);
    void closeEvent(QCloseEvent* e) override;
    virtual void onAddButtonClicked();
    virtual void onRemoveButtonClicked();
    virtual void onDoubleClickAddSlot(QListWidgetItem* Item);
    virtual void onDoubleClickRemoveSlot(QListWidgetItem* Item);
    virtual void onUserDefinedListSave();
    virtual void onUserListTypeChange(QString usrList);
    virtual void onUserListTextEditChange();
    virtual void loadSelectedList(int colCount);
    virtual void onMoveUPButtonClicked();
    virtual void onMoveDownButtonClicked();
    virtual void onDeleteButtonClicked();
    virtual void onRepositionColumn(bool upDownFlag);
    virtual void onSelectedListSelectionChange();
    virtual void onAvailableListBoxSelectionChanged();
    virtual void onSortListButton();
    virtual void onClickCustomizeButton();

protected slots:
    virtual void languageChange();

private:
    void init();
    enum class EKind { Customized, Predefined, UserList };
    static EKind kindOf(const QString& strName);
    /// The first catalogue id searched for a list of the current kind: 7 for a predefined list, else 1.
    int firstSearchedId() const;
    /// The catalogue ids of the selected list's rows, each the first id from \a nFirst whose
    /// simplified name equals the row's text; rows without one add nothing.
    QList<int> selectedColumnIds(int nFirst) const;
    /// Reads the stored list \a strName into the selected flags and both lists.
    void readStoredList(const QString& strName);
    /// Brings the top row in line with the current list before an add or remove; false when a
    /// double click meets a predefined list (nothing may change).
    bool listTypeStep(bool bDoubleClick);
    void refreshStep();
    void warn(const QString& strText, const QString& strButton = QStringLiteral("&Ok"));

    QString m_strListFilePath;
    int m_iSelectedListRow = 0;
    int m_iAvailableListRow = 0;
    bool m_bLastSortAscending = false;
};
