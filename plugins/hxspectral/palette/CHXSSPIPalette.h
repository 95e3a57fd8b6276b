#pragma once
/// \brief The planar spectral imaging palette (`CHXSSPIPalette`).
///
/// Shown while the active data window belongs to a luminescent sequence taken through two or
/// more emission filters (with the Advanced Option on). It lists the sequence's filters, lets the
/// user choose tissue properties and a source spectrum, runs the spectral analysis of an ROI over
/// the chosen filter images, keeps one result per ROI in its store, shows the results in a tree,
/// saves, loads, renames and deletes them in the sequence's "XML" folder, plots them and exports
/// them. The operations are spread over several source files by concern: tracking (this class's
/// own file), the run, the result files, and the tree with its plots and export.

#include "analysis/CSPIResultsManager.h"
#include "analysis/CSPISpectralAnalysis.h"
#include "window/CHXSSpectralPlotsWindow.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxformats/common/HXSTypes.h"

#include "ui_CHXSSPIPalette.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CHXSDataset;
class CHXSOptPropsSelectionWrapper;
class CHXSSequenceDataset;
class CHXSXYPlot;
class CROIBase;
class QKeyEvent;
class QMenu;
struct SOpticalPropsTabData;

/// One filter of one view of a multi-view sequence.
struct _SpectralViewData {
    CHXSDataset* m_pDataset = nullptr;
    bool m_bFlag = false;
};

/// The filters of one view of a multi-view sequence, by filter key.
class CSpectralViewSet {
public:
    virtual ~CSpectralViewSet() = default;
    void addView(QString strWavelength, CHXSDataset* pDataset);
    CHXSDataset* getWaveDataset(QString strWavelength) const;
    bool hasFilters() const { return !m_mapViews.isEmpty(); }
    QStringList filterKeys() const { return m_mapViews.keys(); }

private:
    QMap<QString, _SpectralViewData> m_mapViews;
    bool m_bFlag = false;
};

/// The ROI a result row stands for.
class CHXSSpectralResultItem {
public:
    virtual ~CHXSSpectralResultItem() = default;
    CROIBase* m_pROI = nullptr;
};

class CHXSSPIPalette : public CHXSBasePalette, public Ui_CHXSSPIPalette {
    Q_OBJECT

public:
    CHXSSPIPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags);
    ~CHXSSPIPalette() override;

    bool event(QEvent* pEvent) override;
    QSize sizeHint() const override;
    void cleanupStatusHint() override;
    void init() override;
    void destroy() override;

    virtual QStringList getSelectedWavelengths();
    virtual bool getOpticalProps(SOpticalPropsTabData* pData);
    virtual bool updateSeqClickIdsCB(QStringList* pList);
    virtual void updateSavedResultsForSelSeqId();
    virtual void setStatusHint(QString strHint);
    virtual void adjustExpValue(QString& strValue);
    virtual void setStatusOfButtons(bool bDelete, bool bLoad, bool bSave);
    virtual void updateProperties(CHXSSequenceDataset* pSequence);
    virtual void updateROIs(CHXSDataset* pDataset);
    virtual void writeSpectralResultsToFileFunction(QString strSeparator, QString strFileName);
    virtual bool renameSelectedResult();
    virtual CHXSOptPropsSelectionWrapper* getOptHandler() { return m_pOptHandler; }

    void showHideSPIPalette(CHXSSequenceDataset* pSequence);
    CSPISpectralAnalysis* getSpIAnalysis() { return &m_oSpIAnalysis; }
    CSPIResultsManager* getSpectralResultsManager() { return &m_oSpectralResultsManager; }
    void onSignalUpdateROIMeasurements(bool bFirst, bool bSecond);
    void onSignalROIDeleted();
    void copySpectralPlot(QString strName);
    void hideSpectralPlots();
    /// Hides both plot windows that exist (queued).
    void hidePlotWindows();
    CHXSSpectralResultItem* getSpectralResultItemByRoi(QString strROIName, bool bCreate);
    bool addSpectralResultItem(CHXSSpectralResultItem* pItem);
    CHXSSpectralPlotsWindow* intensityPlotWindow() const { return m_pIntensityPlotWnd; }
    CHXSSpectralPlotsWindow* linearFitPlotWindow() const { return m_pLinearFitPlotWnd; }

