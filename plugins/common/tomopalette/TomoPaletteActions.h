#pragma once
/// \brief What the tomography palettes do alike with their widgets: the solver pages and method
/// list, the saved-result box (rename, delete, the keys of its name editor), and the export, copy
/// and context menu of the result table.
///
/// Each palette keeps its own widgets and names; these functions get them passed, with the
/// palette's kind ("QTOM", "BTOM") for the texts the user sees.

#include <functional>

#include <QString>

class AnalysisAlgorithmPluginBase;
class CHXSBasePalette;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class CTomoSolverTable;
class QComboBox;
class QDockWidget;
class QStackedWidget;
class QThread;
class QTreeWidget;
class QWidget;

// ---- Before a run ------------------------------------------------------------------------------

/// Refuses a run on the sequence's invalid surface: tells the user (over \a pParent), removes the
/// surface and leaves "<kind> reconstruction failed." in \a oPalette's status; false then. True
/// when the sequence has no surface or a valid one. With \a bAsk false (a batch) the text goes to
/// the activity log instead of a box.
bool acceptTomoSurface(CHXSBasePalette& oPalette, QWidget* pParent, CHXSSequenceDataset* pSequence, const QString& strType,
                       bool bAsk = true);

/// Empties the 3D scene of \a pWindow before a run: the sources removed, the source volume
/// emptied, the slice views and the scene drawn again.
void clearTomoScene(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow);

/// Draws a result just put into the 3D scene of \a pWindow: the slice views rebuilt and drawn
/// with the new source volume, the scene drawn again, and the window's 3D tools brought up to it.
void showTomoResultScene(CHXSSequenceWindow* pWindow);

/// Waits for the analysis thread \a oThread while the events are served: the solver carries some of
/// its steps out on this thread while the analysis thread waits. The first Cancel of the long
/// process calls \a stop, which asks the solver to end at its next check. The events the run posted
/// before it ended are served before the wait returns. True when the user cancelled.
bool waitForTomoRun(QThread& oThread, const std::function<void()>& stop);

// ---- Solver pages ------------------------------------------------------------------------------

/// Takes every page off \a pStack, hidden. The pages stay children of the stack: a solver widget
/// must be deleted while the application lives, and the palette goes before it does.
void releaseTomoSolverPages(QStackedWidget* pStack);

/// Loads the solver plug-ins of \a strFolder into \a oTable: each accepted solver's widget becomes
/// a page of \a pStack and its method name an item of \a pMethods (a solver without a widget is
/// refused). The pages and items of an earlier load go first.
void loadTomoSolverPages(CTomoSolverTable& oTable, const QString& strFolder, QStackedWidget* pStack,
                         QComboBox* pMethods);

/// Shows the page and selects the item of the method \a strName, without signals. Returns its
/// plug-in, or null when the table does not hold the method (nothing changes then).
AnalysisAlgorithmPluginBase* showTomoSolverPage(const CTomoSolverTable& oTable, const QString& strName,
                                                QStackedWidget* pStack, QComboBox* pMethods);

// ---- Saved results -------------------------------------------------------------------------------

/// Reads the saved-result names of the palette's sequence again into its results tab.
void refillTomoSavedResults(CHXSBasePalette& oPalette);

/// Renames the saved result \a strOld of the palette's sequence to \a strNew. A taken name is
/// reported in a box and counts as handled (true); another failure shows its reason and returns
/// false. On success the list is read again, the sequence's results count as modified and the
/// status says "<TYPE> analysis results renamed...".
bool renameTomoResult(CHXSBasePalette& oPalette, const QString& strType, const QString& strOld, const QString& strNew);

/// Deletes the saved result \a strName of the palette's sequence after the user confirmed it (when
/// \a bConfirm). A name the results tab does not list logs "File not found."; a failed removal
/// logs its reason.
void deleteTomoResult(CHXSBasePalette& oPalette, const QString& strType, const QString& strName, bool bConfirm);

/// The keys of the saved-result name editor and the parameter dock. Escape puts the edited name
/// back; Return or Enter reads the list again for an empty name, or renames through \a rename
/// when the name changed (a failure shows "Unable to rename <TYPE> analysis results" and puts the
/// old name back); Alt shows the solver's parameter dock floating or closes it. Returns false for
/// any other key.
bool handleTomoPaletteKey(CHXSBasePalette& oPalette, const QString& strType, int nKey, QComboBox* pSavedResults,
                          QDockWidget* pParamsDock, bool& bNameEdited, int nEditedIndex,
                          const std::function<bool()>& rename);

// ---- Result table export, copy, context menu -----------------------------------------------------

/// Asks for the file the result table goes to in a dialog titled \a strTitle ("<TYPE> Results File
/// (*.txt);;CSv(*.csv)", or CSV only) and calls \a write with the separator and the final path. An unwritable folder or file
/// reports 64; a name that is too long is said in a box, after which the dialog comes again.
void exportTomoResults(QWidget* pParent, const QString& strType, const QString& strTitle, bool bCsvOnly,
                       const std::function<void(const QString&, const QString&)>& write);

/// Writes the header and all rows of \a pTree to \a strPath with \a strSeparator; a failed write
/// reports 64 (an existing file stays as it was).
void writeTomoResultsFile(QWidget* pParent, const QTreeWidget* pTree, const QString& strSeparator, const QString& strPath);

/// Puts the header and the selected rows of \a pTree on the clipboard.
void copyTomoResults(const QTreeWidget* pTree);

/// The result table's context menu: "Export Results" (only with rows) calls \a exportAll,
/// "Select All" selects every row, "Copy" copies the selected rows. Compared without regard to case.
void tomoResultsMenuAction(QTreeWidget* pTree, const QString& strAction, const std::function<void()>& exportAll);
