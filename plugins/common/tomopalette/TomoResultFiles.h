#pragma once
/// \brief The output files of a tomography result written into a folder the user chooses: the
/// folder question, the overwrite question, the fit-parameter text and the surface mesh.
///
/// Texts are Latin-1 and written through a save file; the mesh is written beside its target and
/// moved over it only when complete, so a failed write leaves an existing file as it was.

#include <functional>

#include <QString>
#include <QStringList>

#include <vector>

class C3DMesh;
class ReconstructionBase;
class QWidget;

/// Asks for a folder ("Save <TYPE> results", starting at \a strStart) and calls \a write with it;
/// a folder that cannot be written reports 64. Nothing happens when the user cancels.
void saveTomoResultFolder(QWidget* pParent, const QString& strType, const QString& strStart,
                          const std::function<void(const QString&)>& write);

/// True when \a strPath does not exist yet or the user agrees to replace it; the question names
/// the file as "<strWhat><strShown> already exists in the specified path.".
bool mayOverwriteTomoFile(QWidget* pParent, const QString& strWhat, const QString& strShown, const QString& strPath);

/// "\nOptimized <TYPE> Results\n" and a line "<name>: <value>" for each row.
QString tomoFitParametersText(const QString& strType, const QStringList& lstNames, const QStringList& lstValues);

/// Writes \a strText as Latin-1 through a save file; false when any step failed.
bool writeTomoLatin1File(const QString& strPath, const QString& strText);

/// Writes \a pMesh as ASCII mesh to \a strPath, beside it first; a file written over keeps its
/// mode. False when it was not written, and for a read-only file, which stays as it was.
bool exportTomoSurfaceMesh(C3DMesh* pMesh, const QString& strPath);

/// The rows every computed tomography result starts with: the solver's own rows, then "Total # of
/// data pts" (the sum of the per-image sample counts, which \a vecCounts receives) and "Median
/// Filter" ("TRUE"/"FALSE").
void tomoSolverResultRows(ReconstructionBase* pSolver, bool bMedianFilter, QStringList& lstNames, QStringList& lstValues,
                          std::vector<int>& vecCounts);
