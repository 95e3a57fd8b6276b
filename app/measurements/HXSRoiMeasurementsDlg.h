#pragma once
/// \brief The ROI Measurements window: the measured ROIs of the loaded acquisitions as tables.
///
/// One window per run, created by the application on first use and kept hidden between uses;
/// closing only hides it. It reads the process-wide measurement stores, never measures by itself
/// (a refresh asks the application), and writes only the active user's column-list files and the
/// tables the user exports. The columns of the 2D, kinetic and multi-view tables are the selected
/// entries of the process-wide column catalogue; the measurement-type chooser, the image-attribute
/// and ROI-dimension choosers and the user's column lists decide which are selected, and the
/// catalogue positions keep the user's column order over a rebuild.
///
/// The tabs other than "ROI Measurements" and "QRT-2 Measurements" are taken out of the tab
/// widget at start; a tab is always found by its page widget, never by an index.
///
/// GUI thread only.

#include "ui_HXSRoiMeasurementsDlg.h"

#include "measconfig/HXS3DROIConfigurationDialog.h"
#include "measconfig/HXSGenConfigurationPalette.h"

#include "hxcore/roi/ROIMeasurementInfo.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

class C3DROIMeasurementManager;
struct C3DROIMeasurementRecord;
class QCloseEvent;
class CHXSDataset;
class CHXSGenConfigurationPalette;
class CHXSSortingTable;
class CHXSXYPlot;
class CRoiMeasurementInfo;
class CRoiMeasurementManager;
class QAction;
class QSizeGrip;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CHXSROIMeasurementsDlg : public QMainWindow, public Ui::CHXSROIMeasurementsDlg {
    Q_OBJECT

public:
    CHXSROIMeasurementsDlg(QWidget* pParent = nullptr, const char* pszName = nullptr,
                           Qt::WindowFlags flags = Qt::Window);
    ~CHXSROIMeasurementsDlg() override;

