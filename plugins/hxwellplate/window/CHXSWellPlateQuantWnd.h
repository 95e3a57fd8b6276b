#pragma once
/// \brief The well-plate quantification window (`CHXSWellPlateQuantWnd`).
///
/// Bound for its whole life to one sequence or lone image: the user chooses a plate layout (a
/// grid ROI on the image and a plate table), marks sample and background wells, types the known
/// amounts and quantifies; the results show in a table and a fit plot, and are kept with the
/// data (an index "XML/WpQuant.txt" and result files in "XML/WpQuantResults") and in the
/// machine-wide archive "WPQuant.hxz". The work is split over several source files by concern:
/// binding and form, plate and wells, quantification and display, results with the data, the
/// archive, and table export.

#include "results/SQuantifyInfo.h"

#include "ui_CHXSWellPlateQuantWnd.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CHXSDataset;
class CHXSDBResultsTabControl;
class CHXSResultsTabControl;
class CHXSSequenceDataset;
class CHXSTableWidget;
class CHXSXYPlot;
class QAction;
class QTableWidgetItem;
namespace hxwellplate {
class WaitCursor;
}

class CHXSWellPlateQuantWnd : public QWidget {
    Q_OBJECT
public:
    CHXSWellPlateQuantWnd(QWidget* pParent, const char* pszName, Qt::WindowFlags oFlags);
    ~CHXSWellPlateQuantWnd() override;

    virtual void init();
    virtual void destroy();
    virtual bool initWindow(QString strID);

    // Parts of initWindow; the result table set-up also runs for every display of results.
    void createActions();
    void setupContextMenu();
    void setupWellPlateResultTable();

    // Plate and wells.
    void setupWellPlateTable(int nRows, int nColumns);
    void setEnableMeaPositionDisplay(bool bEnable);
    void setEnableBkgCorrPosDisplay(bool bEnable);
    QString encodeRowColPos(int nRow, int nColumn);
    void decodeRowColPos(const QString& strText, int* pRow1, int* pColumn1, int* pRow2, int* pColumn2);

    // Quantification and display.
    bool doLinearFit(SQuantifyInfo* pInfo);
    void calculateBrightness(SQuantifyInfo* pInfo);
    void updateQuantPlotClickCB();
    void showQuantificationResult();

    // Results with the data and in the archive.
    void loadWPQuantResultDataFromXML(QString strPath);
    bool renameSelectedResult();
    bool renameSelectedDBResult();

    // State read by the plug-in and the tests.
    Ui_CHXSWellPlateQuantWnd& form() { return m_oForm; }
    CHXSTableWidget* plateTable() const { return m_pPlateTable; }
    CHXSXYPlot* quantPlot() const { return m_pQuantPlot; }
    CHXSResultsTabControl* resultsTabControl() const { return m_pResultsTabControl; }
    CHXSDBResultsTabControl* dbResultsTabControl() const { return m_pDBResultsTabControl; }
    const QList<SQuantifyInfo>& quantResults() const { return m_oQuantResults; }
    int quantMode() const { return m_iQuantMode; }
    CHXSDataset* dataset() const { return m_pDataset; }
    QAction* clearAction() const { return m_pClearAction; }
    QAction* backgroundColorAction() const { return m_pBkgColorAction; }
    QAction* copyAction() const { return m_pCopyAction; }
    QAction* selectAllAction() const { return m_pSelectAllAction; }
    QAction* exportResultsAction() const { return m_pExportResultsAction; }

signals:
    void databaseChanged();

public slots:
    QString getTitleID();
    QString getActiveDatasetClickNumber();
    void clearContents();
    void updateColorIcon(QTableWidgetItem* item = nullptr);
    void selectBackgroundColor();
    void onStateChangeBkgCorrectionCB(int nState);
    void onClickedDyeMoleculesRB(bool bState);
    void onClickedCellsRB(bool bState);
    void onClickMeasSetPosition();
    void onClickBkgCorrSetPosition();
    void onClickMeasPosReset();
    void onClickBkgCorrPosReset();
    void onClickQuantify();
    void onChangeQuantPlotClickCB(QString strClickNo);
    void onClickWPType4X6();
    void onClickWPType6X4();
    void onClickWPType8X12();
    void onClickWPType12X8();
    void onClickExportData();
    void onClickSaveResultToSequence();
    void onClickLoadResultFromSequence();
    void onClickDeleteResultFromSequence();
    void onClickSaveResultToDatabase();
    void onClickLoadResultFromDatabase();
    void onClickDeleteResultFromDatabase();
    void onChangeResultsName(const QString& str);
    void onChangeDBResultsName(const QString& str);
    void updateWellPlateQuantWindow();
    void onClickCopyToClipboard();
    void onMenuCopyClicked();
    void onMenuSelectAllClicked();
    void onMenuExportResultsClicked();
    void writeWPQuantResultsToFile(QString strSep, QString strFilePath);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    friend class WellPlateWindowAccess;

