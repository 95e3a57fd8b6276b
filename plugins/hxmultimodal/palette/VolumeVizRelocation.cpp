// Finding a result's volume files after its sequence folder moved: the folder of the old name
// searched below the folder that holds the sequence folder, or picked by the user, and the result
// file's data path rewritten in place.

#include "palette/CHXVolumeVizPalette.h"

#include "hxformats/xml/PLXMLWriter.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// Repairs the volume file list of a saved result whose data folder has moved. The old folder's
// name is searched for below a root derived from the result file's path, with a manual choice if
// that finds nothing, and the candidate must contain every listed file name. After the user
// agrees, the path is replaced in the result file first and then in the list in memory, so a
// failed write leaves the list on the old folder. The steps share m_oVolumeFileList, which must be
// filled beforehand.
QString bareName(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// Searches depth first in name order, ignoring case in the order but not in the comparison. An
// earlier sibling is searched to the bottom before a later one is compared: looking for "S7" below
// /data, /data/A/S7 wins over /data/S7. The starting folder's own name is not compared.
QString searchBelow(const QString& strPath, const QString& strName, QSet<QString>& visited)
{
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist or a broken link, which ends
    // that branch.
    if (strCanonical.isEmpty() || visited.contains(strCanonical))
        return QString();
    visited.insert(strCanonical);
    const QDir dir(strPath);
    // Links to folders count as folders (the visited set above keeps a link loop from repeating).
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        const QString strCandidate = sub.fileName() == strName ? sub.absoluteFilePath()
                                                               : searchBelow(sub.absoluteFilePath(), strName, visited);
        if (!strCandidate.isEmpty())
            return strCandidate;
    }
    return QString();
}

} // namespace

bool CHXVolumeVizPalette::askYesNo(const QString& strText)
{
    return CHXSMessageBox::information(this, QApplication::applicationName(), strText, QMessageBox::Yes | QMessageBox::Default,
                                       QMessageBox::No)
           == QMessageBox::Yes;
}

void CHXVolumeVizPalette::notice(const QString& strText)
{
    CHXSMessageBox::information(this, QApplication::applicationName(), strText, QMessageBox::Ok | QMessageBox::Default);
}

// Returns true when the files are in place already or the path was corrected in both the file and
// the list. Declining a question, or a failed step, gives false.
bool CHXVolumeVizPalette::correctResultsDataPath(QString strFileName)
{
    if (m_oVolumeFileList.isEmpty())
        return false;
    // Sorting makes the file tested below independent of the order in which the list was filled,
    // and it leaves the member list sorted.
    std::sort(m_oVolumeFileList.begin(), m_oVolumeFileList.end());
    const QString strFirst = m_oVolumeFileList.first();
    if (strFirst.isNull())
        return false;
    // The first file stands for the whole set; the others are not tested here.
    if (QFileInfo::exists(strFirst))
        return true;
    const QString strOldFolder = strFirst.left(strFirst.lastIndexOf(QLatin1Char('/')));
    // For "/data/S7/a.raw" the old folder is "/data/S7" and the name searched for is "S7".
    const QString strDataFolderName = bareName(strOldFolder);
    if (!askYesNo(tr("The multi-modality results file could not be found. Do you want to try to find it?")))
        return false;
    const QString strRoot = getSearchPath(strFileName);
    if (strRoot.trimmed().isEmpty())
        return false;
    QString strFound = SearchFolder(strRoot, strDataFolderName);
    bool bGood = false;
    if (!strFound.isEmpty()) {
        // A folder of the right name without the right files is rejected outright; the manual
        // choice is offered when no folder of that name turned up.
        bGood = SearchFiles(strFound, m_oVolumeFileList);
    } else if (askYesNo(tr("Unable to find DataPath.\n Do you want to select manually?"))) {
        strFound = chooseDataPathFolder();
        bGood = !strFound.isEmpty();
    }
    if (!bGood) {
        notice(tr("Invaild DataPath, Files are not same as in saved results"));
        return false;
    }
    if (!askYesNo(tr("Found folder '") + strFound + tr("' with filenames mentioned in results set.\n")
                  + tr("Do you want to replace DataPath from \n'") + strOldFolder + tr("'\n to \n'") + strFound + tr("' ?")))
        return false;
    if (!ReplaceValue(strFileName, strOldFolder, strFound))
        return false;
    return UpdateFilesList(strFound);
}