    /// The measurement-type chooser's texts that are never remembered as the type shown.
    static const QString kNone;
    static const QString kCustomized;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

public:
    virtual void init();
    virtual void destroy();
    /// Writes the current tab's table to \a strFile with \a strSeparator; whether it was written
    /// (a failure has been reported to the user).
    virtual bool writeMeasurmentsToFileFunction(QString strSeparator, QString strFile);
    /// Sets the window up for the active user: list files, chooser, widths, type shown.
    virtual void setMeasurementsDlg(const QString& strUnused);
    virtual void loadClickAttibsForCurntUser();
    virtual void loadMeasurementsTypesComboFromFile(QString strPath);
    virtual void loadMeasurementColumns();
    virtual void rearrangeColumnsAccordingToSettings(QString strListName);
    virtual void rearrangeColumnsAccordingToConfigDlg(QString strColumnNames);
    virtual void createPredefinedLists();
    virtual void setupAllPopulatedValuesFlags();
    virtual int getNoOfDefaultSelections();
    /// Lists the acquisitions holding grid ROIs and shows or removes the grid tab; with
    /// \a bRestore the choices shown before are taken up again.
    virtual void loadGridROIDetails(bool bRestore);
    /// Builds the multi-view table's header; returns the catalogue count.
    virtual int loadVexaMeasurementColumns();
    /// Lists the kinetic acquisitions with ROIs and shows or removes the kinetic tab; with \a bKeep
    /// the choices shown before are taken up again.
    virtual void loadKineticROIDetails(bool bKeep);
    virtual void setDefaultColumns();
    /// Rebuilds the kinetic plot's acquisition/ROI listing, drops plot data and lines of what is
    /// gone, then brings the tree in line.
    virtual void updateKineticROIPlotList();
    /// Rebuilds the multi-view plot's sequence/ROI listing and its tree.
    virtual void updateMeasROIPlotList();
    virtual void updateMeasROITreeWidget();

public slots:
    virtual void setRoiMeasurementManager(CRoiMeasurementManager* pManager);
    virtual void set3DROIMeasurementManager(C3DROIMeasurementManager* pManager);
    virtual void onClickExportBtn();
    virtual void onCloseConfigDlg(QCloseEvent* pEvent, QString strListName);
    virtual void onMenuActivated(int nItem);
    virtual void onMeasurmentsTypesComboActivate(const QString& strType);
    virtual void onStandardMeasurmentsTypes(QString strType);
    virtual void addColumnsAccordingtoMesTypeSettings(QString strType, int nApply);
    virtual void addColumnsAccordingtoROIDimentionsSettings(QString strText);
    virtual void onStandardROIDimensionComboActivate(QString strText);
    virtual void onROIDimensionComboActivate(const QString& strText);
    virtual void addColumnsAccordingtoClickAttributesSettings(QString strText);
    virtual void onClickAttributesComboActivate(const QString& strText);
    virtual void setSelectionComboBoxes(QString strType, int nUnused);
    virtual void onRefreshButtonClicked();
    virtual void displayAppropriateTab();
    virtual void onUserListSelectionChanged(QString strListName, QString strColumnNames);
    virtual void onAddNewUserList(QString strListName);
    virtual void onUserListNameChange(QString strListName);
    virtual void onRemoveUserList(QString strListName);
    void closeEvent(QCloseEvent* pEvent) override;
    virtual void onClickCopySelected();
    virtual void onStandardROICopySelected();
    virtual void onClickCopyAll();
    virtual void onStandardClickCopyAll();
    virtual void onClickMeasurementInfoLV();
    virtual void onGlobalUnitsChanged(const QString& strUnit, bool bApplyToAll);
    virtual void onClickTable();
    void setMeasurementWndUnit(QString strUnit);
    void onTabChanged(int nUnused);
    void onStandardClickAttributesChanged(QString strText);
    void onActiveUserChanged();
    virtual void onShowGridROICheckBoxToggled(bool bShow);
    virtual void onClickNoCBChanged(int nIndex);
    virtual void onGridROINameCBChanged(int nUnused);
    virtual void onGridROIDimensionCBChanged(QString strUnit);
    virtual void refreshMeasROIMeasurements();
    void on3DROICopySelectedClicked();
    // The 3D ROI tab and its column lists.
    virtual void onClickRefresh3DROIMeasurements();
    virtual void on3DROIChanged();
    void on3DROIDataTypesCBChanged(const QString& strUnused);
    void on3DROIMeasurementTypesCBChanged(const QString& strUnused);
    void onClose3DROIConfigDlg(QCloseEvent* pEvent, QString strListName);
    void onChangeUserList3DROIConfigDlg(QString strListName, QString strUnused);
    void onAddNew3DROIUserList(QString strName);
    void onRemove3DROIUserList(QString strName);
    void on3DROIUserListNameChange(QString strName);
    void on3DROIColumnSelectionChanged(QString strNames);
    void on3DROIColumnPositionChanged(QString strNames);
    void on3DROIMenuCopySelectedClicked();
    void on3DROIMenuSelectAllClicked();
    virtual void refreshKineticMeasurements();
    virtual void onKineticClickNoCBChanged(int nIndex);
    virtual void onKineticFrameCBChanged(int nUnused);
    virtual void onKineticROINameCBChanged(const QString& strRoi);
    virtual void onGridCopyAllClicked();
    virtual void onGridCopySelectedClicked();
    virtual void onColumnCBChanged(const QString& strColumn);
    virtual void onMeasTypeCBForGridROIChanged(QString strType);
    void onGridClickAttributeCBChanged(QString strText);
    // The kinetic plot tab.
    virtual void onPlotMeasurmentsTypesComboActivate(const QString& strUnused);
    virtual void onTreeItemClicked(QTreeWidgetItem* pItem, int nColumn);
    virtual void onPlotROIButtonClicked();
    virtual void onSelectPlotKineticROIData(QStringList lstKeys);
    /// Copy and export of the plot of the current plot tab (kinetic or multi-view).
    virtual void onCopyROIPlotData();
    virtual void onExportGraphicsROIPlotData();
    // The multi-view plot tab.
    void onPlotMeasROIButtonClicked();
    void onSelectPlotMeasROIData(QString strLineName, QStringList lstKeys);
    void onPlotMeasDataTabROIMeasComboActivate(const QString& strUnused);
    void onVexaPlotMeasTabMeasTypeComboIndexChange(const QString& strUnit);
    void onVexaPlotMeasTabXAxisComboIndexChange(const QString& strUnused);
    void onVexaPlotMeasTabROIMeasComboIndexChange(const QString& strUnused);

protected slots:
    virtual void languageChange();
    void createActions();
    void setupContextMenu();

private slots:
    virtual void onClickConfigBtn();
    virtual void onRefreshKineticMeasurementsClicked();
    virtual void onRefreshMeasurements();

public:
    void createSizeGrip();
    void hideIfNoDatasetLoaded();
    /// 0 volumetric data, 1 source voxels, -1 when the data-type chooser is empty.
    int get3DROIDataType() const;
    /// Rebuilds the 3D tab from the bound 3D record manager; with \a bReselect the columns are
    /// first selected from the current column list. Shows the tab while the manager holds records.
    void load3DROIMeasurements(bool bReselect);
    /// Rebuilds the 3D table's columns from id 3 on from the current data type's catalogue.
    void load3DROISelectedColumns();
    /// The text of the 3D cell of column \a nId for a record of data type \a nDataType.
    static QString cell3DText(const C3DROIMeasurementRecord& record, int nDataType, int nId);
    void writeDefaultVolumetricDataMeasTypes(QString strPath);
    void writeDefaultSourceVoxelsMeasTypes(QString strPath);
    /// Refills the 3D column-list chooser with the list names of \a strPath.
    void load3DROIMeasurementTypesFromFile(QString strPath);
    void select3DROIColumns(QString strListName);
    void set3DROIDefaultColumns();
    void rearrange3DROIColumns(QString strListName);
    /// Re-derives the default columns and reloads the tables, keeping the column order.
    void updateMeasurementInfo();
    /// Refills \a pTable (the 2D or the multi-view table) from the measurement store.
    void loadMeasurementInfo(CHXSSortingTable* pTable);
    /// Shows the tabs the loaded records call for (2D, multi-view) and refills the multi-view table.
    void loadVexaMeasurementInfo();
    /// Refills the kinetic table with the rows of the chosen acquisition and ROI.
    void loadKineticMeasurementInfo();
    /// The kinetic step of a refresh: the chosen kinetic dataset's ROIs measured again on the frame shown.
    void measureKineticOnRefresh();
    /// Brings the kinetic plot tree in line with the listing and the unit chosen.
    void updateTreeWidget();
    /// The value the plots draw for column \a nId (14 to 33) of \a pRecord; 0 for a null record.
    static float getROIMeasurementValue(const CRoiMeasurementInfo* pRecord, int nId);

