#pragma once
/// \brief What the dataset browser and the batch browser share: the background scan followed
/// through its events, the two-level list grouped by label set, the preview, the loaded marks, the
/// saved column lists and the loading commands.
///
/// The twin dialogs build their own forms and hand the widgets over with `bindForm`; everything
/// behind the widgets lives here. The browse thread reaches the dialog only through the four
/// browse events; the thumbnail loader through its queued `loaded` signal.
///
/// The application, the main menu and the folder chooser are reached through a few virtual
/// operations (`loadPath`, `createSequenceOf`, `getBrowsePath`) whose defaults forward to the
/// program, so that tests can drive the dialog without a user.

#include "hxformats/common/HXSTypes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CHXSBrowseConfigurationDlg;
class CHXSBrowseListItemModel;
class CHXSBrowseTreeItem;
class CHXSDataset;
class CHXSSequenceDataset;
class CHXSStyledItemDelegate;
class CHXSThumbnailLoader;
class CHXSThumbnailView;
class CPLBrowseInfo;
class CPLBrowseLabelSet;
class CPLBrowseManager;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QFrame;
class QItemSelection;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStandardItem;
class QTreeView;
class QVBoxLayout;

class CHXSBrowseDlgBase : public QDialog {
    Q_OBJECT
public:
    /// The folder chooser used by `getBrowsePath` (parent, caption, start folder); the standard
    /// directory dialog when unset. Tests answer it.
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    static void setFolderChooser(FolderChooser chooser);

    ~CHXSBrowseDlgBase() override;

    /// Whether this is the batch browser.
    bool isBatchBrowser() const { return m_bBatch; }
    CPLBrowseManager* browseManager() const { return m_pBrowseManager; }
    CHXSBrowseListItemModel* browseListModel() const { return m_pBrowseListModel; }
    CHXSStyledItemDelegate* itemDelegate() const { return m_pItemDelegate; }
    CHXSThumbnailLoader* thumbnailLoader() const { return m_pThumbnailLoader; }
    CHXSThumbnailView* thumbnailView() const { return m_pThumbnailView; }
    QTreeView* browseList() const { return m_pLBrowseList; }
    QLabel* statusLabel() const { return m_pStatusLabel; }
    QProgressBar* progressBar() const { return m_BrowseProgressBar; }
    QPushButton* abortButton() const { return m_pAbort; }
    /// Whether a scan is on: from its start (the thread started, or its start event taken) until
    /// its end event has been handled, the list rebuilt.
    bool isBrowsing() const;

    /// The main menu's browse command: asks for a folder, checks it may be read, shows the dialog
    /// and browses it.
    virtual void browseFolder();
    /// Runs one browse of \a strFolder; returns when the browse thread has ended and its end has
    /// been handled. Always 0.
    ESTATUS browse(QString strFolder);
    /// Keeps the loaded entries across a fresh browse; whether any was kept.
    bool retainLoadedBrowserEntries();
    int getLabelSetIndex();

    // List rows.
    void addToBrowseList(CPLBrowseInfo* pInfo, bool bAll);
    ESTATUS addBrowseData2BrowseList(CPLBrowseLabelSet* pSet, int* pnMarks, int nMarks, bool bAll);

    // Loaded marks.
    QList<QModelIndex> getIndexListForRow(QStandardItem* pItem);
    bool isBrowseListItemAlreadyLoaded(CHXSBrowseTreeItem* pItem);
    bool anyChildLoaded(CHXSBrowseTreeItem* pItem);
    void highlightLoadedDatasets();
    /// Whether the first cell of the row of \a pItem is marked as loaded.
    bool isRowMarked(QStandardItem* pItem) const;

    // Selection and preview.
    CHXSBrowseTreeItem* getFirstColumnItem(QStandardItem* pItem);
    int getSelectedFolderCount();
    void showThumbnail(QStandardItem* pItem);

