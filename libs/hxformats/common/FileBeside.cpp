#include "hxformats/common/FileBeside.h"

#include "hxformats/common/PLPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace hxformats {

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
    const QString suffix = info.suffix();
    // The base name is cut short so that the temporary name stays within the file system's
    // limit for any target name that fits it.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName().left(64) + QStringLiteral(".XXXXXX")
                        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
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