    /// The plot data: copies of the measured records, by "<click> , <ROI>" and abscissa.
    using PlotSeries = QMap<double, CRoiMeasurementInfo>;
    const QMap<QString, PlotSeries>& plotData() const { return m_oPlotDataMap; }
    CHXSXYPlot* kineticPlot() const { return m_pKineticPlot; }
    CHXSXYPlot* multiViewPlot() const { return m_pVexaPlot; }

    /// Paths of the active user's list files (empty before the first set-up with a user).
    QString userListFile() const { return m_strUserListFile; }
    QString volumetricListFile() const { return m_strVolumetricListFile; }
    QString sourceVoxelsListFile() const { return m_strSourceVoxelsListFile; }
    bool isUserListActive() const { return m_bUserListActive; }
    bool userListColumn(int nId) const;
    /// The open column configuration dialog, null when none.
    CHXSGenConfigurationPalette* configurationDialog() const;
    /// The open 3D column configuration dialog, null when none.
    CHXS3DROIConfigurationDialog* configuration3DDialog() const;

protected:
    // Seams to the application: overridden by tests, forwarding to the application by default.
    /// The application-wide measurement unit.
    virtual QString globalMeasurementUnit() const;
    /// Asks the application to measure every loaded dataset again without showing the window.
    virtual void requestMeasurements();
    /// Whether any dataset is loaded.
    virtual bool anyDatasetLoaded() const;
    /// Asks for the export file name; \a pstrFilter receives the chosen filter. Empty: cancelled.
    virtual QString askExportFileName(const QString& strStartFolder, QString* pstrFilter);
    /// Asks for the file a plot is exported to (\a strFileName receives it); 0 when one was chosen.
    virtual int askGraphicsFileName(QString& strFileName, const QStringList& lstFilters, const QStringList& lstExtensions);
    /// Shows the failure \a nStatus of a plot export.
    virtual void reportExportFailure(int nStatus);
    /// Asks the application to measure the 3D ROIs of the loaded sequences.
    virtual void request3DMeasurements();

private:
    /// The current page of the tab widget.
    QWidget* currentTabPage() const;
    bool isTabPresent(QWidget* pPage) const;
    /// Opens the 3D column configuration dialog for the data type and list shown (the configure
    /// button on the 3D tab).
    void open3DConfigDialog();
    /// The 3D list file of the current data type; empty for none.
    QString current3DListFile() const;
    /// The table of the 2D, kinetic or multi-view tab when one of them is current, else the 2D one.
    CHXSSortingTable* currentCatalogueTable() const;
    /// Stores the type shown under "Measurement Type" of the list file (not the two unsaved texts).
    void storeMeasurementType();
    /// Files the records a measurement put into \a oFresh into the plot data as copies; records the
    /// measurement store does not hold belonged to \a oFresh and are freed.
    void takePlotRecords(QMap<QString, QMap<double, CRoiMeasurementInfo*>>& oFresh);
    /// The plottable ROI names of a kinetic dataset (as the kinetic ROI chooser lists them).
    static QStringList kineticPlotRoiNames(CHXSDataset* pDataset);
    /// Whether the cached series of \a strKey must be measured again before it is plotted in unit
    /// \a nUnit (\a strUnit as chosen) for ROI \a strRoi of \a pDataset; drops the series when so.
    bool dropStalePlotSeries(const QString& strKey, int nUnit, const QString& strUnit, CHXSDataset* pDataset,
                             const QString& strRoi);
    /// The copy and export buttons of the multi-view plot tab, made once with its layout.
    void addPlotTabButtons();
    /// The plot of the current plot tab.
    CHXSXYPlot* currentPlot() const;
    /// Refills a plot's statistic chooser with the five statistics of \a strUnit, keeping the one
    /// chosen when it is offered again; false (chooser empty) for a text that is no plot unit.
    static bool fillStatisticChooser(QComboBox* pChooser, const QString& strUnit);
    /// The column id (14 to 33) of a plot statistic's name, ignoring case; -1 for none.
    static int plotStatisticId(const QString& strStatistic);
    /// Adds a line of two or more points, coloured by its place among the plot's lines.
    static void addPlotLine(CHXSXYPlot* pPlot, const QString& strName, const QVector<float>& vecX,
                            const QVector<float>& vecY, const QStringList* plstLabels);
    /// Adds and removes the ticked-ROI children of a plot tree's top item to match \a lstNames;
    /// children that stay keep their check state.
    static void syncRoiChildren(QTreeWidgetItem* pTop, const QStringList& lstNames);
    /// The ticked children of the last top item whose text equals \a strTop ignoring case.
    static QStringList tickedRois(QTreeWidget* pTree, const QString& strTop);
    /// When a long process is running (not during an acquisition), stops it and asks for
    /// \a pszRetrySlot again shortly; true when the caller must stop.
    bool yieldToRunningMeasurement(const char* pszRetrySlot);
    void moveHeaderColumns(QTableWidget* pTable, int nFromLogical, const QString& strName, int nTarget,
                           bool bSimplified);

