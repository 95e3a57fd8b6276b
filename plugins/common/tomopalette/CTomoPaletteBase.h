#pragma once
/// \brief The frame the two tomography palettes share (`CTomoPaletteBase`): the solver plug-ins
/// with their pages and method list, the start button's mode menu, the result table's context
/// menu, the saved-result box, the connections of the form's buttons, the optical-property
/// controls, the palette's width and its Escape key.
///
/// A palette derives from it and from its own form; after `setupUi` it names the controls this
/// base works with (`setControls`), then runs its `init`. Every connection the base makes is a
/// unique one, so that another `init` does not double a slot.

#include "tomopalette/TomoSolverTable.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPixmap>

#include <functional>
#include <initializer_list>

class CHXSAnalysisUserInterface;
class CHXSOptPropsSelectionWrapper;
class CHXSSequenceWindow;
class CHXSXYPlot;
class QAction;
class QLayout;
class QComboBox;
class QDockWidget;
class QHideEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CTomoPaletteBase : public CHXSBasePalette {
    Q_OBJECT
public:
    /// The controls of the palette's form that the base works with.
    struct Controls {
        QToolButton* pStart = nullptr;
        QComboBox* pMethods = nullptr;
        QComboBox* pSavedResults = nullptr;
        QPushButton* pSave = nullptr;
        QPushButton* pLoad = nullptr;
        QPushButton* pDelete = nullptr;
        QPushButton* pExport = nullptr;
        QPushButton* pPhotonDensityMaps = nullptr;
        QPushButton* pCheckAlignment = nullptr;
        QPushButton* pQuantResult = nullptr;
        QComboBox* pQuantResultChoice = nullptr;
        QTreeWidget* pResults = nullptr;
        /// The solver settings that Alt shows, floating as a window of their own.
        QDockWidget* pParamsDock = nullptr;
    };

    /// \a strKind is the palette's kind ("QTOM", "BTOM"); \a strSolverTag and \a strSolverGroup
    /// name its solver plug-ins and their settings group (see `CTomoSolverTable`).
    CTomoPaletteBase(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags, const QString& strKind,
                     const QString& strSolverTag, const QString& strSolverGroup);
    ~CTomoPaletteBase() override;

    QSize sizeHint() const override;

    // Solver plug-ins.
    void loadPlugins();
    /// Loads from \a strFolder instead of the program's solver folder.
    void loadPluginsFrom(const QString& strFolder);
    void loadDefaultAlgorithm();
    /// Selects the solver method a saved result names (an empty name stands for "NNLS") when a
    /// loaded solver plug-in offers it; otherwise warns that the method is not loaded and selects
    /// the default one.
    void selectStoredMethod(QString strMethod);
    const CTomoSolverTable& solverTable() const { return m_oSolvers; }

    /// The current sequence; null without one.
    CHXSSequenceDataset* currentSequence() const;
    /// The folder of the saved-result index: "XML" in the sequence's folder; empty without a
    /// sequence.
    QString xmlFolder() const;

    /// Asks whether the unsaved result of the current sequence is to be saved (with a Cancel
    /// button when \a bAllowCancel); false when the user cancels or the save fails.
    virtual bool askToSaveExistingResults(bool bAllowCancel) = 0;
    /// Disables (\a bDisable) or enables the photon-density-maps and save buttons.
    virtual void disableResultsTab(bool bDisable) = 0;
    /// The data preview's picture for printing while the active window shows it; else null.
    virtual QPixmap getPrintPreviewPixmap() = 0;

    /// The current sequence holds data this analysis can use (set by the image-set tracking).
    bool m_bValidData = false;

public slots:
    /// Shows the solver page of the method \a strName and makes its widget the next run's.
    virtual void UpdateReconMethod(const QString& strName) = 0;
    /// A mode of the start button's menu chosen.
    virtual void onClickStartRecon(QAction* pAction) = 0;
    /// An entry of the result table's context menu chosen.
    virtual void onMenuActivated() = 0;
    /// The result table's context menu asked for at \a oPoint.
    virtual void onMouseClicked(const QPoint& oPoint) = 0;
    virtual void onClickExportResultsButton() = 0;
    virtual void onClickPhotonDensityMap() = 0;
    virtual void onClickCheckAlignment() = 0;
    virtual void onClickQuantResultPB() = 0;
    virtual void onChangeWPQuantResultCB(QString strName) = 0;
    virtual void onChangeResultsName(const QString& strText) = 0;
    virtual void onSelChangeOptProps() = 0;
    virtual void enableReconstruction(bool bEnable) = 0;
    /// The data library changed: the tissue and source lists are read again.
    virtual void onDatabaseChanged() = 0;
    /// Copies to the clipboard what the palette shows on the tab \a strTab.
    virtual void CopyToClipboard(QString strTab) = 0;
    /// The program's advanced mode switched to \a bAdvanced.
    virtual void advanced_mode_options(bool bAdvanced) = 0;

protected:
    /// Also follows the tool palette page the palette is put on (see `hideEvent`).
    bool event(QEvent* pEvent) override;
    /// The floating solver settings go with the palette: they do not stay over the windows of
    /// other sequences or palettes, nor when the tool palette page holding the palette collapses,
    /// and the next Alt on the palette once it is shown and its page open shows them again.
    void hideEvent(QHideEvent* pEvent) override;

    /// Names the form's controls; the calibration table's button gets its picture.
    void setControls(const Controls& oControls);
    const Controls& controls() const { return m_oControls; }
    /// The stack the solver pages go to.
    virtual QStackedWidget* solverStack() const = 0;

