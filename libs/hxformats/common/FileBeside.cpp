#include "hxformats/common/FileBeside.h"

#include "hxformats/common/PLPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace hxformats {

namespace {

/// The longest name a file system takes, in bytes of the name's UTF-8 form.
constexpr int kNameMaxBytes = 255;

/// The longest start of \a text of at most \a nMaxChars characters whose UTF-8 form takes at most
/// \a nMaxBytes bytes, cut between whole characters (a surrogate pair is one).
QString leadingPart(const QString& text, int nMaxChars, int nMaxBytes)
{
    int nBytes = 0;
    int nChars = 0;
    int i = 0;
    while (i < text.size() && nChars < nMaxChars) {
        const int nUnits = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const int nLength = text.mid(i, nUnits).toUtf8().size();
        if (nBytes + nLength > nMaxBytes)
            break;
        nBytes += nLength;
        ++nChars;
        i += nUnits;
    }
    return text.left(i);
}

} // namespace

CFileBeside::CFileBeside(const QString& target)
    : m_strTarget(target)
{
    if (target.isEmpty())
        return;
    if (isReadOnlyFile(target)) {
        m_bRefused = true;
        return;
    }
    const QFileInfo info(target);
    // The name is "." + base + ".XXXXXX" (the random part, as long as its template) + "." +
    // suffix, and never longer than the file system takes: the suffix is kept whole where it
    // fits beside the fixed parts, else cut; the base name takes what is left, at most 64
    // characters of it.
    constexpr int kFixedBytes = 8;
    const QString wholeSuffix = info.suffix();
    const QString suffix = wholeSuffix.isEmpty()
                               ? QString()
                               : QLatin1Char('.') + leadingPart(wholeSuffix, kNameMaxBytes, kNameMaxBytes - kFixedBytes - 1);
    const QString base = leadingPart(info.completeBaseName(), 64, kNameMaxBytes - kFixedBytes - suffix.toUtf8().size());
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + base + QStringLiteral(".XXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open())
        return;
    m_strPath = file.fileName();
    file.close();
}

CFileBeside::~CFileBeside()
{
    discard();
}

bool CFileBeside::commit()
{
    if (m_strPath.isEmpty())
        return false;
    if (!replaceTarget(m_strPath, m_strTarget)) {
        discard();
        return false;
    }
    m_strPath.clear();
    return true;
}

void CFileBeside::discard()
{
    if (!m_strPath.isEmpty())
        QFile::remove(m_strPath);
    m_strPath.clear();
}

bool replaceTarget(const QString& written, const QString& target)
{
    return takeTargetMode(written, target)
           && std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace hxformats
