#pragma once
/// \brief The sequence window's "Edit Sequence" dialog (`CHXSSequenceEditDlg`): which clicks a
/// loaded sequence holds and in which order.
///
/// Three lists of click numbers: the sequence's clicks, the clicks found in the dataset browser
/// and the clicks retired from the sequence. Every button acts at once on the sequence and its
/// window; there is no Cancel. A sequence that was just acquired or has no folder yet is unsaved:
/// browsed clicks are added to it and clicks removed for good. Any other sequence is saved:
/// browsed clicks are copied into its folder, clicks are retired (their folders stay) and retired
/// clicks reactivated. The workspace creates the dialog per request, gives it the sequence, fills
/// its lists and runs it modally.

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>

class CHXSSequenceDataset;
class CHXSSequenceWindow;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class CHXSSequenceEditDlg;
}

namespace hxapp {

/// The sequence list after an edit: the clicks of \a lstInitial (as loaded or last saved) that are
/// still in \a lstCurrent, in that order, then the remaining current clicks sorted by character
/// codes.
QStringList sequenceEditOrder(const QStringList& lstInitial, const QStringList& lstCurrent);

/// The browsed clicks to list (keys in ascending order). A saved sequence lists every key; an
/// unsaved one leaves out keys equal, ignoring case, to a sequence click, comparing only until as
/// many keys were left out as the sequence has clicks.
QStringList sequenceEditBrowsedClicks(const QStringList& lstKeys, const QStringList& lstSequence, bool bUnsaved);

/// Move Up and Move Down for a sequence list of \a nRows rows with the rows \a lstSelected
/// selected: only with two rows or more and exactly one selected, up unless it is first, down
/// unless it is last.
std::pair<bool, bool> sequenceEditMoveStates(int nRows, const QList<int>& lstSelected);

/// True when \a strClickNumber can name a folder inside \a strFolder: one path component, no
/// "." or "..", and the folder it names stays inside \a strFolder.
bool isSequenceClickFolderName(const QString& strFolder, const QString& strClickNumber);

} // namespace hxapp

class CHXSSequenceEditDlg : public QDialog {
    Q_OBJECT

public:
    CHXSSequenceEditDlg(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSSequenceEditDlg() override;

    Ui::CHXSSequenceEditDlg* form() const { return m_pUi.get(); }

    virtual void initializeLists();
    virtual void setSequenceDataset(CHXSSequenceDataset* pSequence) { m_pSequenceDataset = pSequence; }
    virtual void enableReactivateButton();
    virtual void enableCopyButton();
    virtual void updateSeqClicksListBox();
    virtual void updateRetiredClicksListBox();
    virtual void updateBrowseClicksListBox();

public slots:
    virtual void OnCopyButtonClicked();
    virtual void OnRetireButtonClicked();
    virtual void OnReactivateButtonClicked();
    virtual void OnOKButtonClicked();
    virtual void onSeqClicksListBoxSelectionChanged();
    virtual void onBrowserClicksListBoxSelectionChanged();
    virtual void onRetiredClicksListBoxSelectionChanged();
    virtual void onSeqClicksListBoxClicked(QListWidgetItem* pItem);
    virtual void onBrowserClicksListBoxClicked(QListWidgetItem* pItem);
    virtual void onRetiredClicksListBoxClicked(QListWidgetItem* pItem);
    void updateMoveButtonStates();
    void onMoveUpButtonClicked();
    void onMoveDownButtonClicked();
    virtual void languageChange();

public:
    virtual void init();
    virtual void enableRetireButton();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool isUnsaved() const;
    CHXSSequenceWindow* sequenceWindow() const;
    QMap<QString, QString> browsedClicks() const;
    void fillBrowserList(const QStringList& lstSequence);
    void activateSequenceTab();
    void refillLists();
    /// Writes the dataset's click record, and its analysed record when it has one, into \a
    /// strFolder; false when a write failed.
    static bool saveRecords(class CHXSDataset* pDataset, const QString& strFolder);
    /// Clears the selection of \a pList without running its handlers.
    static void clearSelectionOf(QListWidget* pList);
    void moveSelected(bool bUp);
    void finish();

    std::unique_ptr<Ui::CHXSSequenceEditDlg> m_pUi;
    CHXSSequenceDataset* m_pSequenceDataset = nullptr;
    // Set while an operation processes pending events: a second operation then does nothing.
    bool m_bBusy = false;
};