    /// The palette's font two points smaller, on the palette and on \a lstLabels.
    void useSmallFont(std::initializer_list<QWidget*> lstLabels);
    /// Makes the solver page stack under \a pLayout when \a pStack is null yet.
    void makeSolverStack(QStackedWidget*& pStack, QLayout* pLayout);
    /// The start button's menu of the two modes, "Reconstruct" chosen, once; its choice goes to
    /// `onClickStartRecon`.
    void makeStartMenu(QMenu*& pMenu);
    /// The result table's context menu ("Copy", "Select All", "Export Results"), once.
    void makeResultsMenu(QMenu*& pMenu);
    /// The saved-result box's control, once, with the palette's tags and index file.
    void makeResultsTabControl();
    /// Connects the form's buttons, the saved-result name and the calibration choice to their
    /// slots.
    void connectControls();
    /// Connects the method list to `UpdateReconMethod`; made after the first fill, so that filling
    /// the list selects nothing by itself.
    void connectMethodList();
    /// The optical-property controls: the plot in \a pPlotFrame, the tissue and source lists
    /// emptied to "<< Database not found >>", the selection wrapper made once and filled for
    /// \a eKind; \a lstTissues gets the tissue names as the library lists them.
    void initOptPropsControls(CHXSOptPropsSelectionWrapper*& pHandler, CHXSXYPlot*& pPlot, QWidget* pPlotFrame,
                              QComboBox* pTissues, QComboBox* pSources, QLineEdit* pIndex, QComboBox* pPlotChoice,
                              RECONTYPE eKind, QStringList& lstTissues);

    /// The checked rows of the image list \a pList; with \a pSelected, which is emptied first, the
    /// first-column texts of those rows go into it.
    static int checkedImageCount(const QTreeWidget* pList, QHash<QString, bool>* pSelected = nullptr);
    /// Whether a result's measured photon-density maps are shown rather than its simulated ones:
    /// the sequence's current map kind is "Measured" (any case); an empty list of kinds, or no
    /// sequence, shows the simulated ones.
    static bool showsMeasuredMaps(CHXSSequenceDataset* pSequence);
    /// The last steps of a run's start. Fewer than \a nLeast checked images: the data preview tab
    /// is cancelled, "At least two wavelengths should be selected for the reconstruction..." logged,
    /// the window's tool palette brought up to date and false given. Otherwise the data preview
    /// opens with the checked images, without what lies outside the subject's photograph, the start
    /// button is disabled, and with \a bOneClick the preview that \a preview gives then (when
    /// \a pWindow shows a "Data Preview" tab) starts the run at once with its parameters.
    bool openPreviewForRun(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, int nChecked, int nLeast,
                           bool bOneClick, const std::function<CHXSAnalysisUserInterface*()>& preview);

    // The automatic choice of images and the two sets that follow it: the selected-images set
    // (`m_oAutoSelection`, what the choice selected) and the checked-images set
    // (`m_oSelectedWavelengths`, the check marks while a data preview is open).
    /// With \a pList's signals blocked: the selected-images set emptied; every top-level row whose
    /// name \a fnTaken accepts selected, checked and put into the set; then every row that
    /// `notSuggestedImagesFromDatasets` names for the current sequence, or whose name
    /// \a fnUnsuitable accepts (among the taken rows), deselected and taken out of the set; every
    /// row checked exactly when it is selected. The current sequence's data preview, which shows the
    /// old choice, is cancelled afterwards.
    void autoSelectImages(QTreeWidget* pList, const std::function<bool(const QString&)>& fnTaken,
                          const std::function<bool(const QString&)>& fnUnsuitable);
    /// Every top-level row of \a pList selected exactly when its name is in the selected-images
    /// set, under the palette's mutex with the list's signals blocked.
    void showSelectedImageSet(QTreeWidget* pList);
    /// \a pItem's check mark followed in the checked-images set, under the palette's mutex with
    /// \a pList's signals blocked, while the current sequence has a data preview: nothing when mark
    /// and set agree; otherwise the set follows it, and with fewer than \a nLeast names the data
    /// preview closes and "At least two wavelengths should be selected for the reconstruction..."
    /// goes to the activity log as an error; else \a fnShow gets the row to hand to the preview.
    void followCheckMark(QTreeWidget* pList, QTreeWidgetItem* pItem, int nLeast,
                         const std::function<void(QTreeWidgetItem*)>& fnShow);

    /// How `fillQuantChoice` found the quantification archive.
    enum class QuantArchive { Missing, Unreadable, Read };
    /// The calibration choice filled from the archive \a strArchive: a missing file adds
    /// "Database not found" and "None" and disables the calibration table's button; an archive that
    /// cannot be read adds nothing; otherwise "None" and the result names \a fnNames makes of the
    /// archive's entry names are added.
    QuantArchive fillQuantChoice(const QString& strArchive,
                                 const std::function<QStringList(const QStringList&)>& fnNames);
    /// A "Data Preview" tab of \a pWindow: the data preview it shows keeps Start disabled (the
    /// preview starts the run); a tab showing none enables Start.
    void followDataPreviewTab(CHXSSequenceWindow* pWindow);

    /// The current sequence's median-filter switch (on for a sequence that has none yet) on
    /// \a pInterface's median-filter box and its image view, with the box's signals blocked.
    void showMedianFilterSwitch(CHXSAnalysisUserInterface* pInterface);

    const QString m_strKind;
    CTomoSolverTable m_oSolvers;
    /// The median-filter switch of each sequence (by identifier), set by a run and by a result
    /// applied, dropped when the sequence closes.
    QHash<QString, bool> m_oMedianFilterFlags;

private:
    /// Hides the solver settings while they float as a window of their own.
    void hideFloatingSettings();
    /// Connects to the collapse of the tool palette page that now holds the palette, if any.
    void followPage();

    Controls m_oControls;
    QMetaObject::Connection m_oPageCollapse;
};
