// The luminescence analysis's results: the rows, the results folder, the photon-density CSV and
// the maps handed to the sequence window.

#include "CBTOMAnalysis.h"

#include "tomopalette/TomoResultFiles.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Cuts the folder part, the ".txt" and the prefix from a database name, ignoring case. Without a
// slash lastIndexOf gives -1, so mid(0) keeps the whole name. For example
// "props/OptProp-Muscle.txt" with the prefix "OptProp-" becomes "Muscle". remove() takes out every
// occurrence, not just one at the start or the end.
QString CBTOMAnalysis::databaseDisplayName(const QString& strName, const QString& strPrefix)
{
    QString s = strName.mid(strName.lastIndexOf(QLatin1Char('/')) + 1);
    s.remove(QStringLiteral(".txt"), Qt::CaseInsensitive);
    s.remove(strPrefix, Qt::CaseInsensitive);
    return s;
}

bool CBTOMAnalysis::resultRows(QStringList& lstNames, QStringList& lstValues)
{
    // A loaded result brings its own rows. They are handed back as stored, because the solver
    // holds nothing that belongs to them.
    if (m_bResultsLoaded) {
        lstNames = m_strResultNames;
        lstValues = m_strResultValues;
        return true;
    }
    if (!m_bResultsComputed || !m_p3DRecon)
        return false;
    std::vector<int> vecCounts;
    tomoSolverResultRows(m_p3DRecon, isMedianFilterOn(), lstNames, lstValues, vecCounts);
    // QMap iterates in key order, so the threshold rows come out sorted by filter name whatever
    // the order in which the images were added.
    for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend(); ++it) {
        if (!it->selected || it.key().toLower() == QLatin1String("open") || !it->dataset)
            continue;
        lstNames << QString::asprintf("Image Threshold (%s)", it.key().toLatin1().constData());
        // The threshold is the reciprocal of the dynamic range in percent: a range of 20 gives
        // 5.0%. A range of zero is shown as 0.0% instead of dividing by it.
        const float fThreshold = it->dynamicRange != 0.0f ? (1.0f / it->dynamicRange) * 100.0f : 0.0f;
        lstValues << QString::asprintf("%.1f%%", double(fThreshold));
    }
    if (!vecCounts.empty()) {
        size_t p = 0;
        // The counts carry no names and are matched by position: p moves on only for a selected
        // image other than "open". The solver's counts therefore have to follow the key order of
        // the map.
        for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend() && p < vecCounts.size(); ++it) {
            if (!it->selected || it.key().toLower() == QLatin1String("open"))
                continue;
            lstNames << QString::asprintf("Samples of Image (%s)", it.key().toLatin1().constData());
            lstValues << QString::number(vecCounts[p++]);
        }
    }
    lstNames << QStringLiteral("Tissue Properties");
    lstValues << databaseDisplayName(m_strTissueDatabase, QStringLiteral("OptProp-"));
    lstNames << QStringLiteral("Source Spectrum");
    lstValues << databaseDisplayName(m_strSourceDatabase, QStringLiteral("Spectrum-"));
    return true;
}

void CBTOMAnalysis::getResultsOutput(QStringList& lstNames, QStringList& lstValues)
{
    resultRows(lstNames, lstValues);
}

void CBTOMAnalysis::saveAnalysisResults(QWidget* pParent, QString strFolder)
{
    if (!m_bResultsComputed)
        return;
    // The lambda receives the folder finally chosen, which may differ from strFolder, and each
    // writer puts its own file there.
    saveTomoResultFolder(pParent, QStringLiteral("BTOM"), strFolder, [this, pParent](const QString& strChosen) {
        saveOptimizedFitparameters(pParent, strChosen);
        saveSourceVolume(pParent, strChosen);
        save3DSurfaceMesh(pParent, strChosen);
        savePhotonDensityMaps(pParent, strChosen);
    });
}

void CBTOMAnalysis::saveOptimizedFitparameters(QWidget* pParent, QString strFolder)
{
    if (strFolder.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to save BTOM fit parameters in the selected folder."), 1);
        return;
    }
    const QString strPath = strFolder + QStringLiteral("/btom-results.txt");
    // Asked before the wait cursor is set, so that a refusal can return without leaving the cursor
    // changed.
    if (!mayOverwriteTomoFile(pParent, QStringLiteral("BTOM fit parameters file: "), QFileInfo(strPath).fileName(), strPath))
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    QStringList lstNames, lstValues;
    resultRows(lstNames, lstValues);
    if (!writeTomoLatin1File(strPath, tomoFitParametersText(QStringLiteral("BTOM"), lstNames, lstValues)))
        postLogEntry(QStringLiteral("Unable to save BTOM fit parameters in the file ") + strPath + QLatin1Char('.'), 1);
    CHXUtilityFns::restoreCursor();
}

void CBTOMAnalysis::save3DSurfaceMesh(QWidget* pParent, QString strFolder)
{
    if (!m_p3DMesh) {
        postLogEntry(QStringLiteral("Invalid 3D mesh data, unable to save mesh data."), 1);
        return;
    }
    if (strFolder.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to save 3D surface mesh in the selected folder."), 1);
        return;
    }
    const QString strPath = strFolder + QStringLiteral("/btom-surfacemesh.xmh");
    if (!mayOverwriteTomoFile(pParent, QStringLiteral("3D Surface mesh file: "), QFileInfo(strPath).fileName(), strPath))
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    if (!exportTomoSurfaceMesh(m_p3DMesh, strPath))
        postLogEntry(QStringLiteral("Unable to save 3D surface mesh in the selected folder."), 3);
    CHXUtilityFns::restoreCursor();
}

