#pragma once
/// \brief The longitudinal study browser window (`CLongitudinalStudyBrowserWnd`), titled
/// "Longitudinal Study Window", object name "Longitudinal Study", on its Designer form.
///
/// The left column lists the sequences holding luminescence (BTOM) or fluorescence (QTOM)
/// tomography results ("BTOM <sequence>"): the ones the program opens, the ones chosen with the
/// open button (a sequence record "Sequence*.txt") and the sequence folders of a chosen folder.
/// Clicking a sequence lists its saved results; Load reads the selected ones into the "3D View"
/// side by side on one colour scale per kind, each quantified in the chosen unit. With "Measure
/// Voxels" on, a drag selects voxels in the view and the "Plots" tab compares the selected
/// quantification, reduced chi-squared and voxel sizes over the loaded results. The view or the
/// plot is exported as an image or copied to the clipboard; "Remove" drops the selected or all
/// results, and a sequence's context menu removes the sequence. A result that cannot be read is
/// named in the status line and logged, and what is shown stays.

#include "analysis/CBTOMAnalysis.h"
#include "analysis/LongStudyResults.h"
#include "rules/LongStudyRules.h"
#include "ui_LongitudinalStudyBrowserDlg.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include <QMap>
#include <QStringList>

class CHXSPalettePixmapView;
class CLongitudinalStudyBrowserView;
class QGridLayout;
class QLabel;
class QListWidgetItem;
class QMenu;

/// The form is the window's second base: a cast to "Ui::LongitudinalStudyBrowserDlg" gives it.
class CLongitudinalStudyBrowserWnd : public CHXSBasePalette, public Ui::LongitudinalStudyBrowserDlg {
    Q_OBJECT

public:
    explicit CLongitudinalStudyBrowserWnd(QWidget* pParent = nullptr);
    ~CLongitudinalStudyBrowserWnd() override;

    /// Lists the result-holding sequence folders of \a strFolder (or the folder itself); the folder
    /// is kept for the next open. A sequence already listed is not listed twice.
    void openFolder(const QString& strFolder);
    /// Lists the sequence \a strID of kind \a strKind ("BTOM" or "QTOM") whose folder is
    /// \a strFolder; false for another kind.
    bool addSequence(const QString& strID, const QString& strFolder, const QString& strKind);
    /// Lists the sequence of the record file \a strRecordPath ("Sequence*.txt") when its "XML"
    /// folder holds results or its acquisitions make it a BTOM or QTOM sequence.
    void openSequenceRecord(const QString& strRecordPath);
    /// Lists the results of the sequence list's row \a nRow.
    void selectSequence(int nRow);
    /// Loads the selected results; true when every one was read.
    bool loadSelectedResults();
    void updateUIControls();
    void updateSequenceNameList(QString strUnused = QString());
    void updateSequenceNameList(QList<QString>& lstSequences);
    void updateSavedResult(QString strSequenceID, QString strKind);
    void applyQuantification(const QString& strSequenceID, const QString& strResult, const HXLongStudy::SLoadedResult& oRead);
    void clearViews();
    /// Empties both sequence lists (their kind tags stay) and the list shown.
    void clearSequenceLists();
    void getCurrentDataMaxMin(float& fMin, float& fMax);
    void UpdateSlider(bool bReset);
    void updateColorMapLabel(int nIndex);
    QImage getPrintImage();
    /// Saves the active tab's picture to \a strPath with the file type of \a strFilter; the path
    /// written, empty on failure (reported in the status line).
    QString exportActiveView(const QString& strPath, const QString& strFilter);