    int m_iUserListColumn[200] = {};
    bool m_bUserListActive = false;
    QString m_strUserListFile;
    QString m_strVolumetricListFile;
    QString m_strSourceVoxelsListFile;
    QPointer<CHXSGenConfigurationPalette> m_pGenConfigPalette;
    QPointer<CHXS3DROIConfigurationDialog> m_p3DConfigDialog;
    CRoiMeasurementManager* m_pRoiMeasurementManager = nullptr;
    C3DROIMeasurementManager* m_p3DROIMeasurementManager = nullptr;
    bool m_bRefreshing = false;
    bool m_bPlotMeasuring = false;
    CHXSXYPlot* m_pKineticPlot = nullptr;
    QMap<QString, QMap<QString, bool>> m_oKineticPlotROIMap;
    CHXSXYPlot* m_pVexaPlot = nullptr;
    QMap<QString, QMap<QString, bool>> m_oVexaTreeCheckMap;
    QMap<QString, QSet<QString>> m_oVexaPlotROIMap;
    QSizeGrip* m_pSizeGrip = nullptr;
    QMap<QString, PlotSeries> m_oPlotDataMap;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pSelectAllAction = nullptr;
    QAction* m_p3DROICopyAction = nullptr;
    QAction* m_p3DROISelectAllAction = nullptr;
    double m_dVexaStartTime = 0.0;
    /// The Ctrl+C grab made on showing, 0 when none is in force.
    int m_nCopyShortcutId = 0;
};
