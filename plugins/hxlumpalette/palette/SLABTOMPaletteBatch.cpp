// The batch run of the luminescence palette: every "*_SEQ" folder below one parent folder is
// loaded through the program, its saved result loaded and recorded, reconstructed again with the
// palette's settings, saved and recorded, with how far the two source distributions differ.

#include "CHXSSLABTOMPalette.h"

#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "rules/LumPaletteRules.h"

#include <QDir>
#include <QInputDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kDefault = QStringLiteral("DEFAULT");

/// What a batch line records of the source volume shown in a window.
struct VolumeRecord {
    float total = 0.0f;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    Coord3d boxMin, boxMax;
    float voxelSize = 0.0f;
    std::vector<C3DVolume::Voxel> voxels;
};

VolumeRecord recordOf(C3DVolume* pVolume)
{
    VolumeRecord r;
    if (!pVolume)
        return r;
    pVolume->getBBox(r.boxMin, r.boxMax);
    r.voxelSize = pVolume->getVoxelSize();
    r.voxels = pVolume->voxels();
    for (const C3DVolume::Voxel& v : r.voxels)
        r.total += v.intensity;
    pVolume->getCenterOfMassForVoxels(r.centre);
    return r;
}

QString number(double dValue)
{
    return QString::asprintf("%g,", dValue);
}

/// A prompt's answer: Cancel, an empty text or any case of "default" mean "DEFAULT".
QString promptAnswer(const QString& strText)
{
    const QString s = strText.trimmed();
    return s.isEmpty() || s.compare(kDefault, Qt::CaseInsensitive) == 0 ? kDefault : s;
}

} // namespace

QString CHXSSLABTOMPalette::resultValue(const QString& strName)
{
    QStringList lstNames, lstValues;
    m_oBTOMAnalysis.getResultsOutput(lstNames, lstValues);
    const int i = lstNames.indexOf(strName);
    return i >= 0 ? lstValues.value(i) : QString();
}

QString CHXSSLABTOMPalette::batchRowValues(const float (&afCentre)[3], bool bResultValues)
{
    QString s;
    for (const char* pszName : {"Final voxel size (mm)", "Number of voxels", "Reduced Chi2"})
        s += (bResultValues ? resultValue(QString::fromLatin1(pszName)) : QString()) + QLatin1Char(',');
    for (float c : afCentre)
        s += number(double(c));
    return s;
}

bool CHXSSLABTOMPalette::processBatchSequence(const QString& strName, CHXSSequenceWindow* pWindow,
                                              const QString& strSaveName, QString& strLines)
{
    const auto skip = [&](const QString& strWhy) {
        postLogEntry(QStringLiteral("BTOM_BATCH: %1 skipped: %2").arg(strName, strWhy), 2);
        return false;
    };
    // Line 1 records what the sequence held before the batch: the saved result the Name box
    // names, loaded. A sequence without one (never reconstructed, or its result unreadable) is
    // recorded as it is, with no source (the comparison then gives -1) and no result values (the
    // analysis still holds those of the sequence run before), and reconstructed all the same;
    // why the load failed is in the activity log.
    strLines += strName + QLatin1Char(',') + m_pSavedResultsCB->currentText() + QLatin1Char(',');
    m_nResultState = 0;
    onClickResultsLoad();
    const bool bLoaded = m_nResultState == 1;
    const VolumeRecord oLoaded = recordOf(pWindow->get3DVolume());
    strLines += number(double(oLoaded.total)) + batchRowValues(oLoaded.centre, bLoaded) + QLatin1Char('\n');

    m_oBTOMAnalysis.m_bResultsComputed = false;
    onClickRun();
    if (CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(m_strSequenceId))
        if (m_bManualRecon)
            pPreview->onClickStart();
    if (!m_oBTOMAnalysis.m_bResultsComputed)
        return skip(QStringLiteral("the reconstruction gave no result (%1)").arg(statusHint()));
    m_bAutoResultName = true;
    if (strSaveName != kDefault) {
        m_bAutoResultName = false;
        m_pSavedResultsCB->setItemText(m_pSavedResultsCB->currentIndex(), strSaveName);
        m_pSavedResultsCB->setEditText(strSaveName);
    }
    setStatusHint(QString());
    onClickResultsSave();
    m_bAutoResultName = false;
    if (statusHint() != QLatin1String("BTOM Analysis saved successfully."))
        return skip(QStringLiteral("the new result could not be saved (%1)").arg(statusHint()));
    strLines += strName + QLatin1Char(',') + m_pSavedResultsCB->currentText() + QLatin1Char(',');
    const VolumeRecord oNew = recordOf(pWindow->get3DVolume());
    strLines += number(double(oNew.total));
    SVoxelSolutionCompareResult oCompare;
    oCompare.dRelativeDifference = -1.0;
    if (oLoaded.voxelSize > 0.0f && oNew.voxelSize > 0.0f) {
        const Coord3d oMin{std::min(oLoaded.boxMin.x, oNew.boxMin.x), std::min(oLoaded.boxMin.y, oNew.boxMin.y),
                           std::min(oLoaded.boxMin.z, oNew.boxMin.z)};
        const Coord3d oMax{std::max(oLoaded.boxMax.x, oNew.boxMax.x), std::max(oLoaded.boxMax.y, oNew.boxMax.y),
                           std::max(oLoaded.boxMax.z, oNew.boxMax.z)};
        compareVoxelSolutions(oLoaded.voxels, oNew.voxels, oMin, oMax, std::min(oLoaded.voxelSize, oNew.voxelSize), oCompare);
    }
    strLines += batchRowValues(oNew.centre, true) + number(oCompare.dAbsoluteDifference) + number(oCompare.dRelativeDifference)
                + QLatin1Char('\n');
    return true;
}