    // Loading.
    int load(const QModelIndex& index);
    virtual QMap<QString, QString> getBrowsedClicks();

    // Saved column lists.
    QString getColumnNamesText(const QString& strName);
    QStringList getColumnNamesForSavedListName(const QString& strName);
    QStringList defaultSelectedList() const { return m_oDefaultSelectedList; }
    QStringList defaultAvailableList() const { return m_oDefaultAvailableList; }
    /// The labels of the columns shown, in display order, the click-number column left out.
    QStringList shownColumns() const;
    /// The model column whose header text is \a strText (exact); -1 when none.
    int getColumnIndexForText(const QString& strText) const;
    /// All column labels the browse manager's label sets give, "Click Number" left out.
    QStringList allColumns() const;
    /// The column configuration dialog; null until Configure is first pressed.
    CHXSBrowseConfigurationDlg* configDialog() const { return m_pConfigDlg; }
    /// The available list the configuration dialog sent when it was last closed.
    QStringList savedAvailableList() const { return m_oAvailableList; }

signals:
    void shootBrowse();
    void signalSaveDefaultlist(QString strList);
    void refreshListView();

public slots:
    virtual void onClickBrowse();
    virtual void stopBrowsing();
    virtual void onClickLoadButton();
    virtual void onLoadAsGroupButtonClicked();
    virtual void onRemoveButtonClicked();
    virtual void onClickCloseButton();
    virtual void onClickAccButton();
    void onAppClosing(bool bClosing);
    void accept() override;
    virtual void onDatasetAdded(CHXSDataset* pDataset);
    virtual void onDatasetRemoved(CHXSDataset* pDataset);
    virtual void onSequenceDatasetAdded(CHXSSequenceDataset* pSequence);
    virtual void onSequenceDatasetRemoved(CHXSSequenceDataset* pSequence);
    virtual void updateBrowseListBox();
    virtual void onUserSavedListComboActivate(const QString& strName);
    virtual void updateUserSavedListFromPrefernce();
    virtual void updateDefaultList();
    virtual void onRearrangeColumnsAccordingToUserList(QString strListText, bool bRefresh = true);
    virtual void updateUserPreferenceChange();
    virtual void onClickCopyButton();
    virtual void onClickProperties();
    /// Stores the labels under a name in the user's preferences and selects it.
    virtual void onSaveConfigDlg(QStringList lstLabels, QString strName);
    /// Shows the column labelled \a strLabel (created empty when the list lacks it) as the last.
    virtual void onAddColumn(QString strLabel);
    /// Hides the first column labelled \a strLabel.
    virtual void onRemoveColumn(QString strLabel);
    /// Moves the column labelled \a strFirst to where the one labelled \a strSecond stands.
    virtual void onRepositionColumn(QString strFirst, QString strSecond);
    virtual void onSignalSaveAvailableList(QStringList lstAvailable);
    virtual void onSignalUserListSelectionChanged(QString strName);
    virtual void onRemoveUserList(QString strName);

protected slots:
    virtual void languageChange() = 0;
    virtual void selChangeLabelSetComboBox(int nIndex);
    virtual void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    virtual void onColumnClicked(int nColumn);
    virtual void onPreviewButtonClicked();
    virtual void onSplitterMoved(int nPos, int nIndex);
    virtual void onKeyPressed(QKeyEvent* pEvent);
    virtual void onResizePreviewButtonClicked();
    virtual void onThumbnailLoaded(QString strFolder);
    virtual void onClickConfigButton();
    virtual void onClickStatusLabel(const QPoint& oPos);
    virtual void onClickCopy();
    virtual void onDblClickListView(const QModelIndex& index);
    virtual void onRightButtonClicked(QPoint oPos);
    virtual void shotResetSliderPos();

protected:
    CHXSBrowseDlgBase(QWidget* parent, const char* pszName, bool bModal, Qt::WindowFlags fl, bool bBatch);