// Drops the last four parts of the path: "/data/study/S7/results/r1/out.xml" gives "/data/study".
// Four parts or fewer, or a result that is not an existing folder, give an empty string, which
// stops the correction.
QString CHXVolumeVizPalette::getSearchPath(QString path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QString strResult;
    if (parts.size() > 4)
        for (int i = 0; i < parts.size() - 4; ++i)
            strResult += parts[i] + QLatin1Char('/');
    if (strResult.trimmed().isEmpty())
        return QString();
    // The trailing slash is cut only when something remains above it. A bare "/" or "C:/" splits
    // into two parts and keeps its slash, without which it would no longer name the root.
    if (strResult.split(QLatin1Char('/')).size() > 2)
        strResult.chop(1);
    return QFileInfo(strResult).isDir() ? strResult : QString();
}

QString CHXVolumeVizPalette::SearchFolder(QString path, QString searchFolder)
{
    // Links to folders are followed like folders; every folder, reached directly or through a
    // link, is looked at once, which ends link loops. The depth is that of the tree.
    QSet<QString> visited;
    return searchBelow(path, searchFolder, visited);
}

// Compares names, not contents or sizes. An empty list would answer true, so callers must make
// sure that there are files to look for.
bool CHXVolumeVizPalette::SearchFiles(QString path, QStringList searchfiles)
{
    for (const QString& strFile : searchfiles)
        if (!QFileInfo::exists(path + QLatin1Char('/') + bareName(strFile)))
            return false;
    return true;
}

// Asks again until a folder holds the listed files or the user gives up, so a non-empty return has
// already passed SearchFiles().
QString CHXVolumeVizPalette::chooseDataPathFolder()
{
    for (;;) {
        const QString strFolder =
            CHXSFileDialog::getExistingDirectory(this, tr("Select Multi-Modality Results Folder"), QDir::currentPath(),
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (strFolder.isEmpty()) {
            notice(tr("The selected folder is empty."));
            return QString();
        }
        if (SearchFiles(strFolder, m_oVolumeFileList))
            return strFolder;
        if (!askYesNo(tr("The files in the selected folder are not the same as in the saved results. Do you want to "
                         "choose a different folder?")))
            return QString();
    }
}

bool CHXVolumeVizPalette::ReplaceValue(QString fileName, QString searchValue, QString replaceValue)
{
    const QFileInfo oInfo(fileName);
    // The folder must be writable as well as the file, because QSaveFile writes a temporary file
    // beside the target and then renames it.
    if (!oInfo.isWritable() || !QFileInfo(oInfo.absolutePath()).isWritable()) {
        postLogEntry(tr("Unable to write multi-modality result file '") + fileName + tr("'."), 2, LogFallback::MessageHandler);
        notice(tr("Write permission was not enabled for the multi-modality result file when trying to update its location. "
                  "The file was not updated."));
        return false;
    }
    QFile oIn(fileName);
    if (!oIn.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The folders as the result writer stores them in an attribute.
    const QString strOld = QStringLiteral("DataPath=\"") + CPLXMLWriter::protect(searchValue) + QLatin1Char('"');
    const QString strNew = QStringLiteral("DataPath=\"") + CPLXMLWriter::protect(replaceValue) + QLatin1Char('"');
    QByteArray out;
    bool bChanged = false;
    while (!oIn.atEnd()) {
        QString strLine = QString::fromUtf8(oIn.readLine());
        while (strLine.endsWith(QLatin1Char('\n')) || strLine.endsWith(QLatin1Char('\r')))
            strLine.chop(1);
        // The closing quote is part of the search text, so "/data/S7" does not match a stored
        // "/data/S70". The marker and the attribute must stand on the same line.
        if (strLine.contains(QLatin1String("HX.MultiModality.Data.Path")) && strLine.contains(strOld)) {
            strLine.replace(strOld, strNew);
            bChanged = true;
        }
        // Line ends were stripped above and each line gets a single '\n' back, so a last line
        // without one gains it.
        out += strLine.toUtf8() + '\n';
    }
    oIn.close();
    // With no matching line the file is left untouched, and the false return keeps the caller from
    // updating its list.
    if (!bChanged)
        return false;
    // The result is replaced whole or not at all.
    QSaveFile oOut(fileName);
    // A failed open or a short write skips commit(), and QSaveFile then discards its temporary
    // file, leaving the old result as it was.
    return oOut.open(QIODevice::WriteOnly) && oOut.write(out) == out.size() && oOut.commit();
}

// Keeps each file's name and swaps its folder: with path "/new/S7", "/old/S7/a.raw" becomes
// "/new/S7/a.raw". Existence is not checked here; the caller has done that through SearchFiles().
bool CHXVolumeVizPalette::UpdateFilesList(QString path)
{
    if (m_oVolumeFileList.isEmpty())
        return false;
    for (QString& strFile : m_oVolumeFileList)
        strFile = path + QLatin1Char('/') + bareName(strFile);
    return true;
}