void CHXSSLABTOMPalette::onClickBatchMode()
{
    m_pBatchProcessBtn->setEnabled(false);
    struct Enable {
        QPushButton* p;
        ~Enable() { p->setEnabled(true); }
    } oEnable{m_pBatchProcessBtn};

    // The active user's last save folder, or the desktop while the user has saved nothing; a
    // folder that has gone since gives its nearest existing parent.
    const CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
    if (strStart.isEmpty())
        strStart = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    strStart = CHXSFileDialog::existingStartFolder(strStart);
    const QString strParent =
        CHXSFileDialog::getExistingDirectory(this, QStringLiteral("Pick the parent folder of the sequences to analyze"), strStart,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (strParent.isEmpty())
        return;
    QString strRun = CHXUtilityFns::generateCurrentSeqName();
    strRun.remove(QStringLiteral("_SEQ"));
    QSaveFile oFile(QDir(strParent).filePath(QStringLiteral("BTOM_BatchRun_%1.csv").arg(strRun)));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        postLogEntry(QStringLiteral("BTOM_BATCH: Unable to open the log file. Abort."), 2);
        return;
    }
    QString strText = QStringLiteral("Sequence_Name,Result_Name,TOTAL_FLUX,Final voxel size (mm),Number of voxels,Reduced Chi2,"
                                     "COM_X,COM_Y,COM_Z,Absolute_Dif,Relative_Dif\n");
    const auto finish = [&]() {
        oFile.write(strText.toLatin1());
        if (!oFile.commit())
            postLogEntry(QStringLiteral("BTOM_BATCH: Unable to open the log file. Abort."), 2);
    };
    const QStringList lstFolders =
        LumPalette::batchSequenceFolders(QDir(strParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    if (lstFolders.isEmpty()) {
        finish();
        return;
    }
    QString strLoadName, strSaveName;
    if (m_lstTestBatchNames.size() == 2) {
        strLoadName = m_lstTestBatchNames[0];
        strSaveName = m_lstTestBatchNames[1];
    } else {
        strLoadName = QInputDialog::getText(this, QStringLiteral("Input"),
                                            QStringLiteral("Specify the existing result name to load(Click Cancel to use DEFAULT):"),
                                            QLineEdit::Normal, kDefault);
        strSaveName = QInputDialog::getText(this, QStringLiteral("Input"),
                                            QStringLiteral("Specify the result name to save(Click Cancel to use DEFAULT):"),
                                            QLineEdit::Normal, kDefault);
    }
    strLoadName = promptAnswer(strLoadName);
    strSaveName = promptAnswer(strSaveName);
    postLogEntry(QStringLiteral("Batch Processing Start:"), 16);

    m_bBatchRunning = true;
    struct EndBatch {
        bool& b;
        ~EndBatch() { b = false; }
    } oEndBatch{m_bBatchRunning};
    // A sequence that cannot be run gets no lines; why goes to the activity log and the batch goes
    // on with the next one.
    const auto skip = [](const QString& strFolder, const QString& strWhy) {
        postLogEntry(QStringLiteral("BTOM_BATCH: %1 skipped: %2").arg(strFolder, strWhy), 2);
    };
    for (const QString& strName : lstFolders) {
        const QString strPath = strParent + QDir::separator() + strName;
        // A sequence open in the program is the user's: the batch neither opens it a second time
        // (the program would stop to say it is loaded) nor closes its window.
        if (CHXSSequenceDataset::isLoadedSequenceInfo(strPath + QLatin1Char('/'), nullptr)) {
            skip(strName, QStringLiteral("it is open in the program; close it to batch-run it."));
            continue;
        }
        ESTATUS eStatus = HXS_NO_PROBLEM;
        emit signalBTOMLoadFile(strPath, true, &eStatus, nullptr);
        if (eStatus != 0) {
            skip(strName, QStringLiteral("the sequence could not be opened."));
            continue;
        }
        CHXSSequenceDataset* pSequence = currentSequence();
        CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
        QString strLines;
        try {
            if (!pWindow) {
                skip(strName, QStringLiteral("the sequence has no window."));
            } else if (!m_bValidData) {
                skip(strName, QStringLiteral("the palette cannot reconstruct this sequence (see the palette's status)."));
            } else {
                if (strLoadName != kDefault) {
                    const int nRow = m_pSavedResultsCB->findText(strLoadName, Qt::MatchExactly | Qt::MatchCaseSensitive);
                    if (nRow >= 0)
                        m_pSavedResultsCB->setCurrentIndex(nRow);
                }
                processBatchSequence(strName, pWindow, strSaveName, strLines);
                strText += strLines;
            }
            if (pWindow)
                pWindow->close();
        } catch (...) {
            postLogEntry(QStringLiteral("Unable to process current sequence!"), 2);
            strText += strLines + QLatin1Char('\n');
        }
    }
    finish();
}
