#pragma once
/// \brief The fluorescence tomography palette (`CHXSQTOMPalette`): the "QTOM 3D Reconstruction"
/// page of the tool palette.
///
/// Built here: the frame and form, the solver plug-ins and the method selection with the start
/// button's mode menu, the well-plate quantification list and its result window, the result
/// export, copy and context menu, and the renaming and deleting of saved results with their key
/// handling. The solver's parameter page sits in the advanced dock, which Alt shows and hides.

#include "ui_CHXSQTOMPalette.h"

#include "tomopalette/TomoSolverTable.h"

#include "hxanalysis/palette/HXSBasePalette.h"

#include <QPointer>

class CHXSWPQuantResultWindow;
class QAction;
class QMenu;
class QStackedWidget;
class ReconstructionBase;

class CHXSQTOMPalette : public CHXSBasePalette, public Ui::CHXSQTOMPalette {
    Q_OBJECT
public:
    CHXSQTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags);
    ~CHXSQTOMPalette() override;

    void init() override;
    void destroy() override;
    QSize sizeHint() const override;

    // Solver plug-ins.
    void loadPlugins();
    /// Loads from \a strFolder instead of the program's solver folder.
    void loadPluginsFrom(const QString& strFolder);
    void loadDefaultAlgorithm();
    const CTomoSolverTable& solverTable() const { return m_oSolvers; }
    /// The solver widget the next run uses.
    ReconstructionBase* currentSolver() const { return m_pSolver; }

    virtual bool renameSelectedResult();
    virtual bool initWPQuantResultControls();
    void updateWPQuantResultsControlStatus();
    /// The name of the saved result the index folder is read for ("XML" of the sequence folder).
    QString xmlFolder() const;

    QMenu* m_pResultsMenu = nullptr;
    QStackedWidget* m_algorithmStackedWidget = nullptr;
    bool m_bAcceptSequenceChange = false;
    /// The current sequence holds data this analysis can use (set by the image-set tracking).
    bool m_bValidData = false;
    bool m_bSavingOnRequest = false;
    bool m_bAdvancedOption = false;
    bool m_bResultNameEdited = false;
    int m_nRenameIndex = 0;
    QString m_strQuantResultText;
    CHXSWPQuantResultWindow* m_pQuantResultWindow = nullptr;
    QStringList m_lstTissueProps;
    bool m_bManualRecon = false;
    QMenu* m_pReconMenu = nullptr;

signals:
    void addToWorkspace(QWidget* pWidget);
    void restoreWindows(bool bValue);

public slots:
    void UpdateReconMethod(const QString& strName);
    virtual void onClickStartRecon(QAction* pAction);
    virtual void onDatabaseChanged();
    virtual void onMenuActivated();
    virtual void onMouseClicked(const QPoint& oPoint);
    virtual void exportQTOMResults(bool bCsvOnly = false);
    virtual void writeBTOMResultsToFileFunction(QString strSeparator, QString strPath);
    virtual void onClickExportResultsButton();
    virtual void onChangeResultsName(const QString& strText);
    void onClickResultsDelete() override;
    void onClickQuantResultPB();
    virtual void languageChange();

protected slots:
    void onChangeWPQuantResultCB(QString strText);

protected:
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CHXSSequenceDataset* currentSequence() const;
    void refillSavedResults();

    CTomoSolverTable m_oSolvers;
    ReconstructionBase* m_pSolver = nullptr;
};