    // Plate type selection shared by the four menu slots.
    void choosePlateType(int nLayout);
    // Takes back the chosen sample and background wells, the well volume and "Apply to Sequence".
    void clearWellChoice();
    // Resets the measurement controls to the "plate chosen" state.
    void resetMeasurementControls();
    // One image's quantification; false after its message.
    bool quantifyImage(CHXSDataset* pDataset, bool bBrightness, SQuantifyInfo& oInfo);
    bool quantifySingleImage();
    bool quantifySequence();
    bool switchUnits(CHXSDataset* pDataset, bool bSequence);
    bool measureGrid(CHXSDataset* pDataset);
    void information(const QString& strText, const QString& strTitle = QString());
    /// What a No to the unsaved-results question does: a new quantification drops the mark at
    /// once, while a load keeps it until the loaded result has replaced the shown one, so a load
    /// that stops leaves the shown results still marked unsaved.
    enum class DeclinedResults { Unmark, KeepMarked };
    void offerToSaveUnsaved(const QString& strTail, DeclinedResults eOnNo);
    QString measurementType() const;
    // The folder of the bound data ("" when never saved), and whether the data is loaded.
    bool locateData(QString* pFolder, CHXSSequenceDataset** ppSequence, CHXSDataset** ppDataset);
    /// The name in the saved-results box, with the data folder of the window's sequence in
    /// \a strData; empty while an acquisition runs or when the window has no data.
    QString chosenSequenceResult(QString& strData);
    QString archiveEntryName(const QString& strName) const;
    // Writes the archive with the files of \a strFolder; false after its warning.
    bool packArchive(const QString& strArchive, const QString& strFolder);
    // Unpacks the archive into \a strFolder; false after its warning.
    bool unpackArchive(const QString& strArchive, const QString& strFolder);
    QString findInFolder(const QString& strFolder, const QString& strName) const;

    Ui_CHXSWellPlateQuantWnd m_oForm;

    QString m_strTitle;
    QString m_strDataKind;
    QString m_strTitleID;
    QString m_strGridROILabel;
    QString m_strGridType;
    int m_iQuantMode = 2;
    int m_iPlateOrientation = -1;
    CHXSDataset* m_pDataset = nullptr;
    CHXSSequenceDataset* m_pSequence = nullptr;
    CHXSTableWidget* m_pPlateTable = nullptr;
    QList<SQuantifyInfo> m_oQuantResults;
    bool m_bBkgCorrected = false;
    bool m_bAppliedToSequence = false;
    QString m_strSampleWells;
    QString m_strBkgWells;
    bool m_bSeqNameEdited = false;
    bool m_bDBNameEdited = false;
    int m_iSeqIndexBeforeEdit = -1;
    int m_iDBIndexBeforeEdit = -1;
    bool m_bSaveWithDefaultName = false;
    /// The wait cursor of a running quantification: a refusal box takes it back before it shows.
    hxwellplate::WaitCursor* m_pRunCursor = nullptr;
    CHXSResultsTabControl* m_pResultsTabControl = nullptr;
    CHXSDBResultsTabControl* m_pDBResultsTabControl = nullptr;
    CHXSXYPlot* m_pQuantPlot = nullptr;
    QAction* m_pClearAction = nullptr;
    QAction* m_pBkgColorAction = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pSelectAllAction = nullptr;
    QAction* m_pExportResultsAction = nullptr;
};