signals:
    void saveOnSequenceClose();
    void onMenuActivated(QString strMenu);
    void changeSequenceWindowUnit(const QString& strSeqId, EDISPLAYUNIT eUnit);
    void updateValidity(QWidget* pWidget, bool bValid);
    void addToWorkspace(QWidget* pWidget);
    void updateROIMeasurements(bool bFirst, bool bSecond);
    void updateSpectralResultsInfo();

public slots:
    virtual void selChngTissuePropsCB(QString selectedStr);
    virtual void selChngSourceModelCB(QString selectedStr);
    virtual void selChngTissuePropsCB(int iSelIndex);
    void onDatasetChanged(CHXSDataset* pDataset) override;
    void onSequenceChanged(CHXSSequenceDataset* pSequenceDataset) override;
    virtual void selChngROICB(QString selectedStr);
    virtual void onClickSelectAll();
    virtual void onClickDisplaySelected();
    virtual void onClickAnalyseROI();
    virtual void displaySpectralResults(bool bAnalyse = false);
    virtual ESTATUS onClickSaveResults();
    virtual ESTATUS onClickLoadResults();
    virtual ESTATUS onClickDeleteSavedResults();
    virtual void onChangeMenuName(QString strMenu);
    virtual void on();
    virtual void onClickPlotLinearFit();
    virtual void onClickPlotIntensity();
    void onSequenceAdded(CHXSSequenceDataset* pSeqDataset) override;
    void onSequenceRemoved(CHXSSequenceDataset* pSeqDataset) override;
    virtual void onNewROICreate();
    void updateWavelengths() override;
    void onActiveUserChange();
    void updateUserPreferences();
    void onSelChangeOptProps();
    virtual void onMenuActivated();
    virtual void onMouseClicked(QPoint p);
    virtual void exportSpectralResults();
    virtual void onChangeResultsName(QString str);
    void keyPressEvent(QKeyEvent* event) override;
    virtual void onShowROIListPopupMenu();
    virtual void onSelectROIListPopupMenu();
    void setSequenceValidity(bool bValid) { m_bSequenceValidity = bValid; }
    bool getSequenceValidity() { return m_bSequenceValidity; }
    void onUpdateSpectralResultsInfo();
    void askToSaveExistingResults();
    void updateROIInfo();

protected slots:
    virtual void languageChange();

