#pragma once
/// \brief The solver plug-ins of a tomography palette (`CTomoSolverTable`).
///
/// A tomography palette solves nothing itself: each reconstruction method is a solver plug-in in
/// the program's "plugins/Analysismethods" folder. The table scans that folder, keeps the plug-ins
/// whose root object implements the solver interface, is visible and names the palette's module,
/// and files each under its method name with the position at which the palette shows its widget.
/// Accepted plug-ins stay loaded for the program's run; refused ones are unloaded.
///
/// File names are taken when their lower-cased form contains ".so" and the palette's word
/// ("qtom", "btom"); only plain files (no links, no folders) are tried, each canonical path once,
/// in plain character order (upper case before lower case).

#include <functional>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

class AnalysisAlgorithmPluginBase;
class QObject;

/// One accepted solver: the position of its widget among the palette's method pages (the same as
/// its item in the method list) and its guarded root object.
struct AlgorithmInfo {
    int index = -1;
    QPointer<AnalysisAlgorithmPluginBase> plugin;
};

/// The files of \a strFolder that a palette of \a strWord tries, as absolute paths, in order.
QStringList tomoSolverFiles(const QString& strFolder, const QString& strWord);

/// The solver interface of \a pRoot when the palette of module \a strModule (compared without
/// regard to case) takes it: castable, visible and of that module; null otherwise.
AnalysisAlgorithmPluginBase* acceptTomoSolver(QObject* pRoot, const QString& strModule);

/// "plugins/Analysismethods" next to the executable's folder.
QString tomoSolverFolder();

class CTomoSolverTable {
public:
    CTomoSolverTable(QString strWord, QString strModule);

    /// Empties the table and loads the accepted plug-ins of \a strFolder in file order; a file
    /// without a root object is logged as a warning with the loader's error text. Calls
    /// \a onAccepted for each accepted plug-in with the number of plug-ins accepted before it;
    /// the caller shows its widget and method name and returns the page index it got. A plug-in
    /// whose widget is gone (it went with an earlier palette) makes it again first. A later
    /// plug-in of a method name already filed replaces the entry. Returns the number accepted.
    int load(const QString& strFolder,
             const std::function<int(AnalysisAlgorithmPluginBase*, int)>& onAccepted);

    /// The method a palette selects first: the first plug-in (in load order) that says it is the
    /// default, else the only one when there is exactly one; empty otherwise. With no plug-in at
    /// all, logs "No <TYPE> algorithm plug-ins loaded. <TYPE> palette is not available.".
    QString defaultMethod(const QString& strType) const;

    bool isEmpty() const { return m_oTable.isEmpty(); }
    int count() const { return m_oTable.size(); }
    bool contains(const QString& strName) const { return m_oTable.contains(strName); }
    AlgorithmInfo info(const QString& strName) const { return m_oTable.value(strName); }
    /// Method names in load order.
    QStringList methodNames() const { return m_lstOrder; }

private:
    AnalysisAlgorithmPluginBase* loadOne(const QString& strPath);
    void clear();

    QString m_strWord;
    QString m_strModule;
    QHash<QString, AlgorithmInfo> m_oTable;
    QStringList m_lstOrder;
};