    CLongitudinalStudyBrowserView* view() const { return m_pView; }
    CHXSXYPlot* plot() const { return m_pPlot; }
    Ui_LongitudinalStudyBrowserDlg& form() { return m_oUi; }
    QListWidget* sequenceList() const { return m_oUi.m_pSequenceNameLW; }
    QListWidget* resultList() const { return m_oUi.m_pResultWidget; }
    QPushButton* loadButton() const { return m_oUi.m_pLoadButton; }
    QToolButton* openButton() const { return m_oUi.m_pOpenButton; }
    QToolButton* clearButton() const { return m_oUi.m_pClear3DViewButton; }
    QMenu* clearMenu() const { return m_pClearMenu; }
    QString statusText() const;
    const QStringList& loadedResultKeys() const { return m_oLoadedResultKeys; }
    int resultType() const { return m_iResultType; }
    QString currentSequenceID() const { return m_strSequenceID; }
    /// Puts the result view's picture on the clipboard.
    void copyToClipboard() { onClickCopyGraphics(); }

public slots:
    void onClickRemoveAction();
    void onDatasetChanged(CHXSDataset* pDataset) override;
    void onSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onDatasetRemoved(CHXSDataset* pDataset) override;
    void onSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    /// Makes the sequence named by \a pItem's text the current BTOM (QTOM) sequence and lists its
    /// saved results.
    void onClickBTOMSeqListWidgetItem(QListWidgetItem* pItem);
    void onClickQTOMSeqListWidgetItem(QListWidgetItem* pItem);
    void onClickLoadButton();
    void onClickClearButton(QAction* pAction);
    void aboutToShowClearMenu();
    void onOpacitySliderChanged(int nValue);
    void onChangeColorTableCB(int nIndex);
    void onChangeWavelengthCB(const QString& strText);
    void sourceColorspanSliderChanged(int nLower, int nUpper);
    void onClickReverseCheckBox();
    void onClickLogrithmicScaleCheckBox();
    void onClickExportButton();
    void onClickCopyGraphics();
    void onChangeThumbwheelValue(int nValue);
    void onSignalUpdateAnlaysisParameters(QString strSequenceID, QString strResult);
    void onSignalUpdateWavelengthCB(QString strSequenceID, QString strResult);
    void onActivatePlotSelectCB(int nChoice);
    void onActivateAnalysisSelectCB(int nIndex);
    void onTabChanged(int nIndex);
    void onClickSelectVoxelBtn(bool bOn);
    bool loadAnalysisResult();
    /// Enables the load button when it is disabled.
    void onSlectionChange();
    void updateUserPreferences();
    void onClickCopyToClipboard();
    void onSignalUpdatePlotTab();
    void onInitialUpdate();
    void onClickOpenButton();
    void updateColorPaletteForCurrentTab();
    void onCheckMIP(int nState);
    void onColorBarSpinBoxMinValueChanged(double dValue);
    void onColorBarSpinBoxMaxValueChanged(double dValue);
    void onColorBarSliderUpperValueChanged(int nValue);
    void onColorBarSliderLowerValueChanged(int nValue);
    void onClickSequenceNameWidgetItem(QListWidgetItem* pItem);
    void onClickResultWidgetItem(QListWidgetItem* pItem);
    void onItemSelectionWidgetItem();
    virtual void onMouseClicked(const QPoint& oPoint);
    void onClickResetColorBarMaxMinButton();

protected:
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void init() override;

private:
    QString sequenceFolder(const QString& strSequenceID) const;
    void showStatus(const QString& strText);
    void listSequence(const QString& strID, const QString& strFolder, const QString& strKind);
    /// Makes \a pItem's text the current sequence of kind \a nType (0 BTOM, 1 QTOM).
    void selectKindSequence(QListWidgetItem* pItem, int nType);
    class CBrowserReadReport;
    /// Reads the result file \a strPath of the current BTOM (QTOM) result and shows it; false
    /// when the read or the record's checks fail.
    bool loadBTOMAnalysisDataFromXML(QString strPath);
    bool loadQTOMAnalysisDataFromXML(QString strPath);
    bool readAndLoad(const QString& strPath, int nKind);
    /// The unit chosen for results of kind \a nKind: the text a result's quantification must have.
    QString selectedUnit(int nKind) const;
    bool loadRecord(HXLongStudy::SLoadedResult& oRead, const QString& strResultName);
    /// The current kind's custom range pair.
    float& customMin() { return m_iResultType == 0 ? m_fColorBarBTOMMin : m_fColorBarQTOMMin; }
    float& customMax() { return m_iResultType == 0 ? m_fColorBarBTOMMax : m_fColorBarQTOMMax; }
    void currentRange(float& fMin, float& fMax) const;
    void pushCustomRange();

    /// The form part, under the name the window's code uses.
    Ui_LongitudinalStudyBrowserDlg& m_oUi = *this;
    CLongitudinalStudyBrowserView* m_pView = nullptr;
    QGridLayout* m_pViewLayout = nullptr;
    CHXSXYPlot* m_pPlot = nullptr;
    QGridLayout* m_pPlotLayout = nullptr;
    CHXSPalettePixmapView* m_pPalettePixmapView = nullptr;
    QMenu* m_pClearMenu = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QAction* m_pRemoveAction = nullptr;
    QLabel* m_pStatusLabel = nullptr;

    QStringList m_oBTOMSequenceList{QStringLiteral("BTOM")};
    QStringList m_oQTOMSequenceList{QStringLiteral("QTOM")};
    QStringList m_oBTOMRelistSequences{QStringLiteral("BTOM")};
    QStringList m_oQTOMRelistSequences{QStringLiteral("QTOM")};
    QStringList m_oSavedResultNames;
    QString m_strBTOMResultName;
    QString m_strQTOMResultName;
    QString m_strSequenceID;
    CBTOMAnalysis m_oBTOMAnalysis;
    QMap<QString, QStringList> m_oBTOMWavelengths;
    QMap<QString, QStringList> m_oQTOMImageSources;
    QMap<QString, QString> m_oSequencePaths;
    QStringList m_oLoadedResultKeys;
    QListWidgetItem* m_pCurrentResultItem = nullptr;
    int m_iResultType = 0;
    bool m_bSelectVoxelMode = false;
    DISPLAY_SETTINGS m_sPlotDisplaySettings;
    bool m_bLoading = false;
    /// A load of the running batch opened the long process that the batch ends.
    bool m_bLoadProcessOpen = false;
    QStringList m_oClosedSequences;
    float m_fColorBarBTOMMin = -1.0f, m_fColorBarBTOMMax = -1.0f;
    float m_fColorBarQTOMMin = -1.0f, m_fColorBarQTOMMax = -1.0f;
    QString m_strStartFolder;
    QString m_strLastError;
};