    /// Takes the widgets of a built form (members of the same names).
    template <class Form>
    void bindForm(Form* pForm)
    {
        m_pHorizontalSplitter = pForm->m_pHorizontalSplitter;
        m_pDatasetLabel = pForm->m_pDatasetLabel;
        m_pGLFrame = pForm->m_pGLFrame;
        m_pResizePreviewButton = pForm->m_pResizePreviewButton;
        BrowseListView = pForm->BrowseListView;
        m_pLBrowseList = pForm->m_pLBrowseList;
        m_pPreviewButton = pForm->m_pPreviewButton;
        m_pLabelCombo = pForm->m_pLabelCombo;
        m_pAccumulateCheckBox = pForm->m_pAccumulateCheckBox;
        m_pBrowseButton = pForm->m_pBrowseButton;
        m_pUserSavedListCB = pForm->m_pUserSavedListCB;
        m_pConfigureButton = pForm->m_pConfigureButton;
        m_pLoadAsGroupButton = pForm->m_pLoadAsGroupButton;
        m_pLoadButton = pForm->m_pLoadButton;
        m_pRemoveButton = pForm->m_pRemoveButton;
        m_pCloseButton = pForm->m_pCloseButton;
    }
    /// Members, threads, status row and connections; run once the form is bound.
    void init();
    /// Stops the threads and frees what the dialog owns outside Qt's parent chain.
    void destroy();

    /// Asks the user for a folder; empty when cancelled.
    virtual QString getBrowsePath();
    /// Opens one record path in the program; the load status.
    virtual ESTATUS loadPath(const QString& strPath);
    /// Makes a new sequence of the record paths in the program.
    virtual void createSequenceOf(const QStringList& lstPaths);
    /// Leaves batch spectral-unmixing mode (batch browser).
    void leaveBatchMode();
    /// Whether a command walks the rows now, serving events between them: then \a strCommand,
    /// which would load or change rows, is refused, and the activity log says so.
    bool refusedWhileRowsWalk(const QString& strCommand);

