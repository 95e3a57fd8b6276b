/*
 * Small helpers for a viewer that opens lists of image files: they name tabs, filter dropped
 * files, find a frame within several files and identify a set of files. None keeps state between
 * calls.
 */
#include "rules/HXDicomViewRules.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace hxdicomview {

QString tabTitle(const QStringList& paths)
{
    if (paths.isEmpty())
        return QString();
    const QString strFirst = QFileInfo(paths.first()).completeBaseName();
    if (paths.size() < 2)
        return strFirst;
    const QString strSecond = QFileInfo(paths.at(1)).completeBaseName();
    const int n = strSecond.length();
    if (n < 2)
        return strFirst;
    int nFound = 0;
    // Tries ever shorter beginnings of the second name, stopping above half its length, and
    // accepts a match anywhere in the first. For "scan_top_0001" and "scan_top_0002" 12 characters
    // match, cut to 10 below, giving "scan_top_0...".
    for (int nTry = 0; nTry < n / 2; ++nTry) {
        const int k = n - nTry;
        if (strFirst.contains(strSecond.left(k))) {
            nFound = k;
            break;
        }
    }
    if (nFound == 0)
        return strFirst;
    if (nFound >= 10)
        nFound -= nFound % 5;
    return strSecond.left(std::min(nFound, 30)) + QStringLiteral("...");
}

QString uniqueTitle(const QString& title, const QStringList& taken)
{
    if (!taken.contains(title))
        return title;
    for (int n = 2;; ++n) {
        const QString strCandidate = title + QStringLiteral(" (%1)").arg(n);
        if (!taken.contains(strCandidate))
            return strCandidate;
    }
}

QStringList droppedNames(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString strName = url.toLocalFile();
        if (strName.endsWith(QLatin1String(".dcm")) || strName.endsWith(QLatin1String(".dc3"))
            || strName.endsWith(QLatin1String(".tif")))
            names << strName;
    }
    return names;
}

bool isOwnVolumeVersion(const QString& versionName)
{
    return versionName.contains(QLatin1String("HXS3D")) || versionName.contains(QLatin1String("Helvix"));
}

// Values are read as millimetres, row first: "0.5\0.25" gives 0.05 and 0.025. With fewer than two
// parts the outputs stay untouched.
bool pixelSpacingInCm(const QString& text, double* pdRow, double* pdColumn)
{
    const QStringList parts = text.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    *pdRow = parts.at(0).trimmed().toDouble() / 10.0;
    *pdColumn = parts.at(1).trimmed().toDouble() / 10.0;
    return true;
}

// frameEnds holds running totals and nFrame counts from 1, while the resulting frame counts from
// 0. With ends {10, 25}, frame 12 is frame 1 of file 1.
FramePlace locateFrame(const QList<int>& frameEnds, int nFrame)
{
    FramePlace place;
    for (int i = 0; i < frameEnds.size(); ++i) {
        if (frameEnds.at(i) >= nFrame) {
            place.nFile = i;
            place.nFrame = nFrame - (i == 0 ? 0 : frameEnds.at(i - 1)) - 1;
            return place;
        }
    }
    // Beyond the last end, or with an empty list, nFile keeps its default.
    place.nFrame = nFrame - 1;
    return place;
}

// The object has no parent, so the caller must pass on or delete it.
QMimeData* dragMimeData(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls << QUrl::fromLocalFile(strPath);
    auto* pData = new QMimeData;
    pData->setUrls(urls);
    return pData;
}

QStringList volumeKey(const QStringList& paths)
{
    QStringList key;
    for (const QString& strPath : paths) {
        const QFileInfo info(strPath);
        const QString strCanonical = info.canonicalFilePath();
        // canonicalFilePath() is empty for a file that does not exist, hence the fallback.
        key << (strCanonical.isEmpty() ? info.absoluteFilePath() : strCanonical);
    }
    // Sorting makes the key independent of the order in which the files were given.
    std::sort(key.begin(), key.end());
    return key;
}

} // namespace hxdicomview