public:
    /// The sequence-validity pre-check: group, fluorescence and trans-illumination overview
    /// sequences never suit; otherwise showHideSPIPalette.
    void checkSequenceValidity(CHXSSequenceDataset* pSequence);
    /// Click numbers of the chosen filter images; \a pAllRadiance is cleared when one of them is
    /// not shown in radiance.
    QStringList chooseFilterImages(CHXSSequenceDataset* pSequence, bool* pAllRadiance);
    /// The sequence folder (with "/") of the current sequence; empty when it has none.
    QString currentSequenceFolder() const;
    /// The question of askToSaveExistingResults about the current sequence's result.
    void askToSaveCurrentResults();
    /// Runs \a fWork with the sequence \a strID as the current one (its identifier, result
    /// table filled with the rows of its own last run, name box and modified flag) and shows
    /// the current sequence's result again afterwards as it was shown before.
    void workOnSequence(const QString& strID, const std::function<void()>& fWork);
    /// What onSequenceRemoved does for the sequence \a pSequence, which still has its window.
    void removeSequence(CHXSSequenceDataset* pSequence);
    /// Runs \a fWork, which may refill the result table, the results label, the name box and
    /// the result buttons, and then shows again what they showed of the current sequence: its
    /// rows with their selection, the label, the name and the buttons' states.
    void keepShownResults(const std::function<void()>& fWork);
    /// Selects the tissue of a loaded result and names it in the tissue label; false when no
    /// listed tissue is or is held in \a strName.
    bool selectStoredTissue(const QString& strName);
    /// The plot window of a command, created on first use.
    CHXSSpectralPlotsWindow* preparePlotWindow(bool bLinearFit);
    /// The ROI label of the first selected result row; empty when there is none (after the
    /// command's message).
    QString selectedResultLabel();
    /// What a plot command shows: its window (\a pWindow), the selected result's ROI label and
    /// that result's record; no record when the window, the label or the record is missing.
    CSPIResultsManager::Record plotTarget(bool bLinearFit, CHXSSpectralPlotsWindow*& pWindow, QString& strLabel);

    QMenu* m_pROIListMenu = nullptr;
    bool m_bResultsFromFile = false;
    QMenu* m_pResultsContextMenu = nullptr;
    QPointer<CHXSSpectralPlotsWindow> m_pIntensityPlotWnd;
    QPointer<CHXSSpectralPlotsWindow> m_pLinearFitPlotWnd;
    int m_iRenameIndex = -1;
    bool m_bRenamePending = false;
    CHXSOptPropsSelectionWrapper* m_pOptHandler = nullptr;
    bool m_bLoadingResults = false;
    QStringList m_strSavedResultsCopy;
    CSPISpectralAnalysis m_oSpIAnalysis;
    CSPIResultsManager m_oSpectralResultsManager;
    bool m_bWavelengthsReady = false;
    QStringList m_strSelectedClickNumbers;
    QStringList m_strFilterClickNumbers;
    QList<CHXSSpectralResultItem*> m_lstResultItems;
    QList<_tagSROISpectralResults> m_lstROISpectralResults;
    CHXSXYPlot* m_pOptPropsPlot = nullptr;
    QMap<int, CSpectralViewSet> m_mapViewSets;
    QString m_strSelectedROI;
    QStringList m_strAnalysedROIs;
    /// The ROI choice and the ROI names of the last run on one sequence.
    struct RunROIs {
        QString strChoice;
        QStringList lstNames;
    };
    /// The last run's ROIs of each sequence analysed, by sequence identifier in lower case: the
    /// rows that make up a sequence's result when it is not the current one.
    QMap<QString, RunROIs> m_mapRunROIs;
    bool m_bSequenceValidity = false;
    QStringList m_strAllTissueProperties;
    /// Set while a run of Analyze works: it reads the current sequence's identifier after each turn
    /// of events it serves, so a window made active meanwhile is followed once it has ended.
    bool m_bAnalysisRunning = false;
    /// While a run works, keeps following the window made active until the run has ended and
    /// returns true; false when no run works.
    bool followsActiveWindowAfterTheRun();

public:
    /// Marks a run of Analyze as working (its scope sets it for the run's length).
    void setAnalysisRunning(bool bRunning) { m_bAnalysisRunning = bRunning; }
};

/// While set the palette ignores dataset and sequence notifications (the windows it opens or
/// activates itself must not re-drive it).
extern bool m_bProcessWindowActivation;

/// Sets the flag for the scope and restores the value it had before.
class ProcessWindowActivationGuard {
public:
    ProcessWindowActivationGuard() : m_bPrevious(m_bProcessWindowActivation) { m_bProcessWindowActivation = true; }
    ~ProcessWindowActivationGuard() { m_bProcessWindowActivation = m_bPrevious; }
    ProcessWindowActivationGuard(const ProcessWindowActivationGuard&) = delete;
    ProcessWindowActivationGuard& operator=(const ProcessWindowActivationGuard&) = delete;

private:
    bool m_bPrevious;
};
