/*
 * Finds candidate library files, loads each one as a Qt plug-in and files the accepted solvers by
 * method name. load takes the paths from tomoSolverFiles in order, and loadOne passes each root
 * object through acceptTomoSolver before the palette's callback assigns a page. The hash answers
 * lookups and the list beside it remembers load order, so both must hold the same names.
 * defaultMethod reads the two and is useful once load has run.
 */
#include "tomopalette/TomoSolverTable.h"

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QSet>

#include <algorithm>

QStringList tomoSolverFiles(const QString& strFolder, const QString& strWord)
{
    const QDir oFolder(strFolder);
    // An empty path is tested separately because QDir would take it for the working directory.
    if (strFolder.isEmpty() || !oFolder.exists())
        return QStringList();
    // Files and links to files; a library reached under two names is tried once.
    QStringList lstNames = oFolder.entryList(QDir::Files, QDir::Unsorted);
    // The order decides the page positions and which of two plug-ins with the same method name
    // wins, so it must not depend on the file system.
    std::sort(lstNames.begin(), lstNames.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    const QString strLowerWord = strWord.toLower();
    QStringList lstPaths;
    QSet<QString> oSeen;
    for (const QString& strName : qAsConst(lstNames)) {
        const QString strLower = strName.toLower();
        // The suffix may stand anywhere in the name, so a versioned "libQTOM.so.1" is taken for
        // the word "qtom".
        if (!strLower.contains(QLatin1String(".so")) || !strLower.contains(strLowerWord))
            continue;
        // The canonical path is empty for a link whose target is gone. With "libqtom.so" linking
        // to "libqtom.so.1", both names give one path and the second is skipped.
        const QString strCanonical = QFileInfo(oFolder.filePath(strName)).canonicalFilePath();
        if (strCanonical.isEmpty() || oSeen.contains(strCanonical))
            continue;
        oSeen.insert(strCanonical);
        lstPaths.append(strCanonical);
    }
    return lstPaths;
}

AnalysisAlgorithmPluginBase* acceptTomoSolver(QObject* pRoot, const QString& strModule)
{
    if (!pRoot)
        return nullptr;
    auto* pSolver = qobject_cast<AnalysisAlgorithmPluginBase*>(pRoot);
    if (!pSolver || !pSolver->defaultVisibilityForPluggin())
        return nullptr;
    if (pSolver->getPaletteModuleName().toLower() != strModule.toLower())
        return nullptr;
    return pSolver;
}

QString tomoSolverFolder()
{
    // An executable in "/opt/app/bin" gives "/opt/app/plugins/Analysismethods".
    QDir oDir(QCoreApplication::applicationDirPath());
    oDir.cdUp();
    return QDir::cleanPath(oDir.absolutePath() + QStringLiteral("/plugins/Analysismethods"));
}

CTomoSolverTable::CTomoSolverTable(QString strWord, QString strModule)
    : m_strWord(std::move(strWord))
    , m_strModule(std::move(strModule))
{
}

void CTomoSolverTable::clear()
{
    // Dropping the entries unloads no library; the root objects live on and can be accepted again
    // by the next load.
    m_oTable.clear();
    m_lstOrder.clear();
}

AnalysisAlgorithmPluginBase* CTomoSolverTable::loadOne(const QString& strPath)
{
    // Destroying a QPluginLoader does not unload its library, so an accepted root object stays
    // valid after this function returns.
    QPluginLoader oLoader(strPath);
    QObject* pRoot = oLoader.instance();
    if (!pRoot) {
        postLogEntry(oLoader.errorString(), 2);
        return nullptr;
    }
    AnalysisAlgorithmPluginBase* pSolver = acceptTomoSolver(pRoot, m_strModule);
    if (!pSolver) {
        // The root object goes with the library; the plug-in deletes a widget it made.
        oLoader.unload();
        return nullptr;
    }
    // A widget that went with an earlier palette, or as an event loop ended, is made again.
    if (!pSolver->getAnalysisPointer())
        pSolver->init();
    return pSolver;
}

int CTomoSolverTable::load(const QString& strFolder,
                           const std::function<int(AnalysisAlgorithmPluginBase*, int)>& onAccepted)
{
    clear();
    int nAccepted = 0;
    for (const QString& strPath : tomoSolverFiles(strFolder, m_strWord)) {
        AnalysisAlgorithmPluginBase* pSolver = loadOne(strPath);
        if (!pSolver)
            continue;
        const QString strName = pSolver->getMethodName();
        AlgorithmInfo oInfo;
        // The callback gets 0 for the first accepted plug-in, 1 for the second; without a callback
        // that number itself is the page index.
        oInfo.index = onAccepted ? onAccepted(pSolver, nAccepted) : nAccepted;
        oInfo.plugin = pSolver;
        // A repeated method name moves to the end, matching the entry replaced in the hash.
        // Methods A, B, A leave the order B, A and two entries, while the returned count is 3.
        m_lstOrder.removeAll(strName);
        m_lstOrder.append(strName);
        m_oTable.insert(strName, oInfo);
        ++nAccepted;
    }
    return nAccepted;
}

QString CTomoSolverTable::defaultMethod(const QString& strType) const
{
    if (m_oTable.isEmpty()) {
        postLogEntry(QStringLiteral("No %1 algorithm plug-ins loaded. %1 palette is not available.").arg(strType), 2);
        return QString();
    }
    if (m_oTable.size() == 1)
        return m_lstOrder.constFirst();
    for (const QString& strName : m_lstOrder) {
        // The guarded pointer is null once its plug-in object has been destroyed, and such an
        // entry is passed over.
        const AlgorithmInfo oInfo = m_oTable.value(strName);
        if (oInfo.plugin && oInfo.plugin->defaultPluginMethod())
            return strName;
    }
    return QString();
}
