#include "TomoResultFiles.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/common/FileBeside.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void saveTomoResultFolder(QWidget* pParent, const QString& strType, const QString& strStart,
                          const std::function<void(const QString&)>& write)
{
    const QString strFolder =
        CHXSFileDialog::getExistingDirectory(pParent, QStringLiteral("Save ") + strType + QStringLiteral(" results"), strStart);
    if (strFolder.isEmpty())
        return;
    if (!QFileInfo(strFolder).isWritable()) {
        CHXSErrorHandler::errorMessage(pParent, tag_estatus(64), QString());
        return;
    }
    write(strFolder);
}

bool mayOverwriteTomoFile(QWidget* pParent, const QString& strWhat, const QString& strShown, const QString& strPath)
{
    if (!QFileInfo::exists(strPath))
        return true;
    // Yes and No only, never Cancel (hxdialogs::askOverwrite offers one): a No keeps this file
    // and the other files of the result are still saved.
    return CHXSMessageBox::information(pParent, CHXUtilityFns::getAppName(),
                                       strWhat + strShown
                                           + QStringLiteral(" already exists in the specified path.\nOverwrite existing file?"),
                                       QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
        == QMessageBox::Yes;
}

QString tomoFitParametersText(const QString& strType, const QStringList& lstNames, const QStringList& lstValues)
{
    QString strText = QStringLiteral("\nOptimized ") + strType + QStringLiteral(" Results\n");
    for (int i = 0; i < lstNames.size() && i < lstValues.size(); ++i)
        strText += lstNames.at(i) + QStringLiteral(": ") + lstValues.at(i) + QLatin1Char('\n');
    return strText;
}

bool writeTomoLatin1File(const QString& strPath, const QString& strText)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    const QByteArray oBytes = strText.toLatin1();
    return oFile.write(oBytes) == oBytes.size() && oFile.commit();
}

bool exportTomoSurfaceMesh(C3DMesh* pMesh, const QString& strPath)
{
    if (!pMesh)
        return false;
    // A read-only file is not replaced, as an open for writing would refuse it. The mesh is
    // written under a unique temporary name beside the target, so that no file of the user's is
    // in the way, and takes the target's place in one step with the mode of a file it replaces
    // (0644 for a new one).
    hxformats::CFileBeside oFile(strPath);
    if (!oFile.isReady())
        return false;
    if (!pMesh->export2ASCII(QFile::encodeName(oFile.path()).constData()))
        return false;
    return oFile.commit();
}

void tomoSolverResultRows(ReconstructionBase* pSolver, bool bMedianFilter, QStringList& lstNames, QStringList& lstValues,
                          std::vector<int>& vecCounts)
{
    pSolver->getResultsOutput(lstNames, lstValues);
    pSolver->getNumberofSampleNodeFromImage(vecCounts);
    long long nTotal = 0;
    for (int n : vecCounts)
        nTotal += n;
    lstNames << QStringLiteral("Total # of data pts");
    lstValues << QString::number(nTotal);
    lstNames << QStringLiteral("Median Filter");
    lstValues << (bMedianFilter ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