void CBTOMAnalysis::savePhotonDensityMaps(QWidget* /*pParent*/, QString /*strFolder*/)
{
    // Photon-density maps have no file of their own: they travel in the result file and the CSV.
}

// The pointer leads into this analysis or into its solver and is not the caller's to free. It is
// null without a solver, and a later run or load changes what it points to, so a caller that keeps
// the maps copies them.
const std::vector<std::vector<float>>* CBTOMAnalysis::measuredMaps() const
{
    if (m_bResultsLoaded)
        return &m_oMeasuredMaps;
    return m_p3DRecon ? &m_p3DRecon->m_vMeasuredPhotonDensity : nullptr;
}

const std::vector<std::vector<float>>* CBTOMAnalysis::simulatedMaps() const
{
    if (m_bResultsLoaded)
        return &m_oSimulatedMaps;
    return m_p3DRecon ? &m_p3DRecon->m_vSimulatedPhotonDensity : nullptr;
}

// Writes a title line, a heading line and one line per point, with all the simulated columns
// before the measured ones. Two filters and three points make five lines, and each line after the
// title has four columns.
QString CBTOMAnalysis::photonDensityCSV(const QStringList& lstNames, const std::vector<std::vector<float>>& simulated,
                                        const std::vector<std::vector<float>>& measured, size_t nPoints)
{
    const int n = lstNames.size();
    QString s = QStringLiteral("Photon Density Maps\n");
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("Simulated:") + lstNames[i] + QLatin1Char(',');
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("Measured:") + lstNames[i] + (i + 1 < n ? QStringLiteral(",") : QStringLiteral("\n"));
    // A missing map or one shorter than nPoints reads as 0, which keeps the columns aligned in
    // each line.
    auto value = [](const std::vector<std::vector<float>>& maps, int i, size_t p) {
        return size_t(i) < maps.size() && p < maps[size_t(i)].size() ? double(maps[size_t(i)][p]) : 0.0;
    };
    for (size_t p = 0; p < nPoints; ++p) {
        for (int i = 0; i < n; ++i)
            s += QString::asprintf("%g,", value(simulated, i, p));
        // The last measured column ends the line in place of a comma. With no names nothing would
        // end it, which is why exportPhotonDensityCSV turns an empty name list away first.
        for (int i = 0; i < n; ++i)
            s += QString::asprintf(i + 1 < n ? "%g," : "%g\n", value(measured, i, p));
    }
    return s;
}

bool CBTOMAnalysis::exportPhotonDensityCSV(const QString& strPath)
{
    if (!m_p3DMesh)
        return false;
    const size_t nPoints = m_p3DMesh->getNumOfVertices();
    const std::vector<std::vector<float>>* pSimulated = simulatedMaps();
    const std::vector<std::vector<float>>* pMeasured = measuredMaps();
    QStringList lstNames;
    getSelectedWaveFilterNames(lstNames);
    // Having nothing to export counts as success and creates no file. False is left for a missing
    // mesh or a failed write.
    if (!pSimulated || !pMeasured || lstNames.isEmpty() || nPoints == 0)
        return true;
    if (!writeTomoLatin1File(strPath, photonDensityCSV(lstNames, *pSimulated, *pMeasured, nPoints))) {
        postLogEntry(QStringLiteral("Unable to open a file for saving photon density mapping."), 3);
        return false;
    }
    return true;
}

void CBTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget* /*pParent*/, QString strPath)
{
    exportPhotonDensityCSV(strPath);
}

bool CBTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bMeasured, int nIndex)
{
    if (!pWindow)
        return false;
    QStringList lstNames;
    getSelectedWaveFilterNames(lstNames);
    const std::vector<std::vector<float>>* pSimulated = simulatedMaps();
    const std::vector<std::vector<float>>* pMeasured = measuredMaps();
    if (!pSimulated)
        return false;
    // The window copies the arrays.
    QMap<QString, float*> mapSimulated;
    // Map i belongs to the i-th selected filter name, so the loop stops at the shorter of the two
    // lists. The const_cast only satisfies the window's parameter type.
    for (size_t i = 0; i < pSimulated->size() && int(i) < lstNames.size(); ++i)
        mapSimulated.insert(lstNames[int(i)].trimmed(), const_cast<float*>((*pSimulated)[i].data()));
    // The simulated maps go first, and if the window refuses them the measured ones are not tried.
    if (!pWindow->setPhotonDensityMapping(false, mapSimulated))
        return false;
    QMap<QString, float*> mapMeasured;
    if (pMeasured)
        for (size_t i = 0; i < pSimulated->size() && i < pMeasured->size() && int(i) < lstNames.size(); ++i)
            mapMeasured.insert(lstNames[int(i)].trimmed(), const_cast<float*>((*pMeasured)[i].data()));
    const bool bResult = pWindow->setPhotonDensityMapping(true, mapMeasured);
    // nIndex only picks the map to display. An index outside the name list leaves the display as
    // it is and does not change the returned value.
    if (bResult && nIndex >= 0 && nIndex < lstNames.size())
        pWindow->onPhotonDensityMapChange(bMeasured, lstNames[nIndex]);
    return bResult;
}