    void customEvent(QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

    void updateComboBox();
    /// Fills the configuration dialog with the shown columns, all columns, the stored columns of
    /// the list in use and the default lists.
    void refillConfigDialog(bool bSelector, bool bDefaults);
    void repaintColumns();
    void onNewColumnAdded(int nColumn);
    void createPopupMenu();

    // The form's widgets.
    QSplitter* m_pHorizontalSplitter = nullptr;
    QLabel* m_pDatasetLabel = nullptr;
    QFrame* m_pGLFrame = nullptr;
    QPushButton* m_pResizePreviewButton = nullptr;
    QVBoxLayout* BrowseListView = nullptr;
    QTreeView* m_pLBrowseList = nullptr;
    QPushButton* m_pPreviewButton = nullptr;
    QComboBox* m_pLabelCombo = nullptr;
    QCheckBox* m_pAccumulateCheckBox = nullptr;
    QPushButton* m_pBrowseButton = nullptr;
    QComboBox* m_pUserSavedListCB = nullptr;
    QPushButton* m_pConfigureButton = nullptr;
    QPushButton* m_pLoadAsGroupButton = nullptr;
    QPushButton* m_pLoadButton = nullptr;
    QPushButton* m_pRemoveButton = nullptr;
    QPushButton* m_pCloseButton = nullptr;

    // The dialog's own members.
    CPLBrowseManager* m_pBrowseManager = nullptr;
    CHXSBrowseListItemModel* m_pBrowseListModel = nullptr;
    CHXSStyledItemDelegate* m_pItemDelegate = nullptr;
    CHXSThumbnailView* m_pThumbnailView = nullptr;
    CHXSThumbnailLoader* m_pThumbnailLoader = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QProgressBar* m_BrowseProgressBar = nullptr;
    QPushButton* m_pAbort = nullptr;
    QMenu* m_pPopupMenu = nullptr;
    CHXSBrowseConfigurationDlg* m_pConfigDlg = nullptr;
    QString m_strBrowsePath;
    QStringList m_oRetainedPathList;
    QList<int> m_oColumnList;
    QStringList m_oAvailableList;
    QStringList m_oDefaultAvailableList;
    QStringList m_oDefaultSelectedList;
    bool m_bAppClosing = false;
    bool m_bAccumulate = false;
    int m_iSliderPos = 0;
    int m_iStep = 0;
    /// Set while a command loops over the rows with events processed in between: commands that
    /// change the model refuse meanwhile, and a rebuild of the list waits until it has ended.
    bool m_bRowLoopRunning = false;
    /// The name of that command, for what is refused meanwhile.
    QString m_strRowLoop;

private:
    /// Drops \a pInfo from the browse manager; \a nRemoved counts the rows removed so far.
    ESTATUS removeEntry(CPLBrowseInfo* pInfo, int nRemoved = 0);
    /// Recomputes every mark and the manager's loaded paths, leaving out a dataset or sequence that
    /// is being closed.
    void remark(const CHXSDataset* pClosing, const CHXSSequenceDataset* pClosingSequence);
    bool isPathLoaded(CPLBrowseInfo* pInfo, const CHXSDataset* pClosing, const CHXSSequenceDataset* pClosingSequence);
    void setRowMarked(QStandardItem* pFirst, bool bMarked);
    /// From a scan's start event to its end event the application may not close and shows the
    /// busy cursor: taken once however the events arrive, and given back by destroy() when the
    /// end event never came.
    void setCanCloseGuarded(bool bCanClose);
    /// The dialog stays open while its scan runs: hidden, it would let the main menu begin a
    /// second browse. A close it refuses changes nothing.
    bool refusesClose() const { return isBrowsing(); }
    /// Says in the activity log that \a strCommand was refused while the step \a strStep works.
    static void logRefusal(const QString& strCommand, const QString& strStep);
    /// Begins or ends the walk over the rows of the command \a strName; a walk that ends makes
    /// the rebuild asked meanwhile.
    void beginRowLoop(const QString& strName);
    void endRowLoop();
    /// What asked for the list to be rebuilt while a command walked its rows.
    enum RebuildAsked : unsigned {
        kRebuildAsked = 1u,        ///< a rebuild alone
        kLabelSetChosen = 2u,      ///< a label set chosen
        kActiveUserChanged = 4u,   ///< another user made the active one
        kDefaultColumnsChosen = 8u ///< the default column list chosen
    };
    /// Whether a command walks the rows now: it holds them by index, and a rebuild would take them
    /// from under it. The rebuild asked for by \a eAsked is then noted and made once the walk has
    /// ended.
    bool rebuildWaitsForTheWalk(RebuildAsked eAsked);
    /// The walk has ended: the rebuild asked meanwhile, made once, with what each asker adds to it.
    void rebuildAskedDuringTheWalk();
    /// Whether \a strPath is a DICOM file of a kinetic acquisition; a DICOM file whose record
    /// cannot be read counts as kinetic when \a bUnreadableCounts is set.
    bool isKineticDicom(const QString& strPath, bool bUnreadableCounts = false);

    // The scan's events. The thread posts them faster than rows are made, and Qt hands every
    // posted event of a pass over before it reads the user's input again: the dialog keeps them
    // in order and makes rows only for a slice of time per turn of the event loop, so that the
    // user's input is served in between, also while the list is rebuilt at the end.
    /// How long the rows of a scan may hold one turn of the event loop before the user's input is
    /// served again: the user may act at any time during a scan, as when none runs.
    static constexpr qint64 kScanSliceNs = 50LL * 1000 * 1000;
    struct ScanEvent {
        int nType = 0;
        QString strText;
        CPLBrowseInfo* pInfo = nullptr;
    };
    /// A rebuild under way: what it shows and the rows made so far, apart from the model.
    struct Rebuild {
        QString strName;
        bool bAll = false;
        QStringList lstHeaders;
        std::vector<int> oMarks;
        /// The entries in the list's order, each with the label count of its label set.
        QList<QPair<CPLBrowseInfo*, int>> lstEntries;
        int nNext = 0;
        QList<QList<QStandardItem*>> lstRows;
        /// The header labels of the columns the sweeps leave.
        QStringList lstLabels;
        /// Frees the rows that never reached the list.
        ~Rebuild();
    };
    /// Handles the kept events in order while the turn's slice lasts; asks for another turn for
    /// the rest.
    void serveScanEvents();
    /// Handles one start or progress event, or the rows of one entry.
    void handleScanEvent(const ScanEvent& oEvent);
    /// Takes the scan's end one step further; whether it has been handled whole.
    bool handleScanEnd();
    /// Whether the turn's slice of time for rows is not spent yet; opens one when none is.
    bool sliceLeft();
    /// Asks for one more turn of the scan's events after the user's input has been served.
    void askForTurn();
    /// The turn's timer has fired: posts the turn itself.
    void postTurn();
    /// That turn: the time slice begins anew.
    void onScanTurn();
    /// Serves the user's input that has come, before the scan's end moves the rows shown.
    void serveInputBeforeRowsMove();
    /// Ends the wait of browse() once the thread has ended and its end has been handled.
    void endScanWaitIfDone();

    // The rebuild of the list in steps (the scan's end) or at once (every other caller).
    enum class RebuildKind {
        AtOnce,  ///< a label set chosen, the columns or the user changed
        ScanEnd, ///< the end of a scan, in steps between which events are served
    };
    /// Takes the label set shown, its headers and its entries; false when the list is to stay
    /// empty (no label set of that name).
    bool beginRebuild();
    /// Makes the rows of the next entries apart from the model; whether all are made. At a scan's
    /// end it stops once the turn's slice is spent.
    bool makeRebuiltRows(RebuildKind eKind);
    /// Takes the columns no row fills, the sequence ID and the blank columns out of the made
    /// rows, and their headers.
    void sweepRebuiltRows();
    /// Puts the swept rows into the emptied list, with the header moves and the default lists. At
    /// a scan's end the rows the user selected during the scan stay selected, found by their
    /// entries, and so does the current row; the controls the scan holds stay off.
    void fillRebuiltList(RebuildKind eKind);

    bool m_bBatch = false;
    /// The rebuilds asked while a command walked its rows (RebuildAsked flags).
    unsigned m_nRebuildsAsked = 0;
    bool m_bScanGuardTaken = false;
    // The scan's name among the working steps while its hold is taken.
    quint64 m_nScanStep = 0;
    /// From a scan's start until its end has been handled.
    bool m_bScanOn = false;
    std::deque<ScanEvent> m_oScanEvents;
    bool m_bServingScanEvents = false;
    QTimer m_oScanTurn;
    bool m_bTurnPosted = false;
    bool m_bRetryAsked = false;
    bool m_bSliceOpen = false;
    qint64 m_nSliceSpentNs = 0;
    std::unique_ptr<Rebuild> m_pRebuild;
    /// The step the scan's end has reached.
    enum class EndStep {
        Begin,      ///< the label sets' combo box, then the rebuild begun
        MakingRows, ///< the rebuilt rows being made, apart from the list
        Sweeping,   ///< the empty columns to be taken out of them
        Filling,    ///< the rows to be put into the list
        Finishing,  ///< the controls given back, the sort, the marks
    };
    EndStep m_eEndStep = EndStep::Begin;
    QEventLoop* m_pScanWait = nullptr;
    /// The rows' icons by picture, each made once.
    QHash<QString, QIcon> m_oRowIcons;
    static FolderChooser s_oFolderChooser;
};
